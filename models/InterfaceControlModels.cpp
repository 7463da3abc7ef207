#include "models/InterfaceControlModels.h"

#include "models/GenericObjectModel.h"

#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"

#include "archive/ArchiveAccess.h"

namespace {

QString controlKey(quint32 id)
{
    const Archive::ConstObjectPtr<InterfaceControl> control(Archive::getObject(InterfaceControlModel::ArrayId, id));
    return control ? control->getControlKey() : QString();
}

bool arrayPresent(quint32 arrayId)
{
    return Archive::databaseExists() && Archive::findArray(arrayId);
}

} // namespace

InterfaceControlModel* InterfaceControlModel::instance()
{
    static InterfaceControlModel* model = new InterfaceControlModel();
    return model;
}

QVariant InterfaceControlModel::data(const QModelIndex& index, int role) const
{
    if (role != ControlTypeRole && role != InterfaceRole)
        return ArchiveObjectModel::data(index, role);
    if (!isRowIndex(index))
        return {};
    const auto* control = dynamic_cast<const InterfaceControl*>(rowAt(index.row()).object.get());
    if (!control)
        return {};
    if (role == ControlTypeRole)
        return int(control->controlType());
    quint32 interfaceId = NoObject;
    if (arrayPresent(InterfacePageArrayId)) {
        const Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, control->getPageId()));
        if (page)
            interfaceId = page->getConfigurationId();
    }
    return interfaceId;
}

void InterfaceControlModel::activateProject()
{
    beginResetModel();
    clearRows();
    if (arrayPresent(ArrayId)) {
        Archive::ObjectIterator<InterfaceControl> it(Archive::getArray(ArrayId));
        while (it.next())
            appendRow({it.currentId(), it.current()->getControlKey(), it.current()});
    }
    endResetModel();
}

void InterfaceControlModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void InterfaceControlModel::onInterfaceControlArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    handleArrayChange(signal, controlKey);
}

void InterfaceControlFilterModel::setControlType(int type)
{
    if (type == m_controlType)
        return;
    m_controlType = type;
    invalidateFilter();
}

void InterfaceControlFilterModel::setInterfaceFilter(const InterfaceIdSet& interfaces)
{
    if (interfaces == m_interfaces)
        return;
    m_interfaces = interfaces;
    invalidateFilter();
}

bool InterfaceControlFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_controlType != 0 && row.data(InterfaceControlModel::ControlTypeRole).toInt() != m_controlType)
        return false;
    if (m_interfaces && !m_interfaces->count(row.data(InterfaceControlModel::InterfaceRole).toUInt()))
        return false;
    return true;
}

InterfaceConfigurationSortFilterModel::InterfaceConfigurationSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
}

void InterfaceConfigurationSortFilterModel::setSpecialRowFlag(int mask, bool on)
{
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    invalidateFilter();
}

void InterfaceConfigurationSortFilterModel::setResolutionFilter(const ResolutionFilter& filter)
{
    if (filter == m_resolution)
        return;
    m_resolution = filter;
    invalidateFilter();
}

void InterfaceConfigurationSortFilterModel::setDeviceScreenSize(qint32 width, qint32 height)
{
    if (width == -1 && height == -1)
        setResolutionFilter({ResolutionFilter::NoResolution, 0, 0});
    else
        setResolutionFilter(ResolutionFilter::of(width, height));
}

bool InterfaceConfigurationSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const quint32 id = sourceModel()->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toUInt();
    if (id == ArchiveObjectModel::NoObject)
        return (m_flags & ShowNone) != 0;
    switch (m_resolution.state) {
    case ResolutionFilter::NoResolution:
        return false;
    case ResolutionFilter::Resolution: {
        if (!arrayPresent(InterfaceConfigurationArrayId))
            return true;
        const Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
            Archive::getObject(InterfaceConfigurationArrayId, id));
        if (!configuration)
            return true;
        const QSize stored = configuration->getResolution();
        return stored.width() == m_resolution.width && stored.height() == m_resolution.height;
    }
    case ResolutionFilter::NoFilter:
        break;
    }
    return true;
}
