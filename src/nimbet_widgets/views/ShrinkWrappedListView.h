#pragma once
// Item views whose size hint follows their content, so that a layout gives them exactly the room
// their rows or cells need. The hint is cached and dropped whenever the model changes.

#include <QtWidgets/QListView>
#include <QtWidgets/QTableView>

class ShrinkWrappedListView : public QListView {
    Q_OBJECT
public:
    explicit ShrinkWrappedListView(QWidget* parent = nullptr);

    // The directions in which the hint follows the content; in the others it is the plain
    // scroll-area hint and the size policy is fixed.
    void setShrinkWrapDirections(Qt::Orientations directions);
    Qt::Orientations shrinkWrapDirections() const { return m_directions; }

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;

public slots:
    void invalidateSizeHint();

private:
    mutable QSize m_cachedSizeHint;
    Qt::Orientations m_directions = Qt::Horizontal | Qt::Vertical;
};

class ShrinkWrappedTableView : public QTableView {
    Q_OBJECT
public:
    explicit ShrinkWrappedTableView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

public slots:
    void invalidateSizeHint();

private:
    mutable QSize m_cachedSizeHint;
};
