#include "editor/OutputLiveMask.h"

#include "archive/ArchiveAccess.h"
#include "model/Group.h"
#include "model/fixtures/PatchRecords.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

namespace {

constexpr quint32 ElementArray = 3;
constexpr quint32 GroupArray = 5;
constexpr quint32 DaliInterfaceArray = 12;
constexpr quint32 LayoutArray = 23;
constexpr int PlainBits = 512;
constexpr int DaliBits = 64;
constexpr int SdiBits = 1536;
constexpr int PacketWords = PlainBits / 64;

struct LiveInterfaces {
    std::mutex mutex;
    std::set<qint32> keys;
};

LiveInterfaces& liveInterfaces()
{
    static LiveInterfaces s;
    return s;
}

bool inRange(qint32 id, std::size_t size)
{
    return id >= 0 && std::size_t(id) < size;
}

template <class F>
void forEachId(quint32 array, int databaseId, F&& f)
{
    if (!Archive::databaseExists() || !Archive::findArray(array, databaseId))
        return;
    Archive::ArrayPtr objects = Archive::getArray(array, databaseId);
    while (objects.next())
        if (objects.current())
            f(objects.currentId(), objects.current());
}

// Every reserved group id below the set size.
bool isReservedGroup(quint32 id)
{
    return id == 0 || id == 2 || id >= 65532;
}

} // namespace

const quint64* OutputLiveMask::Snapshot::mask(qint32 universe, int& bits) const
{
    static const std::array<quint64, MaxWords> allSet = [] {
        std::array<quint64, MaxWords> a;
        a.fill(~quint64(0));
        return a;
    }();
    static const std::array<quint64, MaxWords> allClear{};
    bits = 0;
    if (!inRange(universe, universeBits.size()) || universeBits[std::size_t(universe)] == 0)
        return nullptr;
    bits = universeBits[std::size_t(universe)];
    if (type == None)
        return allSet.data();
    const auto it = channels.find(universe);
    return it == channels.end() ? allClear.data() : it->second.data();
}

OutputLiveMask::OutputLiveMask()
    : m_existControllers(ControllerCount), m_existElements(ElementCount), m_existGroups(GroupCount),
      m_existLayouts(LayoutCount), m_existUniverses(UniverseCount), m_existDali(DaliInterfaceCount),
      m_selControllers(ControllerCount), m_selElements(ElementCount), m_selGroups(GroupCount),
      m_selLayouts(LayoutCount), m_selUniverses(UniverseCount), m_selDali(DaliInterfaceCount),
      m_daliUniverses(UniverseCount), m_fovUniverses(UniverseCount)
{
    publish();
}

OutputLiveMask& OutputLiveMask::instance()
{
    static OutputLiveMask* mask = new OutputLiveMask; // lives as long as the process
    return *mask;
}

void OutputLiveMask::setLookups(Lookups lookups)
{
    m_lookups = std::move(lookups);
    publish();
}

// ---- Lifecycle

void OutputLiveMask::activate(int databaseId)
{
    m_databaseId = databaseId;
    for (Bits* b : {&m_existControllers, &m_existElements, &m_existGroups, &m_existLayouts, &m_existDali})
        b->reset();
    forEachId(Patch::ControllerArrayId, databaseId, [&](quint32 id, const auto&) {
        if (id < ControllerCount)
            m_existControllers.set(id);
    });
    forEachId(ElementArray, databaseId, [&](quint32 id, const auto&) {
        if (id < ElementCount)
            m_existElements.set(id);
    });
    forEachId(GroupArray, databaseId, [&](quint32 id, const auto&) {
        if (id < GroupCount && !isReservedGroup(id))
            m_existGroups.set(id);
    });
    forEachId(LayoutArray, databaseId, [&](quint32 id, const auto&) {
        if (id < LayoutCount)
            m_existLayouts.set(id);
    });
    forEachId(DaliInterfaceArray, databaseId, [&](quint32 id, const auto&) {
        if (id < DaliInterfaceCount)
            m_existDali.set(id);
    });
    readUniverses();
    publish();
}

void OutputLiveMask::readUniverses()
{
    m_existUniverses.reset();
    m_daliUniverses.reset();
    m_fovUniverses.reset();
    forEachId(Patch::UniverseArrayId, m_databaseId, [&](quint32 id, const Archive::ConstObjectPtr<>& object) {
        const auto* universe = dynamic_cast<const Patch::UniverseView*>(object.get());
        if (!universe || id >= UniverseCount)
            return;
        m_existUniverses.set(id);
        const quint16 type = universe->patchKey().type;
        if (type == Patch::ProtocolDali)
            m_daliUniverses.set(id);
        else if (type == Patch::ProtocolFovSdi)
            m_fovUniverses.set(id);
    });
    m_patchIndexValid = false;
}

void OutputLiveMask::deactivate()
{
    setMaskType(None);
    for (Bits* b : {&m_existControllers, &m_existElements, &m_existGroups, &m_existLayouts, &m_existUniverses,
                    &m_existDali, &m_daliUniverses, &m_fovUniverses})
        b->reset();
    m_patchIndex.clear();
    m_patchIndexValid = false;
    publish();
}

// ---- Edits

OutputLiveMask::Bits* OutputLiveMask::existingOf(MaskType kind)
{
    switch (kind) {
    case FixtureElementMask: return &m_existElements;
    case GroupMask: return &m_existGroups;
    case LayoutMask: return &m_existLayouts;
    case UniverseMask: return &m_existUniverses;
    case ControllerMask: return &m_existControllers;
    case DaliInterfaceMask: return &m_existDali;
    case None: break;
    }
    return nullptr;
}

OutputLiveMask::Bits* OutputLiveMask::selectionOf(MaskType kind)
{
    switch (kind) {
    case FixtureElementMask: return &m_selElements;
    case GroupMask: return &m_selGroups;
    case LayoutMask: return &m_selLayouts;
    case UniverseMask: return &m_selUniverses;
    case ControllerMask: return &m_selControllers;
    case DaliInterfaceMask: return &m_selDali;
    case None: break;
    }
    return nullptr;
}

void OutputLiveMask::setMaskType(MaskType type)
{
    if (type == m_type || type < None || type > DaliInterfaceMask)
        return;
    m_type = type;
    for (Bits* b : {&m_selControllers, &m_selElements, &m_selGroups, &m_selLayouts, &m_selUniverses, &m_selDali})
        b->reset();
    m_channels.clear();
    publish();
    emit maskTypeChanged(type);
    emit maskChanged();
    emit channelMaskChanged();
}

bool OutputLiveMask::isMasked(MaskType kind, qint32 id) const
{
    if (kind != m_type || kind == None)
        return false;
    const Bits* selection = selectionOf(kind);
    return selection && inRange(id, selection->size()) && selection->test(std::size_t(id));
}

void OutputLiveMask::setMasked(MaskType kind, qint32 id, bool on)
{
    Bits* selection = kind == m_type ? selectionOf(kind) : nullptr;
    // Ids beyond the sets name nothing that could go live.
    if (!selection || !inRange(id, selection->size()) || selection->test(std::size_t(id)) == on)
        return;
    const std::size_t bit = std::size_t(id);
    bool channelsChanged = false;
    bool recomputeAfter = false;
    switch (kind) {
    case FixtureElementMask:
        channelsChanged = setElementChannels(bit, on);
        break;
    case GroupMask:
    case LayoutMask:
        if (on) {
            channelsChanged = addLiveElements(kind == GroupMask ? elementsOfGroup(id) : elementsOfLayout(id));
        } else {
            recomputeAfter = true;
        }
        break;
    case UniverseMask:
        if (!m_existUniverses.test(bit))
            break; // an unknown universe: nothing to make live
        if (on)
            setEntry(id, true);
        else
            m_channels.erase(id);
        channelsChanged = true;
        break;
    case ControllerMask: {
        const std::vector<qint32> universes = universesOfController(id);
        for (qint32 u : universes) {
            if (on)
                setEntry(u, true);
            else
                m_channels.erase(u);
        }
        channelsChanged = !universes.empty();
        if (m_lookups.controllerDaliInterfaces)
            for (qint32 dali : m_lookups.controllerDaliInterfaces(id)) {
                const qint32 u = daliUniverseOf(dali);
                if (u >= 0)
                    setEntry(u, on);
            }
        break;
    }
    case DaliInterfaceMask:
        recomputeAfter = true;
        break;
    case None:
        return;
    }
    selection->set(bit, on);
    publish();
    if (channelsChanged)
        emit channelMaskChanged();
    emit maskChanged();
    if (recomputeAfter)
        recompute();
}

void OutputLiveMask::selectAll(MaskType kind)
{
    Bits* selection = kind == m_type ? selectionOf(kind) : nullptr;
    if (!selection)
        return;
    const Bits before = *selection;
    *selection |= *existingOf(kind);
    if (*selection == before)
        return;
    // Selecting everything makes the channels live exactly as ticking each object would.
    const bool hadChannels = !m_channels.empty();
    switch (kind) {
    case UniverseMask:
        for (std::size_t u = m_existUniverses.find_first(); u != Bits::npos; u = m_existUniverses.find_next(u))
            setEntry(qint32(u), true);
        break;
    case ControllerMask:
        for (std::size_t c = selection->find_first(); c != Bits::npos; c = selection->find_next(c)) {
            for (qint32 u : universesOfController(qint32(c)))
                setEntry(u, true);
            if (m_lookups.controllerDaliInterfaces)
                for (qint32 dali : m_lookups.controllerDaliInterfaces(qint32(c)))
                    if (const qint32 u = daliUniverseOf(dali); u >= 0)
                        setEntry(u, true);
        }
        break;
    case FixtureElementMask:
        for (std::size_t e = selection->find_first(); e != Bits::npos; e = selection->find_next(e))
            if (!before.test(e))
                setElementChannels(e, true);
        break;
    default:
        recompute();
        emit maskChanged();
        return;
    }
    publish();
    if (hadChannels || !m_channels.empty())
        emit channelMaskChanged();
    emit maskChanged();
}

void OutputLiveMask::clearAll()
{
    Bits* selection = m_type == None ? nullptr : selectionOf(m_type);
    if (!selection)
        return;
    const bool liveElements = m_type == GroupMask || m_type == LayoutMask || m_type == DaliInterfaceMask;
    if (selection->none()) {
        if (liveElements)
            m_selElements.reset();
        return;
    }
    const bool hadChannels = !m_channels.empty();
    m_channels.clear();
    selection->reset();
    if (liveElements)
        m_selElements.reset();
    publish();
    if (hadChannels)
        emit channelMaskChanged();
    emit maskChanged();
}

int OutputLiveMask::checkState(MaskType kind) const
{
    const Bits* selection = kind == m_type ? selectionOf(kind) : nullptr;
    if (!selection || selection->none())
        return 0;
    return *selection == *existingOf(kind) ? 2 : 1;
}

// ---- Channel sets

int OutputLiveMask::bitsOf(qint32 universe) const
{
    if (inRange(universe, UniverseCount)) {
        if (m_daliUniverses.test(std::size_t(universe)))
            return DaliBits;
        if (m_fovUniverses.test(std::size_t(universe)))
            return SdiBits;
    }
    return PlainBits;
}

OutputLiveMask::Words& OutputLiveMask::entryOf(qint32 universe)
{
    auto it = m_channels.find(universe);
    if (it == m_channels.end())
        it = m_channels.emplace(universe, Words(std::size_t((bitsOf(universe) + 63) / 64), 0)).first;
    return it->second;
}

void OutputLiveMask::setEntry(qint32 universe, bool allSet)
{
    if (!inRange(universe, UniverseCount) || !m_existUniverses.test(std::size_t(universe)))
        return;
    Words& words = entryOf(universe);
    std::fill(words.begin(), words.end(), allSet ? ~quint64(0) : 0);
}

bool OutputLiveMask::setRange(const Range& range, bool on)
{
    if (range.count <= 0 || !inRange(range.universe, UniverseCount) || !m_existUniverses.test(std::size_t(range.universe)))
        return false;
    const int bits = bitsOf(range.universe);
    const int first = std::max(range.first, 0);
    const int last = std::min(range.first + range.count, bits); // exclusive; channels past the set are dropped
    if (first >= last)
        return false;
    Words& words = entryOf(range.universe);
    for (int b = first; b < last; ++b) {
        const quint64 bit = quint64(1) << (b % 64);
        words[std::size_t(b / 64)] = on ? words[std::size_t(b / 64)] | bit : words[std::size_t(b / 64)] & ~bit;
    }
    return true;
}

const std::vector<OutputLiveMask::Range>& OutputLiveMask::rangesOf(std::size_t element)
{
    if (!m_patchIndexValid) {
        m_patchIndex.clear();
        forEachId(Patch::UniverseArrayId, m_databaseId, [&](quint32 id, const Archive::ConstObjectPtr<>& object) {
            const auto* universe = dynamic_cast<const Patch::UniverseView*>(object.get());
            if (!universe || id >= UniverseCount)
                return;
            for (const Patch::FixtureRecord& r : universe->fixtureRecords())
                if (r.elementId >= 0)
                    m_patchIndex[std::size_t(r.elementId)].push_back({qint32(id), r.startAddress, r.channelCount});
        });
        m_patchIndexValid = true;
    }
    static const std::vector<Range> none;
    const auto it = m_patchIndex.find(element);
    return it == m_patchIndex.end() ? none : it->second;
}

bool OutputLiveMask::setElementChannels(std::size_t element, bool on)
{
    bool any = false;
    for (const Range& r : rangesOf(element))
        any = setRange(r, on) || any;
    return any;
}

bool OutputLiveMask::addLiveElements(const Bits& elements)
{
    Bits added = elements;
    added -= m_selElements;
    if (added.none())
        return false;
    m_selElements |= added;
    bool any = false;
    for (std::size_t e = m_selElements.find_first(); e != Bits::npos; e = m_selElements.find_next(e))
        any = setElementChannels(e, true) || any;
    return any;
}

OutputLiveMask::Bits OutputLiveMask::elementsOfGroup(qint32 group) const
{
    Bits elements(ElementCount);
    const Archive::ConstObjectPtr<Group> g(Archive::getObject(GroupArray, Archive::ObjectId(group), m_databaseId));
    if (g)
        g->collectElementMask(elements, m_databaseId);
    return elements;
}

OutputLiveMask::Bits OutputLiveMask::elementsOfLayout(qint32 layout) const
{
    Bits elements(ElementCount);
    if (m_lookups.layoutElements)
        for (quint32 e : m_lookups.layoutElements(layout))
            if (e < ElementCount)
                elements.set(e);
    return elements;
}

qint32 OutputLiveMask::daliUniverseOf(qint32 daliInterface) const
{
    if (!m_lookups.daliInterfaceUniverse)
        return -1;
    const qint32 u = m_lookups.daliInterfaceUniverse(daliInterface);
    // Only a DALI universe carries short addresses.
    return inRange(u, UniverseCount) && m_daliUniverses.test(std::size_t(u)) ? u : -1;
}

OutputLiveMask::Bits OutputLiveMask::elementsOfDali(qint32 daliInterface) const
{
    Bits elements(ElementCount);
    const qint32 u = daliUniverseOf(daliInterface);
    if (u < 0)
        return elements;
    const Archive::ConstObjectPtr<> object = Archive::getObject(Patch::UniverseArrayId, Archive::ObjectId(u), m_databaseId);
    if (const auto* universe = dynamic_cast<const Patch::UniverseView*>(object.get()))
        for (const Patch::FixtureRecord& r : universe->fixtureRecords())
            if (inRange(r.elementId, ElementCount))
                elements.set(std::size_t(r.elementId));
    return elements;
}

std::vector<qint32> OutputLiveMask::universesOfController(qint32 controller) const
{
    std::vector<qint32> universes;
    forEachId(Patch::UniverseArrayId, m_databaseId, [&](quint32 id, const Archive::ConstObjectPtr<>& object) {
        const auto* universe = dynamic_cast<const Patch::UniverseView*>(object.get());
        if (universe && id < UniverseCount && universe->patchControllerId() == controller)
            universes.push_back(qint32(id));
    });
    return universes;
}

void OutputLiveMask::recompute()
{
    m_selElements.reset();
    switch (m_type) {
    case DaliInterfaceMask:
        for (std::size_t d = m_selDali.find_first(); d != Bits::npos; d = m_selDali.find_next(d))
            m_selElements |= elementsOfDali(qint32(d));
        break;
    case LayoutMask:
        for (std::size_t l = m_selLayouts.find_first(); l != Bits::npos; l = m_selLayouts.find_next(l))
            m_selElements |= elementsOfLayout(qint32(l));
        break;
    case GroupMask:
        for (std::size_t g = m_selGroups.find_first(); g != Bits::npos; g = m_selGroups.find_next(g))
            m_selElements |= elementsOfGroup(qint32(g));
        break;
    default:
        return;
    }
    const bool wasEmpty = m_channels.empty();
    m_channels.clear();
    for (std::size_t e = m_selElements.find_first(); e != Bits::npos; e = m_selElements.find_next(e))
        setElementChannels(e, true);
    publish();
    if (!wasEmpty || !m_channels.empty())
        emit channelMaskChanged();
}

void OutputLiveMask::publish()
{
    auto next = std::make_shared<Snapshot>();
    next->type = m_type;
    next->universeBits.assign(UniverseCount, 0);
    for (std::size_t u = m_existUniverses.find_first(); u != Bits::npos; u = m_existUniverses.find_next(u))
        next->universeBits[u] = quint16(bitsOf(qint32(u)));
    next->channels = m_channels;
    next->daliUniverse.assign(DaliInterfaceCount, -1);
    for (std::size_t d = m_existDali.find_first(); d != Bits::npos; d = m_existDali.find_next(d))
        next->daliUniverse[d] = daliUniverseOf(qint32(d));
    m_snapshot.store(std::move(next), std::memory_order_release);
}

// ---- Readers

std::vector<quint64> OutputLiveMask::fullMask(quint16 protocolType)
{
    // The live packet always carries at least one 512-channel mask, whatever the universe holds;
    // FOV SDI universes have 1536 channels.
    const int channels = protocolType == Patch::ProtocolFovSdi ? SdiBits : PlainBits;
    return std::vector<quint64>(std::size_t(channels / 64), ~quint64(0));
}

int OutputLiveMask::copyChannelMask(qint32 universeId, quint64* out, int words) const
{
    const std::shared_ptr<const Snapshot> s = snapshot();
    int bits = 0;
    const quint64* mask = s->mask(universeId, bits);
    const int used = std::min(words, (bits + 63) / 64);
    for (int w = 0; w < words; ++w)
        out[w] = w < used ? mask[w] : 0;
    return bits;
}

std::vector<quint64> OutputLiveMask::channelMask(qint32 universeId, int databaseId) const
{
    if (universeId < 0)
        return {};
    const std::shared_ptr<const Snapshot> s = snapshot();
    int bits = 0;
    const quint64* mask = s->mask(universeId, bits);
    if (!mask) {
        // A universe this mask has not been told about: with no restriction every channel of a
        // universe the project holds is live; under any restriction nothing is.
        if (s->type != None)
            return {};
        const Archive::ConstObjectPtr<> object =
            Archive::getObject(Patch::UniverseArrayId, Archive::ObjectId(universeId), databaseId);
        const auto* universe = dynamic_cast<const Patch::UniverseView*>(object.get());
        if (!universe)
            return {};
        return fullMask(universe->patchKey().type);
    }
    const int words = std::max(PacketWords, (bits + 63) / 64);
    std::vector<quint64> result(std::size_t(words), 0);
    const bool padAllSet = s->type == None;
    for (int w = 0; w < words; ++w)
        result[std::size_t(w)] = w < (bits + 63) / 64 ? mask[w] : (padAllSet ? ~quint64(0) : 0);
    return result;
}

quint64 OutputLiveMask::daliChannelMask(qint32 daliInterface) const
{
    const std::shared_ptr<const Snapshot> s = snapshot();
    if (s->type == None)
        return ~quint64(0);
    if (!inRange(daliInterface, s->daliUniverse.size()))
        return 0;
    int bits = 0;
    const quint64* mask = s->mask(s->daliUniverse[std::size_t(daliInterface)], bits);
    return mask && bits == DaliBits ? mask[0] : 0;
}

// ---- Forwarded DALI interfaces

void OutputLiveMask::setLive(qint32 interfaceKey, bool live)
{
    LiveInterfaces& s = liveInterfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (live)
        s.keys.insert(interfaceKey);
    else
        s.keys.erase(interfaceKey);
}

bool OutputLiveMask::isLive(qint32 interfaceKey) const
{
    LiveInterfaces& s = liveInterfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.keys.count(interfaceKey) != 0;
}

void OutputLiveMask::clear()
{
    LiveInterfaces& s = liveInterfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.keys.clear();
}

// ---- Change handlers

namespace {

template <class F>
void forEachChange(const Archive::ArrayChangeSignal& signal, F&& f)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& c : *signal.changes)
        f(c.objectId, bool(c.oldObject()), bool(c.newObject()));
}

} // namespace

void OutputLiveMask::onControllersChanged(const Archive::ArrayChangeSignal& signal)
{
    bool untick = false;
    forEachChange(signal, [&](quint32 id, bool had, bool has) {
        if (id >= ControllerCount)
            return;
        m_existControllers.set(id, has);
        if (had && !has && m_selControllers.test(id)) {
            m_selControllers.reset(id);
            untick = m_type == ControllerMask;
        }
    });
    if (untick)
        emit maskChanged();
}

void OutputLiveMask::onDaliInterfacesChanged(const Archive::ArrayChangeSignal& signal)
{
    bool deleted = false;
    forEachChange(signal, [&](quint32 id, bool had, bool has) {
        if (id >= DaliInterfaceCount)
            return;
        m_existDali.set(id, has);
        if (had && !has) {
            m_selDali.reset(id);
            deleted = true;
        }
    });
    publish();
    if (deleted && m_type == DaliInterfaceMask) {
        emit maskChanged();
        recompute();
    }
}

void OutputLiveMask::onFixtureElementsChanged(const Archive::ArrayChangeSignal& signal)
{
    bool untick = false;
    forEachChange(signal, [&](quint32 id, bool had, bool has) {
        if (id >= ElementCount)
            return;
        m_existElements.set(id, has);
        if (had && !has) {
            untick = untick || (m_type == FixtureElementMask && m_selElements.test(id));
            m_selElements.reset(id);
        }
    });
    if (untick)
        emit maskChanged();
}

void OutputLiveMask::onFixtureInstancesChanged(const Archive::ArrayChangeSignal& signal)
{
    // Which layout an instance sits on is the usage tracker's; recomputing the ticked layouts
    // covers every instance added or removed.
    if (m_type == LayoutMask && m_selLayouts.any() && signal.changes && !signal.changes->empty())
        recompute();
}

void OutputLiveMask::onGroupsChanged(const Archive::ArrayChangeSignal& signal)
{
    bool untick = false;
    bool membersChanged = false;
    forEachChange(signal, [&](quint32 id, bool had, bool has) {
        if (id >= GroupCount)
            return;
        m_existGroups.set(id, has && !isReservedGroup(id));
        if (m_type != GroupMask || !m_selGroups.test(id))
            return;
        if (had && !has) {
            m_selGroups.reset(id);
            untick = true;
        } else if (had && has) {
            membersChanged = true;
        }
    });
    if (untick)
        emit maskChanged();
    if (untick || membersChanged)
        recompute();
}

void OutputLiveMask::onLayoutsChanged(const Archive::ArrayChangeSignal& signal)
{
    bool untick = false;
    forEachChange(signal, [&](quint32 id, bool, bool has) {
        if (id >= LayoutCount)
            return;
        m_existLayouts.set(id, has);
        if (!has && m_type == LayoutMask && m_selLayouts.test(id)) {
            m_selLayouts.reset(id);
            untick = true;
        }
    });
    if (untick) {
        emit maskChanged();
        recompute();
    }
}

void OutputLiveMask::onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (m_type != ControllerMask || !signal.changes || !m_lookups.controllerDaliInterfaces)
        return;
    // Re-apply the DALI universes of the ticked controllers from what they hold now.
    for (std::size_t c = m_selControllers.find_first(); c != Bits::npos; c = m_selControllers.find_next(c))
        for (qint32 dali : m_lookups.controllerDaliInterfaces(qint32(c)))
            if (const qint32 u = daliUniverseOf(dali); u >= 0)
                setEntry(u, true);
    publish();
}

void OutputLiveMask::onUniversesChanged(const Archive::ArrayChangeSignal& signal)
{
    bool deletedTicked = false;
    forEachChange(signal, [&](quint32 id, bool had, bool has) {
        if (had && !has && id < UniverseCount) {
            deletedTicked = deletedTicked || m_selUniverses.test(id);
            m_selUniverses.reset(id);
            m_channels.erase(qint32(id));
        }
    });
    readUniverses();
    switch (m_type) {
    case FixtureElementMask: {
        m_channels.clear();
        for (std::size_t e = m_selElements.find_first(); e != Bits::npos; e = m_selElements.find_next(e))
            setElementChannels(e, true);
        break;
    }
    case GroupMask:
    case LayoutMask:
    case DaliInterfaceMask:
        recompute();
        break;
    case ControllerMask:
        for (std::size_t c = m_selControllers.find_first(); c != Bits::npos; c = m_selControllers.find_next(c))
            for (qint32 u : universesOfController(qint32(c)))
                if (!m_channels.contains(u))
                    setEntry(u, true);
        break;
    default:
        break;
    }
    publish();
    if (m_type == UniverseMask && deletedTicked)
        emit maskChanged();
    emit channelMaskChanged();
}
