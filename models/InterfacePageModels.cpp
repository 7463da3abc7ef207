#include "models/InterfacePageModels.h"

#include "appengine/BrevixSelectionManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfacePage.h"

#include "archive/ArchiveAccess.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>

namespace {

bool arrayPresent(quint32 arrayId)
{
    return Archive::databaseExists() && Archive::findArray(arrayId);
}

QString pageText(quint32 id)
{
    return interfacePageDisplayName(id);
}

} // namespace

InterfacePageModel::InterfacePageModel(const InterfacePageModelOwner* owner, QObject* parent)
    : ArchiveObjectModel(parent)
    , m_owner(owner)
{
}

QVariant InterfacePageModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index))
        return {};
    const Row& row = rowAt(index.row());
    const auto* page = dynamic_cast<const InterfacePage*>(row.object.get());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() != 0 || !page)
            return {};
        return QStringLiteral("%1: %2").arg(page->getUserNumber()).arg(row.name);
    case Qt::DecorationRole:
        return m_owner ? m_owner->pagePreview(row.id) : QImage();
    case Qt::FontRole: {
        QFont font = QGuiApplication::font();
        if (m_owner && m_owner->currentPageId() == row.id)
            font.setWeight(QFont::Bold);
        return font;
    }
    case PositionRole: {
        if (!page || !arrayPresent(InterfaceConfigurationArrayId))
            return NotListed;
        const Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
            Archive::getObject(InterfaceConfigurationArrayId, page->getConfigurationId()));
        const int position = configuration ? configuration->getPageIndex(row.id) : -1;
        return position < 0 ? NotListed : quint32(position);
    }
    case InterfaceRole:
        return page ? page->getConfigurationId() : NotListed;
    case NameRole:
        return index.column() == 0 ? QVariant(row.name) : QVariant();
    default:
        return ArchiveObjectModel::data(index, role);
    }
}

void InterfacePageModel::activateProject()
{
    beginResetModel();
    clearRows();
    if (arrayPresent(ArrayId)) {
        Archive::ObjectIterator<InterfacePage> it(Archive::getArray(ArrayId));
        while (it.next())
            appendRow({it.currentId(), interfacePageDisplayName(*it.current()), it.current()});
    }
    endResetModel();
}

void InterfacePageModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void InterfacePageModel::onInterfacePageArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    handleArrayChange(signal, pageText);
}

void InterfacePageModel::onInterfaceConfigurationArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes || m_rows.empty())
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<InterfaceConfiguration> before(change.oldObject());
        const Archive::ConstObjectPtr<InterfaceConfiguration> after(change.newObject());
        if (!before || !after)
            continue;
        const auto& was = before->getPageIds();
        const auto& is = after->getPageIds();
        if (!is.empty() && was.size() == is.size() && was != is) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {PositionRole});
            return;
        }
    }
}

void InterfacePageModel::onCurrentPageChanged()
{
    if (m_rows.empty())
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

void InterfacePageModel::onPageImagesChanged(const RowSet& pageIds)
{
    RowSet rows(m_rows.size());
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const quint32 id = m_rows[r].id;
        if (id < pageIds.size() && pageIds.test(id))
            rows.set(r);
    }
    emitBatchedDataChanged(this, rows);
}

void InterfacePageModel::emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    emit dataChanged(topLeft, bottomRight, {});
}

InterfacePageFilterModel::InterfacePageFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
}

void InterfacePageFilterModel::setInterfaceFilter(const InterfaceIdSet& interfaces)
{
    if (interfaces == m_interfaces)
        return;
    m_interfaces = interfaces;
    invalidateFilter();
}

bool InterfacePageFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_interfaces) {
        const quint32 interfaceId =
            sourceModel()->index(sourceRow, 0, sourceParent).data(InterfacePageModel::InterfaceRole).toUInt();
        if (!m_interfaces->count(interfaceId))
            return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool InterfacePageFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Unlisted pages (0xFFFFFFFF) read as -1 and come first.
    return qint32(left.data(InterfacePageModel::PositionRole).toUInt())
           < qint32(right.data(InterfacePageModel::PositionRole).toUInt());
}

InterfacePageSelectionModel::InterfacePageSelectionModel(QAbstractItemModel* model, BrevixSelectionManager& manager,
                                                         QObject* parent)
    : ArchiveObjectSelectionModel(model, manager, InterfacePageModel::ArrayId, PageCapacity, parent)
    , m_pages(manager)
{
}

InterfacePageSelectionModel::InterfacePageSelectionModel(QAbstractItemModel* model, QObject* parent)
    : InterfacePageSelectionModel(model, BrevixSelectionManager::instance(), parent)
{
}

void InterfacePageSelectionModel::selectIndex(const QModelIndex& index, SelectionManager::Flags flags)
{
    const quint32 id = objectIdOf(index);
    if (id < PageCapacity)
        m_pages.selectInterfacePage(id, flags);
}

void InterfacePageSelectionModel::applyPending(const SelectionManager::Flags& flags)
{
    m_pages.selectInterfacePages(pending(), flags);
}
