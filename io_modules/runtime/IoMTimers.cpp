#include "io_modules/runtime/IoMTimers.h"

#include "io/LogMessage.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMLuaUtils.h"

#include <lua.hpp>

#include <algorithm>
#include <mutex>

IOM_LUA_SHARED_CLASS(IoMTimer)
IOM_LUA_SHARED_CLASS(IoMAlarm)
IOM_LUA_SHARED_CLASS(IoMStopwatch)

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMTimer>>::tag{"Timer"};
const ClassTag Bound<std::shared_ptr<IoMAlarm>>::tag{"Alarm"};
const ClassTag Bound<std::shared_ptr<IoMStopwatch>>::tag{"Stopwatch"};
} // namespace LuaBind

namespace {

void warn(const char* text)
{
    logMessage(5, 2, "%s", text);
}

// Milliseconds as scripts see them: ticks x 10 in 32-bit arithmetic, clamped instead of wrapped.
qint32 milliseconds(qint64 ticks)
{
    const qint64 ms = ticks * 10;
    return qint32(std::clamp<qint64>(ms, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Calls the handler with the object (by its Lua userdata) as the only argument.
template <class T>
void callWithSelf(const LuaRef& handler, const std::shared_ptr<T>& object, const char* name)
{
    lua_State* L = handler.state();
    if (!L || handler.isNil())
        return;
    IoMLuaObjects::push(L, object);
    std::vector<LuaRef> arguments{LuaRef::pop(L)};
    callLuaHandler(handler, QString::fromLatin1(name), arguments);
}

// True when only the pass's snapshot still holds the object: Lua freed it while another
// object's handler ran, so it is not visited (it is destroyed once the pass lets go).
template <class T>
bool droppedByLua(const std::shared_ptr<T>& held)
{
    return held.use_count() == 1;
}

} // namespace

// ---- Timer

IoMTimer::IoMTimer(lua_State* L, IoMTimerService* service) : m_service(service), m_handler(L) {}

IoMTimer::~IoMTimer()
{
    m_state = Inactive;
    leaveService();
}

void IoMTimer::leaveService()
{
    if (m_service)
        m_service->remove(this);
}

qint32 IoMTimer::interval() const
{
    return milliseconds(m_interval);
}

void IoMTimer::setInterval(qint64 ms)
{
    if (ms < 0) {
        m_interval = -1;
        warn("Negative interval set for an IO module timer. Timer deactivated. Negative interval timers cannot be "
             "activated.\n");
        stop();
        return;
    }
    m_interval = ms / 10;
    if (active())
        start();
}

qint32 IoMTimer::remainingTime() const
{
    switch (m_state) {
    case Inactive:
        return -1;
    case Armed:
        return milliseconds(m_interval);
    case Running:
        break;
    }
    const qint64 left = m_interval - (m_lastRefresh - m_periodStart);
    return left > 0 ? milliseconds(left) : 0;
}

void IoMTimer::start()
{
    if (m_interval < 0) {
        warn("Attempt to start an IO module timer with a negative interval.\n");
        return;
    }
    m_state = Armed;
    if (m_service)
        m_service->add(this);
}

void IoMTimer::stop()
{
    m_state = Inactive;
    leaveService();
}

void IoMTimer::refresh(qint64 t)
{
    if (m_state == Inactive)
        return;
    m_lastRefresh = t;
    if (m_state == Armed) {
        // The first refresh after start() only begins the period.
        m_periodStart = t;
        m_state = Running;
        return;
    }
    if (t - m_periodStart < 0)
        m_periodStart = t; // the engine clock went back
    else if (t - m_periodStart >= m_interval)
        timeout();
}

void IoMTimer::timeout()
{
    qint64 interval = m_interval;
    if (m_singleShot) {
        m_state = Inactive;
        leaveService();
    }
    callWithSelf(m_handler, shared_from_this(), "Timer timeout handler");
    if (m_state == Running) {
        if (m_interval != interval) {
            logMessage(0, 5, "%s", "IO module timer not reset after interval change; restarting\n");
            start();
            interval = m_interval;
        }
    }
    if (m_state == Running) {
        if (interval > 0)
            m_periodStart = m_lastRefresh - ((m_lastRefresh - m_periodStart) % interval);
        else if (interval == 0)
            m_periodStart = m_lastRefresh;
        else
            stop();
    } else if (m_state == Armed) {
        // The handler restarted the timer: the new period counts from this refresh.
        m_periodStart = m_lastRefresh;
        m_state = Running;
    }
}

void refreshTimers(IoMTimerService& timers, qint64 engineTime)
{
    for (const auto& timer : timers.snapshot())
        if (!droppedByLua(timer))
            timer->refresh(engineTime);
}

// ---- Alarm

IoMAlarm::IoMAlarm(lua_State* L, IoMAlarmService* service) : m_service(service), m_luaState(L), m_handler(L) {}

IoMAlarm::~IoMAlarm()
{
    m_active = false;
    leaveService();
}

void IoMAlarm::leaveService()
{
    if (m_service)
        m_service->remove(this);
}

void IoMAlarm::setTime(qint64 hour, qint64 minute, qint64 second)
{
    const bool valid = hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    if (!valid) {
        m_time = QTime();
        cancel();
        warn("Invalid time set on Alarm. Cannot start an Alarm until a valid time is set\n");
        return;
    }
    m_time = QTime(int(hour), int(minute), int(second));
}

void IoMAlarm::start()
{
    if (m_active)
        return;
    if (!m_time.isValid()) {
        warn("Cannot start an Alarm until a valid time is set\n");
        return;
    }
    m_active = true;
    if (m_service)
        m_service->add(this);
}

void IoMAlarm::cancel()
{
    m_active = false;
    leaveService();
}

void IoMAlarm::refresh(const QDateTime& now)
{
    if (!m_active)
        return;
    if (m_lastFired.isValid() && m_lastFired == now)
        return;
    const QTime time = now.time();
    if (time.hour() != m_time.hour() || time.minute() != m_time.minute() || time.second() != m_time.second())
        return;
    if (m_singleShot)
        cancel();
    callWithSelf(m_handler, shared_from_this(), "Alarm handler");
    m_lastFired = now;
}

namespace {
std::mutex g_clockMutex;
IoMAlarmService::Clock g_clock;
} // namespace

void IoMAlarmService::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

QDateTime IoMAlarmService::now()
{
    Clock clock;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        clock = g_clock;
    }
    QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    // Compared to the second: a repeating alarm fires once in its second however often the
    // engine steps within it.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

void refreshAlarms(IoMAlarmService& alarms)
{
    const auto snapshot = alarms.snapshot();
    if (snapshot.empty())
        return;
    const QDateTime now = IoMAlarmService::now();
    for (const auto& alarm : snapshot)
        if (!droppedByLua(alarm))
            alarm->refresh(now);
}

// ---- Stopwatch

IoMStopwatch::IoMStopwatch(IoMStopwatchService* service) : m_service(service) {}

IoMStopwatch::~IoMStopwatch()
{
    stop();
}

void IoMStopwatch::start()
{
    if (m_state != Stopped)
        return;
    m_state = Armed;
    if (m_service)
        m_service->add(this);
}

void IoMStopwatch::stop()
{
    m_state = Stopped;
    if (m_service)
        m_service->remove(this);
}

void IoMStopwatch::reset()
{
    m_total = 0;
    if (m_state != Stopped)
        m_state = Armed;
}

qint32 IoMStopwatch::elapsed() const
{
    return milliseconds(m_total);
}

void IoMStopwatch::refresh(qint64 t)
{
    if (m_state == Running) {
        m_total += t - m_lastRefresh;
        m_lastRefresh = t;
    } else if (m_state == Armed) {
        m_lastRefresh = t;
        m_state = Running;
    }
}

void refreshStopwatches(IoMStopwatchService& stopwatches, qint64 engineTime)
{
    for (const auto& stopwatch : stopwatches.snapshot())
        if (!droppedByLua(stopwatch))
            stopwatch->refresh(engineTime);
}

// ---- Lua classes

namespace {

using IoMLuaObjects::self;

int timerNew(lua_State* L)
{
    IoMTimerService* service = IoM::timerService();
    IoMLuaObjects::push(L, service ? std::make_shared<IoMTimer>(IoMLuaObjects::mainState(L), service) : nullptr);
    return 1;
}
int timerGetHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, self<IoMTimer>(L).timeoutHandler());
    return 1;
}
int timerSetHandler(lua_State* L)
{
    IoMTimer& timer = self<IoMTimer>(L);
    timer.setTimeoutHandler(IoMLuaObjects::keep(L, 2));
    return 0;
}
int timerGetInterval(lua_State* L)
{
    lua_pushinteger(L, self<IoMTimer>(L).interval());
    return 1;
}
int timerSetInterval(lua_State* L)
{
    IoMTimer& timer = self<IoMTimer>(L);
    timer.setInterval(qint64(luaL_checkinteger(L, 2)));
    return 0;
}
int timerRemaining(lua_State* L)
{
    lua_pushinteger(L, self<IoMTimer>(L).remainingTime());
    return 1;
}
int timerActive(lua_State* L)
{
    lua_pushboolean(L, self<IoMTimer>(L).active());
    return 1;
}
int timerGetSingleShot(lua_State* L)
{
    lua_pushboolean(L, self<IoMTimer>(L).singleShot());
    return 1;
}
int timerSetSingleShot(lua_State* L)
{
    IoMTimer& timer = self<IoMTimer>(L);
    timer.setSingleShot(lua_toboolean(L, 2));
    return 0;
}
int timerStart(lua_State* L)
{
    self<IoMTimer>(L).start();
    return 0;
}
int timerStop(lua_State* L)
{
    self<IoMTimer>(L).stop();
    return 0;
}

int alarmNew(lua_State* L)
{
    IoMAlarmService* service = IoM::alarmService();
    IoMLuaObjects::push(L, service ? std::make_shared<IoMAlarm>(IoMLuaObjects::mainState(L), service) : nullptr);
    return 1;
}
int alarmGetHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, self<IoMAlarm>(L).alarmHandler());
    return 1;
}
int alarmSetHandler(lua_State* L)
{
    IoMAlarm& alarm = self<IoMAlarm>(L);
    alarm.setAlarmHandler(IoMLuaObjects::keep(L, 2));
    return 0;
}
int alarmConditionValid(lua_State* L)
{
    lua_pushboolean(L, self<IoMAlarm>(L).conditionValid());
    return 1;
}
int alarmActive(lua_State* L)
{
    lua_pushboolean(L, self<IoMAlarm>(L).active());
    return 1;
}
int alarmGetSingleShot(lua_State* L)
{
    lua_pushboolean(L, self<IoMAlarm>(L).singleShot());
    return 1;
}
int alarmSetSingleShot(lua_State* L)
{
    IoMAlarm& alarm = self<IoMAlarm>(L);
    alarm.setSingleShot(lua_toboolean(L, 2));
    return 0;
}
int alarmCancel(lua_State* L)
{
    self<IoMAlarm>(L).cancel();
    return 0;
}
int alarmStart(lua_State* L)
{
    self<IoMAlarm>(L).start();
    return 0;
}
int alarmSetTime(lua_State* L)
{
    IoMAlarm& alarm = self<IoMAlarm>(L);
    const qint64 hour = luaL_checkinteger(L, 2);
    const qint64 minute = luaL_checkinteger(L, 3);
    const qint64 second = luaL_checkinteger(L, 4);
    alarm.setTime(hour, minute, second);
    return 0;
}

int stopwatchNew(lua_State* L)
{
    IoMStopwatchService* service = IoM::stopwatchService();
    IoMLuaObjects::push(L, service ? std::make_shared<IoMStopwatch>(service) : nullptr);
    return 1;
}
int stopwatchElapsed(lua_State* L)
{
    lua_pushinteger(L, self<IoMStopwatch>(L).elapsed());
    return 1;
}
int stopwatchActive(lua_State* L)
{
    lua_pushboolean(L, self<IoMStopwatch>(L).active());
    return 1;
}
int stopwatchStart(lua_State* L)
{
    self<IoMStopwatch>(L).start();
    return 0;
}
int stopwatchStop(lua_State* L)
{
    self<IoMStopwatch>(L).stop();
    return 0;
}
int stopwatchReset(lua_State* L)
{
    self<IoMStopwatch>(L).reset();
    return 0;
}

} // namespace

void registerIoMTimerClasses(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMTimer>>(L, 0)
        .property("timeout_handler", timerGetHandler, timerSetHandler)
        .property("interval", timerGetInterval, timerSetInterval)
        .property("remaining_time", timerRemaining)
        .property("active", timerActive)
        .property("single_shot", timerGetSingleShot, timerSetSingleShot)
        .method("start", timerStart)
        .method("stop", timerStop)
        .end();
    IoMLuaObjects::registerClassTable(L, nullptr, "Timer", timerNew);

    LuaBind::ClassBuilder<std::shared_ptr<IoMAlarm>>(L, 0)
        .property("alarm_handler", alarmGetHandler, alarmSetHandler)
        .property("condition_valid", alarmConditionValid)
        .property("active", alarmActive)
        .property("single_shot", alarmGetSingleShot, alarmSetSingleShot)
        .method("cancel", alarmCancel)
        .method("start", alarmStart)
        .method("set_time", alarmSetTime)
        .end();
    IoMLuaObjects::registerClassTable(L, nullptr, "Alarm", alarmNew);

    LuaBind::ClassBuilder<std::shared_ptr<IoMStopwatch>>(L, 0)
        .property("elapsed", stopwatchElapsed)
        .property("active", stopwatchActive)
        .method("start", stopwatchStart)
        .method("stop", stopwatchStop)
        .method("reset", stopwatchReset)
        .end();
    IoMLuaObjects::registerClassTable(L, nullptr, "Stopwatch", stopwatchNew);
}
