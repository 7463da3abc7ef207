#include "nimbet_core/net/NetworkInterfaces.h"

#include "nimbet_core/net/Ipv4.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <QtCore/QFile>
#include <QtCore/QList>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Entry {
    QByteArray name;
    uint32_t address = 0;
    uint32_t netmask = 0;
    MacAddress hardwareAddress;
    bool up = false;
};

// The registry is reached from the GUI thread and from discovery workers; one mutex serialises
// every access, including the re-reads that write to an entry.
struct Registry {
    std::mutex mutex;
    std::map<int, Entry> entries;
    bool initialised = false;
};

Registry& registry()
{
    static Registry* r = new Registry; // lives until process exit, also for late callers
    return *r;
}

// One owned snapshot of getifaddrs.
class InterfaceList {
public:
    InterfaceList() { m_ok = ::getifaddrs(&m_list) == 0; }
    ~InterfaceList()
    {
        if (m_ok)
            ::freeifaddrs(m_list);
    }
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;

    bool ok() const { return m_ok; }
    ifaddrs* first() const { return m_ok ? m_list : nullptr; }

private:
    ifaddrs* m_list = nullptr;
    bool m_ok = false;
};

bool isUsableIpv4(const ifaddrs* item)
{
    return item->ifa_addr && item->ifa_addr->sa_family == AF_INET && item->ifa_name
        && !(item->ifa_flags & IFF_LOOPBACK);
}

uint32_t ipv4Of(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return 0;
    sockaddr_in sa;
    std::memcpy(&sa, address, sizeof(sa));
    return ntohl(sa.sin_addr.s_addr);
}

void fillFrom(Entry& entry, const ifaddrs* item)
{
    entry.address = ipv4Of(item->ifa_addr);
    entry.netmask = ipv4Of(item->ifa_netmask);
    entry.up = (item->ifa_flags & IFF_UP) && (item->ifa_flags & IFF_RUNNING);
}

MacAddress hardwareAddressOf(const InterfaceList& list, const char* name)
{
    MacAddress mac;
    for (const ifaddrs* item = list.first(); item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_PACKET || !item->ifa_name
            || std::strcmp(item->ifa_name, name) != 0)
            continue;
        sockaddr_ll link;
        std::memcpy(&link, item->ifa_addr, sizeof(link));
        if (link.sll_halen >= 6)
            std::memcpy(mac.bytes.data(), link.sll_addr, 6);
        break;
    }
    return mac;
}

// Brings an entry up to date with the first usable IPv4 record of its interface; unchanged
// when the interface has none now. Called with the registry locked.
void reread(Entry& entry)
{
    InterfaceList list;
    for (const ifaddrs* item = list.first(); item; item = item->ifa_next) {
        if (isUsableIpv4(item) && entry.name == item->ifa_name) {
            fillFrom(entry, item);
            return;
        }
    }
}

Entry* find(Registry& r, int index)
{
    const auto it = r.entries.find(index);
    return it == r.entries.end() ? nullptr : &it->second;
}

QString displayText(const Entry& entry)
{
    return QStringLiteral("[") + QString::fromLatin1(ipv4ToString(entry.address)) + QStringLiteral("] ")
        + QString::fromLocal8Bit(entry.name);
}

std::mutex routeTableMutex;
QByteArray routeTablePath = QByteArrayLiteral("/proc/net/route");

struct DefaultRoute {
    QByteArray interfaceName;
    uint32_t gateway = 0; // host order
    int metric = 0;
};

// The default IPv4 routes of the kernel's routing table, one line per route after a heading:
// "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", the addresses as hexadecimal
// 32-bit words in network byte order. A missing file or malformed lines give nothing.
std::vector<DefaultRoute> defaultRoutes()
{
    QByteArray path;
    {
        std::lock_guard lock(routeTableMutex);
        path = routeTablePath;
    }
    std::vector<DefaultRoute> routes;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return routes;
    file.readLine(4096); // heading
    constexpr unsigned RouteUp = 0x1;
    for (int lines = 0; lines < 65536 && !file.atEnd(); ++lines) {
        const QList<QByteArray> fields = file.readLine(4096).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok[5] = {};
        const uint32_t destination = fields[1].toUInt(&ok[0], 16);
        const uint32_t gateway = fields[2].toUInt(&ok[1], 16);
        const unsigned flags = fields[3].toUInt(&ok[2], 16);
        const int metric = fields[6].toInt(&ok[3]);
        const uint32_t mask = fields[7].toUInt(&ok[4], 16);
        if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]) || destination != 0 || mask != 0 || !(flags & RouteUp))
            continue;
        routes.push_back({fields[0], ntohl(gateway), metric});
    }
    return routes;
}

} // namespace

namespace NetworkInterfaces {

int defaultIndex()
{
    refresh(false);
    const std::vector<DefaultRoute> routes = defaultRoutes();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int best = -1;
    int bestMetric = INT_MAX;
    for (const DefaultRoute& route : routes) {
        for (const auto& [index, entry] : r.entries) {
            if (entry.name == route.interfaceName && route.metric < bestMetric) {
                best = index;
                bestMetric = route.metric;
            }
        }
    }
    return best;
}

void setRouteTablePath(const QByteArray& path)
{
    std::lock_guard lock(routeTableMutex);
    routeTablePath = path.isEmpty() ? QByteArrayLiteral("/proc/net/route") : path;
}

bool refresh(bool force)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.initialised && !force)
        return true;
    InterfaceList list;
    if (!list.ok())
        return r.initialised; // nothing could be read; a later forced refresh may do better
    r.initialised = true;
    for (const ifaddrs* item = list.first(); item; item = item->ifa_next) {
        if (!isUsableIpv4(item))
            continue;
        const int index = int(::if_nametoindex(item->ifa_name));
        if (index <= 0 || r.entries.count(index))
            continue; // known entries keep their data; the first address of an interface wins
        Entry entry;
        entry.name = QByteArray(item->ifa_name);
        fillFrom(entry, item);
        entry.hardwareAddress = hardwareAddressOf(list, item->ifa_name);
        r.entries.emplace(index, std::move(entry));
    }
    return true;
}

uint32_t ipAddress(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    if (!e)
        return 0;
    reread(*e);
    return e->address;
}

uint32_t netmask(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    if (!e)
        return 0;
    reread(*e);
    return e->netmask;
}

uint32_t gateway(int index)
{
    QByteArray name;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        Entry* e = find(r, index);
        if (!e)
            return 0;
        name = e->name;
    }
    int bestMetric = INT_MAX;
    uint32_t found = 0;
    for (const DefaultRoute& route : defaultRoutes()) {
        if (route.interfaceName == name && route.metric < bestMetric) {
            found = route.gateway;
            bestMetric = route.metric;
        }
    }
    return found;
}

uint32_t broadcastAddress(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    if (!e)
        return 0xFFFFFFFFu;
    reread(*e);
    return e->address | ~e->netmask;
}

bool isUp(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    if (!e)
        return false;
    reread(*e);
    return e->up;
}

MacAddress macAddress(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    return e ? e->hardwareAddress : MacAddress{};
}

QByteArray name(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    return e ? e->name : QByteArray();
}

std::vector<int> interfaceIndexes()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<int> result;
    result.reserve(r.entries.size());
    for (const auto& [index, entry] : r.entries)
        result.push_back(index);
    return result;
}

bool contains(int index)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.entries.count(index) != 0;
}

bool displayName(int index, QString& text)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = find(r, index);
    if (!e)
        return false;
    reread(*e);
    text = displayText(*e);
    return true;
}

int findByDisplayName(const QString& text)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& [index, entry] : r.entries) {
        reread(entry);
        if (displayText(entry) == text)
            return index;
    }
    return -1;
}

} // namespace NetworkInterfaces
