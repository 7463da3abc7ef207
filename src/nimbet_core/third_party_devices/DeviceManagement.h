#pragma once
// The registry of devices of another manufacturer found on the network: the details of each
// device by NodeKey, the time it was last heard from, and signals for found, changed and lost
// devices. The device family's management class derives from this and adds the device
// operations; discovery reports arrive through onDeviceDiscovered.
//
// The blocking requests to one device (login, credential check, configuration upload and
// download) are virtual: the registry itself speaks no device protocol, so its own answer is
// always "no answer". They are called from worker threads and must not touch GUI objects.
//
// Thread-safe: one lock guards the maps, and no signal is emitted while it is held, so slots
// may call back into the registry.

#include "nimbet_core/NodeKey.h"
#include "nimbet_core/third_party_devices/DeviceConfig.h"
#include "nimbet_core/third_party_devices/DeviceDetails.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace ThirdPartyDevices {

// A login for a device: these devices take the password itself, so it is kept in memory only
// for as long as the login is remembered, and never written or logged.
struct Credentials {
    QString userName;
    QString password;
    bool isEmpty() const { return userName.isEmpty() && password.isEmpty(); }
};

enum class DownloadError : int {
    NoAnswer = 1,    // the device did not answer in time (or requests were cancelled)
    Refused = 2,     // the device answered without a configuration
    NotManaged = 3,  // no manager could ask the device
};

// A downloaded configuration or why there is none.
using DownloadResult = std::variant<DeviceConfig, DownloadError>;

class DeviceManagement : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::system_clock;
    using DeviceMap = std::map<NodeKey, DeviceDetailsPtr, NodeKeyLess>;

    explicit DeviceManagement(QObject* parent = nullptr);
    ~DeviceManagement() override;

    // ---- Blocking requests to one device (any thread) ------------------------------------------
    // The granted group mask (1 Status, 2 Control, 4 Admin) of a login; nothing without an answer.
    virtual std::optional<uint32_t> login(const NodeKey& key, const QString& userName, int seconds,
                                          const QString& password);
    // The groups that stored credentials still grant; nothing without an answer.
    virtual std::optional<uint32_t> validateCredentials(const NodeKey& key, const Credentials& credentials, int seconds);
    // Whether the device took the configuration; nothing without an answer.
    virtual std::optional<bool> uploadDeviceConfig(const NodeKey& key, const Credentials& credentials,
                                                   const DeviceConfig& config, int seconds);
    virtual DownloadResult downloadDeviceConfig(const NodeKey& key, const Credentials& credentials, int seconds);
    // Ends the pending requests for one device early (they answer nothing).
    virtual void cancelRequests(const NodeKey& key);

    // The manager of a known device: this registry when it holds the key, else null.
    QPointer<DeviceManagement> management(const NodeKey& key);

    // ---- Network interfaces --------------------------------------------------------------------
    // The node controller's interface monitor reports here too (state 0 added, 1 changed,
    // 2 removed): false when no interface has that index, else the discovery follows it.
    using InterfaceExists = std::function<bool(int index)>;
    void setInterfaceExists(InterfaceExists exists);
    bool onInterfaceChanged(int state, int index, const QHostAddress& address, int prefixLength);
    // The interfaces discovery runs on, by index.
    std::map<int, QHostAddress> discoveryInterfaces() const;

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

protected:
    // The device family's discovery starts or stops listening on an interface.
    virtual void addDiscoveryInterface(int index, const QHostAddress& address);
    virtual void removeDiscoveryInterface(int index);

private:
    mutable std::mutex m_mutex;
    InterfaceExists m_interfaceExists;
    std::map<int, QHostAddress> m_interfaces;
    DeviceMap m_devices;
    std::map<NodeKey, Clock::time_point, NodeKeyLess> m_lastSeen;
};

} // namespace ThirdPartyDevices
Q_DECLARE_METATYPE(ThirdPartyDevices::DownloadResult)
