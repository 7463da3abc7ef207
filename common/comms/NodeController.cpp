#include "common/comms/NodeController.h"

#include "common/comms/DiscoveryController.h"
#include "common/comms/NodeEntry.h"
#include "common/comms/NodeNetworkSettings.h"
#include "common/comms/NodeUdpSocket.h"
#include "nimbet_core/Clock.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/NodeProductRules.h"
#include "nimbet_core/ProductCatalogue.h"
#include "nimbet_core/third_party_devices/DeviceManagement.h"
#include "util/TransferProgress.h"

#include <QtCore/QDebug>
#include <QtCore/QThreadPool>
#include <QtCore/QTimerEvent>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Node session and node controller lines: facility local0, severity 2 + 2.
constexpr unsigned LogPriority = 130 + 8 * 0 + 2;

bool isMulticast(const QHostAddress& address)
{
    bool ok = false;
    const uint32_t a = address.toIPv4Address(&ok);
    return ok && (a & 0xF0000000u) == 0xE0000000u;
}

uint32_t parseU32(const QString& text, uint32_t fallback)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    return ok && v <= 0xFFFFFFFFull ? uint32_t(v) : fallback;
}

bool sameEntry(const QNetworkAddressEntry& a, const QNetworkAddressEntry& b)
{
    return a.ip() == b.ip() && a.prefixLength() == b.prefixLength();
}

QNetworkAddressEntry makeEntry(const QHostAddress& ip, int prefixLength)
{
    QNetworkAddressEntry e;
    e.setIp(ip);
    if (!ip.isNull())
        e.setPrefixLength(prefixLength);
    return e;
}

QByteArray typeName(const NodeKey& key) { return key.getTypeName().toUtf8(); }
QByteArray serialText(const NodeKey& key) { return key.text().toUtf8(); }

} // namespace

NodeController::NodeController(QObject* parent, NetworkInterfaceMonitor::InterfaceLister lister)
    : QObject(parent)
    , m_lister(lister)
    , m_monitor(std::move(lister))
    , m_discovery(new DiscoveryController(this))
    , m_timeSource(&Time::millisecsSinceBoot)
{
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &NodeController::onWaitTimeout);
    qRegisterMetaType<NodeKey>();
    qRegisterMetaType<DiscardOverridesResult>();
}

NodeController::~NodeController()
{
    if (!m_beaconNode.isNull()) {
        if (NodeEntry* entry = session(m_beaconNode))
            entry->setBeacon(false);
        m_beaconNode = NodeKey();
    }
    m_discovery->reset();
    m_monitor.stop();
    {
        // A running credential check posts to this object: it must be over first.
        std::unique_lock lock(m_checks->mutex);
        m_checks->done.wait(lock, [this] { return m_checks->running == 0; });
    }
    m_credentials.clear();
    for (auto& [index, socket] : m_sockets)
        delete socket;
    m_sockets.clear();
    if (m_checkTimerId)
        killTimer(m_checkTimerId);
    m_checkTimerId = 0;
    if (m_waitLoop.isRunning())
        m_waitLoop.exit();
}

void NodeController::setTimeSource(TimeSource source)
{
    m_timeSource = source ? std::move(source) : TimeSource(&Time::millisecsSinceBoot);
}

int64_t NodeController::now() const { return m_timeSource(); }

void NodeController::logLine(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    Logging::_gLog(LogPriority, format, args);
    va_end(args);
}

QUdpSocket* NodeController::createBoundSocket(const QHostAddress& address)
{
    auto* socket = new QUdpSocket(this);
    connect(socket, &QUdpSocket::readyRead, this, &NodeController::onUdpReadyRead);
    if (!bindNodeUdpSocket(*socket, address)) {
        delete socket;
        return nullptr;
    }
    return socket;
}

void NodeController::start()
{
    if (m_checkTimerId)
        return;
    QUdpSocket* socket = createBoundSocket(nodeMulticastGroup());
    if (!socket) {
        qDebug("failed to bind pUdpSocket");
        socket = new QUdpSocket(this);
        connect(socket, &QUdpSocket::readyRead, this, &NodeController::onUdpReadyRead);
    }
    m_sockets[-1] = socket;
    m_monitor.start([this](NetworkInterfaceMonitor::InterfaceState state, int index, const QHostAddress& address, int prefix) {
        return handleInterfaceChange(state, index, address, prefix);
    });
    m_discovery->start([this](const Discovery::Announcement& pairs, const QHostAddress& sender, quint16 port, int index) {
        onAnnouncement(pairs, sender, port, index);
    });
    m_checkTimerId = startTimer(2500, Qt::CoarseTimer);
}

bool NodeController::handleInterfaceChange(NetworkInterfaceMonitor::InterfaceState state, int index,
                                           const QHostAddress& address, int prefixLength)
{
    if (!onInterfaceChanged(state, index, address, prefixLength))
        return false;
    if (m_thirdParty)
        return m_thirdParty->onInterfaceChanged(int(state), index, address, prefixLength);
    return true;
}

QUdpSocket* NodeController::interfaceSocket(int interfaceIndex) const
{
    auto it = m_sockets.find(interfaceIndex);
    return it == m_sockets.end() ? nullptr : it->second;
}

bool NodeController::onInterfaceChanged(NetworkInterfaceMonitor::InterfaceState state, int index,
                                        const QHostAddress& address, int)
{
    if (index == -1)
        return false; // -1 names the default socket
    if (state == NetworkInterfaceMonitor::Changed || state == NetworkInterfaceMonitor::Removed) {
        auto it = m_sockets.find(index);
        if (it != m_sockets.end()) {
            it->second->deleteLater();
            m_sockets.erase(it);
            m_discovery->removeInterface(index);
        }
        if (state == NetworkInterfaceMonitor::Removed)
            return true;
    }
    QUdpSocket* socket = createBoundSocket(address);
    if (!socket) {
        qDebug("failed to bind pUdpSocket to %s", qPrintable(address.toString()));
        return false;
    }
    if (state == NetworkInterfaceMonitor::Added) {
        const QHostAddress group = nodeMulticastGroup();
        QUdpSocket* fallback = interfaceSocket(-1);
        if (fallback && isMulticast(group))
            fallback->joinMulticastGroup(group, QNetworkInterface::interfaceFromIndex(index));
    }
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 16);
    if (QUdpSocket* old = interfaceSocket(index))
        old->deleteLater();
    m_sockets[index] = socket;
    m_discovery->addInterface(index, address);
    return true;
}

// ---- Table ------------------------------------------------------------------------------------

NodeEntry* NodeController::session(const NodeKey& key) const
{
    auto it = m_table.find(key);
    return it == m_table.end() ? nullptr : it->second;
}

NodeKey NodeController::keyOf(const NodeEntry* session) const
{
    auto it = m_bySession.find(session);
    return it == m_bySession.end() ? NodeKey() : it->second;
}

bool NodeController::hasNodeLocked(const NodeKey& key) const
{
    std::lock_guard lock(m_tableMutex);
    return m_table.count(key) != 0;
}

bool NodeController::hasNode(const NodeKey& key) const { return m_table.count(key) != 0; }

std::map<NodeKey, NodeState, NodeKeyLess> NodeController::getNodeStates() const
{
    std::map<NodeKey, NodeState, NodeKeyLess> states;
    for (const auto& [key, entry] : m_table)
        states.emplace(key, entry->state());
    return states;
}

NodeState NodeController::getNodeState(const NodeKey& key) const
{
    if (NodeEntry* entry = session(key))
        return entry->state();
    return NodeState();
}

void NodeController::setSelectedNode(const NodeKey& key)
{
    if (key == m_selectedNode)
        return;
    m_selectedNode = key;
    emit nodeSelectionChanged(m_selectedNode);
}

NodeEntry* NodeController::createSession(bool managed) { return new NodeEntry(this, managed); }

void NodeController::insertNode(const NodeKey& key, NodeEntry* entry)
{
    std::lock_guard lock(m_tableMutex);
    m_table[key] = entry;
    m_bySession[entry] = key;
}

void NodeController::removeNode(const NodeKey& key)
{
    NodeEntry* entry = session(key);
    if (!entry)
        return;
    entry->resetSession();
    {
        std::lock_guard lock(m_tableMutex);
        m_table.erase(key);
        m_bySession.erase(entry);
    }
    entry->deleteLater();
    if (m_beaconNode == key)
        m_beaconNode = NodeKey();
    if (m_selectedNode == key) {
        m_selectedNode = NodeKey();
        emit nodeSelectionChanged(m_selectedNode);
    }
}

// ---- Announcements ----------------------------------------------------------------------------

void NodeController::onAnnouncement(const Discovery::Announcement& pairs, const QHostAddress& sender, quint16,
                                     int interfaceIndex)
{
    // Keys as ready-made strings: an announcement of every node arrives every few seconds.
    static const QString keyType = QStringLiteral("type"), keyPort = QStringLiteral("port"),
                         keySerial = QStringLiteral("serial"), keyVersion = QStringLiteral("version"),
                         keySubnet = QStringLiteral("subnet");
    static const std::map<std::string, QString> optionalKeys = [] {
        std::map<std::string, QString> keys;
        for (const char* name : {"ipv4", "gwv4", "revision", "dhcp", "patchCapacity", "variant", "web", "uninitialised",
                                 "multicastKey", "wheel", "test_mode", "watchdog"})
            keys.emplace(name, QString::fromLatin1(name));
        return keys;
    }();
    for (const QString* name : {&keyType, &keyPort, &keySerial, &keyVersion, &keySubnet}) {
        if (!pairs.contains(*name))
            return;
    }
    auto value = [&pairs](const char* name) -> QString {
        static const QString none;
        auto found = pairs.constFind(optionalKeys.at(name));
        return found == pairs.constEnd() ? none : found.value();
    };
    auto has = [&pairs](const char* name) { return pairs.contains(optionalKeys.at(name)); };
    auto low16 = [](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok ? uint16_t(v & 0xFFFF) : uint16_t(0);
    };

    const QString& typeText = pairs.find(keyType).value();
    // The catalogue's name lookup normalises the text; remember the answers for the few type
    // texts that nodes announce (bounded, so that made-up names cannot grow it).
    int model = 0;
    auto cached = m_modelCache.find(typeText);
    if (cached != m_modelCache.end()) {
        model = cached->second;
    } else {
        model = productModelFromName(typeText);
        if (m_modelCache.size() < 64)
            m_modelCache.emplace(typeText, model);
    }
    const NodeKey key = NodeKey::controller(uint8_t(model), pairs.find(keySerial).value());

    NodeAnnouncement a;
    a.nodeType = key.type();
    const QString& versionText = pairs.find(keyVersion).value();
    auto knownVersion = m_versionCache.find(versionText);
    if (knownVersion != m_versionCache.end()) {
        a.firmware = knownVersion->second;
    } else {
        a.firmware = SoftwareVersion::fromString(versionText);
        if (m_versionCache.size() < 64)
            m_versionCache.emplace(versionText, a.firmware);
    }
    a.sender = sender;
    a.sessionPort = low16(pairs.find(keyPort).value());
    a.prefixLength = low16(pairs.find(keySubnet).value());
    a.interfaceIndex = interfaceIndex;
    if (has("ipv4"))
        a.ownAddress = value("ipv4");
    if (has("gwv4")) {
        const QString gw = value("gwv4");
        if (!gw.contains(QLatin1Char('.')))
            a.gateway = parseU32(gw, 0);
        else
            a.gateway = QHostAddress(gw).toIPv4Address();
    }
    a.hardwareRevision = has("revision") ? parseU32(value("revision"), 0) : 1;
    a.dhcp = has("dhcp") ? (value("dhcp") == QLatin1String("yes") ? 1 : 0) : 2;

    if (isManagedControllerModel(model)) {
        bool ok = false;
        const int capacity = value("patchCapacity").toInt(&ok);
        a.patchCapacity = ok ? capacity : 0;
        a.modelVariant = has("variant") ? uint8_t(parseU32(value("variant"), 0) & 0xFF) : 0;
        if (has("web")) {
            const QStringList parts = value("web").split(QLatin1Char('/'));
            if (parts.size() == 2) {
                bool okHttp = false;
                bool okHttps = false;
                const int http = parts[0].toInt(&okHttp);
                const int https = parts[1].toInt(&okHttps);
                if (okHttp)
                    a.webPort = http;
                if (okHttps)
                    a.secureWebPort = https;
            }
        }
        a.initialised = value("uninitialised") == QLatin1String("yes") ? 0 : 1;
        a.multicastKey = has("multicastKey") ? parseU32(value("multicastKey"), 0) : 0;
        a.wheel = 0;
        a.testMode = 0;
        a.watchdog = 2;
    } else if (isNodeRemoteDeviceModel(model)) {
        a.wheel = has("wheel") ? parseU32(value("wheel"), 0) : 0;
        a.testMode = has("test_mode") ? 0x80 : 0;
        a.watchdog = has("watchdog") ? (value("watchdog") == QLatin1String("yes") ? 1 : 0) : 2;
        a.initialised = 1;
        a.multicastKey = 0;
        a.webPort = 0;
        a.secureWebPort = 0;
        a.modelVariant = 0;
        a.patchCapacity = 0;
    } else {
        return;
    }
    updateNode(key, a);
}

void NodeController::setThirdPartyDevices(ThirdPartyDevices::DeviceManagement* devices)
{
    if (!devices)
        return;
    m_thirdParty = devices;
    connect(devices, &ThirdPartyDevices::DeviceManagement::deviceFound, this, &NodeController::onThirdPartyDevice);
    connect(devices, &ThirdPartyDevices::DeviceManagement::deviceChanged, this, &NodeController::onThirdPartyDevice);
    connect(devices, &ThirdPartyDevices::DeviceManagement::deviceLost, this, &NodeController::onThirdPartyDeviceLost);
}

void NodeController::onThirdPartyDevice(const NodeKey& key, const ThirdPartyDevices::DeviceDetailsPtr& details)
{
    if (key.type().index() != 1 || !details)
        return;
    NodeAnnouncement a;
    a.nodeType = key.type();
    a.hardwareRevision = 0xFFFFFFFF;
    const uint32_t f = details->firmware;
    a.firmware = SoftwareVersion(uint8_t(f >> 24), uint8_t(f >> 16), uint8_t(f >> 8), uint8_t(f));
    a.sender = QHostAddress(details->address);
    a.ownAddress = a.sender.toString();
    a.sessionPort = 0;
    a.dhcp = 0;
    a.webPort = 0;
    a.secureWebPort = 0;
    a.initialised = 1;
    a.watchdog = 2;
    a.deviceDetails = details;
    // The registry's details carry no netmask or interface: both come from the local interface
    // whose subnet holds the device's address.
    a.interfaceIndex = -1;
    if (m_lister) {
        for (const NetworkInterfaceMonitor::InterfaceInfo& iface : m_lister()) {
            for (const NetworkInterfaceMonitor::AddressEntry& e : iface.entries) {
                if (e.prefixLength >= 0 && a.sender.isInSubnet(e.address, e.prefixLength)) {
                    a.interfaceIndex = iface.index;
                    a.prefixLength = uint16_t(e.prefixLength);
                    break;
                }
            }
            if (a.interfaceIndex != -1)
                break;
        }
    }
    updateNode(key, a);
}

QPointer<ThirdPartyDevices::DeviceManagement> NodeController::deviceManagement(const NodeKey& key) const
{
    return m_thirdParty ? m_thirdParty->management(key) : nullptr;
}

ThirdPartyDevices::Credentials NodeController::deviceCredentials(const NodeKey& key) const
{
    const auto found = m_credentials.find(key);
    if (found == m_credentials.end())
        return {};
    return {found->second.userName, found->second.password};
}

void NodeController::startCredentialsCheck(const NodeKey& key)
{
    // Both are taken now: the job works on copies only.
    std::optional<ThirdPartyDevices::Credentials> credentials;
    if (m_credentials.count(key))
        credentials = deviceCredentials(key);
    const QPointer<ThirdPartyDevices::DeviceManagement> manager = deviceManagement(key);
    std::shared_ptr<JobCount> checks = m_checks;
    {
        std::lock_guard lock(checks->mutex);
        ++checks->running;
    }
    QThreadPool::globalInstance()->start([this, key, credentials, manager, checks] {
        std::optional<uint32_t> groups;
        if (credentials)
            if (auto* m = manager.data())
                groups = m->validateCredentials(key, *credentials, 10);
        if (!groups || !(*groups & uint32_t(SecurityGroup::Admin))) {
            QMetaObject::invokeMethod(this, [this, key] {
                if (isAuthenticated(key) && logout(key))
                    logLine("%s %s stored login no longer valid", typeName(key).constData(), serialText(key).constData());
            }, Qt::QueuedConnection);
        }
        std::lock_guard lock(checks->mutex);
        --checks->running;
        checks->done.notify_all();
    });
}

void NodeController::onThirdPartyDeviceLost(const NodeKey& key)
{
    if (hasNode(key))
        removeNode(key);
    emit nodeLost(key);
}

bool NodeController::firmwareMismatch(const NodeKey::TypeVariant& type, const SoftwareVersion& version) const
{
    const int model = nodeModelId(type);
    if (isManagedControllerModel(model))
        return version != expectedControllerFirmware();
    if (isNodeRemoteDeviceModel(model))
        return version != expectedControllerFirmware(); // remote devices ship with the same release
    return true;
}

bool NodeController::isOutsideInterfaceSubnet(const QHostAddress& address, int prefixLength, int interfaceIndex) const
{
    if (!m_lister)
        return true;
    for (const NetworkInterfaceMonitor::InterfaceInfo& info : m_lister()) {
        if (info.index != interfaceIndex)
            continue;
        for (const NetworkInterfaceMonitor::AddressEntry& e : info.entries) {
            if (e.prefixLength < 0)
                continue;
            if (address.isInSubnet(e.address, e.prefixLength) && e.address.isInSubnet(address, prefixLength))
                return false;
        }
        return true;
    }
    return true;
}

void NodeController::initialiseNode(NodeEntry& entry, const NodeAnnouncement& a)
{
    NodeState& s = entry.state();
    s.nodeType = a.nodeType;
    s.status.patchCapacity = a.patchCapacity;
    s.modelVariant = a.modelVariant;
    s.hardwareRevision = a.hardwareRevision;
    s.firmware = a.firmware;
    s.reachableAddress = makeEntry(a.sender, a.prefixLength);
    s.status.gateway = a.gateway;
    s.address = s.reachableAddress;
    if (!a.ownAddress.isEmpty())
        s.address.setIp(QHostAddress(a.ownAddress));
    if (a.dhcp == 1)
        s.status.settingsFlags |= 1;
    s.wheel = uint16_t(a.wheel);
    s.sessionPort = a.sessionPort;
    s.interfaceIndex = a.interfaceIndex;
    s.webPort = uint16_t(a.webPort);
    s.secureWebPort = uint16_t(a.secureWebPort);
    s.lastSeen = now();
    if (!(s.flags & NodeState::DirectNode) && isOutsideInterfaceSubnet(a.sender, a.prefixLength, a.interfaceIndex))
        s.flags |= NodeState::NetworkMismatch;
    const int model = nodeModelId(a.nodeType);
    if (a.nodeType.index() == 0 && isManagedControllerModel(model)) {
        if (firmwareMismatch(a.nodeType, a.firmware))
            s.flags |= NodeState::FirmwareMismatch;
        s.setInitialised(a.initialised != 0);
        logLine("Node initialise [%p]: %x -> %x, groups %x", static_cast<void*>(&entry), entry.multicastKey(),
                a.multicastKey, entry.grantedGroups());
        entry.setMulticastKey(a.multicastKey);
    } else if (a.nodeType.index() == 0 && isNodeRemoteDeviceModel(model)) {
        s.flags |= NodeState::RemoteDevice;
        if (firmwareMismatch(a.nodeType, a.firmware))
            s.flags |= NodeState::FirmwareMismatch;
        s.status.testMode = a.testMode;
        if (a.watchdog == 1)
            s.status.settingsFlags |= 2;
    } else if (a.nodeType.index() == 1) {
        s.flags |= NodeState::ThirdPartyDevice;
        s.deviceDetails = a.deviceDetails;
        if (a.initialised) {
            s.flags &= ~uint32_t(NodeState::SecurityUninitialised);
            if (a.deviceDetails && !a.deviceDetails->securityEnabled)
                entry.setGrantedGroups(4); // devices that ask no login are fully open
        } else {
            s.flags |= NodeState::SecurityUninitialised;
        }
    }
}

void NodeController::updateNode(const NodeKey& key, const NodeAnnouncement& a)
{
    const int model = nodeModelId(key);
    const bool managed = key.type().index() == 0 && isManagedControllerModel(model);
    NodeEntry* entry = session(key);
    if (!entry) {
        entry = createSession(managed);
        insertNode(key, entry);
        initialiseNode(*entry, a);
        logLine("%s %s found [%p]", typeName(key).constData(), serialText(key).constData(), static_cast<void*>(entry));
        QPointer<NodeEntry> guard(entry);
        emit nodeFound(key);
        if (!guard)
            return;
        const NodeState& s = entry->state();
        if (managed && s.hasReachableAddress() && !(s.flags & NodeState::MismatchBits)
            && !(s.flags & (NodeState::Connecting | NodeState::SessionReady)))
            entry->connectToNode(a.sender.toString(), a.sessionPort);
        return;
    }

    NodeState& s = entry->state();
    if (s.flags & NodeState::DirectNode)
        return; // U1
    if (s.hasReachableAddress() && a.interfaceIndex != s.interfaceIndex && !(s.flags & NodeState::NetworkMismatch))
        return; // U2: heard on a second interface

    bool changed = false;
    bool forceSignal = false;
    if (a.firmware != s.firmware) { // U3
        s.firmware = a.firmware;
        if (firmwareMismatch(a.nodeType, a.firmware))
            s.flags |= NodeState::FirmwareMismatch;
        else
            s.flags &= ~uint32_t(NodeState::FirmwareMismatch);
        changed = true;
    }
    const bool uninitialisedChanged = s.setInitialised(a.initialised != 0); // U4
    QPointer<NodeEntry> guard(entry);
    if (entry->multicastKey() != a.multicastKey) {
        logLine("%s %s multicast key changed (reset?) %x -> %x, mask 0", typeName(key).constData(),
                serialText(key).constData(), entry->multicastKey(), a.multicastKey);
        entry->setMulticastKey(a.multicastKey);
        if (a.multicastKey != 0) {
            entry->setGrantedGroups(0);
            emit nodeUnauthenticated(key);
        } else {
            emit nodeAuthenticated(key);
        }
        if (!guard || session(key) != entry)
            return;
    }

    bool addressChanged = false;
    const QNetworkAddressEntry heard = makeEntry(a.sender, a.prefixLength);
    auto decideMismatch = [&] {
        if (isOutsideInterfaceSubnet(a.sender, a.prefixLength, a.interfaceIndex)) {
            s.flags |= NodeState::NetworkMismatch;
            s.status = NodeStatusBlock();
            if (a.gateway != 0)
                s.status.gateway = a.gateway;
        } else {
            s.flags &= ~uint32_t(NodeState::NetworkMismatch);
        }
    };
    if (sameEntry(heard, s.reachableAddress) && a.sessionPort == s.sessionPort) { // U5
        changed = changed || uninitialisedChanged;
        if (!a.ownAddress.isEmpty()) {
            const QNetworkAddressEntry own = makeEntry(QHostAddress(a.ownAddress), a.prefixLength);
            if (!sameEntry(own, s.address)) {
                s.address = own;
                changed = true;
            }
        }
    } else { // U6
        decideMismatch();
        entry->resetSession();
        s.address = heard;
        s.reachableAddress = heard;
        s.sessionPort = a.sessionPort;
        if (!a.ownAddress.isEmpty())
            s.address.setIp(QHostAddress(a.ownAddress));
        changed = true;
        addressChanged = true;
    }
    if ((a.dhcp == 0 || a.dhcp == 1) && uint32_t(a.dhcp) != (s.status.settingsFlags & 1)) { // U7
        s.status.settingsFlags = (s.status.settingsFlags & ~1u) | uint32_t(a.dhcp);
        changed = true;
    }
    if (uint16_t(a.wheel) != s.wheel) { // U8
        s.wheel = uint16_t(a.wheel);
        changed = true;
    }
    if (a.interfaceIndex != s.interfaceIndex) { // U9
        decideMismatch();
        entry->resetSession();
        s.interfaceIndex = a.interfaceIndex;
        changed = true;
        addressChanged = true;
    }
    s.webPort = uint16_t(a.webPort); // U10
    s.secureWebPort = uint16_t(a.secureWebPort);
    s.lastSeen = now();
    if (key.type().index() == 0 && isControllerModel(ProductModel(model)) && s.hasReachableAddress() && !addressChanged
        && !(s.flags & NodeState::MismatchBits)) { // U11
        if (s.flags & NodeState::SessionReady)
            entry->sendHeaderOnly(NetMessage::STATUS_REQUEST);
        else if (!(s.flags & NodeState::Connecting))
            entry->connectToNode(a.sender.toString(), s.sessionPort);
    }
    if (a.testMode != s.status.testMode) { // U12
        s.status.testMode = a.testMode;
        changed = true;
    }
    if ((a.watchdog == 0 || a.watchdog == 1) && uint32_t(a.watchdog) != ((s.status.settingsFlags >> 1) & 1)) { // U13
        s.status.settingsFlags = (s.status.settingsFlags & ~2u) | (uint32_t(a.watchdog) << 1);
        forceSignal = true;
    }
    if (a.deviceDetails != s.deviceDetails) { // U14
        s.deviceDetails = a.deviceDetails;
        forceSignal = true;
        if (s.deviceDetails && s.deviceDetails->securityEnabled && isAuthenticated(key))
            startCredentialsCheck(key);
    }
    if (changed || forceSignal) // U15
        emit nodeConfigChanged(key);
}

// ---- Checks -----------------------------------------------------------------------------------

void NodeController::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_checkTimerId) {
        QObject::timerEvent(event);
        return;
    }
    m_monitor.poll();
    m_discovery->sendQuery();
    checkNodes();
    checkDirectNodes();
    event->accept();
}

void NodeController::checkNodes()
{
    const int64_t t = now();
    std::vector<NodeKey> keys;
    keys.reserve(m_table.size());
    for (const auto& [key, entry] : m_table)
        keys.push_back(key);
    for (const NodeKey& key : keys) {
        NodeEntry* entry = session(key);
        if (!entry)
            continue;
        NodeState& s = entry->state();
        bool kept = false; // C1
        if (s.flags & NodeState::TransferBits)
            kept = true;
        else if (s.flags & NodeState::ThirdPartyDevice)
            kept = bool(s.deviceDetails);
        const bool fresh = !s.hasReachableAddress() || t - s.lastSeen < 10001 || kept; // C2
        const bool cloudListed = !s.cloudDeviceId.isNull();
        if (fresh) {
            if (cloudListed && t - s.cloudSeen >= 120001) { // C3
                s.clearRemoteSite();
                emit nodeConfigChanged(key);
            }
            continue;
        }
        if (cloudListed && t - s.cloudSeen <= 120000) { // C4
            entry->resetSession();
            s.flags &= NodeState::FirmwareMismatch;
            s.reachableAddress = QNetworkAddressEntry();
            s.address = QNetworkAddressEntry();
            s.nodeText.clear();
            s.statusTime = 0;
            s.wheel = 0;
            s.sessionPort = 0;
            s.webPort = 0;
            s.secureWebPort = 0;
            s.interfaceIndex = -1;
            emit nodeConfigChanged(key);
            continue;
        }
        logLine("%s %s lost", typeName(key).constData(), serialText(key).constData()); // C5
        removeNode(key);
        emit nodeLost(key);
    }
}

// ---- Datagrams and dispatch -------------------------------------------------------------------

void NodeController::onUdpReadyRead()
{
    auto* socket = qobject_cast<QUdpSocket*>(sender());
    if (!socket)
        return;
    std::array<uint8_t, NodeMessages::MaxBuiltLength> buffer;
    QPointer<QUdpSocket> guard(socket);
    while (guard && socket->hasPendingDatagrams()) {
        QHostAddress from;
        quint16 port = 0;
        const qint64 n = socket->readDatagram(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()), &from, &port);
        if (n <= 0 || !NodeMessages::isNodeMessageDatagram(buffer.data(), n))
            continue;
        dispatchDatagram(buffer.data(), n, from, port);
    }
}

void NodeController::dispatchDatagram(const uint8_t* data, qsizetype size, const QHostAddress& from, quint16 port)
{
    bool ok = false;
    const QHostAddress sender(from.toIPv4Address(&ok));
    const QHostAddress match = ok ? sender : from;
    std::vector<QPointer<NodeEntry>> targets;
    for (const auto& [key, entry] : m_table) {
        const NodeState& s = entry->state();
        if (s.hasReachableAddress() && s.reachableAddress.ip() == match && s.sessionPort == port)
            targets.emplace_back(entry);
    }
    const NodeMessages::View message(data, size);
    for (const QPointer<NodeEntry>& entry : targets) {
        if (entry && !keyOf(entry).isNull())
            dispatchNodeMessage(*this, message, *entry);
    }
}

void NodeController::reportUploadProgress(NodeEntry* entry, int64_t done, int64_t total, bool first)
{
    const NodeKey key = keyOf(entry);
    if (key.isNull())
        return;
    const auto [shownDone, shownTotal] = uploadProgressKiB(done, total, key, first);
    emit nodeUploadProgress(key, int(shownDone), int(shownTotal));
}

void NodeController::reportUploadResult(NodeEntry* entry, int result, int kind)
{
    const NodeKey key = keyOf(entry);
    if (key.isNull())
        return;
    QPointer<NodeEntry> guard(entry);
    emit nodeUploadResult(key, result);
    if (kind == 3 && result == int(UploadResult::Success) && guard && session(key) == entry) {
        // The node reloads its firmware and comes back through discovery.
        logLine("%s %s lost (firmware reload)", typeName(key).constData(), serialText(key).constData());
        removeNode(key);
        emit nodeLost(key);
    }
}

void NodeController::reportDownloadProgress(NodeEntry* entry, int64_t bytes)
{
    const NodeKey key = keyOf(entry);
    if (!key.isNull())
        emit nodeDownloadProgress(key, int(std::min<int64_t>(bytes, std::numeric_limits<int>::max())), 0);
}

void NodeController::reportDownloadResult(NodeEntry* entry, int result)
{
    const NodeKey key = keyOf(entry);
    if (!key.isNull())
        emit nodeDownloadResult(key, result);
}

void NodeController::dispatchNodeMessage(NodeController& c, const NodeMessages::View& m, NodeEntry& entry)
{
    using namespace NodeMessages;
    const NodeKey key = c.keyOf(&entry);
    NodeState& s = entry.state();
    switch (NetMessage(m.type())) {
    case NetMessage::RESULT: {
        const Result r = readResult(m);
        c.takeReply(entry, int(r.requestType), int(r.result));
        break;
    }
    case NetMessage::TRANSFER_START:
    case NetMessage::TRANSFER_DATA:
        entry.onDownloadChunk(readTransferChunk(m));
        break;
    case NetMessage::TRANSFER_ACK:
        entry.onTransferAck(readTransferAck(m));
        break;
    case NetMessage::AUTHENTICATION: {
        const Authentication auth = readAuthentication(m);
        if (auth.subType == int(AuthSubType::AUTH_LOGIN_RESULT)) {
            const uint32_t old = entry.grantedGroups();
            c.logLine("Node [%p] sent NetMessage::AUTH_LOGIN_RESULT, groups: %x -> %x", static_cast<void*>(&entry), old,
                      auth.groups);
            entry.setGrantedGroups(auth.groups);
            if (c.takeReply(entry, LoginReplyType, int(auth.groups)))
                break;
            if ((auth.groups & uint32_t(SecurityGroup::Admin)) && !key.isNull()) {
                c.logLine("%s %s now authenticated (AUTH_LOGIN_RESULT)", typeName(key).constData(),
                          key.getDisplayName().toUtf8().constData());
                emit c.nodeAuthenticated(key);
            }
        } else if (auth.subType == int(AuthSubType::AUTH_SESSION)) {
            const uint32_t oldKey = entry.sessionKey();
            const uint32_t oldGroups = entry.grantedGroups();
            entry.onAuthSessionInDispatch(auth.sessionKey, auth.groups);
            if (!key.isNull()) {
                c.logLine("%s %s sent NetMessage::AUTHENTICATION, session key: %x -> %x, groups: %x -> %x",
                          typeName(key).constData(), key.getDisplayName().toUtf8().constData(), oldKey, auth.sessionKey,
                          oldGroups, auth.groups);
                QPointer<NodeEntry> guard(&entry);
                c.authenticateWithStoredCredentials(key, &entry);
                if (guard && (s.flags & NodeState::UploadRunning))
                    entry.resumeUpload();
            } else {
                c.logLine("Direct Node [%p] sent NetMessage::AUTHENTICATION, session key: %x -> %x, groups: %x -> %x",
                          static_cast<void*>(&entry), oldKey, auth.sessionKey, oldGroups, auth.groups);
            }
        }
        break;
    }
    case NetMessage::NODE_INFO:
        if (s.flags & NodeState::DirectNode)
            c.onDirectNodeInfo(entry, readNodeInfo(m));
        break;
    case NetMessage::NODE_STATUS: {
        const NodeStatus st = readNodeStatus(m);
        NodeStatusBlock block;
        block.settingsFlags = st.flags;
        block.patchCapacity = st.patchCapacity;
        block.storage = st.storage;
        block.cardState = st.cardState;
        block.storageState = st.storageState;
        block.testMode = st.testMode;
        block.utcOffsetMinutes = st.utcOffsetMinutes;
        block.clock = st.clock;
        block.gateway = st.gateway;
        block.logLevel = st.logLevel;
        block.syslogServer = st.syslogServer;
        block.sntpServer = st.sntpServer;
        block.dns1 = st.dns1;
        block.dns2 = st.dns2;
        block.timeRefreshSeconds = st.timeRefreshSeconds;
        block.statusWord3 = st.statusWord3;
        for (const NodeUser& user : st.users)
            block.users[user.name] = int32_t(user.groups);
        block.authTimeoutSeconds = st.authTimeoutSeconds;
        block.project = st.project;
        block.projectText = st.projectText;
        block.statusWord4 = st.statusWord4;
        block.attached = st.attached;
        block.status64 = st.status64;
        s.status.clock = block.clock;
        s.status.utcOffsetMinutes = block.utcOffsetMinutes;
        const bool differs = !block.sameConfiguration(s.status);
        s.statusTime = c.now();
        s.status = block;
        if (!key.isNull()) {
            QPointer<NodeEntry> guard(&entry);
            if (differs)
                emit c.nodeConfigChanged(key);
            if (!guard)
                break;
            QDateTime local = QDateTime::fromSecsSinceEpoch(block.clock, Qt::LocalTime);
            local = local.addSecs(-local.offsetFromUtc() + int64_t(block.utcOffsetMinutes) * 60);
            emit c.nodeClockChanged(key, local);
        }
        break;
    }
    case NetMessage::LOG: {
        const LogMessage log = readLog(m);
        if (log.command == int(LogCommand::Text) && !key.isNull())
            emit c.nodeLogMessage(key, log.text.toByteArray());
        break;
    }
    case NetMessage::DALI_EVENT: {
        const DaliEvent event = readDaliEvent(m);
        if (event.kind == 6 && event.handOn && c.m_daliHandler)
            c.m_daliHandler(event.frameWord, event.value, event.flag);
        break;
    }
    case NetMessage::RDM: {
        const RdmMessage rdm = readRdm(m);
        if (rdm.subType == 1 && !key.isNull())
            emit c.rdmDeviceFound(key, rdm.universe, rdm.info);
        else if (rdm.subType == 5 && rdm.description.size() == 32) {
            emit c.rdmParamDescriptionUpdated(rdm.info.id, rdm.value, rdm.description);
            if (!key.isNull())
                emit c.rdmDescriptionReceived(key, rdm.info.id, rdm.value, rdm.hasIndex ? int(rdm.index) : -1, rdm.description);
        }
        break;
    }
    case NetMessage::TIMECODE_INPUT:
    case NetMessage::AUDIO_INPUT: {
        if (!c.m_liveInputHandler || !c.m_lookups)
            break;
        const QUuid project = c.m_lookups->projectDatabaseUuid();
        const LiveInput input = readLiveInput(m);
        const int buses = m.is(NetMessage::TIMECODE_INPUT) ? 12 : 4;
        if (project.isNull() || readProjectUuid(m) != project || input.bus < 0 || input.bus >= buses || input.value.isEmpty())
            break;
        c.m_liveInputHandler(NetMessage(m.type()), input.bus, input.value);
        break;
    }
    case NetMessage::UUID_LIST:
        entry.onUuidList(readUuidList(m));
        break;
    case NetMessage::CLOUD_STATUS: {
        const int state = readCloudStatus(m);
        if (state < 0)
            break;
        s.remoteSiteState = state;
        QPointer<NodeEntry> guard(&entry);
        if (state == 0 || state == 3)
            emit c.requestCloudPoll();
        if (guard && !key.isNull())
            emit c.nodeConfigChanged(key);
        break;
    }
    case NetMessage::DEVICE_SETTINGS: {
        const DeviceSettingsMessage ds = readDeviceSettings(m);
        if (!key.isNull() && ds.hasSettings && !(ds.settings == s.deviceSettings)) {
            s.deviceSettings = ds.settings;
            emit c.nodeConfigChanged(key);
        }
        break;
    }
    case NetMessage::DISCARD_OVERRIDES_DONE:
        if (s.flags & NodeState::DiscardPending)
            entry.finishDiscardOverrides(DiscardOverridesResult::Discarded);
        break;
    default:
        break;
    }
}
