#include "io/TriggerManager.h"

#include "io/IoModuleRuntime.h"
#include "io/LogMessage.h"
#include "io/OutputLive.h"

#include "playback/PlaybackEngine.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "scheduling/Lunar.h"
#include "scheduling/SunTimes.h"
#include "util/TriggerDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "dali/DaliActionData.h"

#include <boost/pool/pool.hpp>

#include <climits>
#include <stdexcept>

// ---- The event pool

struct TriggerEventPool::Impl {
    std::mutex mutex;
    boost::pool<boost::default_user_allocator_malloc_free> chunks{sizeof(TriggerEvent), 32, 0};
    std::vector<TriggerEvent*> free;
    std::size_t made = 0;
};

TriggerEventPool::TriggerEventPool()
    : m(std::make_unique<Impl>())
{
}

TriggerEventPool::~TriggerEventPool()
{
    // The blocks go back with the pool; the events' own lists go first.
    for (TriggerEvent* event : m->free)
        event->~TriggerEvent();
}

TriggerEventPool& TriggerEventPool::instance()
{
    static TriggerEventPool pool;
    return pool;
}

TriggerEventPtr TriggerEventPool::take()
{
    std::lock_guard<std::mutex> lock(m->mutex);
    if (!m->free.empty()) {
        TriggerEvent* event = m->free.back();
        m->free.pop_back();
        return TriggerEventPtr(event);
    }
    void* chunk = m->chunks.malloc();
    if (!chunk)
        return {};
    ++m->made;
    // Room for every event the pool holds, so that returning one never allocates.
    if (m->free.capacity() < m->made)
        m->free.reserve(m->made * 2);
    return TriggerEventPtr(new (chunk) TriggerEvent());
}

void TriggerEventPool::give(TriggerEvent* event)
{
    if (!event)
        return;
    event->reset();
    std::lock_guard<std::mutex> lock(m->mutex);
    m->free.push_back(event);
}

std::size_t TriggerEventPool::eventCount() const
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->made;
}

void TriggerEventDeleter::operator()(TriggerEvent* event) const
{
    TriggerEventPool::instance().give(event);
}

// ---- Helpers

namespace {

constexpr qint32 StartupType = 0;
constexpr qint32 TimelineStartedType = 2;
constexpr qint32 TimelineEndedType = 3;
constexpr qint32 TimelineFlagType = 4;
constexpr qint32 TimelineReleasedType = 5;
constexpr qint32 RealTimeType = 6;
constexpr qint32 AstronomicalType = 7;
constexpr qint32 LunarType = 8;
constexpr qint32 SerialInputType = 11;
constexpr qint32 DmxInputType = 13;
constexpr qint32 MidiInputType = 14;
constexpr qint32 AudioInputType = 15;
constexpr qint32 TouchSliderMoveType = 23;
constexpr qint32 TouchColourChangeType = 24;
constexpr qint32 VereziziInputType = 29;
constexpr qint32 SceneStartedType = 31;
constexpr qint32 SceneReleasedType = 32;
constexpr qint32 IoModuleType = 33;
constexpr qint32 LiveVideoSignalType = 34;
constexpr qint32 DmxInputStateType = 35;
constexpr qint32 RemoteSiteStateType = 36;
constexpr qint32 ControllerOnlineType = 37;
constexpr qint32 ControllerOfflineType = 38;
constexpr qint32 RdmPollFinishedType = 42;

constexpr quint32 TimelineArray = 14;
constexpr quint32 SceneArray = 6;
constexpr quint32 PlaybackGroupArray = 54;
constexpr quint32 NoPlaybackGroup = 0xFFFFFFFFu;

Archive::ConstObjectPtr<Trigger> readTrigger(quint32 id)
{
    return Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, id));
}

qint32 indexTypeOf(qint32 type)
{
    return (type == AstronomicalType || type == LunarType) ? RealTimeType : type;
}

// The user number of a playback group by id; -1 for none.
qint32 playbackGroupNumber(quint32 groupId)
{
    if (groupId == NoPlaybackGroup)
        return -1;
    const Archive::ConstObjectPtr<PlaybackGroup> group(Archive::getObject(PlaybackGroupArray, groupId));
    return group ? group->userObjectId.getUserNumber() : -1;
}

QByteArray firstArgument(const TriggerEvent& event)
{
    return event.byteArguments.empty() ? QByteArray() : event.byteArguments.front();
}

// Whether the waiting event absorbs the new one; a newer touch value updates the waiting event.
bool absorbs(TriggerEvent& queued, const TriggerEvent& incoming)
{
    if (queued.type != incoming.type || queued.sourceIndex() != incoming.sourceIndex() || queued.tagA != incoming.tagA
        || queued.tagB != incoming.tagB)
        return false;
    switch (queued.type) {
    case RealTimeType:
    case SerialInputType:
    case MidiInputType:
    case AudioInputType:
        return true;
    case DmxInputType:
        return quint8(queued.source) == quint8(incoming.source);
    case TouchSliderMoveType:
        if (firstArgument(queued) != firstArgument(incoming))
            return false;
        if (incoming.time >= queued.time) {
            queued.source = incoming.source;
            queued.setPayloadWord(0, incoming.payloadWord(0));
            queued.time = incoming.time;
        }
        return true;
    case TouchColourChangeType:
        if (firstArgument(queued) != firstArgument(incoming))
            return false;
        if (incoming.time >= queued.time) {
            queued.source = incoming.source;
            queued.time = incoming.time;
        }
        return true;
    default:
        return false;
    }
}

// Marks the playback thread as dispatching for the scope (nested scopes keep the mark).
class DispatchScope {
public:
    explicit DispatchScope(std::atomic<bool>& flag)
        : m_flag(flag)
        , m_previous(flag.exchange(true))
    {
    }
    ~DispatchScope() { m_flag.store(m_previous); }

private:
    std::atomic<bool>& m_flag;
    bool m_previous;
};

} // namespace

// ---- The manager

TriggerManager& TriggerManager::instance()
{
    // The pool outlives the process's manager, whose queue returns its events to it.
    TriggerEventPool::instance();
    static TriggerManager manager;
    return manager;
}

TriggerManager::TriggerManager()
    : m_index(std::size_t(TriggerEvent::TypeCount))
{
    TriggerEventPool::instance();
}

// The engine is not touched here: at process exit it may be gone already. Project close calls
// deactivate(), which leaves the engine.
TriggerManager::~TriggerManager() = default;

qint64 TriggerManager::now() const
{
    PlaybackEngine* engine = m_engine.load();
    return engine ? engine->clock() : 0;
}

// ---- Lifecycle

void TriggerManager::activate(PlaybackEngine& engine)
{
    std::vector<std::pair<quint32, Archive::ConstObjectPtr<Trigger>>> triggers;
    Archive::ObjectIterator<Trigger> it(Archive::getArray(Trigger::ArrayId));
    while (it.next()) {
        triggers.emplace_back(it.currentId(), it.current());
        registerTrigger(it.currentId(), *it.current());
    }
    {
        std::unique_lock<std::shared_mutex> lock(m_indexMutex);
        for (const auto& [id, trigger] : triggers)
            insertEntry(id, *trigger, positionOf(id));
    }
    m_engine.store(&engine);
    refreshTimeMasks(true, true);
    engine.setTriggers(this);
}

void TriggerManager::deactivate()
{
    if (PlaybackEngine* engine = m_engine.exchange(nullptr); engine && engine->triggers() == this)
        engine->setTriggers(nullptr);
    std::deque<TriggerEventPtr> dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        dropped.swap(m_queue);
    }
    dropped.clear();
    m_dropped.store(0);
    {
        std::unique_lock<std::shared_mutex> lock(m_indexMutex);
        m_timeMasks.clear();
        m_index.assign(std::size_t(TriggerEvent::TypeCount), IndexMap());
        m_ioModuleIndex.clear();
    }
    std::lock_guard<std::mutex> lock(m_registerMutex);
    m_register.clear();
}

double TriggerManager::positionOf(quint32 triggerId) const
{
    if (m_positionSource) {
        if (const std::optional<double> position = m_positionSource(triggerId))
            return *position;
    }
    return double(triggerId);
}

void TriggerManager::insertEntry(quint32 id, const Trigger& trigger, double position)
{
    const qint32 type = trigger.triggerData().type();
    if (type < 0 || type >= TriggerEvent::TypeCount)
        return; // a trigger without a type listens for nothing
    const IndexEntry entry{id, position, type};
    m_index[std::size_t(indexTypeOf(type))].try_emplace(position, entry);
    if (type == IoModuleType) {
        const quint16 slot = trigger.getIoMTypeIndex();
        if (slot == IoModuleRecord::NoType)
            return;
        if (m_ioModuleIndex.size() <= slot)
            m_ioModuleIndex.resize(std::size_t(slot) + 1);
        m_ioModuleIndex[slot].try_emplace(position, entry);
    }
}

std::optional<double> TriggerManager::removeEntry(quint32 id, const Trigger& trigger)
{
    auto eraseFrom = [id](IndexMap& map) -> std::optional<double> {
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->second.triggerId == id) {
                const double position = it->first;
                map.erase(it);
                return position;
            }
        }
        return std::nullopt;
    };
    const qint32 type = trigger.triggerData().type();
    std::optional<double> position;
    if (type == IoModuleType) {
        const quint16 slot = trigger.getIoMTypeIndex();
        if (slot < m_ioModuleIndex.size())
            position = eraseFrom(m_ioModuleIndex[slot]);
    }
    if (type >= 0 && type < TriggerEvent::TypeCount) {
        if (const std::optional<double> p = eraseFrom(m_index[std::size_t(indexTypeOf(type))]))
            position = p;
    }
    return position;
}

void TriggerManager::registerTrigger(quint32 id, const Trigger& trigger)
{
    std::lock_guard<std::mutex> lock(m_registerMutex);
    m_register[id] = Registered{trigger.userObjectId().getUserNumber(), triggerDisplayName(trigger, false)};
}

void TriggerManager::unregisterTrigger(quint32 id)
{
    std::lock_guard<std::mutex> lock(m_registerMutex);
    m_register.erase(id);
}

void TriggerManager::onTriggersChanged(const Archive::ArrayChangeSignal& signal)
{
    if (signal.arrayId != Trigger::ArrayId || !signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<Trigger> before(change.oldObject());
        const Archive::ConstObjectPtr<Trigger> after(change.newObject());
        const quint32 id = change.objectId;
        if (!before && after) {
            registerTrigger(id, *after);
            const double position = positionOf(id);
            std::unique_lock<std::shared_mutex> lock(m_indexMutex);
            insertEntry(id, *after, position);
            computeMask(id, *after, true, true);
        } else if (before && !after) {
            unregisterTrigger(id);
            std::unique_lock<std::shared_mutex> lock(m_indexMutex);
            removeEntry(id, *before);
            m_timeMasks.erase(id);
        } else if (before && after) {
            const TriggerData& was = before->triggerData();
            const TriggerData& is = after->triggerData();
            std::unique_lock<std::shared_mutex> lock(m_indexMutex);
            if (was.type() != is.type() || before->getIoMTypeIndex() != after->getIoMTypeIndex()) {
                const std::optional<double> position = removeEntry(id, *before);
                insertEntry(id, *after, position ? *position : positionOf(id));
            }
            m_timeMasks.erase(id);
            computeMask(id, *after, true, true);
            lock.unlock();
            if (before->userObjectId().getUserNumber() != after->userObjectId().getUserNumber()
                || before->getUserName() != after->getUserName())
                registerTrigger(id, *after);
        }
    }
}

// ---- Producers

TriggerEventPtr TriggerManager::newEvent(qint32 type)
{
    TriggerEventPtr event = TriggerEventPool::instance().take();
    if (event)
        event->type = type;
    return event;
}

void TriggerManager::makeEvent(qint32 type, quint32 source, qint64 time, const std::function<void(TriggerEvent&)>& fill)
{
    TriggerEventPtr event = newEvent(type);
    if (!event) {
        m_dropped.fetch_add(1);
        return;
    }
    event->source = source;
    event->time = time;
    if (fill)
        fill(*event);
    queue(std::move(event));
}

void TriggerManager::queue(TriggerEventPtr event)
{
    // An absorbed event (or one the full queue refused) goes back to the pool here.
    postEvent(std::move(event));
}

TriggerEventPtr TriggerManager::postEvent(TriggerEventPtr event)
{
    if (!event)
        return event;
    if (event->type < 0 || event->type >= TriggerEvent::TypeCount) {
        m_dropped.fetch_add(1);
        return event;
    }
    std::lock_guard<std::mutex> lock(m_queueMutex);
    for (auto it = m_queue.rbegin(); it != m_queue.rend() && (*it)->propagates(); ++it) {
        if (absorbs(**it, *event))
            return event;
    }
    if (m_queue.size() >= QueueLimit) {
        m_dropped.fetch_add(1);
        return event;
    }
    m_queue.push_back(std::move(event));
    return {};
}

void TriggerManager::startup()
{
    makeEvent(StartupType, 0xFFFFFFFFu, now());
}

void TriggerManager::timelineStarted(quint32 timelineId, qint32 delay, bool loop)
{
    makeEvent(TimelineStartedType, timelineId, now() - delay, [loop](TriggerEvent& e) { e.setPayloadByte(0, loop); });
}

void TriggerManager::timelineEnded(quint32 timelineId, qint32 delay)
{
    const qint64 time = now() - delay;
    PlaybackEngine* engine = m_engine.load();
    // During a dispatch the end waits in the queue: dispatching inside a dispatch would walk the
    // index again under the lock the outer walk holds.
    if (m_dispatching.load() || !engine || !engine->isPlaybackThread()) {
        makeEvent(TimelineEndedType, timelineId, time);
        return;
    }
    TriggerEventPtr event = newEvent(TimelineEndedType);
    if (!event) {
        m_dropped.fetch_add(1);
        return;
    }
    event->source = timelineId;
    event->time = time;
    dispatch(*event, false);
}

void TriggerManager::timelineFlag(quint32 timelineId, quint32 flagId, qint64 time)
{
    makeEvent(TimelineFlagType, timelineId, time, [flagId](TriggerEvent& e) { e.setPayloadWord(0, flagId); });
}

void TriggerManager::timelineReleased(quint32 timelineId, qint32 delay, bool loop)
{
    makeEvent(TimelineReleasedType, timelineId, now() - delay, [loop](TriggerEvent& e) { e.setPayloadByte(0, loop); });
}

void TriggerManager::sceneStarted(quint32 sceneId, qint32 delay)
{
    makeEvent(SceneStartedType, sceneId, now() - delay);
}

void TriggerManager::sceneReleased(quint32 sceneId, qint32 delay)
{
    makeEvent(SceneReleasedType, sceneId, now() - delay);
}

void TriggerManager::liveVideoSignal(bool present)
{
    makeEvent(LiveVideoSignalType, present ? 1u : 0u, now());
}

bool TriggerManager::enqueueTrigger(qint32 triggerId, bool testConditions, bool propagate, VariantList variables)
{
    return enqueueEvent(triggerId, TriggerEvent::NoSourceIndex, std::move(variables), testConditions, propagate);
}

bool TriggerManager::enqueueEvent(qint32 triggerId, quint16 sourceIndex, VariantList variables, bool testConditions,
                                  bool propagate)
{
    qint32 type = TriggerEvent::NoType;
    quint32 source = quint32(triggerId);
    if (triggerId == -3) {
        type = IoModuleType;
        source = TriggerEvent::IoModuleTargeted;
    } else if (triggerId == -2) {
        type = VereziziInputType;
        source = 0xFFFE;
    } else {
        const Archive::ConstObjectPtr<Trigger> trigger =
            triggerId < 0 ? Archive::ConstObjectPtr<Trigger>() : readTrigger(quint32(triggerId));
        if (!trigger) {
            logMessage(5, 3, "Trigger event for trigger id %d dropped: no such trigger", triggerId);
            return false;
        }
        type = trigger->triggerData().type();
        if (type < 0 || type >= TriggerEvent::TypeCount) {
            logMessage(5, 3, "Trigger %d has no trigger type: its event is dropped",
                       trigger->userObjectId().getUserNumber());
            return false;
        }
    }
    TriggerEventPtr event = newEvent(type);
    if (!event) {
        m_dropped.fetch_add(1);
        return false;
    }
    event->source = source;
    event->time = now();
    event->setFlag(TriggerEvent::TargetedFlag, true);
    event->setFlag(TriggerEvent::TestConditionsFlag, testConditions);
    event->setFlag(TriggerEvent::PropagateFlag, propagate);
    event->setSourceIndex(sourceIndex);
    event->capturedVariables = std::move(variables);
    postEvent(std::move(event));
    return true;
}

// ---- The engine's notifications

void TriggerManager::playbackEvent(const PlaybackEvent& e)
{
    const quint32 id = quint32(e.id);
    switch (e.type) {
    case PlaybackEvent::StartUp:
        makeEvent(StartupType, 0xFFFFFFFFu, e.time);
        break;
    case PlaybackEvent::TimelineStarted:
        makeEvent(TimelineStartedType, id, e.time, [&e](TriggerEvent& t) { t.setPayloadByte(0, e.flag); });
        break;
    case PlaybackEvent::TimelineEnded:
        // The engine reports the end while it holds its mutex: the event waits for the next
        // step, where actions may use the engine freely.
        makeEvent(TimelineEndedType, id, e.time);
        break;
    case PlaybackEvent::TimelineFlag:
        makeEvent(TimelineFlagType, id, e.time, [&e](TriggerEvent& t) { t.setPayloadWord(0, quint32(e.value)); });
        break;
    case PlaybackEvent::TimelineReleased:
        makeEvent(TimelineReleasedType, id, e.time, [&e](TriggerEvent& t) { t.setPayloadByte(0, e.flag); });
        break;
    case PlaybackEvent::SceneStarted:
        makeEvent(SceneStartedType, id, e.time);
        break;
    case PlaybackEvent::SceneReleased:
        makeEvent(SceneReleasedType, id, e.time);
        break;
    default:
        break;
    }
}

void TriggerManager::daliCommand(const DaliActionData& command)
{
    forwardDaliToOutputLive(command);
}

void TriggerManager::forwardDaliToOutputLive(const DaliActionData& command)
{
    if (OutputLive::hasReceiver() && OutputLiveMask::instance().isLive(command.interface))
        OutputLive::postDaliOutput(command);
}

// ---- Queue and dispatch

void TriggerManager::tick(bool startupReplay)
{
    if (const std::size_t dropped = m_dropped.exchange(0))
        logMessage(5, 3, "Trigger events dropped: %zu (the queue was full)", dropped);
    TriggerEventPtr event;
    std::size_t limit = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty())
            return;
        limit = m_queue.size() + ExtraPerStep;
        event = std::move(m_queue.front());
        m_queue.pop_front();
    }
    std::size_t dispatched = 0;
    for (;;) {
        dispatch(*event, startupReplay);
        event.reset();
        if (++dispatched >= limit)
            return;
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty())
            return;
        event = std::move(m_queue.front());
        m_queue.pop_front();
    }
}

bool TriggerManager::testConditions(const Trigger& trigger, quint32 id, TriggerEvent& event)
{
    return m_conditionTester ? m_conditionTester(trigger, id, event) : testConditions(trigger, event);
}

void TriggerManager::runActions(const Trigger& trigger, quint32 id, TriggerEvent& event, bool startupReplay)
{
    if (m_actionRunner)
        m_actionRunner(trigger, id, event, startupReplay);
    else
        runActions(trigger, event, startupReplay);
}

void TriggerManager::dispatch(TriggerEvent& event, bool startupReplay)
{
    if (event.type < 0 || event.type >= TriggerEvent::TypeCount) {
        logMessage(5, 3, "Trigger event of unknown type %d dropped", event.type);
        return;
    }
    if (event.type == VereziziInputType)
        return;
    DispatchScope scope(m_dispatching);
    if (event.isTargeted()) {
        if (event.type == IoModuleType && event.source == TriggerEvent::IoModuleTargeted) {
            dispatchIoModuleEvent(event, startupReplay);
            return;
        }
        const quint32 id = event.source;
        const Archive::ConstObjectPtr<Trigger> trigger = readTrigger(id);
        if (!trigger || !trigger->isEnabled())
            return;
        if (!event.testsConditions() || testConditions(*trigger, id, event))
            runActions(*trigger, id, event, false);
        return;
    }
    if (event.type == IoModuleType) {
        dispatchIoModuleEvent(event, startupReplay);
        return;
    }
    if (!event.propagates()) {
        logMessage(5, 3, "Trigger event of type %d dropped: it is neither targeted nor propagating", event.type);
        return;
    }
    std::shared_lock<std::shared_mutex> lock(m_indexMutex);
    walk(m_index[std::size_t(event.type)], event, startupReplay);
}

void TriggerManager::dispatchIoModuleEvent(TriggerEvent& event, bool startupReplay)
{
    if (event.type != IoModuleType) {
        logMessage(5, 3, "Trigger event of type %d dropped: not an IO Module event", event.type);
        return;
    }
    IoModuleRuntime* runtime = m_ioRuntime.load();
    if (!runtime) {
        logMessage(5, 3, "IO Module event dropped: no IO module runtime");
        return;
    }
    DispatchScope scope(m_dispatching);
    const quint16 slot = quint16(event.source);
    if (slot == TriggerEvent::IoModuleBroadcast || event.isTargeted()) {
        runtime->broadcast(event.capturedVariables);
        return;
    }
    if (!event.propagates()) {
        logMessage(5, 3, "IO Module event dropped: it is neither targeted nor propagating");
        return;
    }
    const quint32 instance = event.payloadWord(0);
    const quint32 triggerIndex = event.payloadWord(4);
    {
        std::shared_lock<std::shared_mutex> lock(m_indexMutex);
        if (slot < m_ioModuleIndex.size())
            walk(m_ioModuleIndex[slot], event, startupReplay);
    }
    runtime->clearMatchData(instance, triggerIndex, slot);
}

void TriggerManager::walk(const IndexMap& entries, TriggerEvent& event, bool startupReplay)
{
    for (const auto& [position, entry] : entries) {
        const Archive::ConstObjectPtr<Trigger> trigger = readTrigger(entry.triggerId);
        if (!trigger || !trigger->isEnabled())
            continue;
        const TriggerData* data = &trigger->triggerData();
        TriggerData masked;
        if (event.type == RealTimeType && (entry.ownType == AstronomicalType || entry.ownType == LunarType)) {
            if (const auto mask = m_timeMasks.find(entry.triggerId); mask != m_timeMasks.end()) {
                masked.dateTimeMask = mask->second;
                data = &masked;
            }
        }
        if (!matchTrigger(event, *data, trigger->userObjectId().getUserNumber(), true))
            continue;
        if (!testConditions(*trigger, entry.triggerId, event))
            continue;
        runActions(*trigger, entry.triggerId, event, startupReplay);
        if (trigger->isAbsorbedOnMatch() && trigger->triggerData().conditionController() == LocalController)
            return;
    }
}

// ---- Matching

bool TriggerManager::matchTrigger(TriggerEvent& event, const TriggerData& data, qint32 number, bool log)
{
    event.capturedVariables.clear();
    const TriggerData::Parameters::Playback& p = data.parameters.playback;
    switch (event.type) {
    case StartupType:
        if (log)
            logMessage(5, 4, "Trigger %d (Startup): Matched", number);
        return true;

    case TimelineStartedType:
    case TimelineEndedType:
    case TimelineReleasedType:
    case TimelineFlagType: {
        const quint32 timelineId = event.source;
        if (event.type == TimelineFlagType) {
            PlaybackEngine* engine = m_engine.load();
            const TimelinePlayback* playback = engine ? engine->timelinePlayback(timelineId) : nullptr;
            if (playback && playback->running && playback->currentCue == -1
                && playback->settings.has(PlaybackSettings::HoldAtEnd))
                return false; // holding at its end
        }
        if (p.object != -1 && quint32(p.object) != timelineId)
            return false;
        if (event.type != TimelineFlagType && event.type != TimelineEndedType && p.ignoreLoops
            && event.payloadByte(0) != 0)
            return false;
        const Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(TimelineArray, timelineId));
        if (p.object == -1 && timeline && p.playbackGroup != -1
            && playbackGroupNumber(timeline->getPlaybackGroup()) != p.playbackGroup)
            return false;
        const quint32 flagId = event.payloadWord(0);
        if (event.type == TimelineFlagType && p.flag != -1 && quint32(p.flag) != flagId)
            return false;
        if (p.object == -1 && timeline)
            event.capturedVariables.push_back(Variant::integer(timeline->userObjectId().getUserNumber(), -1));
        if (event.type == TimelineFlagType) {
            if (p.flag == -1 && timeline) {
                const QByteArray name = timeline->getFlagName(flagId).toUtf8();
                event.capturedVariables.push_back(Variant::integer(timeline->getFlagTime(flagId), -1));
                event.capturedVariables.push_back(Variant::string(name.constData(), int(name.size())));
                event.capturedVariables.push_back(Variant::integer(qint32(timeline->getFlagUserNumber(flagId)), -1));
            }
            if (log)
                logMessage(5, 4, "Trigger %d (Flag): Matched", number);
            return true;
        }
        if (log) {
            const char* what = event.type == TimelineStartedType ? "Start"
                               : event.type == TimelineEndedType ? "End"
                                                                 : "Release";
            logMessage(5, 4, "Trigger %d (Timeline %s): Matched", number, what);
        }
        return true;
    }

    case SceneStartedType:
    case SceneReleasedType: {
        const quint32 sceneId = event.source;
        if (p.object != -1 && quint32(p.object) != sceneId)
            return false;
        const Archive::ConstObjectPtr<StaticScene> scene(Archive::getObject(SceneArray, sceneId));
        if (p.object == -1 && scene && p.playbackGroup != -1
            && playbackGroupNumber(scene->playbackGroup) != p.playbackGroup)
            return false;
        if (p.object == -1 && scene)
            event.capturedVariables.push_back(Variant::integer(scene->userObjectId.getUserNumber(), -1));
        if (log)
            logMessage(5, 4, "Trigger %d (Scene %s): Matched", number,
                       event.type == SceneStartedType ? "Started" : "Release");
        return true;
    }

    case IoModuleType: {
        IoModuleRuntime* runtime = m_ioRuntime.load();
        if (!runtime) {
            if (log)
                logMessage(5, 3, "Trigger %d (IO Module): no IO module runtime - no match", number);
            return false;
        }
        const IoModuleRecord* record = data.ioModuleRecord();
        const quint16 slot = quint16(event.source);
        const quint32 instance = event.payloadWord(0);
        if (!record || record->typeIndex != slot)
            return false;
        if (record->instanceNumber != instance
            && (record->instanceNumber != IoModuleRecord::NoInstance || !runtime->allowsAnyInstance(instance)))
            return false;
        if (!runtime->matchTrigger(instance, event.payloadWord(4), data, event.capturedVariables))
            return false;
        if (log)
            logMessage(5, 5, "Trigger %d (IO Module): Matched", number);
        return true;
    }

    case DmxInputStateType:
    case RemoteSiteStateType: {
        const quint8 state = quint8(event.source);
        if (quint8(data.parameters.touch.flag ? 1 : 0) != state)
            return false;
        if (log) {
            if (event.type == DmxInputStateType)
                logMessage(5, 4, "Trigger %d (DMX Input State): %s", number, state ? "Input detected" : "Input lost");
            else
                logMessage(5, 4, "Trigger %d (Remote Site Connection State): %s", number,
                           state ? "Remote Site connected" : "Remote Site disconnected");
        }
        return true;
    }

    case ControllerOnlineType:
    case ControllerOfflineType: {
        const quint32 wanted = data.parameters.touch.controller;
        const bool any = wanted < 1 || wanted > 99999;
        if (!any && wanted != event.source)
            return false;
        if (any)
            event.capturedVariables.push_back(Variant::integer(qint32(event.source), 99999));
        if (log)
            logMessage(5, 2, "Trigger %d (%s): %d", number,
                       event.type == ControllerOnlineType ? "Controller online" : "Controller offline",
                       qint32(event.source));
        return true;
    }

    case RdmPollFinishedType:
        event.capturedVariables.push_back(Variant::integer(qint32(event.source), -1));
        event.capturedVariables.push_back(Variant::integer(qint32(event.payloadWord(0)), -1));
        event.capturedVariables.push_back(Variant::integer(qint32(event.payloadWord(4)), -1));
        if (log)
            logMessage(5, 2, "Trigger %d (RDM Poll Finished): %d", number, qint32(event.source));
        return true;

    default:
        return false;
    }
}

// ---- Time masks

DateTimeMask TriggerManager::astronomicalMask(const SystemDateTime& eventTime, qint16 offset)
{
    DateTimeMask mask;
    if (!eventTime.isValid() || eventTime.hour > 23 || eventTime.minute > 59)
        return mask;
    const int m = int(eventTime.hour) * 60 + int(eventTime.minute) + offset;
    int hour = m / 60;
    int minute = m % 60;
    int second = 0;
    if (offset < 0 && m < 0) {
        hour = 0;
        minute = 5;
    } else if (offset > 0 && m >= 1440) {
        hour = 23;
        minute = 59;
        second = 59;
    }
    mask.setTime(hour, minute, second);
    mask.setDate(-1, -1, -1);
    mask.setWeekday(7, true, true);
    return mask;
}

DateTimeMask TriggerManager::lunarMask(const SystemDateTime& t)
{
    DateTimeMask mask;
    if (!t.isValid())
        return mask;
    try {
        mask.setTime(t.hour, t.minute, t.second);
        mask.setDate(2000 + t.year, t.month + 1, t.day + 1);
        mask.setWeekday(t.weekday, true, true);
    } catch (const std::out_of_range&) {
        mask = DateTimeMask(); // a date the mask cannot hold allows nothing
    }
    return mask;
}

void TriggerManager::computeMask(quint32 id, const Trigger& trigger, bool astronomical, bool lunar)
{
    const TriggerData& data = trigger.triggerData();
    const SystemDateTime now = m_localTime ? m_localTime() : SystemDateTime::now();
    if (data.type() == AstronomicalType && astronomical) {
        const int kind = data.parameters.astro.event;
        const SystemDateTime at =
            kind == int(AstronomicalEvent::FixedTime) ? now : Astro::sunEventTime(AstronomicalEvent(kind), now);
        m_timeMasks[id] = astronomicalMask(at, data.parameters.astro.offset);
    } else if (data.type() == LunarType && lunar) {
        m_timeMasks[id] = lunarMask(Lunar::nextEvent(data.parameters.astro.event, now));
    }
}

void TriggerManager::refreshTimeMasks(bool astronomical, bool lunar)
{
    std::unique_lock<std::shared_mutex> lock(m_indexMutex);
    for (const auto& [position, entry] : m_index[std::size_t(RealTimeType)]) {
        if (entry.ownType != AstronomicalType && entry.ownType != LunarType)
            continue;
        if (const Archive::ConstObjectPtr<Trigger> trigger = readTrigger(entry.triggerId))
            computeMask(entry.triggerId, *trigger, astronomical, lunar);
    }
}

bool TriggerManager::hasTimeMask(quint32 triggerId) const
{
    std::shared_lock<std::shared_mutex> lock(m_indexMutex);
    return m_timeMasks.count(triggerId) != 0;
}

bool TriggerManager::timeTriggerMask(quint32 triggerId, const SystemDateTime& t) const
{
    const DateTimeMask::Moment moment{t.second, t.minute, t.hour, t.weekday, t.day, t.month, t.year};
    {
        std::shared_lock<std::shared_mutex> lock(m_indexMutex);
        if (const auto it = m_timeMasks.find(triggerId); it != m_timeMasks.end())
            return it->second.matches(moment);
    }
    const Archive::ConstObjectPtr<Trigger> trigger = readTrigger(triggerId);
    return trigger && trigger->triggerData().dateTimeMask.matches(moment);
}

// ---- Lookups

qint32 TriggerManager::triggerIdForNumber(qint32 number) const
{
    std::lock_guard<std::mutex> lock(m_registerMutex);
    for (const auto& [id, entry] : m_register)
        if (entry.number == number)
            return qint32(id);
    return -1;
}

qint32 TriggerManager::triggerIdForName(const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_registerMutex);
    for (const auto& [id, entry] : m_register)
        if (entry.name == name)
            return qint32(id);
    return -1;
}

std::size_t TriggerManager::registeredCount() const
{
    std::lock_guard<std::mutex> lock(m_registerMutex);
    return m_register.size();
}

std::vector<quint32> TriggerManager::indexedTriggers(qint32 type) const
{
    std::vector<quint32> ids;
    if (type < 0 || type >= TriggerEvent::TypeCount)
        return ids;
    std::shared_lock<std::shared_mutex> lock(m_indexMutex);
    for (const auto& [position, entry] : m_index[std::size_t(type)])
        ids.push_back(entry.triggerId);
    return ids;
}

std::vector<quint32> TriggerManager::ioModuleIndexMap(quint16 typeIndex) const
{
    std::vector<quint32> ids;
    std::shared_lock<std::shared_mutex> lock(m_indexMutex);
    if (typeIndex < m_ioModuleIndex.size())
        for (const auto& [position, entry] : m_ioModuleIndex[typeIndex])
            ids.push_back(entry.triggerId);
    return ids;
}

std::size_t TriggerManager::queuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}
