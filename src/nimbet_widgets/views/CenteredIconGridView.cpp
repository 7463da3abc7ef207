#include "nimbet_widgets/views/CenteredIconGridView.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

CenteredIconGridView::CenteredIconGridView(QWidget* parent)
    : QAbstractItemView(parent)
{
}

CenteredIconGridView::~CenteredIconGridView() = default;

int CenteredIconGridView::cellWidth() const { return std::max(m_gridSize.width(), 1); }

int CenteredIconGridView::cellHeight() const { return std::max(m_gridSize.height(), 1); }

int CenteredIconGridView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

void CenteredIconGridView::setGridSize(const QSize& size)
{
    // A cell without area has no place in a grid.
    if (size.width() < 1 || size.height() < 1)
        return;
    m_gridSize = size;
    updateColumns();
    updateScrollBars();
    viewport()->update();
}

void CenteredIconGridView::updateColumns()
{
    const int width = viewport()->width();
    m_columnCount = m_gridSize.width() < 1 ? 1 : std::max(width / m_gridSize.width(), 1);
    m_leftOffset = std::max((width - cellWidth() * m_columnCount) / 2, 0);
}

void CenteredIconGridView::updateScrollBars(int firstRemoved, int lastRemoved)
{
    if (!model()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        horizontalScrollBar()->setRange(0, std::max(cellWidth() - viewport()->width(), 0));
        int rows = rowCount();
        if (firstRemoved >= 0 && lastRemoved >= 0)
            rows -= lastRemoved - firstRemoved + 1;
        const int gridRows = (std::max(rows, 0) + m_columnCount - 1) / m_columnCount;
        verticalScrollBar()->setRange(0, std::max(gridRows * cellHeight() - viewport()->height(), 0));
    }
    horizontalScrollBar()->setPageStep(cellWidth());
    horizontalScrollBar()->setSingleStep(cellWidth());
    verticalScrollBar()->setPageStep(cellHeight());
    verticalScrollBar()->setSingleStep(cellHeight());
}

int CenteredIconGridView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int CenteredIconGridView::verticalOffset() const { return verticalScrollBar()->value(); }

bool CenteredIconGridView::isIndexHidden(const QModelIndex&) const { return false; }

QRect CenteredIconGridView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = row % m_columnCount;
    const int gridRow = row / m_columnCount;
    return QRect(column * cellWidth() + m_leftOffset - horizontalOffset(), gridRow * cellHeight() - verticalOffset(),
                 cellWidth(), cellHeight());
}

QModelIndex CenteredIconGridView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const int column = int(std::floor(double(point.x() + horizontalOffset() - m_leftOffset) / cellWidth()));
    if (column < 0 || column >= m_columnCount)
        return {};
    const int gridRow = int(std::floor(double(point.y() + verticalOffset()) / cellHeight()));
    if (gridRow < 0)
        return {};
    const int row = column + gridRow * m_columnCount;
    return row < rowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QRegion CenteredIconGridView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            for (int column = range.left(); column <= range.right(); ++column)
                region += visualRect(model()->index(row, column, rootIndex()));
    return region;
}

void CenteredIconGridView::rowsInserted(const QModelIndex&, int, int)
{
    updateColumns();
    updateScrollBars();
    viewport()->update();
}

void CenteredIconGridView::rowsAboutToBeRemoved(const QModelIndex&, int start, int end)
{
    updateColumns();
    updateScrollBars(start, end);
    viewport()->update();
}

bool CenteredIconGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        updateColumns();
        updateScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QModelIndex CenteredIconGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!model())
        return {};
    const QModelIndex current = currentIndex();
    const int rows = rowCount();
    const auto at = [this, rows](int row) {
        return row >= 0 && row < rows ? model()->index(row, 0, rootIndex()) : QModelIndex();
    };
    if (!current.isValid())
        return at(0);
    const int r = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        return r >= m_columnCount ? at(r - m_columnCount) : QModelIndex();
    case MoveDown:
    case MoveNext:
        return r < rows - m_columnCount ? at(r + m_columnCount) : QModelIndex();
    case MoveLeft:
        return r > 0 ? at(r - 1) : QModelIndex();
    case MoveRight:
        return r < rows - 1 ? at(r + 1) : QModelIndex();
    case MoveHome:
        return at(0);
    case MoveEnd:
        return at(rows - 1);
    case MovePageUp:
    case MovePageDown:
        break;
    }
    return {};
}

void CenteredIconGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    const int rows = rowCount();
    const int firstGridRow = std::max(int(std::floor(double(rect.top() + verticalOffset()) / cellHeight())), 0);
    const int lastGridRow = std::min(int(std::floor(double(rect.bottom() + verticalOffset()) / cellHeight())),
                                     (rows + m_columnCount - 1) / m_columnCount);
    const int firstColumn =
        std::max(int(std::floor(double(rect.left() + horizontalOffset() - m_leftOffset) / cellWidth())), 0);
    const int lastColumn =
        std::min(int(std::floor(double(rect.right() + horizontalOffset() - m_leftOffset) / cellWidth())),
                 m_columnCount - 1);
    QItemSelection selection;
    for (int g = firstGridRow; g <= lastGridRow; ++g) {
        const QModelIndex from = model()->index(firstColumn + g * m_columnCount, 0, rootIndex());
        const QModelIndex to = model()->index(lastColumn + g * m_columnCount, 0, rootIndex());
        // Ranges past the last row are invalid and select nothing.
        if (from.isValid() && to.isValid())
            selection.append(QItemSelectionRange(from, to));
    }
    selectionModel()->select(selection, command);
}

void CenteredIconGridView::scrollTo(const QModelIndex& index, ScrollHint)
{
    if (!index.isValid())
        return;
    if (!isVisible()) {
        m_pendingScrollIndex = index;
        return;
    }
    const int top = index.row() / m_columnCount * cellHeight();
    if (top < verticalOffset())
        verticalScrollBar()->setValue(top);
    else if (top + cellHeight() > verticalOffset() + viewport()->height())
        verticalScrollBar()->setValue(top + cellHeight() - viewport()->height());
}

void CenteredIconGridView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    if (m_pendingScrollIndex.isValid()) {
        const QModelIndex index = m_pendingScrollIndex;
        m_pendingScrollIndex = QPersistentModelIndex();
        scrollTo(index, EnsureVisible);
    }
}

void CenteredIconGridView::paintEvent(QPaintEvent*)
{
    if (!model())
        return;
    QPainter painter(viewport());
    const QModelIndex current = currentIndex();
    const bool focusMark = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State initial = option.state;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = initial;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (model()->hasChildren(index))
            option.state |= QStyle::State_Children;
        if (focusMark && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
