#pragma once
// The registry of devices of another manufacturer found on the network: the details of each
// device by NodeKey, the time it was last heard from, and signals for found, changed and lost
// devices. The device family's management class derives from this and adds the device
// operations; discovery reports arrive through onDeviceDiscovered.
//
// Thread-safe: one lock guards both maps, and no signal is emitted while it is held, so slots
// may call back into the registry.

#include "nimbet_core/NodeKey.h"
#include "nimbet_core/third_party_devices/DeviceDetails.h"

#include <QtCore/QObject>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace ThirdPartyDevices {

class DeviceManagement : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::system_clock;
    using DeviceMap = std::map<NodeKey, DeviceDetailsPtr, NodeKeyLess>;

    explicit DeviceManagement(QObject* parent = nullptr);

    // Records that the device was heard from now (also for a device not in the registry).
    void markSeen(const NodeKey& key);
    // Removes the device and emits deviceLost; nothing for a null or unknown key. The last-seen
    // time stays.
    void removeDevice(const NodeKey& key);
    // Removes every device last heard from before `cutoff` (or never), emitting deviceLost for
    // each; returns their keys.
    std::vector<NodeKey> removeDevicesNotSeenSince(Clock::time_point cutoff);

    DeviceMap devices() const;
    DeviceDetailsPtr device(const NodeKey& key) const;
    std::optional<Clock::time_point> lastSeen(const NodeKey& key) const;

    // Connected to the discovery's report. Nothing for a null key or null details.
    void onDeviceDiscovered(const NodeKey& key, const DeviceDetailsPtr& details);

signals:
    void deviceFound(const NodeKey& key, const DeviceDetailsPtr& details);
    void deviceChanged(const NodeKey& key, const DeviceDetailsPtr& details);
    void deviceLost(const NodeKey& key);

private:
    mutable std::mutex m_mutex;
    DeviceMap m_devices;
    std::map<NodeKey, Clock::time_point, NodeKeyLess> m_lastSeen;
};

} // namespace ThirdPartyDevices
