#pragma once
// One RDM discovery run over a universe's comms interface: its status, its progress through
// the 48-bit UID space and its time-out, which counts from the start or the last device.

#include "output/RdmUniverseCommsInterface.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

namespace Rdm {

// The single-shot time-out of a run; a QTimer by default, a manual one in tests.
class DiscoveryTimer {
public:
    virtual ~DiscoveryTimer() = default;
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void setTimeout(std::function<void()> onTimeout) { m_onTimeout = std::move(onTimeout); }

protected:
    void fire()
    {
        if (m_onTimeout)
            m_onTimeout();
    }

private:
    std::function<void()> m_onTimeout;
};

} // namespace Rdm

class RdmDeviceDiscovery : public QObject {
    Q_OBJECT
public:
    enum Status { NoController = 0, Offline, Unavailable, NotAuthenticated, Ready, Discovering, Finished };
    Q_ENUM(Status)

    static constexpr int TimeoutMs = 5000;
    static constexpr int ArtNetTimeoutMs = 20000;

    explicit RdmDeviceDiscovery(QObject* parent = nullptr);
    RdmDeviceDiscovery(std::unique_ptr<Rdm::DiscoveryTimer> timer, QObject* parent = nullptr);
    ~RdmDeviceDiscovery() override;

    void setInterface(const std::shared_ptr<RdmUniverseCommsInterface>& interface);
    const std::shared_ptr<RdmUniverseCommsInterface>& interface() const { return m_interface; }
    Status status() const { return m_status; }
    void updateStatus();
    void startDiscovery();
    void stopDiscovery();
    QString statusMessage(Status status) const;

signals:
    void statusChanged(RdmDeviceDiscovery::Status status);
    void discoveryProgress(int percent);
    void deviceDiscovered(const Rdm::DeviceInfo& info);

private:
    Status computeStatus() const;
    void setStatus(Status status);
    void onDevice(const Rdm::DeviceInfo& info);
    void finish();

    std::shared_ptr<RdmUniverseCommsInterface> m_interface;
    Status m_status = NoController;
    std::unique_ptr<Rdm::DiscoveryTimer> m_timer;
};

Q_DECLARE_METATYPE(RdmDeviceDiscovery::Status)
