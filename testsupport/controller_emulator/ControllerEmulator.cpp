#include "testsupport/controller_emulator/ControllerEmulator.h"

#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/NodeNetworkSettings.h"
#include "common/comms/PasswordDigest.h"
#include "nimbet_core/NodeKey.h"
#include "nimbet_core/NodeProductRules.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace Emulator {

namespace {

const QHostAddress Loopback(QHostAddress::LocalHost);

QString defaultTypeName(int model)
{
    static const std::map<int, const char*> names = {
        {1, "KVD"}, {2, "KVDX"}, {3, "WNF"}, {4, "QMZ"}, {5, "QMZ+"}, {7, "JGM"}, {10, "KDMX-3"},
        {101, "ZEK80"}, {102, "ZEK44"}, {103, "ZEK08"}, {104, "HUY"}, {105, "ZEKA"}, {106, "ZEKD"},
        {107, "HUJ"}, {108, "EXT"}, {109, "FOV20"}, {110, "FOV10"}, {111, "JGL5"}, {112, "JGL8"},
        {113, "JGLA"}, {114, "ZEKG4"}, {115, "ZEKD4"}, {116, "WNQ"}, {117, "WNQ5"}, {118, "WNQ8"}, {119, "ZEK84"},
    };
    auto it = names.find(model);
    return it == names.end() ? QString() : QString::fromLatin1(it->second);
}

NodeMessages::Digest toDigest(const QByteArray& bytes)
{
    NodeMessages::Digest d{};
    std::memcpy(d.data(), bytes.constData(), std::min<size_t>(d.size(), size_t(bytes.size())));
    return d;
}

} // namespace

bool isLoopbackPeer(const QHostAddress& address)
{
    bool ok = false;
    const uint32_t v4 = address.toIPv4Address(&ok);
    return ok ? (v4 >> 24) == 127 : address.isLoopback();
}

// ---- Node -------------------------------------------------------------------------------------

EmulatedNode::EmulatedNode(ControllerEmulator* owner, const NodeConfig& config)
    : QObject(owner)
    , m_owner(owner)
    , m_config(config)
    , m_server(new QTcpServer(this))
    , m_udp(new QUdpSocket(this))
    , m_guestGroups(config.guestGroups)
{
    if (m_config.typeName.isEmpty())
        m_config.typeName = defaultTypeName(m_config.model);
    if (m_config.saltLeading.isEmpty() || m_config.saltTrailing.isEmpty()) {
        const DigestSalts salts = digestSalts();
        m_config.saltLeading = salts.leading;
        m_config.saltTrailing = salts.trailing;
    }
    // The session and the node datagrams share one port number, as on a real node.
    for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
        if (!m_server->listen(Loopback, 0))
            break;
        if (m_udp->bind(Loopback, m_server->serverPort())) {
            m_port = m_server->serverPort();
            break;
        }
        m_server->close();
    }
    connect(m_server, &QTcpServer::newConnection, this, &EmulatedNode::onNewConnection);
    connect(m_udp, &QUdpSocket::readyRead, this, &EmulatedNode::onDatagram);
}

EmulatedNode::~EmulatedNode() { dropSessions(); }

bool EmulatedNode::isListening() const { return m_port != 0; }
QString EmulatedNode::hostText() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
bool EmulatedNode::isManaged() const { return isManagedControllerModel(m_config.model); }

QByteArray EmulatedNode::announcement() const
{
    QString text = QStringLiteral("(type=%1),(port=%2),(serial=%3),(version=%4),(subnet=%5)")
                       .arg(m_config.typeName)
                       .arg(m_port)
                       .arg(m_config.serial, m_config.firmware.toString())
                       .arg(m_config.prefixLength);
    if (isManaged()) {
        text += QStringLiteral(",(patchCapacity=%1),(variant=%2),(web=80/443),(multicastKey=%3)")
                    .arg(m_config.patchCapacity)
                    .arg(m_config.variant)
                    .arg(m_config.multicastKey);
        if (m_config.uninitialised)
            text += QStringLiteral(",(uninitialised=yes)");
    } else {
        text += QStringLiteral(",(wheel=%1)").arg(m_config.wheel);
    }
    if (!m_config.extraPairs.isEmpty())
        text += QLatin1Char(',') + m_config.extraPairs;
    return text.toUtf8();
}

QByteArray EmulatedNode::leading() const { return m_config.saltLeading; }
QByteArray EmulatedNode::trailing() const { return m_config.saltTrailing; }

NodeMessages::Digest EmulatedNode::passwordDigest(const QString& password) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(leading());
    hash.addData(password.toUtf8());
    hash.addData(trailing());
    return toDigest(hash.result());
}

NodeMessages::Digest EmulatedNode::loginResponse(const NodeMessages::Digest& digest, uint32_t number) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(trailing());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())));
    hash.addData(QByteArray::number(number));
    hash.addData(leading());
    return toDigest(hash.result());
}

void EmulatedNode::setUser(const QString& name, const QString& password, uint32_t groups)
{
    m_users[name] = User{passwordDigest(password), groups};
}

void EmulatedNode::removeUser(const QString& name) { m_users.erase(name); }

void EmulatedNode::setClock(int64_t unixSeconds, int16_t utcOffsetMinutes)
{
    m_clock = unixSeconds;
    m_utcOffset = utcOffsetMinutes;
}

int EmulatedNode::openSessionCount() const
{
    int n = 0;
    for (const auto& s : m_sessions)
        n += s->socket && s->socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

int EmulatedNode::receivedCount(NetMessage type) const { return int(m_receivedTypes.count(int(type))); }

QByteArray EmulatedNode::lastReceived(NetMessage type) const
{
    auto it = m_lastReceived.find(int(type));
    return it == m_lastReceived.end() ? QByteArray() : it->second;
}

EmulatedNode::Session* EmulatedNode::findSession(QTcpSocket* socket)
{
    for (auto& s : m_sessions) {
        if (s->socket == socket)
            return s.get();
    }
    return nullptr;
}

void EmulatedNode::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        if (!isLoopbackPeer(socket->peerAddress()) || m_faults.dropConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        auto session = std::make_unique<Session>();
        session->socket = socket;
        session->sessionKey = QRandomGenerator::global()->generate() | 1;
        Session* s = session.get();
        m_sessions.push_back(std::move(session));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onSessionData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                            [socket](const auto& x) { return x->socket == socket || !x->socket; }),
                             m_sessions.end());
            socket->deleteLater();
        });
        if (m_faults.garbageOnConnect)
            socket->write(QByteArray("\x01\x02garbage that is no node message\x93\x81", 36));
        if (m_faults.silent)
            continue;
        if ((isManaged() || m_config.alwaysAuthSession) && !m_faults.noAuthSession) {
            s->groups = m_config.multicastKey == 0 ? 7u : m_guestGroups;
            NodeMessages::Buffer buffer;
            socket->write(reinterpret_cast<const char*>(buffer.data()),
                          NodeMessages::buildAuthSession(buffer, s->groups, s->sessionKey));
        }
        emit sessionOpened();
    }
}

void EmulatedNode::onSessionData(QTcpSocket* socket)
{
    Session* s = findSession(socket);
    if (!s)
        return;
    while (socket->bytesAvailable() > 0) {
        const uint8_t* start = NodeMessages::readNodeMessage(*socket, s->progress, s->buffer);
        if (!start)
            break;
        const NodeMessages::View found = NodeMessages::View::fromMessage(start);
        const QByteArray copy(reinterpret_cast<const char*>(found.data()), found.length());
        handle(NodeMessages::View(copy), s, QHostAddress(), 0);
        s = findSession(socket);
        if (!s)
            return;
    }
}

void EmulatedNode::onDatagram()
{
    while (m_udp->hasPendingDatagrams()) {
        std::array<uint8_t, NodeMessages::MaxBuiltLength> buffer;
        QHostAddress from;
        quint16 port = 0;
        const qint64 n = m_udp->readDatagram(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()), &from, &port);
        if (n <= 0 || !isLoopbackPeer(from) || !NodeMessages::isNodeMessageDatagram(buffer.data(), n))
            continue;
        handle(NodeMessages::View(buffer.data(), n), nullptr, from, port);
    }
}

void EmulatedNode::reply(Session* session, const QHostAddress& from, quint16 fromPort, const NodeMessages::Buffer& message,
                         uint16_t length)
{
    if (m_faults.silent || length == 0)
        return;
    if (session) {
        if (session->socket)
            session->socket->write(reinterpret_cast<const char*>(message.data()), length);
    } else {
        sendDatagram(message, length, from, fromPort);
    }
}

void EmulatedNode::replyResult(Session* session, const QHostAddress& from, quint16 fromPort, NetMessage type, uint32_t result)
{
    NodeMessages::Buffer buffer;
    const uint32_t value = m_faults.requestRefusal ? m_faults.requestRefusal : result;
    reply(session, from, fromPort, buffer, NodeMessages::buildResult(buffer, uint32_t(type), value));
}

void EmulatedNode::sendDatagram(const NodeMessages::Buffer& message, uint16_t length, const QHostAddress& to, quint16 port)
{
    if (!isLoopbackPeer(to))
        return;
    m_udp->writeDatagram(reinterpret_cast<const char*>(message.data()), length, to, port);
}

uint32_t EmulatedNode::checkLogin(const QString& userName, const QByteArray& response, uint32_t number)
{
    auto it = m_users.find(userName);
    if (it == m_users.end())
        return 0;
    const NodeMessages::Digest expected = loginResponse(it->second.digest, number);
    if (response.size() != qsizetype(expected.size())
        || std::memcmp(response.constData(), expected.data(), expected.size()) != 0)
        return 0;
    return it->second.groups;
}

void EmulatedNode::handle(const NodeMessages::View& m, Session* session, const QHostAddress& from, quint16 fromPort)
{
    using namespace NodeMessages;
    m_receivedTypes.append(m.type());
    m_lastReceived[m.type()] = QByteArray(reinterpret_cast<const char*>(m.data()), m.length());
    emit messageReceived(m.type());
    Buffer buffer;
    switch (NetMessage(m.type())) {
    case NetMessage::NODE_INFO_REQUEST: {
        NodeInfo info;
        info.nodeType = uint8_t(m_config.model);
        info.variant = m_config.variant;
        info.serial = m_config.serial;
        info.version = Version{m_config.firmware.major(), m_config.firmware.minor(), m_config.firmware.patch(),
                               m_config.firmware.tag()};
        info.prefixLength = uint16_t(m_config.prefixLength);
        info.httpPort = 80;
        info.httpsPort = 443;
        info.securityUninitialised = m_config.uninitialised;
        reply(session, from, fromPort, buffer, buildNodeInfo(buffer, info));
        break;
    }
    case NetMessage::STATUS_REQUEST:
        if (session && !m_faults.silent)
            sendNodeStatus();
        break;
    case NetMessage::AUTHENTICATION: {
        const Authentication auth = readAuthentication(m);
        if (auth.subType == int(AuthSubType::AUTH_LOGIN)) {
            m_lastLoginUser = auth.userName;
            m_lastLoginLegacy = m.length() == 45 || m.length() == 63;
            uint32_t groups = 0;
            if (session) {
                groups = checkLogin(auth.userName, auth.digest, session->sessionKey);
                session->groups = groups;
            } else if (auth.keyText == m_config.serial && m_config.multicastKey != 0) {
                groups = checkLogin(auth.userName, auth.digest, m_config.multicastKey);
            }
            reply(session, from, fromPort, buffer, buildAuthLoginResult(buffer, groups));
        } else if (auth.subType == int(AuthSubType::AUTH_INITIALISE)) {
            uint32_t result = 3;
            if (m_config.uninitialised && !auth.userName.isEmpty() && auth.digest.size() == 32) {
                m_users[auth.userName] = User{toDigest(auth.digest), 7};
                m_config.uninitialised = false;
                if (m_config.multicastKey == 0)
                    m_config.multicastKey = QRandomGenerator::global()->generate() | 1;
                result = 0;
            }
            replyResult(session, from, fromPort, NetMessage::AUTHENTICATION, result);
        }
        break;
    }
    case NetMessage::USER_ACCOUNT: {
        const UserAccount account = readUserAccount(m);
        uint32_t result = 0;
        switch (account.operation) {
        case int(UserOperation::Add):
            if (m_users.count(account.name) || account.name.isEmpty())
                result = 2;
            else
                m_users[account.name] = User{toDigest(account.passwordDigest), account.groups};
            break;
        case int(UserOperation::Delete):
            result = m_users.erase(account.name) ? 0 : 2;
            break;
        case int(UserOperation::Modify): {
            auto it = m_users.find(account.name);
            if (it == m_users.end()) {
                result = 2;
                break;
            }
            User user = it->second;
            if (account.present & 2)
                user.groups = account.groups;
            if (account.present & 4)
                user.digest = toDigest(account.passwordDigest);
            m_users.erase(it);
            m_users[(account.present & 1) ? account.newName : account.name] = user;
            break;
        }
        case int(UserOperation::GuestGroups):
            m_guestGroups = account.groups;
            break;
        default:
            result = 1;
        }
        replyResult(session, from, fromPort, NetMessage::USER_ACCOUNT, result);
        break;
    }
    case NetMessage::SET_CLOCK:
        replyResult(session, from, fromPort, NetMessage::SET_CLOCK, 0);
        break;
    case NetMessage::NETWORK_CONFIG:
        replyResult(session, from, fromPort, NetMessage::NETWORK_CONFIG, 0);
        break;
    case NetMessage::NETWORK_CONFIG_BY_KEY: {
        const NetworkConfigByKey byKey = readNetworkConfigByKey(m);
        if (byKey.keyText != m_config.serial)
            break; // addressed to another node
        uint32_t result = 0;
        if (isManaged() && m_config.multicastKey != 0)
            result = checkLogin(byKey.userName, byKey.loginDigest, m_config.multicastKey) & 4 ? 0 : 4;
        replyResult(session, from, fromPort, NetMessage::NETWORK_CONFIG, result);
        break;
    }
    case NetMessage::DEVICE_SETTINGS:
        replyResult(session, from, fromPort, NetMessage::DEVICE_SETTINGS, 0);
        break;
    case NetMessage::DEVICE_KEY:
        replyResult(session, from, fromPort, NetMessage::DEVICE_KEY, 0);
        break;
    case NetMessage::CLOUD_DISCONNECT:
        replyResult(session, from, fromPort, NetMessage::CLOUD_DISCONNECT, 0);
        break;
    case NetMessage::BEACON:
        m_beacon = readBeacon(m);
        break;
    case NetMessage::OUTPUT_LIVE:
        m_outputLive.append(QByteArray(reinterpret_cast<const char*>(m.data()), m.length()));
        break;
    case NetMessage::DALI_COMMAND:
        m_dali.push_back(DaliRecord{m_owner->elapsedMs(), QByteArray(reinterpret_cast<const char*>(m.data()), m.length())});
        break;
    case NetMessage::LOG: {
        const LogMessage log = readLog(m);
        if (log.command == int(LogCommand::Start))
            m_logStreaming = true;
        else if (log.command == int(LogCommand::Stop))
            m_logStreaming = false;
        break;
    }
    case NetMessage::TRANSFER_START:
    case NetMessage::TRANSFER_DATA:
        if (session)
            takeUploadChunk(session, m);
        break;
    case NetMessage::TRANSFER_CANCEL:
        m_uploading = false;
        m_upload.clear();
        break;
    case NetMessage::DOWNLOAD_PROJECT:
    case NetMessage::DOWNLOAD_OVERRIDES:
        if (session && !m_faults.silent)
            serveDownload(session, m_downloadData);
        break;
    case NetMessage::DISCARD_OVERRIDES:
        reply(session, from, fromPort, buffer, buildHeaderOnly(buffer, NetMessage::DISCARD_OVERRIDES_DONE));
        break;
    case NetMessage::UUID_LIST_REQUEST: {
        if (!session || m_faults.silent)
            break;
        for (int first = 0; first < m_uuids.size() || first == 0; first += MaxUuidListCount) {
            const QList<QUuid> page = m_uuids.mid(first, MaxUuidListCount);
            const bool more = first + MaxUuidListCount < m_uuids.size();
            reply(session, from, fromPort, buffer, buildUuidList(buffer, page, more));
            if (!more)
                break;
        }
        break;
    }
    default:
        break;
    }
}

void EmulatedNode::takeUploadChunk(Session* session, const NodeMessages::View& m)
{
    using namespace NodeMessages;
    const TransferChunk chunk = readTransferChunk(m);
    Buffer buffer;
    if (m.is(NetMessage::TRANSFER_START)) {
        m_upload.clear();
        m_chunkSizes.clear();
        m_uploadKind = chunk.kind;
        m_uploadTotal = int64_t(chunk.value);
        m_sinceAck = 0;
        m_uploading = true;
        if (m_uploadTotal < 0 || m_uploadTotal > ControllerEmulator::MaxUploadBytes) {
            m_uploading = false;
            reply(session, {}, 0, buffer, buildTransferAck(buffer, chunk.kind, std::numeric_limits<int64_t>::max()));
            return;
        }
        if (m_faults.transferRefusal != 0) {
            m_uploading = false;
            reply(session, {}, 0, buffer, buildTransferAck(buffer, chunk.kind, m_faults.transferRefusal));
            return;
        }
    } else if (!m_uploading || int64_t(chunk.value) != m_upload.size()) {
        return; // out of order: the workstation resends from the acknowledged count
    }
    if (m_upload.size() + chunk.data.size() > m_uploadTotal) {
        m_uploading = false;
        reply(session, {}, 0, buffer, buildTransferAck(buffer, chunk.kind, std::numeric_limits<int64_t>::max()));
        return;
    }
    m_upload.append(chunk.data.data(), chunk.data.size());
    m_chunkSizes.append(chunk.data.size());
    m_sinceAck += chunk.data.size();
    const bool complete = m_upload.size() == m_uploadTotal;
    if (m_faults.stallTransfers)
        return;
    if (complete) {
        Upload done;
        done.kind = m_uploadKind;
        done.data = m_upload;
        int64_t ack = m_uploadTotal;
        if (m_uploadKind == 3 && usesTransferChecksum(m_config.model)) {
            if (m_upload.size() < 16) {
                done.checksumOk = false;
            } else {
                done.data = m_upload.left(m_upload.size() - 16);
                done.checksumOk = QCryptographicHash::hash(done.data, QCryptographicHash::Md5) == m_upload.right(16);
            }
            if (!done.checksumOk)
                ack = std::numeric_limits<int64_t>::max();
        }
        m_uploading = false;
        m_uploads.push_back(done);
        reply(session, {}, 0, buffer, buildTransferAck(buffer, uint8_t(m_uploadKind), ack));
        emit uploadFinished(done.kind);
        return;
    }
    // Acknowledge every 16 KB, well inside the workstation's window.
    if (m_sinceAck >= 16384) {
        m_sinceAck = 0;
        reply(session, {}, 0, buffer, buildTransferAck(buffer, uint8_t(m_uploadKind), m_upload.size()));
    }
}

void EmulatedNode::serveDownload(Session* session, const QByteArray& data)
{
    using namespace NodeMessages;
    Buffer buffer;
    int64_t offset = 0;
    while (offset < data.size()) {
        const int n = int(std::min<int64_t>(1024, data.size() - offset));
        const QByteArrayView part(data.constData() + offset, n);
        const uint16_t length = offset == 0 ? buildTransferStart(buffer, 0, uint64_t(data.size()), part)
                                            : buildTransferData(buffer, 0, uint64_t(offset), part);
        reply(session, {}, 0, buffer, length);
        offset += n;
    }
    reply(session, {}, 0, buffer, buildTransferData(buffer, 0, uint64_t(offset), {}));
}

void EmulatedNode::sendToSessions(const NodeMessages::Buffer& message, uint16_t length)
{
    for (auto& s : m_sessions) {
        if (s->socket)
            s->socket->write(reinterpret_cast<const char*>(message.data()), length);
    }
}

void EmulatedNode::sendRaw(const QByteArray& bytes)
{
    for (auto& s : m_sessions) {
        if (s->socket)
            s->socket->write(bytes);
    }
}

void EmulatedNode::sendNodeStatus()
{
    NodeMessages::NodeStatus status;
    status.patchCapacity = m_config.patchCapacity;
    status.clock = m_clock ? m_clock : QDateTime::currentSecsSinceEpoch();
    status.utcOffsetMinutes = m_utcOffset;
    status.project = m_project;
    status.flags = m_config.statusFlags;
    status.logLevel = 2;
    status.statusWord3 = m_guestGroups; // the guest's groups travel before the user list
    for (const auto& [name, user] : m_users)
        status.users.append(NodeMessages::NodeUser{name, user.groups});
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildNodeStatus(buffer, status));
}

void EmulatedNode::sendLogText(const QByteArray& text)
{
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildLogText(buffer, text));
}

void EmulatedNode::sendCloudStatus(uint8_t state)
{
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildCloudStatus(buffer, state));
}

void EmulatedNode::sendRdmDeviceFound(const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info)
{
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildRdmDeviceFound(buffer, universe, info));
}

void EmulatedNode::sendResult(uint32_t requestType, uint32_t result)
{
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildResult(buffer, requestType, result));
}

void EmulatedNode::sendDaliFrameEvent(uint32_t frameWord, uint8_t value, bool flag)
{
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildDaliFrameEvent(buffer, frameWord, value, flag));
}

void EmulatedNode::sendTransferAck(int64_t value)
{
    NodeMessages::Buffer buffer;
    sendToSessions(buffer, NodeMessages::buildTransferAck(buffer, uint8_t(m_uploadKind), value));
}

void EmulatedNode::sendAuthSession(uint32_t groups)
{
    for (auto& s : m_sessions) {
        if (!s->socket)
            continue;
        s->groups = groups;
        NodeMessages::Buffer buffer;
        s->socket->write(reinterpret_cast<const char*>(buffer.data()), NodeMessages::buildAuthSession(buffer, groups, s->sessionKey));
    }
}

void EmulatedNode::sendAnnouncement(const QHostAddress& to, quint16 port)
{
    if (isLoopbackPeer(to))
        m_udp->writeDatagram(Discovery::replyDatagram(announcement()), to, port);
}

void EmulatedNode::dropSessions()
{
    // Aborting a socket can report its disconnection at once, which edits the session list.
    std::vector<std::unique_ptr<Session>> sessions = std::move(m_sessions);
    m_sessions.clear();
    for (auto& s : sessions) {
        if (s->socket)
            s->socket->abort();
    }
}

// ---- Emulator ---------------------------------------------------------------------------------

ControllerEmulator::ControllerEmulator(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

ControllerEmulator::~ControllerEmulator() = default;

EmulatedNode* ControllerEmulator::addNode(const NodeConfig& config)
{
    auto* node = new EmulatedNode(this, config);
    m_nodes.push_back(node);
    return node;
}

void ControllerEmulator::removeNode(EmulatedNode* node)
{
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
    delete node;
}

bool ControllerEmulator::startDiscovery()
{
    const NodeNetworkSettings net = NodeNetworkSettings::current();
    const QHostAddress group(net.discoveryGroup);
    const bool multicast = (net.discoveryGroup & 0xF0000000u) == 0xE0000000u;
    if (!multicast && !isLoopbackPeer(group))
        return false; // never listen for queries from other machines
    delete m_discovery;
    m_discovery = new QUdpSocket(this);
    if (multicast) {
        if (!m_discovery->bind(QHostAddress::AnyIPv4, net.discoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            return false;
        QNetworkInterface loopback;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            if (iface.flags() & QNetworkInterface::IsLoopBack)
                loopback = iface;
        }
        if (!loopback.isValid() || !m_discovery->joinMulticastGroup(group, loopback))
            return false;
    } else if (!m_discovery->bind(group, net.discoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        return false;
    }
    connect(m_discovery, &QUdpSocket::readyRead, this, &ControllerEmulator::onDiscoveryDatagram);
    return true;
}

void ControllerEmulator::onDiscoveryDatagram()
{
    while (m_discovery && m_discovery->hasPendingDatagrams()) {
        std::array<uint8_t, Discovery::MaxDatagramSize> buffer;
        QHostAddress from;
        quint16 port = 0;
        const qint64 n = m_discovery->readDatagram(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()), &from, &port);
        if (n <= 0 || !isLoopbackPeer(from) || !Discovery::isValidDatagram(buffer.data(), n)
            || Discovery::datagramKind(buffer.data()) != Discovery::Query)
            continue;
        ++m_queries;
        const auto querier = std::make_pair(from, port);
        if (std::find(m_queriers.begin(), m_queriers.end(), querier) == m_queriers.end())
            m_queriers.push_back(querier);
        for (EmulatedNode* node : m_nodes) {
            if (node->faults().noDiscovery || node->faults().silent)
                continue;
            node->sendAnnouncement(from, port);
        }
    }
}

void ControllerEmulator::announceAll()
{
    if (!m_discovery)
        return;
    for (const auto& [address, port] : m_queriers) {
        for (EmulatedNode* node : m_nodes) {
            if (node->faults().noDiscovery || node->faults().silent)
                continue;
            node->sendAnnouncement(address, port);
        }
    }
}

} // namespace Emulator
