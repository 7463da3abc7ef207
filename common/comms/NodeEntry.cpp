#include "common/comms/NodeEntry.h"

#include "nimbet_core/Assert.h"
#include "nimbet_core/NodeProductRules.h"
#include "nimbet_core/third_party_devices/DeviceManagement.h"

#include <QtCore/QIODevice>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constexpr int64_t RefusalFloor = std::numeric_limits<int64_t>::max() - 100;
constexpr int DigestSize = 16;

int refusalCode(int64_t value)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max(); // 2^63 - 1
    if (value == top - 3)
        return int(UploadResult::RefusedThird);
    if (value == top - 2)
        return int(UploadResult::RefusedSecond);
    if (value == top - 1)
        return int(UploadResult::RefusedAuthentication);
    return int(UploadResult::Refused);
}

} // namespace

NodeEntry::NodeEntry(NodeController* controller, bool managedController)
    : QObject(controller)
    , m_controller(controller)
    , m_socket(new QTcpSocket(this))
    , m_managed(managedController)
{
    connect(m_socket, &QTcpSocket::connected, this, &NodeEntry::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &NodeEntry::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &NodeEntry::onError);
    connect(this, &NodeEntry::discardOverridesResult, controller, [this](DiscardOverridesResult result) {
        const NodeKey key = m_controller->keyOf(this);
        if (!key.isNull())
            emit m_controller->discardOverridesResult(key, result);
    });
}

NodeEntry::~NodeEntry()
{
    // A job posts its outcome to this entry: it must be over before the entry goes. Its request
    // is stopped rather than waited out.
    const auto running = [](const std::future<void>& job) {
        return job.valid() && job.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    };
    if ((running(m_uploadJob) || running(m_downloadJob)) && m_jobManager)
        m_jobManager->cancelRequests(m_jobKey);
    if (m_uploadJob.valid())
        m_uploadJob.wait();
    if (m_downloadJob.valid())
        m_downloadJob.wait();
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    if (m_uuidPromise)
        m_uuidPromise->set_value();
}

// ---- Session ----------------------------------------------------------------------------------

void NodeEntry::connectToNode(const QString& address, quint16 port)
{
    if (m_state.flags & (NodeState::Connecting | NodeState::SessionReady))
        return;
    m_state.flags |= NodeState::Connecting;
    m_socket->abort();
    m_progress = 0;
    m_buffer.clear();
    m_socket->connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

bool NodeEntry::sendMessage(const NodeMessages::Buffer& message, uint16_t length)
{
    if (!(m_state.flags & NodeState::SessionReady) || length == 0)
        return false;
    return m_socket->write(reinterpret_cast<const char*>(message.data()), length) == length;
}

bool NodeEntry::sendHeaderOnly(NetMessage type)
{
    NodeMessages::Buffer buffer;
    return sendMessage(buffer, NodeMessages::buildHeaderOnly(buffer, type));
}

QHostAddress NodeEntry::peerAddress() const { return m_socket->peerAddress(); }
quint16 NodeEntry::peerPort() const { return m_socket->peerPort(); }

void NodeEntry::onConnected()
{
    m_controller->logLine("Node connected [%p], resetting groups %x -> 0", static_cast<void*>(this), m_groups);
    m_groups = 0;
    if (!m_managed)
        sessionReady();
    else
        startSlotTimer(SlotUse::ConnectTimeout, ConnectTimeoutMs);
}

void NodeEntry::sessionReady()
{
    QPointer<NodeEntry> self(this);
    m_state.flags &= ~uint32_t(NodeState::Connecting);
    m_state.flags |= NodeState::SessionReady;
    const NodeKey key = m_controller->keyOf(this);
    if (!key.isNull()) {
        emit m_controller->nodeConnected(key);
        if (!self)
            return;
        m_controller->authenticateWithStoredCredentials(key, this);
    }
    if (!self || !(m_state.flags & NodeState::SessionReady))
        return;
    if (m_state.flags & NodeState::DirectNode)
        sendHeaderOnly(NetMessage::NODE_INFO_REQUEST);
    if (m_state.flags & NodeState::BeaconRequested) {
        m_state.flags &= ~uint32_t(NodeState::BeaconRequested);
        setBeacon(true);
    }
    if (m_state.flags & NodeState::UploadRunning)
        resumeUpload();
    if (m_managed)
        sendHeaderOnly(NetMessage::STATUS_REQUEST);
}

void NodeEntry::onReadyRead()
{
    QPointer<NodeEntry> self(this);
    while (self && m_socket->bytesAvailable() > 0) {
        const uint8_t* start = NodeMessages::readNodeMessage(*m_socket, m_progress, m_buffer);
        if (!start)
            break;
        // The dispatch may reset this session (which empties the buffer): work on a copy.
        const NodeMessages::View found = NodeMessages::View::fromMessage(start);
        const QByteArray copy(reinterpret_cast<const char*>(found.data()), found.length());
        const NodeMessages::View message(copy);
        if (m_state.flags & NodeState::SessionReady) {
            NodeController::dispatchNodeMessage(*m_controller, message, *this);
            continue;
        }
        if (!message.is(NetMessage::AUTHENTICATION))
            continue;
        const NodeMessages::Authentication auth = NodeMessages::readAuthentication(message);
        if (auth.subType != int(AuthSubType::AUTH_SESSION))
            continue;
        const uint32_t oldKey = m_sessionKey;
        const uint32_t oldGroups = m_groups;
        m_sessionKey = auth.sessionKey;
        m_groups = auth.groups;
        if (m_slotUse == SlotUse::ConnectTimeout)
            stopSlotTimer();
        m_controller->logLine("Node session info [%p], session key: %x -> %x, groups: %x -> %x", static_cast<void*>(this),
                              oldKey, m_sessionKey, oldGroups, m_groups);
        sessionReady();
    }
}

void NodeEntry::onError(QAbstractSocket::SocketError) { resetSession(); }

void NodeEntry::resetSession()
{
    stopSlotTimer();
    if (m_state.flags & NodeState::TransferBits)
        endTransfer(int(UploadResult::ConnectionError));
    m_state.flags &= ~uint32_t(NodeState::Connecting | NodeState::SessionReady);
    m_socket->abort();
    m_progress = 0;
    m_buffer.clear();
    if (m_uuidPromise)
        finishUuidList();
}

void NodeEntry::startSlotTimer(SlotUse use, int ms)
{
    if (!m_slotTimer) {
        m_slotTimer = new QTimer(this);
        m_slotTimer->setSingleShot(true);
        connect(m_slotTimer, &QTimer::timeout, this, &NodeEntry::onSlotTimeout);
    }
    m_slotUse = use;
    m_slotTimer->start(ms);
}

void NodeEntry::stopSlotTimer()
{
    if (m_slotTimer) {
        m_slotTimer->stop();
        m_slotTimer->deleteLater();
        m_slotTimer = nullptr;
    }
    m_slotUse = SlotUse::None;
}

void NodeEntry::onSlotTimeout()
{
    const SlotUse use = m_slotUse;
    switch (use) {
    case SlotUse::ConnectTimeout:
        m_controller->logLine("Node connection timeout [%p], resetting TCP connection", static_cast<void*>(this));
        resetSession();
        break;
    case SlotUse::Discard:
        finishDiscardOverrides(DiscardOverridesResult::NoAnswer);
        break;
    case SlotUse::UuidList:
        finishUuidList();
        break;
    case SlotUse::None:
        break;
    }
}

void NodeEntry::setBeacon(bool on)
{
    if (m_state.flags & NodeState::NetworkMismatch)
        return;
    if (m_state.flags & NodeState::ThirdPartyDevice)
        return; // devices of other makers are driven by their own management, not built here
    if (m_state.flags & NodeState::SessionReady) {
        NodeMessages::Buffer buffer;
        sendMessage(buffer, NodeMessages::buildBeacon(buffer, on));
        return;
    }
    if (!on)
        return;
    m_state.flags |= NodeState::BeaconRequested;
    const QString address = (m_state.flags & NodeState::DirectNode) ? m_hostText : m_state.reachableAddress.ip().toString();
    connectToNode(address, m_state.sessionPort);
}

bool NodeEntry::discardOverrides()
{
    if (!(m_state.flags & NodeState::SessionReady))
        return false;
    NodeMessages::Buffer buffer;
    sendMessage(buffer, NodeMessages::buildDiscardOverrides(buffer, true, true));
    m_state.flags |= NodeState::DiscardPending;
    startSlotTimer(SlotUse::Discard, DiscardTimeoutMs);
    return true;
}

void NodeEntry::finishDiscardOverrides(DiscardOverridesResult result)
{
    m_state.flags &= ~uint32_t(NodeState::DiscardPending);
    if (m_slotUse == SlotUse::Discard)
        stopSlotTimer();
    emit discardOverridesResult(result);
}

bool NodeEntry::requestUuidList(NodeController::UuidSet set, NodeController::UuidPromise promise)
{
    if (m_uuidPromise || !set || !promise)
        return false;
    m_uuidSet = std::move(set);
    m_uuidPromise = std::move(promise);
    startSlotTimer(SlotUse::UuidList, UuidListTimeoutMs);
    sendHeaderOnly(NetMessage::UUID_LIST_REQUEST);
    return true;
}

void NodeEntry::onUuidList(const NodeMessages::UuidList& page)
{
    if (!m_uuidPromise)
        return;
    for (const QUuid& id : page.uuids)
        m_uuidSet->insert(id);
    if (page.morePages)
        startSlotTimer(SlotUse::UuidList, UuidListTimeoutMs);
    else
        finishUuidList();
}

void NodeEntry::finishUuidList()
{
    if (m_slotUse == SlotUse::UuidList)
        stopSlotTimer();
    auto promise = std::move(m_uuidPromise);
    m_uuidPromise.reset();
    m_uuidSet.reset();
    if (promise)
        promise->set_value();
}

// ---- Transfers --------------------------------------------------------------------------------

int NodeEntry::typeCode() const { return nodeModelId(m_state.nodeType); }

int NodeEntry::chunkSize() const
{
    if (!usesSmallTransferWindow(typeCode()))
        return 1024;
    const SoftwareVersion& v = m_state.firmware;
    const bool oldFirmware = v.major() == 0
        || (v.major() == 1 && v.minor() == 0 && v.patch() == 0
            && ((v.buildType() == SoftwareVersion::Beta && v.buildNumber() <= 1) || v.buildType() == SoftwareVersion::DebugBuild));
    return oldFirmware ? 256 : 512;
}

int64_t NodeEntry::uploadTotal() const
{
    if (!m_device)
        return 0;
    return m_device->size() + (m_hash ? DigestSize : 0);
}

int NodeEntry::transferTimerInterval() const
{
    return m_transferTimer && m_transferTimer->isActive() ? m_transferTimer->interval() : 0;
}

void NodeEntry::restartTransferTimer(int ms)
{
    if (m_transferTimer)
        m_transferTimer->start(ms);
}

void NodeEntry::uploadFirmware(const QSharedPointer<QIODevice>& device)
{
    if ((m_state.flags & NodeState::NetworkMismatch) || (m_state.flags & NodeState::TransferBits) || !device)
        return;
    m_transferKind = 3;
    m_hash.reset();
    if (usesTransferChecksum(typeCode()))
        m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    startUpload(device);
    if (m_state.flags & NodeState::SessionReady) {
        sendWindow();
    } else {
        const QString address = (m_state.flags & NodeState::DirectNode) ? m_hostText : m_state.reachableAddress.ip().toString();
        connectToNode(address, m_state.sessionPort);
    }
}

void NodeEntry::uploadResource(const QSharedPointer<QIODevice>& device, int index)
{
    if ((m_state.flags & NodeState::TransferBits) || !device)
        return;
    m_transferKind = index + 1;
    m_hash.reset();
    startUpload(device);
    sendWindow();
}

void NodeEntry::startUpload(const QSharedPointer<QIODevice>& device)
{
    m_device = device;
    m_bytesSent = 0;
    m_bytesAcked = 0;
    m_digest.clear();
    delete m_transferTimer;
    m_transferTimer = new QTimer(this);
    m_transferTimer->setSingleShot(true);
    connect(m_transferTimer, &QTimer::timeout, this, &NodeEntry::onTransferTimeout);
    m_state.flags |= NodeState::UploadRunning;
    m_controller->reportUploadProgress(this, 0, uploadTotal(), true);
}

void NodeEntry::resumeUpload() { sendWindow(); }

void NodeEntry::sendWindow()
{
    if (!(m_state.flags & NodeState::UploadRunning) || !(m_state.flags & NodeState::SessionReady) || !m_device)
        return;
    const bool small = usesSmallTransferWindow(typeCode());
    const int64_t total = uploadTotal();
    const int64_t fileSize = total - (m_hash ? DigestSize : 0);
    const int64_t windowEnd = m_bytesAcked + (small ? 1024 : 32768);
    int64_t toSend = std::min(windowEnd, total) - m_bytesSent;
    const bool firstWindow = m_bytesSent == 0;
    const int chunk = chunkSize();
    NodeMessages::Buffer buffer;

    if (total == 0 && firstWindow) {
        // An empty file still tells the node that a transfer starts.
        sendMessage(buffer, NodeMessages::buildTransferStart(buffer, uint8_t(m_transferKind), 0, {}));
        restartTransferTimer(small ? 15000 : 5000);
        return;
    }
    if (toSend <= 0)
        return;
    while (toSend > 0) {
        const int n = int(std::min<int64_t>(chunk, toSend));
        const int fileBytes = int(std::clamp<int64_t>(fileSize - m_bytesSent, 0, n));
        m_chunk.resize(n);
        if (fileBytes > 0) {
            if (m_device->read(m_chunk.data(), fileBytes) != fileBytes) {
                // The file shrank or cannot be read: the node would store a broken image.
                endTransfer(int(UploadResult::ConnectionError));
                return;
            }
            if (m_hash)
                m_hash->addData(QByteArrayView(m_chunk.constData(), fileBytes));
        }
        if (n > fileBytes) {
            if (m_digest.isEmpty())
                m_digest = m_hash->result();
            const int64_t digestOffset = m_bytesSent + fileBytes - fileSize;
            std::copy_n(m_digest.constData() + digestOffset, n - fileBytes, m_chunk.data() + fileBytes);
        }
        const QByteArrayView data(m_chunk.constData(), n);
        const uint16_t length = m_bytesSent == 0
            ? NodeMessages::buildTransferStart(buffer, uint8_t(m_transferKind), uint64_t(total), data)
            : NodeMessages::buildTransferData(buffer, uint8_t(m_transferKind), uint64_t(m_bytesSent), data);
        sendMessage(buffer, length);
        m_bytesSent += n;
        toSend -= n;
    }
    restartTransferTimer(firstWindow ? (small ? 15000 : 5000) : AckTimeoutMs);
}

void NodeEntry::onTransferAck(const NodeMessages::TransferAck& ack)
{
    if (!(m_state.flags & NodeState::UploadRunning))
        return;
    const int64_t v = ack.value;
    if (v >= RefusalFloor) {
        endTransfer(refusalCode(v));
        return;
    }
    const int64_t total = uploadTotal();
    if (v <= 0) {
        restartTransferTimer(AckTimeoutMs);
        m_controller->reportUploadProgress(this, 0, total, false);
        if (total == 0 && v == 0)
            endTransfer(int(UploadResult::Success));
        return;
    }
    // An acknowledgement of bytes that were never sent is not the node's.
    if (v > m_bytesSent)
        return;
    m_bytesAcked = std::max(m_bytesAcked, v);
    m_controller->reportUploadProgress(this, v, total, false);
    if (v == total) {
        endTransfer(int(UploadResult::Success));
        return;
    }
    const int64_t before = m_bytesSent;
    sendWindow();
    if (m_bytesSent == before && (m_state.flags & NodeState::UploadRunning))
        restartTransferTimer(AckTimeoutMs); // everything is out: the node is still acknowledging
}

void NodeEntry::startDownload(const NodeMessages::Buffer& request, uint16_t length, const QSharedPointer<QIODevice>& device)
{
    if ((m_state.flags & NodeState::TransferBits) || !device)
        return;
    m_device = device;
    m_downloaded = 0;
    delete m_transferTimer;
    m_transferTimer = new QTimer(this);
    m_transferTimer->setSingleShot(true);
    connect(m_transferTimer, &QTimer::timeout, this, &NodeEntry::onTransferTimeout);
    m_state.flags |= NodeState::DownloadRunning;
    m_controller->reportDownloadProgress(this, 0);
    sendMessage(request, length);
    restartTransferTimer(DownloadChunkTimeoutMs);
}

void NodeEntry::onDownloadChunk(const NodeMessages::TransferChunk& chunk)
{
    if (!(m_state.flags & NodeState::DownloadRunning))
        return;
    if (chunk.data.isEmpty()) {
        endTransfer(int(UploadResult::Success));
        return;
    }
    if (m_downloaded + chunk.data.size() > MaxDownloadBytes) {
        endTransfer(int(UploadResult::Refused));
        return;
    }
    if (m_device->write(chunk.data.data(), chunk.data.size()) != chunk.data.size()) {
        endTransfer(int(UploadResult::ConnectionError));
        return;
    }
    m_downloaded += chunk.data.size();
    restartTransferTimer(DownloadChunkTimeoutMs);
    m_controller->reportDownloadProgress(this, m_device->size());
}

void NodeEntry::cancelTransfer()
{
    if (!(m_state.flags & NodeState::TransferBits))
        return;
    if ((m_state.flags & NodeState::ThirdPartyDevice) && m_state.deviceDetails) {
        NodeKey key;
        const QPointer<ThirdPartyDevices::DeviceManagement> manager = deviceJobManager(key);
        if (!manager)
            return;
        manager->cancelRequests(key);
        if (m_uploadJob.valid())
            m_uploadJob.wait();
        ++m_jobNumber; // the job's queued answer is stale now
        endTransfer(int(UploadResult::Cancelled));
        return;
    }
    sendHeaderOnly(NetMessage::TRANSFER_CANCEL);
    endTransfer(int(UploadResult::Cancelled));
}

QPointer<ThirdPartyDevices::DeviceManagement> NodeEntry::deviceJobManager(NodeKey& key) const
{
    key = m_controller->keyOf(this);
    if (key.isNull()) {
        NIMBET_INTERNAL_ERROR("Failed to lookup third party device node key");
        return nullptr;
    }
    const QPointer<ThirdPartyDevices::DeviceManagement> manager = m_controller->deviceManagement(key);
    if (!manager)
        NIMBET_INTERNAL_ERROR("Failed to lookup third party device manager");
    return manager;
}

std::optional<NodeEntry::DeviceJob> NodeEntry::beginDeviceJob(uint32_t runningFlag, std::future<void>& previous)
{
    if (m_state.flags & NodeState::TransferBits)
        return std::nullopt;
    DeviceJob job;
    job.manager = deviceJobManager(job.key);
    if (!job.manager)
        return std::nullopt;
    m_jobManager = job.manager;
    m_jobKey = job.key;
    m_state.flags |= runningFlag;
    job.credentials = m_controller->deviceCredentials(job.key);
    job.number = ++m_jobNumber;
    if (previous.valid())
        previous.wait();
    return job;
}

bool NodeEntry::uploadThirdPartyDeviceConfig(const ThirdPartyDevices::DeviceConfig& config)
{
    const std::optional<DeviceJob> begun = beginDeviceJob(NodeState::UploadRunning, m_uploadJob);
    if (!begun)
        return false;
    const QPointer<ThirdPartyDevices::DeviceManagement> manager = begun->manager;
    const NodeKey key = begun->key;
    const ThirdPartyDevices::Credentials credentials = begun->credentials;
    const quint64 job = begun->number;
    QPointer<NodeEntry> self(this);
    m_uploadJob = std::async(std::launch::async, [self, manager, key, credentials, config, job] {
        std::optional<bool> answer;
        if (auto* m = manager.data()) // a manager gone before the job ran is never called
            answer = m->uploadDeviceConfig(key, credentials, config, 10);
        const int result = !answer ? int(UploadResult::TimedOut)
                                   : *answer ? int(UploadResult::Success) : int(UploadResult::RefusedSecond);
        // The entry waits for this job before it goes, so it is alive here; the call itself runs
        // on the entry's thread.
        QMetaObject::invokeMethod(self.data(), [self, job, result] {
            if (self)
                self->finishDeviceUpload(job, result);
        }, Qt::QueuedConnection);
    });
    return true;
}

bool NodeEntry::downloadThirdPartyConfig()
{
    const std::optional<DeviceJob> begun = beginDeviceJob(NodeState::DownloadRunning, m_downloadJob);
    if (!begun)
        return false;
    const QPointer<ThirdPartyDevices::DeviceManagement> manager = begun->manager;
    const NodeKey key = begun->key;
    const ThirdPartyDevices::Credentials credentials = begun->credentials;
    const quint64 job = begun->number;
    QPointer<NodeEntry> self(this);
    m_downloadJob = std::async(std::launch::async, [self, manager, key, credentials, job] {
        QMetaObject::invokeMethod(self.data(), [self, key] {
            if (self && self->m_controller->session(key) == self)
                emit self->m_controller->nodeDownloadProgress(key, 1, 2);
        }, Qt::QueuedConnection);
        ThirdPartyDevices::DownloadResult result = ThirdPartyDevices::DownloadError::NotManaged;
        if (auto* m = manager.data())
            result = m->downloadDeviceConfig(key, credentials, 10);
        QMetaObject::invokeMethod(self.data(), [self, job, result] {
            if (self)
                self->finishDeviceDownload(job, result);
        }, Qt::QueuedConnection);
    });
    return true;
}

void NodeEntry::finishDeviceUpload(quint64 job, int result)
{
    if (job != m_jobNumber || !(m_state.flags & NodeState::UploadRunning))
        return;
    endTransfer(result);
}

void NodeEntry::finishDeviceDownload(quint64 job, const ThirdPartyDevices::DownloadResult& result)
{
    if (job != m_jobNumber || !(m_state.flags & NodeState::DownloadRunning))
        return;
    m_state.flags &= ~uint32_t(NodeState::DownloadRunning);
    const NodeKey key = m_controller->keyOf(this);
    if (!key.isNull())
        emit m_controller->nodeDownloadResult(key, result);
}

void NodeEntry::onTransferTimeout()
{
    if (m_state.flags & NodeState::TransferBits)
        endTransfer(int(UploadResult::TimedOut));
}

void NodeEntry::endTransfer(int result)
{
    const bool upload = m_state.flags & NodeState::UploadRunning;
    const bool download = m_state.flags & NodeState::DownloadRunning;
    const int kind = m_transferKind;
    m_state.flags &= ~uint32_t(NodeState::TransferBits);
    m_transferKind = 0;
    m_device.reset();
    m_bytesSent = 0;
    m_bytesAcked = 0;
    m_downloaded = 0;
    if (m_transferTimer) {
        m_transferTimer->stop();
        m_transferTimer->deleteLater();
        m_transferTimer = nullptr;
    }
    m_hash.reset();
    m_digest.clear();
    if (upload)
        m_controller->reportUploadResult(this, result, kind);
    else if (download)
        m_controller->reportDownloadResult(this, result);
}
