#pragma once
// The event side of the engine's show control. Whatever happens that a trigger can react to
// (the simulation started, a timeline started, passed a flag, ended or was released, a scene
// started or was released, live video appeared, an IO module fired) becomes a TriggerEvent;
// scripts, the simulation view, IO modules and Enqueue Trigger actions put events in too. Events
// wait in one queue and are handled on the playback thread, a bounded number per engine step, by
// tick(): each event is offered to the triggers of its type in the order of the project's trigger
// list, matched, its conditions tested and its actions run, until a trigger absorbs it.
//
// One manager serves the process (instance()); it is filled when a project is activated and
// emptied when it is closed. It installs itself as the engine's EngineTriggers on activation.
//
// Locks: the queue lock guards the queue only and is never held while an event is dispatched;
// the index lock (reader/writer) guards the index by type and the time masks, held shared for the
// whole walk of one event and exclusively by each change of the trigger array; the register has
// a lock of its own, so that lookups made by actions during a dispatch never take the index lock
// again.

#include "io/TriggerEvent.h"
#include "io/Variant.h"

#include "playback/EngineTriggers.h"
#include "programming/DateTimeMask.h"

#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QString>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

class IoModuleRuntime;
class PlaybackEngine;
class Trigger;
class TriggerActionData;
class TriggerConditionData;
class TriggerData;
namespace Archive {
class ArrayChangeSignal;
}

class TriggerManager : public EngineTriggers {
public:
    // Events beyond this many waiting are dropped (one log line per step says how many).
    static constexpr std::size_t QueueLimit = 10000;
    // A step handles the events queued before it plus at most this many that its actions queue.
    static constexpr std::size_t ExtraPerStep = 20;
    static constexpr qint32 LocalController = -6;

    // One entry of the index by type, ordered by its position in the project's trigger list.
    struct IndexEntry {
        quint32 triggerId = 0;
        double position = 0;
        qint32 ownType = TriggerEvent::NoType;
    };
    using IndexMap = std::map<double, IndexEntry>;

    // Hooks that replace the manager's own condition tests and action runs (set while no event is
    // dispatched); without them testConditions() and runActions() below do the work.
    using ConditionTester = std::function<bool(const Trigger&, quint32 triggerId, TriggerEvent&)>;
    using ActionRunner = std::function<void(const Trigger&, quint32 triggerId, TriggerEvent&, bool startupReplay)>;
    // The position of a trigger in the project's trigger list; without one (or no answer) the
    // trigger id stands for its position.
    using PositionSource = std::function<std::optional<double>(quint32 triggerId)>;

    static TriggerManager& instance();
    TriggerManager();
    ~TriggerManager() override;
    TriggerManager(const TriggerManager&) = delete;
    TriggerManager& operator=(const TriggerManager&) = delete;

    // ---- Project lifecycle (GUI thread, engine stopped or not dispatching)
    // Builds the register, the index by type and the IO-module index from the current project,
    // computes the time masks and installs the manager as the engine's trigger system.
    void activate(PlaybackEngine& engine);
    // Drops every queued event unhandled, empties index, masks and register, and leaves the engine.
    void deactivate();
    void onTriggersChanged(const Archive::ArrayChangeSignal& signal);
    bool isActive() const { return m_engine.load() != nullptr; }

    // ---- Producers (any thread)
    void startup();
    void timelineStarted(quint32 timelineId, qint32 delay, bool loop);
    // Dispatched at once on the playback thread; queued when it comes during a dispatch.
    void timelineEnded(quint32 timelineId, qint32 delay);
    void timelineFlag(quint32 timelineId, quint32 flagId, qint64 time);
    void timelineReleased(quint32 timelineId, qint32 delay, bool loop);
    void sceneStarted(quint32 sceneId, qint32 delay);
    void sceneReleased(quint32 sceneId, qint32 delay);
    void liveVideoSignal(bool present);
    // A targeted event for one trigger (or -3 IO modules, -2 Verezizi) with the variables; false,
    // with one log line, when the trigger does not exist.
    bool enqueueTrigger(qint32 triggerId, bool testConditions, bool propagate, VariantList variables = {});
    bool enqueueEvent(qint32 triggerId, quint16 sourceIndex, VariantList variables, bool testConditions, bool propagate);
    // An event from the pool, reset, of the type; null when the pool is exhausted.
    static TriggerEventPtr newEvent(qint32 type);
    // Appends the event unless a like event waiting absorbs it (or the queue is full): then the
    // event comes back and the caller keeps it.
    TriggerEventPtr postEvent(TriggerEventPtr event);

    // ---- Playback thread
    // Handles the events queued before the call plus at most ExtraPerStep more.
    void tick(bool startupReplay);
    void dispatch(TriggerEvent& event, bool startupReplay);
    void dispatchIoModuleEvent(TriggerEvent& event, bool startupReplay);
    // Whether the trigger's parameters accept the event; empties and refills the event's
    // captured variables and logs the match.
    bool matchTrigger(TriggerEvent& event, const TriggerData& data, qint32 triggerNumber, bool log);
    // Nothing: the hold flag plays no part in matching.
    void timelineHoldChanged() {}

    // ---- Conditions and actions (playback thread, inside a dispatch)
    // Tests the trigger's conditions in list order; at the first that fails logs the reason and
    // the rejection and answers false. True for a trigger without conditions.
    bool testConditions(const Trigger& trigger, TriggerEvent& event);
    // Runs the trigger's actions in list order; a failed action does not stop the others. During
    // the startup replay, output and script actions only log that they are blocked.
    void runActions(const Trigger& trigger, TriggerEvent& event, bool startupReplay);
    // The action handlers (event, the action's parameters); failures are log lines only.
    void doStartTimeline(const TriggerEvent& event, const TriggerActionData& action);
    void doReleaseTimeline(const TriggerEvent& event, const TriggerActionData& action);
    void doToggleTimeline(const TriggerEvent& event, const TriggerActionData& action);
    void doPauseTimeline(const TriggerEvent& event, const TriggerActionData& action);
    void doResumeTimeline(const TriggerEvent& event, const TriggerActionData& action);
    void doSetTimelineRate(const TriggerEvent& event, const TriggerActionData& action);
    void doSetTimelinePosition(const TriggerEvent& event, const TriggerActionData& action);
    void doStartScene(const TriggerEvent& event, const TriggerActionData& action);
    void doReleaseScene(const TriggerEvent& event, const TriggerActionData& action);
    void doToggleScene(const TriggerEvent& event, const TriggerActionData& action);
    void doReleaseAll(const TriggerEvent& event, qint32 releaseTime, quint8 flags, qint32 groupNumber);
    void doSetTimecode(const TriggerEvent& event, const TriggerActionData& action);
    void doMasterIntensity(const TriggerEvent& event, const TriggerActionData& action);
    void doIncreaseIntensity(const TriggerEvent& event, const TriggerActionData& action);
    void doDecreaseIntensity(const TriggerEvent& event, const TriggerActionData& action);
    void doSetRgb(const TriggerEvent& event, const TriggerActionData& action);
    void doClearRgb(const TriggerEvent& event, const TriggerActionData& action);
    void doTransitionContentTarget(const TriggerEvent& event, const TriggerActionData& action);
    void doTransitionAdjustment(const TriggerEvent& event, const TriggerActionData& action);
    void doSetContentTargetBlur(const TriggerEvent& event, const TriggerActionData& action);
    void doDaliAction(const TriggerEvent& event, qint32 type, const TriggerActionData& action);
    void doSetTextSlot(const TriggerEvent& event, const TriggerActionData& action);
    void doSetVolume(const TriggerEvent& event, const TriggerActionData& action);
    void doLogMessage(const TriggerEvent& event, const TriggerActionData& action);
    void doEnqueueTrigger(const Trigger& trigger, const TriggerEvent& event, const TriggerActionData& action);
    void doRemoteSiteNotification(const TriggerEvent& event, const TriggerActionData& action);
    void doRunRemoteSiteTask(const TriggerEvent& event, const TriggerActionData& action);
    void doRerunRemoteSiteEvent(const TriggerEvent& event, const TriggerActionData& action);

    // ---- Time masks of Astronomical and Lunar triggers
    bool timeTriggerMask(quint32 triggerId, const SystemDateTime& dateTime) const;
    void refreshTimeMasks(bool astronomical, bool lunar);
    // The time of day of the event moved by the offset (minutes), held within the day: below
    // midnight 00:05:00, past it 23:59:59. Every date and weekday. Empty for an unset event time.
    static DateTimeMask astronomicalMask(const SystemDateTime& eventTime, qint16 offsetMinutes);
    // Exactly the event's time on its date and weekday; empty for an unset event time.
    static DateTimeMask lunarMask(const SystemDateTime& eventTime);
    bool hasTimeMask(quint32 triggerId) const;

    // ---- Output Live: the DALI command goes to the Output Live receiver when its interface is live.
    void forwardDaliToOutputLive(const DaliActionData& command);

    // ---- Lookups (any thread; never the index lock)
    qint32 triggerIdForNumber(qint32 number) const;
    qint32 triggerIdForName(const QString& name) const;
    std::size_t registeredCount() const;
    // The trigger ids under the type (IO Module triggers also by their IO-module type index), in
    // list order.
    std::vector<quint32> indexedTriggers(qint32 type) const;
    std::vector<quint32> ioModuleIndexMap(quint16 typeIndex) const;
    std::size_t queuedCount() const;

    // ---- Hooks and sources
    void setConditionTester(ConditionTester tester) { m_conditionTester = std::move(tester); }
    void setActionRunner(ActionRunner runner) { m_actionRunner = std::move(runner); }
    void setPositionSource(PositionSource source) { m_positionSource = std::move(source); }
    void setIoModuleRuntime(IoModuleRuntime* runtime) { m_ioRuntime.store(runtime); }
    // The local date and time the masks are computed for (default: the system's).
    void setLocalTimeSource(std::function<SystemDateTime()> source) { m_localTime = std::move(source); }

    // ---- EngineTriggers
    void playbackEvent(const PlaybackEvent& event) override;
    void daliCommand(const DaliActionData& command) override;
    void engineStep() override { tick(false); }

private:
    struct Registered {
        qint32 number = 0;
        QString name;
    };

    qint64 now() const;
    void queue(TriggerEventPtr event);
    void makeEvent(qint32 type, quint32 source, qint64 time, const std::function<void(TriggerEvent&)>& fill = {});
    void walk(const IndexMap& entries, TriggerEvent& event, bool startupReplay);
    bool testConditions(const Trigger& trigger, quint32 id, TriggerEvent& event);
    void runActions(const Trigger& trigger, quint32 id, TriggerEvent& event, bool startupReplay);
    bool testCondition(const TriggerConditionData& data, quint32 conditionId, bool negated, TriggerEvent& event,
                       qint32 triggerNumber);
    void doIntensity(const TriggerEvent& event, const TriggerActionData& action, qint32 type);
    double positionOf(quint32 triggerId) const;
    void insertEntry(quint32 id, const Trigger& trigger, double position);
    // The position the entry had; none when it was not listed.
    std::optional<double> removeEntry(quint32 id, const Trigger& trigger);
    void registerTrigger(quint32 id, const Trigger& trigger);
    void unregisterTrigger(quint32 id);
    void computeMask(quint32 id, const Trigger& trigger, bool astronomical, bool lunar);

    std::atomic<PlaybackEngine*> m_engine{nullptr};

    mutable std::mutex m_queueMutex;
    std::deque<TriggerEventPtr> m_queue;
    std::atomic<std::size_t> m_dropped{0};

    mutable std::shared_mutex m_indexMutex;
    std::vector<IndexMap> m_index;
    std::vector<IndexMap> m_ioModuleIndex;
    std::map<quint32, DateTimeMask> m_timeMasks;

    mutable std::mutex m_registerMutex;
    std::map<quint32, Registered> m_register;

    // Set on the playback thread while an event is dispatched.
    std::atomic<bool> m_dispatching{false};

    ConditionTester m_conditionTester;
    ActionRunner m_actionRunner;
    PositionSource m_positionSource;
    std::atomic<IoModuleRuntime*> m_ioRuntime{nullptr};
    std::function<SystemDateTime()> m_localTime;
};
