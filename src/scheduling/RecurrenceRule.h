#pragma once
// How often something repeats: the rule shared by scheduled events, the RDM and DALI test
// schedules and the rule editor, with the two computations on it (is a date an occurrence, and
// the n-th occurrence after or before a date). Rules are small values copied freely.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class InStream;
class OutStream;

namespace Scheduling {

enum DayFlag : quint8 {
    Monday = 0x01,
    Tuesday = 0x02,
    Wednesday = 0x04,
    Thursday = 0x08,
    Friday = 0x10,
    Saturday = 0x20,
    Sunday = 0x40,
};
using DayFlags = quint8;
inline constexpr DayFlags AllDays = 0x7F;

enum WeekFlag : quint8 {
    First = 0x01,
    Second = 0x02,
    Third = 0x04,
    Fourth = 0x08,
    Last = 0x10,
};
using WeekFlags = quint8;

// Bit 0 January to bit 11 December.
using MonthFlag = quint16;
using MonthFlags = quint16;

enum class RecurrenceType : quint8 {
    Once = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyByDay = 3,
    MonthlyByDate = 4,
    Yearly = 5,
    YearlyByDate = 6,
    YearlyByDay = 7,
};

QString recurrenceTypeName(RecurrenceType type);
QString weekFlagName(WeekFlags flag);
QString dayFlagName(DayFlags flag);
QString monthFlagName(MonthFlags flag, QLocale::FormatType format);

DayFlags dayFlagOf(const QDate& date);
WeekFlags weekFlagOf(const QDate& date);
MonthFlags monthFlagOf(const QDate& date);
// The day of the month of the chosen weekday in the chosen week; month is 0..11. 0 for none.
int nthWeekdayOfMonth(WeekFlags week, DayFlags day, int month, int year);
// The days of the month (ascending) that the weekdays of the chosen weeks fall on; month 0..11.
QList<int> daysOfMonth(DayFlags days, WeekFlags weeks, int month, int year);
// Days (1..7) from the lowest weekday of day1 forward to the lowest weekday of day2; 0 when
// either set is empty.
int daysBetween(DayFlags day1, DayFlags day2);
// Sunday 0, Monday 1 .. Saturday 6; 7 for no flag.
int weekdayNumber(DayFlags dayFlag);
DayFlags dayFlagOfWeekday(int number);
QList<int> weekdayNumbers(DayFlags days);

class RecurrenceRule {
public:
    // The archive type of the rule's block.
    static constexpr quint32 ArchiveTypeId = 652;
    // Files up to this version store a frequency only for daily rules, straight after the type.
    static constexpr quint16 LastOldFrequencyVersion = 684;

    RecurrenceRule() = default;

    static RecurrenceRule daily(quint16 frequency);
    static RecurrenceRule weekly(DayFlags days);
    static RecurrenceRule monthlyByDay(WeekFlags weeks, DayFlags days);
    static RecurrenceRule monthlyByDate(quint8 day);
    static RecurrenceRule yearly();
    static RecurrenceRule yearlyByDate(MonthFlags months, quint8 day, quint16 frequency);
    static RecurrenceRule yearlyByDay(MonthFlags months, DayFlags days, WeekFlags weeks,
                                      quint16 frequency);

    RecurrenceType type() const { return m_type; }
    quint16 frequency() const { return m_frequency; }
    bool isValid() const;

    // Anything above YearlyByDay is kept as it is (a damaged file); such a rule is never valid.
    void setType(RecurrenceType type);
    void setLegacyType(quint8 legacy);
    void setFrequency(quint16 frequency) { m_frequency = frequency; }
    void setDaily(quint16 frequency);
    void setWeeklyDays(DayFlags days);
    void setWeeklyDay(DayFlags flag, bool on);
    void setMonthlyOnWeekDays(DayFlags days, WeekFlags weeks);
    void setMonthlyOnWeeks(WeekFlags weeks);
    void setMonthlyOnWeekDay(DayFlags flag, bool on);
    void setMonthlyOnWeek(WeekFlags flag, bool on);
    void setDayOfMonth(quint8 day);
    void setYearlyOnDateOfMonths(MonthFlags months, quint8 day);
    void setYearlyOnWeekDaysOfMonths(MonthFlags months, DayFlags days, WeekFlags weeks);
    void setDayFlags(DayFlags days);

    DayFlags weeklyDays() const;
    DayFlags monthlyOnWeekDays() const;
    WeekFlags monthlyOnWeeks() const;
    quint16 monthlyOnWeekDaysAndWeeks() const;
    quint8 dayOfMonth() const;
    // Months in bits 0-15, day in bits 16-23.
    quint32 yearlyOnDateOfMonths() const;
    MonthFlags yearlyMonths() const;
    quint8 yearlyDay() const;
    // Months in bits 0-15, days 16-23, weeks 24-31.
    quint32 yearlyOnWeekDaysOfMonths() const;
    DayFlags yearlyDays() const;
    WeekFlags yearlyWeeks() const;
    DayFlags dayFlags() const;

    // The single fields of the yearly kinds (the pairs and triples above read them together).
    MonthFlags monthsOfYearlyOnDateOfMonths() const { return isOfType(RecurrenceType::YearlyByDate) ? yearlyMonths() : MonthFlags(0); }
    quint8 dayOfYearlyOnDateOfMonths() const { return yearlyDay(); }
    void setMonthsOfYearlyOnDateOfMonths(MonthFlags months) { setYearlyOnDateOfMonths(months, yearlyDay()); }
    void setDayOfYearlyOnDateOfMonths(quint8 day) { setYearlyOnDateOfMonths(monthsOfYearlyOnDateOfMonths(), day); }
    MonthFlags monthsOfYearlyOnWeekDaysOfMonths() const { return isOfType(RecurrenceType::YearlyByDay) ? yearlyMonths() : MonthFlags(0); }
    DayFlags weekDaysOfYearlyOnWeekDaysOfMonths() const { return yearlyDays(); }
    WeekFlags weeksOfYearlyOnWeekDaysOfMonths() const { return yearlyWeeks(); }
    void setMonthsOfYearlyOnWeekDaysOfMonths(MonthFlags months) { setYearlyOnWeekDaysOfMonths(months, yearlyDays(), yearlyWeeks()); }
    void setWeekDaysOfYearlyOnWeekDaysOfMonths(DayFlags days) { setYearlyOnWeekDaysOfMonths(monthsOfYearlyOnWeekDaysOfMonths(), days, yearlyWeeks()); }
    void setWeeksOfYearlyOnWeekDaysOfMonths(WeekFlags weeks) { setYearlyOnWeekDaysOfMonths(monthsOfYearlyOnWeekDaysOfMonths(), yearlyDays(), weeks); }

    // The rule's own fields inside its block (the owner frames them with 652): uint8 type,
    // uint16 frequency, then the data of the type. Old files: see LastOldFrequencyVersion.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool dependsOnStartDate() const;

    bool operator==(const RecurrenceRule& other) const;
    bool operator!=(const RecurrenceRule& other) const { return !(*this == other); }

private:
    bool isOfType(RecurrenceType type) const { return m_type == type; }

    RecurrenceType m_type = RecurrenceType::Once;
    quint16 m_frequency = 1;
    quint32 m_data = 0;
};

// The occurrences of a rule anchored at a start, in ascending order from a date on: the dates
// for which matches() holds, each rule period (week, month or year) computed at once from the
// rule's flag sets. Stepping through a year of a daily rule costs a few integer operations per
// date. The cursor is at its end when no further date exists within the years handled (1 to
// 9999) or the rule can never produce one; Once, invalid rules and a null start or date give an
// empty walk.
//
//     for (OccurrenceCursor c(rule, start, from); !c.atEnd() && c.date() < to; c.next())
//         use(c.date());
class OccurrenceCursor {
public:
    OccurrenceCursor(const RecurrenceRule& rule, const QDate& start, const QDate& from);

    bool atEnd() const { return m_index >= m_count; }
    QDate date() const { return atEnd() ? QDate() : QDate::fromJulianDay(m_days[m_index]); }
    void next();

private:
    enum class Kind { None, Day, Week, Month, Year, YearMonth };

    // Loads the active periods from `period` on until one holds a date on or after `fromJd`.
    void load(qint64 period, qint64 fromJd);
    // The first active period at or after `period`.
    qint64 activeFrom(qint64 period) const;
    void fill(qint64 period);

    RecurrenceRule m_rule;
    Kind m_kind = Kind::None;
    qint64 m_startJd = 0;
    qint64 m_anchor = 0;
    qint64 m_period = 0;
    // The dates (Julian days) of the current period, ascending.
    qint64 m_days[40] = {};
    int m_count = 0;
    int m_index = 0;
};

bool matches(const RecurrenceRule& rule, const QDate& date, const QDate& start);
QDate step(const RecurrenceRule& rule, const QDate& date, const QDate& start, int n);
inline QDate next(const RecurrenceRule& rule, const QDate& date, int n)
{
    return step(rule, date, date, n);
}

} // namespace Scheduling
