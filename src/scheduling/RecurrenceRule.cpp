#include "scheduling/RecurrenceRule.h"

#include <QtCore/QCoreApplication>

#include <bit>
#include <cstdlib>

namespace Scheduling {

namespace {

// Dates outside these years are not handled: stepping gives no date past them, which bounds
// every walk over a rule that can never produce a date.
constexpr int FirstYear = 1;
constexpr int LastYear = 9999;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 posMod(qint64 a, qint64 b)
{
    qint64 r = a % b;
    return r < 0 ? r + b : r;
}

int lowestBit(unsigned value)
{
    return value == 0 ? -1 : std::countr_zero(value);
}

int highestBit(unsigned value)
{
    return value == 0 ? -1 : 31 - std::countl_zero(value);
}

bool flagIn(unsigned flag, unsigned set)
{
    if (flag == 0)
        return set == 0;
    return (flag & set) == flag;
}

quint8 clampDay(quint8 day)
{
    return day >= 32 ? 0 : day;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("Scheduling", text);
}

qint64 monthIndex(const QDate& date)
{
    return qint64(date.year()) * 12 + date.month() - 1;
}

} // namespace

QString recurrenceTypeName(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::Once: return tr("Once");
    case RecurrenceType::Daily: return tr("Daily");
    case RecurrenceType::Weekly: return tr("Weekly");
    case RecurrenceType::MonthlyByDay: return tr("Monthly (by day)");
    case RecurrenceType::MonthlyByDate: return tr("Monthly (by date)");
    case RecurrenceType::Yearly: return tr("Yearly");
    case RecurrenceType::YearlyByDate: return tr("Yearly (by date)");
    case RecurrenceType::YearlyByDay: return tr("Yearly (by day)");
    }
    return {};
}

QString weekFlagName(WeekFlags flag)
{
    switch (flag) {
    case First: return tr("First");
    case Second: return tr("Second");
    case Third: return tr("Third");
    case Fourth: return tr("Fourth");
    case Last: return tr("Last");
    default: return {};
    }
}

QString dayFlagName(DayFlags flag)
{
    const int bit = highestBit(flag & AllDays);
    if (bit < 0)
        return {};
    return QLocale().dayName(bit + 1, QLocale::LongFormat);
}

QString monthFlagName(MonthFlags flag, QLocale::FormatType format)
{
    const int bit = highestBit(flag & 0x0FFF);
    if (bit < 0)
        return {};
    return QLocale().monthName(bit + 1, format);
}

DayFlags dayFlagOf(const QDate& date)
{
    return date.isValid() ? DayFlags(1u << (date.dayOfWeek() - 1)) : DayFlags(0);
}

WeekFlags weekFlagOf(const QDate& date)
{
    if (!date.isValid())
        return 0;
    WeekFlags flag = WeekFlags(1u << ((date.day() - 1) / 7));
    if (date.daysInMonth() - date.day() < 7)
        flag |= Last;
    return flag;
}

MonthFlags monthFlagOf(const QDate& date)
{
    return date.isValid() ? MonthFlags(1u << (date.month() - 1)) : MonthFlags(0);
}

int nthWeekdayOfMonth(WeekFlags week, DayFlags day, int month, int year)
{
    const int weekBit = lowestBit(week & 0x1F);
    const int dayBit = lowestBit(day & AllDays);
    if (weekBit < 0 || dayBit < 0 || month < 0 || month > 11)
        return 0;
    const QDate first(year, month + 1, 1);
    if (!first.isValid())
        return 0;
    int result = 1 + int(posMod(dayBit - (first.dayOfWeek() - 1) + 7, 7)) + 7 * weekBit;
    if (result > first.daysInMonth())
        result -= 7;
    return result;
}

QList<int> daysOfMonth(DayFlags days, WeekFlags weeks, int month, int year)
{
    QList<int> result;
    const bool fourthAndLast = (weeks & Fourth) && (weeks & Last);
    for (unsigned w = weeks & 0x1F; w != 0; w &= w - 1) {
        const WeekFlags week = WeekFlags(w & (~w + 1));
        for (unsigned d = days & AllDays; d != 0; d &= d - 1) {
            const int day = nthWeekdayOfMonth(week, DayFlags(d & (~d + 1)), month, year);
            if (day == 0)
                continue;
            if (week == Last && fourthAndLast && result.contains(day))
                continue;
            result.append(day);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

int daysBetween(DayFlags day1, DayFlags day2)
{
    const int a = lowestBit(day1 & AllDays);
    const int b = lowestBit(day2 & AllDays);
    if (a < 0 || b < 0)
        return 0;
    const int d = int(posMod(b - a, 7));
    return d == 0 ? 7 : d;
}

int weekdayNumber(DayFlags dayFlag)
{
    const int bit = lowestBit(dayFlag & AllDays);
    return bit < 0 ? 7 : (bit + 1) % 7;
}

DayFlags dayFlagOfWeekday(int number)
{
    if (number == 7)
        return AllDays;
    if (number < 0 || number > 7)
        return 0;
    return DayFlags(1u << ((number + 6) % 7));
}

QList<int> weekdayNumbers(DayFlags days)
{
    QList<int> result;
    for (unsigned d = days & AllDays; d != 0; d &= d - 1)
        result.append(weekdayNumber(DayFlags(d & (~d + 1))));
    return result;
}

// --- RecurrenceRule -------------------------------------------------------------------------

RecurrenceRule RecurrenceRule::daily(quint16 frequency)
{
    RecurrenceRule rule;
    rule.setDaily(frequency);
    return rule;
}

RecurrenceRule RecurrenceRule::weekly(DayFlags days)
{
    RecurrenceRule rule;
    rule.setWeeklyDays(days);
    return rule;
}

RecurrenceRule RecurrenceRule::monthlyByDay(WeekFlags weeks, DayFlags days)
{
    RecurrenceRule rule;
    rule.setMonthlyOnWeekDays(days, weeks);
    return rule;
}

RecurrenceRule RecurrenceRule::monthlyByDate(quint8 day)
{
    RecurrenceRule rule;
    rule.setDayOfMonth(day);
    return rule;
}

RecurrenceRule RecurrenceRule::yearly()
{
    RecurrenceRule rule;
    rule.setType(RecurrenceType::Yearly);
    return rule;
}

RecurrenceRule RecurrenceRule::yearlyByDate(MonthFlags months, quint8 day, quint16 frequency)
{
    RecurrenceRule rule;
    rule.setYearlyOnDateOfMonths(months, day);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule RecurrenceRule::yearlyByDay(MonthFlags months, DayFlags days, WeekFlags weeks,
                                           quint16 frequency)
{
    RecurrenceRule rule;
    rule.setYearlyOnWeekDaysOfMonths(months, days, weeks);
    rule.setFrequency(frequency);
    return rule;
}

bool RecurrenceRule::isValid() const
{
    if (m_frequency == 0)
        return false;
    switch (m_type) {
    case RecurrenceType::Once:
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        return true;
    case RecurrenceType::Weekly:
        return (weeklyDays() & AllDays) != 0;
    case RecurrenceType::MonthlyByDay:
        return (monthlyOnWeekDays() & AllDays) != 0 && (monthlyOnWeeks() & 0x1F) != 0;
    case RecurrenceType::MonthlyByDate:
        return dayOfMonth() >= 1 && dayOfMonth() <= 31;
    case RecurrenceType::YearlyByDate:
        return (yearlyMonths() & 0x0FFF) != 0 && yearlyDay() != 0 && yearlyDay() <= 31;
    case RecurrenceType::YearlyByDay:
        return (yearlyMonths() & 0x0FFF) != 0 && (yearlyDays() & AllDays) != 0
            && (yearlyWeeks() & 0x1F) != 0;
    }
    return false;
}

void RecurrenceRule::setType(RecurrenceType type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_data = 0;
    m_frequency = 1;
}

void RecurrenceRule::setLegacyType(quint8 legacy)
{
    switch (legacy) {
    case 0: setType(RecurrenceType::Daily); break;
    case 1: setType(RecurrenceType::Weekly); break;
    case 2: setType(RecurrenceType::MonthlyByDay); break;
    case 3: setType(RecurrenceType::MonthlyByDate); break;
    case 4: setType(RecurrenceType::Yearly); break;
    default: setType(RecurrenceType::Once); break;
    }
}

void RecurrenceRule::setDaily(quint16 frequency)
{
    setType(RecurrenceType::Daily);
    m_frequency = frequency;
}

void RecurrenceRule::setWeeklyDays(DayFlags days)
{
    if (m_type != RecurrenceType::Weekly) {
        const quint16 frequency = m_frequency;
        setType(RecurrenceType::Weekly);
        m_frequency = frequency;
    }
    m_data = days;
}

void RecurrenceRule::setWeeklyDay(DayFlags flag, bool on)
{
    setType(RecurrenceType::Weekly);
    m_data = on ? (m_data | flag) : (m_data & ~quint32(flag));
}

void RecurrenceRule::setMonthlyOnWeekDays(DayFlags days, WeekFlags weeks)
{
    if (m_type != RecurrenceType::MonthlyByDay) {
        const quint16 frequency = m_frequency;
        setType(RecurrenceType::MonthlyByDay);
        m_frequency = frequency;
    }
    m_data = quint32(days) | (quint32(weeks) << 8);
}

void RecurrenceRule::setMonthlyOnWeeks(WeekFlags weeks)
{
    setMonthlyOnWeekDays(monthlyOnWeekDays(), weeks);
}

void RecurrenceRule::setMonthlyOnWeekDay(DayFlags flag, bool on)
{
    setType(RecurrenceType::MonthlyByDay);
    m_data = on ? (m_data | flag) : (m_data & ~quint32(flag));
}

void RecurrenceRule::setMonthlyOnWeek(WeekFlags flag, bool on)
{
    setType(RecurrenceType::MonthlyByDay);
    const quint32 bit = quint32(flag) << 8;
    m_data = on ? (m_data | bit) : (m_data & ~bit);
}

void RecurrenceRule::setDayOfMonth(quint8 day)
{
    if (m_type != RecurrenceType::MonthlyByDate) {
        const quint16 frequency = m_frequency;
        setType(RecurrenceType::MonthlyByDate);
        m_frequency = frequency;
    }
    m_data = clampDay(day);
}

void RecurrenceRule::setYearlyOnDateOfMonths(MonthFlags months, quint8 day)
{
    setType(RecurrenceType::YearlyByDate);
    m_data = quint32(months) | (quint32(clampDay(day)) << 16);
}

void RecurrenceRule::setYearlyOnWeekDaysOfMonths(MonthFlags months, DayFlags days, WeekFlags weeks)
{
    setType(RecurrenceType::YearlyByDay);
    m_data = quint32(months) | (quint32(days) << 16) | (quint32(weeks) << 24);
}

void RecurrenceRule::setDayFlags(DayFlags days)
{
    if (m_type == RecurrenceType::Weekly)
        m_data = days;
    else if (m_type == RecurrenceType::MonthlyByDay)
        m_data = (m_data & 0xFF00) | days;
}

DayFlags RecurrenceRule::weeklyDays() const
{
    return isOfType(RecurrenceType::Weekly) ? DayFlags(m_data & 0xFF) : DayFlags(0);
}

DayFlags RecurrenceRule::monthlyOnWeekDays() const
{
    return isOfType(RecurrenceType::MonthlyByDay) ? DayFlags(m_data & 0xFF) : DayFlags(0);
}

WeekFlags RecurrenceRule::monthlyOnWeeks() const
{
    return isOfType(RecurrenceType::MonthlyByDay) ? WeekFlags((m_data >> 8) & 0xFF) : WeekFlags(0);
}

quint16 RecurrenceRule::monthlyOnWeekDaysAndWeeks() const
{
    return isOfType(RecurrenceType::MonthlyByDay) ? quint16(m_data & 0xFFFF) : quint16(0);
}

quint8 RecurrenceRule::dayOfMonth() const
{
    return isOfType(RecurrenceType::MonthlyByDate) ? quint8(m_data & 0xFF) : quint8(0);
}

quint32 RecurrenceRule::yearlyOnDateOfMonths() const
{
    return isOfType(RecurrenceType::YearlyByDate) ? (m_data & 0xFFFFFF) : 0;
}

MonthFlags RecurrenceRule::yearlyMonths() const
{
    if (isOfType(RecurrenceType::YearlyByDate) || isOfType(RecurrenceType::YearlyByDay))
        return MonthFlags(m_data & 0xFFFF);
    return 0;
}

quint8 RecurrenceRule::yearlyDay() const
{
    return isOfType(RecurrenceType::YearlyByDate) ? quint8((m_data >> 16) & 0xFF) : quint8(0);
}

quint32 RecurrenceRule::yearlyOnWeekDaysOfMonths() const
{
    return isOfType(RecurrenceType::YearlyByDay) ? m_data : 0;
}

DayFlags RecurrenceRule::yearlyDays() const
{
    return isOfType(RecurrenceType::YearlyByDay) ? DayFlags((m_data >> 16) & 0xFF) : DayFlags(0);
}

WeekFlags RecurrenceRule::yearlyWeeks() const
{
    return isOfType(RecurrenceType::YearlyByDay) ? WeekFlags((m_data >> 24) & 0xFF) : WeekFlags(0);
}

DayFlags RecurrenceRule::dayFlags() const
{
    if (m_type == RecurrenceType::Weekly || m_type == RecurrenceType::MonthlyByDay)
        return DayFlags(m_data & 0xFF);
    return 0;
}

bool RecurrenceRule::dependsOnStartDate() const
{
    switch (m_type) {
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
    case RecurrenceType::YearlyByDate:
    case RecurrenceType::YearlyByDay:
        return true;
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay:
    case RecurrenceType::MonthlyByDate:
        return m_frequency > 1;
    default:
        return false;
    }
}

bool RecurrenceRule::operator==(const RecurrenceRule& other) const
{
    if (m_type != other.m_type || m_frequency != other.m_frequency)
        return false;
    switch (m_type) {
    case RecurrenceType::Once:
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        return true;
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDate:
        return (m_data & 0xFF) == (other.m_data & 0xFF);
    case RecurrenceType::MonthlyByDay:
        return (m_data & 0xFFFF) == (other.m_data & 0xFFFF);
    case RecurrenceType::YearlyByDate:
        return (m_data & 0xFFFFFF) == (other.m_data & 0xFFFFFF);
    case RecurrenceType::YearlyByDay:
        return m_data == other.m_data;
    }
    return m_data == other.m_data;
}

// --- Occurrences ----------------------------------------------------------------------------

namespace {

qint64 monthsBetween(const QDate& from, const QDate& to)
{
    return monthIndex(to) - monthIndex(from);
}

// The years from `yearOfStart` to `year` are a multiple of the frequency. The yearly kinds
// honour the frequency in every place (the rule editor offers it for each of them).
bool yearActive(const RecurrenceRule& rule, int year, int yearOfStart)
{
    return posMod(qint64(year) - yearOfStart, rule.frequency()) == 0;
}

} // namespace

bool matches(const RecurrenceRule& rule, const QDate& date, const QDate& start)
{
    if (!rule.isValid() || rule.type() == RecurrenceType::Once || !start.isValid()
        || !date.isValid())
        return false;
    const quint16 frequency = rule.frequency();
    switch (rule.type()) {
    case RecurrenceType::Daily:
        return posMod(start.daysTo(date), frequency) == 0;
    case RecurrenceType::Weekly: {
        if (!flagIn(dayFlagOf(date), rule.weeklyDays()))
            return false;
        if (frequency == 1)
            return true;
        const qint64 week = floorDiv(start.daysTo(date), 7);
        return posMod(week, frequency) == 0;
    }
    case RecurrenceType::MonthlyByDay:
        return flagIn(dayFlagOf(date), rule.monthlyOnWeekDays())
            && (weekFlagOf(date) & rule.monthlyOnWeeks()) != 0
            && posMod(monthsBetween(start, date), frequency) == 0;
    case RecurrenceType::MonthlyByDate:
        if (date.day() != rule.dayOfMonth())
            return false;
        return frequency == 1 || posMod(monthsBetween(start, date), frequency) == 0;
    case RecurrenceType::Yearly:
        return date.day() == start.day() && date.month() == start.month()
            && yearActive(rule, date.year(), start.year());
    case RecurrenceType::YearlyByDate:
        return flagIn(monthFlagOf(date), rule.yearlyMonths()) && date.day() == rule.yearlyDay()
            && yearActive(rule, date.year(), start.year());
    case RecurrenceType::YearlyByDay:
        return flagIn(monthFlagOf(date), rule.yearlyMonths())
            && flagIn(dayFlagOf(date), rule.yearlyDays())
            && (weekFlagOf(date) & rule.yearlyWeeks()) != 0
            && yearActive(rule, date.year(), start.year());
    default:
        return false;
    }
}

namespace {

// Walks the occurrences of a rule period by period: weeks counted from the start for weekly
// rules, calendar months for the monthly kinds, calendar years for the yearly kinds. Only the
// periods that are a multiple of the frequency away from the start's period are visited, and
// each period's occurrences come from the flag sets directly, never by testing day after day.
class PeriodWalker {
public:
    PeriodWalker(const RecurrenceRule& rule, const QDate& start)
        : m_rule(rule)
        , m_start(start)
    {
        switch (rule.type()) {
        case RecurrenceType::Weekly:
            m_kind = Kind::Week;
            m_anchor = 0;
            break;
        case RecurrenceType::MonthlyByDay:
        case RecurrenceType::MonthlyByDate:
            m_kind = Kind::Month;
            m_anchor = monthIndex(start);
            break;
        default:
            m_kind = Kind::Year;
            m_anchor = start.isValid() ? start.year() : 0;
            break;
        }
        // A rule whose periods hold no date gives up after a whole calendar cycle of periods.
        m_emptyLimit = m_kind == Kind::Year ? 401 : (m_kind == Kind::Month ? 4801 : 2);
    }

    QDate step(const QDate& date, int n) const
    {
        const qint64 frequency = m_rule.frequency();
        const qint64 period = periodOf(date);
        qint64 remaining = std::abs(qint64(n));
        int empty = 0;
        if (n > 0) {
            for (qint64 p = period + posMod(m_anchor - period, frequency); inRange(p);
                 p += frequency) {
                const QList<QDate> dates = datesOf(p);
                if (dates.isEmpty()) {
                    if (++empty > m_emptyLimit)
                        return {};
                    continue;
                }
                empty = 0;
                if (dates.first() > date && remaining > dates.size()) {
                    remaining -= dates.size();
                    continue;
                }
                for (const QDate& d : dates) {
                    if (d > date && --remaining == 0)
                        return d;
                }
            }
        } else {
            for (qint64 p = period - posMod(period - m_anchor, frequency); inRange(p);
                 p -= frequency) {
                const QList<QDate> dates = datesOf(p);
                if (dates.isEmpty()) {
                    if (++empty > m_emptyLimit)
                        return {};
                    continue;
                }
                empty = 0;
                if (dates.last() < date && remaining > dates.size()) {
                    remaining -= dates.size();
                    continue;
                }
                for (auto it = dates.crbegin(); it != dates.crend(); ++it) {
                    if (*it < date && --remaining == 0)
                        return *it;
                }
            }
        }
        return {};
    }

private:
    enum class Kind { Week, Month, Year };

    qint64 periodOf(const QDate& date) const
    {
        switch (m_kind) {
        case Kind::Week: return floorDiv(m_start.daysTo(date), 7);
        case Kind::Month: return monthIndex(date);
        case Kind::Year: return date.year();
        }
        return 0;
    }

    bool inRange(qint64 period) const
    {
        qint64 year = 0;
        switch (m_kind) {
        case Kind::Week: year = m_start.addDays(period * 7).year(); break;
        case Kind::Month: year = floorDiv(period, 12); break;
        case Kind::Year: year = period; break;
        }
        return year >= FirstYear && year <= LastYear;
    }

    void appendMonth(QList<QDate>& out, int year, int month) const
    {
        const QDate first(year, month, 1);
        switch (m_rule.type()) {
        case RecurrenceType::MonthlyByDay:
            for (int day : daysOfMonth(m_rule.monthlyOnWeekDays(), m_rule.monthlyOnWeeks(),
                                       month - 1, year))
                out.append(QDate(year, month, day));
            break;
        case RecurrenceType::MonthlyByDate:
            if (m_rule.dayOfMonth() <= first.daysInMonth())
                out.append(QDate(year, month, m_rule.dayOfMonth()));
            break;
        case RecurrenceType::YearlyByDate:
            if (m_rule.yearlyDay() <= first.daysInMonth())
                out.append(QDate(year, month, m_rule.yearlyDay()));
            break;
        case RecurrenceType::YearlyByDay:
            for (int day : daysOfMonth(m_rule.yearlyDays(), m_rule.yearlyWeeks(), month - 1, year))
                out.append(QDate(year, month, day));
            break;
        default:
            break;
        }
    }

    QList<QDate> datesOf(qint64 period) const
    {
        QList<QDate> out;
        switch (m_kind) {
        case Kind::Week: {
            const QDate weekStart = m_start.addDays(period * 7);
            for (int i = 0; i < 7; ++i) {
                const QDate d = weekStart.addDays(i);
                if (dayFlagOf(d) & m_rule.weeklyDays())
                    out.append(d);
            }
            break;
        }
        case Kind::Month:
            appendMonth(out, int(floorDiv(period, 12)), int(posMod(period, 12)) + 1);
            break;
        case Kind::Year:
            if (m_rule.type() == RecurrenceType::Yearly) {
                const QDate d(int(period), m_start.month(), m_start.day());
                if (d.isValid())
                    out.append(d);
            } else {
                for (unsigned m = m_rule.yearlyMonths() & 0x0FFF; m != 0; m &= m - 1)
                    appendMonth(out, int(period), std::countr_zero(m) + 1);
            }
            break;
        }
        return out;
    }

    const RecurrenceRule& m_rule;
    QDate m_start;
    Kind m_kind = Kind::Year;
    qint64 m_anchor = 0;
    int m_emptyLimit = 0;
};

} // namespace

QDate step(const RecurrenceRule& rule, const QDate& date, const QDate& start, int n)
{
    if (!date.isValid() || !rule.isValid())
        return {};
    if (n == 0) {
        if (rule.type() == RecurrenceType::Once)
            return date;
        return matches(rule, date, start) ? date : QDate();
    }
    const RecurrenceType type = rule.type();
    if (type == RecurrenceType::Once)
        return date;
    if (type == RecurrenceType::Daily) {
        const qint64 frequency = rule.frequency();
        QDate result;
        if (!start.isValid()) {
            result = date.addDays(qint64(n) * frequency);
        } else {
            const qint64 r = posMod(start.daysTo(date), frequency);
            if (n > 0)
                result = date.addDays((frequency - r) + (qint64(n) - 1) * frequency);
            else
                result = date.addDays(-(r == 0 ? frequency : r) + (qint64(n) + 1) * frequency);
        }
        if (!result.isValid() || result.year() < FirstYear || result.year() > LastYear)
            return {};
        return result;
    }
    if (type == RecurrenceType::YearlyByDate || type == RecurrenceType::YearlyByDay) {
        if (n != 1)
            return {};
        if (!start.isValid() && rule.frequency() != 1)
            return {};
    } else if (!start.isValid()) {
        return {};
    }
    return PeriodWalker(rule, start).step(date, n);
}


// --- Occurrence cursor ----------------------------------------------------------------------

namespace {

const qint64 FirstJulianDay = QDate(FirstYear, 1, 1).toJulianDay();
const qint64 LastJulianDay = QDate(LastYear, 12, 31).toJulianDay();

// Consecutive active periods without a date after which a rule is taken to produce none (a
// whole calendar cycle of them).
constexpr int EmptyMonthLimit = 4801;
constexpr int EmptyYearLimit = 401;

// The days of a month on which the chosen weekdays of the chosen weeks fall, ascending and
// without repeats (the fourth and the last of a weekday coincide in a month with four of it).
int weekdaysOfMonth(qint64* out, DayFlags days, WeekFlags weeks, int firstWeekday, int daysInMonth)
{
    int count = 0;
    for (unsigned w = weeks & 0x1Fu; w != 0; w &= w - 1) {
        const int week = std::countr_zero(w);
        for (unsigned d = days & AllDays; d != 0; d &= d - 1) {
            int day = 1 + int(posMod(std::countr_zero(d) - firstWeekday, 7)) + 7 * week;
            if (day > daysInMonth)
                day -= 7;
            int i = count++;
            while (i > 0 && out[i - 1] > day) {
                out[i] = out[i - 1];
                --i;
            }
            out[i] = day;
        }
    }
    int unique = 0;
    for (int i = 0; i < count; ++i)
        if (unique == 0 || out[unique - 1] != out[i])
            out[unique++] = out[i];
    return unique;
}

} // namespace

OccurrenceCursor::OccurrenceCursor(const RecurrenceRule& rule, const QDate& start, const QDate& from)
    : m_rule(rule)
{
    if (!rule.isValid() || !start.isValid() || !from.isValid())
        return;
    m_startJd = start.toJulianDay();
    const qint64 fromJd = from.toJulianDay();
    const qint64 frequency = rule.frequency();
    qint64 period = 0;
    switch (rule.type()) {
    case RecurrenceType::Daily:
        m_kind = Kind::Day;
        period = -floorDiv(m_startJd - fromJd, frequency);
        break;
    case RecurrenceType::Weekly:
        m_kind = Kind::Week;
        period = floorDiv(fromJd - m_startJd, 7);
        break;
    case RecurrenceType::MonthlyByDay:
    case RecurrenceType::MonthlyByDate:
        m_kind = Kind::Month;
        m_anchor = monthIndex(start);
        period = monthIndex(from);
        break;
    case RecurrenceType::Yearly:
        m_kind = Kind::Year;
        m_anchor = start.year();
        period = from.year();
        break;
    case RecurrenceType::YearlyByDate:
    case RecurrenceType::YearlyByDay:
        m_kind = Kind::YearMonth;
        m_anchor = start.year();
        period = monthIndex(from);
        break;
    default:
        return;
    }
    load(period, fromJd);
}

qint64 OccurrenceCursor::activeFrom(qint64 period) const
{
    const qint64 frequency = m_rule.frequency();
    switch (m_kind) {
    case Kind::Day:
        return period;
    case Kind::Week:
        return period + posMod(-period, frequency);
    case Kind::Month:
    case Kind::Year:
        return period + posMod(m_anchor - period, frequency);
    case Kind::YearMonth: {
        const unsigned months = m_rule.yearlyMonths() & 0x0FFFu;
        qint64 p = period;
        for (;;) {
            const qint64 year = floorDiv(p, 12);
            const qint64 skip = posMod(m_anchor - year, frequency);
            if (skip != 0) {
                p = (year + skip) * 12;
                continue;
            }
            const unsigned ahead = months & ~((1u << posMod(p, 12)) - 1u);
            if (ahead != 0)
                return year * 12 + std::countr_zero(ahead);
            p = (year + 1) * 12;
        }
    }
    case Kind::None:
        break;
    }
    return period;
}

void OccurrenceCursor::fill(qint64 period)
{
    m_count = 0;
    switch (m_kind) {
    case Kind::Day:
        m_days[m_count++] = m_startJd + period * m_rule.frequency();
        break;
    case Kind::Week: {
        const qint64 first = m_startJd + period * 7;
        const DayFlags days = m_rule.weeklyDays();
        for (int i = 0; i < 7; ++i) {
            const qint64 jd = first + i;
            if ((days >> posMod(jd, 7)) & 1u)
                m_days[m_count++] = jd;
        }
        break;
    }
    case Kind::Year: {
        const QDate start = QDate::fromJulianDay(m_startJd);
        const QDate d(int(period), start.month(), start.day());
        if (d.isValid())
            m_days[m_count++] = d.toJulianDay();
        break;
    }
    case Kind::Month:
    case Kind::YearMonth: {
        const QDate first(int(floorDiv(period, 12)), int(posMod(period, 12)) + 1, 1);
        const qint64 firstJd = first.toJulianDay();
        const int length = first.daysInMonth();
        int day = 0;
        switch (m_rule.type()) {
        case RecurrenceType::MonthlyByDate: day = m_rule.dayOfMonth(); break;
        case RecurrenceType::YearlyByDate: day = m_rule.yearlyDay(); break;
        case RecurrenceType::MonthlyByDay:
            m_count = weekdaysOfMonth(m_days, m_rule.monthlyOnWeekDays(), m_rule.monthlyOnWeeks(),
                                      first.dayOfWeek() - 1, length);
            break;
        case RecurrenceType::YearlyByDay:
            m_count = weekdaysOfMonth(m_days, m_rule.yearlyDays(), m_rule.yearlyWeeks(),
                                      first.dayOfWeek() - 1, length);
            break;
        default:
            break;
        }
        if (day >= 1 && day <= length)
            m_days[m_count++] = day;
        for (int i = 0; i < m_count; ++i)
            m_days[i] += firstJd - 1;
        break;
    }
    case Kind::None:
        break;
    }
}

void OccurrenceCursor::load(qint64 period, qint64 fromJd)
{
    const int emptyLimit = m_kind == Kind::Year ? EmptyYearLimit : EmptyMonthLimit;
    int empty = 0;
    qint64 p = activeFrom(period);
    for (;;) {
        qint64 year = 0;
        switch (m_kind) {
        case Kind::Day: {
            const qint64 jd = m_startJd + p * m_rule.frequency();
            year = jd < FirstJulianDay ? FirstYear - 1 : (jd > LastJulianDay ? LastYear + 1 : FirstYear);
            break;
        }
        case Kind::Week: {
            const qint64 jd = m_startJd + p * 7;
            year = jd + 6 < FirstJulianDay ? FirstYear - 1 : (jd > LastJulianDay ? LastYear + 1 : FirstYear);
            break;
        }
        case Kind::Year: year = p; break;
        case Kind::Month:
        case Kind::YearMonth: year = floorDiv(p, 12); break;
        case Kind::None: year = 0; break;
        }
        if (year < FirstYear || year > LastYear)
            break;
        fill(p);
        m_index = 0;
        while (m_index < m_count && m_days[m_index] < fromJd)
            ++m_index;
        while (m_count > m_index && (m_days[m_count - 1] < FirstJulianDay || m_days[m_count - 1] > LastJulianDay))
            --m_count;
        if (m_index < m_count) {
            m_period = p;
            return;
        }
        if (m_count == 0 && ++empty > emptyLimit)
            break;
        if (m_count > 0)
            empty = 0;
        p = m_kind == Kind::YearMonth ? activeFrom(p + 1)
                                      : p + (m_kind == Kind::Day ? 1 : qint64(m_rule.frequency()));
    }
    m_count = 0;
    m_index = 0;
}

void OccurrenceCursor::next()
{
    if (atEnd())
        return;
    if (++m_index < m_count)
        return;
    const qint64 after = m_days[m_count - 1] + 1;
    const qint64 p = m_kind == Kind::YearMonth ? m_period + 1
                                               : m_period + (m_kind == Kind::Day ? 1 : qint64(m_rule.frequency()));
    load(p, after);
}

} // namespace Scheduling
