#include "scheduling/LunarEphemeris.h"

#include <gtest/gtest.h>

using Astro::TimeTypes::DynamicalClock;

namespace {
DynamicalClock::time_point at(std::int64_t ms)
{
    return DynamicalClock::time_point(DynamicalClock::duration(ms));
}
constexpr std::int64_t k1992April12 = 703036800000; // JD 2448724.5
} // namespace

TEST(LunarEphemeris, JulianDates)
{
    EXPECT_DOUBLE_EQ(Astro::julianDay(at(k1992April12)), 2448724.5);
    EXPECT_NEAR(Astro::julianCenturies(at(k1992April12)), -0.077221081451, 1e-12);
    EXPECT_DOUBLE_EQ(Astro::julianDay(at(946728000000)), 2451545.0); // J2000.0
}

TEST(LunarEphemeris, PublishedExample)
{
    // 1992 April 12, 0h dynamical time.
    const Astro::LunarSeries::Sums sums = Astro::LunarSeries::sums(Astro::julianCenturies(at(k1992April12)));
    EXPECT_NEAR(sums.longitude, -1127527, 1.0);
    EXPECT_NEAR(sums.latitude, -3229126, 1.0);
    EXPECT_NEAR(sums.distance, -16590875, 1.0);

    const Astro::LunarEclipticPosition ecliptic = Astro::moonEclipticPosition(at(k1992April12));
    EXPECT_NEAR(ecliptic.longitude, 133.1672, 0.00005);
    EXPECT_NEAR(ecliptic.latitude, -3.2291, 0.00005);
    EXPECT_NEAR(ecliptic.distanceKm, 368409.7, 0.05);
    EXPECT_NEAR(ecliptic.trueObliquity, 23.440636, 0.000005);

    const Astro::LunarPosition pos = Astro::moonPosition(at(k1992April12));
    ASSERT_TRUE(std::holds_alternative<double>(pos.rightAscension));
    EXPECT_NEAR(pos.rightAscensionDegrees(), 134.6884, 0.00005);
    EXPECT_NEAR(pos.declinationDegrees(), 13.7684, 0.00005);
    EXPECT_NEAR(pos.distanceKm, 368409.7, 0.05);
}

TEST(LunarEphemeris, SexagesimalAnglesReadBack)
{
    Astro::LunarPosition pos;
    pos.rightAscension = Astro::SexagesimalAngle{8, 58, 45.2};
    pos.declination = Astro::SexagesimalAngle{13, 46, 6.0};
    EXPECT_NEAR(pos.rightAscensionDegrees(), 134.688333, 1e-6);
    EXPECT_NEAR(pos.declinationDegrees(), 13.768333, 1e-6);
}

TEST(LunarEphemeris, RightAscensionStaysInRangeOverAMonth)
{
    for (std::int64_t h = 0; h < 24 * 30; h += 5) {
        const Astro::LunarPosition pos = Astro::moonPosition(at(1767225600000 + h * 3600000));
        EXPECT_GE(pos.rightAscensionDegrees(), 0.0);
        EXPECT_LT(pos.rightAscensionDegrees(), 360.0);
        EXPECT_LT(std::abs(pos.declinationDegrees()), 29.0);
        EXPECT_GT(pos.distanceKm, 356000.0);
        EXPECT_LT(pos.distanceKm, 407000.0);
    }
}

TEST(LunarEphemeris, RefractionIsInDegreesAndNeverTurnsBack)
{
    // Saemundsson: about 29 arcminutes at the horizon, nothing at the zenith.
    EXPECT_NEAR(Astro::refractionDegrees(0.0), 0.483, 0.002);
    EXPECT_NEAR(Astro::refractionDegrees(90.0), 0.0, 0.0001);
    double previous = Astro::refractionDegrees(-10.0);
    for (double h = -10.0; h <= 90.0; h += 0.05) {
        const double r = Astro::refractionDegrees(h);
        EXPECT_TRUE(std::isfinite(r)) << h;
        EXPECT_LE(r, previous + 1e-12) << h;
        EXPECT_GE(r, 0.0) << h;
        EXPECT_LT(r, 0.75) << h;
        previous = r;
    }
}

TEST(LunarEphemeris, AltitudeFollowsTheObserver)
{
    const auto t = at(1767225600000);
    // The sub-lunar point sees the moon near the zenith (less the parallax).
    const Astro::LunarPosition pos = Astro::moonPosition(t);
    double best = -90.0;
    double bestLongitude = 0.0;
    for (double lon = -180.0; lon < 180.0; lon += 0.25) {
        const double alt = Astro::moonAltitude(t, {pos.declinationDegrees(), lon});
        if (alt > best) {
            best = alt;
            bestLongitude = lon;
        }
    }
    EXPECT_GT(best, 89.7);
    // Moving the observer 10 degrees west takes the moon 10 degrees of hour angle back.
    const double alt1 = Astro::moonAltitude(t, {0.0, bestLongitude + 10.0});
    const double alt2 = Astro::moonAltitude(t, {0.0, bestLongitude - 10.0});
    EXPECT_NEAR(alt1, alt2, 0.3);
    // Antipodes of the sub-lunar point: far below the horizon.
    EXPECT_LT(Astro::moonAltitude(t, {-pos.declinationDegrees(), bestLongitude + 180.0}), -85.0);
}
