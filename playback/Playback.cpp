#include "playback/Playback.h"

#include "playback/PlaybackEngine.h"
#include "playback/PlaybackObserver.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "programming/Cuelist.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "scheduling/SunTimes.h"

#include <algorithm>
#include <optional>

namespace {

// round(r · d / 65536), half up.
qint64 scaledBy(qint64 r, qint64 d)
{
    return (r * d + 0x8000) >> 16;
}

// A bound on the restarts and jumps one update may make, so that a cue list whose actions keep
// moving the time back cannot hold the playback thread.
constexpr int MaxStepRounds = 1000;

} // namespace

qint32 lookFade(const Look& look)
{
    const bool holdsAnything = !look.entries.empty() || !look.fragments.empty() || !look.keyedMasks.empty();
    return holdsAnything ? look.getFadeTime() : PlaybackBase::NoFade;
}

PlaybackSettings PlaybackSettings::fromTimeline(const TimelineOptions& o)
{
    PlaybackSettings s;
    s.flags = o.flags;
    s.priority = o.priority;
    s.releaseTime = o.reserved;
    s.audioBand = o.audioBand;
    s.audioChannel = o.audioChannel;
    s.audioPeak = o.audioPeak ? 1 : 0;
    s.tempo = o.tempo;
    s.beatsPerBar = o.beatsPerBar;
    s.beatUnit = o.beatUnit;
    s.timeSource = o.timeSource;
    s.timeOffset = o.timeOffset;
    return s;
}

// ---- PlaybackBase

PlaybackBase::PlaybackBase(PlaybackEngine& engine, qint32 id)
    : objectId(id), m_engine(&engine)
{
}

PlaybackBase::~PlaybackBase()
{
    m_engine->dropPlaybackElements(*this);
}

void PlaybackBase::refresh()
{
    update();
    contentActivePrev = contentActive;
    contentActive = false;
    fxTimer.time = (settings.has(PlaybackSettings::TickClock) ? engine().tick() : time) - fxTimer.start;
    for (auto it = videoTimers.begin(); it != videoTimers.end();) {
        if ((*it)->userCount > 0) {
            (*it)->time = std::max(0, time - (*it)->start);
            ++it;
        } else {
            it = videoTimers.erase(it);
        }
    }
}

void PlaybackBase::stop()
{
    running = false;
    clear();
}

void PlaybackBase::clear()
{
    engine().removePlaybackFromElements(*this);
}

void PlaybackBase::update()
{
    rawTime = heldTime = engine().clock() - startOffset;
    time = scaleTime(rawTime);
}

void PlaybackBase::release(qint32 at, qint32, qint32 fade, bool, bool)
{
    engine().releasePlaybackInElements(*this, at, fade);
}

void PlaybackBase::restart()
{
    rate = Unity;
    startOffset = 0;
    rateBase = 0;
    refresh();
}

void PlaybackBase::setRate(qint32 newRate)
{
    if (settings.timeSource != PlaybackSettings::EngineClock)
        return;
    const qint64 d = rawTime - rateBase;
    rateOffset += qint32(scaledBy(rate, d) - scaledBy(newRate, d));
    rate = newRate;
}

void PlaybackBase::releaseAtClock(qint64 clockTime, qint32 fade)
{
    release(scaleTime(clockTime - startOffset), 0, fade, false, true);
}

void PlaybackBase::addLookNow(const Look& look, qint32 fade)
{
    engine().addLook(*this, look, time, -1, fade, false, false);
}

qint32 PlaybackBase::scaleTime(qint64 raw) const
{
    return qint32(scaledBy(rate, raw - rateBase)) + rateOffset;
}

void PlaybackBase::foldRate()
{
    const qint64 d = rawTime - rateBase;
    rateOffset += qint32(scaledBy(rate, d) - d);
    rate = Unity;
}

void PlaybackBase::postEvent(qint32 type, qint64 value, bool flag, qint64 eventTime) const
{
    PlaybackEvent event;
    event.type = type;
    event.id = objectId;
    event.value = value;
    event.flag = flag;
    event.time = eventTime;
    engine().postPlaybackEvent(event);
}

// ---- TimelinePlayback

TimelinePlayback::TimelinePlayback(PlaybackEngine& engine, Archive::ConstObjectPtr<Cuelist> cuelist,
                                   Archive::ConstObjectPtr<Timeline> timeline)
    : PlaybackBase(engine, cuelist ? qint32(Archive::objectIdOf(*cuelist)) : 0), m_cuelist(std::move(cuelist))
{
    length = cueCount() > 0 ? cueAt(cueCount() - 1) : 0;
    if (timeline)
        syncFromTimeline(std::move(timeline));
}

std::unique_ptr<TimelinePlayback> TimelinePlayback::fromProject(PlaybackEngine& engine,
                                                                Archive::ConstObjectPtr<Cuelist> cuelist)
{
    Archive::ConstObjectPtr<Timeline> timeline;
    if (cuelist && Archive::databaseExists())
        timeline = Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, Archive::objectIdOf(*cuelist)));
    return std::make_unique<TimelinePlayback>(engine, std::move(cuelist), std::move(timeline));
}

void TimelinePlayback::syncFromTimeline(Archive::ConstObjectPtr<Timeline> timeline)
{
    m_timeline = std::move(timeline);
    if (!m_timeline)
        return;
    settings = PlaybackSettings::fromTimeline(m_timeline->options());
    playbackGroup = qint32(m_timeline->getPlaybackGroup());
    timelineLength = m_timeline->getLength() / 10;
}

const Cuelist* TimelinePlayback::cuelist() const
{
    return m_cuelist.get();
}

const Timeline* TimelinePlayback::timeline() const
{
    return m_timeline.get();
}

void TimelinePlayback::setCuelist(Archive::ConstObjectPtr<Cuelist> cuelist)
{
    m_cuelist = std::move(cuelist);
    length = cueCount() > 0 ? cueAt(cueCount() - 1) : 0;
    clear();
}

qint32 TimelinePlayback::cueCount() const
{
    return m_cuelist ? qint32(m_cuelist->cues().size()) : 0;
}

qint32 TimelinePlayback::cueAt(qint32 index) const
{
    return m_cuelist->cues()[std::size_t(index)].number;
}

const Look& TimelinePlayback::cueLook(qint32 index) const
{
    return m_cuelist->cues()[std::size_t(index)].look;
}

bool TimelinePlayback::isTimecode() const
{
    return settings.timeSource >= PlaybackSettings::FirstTimecode && settings.timeSource <= PlaybackSettings::LastTimecode;
}

bool TimelinePlayback::isAudio() const
{
    return settings.timeSource >= PlaybackSettings::FirstAudio && settings.timeSource <= PlaybackSettings::LastAudio;
}

void TimelinePlayback::stop()
{
    paused = false;
    PlaybackBase::stop();
}

void TimelinePlayback::clear()
{
    PlaybackBase::clear();
    currentCue = -1;
    if (running)
        active = true;
}

qint64 TimelinePlayback::sourceValue() const
{
    const PlaybackEngine& e = engine();
    if (!hasTimeSource() || e.timeSourceMode() != 1)
        return e.clock();
    if (settings.timeSource == PlaybackSettings::RealTime)
        return e.timeOfDayTicks();
    if (isTimecode())
        return freeRun ? e.clock() : e.timecodeTicks(settings.timeSource - PlaybackSettings::FirstTimecode);
    if (isAudio()) {
        if (freeRun)
            return e.clock();
        if (cueCount() == 0)
            return 0;
        const qint32 fraction = e.audioLevelFraction(settings.timeSource - PlaybackSettings::FirstAudio, settings.audioBand,
                                                     settings.audioChannel, settings.audioPeak);
        return scaledBy(std::max(length - 1, 0), fraction);
    }
    return 0;
}

void TimelinePlayback::update()
{
    const qint64 x = sourceValue();
    const bool followsSource = !(engine().isSingleTimelineMode() && engine().timeSourceMode() == 0);
    for (int round = 0; round < MaxStepRounds; ++round) {
        rawTime = x;
        if (followsSource) {
            if (settings.timeSource == PlaybackSettings::RealTime) {
                rawTime = ((rawTime - settings.timeOffset) % PlaybackEngine::DayTicks + PlaybackEngine::DayTicks)
                          % PlaybackEngine::DayTicks;
                if (rawTime < heldTime)
                    rate = Unity; // the time of day wrapped or was set back
            } else {
                rawTime -= settings.timeOffset;
            }
        }
        if (paused) {
            if (!hasTimeSource())
                startOffset = rawTime - heldTime;
            rawTime = heldTime;
        } else {
            rawTime -= startOffset;
            heldTime = rawTime;
        }
        time = scaleTime(rawTime);
        cueTime = time - cueBase;
        if (!stepCues())
            return;
    }
}

qint32 TimelinePlayback::overshootOf(qint32 d) const
{
    if (rate == 0)
        return d == 0 ? 0 : 0x7fffffff;
    return qint32(qint64(d) * 65536 / rate);
}

void TimelinePlayback::commonEnd(qint32 overshoot)
{
    currentCue = -1;
    const bool keepActive = (hasTimeSource() || paused) && !settings.has(PlaybackSettings::ReleaseAtEnd)
                            && engine().timeSourceMode() != 0;
    if (!keepActive)
        active = false;
    if (!engine().isSingleTimelineMode())
        postEvent(PlaybackEvent::TimelineEnded, overshoot, false, engine().clock());
}

void TimelinePlayback::releaseBackwards()
{
    release(time, 0, 0, true, false);
    if (!engine().isSingleTimelineMode() && !hasTimeSource())
        active = false;
}

bool TimelinePlayback::stepCues()
{
    if (!active)
        return false;
    const qint32 n = cueCount();
    if (n == 0) {
        active = false;
        running = false;
        return false;
    }
    const qint32 last = n - 1;
    qint32 k = currentCue;
    const qint32 t = cueTime;
    const qint32 endFade = lookFade(cueLook(last));
    const bool endKeepRunning = hasTimeSource() && !settings.has(PlaybackSettings::ReleaseAtEnd);

    if (t < 0) {
        if (k == -1)
            return false;
        releaseBackwards();
        return false;
    }
    if (k == -1) {
        if (t > cueAt(last) && hasTimeSource()) {
            if (settings.has(PlaybackSettings::ReleaseAtEnd))
                active = false;
            return false;
        }
        if (t < cueAt(0))
            return false;
        currentCue = 0;
        playCurrentCue(cueAt(0) + cueBase);
        if (currentCue == -1)
            return true;
        running = true;
        k = currentCue;
    }
    if (k == last && t >= cueAt(last)) {
        const qint32 d = t - cueAt(last);
        const qint32 overshoot = overshootOf(d);
        if (!settings.has(PlaybackSettings::HoldAtEnd))
            release(time - d, overshoot, endFade, endKeepRunning, false);
        commonEnd(overshoot);
        if (settings.has(PlaybackSettings::Loop) && cueAt(last) != 0) {
            startAt(time - d, overshoot, false, true, NoFade);
            return true;
        }
        return false;
    }
    if (t < cueAt(k)) {
        do {
            if (k == 0) {
                releaseBackwards();
                return false;
            }
            --k;
            currentCue = k;
        } while (t < cueAt(k));
        rebuildTo(k);
        heldTime = rawTime;
        return false;
    }
    for (qint32 j = k + 1; j < n;) {
        if (t < cueAt(j))
            return false;
        currentCue = j;
        if (j == last) {
            const qint32 d = t - cueAt(last);
            const qint32 overshoot = overshootOf(d);
            if (settings.has(PlaybackSettings::HoldAtEnd)) {
                runCueActions(time - d, false);
            } else {
                const qint32 before = time;
                playCurrentCue(time - d);
                if (time < before)
                    return true;
                if (!settings.has(PlaybackSettings::KeepEndLook))
                    release(time - d, overshoot, endFade, endKeepRunning, false);
            }
            commonEnd(overshoot);
            if (!hasTimeSource() && settings.has(PlaybackSettings::Loop)) {
                startAt(time - d, overshoot, false, true, NoFade);
                return true;
            }
            return false;
        }
        playCurrentCue(cueAt(j) + cueBase);
        if (currentCue < 0)
            return true;
        j = currentCue + 1;
    }
    return false;
}

void TimelinePlayback::playCurrentCue(qint32 at)
{
    const qint32 index = currentCue;
    engine().addLook(*this, cueLook(index), at, index, fadeOverride, true, false);
    if (fadeOverride != NoFade) {
        bool keep = false;
        if (index < cueCount() - 1) {
            const qint32 rest = fadeOverride - (cueAt(index + 1) - cueAt(index));
            const qint32 nextFade = lookFade(cueLook(index + 1));
            if (rest > 0 && (nextFade == NoFade ? 0 : nextFade) <= rest) {
                fadeOverride = rest;
                keep = true;
            }
        }
        if (!keep)
            fadeOverride = NoFade;
    }
    runCueActions(at, false);
}

void TimelinePlayback::rebuildTo(qint32 k)
{
    if (k == cueCount() - 1 && settings.has(PlaybackSettings::HoldAtEnd))
        --k;
    if (k <= currentCue) {
        const bool wasPaused = paused;
        stop();
        paused = wasPaused;
    }
    while (currentCue != k && currentCue < cueCount() - 1) {
        ++currentCue;
        engine().addLook(*this, cueLook(currentCue), cueAt(currentCue), currentCue, 0, false, true);
        runCueActions(cueAt(currentCue), true);
    }
    running = true;
    startedOnce = true;
}

void TimelinePlayback::runCueActions(qint32 at, bool rebuilding)
{
    if (currentCue < 0 || currentCue >= cueCount())
        return;
    // The cue list is shared and read-only: the reference stays valid even if an action moves
    // the playback to another cue.
    const Cuelist::Cues& cues = m_cuelist->cues();
    const Cue& cue = cues[std::size_t(currentCue)];
    if (cue.macros.empty())
        return;
    const Archive::ConstObjectPtr<Cuelist> keep = m_cuelist;
    const qint64 atClock = clockTimeOf(at);
    const bool single = engine().isSingleTimelineMode();
    for (const CueMacro& macro : cue.macros) {
        const qint32 kind = macro.kind();
        if (rebuilding && kind != 6)
            continue;
        switch (kind) {
        case 2:
            if (!single)
                postEvent(PlaybackEvent::TimelineFlag, macro.value(), false, atClock);
            break;
        case 5:
            if (const DaliMacro* dali = macro.daliMacro())
                engine().sendDali(*dali);
            break;
        case 6:
            if (!single)
                applyWaypoint(macro.value());
            break;
        case 7:
            if (single && engine().isAbLoopEnabled() && !engine().isClockPaused())
                setPosition(qint32(macro.value()) / 10);
            break;
        default:
            break;
        }
    }
}

qint64 TimelinePlayback::clockTimeOf(qint32 t, bool internal) const
{
    if (!internal && hasTimeSource())
        return engine().clock();
    const qint64 r = rate == 0 ? 1 : rate;
    qint64 v = qint64(t - rateOffset) * 65536 / r + startOffset + rateBase;
    if (!engine().isSingleTimelineMode())
        v += settings.timeOffset;
    return v;
}

void TimelinePlayback::start(qint64 clockTime, qint32 fade)
{
    if (hasTimeSource() && engine().timeSourceMode() == 1) {
        rateBase = 0;
        rate = Unity;
        clockTime = 0;
    } else {
        rateBase = clockTime;
    }
    rateOffset = 0;
    time = 0;
    heldTime = clockTime;
    startOffset = 0;
    startSerial = PlaybackEngine::nextStartSerial();
    startAt(0, 0, true, false, fade);
}

void TimelinePlayback::startAt(qint32 base, qint32 overshoot, bool replace, bool notifyFlag, qint32 fade)
{
    paused = false;
    if (cueCount() > 0) {
        if (replace) {
            qint32 releaseFade = 0;
            if (fade != 0) {
                engine().reorderPlaybackInElements(*this);
                releaseFade = fade == NoFade ? lookFade(cueLook(0)) : fade;
            }
            release(base, 0, releaseFade, true, false);
            active = true;
            freeRun = false;
            running = true;
            startedOnce = true;
            cueBase = base;
            fxTimer.start = settings.has(PlaybackSettings::TickClock) ? engine().tick() : 0;
            fadeOverride = fade;
            update();
        } else {
            active = true;
            freeRun = false;
            running = true;
            startedOnce = true;
            cueBase = base;
        }
    }
    if (!engine().isSingleTimelineMode()) {
        postEvent(PlaybackEvent::TimelineStarted, overshoot, notifyFlag, engine().clock() - overshoot);
    } else if (engine().isAbLoopEnabled() && m_timeline && m_timeline->abLoopRegion().isSet()) {
        setPosition(m_timeline->abLoopRegion().start / 10);
    }
}

void TimelinePlayback::release(qint32 at, qint32 overshoot, qint32 fade, bool keepRunning, bool explicitRelease)
{
    if (!running && !contentActive && currentCue == -1)
        return;
    paused = false;
    if (fade == NoFade)
        fade = settings.releaseTime;
    if (settings.timeSource == PlaybackSettings::RealTime || isTimecode())
        at = time;
    if (settings.timeSource == PlaybackSettings::RealTime)
        foldRate();
    engine().releasePlaybackInElements(*this, at, fade);
    currentCue = -1;
    if (explicitRelease && isTimecode()) {
        const quint8 state = engine().timeSources().timecodeBusState(settings.timeSource - PlaybackSettings::FirstTimecode);
        if (settings.has(PlaybackSettings::FreeRunOnRelease) || (state != 1 && state != 2)) {
            freeRun = true;
            startOffset = engine().clock() - rawTime;
        }
    }
    if (isAudio()) {
        freeRun = true;
        startOffset = engine().clock() - rawTime;
    }
    if (keepRunning)
        return;
    running = false;
    if (!engine().isSingleTimelineMode())
        postEvent(PlaybackEvent::TimelineReleased, overshoot,
                  !explicitRelease && settings.has(PlaybackSettings::Loop), engine().clock());
}

void TimelinePlayback::setPosition(qint32 target)
{
    const bool internal = engine().isSingleTimelineMode() && !engine().isClockPaused();
    const qint64 delta = clockTimeOf(target, internal) - clockTimeOf(cueTime, internal);
    if (paused)
        heldTime += delta;
    else
        startOffset -= delta;
    update();
}

void TimelinePlayback::setPositionFraction(qint32 fraction)
{
    if (hasTimeSource() || cueCount() == 0)
        return;
    setPosition(qint32(scaledBy(length, fraction)));
}

qint32 TimelinePlayback::displayPosition() const
{
    const qint32 offset = settings.timeOffset;
    if (!running || cueTime < 0)
        return offset;
    if (!hasTimeSource() && (cueTime > length || !active))
        return length + offset;
    if (cueTime > timelineLength || !active)
        return timelineLength + offset;
    qint64 v = qint64(cueTime) + offset;
    if (settings.timeSource == PlaybackSettings::RealTime)
        v %= PlaybackEngine::DayTicks;
    return qint32(v);
}

qint32 TimelinePlayback::clampJump(qint32 delta) const
{
    return delta < 0 ? std::max(delta, -cueTime) : delta;
}

void TimelinePlayback::applyWaypoint(quint32 key)
{
    auto settle = [this] {
        time = scaleTime(rawTime);
        cueTime = time - cueBase;
    };
    if ((key & 0xFFFF) == 0xFFFF) {
        foldRate();
        settle();
        return;
    }
    const Timeline* tl = m_timeline.get();
    if (!tl)
        return;
    const qint32 at = tl->waypoints().timeOf(key);
    if (at == Timeline::NoTime)
        return;
    const qint32 m = at / 10;
    const qint64 now = clockTimeOf(m, true);
    const qint64 offset = settings.timeOffset;

    std::optional<qint64> target;
    qint32 b = 0;
    const auto& byTime = tl->waypoints().byTime();
    for (auto it = byTime.upper_bound(at); it != byTime.end() && !target; ++it) {
        const quint32 id = it->second;
        b = it->first / 10;
        if ((id & 0xFFFF) == 0xFFFF) {
            target = b + offset;
            break;
        }
        WaypointSection section;
        if (!tl->getWaypointSection(quint16(id >> 16), section))
            continue;
        const auto entry = section.entries.find(quint16(id & 0xFFFF));
        if (entry == section.entries.end())
            continue;
        SystemDateTime when = engine().localNow();
        if (entry->second.event != quint8(AstronomicalEvent::FixedTime))
            when = engine().astronomicalEvents().eventTime(AstronomicalEvent(entry->second.event), when);
        if (!when.isValid())
            continue;
        qint64 candidate = qint64(when.hour) * 360000 + (qint64(when.minute) + entry->second.offset) * 6000
                           + qint64(when.second) * 100;
        if (offset + b >= PlaybackEngine::DayTicks + 1)
            candidate += PlaybackEngine::DayTicks;
        if (candidate > now && candidate > section.start / 10 + offset && candidate < section.end / 10 + offset)
            target = candidate;
    }
    // Without a following waypoint (or with one due right now) there is nothing to bend towards:
    // the timeline runs on at normal speed.
    if (!target || *target == now) {
        foldRate();
        settle();
        return;
    }
    const qint32 newRate = qint32(qint64(b - m) * 65536 / (*target - now));
    const qint64 u = now - offset - rateBase;
    rateOffset += qint32(scaledBy(rate, u) - scaledBy(newRate, u));
    rate = newRate;
    settle();
}

// ---- StaticScenePlayback

StaticScenePlayback::StaticScenePlayback(PlaybackEngine& engine, Archive::ConstObjectPtr<StaticScene> scene)
    : PlaybackBase(engine, scene ? qint32(Archive::objectIdOf(*scene)) : 0), m_scene(std::move(scene))
{
    if (m_scene)
        settings.priority = m_scene->priority;
}

const StaticScene* StaticScenePlayback::scene() const
{
    return m_scene.get();
}

void StaticScenePlayback::setScene(Archive::ConstObjectPtr<StaticScene> scene)
{
    m_scene = std::move(scene);
    if (m_scene)
        settings.priority = m_scene->priority;
    clear();
}

void StaticScenePlayback::clear()
{
    PlaybackBase::clear();
    lookAdded = false;
}

void StaticScenePlayback::start(qint64 clockTime, qint32 fade)
{
    rateBase = clockTime;
    rateOffset = 0;
    time = 0;
    heldTime = clockTime;
    startOffset = 0;
    pendingFade = fade;
    engine().reorderPlaybackInElements(*this);
    release(time, 0, m_scene ? lookFade(m_scene->look) : NoFade, false, false);
    running = true;
    startedOnce = true;
    fxTimer.start = settings.has(PlaybackSettings::TickClock) ? engine().tick() : 0;
    update();
    if (!engine().isSingleTimelineMode())
        postEvent(PlaybackEvent::SceneStarted, 0, false, engine().clock());
}

void StaticScenePlayback::update()
{
    PlaybackBase::update();
    if (running && time > 0 && !lookAdded && m_scene) {
        lookAdded = true;
        engine().addLook(*this, m_scene->look, 0, 0, pendingFade, true, false);
        pendingFade = NoFade;
    }
}

void StaticScenePlayback::release(qint32 at, qint32 overshoot, qint32 fade, bool keepRunning, bool)
{
    if (!running && !contentActive && !lookAdded)
        return;
    if (fade == NoFade)
        fade = settings.releaseTime;
    engine().releasePlaybackInElements(*this, at, fade);
    lookAdded = false;
    if (keepRunning)
        return;
    running = false;
    if (!engine().isSingleTimelineMode())
        postEvent(PlaybackEvent::SceneReleased, overshoot, false, engine().clock());
}
