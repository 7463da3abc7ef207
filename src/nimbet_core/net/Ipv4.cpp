#include "nimbet_core/net/Ipv4.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include <arpa/inet.h>
#include <bit>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

QByteArray ipv4ToString(uint32_t address)
{
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof(buffer), "%d.%d.%d.%d", int(address >> 24),
                                int((address >> 16) & 0xFF), int((address >> 8) & 0xFF),
                                int(address & 0xFF));
    return QByteArray(buffer, n);
}

uint8_t prefixLength(uint32_t netmask)
{
    if (netmask == 0)
        return 0;
    const uint32_t inverted = ~netmask;
    // Contiguous ones from the top: the inverted mask is a run of ones from the bottom.
    if ((inverted & (inverted + 1)) != 0)
        return 255;
    return uint8_t(32 - std::countr_zero(netmask));
}

uint32_t netmaskFromPrefix(int length)
{
    const unsigned low = unsigned(length) & 0xFFu;
    if (low >= 32)
        return 0xFFFFFFFFu;
    if (low == 0)
        return 0;
    return 0xFFFFFFFFu << (32 - low);
}

uint32_t hostPart(uint32_t address)
{
    if ((address & 0x80000000u) == 0)
        return address & 0x00FFFFFFu; // class A
    if ((address & 0xC0000000u) == 0x80000000u)
        return address & 0x0000FFFFu; // class B
    if ((address & 0xE0000000u) == 0xC0000000u)
        return address & 0x000000FFu; // class C
    return address;                    // classes D and E
}

bool validateHostAddress(uint32_t address, uint32_t netmask, uint32_t* gateway, uint32_t* problems)
{
    const auto refuse = [problems](HostAddressProblem problem) {
        if (problems)
            *problems |= problem;
        return false;
    };
    if (address == 0)
        return refuse(InvalidAddress);
    if ((address >> 24) == 127)
        return refuse(LoopbackAddress);
    if (netmask == 0 || netmask == 0xFFFFFFFFu)
        return refuse(InvalidNetmask);
    const uint32_t hostMask = 0xFFFFFFFFu >> std::countl_one(netmask);
    if ((hostMask & netmask) != 0)
        return refuse(InvalidNetmask);
    const uint32_t host = address & hostMask;
    if (host == 0)
        return refuse(NetworkAddress);
    if (host == hostMask)
        return refuse(BroadcastAddress);
    if (!gateway || *gateway == 0)
        return true;
    if (((*gateway ^ address) & netmask) != 0) {
        *gateway = address;
        return true;
    }
    const uint32_t gatewayHost = *gateway & hostMask;
    if (gatewayHost == 0 || gatewayHost == hostMask)
        return refuse(InvalidGateway);
    return true;
}

QStringList hostAddressProblemTexts(uint32_t problems)
{
    static const struct {
        uint32_t bit;
        const char* text;
    } texts[] = {
        {InvalidAddress, QT_TRANSLATE_NOOP("QObject", "IP address is invalid")},
        {LoopbackAddress, QT_TRANSLATE_NOOP("QObject", "IP address is a loopback address")},
        {InvalidNetmask, QT_TRANSLATE_NOOP("QObject", "Subnet mask is invalid")},
        {NetworkAddress, QT_TRANSLATE_NOOP("QObject", "IP address is a local address")},
        {BroadcastAddress, QT_TRANSLATE_NOOP("QObject", "IP address is a broadcast address")},
        {InvalidGateway, QT_TRANSLATE_NOOP("QObject", "Default gateway address is invalid")},
    };
    QStringList lines;
    for (const auto& t : texts) {
        if (problems & t.bit)
            lines << QCoreApplication::translate("QObject", t.text);
    }
    return lines;
}

bool joinMulticastGroup(QUdpSocket& socket, const QHostAddress& group,
                        const QNetworkInterface& networkInterface)
{
    if (group.protocol() != QAbstractSocket::IPv4Protocol)
        return socket.joinMulticastGroup(group, networkInterface);
    if (!networkInterface.isValid())
        return false;
    const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
    for (const QNetworkAddressEntry& entry : entries) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(group.toIPv4Address());
        request.imr_interface.s_addr = htonl(ip.toIPv4Address());
        return ::setsockopt(int(socket.socketDescriptor()), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request,
                            sizeof(request))
            == 0;
    }
    return false;
}
