// The project's own time zone, the DALI test schedules and the sun times of the project model.
#include "scheduling/SunTimes.h"
#include "model/DaliTestSchedule.h"
#include "model/LocationData.h"
#include "scheduling/UtcOffsetRule.h"

#include "ModelTestSupport.h"
#include "sun_reference/SunReference.h"
#include "testsupport/QtPrinters.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <QtCore/QTimeZone>

using ModelTest::Form;

namespace greg = boost::gregorian;

namespace {

DstTransitionRule rule(quint8 month, quint8 weekday, quint8 day, quint8 mode, quint16 minutes)
{
    DstTransitionRule r;
    r.month = month;
    r.weekday = weekday;
    r.day = day;
    r.reference = mode;
    r.minutes = minutes;
    return r;
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// ---- UTC offset rule ----

TEST(UtcOffsetRule, TransitionDatesOfTheExample)
{
    const UtcOffsetRule zone(60, rule(3, 7, 0, 0, 120), rule(10, 7, 0, 0, 180));
    EXPECT_EQ(UtcOffsetRule::transitionDate(zone.start(), 2024), QDate(2024, 3, 31));
    EXPECT_EQ(UtcOffsetRule::transitionDate(zone.end(), 2024), QDate(2024, 10, 27));
    // Weekday 0 is Sunday as 7 is.
    EXPECT_EQ(UtcOffsetRule::transitionDate(rule(3, 0, 0, 0, 120), 2024), QDate(2024, 3, 31));
    // First Sunday on or after the 8th (second Sunday of March) against the date library.
    for (int year = 2020; year <= 2040; ++year) {
        const greg::date second = greg::nth_day_of_the_week_in_month(
                                      greg::nth_day_of_the_week_in_month::second, greg::Sunday, greg::Mar)
                                      .get_date(year);
        const greg::date last =
            greg::last_day_of_the_week_in_month(greg::Sunday, greg::Oct).get_date(year);
        EXPECT_EQ(UtcOffsetRule::transitionDate(rule(3, 7, 8, 0, 120), year),
                  QDate(year, 3, second.day()));
        EXPECT_EQ(UtcOffsetRule::transitionDate(zone.end(), year), QDate(year, 10, last.day()));
    }
}

struct ZoneCase {
    const char* zone;
    qint32 offset;
    DstTransitionRule start;
    DstTransitionRule end;
    // The years in which the database follows these rules (Qt reads Santiago's rules past 2037
    // from the zone's footer, which it does not expand there).
    int firstYear;
    int lastYear;
};

// Real zones in both hemispheres, their rules in each of the three clocks.
const ZoneCase RealZones[] = {
    {"Europe/Berlin", 60, rule(3, 7, 0, 0, 120), rule(10, 7, 0, 0, 180), 2020, 2040},     // wall clock
    {"Europe/London", 0, rule(3, 7, 0, 2, 60), rule(10, 7, 0, 2, 60), 2020, 2040},        // UTC
    {"America/New_York", -300, rule(3, 7, 8, 0, 120), rule(11, 7, 1, 1, 60), 2020, 2040}, // wall; standard
    {"Australia/Sydney", 600, rule(10, 7, 1, 0, 120), rule(4, 7, 1, 0, 180), 2020, 2040}, // southern
    {"America/Santiago", -240, rule(9, 7, 2, 2, 240), rule(4, 7, 2, 2, 180), 2023, 2037}, // southern, UTC
};

class RealZone : public ::testing::TestWithParam<ZoneCase> {};
INSTANTIATE_TEST_SUITE_P(Zones, RealZone, ::testing::ValuesIn(RealZones), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.zone);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name.toStdString();
});

TEST_P(RealZone, AgreesWithTheTimeZoneDatabase2020To2040)
{
    const ZoneCase& c = GetParam();
    const QTimeZone tz(c.zone);
    ASSERT_TRUE(tz.isValid()) << c.zone;
    const UtcOffsetRule zone(c.offset, c.start, c.end);
    ASSERT_TRUE(zone.hasDaylightSaving());

    for (int year = c.firstYear; year <= c.lastYear; ++year) {
        const auto transitions = tz.transitions(utc(year, 1, 1), utc(year, 12, 31, 23, 59, 59));
        ASSERT_EQ(transitions.size(), 2u) << c.zone << " " << year;
        for (const auto& t : transitions) {
            const bool starts = t.daylightTimeOffset != 0;
            const QDateTime expected = t.atUtc.toUTC();
            EXPECT_EQ(starts ? zone.dstStart(year) : zone.dstEnd(year), expected) << c.zone << " " << year;
            // The instant itself belongs to the new period, the second before to the old one.
            for (const QDateTime& u : {expected.addSecs(-1), expected, expected.addSecs(1800)}) {
                const QDateTime local = zone.toLocal(u);
                EXPECT_EQ(local.offsetFromUtc(), tz.offsetFromUtc(u)) << c.zone << " " << u.toString(Qt::ISODate).toStdString();
                EXPECT_EQ(local.toUTC(), u);
                EXPECT_EQ(local.time(), u.toTimeZone(tz).time()) << c.zone;
                // The hour after the end is met twice on the local clock; its times are taken as
                // the first, daylight-saving, ones.
                const bool repeated = !starts && u >= expected;
                EXPECT_EQ(zone.toUtc(local), repeated ? u.addSecs(-3600) : u)
                    << c.zone << " " << u.toString(Qt::ISODate).toStdString();
            }
        }
        // Every sixth hour of the year: local = UTC + offset in effect, and back again.
        for (QDateTime u = utc(year, 1, 1); u.date().year() == year; u = u.addSecs(6 * 3600 + 17 * 60)) {
            const QDateTime local = zone.toLocal(u);
            ASSERT_EQ(local.offsetFromUtc(), tz.offsetFromUtc(u)) << c.zone << " " << u.toString(Qt::ISODate).toStdString();
            const QDateTime back = zone.toUtc(local);
            ASSERT_TRUE(back == u || (back == u.addSecs(-3600) && zone.toLocal(back).time() == local.time()))
                << c.zone << " " << u.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(UtcOffsetRule, BoundariesOfThePeriodInBothHemispheres)
{
    const UtcOffsetRule north(60, rule(3, 7, 0, 0, 120), rule(10, 7, 0, 0, 180));
    const QDateTime s = north.dstStart(2024);
    const QDateTime e = north.dstEnd(2024);
    EXPECT_EQ(s, utc(2024, 3, 31, 1));
    EXPECT_EQ(e, utc(2024, 10, 27, 1));
    EXPECT_TRUE(north.isDaylightSavingAt(s));
    EXPECT_FALSE(north.isDaylightSavingAt(s.addSecs(-1)));
    EXPECT_FALSE(north.isDaylightSavingAt(e));
    EXPECT_TRUE(north.isDaylightSavingAt(e.addSecs(-1)));

    const UtcOffsetRule south(600, rule(10, 7, 1, 0, 120), rule(4, 7, 1, 0, 180));
    EXPECT_TRUE(south.isDaylightSavingAt(south.dstStart(2024)));
    EXPECT_FALSE(south.isDaylightSavingAt(south.dstEnd(2024)));
    EXPECT_TRUE(south.isDaylightSavingAt(utc(2024, 1, 15)));
    EXPECT_FALSE(south.isDaylightSavingAt(utc(2024, 7, 15)));

    // A local time skipped at the start is taken in standard time; one met twice at the end as
    // the first, daylight-saving one.
    EXPECT_EQ(north.toUtc(QDateTime(QDate(2024, 3, 31), QTime(2, 30))), utc(2024, 3, 31, 1, 30));
    EXPECT_EQ(north.toUtc(QDateTime(QDate(2024, 10, 27), QTime(2, 30))), utc(2024, 10, 27, 0, 30));
}

TEST(UtcOffsetRule, MalformedRulesGiveNoDaylightSavingAndNeverHang)
{
    const DstTransitionRule good = rule(10, 7, 0, 0, 180);
    const DstTransitionRule bad[] = {
        rule(13, 7, 0, 0, 120), // month 13
        rule(4, 7, 31, 0, 120), // 31 April
        rule(3, 8, 0, 0, 120),  // weekday 8
        rule(3, 7, 32, 0, 120), // day 32
        rule(3, 7, 0, 3, 120),  // unknown clock
        rule(0, 7, 0, 0, 120),  // no rule
    };
    for (const DstTransitionRule& r : bad) {
        const UtcOffsetRule zone(60, r, good);
        EXPECT_FALSE(zone.dstStart(2024).isValid());
        EXPECT_FALSE(zone.isDaylightSavingAt(utc(2024, 6, 1)));
        EXPECT_EQ(zone.toUtc(QDateTime(QDate(2024, 6, 1), QTime(12, 0))), utc(2024, 6, 1, 11));
        EXPECT_EQ(zone.toLocal(utc(2024, 6, 1, 11)).time(), QTime(12, 0));
    }
    EXPECT_FALSE(UtcOffsetRule::transitionDate(rule(4, 7, 31, 0, 0), 2024).isValid());
    EXPECT_FALSE(UtcOffsetRule::transitionDate(rule(13, 7, 1, 0, 0), 2024).isValid());
    // 30 February: no date in any year; 29 February only in leap years (2100 is not one).
    EXPECT_FALSE(UtcOffsetRule::transitionDate(rule(2, 7, 30, 0, 0), 2024).isValid());
    EXPECT_TRUE(UtcOffsetRule::transitionDate(rule(2, 7, 29, 0, 0), 2096).isValid());
    EXPECT_FALSE(UtcOffsetRule::transitionDate(rule(2, 7, 29, 0, 0), 2100).isValid());

    EXPECT_FALSE(UtcOffsetRule::unusable().toUtc(utc(2024, 1, 1)).isValid());
    EXPECT_FALSE(UtcOffsetRule::unusable().toLocal(utc(2024, 1, 1)).isValid());
}

TEST(LocationData, TimeZoneOfALocation)
{
    LocationData location;
    EXPECT_EQ(locationTimeZone(location).offset(), UtcOffsetRule::Unusable);
    location.latitude = GeoCoord::fromParts(false, 51, 30, 0);
    location.longitude = GeoCoord{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(locationTimeZone(location).offset(), UtcOffsetRule::Unusable);
    location.longitude = GeoCoord::fromParts(true, 0, 7, 0);
    location.utcOffset = 60;
    location.dstStart = rule(3, 7, 0, 0, 120);
    location.dstEnd = rule(10, 7, 0, 0, 180);
    EXPECT_FALSE(locationTimeZone(location).hasDaylightSaving()); // switched off
    location.dstEnabled = true;
    EXPECT_EQ(locationTimeZone(location), UtcOffsetRule(60, location.dstStart, location.dstEnd));
}

// ---- DALI test schedules ----

SystemDateTime dt(int y, int mo, int d, int h, int mi)
{
    SystemDateTime v;
    v.second = 0;
    v.minute = quint8(mi);
    v.hour = quint8(h);
    v.day = quint8(d - 1);
    v.month = quint8(mo - 1);
    v.year = quint8(y - 2000);
    return v;
}

DaliTestSchedule schedule(quint8 hour, quint8 minute, quint8 kind, const DaliTestSchedule::Data& data)
{
    DaliTestSchedule s;
    s.hour = hour;
    s.minute = minute;
    s.recurrence = kind;
    s.data = data;
    return s;
}

struct NextCase {
    const char* what;
    DaliTestSchedule schedule;
    QDateTime now;
    QDate anchor;
    QDate expected; // null: no date
};

QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

TEST(DaliTestSchedule, NextTestDates)
{
    using S = DaliTestSchedule;
    const QDate jan5(2026, 1, 5); // a Monday
    const S every7 = schedule(10, 0, S::Days, S::daysData(7));
    const S mondays = schedule(10, 0, S::Weekly, S::weeklyData(0x01));
    const NextCase cases[] = {
        {"days, earlier time", every7, local(2026, 1, 12, 9, 0), jan5, QDate(2026, 1, 12)},
        {"days, equal time counts", every7, local(2026, 1, 12, 10, 0), jan5, QDate(2026, 1, 12)},
        {"days, later time", every7, local(2026, 1, 12, 11, 0), jan5, QDate(2026, 1, 19)},
        {"days, before the anchor", every7, local(2026, 1, 1, 11, 0), jan5, QDate(2026, 1, 12)},
        {"days, between", every7, local(2026, 1, 14, 11, 0), jan5, QDate(2026, 1, 19)},
        {"weekly, equal time does not count", mondays, local(2026, 1, 12, 10, 0), jan5, QDate(2026, 1, 19)},
        {"weekly, later today", mondays, local(2026, 1, 12, 9, 59), jan5, QDate(2026, 1, 12)},
        {"every second week on Wednesday and Friday",
         schedule(8, 0, S::Weekly, S::weeklyData(0x14, 2)), local(2026, 1, 14, 9, 0), jan5, QDate(2026, 1, 21)},
        {"every second week, next active week", schedule(8, 0, S::Weekly, S::weeklyData(0x01, 2)),
         local(2026, 1, 6, 9, 0), jan5, QDate(2026, 1, 19)},
        {"default: first day of every month", S(), local(2026, 1, 12, 9, 0), jan5, QDate(2026, 2, 1)},
        {"monthly last Friday", schedule(9, 0, S::Monthly, S::monthlyNthWeekdayData(6, 5)),
         local(2026, 1, 12, 9, 0), jan5, QDate(2026, 1, 30)},
        {"monthly last day", schedule(9, 0, S::Monthly, S::monthlyNthWeekdayData(6, 0)),
         local(2026, 2, 12, 9, 0), jan5, QDate(2026, 2, 28)},
        {"monthly fifth Monday skips months without one",
         schedule(9, 0, S::Monthly, S::monthlyNthWeekdayData(5, 1)), local(2026, 4, 1, 9, 0), jan5,
         QDate(2026, 6, 29)},
        {"monthly on the 31st", schedule(9, 0, S::Monthly, S::monthlyDaysData(1u << 30)),
         local(2026, 4, 1, 9, 0), jan5, QDate(2026, 5, 31)},
        {"yearly 29 February keeps the century rule",
         schedule(9, 0, S::Yearly, S::yearlyDayData(29, 1 << 1)), local(2097, 3, 1, 9, 0), QDate(2097, 1, 1),
         QDate(2104, 2, 29)},
        {"yearly second Tuesday of June and December",
         schedule(9, 0, S::Yearly, S::yearlyNthWeekdayData(2, 2, (1 << 5) | (1 << 11))),
         local(2026, 6, 20, 9, 0), jan5, QDate(2026, 12, 8)},
        {"every 0 days", schedule(9, 0, S::Days, S::daysData(0)), local(2026, 1, 12, 9, 0), jan5, QDate()},
        {"weekly on no day", schedule(9, 0, S::Weekly, S::weeklyData(0)), local(2026, 1, 12, 9, 0), jan5,
         QDate()},
        {"every 0 weeks", schedule(9, 0, S::Weekly, S::weeklyData(1, 0)), local(2026, 1, 12, 9, 0), jan5,
         QDate()},
        {"monthly on no day", schedule(9, 0, S::Monthly, S::monthlyDaysData(0)), local(2026, 1, 12, 9, 0), jan5,
         QDate()},
        {"monthly weekday 8", schedule(9, 0, S::Monthly, S::monthlyNthWeekdayData(1, 8)),
         local(2026, 1, 12, 9, 0), jan5, QDate()},
        {"yearly in no month", schedule(9, 0, S::Yearly, S::yearlyDayData(1, 0)), local(2026, 1, 12, 9, 0), jan5,
         QDate()},
        {"yearly 31 February", schedule(9, 0, S::Yearly, S::yearlyDayData(31, 1 << 1)), local(2026, 1, 12, 9, 0),
         jan5, QDate()},
        {"29 February every second year from an odd year",
         schedule(9, 0, S::Yearly, [] {
             auto d = S::yearlyDayData(29, 1 << 1);
             d.interval = 2;
             return d;
         }()),
         local(2026, 1, 12, 9, 0), QDate(2025, 1, 1), QDate()},
        {"unknown kind", schedule(9, 0, 4, {}), local(2026, 1, 12, 9, 0), jan5, QDate()},
    };
    for (const NextCase& c : cases) {
        EXPECT_EQ(nextTestDate(c.schedule, c.now, c.anchor), c.expected) << c.what;
        // The same through the seven-byte values: only day, month and year are written.
        SystemDateTime result = dt(2001, 2, 3, 4, 5);
        const bool found = nextTestDate(c.schedule,
                                        dt(c.now.date().year(), c.now.date().month(), c.now.date().day(),
                                           c.now.time().hour(), c.now.time().minute()),
                                        dt(c.anchor.year(), c.anchor.month(), c.anchor.day(), 0, 0), result);
        EXPECT_EQ(found, !c.expected.isNull()) << c.what;
        if (found && c.expected.year() < 2255) {
            EXPECT_EQ(QDate(2000 + result.year, result.month + 1, result.day + 1), c.expected) << c.what;
            EXPECT_EQ(result.hour, 4);
            EXPECT_EQ(result.minute, 5);
        }
    }
    // Dates outside the calendar give no date.
    SystemDateTime result;
    EXPECT_FALSE(nextTestDate(S(), dt(2026, 2, 31, 9, 0), dt(2026, 1, 1, 0, 0), result));
    EXPECT_FALSE(nextTestDate(S(), SystemDateTime(), dt(2026, 1, 1, 0, 0), result));
}

TEST(DaliTestSchedule, MonthlyNthWeekdayAgreesWithTheDateLibrary)
{
    using S = DaliTestSchedule;
    const greg::nth_day_of_the_week_in_month::week_num nths[] = {
        greg::nth_day_of_the_week_in_month::first, greg::nth_day_of_the_week_in_month::second,
        greg::nth_day_of_the_week_in_month::third, greg::nth_day_of_the_week_in_month::fourth};
    for (int nth = 1; nth <= 4; ++nth) {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const S s = schedule(0, 0, S::Monthly, S::monthlyNthWeekdayData(quint8(nth), quint8(weekday)));
            QDateTime now = local(2024, 1, 1, 12, 0);
            for (int i = 0; i < 24; ++i) {
                const QDate next = nextTestDate(s, now, QDate(2024, 1, 1));
                ASSERT_TRUE(next.isValid());
                const greg::date expected =
                    greg::nth_day_of_the_week_in_month(nths[nth - 1], greg::greg_weekday(weekday % 7),
                                                       greg::greg_month(next.month()))
                        .get_date(next.year());
                EXPECT_EQ(next, QDate(expected.year(), expected.month(), expected.day()));
                now = QDateTime(next, QTime(12, 0));
            }
        }
    }
}

// Stored sizes of the record body, the frame excluded.
TEST(DaliTestSchedule, StoredForms)
{
    using S = DaliTestSchedule;
    struct Case {
        S schedule;
        int bytes;
    };
    S oddMode = schedule(7, 30, S::Monthly, S::monthlyDaysData(5));
    oddMode.data.mode = 7;
    const Case cases[] = {
        {S(), 3 + 2 + 2},
        {schedule(1, 2, S::Weekly, S::weeklyData(0x41)), 5},
        {schedule(1, 2, S::Days, S::daysData(300)), 3 + 2},
        {schedule(1, 2, S::Yearly, S::yearlyDayData(12, 0x801)), 3 + 1 + 2 + 1 + 1},
        {schedule(1, 2, S::Yearly, S::yearlyNthWeekdayData(6, 3, 0x0F0)), 3 + 1 + 2 + 1 + 2},
        {schedule(1, 2, S::Monthly, S::monthlyDaysData(0x80000001)), 3 + 2 + 4},
        {oddMode, 5},
        {schedule(1, 2, 9, {}), 3},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { c.schedule.write(out); });
        EXPECT_EQ(bytes.size(), c.bytes);
        for (Form form : ModelTest::BothForms) {
            const S back = ModelTest::recordRoundTrip(c.schedule, form);
            EXPECT_TRUE(back == c.schedule);
        }
    }
    DaliTestSettings settings;
    settings.testsEnabled = true;
    settings.durationTest = schedule(3, 4, S::Weekly, S::weeklyData(0x7F));
    for (Form form : ModelTest::BothForms)
        EXPECT_EQ(ModelTest::recordRoundTrip(settings, form), settings);
    EXPECT_EQ(&settings.schedule(0), &settings.functionTest);
    EXPECT_EQ(&settings.schedule(2), &settings.durationTest);
}

// ---- Sun times ----

using Calculator = AstronomicalEventCalculator;

Astro::SunLocation place(const GeoCoord& lat, const GeoCoord& lon)
{
    return Astro::SunLocation::fromCoordinates(lat, lon);
}

TEST(AstronomicalEventCalculator, ExamplesInSecondsFromMidnightUtc)
{
    const Astro::SunLocation london = place(GeoCoord::fromParts(false, 51, 30, 0), GeoCoord::fromParts(true, 0, 7, 0));
    EXPECT_EQ(london.cosLatitude, 40797);
    EXPECT_EQ(london.tanLatitude, 82390);
    EXPECT_EQ(london.longitude, -7645);
    EXPECT_EQ(Calculator::solarTimes(london, QDate(2026, 6, 20)).seconds,
              (std::array<qint32, 6>{13320, 73260, 10440, 76080, 6000, 80580}));

    const Astro::SunLocation origin = place(GeoCoord::fromParts(false, 0, 0, 0), GeoCoord::fromParts(false, 0, 0, 0));
    EXPECT_EQ(Calculator::solarTimes(origin, QDate(2025, 12, 31)).seconds,
              (std::array<qint32, 6>{21540, 65160, 20160, 66480, 18600, 68100}));

    const Astro::SunLocation svalbard = place(GeoCoord::fromParts(false, 78, 0, 0), GeoCoord::fromParts(false, 15, 0, 0));
    EXPECT_EQ(Calculator::solarTimes(svalbard, QDate(2026, 6, 20)), Astro::SunEventOffsets());
    EXPECT_EQ(Calculator::solarTimes(london, QDate()), Astro::SunEventOffsets());

    // Far east of Greenwich the morning lies before 00:00 UTC.
    const Astro::SunLocation tokyo = place(GeoCoord::fromParts(false, 35, 41, 0), GeoCoord::fromParts(false, 139, 41, 0));
    EXPECT_LT(Calculator::solarTimes(tokyo, QDate(2026, 6, 20))[Astro::SunEvent::Sunrise], 0);
}

TEST(AstronomicalEventCalculator, LocalTimesCachingAndNoEvents)
{
    Calculator calc;
    EXPECT_FALSE(calc.sunrise(utc(2026, 6, 20)).isValid()); // no location yet

    LocationData london;
    london.latitude = GeoCoord::fromParts(false, 51, 30, 0);
    london.longitude = GeoCoord::fromParts(true, 0, 7, 0);
    london.utcOffset = 0;
    london.dstStart = rule(3, 7, 0, 2, 60);
    london.dstEnd = rule(10, 7, 0, 2, 60);
    london.dstEnabled = true;
    setCalculatorLocation(calc, london);
    ASSERT_TRUE(calc.usesCustomZone());

    const int before = calc.computations();
    const QDateTime rise = calc.sunrise(QDateTime(QDate(2026, 6, 20), QTime(15, 0)));
    EXPECT_EQ(rise.toUTC(), utc(2026, 6, 20, 3, 42));
    EXPECT_EQ(rise.time(), QTime(4, 42)); // British summer time
    EXPECT_EQ(calc.sunset(QDateTime(QDate(2026, 6, 20), QTime(1, 0))).time(), QTime(21, 21));
    EXPECT_EQ(calc.nauticalDusk(QDateTime(QDate(2026, 6, 20), QTime(1, 0))).toUTC(), utc(2026, 6, 20, 22, 23));
    EXPECT_EQ(calc.computations(), before + 1); // one day, computed once
    calc.civilDawn(QDateTime(QDate(2026, 6, 21), QTime(1, 0)));
    EXPECT_EQ(calc.computations(), before + 2);

    // In winter the same place reports in standard time.
    EXPECT_EQ(calc.sunrise(QDateTime(QDate(2026, 1, 10), QTime(0, 0))).offsetFromUtc(), 0);

    // Without its own zone the computer's zone (UTC in the tests) is used.
    calc.clearCustomZone();
    EXPECT_EQ(calc.sunrise(QDateTime(QDate(2026, 6, 22), QTime(0, 0))).toUTC().date(), QDate(2026, 6, 22));

    // Degrees of 255, latitude 90 and beyond: refused or without events, never a division by 0.
    const GeoCoord bad[][2] = {
        {GeoCoord::fromParts(false, 255, 255, 255), GeoCoord::fromParts(false, 0, 0, 0)},
        {GeoCoord::fromParts(false, 0, 0, 0), GeoCoord::fromParts(true, 255, 0, 0)},
        {GeoCoord::fromParts(false, 90, 0, 0), GeoCoord::fromParts(false, 0, 0, 0)},
        {GeoCoord::fromParts(true, 90, 0, 0), GeoCoord::fromParts(false, 10, 0, 0)},
        {GeoCoord::fromParts(false, 91, 0, 0), GeoCoord::fromParts(false, 0, 0, 0)},
    };
    for (const auto& coords : bad) {
        calc.setLatitudeLongitude(coords[0], coords[1]);
        for (int month = 1; month <= 12; ++month) {
            const QDateTime day(QDate(2026, month, 10), QTime(12, 0));
            EXPECT_FALSE(calc.sunrise(day).isValid());
            EXPECT_FALSE(calc.nauticalDusk(day).isValid());
        }
    }
    setCalculatorLocation(calc, london);
    EXPECT_TRUE(calc.sunrise(QDateTime(QDate(2026, 3, 1), QTime(0, 0))).isValid());
    calc.clearLocation();
    EXPECT_FALSE(calc.sunrise(QDateTime(QDate(2026, 3, 1), QTime(0, 0))).isValid()); // not the cached day
}

// Against an independent ephemeris: within two minutes from the equator to 60 degrees. From
// 63 degrees on, late-spring sunsets come up to three minutes early (the events are whole minutes
// taken down, and the built-in solar values follow a simple series), so the bound there is three.
TEST(AstronomicalEventCalculator, AgreesWithAnIndependentEphemeris)
{
    for (const SunReference::Row& row : SunReference::kRows) {
        const Astro::SunLocation loc =
            place(GeoCoord::fromDegrees(row.latitude), GeoCoord::fromDegrees(row.longitude));
        const Astro::SunEventOffsets ours = Calculator::solarTimes(loc, QDate(row.year, row.month, row.day));
        const int bound = std::abs(row.latitude) > 62 ? 180 : 120;
        const int expected[2] = {row.sunrise, row.sunset};
        for (int i = 0; i < 2; ++i) {
            const qint32 got = ours.seconds[std::size_t(i)];
            ASSERT_EQ(got == Astro::kNoSunEvent, expected[i] == SunReference::kNoEvent) << row.place;
            if (got != Astro::kNoSunEvent) {
                EXPECT_LE(std::abs(got - expected[i]), bound)
                    << row.place << " month " << row.month << (i == 0 ? " sunrise" : " sunset");
            }
        }
    }
}

} // namespace
