#include "common/comms/NetworkInterfaceMonitor.h"

#include <QtNetwork/QNetworkInterface>

#include <set>

NetworkInterfaceMonitor::NetworkInterfaceMonitor(InterfaceLister lister)
    : m_lister(std::move(lister))
{
}

void NetworkInterfaceMonitor::start(Callback callback)
{
    m_callback = std::move(callback);
    poll();
}

void NetworkInterfaceMonitor::stop()
{
    m_callback = nullptr;
    m_known.clear();
    m_subnets.clear();
}

void NetworkInterfaceMonitor::poll()
{
    if (!m_callback || !m_lister)
        return;
    std::set<int> gone;
    for (const auto& [index, known] : m_known)
        gone.insert(index);

    for (const InterfaceInfo& info : m_lister()) {
        if (!info.upAndMulticast)
            continue;
        const auto known = m_known.find(info.index);
        for (const AddressEntry& entry : info.entries) {
            bool isIpv4 = false;
            const uint32_t address = entry.address.toIPv4Address(&isIpv4);
            if (!isIpv4 || entry.address.isLoopback())
                continue;
            if (known != m_known.end()) {
                if (entry.address == known->second.address && entry.prefixLength == known->second.prefixLength)
                    gone.erase(info.index);
                continue;
            }
            if (entry.prefixLength < 0 || entry.prefixLength > 32)
                continue;
            const uint32_t mask = entry.prefixLength == 0 ? 0 : ~uint32_t(0) << (32 - entry.prefixLength);
            const Subnet subnet{address & mask, entry.prefixLength};
            bool taken = false;
            for (const auto& [other, s] : m_subnets)
                taken = taken || s == subnet;
            if (taken)
                continue;
            if (m_callback(Added, info.index, entry.address, entry.prefixLength)) {
                m_known[info.index] = {entry.address, entry.prefixLength};
                m_subnets[info.index] = subnet;
            }
            if (!m_callback) // the callback stopped the monitor
                return;
            break;
        }
    }

    for (int index : gone) {
        const Known known = m_known[index];
        m_known.erase(index);
        m_subnets.erase(index);
        if (m_callback)
            m_callback(Removed, index, known.address, known.prefixLength);
    }
}

QList<NetworkInterfaceMonitor::InterfaceInfo> NetworkInterfaceMonitor::systemInterfaces()
{
    QList<InterfaceInfo> list;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        InterfaceInfo info;
        info.index = i.index();
        const auto flags = i.flags();
        info.upAndMulticast = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::CanMulticast);
        for (const QNetworkAddressEntry& e : i.addressEntries())
            info.entries.append({e.ip(), e.prefixLength()});
        list.append(info);
    }
    return list;
}
