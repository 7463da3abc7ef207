#pragma once
// Draws one issue: its title in bold in a 20-pixel band at the top, its lines below, and the row
// under the mouse on the highlight colour.

#include <QtWidgets/QStyledItemDelegate>

class IssuesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int TitleHeight = 20;

    explicit IssuesDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
