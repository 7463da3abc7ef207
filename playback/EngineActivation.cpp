// Activation builds the engine from the open project in one walk of its arrays; deactivation
// deletes it again. Both run while the playback thread does not.

#include "playback/EngineActivation.h"

#include "playback/FrameArrayStore.h"
#include "playback/PlayElementHooks.h"
#include "playback/PlaybackEngine.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "fixtures/PixtureContainer.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/PixelMatrix.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "nimbet_core/Assert.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/Curves.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <boost/dynamic_bitset.hpp>

namespace {

// Calls the function for every object of class T in the array, in object-id order. An array
// the project does not have is walked as empty.
template <class T, class F>
void forEachObject(quint32 arrayId, F&& function)
{
    if (!Archive::findArray(arrayId))
        return;
    Archive::ObjectIterator<T> it(Archive::getArray(arrayId));
    while (it.next())
        function(it.currentId(), it.current());
}

bool hasCompositionElement(quint8 type)
{
    return type == 4 || type == 5;
}

bool hasAudioPlayer(quint8 type)
{
    return type == 2 || type == 4 || type == 5;
}

template <class T>
Archive::ConstObjectPtr<T> committed(quint32 arrayId, quint32 id)
{
    if (!Archive::findArray(arrayId))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, id));
}

template <std::size_t N>
void storeShared(std::array<Archive::ConstObjectPtr<>, N>& table, quint32 id, const Archive::ConstObjectPtr<>& object)
{
    if (id < N)
        table[id] = object;
}

} // namespace

QString engineTimelineName(quint32 timelineId)
{
    const auto timeline = committed<Timeline>(EngineArrays::Timeline, timelineId);
    return timeline ? timeline->getUserName() : QString();
}

qint32 engineControllerOfLayout(quint32 layoutId)
{
    qint32 found = -1;
    forEachObject<Controller>(EngineArrays::Controller, [&](quint32 id, const auto& controller) {
        if (found == -1 && controller->dviLayoutId() == layoutId)
            found = qint32(id);
    });
    return found;
}

void PlaybackEngine::setHooks(EngineHooks hooks)
{
    NIMBET_TRAP(isRunning());
    // What the caller leaves empty, the play element code fills in.
    m_hooks = withPlayElementHooks(*this, std::move(hooks));
}

void PlaybackEngine::setProjectFolder(const QString& projectFolder)
{
    m_frameArrayFolder = projectFolder + "/" + "framearrays" + "/";
    if (isRunning()) {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_changeWord |= 0x800;
    }
}

// ---- Building objects

PlayFixElement* PlaybackEngine::createPlayFixElement(quint32 elementId)
{
    const auto element = committed<FixtureElement>(EngineArrays::FixtureElement, elementId);
    if (!element)
        return nullptr;
    const auto fixture = committed<Fixture>(EngineArrays::Fixture, element->getFixtureId());
    if (!fixture)
        return nullptr;
    const bool dali = fixture->isDali();
    std::unique_ptr<PlayFixElement> made = m_hooks.playFixElement ? m_hooks.playFixElement(element, *fixture, dali) : nullptr;
    if (!made)
        return nullptr;
    PlayFixElement* raw = made.get();
    if (!addPlayFixElement(elementId, std::move(made)))
        return nullptr;
    auto& daliElements = m_project->daliElements;
    if (daliElements.size() <= elementId)
        daliElements.resize(std::max<std::size_t>(elementId + 1, PlayFixElementCapacity), false);
    daliElements[elementId] = dali;
    return raw;
}

void PlaybackEngine::groupElements(quint32 groupId, std::vector<quint32>& elements) const
{
    const auto group = committed<Group>(EngineArrays::Group, groupId);
    if (!group)
        return;
    boost::dynamic_bitset<unsigned long> mask(PlayFixElementCapacity);
    group->collectElementMask(mask);
    elements.clear();
    for (auto bit = mask.find_first(); bit != mask.npos; bit = mask.find_next(bit))
        elements.push_back(quint32(bit));
}

void PlaybackEngine::rebuildPlaybackGroups()
{
    EngineProject& p = *m_project;
    std::map<qint32, quint32> numbers;
    std::map<QByteArray, quint32> names;
    forEachObject<PlaybackGroup>(EngineArrays::PlaybackGroup, [&](quint32 id, const auto& group) {
        numbers.emplace(group->userObjectId.getUserNumber(), id);
        names.emplace(playbackGroupDisplayName(qint32(id), false).toUtf8(), id);
    });
    std::unique_lock<std::shared_mutex> lock(p.indexMutex);
    p.playbackGroupNumbers.swap(numbers);
    p.playbackGroupNames.swap(names);
}

void PlaybackEngine::buildPixelMatrixEntry(quint32 matrixId)
{
    const auto matrix = committed<PixelMatrix>(EngineArrays::PixelMatrix, matrixId);
    if (!matrix)
        return;
    // The cell index is not stored; a committed matrix without one is indexed in a copy.
    std::optional<PixelMatrix> indexed;
    const PixelMatrix* source = matrix.get();
    if (matrix->cellIndex().size != matrix->getSize()) {
        indexed.emplace(*matrix);
        indexed->rebuildIndex();
        source = &*indexed;
    }

    EngineProject& p = *m_project;
    PixelMatrixEntry* entry = nullptr;
    qint32 runningCount = 0;
    qint32 currentRow = INT_MIN;
    std::vector<quint32> rowFixtures;
    qint32 rowBase = 0;
    for (const auto& [cell, list] : source->cellIndex().insideCells) {
        if (cell.y != currentRow) {
            currentRow = cell.y;
            rowFixtures.clear();
            rowBase = 0;
        }
        for (const auto& [fixtureId, elementId] : list) {
            if (!m_playFixElements.find(elementId))
                continue;
            const auto element = committed<FixtureElement>(EngineArrays::FixtureElement, elementId);
            if (!element)
                continue;
            const auto model = element->modelElement();
            if (!model || !(model->flags & 0x0005))
                continue;
            const quint32 fixture = element->getFixtureId();
            auto found = std::find(rowFixtures.begin(), rowFixtures.end(), fixture);
            if (found == rowFixtures.end()) {
                if (rowFixtures.empty())
                    rowBase = runningCount;
                rowFixtures.push_back(fixture);
                ++runningCount;
                found = rowFixtures.end() - 1;
            }
            const qint32 position = rowBase + qint32(found - rowFixtures.begin());
            if (!entry) {
                entry = &p.pixelMatrixMap[matrixId];
                entry->userNumber = matrix->getUserNumber();
            }
            entry->positions.emplace(elementId, position);
        }
    }
}

// ---- Patch

void PlaybackEngine::applyFixturePatch(const std::vector<FixturePatchUpdate>& updates)
{
    auto daliElement = [this](quint32 elementId) -> PlayFixElement* {
        PlayFixElement* element = m_playFixElements.find(elementId);
        const auto& dali = m_project->daliElements;
        // A DALI entry of an element that is not a DALI element is skipped: the rest of the
        // patch still applies.
        if (!element || elementId >= dali.size() || !dali[elementId] || !m_hooks.daliTarget)
            return nullptr;
        return element;
    };
    for (bool adding : {false, true}) {
        for (const FixturePatchUpdate& update : updates) {
            const Universe* universe = update.universe.get();
            if (!universe)
                continue;
            DriverGroup* group = m_driverGroups.find(universe->getControllerId());
            if (!group)
                continue;
            const bool isDali = universe->getKey().type == Patch::ProtocolDali;
            const quint32 line = isDali ? universeKeyUniverseNumber(universe->getKey()) : 0;
            for (const Patch::FixtureRecord& entry : adding ? update.newEntries : update.oldEntries) {
                const quint32 elementId = quint32(entry.elementId);
                if (isDali) {
                    if (PlayFixElement* element = daliElement(elementId))
                        m_hooks.daliTarget(*element, adding, line, entry);
                } else if (!adding) {
                    group->removeChannelSource(*universe, entry);
                } else if (PlayFixElement* element = m_playFixElements.find(elementId)) {
                    group->addChannelSource(*universe, elementId, entry, element);
                }
            }
        }
    }
}

void PlaybackEngine::applyPixelPatch(const std::vector<PixelPatchUpdate>& updates)
{
    for (const PixelPatchUpdate& update : updates) {
        const Universe* universe = update.universe.get();
        if (!universe || update.oldEntries.empty())
            continue;
        DriverGroup* group = m_driverGroups.find(universe->getControllerId());
        CompositionElement* element = m_compositionElements.find(universe->getControllerId());
        if (!group || !element)
            continue;
        for (const Patch::PixtureRecord& entry : update.oldEntries)
            if (element->pixelIndexOf(entry.pixtureIndex) != -1)
                group->removePixelSource(*universe, entry);
    }
    for (const PixelPatchUpdate& update : updates) {
        const Universe* universe = update.universe.get();
        if (!universe)
            continue;
        const qint32 controllerId = universe->getControllerId();
        DriverGroup* group = m_driverGroups.find(controllerId);
        CompositionElement* element = m_compositionElements.find(controllerId);
        if (!group || !element)
            continue;
        for (const Patch::PixtureRecord& entry : update.newEntries) {
            const qint32 pixel = element->pixelIndexOf(entry.pixtureIndex);
            if (pixel == -1)
                continue;
            const quint16 model = update.container && entry.pixtureIndex >= 0
                                      ? update.container->getPixture(quint32(entry.pixtureIndex)).modelIndex
                                      : quint16(0xFFFF);
            group->addPixelSource(*universe, model, entry, pixel, controllerId);
        }
    }
}

// ---- Universe driver access

qint64 PlaybackEngine::universeChannelValues(quint32 universeId, qint64 a, qint64 b)
{
    const auto universe = committed<Universe>(EngineArrays::Universe, universeId);
    DriverGroup* group = universe ? m_driverGroups.find(universe->getControllerId()) : nullptr;
    return group ? group->channelValues(*universe, a, b) : 0;
}

qint32 PlaybackEngine::parkUniverseChannel(quint32 universeId, qint32 channel, quint8 value)
{
    const auto universe = committed<Universe>(EngineArrays::Universe, universeId);
    DriverGroup* group = universe ? m_driverGroups.find(universe->getControllerId()) : nullptr;
    return group ? group->parkChannel(*universe, channel, value) : 0;
}

void PlaybackEngine::unparkUniverseChannel(quint32 universeId, qint32 channel)
{
    const auto universe = committed<Universe>(EngineArrays::Universe, universeId);
    if (DriverGroup* group = universe ? m_driverGroups.find(universe->getControllerId()) : nullptr)
        group->unparkChannel(*universe, channel);
}

bool PlaybackEngine::universeChannelSources(quint32 universeId, std::vector<ChannelSource>& copy)
{
    const auto universe = committed<Universe>(EngineArrays::Universe, universeId);
    DriverGroup* group = universe ? m_driverGroups.find(universe->getControllerId()) : nullptr;
    return group && group->copyChannelSources(*universe, copy);
}

// ---- Curves

void PlaybackEngine::reloadCurves(bool paths, bool dimmerCurves, bool fxTables)
{
    // Slots of objects the project no longer has keep their last state.
    EngineProject& p = *m_project;
    if (paths)
        forEachObject<CrossfadePath>(EngineArrays::CrossfadePath, [&](quint32 id, const Archive::ConstObjectPtr<CrossfadePath>& o) {
            storeShared(p.crossfadePaths, id, o);
            if (id < EngineProject::CrossfadePathCapacity)
                m_curves.setPath(id, *o);
        });
    if (dimmerCurves)
        forEachObject<DimmerCurve>(EngineArrays::DimmerCurve, [&](quint32 id, const Archive::ConstObjectPtr<DimmerCurve>& o) {
            storeShared(p.dimmerCurves, id, o);
            if (id < EngineProject::DimmerCurveCapacity)
                m_curves.setDimmerCurve(id, *o);
        });
    if (fxTables)
        forEachObject<FxTable>(EngineArrays::FxTable, [&](quint32 id, const Archive::ConstObjectPtr<FxTable>& o) {
            storeShared(p.fxTables, id, o);
            if (id < EngineProject::FxTableCapacity)
                m_curves.setFxTable(id, *o);
        });
}

// ---- Activation

void PlaybackEngine::activate(const QString& projectFolder, int, bool keepFaders)
{
    NIMBET_TRAP(isRunning());
    prepareActivation(projectFolder);
    FrameArrayStore::initialise();
    // The time sources start afresh with the project's timecode bus settings.
    m_timeSources.reset();
    m_timeSources.loadSettings();
    EngineProject& p = *m_project;

    {
        std::unique_lock<std::shared_mutex> lock(p.indexMutex);
        forEachObject<Fixture>(EngineArrays::Fixture, [&](quint32 id, const auto& fixture) {
            p.fixtureNumbers.emplace(fixture->getUserNumber(), id);
        });
        forEachObject<Group>(EngineArrays::Group, [&](quint32 id, const auto& group) {
            if (id != 0)
                p.groupNumbers.emplace(group->getUserNumber(), id);
        });
        forEachObject<Composition>(EngineArrays::Composition, [&](quint32 id, const auto& composition) {
            p.compositionNumbers[qint32(composition->getControllerNumber())].emplace(composition->userId().getUserNumber(), id);
        });
        forEachObject<Adjustment>(EngineArrays::Adjustment, [&](quint32 id, const auto& adjustment) {
            p.adjustmentNumbers[qint32(adjustment->getControllerNumber())].emplace(adjustment->userId().getUserNumber(), id);
        });
        forEachObject<Timeline>(EngineArrays::Timeline, [&](quint32 id, const auto& timeline) {
            p.timelineIndex.insert({id, timeline->userObjectId().getUserNumber(), timeline->getUserName()});
        });
        forEachObject<StaticScene>(EngineArrays::StaticScene, [&](quint32 id, const auto& scene) {
            p.sceneIndex.insert({scene->userObjectId.getUserNumber(), id});
        });
    }
    rebuildPlaybackGroups();

    forEachObject<Controller>(EngineArrays::Controller, [&](quint32 id, const Archive::ConstObjectPtr<Controller>& controller) {
        if (id >= DriverGroupCapacity)
            return;
        m_driverGroups.insert(id, m_hooks.driverGroup ? m_hooks.driverGroup(controller, id) : std::make_unique<DriverGroup>());
        const quint8 type = controller->getType();
        if (hasCompositionElement(type))
            m_compositionElements.insert(id, m_hooks.compositionElement ? m_hooks.compositionElement(controller, id)
                                                                        : std::make_unique<CompositionElement>());
        if (hasAudioPlayer(type))
            m_audioPlayers.insert(id, m_hooks.audioPlayer ? m_hooks.audioPlayer(qint32(id)) : std::make_unique<PlayAudio>());
    });
    m_audioPlayers.insert(WorkstationAudioSlot, m_hooks.audioPlayer ? m_hooks.audioPlayer(qint32(WorkstationAudioSlot))
                                                                    : std::make_unique<PlayAudio>());

    std::vector<FixturePatchUpdate> fixturePatches;
    std::vector<PixelPatchUpdate> pixelPatches;
    forEachObject<Universe>(EngineArrays::Universe, [&](quint32, const Archive::ConstObjectPtr<Universe>& universe) {
        const qint32 controllerId = universe->getControllerId();
        DriverGroup* group = m_driverGroups.find(controllerId);
        if (controllerId == -1 || !group)
            return;
        group->addUniverse(*universe, m_dumpOutput);
        if (!universe->fixtureRecords().empty())
            fixturePatches.push_back({universe, {}, universe->fixtureRecords()});
        if (m_compositionElements.find(controllerId) && !universe->pixtureRecords().empty()) {
            const auto controller = committed<Controller>(EngineArrays::Controller, quint32(controllerId));
            const quint32 layout = controller ? controller->dviLayoutId() : Patch::NoId;
            pixelPatches.push_back({committed<PixtureContainer>(EngineArrays::PixtureContainer, layout), universe, {},
                                    universe->pixtureRecords()});
        }
    });

    forEachObject<FixtureElement>(EngineArrays::FixtureElement, [&](quint32 id, const auto&) {
        if (id < PlayFixElementCapacity)
            createPlayFixElement(id);
    });
    applyFixturePatch(fixturePatches);
    applyPixelPatch(pixelPatches);

    {
        std::unique_lock<std::shared_mutex> lock(p.indexMutex);
        forEachObject<PixelMatrix>(EngineArrays::PixelMatrix, [&](quint32 id, const auto&) { buildPixelMatrixEntry(id); });
    }

    forEachObject<Cuelist>(EngineArrays::Cuelist, [&](quint32 id, const Archive::ConstObjectPtr<Cuelist>& cuelist) {
        if (id < TimelineCapacity)
            m_timelinePlaybacks.insert(id, TimelinePlayback::fromProject(*this, cuelist));
    });
    forEachObject<StaticScene>(EngineArrays::StaticScene, [&](quint32 id, const Archive::ConstObjectPtr<StaticScene>& scene) {
        if (id < SceneCapacity)
            m_scenePlaybacks.insert(id, std::make_unique<StaticScenePlayback>(*this, scene));
    });

    reloadCurves(true, true, true);
    forEachObject<Composition>(EngineArrays::Composition, [&](quint32 id, const auto& o) { storeShared(p.compositions, id, o); });
    forEachObject<Adjustment>(EngineArrays::Adjustment, [&](quint32 id, const auto& o) { storeShared(p.adjustments, id, o); });

    if (const auto properties = committed<ProjectProperties>(EngineArrays::Misc, EngineArrays::ProjectPropertiesObject))
        m_fixedPlaybacks[OverridePlayback]->settings.priority = qint16(properties->getOverridePriority());

    std::lock_guard<std::mutex> faders(m_faderMutex);
    if (!keepFaders) {
        m_groupFaders.clear();
    } else {
        for (auto& [key, state] : m_groupFaders) {
            state.userCount = 0;
            applyGroupFader(key, state);
        }
    }
    if (m_hooks.reloadTextSlots)
        m_hooks.reloadTextSlots();
}

void PlaybackEngine::deactivate(bool keepFrameArrays)
{
    NIMBET_TRAP(isRunning());
    // Playbacks go before the elements they fed.
    m_timelinePlaybacks.clear();
    m_scenePlaybacks.clear();
    m_driverGroups.clear();
    m_playFixElements.clear();
    EngineProject& p = *m_project;
    for (auto* table : {&p.compositions, &p.adjustments})
        table->fill({});
    p.crossfadePaths.fill({});
    p.dimmerCurves.fill({});
    p.fxTables.fill({});
    {
        std::unique_lock<std::shared_mutex> lock(p.indexMutex);
        p.fixtureNumbers.clear();
        p.groupNumbers.clear();
        p.timelineIndex.clear();
        p.sceneIndex.clear();
        p.playbackGroupNumbers.clear();
        p.playbackGroupNames.clear();
        p.pixelMatrixMap.clear();
        p.compositionNumbers.clear();
        p.adjustmentNumbers.clear();
    }
    p.daliElements.clear();
    m_compositionElements.clear();
    m_audioPlayers.clear();
    if (m_hooks.clearTextCaches)
        m_hooks.clearTextCaches();
    // The registry is keyed by frame-array number alone: kept into the next project it would
    // answer that project's arrays with this one's identifiers. The play elements that read
    // frames went with the playbacks above, so the files close here; a file a build still
    // writes stays open until the build lets go.
    FrameArrayStore::clear(keepFrameArrays);
}
