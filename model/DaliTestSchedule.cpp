#include "model/DaliTestSchedule.h"

#include "model/StreamSupport.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <QtCore/QDateTime>

#include <functional>
#include <optional>

MODEL_REGISTER_RECORD(DaliTestSchedule)
MODEL_REGISTER_RECORD(DaliTestSettings)

namespace greg = boost::gregorian;

DaliTestSchedule::Data DaliTestSchedule::daysData(quint16 intervalDays)
{
    Data d;
    d.intervalDays = intervalDays;
    return d;
}

DaliTestSchedule::Data DaliTestSchedule::weeklyData(quint8 weekdaySet, quint8 interval)
{
    Data d;
    d.interval = interval;
    d.weekdays = weekdaySet & 0x7F;
    return d;
}

DaliTestSchedule::Data DaliTestSchedule::monthlyNthWeekdayData(quint8 nth, quint8 weekday)
{
    Data d;
    d.mode = 0;
    d.nth = nth;
    d.weekday = weekday;
    return d;
}

DaliTestSchedule::Data DaliTestSchedule::monthlyDaysData(quint32 monthDays)
{
    Data d;
    d.mode = 1;
    d.monthDays = monthDays;
    return d;
}

DaliTestSchedule::Data DaliTestSchedule::yearlyDayData(quint8 day, quint16 months)
{
    Data d;
    d.months = months & 0xFFF;
    d.mode = 0;
    d.dayOfMonth = day;
    return d;
}

DaliTestSchedule::Data DaliTestSchedule::yearlyNthWeekdayData(quint8 nth, quint8 weekday, quint16 months)
{
    Data d;
    d.months = months & 0xFFF;
    d.mode = 1;
    d.nth = nth;
    d.weekday = weekday;
    return d;
}

void DaliTestSchedule::write(OutStream& out) const
{
    out << hour << minute << recurrence;
    switch (recurrence) {
    case Days:
        out << data.intervalDays;
        break;
    case Weekly:
        out << data.interval << data.weekdays;
        break;
    case Monthly:
        out << data.interval << data.mode;
        if (data.mode == 1)
            out << data.monthDays;
        else if (data.mode == 0)
            out << data.nth << data.weekday;
        break;
    case Yearly:
        out << data.interval << data.months << data.mode;
        if (data.mode == 1)
            out << data.nth << data.weekday;
        else if (data.mode == 0)
            out << data.dayOfMonth;
        break;
    default:
        break;
    }
}

void DaliTestSchedule::read(InStream& in)
{
    in >> hour >> minute >> recurrence;
    data = Data();
    switch (recurrence) {
    case Days:
        in >> data.intervalDays;
        break;
    case Weekly:
        in >> data.interval >> data.weekdays;
        break;
    case Monthly:
        in >> data.interval >> data.mode;
        if (data.mode == 1)
            in >> data.monthDays;
        else if (data.mode == 0)
            in >> data.nth >> data.weekday;
        break;
    case Yearly:
        in >> data.interval >> data.months >> data.mode;
        if (data.mode == 1)
            in >> data.nth >> data.weekday;
        else if (data.mode == 0)
            in >> data.dayOfMonth;
        break;
    default:
        break;
    }
}

bool operator==(const DaliTestSchedule& a, const DaliTestSchedule& b)
{
    if (a.hour != b.hour || a.minute != b.minute || a.recurrence != b.recurrence)
        return false;
    const DaliTestSchedule::Data& x = a.data;
    const DaliTestSchedule::Data& y = b.data;
    switch (a.recurrence) {
    case DaliTestSchedule::Days:
        return x.intervalDays == y.intervalDays;
    case DaliTestSchedule::Weekly:
        return x.interval == y.interval && x.weekdays == y.weekdays;
    case DaliTestSchedule::Monthly:
        if (x.interval != y.interval || x.mode != y.mode)
            return false;
        if (x.mode == 1)
            return x.monthDays == y.monthDays;
        return x.mode != 0 || (x.nth == y.nth && x.weekday == y.weekday);
    case DaliTestSchedule::Yearly:
        if (x.interval != y.interval || x.months != y.months || x.mode != y.mode)
            return false;
        if (x.mode == 1)
            return x.nth == y.nth && x.weekday == y.weekday;
        return x.mode != 0 || x.dayOfMonth == y.dayOfMonth;
    default:
        return true;
    }
}

void DaliTestSettings::write(OutStream& out) const
{
    out << testsEnabled << alternateBallasts;
    Model::writeRecord(out, functionTest);
    Model::writeRecord(out, durationTest);
}

void DaliTestSettings::read(InStream& in)
{
    in >> testsEnabled >> alternateBallasts;
    Model::readRecord(in, functionTest);
    Model::readRecord(in, durationTest);
}

// ---- The next test date ----

namespace {

// The last date the seven-byte date-time value can hold.
const greg::date LastDate(2255, 12, 31);

// Monday = 0 ... Sunday = 6.
int mondayIndex(const greg::date& d)
{
    return (d.day_of_week().as_number() + 6) % 7;
}

// True when the day matches an nth-weekday rule (weekday 1-7, or 0 for the nth or last day).
bool isNthWeekday(const greg::date& d, quint8 nth, quint8 weekday)
{
    const int day = d.day();
    const int length = d.end_of_month().day();
    if (weekday == 0)
        return nth == DaliTestSchedule::LastWeek ? day == length : day == nth;
    if (mondayIndex(d) != weekday - 1)
        return false;
    if (nth == DaliTestSchedule::LastWeek)
        return day + 7 > length;
    return (day - 1) / 7 == nth - 1;
}

bool validNthRule(quint8 nth, quint8 weekday)
{
    return nth >= 1 && nth <= DaliTestSchedule::LastWeek && weekday <= 7;
}

// Non-negative remainder.
long long modulo(long long a, long long b)
{
    const long long r = a % b;
    return r < 0 ? r + b : r;
}

// The first day from `from` to `to` (both included) for which `matches` holds.
template <class Matches>
std::optional<greg::date> firstMatch(greg::date from, greg::date to, Matches matches)
{
    if (to > LastDate)
        to = LastDate;
    for (greg::date d = from; d <= to; d += greg::days(1))
        if (matches(d))
            return d;
    return std::nullopt;
}

std::optional<greg::date> nextDate(const DaliTestSchedule& s, const greg::date& today, int nowMinutes,
                                   const greg::date& anchor)
{
    const DaliTestSchedule::Data& data = s.data;
    const int testMinutes = s.hour * 60 + s.minute;
    // From the first kind on, the test of today counts only when its time is still to come.
    const bool laterToday = testMinutes > nowMinutes;
    const greg::date first = laterToday ? today : today + greg::days(1);

    switch (s.recurrence) {
    case DaliTestSchedule::Days: {
        if (data.intervalDays == 0)
            return std::nullopt;
        const long long interval = data.intervalDays;
        if (today < anchor)
            return anchor + greg::days(interval);
        const long long d = (today - anchor).days();
        long long f = modulo(-d, interval);
        if (f == 0 && testMinutes < nowMinutes)
            f = interval;
        return today + greg::days(f);
    }
    case DaliTestSchedule::Weekly: {
        const quint8 set = data.weekdays & 0x7F;
        if (data.interval == 0 || set == 0)
            return std::nullopt;
        const greg::date anchorMonday = anchor - greg::days(mondayIndex(anchor));
        const greg::date monday = today - greg::days(mondayIndex(today));
        // Two periods of the interval always hold an active week.
        for (int week = 0; week <= 2 * data.interval; ++week) {
            const greg::date start = monday + greg::weeks(week);
            if (modulo((start - anchorMonday).days() / 7, data.interval) != 0)
                continue;
            const auto found = firstMatch(std::max(start, first), start + greg::days(6), [&](const greg::date& d) {
                return (set >> mondayIndex(d)) & 1;
            });
            if (found)
                return found;
        }
        return std::nullopt;
    }
    case DaliTestSchedule::Monthly: {
        if (data.interval == 0)
            return std::nullopt;
        std::function<bool(const greg::date&)> matches;
        if (data.mode == 1) {
            const quint32 days = data.monthDays & 0x7FFFFFFF;
            if (days == 0)
                return std::nullopt;
            matches = [days](const greg::date& d) { return ((days >> (d.day() - 1)) & 1) != 0; };
        } else if (data.mode == 0) {
            if (!validNthRule(data.nth, data.weekday))
                return std::nullopt;
            matches = [&](const greg::date& d) { return isNthWeekday(d, data.nth, data.weekday); };
        } else {
            return std::nullopt;
        }
        const long long anchorMonth = anchor.year() * 12LL + anchor.month() - 1;
        greg::date monthStart(today.year(), today.month(), 1);
        while (monthStart <= LastDate) {
            const long long distance = monthStart.year() * 12LL + monthStart.month() - 1 - anchorMonth;
            if (modulo(distance, data.interval) == 0) {
                const auto found = firstMatch(std::max(monthStart, first), monthStart.end_of_month(), matches);
                if (found)
                    return found;
            }
            monthStart += greg::months(1);
        }
        return std::nullopt;
    }
    case DaliTestSchedule::Yearly: {
        const quint16 months = data.months & 0xFFF;
        if (data.interval == 0 || months == 0)
            return std::nullopt;
        std::function<bool(const greg::date&)> matches;
        if (data.mode == 1) {
            if (!validNthRule(data.nth, data.weekday))
                return std::nullopt;
            matches = [&](const greg::date& d) { return isNthWeekday(d, data.nth, data.weekday); };
        } else if (data.mode == 0) {
            if (data.dayOfMonth < 1 || data.dayOfMonth > 31)
                return std::nullopt;
            matches = [&](const greg::date& d) { return d.day() == data.dayOfMonth; };
        } else {
            return std::nullopt;
        }
        for (int year = today.year(); year <= LastDate.year(); ++year) {
            if (modulo(year - int(anchor.year()), data.interval) != 0)
                continue;
            for (int month = 1; month <= 12; ++month) {
                if (((months >> (month - 1)) & 1) == 0)
                    continue;
                const greg::date monthStart(year, month, 1);
                const auto found = firstMatch(std::max(monthStart, first), monthStart.end_of_month(), matches);
                if (found)
                    return found;
            }
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<greg::date> toGregorian(const QDate& date)
{
    if (!date.isValid() || date.year() < 1400 || date.year() > 9999)
        return std::nullopt;
    return greg::date(date.year(), date.month(), date.day());
}

} // namespace

QDate nextTestDate(const DaliTestSchedule& schedule, const QDateTime& now, const QDate& anchor)
{
    if (!now.isValid())
        return {};
    const auto today = toGregorian(now.date());
    const auto from = toGregorian(anchor);
    if (!today || !from || *today > LastDate)
        return {};
    const QTime time = now.time();
    const auto found = nextDate(schedule, *today, time.hour() * 60 + time.minute(), *from);
    if (!found || *found > LastDate)
        return {};
    return QDate(found->year(), found->month(), found->day());
}

bool nextTestDate(const DaliTestSchedule& schedule, const SystemDateTime& now, const SystemDateTime& anchor,
                  SystemDateTime& result)
{
    if (!now.hasDate() || !anchor.hasDate() || now.hour > 23 || now.minute > 59)
        return false;
    const QDate today(2000 + now.year, now.month + 1, now.day + 1);
    const QDate from(2000 + anchor.year, anchor.month + 1, anchor.day + 1);
    const QDate next = nextTestDate(schedule, QDateTime(today, QTime(now.hour, now.minute)), from);
    if (!next.isValid())
        return false;
    result.day = quint8(next.day() - 1);
    result.month = quint8(next.month() - 1);
    result.year = quint8(next.year() - 2000);
    return true;
}
