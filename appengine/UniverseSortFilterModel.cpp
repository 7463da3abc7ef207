#include "appengine/UniverseSortFilterModel.h"

#include "model/fixtures/PatchRecords.h"

namespace {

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

bool UniverseSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const quint32 protocol = index.data(ProtocolRole).toUInt();
    if (m_protocols != 0 && !(protocol & m_protocols))
        return false;
    if (protocol & m_excluded)
        return false;
    const bool ofController = m_controller == -1 || index.data(ControllerIdRole).toInt() == m_controller;
    if (protocol == Patch::ProtocolArtNet && m_subNets.size() != 0
        && !holds(m_subNets, index.data(SubNetIndexRole).toUInt()))
        return false;
    const bool kinet = protocol == Patch::ProtocolKinet;
    const bool fov = protocol == Patch::ProtocolFovDmx || protocol == Patch::ProtocolFovSdi;
    if (kinet || fov) {
        const bitvector& filter = kinet ? m_supplies : m_nodes;
        if (restricts(filter))
            return holds(filter, index.data(SupplyOrNodeRole).toUInt()) && (m_showAll || ofController);
        return m_showAll || ofController;
    }
    return ofController;
}
