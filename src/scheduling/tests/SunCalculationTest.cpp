#include "scheduling/SunCalculation.h"
#include "scheduling/SunTables.h"

#include <gtest/gtest.h>

#include <cmath>

using Astro::computeSunEvents;
using Astro::kNoSunEvent;
using Astro::SunEvent;
using Astro::SunLocation;

namespace {

SunLocation at(bool south, int latD, int latM, int latS, bool west, int lonD, int lonM, int lonS)
{
    return SunLocation::fromCoordinates(GeoCoord::fromParts(south, latD, latM, latS),
                                        GeoCoord::fromParts(west, lonD, lonM, lonS));
}

constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

} // namespace

TEST(SunTables, DaySlotsFollowTheSolarSeriesWithinTwoUnits)
{
    for (int m = 0; m < 12; ++m) {
        for (int d = 0; d < 31; ++d) {
            const double g = 2 * M_PI * (kDaysBefore[m] + d) / 365.0;
            const double eot = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g)
                                         - 0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
            const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g)
                                - 0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g)
                                - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
            const auto& slot = Astro::SunTables::kDayTable[m][d];
            SCOPED_TRACE(testing::Message() << "slot " << m << "/" << d);
            EXPECT_NEAR(slot.equationOfTime, eot * 65536, 2.0);
            EXPECT_NEAR(slot.cosDeclination, std::cos(decl) * 65536, 2.0);
            EXPECT_NEAR(slot.tanDeclination, std::tan(decl) * 65536, 2.0);
        }
    }
    // Published corner values.
    EXPECT_NEAR(Astro::SunTables::kDayTable[0][0].equationOfTime, -190327, 2);
    EXPECT_NEAR(Astro::SunTables::kDayTable[0][0].cosDeclination, 60300, 2);
    EXPECT_NEAR(Astro::SunTables::kDayTable[0][0].tanDeclination, -27897, 2);
    EXPECT_NEAR(Astro::SunTables::kDayTable[11][30].equationOfTime, -160789, 2);
    EXPECT_NEAR(Astro::SunTables::kDayTable[11][30].cosDeclination, 60267, 2);
    EXPECT_NEAR(Astro::SunTables::kDayTable[11][30].tanDeclination, -27994, 2);
}

TEST(SunTables, ArcCosineEntriesWithinOneUnit)
{
    for (int i = 0; i < Astro::SunTables::kArcCosEntries; ++i) {
        const double expected = std::acos(std::clamp(-1.0 + i / 511.0, -1.0, 1.0)) * 180.0 / M_PI * 65536;
        EXPECT_NEAR(Astro::SunTables::kArcCosTable[i], expected, 1.0) << "entry " << i;
    }
    EXPECT_NEAR(Astro::SunTables::kArcCosTable[0], 11796479, 1);
    EXPECT_NEAR(Astro::SunTables::kArcCosTable[511], 5898239, 1);
    EXPECT_EQ(Astro::SunTables::kArcCosTable[1022], 0);
}

TEST(SunCalculation, PublishedOffsets)
{
    constexpr std::int32_t none = kNoSunEvent;
    constexpr std::int32_t any = -1; // not published
    struct Case {
        const char* what;
        SunLocation location;
        int month, day;
        std::array<std::int32_t, 6> expected; // rise, set, civil dawn, civil dusk, nautical dawn, dusk
    };
    const Case cases[] = {
        // Whole minutes taken down. (A calendar day uses the slot of the day after it: these are
        // the times of 31 December, 20 June and 20 December.)
        {"equator, Greenwich, slot of 1 January", at(false, 0, 0, 0, false, 0, 0, 0), 0, 0,
         {21540, 65160, 20160, 66480, 18600, 68100}},
        {"London, slot of 21 June", at(false, 51, 30, 0, true, 0, 7, 0), 5, 20, {13320, 73260, 10440, 76080, 6000, 80580}},
        {"Arctic winter, slot of 21 December", at(false, 70, 0, 0, false, 20, 0, 0), 11, 20,
         {none, none, 30780, 45660, any, any}},
        {"Arctic summer, slot of 21 June", at(false, 70, 0, 0, false, 20, 0, 0), 5, 20,
         {none, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto offsets = computeSunEvents(c.location, c.month, c.day);
        for (std::size_t i = 0; i < 6; ++i) {
            if (c.expected[i] != any) {
                EXPECT_EQ(offsets.seconds[i], c.expected[i]) << "event " << i;
            }
        }
    }
}

TEST(SunCalculation, FarEastGivesNegativeUtcOffsets)
{
    // Auckland: sunrise falls on the previous UTC day.
    const auto offsets = computeSunEvents(at(true, 36, 51, 0, false, 174, 46, 0), 0, 0);
    EXPECT_LT(offsets[SunEvent::Sunrise], 0);
    EXPECT_GT(offsets[SunEvent::Sunset], offsets[SunEvent::Sunrise]);
}

TEST(SunCalculation, LeapDaySharesTheSlotOfFirstMarch)
{
    const SunLocation zurich = at(false, 47, 22, 0, false, 8, 32, 0);
    EXPECT_EQ(computeSunEvents(zurich, 1, 28), computeSunEvents(zurich, 2, 0));
    EXPECT_EQ(computeSunEvents(zurich, 3, 30), computeSunEvents(zurich, 4, 0)); // "31 April" = 1 May
}

TEST(SunCalculation, UnusableLocationsGiveNoEvents)
{
    const Astro::SunEventOffsets none;
    const GeoCoord greenwich = GeoCoord::fromParts(false, 0, 0, 0);
    const struct {
        const char* what;
        SunLocation location;
    } cases[] = {
        {"never set", SunLocation{}},
        {"latitude not set", SunLocation::fromCoordinates(GeoCoord{}, greenwich)},
        {"longitude not set", SunLocation::fromCoordinates(greenwich, GeoCoord{})},
        {"north pole", at(false, 90, 0, 0, false, 0, 0, 0)},
        {"south pole", at(true, 90, 0, 0, true, 45, 0, 0)},
        {"one second from the pole", at(false, 89, 59, 59, false, 10, 0, 0)},
        {"latitude beyond the pole", at(false, 95, 0, 0, false, 0, 0, 0)},
        {"longitude beyond 180", at(false, 10, 0, 0, false, 200, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(computeSunEvents(c.location, m, 14), none);
    }
    EXPECT_EQ(computeSunEvents(at(false, 0, 0, 0, false, 0, 0, 0), 12, 0), none);
    EXPECT_EQ(computeSunEvents(at(false, 0, 0, 0, false, 0, 0, 0), 0, 31), none);
}

TEST(SunCalculation, EventsAreOrderedThroughTheYearAtTemperateLatitudes)
{
    for (const SunLocation& loc : {at(false, 47, 22, 0, false, 8, 32, 0), at(true, 33, 52, 0, false, 151, 12, 0),
                                   at(false, 40, 42, 0, true, 74, 0, 0)}) {
        for (int m = 0; m < 12; ++m) {
            for (int d = 0; d < 28; ++d) {
                const auto o = computeSunEvents(loc, m, d);
                EXPECT_LT(o[SunEvent::NauticalDawn], o[SunEvent::CivilDawn]);
                EXPECT_LT(o[SunEvent::CivilDawn], o[SunEvent::Sunrise]);
                EXPECT_LT(o[SunEvent::Sunrise], o[SunEvent::Sunset]);
                EXPECT_LT(o[SunEvent::Sunset], o[SunEvent::CivilDusk]);
                EXPECT_LT(o[SunEvent::CivilDusk], o[SunEvent::NauticalDusk]);
                EXPECT_EQ(o[SunEvent::Sunrise] % 60, 0);
            }
        }
    }
}
