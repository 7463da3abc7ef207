#include "scheduling/RecurrenceRule.h"

#include <gtest/gtest.h>

using namespace Scheduling;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Every pattern date after `from` up to `until`, found by testing each day: the reference that
// the closed-form stepping must agree with.
QList<QDate> scanned(const RecurrenceRule& rule, const QDate& from, const QDate& start,
                     const QDate& until)
{
    QList<QDate> out;
    for (QDate x = from.addDays(1); x <= until; x = x.addDays(1))
        if (matches(rule, x, start))
            out.append(x);
    return out;
}

} // namespace

TEST(RecurrenceFlags, WeekFlagOfDates)
{
    struct Case {
        QDate date;
        WeekFlags flags;
    } cases[] = {
        {d(2024, 2, 23), WeekFlags(Fourth | Last)},
        {d(2024, 2, 22), WeekFlags(Fourth)},
        {d(2024, 2, 29), WeekFlags(Last)},
        {d(2024, 3, 15), WeekFlags(Third)},
        {d(2024, 3, 1), WeekFlags(First)},
        {d(2024, 3, 31), WeekFlags(Last)},
        {QDate(), WeekFlags(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekFlagOf(c.date), c.flags) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(dayFlagOf(d(2024, 1, 7)), Sunday);
    EXPECT_EQ(dayFlagOf(d(2024, 1, 8)), Monday);
    EXPECT_EQ(monthFlagOf(d(2024, 12, 1)), 0x0800);
    EXPECT_EQ(dayFlagOf(QDate()), 0);
}

TEST(RecurrenceFlags, NthWeekdayAndDaysOfMonth)
{
    // January 2024 has five Mondays (1, 8, 15, 22, 29); February 2024 has four (5 .. 26).
    EXPECT_EQ(nthWeekdayOfMonth(Last, Monday, 0, 2024), 29);
    EXPECT_EQ(nthWeekdayOfMonth(Last, Monday, 1, 2024), 26);
    EXPECT_EQ(nthWeekdayOfMonth(First, Thursday, 1, 2024), 1);
    EXPECT_EQ(nthWeekdayOfMonth(Second, Sunday, 1, 2024), 11);
    EXPECT_EQ(nthWeekdayOfMonth(0, Monday, 1, 2024), 0);
    EXPECT_EQ(nthWeekdayOfMonth(First, Monday, 12, 2024), 0);
    EXPECT_EQ(daysOfMonth(Monday, Fourth | Last, 1, 2024), QList<int>({26}));
    EXPECT_EQ(daysOfMonth(Monday, Fourth | Last, 0, 2024), QList<int>({22, 29}));
    EXPECT_EQ(daysOfMonth(Monday | Friday, First, 2, 2024), QList<int>({1, 4}));
}

TEST(RecurrenceFlags, WeekdayNumbering)
{
    EXPECT_EQ(weekdayNumber(Sunday), 0);
    EXPECT_EQ(weekdayNumber(Monday), 1);
    EXPECT_EQ(weekdayNumber(Saturday), 6);
    EXPECT_EQ(weekdayNumber(0), 7);
    EXPECT_EQ(dayFlagOfWeekday(0), Sunday);
    EXPECT_EQ(dayFlagOfWeekday(1), Monday);
    EXPECT_EQ(dayFlagOfWeekday(7), AllDays);
    EXPECT_EQ(dayFlagOfWeekday(8), 0);
    EXPECT_EQ(weekdayNumbers(Monday | Sunday), QList<int>({1, 0}));
    EXPECT_EQ(daysBetween(Monday, Wednesday), 2);
    EXPECT_EQ(daysBetween(Wednesday, Monday), 5);
    EXPECT_EQ(daysBetween(Friday, Friday), 7);
    EXPECT_EQ(daysBetween(0, Friday), 0);
}

TEST(RecurrenceFlags, Names)
{
    EXPECT_EQ(recurrenceTypeName(RecurrenceType::MonthlyByDay), "Monthly (by day)");
    EXPECT_EQ(recurrenceTypeName(RecurrenceType(8)), "");
    EXPECT_EQ(weekFlagName(Last), "Last");
    EXPECT_EQ(weekFlagName(0x03), "");
    EXPECT_EQ(dayFlagName(Monday), "Monday");
    EXPECT_EQ(dayFlagName(Monday | Sunday), "Sunday");
    EXPECT_EQ(dayFlagName(0), "");
    EXPECT_EQ(monthFlagName(0x0001, QLocale::LongFormat), "January");
    EXPECT_EQ(monthFlagName(0, QLocale::LongFormat), "");
}

TEST(RecurrenceRule, ConstructionSettersAndValidity)
{
    RecurrenceRule rule = RecurrenceRule::monthlyByDate(32);
    EXPECT_EQ(rule.dayOfMonth(), 0);
    EXPECT_FALSE(rule.isValid());

    rule = RecurrenceRule::monthlyByDate(10);
    rule.setFrequency(3);
    rule.setDayOfMonth(12);
    EXPECT_EQ(rule.frequency(), 3);
    EXPECT_TRUE(rule.isValid());
    rule.setYearlyOnDateOfMonths(0x0003, 40);
    EXPECT_EQ(rule.type(), RecurrenceType::YearlyByDate);
    EXPECT_EQ(rule.frequency(), 1);
    EXPECT_EQ(rule.yearlyDay(), 0);
    EXPECT_FALSE(rule.isValid());
    EXPECT_EQ(rule.dayOfMonth(), 0);

    RecurrenceRule monthly = RecurrenceRule::monthlyByDay(Second, Tuesday);
    EXPECT_EQ(monthly.monthlyOnWeekDaysAndWeeks(), quint16(Tuesday | (Second << 8)));
    monthly.setMonthlyOnWeeks(Last);
    EXPECT_EQ(monthly.monthlyOnWeekDays(), Tuesday);
    EXPECT_EQ(monthly.monthlyOnWeeks(), Last);
    monthly.setDayFlags(Friday);
    EXPECT_EQ(monthly.monthlyOnWeeks(), Last);
    EXPECT_EQ(monthly.dayFlags(), Friday);

    RecurrenceRule weekly = RecurrenceRule::daily(4);
    weekly.setWeeklyDay(Monday, true);
    EXPECT_EQ(weekly.type(), RecurrenceType::Weekly);
    EXPECT_EQ(weekly.frequency(), 1);
    EXPECT_EQ(weekly.weeklyDays(), Monday);
    weekly.setWeeklyDay(Monday, false);
    EXPECT_FALSE(weekly.isValid());

    const RecurrenceRule yd = RecurrenceRule::yearlyByDay(0x0010, Sunday, First | Last, 2);
    EXPECT_EQ(yd.yearlyOnWeekDaysOfMonths(), 0x0010u | (quint32(Sunday) << 16) | (quint32(First | Last) << 24));
    EXPECT_TRUE(yd.isValid());

    RecurrenceRule bad;
    bad.setType(RecurrenceType(9));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(matches(bad, d(2024, 1, 1), d(2024, 1, 1)));
    EXPECT_FALSE(step(bad, d(2024, 1, 1), d(2024, 1, 1), 1).isValid());

    RecurrenceRule zero = RecurrenceRule::daily(0);
    EXPECT_FALSE(zero.isValid());

    EXPECT_TRUE(RecurrenceRule::daily(2).dependsOnStartDate());
    EXPECT_FALSE(RecurrenceRule::weekly(Monday).dependsOnStartDate());
    EXPECT_FALSE(RecurrenceRule().dependsOnStartDate());
    EXPECT_EQ(RecurrenceRule::weekly(Monday), RecurrenceRule::weekly(Monday));
    EXPECT_NE(RecurrenceRule::weekly(Monday), RecurrenceRule::weekly(Tuesday));
}

TEST(RecurrenceRule, MatchesByType)
{
    const QDate wednesday = d(2024, 1, 3);
    RecurrenceRule biweekly = RecurrenceRule::weekly(Monday | Wednesday);
    biweekly.setFrequency(2);
    struct Case {
        const char* what;
        RecurrenceRule rule;
        QDate start;
        QDate date;
        bool expected;
    } cases[] = {
        {"daily every 3 forward", RecurrenceRule::daily(3), d(2024, 1, 1), d(2024, 1, 7), true},
        {"daily every 3 backward", RecurrenceRule::daily(3), d(2024, 1, 7), d(2024, 1, 1), true},
        {"daily every 3 miss", RecurrenceRule::daily(3), d(2024, 1, 1), d(2024, 1, 8), false},
        // Weeks run from the start's weekday: the Monday after a Wednesday start is in week 0.
        {"weekly f2 week 0 monday", biweekly, wednesday, d(2024, 1, 8), true},
        {"weekly f2 week 1 wednesday", biweekly, wednesday, d(2024, 1, 10), false},
        {"weekly f2 week 1 monday", biweekly, wednesday, d(2024, 1, 15), false},
        {"weekly f2 week 2 wednesday", biweekly, wednesday, d(2024, 1, 17), true},
        {"weekly f2 before start", biweekly, wednesday, d(2023, 12, 20), true},
        {"monthly last friday", RecurrenceRule::monthlyByDay(Last, Friday), d(2024, 1, 1), d(2024, 2, 23), true},
        {"monthly last friday miss", RecurrenceRule::monthlyByDay(Last, Friday), d(2024, 1, 1), d(2024, 2, 16), false},
        {"monthly by date", RecurrenceRule::monthlyByDate(31), d(2024, 1, 31), d(2024, 3, 31), true},
        {"once never", RecurrenceRule(), d(2024, 1, 1), d(2024, 1, 1), false},
        {"null start", RecurrenceRule::daily(1), QDate(), d(2024, 1, 1), false},
        {"yearly leap", RecurrenceRule::yearly(), d(2020, 2, 29), d(2024, 2, 29), true},
        {"yearly by date f2 odd", RecurrenceRule::yearlyByDate(0x0004, 10, 2), d(2024, 1, 1), d(2025, 3, 10), false},
        {"yearly by date f2 even", RecurrenceRule::yearlyByDate(0x0004, 10, 2), d(2024, 1, 1), d(2026, 3, 10), true},
        {"yearly by day", RecurrenceRule::yearlyByDay(0x0020, Monday, First, 1), d(2024, 1, 1), d(2024, 6, 3), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.rule, c.date, c.start), c.expected) << c.what;
}

TEST(RecurrenceRule, StepExamples)
{
    const RecurrenceRule day31 = RecurrenceRule::monthlyByDate(31);
    const RecurrenceRule day15 = RecurrenceRule::monthlyByDate(15);
    const RecurrenceRule leapYearly = RecurrenceRule::yearly();
    struct Case {
        const char* what;
        RecurrenceRule rule;
        QDate date;
        QDate start;
        int n;
        QDate expected;
    } cases[] = {
        {"day 31 skips February", day31, d(2024, 1, 31), d(2024, 1, 31), 1, d(2024, 3, 31)},
        {"day 31 back over February", day31, d(2024, 3, 31), d(2024, 1, 31), -1, d(2024, 1, 31)},
        {"day 15", day15, d(2024, 1, 15), d(2024, 1, 15), 1, d(2024, 2, 15)},
        {"day 15 twelve ahead", day15, d(2024, 1, 15), d(2024, 1, 15), 12, d(2025, 1, 15)},
        {"29 February", leapYearly, d(2020, 3, 1), d(2020, 2, 29), 1, d(2024, 2, 29)},
        {"29 February over 2100", leapYearly, d(2096, 2, 29), d(2020, 2, 29), 1, d(2104, 2, 29)},
        {"29 February back over 2100", leapYearly, d(2104, 2, 29), d(2020, 2, 29), -1, d(2096, 2, 29)},
        {"n 0 not an occurrence", day15, d(2024, 1, 16), d(2024, 1, 15), 0, QDate()},
        {"n 0 occurrence", day15, d(2024, 2, 15), d(2024, 1, 15), 0, d(2024, 2, 15)},
        {"once any n", RecurrenceRule(), d(2024, 5, 5), d(2024, 1, 1), 7, d(2024, 5, 5)},
        {"yearly by day n 2", RecurrenceRule::yearlyByDay(0x0001, Monday, First, 1), d(2024, 1, 1), d(2024, 1, 1), 2, QDate()},
        {"daily null start", RecurrenceRule::daily(3), d(2024, 1, 1), QDate(), -2, d(2023, 12, 26)},
        {"daily anchored", RecurrenceRule::daily(3), d(2024, 1, 2), d(2024, 1, 1), 1, d(2024, 1, 4)},
        {"daily anchored back", RecurrenceRule::daily(3), d(2024, 1, 2), d(2024, 1, 1), -2, d(2023, 12, 29)},
        {"yearly by date impossible", RecurrenceRule::yearlyByDate(0x0002, 30, 1), d(2024, 1, 1), d(2024, 1, 1), 1, QDate()},
        {"yearly by date next month", RecurrenceRule::yearlyByDate(0x0002 | 0x0004, 30, 1), d(2024, 1, 1), d(2024, 1, 1), 1, d(2024, 3, 30)},
        {"yearly by date next year", RecurrenceRule::yearlyByDate(0x0001, 5, 2), d(2024, 1, 6), d(2024, 1, 1), 1, d(2026, 1, 5)},
        {"yearly by day", RecurrenceRule::yearlyByDay(0x0010, Sunday, Last, 1), d(2024, 5, 1), d(2024, 1, 1), 1, d(2024, 5, 26)},
        {"monthly last monday", RecurrenceRule::monthlyByDay(Last, Monday), d(2024, 1, 29), d(2024, 1, 1), 1, d(2024, 2, 26)},
        {"null date", day15, QDate(), d(2024, 1, 1), 1, QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step(c.rule, c.date, c.start, c.n), c.expected)
            << c.what << " got " << step(c.rule, c.date, c.start, c.n).toString(Qt::ISODate).toStdString();
}

// The closed-form stepping lists the same dates as testing every day, for a set of rules of each
// kind, forwards and backwards.
TEST(RecurrenceRule, SteppingAgreesWithDayScan)
{
    const QDate start = d(2023, 11, 8);
    RecurrenceRule weekly3 = RecurrenceRule::weekly(Monday | Thursday | Sunday);
    weekly3.setFrequency(3);
    RecurrenceRule monthly2 = RecurrenceRule::monthlyByDay(Second | Fourth | Last, Monday | Saturday);
    monthly2.setFrequency(2);
    RecurrenceRule date30 = RecurrenceRule::monthlyByDate(30);
    date30.setFrequency(5);
    RecurrenceRule yearly2 = RecurrenceRule::yearly();
    yearly2.setFrequency(2);
    const RecurrenceRule rules[] = {
        RecurrenceRule::daily(1),
        RecurrenceRule::daily(5),
        RecurrenceRule::weekly(Tuesday),
        weekly3,
        RecurrenceRule::monthlyByDay(First | Last, Friday),
        monthly2,
        RecurrenceRule::monthlyByDate(31),
        date30,
        RecurrenceRule::yearly(),
        yearly2,
    };
    const QDate from = d(2022, 1, 1);
    const QDate until = d(2027, 12, 31);
    for (const RecurrenceRule& rule : rules) {
        const QList<QDate> expected = scanned(rule, from, start, until);
        ASSERT_FALSE(expected.isEmpty());
        QList<QDate> forward;
        for (QDate x = step(rule, from, start, 1); x.isValid() && x <= until;
             x = step(rule, x, start, 1))
            forward.append(x);
        EXPECT_EQ(forward, expected) << recurrenceTypeName(rule.type()).toStdString();
        QList<QDate> backward;
        for (QDate x = step(rule, until.addDays(1), start, -1); x.isValid() && x > from;
             x = step(rule, x, start, -1))
            backward.prepend(x);
        EXPECT_EQ(backward, expected) << recurrenceTypeName(rule.type()).toStdString();
        if (expected.size() > 5) {
            EXPECT_EQ(step(rule, from, start, 5), expected.at(4));
        }
    }
}

TEST(RecurrenceRule, HugeCountsEndWithoutSpinning)
{
    // A count from a damaged file walks at most to the last handled year.
    EXPECT_FALSE(step(RecurrenceRule::weekly(Monday), d(2024, 1, 1), d(2024, 1, 1), 2000000000).isValid());
    EXPECT_FALSE(step(RecurrenceRule::daily(1), d(2024, 1, 1), d(2024, 1, 1), 2000000000).isValid());
    EXPECT_FALSE(step(RecurrenceRule::monthlyByDay(First, Monday), d(2024, 1, 1), d(2024, 1, 1), -2000000000).isValid());
    RecurrenceRule never = RecurrenceRule::monthlyByDate(30);
    never.setFrequency(12);
    EXPECT_FALSE(step(never, d(2024, 2, 1), d(2024, 2, 1), 1).isValid());
}

TEST(OccurrenceCursor, WalkAgreesWithDayScanForEveryKind)
{
    RecurrenceRule weekly3 = RecurrenceRule::weekly(Monday | Wednesday | Sunday);
    weekly3.setFrequency(3);
    RecurrenceRule monthly2 = RecurrenceRule::monthlyByDay(Fourth | Last, Monday | Friday);
    monthly2.setFrequency(2);
    RecurrenceRule day31 = RecurrenceRule::monthlyByDate(31);
    day31.setFrequency(5);
    RecurrenceRule yearly2 = RecurrenceRule::yearly();
    yearly2.setFrequency(2);
    struct Case {
        RecurrenceRule rule;
        QDate start;
    } cases[] = {
        {RecurrenceRule::daily(1), d(2024, 1, 1)},
        {RecurrenceRule::daily(7), d(2024, 2, 29)},
        {RecurrenceRule::weekly(Friday), d(2024, 5, 8)},
        {weekly3, d(2024, 5, 8)},
        {RecurrenceRule::monthlyByDay(First | Third, Tuesday), d(2023, 11, 30)},
        {monthly2, d(2024, 1, 15)},
        {RecurrenceRule::monthlyByDate(31), d(2024, 1, 31)},
        {day31, d(2024, 3, 2)},
        {RecurrenceRule::yearly(), d(2020, 2, 29)},
        {yearly2, d(2023, 7, 4)},
        {RecurrenceRule::yearlyByDate(0x0002 | 0x0800, 29, 1), d(2023, 1, 1)},
        {RecurrenceRule::yearlyByDate(0x0FFF, 31, 3), d(2022, 6, 1)},
        {RecurrenceRule::yearlyByDay(0x0002 | 0x0010, AllDays, Fourth | Last, 2), d(2023, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule.type()));
        // Windows starting before, on and after the start, and in the middle of a period.
        for (const QDate& from : {c.start.addDays(-400), c.start, c.start.addDays(1), c.start.addDays(45)}) {
            const QDate until = from.addYears(6);
            QList<QDate> walked;
            for (OccurrenceCursor cursor(c.rule, c.start, from); !cursor.atEnd() && cursor.date() <= until;
                 cursor.next())
                walked.append(cursor.date());
            EXPECT_EQ(walked, scanned(c.rule, from.addDays(-1), c.start, until)) << from.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(OccurrenceCursor, RulesThatCannotOccurGiveAnEmptyWalk)
{
    RecurrenceRule weeklyNoDays = RecurrenceRule::weekly(Monday);
    weeklyNoDays.setWeeklyDays(0);
    const RecurrenceRule never[] = {
        RecurrenceRule(),                                 // Once
        weeklyNoDays,                                     // not valid
        RecurrenceRule::yearlyByDate(0x0002 | 0x0008, 30, 1), // 30 February, 30 April exists
        RecurrenceRule::yearlyByDate(0x0002, 30, 1),      // only 30 February
    };
    EXPECT_TRUE(OccurrenceCursor(never[0], d(2024, 1, 1), d(2024, 1, 1)).atEnd());
    EXPECT_TRUE(OccurrenceCursor(never[1], d(2024, 1, 1), d(2024, 1, 1)).atEnd());
    EXPECT_EQ(OccurrenceCursor(never[2], d(2024, 1, 1), d(2024, 1, 1)).date(), d(2024, 4, 30));
    EXPECT_TRUE(OccurrenceCursor(never[3], d(2024, 1, 1), d(2024, 1, 1)).atEnd());
    EXPECT_TRUE(OccurrenceCursor(RecurrenceRule::daily(1), QDate(), d(2024, 1, 1)).atEnd());
    // The walk ends with the last year handled.
    OccurrenceCursor late(RecurrenceRule::yearly(), d(2024, 12, 31), d(9999, 1, 1));
    EXPECT_EQ(late.date(), d(9999, 12, 31));
    late.next();
    EXPECT_TRUE(late.atEnd());
    EXPECT_FALSE(late.date().isValid());
}
