#include "output/RdmDeviceDiscovery.h"

namespace {

class QtDiscoveryTimer : public Rdm::DiscoveryTimer {
public:
    QtDiscoveryTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

RdmDeviceDiscovery::RdmDeviceDiscovery(QObject* parent)
    : RdmDeviceDiscovery(std::make_unique<QtDiscoveryTimer>(), parent)
{
}

RdmDeviceDiscovery::RdmDeviceDiscovery(std::unique_ptr<Rdm::DiscoveryTimer> timer, QObject* parent)
    : QObject(parent)
    , m_timer(std::move(timer))
{
    qRegisterMetaType<RdmDeviceDiscovery::Status>();
    Rdm::registerRdmMetaTypes();
    m_timer->setTimeout([this] { stopDiscovery(); });
}

RdmDeviceDiscovery::~RdmDeviceDiscovery()
{
    m_timer->setTimeout({});
}

void RdmDeviceDiscovery::setInterface(const std::shared_ptr<RdmUniverseCommsInterface>& interface)
{
    if (interface == m_interface)
        return;
    stopDiscovery();
    if (m_interface)
        disconnect(m_interface.get(), nullptr, this, nullptr);
    m_interface = interface;
    if (m_interface) {
        connect(m_interface.get(), &RdmUniverseCommsInterface::nodeChanged, this, &RdmDeviceDiscovery::updateStatus);
        connect(m_interface.get(), &RdmUniverseCommsInterface::deviceDiscovered, this, &RdmDeviceDiscovery::onDevice);
    }
    updateStatus();
}

RdmDeviceDiscovery::Status RdmDeviceDiscovery::computeStatus() const
{
    if (!m_interface || m_interface->nodeKey().isNull())
        return NoController;
    const Rdm::NodeRdmState state = m_interface->nodeState();
    if (!state.reachable)
        return Offline;
    if (!state.onLocalNetwork || !state.firmwareCompatible || !state.networkCompatible)
        return Unavailable;
    if (!state.authenticated)
        return NotAuthenticated;
    return m_status == Discovering ? Discovering : Ready;
}

void RdmDeviceDiscovery::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (status != Finished)
        emit statusChanged(status);
}

void RdmDeviceDiscovery::updateStatus()
{
    setStatus(computeStatus());
    if (m_status != Discovering)
        m_timer->stop(); // a run whose node became unusable does not time out later
}

void RdmDeviceDiscovery::startDiscovery()
{
    if (m_status != Ready || !m_interface->startDiscovery())
        return;
    setStatus(Discovering);
    emit discoveryProgress(0);
    m_timer->start(m_interface->universeKey().type() == Rdm::UniverseKey::ArtNet ? ArtNetTimeoutMs : TimeoutMs);
}

void RdmDeviceDiscovery::stopDiscovery()
{
    if (m_status != Discovering)
        return;
    m_interface->stopDiscovery();
    finish();
    emit discoveryProgress(100);
}

void RdmDeviceDiscovery::finish()
{
    m_timer->stop();
    setStatus(Finished);
    updateStatus();
}

void RdmDeviceDiscovery::onDevice(const Rdm::DeviceInfo& info)
{
    if (m_status != Discovering)
        return;
    if (info.id.manufacturer != 0xFFFF)
        emit deviceDiscovered(info);
    const uint64_t position = (uint64_t(info.id.manufacturer) << 32) + info.id.device;
    const int percent = int(position * 100 / 0xFFFFFFFFFFFFull);
    if (percent >= 100)
        finish();
    else
        m_timer->start(m_interface->universeKey().type() == Rdm::UniverseKey::ArtNet ? ArtNetTimeoutMs : TimeoutMs);
    emit discoveryProgress(percent);
}

QString RdmDeviceDiscovery::statusMessage(Status status) const
{
    if (!m_interface)
        return {};
    const Rdm::NodeRdmState state = m_interface->nodeState();
    switch (status) {
    case NoController: return tr("No controller is associated with this output.");
    case Offline: return tr("%1 is offline.").arg(state.displayName);
    case Unavailable:
        if (!state.onLocalNetwork)
            return tr("%1 is not on the local network.").arg(state.displayName);
        if (!state.firmwareCompatible)
            return tr("%1 is running a different firmware version.").arg(state.displayName);
        if (!state.networkCompatible)
            return tr("%1 is on the wrong network.").arg(state.displayName);
        return tr("RDM discovery is unavailable on this controller.");
    default: return {};
    }
}
