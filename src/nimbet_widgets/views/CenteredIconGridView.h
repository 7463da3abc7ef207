#pragma once
// Shows the rows of a list model as a grid of equal cells, left to right and top to bottom, with
// as many columns as fit the viewport and the grid centred horizontally. The item delegate draws
// the cells.

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QAbstractItemView>

class CenteredIconGridView : public QAbstractItemView {
public:
    explicit CenteredIconGridView(QWidget* parent = nullptr);
    ~CenteredIconGridView() override;

    // Sizes below 1 × 1 are ignored.
    void setGridSize(const QSize& size);
    QSize gridSize() const { return m_gridSize; }
    int columnCount() const { return m_columnCount; }
    int leftOffset() const { return m_leftOffset; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    void updateColumns();
    void updateScrollBars(int firstRemoved = -1, int lastRemoved = -1);
    int rowCount() const;
    // Cell sizes below 1 are taken as 1, so that no division by zero can happen.
    int cellWidth() const;
    int cellHeight() const;

    QSize m_gridSize{-1, -1};
    int m_columnCount = 1;
    int m_leftOffset = 0;
    QPersistentModelIndex m_pendingScrollIndex;
};
