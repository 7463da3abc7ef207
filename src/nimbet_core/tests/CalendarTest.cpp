#include "nimbet_core/Calendar.h"

#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Calendar, Names)
{
    EXPECT_EQ(weekdayName(0), QStringLiteral("Sunday"));
    EXPECT_EQ(weekdayName(6), QStringLiteral("Saturday"));
    EXPECT_EQ(weekdayName(7), QString());
    EXPECT_EQ(weekdayShortName(3), QStringLiteral("Wed"));
    EXPECT_EQ(weekdayShortName(7), QString());
    EXPECT_EQ(weekOrdinalName(5), QStringLiteral("Last"));
    EXPECT_EQ(weekOrdinalName(6), QStringLiteral("Every"));
    EXPECT_EQ(weekOrdinalName(7), QString());
    EXPECT_EQ(monthName(0), QStringLiteral("January"));
    EXPECT_EQ(monthName(11), QStringLiteral("December"));
    EXPECT_EQ(monthName(12), QString());
    EXPECT_EQ(recurrenceTypeName(4), QStringLiteral("Monthly on day of week"));
    EXPECT_EQ(recurrenceTypeName(7), QStringLiteral("Hourly"));
    EXPECT_EQ(recurrenceTypeName(8), QString());
}

TEST(Calendar, WeekdayConversions)
{
    struct Case {
        int qt;
        uint8_t ours;
    };
    for (const Case c : {Case{7, 0}, Case{1, 1}, Case{6, 6}, Case{0, 0}, Case{8, 7}, Case{100, 7}})
        EXPECT_EQ(weekdayFromQt(c.qt), c.ours) << c.qt;
    for (const Case c : {Case{7, 0}, Case{1, 1}, Case{6, 6}, Case{7, 7}, Case{7, 200}})
        EXPECT_EQ(weekdayToQt(c.ours), c.qt) << int(c.ours);

    EXPECT_EQ(weekdayPlus(6, 1), 0);
    EXPECT_EQ(weekdayPlus(0, -1), 6);
    EXPECT_EQ(weekdayPlus(7, 3), 7);
    EXPECT_EQ(weekdayPlus(2, -15), 1);
    EXPECT_EQ(weekdayPlus(2, 700), 2);

    EXPECT_EQ(weekdayOf(QDate(2026, 3, 1)), 0);  // a Sunday
    EXPECT_EQ(weekdayOf(QDate()), 7);
}

TEST(Calendar, WeekdayOnOrAfter)
{
    const QDate monday(2026, 3, 2);
    EXPECT_EQ(weekdayOnOrAfter(1, monday), monday);
    EXPECT_EQ(weekdayOnOrAfter(0, monday), QDate(2026, 3, 8));
    EXPECT_EQ(weekdayOnOrAfter(6, monday), QDate(2026, 3, 7));
    EXPECT_EQ(weekdayOnOrAfter(7, monday), monday);
    EXPECT_EQ(weekdayOnOrAfterQt(7, monday), QDate(2026, 3, 8));
    EXPECT_EQ(weekdayOnOrAfterQt(1, monday), monday);
    EXPECT_EQ(weekdayOnOrAfterQt(8, monday), monday);
}

TEST(Calendar, WeekOfMonthOrdinal)
{
    struct Case {
        QDate date;
        bool noLast;
        uint8_t expected;
    };
    const Case cases[] = {
        {QDate(2026, 2, 24), false, 5}, {QDate(2026, 2, 21), false, 2}, {QDate(2026, 2, 24), true, 3},
        {QDate(2026, 2, 22), false, 5}, {QDate(2026, 3, 1), false, 0},  {QDate(2026, 3, 29), true, 4},
        {QDate(2026, 3, 24), false, 3}, {QDate(2026, 3, 25), false, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekOfMonthOrdinal(c.date, c.noLast), c.expected) << c.date.toString().toStdString();
}

TEST(Calendar, MonthArithmetic)
{
    EXPECT_EQ(daysInMonth(1, true), 29);
    EXPECT_EQ(daysInMonth(1, false), 28);
    EXPECT_EQ(daysInMonth(3, false), 30);
    EXPECT_EQ(daysInMonth(11, false), 31);
    EXPECT_EQ(daysInMonth(12, false), -1);
    EXPECT_FALSE(isValidDayOfMonth(31, 3, false));
    EXPECT_TRUE(isValidDayOfMonth(29, 1, true));
    EXPECT_FALSE(isValidDayOfMonth(0, 0, false));
    EXPECT_FALSE(isValidDayOfMonth(1, 12, false));

    EXPECT_EQ(monthOf(QDate(2026, 12, 5)), 11);
    EXPECT_EQ(monthOf(QDate()), 12);
    EXPECT_EQ(monthToQt(0), 1);
    EXPECT_EQ(monthToQt(12), 0);
    EXPECT_TRUE(isValidMonth(11));
    EXPECT_FALSE(isValidMonth(12));
    EXPECT_EQ(monthPlus(11, 1), 0);
    EXPECT_EQ(monthPlus(0, -1), 11);
    EXPECT_EQ(monthPlus(13, 1), 12);
    EXPECT_EQ(firstDayOfMonth(1, 2024), QDate(2024, 2, 1));
    EXPECT_FALSE(firstDayOfMonth(12, 2024).isValid());
}

TEST(Calendar, YearMonthSteps)
{
    struct Case {
        YearMonth start;
        int months;
        YearMonth expected;
    };
    const Case cases[] = {
        {{0, 2026}, 13, {1, 2027}},  {{0, 2026}, -1, {11, 2025}}, {{0, 2026}, -12, {0, 2025}},
        {{5, 2026}, -18, {11, 2024}}, {{0, 2026}, -24, {0, 2024}}, {{11, 2026}, 1, {0, 2027}},
        {{12, 2026}, 1, {12, 2027}},
    };
    for (const Case& c : cases) {
        const YearMonth r = c.start.plusMonths(c.months);
        EXPECT_EQ(int(r.month), int(c.expected.month)) << int(c.start.month) << "/" << c.start.year << " + " << c.months;
        EXPECT_EQ(r.year, c.expected.year) << int(c.start.month) << "/" << c.start.year << " + " << c.months;
    }
    EXPECT_TRUE(YearMonth(11, 2026).isValid());
    EXPECT_FALSE(YearMonth(12, 2026).isValid());
    EXPECT_FALSE(YearMonth(0, 0).isValid());
    EXPECT_EQ(YearMonth(2, 2026).firstDay(), QDate(2026, 3, 1));
}

} // namespace
