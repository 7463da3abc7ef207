#pragma once
// IPv4 helpers on host-order 32-bit addresses: dotted text, netmask and prefix arithmetic,
// host-address validation for the network configuration screens, and a multicast join for
// Qt's QUdpSocket.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <cstdint>

class QHostAddress;
class QNetworkInterface;
class QUdpSocket;

// "a.b.c.d", most significant octet first.
QByteArray ipv4ToString(uint32_t address);

// 0 for 0; the number of leading one bits for a contiguous mask; 255 for any other mask.
uint8_t prefixLength(uint32_t netmask);
// The top `length` bits set, for the low byte of length below 32; 0xFFFFFFFF otherwise.
uint32_t netmaskFromPrefix(int length);
// The host part of an address by its class (A: 24 bits, B: 16, C: 8; D and E: the whole address).
uint32_t hostPart(uint32_t address);

enum HostAddressProblem : uint32_t {
    InvalidAddress = 0x01,
    LoopbackAddress = 0x02,
    InvalidNetmask = 0x04,
    NetworkAddress = 0x08,
    BroadcastAddress = 0x10,
    InvalidGateway = 0x20,
};

// True when the address is usable as a host address on its subnet; otherwise ORs one
// HostAddressProblem bit into *problems (when given). A gateway outside the subnet is replaced
// by the address itself.
bool validateHostAddress(uint32_t address, uint32_t netmask, uint32_t* gateway, uint32_t* problems);
// One line of text per problem bit, in bit order.
QStringList hostAddressProblemTexts(uint32_t problems);

// Joins a multicast group on one interface. IPv4 groups are joined with IP_ADD_MEMBERSHIP on the
// interface's first IPv4 address (false when the interface is invalid or has none); other groups
// go through QUdpSocket::joinMulticastGroup.
bool joinMulticastGroup(QUdpSocket& socket, const QHostAddress& group,
                        const QNetworkInterface& networkInterface);
