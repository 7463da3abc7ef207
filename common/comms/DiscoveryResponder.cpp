#include "common/comms/DiscoveryResponder.h"

#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/NodeNetworkSettings.h"
#include "nimbet_core/Logging.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

DiscoveryResponder::~DiscoveryResponder() { close(); }

bool DiscoveryResponder::open(uint32_t interfaceAddress)
{
    close();
    m_stopping = false;
    const NodeNetworkSettings net = NodeNetworkSettings::current();
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        _gDebugPrint("discovery initialise socket failed %d\n", errno);
        return false;
    }
    auto fail = [s](const char* message) {
        _gDebugPrint(message, errno);
        ::close(s);
        return false;
    };
    const int one = 1;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return fail("discovery reuse socket failed %d\n");
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(net.discoveryPort);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return fail("discovery bind address failed %d\n");
    const unsigned char ttl = 16;
    if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
        return fail("discovery multicast ttl failed %d\n");
    const unsigned char loop = 0;
    if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        return fail("discovery multicast loopback failed %d\n");
    in_addr local{};
    local.s_addr = htonl(interfaceAddress);
    // A group outside the multicast range (discovery pointed at loopback) has no membership.
    if ((net.discoveryGroup & 0xF0000000u) == 0xE0000000u) {
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = htonl(net.discoveryGroup);
        membership.imr_interface = local;
        if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
            return fail("discovery add membership failed %d\n");
    }
    if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) != 0)
        return fail("discovery multicast interface failed %d\n");
    m_socket = s;
    return true;
}

void DiscoveryResponder::close()
{
    const int s = m_socket.exchange(-1);
    if (s >= 0)
        ::close(s);
}

void DiscoveryResponder::setLocalSubnet(uint32_t address, uint32_t netmask)
{
    m_subnet = address & netmask;
    m_netmask = netmask;
}

bool DiscoveryResponder::setAnnouncement(const QByteArray& text)
{
    if (text.size() > Discovery::MaxTextBytes)
        return false;
    m_text = text;
    return true;
}

void DiscoveryResponder::stop()
{
    m_stopping = true;
    const int s = m_socket.load();
    if (s >= 0)
        ::shutdown(s, SHUT_RDWR); // wakes a blocked receive
}

void DiscoveryResponder::serve()
{
    const int s = m_socket.load();
    if (s < 0)
        return;
    const uint32_t group = NodeNetworkSettings::current().discoveryGroup;
    std::array<uint8_t, Discovery::MaxDatagramSize> buffer;
    for (;;) {
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t n = ::recvfrom(s, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (n < 0 || m_stopping)
            return;
        if (senderSize != sizeof sender) {
            _gDebugPrint("discovery recvfrom wrong size %d\n", int(senderSize));
            return;
        }
        if (!Discovery::isValidDatagram(buffer.data(), n) || Discovery::datagramKind(buffer.data()) != Discovery::Query)
            continue;
        // The answer is built in the same buffer: kind, text with its zero, length, check byte.
        const int length = 5 + int(m_text.size()) + 1;
        buffer[1] = Discovery::Reply;
        buffer[2] = uint8_t(length >> 8);
        buffer[3] = uint8_t(length);
        std::memcpy(buffer.data() + 4, m_text.constData(), size_t(m_text.size()));
        buffer[size_t(4 + m_text.size())] = 0;
        buffer[size_t(length - 1)] = Discovery::checkByte(buffer.data(), length - 1);
        const uint32_t from = ntohl(sender.sin_addr.s_addr);
        sockaddr_in to = sender;
        if ((from & m_netmask) != m_subnet)
            to.sin_addr.s_addr = htonl(group);
        const ssize_t sent = ::sendto(s, buffer.data(), size_t(length), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent != length)
            _gDebugPrint("sendto errno %d address %x:%d\n", errno, ntohl(to.sin_addr.s_addr), int(ntohs(to.sin_port)));
    }
}
