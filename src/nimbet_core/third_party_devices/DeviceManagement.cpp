#include "nimbet_core/third_party_devices/DeviceManagement.h"

#include <QtNetwork/QNetworkInterface>

namespace ThirdPartyDevices {

DeviceManagement::DeviceManagement(QObject* parent)
    : QObject(parent)
{
    // Discovery runs on its own thread; its reports reach the registry as queued calls.
    qRegisterMetaType<NodeKey>("NodeKey");
    qRegisterMetaType<DeviceDetailsPtr>("ThirdPartyDevices::DeviceDetailsPtr");
    m_interfaceExists = [](int index) { return QNetworkInterface::interfaceFromIndex(index).isValid(); };
}

DeviceManagement::~DeviceManagement() = default;

std::optional<uint32_t> DeviceManagement::login(const NodeKey&, const QString&, int, const QString&)
{
    return std::nullopt;
}

std::optional<uint32_t> DeviceManagement::validateCredentials(const NodeKey&, const Credentials&, int)
{
    return std::nullopt;
}

std::optional<bool> DeviceManagement::uploadDeviceConfig(const NodeKey&, const Credentials&, const DeviceConfig&, int)
{
    return std::nullopt;
}

DownloadResult DeviceManagement::downloadDeviceConfig(const NodeKey&, const Credentials&, int)
{
    return DownloadError::NoAnswer;
}

void DeviceManagement::cancelRequests(const NodeKey&) {}

QPointer<DeviceManagement> DeviceManagement::management(const NodeKey& key)
{
    if (key.isNull() || key.type().index() != 1)
        return nullptr;
    std::lock_guard lock(m_mutex);
    return m_devices.count(key) ? QPointer<DeviceManagement>(this) : nullptr;
}

void DeviceManagement::setInterfaceExists(InterfaceExists exists)
{
    std::lock_guard lock(m_mutex);
    m_interfaceExists = std::move(exists);
}

bool DeviceManagement::onInterfaceChanged(int state, int index, const QHostAddress& address, int)
{
    InterfaceExists exists;
    {
        std::lock_guard lock(m_mutex);
        exists = m_interfaceExists;
    }
    if (!exists || !exists(index))
        return false;
    if (state == 1 || state == 2)
        removeDiscoveryInterface(index);
    if (state == 0 || state == 1)
        addDiscoveryInterface(index, address);
    return true;
}

std::map<int, QHostAddress> DeviceManagement::discoveryInterfaces() const
{
    std::lock_guard lock(m_mutex);
    return m_interfaces;
}

void DeviceManagement::addDiscoveryInterface(int index, const QHostAddress& address)
{
    std::lock_guard lock(m_mutex);
    m_interfaces[index] = address;
}

void DeviceManagement::removeDiscoveryInterface(int index)
{
    std::lock_guard lock(m_mutex);
    m_interfaces.erase(index);
}

void DeviceManagement::markSeen(const NodeKey& key)
{
    std::lock_guard lock(m_mutex);
    m_lastSeen[key] = Clock::now();
}

void DeviceManagement::onDeviceDiscovered(const NodeKey& key, const DeviceDetailsPtr& details)
{
    if (key.isNull() || !details)
        return;
    enum { Unchanged, Changed, Found } outcome = Unchanged;
    {
        std::lock_guard lock(m_mutex);
        m_lastSeen[key] = Clock::now();
        const auto it = m_devices.find(key);
        if (it == m_devices.end()) {
            m_devices.emplace(key, details);
            outcome = Found;
        } else if (it->second->compare(*details) != 0) {
            it->second = details;
            outcome = Changed;
        }
    }
    if (outcome == Found)
        emit deviceFound(key, details);
    else if (outcome == Changed)
        emit deviceChanged(key, details);
}

void DeviceManagement::removeDevice(const NodeKey& key)
{
    if (key.isNull())
        return;
    bool removed;
    {
        std::lock_guard lock(m_mutex);
        removed = m_devices.erase(key) != 0;
    }
    if (removed)
        emit deviceLost(key);
}

std::vector<NodeKey> DeviceManagement::removeDevicesNotSeenSince(Clock::time_point cutoff)
{
    std::vector<NodeKey> lost;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            const auto seen = m_lastSeen.find(it->first);
            if (seen == m_lastSeen.end() || seen->second < cutoff) {
                lost.push_back(it->first);
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const NodeKey& key : lost)
        emit deviceLost(key);
    return lost;
}

DeviceManagement::DeviceMap DeviceManagement::devices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

DeviceDetailsPtr DeviceManagement::device(const NodeKey& key) const
{
    if (key.isNull())
        return nullptr;
    std::lock_guard lock(m_mutex);
    const auto it = m_devices.find(key);
    return it == m_devices.end() ? nullptr : it->second;
}

std::optional<DeviceManagement::Clock::time_point> DeviceManagement::lastSeen(const NodeKey& key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_lastSeen.find(key);
    if (it == m_lastSeen.end())
        return std::nullopt;
    return it->second;
}

} // namespace ThirdPartyDevices
