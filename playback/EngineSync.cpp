// Project edits reach the running engine in two halves: the GUI thread records them per array
// during the commit (holding them until the edit is complete), and the playback thread applies
// all recorded changes at its next pass in a fixed order, updating its objects in place.

#include "playback/EngineSync.h"

#include "playback/PlaybackEngine.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "fixtures/PixtureContainer.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/Layout.h"
#include "model/PixelMatrix.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/Curves.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

template <class T>
Archive::ConstObjectPtr<T> typed(const Archive::ConstObjectPtr<>& object)
{
    return Archive::ConstObjectPtr<T>(object);
}

bool hasCompositionElement(quint8 type)
{
    return type == 4 || type == 5;
}

bool hasAudioPlayer(quint8 type)
{
    return type == 2 || type == 4 || type == 5;
}

template <class Set>
Set difference(const Set& a, const Set& b)
{
    Set out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

// Pixel patch entries compare by all four fields (the set's order leaves the channel count out).
bool samePixelPatch(const Patch::PixtureRecordSet& a, const Patch::PixtureRecordSet& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

Patch::PixtureRecordSet pixelDifference(const Patch::PixtureRecordSet& a, const Patch::PixtureRecordSet& b)
{
    Patch::PixtureRecordSet out;
    for (const auto& entry : a) {
        auto it = b.find(entry);
        if (it == b.end() || !(*it == entry))
            out.insert(entry);
    }
    return out;
}

// Moves a user number in a number map: the old number leaves (when it names this id), the new
// one enters when free.
void moveNumber(std::map<qint32, quint32>& numbers, quint32 id, std::optional<qint32> before, std::optional<qint32> after)
{
    if (before && before != after) {
        auto it = numbers.find(*before);
        if (it != numbers.end() && it->second == id)
            numbers.erase(it);
    }
    if (after)
        numbers.emplace(*after, id);
}

} // namespace

// ---- Recording

void EngineChanges::merge(quint32 arrayId, quint32 objectId, const Archive::ConstObjectPtr<>& after,
                          const Archive::ConstObjectPtr<>& before)
{
    EngineChangeSet& set = sets[arrayId];
    auto [it, inserted] = set.try_emplace(objectId, EngineChange{after, before});
    if (!inserted)
        it->second.after = after;
}

EngineChangeSet EngineChanges::take(quint32 arrayId)
{
    auto it = sets.find(arrayId);
    if (it == sets.end())
        return {};
    EngineChangeSet taken;
    taken.swap(it->second);
    return taken;
}

quint32 changeBitOfArray(quint32 arrayId, bool* keepsChangeSet)
{
    struct Row {
        quint32 array;
        quint32 bit;
        bool set;
    };
    static constexpr Row rows[] = {
        {EngineArrays::Controller, ChangeBit::Controllers, true},
        {EngineArrays::Universe, ChangeBit::Universes, true},
        {EngineArrays::Cuelist, ChangeBit::Cuelists, true},
        {EngineArrays::FixtureElement, ChangeBit::FixtureElements, true},
        {EngineArrays::Timeline, ChangeBit::Timelines, true},
        {EngineArrays::Group, ChangeBit::Groups, true},
        {EngineArrays::StaticScene, ChangeBit::StaticScenes, true},
        {EngineArrays::Fixture, ChangeBit::Fixtures, true},
        {EngineArrays::CrossfadePath, ChangeBit::CrossfadePaths, false},
        {EngineArrays::DimmerCurve, ChangeBit::DimmerCurves, false},
        {EngineArrays::FxTable, ChangeBit::FxTables, false},
        {EngineArrays::FrameArray, ChangeBit::FrameArrays, false},
        {EngineArrays::PixtureContainer, ChangeBit::PixtureContainers, true},
        {EngineArrays::Composition, ChangeBit::Compositions, true},
        {EngineArrays::Layout, ChangeBit::Layouts, true},
        {EngineArrays::PixelMatrix, ChangeBit::PixelMatrices, true},
        {EngineArrays::Adjustment, ChangeBit::Adjustments, true},
        {EngineArrays::PlaybackGroup, ChangeBit::PlaybackGroups, false},
    };
    for (const Row& row : rows) {
        if (row.array == arrayId) {
            if (keepsChangeSet)
                *keepsChangeSet = row.set;
            return row.bit;
        }
    }
    if (keepsChangeSet)
        *keepsChangeSet = false;
    return 0;
}

void PlaybackEngine::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    bool keepsSet = false;
    const quint32 bit = changeBitOfArray(signal.arrayId, &keepsSet);
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_changeWord |= HoldBit | bit;
    if (!keepsSet || !signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes)
        m_changes->merge(signal.arrayId, change.objectId, change.newObject(), change.oldObject());
}

void PlaybackEngine::onObjectChanged(const Archive::ObjectChangeSignal& signal)
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_changeWord |= HoldBit;
    if (signal.arrayId == EngineArrays::UsageTracker && signal.objectId == EngineArrays::ControllerUsageObject) {
        m_changeWord |= ChangeBit::DriverRefresh;
    } else if (signal.arrayId == EngineArrays::Misc && signal.objectId == EngineArrays::ProjectPropertiesObject) {
        if (const auto properties = typed<ProjectProperties>(signal.newObject))
            m_fixedPlaybacks[OverridePlayback]->settings.priority = qint16(properties->getOverridePriority());
    } else if (signal.arrayId == EngineArrays::Misc && signal.objectId == EngineArrays::TextSlotValuesObject) {
        if (m_hooks.textSlotValuesChanged)
            m_hooks.textSlotValuesChanged(signal.newObject, signal.oldObject);
    }
}

std::size_t PlaybackEngine::pendingChangeCount(quint32 arrayId) const
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    auto it = m_changes->sets.find(arrayId);
    return it == m_changes->sets.end() ? 0 : it->second.size();
}

void PlaybackEngine::clearChangeSets()
{
    m_changes->sets.clear();
}

// ---- Applying

void PlaybackEngine::runReloads()
{
    EngineProject& p = *m_project;
    auto pending = [this](quint32 bit) { return (m_changeWord & bit) != 0; };
    std::map<quint32, std::unique_ptr<DriverGroup>> detached;

    // 1. Controllers.
    if (pending(ChangeBit::Controllers)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Controller)) {
            if (id >= DriverGroupCapacity)
                continue;
            const auto after = typed<Controller>(change.after);
            const auto before = typed<Controller>(change.before);
            if (!after) {
                const quint8 type = before ? before->getType() : 0;
                if (hasCompositionElement(type))
                    m_compositionElements.remove(id);
                if (hasAudioPlayer(type))
                    m_audioPlayers.remove(id);
                if (DriverGroup* group = m_driverGroups.take(id))
                    detached[id].reset(group);
                continue;
            }
            const quint8 type = after->getType();
            if (!m_driverGroups.find(id)) {
                m_driverGroups.insert(id, m_hooks.driverGroup ? m_hooks.driverGroup(after, id) : std::make_unique<DriverGroup>());
                if (hasCompositionElement(type))
                    m_compositionElements.insert(id, m_hooks.compositionElement ? m_hooks.compositionElement(after, id)
                                                                                : std::make_unique<CompositionElement>());
                if (hasAudioPlayer(type))
                    m_audioPlayers.insert(id, m_hooks.audioPlayer ? m_hooks.audioPlayer(qint32(id)) : std::make_unique<PlayAudio>());
                continue;
            }
            if (!before)
                continue;
            if (after->getDmxRefreshRate() != before->getDmxRefreshRate())
                m_driverGroups.find(id)->refreshRateChanged();
            if (hasAudioPlayer(type) && !hasAudioPlayer(before->getType()))
                m_audioPlayers.insert(id, m_hooks.audioPlayer ? m_hooks.audioPlayer(qint32(id)) : std::make_unique<PlayAudio>());
            else if (!hasAudioPlayer(type) && hasAudioPlayer(before->getType()))
                m_audioPlayers.remove(id);
            if (hasCompositionElement(type))
                if (CompositionElement* element = m_compositionElements.find(id))
                    element->setController(after);
        }
    }

    // 2. Pixture containers.
    if (pending(ChangeBit::PixtureContainers)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::PixtureContainer)) {
            if (!change.after || !change.before)
                continue;
            if (CompositionElement* element = m_compositionElements.find(engineControllerOfLayout(id)))
                element->reinitialise();
        }
    }

    // 3. Fixture elements.
    if (pending(ChangeBit::FixtureElements)) {
        std::set<quint32> removed;
        for (auto& [id, change] : m_changes->take(EngineArrays::FixtureElement)) {
            if (id >= PlayFixElementCapacity)
                continue;
            const auto after = typed<FixtureElement>(change.after);
            if (!after) {
                if (m_playFixElements.find(id))
                    removed.insert(id);
                continue;
            }
            if (PlayFixElement* element = m_playFixElements.find(id); element && change.before)
                element->update(after);
            else if (!element)
                createPlayFixElement(id);
        }
        if (!removed.empty()) {
            // Channel sources read their play fixture element: entries that still name a removed
            // element (the patch was not cleaned in the same edit) leave the drivers before the
            // element goes. Entries the same edit removed leave with the universe reload.
            Archive::ObjectIterator<Universe> it(Archive::getArray(EngineArrays::Universe));
            while (it.next()) {
                const auto universe = it.current();
                DriverGroup* group = m_driverGroups.find(universe->getControllerId());
                if (!group || universe->getKey().type == Patch::ProtocolDali)
                    continue;
                for (const Patch::FixtureRecord& entry : universe->fixtureRecords())
                    if (removed.count(quint32(entry.elementId)))
                        group->removeChannelSource(*universe, entry);
            }
            for (quint32 id : removed)
                m_playFixElements.remove(id);
        }
    }

    // 4. Universes.
    if (pending(ChangeBit::Universes)) {
        std::vector<FixturePatchUpdate> fixturePatches;
        std::vector<PixelPatchUpdate> pixelPatches;
        auto groupOf = [&](qint32 controllerId) -> DriverGroup* {
            if (DriverGroup* group = m_driverGroups.find(controllerId))
                return group;
            auto it = controllerId >= 0 ? detached.find(quint32(controllerId)) : detached.end();
            return it == detached.end() ? nullptr : it->second.get();
        };
        auto containerOf = [](qint32 controllerId) {
            Archive::ConstObjectPtr<PixtureContainer> container;
            if (controllerId < 0)
                return container;
            const auto controller = Archive::ConstObjectPtr<Controller>(Archive::getObject(EngineArrays::Controller, quint32(controllerId)));
            if (controller && controller->dviLayoutId() != Patch::NoId)
                container = Archive::ConstObjectPtr<PixtureContainer>(
                    Archive::getObject(EngineArrays::PixtureContainer, controller->dviLayoutId()));
            return container;
        };
        for (auto& [id, change] : m_changes->take(EngineArrays::Universe)) {
            const auto a = typed<Universe>(change.after);
            const auto b = typed<Universe>(change.before);
            if (!a && b) {
                DriverGroup* group = groupOf(b->getControllerId());
                if (!group)
                    continue;
                group->removeUniverse(*b);
                if (!b->fixtureRecords().empty())
                    fixturePatches.push_back({b, b->fixtureRecords(), {}});
                if (!b->pixtureRecords().empty() && m_compositionElements.find(b->getControllerId()))
                    pixelPatches.push_back({containerOf(b->getControllerId()), b, b->pixtureRecords(), {}});
            } else if (a && !b) {
                DriverGroup* group = m_driverGroups.find(a->getControllerId());
                if (!group)
                    continue;
                group->addUniverse(*a, m_dumpOutput);
                if (!a->fixtureRecords().empty())
                    fixturePatches.push_back({a, {}, a->fixtureRecords()});
                if (!a->pixtureRecords().empty() && m_compositionElements.find(a->getControllerId()))
                    pixelPatches.push_back({containerOf(a->getControllerId()), a, {}, a->pixtureRecords()});
            } else if (a && b) {
                if (a->getControllerId() != b->getControllerId() && a->getKey().type != Patch::ProtocolDali) {
                    ChannelSourceList sources;
                    if (DriverGroup* old = groupOf(b->getControllerId())) {
                        old->swapChannelSources(*b, sources);
                        old->removeUniverse(*b);
                    }
                    if (DriverGroup* moved = m_driverGroups.find(a->getControllerId())) {
                        moved->addUniverse(*a, m_dumpOutput);
                        moved->swapChannelSources(*a, sources);
                    }
                }
                if (a->fixtureRecords() != b->fixtureRecords())
                    fixturePatches.push_back({a, difference(b->fixtureRecords(), a->fixtureRecords()),
                                              difference(a->fixtureRecords(), b->fixtureRecords())});
                if (!samePixelPatch(a->pixtureRecords(), b->pixtureRecords()) && m_compositionElements.find(a->getControllerId()))
                    pixelPatches.push_back({containerOf(a->getControllerId()), a, pixelDifference(b->pixtureRecords(), a->pixtureRecords()),
                                            pixelDifference(a->pixtureRecords(), b->pixtureRecords())});
            }
        }
        applyFixturePatch(fixturePatches);
        applyPixelPatch(pixelPatches);
    }
    detached.clear();

    // 5. Fixtures.
    if (pending(ChangeBit::Fixtures)) {
        std::set<quint32> repatch;
        for (auto& [id, change] : m_changes->take(EngineArrays::Fixture)) {
            const auto a = typed<Fixture>(change.after);
            const auto b = typed<Fixture>(change.before);
            {
                std::unique_lock<std::shared_mutex> lock(p.indexMutex);
                moveNumber(p.fixtureNumbers, id, b ? std::optional<qint32>(b->getUserNumber()) : std::nullopt,
                           a ? std::optional<qint32>(a->getUserNumber()) : std::nullopt);
            }
            if (!a || !b)
                continue;
            const bool modelChanged = a->getFixtureModelId() != b->getFixtureModelId();
            if (modelChanged) {
                for (quint32 element : a->getElementIds()) {
                    if (a->isDali() && element < PlayFixElementCapacity) {
                        m_playFixElements.remove(element);
                        createPlayFixElement(element);
                    }
                    repatch.insert(element);
                }
            }
            if (modelChanged || a->getMaximumIntensity() != b->getMaximumIntensity() || a->isPanInverted() != b->isPanInverted()
                || a->isTiltInverted() != b->isTiltInverted() || a->isPanTiltSwapped() != b->isPanTiltSwapped()) {
                for (quint32 element : a->getElementIds())
                    if (PlayFixElement* played = m_playFixElements.find(element))
                        played->update(Archive::ConstObjectPtr<FixtureElement>(
                            Archive::getObject(EngineArrays::FixtureElement, element)));
            }
            if (a->getDimmerCurve() != b->getDimmerCurve())
                for (quint32 element : a->getElementIds())
                    if (PlayFixElement* played = m_playFixElements.find(element))
                        played->setDimmerCurve(quint16(a->getDimmerCurve()));
        }
        if (!repatch.empty()) {
            std::vector<FixturePatchUpdate> updates;
            Archive::ObjectIterator<Universe> it(Archive::getArray(EngineArrays::Universe));
            while (it.next()) {
                const auto universe = it.current();
                const auto& records = universe->fixtureRecords();
                const bool patchesMarked = std::any_of(records.begin(), records.end(), [&](const Patch::FixtureRecord& r) {
                    return repatch.count(quint32(r.elementId)) != 0;
                });
                if (patchesMarked)
                    updates.push_back({universe, records, records});
            }
            applyFixturePatch(updates);
        }
    }

    // 6. Groups.
    if (pending(ChangeBit::Groups)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Group)) {
            if (id == 0)
                continue;
            const auto a = typed<Group>(change.after);
            const auto b = typed<Group>(change.before);
            std::unique_lock<std::shared_mutex> lock(p.indexMutex);
            moveNumber(p.groupNumbers, id, b ? std::optional<qint32>(b->getUserNumber()) : std::nullopt,
                       a ? std::optional<qint32>(a->getUserNumber()) : std::nullopt);
        }
    }

    // 7. Cue lists (before timelines, so that a new timeline's playback exists when it is indexed).
    if (pending(ChangeBit::Cuelists)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Cuelist)) {
            if (id >= TimelineCapacity)
                continue;
            const auto after = typed<Cuelist>(change.after);
            TimelinePlayback* playback = m_timelinePlaybacks.find(id);
            if (!after) {
                if (playback) {
                    playback->stop();
                    m_timelinePlaybacks.remove(id);
                }
            } else if (!playback) {
                m_timelinePlaybacks.insert(id, TimelinePlayback::fromProject(*this, after));
            } else {
                playback->setCuelist(after);
            }
        }
    }

    // 8. Timelines.
    if (pending(ChangeBit::Timelines)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Timeline)) {
            const auto after = typed<Timeline>(change.after);
            std::unique_lock<std::shared_mutex> lock(p.indexMutex);
            auto& byId = p.timelineIndex.get<0>();
            if (!after) {
                // A removed timeline leaves the index whether or not its playback went first.
                byId.erase(id);
                continue;
            }
            TimelinePlayback* playback = m_timelinePlaybacks.find(id);
            if (!playback)
                continue;
            playback->syncFromTimeline(after);
            const qint32 number = after->userObjectId().getUserNumber();
            if (p.timelineIndex.get<1>().count(number) == 0) {
                byId.erase(id);
                p.timelineIndex.insert({id, number, after->getUserName()});
            }
        }
    }

    // 9. Static scenes.
    if (pending(ChangeBit::StaticScenes)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::StaticScene)) {
            if (id >= SceneCapacity)
                continue;
            const auto after = typed<StaticScene>(change.after);
            StaticScenePlayback* playback = m_scenePlaybacks.find(id);
            std::unique_lock<std::shared_mutex> lock(p.indexMutex);
            auto& byId = p.sceneIndex.get<1>();
            if (!after) {
                if (playback) {
                    playback->stop();
                    m_scenePlaybacks.remove(id);
                }
                byId.erase(id);
                continue;
            }
            if (!playback)
                m_scenePlaybacks.insert(id, std::make_unique<StaticScenePlayback>(*this, after));
            else
                playback->setScene(after);
            // A new scene enters the index too, so that lookups by number find it.
            const qint32 number = after->userObjectId.getUserNumber();
            if (p.sceneIndex.get<0>().count(number) == 0) {
                byId.erase(id);
                p.sceneIndex.insert({number, id});
            }
        }
    }

    // 10 to 12. Crossfade paths, dimmer curves, effect tables: the whole array again.
    if (pending(ChangeBit::CrossfadePaths | ChangeBit::DimmerCurves | ChangeBit::FxTables))
        reloadCurves(pending(ChangeBit::CrossfadePaths), pending(ChangeBit::DimmerCurves), pending(ChangeBit::FxTables));

    // 13. Pixel matrices.
    if (pending(ChangeBit::PixelMatrices)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::PixelMatrix)) {
            if (!typed<PixelMatrix>(change.after))
                continue;
            std::unique_lock<std::shared_mutex> lock(p.indexMutex);
            buildPixelMatrixEntry(id);
        }
    }

    // 14. Playback groups.
    if (pending(ChangeBit::PlaybackGroups))
        rebuildPlaybackGroups();

    // 15. Frame arrays: playing timelines pick up the current files.
    auto clearPlayingTimelines = [this] {
        for (TimelinePlayback* playback : m_timelinePlaybacks)
            if (playback->running || playback->contentActivePrev)
                playback->clear();
    };
    if (pending(ChangeBit::FrameArrays))
        clearPlayingTimelines();

    // 16. Driver refresh.
    if (pending(ChangeBit::DriverRefresh))
        for (DriverGroup* group : m_driverGroups)
            group->refresh();

    // 17. Compositions.
    if (pending(ChangeBit::Compositions)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Composition)) {
            const auto a = typed<Composition>(change.after);
            const auto b = typed<Composition>(change.before);
            {
                std::unique_lock<std::shared_mutex> lock(p.indexMutex);
                if (b && (!a || a->getControllerNumber() != b->getControllerNumber()
                          || a->userId().getUserNumber() != b->userId().getUserNumber())) {
                    auto& numbers = p.compositionNumbers[qint32(b->getControllerNumber())];
                    moveNumber(numbers, id, b->userId().getUserNumber(), std::nullopt);
                }
                if (a)
                    p.compositionNumbers[qint32(a->getControllerNumber())].emplace(a->userId().getUserNumber(), id);
            }
            if (!a && b) {
                if (CompositionElement* element = m_compositionElements.find(qint32(b->getControllerNumber())))
                    element->reloadComposition(id);
            } else if (a && b) {
                if (CompositionElement* element = m_compositionElements.find(qint32(a->getControllerNumber())))
                    element->reloadComposition(id);
                clearPlayingTimelines();
            }
            if (id < p.compositions.size())
                p.compositions[id] = change.after;
        }
    }

    // 18. Adjustments.
    if (pending(ChangeBit::Adjustments)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Adjustment)) {
            const auto a = typed<Adjustment>(change.after);
            const auto b = typed<Adjustment>(change.before);
            {
                std::unique_lock<std::shared_mutex> lock(p.indexMutex);
                if (b && (!a || a->getControllerNumber() != b->getControllerNumber()
                          || a->userId().getUserNumber() != b->userId().getUserNumber())) {
                    auto& numbers = p.adjustmentNumbers[qint32(b->getControllerNumber())];
                    moveNumber(numbers, id, b->userId().getUserNumber(), std::nullopt);
                }
                if (a)
                    p.adjustmentNumbers[qint32(a->getControllerNumber())].emplace(a->userId().getUserNumber(), id);
            }
            if (!a && b) {
                if (CompositionElement* element = m_compositionElements.find(qint32(b->getControllerNumber())))
                    element->adjustmentChanged(id, true);
            } else if (a) {
                if (CompositionElement* element = m_compositionElements.find(qint32(a->getControllerNumber())))
                    element->adjustmentChanged(id, false);
            }
            if (id < p.adjustments.size())
                p.adjustments[id] = change.after;
        }
    }

    // 19. Layouts.
    if (pending(ChangeBit::Layouts)) {
        for (auto& [id, change] : m_changes->take(EngineArrays::Layout)) {
            if (!change.after || !change.before)
                continue;
            if (CompositionElement* element = m_compositionElements.find(engineControllerOfLayout(id)))
                element->setLayout(typed<Layout>(change.after));
        }
    }

    // Sets of bits no step handled are emptied with the word.
    m_changes->sets.clear();
}
