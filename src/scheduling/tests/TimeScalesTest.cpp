#include "scheduling/TimeScales.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using Astro::LeapSecondTable;
using Astro::TimeTypes::DynamicalClock;

namespace {

LeapSecondTable tableOf(const std::string& text)
{
    std::istringstream in(text);
    return LeapSecondTable::parse(in);
}

constexpr std::int64_t k2017 = 1483228800; // 2017-01-01 00:00:00 UTC

} // namespace

TEST(LeapSeconds, MonthAbbreviations)
{
    const struct {
        const char* text;
        std::optional<int> month;
    } cases[] = {{"Jan", 1}, {"Feb", 2}, {"Jun", 6}, {"Dec", 12}, {"Foo", std::nullopt}, {"", std::nullopt},
                 {"12", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(Astro::parseMonthAbbreviation(c.text), c.month) << c.text;
}

TEST(LeapSeconds, CraftedFileLines)
{
    const LeapSecondTable table = tableOf(
        "# comment line\n"
        "Leap\t2016\tDec\t31\t23:59:60\t+\tS\n"
        "\n"
        "#Expires 2026\tJun\t28\t00:00:00\n"
        "Leap\t2015\tFeb\t30\t23:59:60\t+\tS\n"     // no such date
        "Leap\t2015\tFoo\t30\t23:59:60\t+\tS\n"     // no such month
        "Leap 2014 Jun 30 23:59:60 + S\n"           // spaces, not tabs
        "Leap\t2012\tJun\t30\t23:59:60\t+\tS\n"
        "Leap\t2012\tJun\t30\t23:59:60\t-\tS\n"     // same instant: the later sign wins
        "Leap\t2000\tFeb\t29\t23:59:59\t-\tS\n");   // leap day of a century divisible by 400
    ASSERT_EQ(table.entries().size(), 3u);
    EXPECT_EQ(table.entries().count(k2017), 1u);
    EXPECT_TRUE(table.entries().at(k2017));
    EXPECT_FALSE(table.entries().at(1341100800)); // 2012-07-01 00:00:00
    EXPECT_EQ(table.entries().count(951868799), 1u);

    EXPECT_EQ(table.count(951868799), 0);  // strictly before only
    EXPECT_EQ(table.count(951868800), -1);
    EXPECT_EQ(table.count(1341100801), -2);
    EXPECT_EQ(table.count(k2017), -2);
    EXPECT_EQ(table.count(k2017 + 1), -1);
}

TEST(LeapSeconds, MissingFileGivesAnEmptyTable)
{
    TestSupport::TempDir dir;
    const LeapSecondTable table = LeapSecondTable::fromFile((dir.path() + "/absent").toStdString());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.count(k2017 * 2), 0);
    EXPECT_EQ(Astro::dynamicalMinusUtcMs(DynamicalClock::time_point(DynamicalClock::duration(k2017 * 1000)), table),
              42184);
    EXPECT_EQ(Astro::utcToDynamical(0, table).time_since_epoch().count(), 42184);
}

TEST(LeapSeconds, FileOnDisk)
{
    TestSupport::TempDir dir;
    const std::string path = (dir.path() + "/leapseconds").toStdString();
    {
        std::ofstream out(path);
        out << "Leap\t1972\tJun\t30\t23:59:60\t+\tS\nLeap\t1972\tDec\t31\t23:59:60\t+\tS\n";
    }
    const LeapSecondTable table = LeapSecondTable::fromFile(path);
    EXPECT_EQ(table.count(63072000), 0);   // 1972-01-01
    EXPECT_EQ(table.count(k2017), 2);
    EXPECT_EQ(Astro::utcToDynamical(k2017 * 1000, table).time_since_epoch().count(), k2017 * 1000 + 44184);
}

TEST(LeapSeconds, SystemTimeZoneDatabase)
{
    const LeapSecondTable& table = LeapSecondTable::system();
    ASSERT_FALSE(table.isEmpty()) << "tzdata's leapseconds file is missing";
    // 27 leap seconds from 1972 to 2016: TAI - UTC = 37 s, TT - UTC = 69.184 s.
    EXPECT_EQ(Astro::leapSecondCount(k2017 + 1), 27);
    EXPECT_EQ(Astro::leapSecondCount(k2017), 26);
    EXPECT_EQ(Astro::leapSecondCount(0), 0);

    const struct {
        std::int64_t utcMs;
        std::int64_t ttMinusUtc;
    } cases[] = {
        {0, 42184},                       // 1970
        {k2017 * 1000 + 1000, 69184},     // after the last leap second
        {1767225600000, 69184},           // 2026
        {k2017 * 1000 - 70000, 68184},    // before the 2017 leap second
        {k2017 * 1000 - 1000, 69184},     // the second lookup is made on the dynamical scale
        {78796800000 + 500, 43184},       // 1972-07-01 00:00:00.5, after the first leap second
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Astro::utcToDynamical(c.utcMs).time_since_epoch().count() - c.utcMs, c.ttMinusUtc) << c.utcMs;
    }
    EXPECT_EQ(Astro::dynamicalMinusUtcMs(DynamicalClock::time_point(DynamicalClock::duration(1767225600000))),
              69184);
}
