#include "common/comms/NodeControllerRdmLink.h"

NodeControllerRdmLink::NodeControllerRdmLink(NodeController* controller, QObject* parent)
    : Rdm::NodeLink(parent)
    , m_controller(controller)
{
    connect(m_controller, &NodeController::nodeFound, this, &Rdm::NodeLink::nodeChanged);
    connect(m_controller, &NodeController::nodeLost, this, &Rdm::NodeLink::nodeChanged);
    connect(m_controller, &NodeController::nodeConfigChanged, this, &Rdm::NodeLink::nodeChanged);
    connect(m_controller, &NodeController::nodeAuthenticated, this, &Rdm::NodeLink::nodeChanged);
    connect(m_controller, &NodeController::nodeUnauthenticated, this, &Rdm::NodeLink::nodeChanged);
    connect(m_controller, &NodeController::rdmDeviceFound, this, &Rdm::NodeLink::rdmDeviceFound);
    connect(m_controller, &NodeController::rdmDescriptionReceived, this, &Rdm::NodeLink::rdmDescriptionReceived);
}

bool NodeControllerRdmLink::rdmDiscovery(const NodeKey& node, const Rdm::UniverseKey& universe, bool start)
{
    return m_controller->setRdmDiscovery(node, universe, start);
}

bool NodeControllerRdmLink::rdmIdentify(const NodeKey& node, const Rdm::UniverseKey& universe,
                                        const Rdm::DeviceId& device, bool on)
{
    return m_controller->identifyRdmDevice(node, universe, device, on);
}

bool NodeControllerRdmLink::rdmSetStartAddress(const NodeKey& node, const Rdm::UniverseKey& universe,
                                               const Rdm::DeviceId& device, uint16_t address)
{
    return m_controller->setRdmStartAddress(node, universe, device, address);
}

bool NodeControllerRdmLink::rdmSetPersonality(const NodeKey& node, const Rdm::UniverseKey& universe,
                                              const Rdm::DeviceId& device, uint8_t personality)
{
    return m_controller->setRdmPersonality(node, universe, device, personality);
}

Rdm::NodeRdmState NodeControllerRdmLink::nodeState(const NodeKey& node) const
{
    Rdm::NodeRdmState out;
    out.displayName = node.text();
    if (!m_controller->hasNode(node))
        return out;
    const NodeState state = m_controller->getNodeState(node);
    out.known = true;
    out.onLocalNetwork = !state.address.ip().isNull();
    out.reachable = out.onLocalNetwork || state.hasReachableAddress();
    out.firmwareCompatible = (state.flags & NodeState::FirmwareMismatch) == 0;
    out.networkCompatible = (state.flags & NodeState::NetworkMismatch) == 0;
    out.authenticated = m_controller->isAuthenticated(node);
    if (!state.nodeText.isEmpty())
        out.displayName = state.nodeText;
    return out;
}

bool NodeControllerRdmLink::hasAttachedDevice(const NodeKey& node, quint16 identifier) const
{
    return m_controller->hasNode(node) && m_controller->getNodeState(node).status.attached.contains(identifier);
}
