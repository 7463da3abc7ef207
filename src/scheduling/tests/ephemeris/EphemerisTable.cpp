// Prints this library's sun times, moon positions, moon phases and moonrise/moonset for one
// place over one year, one line per value, all instants in Unix seconds (UTC), for the
// comparison with an independent ephemeris (compare_with_ephem.py).
//
//   scheduling_ephemeris_table <latitude> <longitude> <year>
//   (signed degrees, north and east positive)

#include "scheduling/MoonEvents.h"
#include "scheduling/SunCalculation.h"
#include "scheduling/SunTimes.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace {

std::int64_t utcMidnight(int year, int month, int day)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    return std::int64_t(timegm(&tm));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "altitude") {
        // altitude <latitude> <longitude> <unix seconds>: the moon's apparent altitude.
        const Astro::Observer o{std::atof(argv[2]), -std::atof(argv[3])};
        const std::int64_t t = std::atoll(argv[4]);
        std::printf("%.4f\n", Astro::moonAltitude(Astro::TimeTypes::DynamicalClock::time_point(
                                                        Astro::TimeTypes::DynamicalClock::duration(t * 1000)),
                                                    o));
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <latitude> <longitude> <year>\n", argv[0]);
        return 2;
    }
    const double lat = std::atof(argv[1]);
    const double lon = std::atof(argv[2]);
    const int year = std::atoi(argv[3]);

    const GeoCoord latitude = GeoCoord::fromDegrees(lat);
    const GeoCoord longitude = GeoCoord::fromDegrees(lon);
    const Astro::SunLocation sun = Astro::SunLocation::fromCoordinates(latitude, longitude);
    const Astro::Observer observer{latitude.toDegrees(), -longitude.toDegrees()};

    const std::int64_t start = utcMidnight(year, 0, 1);
    const std::int64_t end = utcMidnight(year + 1, 0, 1);
    std::set<std::pair<int, std::int64_t>> phases;
    for (std::int64_t day = start; day < end; day += 86400) {
        const std::time_t t = std::time_t(day);
        std::tm utc{};
        gmtime_r(&t, &utc);
        const Astro::SunEventOffsets offsets =
            AstronomicalEventCalculator::solarTimes(sun, QDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday));
        std::printf("sun %lld", (long long)day);
        for (std::int32_t s : offsets.seconds) {
            if (s == Astro::kNoSunEvent)
                std::printf(" -");
            else
                std::printf(" %lld", (long long)(day + s));
        }
        std::printf("\n");

        const Astro::TimeTypes::DynamicalClock::time_point tp{Astro::TimeTypes::DynamicalClock::duration(day * 1000)};
        const Astro::LunarPosition pos = Astro::moonPosition(tp);
        std::printf("pos %lld %.6f %.6f %.3f\n", (long long)day, pos.rightAscensionDegrees(),
                    pos.declinationDegrees(), pos.distanceKm);

        const Astro::RiseSetInstants rs = Astro::findRiseSetInstants(tp, observer);
        std::printf("riseset %lld %s %s\n", (long long)day,
                    rs.riseMs ? std::to_string(*rs.riseMs / 1000).c_str() : "-",
                    rs.setMs ? std::to_string(*rs.setMs / 1000).c_str() : "-");

        const Astro::PhaseInstants next = Astro::findNextPhaseInstants(day);
        for (int i = 0; i < 4; ++i) {
            if (next.seconds[std::size_t(i)] && *next.seconds[std::size_t(i)] < end)
                phases.insert({i, *next.seconds[std::size_t(i)]});
        }
    }
    for (const auto& [kind, when] : phases)
        std::printf("phase %d %lld\n", kind, (long long)when);
    return 0;
}
