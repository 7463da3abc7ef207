#pragma once
// What the RDM classes need of the node controller: the four RDM requests, the state of a
// node as far as RDM cares, and the RDM answers the controllers send. The node controller
// provides it through an adapter; tests stand an emulated link in for it.

#include "nimbet_core/NodeKey.h"
#include "output/RdmDevice.h"
#include "output/RdmUniverseKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Rdm {

struct NodeRdmState {
    bool known = false;
    bool reachable = false;          // has an address, or is otherwise reachable
    bool onLocalNetwork = false;     // has an address on the local network
    bool firmwareCompatible = false;
    bool networkCompatible = false;
    bool authenticated = true;       // false only when a login is needed and not made
    QString displayName;
};

class NodeLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Each writes one message to the node's session; false when the node is unknown or its
    // session cannot take it.
    virtual bool rdmDiscovery(const NodeKey& node, const UniverseKey& universe, bool start) = 0;
    virtual bool rdmIdentify(const NodeKey& node, const UniverseKey& universe, const DeviceId& device, bool on) = 0;
    // Start address counted from 1.
    virtual bool rdmSetStartAddress(const NodeKey& node, const UniverseKey& universe, const DeviceId& device,
                                    uint16_t address) = 0;
    virtual bool rdmSetPersonality(const NodeKey& node, const UniverseKey& universe, const DeviceId& device,
                                   uint8_t personality) = 0;
    virtual NodeRdmState nodeState(const NodeKey& node) const = 0;
    // Whether the node reports the device among its attached devices: the device's type letter
    // in the low byte of the identifier, its number in the high byte. A link that learns of no
    // attached devices answers false.
    virtual bool hasAttachedDevice(const NodeKey& node, quint16 identifier) const
    {
        Q_UNUSED(node);
        Q_UNUSED(identifier);
        return false;
    }

signals:
    // Any change of a node's state (found, lost, configuration).
    void nodeChanged(const NodeKey& node);
    void rdmDeviceFound(const NodeKey& node, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    // index -1: the parameter has no index.
    void rdmDescriptionReceived(const NodeKey& node, const Rdm::DeviceId& device, quint32 parameter, int index,
                                const QByteArray& description);
};

} // namespace Rdm
