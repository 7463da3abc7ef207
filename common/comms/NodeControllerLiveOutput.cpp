// The node controller's live output: engine frames and highlight packets sent to the controller
// that outputs them, DALI commands kept per target and paced by the time each needs on its line,
// and the release that hands the outputs back to the controllers' own playback.

#include "common/comms/NodeController.h"
#include "common/comms/NodeEntry.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/OutputLivePacket.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 RemoteDeviceArrayId = 20;

// The node key of a project controller: its type and its serial number in the first replication.
NodeKey controllerKey(qint32 controllerId)
{
    try {
        if (controllerId < 0 || !Archive::databaseExists())
            return {};
        const Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(controllerId)));
        if (!controller)
            return {};
        return NodeKey::controller(controller->getType(), controller->getSerialNumber(0));
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

} // namespace

bool NodeController::event(QEvent* event)
{
    if (event->type() == OutputLive::DmxOutputEvent::eventType()) {
        handleDmxOutput(event);
        return true;
    }
    if (event->type() == OutputLive::DaliOutputEvent::eventType()) {
        handleDaliOutput(event);
        return true;
    }
    return QObject::event(event);
}

void NodeController::handleDmxOutput(QEvent* event)
{
    auto* dmx = static_cast<OutputLive::DmxOutputEvent*>(event);
    const NodeKey key = controllerKey(dmx->controllerId());
    if (key.isNull())
        return;
    sendOutputPacket(key, *dmx->packet());
}

bool NodeController::sendOutputPacket(const NodeKey& key, const OutputLive::Packet& packet)
{
    NodeEntry* entry = session(key);
    if (!entry || !entry->state().isReady())
        return false;
    const QUuid project = m_lookups ? m_lookups->projectDatabaseUuid()
                                    : (Archive::databaseExists() ? Archive::databaseUuid() : QUuid());
    NodeMessages::Buffer buffer;
    return entry->sendMessage(buffer, NodeMessages::buildOutputLive(buffer, project, packet));
}

void NodeController::handleDaliOutput(QEvent* event)
{
    auto* dali = static_cast<OutputLive::DaliOutputEvent*>(event);
    int32_t kind = 0;
    uint8_t number = dali->address & 0x3F;
    switch (dali->address >> 6) {
    case 1:
        kind = 1;
        break;
    case 2:
        kind = 2;
        break;
    case 3:
        kind = 3;
        number = 0; // a broadcast reaches every device whatever the low bits say
        break;
    default:
        return; // nothing to send
    }
    const std::optional<DaliOwner> owner =
        m_daliOwnerLookup ? m_daliOwnerLookup(dali->interfaceKey) : std::optional<DaliOwner>();
    const DaliInterface target = resolveDaliInterface(owner);
    if (target.key.isNull() || (target.code & 0xFF) == 0xFF)
        return;
    queueDaliCommand(target.key, target.code, owner->line, dali->command, kind, number, dali->data, dali->fade);
}

NodeController::DaliInterface NodeController::resolveDaliInterface(const std::optional<DaliOwner>& owner) const
{
    if (!owner)
        return {};
    try {
        if (!Archive::databaseExists())
            return {};
        if (owner->remoteDevice) {
            const Archive::ConstObjectPtr<RemoteDevice> device(
                Archive::getObject(RemoteDeviceArrayId, quint32(owner->objectId)));
            if (!device)
                return {};
            const NodeKey key = controllerKey(qint32(device->getControllerId()));
            if (key.isNull())
                return {};
            if (device->getNumber() > RemoteDevice::getMaxDeviceNumber(device->getType())
                && device->getSerialNumber(0).isEmpty())
                return {};
            return {key, uint16_t(device->getType() | (uint16_t(device->getNumber()) << 8))};
        }
        const Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(owner->objectId)));
        if (!controller)
            return {};
        const NodeKey key = NodeKey::controller(controller->getType(), controller->getSerialNumber(0));
        switch (controller->getType()) {
        case 3:
            return {key, 108};
        case 7:
            return {key, 100 + 256};
        default:
            return {key, 255};
        }
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

void NodeController::queueDaliCommand(const NodeKey& key, uint16_t interfaceCode, int32_t line, uint8_t command,
                                      int32_t kind, uint8_t address, const std::array<uint8_t, 8>& data, uint8_t fade)
{
    const uint8_t fadeCode = uint8_t((fade == 255 ? 16 : fade) & 0x3F);
    DaliQueue& queue = m_daliQueues[DaliQueueKey{key, interfaceCode, line}];
    queue.targets[DaliTarget{kind, address, command}] = DaliPending{fadeCode, data};
    if (!queue.timer) {
        queue.timer = new QTimer(this);
        queue.timer->setSingleShot(true);
        connect(queue.timer, &QTimer::timeout, this, &NodeController::flushDaliQueues);
    }
    flushDaliQueues();
}

int NodeController::daliCommandDurationMs(const std::array<uint8_t, 8>& data)
{
    switch (data[5]) {
    case 7:
        return 320;
    case 8:
        return 220;
    case 9:
        return 360;
    default:
        return 30;
    }
}

void NodeController::flushDaliQueues()
{
    for (auto it = m_daliQueues.begin(); it != m_daliQueues.end();) {
        DaliQueue& queue = it->second;
        if (queue.timer && queue.timer->isActive()) {
            ++it;
            continue;
        }
        if (queue.targets.empty()) {
            delete queue.timer;
            it = m_daliQueues.erase(it);
            continue;
        }
        int total = 0;
        NodeEntry* entry = session(it->first.node);
        for (const auto& [target, pending] : queue.targets) {
            if (entry && entry->state().isReady()) {
                std::array<uint8_t, NodeMessages::DaliCommandBodySize> body{};
                body[0] = 6;
                body[1] = uint8_t(it->first.line);
                body[2] = uint8_t(target.kind);
                body[3] = target.address;
                body[4] = target.command;
                body[5] = pending.fade;
                std::copy(pending.data.begin(), pending.data.end(), body.begin() + 6);
                NodeMessages::Buffer buffer;
                entry->sendMessage(buffer, NodeMessages::buildDaliCommand(buffer, it->first.code, body));
            }
            total += daliCommandDurationMs(pending.data);
        }
        queue.targets.clear();
        if (!queue.timer) {
            queue.timer = new QTimer(this);
            queue.timer->setSingleShot(true);
            connect(queue.timer, &QTimer::timeout, this, &NodeController::flushDaliQueues);
        }
        queue.timer->start(total);
        ++it;
    }
}

void NodeController::dropDaliQueue(const NodeKey& key, uint16_t interfaceCode, int32_t line)
{
    auto it = m_daliQueues.find(DaliQueueKey{key, interfaceCode, line});
    if (it == m_daliQueues.end())
        return;
    delete it->second.timer;
    m_daliQueues.erase(it);
}

int NodeController::daliQueueBusyMs(const NodeKey& key, uint16_t interfaceCode, int32_t line) const
{
    auto it = m_daliQueues.find(DaliQueueKey{key, interfaceCode, line});
    if (it == m_daliQueues.end() || !it->second.timer || !it->second.timer->isActive())
        return -1;
    return it->second.timer->interval();
}

void NodeController::stopOutputLive()
{
    const QUuid project = m_lookups ? m_lookups->projectDatabaseUuid()
                                    : (Archive::databaseExists() ? Archive::databaseUuid() : QUuid());
    for (const auto& [key, entry] : m_table) {
        if (!entry || !entry->state().isReady())
            continue;
        NodeMessages::Buffer buffer;
        entry->sendMessage(buffer, NodeMessages::buildOutputLiveRelease(buffer, project));
    }
    QCoreApplication::removePostedEvents(this, OutputLive::DmxOutputEvent::eventType());
    QCoreApplication::removePostedEvents(this, OutputLive::DaliOutputEvent::eventType());
}
