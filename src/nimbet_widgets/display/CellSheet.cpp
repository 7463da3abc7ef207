#include "nimbet_widgets/display/CellSheet.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

CellSheet::CellSheet(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void CellSheet::setCellCount(int count)
{
    if (count < 0 || count == m_cellCount)
        return;
    m_cellCount = count;
    updateLayout();
}

void CellSheet::setCellHeight(int height)
{
    // A height below 1 would divide by zero in every row computation.
    if (height < 1 || height == m_cellHeight)
        return;
    m_cellHeight = height;
    updateLayout();
}

void CellSheet::setMinimumCellWidth(int width)
{
    if (width < 1 || width == m_minimumCellWidth)
        return;
    m_minimumCellWidth = width;
    updateLayout();
}

QRect CellSheet::cellRect(int index) const
{
    const int column = index % m_columnCount;
    const int row = index / m_columnCount;
    int left;
    int width;
    if (column < m_widerColumns) {
        left = column * (m_cellWidth + 1);
        width = m_cellWidth + 1;
    } else {
        left = m_widerColumns * (m_cellWidth + 1) + (column - m_widerColumns) * m_cellWidth;
        width = m_cellWidth;
    }
    const int top = (row - verticalScrollBar()->value()) * m_cellHeight;
    return QRect(left, top, width, m_cellHeight);
}

int CellSheet::cellAt(int x, int y) const
{
    if (x < 0 || y < 0)
        return -1;
    const int row = y / m_cellHeight;
    int column = 0;
    int right = 0;
    for (; column < m_columnCount; ++column) {
        right += column < m_widerColumns ? m_cellWidth + 1 : m_cellWidth;
        if (right > x)
            break;
    }
    const qint64 index = qint64(row) * m_columnCount + column;
    return int(std::min<qint64>(index, m_cellCount));
}

void CellSheet::updateLayout()
{
    if (!isVisible()) {
        m_layoutPending = true;
        return;
    }
    updateColumns();
    updateScrollRange();
    if (m_buffer.size() != viewport()->size())
        m_buffer = QPixmap(viewport()->size());
    fullRepaint = true;
    viewport()->update();
    m_layoutPending = false;
}

int CellSheet::columnsFor(int available) const
{
    return available < m_minimumCellWidth ? 1 : available / m_minimumCellWidth;
}

void CellSheet::updateColumns()
{
    const int frame = frameWidth();
    int available = width() - 1 - 2 * frame;
    int columns = columnsFor(available);
    const qint64 rows = (qint64(m_cellCount) + columns + 1) / columns;
    if (rows * m_cellHeight > height() - 1 - 2 * frame) {
        // The vertical scroll bar will take room.
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        columns = columnsFor(available);
    }
    m_columnCount = columns;
    const int spare = available - columns * m_minimumCellWidth;
    if (spare > 0) {
        m_cellWidth = m_minimumCellWidth + spare / columns;
        m_widerColumns = spare % columns;
    } else {
        m_cellWidth = m_minimumCellWidth;
        m_widerColumns = 0;
    }
}

void CellSheet::updateScrollRange()
{
    const int rows = (m_cellCount + m_columnCount - 1) / m_columnCount;
    const int maximum = rows - (viewport()->height() - 1) / m_cellHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(maximum, 0));
    bar->setSingleStep(1);
    bar->setPageStep(10);
    updateVisibleRange();
}

void CellSheet::updateVisibleRange()
{
    const int first = verticalScrollBar()->value();
    m_firstVisibleCell = first * m_columnCount;
    m_endVisibleCell = (first + (viewport()->height() - 1) / m_cellHeight + 2) * m_columnCount;
}

void CellSheet::scrollContentsBy(int dx, int dy)
{
    fullRepaint = true;
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    updateVisibleRange();
}

bool CellSheet::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize || (event->type() == QEvent::Show && m_layoutPending))
        updateLayout();
    return QAbstractScrollArea::viewportEvent(event);
}

void CellSheet::paintEvent(QPaintEvent*)
{
    if (m_buffer.isNull())
        return;
    {
        QPainter painter(&m_buffer);
        if (fullRepaint)
            painter.fillRect(m_buffer.rect(), palette().color(QPalette::Window));
        for (int index = m_firstVisibleCell; index < m_endVisibleCell; ++index) {
            const bool lastInRow = index % m_columnCount == m_columnCount - 1;
            const bool lastRow = index + m_columnCount >= m_cellCount;
            paintCell(&painter, index, cellRect(index), lastInRow, lastRow, fullRepaint);
        }
    }
    fullRepaint = false;
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, m_buffer);
}
