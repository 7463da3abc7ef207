#include "scheduling/SunTimes.h"

#include "testsupport/Environment.h"

#include <QtCore/QMetaType>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Astro;

namespace {

SystemDateTime local(int year, int month, int day, int hour = 12, int minute = 0)
{
    SystemDateTime v;
    v.year = std::uint8_t(year - 2000);
    v.month = std::uint8_t(month - 1);
    v.day = std::uint8_t(day - 1);
    v.hour = std::uint8_t(hour);
    v.minute = std::uint8_t(minute);
    v.second = 0;
    v.weekday = 0;
    return v;
}

struct Expected {
    int year, month, day, hour, minute;
};

void expectAt(const SystemDateTime& v, Expected e)
{
    ASSERT_TRUE(v.isValid());
    EXPECT_EQ(v.year + 2000, e.year);
    EXPECT_EQ(v.month + 1, e.month);
    EXPECT_EQ(v.day + 1, e.day);
    EXPECT_EQ(v.hour, e.hour);
    EXPECT_EQ(v.minute, e.minute);
}

const GeoCoord kZero = GeoCoord::fromParts(false, 0, 0, 0);

} // namespace

// 1 January takes the solar values of 2 January; every minute is taken down.
TEST(SunTimes, EquatorAtGreenwich)
{
    setSunLocation(kZero, kZero, local(2026, 1, 1));
    const SystemDateTime day = local(2026, 1, 1, 15);
    expectAt(sunriseTime(day), {2026, 1, 1, 5, 59});
    expectAt(sunsetTime(day), {2026, 1, 1, 18, 6});
    expectAt(civilDawnTime(day), {2026, 1, 1, 5, 37});
    expectAt(civilDuskTime(day), {2026, 1, 1, 18, 29});
    expectAt(nauticalDawnTime(day), {2026, 1, 1, 5, 11});
    expectAt(nauticalDuskTime(day), {2026, 1, 1, 18, 55});
    expectAt(sunEventTime(AstronomicalEvent::Sunset, day), {2026, 1, 1, 18, 6});
    EXPECT_FALSE(sunEventTime(AstronomicalEvent::FixedTime, day).isValid());
    EXPECT_FALSE(sunEventTime(AstronomicalEvent(9), day).isValid());
}

TEST(SunTimes, CacheComparesTheWholeDate)
{
    setSunLocation(kZero, kZero, local(2026, 1, 1));
    const auto before = sunEventRecalculations();
    expectAt(sunriseTime(local(2026, 1, 1, 8)), {2026, 1, 1, 5, 59});
    expectAt(sunsetTime(local(2026, 1, 1, 23, 59)), {2026, 1, 1, 18, 6});
    EXPECT_EQ(sunEventRecalculations(), before); // same day: served from the cache

    // The same day and month of another year is another date.
    expectAt(sunriseTime(local(2027, 1, 1)), {2027, 1, 1, 5, 59});
    EXPECT_EQ(sunEventRecalculations(), before + 1);
    expectAt(sunriseTime(local(2026, 1, 1)), {2026, 1, 1, 5, 59});
    EXPECT_EQ(sunEventRecalculations(), before + 2);
}

TEST(SunTimes, EventsBelongToTheRequestedLocalDayFarEastAndWest)
{
    const struct {
        const char* zone;
        GeoCoord latitude, longitude;
        int riseHour, setHour; // local, mid-January
    } places[] = {
        {"Pacific/Auckland", GeoCoord::fromParts(true, 36, 51, 0), GeoCoord::fromParts(false, 174, 46, 0), 6, 20},
        {"Pacific/Kiritimati", GeoCoord::fromParts(false, 1, 52, 0), GeoCoord::fromParts(true, 157, 24, 0), 6, 18},
        {"Pacific/Honolulu", GeoCoord::fromParts(false, 21, 18, 0), GeoCoord::fromParts(true, 157, 51, 0), 7, 18},
        {"America/Los_Angeles", GeoCoord::fromParts(false, 34, 3, 0), GeoCoord::fromParts(true, 118, 15, 0), 6, 17},
        {"Asia/Tokyo", GeoCoord::fromParts(false, 35, 41, 0), GeoCoord::fromParts(false, 139, 41, 0), 6, 16},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.zone);
        TestSupport::ScopedTimeZone zone(p.zone);
        setSunLocation(p.latitude, p.longitude, local(2026, 1, 15));
        for (int hour : {0, 1, 11, 13, 23}) {
            SCOPED_TRACE(hour);
            const SystemDateTime rise = sunriseTime(local(2026, 1, 15, hour, 30));
            const SystemDateTime set = sunsetTime(local(2026, 1, 15, hour, 30));
            ASSERT_TRUE(rise.isValid());
            ASSERT_TRUE(set.isValid());
            EXPECT_EQ(rise.day + 1, 15);
            EXPECT_EQ(set.day + 1, 15);
            EXPECT_EQ(rise.hour, p.riseHour);
            EXPECT_EQ(set.hour, p.setHour);
        }
    }
}

TEST(SunTimes, PolarDayAndNight)
{
    TestSupport::ScopedTimeZone zone("Europe/Oslo");
    setSunLocation(GeoCoord::fromParts(false, 70, 0, 0), GeoCoord::fromParts(false, 20, 0, 0), local(2026, 6, 21));
    for (auto e : {AstronomicalEvent::Sunrise, AstronomicalEvent::Sunset, AstronomicalEvent::CivilDawn,
                   AstronomicalEvent::CivilDusk, AstronomicalEvent::NauticalDawn, AstronomicalEvent::NauticalDusk})
        EXPECT_FALSE(sunEventTime(e, local(2026, 6, 21)).isValid()) << int(e);

    const SystemDateTime winter = local(2026, 12, 21);
    EXPECT_FALSE(sunriseTime(winter).isValid());
    EXPECT_FALSE(sunsetTime(winter).isValid());
    // Civil twilight only, given one hour ahead in Norway's winter time.
    expectAt(civilDawnTime(winter), {2026, 12, 21, 9, 34});
    expectAt(civilDuskTime(winter), {2026, 12, 21, 13, 42});
}

TEST(SunTimes, LocationsWithoutEvents)
{
    const struct {
        const char* what;
        GeoCoord latitude, longitude;
    } cases[] = {
        {"north pole", GeoCoord::fromParts(false, 90, 0, 0), kZero},
        {"south pole", GeoCoord::fromParts(true, 90, 0, 0), GeoCoord::fromParts(true, 120, 0, 0)},
        {"latitude not set", GeoCoord{}, kZero},
        {"longitude not set", kZero, GeoCoord{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setSunLocation(c.latitude, c.longitude, local(2026, 3, 20));
        for (int month = 1; month <= 12; ++month) {
            EXPECT_FALSE(sunriseTime(local(2026, month, 10)).isValid());
            EXPECT_FALSE(nauticalDuskTime(local(2026, month, 10)).isValid());
        }
    }
}

TEST(SunTimes, DatesWithoutADayLeaveTheCacheAlone)
{
    setSunLocation(kZero, kZero, local(2026, 1, 1));
    const auto before = sunEventRecalculations();
    EXPECT_FALSE(sunriseTime(SystemDateTime()).isValid());
    SystemDateTime timeOnly;
    timeOnly.hour = 10;
    timeOnly.minute = 0;
    timeOnly.second = 0;
    EXPECT_FALSE(sunsetTime(timeOnly).isValid());
    recalculateSunEvents(SystemDateTime());
    EXPECT_EQ(sunEventRecalculations(), before);
    expectAt(sunriseTime(local(2026, 1, 1)), {2026, 1, 1, 5, 59});
}

TEST(SunTimes, LeapDayAndOverlongDays)
{
    const GeoCoord lat = GeoCoord::fromParts(false, 47, 22, 0);
    const GeoCoord lon = GeoCoord::fromParts(false, 8, 32, 0);
    setSunLocation(lat, lon, local(2028, 2, 29));
    // 29 February and 28 February of a common year both take the values of 1 March.
    const SystemDateTime leapDay = sunriseTime(local(2028, 2, 29));
    const SystemDateTime february28 = sunriseTime(local(2027, 2, 28));
    expectAt(leapDay, {2028, 2, 29, february28.hour, february28.minute});
    // A day index past the month's end means the following day.
    SystemDateTime feb30 = local(2027, 2, 1);
    feb30.day = 29;
    expectAt(sunriseTime(feb30), {2027, 3, 2, sunriseTime(local(2027, 3, 2)).hour, sunriseTime(local(2027, 3, 2)).minute});
}

TEST(SunTimes, NamesAndCalculatorType)
{
    const char* names[] = {"Sunrise", "Sunset", "Fixed time", "Civil dawn", "Civil dusk", "Nautical dawn",
                           "Nautical dusk"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(astronomicalEventName(i), QString::fromLatin1(names[i]));
    EXPECT_TRUE(astronomicalEventName(7).isEmpty());
    EXPECT_TRUE(astronomicalEventName(-1).isEmpty());

    const QMetaType type = QMetaType::fromName("AstronomicalEventCalculator");
    ASSERT_TRUE(type.isValid());
    void* object = type.create();
    ASSERT_NE(object, nullptr);
    type.destroy(object);
}

TEST(SunTimes, ConcurrentReadersAndLocationChanges)
{
    // The engine's start sets the location while the playback thread and scripts read; every
    // answer must be one of the two locations' consistent results.
    const GeoCoord zurichLat = GeoCoord::fromParts(false, 47, 22, 0);
    const GeoCoord zurichLon = GeoCoord::fromParts(false, 8, 32, 0);
    setSunLocation(kZero, kZero, local(2026, 1, 1));
    const SystemDateTime equator = sunriseTime(local(2026, 1, 1));
    setSunLocation(zurichLat, zurichLon, local(2026, 1, 1));
    const SystemDateTime zurich = sunriseTime(local(2026, 1, 1));

    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (t == 0 && i % 10 == 0) {
                    setSunLocation(i % 20 ? kZero : zurichLat, i % 20 ? kZero : zurichLon, local(2026, 1, 2));
                    continue;
                }
                const SystemDateTime v = sunriseTime(local(2026, 1, 1 + (i + t) % 2));
                if (v.day == 0 && !(v == equator || v == zurich))
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
