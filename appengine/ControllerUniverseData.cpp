#include "appengine/ControllerUniverseData.h"

#include "appengine/BrevixSelectionManager.h"
#include "appengine/ProjectListModels.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/RemoteDevice.h"
#include "object_models/ArchiveObjectEvent.h"
#include "object_models/SelectionFilterModel.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <algorithm>
#include <exception>

namespace {

constexpr quint32 ControllerArray = 19;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint32 SupplyArray = 21;
constexpr quint32 UniverseArray = 30;

template <class T>
Archive::ConstObjectPtr<T> objectOf(quint32 arrayId, quint32 id)
{
    try {
        if (!Archive::databaseExists() || !Archive::findArray(arrayId))
            return {};
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, id));
    } catch (const std::exception&) {
        return {};
    }
}

bool testBit(const bitvector& set, std::size_t bit) { return bit < set.size() && set.test(bit); }

bool sameSet(const bitvector& a, const bitvector& b) { return a.size() == b.size() && a == b; }

quint16 lowestBit(quint32 mask)
{
    return mask == 0 ? ControllerUniverseData::NoProtocol : quint16(mask & (~mask + 1));
}

quint32 channelCapacity(const Controller& c) { return c.getPatchCapacity(); }

const bitvector& emptySet()
{
    static const bitvector empty;
    return empty;
}

} // namespace

ControllerUniverseData::ControllerUniverseData(UniverseModel* universes, SelectionManager* selection, QObject* parent)
    : QObject(parent)
    , m_universes(universes)
    , m_selection(selection ? selection : &BrevixSelectionManager::instance())
    , m_kinetSelection(SupplyCapacity)
    , m_shown(UniverseCapacity)
{
    m_filter = new UniverseSortFilterModel(this);
    m_filter->setExcludedProtocols(NoProtocol); // nothing passes without a project
    m_filter->setDynamicSortFilter(true);
    m_filter->setSourceModel(universes);
    m_filter->sort(0, Qt::AscendingOrder);
    m_rows = new SelectionFilterModel(UniverseArray, m_selection, this);
    m_rows->setShowAllWhenNoneSelected(true);
    m_rows->setSourceModel(m_filter);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &ControllerUniverseData::markDirty);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &ControllerUniverseData::markDirty);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &ControllerUniverseData::markDirty);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &ControllerUniverseData::markDirty);
    connect(m_selection, &SelectionManager::selectionChanged, this, &ControllerUniverseData::onSelectionChanged);
}

ControllerUniverseData::~ControllerUniverseData() = default;

// ---- Holds and rebuild --------------------------------------------------------------------------

void ControllerUniverseData::markDirty()
{
    m_dirty = true;
    if (m_holds <= 0)
        rebuild();
}

void ControllerUniverseData::release()
{
    if (m_holds > 0)
        --m_holds;
    if (m_holds == 0 && m_dirty)
        rebuild();
}

void ControllerUniverseData::holdUpdates(bool hold)
{
    if (hold) {
        ++m_holds;
        return;
    }
    if (m_holds > 0 && --m_holds == 0)
        rebuild();
}

void ControllerUniverseData::resetRows()
{
    m_shown.reset();
    m_numberToId.clear();
    m_ranges.clear();
    m_controllerOf.clear();
    m_rowOrder.clear();
    if (m_channels.any()) {
        m_channels.reset();
        markSelectionChanged();
    }
    m_channels.resize(0);
}

void ControllerUniverseData::rebuild()
{
    if (!m_dirty)
        return;
    resetRows();
    const ControllerEntry* entry = currentEntry();
    uint running = 0;
    if (entry && entry->protocol != NoProtocol) {
        const int rows = m_rows->rowCount();
        m_rowOrder.reserve(size_t(rows));
        std::vector<std::pair<quint32, int>> numbers;
        std::vector<std::pair<int, Range>> ranges;
        std::vector<std::pair<int, int>> controllers;
        numbers.reserve(size_t(rows));
        ranges.reserve(size_t(rows));
        controllers.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row) {
            // Straight to the universe list's row: one mapping instead of a read of each role
            // through both proxies.
            const QModelIndex source = m_filter->mapToSource(m_rows->mapToSource(m_rows->index(row, 0)));
            const Universe* universe = m_universes->universeAt(source.row());
            const int id = universe ? int(m_universes->rows()[std::size_t(source.row())].id) : -1;
            const int controller = universe ? universe->getControllerId() : 0;
            const quint32 number = universe ? quint32(universe->getDisplayNumber()) : 0;
            const quint16 type = universe ? universe->getKey().type : quint16(0);
            const uint count = uint(universeChannelCount(type));
            if (id >= 0 && std::size_t(id) < m_shown.size())
                m_shown.set(std::size_t(id));
            numbers.emplace_back(number, id);
            ranges.emplace_back(id, Range{running, count});
            controllers.emplace_back(id, controller);
            m_rowOrder.push_back(id);
            running += count;
        }
        // A number or id met twice keeps its last row, as the tables always did. The keys are
        // small (universe ids below the array's capacity, 16-bit numbers), so one pass over
        // buckets puts them in order; anything else is sorted.
        const auto adopt = [](auto& table, auto& entries) {
            using Entries = std::remove_reference_t<decltype(entries)>;
            constexpr long long DenseLimit = 1 << 17;
            long long highest = -1;
            bool dense = true;
            for (const auto& entry : entries) {
                const long long key = static_cast<long long>(entry.first);
                dense = dense && key >= 0 && key < DenseLimit;
                highest = std::max(highest, key);
            }
            Entries unique;
            unique.reserve(entries.size());
            if (dense) {
                std::vector<int> lastRow(std::size_t(highest + 1), -1);
                for (std::size_t i = 0; i < entries.size(); ++i)
                    lastRow[std::size_t(entries[i].first)] = int(i);
                for (int row : lastRow)
                    if (row >= 0)
                        unique.push_back(entries[std::size_t(row)]);
            } else {
                std::stable_sort(entries.begin(), entries.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& entry : entries) {
                    if (!unique.empty() && unique.back().first == entry.first)
                        unique.back() = entry;
                    else
                        unique.push_back(entry);
                }
            }
            table = std::remove_reference_t<decltype(table)>(boost::container::ordered_unique_range, unique.begin(),
                                                              unique.end());
        };
        adopt(m_numberToId, numbers);
        adopt(m_ranges, ranges);
        adopt(m_controllerOf, controllers);
    }
    m_channels.resize(running);
    m_dirty = false;
    ++m_rebuilds;
    emit universesChanged();
}

// ---- Entries ------------------------------------------------------------------------------------

ControllerUniverseData::ControllerEntry* ControllerUniverseData::currentEntry()
{
    const auto it = m_current < 0 ? m_entries.end() : m_entries.find(quint32(m_current));
    return it == m_entries.end() ? nullptr : &it->second;
}

const ControllerUniverseData::ControllerEntry* ControllerUniverseData::currentEntry() const
{
    return const_cast<ControllerUniverseData*>(this)->currentEntry();
}

bool ControllerUniverseData::computeUsedProtocols(ControllerEntry& entry, quint32 controllerId)
{
    const quint16 before = entry.protocol;
    quint32 mask = 0;
    try {
        for (quint32 id : UsageTracker::universeUsers(qint32(controllerId))) {
            if (const auto u = objectOf<Universe>(UniverseArray, id)) {
                const quint16 type = u->getKey().type;
                if (type != Patch::ProtocolDvi && type != Patch::ProtocolDali)
                    mask |= type;
            }
        }
        if (Archive::databaseExists() && Archive::findArray(SupplyArray) && Archive::objectCount(SupplyArray) > 0)
            mask |= Patch::ProtocolKinet;
        if (UsageTracker::hasFovDmxUniverses())
            mask |= Patch::ProtocolFovDmx;
        if (UsageTracker::hasFovSdiUniverses())
            mask |= Patch::ProtocolFovSdi;
    } catch (const std::exception&) {
        // No project or no usage index: nothing is used.
    }
    entry.usedProtocols = mask;
    if (!(entry.protocol & mask))
        entry.protocol = lowestBit(mask);
    return entry.protocol != before;
}

void ControllerUniverseData::addController(quint32 id)
{
    if (m_entries.count(id))
        return;
    const auto c = objectOf<Controller>(ControllerArray, id);
    if (!c || channelCapacity(*c) == 0)
        return;
    ControllerEntry entry;
    entry.userNumber = quint32(c->getUserNumber());
    entry.dviLayoutId = (c->getType() == 4 || c->getType() == 5) ? c->getDviLayoutId() : -1;
    computeUsedProtocols(entry, id);
    m_entries.emplace(id, std::move(entry));
}

void ControllerUniverseData::removeController(quint32 id)
{
    if (m_current == qint32(id))
        setController(NoController);
    m_entries.erase(id);
}

void ControllerUniverseData::activateProject()
{
    hold();
    if (Archive::databaseExists() && Archive::findArray(ControllerArray)) {
        for (Archive::ObjectIterator<Controller> it(Archive::getArray(ControllerArray)); it.next();)
            addController(it.currentId());
    }
    release();
    ensureController();
}

void ControllerUniverseData::ensureController()
{
    if (m_current != NoController)
        return;
    qint32 best = NoController;
    quint32 bestNumber = 0;
    for (const auto& [id, entry] : m_entries) {
        if (best == NoController || entry.userNumber < bestNumber) {
            best = qint32(id);
            bestNumber = entry.userNumber;
        }
    }
    if (best != NoController)
        setController(best);
}

void ControllerUniverseData::deactivateProject()
{
    hold();
    m_kinetSelection.reset();
    setController(NoController);
    m_entries.clear();
    m_filter->setController(NoController);
    m_filter->setExcludedProtocols(NoProtocol);
    m_filter->setKinetPowerSupplyFilter(bitvector());
    m_dirty = true;
    release();
    resetRows();
}

void ControllerUniverseData::onControllerArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto after = Archive::ConstObjectPtr<Controller>(change.newObject());
        const auto before = Archive::ConstObjectPtr<Controller>(change.oldObject());
        const quint32 id = change.objectId;
        if (after && !before) {
            addController(id);
        } else if (!after && before) {
            removeController(id);
        } else if (after && before) {
            const bool was = channelCapacity(*before) != 0;
            const bool is = channelCapacity(*after) != 0;
            if (was && !is) {
                removeController(id);
            } else if (!was && is) {
                addController(id);
            } else if (const auto it = m_entries.find(id); it != m_entries.end()) {
                it->second.userNumber = quint32(after->getUserNumber());
            }
        }
    }
}

void ControllerUniverseData::onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    rebuild();
    if (!signal.changes)
        return;
    bitvector controllers(ControllerCapacity);
    bool kinet = false;
    bool fov = false;
    const auto isFov = [](quint16 t) { return t == Patch::ProtocolFovDmx || t == Patch::ProtocolFovSdi; };
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto after = Archive::ConstObjectPtr<Universe>(change.newObject());
        const auto before = Archive::ConstObjectPtr<Universe>(change.oldObject());
        if (after && before) {
            const quint16 a = after->getKey().type, b = before->getKey().type;
            if (a != b && (isFov(a) || isFov(b)))
                fov = true;
            continue;
        }
        const Universe* u = after ? after.get() : before.get();
        if (!u)
            continue;
        const qint32 controller = u->getControllerId();
        if (controller >= 0 && std::size_t(controller) < controllers.size())
            controllers.set(std::size_t(controller));
        kinet = kinet || u->getKey().type == Patch::ProtocolKinet;
        fov = fov || isFov(u->getKey().type);
    }
    for (auto& [id, entry] : m_entries) {
        if (!(kinet || fov || testBit(controllers, id)))
            continue;
        const quint32 mask = entry.usedProtocols;
        const bool protocolChanged = computeUsedProtocols(entry, id);
        if (qint32(id) != m_current)
            continue;
        if (entry.usedProtocols != mask)
            emit usedProtocolsChanged(entry.usedProtocols);
        if (protocolChanged)
            applyProtocol();
    }
}

// ---- Choice -------------------------------------------------------------------------------------

void ControllerUniverseData::setController(int id)
{
    if (id == m_current)
        return;
    const ControllerEntry* previous = currentEntry();
    const quint16 previousProtocol = previous ? previous->protocol : NoProtocol;
    m_current = id;
    m_dirty = true;
    hold();
    m_filter->setController(id);
    const bool blocked = blockSignals(true);
    if (id == NoController) {
        rebuild();
    } else if (ControllerEntry* entry = currentEntry()) {
        if (entry->protocol == NoProtocol) {
            if (previousProtocol != NoProtocol && (entry->usedProtocols & previousProtocol))
                entry->protocol = previousProtocol;
            else
                entry->protocol = lowestBit(entry->usedProtocols);
        }
        applyProtocol();
    }
    blockSignals(blocked);
    release();
    emit controllerChanged(id);
}

void ControllerUniverseData::applyProtocol()
{
    ControllerEntry* entry = currentEntry();
    if (!entry)
        return;
    emit aboutToChangeProtocol();
    hold();
    const quint16 p = entry->protocol;
    if (p == Patch::ProtocolKinet) {
        m_filter->setKinetPowerSupplyFilter(m_kinetSelection);
        m_filter->setRemoteDeviceFilter(bitvector());
    } else if (p == Patch::ProtocolFovDmx || p == Patch::ProtocolFovSdi) {
        m_filter->setKinetPowerSupplyFilter(bitvector());
        m_filter->setRemoteDeviceFilter(m_fovSelection);
    } else {
        m_filter->setKinetPowerSupplyFilter(bitvector());
        m_filter->setRemoteDeviceFilter(bitvector());
    }
    m_filter->setController(m_current);
    m_filter->setExcludedProtocols(Patch::ProtocolDali);
    m_filter->setProtocolFilter(p);
    if (p == Patch::ProtocolArtNet)
        m_filter->setArtNetSubNetFilter(entry->subNets.size() != 0 ? entry->subNets : entry->netSubNets);
    else
        m_filter->setArtNetSubNetFilter(bitvector());
    m_dirty = true;
    release();
    emit protocolChanged(p);
    if (p == Patch::ProtocolArtNet)
        emit selectedArtNetNetsChanged(entry->nets);
}

quint16 ControllerUniverseData::protocol() const
{
    const ControllerEntry* entry = currentEntry();
    return entry ? entry->protocol : NoProtocol;
}

void ControllerUniverseData::setProtocol(quint16 protocol)
{
    ControllerEntry* entry = currentEntry();
    if (!entry || entry->protocol == protocol)
        return;
    entry->protocol = protocol;
    applyProtocol();
}

bool ControllerUniverseData::isProtocolUsed(quint16 protocol) const
{
    const ControllerEntry* entry = currentEntry();
    return entry && (entry->usedProtocols & protocol);
}

qint32 ControllerUniverseData::dviLayoutId() const
{
    const ControllerEntry* entry = currentEntry();
    return entry ? entry->dviLayoutId : -1;
}

const bitvector& ControllerUniverseData::selectedArtNetNets() const
{
    const ControllerEntry* entry = currentEntry();
    return entry ? entry->nets : emptySet();
}

const bitvector& ControllerUniverseData::selectedArtNetSubNets() const
{
    const ControllerEntry* entry = currentEntry();
    return entry ? entry->subNets : emptySet();
}

void ControllerUniverseData::setSelectedArtNetNets(const bitvector& nets)
{
    ControllerEntry* entry = currentEntry();
    if (!entry || sameSet(nets, entry->nets))
        return;
    entry->nets = nets;
    if (nets.none()) {
        entry->netSubNets.resize(0);
        entry->subNets.resize(0);
    } else {
        entry->netSubNets.resize(ArtNetSubNets);
        entry->netSubNets.reset();
        for (std::size_t n = nets.find_first(); n != bitvector::npos && n < ArtNetNets; n = nets.find_next(n))
            for (std::size_t s = 0; s < 16; ++s)
                entry->netSubNets.set(n * 16 + s);
        if (entry->subNets.size() != 0) {
            const std::size_t common = std::min(entry->subNets.size(), entry->netSubNets.size());
            for (std::size_t b = entry->subNets.find_first(); b != bitvector::npos; b = entry->subNets.find_next(b))
                if (b >= common || !entry->netSubNets.test(b))
                    entry->subNets.reset(b);
        }
    }
    if (entry->protocol == Patch::ProtocolArtNet) {
        hold();
        m_filter->setArtNetSubNetFilter(entry->netSubNets);
        release();
    }
    emit selectedArtNetNetsChanged(entry->nets);
    emit selectedArtNetSubNetsChanged(entry->subNets);
}

void ControllerUniverseData::setSelectedArtNetSubNets(const bitvector& subNets)
{
    ControllerEntry* entry = currentEntry();
    if (!entry || sameSet(subNets, entry->subNets))
        return;
    entry->subNets = subNets;
    if (entry->protocol == Patch::ProtocolArtNet) {
        hold();
        m_filter->setArtNetSubNetFilter(subNets.size() != 0 ? subNets : entry->netSubNets);
        release();
        emit selectedArtNetSubNetsChanged(subNets);
    }
}

void ControllerUniverseData::setShowAll(bool showAll) { m_filter->setShowAll(showAll); }

bool ControllerUniverseData::showAll() const { return m_filter->showAll(); }

void ControllerUniverseData::setKinetPowerSupplyFilter(const bitvector& set)
{
    if (sameSet(set, m_kinetSelection))
        return;
    m_kinetSelection = set;
    if (protocol() == Patch::ProtocolKinet) {
        hold();
        m_filter->setController(m_current);
        m_filter->setKinetPowerSupplyFilter(set);
        release();
    }
}

void ControllerUniverseData::setRemoteDeviceFilter(const bitvector& set)
{
    if (sameSet(set, m_fovSelection))
        return;
    m_fovSelection = set;
    const quint16 p = protocol();
    if (p == Patch::ProtocolFovDmx || p == Patch::ProtocolFovSdi) {
        hold();
        m_filter->setController(m_current);
        m_filter->setRemoteDeviceFilter(set);
        release();
    }
}

void ControllerUniverseData::followUniverseProtocol(quint32 universeId)
{
    const auto u = objectOf<Universe>(UniverseArray, universeId);
    ControllerEntry* entry = currentEntry();
    if (!u || !entry || entry->protocol == u->getKey().type)
        return;
    entry->protocol = u->getKey().type;
    applyProtocol();
}

void ControllerUniverseData::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    const auto changed = [&](quint32 array) { return deselected.contains(array) || selected.contains(array); };
    if (changed(ControllerArray) || changed(SupplyArray))
        m_rows->invalidate();
    if (changed(SupplyArray)) {
        bitvector set(m_selection->selection(SupplyArray).size());
        const IdBitset& s = m_selection->selection(SupplyArray);
        for (std::size_t b = s.find_first(); b != IdBitset::npos; b = s.find_next(b))
            set.set(b);
        setKinetPowerSupplyFilter(set);
    }
    if (changed(RemoteDeviceArray)) {
        const IdBitset& s = m_selection->selection(RemoteDeviceArray);
        bitvector set(s.size());
        for (std::size_t b = s.find_first(); b != IdBitset::npos; b = s.find_next(b)) {
            // Only FOV nodes restrict the list; devices that are gone are ignored.
            const auto device = objectOf<RemoteDevice>(RemoteDeviceArray, quint32(b));
            if (device && (device->getType() == RemoteDevice::Fov20 || device->getType() == RemoteDevice::Fov10))
                set.set(b);
        }
        setRemoteDeviceFilter(set);
    }
    if (changed(UniverseArray) && m_holds == 0) {
        m_rows->invalidate();
        const IdBitset& s = m_selection->selection(UniverseArray);
        if (s.count() == 1)
            followUniverseProtocol(quint32(s.find_first()));
    }
}

void ControllerUniverseData::showObjects(const ArchiveObjectEvent& event)
{
    if (event.arrayId() == UniverseArray && event.objectIds().any()) {
        m_dirty = true;
        hold();
        const quint32 id = quint32(event.objectIds().find_first());
        if (const auto u = objectOf<Universe>(UniverseArray, id)) {
            setController(u->getControllerId());
            followUniverseProtocol(id);
        }
        release();
    } else if (event.arrayId() == ControllerArray) {
        const quint32 single = event.singleIndex();
        setController(single == ArchiveObjectEvent::NoObject ? NoController : int(single));
    }
}

// ---- Rows and addresses -------------------------------------------------------------------------

int ControllerUniverseData::universeCount() const
{
    const ControllerEntry* entry = currentEntry();
    if (!entry || entry->protocol == NoProtocol)
        return 0;
    return m_rows->rowCount();
}

int ControllerUniverseData::universeAt(int row) const
{
    if (row < 0 || row >= universeCount())
        return -1;
    return int(m_rows->index(row, 0).data(UniverseModel::ObjectIdRole).toUInt());
}

int ControllerUniverseData::rowOfUniverse(int universeId) const
{
    const auto it = std::find(m_rowOrder.begin(), m_rowOrder.end(), universeId);
    return it == m_rowOrder.end() ? -1 : int(it - m_rowOrder.begin());
}

int ControllerUniverseData::rowOfUniverseNumber(quint32 number) const
{
    const auto it = m_numberToId.find(number);
    return it == m_numberToId.end() ? -1 : rowOfUniverse(it->second);
}

uint ControllerUniverseData::addressCountAt(int row) const
{
    if (row < 0 || std::size_t(row) >= m_rowOrder.size())
        return 0;
    return m_ranges.at(m_rowOrder[std::size_t(row)]).count;
}

int ControllerUniverseData::firstAddressOf(int universeId) const
{
    const auto it = m_ranges.find(universeId);
    return it == m_ranges.end() ? -1 : int(it->second.first);
}

int ControllerUniverseData::endAddressOf(int universeId) const
{
    const auto it = m_ranges.find(universeId);
    return it == m_ranges.end() ? -1 : int(it->second.first + it->second.count);
}

quint64 ControllerUniverseData::locateAddress(uint address) const
{
    // The rows' ranges follow one another: the last range starting at or before the address.
    const auto it = std::upper_bound(m_rowOrder.begin(), m_rowOrder.end(), address,
                                     [this](uint a, int id) { return a < m_ranges.at(id).first; });
    if (it == m_rowOrder.begin())
        return ~quint64(0);
    const int id = *std::prev(it);
    const Range& r = m_ranges.at(id);
    if (address >= r.first + r.count)
        return ~quint64(0);
    return (quint64(address - r.first) << 32) | quint32(id);
}

bool ControllerUniverseData::isUniverseShown(int universeId) const
{
    return universeId >= 0 && testBit(m_shown, std::size_t(universeId));
}

bool ControllerUniverseData::hasUniverses() const { return m_shown.any(); }

int ControllerUniverseData::controllerOfUniverse(int universeId) const
{
    const auto it = m_controllerOf.find(universeId);
    return it == m_controllerOf.end() ? -1 : it->second;
}

void ControllerUniverseData::setControllerOfUniverse(int universeId, int controllerId)
{
    const auto it = m_controllerOf.find(universeId);
    if (it != m_controllerOf.end())
        it->second = controllerId;
}

bool ControllerUniverseData::isOfCurrentController(int universeId) const
{
    const auto it = m_controllerOf.find(universeId);
    return it != m_controllerOf.end() && it->second == m_current;
}

bool ControllerUniverseData::isAddressOfCurrentController(uint address) const
{
    const quint64 located = locateAddress(address);
    return located != ~quint64(0) && isOfCurrentController(int(quint32(located)));
}

// ---- Channel selection --------------------------------------------------------------------------

bool ControllerUniverseData::isSelected(uint address) const { return testBit(m_channels, address); }

void ControllerUniverseData::markSelectionChanged()
{
    m_selectionPending = true;
    if (m_selectionNesting == 0) {
        m_selectionPending = false;
        emit selectionChanged();
    }
}

void ControllerUniverseData::clearSelection()
{
    if (!m_channels.any())
        return;
    m_channels.reset();
    markSelectionChanged();
}

void ControllerUniverseData::beginSelectionChange() { ++m_selectionNesting; }

void ControllerUniverseData::endSelectionChange()
{
    if (m_selectionNesting > 0)
        --m_selectionNesting;
    if (m_selectionNesting == 0 && m_selectionPending) {
        m_selectionPending = false;
        emit selectionChanged();
    }
}

void ControllerUniverseData::selectAddresses(uint first, uint count, bool select, bool keep)
{
    beginSelectionChange();
    if (!keep && m_channels.any()) {
        m_channels.reset();
        m_selectionPending = true;
    }
    const std::size_t total = m_channels.size();
    if (total != 0 && count != 0 && first < total) {
        // A run passing the end of the last universe stops there.
        const std::size_t end = std::min<std::size_t>(total, std::size_t(first) + count);
        for (std::size_t a = first; a < end; ++a)
            m_channels[a] = select;
        m_selectionPending = true;
    }
    endSelectionChange();
}

void ControllerUniverseData::forEachSelectedChannel(const std::function<void(int, uint)>& f) const
{
    if (!m_channels.any() || !m_shown.any())
        return;
    for (const auto& [id, range] : m_ranges) {
        if (range.count == 0)
            continue;
        std::size_t a = range.first == 0 ? m_channels.find_first() : m_channels.find_next(range.first - 1);
        for (; a != bitvector::npos && a < std::size_t(range.first) + range.count; a = m_channels.find_next(a))
            f(id, uint(a - range.first));
    }
}

void ControllerUniverseData::showPatch(int universeId, uint channel, uint count)
{
    if (m_channels.any()) {
        m_channels.reset();
        markSelectionChanged();
    }
    const auto u = universeId < 0 ? Archive::ConstObjectPtr<Universe>() : objectOf<Universe>(UniverseArray, quint32(universeId));
    if (!u)
        return;
    setController(u->getControllerId());
    m_selection->lock();
    if (u->getKey().type == Patch::ProtocolKinet)
        m_selection->selectOne(SupplyArray, u->getKey().number, SelectionManager::Select | SelectionManager::ClearFirst);
    else
        m_selection->clear(SupplyArray);
    m_selection->clear(UniverseArray);
    m_selection->unlock();
    if (ControllerEntry* entry = currentEntry(); entry && entry->protocol != u->getKey().type) {
        entry->protocol = u->getKey().type;
        applyProtocol();
    }
    rebuild();
    const auto range = m_ranges.find(universeId);
    if (range == m_ranges.end())
        return;
    selectAddresses(range->second.first + channel, count, true, false);
    emit ensureChannelVisible(range->second.first + channel);
}
