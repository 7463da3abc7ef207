#pragma once
// The one object through which the application knows the controllers and remote devices on the
// network. It keeps the node table (one NodeEntry session per node, keyed by NodeKey), learns
// nodes from multicast announcements, addresses typed in by the user and the cloud's listing,
// drops nodes that fall silent, opens the sessions of reachable controllers, logs in to secured
// nodes and carries every request to a node. Everything runs on the thread that owns it (the GUI
// thread); blocking requests wait in a nested event loop, one at a time.
//
// Stored credentials (user name and password digest; for devices of other makers, whose own
// interface takes it, the password) live in memory only; neither they nor any digest is ever
// logged.

#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/NetworkInterfaceMonitor.h"
#include "common/comms/NodeMessageCodec.h"
#include "common/comms/NodeProjectLookups.h"
#include "common/comms/NodeState.h"
#include "nimbet_core/NodeKey.h"
#include "nimbet_core/third_party_devices/DeviceManagement.h"

#include <QtCore/QDateTime>
#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSharedPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <array>
#include <condition_variable>
#include <tuple>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

class DiscoveryController;
namespace OutputLive {
struct Packet;
}
class NodeEntry;
class QIODevice;
class QUdpSocket;

class NodeController : public QObject {
    Q_OBJECT

public:
    using TimeSource = std::function<int64_t()>;
    using DaliEventHandler = std::function<void(uint32_t frameWord, uint8_t value, bool flag)>;
    using UuidSet = std::shared_ptr<QSet<QUuid>>;
    using UuidPromise = std::shared_ptr<std::promise<void>>;

    // The interface lister feeds both the interface monitor and the subnet checks; tests pass
    // their own so that nothing but loopback is used.
    explicit NodeController(QObject* parent = nullptr,
                            NetworkInterfaceMonitor::InterfaceLister lister = NetworkInterfaceMonitor::systemInterfaces);
    ~NodeController() override;

    // Opens the default socket, starts interface monitoring, discovery and the 2500 ms checks.
    void start();
    // What the interface monitor calls: the node sockets follow the interface first; when they
    // could, the discovery of devices of other makers follows it too.
    bool handleInterfaceChange(NetworkInterfaceMonitor::InterfaceState state, int index, const QHostAddress& address,
                               int prefixLength);
    bool isStarted() const { return m_checkTimerId != 0; }

    // Milliseconds since boot unless a test installs its own clock.
    void setTimeSource(TimeSource source);
    int64_t now() const;

    void setProjectLookups(std::shared_ptr<NodeProjectLookups> lookups) { m_lookups = std::move(lookups); }
    void setDaliEventHandler(DaliEventHandler handler) { m_daliHandler = std::move(handler); }
    // Timecode (type 44, buses 0-11) and audio (type 45, buses 0-3) inputs of the open project,
    // for the engine's time sources; inputs of other projects never reach it.
    using LiveInputHandler = std::function<void(NetMessage type, int bus, QByteArrayView value)>;
    void setLiveInputHandler(LiveInputHandler handler) { m_liveInputHandler = std::move(handler); }

    // ---- Node table -----------------------------------------------------------------------
    std::map<NodeKey, NodeState, NodeKeyLess> getNodeStates() const;
    NodeState getNodeState(const NodeKey& key) const;
    bool hasNode(const NodeKey& key) const;
    int nodeCount() const { return int(m_table.size()); }
    // The session of a node, for the node's own parts (sessions, tests); null when unknown.
    NodeEntry* session(const NodeKey& key) const;
    // The key under which the table holds the session; a null key when it holds none.
    NodeKey keyOf(const NodeEntry* session) const;
    // The same from another thread: takes the table mutex.
    bool hasNodeLocked(const NodeKey& key) const;

    void setSelectedNode(const NodeKey& key);
    NodeKey selectedNode() const { return m_selectedNode; }
    NodeKey beaconNode() const { return m_beaconNode; }
    NodeKey logNode() const { return m_logNode; }

    // ---- Sources of node information ------------------------------------------------------
    void onAnnouncement(const Discovery::Announcement& pairs, const QHostAddress& sender, quint16 port, int interfaceIndex);
    bool onInterfaceChanged(NetworkInterfaceMonitor::InterfaceState state, int index, const QHostAddress& address, int prefixLength);
    void updateNode(const NodeKey& key, const NodeAnnouncement& announcement);
    // Devices of other makers: the registry's found, changed and lost signals feed the table.
    void setThirdPartyDevices(ThirdPartyDevices::DeviceManagement* devices);
    void onThirdPartyDevice(const NodeKey& key, const ThirdPartyDevices::DeviceDetailsPtr& details);
    void onThirdPartyDeviceLost(const NodeKey& key);
    // The manager of a device of another maker; null for other keys or an unmanaged device.
    QPointer<ThirdPartyDevices::DeviceManagement> deviceManagement(const NodeKey& key) const;
    // The login stored for a device of another maker; empty when none is stored.
    ThirdPartyDevices::Credentials deviceCredentials(const NodeKey& key) const;
    bool isOutsideInterfaceSubnet(const QHostAddress& address, int prefixLength, int interfaceIndex) const;
    // The node check and the direct-node check of one tick.
    void checkNodes();
    void checkDirectNodes();
    DiscoveryController* discovery() const { return m_discovery; }
    NetworkInterfaceMonitor& interfaceMonitor() { return m_monitor; }
    // The socket used for an interface (-1 the default socket); null when none.
    QUdpSocket* interfaceSocket(int interfaceIndex) const;

    // Direct nodes: host texts "host" or "host:port".
    void setDirectNodes(const std::set<QString>& hosts);
    void onDirectNodeIdentified(const NodeKey& key, const NodeAnnouncement& announcement, NodeEntry* session);
    struct DirectNodeInfo {
        uint16_t port = 0;
        bool hasSession = false;
        bool connecting = false;
        int attempts = 0;
        int64_t lastAttempt = 0;
        bool identified = false;
        bool notManaged = false;
    };
    std::map<QString, DirectNodeInfo> directNodes() const;

    // Cloud listing.
    struct CloudListing {
        QString projectId;
        QString deviceId;
        QString text;
        uint8_t flag = 0;
        int32_t remoteSiteState = 0;
    };
    void onCloudNode(const NodeKey& key, uint8_t modelVariant, const SoftwareVersion& firmware, uint32_t patchCapacity,
                     const CloudListing& listing);
    void setCloudPermissions(const NodeKey& key, int32_t permissions);
    void onCloudNodesLost(const QString& projectId);

    // ---- Received messages ----------------------------------------------------------------
    static void dispatchNodeMessage(NodeController& controller, const NodeMessages::View& message, NodeEntry& entry);
    void dispatchDatagram(const uint8_t* data, qsizetype size, const QHostAddress& sender, quint16 port);

    // ---- Login and security ---------------------------------------------------------------
    enum LoginResult { NotAttempted = 0, NoAnswer = 1, NoGroups = 2, NotAdmin = 3, Admin = 4 };
    bool isAuthenticated(const NodeKey& key) const;
    bool isSecurityUninitialised(const NodeKey& key) const;
    bool isSecurityOff(const NodeKey& key) const;
    bool userExists(const NodeKey& key, const QString& userName) const;
    bool isLoggedInUser(const NodeKey& key, const QString& userName) const;
    bool isSessionReady(const NodeKey& key) const;
    int login(const NodeKey& key, const QString& userName, const QString& password);
    bool logout(const NodeKey& key);
    int initialiseSecurity(const NodeKey& key, const QString& userName, const QString& password);
    void authenticateWithStoredCredentials(const NodeKey& key, NodeEntry* session);
    int addUser(const NodeKey& key, const QString& userName, uint32_t groups, const QString& password);
    int deleteUser(const NodeKey& key, const QString& userName);
    int modifyUser(const NodeKey& key, const QString& userName, const std::optional<QString>& newName,
                   const std::optional<uint32_t>& groups, const std::optional<QString>& password);
    int setGuestGroups(const NodeKey& key, uint32_t groups);
    bool hasStoredCredentials(const NodeKey& key) const { return m_credentials.count(key) != 0; }
    QString storedUserName(const NodeKey& key) const;

    // ---- Requests -------------------------------------------------------------------------
    // Blocking: 1 when the node is missing, the precondition fails, another wait runs or no
    // reply came; else the node's result (0 success).
    int sendAndWait(const NodeKey& key, const NodeMessages::Buffer& message, uint16_t length);
    bool setClock(const NodeKey& key, const QDateTime& time);
    int setNetworkConfiguration(const NodeKey& key, const NodeMessages::NetworkConfig& settings);
    int setDeviceSettings(const NodeKey& key, const NodeMessages::DeviceSettings& settings);
    int sendDeviceKey(const NodeKey& key, const QByteArray& deviceKey);
    int disconnectCloud(const NodeKey& key);
    bool isWaiting() const { return m_waitTimer.isActive(); }

    // Fire and forget: whether the session was ready.
    bool formatMemoryCard(const NodeKey& key);
    bool sendDaliFrame(const NodeKey& key, uint16_t interfaceAddress, uint32_t frameWord, uint8_t option1, uint8_t option2);
    bool setRdmDiscovery(const NodeKey& key, const Rdm::UniverseKey& universe, bool on);
    bool identifyRdmDevice(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, bool on);
    bool setRdmStartAddress(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, uint16_t address);
    bool setRdmPersonality(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, uint16_t personality);
    bool sendMessage(const NodeKey& key, const NodeMessages::Buffer& message, uint16_t length);

    // Session forwarders.
    bool uploadProject(const NodeKey& key, const QSharedPointer<QIODevice>& file, int resourceIndex = 0);
    bool uploadFirmware(const NodeKey& key, const QSharedPointer<QIODevice>& firmware);
    bool cancelUpload(const NodeKey& key);
    bool cancelDownload(const NodeKey& key);
    bool runOnReadySession(const NodeKey& key, const std::function<void(NodeEntry&)>& function);
    bool downloadProject(const NodeKey& key, uint16_t resourceMask, const QSharedPointer<QIODevice>& device);
    bool downloadOverrideDatabase(const NodeKey& key, const QSharedPointer<QIODevice>& device);
    bool discardOverrides(const NodeKey& key);
    // Devices of other makers (with details, no transfer running): whether the job started.
    bool uploadThirdPartyConfig(const NodeKey& key, const ThirdPartyDevices::DeviceConfig& config);
    bool downloadThirdPartyConfig(const NodeKey& key);
    bool requestUuidList(const NodeKey& key, UuidSet set, UuidPromise promise);

    // State operations.
    void setBeacon(bool on);
    void setBeaconNode(const NodeKey& key);
    void setLogNode(const NodeKey& key, bool on);
    void clearNodeLog(const NodeKey& key);
    void markOverridesApplied(const NodeKey& key);

    // Queries about the project a node runs.
    bool areOverridesApplied(const NodeKey& key) const;
    bool runsOpenProjectWithOverrides(const NodeKey& key, const NodeState& state) const;
    bool hasUnappliedOverrides(const NodeKey& key) const;
    bool anyNodeHasUnappliedOverrides() const;
    bool isRunningProject(const NodeKey& key, const QUuid& project) const;
    bool hasAssociatedController(const NodeKey& device) const;
    bool hasNodeWithWheel(int model, int wheel) const;
    bool hasAttachedEntry(const NodeKey& key, uint8_t first, uint8_t second) const;
    bool isMemoryCardUsable(const NodeKey& key) const;

    // Called by sessions.
    void reportUploadProgress(NodeEntry* session, int64_t done, int64_t total, bool first);
    void reportUploadResult(NodeEntry* session, int result, int kind);
    void reportDownloadProgress(NodeEntry* session, int64_t bytes);
    void reportDownloadResult(NodeEntry* session, int result);
    void logLine(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // ---- Live output ------------------------------------------------------------------------
    // While Output Live or Highlight runs the node controller receives the output events; each
    // DMX packet goes out at once, DALI commands are kept per target and paced per DALI line.
    // The owner of a DALI interface key: a controller (array 19) or a remote device, and its line.
    struct DaliOwner {
        bool remoteDevice = false;
        qint32 objectId = -1;
        qint32 line = 0;
    };
    using DaliOwnerLookup = std::function<std::optional<DaliOwner>(uint16_t interfaceKey)>;
    void setDaliOwnerLookup(DaliOwnerLookup lookup) { m_daliOwnerLookup = std::move(lookup); }
    struct DaliInterface {
        NodeKey key;
        uint16_t code = 255; // low byte 255: no DALI interface
    };
    bool event(QEvent* event) override;
    bool sendOutputPacket(const NodeKey& key, const OutputLive::Packet& packet);
    DaliInterface resolveDaliInterface(const std::optional<DaliOwner>& owner) const;
    void queueDaliCommand(const NodeKey& key, uint16_t interfaceCode, int32_t line, uint8_t command, int32_t kind,
                          uint8_t address, const std::array<uint8_t, 8>& data, uint8_t fade);
    void flushDaliQueues();
    void dropDaliQueue(const NodeKey& key, uint16_t interfaceCode, int32_t line);
    void stopOutputLive();
    // How long one command keeps its line busy, by the sixth byte of its data.
    static int daliCommandDurationMs(const std::array<uint8_t, 8>& data);
    int daliQueueCount() const { return int(m_daliQueues.size()); }
    // The busy time of a queue's running burst; -1 when the queue is missing or idle.
    int daliQueueBusyMs(const NodeKey& key, uint16_t interfaceCode, int32_t line) const;

signals:
    void nodeFound(const NodeKey& key);
    void nodeConnected(const NodeKey& key);
    void nodeLost(const NodeKey& key);
    void nodeConfigChanged(const NodeKey& key);
    void nodeClockChanged(const NodeKey& key, const QDateTime& time);
    void nodeAuthenticated(const NodeKey& key);
    void nodeUnauthenticated(const NodeKey& key);
    void nodeUploadProgress(const NodeKey& key, int progress, int total);
    void nodeUploadResult(const NodeKey& key, int result);
    void nodeDownloadProgress(const NodeKey& key, int progress, int total);
    void nodeDownloadResult(const NodeKey& key, int result);
    // A configuration downloaded from a device of another maker, or why there is none.
    void nodeDownloadResult(const NodeKey& key, const ThirdPartyDevices::DownloadResult& result);
    void discardOverridesResult(const NodeKey& key, DiscardOverridesResult result);
    void nodeLogMessage(const NodeKey& key, const QByteArray& text);
    void nodeSelectionChanged(const NodeKey& key);
    void rdmDeviceFound(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    void rdmParamDescriptionUpdated(const Rdm::DeviceId& device, quint16 parameter, const QByteArray& description);
    // The same description with the node it came from and its index (-1: none), for the RDM
    // classes, which keep descriptions per device kind and personality.
    void rdmDescriptionReceived(const NodeKey& key, const Rdm::DeviceId& device, quint32 parameter, int index,
                                const QByteArray& description);
    void requestCloudPoll();

public slots:
    void onUdpReadyRead();
    void onWaitTimeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Credentials {
        QString userName;
        NodeMessages::Digest secret{};
        QString password; // devices of other makers only
    };
    struct DirectNode {
        uint16_t port = NodeMessages::DefaultNodePort;
        QPointer<NodeEntry> session;
        int attempts = 1;
        int64_t lastAttempt = 0;
        bool identified = false;
        bool notManaged = false;
    };

    friend class NodeEntry;
    // The wait of a login: ended by AUTH_LOGIN_RESULT, never by a RESULT naming type 10.
    static constexpr int LoginReplyType = 0x1000A;

    void onDirectNodeInfo(NodeEntry& entry, const NodeMessages::NodeInfo& info);

    NodeEntry* createSession(bool managed);
    void insertNode(const NodeKey& key, NodeEntry* session);
    // Removes the node from the table (resetting and deleting its session) and clears the
    // selected and beacon node that named it; emits nodeSelectionChanged, not nodeLost.
    void removeNode(const NodeKey& key);
    void initialiseNode(NodeEntry& entry, const NodeAnnouncement& announcement);
    bool firmwareMismatch(const NodeKey::TypeVariant& type, const SoftwareVersion& version) const;
    void connectDirectSession(DirectNode& record, const QString& host);
    QUdpSocket* createBoundSocket(const QHostAddress& address);
    bool sendDatagram(int interfaceIndex, const NodeMessages::Buffer& message, uint16_t length,
                      const QHostAddress& destination, quint16 port);
    // The blocking wait for a RESULT (or AUTH_LOGIN_RESULT for type 10 logins) from one session.
    // Returns the result, or nothing when the wait did not start or timed out.
    std::optional<int> waitForReply(NodeEntry* session, int type, int timeoutMs = 3000);
    // Ends the wait when the message is the awaited reply from the awaited session.
    bool takeReply(NodeEntry& entry, int type, int result);
    void storeCredentials(const NodeKey& key, const QString& userName, const NodeMessages::Digest& secret);
    static bool usesLegacyLogin(const SoftwareVersion& version);
    uint16_t buildLogin(NodeMessages::Buffer& buffer, const NodeEntry& entry, const QString& userName,
                        const NodeMessages::Digest& response, bool withKey, const NodeKey& key) const;
    int userRequest(const NodeKey& key, const NodeMessages::Buffer& message, uint16_t length);
    NodeEntry* idleDeviceSession(const NodeKey& key) const;
    int loginDevice(const NodeKey& key, NodeEntry& entry, const QString& userName, const QString& password);
    // Checks a device's stored login on the thread pool; logs the device out when the login no
    // longer grants Admin.
    void startCredentialsCheck(const NodeKey& key);
    static int loginResultFor(uint32_t groups);
    void emitAuthenticatedFromLoginResult(NodeEntry& entry, uint32_t oldGroups);

    // Blocking-request machinery.
    QEventLoop m_waitLoop;
    QTimer m_waitTimer;
    int m_expectedType = 0;
    int m_replyResult = 0;
    QPointer<NodeEntry> m_waitSession;

    NetworkInterfaceMonitor::InterfaceLister m_lister;
    NetworkInterfaceMonitor m_monitor;
    DiscoveryController* m_discovery = nullptr;
    int m_checkTimerId = 0;
    std::map<int, QUdpSocket*> m_sockets;
    mutable std::mutex m_tableMutex;
    std::map<NodeKey, NodeEntry*, NodeKeyLess> m_table;
    std::map<const NodeEntry*, NodeKey> m_bySession;
    NodeKey m_selectedNode;
    NodeKey m_beaconNode;
    NodeKey m_logNode;
    std::map<NodeKey, Credentials, NodeKeyLess> m_credentials;
    QPointer<ThirdPartyDevices::DeviceManagement> m_thirdParty;
    // Credential checks still running on the thread pool; the destructor waits for them.
    struct JobCount {
        std::mutex mutex;
        std::condition_variable done;
        int running = 0;
    };
    std::shared_ptr<JobCount> m_checks = std::make_shared<JobCount>();
    std::map<QString, DirectNode> m_directNodes;
    std::set<NodeKey, NodeKeyLess> m_overridesApplied;
    std::map<QString, int> m_modelCache; // announced type text to model id
    std::map<QString, SoftwareVersion> m_versionCache;
    TimeSource m_timeSource;
    std::shared_ptr<NodeProjectLookups> m_lookups;
    DaliEventHandler m_daliHandler;
    LiveInputHandler m_liveInputHandler;

    // Live output.
    struct DaliQueueKey {
        NodeKey node;
        uint16_t code = 0;
        int32_t line = 0;
        friend bool operator<(const DaliQueueKey& a, const DaliQueueKey& b)
        {
            if (const int c = NodeKey::compare(a.node, b.node))
                return c < 0;
            return std::tie(a.code, a.line) < std::tie(b.code, b.line);
        }
    };
    struct DaliTarget {
        int32_t kind = 0;
        uint8_t address = 0;
        uint8_t command = 0;
        friend auto operator<=>(const DaliTarget&, const DaliTarget&) = default;
    };
    struct DaliPending {
        uint8_t fade = 0;
        std::array<uint8_t, 8> data{};
    };
    struct DaliQueue {
        std::map<DaliTarget, DaliPending> targets;
        QTimer* timer = nullptr;
    };
    void handleDmxOutput(QEvent* event);
    void handleDaliOutput(QEvent* event);
    std::map<DaliQueueKey, DaliQueue> m_daliQueues;
    DaliOwnerLookup m_daliOwnerLookup;
};
