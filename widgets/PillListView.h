#pragma once
// A list that draws its items as rounded pills and drags them as such; the items being dragged are
// drawn at half opacity, which shows only in the drag image.

#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

class PillDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setDraggedIndexes(const QModelIndexList& indexes) { m_dragged = indexes; }
    const QModelIndexList& draggedIndexes() const { return m_dragged; }

private:
    QModelIndexList m_dragged;
};

class PillListView : public QListView {
    Q_OBJECT
public:
    explicit PillListView(QWidget* parent = nullptr);

    PillDelegate* pillDelegate() const { return m_delegate; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    PillDelegate* m_delegate;
};
