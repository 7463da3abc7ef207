#include "nimbet_core/SystemDateTime.h"
#include "nimbet_core/TimeZone.h"

#include "StderrCapture.h"
#include "testsupport/Environment.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include <cstring>
#include <vector>

namespace {

using namespace std::chrono;

SystemDateTime makeValue(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    SystemDateTime v;
    v.year = static_cast<uint8_t>(year - 2000);
    v.month = static_cast<uint8_t>(month - 1);
    v.day = static_cast<uint8_t>(day - 1);
    v.hour = static_cast<uint8_t>(hour);
    v.minute = static_cast<uint8_t>(minute);
    v.second = static_cast<uint8_t>(second);
    v.weekday = static_cast<uint8_t>(weekday);
    return v;
}

TEST(SystemDateTime, ClearedValue)
{
    SystemDateTime v = makeValue(2026, 5, 6, 7, 8, 9, 3);
    v.clear();
    uint8_t bytes[7];
    std::memcpy(bytes, &v, 7);
    const uint8_t expected[7] = {255, 255, 255, 7, 255, 255, 255};
    EXPECT_EQ(std::memcmp(bytes, expected, 7), 0);
    EXPECT_FALSE(v.isValid());
    EXPECT_FALSE(v.hasDate());
    EXPECT_FALSE(v.hasTime());
    EXPECT_EQ(v.timeText(true), "");
    EXPECT_EQ(v.dateText(), "");
    EXPECT_FALSE(v.toQDateTime().isValid());
}

TEST(SystemDateTime, FieldLayout)
{
    const SystemDateTime v = makeValue(2031, 12, 25, 23, 59, 58, 4);
    uint8_t bytes[7];
    std::memcpy(bytes, &v, 7);
    const uint8_t expected[7] = {58, 59, 23, 4, 24, 11, 31};
    EXPECT_EQ(std::memcmp(bytes, expected, 7), 0);
}

TEST(SystemDateTime, SupportedRangeOfTimePoints)
{
    TestSupport::ScopedTimeZone zone("UTC");
    struct Case {
        int64_t seconds;
        bool accepted;
    };
    const Case cases[] = {
        {946684799LL, false},   // 1999-12-31 23:59:59
        {946684800LL, true},    // 2000-01-01 00:00:00
        {8962271999LL, true},   // 2254-01-01 23:59:59
        {8962272000LL, false},  // 2254-01-02 00:00:00
    };
    for (const Case& c : cases) {
        const SystemDateTime v = SystemDateTime::fromTimePoint(system_clock::time_point(seconds(c.seconds)));
        EXPECT_EQ(v.isValid(), c.accepted) << c.seconds;
    }
    const SystemDateTime first = SystemDateTime::fromTimePoint(SystemDateTime::minimumTimePoint());
    EXPECT_EQ(first, makeValue(2000, 1, 1, 0, 0, 0, 6));
    const SystemDateTime last = SystemDateTime::fromTimePoint(SystemDateTime::maximumTimePoint());
    EXPECT_EQ(last.year, 254);
    EXPECT_EQ(last.timeText(true), "23:59:59");
}

TEST(SystemDateTime, ConversionsFollowTheLocalZone)
{
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    // 2026-07-01 10:00:00 UTC is 12:00 summer time in Berlin.
    const SystemDateTime v = SystemDateTime::fromTimeT(1782900000);
    EXPECT_EQ(v, makeValue(2026, 7, 1, 12, 0, 0, 3));
    EXPECT_EQ(v.toTimeT(), 1782900000);
    EXPECT_EQ(v.toQDateTime(), QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0), Qt::LocalTime));
    EXPECT_EQ(v.toQDateTime().toSecsSinceEpoch(), 1782900000);
    EXPECT_TRUE(isDaylightSavingTime(1782900000));
    EXPECT_EQ(utcOffsetSecondsAt(1782900000), 7200);
    EXPECT_FALSE(isDaylightSavingTime(1767225600));  // 2026-01-01
    EXPECT_EQ(utcOffsetSecondsAt(1767225600), 3600);
}

TEST(SystemDateTime, FromTmTakesFieldsAsTheyAre)
{
    tm fields{};
    fields.tm_sec = 1;
    fields.tm_min = 2;
    fields.tm_hour = 3;
    fields.tm_wday = 4;
    fields.tm_mday = 5;
    fields.tm_mon = 6;
    fields.tm_year = 127;
    EXPECT_EQ(SystemDateTime::fromTm(fields), makeValue(2027, 7, 5, 3, 2, 1, 4));
}

TEST(SystemDateTime, AddMinutesCrossesYearsAndFollowsTheWeekday)
{
    TestSupport::ScopedTimeZone zone("UTC");
    const SystemDateTime newYear = makeValue(2030, 1, 1, 0, 0, 0, 2);
    EXPECT_EQ(newYear.addMinutes(-1), makeValue(2029, 12, 31, 23, 59, 0, 1));
    EXPECT_EQ(newYear.addMinutes(60 * 24 * 3 + 5), makeValue(2030, 1, 4, 0, 5, 0, 5));
    SystemDateTime unset;
    EXPECT_FALSE(unset.addMinutes(1).isValid());
}

TEST(SystemDateTime, AddMinutesAcrossDaylightSaving)
{
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    // 29 March 2026: 02:00 standard becomes 03:00 summer time.
    const SystemDateTime before = makeValue(2026, 3, 29, 1, 30, 0, 0);
    EXPECT_EQ(before.addMinutes(60), makeValue(2026, 3, 29, 3, 30, 0, 0));
    EXPECT_EQ(before.secondsTo(makeValue(2026, 3, 29, 3, 30, 0, 0)), 3600);
    EXPECT_TRUE(daylightSavingChangesBetween(before, makeValue(2026, 3, 29, 3, 30, 0, 0)));
    EXPECT_FALSE(daylightSavingChangesBetween(before, makeValue(2026, 3, 29, 1, 59, 0, 0)));
    EXPECT_FALSE(daylightSavingChangesBetween(before, makeValue(2026, 3, 28, 1, 30, 0, 6)));
}

TEST(SystemDateTime, ComparisonsIgnoreTheWeekdayButEqualityDoesNot)
{
    const SystemDateTime a = makeValue(2026, 5, 6, 7, 8, 9, 3);
    SystemDateTime b = a;
    b.weekday = 4;
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.equalsIgnoringWeekday(b));
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);

    // Earlier fields decide before later ones.
    const SystemDateTime ordered[] = {
        makeValue(2025, 12, 31, 23, 59, 59, 3), makeValue(2026, 1, 1, 0, 0, 0, 4), makeValue(2026, 1, 1, 0, 0, 1, 4),
        makeValue(2026, 1, 1, 0, 1, 0, 4),      makeValue(2026, 1, 1, 1, 0, 0, 4), makeValue(2026, 1, 2, 0, 0, 0, 5),
        makeValue(2026, 2, 1, 0, 0, 0, 0),
    };
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_TRUE(ordered[i + 1] > ordered[i]) << i;
        EXPECT_FALSE(ordered[i + 1] <= ordered[i]) << i;
    }
    EXPECT_TRUE(makeValue(2026, 1, 1, 0, 0, 0, 4).sameDate(makeValue(2026, 1, 1, 23, 0, 0, 4)));
    EXPECT_FALSE(makeValue(2026, 1, 1, 0, 0, 0, 4).sameDate(makeValue(2026, 1, 2, 0, 0, 0, 4)));
}

TEST(SystemDateTime, Texts)
{
    const SystemDateTime v = makeValue(2026, 2, 3, 9, 5, 3, 2);
    EXPECT_EQ(v.timeText(true), "09:05:03");
    EXPECT_EQ(v.timeText(false), "09:05");
    EXPECT_EQ(v.dateText(), "03 Feb 2026");
    SystemDateTime timeOnly = v;
    timeOnly.year = SystemDateTime::unset;
    EXPECT_EQ(timeOnly.dateText(), "");
    EXPECT_EQ(timeOnly.timeText(true), "09:05:03");
}

TEST(SystemDateTime, NowIsClose)
{
    TestSupport::ScopedTimeZone zone("UTC");
    const SystemDateTime local = SystemDateTime::now();
    const SystemDateTime utc = SystemDateTime::nowUtc();
    EXPECT_TRUE(local.isValid());
    EXPECT_TRUE(utc.isValid());
    EXPECT_LE(std::abs(local.secondsTo(utc)), 2);
}

TEST(SystemDateTime, SetLocalDateOnlyReports)
{
    StderrCapture capture;
    EXPECT_TRUE(setLocalDate(makeValue(2026, 2, 3, 9, 5, 7, 2)));
    EXPECT_EQ(capture.text(), QByteArray("setLocal date 020309052026.07\n"));
}

TEST(TimeZone, ConfiguredOffset)
{
    {
        TestSupport::ScopedTimeZone zone("UTC");
        StderrCapture capture;
        configureTimeZone(-300, "<UTC-5>+5");
        EXPECT_EQ(capture.text(), QByteArray("Configuring Tz to <UTC-5>+5\n"));
        EXPECT_EQ(currentUtcOffsetMinutes(), -300);
    }
    {
        // A zone that is always on daylight saving time.
        TestSupport::ScopedTimeZone zone("<UTC-5>+5<UTC-4>,J1/0,J365/25");
        EXPECT_EQ(currentUtcOffsetMinutes(), -240);
    }
    configureTimeZone(0, "");
}

TEST(TimeZone, PosixRuleTexts)
{
    const DstRule none;
    const DstRule lastSundayMarchUtc{3, 0, 0, DstRule::Utc, 60};
    const DstRule lastSundayOctoberUtc{10, 0, 0, DstRule::Utc, 60};
    struct Case {
        int32_t offset;
        DstRule on, off;
        int year;
        const char* expected;
    };
    const Case cases[] = {
        {60, none, none, 2026, "<UTC+1>-1"},
        {-300, none, none, 2026, "<UTC-5>+5"},
        {330, none, none, 2026, "<UTC+0530>-5:30"},
        {0, none, none, 2026, "<UTC-0>+0"},
        {-570, none, none, 2026, "<UTC-0930>+9:30"},
        {765, {9, 0, 0, DstRule::LocalStandard, 165}, {4, 0, 1, DstRule::LocalStandard, 165}, 2026,
         "<UTC+1245>-12:45<UTC+1345>,M9.5.0/02:45,M4.1.0/03:45"},
        {60, lastSundayMarchUtc, none, 2026, "<UTC+1>-1"},
        {60, lastSundayMarchUtc, lastSundayOctoberUtc, 2026, "<UTC+1>-1<UTC+2>,M3.5.0/02:00,M10.5.0/03:00"},
        {0, lastSundayMarchUtc, lastSundayOctoberUtc, 2026, "<UTC-0>+0<UTC+1>,M3.5.0/01:00,M10.5.0/02:00"},
        {-300, {3, 0, 8, DstRule::LocalWallClock, 120}, {11, 0, 1, DstRule::LocalWallClock, 120}, 2026,
         "<UTC-5>+5<UTC-4>,M3.2.0/02:00,M11.1.0/02:00"},
        // Off rule at 01:00 standard time is 02:00 daylight time; wall-clock times stay.
        {600, {10, 0, 1, DstRule::LocalStandard, 120}, {4, 0, 1, DstRule::LocalStandard, 60}, 2026,
         "<UTC+10>-10<UTC+11>,M10.1.0/02:00,M4.1.0/02:00"},
        // UTC times wrap around midnight.
        {-300, {3, 0, 8, DstRule::Utc, 60}, {11, 0, 1, DstRule::Utc, 0}, 2026,
         "<UTC-5>+5<UTC-4>,M3.2.0/20:00,M11.1.0/20:00"},
        // First Sunday on or after the 25th: the 29th in March 2026 (week 5), the 25th in 2029 (week 4).
        {60, {3, 0, 25, DstRule::Utc, 60}, lastSundayOctoberUtc, 2026, "<UTC+1>-1<UTC+2>,M3.5.0/02:00,M10.5.0/03:00"},
        {60, {3, 0, 25, DstRule::Utc, 60}, lastSundayOctoberUtc, 2029, "<UTC+1>-1<UTC+2>,M3.4.0/02:00,M10.5.0/03:00"},
        // A target past the month's fifth week is still the last week.
        {60, {2, 0, 31, DstRule::Utc, 60}, lastSundayOctoberUtc, 2026, "<UTC+1>-1<UTC+2>,M2.5.0/02:00,M10.5.0/03:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posixTimeZoneRule(c.offset, c.on, c.off, c.year), c.expected) << c.expected;

    // The form without a year uses the current one; last-week rules do not depend on it.
    EXPECT_EQ(posixTimeZoneRule(60, lastSundayMarchUtc, lastSundayOctoberUtc),
              "<UTC+1>-1<UTC+2>,M3.5.0/02:00,M10.5.0/03:00");
}

// The rule text given to the C library as TZ (setenv, tzset, localtime) gives the same local
// times as the system's time-zone database over two whole years; a text the library refused would
// fall back to UTC.
TEST(TimeZone, PosixRuleMatchesTheZoneDatabase)
{
    struct Case {
        const char* zone;
        int32_t offset;
        DstRule on, off;
    };
    const Case cases[] = {
        {"Europe/Berlin", 60, {3, 0, 0, DstRule::Utc, 60}, {10, 0, 0, DstRule::Utc, 60}},
        {"Australia/Sydney", 600, {10, 0, 1, DstRule::LocalStandard, 120}, {4, 0, 1, DstRule::LocalStandard, 120}},
        {"America/New_York", -300, {3, 0, 8, DstRule::LocalWallClock, 120}, {11, 0, 1, DstRule::LocalWallClock, 120}},
        // Zones with minutes, with and without daylight saving.
        {"Asia/Kolkata", 330, {}, {}},
        {"Asia/Kathmandu", 345, {}, {}},
        {"Pacific/Marquesas", -570, {}, {}},
        {"Australia/Adelaide", 570, {10, 0, 1, DstRule::LocalStandard, 120}, {4, 0, 1, DstRule::LocalStandard, 120}},
        {"America/St_Johns", -210, {3, 0, 8, DstRule::LocalWallClock, 120}, {11, 0, 1, DstRule::LocalWallClock, 120}},
        {"Pacific/Chatham", 765, {9, 0, 0, DstRule::LocalStandard, 165}, {4, 0, 1, DstRule::LocalStandard, 165}},
    };
    auto localTimes = [](const char* tz) {
        TestSupport::ScopedTimeZone zone(tz);
        std::vector<long> offsets;
        // 2026-01-01 to 2028-01-01 UTC in steps of 15 minutes.
        for (time_t t = 1767225600; t < 1830297600; t += 900) {
            tm fields{};
            localtime_r(&t, &fields);
            offsets.push_back(fields.tm_gmtoff * 2 + (fields.tm_isdst > 0 ? 1 : 0));
        }
        return offsets;
    };
    for (const Case& c : cases) {
        const std::string rule2026 = posixTimeZoneRule(c.offset, c.on, c.off, 2026);
        const std::vector<long> expected = localTimes(c.zone);
        const std::vector<long> actual = localTimes(rule2026.c_str());
        ASSERT_EQ(expected.size(), actual.size());
        size_t mismatches = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            mismatches += expected[i] != actual[i];
        EXPECT_EQ(mismatches, 0u) << c.zone << " with " << rule2026;
    }
}

TEST(TimeZone, RuleDescriptions)
{
    TestSupport::ScopedLocale locale("en_US");
    struct Case {
        DstRule rule;
        const char* expected;
    };
    const Case cases[] = {
        {{3, 0, 0, DstRule::Utc, 60}, "Last Sunday of March at 01:00 UTC"},
        {{10, 0, 1, DstRule::LocalStandard, 120}, "First Sunday on or after October 1 at 02:00 Local Standard Time"},
        {{3, 6, 8, DstRule::LocalWallClock, 150}, "First Saturday on or after March 8 at 02:30"},
        {{0, 0, 0, DstRule::Utc, 60}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dstRuleText(c.rule), QString::fromUtf8(c.expected));
}

} // namespace
