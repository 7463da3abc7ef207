#include "appengine/nodes/NodeWatcher.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

namespace {

constexpr int AdminGroup = 4;

// The node status's word before the user list holds the groups granted to a guest.
int guestGroupsOf(const NodeStatusBlock& status) { return int(status.statusWord3); }

int64_t floorDiv(int64_t value, int64_t divisor)
{
    int64_t q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --q;
    return q;
}

} // namespace

NodeWatcher::NodeWatcher(NodeController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
    reset();
    if (!controller)
        return;
    connect(controller, &NodeController::nodeFound, this, &NodeWatcher::onNodeSignal);
    connect(controller, &NodeController::nodeConnected, this, &NodeWatcher::onNodeSignal);
    connect(controller, &NodeController::nodeLost, this, &NodeWatcher::onNodeSignal);
    connect(controller, &NodeController::nodeConfigChanged, this, &NodeWatcher::onNodeSignal);
    connect(controller, &NodeController::nodeAuthenticated, this, &NodeWatcher::onAuthenticationSignal);
    connect(controller, &NodeController::nodeUnauthenticated, this, &NodeWatcher::onAuthenticationSignal);
}

void NodeWatcher::setNodeKey(const NodeKey& key)
{
    if (NodeKey::compare(key, m_key) == 0)
        return;
    m_key = key;
    refresh();
    onNodeKeyChanged();
    emit nodeKeyChanged(key);
    emit nodeChanged();
}

void NodeWatcher::onNodeSignal(const NodeKey& key)
{
    if (NodeKey::compare(key, m_key) != 0)
        return;
    refresh();
    emit nodeChanged();
}

void NodeWatcher::onAuthenticationSignal(const NodeKey& key)
{
    if (NodeKey::compare(key, m_key) != 0)
        return;
    emit nodeChanged();
}

void NodeWatcher::reset()
{
    m_configuration = NodeStatusBlock();
    m_users.clear();
    m_guestGroups = 0;
    m_network = NetworkSettings();
    m_network.logLevel = 2;
    m_network.httpPort = 80;
    m_network.httpsPort = 443;
}

void NodeWatcher::refresh()
{
    const NodeState s = nodeState();
    if (!s.hasReachableAddress() && s.cloudDeviceId.isNull()) {
        reset();
    } else {
        m_configuration = s.status;
        m_users.clear();
        for (const auto& [name, groups] : s.status.users)
            m_users[name] = groups;
        m_guestGroups = guestGroupsOf(s.status);

        NetworkSettings n;
        n.flags = WorkstationSettingsBit | (s.status.settingsFlags & BaseSettingsMask);
        bool ok = false;
        const uint32_t address = s.address.ip().toIPv4Address(&ok);
        n.address = ok ? address : 0;
        const uint32_t mask = s.address.netmask().toIPv4Address(&ok);
        n.netmask = ok ? mask : 0;
        n.gateway = s.status.gateway;
        if (s.hasReachableAddress() && !(s.flags & NodeState::MismatchBits)) {
            n.flags |= s.status.settingsFlags & ReachableSettingsMask;
            n.logLevel = s.status.logLevel;
            n.syslogServer = s.status.syslogServer;
            n.sntpServer = s.status.sntpServer;
            n.timeRefreshSeconds = s.status.timeRefreshSeconds;
            n.httpPort = s.webPort;
            n.httpsPort = s.secureWebPort;
            n.dns1 = s.status.dns1;
            n.dns2 = s.status.dns2;
            n.authTimeoutSeconds = s.status.authTimeoutSeconds;
        }
        m_network = n;
    }
    m_firmwareCompatible = !(s.flags & NodeState::FirmwareMismatch);
    m_networkCompatible = !(s.flags & NodeState::NetworkMismatch);
}

// ---- Questions ---------------------------------------------------------------------------------

NodeState NodeWatcher::nodeState() const { return m_controller ? m_controller->getNodeState(m_key) : NodeState(); }

bool NodeWatcher::isOnline() const
{
    const NodeState s = nodeState();
    return s.hasReachableAddress() || (!s.cloudDeviceId.isNull() && (s.cloudFlag != 0 || s.remoteSiteState == 3));
}

bool NodeWatcher::hasAddress() const { return nodeState().hasReachableAddress(); }

bool NodeWatcher::isConnected() const { return m_controller && m_controller->isSessionReady(m_key); }

bool NodeWatcher::isSecurityInitialised() const
{
    const NodeState s = nodeState();
    if (s.flags & NodeState::SecurityUninitialised)
        return false;
    return s.hasReachableAddress() || !s.cloudDeviceId.isNull();
}

bool NodeWatcher::isAuthenticated() const { return m_controller && m_controller->isAuthenticated(m_key); }

bool NodeWatcher::isTransferring() const { return nodeState().isTransferRunning(); }

uint8_t NodeWatcher::variant() const
{
    const NodeState s = nodeState();
    if (!s.hasReachableAddress() && s.cloudDeviceId.isNull())
        return 0;
    return s.modelVariant;
}

QString NodeWatcher::typeName() const { return m_key.getTypeName(0, variant()); }

QString NodeWatcher::displayName() const
{
    // "<type name> (<serial>)", the type named in the variant the node reports.
    return QStringLiteral("%1 (%2)").arg(typeName(), m_key.text());
}

bool NodeWatcher::userExists(const QString& name) const { return m_controller && m_controller->userExists(m_key, name); }

bool NodeWatcher::isLoggedInUser(const QString& name) const
{
    return m_controller && m_controller->isLoggedInUser(m_key, name);
}

int NodeWatcher::adminCount() const
{
    int n = 0;
    for (const auto& [name, groups] : m_users)
        n += (groups & AdminGroup) ? 1 : 0;
    return n;
}

int NodeWatcher::userGroups(const QString& name) const
{
    const auto found = m_users.find(name);
    return found == m_users.end() ? 0 : found->second;
}

bool NodeWatcher::isAdmin(const QString& name) const { return userGroups(name) & AdminGroup; }

// ---- Requests ----------------------------------------------------------------------------------

bool NodeWatcher::initialiseSecurity(const QString& userName, const QString& password)
{
    if (isSecurityInitialised() || !m_controller)
        return false;
    return m_controller->initialiseSecurity(m_key, userName, password) == 0;
}

int NodeWatcher::addUser(const QString& name, int groups, const QString& password)
{
    return m_controller ? m_controller->addUser(m_key, name, uint32_t(groups), password) : 1;
}

int NodeWatcher::deleteUser(const QString& name) { return m_controller ? m_controller->deleteUser(m_key, name) : 1; }

int NodeWatcher::modifyUser(const QString& name, const std::optional<QString>& newName, const std::optional<int>& groups,
                            const std::optional<QString>& password)
{
    if (!m_controller)
        return 1;
    std::optional<uint32_t> g;
    if (groups)
        g = uint32_t(*groups);
    return m_controller->modifyUser(m_key, name, newName, g, password);
}

int NodeWatcher::setGuestGroups(int groups) { return m_controller ? m_controller->setGuestGroups(m_key, uint32_t(groups)) : 1; }

bool NodeWatcher::setClock(const QDateTime& time) { return m_controller && m_controller->setClock(m_key, time); }

bool NodeWatcher::syncClock() { return setClock(toControllerLocal(workstationNow())); }

// ---- Network settings --------------------------------------------------------------------------

void NodeWatcher::editNetworkSettings()
{
    m_pending = m_network;
    m_editing = true;
}

bool NodeWatcher::hasNetworkChanges() const { return m_editing && !(m_pending == m_network); }

bool NodeWatcher::applyNetworkSettings()
{
    if (!hasNetworkChanges())
        return true;
    if (!m_controller || m_controller->setNetworkConfiguration(m_key, m_pending) != 0)
        return false;
    m_network = m_pending;
    m_editing = false;
    emit nodeChanged();
    return true;
}

// ---- Clock -------------------------------------------------------------------------------------

QDateTime NodeWatcher::workstationNow() const
{
    return m_workstationClock ? m_workstationClock().toUTC() : QDateTime::currentDateTimeUtc();
}

QDateTime NodeWatcher::controllerTime() const
{
    const NodeState s = nodeState();
    const int64_t now = m_controller ? m_controller->now() : 0;
    const int64_t seconds = s.status.clock + floorDiv(now - s.statusTime, 1000);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

QDateTime NodeWatcher::toControllerLocal(const QDateTime& time) const
{
    const int offset = nodeState().status.utcOffsetMinutes;
    return time.toUTC().addSecs(int64_t(offset) * 60);
}

QDateTime NodeWatcher::controllerLocalTime() const { return toControllerLocal(controllerTime()); }

bool NodeWatcher::isClockInSync(qint64 maxDifferenceSeconds) const
{
    const qint64 difference = controllerTime().secsTo(workstationNow());
    return std::abs(difference) <= maxDifferenceSeconds;
}

QString NodeWatcher::zoneText(int offsetMinutes)
{
    const double h = offsetMinutes / 60.0;
    if (h == 0)
        return QStringLiteral("GMT");
    const QString number = QString::number(h, 'g', 6);
    return h > 0 ? QStringLiteral("GMT+") + number : QStringLiteral("GMT") + number;
}

QString NodeWatcher::formatClock(const QDateTime& time, int offsetMinutes)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    // The shifted value is shown as a wall-clock reading, whatever the workstation's own zone.
    const QDateTime wall(time.date(), time.time(), QTimeZone::utc());
    return locale.toString(wall.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(wall.time(), timeFormat)
        + QStringLiteral(" (") + zoneText(offsetMinutes) + QLatin1Char(')');
}

QString NodeWatcher::clockText() const
{
    return formatClock(controllerLocalTime(), nodeState().status.utcOffsetMinutes);
}

QString NodeWatcher::workstationClockText() const
{
    return formatClock(toControllerLocal(workstationNow()), nodeState().status.utcOffsetMinutes);
}
