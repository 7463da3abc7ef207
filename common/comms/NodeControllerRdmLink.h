#pragma once
// The node controller as the RDM classes' node link.

#include "common/comms/NodeController.h"
#include "output/RdmNodeLink.h"

class NodeControllerRdmLink : public Rdm::NodeLink {
    Q_OBJECT
public:
    explicit NodeControllerRdmLink(NodeController* controller, QObject* parent = nullptr);

    bool rdmDiscovery(const NodeKey& node, const Rdm::UniverseKey& universe, bool start) override;
    bool rdmIdentify(const NodeKey& node, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, bool on) override;
    bool rdmSetStartAddress(const NodeKey& node, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device,
                            uint16_t address) override;
    bool rdmSetPersonality(const NodeKey& node, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device,
                           uint8_t personality) override;
    Rdm::NodeRdmState nodeState(const NodeKey& node) const override;
    bool hasAttachedDevice(const NodeKey& node, quint16 identifier) const override;

private:
    NodeController* m_controller;
};
