#include "appengine/DiscoveredKinetPowerSupplies.h"

#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/Database.h"
#include "archive/Transponders.h"
#include "nimbet_core/Thread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtNetwork/QNetworkInterface>

#include <algorithm>

QEvent::Type KinetDiscoveryEvent::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

QEvent::Type KinetDiscoveryStepComplete::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

struct DiscoveredKinetPowerSupplies::Shared {
    std::vector<KiNETAPI::Endpoint> endpoints;
    KiNETAPI::DiscoveryOptions options;
    std::atomic<bool> stop{false};
    QObject* receiver = nullptr;
};

namespace {

QString dotted(quint32 a)
{
    return QString::asprintf("%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF), int(a & 0xFF));
}

// The endpoint of the interface holding the address; a lone endpoint on a /24 when none does.
KiNETAPI::Endpoint endpointOf(quint32 localAddress)
{
    KiNETAPI::Endpoint e;
    e.localAddress = localAddress;
    e.netmask = 0xFFFFFF00u;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            bool ok = false;
            if (entry.ip().toIPv4Address(&ok) == localAddress && ok) {
                e.interfaceIndex = iface.index();
                e.netmask = entry.netmask().toIPv4Address();
            }
        }
    }
    e.discoverAddress = (localAddress & e.netmask) | ~e.netmask;
    return e;
}

} // namespace

DiscoveredKinetPowerSupplies::DiscoveredKinetPowerSupplies(KinetPowerSupplyLibrary* library, QObject* parent)
    : QAbstractTableModel(parent)
    , m_library(library)
{
}

DiscoveredKinetPowerSupplies::~DiscoveredKinetPowerSupplies()
{
    // Nothing may post to this model once it is gone.
    stopDiscovery();
    waitForThread();
}

// ---- Discovery ---------------------------------------------------------------------------------

void DiscoveredKinetPowerSupplies::startDiscovery(quint32 localAddress) { startDiscovery(std::vector<quint32>{localAddress}); }

void DiscoveredKinetPowerSupplies::startDiscovery(const std::vector<quint32>& localAddresses)
{
    std::vector<KiNETAPI::Endpoint> endpoints;
    for (quint32 a : localAddresses)
        endpoints.push_back(endpointOf(a));
    startDiscovery(endpoints);
}

void DiscoveredKinetPowerSupplies::startDiscovery(const std::vector<KiNETAPI::Endpoint>& endpoints)
{
    // A search still running is stopped, not waited out: each of its steps could hold the GUI
    // for the whole search time.
    stopDiscovery();
    waitForThread();
    // Events the old search posted before it ended belong to the old table.
    QCoreApplication::removePostedEvents(this, KinetDiscoveryEvent::type());
    QCoreApplication::removePostedEvents(this, KinetDiscoveryStepComplete::type());

    m_completedSteps = 0;
    m_stepCount = int(endpoints.size());
    m_shared = std::make_shared<Shared>();
    m_shared->endpoints = endpoints;
    m_shared->options = m_options;
    m_shared->receiver = this;

    beginResetModel();
    m_rows.clear();
    m_byAddress.clear();
    m_portColumns = 0;
    endResetModel();
    emit progress(0, 100 * m_stepCount);

    m_thread = std::make_unique<Thread>();
    m_thread->start(&DiscoveredKinetPowerSupplies::discoveryThreadMain, m_shared.get(), "Thread", 3);
}

void DiscoveredKinetPowerSupplies::discoveryThreadMain(void* data)
{
    Shared* shared = static_cast<Shared*>(data);
    for (const KiNETAPI::Endpoint& endpoint : shared->endpoints) {
        if (!shared->stop.load()) {
            KiNETAPI::discover(
                endpoint,
                [shared](KinetDiscoveryRecord& record) {
                    if (shared->receiver)
                        QCoreApplication::postEvent(shared->receiver, new KinetDiscoveryEvent(record));
                },
                shared->options);
        }
        if (shared->receiver)
            QCoreApplication::postEvent(shared->receiver, new KinetDiscoveryStepComplete());
    }
}

void DiscoveredKinetPowerSupplies::stopDiscovery()
{
    if (!m_shared)
        return;
    m_shared->stop.store(true);
    KiNETAPI::stop();
}

bool DiscoveredKinetPowerSupplies::isRunning() const { return m_thread && m_thread->isRunning(); }

void DiscoveredKinetPowerSupplies::waitForThread()
{
    if (!m_thread)
        return;
    // A stop asked for just before a step opened the client would be missed: repeat it until
    // the thread has ended.
    while (m_shared && m_shared->stop.load() && m_thread->isRunning()) {
        KiNETAPI::stop();
        sleepMilliseconds(5);
    }
    m_thread->wait();
    m_thread.reset();
}

bool DiscoveredKinetPowerSupplies::event(QEvent* e)
{
    if (e->type() == KinetDiscoveryEvent::type()) {
        const KinetDiscoveryRecord& record = static_cast<KinetDiscoveryEvent*>(e)->record;
        if (record.kind == KinetRecordKind::Progress)
            emit progress(100 * m_completedSteps + int(std::min<quint32>(record.number, 100)), 100 * m_stepCount);
        else
            addRecord(record);
        return true;
    }
    if (e->type() == KinetDiscoveryStepComplete::type()) {
        m_completedSteps = std::min(m_completedSteps + 1, m_stepCount);
        emit progress(100 * m_completedSteps, 100 * m_stepCount);
        return true;
    }
    return QAbstractTableModel::event(e);
}

// ---- Records -----------------------------------------------------------------------------------

bool DiscoveredKinetPowerSupplies::addressInProject(quint32 address) const
{
    if (m_addressTest)
        return m_addressTest(address);
    try {
        return Archive::databaseExists(0) && UsageTracker::isPowerSupplyAddressUsed(address);
    } catch (const std::exception&) {
        return false;
    }
}

int DiscoveredKinetPowerSupplies::rowOfAddress(quint32 address) const
{
    const auto it = m_byAddress.find(address);
    return it == m_byAddress.end() ? -1 : it->second;
}

void DiscoveredKinetPowerSupplies::addRecord(const KinetDiscoveryRecord& record)
{
    quint32 largest = 0;
    switch (record.kind) {
    case KinetRecordKind::Supply: {
        DiscoveredKinetPowerSupply row;
        row.address = record.address;
        std::copy(record.hardwareAddress.bytes.begin(), record.hardwareAddress.bytes.end(), row.mac.begin());
        row.serial = record.wideValue;
        row.protocolVersion = quint8(record.number & 0xFF);
        row.name = QString::fromUtf8(record.name);
        static const QRegularExpression pattern(QStringLiteral("M:(.+)\\sD:(.+)\\s#:((?:.(?!R:))*)(?:\\sR:(.+))?"));
        const QRegularExpressionMatch m = pattern.match(QString::fromUtf8(record.description));
        if (m.hasMatch()) {
            row.manufacturer = m.captured(1);
            row.device = m.captured(2);
            row.number = m.captured(3);
            row.revision = m.captured(4);
        }
        row.inProject = addressInProject(row.address);
        if (m_library) {
            const QModelIndex type = m_library->indexOfSerial(quint16((row.serial >> 16) & 0xFFFF));
            if (type.isValid()) {
                row.typeName = type.data(KinetPowerSupplyLibrary::NameRole).toString();
                row.chromasic = type.data(KinetPowerSupplyLibrary::ChromasicRole).toBool();
                const quint32 count = std::min(type.data(KinetPowerSupplyLibrary::PortCountRole).toUInt(), MaxPort);
                for (quint32 p = 1; p <= count; ++p)
                    row.ports[p] = 0;
                largest = count;
            }
        }
        const int n = int(m_rows.size());
        beginInsertRows(QModelIndex(), n, n);
        m_rows.push_back(std::move(row));
        m_byAddress.emplace(record.address, n);
        endInsertRows();
        break;
    }
    case KinetRecordKind::PortList: {
        const int row = rowOfAddress(record.address);
        if (row < 0)
            return;
        for (const auto& [port, value] : record.ports) {
            Q_UNUSED(value);
            if (port < 1 || port > MaxPort)
                continue;
            m_rows[size_t(row)].ports[port] = 0;
            largest = std::max<quint32>(largest, port);
        }
        if (m_portColumns > 0 && largest > 0)
            emit dataChanged(index(row, FixedColumns), index(row, FixedColumns - 1 + int(std::min(largest, m_portColumns))));
        break;
    }
    case KinetRecordKind::PortEntry32:
    case KinetRecordKind::PortCount:
    case KinetRecordKind::PortEntry64:
    case KinetRecordKind::PortEntry48: {
        const int row = rowOfAddress(record.address);
        if (row < 0)
            return;
        const bool wide = record.kind == KinetRecordKind::PortEntry64 || record.kind == KinetRecordKind::PortEntry48;
        const quint32 port = wide ? (record.number & 0xFFFF) : record.number;
        const quint32 amount = record.kind == KinetRecordKind::PortCount ? record.value : 1;
        countOnPort(row, port, amount, largest);
        break;
    }
    default:
        return;
    }
    growPortColumns(largest);
}

void DiscoveredKinetPowerSupplies::countOnPort(int row, quint32 port, quint32 amount, quint32& largest)
{
    // Port numbers come from the network: beyond the bound they name no column and are dropped.
    if (port < 1 || port > MaxPort)
        return;
    quint32& count = m_rows[size_t(row)].ports[port];
    count += amount;
    largest = port;
    if (port <= m_portColumns)
        emit dataChanged(index(row, FixedColumns - 1 + int(port)), index(row, FixedColumns - 1 + int(port)));
}

void DiscoveredKinetPowerSupplies::growPortColumns(quint32 largest)
{
    if (largest <= m_portColumns)
        return;
    beginInsertColumns(QModelIndex(), FixedColumns + int(m_portColumns), FixedColumns - 1 + int(largest));
    m_portColumns = largest;
    endInsertColumns();
}

void DiscoveredKinetPowerSupplies::onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal&)
{
    RowSet changed(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const bool now = addressInProject(m_rows[row].address);
        if (now != m_rows[row].inProject) {
            m_rows[row].inProject = now;
            changed.set(row);
        }
    }
    emitBatchedDataChanged(this, changed);
}

void DiscoveredKinetPowerSupplies::clearInProjectFlags()
{
    RowSet changed(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (std::exchange(m_rows[row].inProject, false))
            changed.set(row);
    emitBatchedDataChanged(this, changed);
}

// ---- Model -------------------------------------------------------------------------------------

int DiscoveredKinetPowerSupplies::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiscoveredKinetPowerSupplies::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FixedColumns + int(m_portColumns);
}

QVariant DiscoveredKinetPowerSupplies::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    switch (section) {
    case 0:
        return tr("Type");
    case 1:
        return tr("Name");
    case 2:
        return tr("IP Address");
    case 3:
        return tr("MAC Address");
    default:
        return tr("Port %1").arg(section - FixedColumns + 1);
    }
}

Qt::ItemFlags DiscoveredKinetPowerSupplies::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::NoItemFlags;
    const DiscoveredKinetPowerSupply& s = m_rows[size_t(index.row())];
    if (s.inProject || s.ports.empty())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant DiscoveredKinetPowerSupplies::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()) || index.column() < 0
        || index.column() >= columnCount())
        return {};
    const DiscoveredKinetPowerSupply& s = m_rows[size_t(index.row())];
    const int column = index.column();
    const quint32 port = column >= FixedColumns ? quint32(column - FixedColumns + 1) : 0;
    const auto portCount = [&]() -> QVariant {
        const auto it = s.ports.find(port);
        return it == s.ports.end() ? QVariant() : QVariant(it->second);
    };
    const QString type = s.typeName.isEmpty() ? s.device : s.typeName;
    quint64 mac = 0;
    for (quint8 b : s.mac)
        mac = (mac << 8) | b;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return type;
        case 1:
            return s.name;
        case 2:
            return dotted(s.address);
        case 3:
            return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4],
                                     s.mac[5]);
        default:
            return portCount();
        }
    case Qt::BackgroundRole:
        if (port != 0 && !s.ports.count(port))
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Base);
        return {};
    case Qt::ForegroundRole:
        return QGuiApplication::palette().color((s.inProject || s.ports.empty()) ? QPalette::Disabled : QPalette::Active,
                                                QPalette::Text);
    case TypeRole:
        return type;
    case HighestPortRole:
        return s.ports.empty() ? QVariant(0) : QVariant(s.ports.rbegin()->first);
    case ProtocolVersionRole:
        return int(s.protocolVersion);
    case ChromasicRole:
        return s.chromasic;
    case AddressRole:
        return s.address;
    case SortRole:
        switch (column) {
        case 0:
            return type;
        case 1:
            return s.name;
        case 2:
            return s.address;
        case 3:
            return mac;
        default:
            return portCount();
        }
    default:
        return {};
    }
}
