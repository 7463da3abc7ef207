// Speed goals of the astronomical times:
// - a sun-time request served from the cache copies a few bytes (no floating point);
// - one day's six sun events cost a few integer operations;
// - a full refresh of the moonrise/moonset cache (three windows) stays under 5 ms.

#include "scheduling/Lunar.h"
#include "scheduling/SunTimes.h"

#include <benchmark/benchmark.h>

namespace {

SystemDateTime day(int year, int month, int dayOfMonth)
{
    SystemDateTime v;
    v.year = std::uint8_t(year - 2000);
    v.month = std::uint8_t(month - 1);
    v.day = std::uint8_t(dayOfMonth - 1);
    v.hour = 12;
    v.minute = 0;
    v.second = 0;
    v.weekday = 0;
    return v;
}

const GeoCoord kLatitude = GeoCoord::fromParts(false, 47, 22, 0);
const GeoCoord kLongitude = GeoCoord::fromParts(false, 8, 32, 0);

void SunTimeCacheHit(benchmark::State& state)
{
    const SystemDateTime date = day(2026, 6, 21);
    Astro::setSunLocation(kLatitude, kLongitude, date);
    for (auto _ : state)
        benchmark::DoNotOptimize(Astro::sunriseTime(date));
}
BENCHMARK(SunTimeCacheHit);

void SunTimeNewDay(benchmark::State& state)
{
    Astro::setSunLocation(kLatitude, kLongitude, day(2026, 1, 1));
    int d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Astro::sunsetTime(day(2026, 1 + d % 12, 1 + d % 28)));
        ++d;
    }
}
BENCHMARK(SunTimeNewDay);

void SunEventsOfOneDay(benchmark::State& state)
{
    const Astro::SunLocation location = Astro::SunLocation::fromCoordinates(kLatitude, kLongitude);
    int d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Astro::computeSunEvents(location, d % 12, d % 31));
        ++d;
    }
}
BENCHMARK(SunEventsOfOneDay);

void MoonAltitude(benchmark::State& state)
{
    const Astro::Observer observer{47.37, -8.54};
    std::int64_t ms = 1767225600000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Astro::moonAltitude(
            Astro::TimeTypes::DynamicalClock::time_point(Astro::TimeTypes::DynamicalClock::duration(ms)), observer));
        ms += 60000;
    }
}
BENCHMARK(MoonAltitude);

void MoonRiseSetRefresh(benchmark::State& state)
{
    Lunar::setLocation(kLatitude, kLongitude);
    std::int64_t s = 1767225600;
    for (auto _ : state) {
        Lunar::recalculateRiseSet(Lunar::Clock::time_point(std::chrono::seconds(s)));
        s += 86400 * 3 + 3600;
    }
}
BENCHMARK(MoonRiseSetRefresh)->Unit(benchmark::kMillisecond);

void MoonPhaseRefresh(benchmark::State& state)
{
    std::int64_t s = 1767225600;
    for (auto _ : state) {
        Lunar::recalculatePhases(Lunar::Clock::time_point(std::chrono::seconds(s)));
        s += 86400 * 5;
    }
}
BENCHMARK(MoonPhaseRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
