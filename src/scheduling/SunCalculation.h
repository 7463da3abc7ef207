#pragma once
// Fixed-point sunrise, sunset and twilight offsets for one calendar slot at one location. Pure
// integer arithmetic over the built-in tables: no floating point once the location is set.

#include "scheduling/GeoCoord.h"
#include "scheduling/SunTables.h"

#include <array>
#include <climits>
#include <cstdint>

namespace Astro {

// The solar events in the order of SunEventOffsets.
enum class SunEvent : int {
    Sunrise = 0,
    Sunset,
    CivilDawn,
    CivilDusk,
    NauticalDawn,
    NauticalDusk,
};
constexpr int kSunEventCount = 6;
constexpr std::int32_t kNoSunEvent = INT_MAX;

// Whole minutes in seconds from 00:00 UTC of the computed day (may be negative or exceed one
// day); kNoSunEvent when the sun does not reach the event's altitude that day.
struct SunEventOffsets {
    std::array<std::int32_t, kSunEventCount> seconds{kNoSunEvent, kNoSunEvent, kNoSunEvent,
                                                     kNoSunEvent, kNoSunEvent, kNoSunEvent};

    std::int32_t operator[](SunEvent e) const { return seconds[std::size_t(e)]; }
    friend bool operator==(const SunEventOffsets&, const SunEventOffsets&) = default;
};

// The location in the form the day computation uses (16.16 values). The initial raw value -1
// of every field makes every event "none".
struct SunLocation {
    std::int32_t cosLatitude = -1;
    std::int32_t tanLatitude = -1;
    std::int32_t longitude = -1; // degrees, east positive

    // A coordinate that is not set, or a latitude beyond 90 or a longitude beyond 180 degrees,
    // gives the initial location, so that no event occurs until a real location is set.
    static SunLocation fromCoordinates(const GeoCoord& latitude, const GeoCoord& longitude);

    friend bool operator==(const SunLocation&, const SunLocation&) = default;
};

// The six events for one row of solar values at the location, each in whole minutes taken down.
SunEventOffsets computeSunEvents(const SunLocation& location, const SunTables::DaySlot& slot);
// The same for day-table slot [month 0-11][dayIndex 0-30]; out-of-range slots give no events.
// (A calendar day uses the slot of the day after it: AstronomicalEventCalculator::solarTimes.)
SunEventOffsets computeSunEvents(const SunLocation& location, int month, int dayIndex);

} // namespace Astro
