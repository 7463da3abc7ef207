// The checks of remote devices, devices of other makers and their on-line states.

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "model/RemoteDevice.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "third_party_devices/ThirdPartyDevice.h"
#include "third_party_devices/advatek/PixLiteConfig.h"

using IssueText::tr;

namespace {

std::vector<quint32> replicationIds()
{
    std::vector<quint32> ids;
    if (!Archive::findArray(ProjectReplication::ArrayId))
        return ids;
    for (Archive::ArrayPtr array = Archive::getArray(ProjectReplication::ArrayId); array.next();)
        ids.push_back(array.currentId());
    return ids;
}

// Channels past this one need a lower refresh rate than 60 Hz.
constexpr quint32 SixtyHertzChannelLimit = 340;
constexpr quint8 SixtyHertzRefreshSetting = 3;

} // namespace

void IssueTracker::checkDeviceState(quint8 deviceType, const QString& serial, ObjectIssues& record) const
{
    const NodeStatus state = m_services.nodes ? m_services.nodes->getNodeState(NodeKey::device(deviceType, serial))
                                              : NodeStatus{};
    if (!state.present && state.address.isNull()) {
        record.messages << tr("The device, %1, is not online").arg(serial);
        return;
    }
    if (deviceType < RemoteDevice::Wnq || deviceType > RemoteDevice::Wnq8)
        return;
    if (state.mismatch & NodeStatus::WrongFirmware)
        record.messages << tr("The device, %1, is running the wrong firmware").arg(serial);
    if (state.mismatch & NodeStatus::WrongNetwork)
        record.messages << tr("The device, %1, is on the wrong network").arg(serial);
    if (const QString card = IssueText::memoryCardMessage(state.memoryCard, serial); !card.isEmpty())
        record.messages << card;
}

ObjectIssues IssueTracker::checkRemoteDevice(quint32 deviceId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<RemoteDevice> device(Archive::getObject(20, deviceId));
    if (!device)
        return record;
    const quint8 type = device->getType();
    const quint8 highest = RemoteDevice::getMaxDeviceNumber(type);
    const std::vector<quint32> replications = replicationIds();
    const std::size_t count = replications.size();

    if (device->getNumber() > highest) {
        if (count == 1) {
            const QString serial = device->getSerialNumber(qint32(replications.front()));
            if (serial.isEmpty())
                record.messages << tr("Serial number has not been set");
            else
                checkDeviceState(type, serial, record);
        } else {
            for (quint32 replication : replications) {
                const QString serial = device->getSerialNumber(qint32(replication));
                if (serial.isEmpty())
                    record.messages << tr("Serial number has not been set in replication %1")
                                           .arg(replicationDisplayName(replication));
                else
                    checkDeviceState(type, serial, record);
            }
        }
    } else if (count != 1) {
        record.messages << tr("%1s in replications should have numbers greater than %2")
                               .arg(productModelName(type, kNoEdition, false))
                               .arg(highest);
    } else if (!m_services.nodes || !m_services.nodes->hasRemoteDevice(type, device->getNumber())) {
        record.messages << tr("The remote device, %1, is not online").arg(IssueText::remoteDeviceDisplayName(deviceId));
    }

    const auto sixtyHertz = [&] {
        Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, device->getControllerId()));
        if (!controller || controller->getDmxRefreshRate() != SixtyHertzRefreshSetting)
            return;
        const PatchCache& patch = m_services.patchCache ? *m_services.patchCache : PatchCache::instance();
        const quint32 highestChannel = patch.highestRemoteDeviceChannel(deviceId);
        // All ones means nothing is patched; channels count from 0.
        if (highestChannel != 0xFFFFFFFFu && quint64(highestChannel) + 1 > SixtyHertzChannelLimit)
            record.messages << tr("The remote device has fixtures patched above channel %1 which is unsupported with 60Hz refresh")
                                   .arg(SixtyHertzChannelLimit);
    };
    switch (type) {
    case RemoteDevice::Zek80:
    case RemoteDevice::Zek44:
    case RemoteDevice::Zek08:
    case RemoteDevice::Zek84:
        sixtyHertz();
        break;
    case RemoteDevice::Fov20:
    case RemoteDevice::Fov10:
    case RemoteDevice::ZekG4:
        if (device->getOutputProtocol() == 1 && device->getSdiMode() == 0)
            record.messages << tr("Protocol is set to SDI but an SDI device type has not been specified");
        sixtyHertz();
        break;
    case RemoteDevice::Wnq:
    case RemoteDevice::Wnq5:
    case RemoteDevice::Wnq8:
        if (device->getInterfaceConfigurationId() == RemoteDevice::None)
            record.messages << tr("No interface has been chosen");
        break;
    default:
        break;
    }
    return record;
}

ObjectIssues IssueTracker::checkThirdPartyDeviceReplications(quint32 deviceId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<ThirdPartyDevice> device(Archive::getObject(ThirdPartyDevice::ArrayId, deviceId));
    if (!device)
        return record;
    const auto online = [&](const QString& serial) {
        const NodeStatus state = m_services.nodes ? m_services.nodes->getNodeState(NodeKey::device(device->type, serial))
                                                  : NodeStatus{};
        if (!state.present && state.address.isNull())
            record.messages << tr("The device, %1, is not online").arg(serial);
    };
    const std::vector<quint32> replications = replicationIds();
    if (replications.size() == 1) {
        const QString serial = device->serialNumber(qint32(replications.front()));
        if (serial.isEmpty())
            record.messages << tr("Serial number has not been set");
        else
            online(serial);
    } else {
        for (quint32 replication : replications) {
            const QString serial = device->serialNumber(qint32(replication));
            if (serial.isEmpty())
                record.messages << tr("Serial number has not been set in replication %1")
                                       .arg(replicationDisplayName(replication));
            else
                online(serial);
        }
    }
    return record;
}

ObjectIssues IssueTracker::checkThirdPartyDevice(quint32 deviceId) const
{
    ObjectIssues record = checkThirdPartyDeviceReplications(deviceId);
    Archive::ConstObjectPtr<ThirdPartyDevice> device(Archive::getObject(ThirdPartyDevice::ArrayId, deviceId));
    if (!device || !device->isPixLite())
        return record;
    const auto gaps = UsageTracker::unavailablePortUniverses(qint32(deviceId));
    for (std::size_t port = 0; port < gaps.size(); ++port) {
        if (!gaps[port].second.empty())
            record.messages << tr("Port %1 uses universe(s) not available on the parent controller").arg(port + 1);
    }
    return record;
}
