#include "scheduling/Lunar.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <bitset>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>

QString lunarEventName(int event)
{
    switch (LunarEvent(event)) {
    case LunarEvent::NewMoon:
        return QCoreApplication::translate("LunarEvent", "New Moon");
    case LunarEvent::FirstQuarter:
        return QCoreApplication::translate("LunarEvent", "First Quarter");
    case LunarEvent::FullMoon:
        return QCoreApplication::translate("LunarEvent", "Full Moon");
    case LunarEvent::ThirdQuarter:
        return QCoreApplication::translate("LunarEvent", "Third Quarter");
    case LunarEvent::Moonrise:
        return QCoreApplication::translate("LunarEvent", "Moonrise");
    case LunarEvent::Moonset:
        return QCoreApplication::translate("LunarEvent", "Moonset");
    }
    return {};
}

namespace {

using Astro::TimeTypes::DynamicalClock;

constexpr int kRise = int(LunarEvent::Moonrise);
constexpr int kSet = int(LunarEvent::Moonset);
constexpr int kNoRiseSet = 6;
constexpr std::size_t kIdBlock = 32;
constexpr std::size_t kMaxIds = 0xFFFF;

// priority = 130 + 8 x facility + level
void logMessage(int facility, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logMessage(int facility, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Logging::_gLog(unsigned(130 + 8 * facility + level), format, args);
    va_end(args);
}

// The UTC calendar date of an instant packed as year << 16 | month << 8 | day (never 0).
std::uint32_t utcDateWord(std::int64_t seconds)
{
    const std::time_t t = std::time_t(seconds);
    std::tm utc{};
    if (!gmtime_r(&t, &utc))
        return 0;
    return (std::uint32_t(utc.tm_year + 1900) << 16) | (std::uint32_t(utc.tm_mon + 1) << 8) | std::uint32_t(utc.tm_mday);
}

std::uint32_t utcDateWord(const SystemDateTime& v)
{
    if (!v.hasDate())
        return 0;
    const time_t t = v.toTimeT();
    return t == time_t(-1) ? 0 : utcDateWord(std::int64_t(t));
}

struct Registration {
    Lunar::Callback callback;
    void* user = nullptr;
};

struct RiseSetWindow {
    SystemDateTime start;
    std::map<int, SystemDateTime> events;
};

// All lunar state in one object, so that the running task (its future is the last member) is
// waited for before anything it uses is destroyed at exit.
struct LunarState {
    std::mutex observerMutex;
    Astro::Observer observer;

    std::mutex phaseMutex;
    LunarPhaseSearch phases[3];
    int nextPhaseKind = 4;
    std::atomic<std::uint32_t> phaseDate{0};

    std::mutex riseSetMutex;
    RiseSetWindow riseSet[3];
    int nextRiseSetKind = kNoRiseSet;
    std::atomic<std::uint32_t> riseSetDate{0};

    std::atomic<std::uint64_t> directComputations{0};

    std::mutex registryMutex;
    std::map<std::uint16_t, Registration> callbacks;
    std::vector<bool> freeIds = std::vector<bool>(kIdBlock, true);
    std::vector<std::uint16_t> pending;
    bool taskRunning = false;
    std::future<void> task;
};

LunarState& state()
{
    static LunarState s;
    return s;
}

LunarPhaseSearch phaseSearchFrom(std::int64_t t)
{
    LunarPhaseSearch result;
    result.reference = SystemDateTime::fromTimeT(time_t(t));
    const Astro::PhaseInstants found = Astro::findNextPhaseInstants(t);
    for (std::size_t i = 0; i < 4; ++i) {
        if (found.seconds[i])
            result.phases[i] = SystemDateTime::fromTimeT(time_t(*found.seconds[i]));
    }
    result.nextKind = found.nextKind;
    return result;
}

std::map<int, SystemDateTime> riseSetFrom(std::int64_t ms, const Astro::Observer& observer)
{
    const Astro::RiseSetInstants found =
        Astro::findRiseSetInstants(DynamicalClock::time_point(DynamicalClock::duration(ms)), observer);
    std::map<int, SystemDateTime> events;
    if (found.riseMs)
        events[kRise] = SystemDateTime::fromTimeT(time_t(*found.riseMs / 1000));
    if (found.setMs)
        events[kSet] = SystemDateTime::fromTimeT(time_t(*found.setMs / 1000));
    return events;
}

double degreesOf(const GeoCoord& c)
{
    if (!c.isSet())
        return 0.0;
    const double v = c.degrees + c.minutes / 60.0 + c.seconds / 3600.0;
    return c.isNegative() ? -v : v;
}

std::int64_t secondsOf(Lunar::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Takes the lowest free id, growing the id set 32 at a time; 0xFFFF when all are taken.
std::uint16_t takeId(LunarState& s)
{
    for (;;) {
        for (std::size_t i = 0; i < s.freeIds.size(); ++i) {
            if (s.freeIds[i]) {
                s.freeIds[i] = false;
                return std::uint16_t(i);
            }
        }
        if (s.freeIds.size() >= kMaxIds)
            return 0xFFFF;
        s.freeIds.resize(std::min(s.freeIds.size() + kIdBlock, kMaxIds), true);
    }
}

void runRecalculation()
{
    LunarState& s = state();
    for (;;) {
        Lunar::recalculatePhases();
        Lunar::recalculateRiseSet();

        std::vector<Registration> batch;
        {
            std::lock_guard lock(s.registryMutex);
            std::vector<std::uint16_t> ids;
            ids.swap(s.pending);
            std::sort(ids.begin(), ids.end());
            for (std::uint16_t id : ids) {
                auto it = s.callbacks.find(id);
                if (it != s.callbacks.end()) {
                    batch.push_back(std::move(it->second));
                    s.callbacks.erase(it);
                }
                s.freeIds[id] = true;
            }
        }
        // Without the registry lock: a callback may ask for another refresh.
        for (Registration& r : batch) {
            if (!r.callback)
                continue;
            try {
                r.callback(r.user);
            } catch (const std::exception& e) {
                logMessage(1, 3, "Lunar recalculation callback failed: %s", e.what());
            } catch (...) {
                logMessage(1, 3, "Lunar recalculation callback failed");
            }
        }

        std::lock_guard lock(s.registryMutex);
        if (s.pending.empty()) {
            s.taskRunning = false;
            return;
        }
        // Callbacks registered after the batch was taken get a refresh of their own.
    }
}

} // namespace

namespace Astro {

LunarPhaseSearch findNextPhases(std::optional<SystemDateTime> reference)
{
    std::int64_t t = 0;
    if (reference) {
        const time_t r = reference->hasDate() && reference->hasTime() ? reference->toTimeT() : time_t(-1);
        if (r == time_t(-1))
            return {};
        t = r;
    } else {
        t = std::int64_t(std::time(nullptr));
    }
    return phaseSearchFrom(t);
}

std::map<int, SystemDateTime> calculateEventTimes(TimeTypes::DynamicalClock::time_point t)
{
    return riseSetFrom(t.time_since_epoch().count(), Lunar::observer());
}

} // namespace Astro

namespace Lunar {

Astro::Observer observer()
{
    LunarState& s = state();
    std::lock_guard lock(s.observerMutex);
    return s.observer;
}

void setLocation(const GeoCoord& latitude, const GeoCoord& longitude)
{
    LunarState& s = state();
    recalculatePhases();
    // Longitude is held west-positive.
    const Astro::Observer o{degreesOf(latitude), -degreesOf(longitude)};
    {
        std::lock_guard lock(s.observerMutex);
        s.observer = o;
    }
    const std::int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    logMessage(1, 5, "Current moon altitude: %.2lf degrees",
               Astro::moonAltitude(DynamicalClock::time_point(DynamicalClock::duration(nowMs)), o));
    recalculateRiseSet();
}

void recalculatePhases()
{
    recalculatePhases(Clock::now());
}

void recalculatePhases(Clock::time_point now)
{
    LunarState& s = state();
    const std::int64_t t = secondsOf(now);
    const LunarPhaseSearch w0 = phaseSearchFrom(t - Astro::kSynodicPeriodSeconds);
    {
        std::lock_guard lock(s.phaseMutex);
        s.phases[0] = w0;
    }
    const LunarPhaseSearch w1 = phaseSearchFrom(t);
    {
        std::lock_guard lock(s.phaseMutex);
        s.phases[1] = w1;
        s.nextPhaseKind = w1.nextKind;
        s.phaseDate.exchange(utcDateWord(t));
    }
    const LunarPhaseSearch w2 = phaseSearchFrom(t + Astro::kSynodicPeriodSeconds);
    std::lock_guard lock(s.phaseMutex);
    s.phases[2] = w2;
}

void recalculateRiseSet()
{
    recalculateRiseSet(Clock::now());
}

void recalculateRiseSet(Clock::time_point now)
{
    LunarState& s = state();
    const Astro::Observer o = observer();
    const std::int64_t startMs = secondsOf(now) / 60 * 60000;
    const std::int64_t starts[3] = {startMs - 86400000, startMs, startMs + 86400000};
    for (int w = 0; w < 3; ++w) {
        RiseSetWindow window{SystemDateTime::fromTimeT(time_t(starts[w] / 1000)), riseSetFrom(starts[w], o)};
        std::lock_guard lock(s.riseSetMutex);
        s.riseSet[w] = std::move(window);
        if (w == 1) {
            s.riseSetDate.exchange(utcDateWord(starts[w] / 1000));
            const auto& ev = s.riseSet[1].events;
            const auto rise = ev.find(kRise);
            const auto set = ev.find(kSet);
            if (rise != ev.end() && (set == ev.end() || rise->second < set->second))
                s.nextRiseSetKind = kRise;
            else if (set != ev.end())
                s.nextRiseSetKind = kSet;
            else
                s.nextRiseSetKind = kNoRiseSet;
        }
    }
}

void forceRecalc(Callback callback, void* user)
{
    LunarState& s = state();
    std::lock_guard lock(s.registryMutex);
    const std::uint16_t id = takeId(s);
    if (id != 0xFFFF) {
        s.callbacks[id] = Registration{std::move(callback), user};
        s.pending.push_back(id);
    }
    if (s.taskRunning)
        return; // the running task calls it, in this round or one more
    s.taskRunning = true;
    try {
        // Replacing the previous future waits for its task, which has already left its loop.
        s.task = std::async(std::launch::async, runRecalculation);
    } catch (...) {
        s.taskRunning = false; // the callback stays registered for the next request
        throw;
    }
}

bool isStale(const SystemDateTime& date)
{
    LunarState& s = state();
    {
        std::lock_guard lock(s.phaseMutex);
        if (s.nextPhaseKind < 0 || s.nextPhaseKind > 3)
            return true;
        const SystemDateTime& next = s.phases[1].phases[std::size_t(s.nextPhaseKind)];
        if (next.isValid() && next < date)
            return true;
    }
    std::lock_guard lock(s.riseSetMutex);
    const auto it = s.riseSet[1].events.find(s.nextRiseSetKind);
    if (it == s.riseSet[1].events.end())
        return true;
    return it->second.isValid() && it->second < date;
}

std::pair<SystemDateTime, SystemDateTime> eventWindow(int kind)
{
    LunarState& s = state();
    if (kind >= 0 && kind <= 3) {
        std::lock_guard lock(s.phaseMutex);
        return {s.phases[0].phases[std::size_t(kind)], s.phases[1].phases[std::size_t(kind)]};
    }
    if (kind == kRise || kind == kSet) {
        std::lock_guard lock(s.riseSetMutex);
        auto value = [&](int w) {
            const auto it = s.riseSet[w].events.find(kind);
            return it == s.riseSet[w].events.end() ? SystemDateTime() : it->second;
        };
        return {value(0), value(1)};
    }
    return {};
}

SystemDateTime nextEvent(int kind, const SystemDateTime& date)
{
    LunarState& s = state();
    if (kind < 0 || kind > 5)
        return {};
    const std::uint32_t day = utcDateWord(date);
    // Each window: its reference (start) and its value for the kind (unset when absent).
    SystemDateTime refs[3];
    SystemDateTime values[3];
    const bool phase = kind <= 3;
    if (phase) {
        std::lock_guard lock(s.phaseMutex);
        if (day != 0 && day == s.phaseDate.load() && s.phases[1].phases[std::size_t(kind)].isValid())
            return s.phases[1].phases[std::size_t(kind)];
        for (int w = 0; w < 3; ++w) {
            refs[w] = s.phases[w].reference;
            values[w] = s.phases[w].phases[std::size_t(kind)];
        }
    } else {
        std::lock_guard lock(s.riseSetMutex);
        const bool sameDay = day != 0 && day == s.riseSetDate.load();
        for (int w = 0; w < 3; ++w) {
            refs[w] = s.riseSet[w].start;
            const auto it = s.riseSet[w].events.find(kind);
            if (it != s.riseSet[w].events.end())
                values[w] = it->second;
        }
        if (sameDay && values[1].isValid())
            return values[1];
    }

    if (date.isValid()) {
        // A window answers for requests between its reference and its value (its value is then
        // the first occurrence after the request), and for requests between the previous
        // window's value and its own.
        for (int w = 0; w < 3; ++w) {
            if (!values[w].isValid())
                continue;
            if (refs[w].isValid() && refs[w] <= date && date < values[w])
                return values[w];
            if (w > 0 && values[w - 1].isValid() && values[w - 1] < date && date < values[w])
                return values[w];
        }
    }

    ++s.directComputations;
    if (phase)
        return Astro::findNextPhases(date).phases[std::size_t(kind)];
    if (!date.hasDate() || !date.hasTime())
        return {};
    const time_t t = date.toTimeT();
    if (t == time_t(-1))
        return {};
    const auto events = Astro::calculateEventTimes(DynamicalClock::time_point(DynamicalClock::duration(std::int64_t(t) * 1000)));
    const auto it = events.find(kind);
    return it == events.end() ? SystemDateTime() : it->second;
}

void logNextEvents()
{
    static const char* const kFormats[6] = {
        "Next new moon: %s %s\n",  "Next first quarter moon: %s %s\n", "Next full moon: %s %s\n",
        "Next third quarter moon: %s %s\n", "Next moonrise: %s %s\n", "Next moonset: %s %s\n"};
    for (int kind = 0; kind < 6; ++kind) {
        const SystemDateTime v = eventWindow(kind).second;
        logMessage(2, 2, kFormats[kind], v.dateText().c_str(), v.timeText(false).c_str());
    }
}

std::uint64_t directComputations()
{
    return state().directComputations.load();
}

} // namespace Lunar
