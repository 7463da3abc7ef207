#include "models/OrchelinRdmDeviceModel.h"

#include "appengine/UserPrompts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>

RdmDeviceMimeData::RdmDeviceMimeData(qint32 universeId, std::vector<RdmDeviceModel::PatchEntry> devices,
                                     std::shared_ptr<RdmUniverseCommsInterface> comms)
    : m_universeId(universeId)
    , m_devices(std::move(devices))
    , m_comms(std::move(comms))
{
}

void OrchelinRdmDeviceModel::registerMetaTypes()
{
    qRegisterMetaType<RdmKey>("RdmKey");
    qRegisterMetaType<FixtureModelKey>("FixtureModelKey");
}

OrchelinRdmDeviceModel::OrchelinRdmDeviceModel(qint32 universeId, const Rdm::UniverseKey& key, Rdm::NodeLink* link,
                                               Lookups lookups, QObject* parent)
    : RdmDeviceModel(key, link, std::move(lookups), parent)
    , m_universeId(universeId)
    , m_identifyOff(QIcon(QStringLiteral("vlmr:/icons/rdm_identify_off.svg")).pixmap(32, 32))
    , m_identifyOn(QIcon(QStringLiteral("vlmr:/icons/rdm_identify_on.svg")).pixmap(32, 32))
{
    registerMetaTypes();
}

OrchelinRdmDeviceModel::~OrchelinRdmDeviceModel() = default;

Qt::ItemFlags OrchelinRdmDeviceModel::flags(const QModelIndex& index) const
{
    // The root takes nothing (views and the model checker expect no flags there).
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = RdmDeviceModel::flags(index);
    if (index.column() > Identify)
        return f | Qt::ItemIsDragEnabled;
    return f & ~Qt::ItemIsDragEnabled;
}

QVariant OrchelinRdmDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == Identify) {
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::DecorationRole) {
            const auto device = RdmDeviceModel::data(index.siblingAtColumn(Device), DeviceIdRole);
            const bool on = device.canConvert<Rdm::DeviceId>() && isIdentifying(device.value<Rdm::DeviceId>());
            return on ? m_identifyOn : m_identifyOff;
        }
    }
    return RdmDeviceModel::data(index, role);
}

bool OrchelinRdmDeviceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const bool taken = RdmDeviceModel::setData(index, value, role);
    if (!taken || index.column() != Type || !value.canConvert<FixtureModelKey>())
        return taken;
    const FixtureModelKey type = value.value<FixtureModelKey>();
    const QVariant keyValue = RdmDeviceModel::data(index, RdmKeyRole);
    const RdmKey key = keyValue.canConvert<RdmKey>() ? keyValue.value<RdmKey>() : RdmKey();
    if (countSameDevicesWithOtherType(key, type) > 0
        && UserPrompts::current().question(
            QCoreApplication::translate("QObject", "Other devices found"),
            QCoreApplication::translate("QObject", "There are other discovered devices with the same type. Do you want "
                                                   "to apply this change to them all?")))
        applyTypeToSameDevices(key, type);
    return taken;
}

RdmDeviceMimeData* OrchelinRdmDeviceModel::startDrag(const std::vector<Rdm::DeviceId>& devices) const
{
    const std::vector<PatchEntry> patchable = patchEntries();
    std::vector<PatchEntry> dragged;
    for (const Rdm::DeviceId& uid : devices) {
        if (!findRow(uid))
            continue;
        for (const PatchEntry& entry : patchable)
            if (entry.uid == uid) {
                dragged.push_back(entry);
                break;
            }
    }
    if (dragged.empty())
        return nullptr;
    return new RdmDeviceMimeData(m_universeId, std::move(dragged), sharedInterface());
}
