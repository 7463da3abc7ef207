#include "models/EdmxPassThroughBusSortFilterModel.h"

#include "object_models/ArchiveObjectModel.h"
#include "output/Controller.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"

EdmxPassThroughBusSortFilterModel::EdmxPassThroughBusSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void EdmxPassThroughBusSortFilterModel::setController(qint32 controllerId)
{
    if (controllerId == m_controller)
        return;
    m_controller = controllerId;
    invalidateFilter();
}

void EdmxPassThroughBusSortFilterModel::setSpecialRowFlag(int mask, bool on)
{
    const int flags = on ? (m_specialRows | mask) : (m_specialRows & ~mask);
    if (flags == m_specialRows)
        return;
    m_specialRows = flags;
    invalidateFilter();
}

void EdmxPassThroughBusSortFilterModel::setDisplayFlag(int mask, bool on)
{
    m_display = on ? (m_display | mask) : (m_display & ~mask);
}

bool EdmxPassThroughBusSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_controller < 0 || !Archive::databaseExists() || !Archive::findArray(Controller::ArrayId))
        return false;
    const Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(m_controller)));
    if (!controller)
        return false;
    const quint32 id = sourceModel()->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toUInt();
    if (id == ArchiveObjectModel::NoObject)
        return (m_specialRows & ShowNone) != 0;
    return controller->hasEdmxPassThroughBus(id);
}

QVariant EdmxPassThroughBusSortFilterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role != Qt::DisplayRole)
        return ArchiveObjectSortFilterModel::data(index, role);
    const quint32 id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt();
    if (id == ArchiveObjectModel::NoObject)
        return ArchiveObjectSortFilterModel::data(index, role);
    return edmxPassThroughBusDisplayName(id, (m_display & WithNumber) != 0, (m_display & WithSource) != 0);
}
