#include "appengine/UniverseSortFilterModel.h"

#include "appengine/ProjectListModels.h"

#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
#include "model/fixtures/PatchRecords.h"
#include "output/Universe.h"

namespace {

constexpr quint32 RemoteDeviceArrayId = 20;

bool restricts(const bitvector& set) { return set.size() != 0 && set.any(); }

bool holds(const bitvector& set, quint32 id) { return id < set.size() && set.test(id); }

bool sameSet(const bitvector& a, const bitvector& b) { return a.size() == b.size() && a == b; }

} // namespace

UniverseSortFilterModel::UniverseSortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(SortKeyRole);
}

void UniverseSortFilterModel::setController(qint32 controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    invalidateFilter();
}

void UniverseSortFilterModel::setProtocolFilter(quint32 mask)
{
    if (mask == m_protocols)
        return;
    m_protocols = mask;
    invalidateFilter();
}

void UniverseSortFilterModel::setExcludedProtocols(quint32 mask)
{
    if (mask == m_excluded)
        return;
    m_excluded = mask;
    invalidateFilter();
}

void UniverseSortFilterModel::setArtNetSubNetFilter(const bitvector& subNets)
{
    if (sameSet(subNets, m_subNets))
        return;
    m_subNets = subNets;
    invalidateFilter();
}

void UniverseSortFilterModel::setKinetPowerSupplyFilter(const bitvector& supplies)
{
    if (sameSet(supplies, m_supplies))
        return;
    m_supplies = supplies;
    invalidateFilter();
}

void UniverseSortFilterModel::setRemoteDeviceFilter(const bitvector& nodes)
{
    if (sameSet(nodes, m_nodes))
        return;
    m_nodes = nodes;
    invalidateFilter();
}

void UniverseSortFilterModel::setShowAll(bool showAll)
{
    if (showAll == m_showAll)
        return;
    m_showAll = showAll;
    invalidateFilter();
}

void UniverseSortFilterModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    m_universes = qobject_cast<UniverseModel*>(sourceModel);
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

UniverseSortFilterModel::RowValues UniverseSortFilterModel::rowValues(int sourceRow, const QModelIndex& sourceParent) const
{
    RowValues v;
    if (m_universes && !sourceParent.isValid()) {
        if (const Universe* u = m_universes->universeAt(sourceRow)) {
            const Patch::UniverseKey& key = u->getKey();
            v.universeId = m_universes->rows()[std::size_t(sourceRow)].id;
            v.protocol = key.type;
            v.controller = u->getControllerId();
            v.subNet = (key.number & 0x7FFF) >> 4;
            v.node = key.number;
            v.universe = u;
        }
        return v;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    v.universeId = index.data(UniverseIdRole).toUInt();
    v.protocol = index.data(ProtocolRole).toUInt();
    v.controller = index.data(ControllerIdRole).toInt();
    v.subNet = index.data(SubNetIndexRole).toUInt();
    v.node = index.data(SupplyOrNodeRole).toUInt();
    return v;
}

// A FOV DMX universe is offered only while its node's port is a DMX output (port mode 0); a
// node that no longer exists does not hold it back.
bool UniverseSortFilterModel::passesPortCheck(const RowValues& row) const
{
    if (row.protocol != Patch::ProtocolFovDmx)
        return true;
    const auto device = Model::findObjectOf<RemoteDevice>(RemoteDeviceArrayId, row.node);
    if (!device)
        return true;
    quint16 port = 0;
    if (row.universe) {
        port = row.universe->getKey().getPort();
    } else {
        const auto universe = Model::findObjectOf<Universe>(Universe::ArrayId, row.universeId);
        if (!universe)
            return true;
        port = universe->getKey().getPort();
    }
    return !device->getFovPortMode(port);
}

bool UniverseSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const RowValues row = rowValues(sourceRow, sourceParent);
    const quint32 protocol = row.protocol;
    if (m_protocols != 0 && !(protocol & m_protocols))
        return false;
    if (protocol & m_excluded)
        return false;
    const bool ofController = m_controller == -1 || row.controller == m_controller;
    if (protocol == Patch::ProtocolArtNet && m_subNets.size() != 0 && !holds(m_subNets, row.subNet))
        return false;
    const bool kinet = protocol == Patch::ProtocolKinet;
    const bool fov = protocol == Patch::ProtocolFovDmx || protocol == Patch::ProtocolFovSdi;
    if (kinet || fov) {
        const bitvector& filter = kinet ? m_supplies : m_nodes;
        if (restricts(filter))
            return holds(filter, row.node) && (m_showAll || ofController) && passesPortCheck(row);
        if (ofController)
            return true;
        return m_showAll && passesPortCheck(row);
    }
    return ofController;
}

bool UniverseSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (sortRole() == SortKeyRole && m_universes && left.model() == m_universes && right.model() == m_universes) {
        const Universe* a = m_universes->universeAt(left.row());
        const Universe* b = m_universes->universeAt(right.row());
        if (a && b)
            return a->getOrderKey() < b->getOrderKey();
    }
    return QSortFilterProxyModel::lessThan(left, right);
}
