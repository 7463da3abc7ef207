#include "scheduling/Lunar.h"

#include "nimbet_core/Logging.h"
#include "testsupport/Environment.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <vector>

using Astro::TimeTypes::DynamicalClock;

namespace {

std::int64_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return std::int64_t(timegm(&tm));
}

SystemDateTime at(std::int64_t seconds)
{
    return SystemDateTime::fromTimeT(time_t(seconds));
}

Lunar::Clock::time_point clockAt(std::int64_t seconds)
{
    return Lunar::Clock::time_point(std::chrono::seconds(seconds));
}

std::int64_t secondsOf(const SystemDateTime& v)
{
    return std::int64_t(v.toTimeT());
}

// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture() { Logging::installLogCallback(&LogCapture::collect, this); }
    ~LogCapture() { Logging::removeLogCallback(&LogCapture::collect, this); }
    std::vector<std::pair<unsigned, std::string>> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    static void collect(unsigned priority, long, const char* text, void* self)
    {
        auto* capture = static_cast<LogCapture*>(self);
        std::lock_guard lock(capture->m_mutex);
        capture->m_lines.emplace_back(priority, text);
    }
    mutable std::mutex m_mutex;
    std::vector<std::pair<unsigned, std::string>> m_lines;
};

} // namespace

TEST(MoonPhases, PhaseTimesOf2026)
{
    // New, first quarter, full and third quarter moons of early 2026 (UTC, to the minute), as an
    // independent ephemeris gives them.
    const struct {
        int kind;
        std::int64_t when;
    } cases[] = {
        {0, utc(2026, 1, 18, 19, 52)}, {0, utc(2026, 2, 17, 12, 1)},  {0, utc(2026, 3, 19, 1, 23)},
        {1, utc(2026, 1, 26, 4, 47)},  {1, utc(2026, 2, 24, 12, 28)}, {1, utc(2026, 3, 25, 19, 18)},
        {2, utc(2026, 1, 3, 10, 3)},   {2, utc(2026, 2, 1, 22, 9)},   {2, utc(2026, 3, 3, 11, 38)},
        {3, utc(2026, 1, 10, 15, 48)}, {3, utc(2026, 2, 9, 12, 43)},  {3, utc(2026, 3, 11, 9, 38)},
    };
    for (const auto& c : cases) {
        const Astro::PhaseInstants next = Astro::findNextPhaseInstants(c.when - 5 * 86400);
        ASSERT_TRUE(next.seconds[std::size_t(c.kind)]);
        EXPECT_NEAR(double(*next.seconds[std::size_t(c.kind)]), double(c.when), 300.0) << c.kind << " " << c.when;
    }
    // The mean phase series itself: lunation 0 is the new moon of 1900 January.
    EXPECT_NEAR(Astro::truePhaseOfLunation(0, 0.0), 2415021.0, 1.0);
    EXPECT_DOUBLE_EQ(Astro::truePhase(2026, 0, 0.5), Astro::truePhaseOfLunation(std::floor(126 * 12.3685), 0.5));
}

TEST(MoonPhases, NextPhasesNeverSkipALunation)
{
    // Stepping through four years: every phase is found within one synodic month of the
    // reference, and the first one is named by nextKind.
    for (std::int64_t t = utc(2025, 1, 1); t < utc(2029, 1, 1); t += 86400 * 3 + 7200) {
        const Astro::PhaseInstants next = Astro::findNextPhaseInstants(t);
        std::int64_t earliest = INT64_MAX;
        int earliestKind = 4;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(next.seconds[std::size_t(i)]) << t;
            const std::int64_t s = *next.seconds[std::size_t(i)];
            EXPECT_GT(s, t);
            EXPECT_LT(s - t, Astro::kSynodicPeriodSeconds + 86400) << "phase " << i << " from " << t;
            if (s < earliest) {
                earliest = s;
                earliestKind = i;
            }
        }
        EXPECT_EQ(next.nextKind, earliestKind);
    }
}

TEST(MoonPhases, SearchFromALocalReference)
{
    TestSupport::ScopedTimeZone zone("Europe/Zurich");
    const std::int64_t ref = utc(2026, 1, 5, 12);
    const LunarPhaseSearch search = Astro::findNextPhases(at(ref));
    EXPECT_EQ(search.reference, at(ref));
    EXPECT_EQ(search.nextKind, 3); // third quarter on 10 January
    EXPECT_EQ(search.phases[3].day + 1, 10);
    EXPECT_EQ(search.phases[3].hour, 16); // 15:48 UTC is 16:48 in Zurich
    EXPECT_FALSE(Astro::findNextPhases(SystemDateTime()).phases[0].isValid());
}

TEST(MoonTimes, RiseAndSetSearchIsBounded)
{
    const Astro::Observer zurich{47.3769, -8.5417};
    const auto t = DynamicalClock::time_point(DynamicalClock::duration(utc(2026, 1, 1) * 1000));
    const Astro::RiseSetInstants found = Astro::findRiseSetInstants(t, zurich);
    ASSERT_TRUE(found.riseMs);
    ASSERT_TRUE(found.setMs);
    // From midnight the moon (two days before full) is up: it sets first, then rises.
    EXPECT_LT(*found.setMs, *found.riseMs);
    EXPECT_EQ(*found.setMs % 60000, 0);
    EXPECT_LT(Astro::moonAltitude(DynamicalClock::time_point(DynamicalClock::duration(*found.setMs)), zurich), -1.0);
    EXPECT_GE(Astro::moonAltitude(DynamicalClock::time_point(DynamicalClock::duration(*found.setMs - 60000)), zurich),
              -1.0);

    // A search that cannot reach the event within its limit reports nothing instead of running on.
    const Astro::RiseSetInstants cut = Astro::findRiseSetInstants(t, zurich, 30);
    EXPECT_FALSE(cut.setMs);
    EXPECT_FALSE(cut.riseMs);

    // Near the pole the moon stays up or down for about two weeks: found later, or not at all.
    const Astro::RiseSetInstants polar = Astro::findRiseSetInstants(t, Astro::Observer{89.5, 0.0});
    if (polar.riseMs) {
        EXPECT_LE(*polar.riseMs - utc(2026, 1, 1) * 1000, std::int64_t(Astro::kMoonSearchLimitMinutes + 1) * 60000);
    }
}

TEST(MoonTimes, CachedWindowsAnswerRequests)
{
    TestSupport::ScopedTimeZone zone("UTC");
    const std::int64_t now = utc(2026, 1, 20, 10, 30);
    Lunar::recalculatePhases(clockAt(now));

    // The same UTC day as the refresh: window 1's value, even for a request after it.
    const auto [w0Full, w1Full] = Lunar::eventWindow(int(LunarEvent::FullMoon));
    ASSERT_TRUE(w1Full.isValid());
    EXPECT_NEAR(double(secondsOf(w1Full)), double(utc(2026, 2, 1, 22, 9)), 300.0);
    EXPECT_NEAR(double(secondsOf(w0Full)), double(utc(2026, 1, 3, 10, 3)), 300.0);
    const auto before = Lunar::directComputations();
    EXPECT_EQ(Lunar::nextEvent(int(LunarEvent::FullMoon), at(utc(2026, 1, 20, 23, 0))), w1Full);
    const SystemDateTime newMoon = Lunar::nextEvent(int(LunarEvent::NewMoon), at(utc(2026, 1, 20, 23, 0)));
    EXPECT_NEAR(double(secondsOf(newMoon)), double(utc(2026, 2, 17, 12, 1)), 300.0);

    // Between window 1's and window 2's full moon: window 2's, without computing.
    const SystemDateTime march = Lunar::nextEvent(int(LunarEvent::FullMoon), at(utc(2026, 2, 10)));
    EXPECT_NEAR(double(secondsOf(march)), double(utc(2026, 3, 3, 11, 38)), 300.0);
    // Between window 0's full moon and window 1's.
    EXPECT_EQ(Lunar::nextEvent(int(LunarEvent::FullMoon), at(utc(2026, 1, 10))), w1Full);
    EXPECT_EQ(Lunar::directComputations(), before);

    // A year ahead is computed directly.
    const SystemDateTime later = Lunar::nextEvent(int(LunarEvent::FullMoon), at(utc(2027, 1, 20)));
    EXPECT_EQ(Lunar::directComputations(), before + 1);
    EXPECT_EQ(later, Astro::findNextPhases(at(utc(2027, 1, 20))).phases[2]);

    // Stale once the next phase of the current window has passed.
    EXPECT_TRUE(Lunar::isStale(at(utc(2026, 3, 1))));

    for (int kind : {-1, 6, 100}) {
        EXPECT_FALSE(Lunar::nextEvent(kind, at(now)).isValid());
        EXPECT_FALSE(Lunar::eventWindow(kind).first.isValid());
        EXPECT_FALSE(Lunar::eventWindow(kind).second.isValid());
    }
}

TEST(MoonTimes, LocationRiseSetWindowsAndLog)
{
    TestSupport::ScopedTimeZone zone("UTC");
    LogCapture log;
    Lunar::setLocation(GeoCoord::fromParts(false, 47, 22, 0), GeoCoord::fromParts(false, 8, 32, 0));
    EXPECT_NEAR(Lunar::observer().latitude, 47.3667, 0.001);
    EXPECT_NEAR(Lunar::observer().longitudeWest, -8.5333, 0.001); // east is negative
    bool logged = false;
    for (const auto& [priority, text] : log.lines())
        logged |= priority == 130 + 8 + 5 && text.rfind("Current moon altitude: ", 0) == 0;
    EXPECT_TRUE(logged);

    const std::int64_t now = utc(2026, 1, 1, 0, 0, 30);
    Lunar::recalculateRiseSet(clockAt(now));
    const auto [r0, r1] = Lunar::eventWindow(int(LunarEvent::Moonrise));
    const auto [s0, s1] = Lunar::eventWindow(int(LunarEvent::Moonset));
    ASSERT_TRUE(r1.isValid());
    ASSERT_TRUE(s1.isValid());
    ASSERT_TRUE(r0.isValid());
    EXPECT_LT(s1, r1); // the moon is up at midnight: it sets first
    EXPECT_FALSE(Lunar::isStale(at(now)));
    EXPECT_TRUE(Lunar::isStale(at(secondsOf(s1) + 60)));

    const auto before = Lunar::directComputations();
    EXPECT_EQ(Lunar::nextEvent(int(LunarEvent::Moonrise), at(utc(2026, 1, 1, 23, 59))), r1);
    EXPECT_EQ(Lunar::directComputations(), before);
    const SystemDateTime week = Lunar::nextEvent(int(LunarEvent::Moonset), at(utc(2026, 1, 8, 12)));
    EXPECT_EQ(Lunar::directComputations(), before + 1);
    ASSERT_TRUE(week.isValid());
    EXPECT_GT(week, at(utc(2026, 1, 8, 12)));
    EXPECT_LT(week, at(utc(2026, 1, 9, 14)));

    LogCapture next;
    Lunar::logNextEvents();
    std::vector<std::string> texts;
    for (const auto& [priority, text] : next.lines()) {
        EXPECT_EQ(priority, 130u + 16 + 2);
        texts.push_back(text);
    }
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], "Next moonset: " + s1.dateText() + " " + s1.timeText(false) + "\n");
    EXPECT_EQ(texts[0].rfind("Next new moon: ", 0), 0u);
}

TEST(MoonTimes, ForcedRecalculationCallsEveryCallbackOnce)
{
    Lunar::setLocation(GeoCoord::fromParts(false, 0, 0, 0), GeoCoord::fromParts(false, 0, 0, 0));
    std::mutex mutex;
    std::multiset<int> calls;
    std::promise<void> nestedDone;
    std::promise<void> secondDone;

    struct Context {
        std::mutex* mutex;
        std::multiset<int>* calls;
        std::promise<void>* nestedDone;
    } context{&mutex, &calls, &nestedDone};

    // The first callback asks for another refresh from inside the callback: no deadlock, and the
    // nested callback runs too.
    Lunar::forceRecalc(
        [](void* user) {
            auto* c = static_cast<Context*>(user);
            {
                std::lock_guard lock(*c->mutex);
                c->calls->insert(1);
            }
            Lunar::forceRecalc(
                [](void* inner) {
                    auto* ic = static_cast<Context*>(inner);
                    {
                        std::lock_guard lock(*ic->mutex);
                        ic->calls->insert(2);
                    }
                    ic->nestedDone->set_value();
                },
                user);
        },
        &context);
    // A second request while the first may still run.
    Lunar::forceRecalc(
        [&](void*) {
            {
                std::lock_guard lock(mutex);
                calls.insert(3);
            }
            secondDone.set_value();
        },
        nullptr);
    nestedDone.get_future().wait();
    secondDone.get_future().wait();

    // One more round to make sure nothing is called twice.
    std::promise<void> lastDone;
    Lunar::forceRecalc([&](void*) { lastDone.set_value(); }, nullptr);
    lastDone.get_future().wait();
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, (std::multiset<int>{1, 2, 3}));
}

TEST(MoonTimes, Names)
{
    const char* names[] = {"New Moon", "First Quarter", "Full Moon", "Third Quarter", "Moonrise", "Moonset"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lunarEventName(i), QString::fromLatin1(names[i]));
    EXPECT_TRUE(lunarEventName(6).isEmpty());
}

TEST(MoonTimes, SearchFindsTheSameMinuteAsSteppingEveryMinute)
{
    // Reference: the plain search, one altitude per minute.
    auto stepped = [](std::int64_t fromMs, const Astro::Observer& o) {
        auto alt = [&](std::int64_t ms) {
            return Astro::moonAltitude(DynamicalClock::time_point(DynamicalClock::duration(ms)), o);
        };
        Astro::RiseSetInstants r;
        std::int64_t t = fromMs;
        if (alt(t) < -1.0) {
            while (alt(t) <= -1.0)
                t += 60000;
            r.riseMs = t;
            while (alt(t) >= -1.0)
                t += 60000;
            r.setMs = t;
        } else {
            while (alt(t) >= -1.0)
                t += 60000;
            r.setMs = t;
            while (alt(t) <= -1.0)
                t += 60000;
            r.riseMs = t;
        }
        return r;
    };
    const Astro::Observer places[] = {{0.0, 0.0}, {-33.87, -151.21}, {60.17, -24.94}};
    for (const Astro::Observer& o : places) {
        for (std::int64_t start = utc(2026, 3, 1); start < utc(2026, 4, 1); start += 86400 * 3 + 7 * 3600 + 60) {
            const auto t = DynamicalClock::time_point(DynamicalClock::duration(start * 1000));
            const Astro::RiseSetInstants fast = Astro::findRiseSetInstants(t, o);
            const Astro::RiseSetInstants slow = stepped(start * 1000, o);
            EXPECT_EQ(fast.riseMs, slow.riseMs) << o.latitude << " " << start;
            EXPECT_EQ(fast.setMs, slow.setMs) << o.latitude << " " << start;
        }
    }
}

TEST(MoonTimes, ObserverFromStoredCoordinates)
{
    const struct {
        GeoCoord latitude, longitude;
        double expectedLatitude, expectedWest;
    } cases[] = {
        {GeoCoord::fromParts(false, 47, 22, 30), GeoCoord::fromParts(false, 8, 32, 15), 47.375, -8.5375},
        {GeoCoord::fromParts(true, 33, 52, 0), GeoCoord::fromParts(true, 70, 30, 0), -33.8667, 70.5},
        // Any non-zero hemisphere flag means south or west, as everywhere else.
        {GeoCoord{2, 10, 0, 0}, GeoCoord{2, 20, 0, 0}, -10.0, 20.0},
        // Not set: 0.
        {GeoCoord{}, GeoCoord{}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        Lunar::setLocation(c.latitude, c.longitude);
        EXPECT_NEAR(Lunar::observer().latitude, c.expectedLatitude, 1e-4);
        EXPECT_NEAR(Lunar::observer().longitudeWest, c.expectedWest, 1e-4);
    }
}
