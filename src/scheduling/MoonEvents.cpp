#include "scheduling/MoonEvents.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Astro {

namespace {

double sinDeg(double x) { return std::sin(x * 0.017453292519943295); }
double cosDeg(double x) { return std::cos(x * 0.017453292519943295); }

double lunationAt(int year, int month)
{
    return std::floor((year - 1900 + month / 12.0) * 12.3685);
}

} // namespace

double truePhaseOfLunation(double k, double p)
{
    k += p;
    const double t = k / 1236.85;
    const double t2 = t * t, t3 = t2 * t;
    double jde = 2415020.75933 + 29.53058868 * k + 0.0001178 * t2 - 0.000000155 * t3
                 + 0.00033 * sinDeg(166.56 + 132.87 * t - 0.009173 * t2);
    const double m = 359.2242 + 29.10535608 * k - 0.0000333 * t2 - 0.00000347 * t3;
    const double mp = 306.0253 + 385.81691806 * k + 0.0107306 * t2 + 0.00001236 * t3;
    const double f = 21.2964 + 390.67050646 * k - 0.0016528 * t2 - 0.00000239 * t3;

    if (p < 0.01 || std::abs(p - 0.5) < 0.01) {
        jde += (0.1734 - 0.000393 * t) * sinDeg(m) + 0.0021 * sinDeg(2 * m) - 0.4068 * sinDeg(mp)
               + 0.0161 * sinDeg(2 * mp) - 0.0004 * sinDeg(3 * mp) + 0.0104 * sinDeg(2 * f)
               - 0.0051 * sinDeg(m + mp) - 0.0074 * sinDeg(m - mp) + 0.0004 * sinDeg(2 * f + m)
               - 0.0004 * sinDeg(2 * f - m) - 0.0006 * sinDeg(2 * f + mp) + 0.0010 * sinDeg(2 * f - mp)
               + 0.0005 * sinDeg(m + 2 * mp);
    } else if (std::abs(p - 0.25) < 0.01 || std::abs(p - 0.75) < 0.01) {
        jde += (0.1721 - 0.0004 * t) * sinDeg(m) + 0.0021 * sinDeg(2 * m) - 0.6280 * sinDeg(mp)
               + 0.0089 * sinDeg(2 * mp) - 0.0004 * sinDeg(3 * mp) + 0.0079 * sinDeg(2 * f)
               - 0.0119 * sinDeg(m + mp) - 0.0047 * sinDeg(m - mp) + 0.0003 * sinDeg(2 * f + m)
               - 0.0004 * sinDeg(2 * f - m) - 0.0006 * sinDeg(2 * f + mp) + 0.0021 * sinDeg(2 * f - mp)
               + 0.0003 * sinDeg(m + 2 * mp) + 0.0004 * sinDeg(m - 2 * mp) - 0.0003 * sinDeg(2 * m + mp);
        if (p < 0.5)
            jde += 0.0028 - 0.0004 * cosDeg(m) + 0.0003 * cosDeg(mp);
        else
            jde += -0.0028 + 0.0004 * cosDeg(m) - 0.0003 * cosDeg(mp);
    }
    return jde;
}

double truePhase(int year, int month, double phaseFraction)
{
    return truePhaseOfLunation(lunationAt(year, month), phaseFraction);
}

PhaseInstants findNextPhaseInstants(std::int64_t t)
{
    PhaseInstants result;
    const std::time_t tt = std::time_t(t);
    std::tm utc{};
    if (!gmtime_r(&tt, &utc))
        return result;
    // Walk lunation by lunation. Deriving the lunation from each following month instead would
    // skip one lunation about every 33 months (12.3685 lunations a year) and report a phase a
    // month late; starting one lunation early makes sure none near t is missed.
    double k = lunationAt(utc.tm_year + 1900, utc.tm_mon) - 1;
    int found = 0;
    for (int lunations = 0; found < 4 && lunations < 4; ++lunations, k += 1.0) {
        for (int i = 0; i < 4 && found < 4; ++i) {
            const std::int64_t u = std::int64_t((truePhaseOfLunation(k, i * 0.25) - 2440587.5) * 86400.0);
            if (u == -1)
                return result;
            if (u > t && !result.seconds[std::size_t(i)]) {
                result.seconds[std::size_t(i)] = u;
                if (result.nextKind == 4)
                    result.nextKind = i;
                ++found;
            }
        }
    }
    return result;
}

RiseSetInstants findRiseSetInstants(TimeTypes::DynamicalClock::time_point t, const Observer& observer,
                                    int limitMinutes)
{
    using Clock = TimeTypes::DynamicalClock;
    constexpr Clock::duration kStep(60000);
    // The earth turns 0.2507 degrees a minute against the moon; refraction and parallax only
    // slow the apparent altitude near the horizon.
    constexpr double kMaxDegreesPerMinute = 0.3;
    RiseSetInstants result;

    // Steps from `from` on the minute grid while `keepGoing(altitude)`; the first sample that
    // stops it is the event. The apparent altitude changes by less than kMaxDegreesPerMinute
    // per minute, so minutes that cannot reach the horizon from the last sample are skipped:
    // the result is the same sample that stepping every minute finds.
    auto search = [&](Clock::time_point from, auto keepGoing) -> std::optional<Clock::time_point> {
        for (int minute = 0; minute <= limitMinutes;) {
            const Clock::time_point sample = from + minute * kStep;
            const double altitude = moonAltitude(sample, observer);
            if (!keepGoing(altitude))
                return sample;
            const double distance = std::abs(altitude - kMoonHorizonDegrees);
            minute += std::max(1, int(distance / kMaxDegreesPerMinute));
        }
        return std::nullopt;
    };
    auto belowOrAt = [](double a) { return a <= kMoonHorizonDegrees; };
    auto atOrAbove = [](double a) { return a >= kMoonHorizonDegrees; };

    if (moonAltitude(t, observer) < kMoonHorizonDegrees) {
        if (const auto rise = search(t, belowOrAt)) {
            result.riseMs = rise->time_since_epoch().count();
            if (const auto set = search(*rise, atOrAbove))
                result.setMs = set->time_since_epoch().count();
        }
    } else {
        if (const auto set = search(t, atOrAbove)) {
            result.setMs = set->time_since_epoch().count();
            if (const auto rise = search(*set, belowOrAt))
                result.riseMs = rise->time_since_epoch().count();
        }
    }
    return result;
}

} // namespace Astro
