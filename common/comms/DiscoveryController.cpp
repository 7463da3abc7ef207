#include "common/comms/DiscoveryController.h"

#include "common/comms/NodeNetworkSettings.h"
#include "nimbet_core/net/NetworkInterfaces.h"

#include <QtCore/QSocketNotifier>

#include <array>

namespace {

bool isMulticastGroup(uint32_t address) { return (address & 0xF0000000u) == 0xE0000000u; }

} // namespace

DiscoveryController::DiscoveryController(QObject* parent)
    : QObject(parent)
{
}

DiscoveryController::~DiscoveryController() { reset(); }

void DiscoveryController::start(Handler handler)
{
    m_handler = std::move(handler);
    sendQuery();
}

bool DiscoveryController::addInterface(int interfaceIndex, const QHostAddress& interfaceAddress)
{
    if (hasInterface(interfaceIndex))
        removeInterface(interfaceIndex);
    bool isIpv4 = false;
    const uint32_t address = interfaceAddress.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return false;
    const NodeNetworkSettings net = NodeNetworkSettings::current();

    Socket interfaceSocket;
    Socket group;
    auto fail = [&] {
        interfaceSocket.close();
        group.close();
        return false;
    };
    if (!interfaceSocket.create(false) || !group.create(false))
        return fail();
    if (!interfaceSocket.bind(SocketAddress(address, 0)) || !interfaceSocket.setOptions(MulticastTtl, 16))
        return fail();
    const uint16_t port = interfaceSocket.localAddress().port();
    if (port == 0 || !group.bind(SocketAddress(net.discoveryGroup, port)) || !group.setOptions(MulticastLoop, 1)
        || !group.setOptions(ReceiveBuffer, 524288))
        return fail();
    if (!NetworkInterfaces::contains(interfaceIndex))
        NetworkInterfaces::refresh(true);
    // A group that is not a multicast address (a test pointing discovery at loopback) is an
    // ordinary destination: there is no membership to join.
    const bool joined = !isMulticastGroup(net.discoveryGroup) || group.joinGroup(net.discoveryGroup, interfaceIndex, true);
    if (!joined || !interfaceSocket.setMulticastInterface(address))
        return fail();

    Pair& pair = m_interfaces[interfaceIndex];
    pair.group = group;
    pair.interfaceSocket = interfaceSocket;
    for (auto [socket, notifier] : {std::pair{group, &pair.groupNotifier}, std::pair{interfaceSocket, &pair.interfaceNotifier}}) {
        const int descriptor = socket.descriptor();
        *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(notifier->data(), &QSocketNotifier::activated, this, [this, descriptor] { readSocket(descriptor); });
        m_sockets[descriptor] = Entry{socket, interfaceIndex};
    }
    return true;
}

void DiscoveryController::dropNotifier(QPointer<QSocketNotifier>& notifier)
{
    if (notifier) {
        notifier->setEnabled(false);
        // The notifier may be the one whose signal is running (a handler that drops interfaces).
        notifier->deleteLater();
    }
    notifier.clear();
}

void DiscoveryController::removeInterface(int interfaceIndex)
{
    auto it = m_interfaces.find(interfaceIndex);
    if (it == m_interfaces.end())
        return;
    Pair& pair = it->second;
    dropNotifier(pair.groupNotifier);
    dropNotifier(pair.interfaceNotifier);
    m_sockets.erase(pair.group.descriptor());
    m_sockets.erase(pair.interfaceSocket.descriptor());
    pair.group.close();
    pair.interfaceSocket.close();
    m_interfaces.erase(it);
}

void DiscoveryController::sendQuery()
{
    const NodeNetworkSettings net = NodeNetworkSettings::current();
    const QByteArray query = Discovery::queryDatagram();
    const SocketAddress destination(net.discoveryGroup, net.discoveryPort);
    for (auto& [index, pair] : m_interfaces)
        pair.interfaceSocket.sendTo(query.constData(), size_t(query.size()), destination);
}

void DiscoveryController::reset()
{
    m_handler = nullptr;
    while (!m_interfaces.empty())
        removeInterface(m_interfaces.begin()->first);
}

quint16 DiscoveryController::interfacePort(int interfaceIndex) const
{
    auto it = m_interfaces.find(interfaceIndex);
    return it == m_interfaces.end() ? 0 : it->second.interfaceSocket.localAddress().port();
}

void DiscoveryController::readSocket(int descriptor)
{
    auto entry = m_sockets.find(descriptor);
    if (entry == m_sockets.end())
        return;
    const int interfaceIndex = entry->second.interfaceIndex;
    Socket socket = entry->second.socket;
    Pair& pair = m_interfaces[interfaceIndex];
    QPointer<QSocketNotifier> notifier = socket.descriptor() == pair.group.descriptor() ? pair.groupNotifier : pair.interfaceNotifier;
    if (notifier)
        notifier->setEnabled(false);

    std::array<uint8_t, Discovery::MaxDatagramSize> buffer;
    while (waitReadable(socket, 0) > 0) {
        SocketAddress sender;
        const long n = socket.receiveFrom(buffer.data(), buffer.size(), &sender);
        if (n < 0)
            break;
        if (!Discovery::isValidDatagram(buffer.data(), n) || Discovery::datagramKind(buffer.data()) != Discovery::Reply)
            continue;
        const QString text = QString::fromUtf8(Discovery::datagramText(buffer.data(), n));
        if (m_handler)
            m_handler(Discovery::parseAnnouncement(text), QHostAddress(sender.address()), sender.port(), interfaceIndex);
        // The handler may have dropped this interface.
        auto still = m_sockets.find(descriptor);
        if (still == m_sockets.end() || still->second.socket.descriptor() != socket.descriptor())
            return;
    }
    if (notifier)
        notifier->setEnabled(true);
}
