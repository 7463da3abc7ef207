#pragma once
// The process-wide registry of the host's IPv4 interfaces, keyed by interface index. Loopback
// interfaces are left out and an interface with several IPv4 addresses is known by its first.
// Entries are never removed while the program runs. Every function is safe to call from any
// thread (the GUI thread and the KiNET discovery worker both use the registry).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <vector>

struct MacAddress {
    std::array<uint8_t, 6> bytes{};

    bool isNull() const
    {
        for (uint8_t b : bytes) {
            if (b != 0)
                return false;
        }
        return true;
    }
    bool operator==(const MacAddress&) const = default;
};

namespace NetworkInterfaces {

// Enumerates the interfaces. Does nothing when already initialised and force is false. Entries
// already known keep their data (accessors that re-read refresh address, netmask and up flag).
// Returns false only when the interface list cannot be read at all on the first call.
bool refresh(bool force);

// The accessors below that say "re-reads" first update the entry's address, netmask and up flag
// from the current interface list. An unknown index reads as address 0, netmask 0, down.
uint32_t ipAddress(int index);        // re-reads
uint32_t netmask(int index);          // re-reads
uint32_t gateway(int index);          // the gateway of the interface's default route, else 0
uint32_t broadcastAddress(int index); // re-reads; address | ~netmask (0xFFFFFFFF when unknown)
bool isUp(int index);                 // re-reads; IFF_UP and IFF_RUNNING both set
MacAddress macAddress(int index);
QByteArray name(int index);
std::vector<int> interfaceIndexes(); // ascending
bool contains(int index);
// "[a.b.c.d] name" of the re-read entry; false and text unchanged for an unknown index.
bool displayName(int index, QString& text);
// First index (ascending) whose display name equals text, else -1.
int findByDisplayName(const QString& text);
// The known interface that carries the default IPv4 route of the lowest metric, else -1.
int defaultIndex();
// Reads the routing table from this file instead of the kernel's (tests); empty restores it.
void setRouteTablePath(const QByteArray& path);

} // namespace NetworkInterfaces
