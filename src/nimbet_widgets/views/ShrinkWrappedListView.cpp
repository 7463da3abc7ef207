#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>

#include <algorithm>

ShrinkWrappedListView::ShrinkWrappedListView(QWidget* parent) : QListView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ShrinkWrappedListView::setShrinkWrapDirections(Qt::Orientations directions)
{
    if (directions == m_directions)
        return;
    m_directions = directions;
    setSizePolicy(directions.testFlag(Qt::Horizontal) ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                  directions.testFlag(Qt::Vertical) ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    invalidateSizeHint();
}

void ShrinkWrappedListView::setModel(QAbstractItemModel* newModel)
{
    if (QAbstractItemModel* old = model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::modelReset, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &ShrinkWrappedListView::invalidateSizeHint);
    invalidateSizeHint();
}

void ShrinkWrappedListView::setRootIndex(const QModelIndex& index)
{
    QListView::setRootIndex(index);
    invalidateSizeHint();
}

void ShrinkWrappedListView::invalidateSizeHint()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
}

QSize ShrinkWrappedListView::sizeHint() const
{
    if (m_cachedSizeHint.width() >= 1 && m_cachedSizeHint.height() >= 1)
        return m_cachedSizeHint;

    const QSize scrollAreaHint = QAbstractScrollArea::sizeHint();
    if (!m_directions) {
        m_cachedSizeHint = scrollAreaHint;
        return m_cachedSizeHint;
    }

    // Sums in 64 bits: a long list of tall rows must not wrap the height.
    qint64 width = 0;
    qint64 height = 0;
    int rows = 0;
    const QAbstractItemModel* itemModel = model();
    if (itemModel) {
        // One view option for all rows (what sizeHintForIndex would build again for each row):
        // long lists ask for every row's hint.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        rows = itemModel->rowCount(rootIndex());
        // With uniform item sizes one row speaks for all: the view lays them out the same way.
        int uniformWidth = -1;
        int uniformHeight = -1;
        for (int row = 0; row < rows; ++row) {
            if (uniformItemSizes() && uniformWidth >= 0) {
                if (!isRowHidden(row)) {
                    width = std::max<qint64>(width, uniformWidth);
                    height += uniformHeight + 2 * spacing();
                } else {
                    height += 2 * spacing();
                }
                continue;
            }
            const QModelIndex index = itemModel->index(row, 0, rootIndex());
            if (!index.isValid())
                continue;
            int rowWidth = 0;
            if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
                rowWidth = delegate->sizeHint(option, index).width();
            const int rowHeight = visualRect(index).height();
            width = std::max<qint64>(width, rowWidth);
            height += rowHeight + 2 * spacing();
            if (uniformItemSizes() && !isRowHidden(row)) {
                uniformWidth = rowWidth;
                uniformHeight = rowHeight;
            }
        }
    }

    const int scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (viewMode() == QListView::IconMode) {
        QSize cell = gridSize();
        if (cell.width() <= 0 || cell.height() <= 0)
            cell = QSize(int(width), rows > 0 ? int(height / rows) : 0);
        const int columns = std::max(1, (this->width() - scrollBarExtent) / std::max(1, cell.width() + 2 * spacing()));
        height = qint64(cell.height()) * ((rows + columns - 1) / columns);
    }

    const auto clampToInt = [](qint64 value) { return int(std::clamp<qint64>(value, 0, QWIDGETSIZE_MAX)); };
    QSize hint(clampToInt(width + scrollBarExtent + 2 * frameWidth() + 2 * spacing()),
               clampToInt(height + 2 * frameWidth()));
    if (!m_directions.testFlag(Qt::Horizontal))
        hint.setWidth(scrollAreaHint.width());
    if (!m_directions.testFlag(Qt::Vertical))
        hint.setHeight(scrollAreaHint.height());
    m_cachedSizeHint = hint;
    return hint;
}

ShrinkWrappedTableView::ShrinkWrappedTableView(QWidget* parent) : QTableView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ShrinkWrappedTableView::setModel(QAbstractItemModel* newModel)
{
    if (QAbstractItemModel* old = model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::modelReset, this, &ShrinkWrappedTableView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &ShrinkWrappedTableView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ShrinkWrappedTableView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &ShrinkWrappedTableView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::columnsInserted, this, &ShrinkWrappedTableView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::columnsRemoved, this, &ShrinkWrappedTableView::invalidateSizeHint);
    invalidateSizeHint();
}

void ShrinkWrappedTableView::invalidateSizeHint()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
}

QSize ShrinkWrappedTableView::sizeHint() const
{
    if (m_cachedSizeHint.width() > 0 && m_cachedSizeHint.height() > 0)
        return m_cachedSizeHint;

    int contentWidth = 0;
    int contentHeight = 0;
    if (const QAbstractItemModel* itemModel = model()) {
        const int rows = itemModel->rowCount();
        const int columns = itemModel->columnCount();
        for (int row = 0; row < rows; ++row) {
            const int rowHint = verticalHeader() ? verticalHeader()->sectionSizeHint(row) : 0;
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = itemModel->index(row, column);
                if (!index.isValid())
                    continue;
                const QRect cell = visualRect(index);
                const QSize cellHint = sizeHintForIndex(index);
                const int columnHint = horizontalHeader() ? horizontalHeader()->sectionSizeHint(column) : 0;
                contentWidth = std::max(contentWidth, cell.left() + std::max(cellHint.width(), columnHint));
                contentHeight = std::max(contentHeight, cell.top() + std::max(cellHint.height(), rowHint));
            }
        }
    }
    // The headers' extents as the view will lay them out (their current geometry is stale before
    // the first layout).
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    const int headerWidth =
        rows && rows->isVisibleTo(this) ? std::max(rows->minimumWidth(), rows->sizeHint().width()) : 0;
    const int headerHeight =
        columns && columns->isVisibleTo(this) ? std::max(columns->minimumHeight(), columns->sizeHint().height()) : 0;
    const int scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_cachedSizeHint = QSize(contentWidth + headerWidth + scrollBarExtent + 2 * frameWidth(),
                             contentHeight + headerHeight + scrollBarExtent + 2 * frameWidth());
    return m_cachedSizeHint;
}
