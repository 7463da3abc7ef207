#pragma once
// The base of scrolling grids of many small equal cells whose contents change often (a DMX
// universe's channels, for instance). Cells are numbered from 0 and laid out row by row; the
// column count follows the width and only rows scroll. A subclass paints single cells into a
// back buffer of the viewport's size, and only the cells it chooses to, unless the whole buffer
// is to be redrawn; the viewport paint itself is one pixmap copy.

#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractScrollArea>

class CellSheet : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CellSheet(QWidget* parent = nullptr);

    // Values below 1 are ignored for the sizes, below 0 for the count.
    void setCellCount(int count);
    void setCellHeight(int height);
    void setMinimumCellWidth(int width);
    int cellCount() const { return m_cellCount; }
    int cellHeight() const { return m_cellHeight; }
    int minimumCellWidth() const { return m_minimumCellWidth; }
    int cellWidth() const { return m_cellWidth; }
    int columnCount() const { return m_columnCount; }
    int widerColumns() const { return m_widerColumns; }
    int firstVisibleCell() const { return m_firstVisibleCell; }
    int endVisibleCell() const { return m_endVisibleCell; }
    const QPixmap& buffer() const { return m_buffer; }

    // In viewport coordinates.
    QRect cellRect(int index) const;
    // From the top of row 0, without the scroll position; cellCount past the last cell, -1 for a
    // negative coordinate.
    int cellAt(int x, int y) const;

protected:
    // Paints cell index into rect of the buffer. The loop also passes indexes at or beyond the
    // cell count, which the subclass ignores.
    virtual void paintCell(QPainter* painter, int index, const QRect& rect, bool lastInRow, bool lastRow,
                           bool fullRepaint) = 0;

    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    void updateLayout();

    // The next paint clears the buffer and repaints every visible cell; set it when the cells'
    // looks change.
    bool fullRepaint = false;

private:
    void updateColumns();
    void updateScrollRange();
    void updateVisibleRange();
    int columnsFor(int available) const;

    int m_minimumCellWidth = 10;
    int m_cellWidth = 10;
    int m_cellHeight = 10;
    int m_cellCount = 100;
    int m_firstVisibleCell = 0;
    int m_endVisibleCell = 0;
    int m_widerColumns = 0;
    int m_columnCount = 1;
    QPixmap m_buffer;
    bool m_layoutPending = false;
};
