#include "playback/PlaybackEngine.h"

#include "playback/LiveVideoInput.h"

#include "playback/AddLook.h"
#include "playback/PlayElementHooks.h"
#include "playback/EngineSync.h"
#include "playback/EngineTriggers.h"
#include "playback/PlaybackObserver.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "model/ProjectProperties.h"
#include "nimbet_core/Assert.h"
#include "nimbet_core/Clock.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/Thread.h"
#include "programming/Look.h"

#include <QtCore/QTime>

#include <exception>

namespace {

std::atomic<PlaybackEngine::IoModuleRefresh> g_ioModuleRefresh{nullptr};


std::atomic<qint32> g_startCounter{0};

bool startWithCoreThread(Thread& thread, void (*entry)(void*), void* argument)
{
    thread.start(entry, argument, "playback", 3);
    return thread.nativeHandle() != 0;
}

// Reports a failure of one step of a pass; the pass and the thread go on.
void reportFailure(const char* where, const char* what)
{
    Logging::_gLog(Logging::Error, "Playback engine: %s failed: %s", where, what);
}

} // namespace

PlaybackEngine& PlaybackEngine::get()
{
    static PlaybackEngine engine;
    return engine;
}

PlaybackEngine::PlaybackEngine()
    : m_threadStarter(startWithCoreThread), m_project(std::make_unique<EngineProject>()),
      m_changes(std::make_unique<EngineChanges>())
{
    m_fixedPlaybacks[OverridePlayback] = std::make_unique<PlaybackBase>(*this, 0);
    m_fixedPlaybacks[EditorPlayback] = std::make_unique<PlaybackBase>(*this, 0);
    m_fixedPlaybacks[EditorPlayback]->settings.flags |= PlaybackSettings::TickClock;
    m_fixedPlaybacks[EditorPlayback]->settings.priority = 10;
    m_fixedPlaybacks[DaliPlayback] = std::make_unique<PlaybackBase>(*this, 0);
    m_hooks = withPlayElementHooks(*this);
}

PlaybackEngine::~PlaybackEngine()
{
    stop();
    // The tables delete their objects; playbacks go before the elements they fed.
    m_timelinePlaybacks.clear();
    m_scenePlaybacks.clear();
    // The fixed playbacks too, while the elements they fed still exist.
    for (auto& fixed : m_fixedPlaybacks)
        fixed.reset();
}

// ---- The thread

bool PlaybackEngine::isPlaybackThread() const
{
    const pthread_t id = m_threadId.load();
    return id != 0 && ::pthread_equal(id, ::pthread_self());
}

void PlaybackEngine::setThreadStarter(ThreadStarter starter)
{
    NIMBET_TRAP(isRunning());
    m_threadStarter = starter ? std::move(starter) : ThreadStarter(startWithCoreThread);
}

bool PlaybackEngine::start()
{
    NIMBET_TRAP(isRunning());
    m_thread = std::make_unique<Thread>();
    m_stopRequested.store(false);
    m_outputBaseTick.store(-1);
    m_running.store(true);
    if (!m_threadStarter(*m_thread, &PlaybackEngine::threadEntry, this)) {
        // No pass will ever run: leave the engine stopped so that nobody waits for one.
        Logging::_gLog(Logging::Error, "Playback engine: the playback thread could not be started");
        m_stopRequested.store(true);
        m_thread.reset();
        std::lock_guard<std::mutex> lock(m_commandMutex);
        m_running.store(false);
        m_frameCondition.notify_all();
        return false;
    }

    if (Archive::databaseExists()) {
        try {
            const auto properties = Archive::ConstObjectPtr<ProjectProperties>(Archive::getObject(0, 0));
            if (properties) {
                // The engine's clock keeps the computer's local time, so its sun times are given
                // in the computer's zone too; the process-wide ones serve schedules and scripts.
                const LocationData& location = properties->getLocation();
                m_astronomicalEvents.clearCustomZone();
                m_astronomicalEvents.setLatitudeLongitude(location.latitude, location.longitude);
                Astro::setSunLocation(location.latitude, location.longitude, SystemDateTime::now());
            }
        } catch (const std::exception& e) {
            reportFailure("reading the project location", e.what());
        }
    }
    return true;
}

void PlaybackEngine::stop()
{
    m_stopRequested.store(true);
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    std::deque<EngineCommand> dropped;
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        dropped.swap(m_commands);
        m_running.store(false);
        // Every poster still waiting for a pass returns now.
        m_frameCondition.notify_all();
    }
    // The dropped commands free their blocks here, outside the lock.
}

bool PlaybackEngine::isStopRequested() const
{
    return m_stopRequested.load();
}

void PlaybackEngine::threadEntry(void* self)
{
    static_cast<PlaybackEngine*>(self)->threadBody();
}

void PlaybackEngine::threadBody()
{
    m_threadId.store(::pthread_self());
    qint64 steps = 0;
    while (!m_stopRequested.load()) {
        const qint64 now = Time::getCurrent();
        try {
            if (!m_halted.load()) {
                qint64 t;
                if (m_stepping) {
                    ++steps;
                    t = steps;
                } else {
                    t = now / 10 + steps;
                }
                advance(t);
            }
        } catch (const std::exception& e) {
            reportFailure("an advance", e.what());
        } catch (...) {
            reportFailure("an advance", "unknown exception");
        }
        for (PlayAudio* player : m_audioPlayers) {
            try {
                player->service();
            } catch (const std::exception& e) {
                reportFailure("an audio player", e.what());
            } catch (...) {
                reportFailure("an audio player", "unknown exception");
            }
        }
        try {
            applyProjectChanges();
        } catch (const std::exception& e) {
            reportFailure("applying project changes", e.what());
        } catch (...) {
            reportFailure("applying project changes", "unknown exception");
        }
        {
            std::lock_guard<std::mutex> lock(m_commandMutex);
            ++m_frameCounter;
            m_frameCondition.notify_all();
            runCommands();
        }
        qint64 elapsed = Time::getCurrent() - now;
        if (elapsed < 0)
            elapsed = 0;
        const qint64 rest = m_periodMs.load() - elapsed;
        if (rest <= 0 || m_noWaits)
            yieldThread();
        else
            sleepMilliseconds(unsigned(rest));
    }
    m_threadId.store(0);
}

// ---- Options

void PlaybackEngine::setTestOptions(bool dumpOutput, quint32 outputStopTick, bool stepping, bool noWaits)
{
    NIMBET_TRAP(isRunning());
    m_dumpOutput = dumpOutput;
    m_outputStopTick = outputStopTick;
    m_stepping = stepping;
    m_noWaits = noWaits;
    m_periodMs.store(stepping ? 10 : 60);
}

void PlaybackEngine::prepareActivation(const QString& projectFolder)
{
    NIMBET_TRAP(isRunning());
    m_frameArrayFolder = projectFolder + "/" + "framearrays" + "/";
    m_periodMs.store(m_stepping ? 10 : 60);
    setRate(Unity);
    m_skipDriverOutputOnce.store(true);
    m_halted.store(true);
}

qint32 PlaybackEngine::frameCounter() const
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return m_frameCounter;
}

std::size_t PlaybackEngine::queuedCommandCount() const
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return m_commands.size();
}

// ---- The clock

void PlaybackEngine::setClockState(qint64 offset, qint32 rate)
{
    m_clockOffset.store(offset);
    m_rate.store(rate);
    m_clock.store(scaled(m_tick.load(), rate) + offset);
}

void PlaybackEngine::setRate(qint32 rate)
{
    if (m_paused.load()) {
        m_savedRate.store(rate);
        return;
    }
    const qint64 t = m_tick.load();
    const qint32 old = m_rate.load();
    setClockState(m_clockOffset.load() + scaled(t, old) - scaled(t, rate), rate);
}

void PlaybackEngine::pauseClock()
{
    if (m_paused.load())
        return;
    const qint32 old = m_rate.load();
    m_savedRate.store(old);
    m_paused.store(true);
    setClockState(m_clockOffset.load() + scaled(m_tick.load(), old), 0);
}

void PlaybackEngine::resumeClock()
{
    if (!m_paused.load())
        return;
    const qint64 t = m_tick.load();
    const qint32 saved = m_savedRate.load();
    m_paused.store(false);
    setClockState(m_clockOffset.load() + scaled(t, m_rate.load()) - scaled(t, saved), saved);
}

void PlaybackEngine::jumpClock(qint64 delta)
{
    const qint64 now = m_clock.load();
    qint64 offset = m_clockOffset.load();
    if (now + delta < 0)
        offset -= now;
    else
        offset += delta;
    setClockState(offset, m_rate.load());
}

// ---- Commands

void PlaybackEngine::setCommandHandler(quint32 kind, CommandHandler handler)
{
    NIMBET_TRAP(isRunning());
    if (handler)
        m_extraHandlers[kind] = std::move(handler);
    else
        m_extraHandlers.erase(kind);
}

void PlaybackEngine::postCommand(EngineCommand& command, bool wait)
{
    std::unique_lock<std::mutex> lock(m_commandMutex);
    if (!m_running.load() || m_stopRequested.load())
        return; // dropped: the caller's record keeps (and frees) its block
    const qint32 posted = m_frameCounter;
    m_commands.push_back(std::move(command));
    command.block.reset();
    if (!wait || m_halted.load() || isPlaybackThread())
        return;
    m_frameCondition.wait(lock, [&] {
        return quint32(m_frameCounter) - quint32(posted) >= 2u || m_stopRequested.load() || m_halted.load();
    });
}

void PlaybackEngine::runCommands()
{
    while (!m_commands.empty()) {
        EngineCommand command = std::move(m_commands.front());
        m_commands.pop_front();
        try {
            executeCommand(command);
        } catch (const std::exception& e) {
            Logging::_gLog(Logging::Error, "Playback engine: command %u failed: %s", command.kind, e.what());
        } catch (...) {
            Logging::_gLog(Logging::Error, "Playback engine: command %u failed", command.kind);
        }
    }
}

void PlaybackEngine::executeCommand(EngineCommand& c)
{
    const qint64 now = clock();
    switch (c.kind) {
    case CommandKind::StartTimeline:
        if (TimelinePlayback* p = timelinePlayback(c.a1.lo())) {
            qint64 at = c.a0.value;
            if (isSingleTimelineMode()) {
                p->restart();
                at = now;
            }
            p->start(at, c.a1.hi());
        }
        break;
    case CommandKind::ReleaseTimeline:
        if (TimelinePlayback* p = timelinePlayback(c.a1.lo())) {
            p->releaseAtClock(isSingleTimelineMode() ? now : c.a0.value, c.a1.hi());
            p->active = false;
        }
        break;
    case CommandKind::ToggleTimeline:
        if (TimelinePlayback* p = timelinePlayback(c.a1.lo())) {
            if (!p->running) {
                p->start(c.a0.value, c.a1.hi());
            } else {
                p->releaseAtClock(c.a0.value, c.a1.hi());
                p->active = false;
            }
        }
        break;
    case CommandKind::PauseTimeline:
    case CommandKind::ResumeTimeline:
        if (TimelinePlayback* p = timelinePlayback(c.a1.lo()))
            p->setPaused(c.kind == CommandKind::PauseTimeline);
        break;
    case CommandKind::TimelineRate:
        if (TimelinePlayback* p = timelinePlayback(c.a1.lo()))
            p->setRate(c.a1.hi());
        break;
    case CommandKind::TimelinePosition:
        if (TimelinePlayback* p = timelinePlayback(c.a1.lo()))
            p->setPosition(c.a1.hi());
        break;
    case CommandKind::StartScene:
        if (StaticScenePlayback* p = scenePlayback(c.a1.lo()))
            p->start(c.a0.value, PlaybackBase::NoFade);
        break;
    case CommandKind::ReleaseScene:
        if (StaticScenePlayback* p = scenePlayback(c.a1.lo()))
            p->releaseAtClock(c.a0.value, c.a1.hi());
        break;
    case CommandKind::ToggleScene:
        if (StaticScenePlayback* p = scenePlayback(c.a1.lo())) {
            if (!p->running)
                p->start(c.a0.value, PlaybackBase::NoFade);
            else
                p->releaseAtClock(c.a0.value, c.a1.hi());
        }
        break;
    case CommandKind::LiveLook:
        if (PlaybackBase* p = fixedPlayback(c.a0.lo()); p && c.a0.lo() != OverridePlayback) {
            if (const Look* look = c.blockAs<Look>())
                p->addLookNow(*look, c.a0.hi());
        }
        break;
    case CommandKind::ReleaseFixedPlayback:
        if (PlaybackBase* p = fixedPlayback(c.a0.lo())) {
            if (c.a0.lo() == OverridePlayback)
                p->releaseAtClock(now, c.a0.hi());
            else
                removePlaybackFromElements(*p);
        }
        break;
    case CommandKind::PauseAllTimelines:
    case CommandKind::ResumeAllTimelines:
        for (TimelinePlayback* p : m_timelinePlaybacks)
            p->setPaused(c.kind == CommandKind::PauseAllTimelines);
        break;
    case CommandKind::Sync:
        break;
    case CommandKind::StartSimulation: {
        resetPlaybacks();
        resumeClock();
        PlaybackEvent startUp;
        startUp.type = PlaybackEvent::StartUp;
        startUp.time = clock();
        postPlaybackEvent(startUp);
        break;
    }
    case CommandKind::PauseClock:
        pauseClock();
        break;
    case CommandKind::ResumeClock:
        resumeClock();
        break;
    case CommandKind::Reset:
        resetPlaybacks();
        break;
    case CommandKind::JumpClock: {
        qint64 delta = c.a0.lo();
        if (isSingleTimelineMode()) {
            if (TimelinePlayback* p = timelinePlayback(c.a0.hi()))
                delta = p->clampJump(qint32(delta));
        }
        jumpClock(delta);
        break;
    }
    case CommandKind::ClockRate:
        setRate(c.a0.lo());
        break;
    case CommandKind::TimeSourceMode:
        m_timeSourceMode.store(c.a0.lo());
        break;
    default:
        if (auto it = m_extraHandlers.find(c.kind); it != m_extraHandlers.end())
            it->second(c);
        else
            executeFacadeCommand(c);
        break;
    }
}

// ---- One pass

void PlaybackEngine::setIoModuleRefresh(IoModuleRefresh refresh)
{
    g_ioModuleRefresh.store(refresh);
}

void PlaybackEngine::advance(qint64 t)
{
    // The output stop tick counts from the play's first advance, not from the start of the
    // process: a slow project open must not use up the ticks a test dump asked for.
    if (m_outputBaseTick.load() < 0)
        m_outputBaseTick.store(t - 1);
    for (CompositionElement* element : m_compositionElements)
        element->prepareFrame();
    if (m_skipDriverOutputOnce.load()) {
        m_skipDriverOutputOnce.store(false);
    } else if (m_outputStopTick == 0 || t - m_outputBaseTick.load() < qint64(m_outputStopTick)) {
        for (DriverGroup* group : m_driverGroups)
            group->outputUniverses();
    }
    m_tick.store(t);
    m_clock.store(scaled(t, m_rate.load()) + m_clockOffset.load());
    const qint64 now = m_clock.load();
    // The time sources first, then the trigger events queued before this step.
    m_timeSources.update();
    if (IoModuleRefresh refresh = g_ioModuleRefresh.load())
        refresh(now);
    if (EngineTriggers* triggers = m_triggers.load())
        triggers->engineStep();
    tickGroupFaders(now);

    {
        // Readers on other threads copy playback state under the engine mutex.
        std::lock_guard<std::mutex> lock(m_engineMutex);
        for (auto& fixed : m_fixedPlaybacks)
            fixed->refresh();
        for (TimelinePlayback* playback : m_timelinePlaybacks)
            playback->refresh();
        for (StaticScenePlayback* playback : m_scenePlaybacks)
            playback->refresh();
    }
    {
        // Live-video elements sample the current picture: the capture side must not swap it
        // while the elements compute their outputs or the compositions compose.
        LiveVideoLock liveVideo(LiveVideoInput::instance());
        for (PlayFixElement* element : m_playFixElements)
            element->refresh();
    }
    {
        LiveVideoLock liveVideo(LiveVideoInput::instance());
        for (CompositionElement* element : m_compositionElements)
            element->compose(now);
    }
    for (PlayAudio* player : m_audioPlayers)
        player->update(now);
}

void PlaybackEngine::applyProjectChanges()
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (m_changeWord == 0 || (m_changeWord & HoldBit))
        return;
    try {
        runReloads();
    } catch (...) {
        // The engine keeps running on what it has; the changes of the failed pass are dropped so
        // that the same failure does not repeat every pass.
        m_changeWord = 0;
        clearChangeSets();
        throw;
    }
    m_changeWord = 0;
}

// ---- Objects

PlaybackBase* PlaybackEngine::fixedPlayback(long long index) const
{
    if (index < 0 || std::size_t(index) >= FixedPlaybackCount)
        return nullptr;
    return m_fixedPlaybacks[std::size_t(index)].get();
}

bool PlaybackEngine::addPlayFixElement(long long id, std::unique_ptr<PlayFixElement> element)
{
    if (element)
        element->setCurves(m_curves);
    return m_playFixElements.insert(id, std::move(element));
}

void PlaybackEngine::resetPlaybacks()
{
    for (TimelinePlayback* p : m_timelinePlaybacks) {
        p->stop();
        p->active = false;
    }
    for (StaticScenePlayback* p : m_scenePlaybacks)
        p->stop();
    for (auto& fixed : m_fixedPlaybacks)
        fixed->stop();
    for (CompositionElement* element : m_compositionElements)
        element->reset();
    clearElementState();
    m_audioVolume = 100;
    for (PlayAudio* player : m_audioPlayers)
        player->setVolume(100);
    if (!m_paused.load()) {
        m_savedRate.store(m_rate.load());
        m_paused.store(true);
    }
    m_rate.store(0);
    m_clockOffset.store(0);
    m_clock.store(0);
    for (TimelinePlayback* p : m_timelinePlaybacks)
        p->restart();
    for (StaticScenePlayback* p : m_scenePlaybacks)
        p->restart();
    for (auto& fixed : m_fixedPlaybacks)
        fixed->restart();
}

void PlaybackEngine::addLook(PlaybackBase& playback, const Look& look, qint32 time, qint32 cueIndex, qint32 fade,
                             bool replaceSame, bool reuseTimers)
{
    addLookToPlayback(*this, playback, look, time, cueIndex, fade, replaceSame, reuseTimers);
    if (PlaybackObserver* o = observer())
        o->lookAdded(playback, look, time, cueIndex, fade);
}

void PlaybackEngine::dropPlaybackElements(const PlaybackBase& playback)
{
    for (PlayFixElement* element : m_playFixElements)
        element->removePlayback(playback);
    for (CompositionElement* element : m_compositionElements)
        element->removePlayback(playback);
    for (PlayAudio* player : m_audioPlayers)
        player->removePlayback(playback);
}

void PlaybackEngine::removePlaybackFromElements(PlaybackBase& playback)
{
    for (PlayFixElement* element : m_playFixElements)
        element->removePlayback(playback);
    for (CompositionElement* element : m_compositionElements)
        element->removePlayback(playback);
    for (PlayAudio* player : m_audioPlayers)
        player->removePlayback(playback);
    if (PlaybackObserver* o = observer())
        o->playbackRemoved(playback);
}

void PlaybackEngine::releasePlaybackInElements(PlaybackBase& playback, qint32 time, qint32 fade)
{
    if (fade == PlaybackBase::NoFade)
        fade = 200;
    for (PlayFixElement* element : m_playFixElements)
        element->releasePlayback(playback, time, fade);
    for (CompositionElement* element : m_compositionElements)
        element->releasePlayback(playback, time, fade);
    for (PlayAudio* player : m_audioPlayers)
        player->releasePlayback(playback, time, fade);
    if (PlaybackObserver* o = observer())
        o->playbackReleased(playback, time, fade);
}

void PlaybackEngine::reorderPlaybackInElements(PlaybackBase& playback)
{
    for (PlayFixElement* element : m_playFixElements)
        element->reorderPlayback(playback);
    for (CompositionElement* element : m_compositionElements)
        element->reorderPlayback(playback);
}

void PlaybackEngine::postPlaybackEvent(const PlaybackEvent& event)
{
    if (EngineTriggers* t = triggers())
        t->playbackEvent(event);
}

void PlaybackEngine::sendDali(const DaliActionData& command)
{
    if (EngineTriggers* t = triggers())
        t->daliCommand(command);
}

// ---- Time sources

qint64 PlaybackEngine::timeOfDayTicks() const
{
    if (m_timeOfDaySource)
        return m_timeOfDaySource();
    return QTime::currentTime().msecsSinceStartOfDay() / 10;
}

qint32 PlaybackEngine::audioLevelFraction(int bus, quint16 band, quint16 channel, quint8 peak) const
{
    return qint32(qint64(m_timeSources.audioBandLevel(bus, band, channel, peak != 0)) * 65536 / 255);
}

SystemDateTime PlaybackEngine::localNow() const
{
    if (m_localTimeSource)
        return m_localTimeSource();
    return SystemDateTime::now();
}

qint32 PlaybackEngine::nextStartSerial()
{
    return ++g_startCounter;
}

// ---- Project changes

void PlaybackEngine::raiseChanges(quint32 bits)
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_changeWord |= bits | HoldBit;
}

void PlaybackEngine::releaseChanges()
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_changeWord &= ~HoldBit;
}

quint32 PlaybackEngine::pendingChanges() const
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    return m_changeWord;
}
