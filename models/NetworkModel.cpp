#include "models/NetworkModel.h"

#include "appengine/upload/ProjectUploadState.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayChange.h"
#include "archive/Database.h"
#include "common/comms/NodeController.h"
#include "model/RemoteDevice.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "third_party_devices/ThirdPartyDevice.h"
#include "util/names/DeviceTexts.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <algorithm>
#include <map>

namespace {

constexpr quint32 NoId = NetworkModel::NoId;
constexpr quint32 ControllerArray = 19;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint32 ThirdPartyDeviceArray = 58;
// The WNF touch panel controller, which shows a second model when its configuration says so.
constexpr quint8 WnfModel = 3;
constexpr quint32 SecondModelFlag = 1u << 17;
constexpr quint8 SecondModel = 108;

bool isEightBit(const NodeKey& key) { return key.type().index() == 0; }
bool isSixteenBit(const NodeKey& key) { return key.type().index() == 1; }
quint8 modelOf(const NodeKey& key) { return isEightBit(key) ? std::get<0>(key.type()) : quint8(255); }
bool isControllerKey(const NodeKey& key) { return isEightBit(key) && isControllerModel(modelOf(key)); }
bool isRemoteDeviceKey(const NodeKey& key) { return isEightBit(key) && isRemoteDeviceModel(modelOf(key)); }

NodeKey nullKey() { return NodeKey(); }

QString ipText(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

quint32 ipv4Number(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? v4 : 0;
}

// A change of one array, per object id in ascending order: (id, before, after).
template <class T>
struct IdChange {
    quint32 id;
    Archive::ConstObjectPtr<T> before;
    Archive::ConstObjectPtr<T> after;
};
template <class T>
std::vector<IdChange<T>> changesOf(const Archive::ArrayChangeSignal& signal)
{
    const auto change = Archive::ArrayChange<T>::fromSignal(signal);
    std::vector<IdChange<T>> out;
    for (const auto& c : change.created)
        out.push_back({c.id, {}, c.object});
    for (const auto& c : change.deleted)
        out.push_back({c.id, c.object, {}});
    for (const auto& c : change.changed)
        out.push_back({c.id, c.previous, c.current});
    std::sort(out.begin(), out.end(), [](const IdChange<T>& a, const IdChange<T>& b) { return a.id < b.id; });
    return out;
}

} // namespace

// ---- Cells ---------------------------------------------------------------------------------

QVariant NetworkModel::NetworkModelItem::data(int role) const
{
    const NetworkEntry* e = m_entry;
    if (e == nullptr)
        return {};
    const int col = column();
    const bool bound = e->isBound();
    const bool project = e->hasProjectObject();

    const auto display = [&]() -> QVariant {
        switch (col) {
        case NumberColumn:
            if (project)
                return QVariant::fromValue<uint>(e->number);
            if (!isRemoteDeviceKey(e->boundKey))
                return {};
            if (e->testMode)
                return QStandardItemModel::tr("Test Mode");
            if (e->number != 0)
                return QVariant::fromValue<uint>(e->number);
            return QStandardItemModel::tr("Manual");
        case NameColumn:
            if (e->controllerId != NoId)
                return controllerDisplayName(e->controllerId, false, 6);
            if (e->remoteDeviceId != NoId)
                return remoteDeviceDisplayName(e->remoteDeviceId, 0, false, false);
            if (e->thirdPartyDeviceId != NoId)
                return thirdPartyDeviceDisplayName(e->thirdPartyDeviceId, false, false);
            if (e->thirdPartyInfo)
                return e->thirdPartyInfo->name;
            return {};
        case ManufacturerColumn:
            if (bound)
                return e->boundKey.getManufacturerName();
            if (project)
                return e->projectKey.getManufacturerName();
            return {};
        case TypeColumn:
            if (bound) {
                QString text = e->boundKey.getTypeName(0, e->hardwareVariant);
                if (isEightBit(e->boundKey) && modelOf(e->boundKey) == WnfModel && (e->configurationFlags & SecondModelFlag))
                    text += QLatin1Char('+') + productModelName(SecondModel, e->hardwareVariant, false);
                return text;
            }
            if (project)
                return e->projectKey.getTypeName(0, e->hardwareVariant);
            return productModelName(0, 0, false);
        case SerialColumn:
            if (bound)
                return e->boundKey.text();
            if (project)
                return e->projectKey.text();
            return {};
        case AddressColumn:
            if (!bound)
                return {};
            return ipText(e->address.ip());
        case FirmwareColumn:
            if (!bound || (e->firmware.major() == 0 && e->firmware.minor() == 0 && e->firmware.patch() == 0))
                return {};
            return e->firmware.toString(false);
        case ProjectNameColumn:
            if (!bound || (e->stateFlags & 3) != 0)
                return {};
            return e->projectName;
        case CapacityColumn: {
            NodeKey::TypeVariant type;
            if (e->controllerId != NoId)
                type = e->projectKey.type();
            else if (!bound || (e->stateFlags & 3) != 0)
                type = NodeKey::TypeVariant(std::in_place_index<0>, quint8(255));
            else
                type = e->boundKey.type();
            if (type.index() != 0)
                return {};
            const quint8 model = std::get<0>(type);
            if (!isControllerModel(model) || isTouchStationModel(model) || e->capacity == 0)
                return {};
            if (e->capacity == -1)
                return QStandardItemModel::tr("Any");
            return e->capacity;
        }
        case UsedColumn:
            if (e->controllerId != NoId && !isTouchStationModel(modelOf(e->projectKey)))
                return QVariant::fromValue<uint>(e->usedChannels);
            return {};
        default:
            return {};
        }
    };
    const auto typeValue = [&]() -> QVariant {
        if (bound)
            return QVariant::fromValue(e->boundKey.type());
        if (project)
            return QVariant::fromValue(e->projectKey.type());
        return QVariant::fromValue(NodeKey::TypeVariant(std::in_place_index<0>, quint8(0)));
    };
    const auto remoteSite = [&]() -> uint {
        return (e->remoteSiteText.isNull() ? 0u : 1u) | ((e->remoteSiteOnline || e->remoteSiteConnected) ? 2u : 0u);
    };

    switch (role) {
    case Qt::DisplayRole:
        return display();
    case Qt::ForegroundRole:
        if (e->stateFlags & 1)
            return QGuiApplication::palette().color(QPalette::BrightText);
        if (e->stateFlags & 2)
            return QColor(Qt::red);
        if (e->otherReplication)
            return QGuiApplication::palette().color(QPalette::LinkVisited);
        return {};
    case ControllerIdRole:
        return e->controllerId == NoId ? QVariant() : QVariant::fromValue<uint>(e->controllerId);
    case RemoteDeviceIdRole:
        return e->remoteDeviceId == NoId ? QVariant() : QVariant::fromValue<uint>(e->remoteDeviceId);
    case ThirdPartyDeviceIdRole:
        return e->thirdPartyDeviceId == NoId ? QVariant() : QVariant::fromValue<uint>(e->thirdPartyDeviceId);
    case TypeRole:
        return typeValue();
    case SerialRole:
        if (bound)
            return e->boundKey.text();
        if (project)
            return e->projectKey.text();
        return {};
    case NodeKeyRole:
        return bound ? QVariant::fromValue(e->boundKey) : QVariant();
    case FirmwareCompatibleRole:
        return bound ? QVariant((e->stateFlags & 2) == 0) : QVariant();
    case NeedsSecuritySetupRole:
        return e->needsSecuritySetup;
    case AuthenticatedRole:
        return e->authenticated;
    case UnsecuredRole:
        return e->unsecured;
    case RemoteSiteRole:
        return remoteSite();
    case SortRole:
        switch (col) {
        case NumberColumn:
            if (e->controllerId != NoId || e->remoteDeviceId != NoId)
                return QVariant::fromValue<uint>(e->number);
            if (isEightBit(e->boundKey) && bound) {
                const quint8 model = modelOf(e->boundKey);
                if (isControllerModel(model))
                    return QVariant::fromValue<uint>(0x10000u);
                if (isRemoteDeviceModel(model))
                    return QVariant::fromValue<uint>(e->number != 0 ? (e->number | 0x10000u) : 0xFFFF0000u);
            }
            return display();
        case TypeColumn:
            return typeValue();
        case StatusColumn:
            return QVariant::fromValue<uint>((e->authenticated ? 0u : 1u) + 2u * remoteSite());
        case AddressColumn:
            if (bound)
                return QVariant::fromValue<uint>(ipv4Number(e->address.ip()));
            return display();
        default:
            return display();
        }
    case TestModeRole:
        return e->testMode;
    case OverridesNotAppliedRole:
        return e->overridesNotApplied;
    default:
        return {};
    }
}

// ---- Model ---------------------------------------------------------------------------------

NetworkModel::NetworkModel(NodeController* nodes, QObject* parent)
    : QStandardItemModel(parent)
    , m_nodes(nodes)
{
    setColumnCount(ColumnCount);
    rebuild(false);
    if (nodes) {
        connect(nodes, &NodeController::nodeFound, this, &NetworkModel::onNodeFound);
        connect(nodes, &NodeController::nodeLost, this, &NetworkModel::onNodeLost);
        connect(nodes, &NodeController::nodeConfigChanged, this, &NetworkModel::onNodeConfigChanged);
        connect(nodes, &NodeController::nodeAuthenticated, this, &NetworkModel::onNodeAuthenticated);
        connect(nodes, &NodeController::nodeUnauthenticated, this, &NetworkModel::onNodeUnauthenticated);
    }
}

NetworkModel::~NetworkModel()
{
    // The cells go with the model; they must not reach entries being destroyed meanwhile.
    for (const EntryPtr& e : m_entries)
        for (NetworkModelItem* cell : e->cells)
            cell->detach();
    QObject::disconnect(m_patchConnection);
}

QVariant NetworkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn: return tr("Number");
    case NameColumn: return tr("Name");
    case ManufacturerColumn: return tr("Manufacturer");
    case TypeColumn: return tr("Type");
    case SerialColumn: return tr("Serial");
    case StatusColumn: return tr("Status");
    case AddressColumn: return tr("IP Address");
    case FirmwareColumn: return tr("Firmware");
    case ProjectNameColumn: return tr("Project Name");
    case CapacityColumn: return tr("Capacity");
    case UsedColumn: return tr("Used");
    default: return {};
    }
}

bool NetworkModel::isSupported(const NodeKey& key)
{
    if (isSixteenBit(key))
        return true;
    const quint8 model = modelOf(key);
    if (model >= 1 && model <= 9)
        return model != 7;
    if (model >= 101 && model <= 119)
        return model < 111 || model > 113;
    return false;
}

void NetworkModel::activateProject()
{
    m_replication = 0;
    rebuild(true);
    QObject::disconnect(m_patchConnection);
    m_patchConnection = connect(&PatchCache::instance(), &PatchCache::patchChanged, this,
                                &NetworkModel::onPatchChanged, Qt::QueuedConnection);
}

void NetworkModel::deactivateProject()
{
    m_replication = -1;
    rebuild(false);
    QObject::disconnect(m_patchConnection);
    m_patchConnection = {};
}

void NetworkModel::setProjectReplication(qint32 replication)
{
    if (replication == m_replication)
        return;
    m_replication = replication;
    rebuild(true);
}

void NetworkModel::onPatchChanged(const std::set<Archive::ObjectId>&, const std::set<Archive::ObjectId>& controllers)
{
    std::vector<NetworkEntry*> updated;
    std::vector<qint32> ids;
    for (Archive::ObjectId id : controllers) {
        if (NetworkEntry* e = entryOfController(id)) {
            updated.push_back(e);
            ids.push_back(qint32(id));
        }
    }
    const std::vector<qint32> counts = UsageTracker::controllerChannelCounts(ids);
    for (std::size_t i = 0; i < updated.size(); ++i)
        updated[i]->usedChannels = quint32(std::max(counts[i], 0));
    for (NetworkEntry* e : updated) {
        if (e->cells.size() > UsedColumn) {
            const QModelIndex cell = e->cells[UsedColumn]->index();
            emit dataChanged(cell, cell);
        }
    }
}

// ---- Entries -------------------------------------------------------------------------------

NetworkModel::EntryPtr NetworkModel::makeEntry()
{
    auto entry = std::make_shared<NetworkEntry>();
    entry->cells.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        entry->cells.push_back(new NetworkModelItem(entry.get()));
    return entry;
}

void NetworkModel::fillFromController(NetworkEntry& entry, quint32 controllerId)
{
    entry.controllerId = controllerId;
    const Archive::ConstObjectPtr<Controller> c(Archive::getObject(ControllerArray, controllerId));
    if (!c)
        return;
    entry.number = quint32(std::max(c->getUserNumber(), 0));
    entry.projectKey = NodeKey::controller(c->getType(), c->getSerialNumber(quint32(std::max(m_replication, 0))));
    entry.capacity = qint32(c->getPatchCapacity());
}

bool NetworkModel::fillFromRemoteDevice(NetworkEntry& entry, quint32 deviceId)
{
    entry.remoteDeviceId = deviceId;
    const Archive::ConstObjectPtr<RemoteDevice> d(Archive::getObject(RemoteDeviceArray, deviceId));
    if (!d)
        return false;
    entry.number = d->getNumber();
    entry.projectKey = NodeKey::controller(d->getType(), d->getSerialNumber(std::max(m_replication, 0)));
    return true;
}

bool NetworkModel::fillFromThirdPartyDevice(NetworkEntry& entry, quint32 deviceId)
{
    entry.thirdPartyDeviceId = deviceId;
    const Archive::ConstObjectPtr<ThirdPartyDevice> d(Archive::getObject(ThirdPartyDeviceArray, deviceId));
    if (!d)
        return false;
    entry.number = d->deviceNumber;
    entry.projectKey = NodeKey::device(d->type, d->serialNumber(std::max(m_replication, 0)));
    return true;
}

const NodeKey& NetworkModel::projectKeyOf(const NetworkEntry& e)
{
    static const NodeKey none;
    return e.hasProjectObject() ? e.projectKey : none;
}

quint32 NetworkModel::typeCode(const NodeKey::TypeVariant& type)
{
    if (type.valueless_by_exception())
        return 0xFFFFFFFEu;
    return type.index() == 0 ? quint32(std::get<0>(type)) : (0x10000u | std::get<1>(type));
}

void NetworkModel::insert(const EntryPtr& entry)
{
    entry->walkOrder = ++m_walkOrder;
    m_entries.insert(entry);
}

namespace {

// The stored element among the entries ordering N files under `key`, as an iterator of the
// node-key ordering (the end of that ordering when it is not there).
template <int N, class Index, class Key, class Entry>
auto findThrough(Index& entries, const Key& key, const Entry* e)
{
    auto [first, last] = entries.template get<N>().equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->get() == e)
            return entries.template project<3>(it);
    return entries.template get<3>().end();
}

// The stored element of an entry, found through its most selective ordering.
template <class Index, class Entry>
auto positionOf(Index& entries, const Entry* e)
{
    if (e->controllerId != NoId)
        return findThrough<2>(entries, e->controllerId, e);
    if (e->remoteDeviceId != NoId)
        return findThrough<1>(entries, e->remoteDeviceId, e);
    if (e->thirdPartyDeviceId != NoId)
        return findThrough<0>(entries, e->thirdPartyDeviceId, e);
    return findThrough<3>(entries, e->boundKey, e);
}

} // namespace

void NetworkModel::setBoundKey(NetworkEntry& entry, const NodeKey& key)
{
    auto& byKey = m_entries.get<ByKey>();
    auto it = positionOf(m_entries, &entry);
    if (it == byKey.end()) {
        entry.boundKey = key; // not inserted yet
        return;
    }
    const quint64 order = ++m_walkOrder;
    byKey.modify(it, [&key, order](EntryPtr& e) {
        e->boundKey = key;
        e->walkOrder = order;
    });
}

void NetworkModel::setProjectIdentity(NetworkEntry& entry, quint32 number, const NodeKey& projectKey)
{
    auto& byKey = m_entries.get<ByKey>();
    auto it = positionOf(m_entries, &entry);
    if (it == byKey.end()) {
        entry.number = number;
        entry.projectKey = projectKey;
        return;
    }
    byKey.modify(it, [number, &projectKey](EntryPtr& e) {
        e->number = number;
        e->projectKey = projectKey;
    });
}

bool NetworkModel::walksBefore(const NetworkEntry& a, const NetworkEntry& b)
{
    const int order = NodeKey::compare(a.boundKey, b.boundKey);
    return order != 0 ? order < 0 : a.walkOrder < b.walkOrder;
}

std::vector<NetworkModel::NetworkEntry*> NetworkModel::candidateRows(const NodeKey& key, quint32 n) const
{
    std::vector<NetworkEntry*> rows;
    const auto& byProject = m_entries.get<ByProjectKey>();
    for (auto [it, end] = byProject.equal_range(key, ProjectKeyLess()); it != end; ++it)
        rows.push_back(it->get());
    if (!isControllerKey(key)) {
        // Already in walk order; only the first row that still has cells can be the one taken,
        // so the rest of the range is not read.
        const auto& byNumber = m_entries.get<ByDeviceNumber>();
        const DeviceNumber wanted{typeCode(key.type()), n};
        for (auto it = byNumber.lower_bound(wanted, DeviceNumberLess()); it != byNumber.end(); ++it) {
            NetworkEntry* e = it->get();
            if (deviceNumberOf(*e) != wanted)
                break;
            if (e->projectKey == key) // listed already
                continue;
            rows.push_back(e);
            if (!e->cells.empty())
                break;
        }
    }
    if (rows.size() > 1)
        std::sort(rows.begin(), rows.end(), [](const NetworkEntry* a, const NetworkEntry* b) { return walksBefore(*a, *b); });
    return rows;
}

std::vector<NetworkModel::EntryPtr> NetworkModel::rowsBoundToType(const NodeKey::TypeVariant& type) const
{
    std::vector<EntryPtr> rows;
    const auto& byKey = m_entries.get<ByKey>();
    for (auto it = byKey.lower_bound(NodeKey(type, QString())); it != byKey.end() && (*it)->boundKey.type() == type; ++it)
        if ((*it)->isBound())
            rows.push_back(*it);
    return rows;
}

void NetworkModel::applyState(NetworkEntry& entry, const NodeState& state)
{
    entry.address = state.address;
    entry.firmware = state.firmware;
    entry.hardwareVariant = state.modelVariant;
    entry.stateFlags = state.flags & NodeState::MismatchBits;
    entry.configurationFlags = state.status.settingsFlags;
    entry.remoteSiteOnline = state.cloudFlag != 0;
    entry.remoteSiteText = state.cloudText;
    entry.testMode = state.status.testMode != 0;
    entry.remoteSiteConnected = state.remoteSiteState == 3;
    const NodeKey& key = entry.boundKey;
    const auto security = [&] {
        entry.needsSecuritySetup = m_nodes && m_nodes->isSecurityUninitialised(key);
        entry.authenticated = !m_nodes || m_nodes->isAuthenticated(key);
        entry.unsecured = m_nodes && m_nodes->isSecurityOff(key);
    };
    if (isSixteenBit(key)) {
        entry.thirdPartyInfo = state.deviceDetails;
        security();
    } else if (isControllerKey(key)) {
        security();
        entry.overridesNotApplied = m_nodes && m_nodes->hasUnappliedOverrides(key);
        if ((state.flags & NodeState::FirmwareMismatch) == 0 && entry.controllerId == NoId)
            entry.capacity = state.status.patchCapacity;
        entry.projectName = state.status.projectText;
    } else {
        entry.needsSecuritySetup = false;
        entry.authenticated = true;
        entry.unsecured = false;
    }
    // (A row of an other-maker device never holds a remote-device key; the check keeps the
    // device-number ordering of such a row from changing behind the index.)
    if (isRemoteDeviceKey(key) && entry.remoteDeviceId == NoId && entry.thirdPartyDeviceId == NoId)
        entry.number = reportedNumber(state);
}

void NetworkModel::clearState(NetworkEntry& entry)
{
    entry.address = QNetworkAddressEntry();
    entry.firmware = SoftwareVersion();
    entry.hardwareVariant = 0;
    entry.needsSecuritySetup = false;
    entry.authenticated = true;
    entry.unsecured = false;
    entry.remoteSiteOnline = false;
    entry.remoteSiteConnected = false;
    entry.remoteSiteText = QString();
    entry.stateFlags = 0;
    entry.configurationFlags = 0;
    entry.projectName = QString();
    entry.testMode = false;
    entry.thirdPartyInfo.reset();
}

void NetworkModel::bind(NetworkEntry& entry, const NodeKey& key, const NodeState& state)
{
    setBoundKey(entry, key);
    applyState(entry, state);
}

void NetworkModel::unbind(NetworkEntry& entry)
{
    setBoundKey(entry, nullKey());
    clearState(entry);
}

void NetworkModel::rowChanged(const NetworkEntry& entry)
{
    if (entry.cells.size() != ColumnCount)
        return;
    emit dataChanged(entry.cells.front()->index(), entry.cells.back()->index());
}

quint32 NetworkModel::reportedNumber(const NodeState& state) const { return state.wheel; }

bool NetworkModel::matches(const NodeKey& node, quint32 n, const NetworkEntry& row) const
{
    const NodeKey& p = row.projectKey;
    if (node.type() != p.type())
        return false;
    if (n == row.number)
        return true;
    if (node.text() != p.text())
        return false;
    if (isSixteenBit(p))
        return true;
    return isRemoteDeviceKey(p) && n == 0 && RemoteDevice::getMaxDeviceNumber(modelOf(p)) < row.number;
}

bool NetworkModel::computeReplicationMark(const NetworkEntry& entry) const
{
    if (m_replication < 0 || !entry.isBound() || !isEightBit(entry.boundKey) || !Archive::databaseExists())
        return false;
    const quint8 model = modelOf(entry.boundKey);
    if (isControllerModel(model)) {
        const quint64 found = UsageTracker::controllerWithSerial(model, entry.boundKey.text());
        if (found == ~quint64(0))
            return false;
        return qint32(found >> 32) != m_replication;
    }
    if (isRemoteDeviceModel(model)) {
        const qint32 id = UsageTracker::remoteDeviceWithSerial(model, entry.boundKey.text());
        if (id < 0)
            return false;
        const Archive::ConstObjectPtr<RemoteDevice> d(Archive::getObject(RemoteDeviceArray, quint32(id)));
        // The index names the device by a serial of some replication: another one when the
        // current replication gives it another serial.
        return d && d->getSerialNumber(m_replication) != entry.boundKey.text();
    }
    return false;
}

void NetworkModel::updateReplicationMark(NetworkEntry& entry)
{
    const bool mark = computeReplicationMark(entry);
    if (mark == entry.otherReplication)
        return;
    entry.otherReplication = mark;
    rowChanged(entry);
}

void NetworkModel::recheckReplicationMarks()
{
    for (const EntryPtr& e : walk())
        updateReplicationMark(*e);
}

QList<QStandardItem*> NetworkModel::takeCells(NetworkEntry& entry)
{
    if (entry.cells.empty())
        return {};
    QStandardItem* first = entry.cells.front();
    QStandardItem* parent = first->parent() ? first->parent() : invisibleRootItem();
    return parent->takeRow(first->row());
}

void NetworkModel::removeRow(const NetworkEntry* entry)
{
    auto& byKey = m_entries.get<ByKey>();
    auto it = positionOf(m_entries, entry);
    if (it == byKey.end())
        return;
    const EntryPtr keep = *it; // alive until its cells are gone
    const QList<QStandardItem*> cells = takeCells(*keep);
    if (!cells.isEmpty()) {
        // Child rows die with the first cell: their entries keep no cells.
        QStandardItem* first = cells.front();
        for (int r = 0; r < first->rowCount(); ++r)
            if (auto* child = dynamic_cast<NetworkModelItem*>(first->child(r, 0)); child && child->entry())
                child->entry()->cells.clear();
    }
    keep->cells.clear();
    byKey.erase(it);
    qDeleteAll(cells);
}

void NetworkModel::appendTopLevel(NetworkEntry& entry)
{
    QList<QStandardItem*> row(entry.cells.begin(), entry.cells.end());
    appendRow(row);
}

void NetworkModel::appendChild(NetworkEntry& parentRow, NetworkEntry& child)
{
    if (parentRow.cells.empty())
        return;
    QList<QStandardItem*> row(child.cells.begin(), child.cells.end());
    parentRow.cells.front()->appendRow(row);
}

QStandardItem* NetworkModel::parentCellOf(const NetworkEntry& entry) const
{
    return entry.cells.empty() ? nullptr : entry.cells.front()->parent();
}

void NetworkModel::addDiscoveredRow(const NodeKey& key, const NodeState* known)
{
    if (key.isNull())
        return;
    EntryPtr entry = makeEntry();
    entry->boundKey = key;
    if (m_replication >= 0)
        entry->otherReplication = computeReplicationMark(*entry);
    if (known || m_nodes) {
        const NodeState fetched = known ? NodeState() : m_nodes->getNodeState(key);
        const NodeState& state = known ? *known : fetched;
        if (!state.reachableAddress.ip().isNull() || !state.cloudText.isNull())
            applyState(*entry, state);
    }
    insert(entry);
    appendTopLevel(*entry);
}

void NetworkModel::takeOver(NetworkEntry& row, const NetworkEntry& discovered)
{
    const NodeKey key = discovered.boundKey;
    NetworkEntry copy = discovered; // state only; the cells stay with the discovered row
    copy.cells.clear();
    removeRow(&discovered);
    setBoundKey(row, key);
    row.address = copy.address;
    row.firmware = copy.firmware;
    row.hardwareVariant = copy.hardwareVariant;
    row.needsSecuritySetup = copy.needsSecuritySetup;
    row.authenticated = copy.authenticated;
    row.unsecured = copy.unsecured;
    row.overridesNotApplied = copy.overridesNotApplied;
    row.remoteSiteOnline = copy.remoteSiteOnline;
    row.remoteSiteConnected = copy.remoteSiteConnected;
    row.remoteSiteText = copy.remoteSiteText;
    row.stateFlags = copy.stateFlags;
    row.configurationFlags = copy.configurationFlags;
    row.projectName = copy.projectName;
    row.testMode = copy.testMode;
    row.thirdPartyInfo = copy.thirdPartyInfo;
}

std::vector<NetworkModel::EntryPtr> NetworkModel::walk() const
{
    const auto& byKey = m_entries.get<ByKey>();
    return std::vector<EntryPtr>(byKey.begin(), byKey.end());
}

NetworkModel::NetworkEntry* NetworkModel::entryBoundTo(const NodeKey& key) const
{
    if (key.isNull())
        return nullptr;
    const auto& byKey = m_entries.get<ByKey>();
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->get();
}

NetworkModel::NetworkEntry* NetworkModel::entryOfController(quint32 controllerId) const
{
    if (controllerId == NoId)
        return nullptr;
    const auto& byController = m_entries.get<ByController>();
    auto it = byController.find(controllerId);
    return it == byController.end() ? nullptr : it->get();
}

// ---- Rebuild -------------------------------------------------------------------------------

void NetworkModel::rebuild(bool withProject)
{
    // The rows are built with the model's signals held back, and views and proxies hear of the
    // new rows through one reset instead of one insertion per row.
    beginResetModel();
    {
        const QSignalBlocker quiet(this);
        buildRows(withProject);
    }
    endResetModel();
}

void NetworkModel::buildRows(bool withProject)
{
    for (const EntryPtr& e : m_entries)
        for (NetworkModelItem* cell : e->cells)
            cell->detach();
    m_entries.clear();
    clear();
    setColumnCount(ColumnCount);

    std::map<NodeKey, NodeState, NodeKeyLess> snapshot;
    if (m_nodes)
        snapshot = m_nodes->getNodeStates();

    if (withProject && Archive::databaseExists() && Archive::findArray(ControllerArray)) {
        // Nodes by type and reported number, so that each device looks at its few candidates.
        std::map<std::pair<NodeKey::TypeVariant, quint32>, std::vector<NodeKey>> byNumber;
        for (const auto& [key, state] : snapshot)
            byNumber[{key.type(), reportedNumber(state)}].push_back(key);
        std::vector<quint32> controllers;
        for (Archive::ObjectIterator<Controller> it(Archive::getArray(ControllerArray)); it.next();)
            controllers.push_back(it.currentId());
        const std::vector<qint32> channelCounts =
            UsageTracker::controllerChannelCounts(std::vector<qint32>(controllers.begin(), controllers.end()));
        for (std::size_t c = 0; c < controllers.size(); ++c) {
            const quint32 id = controllers[c];
            EntryPtr controller = makeEntry();
            fillFromController(*controller, id);
            controller->usedChannels = quint32(std::max(channelCounts[c], 0));
            if (auto found = snapshot.find(controller->projectKey);
                found != snapshot.end() && !controller->projectKey.text().isEmpty()) {
                bind(*controller, found->first, found->second);
                snapshot.erase(found);
            }
            insert(controller);

            const auto devices = [&](bool remote, const std::vector<quint32>& ids) {
                for (quint32 deviceId : ids) {
                    EntryPtr probe = makeEntry();
                    const bool read = remote ? fillFromRemoteDevice(*probe, deviceId) : fillFromThirdPartyDevice(*probe, deviceId);
                    if (!read) {
                        for (NetworkModelItem* cell : probe->cells)
                            delete cell;
                        continue;
                    }
                    // The candidates: nodes of the type reporting the device's number, and the
                    // node with the device's serial; matched in key order.
                    std::vector<NodeKey> candidates;
                    if (auto it = byNumber.find({probe->projectKey.type(), probe->number}); it != byNumber.end())
                        candidates = it->second;
                    if (!probe->projectKey.text().isEmpty() && snapshot.count(probe->projectKey) != 0)
                        candidates.push_back(probe->projectKey);
                    std::sort(candidates.begin(), candidates.end(), NodeKeyLess());
                    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
                    bool any = false;
                    for (const NodeKey& key : candidates) {
                        auto node = snapshot.find(key);
                        if (node == snapshot.end() || !matches(node->first, reportedNumber(node->second), *probe))
                            continue;
                        EntryPtr row = any ? makeEntry() : probe;
                        if (any) {
                            if (remote)
                                fillFromRemoteDevice(*row, deviceId);
                            else
                                fillFromThirdPartyDevice(*row, deviceId);
                        }
                        any = true;
                        bind(*row, node->first, node->second);
                        snapshot.erase(node);
                        insert(row);
                        appendChild(*controller, *row);
                    }
                    if (!any) {
                        insert(probe);
                        appendChild(*controller, *probe);
                    }
                }
            };
            const auto remoteUsers = UsageTracker::remoteDeviceUsers(qint32(id));
            devices(true, std::vector<quint32>(remoteUsers.begin(), remoteUsers.end()));
            const auto otherUsers = UsageTracker::thirdPartyDevicesOfController(qint32(id));
            devices(false, std::vector<quint32>(otherUsers.begin(), otherUsers.end()));
            appendTopLevel(*controller);
        }
    }

    for (const auto& [key, state] : snapshot)
        addDiscoveredRow(key, &state);
}

// ---- Node handlers -------------------------------------------------------------------------

void NetworkModel::onNodeFound(const NodeKey& key)
{
    if (!isSupported(key) || !m_nodes)
        return;
    // A node that already has a row keeps it: binding it a second time would show it twice.
    if (const NetworkEntry* shown = entryBoundTo(key); shown && !shown->cells.empty())
        return;
    const NodeState state = m_nodes->getNodeState(key);
    const quint32 n = reportedNumber(state);
    // The first row in walk order that takes the node, out of the few its key can match.
    for (NetworkEntry* e : candidateRows(key, n)) {
        // A device row whose controller went has no cells and takes no node.
        if (e->cells.empty())
            continue;
        if (isControllerKey(key)) {
            if (e->controllerId != NoId && !e->isBound()) {
                bind(*e, key, state);
                rowChanged(*e);
                return;
            }
            continue;
        }
        const bool deviceRow = (isRemoteDeviceKey(key) && e->remoteDeviceId != NoId)
                               || (isSixteenBit(key) && e->thirdPartyDeviceId != NoId);
        if (!deviceRow || !matches(key, n, *e))
            continue;
        if (!e->isBound()) {
            bind(*e, key, state);
            rowChanged(*e);
            return;
        }
        EntryPtr extra = makeEntry();
        if (e->remoteDeviceId != NoId)
            fillFromRemoteDevice(*extra, e->remoteDeviceId);
        else
            fillFromThirdPartyDevice(*extra, e->thirdPartyDeviceId);
        bind(*extra, key, state);
        insert(extra);
        if (QStandardItem* parent = parentCellOf(*e)) {
            QList<QStandardItem*> row(extra->cells.begin(), extra->cells.end());
            parent->appendRow(row);
        } else {
            appendTopLevel(*extra);
        }
        return;
    }
    if (entryBoundTo(key) == nullptr)
        addDiscoveredRow(key, &state);
}

void NetworkModel::onNodeLost(const NodeKey& key)
{
    if (key.isNull())
        return;
    NetworkEntry* e = entryBoundTo(key);
    if (e == nullptr)
        return;
    if (isControllerKey(key) && e->controllerId != NoId) {
        unbind(*e);
        rowChanged(*e);
        return;
    }
    if (e->remoteDeviceId != NoId) {
        if (m_entries.get<ByRemote>().count(e->remoteDeviceId) > 1) {
            removeRow(e);
        } else {
            unbind(*e);
            rowChanged(*e);
        }
        return;
    }
    if (e->thirdPartyDeviceId != NoId) {
        if (m_entries.get<ByThirdParty>().count(e->thirdPartyDeviceId) > 1) {
            removeRow(e);
        } else {
            unbind(*e);
            rowChanged(*e);
        }
        return;
    }
    removeRow(e);
}

void NetworkModel::onNodeConfigChanged(const NodeKey& key)
{
    if (key.isNull() || !m_nodes)
        return;
    NetworkEntry* e = entryBoundTo(key);
    if (e == nullptr)
        return;
    const NodeState state = m_nodes->getNodeState(key);
    if (isSixteenBit(key) || !isRemoteDeviceKey(key) || e->number == reportedNumber(state)
        || e->remoteDeviceId == NoId) {
        applyState(*e, state);
        rowChanged(*e);
        return;
    }
    // A remote device whose switch changed is matched afresh.
    onNodeLost(key);
    onNodeFound(key);
}

void NetworkModel::onNodeAuthenticated(const NodeKey& key)
{
    if (key.isNull())
        return;
    if (NetworkEntry* e = entryBoundTo(key)) {
        e->needsSecuritySetup = false;
        e->authenticated = true;
        e->unsecured = m_nodes && m_nodes->isSecurityOff(key);
        rowChanged(*e);
    }
}

void NetworkModel::onNodeUnauthenticated(const NodeKey& key)
{
    if (key.isNull())
        return;
    if (NetworkEntry* e = entryBoundTo(key)) {
        e->needsSecuritySetup = false;
        e->authenticated = false;
        e->unsecured = m_nodes && m_nodes->isSecurityOff(key);
        rowChanged(*e);
    }
}

// ---- Project handlers ----------------------------------------------------------------------

void NetworkModel::onControllersChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const auto& c : changesOf<Controller>(signal)) {
        if (!c.before && c.after) {
            EntryPtr entry = makeEntry();
            fillFromController(*entry, c.id);
            // A discovered row of the new controller's node becomes its row.
            if (!entry->projectKey.text().isEmpty())
                if (NetworkEntry* found = entryBoundTo(entry->projectKey); found && !found->hasProjectObject())
                    takeOver(*entry, *found);
            insert(entry);
            appendTopLevel(*entry);
        } else if (c.before && !c.after) {
            NetworkEntry* row = entryOfController(c.id);
            if (row == nullptr)
                continue;
            const NodeKey key = row->boundKey;
            removeRow(row);
            addDiscoveredRow(key);
        } else if (c.before && c.after) {
            NetworkEntry* row = entryOfController(c.id);
            if (row == nullptr)
                continue;
            row->number = quint32(std::max(c.after->getUserNumber(), 0));
            row->capacity = qint32(c.after->getPatchCapacity());
            const quint32 replication = quint32(std::max(m_replication, 0));
            const QString serial = c.after->getSerialNumber(replication);
            if (c.before->getType() == c.after->getType() && c.before->getSerialNumber(replication) == serial) {
                rowChanged(*row);
                continue;
            }
            if (row->isBound()) {
                const NodeKey old = row->boundKey;
                unbind(*row);
                addDiscoveredRow(old);
            }
            setProjectIdentity(*row, row->number, NodeKey::controller(c.after->getType(), serial));
            if (!serial.isEmpty()) {
                // The first row in walk order bound to the new key that no controller holds.
                const NetworkEntry* discovered = nullptr;
                const auto& byKey = m_entries.get<ByKey>();
                for (auto [it, end] = byKey.equal_range(row->projectKey); it != end; ++it) {
                    const NetworkEntry* e = it->get();
                    if (isControllerKey(e->boundKey) && e->controllerId == NoId
                        && (discovered == nullptr || walksBefore(*e, *discovered)))
                        discovered = e;
                }
                if (discovered)
                    takeOver(*row, *discovered);
            }
            rowChanged(*row);
        }
    }
    recheckReplicationMarks();
}

void NetworkModel::remoteDeviceAdded(quint32 id)
{
    const Archive::ConstObjectPtr<RemoteDevice> d(Archive::getObject(RemoteDeviceArray, id));
    if (!d)
        return;
    NetworkEntry* controller = entryOfController(d->getControllerId());
    if (controller == nullptr || controller->cells.empty())
        return;
    const QString serial = d->getSerialNumber(std::max(m_replication, 0));
    if (!serial.isEmpty() && d->getNumber() > RemoteDevice::getMaxDeviceNumber(d->getType())) {
        NetworkEntry* found = entryBoundTo(NodeKey::controller(d->getType(), serial));
        if (found && found->remoteDeviceId == NoId && found->number == 0) {
            EntryPtr entry = makeEntry();
            fillFromRemoteDevice(*entry, id);
            takeOver(*entry, *found);
            insert(entry);
            appendChild(*controller, *entry);
            return;
        }
    }
    if (adoptMatching(*controller, true, id))
        return;
    EntryPtr entry = makeEntry();
    fillFromRemoteDevice(*entry, id);
    insert(entry);
    appendChild(*controller, *entry);
}

std::vector<NetworkModel::EntryPtr> NetworkModel::deviceRows(bool remote, quint32 id) const
{
    if (remote) {
        const auto& byRemote = m_entries.get<ByRemote>();
        return std::vector<EntryPtr>(byRemote.lower_bound(id), byRemote.upper_bound(id));
    }
    const auto& byThirdParty = m_entries.get<ByThirdParty>();
    return std::vector<EntryPtr>(byThirdParty.lower_bound(id), byThirdParty.upper_bound(id));
}

void NetworkModel::deviceRemoved(bool remote, quint32 id)
{
    std::vector<NodeKey> keys;
    for (const EntryPtr& e : deviceRows(remote, id)) {
        if (e->isBound())
            keys.push_back(e->boundKey);
        removeRow(e.get());
    }
    std::sort(keys.begin(), keys.end(), NodeKeyLess());
    for (const NodeKey& key : keys)
        addDiscoveredRow(key);
}

void NetworkModel::rekeyDeviceRows(bool remote, quint32 id, quint32 number, const NodeKey& key)
{
    const std::vector<EntryPtr> rows = deviceRows(remote, id);
    std::size_t n = rows.size();
    for (const EntryPtr& row : rows) {
        if (row->number == number && row->projectKey == key) {
            rowChanged(*row);
            continue;
        }
        if (row->isBound()) {
            const NodeKey old = row->boundKey;
            unbind(*row);
            addDiscoveredRow(old);
        }
        setProjectIdentity(*row, number, key);
        // The first discovered node of the device's kind that now matches the row (only nodes of
        // the row's type can).
        bool taken = false;
        for (const EntryPtr& e : rowsBoundToType(key.type())) {
            const bool kind = remote ? isRemoteDeviceKey(e->boundKey) : isSixteenBit(e->boundKey);
            if (!kind || e->hasProjectObject() || !matches(e->boundKey, e->number, *row))
                continue;
            takeOver(*row, *e);
            taken = true;
            break;
        }
        if (taken || n <= 1) {
            rowChanged(*row);
        } else {
            removeRow(row.get());
            --n;
        }
    }
}

void NetworkModel::thirdPartyDeviceAdded(quint32 id)
{
    const Archive::ConstObjectPtr<ThirdPartyDevice> d(Archive::getObject(ThirdPartyDeviceArray, id));
    if (!d || d->controllerId < 0)
        return;
    NetworkEntry* controller = entryOfController(quint32(d->controllerId));
    if (controller == nullptr || controller->cells.empty())
        return;
    const QString serial = d->serialNumber(std::max(m_replication, 0));
    if (!serial.isEmpty()) {
        NetworkEntry* found = entryBoundTo(NodeKey::device(d->type, serial));
        if (found && found->thirdPartyDeviceId == NoId && !found->hasProjectObject()) {
            EntryPtr entry = makeEntry();
            fillFromThirdPartyDevice(*entry, id);
            takeOver(*entry, *found);
            insert(entry);
            appendChild(*controller, *entry);
            return;
        }
    }
    if (adoptMatching(*controller, false, id))
        return;
    EntryPtr entry = makeEntry();
    fillFromThirdPartyDevice(*entry, id);
    insert(entry);
    appendChild(*controller, *entry);
}

bool NetworkModel::adoptMatching(NetworkEntry& controllerRow, bool remote, quint32 deviceId)
{
    EntryPtr probe = std::make_shared<NetworkEntry>();
    if (!(remote ? fillFromRemoteDevice(*probe, deviceId) : fillFromThirdPartyDevice(*probe, deviceId)))
        return false;
    bool adopted = false;
    // Only nodes of the device's type can match it.
    for (const EntryPtr& e : rowsBoundToType(probe->projectKey.type())) {
        // Only discovered rows: a row of a project object keeps its node.
        if (!e->isBound() || e->hasProjectObject())
            continue;
        if (!matches(e->boundKey, e->number, *probe))
            continue;
        EntryPtr entry = makeEntry();
        if (remote)
            fillFromRemoteDevice(*entry, deviceId);
        else
            fillFromThirdPartyDevice(*entry, deviceId);
        takeOver(*entry, *e);
        insert(entry);
        appendChild(controllerRow, *entry);
        adopted = true;
    }
    return adopted;
}

void NetworkModel::onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const auto& c : changesOf<RemoteDevice>(signal)) {
        if (!c.before && c.after) {
            remoteDeviceAdded(c.id);
        } else if (c.before && !c.after) {
            deviceRemoved(true, c.id);
        } else if (c.before && c.after) {
            if (c.before->getControllerId() != c.after->getControllerId()) {
                deviceRemoved(true, c.id);
                remoteDeviceAdded(c.id);
                continue;
            }
            const qint32 replication = std::max(m_replication, 0);
            const QString serial = c.after->getSerialNumber(replication);
            const bool sameName = c.before->getUserName() == c.after->getUserName();
            if (c.before->getType() == c.after->getType() && c.before->getNumber() == c.after->getNumber()
                && c.before->getSerialNumber(replication) == serial && sameName)
                continue;
            rekeyDeviceRows(true, c.id, c.after->getNumber(), NodeKey::controller(c.after->getType(), serial));
            if (NetworkEntry* controller = entryOfController(c.after->getControllerId()); controller && !controller->cells.empty())
                adoptMatching(*controller, true, c.id);
        }
    }
    recheckReplicationMarks();
}

void NetworkModel::onThirdPartyDevicesChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const auto& c : changesOf<ThirdPartyDevice>(signal)) {
        if (!c.before && c.after) {
            thirdPartyDeviceAdded(c.id);
        } else if (c.before && !c.after) {
            deviceRemoved(false, c.id);
        } else if (c.before && c.after) {
            if (c.before->controllerId != c.after->controllerId) {
                deviceRemoved(false, c.id);
                thirdPartyDeviceAdded(c.id);
                continue;
            }
            const qint32 replication = std::max(m_replication, 0);
            const QString serial = c.after->serialNumber(replication);
            if (c.before->type == c.after->type && c.before->deviceNumber == c.after->deviceNumber
                && c.before->serialNumber(replication) == serial && c.before->name() == c.after->name())
                continue;
            rekeyDeviceRows(false, c.id, c.after->deviceNumber, NodeKey::device(c.after->type, serial));
            if (c.after->controllerId >= 0)
                if (NetworkEntry* controller = entryOfController(quint32(c.after->controllerId)); controller && !controller->cells.empty())
                    adoptMatching(*controller, false, c.id);
        }
    }
    recheckReplicationMarks();
}

void NetworkModel::onProjectReplicationsChanged(bool addedOrRemoved)
{
    if (addedOrRemoved)
        recheckReplicationMarks();
}

// ---- Lookups -------------------------------------------------------------------------------

NetworkModel::ObjectRef NetworkModel::objectForNode(const NodeKey& key) const
{
    if (key.isNull())
        return {};
    if (isControllerKey(key)) {
        for (const NetworkEntry* e : candidateRows(key, 0))
            if (e->controllerId != NoId && e->projectKey == key)
                return {qint32(ControllerArray), e->controllerId};
        return {};
    }
    const NodeState state = m_nodes ? m_nodes->getNodeState(key) : NodeState();
    const quint32 n = reportedNumber(state);
    for (const NetworkEntry* e : candidateRows(key, n)) {
        if (isRemoteDeviceKey(key) && e->remoteDeviceId != NoId && matches(key, n, *e))
            return {qint32(RemoteDeviceArray), e->remoteDeviceId};
        if (isSixteenBit(key) && e->thirdPartyDeviceId != NoId && matches(key, n, *e))
            return {qint32(ThirdPartyDeviceArray), e->thirdPartyDeviceId};
    }
    return {};
}

QStandardItem* NetworkModel::itemForController(quint32 controllerId) const
{
    const NetworkEntry* e = entryOfController(controllerId);
    return e && !e->cells.empty() ? e->cells.front() : nullptr;
}

QStandardItem* NetworkModel::itemForNode(const NodeKey& key) const
{
    const NetworkEntry* e = entryBoundTo(key);
    return e && !e->cells.empty() ? e->cells.front() : nullptr;
}

QList<QStandardItem*> NetworkModel::itemsForRemoteDevice(quint32 deviceId) const
{
    QList<QStandardItem*> out;
    const auto& byRemote = m_entries.get<ByRemote>();
    for (auto it = byRemote.lower_bound(deviceId); it != byRemote.upper_bound(deviceId); ++it)
        if (!(*it)->cells.empty())
            out.push_back((*it)->cells.front());
    return out;
}

QList<QStandardItem*> NetworkModel::itemsForThirdPartyDevice(quint32 deviceId) const
{
    QList<QStandardItem*> out;
    const auto& byThirdParty = m_entries.get<ByThirdParty>();
    for (auto it = byThirdParty.lower_bound(deviceId); it != byThirdParty.upper_bound(deviceId); ++it)
        if (!(*it)->cells.empty())
            out.push_back((*it)->cells.front());
    return out;
}

QModelIndex NetworkModel::indexForController(quint32 controllerId) const
{
    QStandardItem* item = itemForController(controllerId);
    return item ? item->index() : QModelIndex();
}

QModelIndexList NetworkModel::indexesForRemoteDevice(quint32 deviceId) const
{
    QModelIndexList out;
    for (QStandardItem* item : itemsForRemoteDevice(deviceId))
        out.push_back(item->index());
    return out;
}

QModelIndexList NetworkModel::indexesForThirdPartyDevice(quint32 deviceId) const
{
    QModelIndexList out;
    for (QStandardItem* item : itemsForThirdPartyDevice(deviceId))
        out.push_back(item->index());
    return out;
}
