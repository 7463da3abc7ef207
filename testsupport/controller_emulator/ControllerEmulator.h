#pragma once
// Emulated controllers and remote devices that speak the node protocol over loopback, so that
// tests (and a user without hardware) can drive the program's node controller against real TCP
// and UDP sockets. Every socket is bound to 127.0.0.1 (or another 127/8 address); datagrams from
// outside the loopback network are ignored and nothing is ever sent off the machine.
//
// Each node has its model, serial, firmware, users with their password digests, its own digest
// salts, a multicast key (0 = security off) and a set of faults to inject. It answers discovery
// queries, node information and status requests and the requests that await a RESULT, opens the
// session with AUTH_SESSION, checks login digests, keeps user accounts, takes uploads (with
// acknowledgements and the MD5 check of firmware images), serves downloads and records what the
// workstation sends (live output, DALI commands with their arrival time, beacon and log commands).

#include "common/comms/NodeMessageCodec.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace Emulator {

struct Faults {
    bool silent = false;           // accepts connections and datagrams, never answers
    bool noDiscovery = false;      // does not answer discovery queries
    bool noAuthSession = false;    // a managed controller that never opens its session
    bool dropConnections = false;  // closes every session right after accepting it
    bool garbageOnConnect = false; // sends bytes that are no message before anything else
    bool stallTransfers = false;   // takes upload chunks without acknowledging them
    int64_t transferRefusal = 0;   // not 0: acknowledges the first upload chunk with this value
    uint32_t requestRefusal = 0;   // not 0: every awaited RESULT carries this value
};

struct User {
    NodeMessages::Digest digest{};
    uint32_t groups = 0;
};

struct NodeConfig {
    int model = 1;      // product model id (1-10 controllers, 101-119 remote devices)
    QString typeName;   // announced "type"; empty: a name that maps back to the model
    QString serial;
    SoftwareVersion firmware{2, 16, 5, 0};
    uint8_t variant = 0;
    int prefixLength = 8;
    uint32_t multicastKey = 0; // 0: security off, every session gets all groups
    uint32_t guestGroups = 0;  // granted at session start when security is on
    bool uninitialised = false;
    bool alwaysAuthSession = false; // also open sessions of unmanaged models with AUTH_SESSION
    int patchCapacity = 512;
    int wheel = 0;
    QByteArray saltLeading;  // empty: the program's configured salts
    QByteArray saltTrailing;
    QString extraPairs;      // appended to the announcement, e.g. "(gwv4=10.0.0.1)"
    uint32_t statusFlags = 0; // the status's settings flags (bit 20: overrides not applied)
};

struct Upload {
    int kind = 0;
    QByteArray data; // without the MD5 trailer
    bool checksumOk = true;
};

struct DaliRecord {
    int64_t atMs = 0; // since the emulator started
    QByteArray message;
};

class ControllerEmulator;

class EmulatedNode : public QObject {
    Q_OBJECT

public:
    EmulatedNode(ControllerEmulator* owner, const NodeConfig& config);
    ~EmulatedNode() override;

    bool isListening() const;
    quint16 port() const { return m_port; }
    QString hostText() const; // "127.0.0.1:port"
    NodeConfig& config() { return m_config; }
    const NodeConfig& config() const { return m_config; }
    Faults& faults() { return m_faults; }
    bool isManaged() const;
    QByteArray announcement() const;

    // Accounts (the digest uses the node's own salts).
    void setUser(const QString& name, const QString& password, uint32_t groups);
    void removeUser(const QString& name);
    const std::map<QString, User>& users() const { return m_users; }
    NodeMessages::Digest passwordDigest(const QString& password) const;

    // What the workstation sent.
    int connectionCount() const { return m_connections; }
    int openSessionCount() const;
    QList<int> receivedTypes() const { return m_receivedTypes; }
    int receivedCount(NetMessage type) const;
    QByteArray lastReceived(NetMessage type) const;
    const std::vector<Upload>& uploads() const { return m_uploads; }
    const std::vector<DaliRecord>& daliCommands() const { return m_dali; }
    const QList<QByteArray>& outputLive() const { return m_outputLive; }
    bool beaconOn() const { return m_beacon; }
    bool logStreaming() const { return m_logStreaming; }
    QString lastLoginUser() const { return m_lastLoginUser; }
    bool lastLoginLegacy() const { return m_lastLoginLegacy; }
    QList<int64_t> uploadChunkSizes() const { return m_chunkSizes; }
    QByteArray uploadInProgress() const { return m_upload; }

    // What it serves.
    void setDownloadData(const QByteArray& data) { m_downloadData = data; }
    void setUuids(const QList<QUuid>& ids) { m_uuids = ids; }
    void setRunningProject(const QUuid& project) { m_project = project; }
    void setClock(int64_t unixSeconds, int16_t utcOffsetMinutes);

    // Sent on demand to every open session.
    void sendToSessions(const NodeMessages::Buffer& message, uint16_t length);
    void sendRaw(const QByteArray& bytes);
    void sendLogText(const QByteArray& text);
    void sendCloudStatus(uint8_t state);
    void sendRdmDeviceFound(const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    void sendResult(uint32_t requestType, uint32_t result);
    void sendDaliFrameEvent(uint32_t frameWord, uint8_t value, bool flag);
    void sendTransferAck(int64_t value);
    void sendAuthSession(uint32_t groups);
    void sendNodeStatus();
    // Sends from the node's datagram socket to a workstation socket.
    void sendDatagram(const NodeMessages::Buffer& message, uint16_t length, const QHostAddress& to, quint16 port);
    void dropSessions();
    // Sends the announcement from the node's own address, as a node answers a query.
    void sendAnnouncement(const QHostAddress& to, quint16 port);

signals:
    void messageReceived(int type);
    void uploadFinished(int kind);
    void sessionOpened();

private:
    struct Session {
        QPointer<QTcpSocket> socket;
        uint32_t progress = 0;
        QByteArray buffer;
        uint32_t sessionKey = 0;
        uint32_t groups = 0;
    };

    void onNewConnection();
    void onSessionData(QTcpSocket* socket);
    void onDatagram();
    void handle(const NodeMessages::View& m, Session* session, const QHostAddress& from, quint16 fromPort);
    void reply(Session* session, const QHostAddress& from, quint16 fromPort, const NodeMessages::Buffer& message,
               uint16_t length);
    void replyResult(Session* session, const QHostAddress& from, quint16 fromPort, NetMessage type, uint32_t result);
    NodeMessages::Digest loginResponse(const NodeMessages::Digest& digest, uint32_t number) const;
    uint32_t checkLogin(const QString& userName, const QByteArray& response, uint32_t number);
    void takeUploadChunk(Session* session, const NodeMessages::View& m);
    void serveDownload(Session* session, const QByteArray& data);
    Session* findSession(QTcpSocket* socket);
    QByteArray leading() const;
    QByteArray trailing() const;

    ControllerEmulator* m_owner;
    NodeConfig m_config;
    Faults m_faults;
    QTcpServer* m_server;
    QUdpSocket* m_udp;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::map<QString, User> m_users;
    int m_connections = 0;
    QList<int> m_receivedTypes;
    std::map<int, QByteArray> m_lastReceived;
    std::vector<Upload> m_uploads;
    std::vector<DaliRecord> m_dali;
    QList<QByteArray> m_outputLive;
    bool m_beacon = false;
    bool m_logStreaming = false;
    QString m_lastLoginUser;
    bool m_lastLoginLegacy = false;
    QByteArray m_downloadData;
    QList<QUuid> m_uuids;
    QUuid m_project;
    int64_t m_clock = 0;
    int16_t m_utcOffset = 0;
    uint32_t m_guestGroups = 0;
    // Upload in progress.
    bool m_uploading = false;
    int m_uploadKind = 0;
    int64_t m_uploadTotal = 0;
    int64_t m_sinceAck = 0;
    QByteArray m_upload;
    QList<int64_t> m_chunkSizes;
};

class ControllerEmulator : public QObject {
    Q_OBJECT

public:
    // Uploads above this size are refused.
    static constexpr int64_t MaxUploadBytes = int64_t(512) << 20;

    explicit ControllerEmulator(QObject* parent = nullptr);
    ~ControllerEmulator() override;

    // A new node listening on 127.0.0.1 (TCP session and node datagrams on the same port).
    EmulatedNode* addNode(const NodeConfig& config);
    void removeNode(EmulatedNode* node);
    const std::vector<EmulatedNode*>& nodes() const { return m_nodes; }

    // Answers discovery queries on the discovery group and port of the node network settings.
    // The group must be a loopback address, or a multicast group that is then joined on the
    // loopback interface only. False when the socket cannot be opened.
    bool startDiscovery();
    // Sends every node's announcement to every workstation that queried so far.
    void announceAll();
    int queryCount() const { return m_queries; }

    int64_t elapsedMs() const { return m_clock.elapsed(); }

private:
    void onDiscoveryDatagram();

    std::vector<EmulatedNode*> m_nodes;
    QUdpSocket* m_discovery = nullptr;
    std::vector<std::pair<QHostAddress, quint16>> m_queriers;
    int m_queries = 0;
    QElapsedTimer m_clock;
};

// True for addresses of the loopback network (127/8), the only peers the emulator talks to.
bool isLoopbackPeer(const QHostAddress& address);

} // namespace Emulator
