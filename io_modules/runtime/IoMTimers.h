#pragma once
// Timers, alarms and stopwatches of IO module scripts ("Timer", "Alarm", "Stopwatch"). They never
// use Qt timers: they advance only in the runtime's refresh step, which carries the engine's
// scaled clock in 10 ms ticks, so timers follow the simulation speed and stand still while the
// engine does not step. Alarms follow the workstation's local wall clock to the second.
//
// Each service holds the objects that are armed, running or active, in the order they joined;
// a pass visits a snapshot of its set taken before the first handler call, holding a reference
// to each object, so handlers may start, stop, create or drop objects freely.

#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QDateTime>
#include <QtCore/QTime>
#include <QtCore/QtGlobal>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

struct lua_State;
class IoMAlarmService;
class IoMStopwatchService;
class IoMTimerService;

// The objects of one class that are currently in play, by the order they joined.
template <class T>
class IoMObjectSet {
public:
    ~IoMObjectSet()
    {
        for (auto& [order, object] : m_objects)
            object->detachService();
    }
    void add(T* object)
    {
        if (object->m_order == 0)
            object->m_order = ++m_next;
        m_objects.emplace(object->m_order, object);
    }
    void remove(T* object) { m_objects.erase(object->m_order); }
    bool contains(const T* object) const { return m_objects.count(object->m_order) > 0; }
    std::size_t size() const { return m_objects.size(); }
    // References to every object, taken before a pass calls any handler.
    std::vector<std::shared_ptr<T>> snapshot() const
    {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(m_objects.size());
        for (const auto& [order, object] : m_objects)
            if (auto held = object->weak_from_this().lock())
                out.push_back(std::move(held));
        return out;
    }

private:
    std::map<quint64, T*> m_objects;
    quint64 m_next = 0;
};

class IoMTimer : public std::enable_shared_from_this<IoMTimer> {
public:
    enum State : qint32 { Inactive = 0, Armed = 1, Running = 2 };

    IoMTimer(lua_State* L, IoMTimerService* service);
    ~IoMTimer();

    // Milliseconds as Lua sees them (ticks x 10, in 32 bits).
    qint32 interval() const;
    void setInterval(qint64 milliseconds);
    qint32 remainingTime() const;
    bool active() const { return m_state != Inactive; }
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    void start();
    void stop();
    const LuaRef& timeoutHandler() const { return m_handler; }
    void setTimeoutHandler(LuaRef handler) { m_handler = std::move(handler); }

    // One visit of the timer pass at engine time t (ticks).
    void refresh(qint64 t);

private:
    template <class T>
    friend class IoMObjectSet;
    void detachService() { m_service = nullptr; }
    void leaveService();
    void timeout();

    IoMTimerService* m_service;
    quint64 m_order = 0;
    State m_state = Inactive;
    bool m_singleShot = false;
    qint64 m_periodStart = 0;
    qint64 m_interval = 0;
    qint64 m_lastRefresh = std::numeric_limits<qint64>::max();
    LuaRef m_handler;
};

class IoMAlarm : public std::enable_shared_from_this<IoMAlarm> {
public:
    IoMAlarm(lua_State* L, IoMAlarmService* service);
    ~IoMAlarm();

    void setTime(qint64 hour, qint64 minute, qint64 second);
    void start();
    void cancel();
    bool conditionValid() const { return m_time.isValid(); }
    bool active() const { return m_active; }
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    const LuaRef& alarmHandler() const { return m_handler; }
    void setAlarmHandler(LuaRef handler) { m_handler = std::move(handler); }

    // One visit of the alarm pass with the local wall-clock time to the second.
    void refresh(const QDateTime& now);

private:
    template <class T>
    friend class IoMObjectSet;
    void detachService() { m_service = nullptr; }
    void leaveService();

    IoMAlarmService* m_service;
    quint64 m_order = 0;
    lua_State* m_luaState;
    LuaRef m_handler;
    bool m_active = false;
    bool m_singleShot = true;
    QTime m_time;
    QDateTime m_lastFired;
};

class IoMStopwatch : public std::enable_shared_from_this<IoMStopwatch> {
public:
    enum State : qint32 { Stopped = 0, Armed = 1, Running = 2 };

    explicit IoMStopwatch(IoMStopwatchService* service);
    ~IoMStopwatch();

    void start();
    void stop();
    void reset();
    bool active() const { return m_state != Stopped; }
    qint32 elapsed() const;

    void refresh(qint64 t);

private:
    template <class T>
    friend class IoMObjectSet;
    void detachService() { m_service = nullptr; }

    IoMStopwatchService* m_service;
    quint64 m_order = 0;
    State m_state = Stopped;
    qint64 m_lastRefresh = 0;
    qint64 m_total = 0;
};

class IoMTimerService : public IoMObjectSet<IoMTimer> {};
class IoMStopwatchService : public IoMObjectSet<IoMStopwatch> {};
class IoMAlarmService : public IoMObjectSet<IoMAlarm> {
public:
    // The local wall clock of every alarm service; tests replace it (null restores the system
    // clock). Callable from any thread.
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock);
    // The local date and time to the second.
    static QDateTime now();
};

// The passes of one refresh step, in this order.
void refreshAlarms(IoMAlarmService& alarms);
void refreshStopwatches(IoMStopwatchService& stopwatches, qint64 engineTime);
void refreshTimers(IoMTimerService& timers, qint64 engineTime);
