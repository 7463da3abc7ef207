#include "playback/PlaybackAPI.h"

#include "playback/PlaybackEngine.h"

#include "archive/ArchiveAccess.h"
#include "model/Composition.h"
#include "model/ProjectInputs.h"
#include "model/fixtures/Fixture.h"
#include "programming/Cuelist.h"
#include "programming/Look.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <fmt/format.h>

#include <shared_mutex>

namespace {

PlaybackEngine& engine()
{
    return PlaybackEngine::get();
}

// Post when the playback thread runs and the caller is another thread; otherwise act at once.
bool shouldPost(const PlaybackEngine& e)
{
    return e.isRunning() && !e.isPlaybackThread();
}

void post(EngineCommand&& command, bool wait = false)
{
    engine().postCommand(command, wait);
}

template <class T>
Archive::ConstObjectPtr<T> committed(quint32 arrayId, quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(arrayId))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, id));
}

struct FixtureOverrideBlock {
    quint32 fixtureId = 0;
    UserApi::OverrideData data;
};

struct FixturesOverrideBlock {
    boost::dynamic_bitset<> fixtures;
    UserApi::OverrideData data;
};

struct GroupOverrideBlock {
    quint32 groupId = 0;
    UserApi::OverrideData data;
};

struct ContentTargetColourBlock {
    qint32 compositionId = 0;
    qint32 elementIndex = 0;
    quint8 target = 0;
    qint32 red = 0;
    qint32 green = 0;
    qint32 blue = 0;
    qint32 fade = 0;
};

template <class T>
EngineCommand withBlock(quint32 kind, T value)
{
    EngineCommand command(kind);
    command.block = std::make_unique<CommandValue<T>>(std::move(value));
    return command;
}

// Runs the reader under the engine mutex with the timeline playback (null when unknown).
template <class R, class F>
R readTimeline(qint32 id, R fallback, F&& read)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    const TimelinePlayback* p = e.timelinePlayback(id);
    return p ? read(*p) : fallback;
}

template <class R, class F>
R readScene(qint32 id, R fallback, F&& read)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    const StaticScenePlayback* p = e.scenePlayback(id);
    return p ? read(*p) : fallback;
}

// Walks the committed timelines of the playback group (-1 any) and answers whether one has a
// playback for which the test holds.
template <class F>
bool anyTimeline(qint32 playbackGroup, F&& test)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    if (!Archive::databaseExists() || !Archive::findArray(Timeline::ArrayId))
        return false;
    Archive::ObjectIterator<Timeline> it(Archive::getArray(Timeline::ArrayId));
    while (it.next()) {
        if (playbackGroup != -1 && qint32(it.current()->getPlaybackGroup()) != playbackGroup)
            continue;
        if (const TimelinePlayback* p = e.timelinePlayback(it.currentId()); p && test(*p))
            return true;
    }
    return false;
}

qint32 lookup(const std::map<qint32, quint32>& numbers, qint32 number)
{
    auto it = numbers.find(number);
    return it == numbers.end() ? -1 : qint32(it->second);
}

QString selectorText(qint32 selector)
{
    if (selector == -1)
        return QStringLiteral("-");
    if (selector == -2)
        return QStringLiteral("Snapshot");
    return QString::number(quint8((qint64(selector) * 255 + 0x8000) >> 16));
}

} // namespace

// ---- The engine side of the facade's kinds

void PlaybackEngine::applyFixtureOverride(quint32 fixtureId, const UserApi::OverrideData& data)
{
    const auto fixture = committed<Fixture>(EngineArrays::Fixture, fixtureId);
    if (!fixture)
        return;
    UserApi::OverrideData copy = data;
    applyElementsOverride(fixture->getElementIds(), copy);
}

void PlaybackEngine::applyElementsOverride(const std::vector<quint32>& elementIds, UserApi::OverrideData& data)
{
    PlaybackBase* overrides = fixedPlayback(OverridePlayback);
    if (!overrides || elementIds.empty() || !m_hooks.applyOverride)
        return;
    // Snapshots come back in the data with the levels held.
    m_hooks.applyOverride(*overrides, elementIds, data);
}

void PlaybackEngine::releaseAll(qint64 time, qint32 fade, bool timelines, bool scenes)
{
    if (timelines)
        for (TimelinePlayback* p : m_timelinePlaybacks) {
            p->releaseAtClock(time, fade);
            p->active = false;
        }
    if (scenes)
        for (StaticScenePlayback* p : m_scenePlaybacks)
            p->releaseAtClock(time, fade);
    if (timelines && scenes)
        fixedPlayback(OverridePlayback)->releaseAtClock(time, fade);
}

void PlaybackEngine::releaseAllInGroup(qint64 time, qint32 fade, qint32 playbackGroup, bool invert, bool timelines,
                                       bool scenes)
{
    auto selected = [&](qint32 group) { return (group == playbackGroup) != invert; };
    if (timelines)
        for (TimelinePlayback* p : m_timelinePlaybacks)
            if (selected(p->playbackGroup)) {
                p->releaseAtClock(time, fade);
                p->active = false;
            }
    if (scenes)
        for (StaticScenePlayback* p : m_scenePlaybacks) {
            const StaticScene* scene = p->scene();
            if (selected(scene ? qint32(scene->playbackGroup) : -1))
                p->releaseAtClock(time, fade);
        }
}

void PlaybackEngine::applyAudioGain()
{
    for (PlayAudio* player : m_audioPlayers) {
        player->setVolume(m_audioVolume);
        player->setMuted(m_audioMuted);
    }
}

bool PlaybackEngine::executeFacadeCommand(EngineCommand& c)
{
    const qint64 now = clock();
    PlaybackBase* overrides = fixedPlayback(OverridePlayback);
    auto releaseOverridesOf = [&](const std::vector<quint32>& elements, qint32 fade) {
        for (quint32 id : elements)
            if (PlayFixElement* element = m_playFixElements.find(id))
                element->releasePlayback(*overrides, overrides->time, fade);
    };
    switch (c.kind) {
    case PlaybackAPI::Kind::FixtureOverride:
        if (const auto* block = c.blockAs<FixtureOverrideBlock>())
            applyFixtureOverride(block->fixtureId, block->data);
        return true;
    case PlaybackAPI::Kind::FixturesOverride:
        if (const auto* block = c.blockAs<FixturesOverrideBlock>())
            for (auto bit = block->fixtures.find_first(); bit != block->fixtures.npos; bit = block->fixtures.find_next(bit))
                applyFixtureOverride(quint32(bit), block->data);
        return true;
    case PlaybackAPI::Kind::GroupOverride:
        if (const auto* block = c.blockAs<GroupOverrideBlock>()) {
            std::vector<quint32> elements;
            groupElements(block->groupId, elements);
            UserApi::OverrideData copy = block->data;
            applyElementsOverride(elements, copy);
        }
        return true;
    case PlaybackAPI::Kind::ContentTargetColour:
        if (const auto* block = c.blockAs<ContentTargetColourBlock>())
            if (CompositionElement* element = m_compositionElements.find(block->elementIndex))
                element->setContentTargetColour(now, block->compositionId, block->target, block->red, block->green,
                                                block->blue, block->fade);
        return true;
    case PlaybackAPI::Kind::ClearFixtureOverride:
        if (const auto fixture = committed<Fixture>(EngineArrays::Fixture, quint32(c.a1.lo())))
            releaseOverridesOf(fixture->getElementIds(), c.a1.hi());
        return true;
    case PlaybackAPI::Kind::ClearGroupOverride: {
        std::vector<quint32> elements;
        groupElements(quint32(c.a1.lo()), elements);
        releaseOverridesOf(elements, c.a2.lo());
        return true;
    }
    case PlaybackAPI::Kind::ClearContentTargetColour:
        if (CompositionElement* element = m_compositionElements.find(c.a1.lo()))
            element->clearContentTargetColour(now, c.a1.hi(), CommandSlot(c.a2.lo()).byte(0), c.a3.lo());
        return true;
    case PlaybackAPI::Kind::ReleaseAllInGroup:
        releaseAllInGroup(c.a0.value, c.a1.hi(), c.a2.lo(), CommandSlot(c.a2.hi()).byte(0) != 0,
                          CommandSlot(c.a1.lo()).byte(0) != 0, CommandSlot(c.a1.lo()).byte(1) != 0);
        return true;
    case PlaybackAPI::Kind::ReleaseAll:
        releaseAll(c.a0.value, c.a1.hi(), CommandSlot(c.a1.lo()).byte(0) != 0, CommandSlot(c.a1.lo()).byte(1) != 0);
        return true;
    case PlaybackAPI::Kind::SetGroupFader:
    case PlaybackAPI::Kind::SetGroupFaderAlias:
        setGroupFader({quint32(c.a1.lo())}, c.a0.value, c.a1.hi(), c.a2.lo(), c.a2.hi());
        return true;
    case PlaybackAPI::Kind::IncreaseGroupFader:
        increaseGroupFader({quint32(c.a1.lo())}, c.a0.value, c.a1.hi(), c.a2.lo(), c.a2.hi());
        return true;
    case PlaybackAPI::Kind::DecreaseGroupFader:
        decreaseGroupFader({quint32(c.a1.lo())}, c.a0.value, c.a1.hi(), c.a2.lo(), c.a2.hi());
        return true;
    case PlaybackAPI::Kind::ContentTargetTransition:
        if (const auto* record = c.blockAs<TransitionRecord>())
            if (CompositionElement* element = m_compositionElements.find(c.a1.lo()))
                element->startContentTargetTransition(c.a2.hi(), c.a1.hi(), CommandSlot(c.a2.lo()).byte(0), c.a0.value, *record);
        return true;
    case PlaybackAPI::Kind::AdjustmentTransition:
        if (const auto* record = c.blockAs<TransitionRecord>())
            if (CompositionElement* element = m_compositionElements.find(c.a1.lo()))
                element->startAdjustmentTransition(c.a2.lo(), c.a1.hi(), c.a0.value, *record);
        return true;
    case PlaybackAPI::Kind::AudioVolume:
        m_audioVolume = c.a0.byte(0);
        applyAudioGain();
        return true;
    case PlaybackAPI::Kind::AudioMute:
        m_audioMuted = c.a0.byte(0) != 0;
        applyAudioGain();
        return true;
    case 28:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case PlaybackAPI::Kind::SetDate:
        return true;
    default:
        return false;
    }
}

namespace PlaybackAPI {

// ---- Forwards

void activate(const QString& projectFolder, int unused, bool keepFaders)
{
    engine().activate(projectFolder, unused, keepFaders);
}
void deactivate(bool keepFrameArrays)
{
    engine().deactivate(keepFrameArrays);
}
void setProjectFolder(const QString& projectFolder)
{
    engine().setProjectFolder(projectFolder);
}
bool start()
{
    return engine().start();
}
void stop()
{
    engine().stop();
}
bool isRunning()
{
    return engine().isRunning();
}
void onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    engine().onArrayChanged(signal);
}
void onObjectChanged(const Archive::ObjectChangeSignal& signal)
{
    engine().onObjectChanged(signal);
}
void releaseChanges()
{
    engine().releaseChanges();
}

// ---- Timelines and scenes

namespace {

// Posts the command, or runs it at once on the playback thread or with no thread.
void postOrRun(EngineCommand&& command)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e))
        e.postCommand(command, false);
    else
        e.executeCommand(command);
}

} // namespace

void startTimeline(qint32 id, qint64 time)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e)) {
        post(EngineCommand(CommandKind::StartTimeline, time, CommandSlot::pair(id, PlaybackBase::NoFade)));
        return;
    }
    // The direct form starts at the given time whatever the single-timeline mode.
    if (TimelinePlayback* p = e.timelinePlayback(id))
        p->start(time, PlaybackBase::NoFade);
}

void releaseTimeline(qint32 id, qint32 fade, qint64 time)
{
    postOrRun(EngineCommand(CommandKind::ReleaseTimeline, time, CommandSlot::pair(id, fade)));
}

bool toggleTimeline(qint32 id, qint32 fade, qint64 time)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e)) {
        post(EngineCommand(CommandKind::ToggleTimeline, time, CommandSlot::pair(id, fade)));
        return false;
    }
    TimelinePlayback* p = e.timelinePlayback(id);
    if (!p)
        return false;
    if (!p->running) {
        p->start(time, PlaybackBase::NoFade);
        return true;
    }
    p->releaseAtClock(time, fade);
    p->active = false;
    return false;
}

void pauseTimeline(qint32 id, qint64)
{
    postOrRun(EngineCommand(CommandKind::PauseTimeline, 0, CommandSlot::pair(id, 0)));
}

void resumeTimeline(qint32 id, qint64)
{
    postOrRun(EngineCommand(CommandKind::ResumeTimeline, 0, CommandSlot::pair(id, 0)));
}

void setTimelineRate(qint32 id, qint64 time, qint32 rate)
{
    postOrRun(EngineCommand(CommandKind::TimelineRate, time, CommandSlot::pair(id, rate)));
}

void setTimelinePositionFraction(qint32 id, qint64 time, qint32 fraction)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e)) {
        const qint32 position = qint32((qint64(timelineLength(id)) * fraction + 0x8000) >> 16);
        post(EngineCommand(CommandKind::TimelinePosition, time, CommandSlot::pair(id, position)));
        return;
    }
    if (TimelinePlayback* p = e.timelinePlayback(id))
        p->setPositionFraction(fraction);
}

void setTimelinePosition(qint32 id, qint64 time, qint32 position)
{
    postOrRun(EngineCommand(CommandKind::TimelinePosition, time, CommandSlot::pair(id, position)));
}

qint32 timelineLength(qint32 id)
{
    if (id < 0)
        return 0;
    const auto cuelist = committed<Cuelist>(EngineArrays::Cuelist, quint32(id));
    if (!cuelist || cuelist->cues().empty())
        return 0;
    return cuelist->cues().back().number;
}

void startTimelineAndWait(qint32 id, qint32 fade)
{
    post(EngineCommand(CommandKind::StartTimeline, 0, CommandSlot::pair(id, fade)), true);
}

void releaseTimelineAndWait(qint32 id)
{
    post(EngineCommand(CommandKind::ReleaseTimeline, 0, CommandSlot::pair(id, 0)), true);
}

void startScene(qint32 id, qint64 time)
{
    postOrRun(EngineCommand(CommandKind::StartScene, time, CommandSlot::pair(id, 0)));
}

void releaseScene(qint32 id, qint32 fade, qint64 time)
{
    postOrRun(EngineCommand(CommandKind::ReleaseScene, time, CommandSlot::pair(id, fade)));
}

bool toggleScene(qint32 id, qint64 time, qint32 fade)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e)) {
        post(EngineCommand(CommandKind::ToggleScene, time, CommandSlot::pair(id, fade)));
        return false;
    }
    StaticScenePlayback* p = e.scenePlayback(id);
    if (!p)
        return false;
    if (!p->running) {
        p->start(time, PlaybackBase::NoFade);
        return true;
    }
    p->releaseAtClock(time, fade);
    return false;
}

void releaseAllInGroup(qint64 time, qint32 fade, qint32 playbackGroup, bool invert, bool timelines, bool scenes)
{
    const qint32 which = (timelines ? 1 : 0) | (scenes ? 0x100 : 0);
    postOrRun(EngineCommand(Kind::ReleaseAllInGroup, time, CommandSlot::pair(which, fade),
                            CommandSlot::pair(playbackGroup, invert ? 1 : 0)));
}

void releaseAll(qint64 time, qint32 fade, bool timelines, bool scenes)
{
    const qint32 which = (timelines ? 1 : 0) | (scenes ? 0x100 : 0);
    postOrRun(EngineCommand(Kind::ReleaseAll, time, CommandSlot::pair(which, fade)));
}

void pauseAllTimelines(qint64)
{
    postOrRun(EngineCommand(CommandKind::PauseAllTimelines));
}

void resumeAllTimelines(qint64)
{
    postOrRun(EngineCommand(CommandKind::ResumeAllTimelines));
}

// ---- Time sources

void setTimelineSource(qint32 id, qint32 source)
{
    if (source != 0 && source != 1)
        return;
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    if (TimelinePlayback* p = e.timelinePlayback(id))
        p->settings.timeSource = quint8(source);
}

void setTimelineTimecodeSource(qint32 id, qint32 source, qint32 offset)
{
    if (source < PlaybackSettings::FirstTimecode || source > PlaybackSettings::LastTimecode)
        return;
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    if (TimelinePlayback* p = e.timelinePlayback(id)) {
        p->settings.timeOffset = offset;
        p->settings.timeSource = quint8(source);
    }
}

void setTimelineAudioSource(qint32 id, qint32 source, quint16 band, quint16 channel, bool peak)
{
    if (source < PlaybackSettings::FirstAudio || source > PlaybackSettings::LastAudio)
        return;
    const auto buses = committed<AudioBuses>(EngineArrays::Misc, EngineArrays::AudioBusesObject);
    if (!buses || band > buses->getBandCount(source - PlaybackSettings::FirstAudio))
        return;
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    if (TimelinePlayback* p = e.timelinePlayback(id)) {
        p->settings.audioBand = band;
        p->settings.audioChannel = channel;
        p->settings.audioPeak = peak ? 1 : 0;
        p->settings.timeSource = quint8(source);
    }
}

// ---- Readers

qint64 currentTime()
{
    return engine().clock();
}

bool isClockPaused()
{
    return engine().isClockPaused();
}

qint32 timelinePosition(qint32 id)
{
    return readTimeline(id, 0, [](const TimelinePlayback& p) { return p.displayPosition() * 10; });
}

bool isTimelineActive(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.running; });
}

bool isTimelinePaused(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.paused; });
}

bool isTimelineRunning(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.active; });
}

bool isTimelineOnstage(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.contentActivePrev; });
}

bool isTimelineRunningOrActive(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.active || p.running; });
}

bool isTimelineReleased(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.startedOnce && !p.running; });
}

bool timelineStatus(qint32 id, quint8& status, qint32& positionMs, quint8& source)
{
    status = 0;
    return readTimeline(id, false, [&](const TimelinePlayback& p) {
        status = quint8((p.running ? 1 : 0) | (p.paused ? 2 : 0) | (p.active ? 4 : 0) | (p.contentActivePrev ? 8 : 0)
                        | (p.startedOnce && !p.running ? 16 : 0) | (p.rate != PlaybackBase::Unity ? 32 : 0));
        positionMs = p.displayPosition() * 10;
        source = p.settings.timeSource;
        return true;
    });
}

qint32 timelineSource(qint32 id)
{
    return readTimeline(id, 0, [](const TimelinePlayback& p) { return qint32(p.settings.timeSource); });
}

qint32 timelineTimeOffset(qint32 id)
{
    return readTimeline(id, 0, [](const TimelinePlayback& p) { return p.settings.timeOffset; });
}

qint32 timelineAudioBand(qint32 id)
{
    return readTimeline(id, 0, [](const TimelinePlayback& p) { return qint32(p.settings.audioBand); });
}

qint32 timelineAudioChannel(qint32 id)
{
    return readTimeline(id, 0, [](const TimelinePlayback& p) { return qint32(p.settings.audioChannel); });
}

bool timelineAudioPeak(qint32 id)
{
    return readTimeline(id, false, [](const TimelinePlayback& p) { return p.settings.audioPeak != 0; });
}

bool anyTimelinePaused(qint32 group)
{
    return anyTimeline(group, [](const TimelinePlayback& p) { return p.paused; });
}

bool anyTimelineRunning(qint32 group)
{
    return anyTimeline(group, [](const TimelinePlayback& p) { return p.active; });
}

bool anyTimelineRunningOrActive(qint32 group)
{
    return anyTimeline(group, [](const TimelinePlayback& p) { return p.active || p.running; });
}

bool anyTimelineOnstage(qint32 group)
{
    return anyTimeline(group, [](const TimelinePlayback& p) { return p.contentActivePrev; });
}

bool isSceneActive(qint32 id)
{
    return readScene(id, false, [](const StaticScenePlayback& p) { return p.running; });
}

bool isSceneOnstage(qint32 id)
{
    return readScene(id, false, [](const StaticScenePlayback& p) { return p.contentActivePrev; });
}

bool isSceneReleased(qint32 id)
{
    return readScene(id, false, [](const StaticScenePlayback& p) { return p.startedOnce && !p.running; });
}

bool anySceneOnstage(qint32 group)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    if (!Archive::databaseExists() || !Archive::findArray(StaticScene::ArrayId))
        return false;
    Archive::ObjectIterator<StaticScene> it(Archive::getArray(StaticScene::ArrayId));
    while (it.next()) {
        if (group != -1 && qint32(it.current()->playbackGroup) != group)
            continue;
        if (const StaticScenePlayback* p = e.scenePlayback(it.currentId()); p && p->contentActivePrev)
            return true;
    }
    return false;
}

bool sceneStatus(qint32 id, quint8& status)
{
    status = 0;
    return readScene(id, false, [&](const StaticScenePlayback& p) {
        status = quint8((p.running ? 1 : 0) | (p.contentActivePrev ? 8 : 0) | (p.startedOnce && !p.running ? 16 : 0));
        return true;
    });
}

// ---- Overrides

int setFixtureOverride(qint32 fixtureId, const UserApi::OverrideData& data)
{
    if (fixtureId < 0 || !committed<Fixture>(EngineArrays::Fixture, quint32(fixtureId)))
        return 1;
    post(withBlock(Kind::FixtureOverride, FixtureOverrideBlock{quint32(fixtureId), data}));
    return 0;
}

int setFixturesOverride(boost::dynamic_bitset<> fixtures, const UserApi::OverrideData& data)
{
    for (auto bit = fixtures.find_first(); bit != fixtures.npos; bit = fixtures.find_next(bit))
        if (!committed<Fixture>(EngineArrays::Fixture, quint32(bit)))
            return 1;
    post(withBlock(Kind::FixturesOverride, FixturesOverrideBlock{std::move(fixtures), data}));
    return 0;
}

namespace {

bool groupHasElements(qint32 groupId)
{
    std::vector<quint32> elements;
    if (groupId >= 0)
        engine().groupElements(quint32(groupId), elements);
    return !elements.empty();
}

} // namespace

int setGroupOverride(qint32 groupId, const UserApi::OverrideData& data)
{
    if (!groupHasElements(groupId))
        return 1;
    post(withBlock(Kind::GroupOverride, GroupOverrideBlock{quint32(groupId), data}));
    return 0;
}

int setContentTargetColour(qint32 elementIndex, qint32 compositionId, quint8 target, qint32 red, qint32 green,
                           qint32 blue, qint32 fade)
{
    post(withBlock(Kind::ContentTargetColour,
                   ContentTargetColourBlock{compositionId, elementIndex, target, red, green, blue, fade}));
    return 0;
}

int clearFixtureOverride(qint32 fixtureId, qint32 fade)
{
    const auto fixture = fixtureId < 0 ? Archive::ConstObjectPtr<Fixture>()
                                       : committed<Fixture>(EngineArrays::Fixture, quint32(fixtureId));
    if (!fixture || fixture->getElementIds().empty())
        return 1;
    post(EngineCommand(Kind::ClearFixtureOverride, 0, CommandSlot::pair(fixtureId, fade == INT_MAX ? 0 : fade)));
    return 0;
}

int clearGroupOverride(qint32 groupId, qint32 fade)
{
    if (!groupHasElements(groupId))
        return 1;
    post(EngineCommand(Kind::ClearGroupOverride, 0, CommandSlot::pair(groupId, 0),
                       CommandSlot::pair(fade == INT_MAX ? 0 : fade, 0)));
    return 0;
}

int clearContentTargetColour(qint32 elementIndex, qint32 compositionId, quint8 target, qint32 fade)
{
    post(EngineCommand(Kind::ClearContentTargetColour, 0, CommandSlot::pair(elementIndex, compositionId),
                       CommandSlot::pair(target, 0), CommandSlot::pair(fade, 0)));
    return 0;
}

void clearAllOverrides(qint32 fade)
{
    post(EngineCommand(CommandKind::ReleaseFixedPlayback, CommandSlot::pair(PlaybackEngine::OverridePlayback, fade)));
}

QString overrideText(const UserApi::OverrideData& data)
{
    std::vector<std::string> parts;
    if (data.red != -1 || data.green != -1 || data.blue != -1)
        parts.push_back(fmt::format("RGB: ({}, {}, {})", selectorText(data.red).toStdString(),
                                    selectorText(data.green).toStdString(), selectorText(data.blue).toStdString()));
    if (data.temperature != -1)
        parts.push_back(fmt::format("Temperature: {}", selectorText(data.temperature).toStdString()));
    if (data.intensity != -1)
        parts.push_back(fmt::format("Intensity: {}", selectorText(data.intensity).toStdString()));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : "") + parts[i];
    return QString::fromStdString(text);
}

// ---- Live looks

void setEditorLook(const Look& look, bool immediate)
{
    EngineCommand command = withBlock(CommandKind::LiveLook, Look(look));
    command.a0 = CommandSlot::pair(PlaybackEngine::EditorPlayback, immediate ? 0 : PlaybackBase::NoFade);
    post(std::move(command));
}

void releaseEditorLook()
{
    post(EngineCommand(CommandKind::ReleaseFixedPlayback, CommandSlot::pair(PlaybackEngine::EditorPlayback, 0)));
}

void setDaliLook(const Look& look)
{
    EngineCommand command = withBlock(CommandKind::LiveLook, Look(look));
    command.a0 = CommandSlot::pair(PlaybackEngine::DaliPlayback, PlaybackBase::NoFade);
    post(std::move(command));
}

void releaseDaliLook()
{
    post(EngineCommand(CommandKind::ReleaseFixedPlayback, CommandSlot::pair(PlaybackEngine::DaliPlayback, 0)));
}

// ---- Live editor and plan readouts

bool elementParameterState(qint32 elementId, quint32 parameter, ElementParameterState& state)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    const PlayFixElement* element = e.playFixElement(elementId);
    const PlayParam* param = element ? element->param(parameter) : nullptr;
    if (!param)
        return false;
    const PlayParam::Snapshot s = param->snapshot();
    state.level = s.level;
    state.found = 1;
    state.path = s.currentPath;
    if (!s.hasEffect) {
        state.fxTable = 0;
        return true;
    }
    state.fxTable = s.effect.table;
    state.fxSize = s.effect.size;
    state.fxPeriod = s.effect.period;
    state.fxOffset = s.effect.offset;
    state.fxActive = s.effect.active;
    state.fxStyle = s.effect.style;
    state.reserved = 0;
    state.fxMirror = s.effect.mirror ? 1 : 0;
    state.fxReverse = s.effect.reverse ? 1 : 0;
    return true;
}

quint64 elementParameterValue(qint32 elementId, quint32 parameter)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    const PlayFixElement* element = e.playFixElement(elementId);
    const PlayParam* param = element ? element->param(parameter) : nullptr;
    return param ? (quint64(param->snapshot().level) | (quint64(1) << 32)) : 0;
}

void fixtureParameterReadout(qint32 elementId, quint32 kind, FunctionState& state)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    if (PlayFixElement* element = e.playFixElement(elementId)) {
        element->getFunctionState(kind, state);
        return;
    }
    state = FunctionState();
}

// ---- Output

qint64 channelValues(quint32 universeId, qint64 a, qint64 b)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    return e.universeChannelValues(universeId, a, b);
}

qint32 parkChannel(quint32 universeId, qint32 channel, quint8 value)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    return e.parkUniverseChannel(universeId, channel, value);
}

void unparkChannel(quint32 universeId, qint32 channel)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    e.unparkUniverseChannel(universeId, channel);
}

bool channelSources(quint32 universeId, std::vector<ChannelSource>& copy)
{
    PlaybackEngine& e = engine();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    return e.universeChannelSources(universeId, copy);
}

quint8 channelValue(quint32 universeId, qint32 channel)
{
    PlaybackEngine& e = engine();
    std::vector<ChannelSource> sources;
    std::lock_guard<std::mutex> lock(e.engineMutex());
    // The record may point at a play element's level: it is read before the lock lets go.
    if (channel < 0 || !e.universeChannelSources(universeId, sources) || std::size_t(channel) >= sources.size())
        return 0;
    return sources[std::size_t(channel)].value();
}

void setProtocolOutputDisabled(quint16, bool)
{
    std::lock_guard<std::mutex> lock(engine().engineMutex());
}

bool isProtocolOutputDisabled(quint16)
{
    return false;
}

// ---- Compositions

void startContentTargetTransition(qint32 elementIndex, qint32 property, qint32 compositionId, quint8 target, qint64 time,
                                  const TransitionRecord& transition)
{
    EngineCommand command = withBlock(Kind::ContentTargetTransition, transition);
    command.a0 = time;
    command.a1 = CommandSlot::pair(elementIndex, compositionId);
    command.a2 = CommandSlot::pair(target, property);
    postOrRun(std::move(command));
}

void startAdjustmentTransition(qint32 elementIndex, qint32 property, qint32 adjustmentId, qint64 time,
                               const TransitionRecord& transition)
{
    EngineCommand command = withBlock(Kind::AdjustmentTransition, transition);
    command.a0 = time;
    command.a1 = CommandSlot::pair(elementIndex, adjustmentId);
    command.a2 = CommandSlot::pair(property, 0);
    postOrRun(std::move(command));
}

float contentTargetOffset(qint32 property, qint32 compositionId, quint8 target)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e) || compositionId < 0)
        return 0;
    const auto composition = committed<Composition>(EngineArrays::Composition, quint32(compositionId));
    if (!composition)
        return 0;
    const CompositionElement* element = e.compositionElements().find(qint32(composition->getControllerNumber()));
    return element ? float(element->contentTargetValue(property, compositionId, target)) / 65536.0f : 0.0f;
}

float adjustmentOffset(qint32 property, qint32 adjustmentId)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e) || adjustmentId < 0)
        return 0;
    const auto adjustment = committed<Adjustment>(EngineArrays::Adjustment, quint32(adjustmentId));
    if (!adjustment)
        return 0;
    const CompositionElement* element = e.compositionElements().find(qint32(adjustment->getControllerNumber()));
    return element ? float(element->adjustmentValue(property, adjustmentId)) / 65536.0f : 0.0f;
}

// ---- Group faders

namespace {

void postFader(quint32 kind, GroupFaderKey key, qint64 startTime, qint32 value, qint32 fade, qint32 delay)
{
    post(EngineCommand(kind, startTime, CommandSlot::pair(qint32(key.value), value), CommandSlot::pair(fade, delay)));
}

} // namespace

void setGroupFader(GroupFaderKey key, qint64 startTime, qint32 level, qint32 fade, qint32 delay)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e))
        postFader(Kind::SetGroupFader, key, startTime, level, fade, delay);
    else
        e.setGroupFader(key, startTime, level, fade, delay);
}

void increaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e))
        postFader(Kind::IncreaseGroupFader, key, startTime, amount, fade, delay);
    else
        e.increaseGroupFader(key, startTime, amount, fade, delay);
}

void decreaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay)
{
    PlaybackEngine& e = engine();
    if (shouldPost(e))
        postFader(Kind::DecreaseGroupFader, key, startTime, amount, fade, delay);
    else
        e.decreaseGroupFader(key, startTime, amount, fade, delay);
}

quint16 groupFaderPercent(GroupFaderKey key)
{
    return engine().groupFaderPercent(key);
}

bool expandFaderKey(GroupFaderKey key, const std::function<void(GroupFaderKey)>& operation)
{
    return engine().expandFaderKey(key, operation);
}

qint32 faderComposition(GroupFaderKey key)
{
    if (key.kind() != GroupFaderKey::ContentTargetKind)
        return -1;
    return key.element() == GroupFaderKey::EveryElement ? -2 : qint32(key.element());
}

// ---- Audio and transport

void setAudioVolume(quint8 percent)
{
    post(EngineCommand(Kind::AudioVolume, qint64(percent)));
}

void setAudioMuted(bool muted)
{
    post(EngineCommand(Kind::AudioMute, qint64(muted ? 1 : 0)));
}

void startSimulation()
{
    post(EngineCommand(CommandKind::StartSimulation), true);
}

void setDate(const QDate& date, const QTime& time)
{
    post(EngineCommand(Kind::SetDate, date.toJulianDay(),
                       CommandSlot::pair(time.isValid() ? time.msecsSinceStartOfDay() : 0, 0)));
}

void setClockPaused(bool paused)
{
    post(EngineCommand(paused ? CommandKind::PauseClock : CommandKind::ResumeClock));
}

void resetSimulation(bool wait)
{
    post(EngineCommand(CommandKind::Reset), wait);
}

void jumpClock(qint32 timelineId, qint32 deltaTicks)
{
    post(EngineCommand(CommandKind::JumpClock, CommandSlot::pair(deltaTicks, timelineId)), true);
}

void setClockRate(qint32 rate)
{
    post(EngineCommand(CommandKind::ClockRate, CommandSlot::pair(rate, 0)));
}

void setTimeSourceMode(qint32 mode)
{
    post(EngineCommand(CommandKind::TimeSourceMode, CommandSlot::pair(mode, 0)));
}

void sync()
{
    post(EngineCommand(CommandKind::Sync), true);
}

void halt()
{
    engine().setHalted(true);
}

void unhalt()
{
    engine().setHalted(false);
}

bool isHalted()
{
    return engine().isHalted();
}

void setSingleTimelineMode(bool on)
{
    engine().setSingleTimelineMode(on);
}

void setAbLoopEnabled(bool on)
{
    engine().setAbLoopEnabled(on);
}

void setTestOptions(bool dumpToFile, bool singleStep, bool noWaits, quint32 dumpLength)
{
    engine().setTestOptions(dumpToFile, dumpLength, singleStep, noWaits);
}

// ---- Lookups

namespace {

template <class F>
qint32 withIndexes(F&& read)
{
    const EngineProject& p = engine().project();
    std::shared_lock<std::shared_mutex> lock(p.indexMutex);
    return read(p);
}

} // namespace

qint32 fixtureIndex(qint32 number)
{
    return withIndexes([&](const EngineProject& p) { return lookup(p.fixtureNumbers, number); });
}

qint32 groupIndex(qint32 number)
{
    return withIndexes([&](const EngineProject& p) { return lookup(p.groupNumbers, number); });
}

qint32 timelineIndex(qint32 number)
{
    return withIndexes([&](const EngineProject& p) {
        const auto& byNumber = p.timelineIndex.get<1>();
        auto it = byNumber.find(number);
        return it == byNumber.end() ? -1 : qint32(it->id);
    });
}

qint32 sceneIndex(qint32 number)
{
    return withIndexes([&](const EngineProject& p) {
        const auto& byNumber = p.sceneIndex.get<0>();
        auto it = byNumber.find(number);
        return it == byNumber.end() ? -1 : qint32(it->id);
    });
}

qint32 compositionIndex(qint32 elementIndex, qint32 number)
{
    return withIndexes([&](const EngineProject& p) {
        auto it = p.compositionNumbers.find(elementIndex);
        return it == p.compositionNumbers.end() ? -1 : lookup(it->second, number);
    });
}

qint32 adjustmentIndex(qint32 elementIndex, qint32 number)
{
    return withIndexes([&](const EngineProject& p) {
        auto it = p.adjustmentNumbers.find(elementIndex);
        return it == p.adjustmentNumbers.end() ? -1 : lookup(it->second, number);
    });
}

std::map<qint32, quint32> compositions(qint32 elementIndex)
{
    const EngineProject& p = engine().project();
    std::shared_lock<std::shared_mutex> lock(p.indexMutex);
    auto it = p.compositionNumbers.find(elementIndex);
    return it == p.compositionNumbers.end() ? std::map<qint32, quint32>() : it->second;
}

qint32 playbackGroupIndex(qint32 number)
{
    return withIndexes([&](const EngineProject& p) { return lookup(p.playbackGroupNumbers, number); });
}

qint32 playbackGroupByName(const char* name)
{
    if (!name)
        return -1;
    return withIndexes([&](const EngineProject& p) {
        auto it = p.playbackGroupNames.find(QByteArray(name));
        if (it == p.playbackGroupNames.end())
            return -1;
        for (const auto& [number, id] : p.playbackGroupNumbers)
            if (id == it->second)
                return number;
        return -1;
    });
}

} // namespace PlaybackAPI
