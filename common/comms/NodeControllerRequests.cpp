// Requests to nodes, login and security, direct nodes and the cloud listing.

#include "common/comms/NodeController.h"

#include "common/comms/NodeEntry.h"
#include "common/comms/NodeNetworkSettings.h"
#include "common/comms/NodeUdpSocket.h"
#include "common/comms/PasswordDigest.h"
#include "nimbet_core/NodeProductRules.h"
#include "nimbet_core/ProductCatalogue.h"

#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

namespace {

QByteArray typeName(const NodeKey& key) { return key.getTypeName().toUtf8(); }
QByteArray serialText(const NodeKey& key) { return key.text().toUtf8(); }

bool isControllerKey(const NodeKey& key)
{
    return key.type().index() == 0 && isControllerModel(ProductModel(std::get<0>(key.type())));
}

bool supportsSecurity(const NodeKey& key)
{
    if (key.type().index() == 0)
        return isControllerModel(ProductModel(std::get<0>(key.type())));
    const uint16_t type = std::get<1>(key.type());
    return type >= 1 && type <= 5;
}

constexpr uint32_t AdminGroup = uint32_t(SecurityGroup::Admin);

} // namespace

// ---- Blocking wait ----------------------------------------------------------------------------

std::optional<int> NodeController::waitForReply(NodeEntry* entry, int type, int timeoutMs)
{
    if (m_waitTimer.isActive() || m_waitLoop.isRunning())
        return std::nullopt;
    m_expectedType = type;
    m_waitSession = entry;
    m_replyResult = 0;
    m_waitTimer.start(timeoutMs);
    m_waitLoop.exec();
    const bool replied = m_expectedType == type;
    const int result = m_replyResult;
    m_expectedType = 0;
    m_waitSession = nullptr;
    m_waitTimer.stop();
    if (!replied)
        return std::nullopt;
    return result;
}

void NodeController::onWaitTimeout()
{
    m_expectedType = 0;
    m_waitLoop.quit();
}

bool NodeController::takeReply(NodeEntry& entry, int type, int result)
{
    // Only the node the request went to may end the wait.
    if (m_expectedType == 0 || type != m_expectedType || m_waitSession != &entry || !m_waitLoop.isRunning())
        return false;
    m_replyResult = result;
    m_waitTimer.stop();
    m_waitLoop.quit();
    return true;
}

bool NodeController::sendDatagram(int interfaceIndex, const NodeMessages::Buffer& message, uint16_t length,
                                  const QHostAddress& destination, quint16 port)
{
    QUdpSocket* socket = interfaceSocket(interfaceIndex);
    if (!socket || length == 0)
        return false;
    return socket->writeDatagram(reinterpret_cast<const char*>(message.data()), length, destination, port) == length;
}

// ---- Blocking requests ------------------------------------------------------------------------

int NodeController::sendAndWait(const NodeKey& key, const NodeMessages::Buffer& message, uint16_t length)
{
    NodeEntry* entry = session(key);
    if (!entry || !entry->state().isReady() || (entry->state().flags & NodeState::RemoteDevice) || isWaiting()
        || length < NodeMessages::HeaderSize)
        return 1;
    const int type = message[8] << 8 | message[9];
    if (!entry->sendMessage(message, length))
        return 1;
    return waitForReply(entry, type).value_or(1);
}

bool NodeController::setClock(const NodeKey& key, const QDateTime& time)
{
    NodeMessages::ClockSetting clock;
    const QDate date = time.date();
    const QTime t = time.time();
    clock.year = date.year();
    clock.month = date.month();
    clock.day = date.day();
    clock.dayOfWeek = date.dayOfWeek() % 7;
    clock.hour = t.hour();
    clock.minute = t.minute();
    clock.second = t.second();
    NodeMessages::Buffer buffer;
    const uint16_t length = NodeMessages::buildSetClock(buffer, clock);
    NodeEntry* entry = session(key);
    if (!entry || !entry->state().isReady() || isWaiting())
        return false;
    if (!entry->sendMessage(buffer, length))
        return false;
    const std::optional<int> result = waitForReply(entry, int(NetMessage::SET_CLOCK));
    return result && *result == 0;
}

int NodeController::setNetworkConfiguration(const NodeKey& key, const NodeMessages::NetworkConfig& settings)
{
    NodeEntry* entry = session(key);
    if (!entry || isWaiting())
        return 1;
    if (key.type().index() == 1)
        return 1; // devices of other makers are configured through their own management
    const NodeState& s = entry->state();
    NodeMessages::Buffer buffer;
    if (!(s.flags & NodeState::RemoteDevice)) {
        if (s.isReady()) {
            if (!entry->sendMessage(buffer, NodeMessages::buildNetworkConfig(buffer, settings)))
                return 1;
            return waitForReply(entry, int(NetMessage::NETWORK_CONFIG)).value_or(1);
        }
        if (s.hasReachableAddress() && !(s.flags & NodeState::MismatchBits))
            return 1;
    }
    if (settings.flags & (1u << 18))
        return 2;

    NodeKey messageKey = key;
    const int model = nodeModelId(key);
    if (key.type().index() == 0 && model >= 116 && model <= 118 && s.firmware < SoftwareVersion(2, 14, 0, 0)) {
        static const uint8_t older[] = {6, 8, 9};
        messageKey = NodeKey::controller(older[model - 116], key.text());
    }
    const NodeMessages::NetworkSettings byKey{settings.flags, settings.address, settings.netmask, settings.gateway};
    uint16_t length = 0;
    if (!(s.flags & NodeState::RemoteDevice) && entry->multicastKey() != 0) {
        auto found = m_credentials.find(key);
        if (found == m_credentials.end())
            return 3;
        const NodeMessages::Digest response = loginDigestFromPasswordDigest(found->second.secret, entry->multicastKey());
        length = NodeMessages::buildNetworkConfigByKey(buffer, messageKey, byKey, response, found->second.userName);
    } else {
        length = NodeMessages::buildNetworkConfigByKey(buffer, messageKey, byKey);
    }
    const NodeNetworkSettings net = NodeNetworkSettings::current();
    const QHostAddress destination((s.flags & NodeState::RemoteDevice) ? net.broadcastAddress : net.nodeGroup);
    if (!sendDatagram(s.interfaceIndex, buffer, length, destination, s.sessionPort))
        return 1; // no socket for that interface: nothing could be sent, nothing can answer
    return waitForReply(entry, int(NetMessage::NETWORK_CONFIG)).value_or(1);
}

int NodeController::setDeviceSettings(const NodeKey& key, const NodeMessages::DeviceSettings& settings)
{
    NodeEntry* entry = session(key);
    if (!entry || !(entry->state().flags & NodeState::RemoteDevice) || isWaiting())
        return 1;
    NodeMessages::Buffer buffer;
    const uint16_t length = NodeMessages::buildDeviceSettings(buffer, uint8_t(nodeModelId(key)), settings);
    const NodeState& s = entry->state();
    if (!sendDatagram(s.interfaceIndex, buffer, length, s.reachableAddress.ip(), s.sessionPort))
        return 1;
    const int result = waitForReply(entry, int(NetMessage::DEVICE_SETTINGS)).value_or(1);
    NodeEntry* after = session(key);
    if (result == 0 && after) {
        after->state().deviceSettings = settings;
        emit nodeConfigChanged(key);
    }
    return result;
}

int NodeController::sendDeviceKey(const NodeKey& key, const QByteArray& deviceKey)
{
    NodeEntry* entry = session(key);
    if (!entry || !entry->state().isSessionReady() || isWaiting())
        return 1;
    NodeMessages::Buffer buffer;
    if (!entry->sendMessage(buffer, NodeMessages::buildDeviceKey(buffer, deviceKey)))
        return 1;
    buffer.fill(0); // the key does not linger in memory
    return waitForReply(entry, int(NetMessage::DEVICE_KEY)).value_or(1);
}

int NodeController::disconnectCloud(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    if (!entry || !entry->state().isSessionReady() || isWaiting())
        return 1;
    if (!entry->sendHeaderOnly(NetMessage::CLOUD_DISCONNECT))
        return 1;
    return waitForReply(entry, int(NetMessage::CLOUD_DISCONNECT)).value_or(1);
}

// ---- Fire and forget --------------------------------------------------------------------------

bool NodeController::sendMessage(const NodeKey& key, const NodeMessages::Buffer& message, uint16_t length)
{
    NodeEntry* entry = session(key);
    return entry && entry->sendMessage(message, length);
}

bool NodeController::formatMemoryCard(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    return entry && entry->state().isReady() && entry->sendHeaderOnly(NetMessage::FORMAT_MEMORY_CARD);
}

bool NodeController::sendDaliFrame(const NodeKey& key, uint16_t interfaceAddress, uint32_t frameWord, uint8_t option1,
                                   uint8_t option2)
{
    NodeMessages::Buffer buffer;
    return sendMessage(key, buffer, NodeMessages::buildDaliFrameCommand(buffer, interfaceAddress, frameWord, option1, option2));
}

bool NodeController::setRdmDiscovery(const NodeKey& key, const Rdm::UniverseKey& universe, bool on)
{
    NodeMessages::Buffer buffer;
    return sendMessage(key, buffer, NodeMessages::buildRdmDiscovery(buffer, universe, on));
}

bool NodeController::identifyRdmDevice(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, bool on)
{
    NodeMessages::Buffer buffer;
    return sendMessage(key, buffer, NodeMessages::buildRdmIdentify(buffer, universe, id, on));
}

bool NodeController::setRdmStartAddress(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id,
                                        uint16_t address)
{
    NodeMessages::Buffer buffer;
    return sendMessage(key, buffer, NodeMessages::buildRdmSetAddress(buffer, universe, id, address));
}

bool NodeController::setRdmPersonality(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id,
                                       uint16_t personality)
{
    NodeMessages::Buffer buffer;
    return sendMessage(key, buffer, NodeMessages::buildRdmSetPersonality(buffer, universe, id, personality));
}

// ---- Session forwarders -----------------------------------------------------------------------

bool NodeController::uploadProject(const NodeKey& key, const QSharedPointer<QIODevice>& file, int resourceIndex)
{
    NodeEntry* entry = session(key);
    if (!entry || !file || !entry->state().isReady() || entry->state().isTransferRunning())
        return false;
    entry->uploadResource(file, resourceIndex);
    return true;
}

bool NodeController::uploadFirmware(const NodeKey& key, const QSharedPointer<QIODevice>& firmware)
{
    NodeEntry* entry = session(key);
    if (!entry || !firmware || entry->state().isTransferRunning())
        return false;
    entry->uploadFirmware(firmware);
    return entry->state().flags & NodeState::UploadRunning;
}

bool NodeController::cancelUpload(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    if (!entry || !(entry->state().flags & NodeState::UploadRunning))
        return false;
    entry->cancelTransfer();
    return true;
}

bool NodeController::cancelDownload(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    if (!entry || !(entry->state().flags & NodeState::DownloadRunning))
        return false;
    entry->cancelTransfer();
    return true;
}

bool NodeController::runOnReadySession(const NodeKey& key, const std::function<void(NodeEntry&)>& function)
{
    NodeEntry* entry = session(key);
    if (!entry || !isControllerKey(key) || !entry->state().isReady() || entry->state().isTransferRunning())
        return false;
    function(*entry);
    return true;
}

bool NodeController::downloadProject(const NodeKey& key, uint16_t resourceMask, const QSharedPointer<QIODevice>& device)
{
    if (!device)
        return false;
    return runOnReadySession(key, [&](NodeEntry& entry) {
        NodeMessages::Buffer buffer;
        entry.startDownload(buffer, NodeMessages::buildDownloadProject(buffer, resourceMask), device);
    });
}

bool NodeController::downloadOverrideDatabase(const NodeKey& key, const QSharedPointer<QIODevice>& device)
{
    if (!device)
        return false;
    return runOnReadySession(key, [&](NodeEntry& entry) {
        NodeMessages::Buffer buffer;
        entry.startDownload(buffer, NodeMessages::buildHeaderOnly(buffer, NetMessage::DOWNLOAD_OVERRIDES), device);
    });
}

bool NodeController::discardOverrides(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    if (!entry || !isControllerKey(key) || !entry->state().isReady() || (entry->state().flags & 0x1810))
        return false;
    return entry->discardOverrides();
}

// The session of a device of another maker with details and no transfer running; else null.
NodeEntry* NodeController::idleDeviceSession(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    if (!entry)
        return nullptr;
    const NodeState& s = entry->state();
    if (!(s.flags & NodeState::ThirdPartyDevice) || !s.deviceDetails || (s.flags & NodeState::TransferBits))
        return nullptr;
    return entry;
}

bool NodeController::uploadThirdPartyConfig(const NodeKey& key, const ThirdPartyDevices::DeviceConfig& config)
{
    NodeEntry* entry = idleDeviceSession(key);
    return entry && entry->uploadThirdPartyDeviceConfig(config);
}

bool NodeController::downloadThirdPartyConfig(const NodeKey& key)
{
    NodeEntry* entry = idleDeviceSession(key);
    return entry && entry->downloadThirdPartyConfig();
}

bool NodeController::requestUuidList(const NodeKey& key, UuidSet set, UuidPromise promise)
{
    NodeEntry* entry = session(key);
    return entry && entry->requestUuidList(std::move(set), std::move(promise));
}

// ---- State operations -------------------------------------------------------------------------

void NodeController::setBeacon(bool on)
{
    if (m_selectedNode.isNull())
        return;
    setBeaconNode(on ? m_selectedNode : NodeKey());
}

void NodeController::setBeaconNode(const NodeKey& key)
{
    if (key == m_beaconNode)
        return;
    if (!m_beaconNode.isNull()) {
        if (NodeEntry* old = session(m_beaconNode))
            old->setBeacon(false);
    }
    m_beaconNode = key;
    if (!key.isNull()) {
        if (NodeEntry* entry = session(key))
            entry->setBeacon(true);
    }
}

void NodeController::setLogNode(const NodeKey& key, bool on)
{
    NodeMessages::Buffer buffer;
    if ((on && key != m_logNode && !m_logNode.isNull()) || !on) {
        if (NodeEntry* current = session(m_logNode))
            current->sendMessage(buffer, NodeMessages::buildLogCommand(buffer, NodeMessages::LogCommand::Stop));
        if (!on) {
            m_logNode = NodeKey();
            return;
        }
    }
    NodeEntry* entry = session(key);
    if (entry && entry->state().isReady()
        && entry->sendMessage(buffer, NodeMessages::buildLogCommand(buffer, NodeMessages::LogCommand::Start)))
        m_logNode = key;
}

void NodeController::clearNodeLog(const NodeKey& key)
{
    if (NodeEntry* entry = session(key)) {
        NodeMessages::Buffer buffer;
        entry->sendMessage(buffer, NodeMessages::buildLogCommand(buffer, NodeMessages::LogCommand::Clear));
    }
}

void NodeController::markOverridesApplied(const NodeKey& key)
{
    if (!hasNode(key))
        return;
    m_overridesApplied.insert(key);
    emit nodeConfigChanged(key);
}

// ---- Queries ----------------------------------------------------------------------------------

bool NodeController::areOverridesApplied(const NodeKey& key) const
{
    return hasNode(key) && m_overridesApplied.count(key);
}

bool NodeController::runsOpenProjectWithOverrides(const NodeKey& key, const NodeState& state) const
{
    if (!m_lookups)
        return false;
    const QUuid project = m_lookups->projectDatabaseUuid();
    return !project.isNull() && project == state.status.project && (state.status.settingsFlags & (1u << 20))
        && m_lookups->projectHasController(key) && !m_overridesApplied.count(key);
}

bool NodeController::hasUnappliedOverrides(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    if (!m_lookups || !m_lookups->isProjectOpen() || !entry || !isControllerKey(key))
        return false;
    const NodeState& s = entry->state();
    return (s.hasReachableAddress() || !s.cloudDeviceId.isNull()) && runsOpenProjectWithOverrides(key, s);
}

bool NodeController::anyNodeHasUnappliedOverrides() const
{
    if (!m_lookups || !m_lookups->isProjectOpen())
        return false;
    for (const auto& [key, entry] : m_table) {
        const NodeState& s = entry->state();
        if (isControllerKey(key) && (s.hasReachableAddress() || !s.cloudDeviceId.isNull()) && runsOpenProjectWithOverrides(key, s))
            return true;
    }
    return false;
}

bool NodeController::isRunningProject(const NodeKey& key, const QUuid& project) const
{
    NodeEntry* entry = session(key);
    if (project.isNull() || !entry)
        return false;
    const NodeState& s = entry->state();
    return (s.hasReachableAddress() || !s.cloudDeviceId.isNull()) && s.status.project == project;
}

bool NodeController::hasAssociatedController(const NodeKey& device) const
{
    const int model = nodeModelId(device);
    if (device.type().index() == 0 && isManagedControllerModel(model))
        return true;
    if (!m_lookups)
        return false;
    if (!(device.type().index() == 0 && isNodeRemoteDeviceModel(model)) && device.type().index() != 1)
        return false;
    const std::optional<NodeKey> controller = m_lookups->controllerOfRemoteDevice(device);
    return controller && hasNode(*controller);
}

bool NodeController::hasNodeWithWheel(int model, int wheel) const
{
    for (const auto& [key, entry] : m_table) {
        if (key.type().index() == 0 && std::get<0>(key.type()) == model && (entry->state().wheel & 0xFF) == (wheel & 0xFF))
            return true;
    }
    return false;
}

bool NodeController::hasAttachedEntry(const NodeKey& key, uint8_t first, uint8_t second) const
{
    NodeEntry* entry = session(key);
    return entry && entry->state().status.attached.contains(uint16_t(first << 8 | second));
}

bool NodeController::isMemoryCardUsable(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    return isAuthenticated(key) && entry && entry->state().status.cardState == 0;
}

// ---- Login and security -----------------------------------------------------------------------

bool NodeController::isAuthenticated(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    if (!supportsSecurity(key) || !entry)
        return true;
    const NodeState& s = entry->state();
    const bool secured = (s.hasReachableAddress() && (s.flags & 0xB) == NodeState::SessionReady) || entry->multicastKey() != 0
        || ((s.flags & NodeState::ThirdPartyDevice) && s.deviceDetails);
    return !(secured && !(entry->grantedGroups() & AdminGroup));
}

bool NodeController::isSecurityUninitialised(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    return supportsSecurity(key) && entry && (entry->state().flags & NodeState::SecurityUninitialised);
}

bool NodeController::isSecurityOff(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    if (!supportsSecurity(key) || !entry)
        return false;
    const NodeState& s = entry->state();
    if ((s.flags & NodeState::ThirdPartyDevice) && s.deviceDetails)
        return !s.deviceDetails->securityEnabled;
    return entry->multicastKey() == 0;
}

bool NodeController::userExists(const NodeKey& key, const QString& userName) const
{
    NodeEntry* entry = session(key);
    return entry && entry->state().status.users.count(userName);
}

bool NodeController::isLoggedInUser(const NodeKey& key, const QString& userName) const
{
    auto found = m_credentials.find(key);
    return isAuthenticated(key) && found != m_credentials.end() && found->second.userName == userName;
}

bool NodeController::isSessionReady(const NodeKey& key) const
{
    NodeEntry* entry = session(key);
    return entry && entry->state().isReady();
}

QString NodeController::storedUserName(const NodeKey& key) const
{
    auto found = m_credentials.find(key);
    return found == m_credentials.end() ? QString() : found->second.userName;
}

void NodeController::storeCredentials(const NodeKey& key, const QString& userName, const NodeMessages::Digest& secret)
{
    m_credentials[key] = Credentials{userName, secret};
}

bool NodeController::usesLegacyLogin(const SoftwareVersion& v)
{
    if (v.major() < 2 || (v.major() == 2 && v.minor() < 9))
        return true;
    if (v.major() == 2 && v.minor() == 9 && v.patch() == 0) {
        if (v.buildType() == SoftwareVersion::Beta && v.buildNumber() <= 2)
            return true;
        if (v.buildType() == SoftwareVersion::DebugBuild)
            return true;
    }
    return false;
}

uint16_t NodeController::buildLogin(NodeMessages::Buffer& buffer, const NodeEntry& entry, const QString& userName,
                                    const NodeMessages::Digest& response, bool withKey, const NodeKey& key) const
{
    const bool legacy = usesLegacyLogin(entry.state().firmware);
    if (withKey)
        return legacy ? NodeMessages::buildAuthLoginShortWithKey(buffer, response, key)
                      : NodeMessages::buildAuthLoginWithKey(buffer, userName, response, key);
    return legacy ? NodeMessages::buildAuthLoginShort(buffer, response) : NodeMessages::buildAuthLogin(buffer, userName, response);
}

int NodeController::loginResultFor(uint32_t groups)
{
    if (groups & AdminGroup)
        return Admin;
    if (groups & 0xFFC00007u)
        return NotAdmin;
    return NoGroups;
}

int NodeController::login(const NodeKey& key, const QString& userName, const QString& password)
{
    NodeEntry* entry = session(key);
    if (!entry || isWaiting())
        return NotAttempted;
    if (key.type().index() == 1)
        return loginDevice(key, *entry, userName, password);
    const NodeState& s = entry->state();
    NodeMessages::Buffer buffer;
    const char* mode = "connected";
    if (!s.isReady()) {
        if (entry->multicastKey() == 0)
            return NotAttempted;
        const NodeMessages::Digest response = loginDigest(password, entry->multicastKey());
        const uint16_t length = buildLogin(buffer, *entry, userName, response, true, key);
        if (!interfaceSocket(s.interfaceIndex))
            return NotAttempted;
        sendDatagram(s.interfaceIndex, buffer, length, nodeMulticastGroup(), s.sessionPort);
        mode = "multicast";
    } else {
        if (entry->grantedGroups() & AdminGroup)
            return NotAttempted;
        logLine("%s %s doing login, groups: %x -> 0", typeName(key).constData(), serialText(key).constData(),
                entry->grantedGroups());
        entry->setGrantedGroups(0);
        const NodeMessages::Digest response = loginDigest(password, entry->sessionKey());
        entry->sendMessage(buffer, buildLogin(buffer, *entry, userName, response, false, key));
    }
    buffer.fill(0);
    const std::optional<int> reply = waitForReply(entry, LoginReplyType, 2000);
    if (!reply)
        return NoAnswer;
    const uint32_t groups = uint32_t(*reply);
    logLine("%s %s %s login %s, groups: %x", typeName(key).constData(), serialText(key).constData(), mode,
            (groups & AdminGroup) ? "ok" : "failed", groups);
    if (groups & AdminGroup) {
        // The node may have gone while the wait ran: only a node still in the table keeps a login.
        if (hasNode(key)) {
            storeCredentials(key, userName, passwordDigest(password));
            emit nodeAuthenticated(key);
        }
    }
    return loginResultFor(groups);
}

int NodeController::loginDevice(const NodeKey& key, NodeEntry& entry, const QString& userName, const QString& password)
{
    const QPointer<ThirdPartyDevices::DeviceManagement> manager = deviceManagement(key);
    if (!manager)
        return NotAttempted;
    QPointer<NodeEntry> guard(&entry);
    const std::optional<uint32_t> groups = manager->login(key, userName, 2, password);
    if (!groups)
        return NoAnswer;
    // The device may have gone while the request ran.
    if (!guard || session(key) != guard)
        return loginResultFor(*groups);
    entry.setGrantedGroups(*groups);
    if (*groups & AdminGroup) {
        Credentials& stored = m_credentials[key];
        stored.userName = userName;
        stored.secret = {};
        stored.password = password;
        emit nodeAuthenticated(key);
    }
    return loginResultFor(*groups);
}

void NodeController::authenticateWithStoredCredentials(const NodeKey& key, NodeEntry* entry)
{
    if (!entry)
        return;
    auto found = m_credentials.find(key);
    // Only Admin counts as authenticated: a guest mask granted at session start must neither
    // drop a remembered login nor report the node as open.
    const bool admin = entry->grantedGroups() & AdminGroup;
    if (found != m_credentials.end()) {
        if (admin) {
            logLine("%s %s clear previous password, now authenticated", typeName(key).constData(), serialText(key).constData());
            m_credentials.erase(found);
            emit nodeAuthenticated(key);
            return;
        }
        logLine("%s %s attempting auth with old password", typeName(key).constData(), serialText(key).constData());
        NodeMessages::Buffer buffer;
        const NodeMessages::Digest response = loginDigestFromPasswordDigest(found->second.secret, entry->sessionKey());
        entry->sendMessage(buffer, buildLogin(buffer, *entry, found->second.userName, response, false, key));
        buffer.fill(0);
        return;
    }
    if (admin) {
        logLine("%s %s no previous password, now authenticated", typeName(key).constData(), serialText(key).constData());
        emit nodeAuthenticated(key);
    }
}

bool NodeController::logout(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    if (!entry)
        return false;
    const NodeState& s = entry->state();
    const bool secured = (s.hasReachableAddress() && (s.flags & 0xB) == NodeState::SessionReady) || entry->multicastKey() != 0
        || ((s.flags & NodeState::ThirdPartyDevice) && s.deviceDetails);
    if (!secured || entry->grantedGroups() == 0)
        return false;
    m_credentials.erase(key);
    entry->resetSession();
    entry->setGrantedGroups(0);
    emit nodeUnauthenticated(key);
    return true;
}

int NodeController::initialiseSecurity(const NodeKey& key, const QString& userName, const QString& password)
{
    NodeEntry* entry = session(key);
    if (!isControllerKey(key) || !entry || isWaiting())
        return 1;
    const bool withPassword = !password.isEmpty();
    const NodeMessages::Digest digest = withPassword ? passwordDigest(password) : NodeMessages::Digest{};
    NodeMessages::Buffer buffer;
    const uint16_t length = NodeMessages::buildAuthInitialise(buffer, withPassword ? userName : QString(), digest, key);
    const NodeState& s = entry->state();
    bool sent = false;
    if (s.isSessionReady())
        sent = entry->sendMessage(buffer, length);
    else if (interfaceSocket(s.interfaceIndex))
        sent = sendDatagram(s.interfaceIndex, buffer, length, nodeMulticastGroup(), s.sessionPort);
    buffer.fill(0);
    if (!sent)
        return 1;
    const int result = waitForReply(entry, int(NetMessage::AUTHENTICATION)).value_or(1);
    // The credentials are kept only when the node took them.
    if (result == 0 && withPassword && hasNode(key))
        storeCredentials(key, userName, digest);
    return result;
}

int NodeController::userRequest(const NodeKey& key, const NodeMessages::Buffer& message, uint16_t length)
{
    return sendAndWait(key, message, length);
}

int NodeController::addUser(const NodeKey& key, const QString& userName, uint32_t groups, const QString& password)
{
    NodeEntry* entry = session(key);
    if (!entry)
        return 1;
    const bool bit16Clear = !(entry->state().status.settingsFlags & (1u << 16));
    const NodeMessages::Digest digest = passwordDigest(password);
    NodeMessages::Buffer buffer;
    const int result = userRequest(key, buffer, NodeMessages::buildUserAdd(buffer, userName, groups, digest));
    if (result == 0 && bit16Clear && hasNode(key))
        storeCredentials(key, userName, digest);
    return result;
}

int NodeController::deleteUser(const NodeKey& key, const QString& userName)
{
    NodeMessages::Buffer buffer;
    return userRequest(key, buffer, NodeMessages::buildUserDelete(buffer, userName));
}

int NodeController::modifyUser(const NodeKey& key, const QString& userName, const std::optional<QString>& newName,
                               const std::optional<uint32_t>& groups, const std::optional<QString>& password)
{
    std::optional<NodeMessages::Digest> digest;
    if (password)
        digest = passwordDigest(*password);
    NodeMessages::Buffer buffer;
    const uint16_t length = NodeMessages::buildUserModify(buffer, userName, newName ? &*newName : nullptr,
                                                          groups ? &*groups : nullptr, digest ? &*digest : nullptr);
    return userRequest(key, buffer, length);
}

int NodeController::setGuestGroups(const NodeKey& key, uint32_t groups)
{
    NodeMessages::Buffer buffer;
    return userRequest(key, buffer, NodeMessages::buildGuestGroups(buffer, groups));
}

// ---- Direct nodes -----------------------------------------------------------------------------

void NodeController::connectDirectSession(DirectNode& record, const QString& host)
{
    NodeEntry* entry = createSession(true);
    entry->state().flags |= NodeState::DirectNode;
    entry->setHostText(host);
    record.session = entry;
    record.attempts = 1;
    record.lastAttempt = now();
    record.identified = false;
    record.notManaged = false;
    entry->connectToNode(host, record.port);
}

void NodeController::setDirectNodes(const std::set<QString>& hosts)
{
    std::map<QString, DirectNode> old = std::move(m_directNodes);
    m_directNodes.clear();
    for (const QString& text : hosts) {
        const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        QString host;
        uint16_t port = NodeMessages::DefaultNodePort;
        if (parts.size() == 1) {
            host = text;
        } else if (parts.size() == 2) {
            bool ok = false;
            const int p = parts[1].toInt(&ok);
            if (!ok || p < 0 || p > 65535)
                continue;
            host = parts[0];
            port = uint16_t(p);
        } else {
            continue;
        }
        if (m_directNodes.count(host))
            continue; // one record per host: the first text naming it wins
        auto found = old.find(host);
        if (found != old.end()) {
            m_directNodes[host] = found->second;
            old.erase(found);
            continue;
        }
        DirectNode& record = m_directNodes[host];
        record.port = port;
        connectDirectSession(record, host);
    }
    for (auto& [host, record] : old) {
        if (!record.identified && record.session && keyOf(record.session).isNull()) {
            record.session->resetSession();
            record.session->deleteLater();
        }
    }
}

std::map<QString, NodeController::DirectNodeInfo> NodeController::directNodes() const
{
    std::map<QString, DirectNodeInfo> out;
    for (const auto& [host, r] : m_directNodes)
        out[host] = DirectNodeInfo{r.port, !r.session.isNull(), r.session && (r.session->state().flags & NodeState::Connecting),
                                   r.attempts, r.lastAttempt, r.identified, r.notManaged};
    return out;
}

void NodeController::checkDirectNodes()
{
    const int64_t t = now();
    for (auto& [host, record] : m_directNodes) {
        NodeEntry* entry = record.session;
        if (entry) {
            const NodeState& s = entry->state();
            if (s.flags & NodeState::SessionReady) {
                entry->sendHeaderOnly(NetMessage::NODE_INFO_REQUEST);
            } else if (s.flags & NodeState::Connecting) {
                // wait for the attempt to end
            } else if (int64_t(uint32_t(t - record.lastAttempt)) > int64_t(std::min(record.attempts, 5)) * 60000) {
                record.attempts += 1;
                record.lastAttempt = t;
                record.identified = false;
                entry->connectToNode(host, record.port);
            }
        } else if (!record.notManaged || t - record.lastAttempt > 300000) {
            connectDirectSession(record, host);
        }
    }
}

void NodeController::onDirectNodeInfo(NodeEntry& entry, const NodeMessages::NodeInfo& info)
{
    DirectNode* record = nullptr;
    for (auto& [host, r] : m_directNodes) {
        if (r.session == &entry) {
            record = &r;
            break;
        }
    }
    if (!record)
        return;
    const NodeKey key = NodeKey::controller(info.nodeType, info.serial);
    if (!isManagedControllerModel(info.nodeType)) {
        record->notManaged = true;
        record->lastAttempt = now();
        record->session = nullptr;
        entry.resetSession();
        if (keyOf(&entry).isNull())
            entry.deleteLater();
        return;
    }
    NodeAnnouncement a;
    a.nodeType = key.type();
    a.modelVariant = info.variant;
    a.hardwareRevision = info.revision;
    a.firmware = SoftwareVersion(info.version.major, info.version.minor, info.version.patch, info.version.build);
    bool ok = false;
    const uint32_t peer = entry.peerAddress().toIPv4Address(&ok);
    a.sender = ok ? QHostAddress(peer) : entry.peerAddress();
    a.sessionPort = entry.peerPort();
    a.prefixLength = info.prefixLength;
    a.interfaceIndex = -1;
    if (m_lister) {
        for (const NetworkInterfaceMonitor::InterfaceInfo& iface : m_lister()) {
            for (const NetworkInterfaceMonitor::AddressEntry& e : iface.entries) {
                if (e.prefixLength >= 0 && a.sender.isInSubnet(e.address, e.prefixLength)) {
                    a.interfaceIndex = iface.index;
                    break;
                }
            }
            if (a.interfaceIndex != -1)
                break;
        }
    }
    a.webPort = info.httpPort;
    a.secureWebPort = info.httpsPort;
    a.initialised = info.securityUninitialised ? 0 : 1;
    a.watchdog = 2;
    a.dhcp = 2;
    a.hardwareRevision = info.revision;
    QPointer<NodeEntry> guard(&entry);
    const QString host = entry.hostText();
    onDirectNodeIdentified(key, a, &entry);
    auto again = m_directNodes.find(host);
    if (again != m_directNodes.end() && again->second.session == guard.data() && guard)
        again->second.identified = true;
}

void NodeController::onDirectNodeIdentified(const NodeKey& key, const NodeAnnouncement& a, NodeEntry* entry)
{
    if (!entry)
        return;
    NodeEntry* known = session(key);
    if (!known) {
        if (!keyOf(entry).isNull())
            return; // this session already stands for another node
        insertNode(key, entry);
        initialiseNode(*entry, a);
        logLine("%s %s found (direct)", typeName(key).constData(), serialText(key).constData());
        QPointer<NodeEntry> guard(entry);
        emit nodeFound(key);
        if (!guard || session(key) != entry)
            return;
        const NodeState& s = entry->state();
        if (isManagedControllerModel(nodeModelId(key)) && s.hasReachableAddress() && !(s.flags & NodeState::MismatchBits)
            && (s.flags & NodeState::SessionReady))
            entry->sendHeaderOnly(NetMessage::STATUS_REQUEST);
        authenticateWithStoredCredentials(key, entry);
        return;
    }
    NodeState& s = known->state();
    if (!(s.flags & NodeState::DirectNode))
        return; // the node is known from its announcements: that entry stays
    bool changed = false;
    if (a.firmware != s.firmware) {
        s.firmware = a.firmware;
        if (firmwareMismatch(a.nodeType, a.firmware))
            s.flags |= NodeState::FirmwareMismatch;
        else
            s.flags &= ~uint32_t(NodeState::FirmwareMismatch);
        changed = true;
    }
    changed = s.setInitialised(a.initialised != 0) || changed;
    s.webPort = uint16_t(a.webPort);
    s.secureWebPort = uint16_t(a.secureWebPort);
    s.lastSeen = now();
    if (isControllerKey(key) && s.hasReachableAddress() && !(s.flags & NodeState::MismatchBits) && (s.flags & NodeState::SessionReady))
        known->sendHeaderOnly(NetMessage::STATUS_REQUEST);
    if (changed)
        emit nodeConfigChanged(key);
}

// ---- Cloud listing ----------------------------------------------------------------------------

void NodeController::onCloudNode(const NodeKey& key, uint8_t modelVariant, const SoftwareVersion& firmware,
                                 uint32_t patchCapacity, const CloudListing& listing)
{
    const int64_t t = now();
    if (NodeEntry* entry = session(key)) {
        NodeState& s = entry->state();
        bool changed = false;
        if (firmware != s.firmware) {
            s.firmware = firmware;
            if (firmwareMismatch(key.type(), firmware))
                s.flags |= NodeState::FirmwareMismatch;
            else
                s.flags &= ~uint32_t(NodeState::FirmwareMismatch);
            changed = true;
        }
        s.cloudSeen = t;
        auto update = [&changed](auto& field, const auto& value) {
            if (!(field == value)) {
                field = value;
                changed = true;
            }
        };
        update(s.cloudProjectId, listing.projectId);
        update(s.cloudDeviceId, listing.deviceId);
        update(s.cloudText, listing.text);
        update(s.cloudFlag, listing.flag);
        if (changed)
            emit nodeConfigChanged(key);
        return;
    }
    const bool managed = key.type().index() == 0 && isControllerModel(ProductModel(nodeModelId(key)));
    NodeEntry* entry = createSession(managed);
    insertNode(key, entry);
    NodeState& s = entry->state();
    s.nodeType = key.type();
    s.firmware = firmware;
    s.modelVariant = modelVariant;
    s.hardwareRevision = 0xFFFFFFFF;
    if (firmwareMismatch(key.type(), firmware))
        s.flags |= NodeState::FirmwareMismatch;
    s.status.patchCapacity = int32_t(patchCapacity);
    s.cloudProjectId = listing.projectId;
    s.cloudDeviceId = listing.deviceId.isNull() ? QStringLiteral("") : listing.deviceId;
    s.cloudText = listing.text;
    s.cloudFlag = listing.flag;
    s.remoteSiteState = listing.remoteSiteState;
    s.cloudPermissions = -1;
    s.cloudSeen = t;
    logLine("%s %s added from Cloud", typeName(key).constData(), serialText(key).constData());
    emit nodeFound(key);
}

void NodeController::setCloudPermissions(const NodeKey& key, int32_t permissions)
{
    NodeEntry* entry = session(key);
    if (!entry || entry->state().cloudPermissions == permissions)
        return;
    entry->state().cloudPermissions = permissions;
    emit nodeConfigChanged(key);
}

void NodeController::onCloudNodesLost(const QString& projectId)
{
    std::vector<NodeKey> keys;
    for (const auto& [key, entry] : m_table) {
        const NodeState& s = entry->state();
        if (!s.cloudDeviceId.isNull() && s.cloudProjectId == projectId)
            keys.push_back(key);
    }
    for (const NodeKey& key : keys) {
        NodeEntry* entry = session(key);
        if (!entry)
            continue;
        if (!entry->state().hasReachableAddress()) {
            removeNode(key);
            logLine("%s %s lost from Cloud", typeName(key).constData(), serialText(key).constData());
            emit nodeLost(key);
        } else {
            entry->state().clearRemoteSite();
            emit nodeConfigChanged(key);
        }
    }
}
