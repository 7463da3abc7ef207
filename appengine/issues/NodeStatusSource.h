#pragma once
// What the issue checker needs of the node controller: the five signals that change a unit's
// standing, a unit's state and whether a remote-device node is known. The node controller feeds
// it (setNodeStatus and the signals); tests set states directly through the same calls.

#include "nimbet_core/NodeKey.h"

#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>

#include <map>
#include <optional>
#include <set>

struct NodeStatus {
    enum Mismatch : quint32 { WrongNetwork = 0x1, WrongFirmware = 0x2 };
    enum MemoryCard : int { CardOk = 0, CardMissing = 1, CardReadOnly = 2, CardCorrupt = 3 };

    bool present = false;
    QHostAddress address;   // null while the unit is unknown
    QString identity;       // null until the unit has been seen
    quint32 mismatch = 0;
    int memoryCard = CardOk;
    qint32 dmxInputCapability = 0; // 1: the unit takes DMX input

    // What the controller check reads besides. The values come from the unit itself, so they are
    // only compared and printed, never used as sizes or indexes.
    enum Capability : quint32 { RemoteSiteReachable = 0x1, ExtAttached = 0x2, VideoCaptureUpgrade = 0x4 };
    quint8 nodeType = 255;       // the controller type byte a controller reports; 255 otherwise
    quint32 hardwareVariant = 0;
    quint16 webPort = 0;
    quint16 secureWebPort = 0;
    quint32 capabilities = 0;
    quint32 gateway = 0;
    quint32 nameServer1 = 0;
    quint32 nameServer2 = 0;
    qint32 remoteSiteState = 0;  // 1 and 2: trying to reach its remote site
};

class NodeStatusSource : public QObject {
    Q_OBJECT
public:
    explicit NodeStatusSource(QObject* parent = nullptr);

    // A copy; the default state for a unit never reported.
    NodeStatus getNodeState(const NodeKey& key) const;
    bool hasRemoteDevice(quint16 type, quint8 number) const;
    // A unit is taken as logged in and without unapplied overrides until told otherwise.
    bool isAuthenticated(const NodeKey& key) const { return !m_unauthenticated.count(key); }
    bool hasUnappliedOverrides(const NodeKey& key) const { return m_overrides.count(key) != 0; }
    void setAuthenticated(const NodeKey& key, bool on);
    void setUnappliedOverrides(const NodeKey& key, bool on);

    // Records the state and tells the listeners: found when it was unknown or absent, lost when
    // it goes absent, config changed otherwise.
    void setNodeStatus(const NodeKey& key, const NodeStatus& status);
    void forgetNode(const NodeKey& key);
    void setRemoteDevice(quint16 type, quint8 number, bool known);

signals:
    void nodeFound(const NodeKey& key);
    void nodeLost(const NodeKey& key);
    void nodeConfigChanged(const NodeKey& key);
    void nodeAuthenticated(const NodeKey& key);
    void nodeUnauthenticated(const NodeKey& key);

private:
    std::map<NodeKey, NodeStatus> m_states;
    std::set<std::pair<quint16, quint8>> m_remoteDevices;
    std::set<NodeKey> m_unauthenticated;
    std::set<NodeKey> m_overrides;
};

