#pragma once
// Moon phases, moonrise and moonset as local date-times for the project's location, kept in
// process-wide caches of three windows each (the previous, the current and the next one) that
// are refreshed on a background task and answer most requests without computing.

#include "nimbet_core/SystemDateTime.h"
#include "scheduling/GeoCoord.h"
#include "scheduling/MoonEvents.h"

#include <QtCore/QString>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>

// Shared with lunar triggers, trigger conditions and display names.
enum class LunarEvent : int {
    NewMoon = 0,
    FirstQuarter = 1,
    FullMoon = 2,
    ThirdQuarter = 3,
    Moonrise = 4,
    Moonset = 5,
};

// "New Moon", "First Quarter", ... (translation context "LunarEvent"); empty for other values.
QString lunarEventName(int event);

// One phase search: the first occurrence of each phase after the reference instant.
struct LunarPhaseSearch {
    SystemDateTime reference;
    std::array<SystemDateTime, 4> phases; // indexed by LunarEvent 0-3; unset when not found
    int nextKind = 4;                     // the phase that comes first; 4 when none
};

namespace Astro {

// The phases after the reference (local date and time), or after now without one.
LunarPhaseSearch findNextPhases(std::optional<SystemDateTime> reference = std::nullopt);
// Moonrise (key 4) and moonset (key 5) from the instant for the current observer; an event the
// bounded search did not reach has no entry.
std::map<int, SystemDateTime> calculateEventTimes(TimeTypes::DynamicalClock::time_point t);

} // namespace Astro

namespace Lunar {

using Callback = std::function<void(void*)>;
using Clock = std::chrono::system_clock;

// Refreshes the phase windows, sets the observer, logs the moon's current altitude and
// refreshes the rise/set windows. A coordinate that is not set counts as 0.
void setLocation(const GeoCoord& latitude, const GeoCoord& longitude);
Astro::Observer observer();

void recalculatePhases();
void recalculatePhases(Clock::time_point now);
void recalculateRiseSet();
void recalculateRiseSet(Clock::time_point now);

// Refreshes both caches on a background task and then calls the callback once with the user
// pointer, on that task's thread and without any lock held (it may ask for another refresh).
// Requests made while a refresh runs are served by it or by one more round of it.
void forceRecalc(Callback callback, void* user);

// True when the next phase or the next rise/set event of the current window lies before the
// date, or the caches were never filled.
bool isStale(const SystemDateTime& date);
// (previous window's, current window's) value of the event; unset values for other kinds.
std::pair<SystemDateTime, SystemDateTime> eventWindow(int kind);
// The next occurrence of the event after the date, from the caches when they can tell, else
// computed; unset for kinds outside 0-5.
SystemDateTime nextEvent(int kind, const SystemDateTime& date);
void logNextEvents();

// How many nextEvent requests were computed directly rather than answered from the caches.
std::uint64_t directComputations();

} // namespace Lunar
