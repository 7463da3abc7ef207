#pragma once
// Moon phases from the mean-phase series with periodic corrections, and moonrise and moonset
// found by stepping the moon's apparent altitude minute by minute.

#include "scheduling/LunarEphemeris.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Astro {

constexpr std::int64_t kSynodicPeriodSeconds = 2551442;
// The altitude of the moon's centre, apparent and topocentric, at which it rises and sets.
constexpr double kMoonHorizonDegrees = -1.0;
// A rise/set search gives up after this many simulated minutes (a little over a synodic month:
// at high latitudes the moon can stay up or down for many days, but not for longer than that).
constexpr int kMoonSearchLimitMinutes = 32 * 24 * 60;

// Julian Ephemeris Day of a phase (fraction 0, 0.25, 0.5, 0.75) of the lunation that starts near
// the given month (0-11) of the year; other fractions give the mean phase.
double truePhase(int year, int month, double phaseFraction);
// The same for lunation k counted from the new moon of January 1900.
double truePhaseOfLunation(double k, double phaseFraction);

// Unix seconds of the first occurrence of each phase strictly after t, and the phase that comes
// first (4 when none was found).
struct PhaseInstants {
    std::array<std::optional<std::int64_t>, 4> seconds;
    int nextKind = 4;
};
PhaseInstants findNextPhaseInstants(std::int64_t t);

// Moonrise and moonset found from instant t: when the moon is below the horizon at t the rise is
// searched first and the set after it, otherwise the set first and the rise after it. An event
// the bounded search does not reach is empty (and so is the one searched after it).
struct RiseSetInstants {
    std::optional<std::int64_t> riseMs;
    std::optional<std::int64_t> setMs;
};
RiseSetInstants findRiseSetInstants(TimeTypes::DynamicalClock::time_point t, const Observer& observer,
                                    int limitMinutes = kMoonSearchLimitMinutes);

} // namespace Astro
