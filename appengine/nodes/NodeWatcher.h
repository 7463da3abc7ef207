#pragma once
// Follows one node of the node controller, chosen by its key, for a configuration page or tool:
// keeps copies of the parts of the node's state the page edits (user accounts, guest groups,
// network settings), refreshes them when the node controller reports a change of that node,
// answers questions from fresh copies of the node's state and turns the page's requests into
// node-controller calls. GUI thread only; no timer and no thread of its own.

#include "common/comms/NodeController.h"
#include "common/comms/NodeMessageCodec.h"
#include "common/comms/NodeState.h"
#include "nimbet_core/NodeKey.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>

class NodeWatcher : public QObject {
    Q_OBJECT

public:
    // The node's network, logging, time and web settings as NETWORK_CONFIG carries them. Two
    // records are compared field by field, never as raw memory (the record has padding).
    using NetworkSettings = NodeMessages::NetworkConfig;
    // Flag bits a refresh takes over from the node (DHCP, reset protection; and, for a node that
    // is reachable and compatible, watchdog, syslog and SNTP), and the bit the workstation sets.
    static constexpr uint32_t BaseSettingsMask = 0x10001;
    static constexpr uint32_t ReachableSettingsMask = 0x1e;
    static constexpr uint32_t WorkstationSettingsBit = 0x40000;

    explicit NodeWatcher(NodeController* controller, QObject* parent = nullptr);

    NodeController* nodeController() const { return m_controller; }
    const NodeKey& nodeKey() const { return m_key; }
    // Watches another node: refreshes at once and emits nodeKeyChanged, then nodeChanged. An equal
    // key does nothing.
    void setNodeKey(const NodeKey& key);

    // ---- Questions (fresh from the node controller) -------------------------------------------
    NodeState nodeState() const;
    bool isOnline() const;
    bool hasAddress() const;
    bool isConnected() const;
    bool isSecurityInitialised() const;
    bool isAuthenticated() const;
    bool isTransferring() const;
    uint8_t variant() const;
    QString typeName() const;
    QString displayName() const;
    bool isFirmwareCompatible() const { return m_firmwareCompatible; }
    bool isNetworkCompatible() const { return m_networkCompatible; }
    bool userExists(const QString& name) const;
    bool isLoggedInUser(const QString& name) const;

    // ---- Cached copies -------------------------------------------------------------------------
    const std::map<QString, int>& users() const { return m_users; }
    int userCount() const { return int(m_users.size()); }
    int adminCount() const;
    int userGroups(const QString& name) const;
    bool isAdmin(const QString& name) const;
    int guestGroups() const { return m_guestGroups; }
    const NodeStatusBlock& configuration() const { return m_configuration; }

    // ---- Requests (the node controller's results: 0 success) ----------------------------------
    // False at once when the node reports security initialised; else whether the node took it.
    bool initialiseSecurity(const QString& userName, const QString& password);
    int addUser(const QString& name, int groups, const QString& password);
    int deleteUser(const QString& name);
    int modifyUser(const QString& name, const std::optional<QString>& newName, const std::optional<int>& groups,
                   const std::optional<QString>& password);
    int setGuestGroups(int groups);
    bool setClock(const QDateTime& time);
    // The workstation's UTC time shifted by the node's time-zone offset.
    bool syncClock();

    // ---- Network settings edit -----------------------------------------------------------------
    const NetworkSettings& networkSettings() const { return m_network; }
    void editNetworkSettings();
    NetworkSettings& pendingNetworkSettings() { return m_pending; }
    bool isEditingNetworkSettings() const { return m_editing; }
    bool hasNetworkChanges() const;
    void discardNetworkSettings() { m_editing = false; }
    // True without sending when nothing changed; false when the node refused (the edit stays).
    bool applyNetworkSettings();

    // ---- Clock ---------------------------------------------------------------------------------
    // The node's clock as estimated now (UTC), from its last reading and the time since then.
    QDateTime controllerTime() const;
    QDateTime controllerLocalTime() const;
    QDateTime toControllerLocal(const QDateTime& time) const;
    bool isClockInSync(qint64 maxDifferenceSeconds) const;
    QString clockText() const;
    QString workstationClockText() const;
    // "GMT", "GMT+5.5", "GMT-5" for an offset in minutes.
    static QString zoneText(int offsetMinutes);
    // The date and time as the clock texts show them, with the zone of the offset.
    static QString formatClock(const QDateTime& time, int offsetMinutes);
    // The workstation's current UTC time; tests replace it.
    void setWorkstationClock(std::function<QDateTime()> clock) { m_workstationClock = std::move(clock); }

signals:
    void nodeKeyChanged(const NodeKey& key);
    void nodeChanged();

protected:
    // Run after the key changed and the copies were refreshed; nothing in this class.
    virtual void onNodeKeyChanged() {}

private:
    void onNodeSignal(const NodeKey& key);
    void onAuthenticationSignal(const NodeKey& key);
    void refresh();
    void reset();
    QDateTime workstationNow() const;

    QPointer<NodeController> m_controller;
    NodeKey m_key;
    bool m_firmwareCompatible = true;
    bool m_networkCompatible = true;
    NodeStatusBlock m_configuration;
    std::map<QString, int> m_users;
    int m_guestGroups = 0;
    NetworkSettings m_network;
    NetworkSettings m_pending;
    bool m_editing = false;
    std::function<QDateTime()> m_workstationClock;
};
