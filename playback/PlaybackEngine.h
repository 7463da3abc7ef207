#pragma once
// The show engine of the workstation's simulation. It holds the run-time objects built from the
// open project and runs them on its own thread, "playback", in passes of a fixed period: each pass
// advances an engine clock in ticks of 10 ms, steps every object in a fixed order, applies the
// project changes reported by the GUI thread, counts the pass and runs the commands that other
// threads queued. Other threads never call into the engine's objects: they post commands, read
// the clock and flags (atomics), or take the engine mutex to copy values out.
//
// There is one engine per process (get()); tests and benchmarks may make their own.

#include "playback/EngineActivation.h"
#include "playback/EngineCommand.h"
#include "playback/EngineCurves.h"
#include "playback/EngineObjects.h"
#include "playback/GroupFader.h"
#include "playback/ObjectTable.h"
#include "playback/Playback.h"
#include "playback/TimeSourceTable.h"

#include "nimbet_core/SystemDateTime.h"
#include "scheduling/SunTimes.h"

#include <QtCore/QString>

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class EngineTriggers;
class PlaybackObserver;
class Thread;
struct EngineChanges;
namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive
struct DaliActionData;
struct PlaybackEvent;

class PlaybackEngine {
public:
    static constexpr std::size_t TimelineCapacity = 1000;
    static constexpr std::size_t SceneCapacity = 1000;
    static constexpr std::size_t DriverGroupCapacity = 40;
    static constexpr std::size_t PlayFixElementCapacity = 60000;
    static constexpr std::size_t CompositionElementCapacity = 40;
    static constexpr std::size_t AudioPlayerCapacity = 41;
    static constexpr std::size_t WorkstationAudioSlot = 40;
    static constexpr std::size_t FixedPlaybackCount = 3;
    static constexpr qint32 Unity = 0x10000;
    static constexpr qint64 DayTicks = 8640000;

    // Fixed playbacks: overrides, the live editor's look, the DALI configuration view's look.
    enum FixedPlayback { OverridePlayback = 0, EditorPlayback = 1, DaliPlayback = 2 };

    // The process's engine, made on first use and destroyed at exit.
    static PlaybackEngine& get();

    PlaybackEngine();
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // ---- The thread
    // Starts the playback thread. Starting a running engine is a programming error (fatal).
    // False, with the failure in the log and the engine left stopped, when the thread could not
    // be created.
    bool start();
    // Stops and joins the thread, wakes every poster still waiting, and destroys the queued
    // commands unexecuted. Harmless when the thread does not run.
    void stop();
    bool isRunning() const { return m_running.load(); }
    // Set by stop() before it waits for the thread.
    bool isStopRequested() const;
    bool isPlaybackThread() const;
    // How the thread is created; a starter returns false when it could not start the thread.
    // Set only while the engine is stopped.
    using ThreadStarter = std::function<bool(Thread& thread, void (*entry)(void*), void* argument)>;
    void setThreadStarter(ThreadStarter starter);

    // ---- Test options (set once, before the engine first runs)
    // dumpOutput: hand every output driver the dump flag; outputStopTick: no output from this
    // tick on (0: no limit); stepping: one tick per pass; noWaits: passes run back to back.
    void setTestOptions(bool dumpOutput, quint32 outputStopTick, bool stepping, bool noWaits);
    bool dumpOutput() const { return m_dumpOutput; }
    quint32 outputStopTick() const { return m_outputStopTick; }
    // The tick before the first advance since the engine started (-1 before it): the stop tick
    // counts from here.
    qint64 outputBaseTick() const { return m_outputBaseTick.load(); }
    bool isStepping() const { return m_stepping; }
    bool hasNoWaits() const { return m_noWaits; }
    qint32 periodMs() const { return m_periodMs.load(); }

    // The engine-side start of an activation (stopped only): the frame-array folder, the period,
    // real-time rate, no output on the first advance, halted.
    void prepareActivation(const QString& projectFolder);
    QString frameArrayFolder() const { return m_frameArrayFolder; }

    // ---- Run state and modes
    bool isHalted() const { return m_halted.load(); }
    void setHalted(bool halted) { m_halted.store(halted); }
    bool isSingleTimelineMode() const { return m_singleTimelineMode.load(); }
    void setSingleTimelineMode(bool on) { m_singleTimelineMode.store(on); }
    bool isAbLoopEnabled() const { return m_abLoopEnabled.load(); }
    void setAbLoopEnabled(bool on) { m_abLoopEnabled.store(on); }
    qint32 timeSourceMode() const { return m_timeSourceMode.load(); }
    // Passes completed since construction (wraps).
    qint32 frameCounter() const;

    // ---- The clock: clock = round(tick × rate / 65536) + clockOffset
    qint64 tick() const { return m_tick.load(); }
    qint64 clock() const { return m_clock.load(); }
    qint32 rate() const { return m_rate.load(); }
    qint32 savedRate() const { return m_savedRate.load(); }
    qint64 clockOffset() const { return m_clockOffset.load(); }
    bool isClockPaused() const { return m_paused.load(); }
    // Playback thread (or stopped engine) only: each keeps the clock continuous.
    void setRate(qint32 rate);
    void pauseClock();
    void resumeClock();
    // Moves the clock by delta ticks; a jump below 0 lands on 0.
    void jumpClock(qint64 delta);
    // round(t × r / 65536), rounding half up.
    static qint64 scaled(qint64 t, qint64 r) { return (t * r + 0x8000) >> 16; }

    // ---- Commands
    // Queues the command for the playback thread. With wait, returns once the engine completed
    // two more passes (at once when it is halted or stopped, or when called on the playback
    // thread). When the thread does not run the command is dropped and the caller's record keeps
    // its block.
    void postCommand(EngineCommand& command, bool wait);
    void postCommand(EngineCommand&& command, bool wait) { postCommand(command, wait); }
    // Runs one command (playback thread, command mutex held). A command that fails is reported
    // and consumed; the thread and the rest of the queue go on.
    void executeCommand(EngineCommand& command);
    std::size_t queuedCommandCount() const;
    // The handler of a kind the engine does not run itself (set while stopped).
    using CommandHandler = std::function<void(EngineCommand&)>;
    void setCommandHandler(quint32 kind, CommandHandler handler);

    // ---- One pass
    // One engine step at tick t (the thread calls it; so may a benchmark while stopped).
    void advance(qint64 t);
    // The IO module runtime's refresh: run by every step after the time sources and before the
    // trigger step, with the scaled clock; the step waits for it. None while no runtime runs.
    using IoModuleRefresh = void (*)(qint64 engineTime);
    static void setIoModuleRefresh(IoModuleRefresh refresh);
    // Applies the project changes reported since the last pass (takes the engine mutex); nothing
    // while the edit that reported them is still being committed (the hold bit).
    void applyProjectChanges();
    static constexpr quint32 HoldBit = 0x10000000;
    // Records pending change bits together with the hold bit (GUI thread, during a commit).
    void raiseChanges(quint32 bits);
    // The edit is complete: its changes may be applied by the next pass.
    void releaseChanges();
    quint32 pendingChanges() const;

    // ---- Objects (playback thread, or while stopped)
    ObjectTable<TimelinePlayback>& timelinePlaybacks() { return m_timelinePlaybacks; }
    ObjectTable<StaticScenePlayback>& scenePlaybacks() { return m_scenePlaybacks; }
    ObjectTable<DriverGroup>& driverGroups() { return m_driverGroups; }
    ObjectTable<PlayFixElement>& playFixElements() { return m_playFixElements; }
    ObjectTable<CompositionElement>& compositionElements() { return m_compositionElements; }
    ObjectTable<PlayAudio>& audioPlayers() { return m_audioPlayers; }
    TimelinePlayback* timelinePlayback(long long id) const { return m_timelinePlaybacks.find(id); }
    StaticScenePlayback* scenePlayback(long long id) const { return m_scenePlaybacks.find(id); }
    PlaybackBase* fixedPlayback(long long index) const;
    // Files a play fixture element under its fixture element id, reading this engine's curves.
    bool addPlayFixElement(long long id, std::unique_ptr<PlayFixElement> element);
    PlayFixElement* playFixElement(long long id) const { return m_playFixElements.find(id); }
    // The crossfade paths, effect tables and dimmer curves of the project (built-in until set).
    EngineCurves& curves() { return m_curves; }
    const EngineCurves& curves() const { return m_curves; }

    // Stops every playback, resets the compositions, sets every audio volume to 100, pauses the
    // clock at zero and restarts every playback.
    void resetPlaybacks();

    // ---- What playbacks do to their play elements (the element code fills these in)
    void addLook(PlaybackBase& playback, const Look& look, qint32 time, qint32 cueIndex, qint32 fade, bool replaceSame,
                 bool reuseTimers);
    void removePlaybackFromElements(PlaybackBase& playback);
    // A playback being destroyed: its play elements leave every parameter at once (no
    // notification), so that no element outlives the playback, its clock or its video timers.
    void dropPlaybackElements(const PlaybackBase& playback);
    // A fade of INT_MAX becomes 200.
    void releasePlaybackInElements(PlaybackBase& playback, qint32 time, qint32 fade);
    void reorderPlaybackInElements(PlaybackBase& playback);

    // ---- Notifications: the trigger system (installed by the trigger manager) and views
    void setTriggers(EngineTriggers* triggers) { m_triggers.store(triggers); }
    EngineTriggers* triggers() const { return m_triggers.load(); }
    void setObserver(PlaybackObserver* observer) { m_observer.store(observer); }
    PlaybackObserver* observer() const { return m_observer.load(); }
    void postPlaybackEvent(const PlaybackEvent& event);
    void sendDali(const DaliActionData& command);

    // ---- Time sources
    TimeSourceTable& timeSources() { return m_timeSources; }
    const TimeSourceTable& timeSources() const { return m_timeSources; }
    // Local wall-clock time of day in ticks (wraps at 8640000).
    qint64 timeOfDayTicks() const;
    qint64 timecodeTicks(int bus) const { return m_timeSources.timecodeTicks(bus); }
    // The bus's analysed level (0..255) as a 16.16 fraction: level × 65536 / 255.
    qint32 audioLevelFraction(int bus, quint16 band, quint16 channel, quint8 peak) const;
    // The current local date and time (waypoints read the sun times of its day).
    SystemDateTime localNow() const;
    // The sun times of the project's location (set when the engine starts), in the computer's
    // local time like the engine's clock; shared by the playback thread and its readers.
    AstronomicalEventCalculator& astronomicalEvents() { return m_astronomicalEvents; }
    // Replace the wall clock the engine reads (for tests and simulations); set while stopped.
    void setTimeOfDaySource(std::function<qint64()> source) { m_timeOfDaySource = std::move(source); }
    void setLocalTimeSource(std::function<SystemDateTime()> source) { m_localTimeSource = std::move(source); }

    // Taken by readers on other threads and by the change application.
    std::mutex& engineMutex() { return m_engineMutex; }
    std::mutex& faderMutex() { return m_faderMutex; }

    // Counts timeline starts process-wide.
    static qint32 nextStartSerial();

    // ---- The project (EngineActivation.cpp); activate and deactivate only while stopped
    // Builds every run-time object and index from the current project and leaves the engine
    // halted. The integer is not used. keepFaders keeps the group faders and links them to the
    // new elements.
    void activate(const QString& projectFolder, int unused = -1, bool keepFaders = false);
    // Deletes everything activation built (not the clock, faders, pending changes, queue, fixed
    // playbacks or frame-array folder). It is the engine's side of closing the project, so the
    // frame-array store forgets the project's arrays too; an engine rebuilt for the same project
    // (another compute device) passes keepFrameArrays and the store keeps what it knows of them.
    void deactivate(bool keepFrameArrays = false);
    // The frame-array folder; a running engine also reopens the timelines' frame arrays.
    void setProjectFolder(const QString& projectFolder);
    // While stopped; the play element code fills in what the hooks leave empty.
    void setHooks(EngineHooks hooks);
    const EngineHooks& hooks() const { return m_hooks; }
    EngineProject& project() { return *m_project; }
    const EngineProject& project() const { return *m_project; }
    // The fixture element ids of the group, ascending (unchanged for an unknown group).
    void groupElements(quint32 groupId, std::vector<quint32>& elements) const;
    // Removes every old entry of every record, then adds every new entry.
    void applyFixturePatch(const std::vector<FixturePatchUpdate>& updates);
    void applyPixelPatch(const std::vector<PixelPatchUpdate>& updates);
    void rebuildPlaybackGroups();
    // Builds (or adds to) the pixel-matrix map entry of the matrix.
    void buildPixelMatrixEntry(quint32 matrixId);
    // Builds, initialises and stores the play fixture element of the fixture element.
    PlayFixElement* createPlayFixElement(quint32 elementId);
    // Universe driver access (callers hold the engine mutex).
    qint64 universeChannelValues(quint32 universeId, qint64 a, qint64 b);
    qint32 parkUniverseChannel(quint32 universeId, qint32 channel, quint8 value);
    void unparkUniverseChannel(quint32 universeId, qint32 channel);
    bool universeChannelSources(quint32 universeId, std::vector<ChannelSource>& copy);

    // ---- Project changes (EngineSync.cpp): GUI thread, during a commit
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onObjectChanged(const Archive::ObjectChangeSignal& signal);
    // Entries waiting in the change set of the array.
    std::size_t pendingChangeCount(quint32 arrayId) const;

    // ---- Group faders (GroupFader.cpp); the set operations run on the playback thread
    void setGroupFader(GroupFaderKey key, qint64 startTime, qint32 level, qint32 fade, qint32 delay);
    void increaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay);
    void decreaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay);
    // 100 without a fader, else the current level in percent, rounded (any thread).
    quint16 groupFaderPercent(GroupFaderKey key);
    void tickGroupFaders(qint64 now);
    void applyGroupFader(GroupFaderKey key, GroupFaderState& state);
    void detachGroupFader(GroupFaderKey key, GroupFaderState& state);
    // Calls the operation for every key a wildcard key stands for; true when the key is not a
    // wildcard and the caller goes on with it.
    bool expandFaderKey(GroupFaderKey key, const std::function<void(GroupFaderKey)>& operation) const;
    // A copy of the fader of the key, or null (any thread).
    std::optional<GroupFaderState> groupFader(GroupFaderKey key);
    std::size_t groupFaderCount();
    // Unlinks every element from its masters, resets the composition elements' parameters and
    // empties the fader table.
    void clearElementState();

    // ---- The facade's command kinds (PlaybackAPI.cpp)
    // Runs a kind of the control facade; false for a kind it does not know.
    bool executeFacadeCommand(EngineCommand& command);
    void applyFixtureOverride(quint32 fixtureId, const UserApi::OverrideData& data);
    void applyElementsOverride(const std::vector<quint32>& elementIds, UserApi::OverrideData& data);
    void releaseAll(qint64 time, qint32 fade, bool timelines, bool scenes);
    void releaseAllInGroup(qint64 time, qint32 fade, qint32 playbackGroup, bool invert, bool timelines, bool scenes);
    bool isAudioMuted() const { return m_audioMuted; }
    int audioVolume() const { return m_audioVolume; }

private:
    static void threadEntry(void* self);
    void threadBody();
    void runCommands();
    void setClockState(qint64 offset, qint32 rate);
    // The reloads of the recorded changes (EngineSync.cpp; engine mutex held).
    void runReloads();
    void clearChangeSets();
    // The project's crossfade paths, dimmer curves and effect tables into the engine's tables.
    void reloadCurves(bool paths, bool dimmerCurves, bool fxTables);
    void applyAudioGain();

    // Clock and modes: written on the playback thread (or while stopped), read anywhere.
    std::atomic<qint64> m_tick{0};
    std::atomic<qint64> m_clock{0};
    std::atomic<qint32> m_rate{Unity};
    std::atomic<qint32> m_savedRate{0};
    std::atomic<qint64> m_clockOffset{0};
    std::atomic<bool> m_paused{false};
    QString m_frameArrayFolder;

    AstronomicalEventCalculator m_astronomicalEvents;

    std::unique_ptr<Thread> m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{true};
    std::atomic<pthread_t> m_threadId{0};
    ThreadStarter m_threadStarter;
    std::atomic<qint32> m_periodMs{60};
    std::atomic<bool> m_skipDriverOutputOnce{true};
    std::atomic<bool> m_halted{false};
    std::atomic<bool> m_singleTimelineMode{false};
    std::atomic<bool> m_abLoopEnabled{false};
    std::atomic<qint32> m_timeSourceMode{0};

    std::condition_variable m_frameCondition;
    qint32 m_frameCounter = 0; // guarded by m_commandMutex

    bool m_dumpOutput = false;
    quint32 m_outputStopTick = 0;
    std::atomic<qint64> m_outputBaseTick{-1};
    bool m_stepping = false;
    bool m_noWaits = false;

    std::mutex m_faderMutex;

    ObjectTable<TimelinePlayback> m_timelinePlaybacks{TimelineCapacity};
    ObjectTable<StaticScenePlayback> m_scenePlaybacks{SceneCapacity};
    ObjectTable<DriverGroup> m_driverGroups{DriverGroupCapacity};
    std::array<std::unique_ptr<PlaybackBase>, FixedPlaybackCount> m_fixedPlaybacks;
    ObjectTable<PlayFixElement> m_playFixElements{PlayFixElementCapacity};
    ObjectTable<CompositionElement> m_compositionElements{CompositionElementCapacity};
    ObjectTable<PlayAudio> m_audioPlayers{AudioPlayerCapacity};

    std::deque<EngineCommand> m_commands; // guarded by m_commandMutex
    mutable std::mutex m_commandMutex;
    mutable std::mutex m_engineMutex;
    quint32 m_changeWord = 0; // guarded by m_engineMutex
    std::map<quint32, CommandHandler> m_extraHandlers;

    TimeSourceTable m_timeSources;
    EngineCurves m_curves;
    std::atomic<EngineTriggers*> m_triggers{nullptr};
    std::atomic<PlaybackObserver*> m_observer{nullptr};
    std::function<qint64()> m_timeOfDaySource;
    std::function<SystemDateTime()> m_localTimeSource;

    EngineHooks m_hooks;
    std::unique_ptr<EngineProject> m_project;
    std::unique_ptr<EngineChanges> m_changes; // guarded by m_engineMutex
    GroupFaderTable m_groupFaders;            // guarded by m_faderMutex
    int m_audioVolume = 100;
    bool m_audioMuted = false;
};
