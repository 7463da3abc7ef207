#include "output/RdmMonitor.h"

#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

namespace {

constexpr quint32 RemoteDeviceArray = 20;

struct UniverseNode {
    NodeKey node;
    quint16 fovDevice = 0; // the FOV device's identifier; 0 for other universes
    bool fov = false;
};

UniverseNode findNode(quint32 universeId, quint32 replication)
{
    UniverseNode result;
    if (!Archive::databaseExists())
        return result;
    const Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
    if (!universe)
        return result;
    const Patch::UniverseKey& key = universe->getKey();
    if (key.type != Patch::ProtocolDmx && key.type != Patch::ProtocolArtNet && key.type != Patch::ProtocolFovDmx)
        return result;
    if (key.type == Patch::ProtocolFovDmx) {
        const Archive::ConstObjectPtr<RemoteDevice> device(Archive::getObject(RemoteDeviceArray, key.getNodeNumber()));
        if (!device || !device->isFovNode())
            return result;
        result.fov = true;
        result.fovDevice = quint16(device->getType() | (quint16(device->getNumber()) << 8));
    }
    if (universe->getControllerId() < 0)
        return result;
    const Archive::ConstObjectPtr<Controller> controller(
        Archive::getObject(Controller::ArrayId, quint32(universe->getControllerId())));
    if (!controller)
        return result;
    const QString serial = controller->getSerialNumber(replication);
    if (serial.isEmpty())
        return result;
    result.node = NodeKey::controller(controller->getType(), serial);
    return result;
}

} // namespace

RdmMonitor::RdmMonitor(Rdm::NodeLink* link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
    connect(m_link, &Rdm::NodeLink::nodeChanged, this, &RdmMonitor::onlineUniversesChanged);
}

void RdmMonitor::markChanged()
{
    m_changed = true;
}

void RdmMonitor::flush()
{
    if (!m_changed)
        return;
    m_changed = false;
    emit onlineUniversesChanged();
}

NodeKey RdmMonitor::rdmNodeKey(quint32 universeId, quint32 replication) const
{
    return findNode(universeId, replication).node;
}

bool RdmMonitor::isUniverseOnline(quint32 universeId, quint32 replication) const
{
    const UniverseNode found = findNode(universeId, replication);
    if (found.node.isNull())
        return false;
    const Rdm::NodeRdmState state = m_link->nodeState(found.node);
    if (!state.known || !state.onLocalNetwork || !state.firmwareCompatible || !state.networkCompatible)
        return false;
    return !found.fov || m_link->hasAttachedDevice(found.node, found.fovDevice);
}

void RdmMonitor::requestDiscovery(quint32 universeId)
{
    emit discoveryRequested(universeId);
}

