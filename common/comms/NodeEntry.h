#pragma once
// The workstation's connection to one node: the node's state record, the TCP session with its
// reassembly buffer, the session key and granted groups, and the node's transfers (windowed
// uploads with an MD5 trailer where the node checks one, and downloads). Owned by the node
// controller, which looks sessions up only by key.

#include "common/comms/NodeController.h"
#include "common/comms/NodeMessageCodec.h"
#include "common/comms/NodeState.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtNetwork/QAbstractSocket>

#include <future>
#include <memory>
#include <optional>

class QIODevice;
class QTcpSocket;
class QTimer;

class NodeEntry : public QObject {
    Q_OBJECT

public:
    static constexpr int ConnectTimeoutMs = 2000;
    static constexpr int DiscardTimeoutMs = 2500;
    static constexpr int UuidListTimeoutMs = 2000;
    static constexpr int AckTimeoutMs = 2500;
    static constexpr int DownloadChunkTimeoutMs = 5000;
    // Downloads beyond this size are refused: the node cannot make the workstation fill its disk.
    static constexpr int64_t MaxDownloadBytes = int64_t(2) << 30;

    NodeEntry(NodeController* controller, bool managedController);
    ~NodeEntry() override;

    NodeState& state() { return m_state; }
    const NodeState& state() const { return m_state; }
    bool isManagedController() const { return m_managed; }

    uint32_t multicastKey() const { return m_multicastKey; }
    void setMulticastKey(uint32_t key) { m_multicastKey = key; }
    uint32_t sessionKey() const { return m_sessionKey; }
    uint32_t grantedGroups() const { return m_groups; }
    void setGrantedGroups(uint32_t groups) { m_groups = groups; }

    // The host text a direct session connects to.
    void setHostText(const QString& host) { m_hostText = host; }
    const QString& hostText() const { return m_hostText; }

    void connectToNode(const QString& address, quint16 port);
    // Writes the message when the session is ready; whether it was written.
    bool sendMessage(const NodeMessages::Buffer& message, uint16_t length);
    bool sendHeaderOnly(NetMessage type);
    void setBeacon(bool on);
    bool discardOverrides();
    void finishDiscardOverrides(DiscardOverridesResult result);
    bool requestUuidList(NodeController::UuidSet set, NodeController::UuidPromise promise);
    void resetSession();
    QHostAddress peerAddress() const;
    quint16 peerPort() const;

    // Transfers.
    void uploadFirmware(const QSharedPointer<QIODevice>& device);
    void uploadResource(const QSharedPointer<QIODevice>& device, int index);
    void startDownload(const NodeMessages::Buffer& request, uint16_t length, const QSharedPointer<QIODevice>& device);
    void cancelTransfer();
    // Devices of other makers: the configuration goes through the device's manager on a thread
    // of its own; the outcome comes back as nodeUploadResult or nodeDownloadResult. False when the
    // node has no key or manager (reported as an internal error) or a transfer runs.
    bool uploadThirdPartyDeviceConfig(const ThirdPartyDevices::DeviceConfig& config);
    bool downloadThirdPartyConfig();
    int transferKind() const { return m_transferKind; }
    int64_t bytesSent() const { return m_bytesSent; }
    int64_t bytesAcknowledged() const { return m_bytesAcked; }
    // The running transfer timer's interval in ms; 0 when it is not running.
    int transferTimerInterval() const;

    // From the dispatch.
    void onTransferAck(const NodeMessages::TransferAck& ack);
    void onDownloadChunk(const NodeMessages::TransferChunk& chunk);
    void onUuidList(const NodeMessages::UuidList& page);
    void onAuthSessionInDispatch(uint32_t sessionKey, uint32_t groups) { m_sessionKey = sessionKey; m_groups = groups; }
    // Sends the next window of a running upload (after authentication or a session restart).
    void resumeUpload();

signals:
    void discardOverridesResult(DiscardOverridesResult result);

private slots:
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onTransferTimeout();

private:
    enum class SlotUse { None, ConnectTimeout, Discard, UuidList };

    void sessionReady();
    void startSlotTimer(SlotUse use, int ms);
    void stopSlotTimer();
    void onSlotTimeout();
    void finishUuidList();
    void startUpload(const QSharedPointer<QIODevice>& device);
    void sendWindow();
    void endTransfer(int result);
    int64_t uploadTotal() const;
    int typeCode() const;
    int chunkSize() const;
    void restartTransferTimer(int ms);
    // The key and manager a device job needs; a null manager (reported as an internal error)
    // when either is missing.
    QPointer<ThirdPartyDevices::DeviceManagement> deviceJobManager(NodeKey& key) const;
    struct DeviceJob {
        QPointer<ThirdPartyDevices::DeviceManagement> manager;
        NodeKey key;
        ThirdPartyDevices::Credentials credentials;
        quint64 number = 0;
    };
    // Starts a device job's transfer state (the running flag given) after the previous job of
    // that kind has ended; nothing while a transfer runs or when the device has no manager.
    std::optional<DeviceJob> beginDeviceJob(uint32_t runningFlag, std::future<void>& previous);
    void finishDeviceUpload(quint64 job, int result);
    void finishDeviceDownload(quint64 job, const ThirdPartyDevices::DownloadResult& result);

    NodeController* m_controller;
    NodeState m_state;
    QTcpSocket* m_socket;
    uint32_t m_progress = 0;
    QByteArray m_buffer;
    bool m_managed;
    uint32_t m_multicastKey = 0;
    uint32_t m_sessionKey = 0;
    uint32_t m_groups = 0;
    QString m_hostText;
    QTimer* m_slotTimer = nullptr;
    SlotUse m_slotUse = SlotUse::None;
    NodeController::UuidSet m_uuidSet;
    NodeController::UuidPromise m_uuidPromise;

    int m_transferKind = 0;
    QSharedPointer<QIODevice> m_device;
    int64_t m_bytesSent = 0;
    int64_t m_bytesAcked = 0;
    int64_t m_downloaded = 0;
    QTimer* m_transferTimer = nullptr;
    std::unique_ptr<QCryptographicHash> m_hash;
    QByteArray m_digest;
    QByteArray m_chunk;
    bool m_downloading = false;

    // Device configuration jobs. A job's outcome counts only while its number is the current
    // one: a cancel or a newer job makes a late answer stale.
    std::future<void> m_uploadJob;
    std::future<void> m_downloadJob;
    quint64 m_jobNumber = 0;
    // Who to ask to stop a job's request early when the entry goes.
    QPointer<ThirdPartyDevices::DeviceManagement> m_jobManager;
    NodeKey m_jobKey;
};
