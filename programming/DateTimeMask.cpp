#include "programming/DateTimeMask.h"

#include "archive/Stream.h"

#include <QtCore/QStringList>

#include <stdexcept>
#include <string>

MODEL_REGISTER_RECORD(DateTimeMask)

namespace {

[[noreturn]] void outOfRange(const char* component, int value)
{
    throw std::out_of_range(std::string("Date-time mask ") + component + " out of range: " + std::to_string(value));
}

// Sets or clears bit `index` (or all bits for index -1) of a component.
template <std::size_t N>
void apply(std::bitset<N>& bits, int index, bool on, bool exclusive)
{
    if (exclusive)
        bits.reset();
    if (index < 0) {
        if (on)
            bits.set();
        else
            bits.reset();
        return;
    }
    bits.set(std::size_t(index), on);
}

template <std::size_t N>
void writeBits(OutStream& out, const std::bitset<N>& bits)
{
    for (std::size_t byte = 0; byte < (N + 7) / 8; ++byte) {
        quint8 v = 0;
        for (std::size_t b = 0; b < 8 && byte * 8 + b < N; ++b)
            if (bits[byte * 8 + b])
                v |= quint8(1u << b);
        out << v;
    }
}

template <std::size_t N>
void readBits(InStream& in, std::bitset<N>& bits)
{
    bits.reset();
    for (std::size_t byte = 0; byte < (N + 7) / 8; ++byte) {
        quint8 v = 0;
        in >> v;
        for (std::size_t b = 0; b < 8 && byte * 8 + b < N; ++b)
            bits[byte * 8 + b] = (v >> b) & 1u;
    }
}

// "?" empty, "*" full, else ascending values with runs of two or more as first-last.
template <std::size_t N>
QString componentText(const std::bitset<N>& bits, int offset)
{
    if (bits.none())
        return QStringLiteral("?");
    if (bits.all())
        return QStringLiteral("*");
    QStringList parts;
    std::size_t i = 0;
    while (i < N) {
        if (!bits[i]) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < N && bits[last + 1])
            ++last;
        if (last > i)
            parts << QStringLiteral("%1-%2").arg(int(i) + offset).arg(int(last) + offset);
        else
            parts << QString::number(int(i) + offset);
        i = last + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

void DateTimeMask::setSecond(int second, bool on, bool exclusive)
{
    if (second < -1 || second > 59)
        outOfRange("second", second);
    apply(m_seconds, second, on, exclusive);
}

void DateTimeMask::setMinute(int minute, bool on, bool exclusive)
{
    if (minute < -1 || minute > 59)
        outOfRange("minute", minute);
    apply(m_minutes, minute, on, exclusive);
}

void DateTimeMask::setHour(int hour, bool on, bool exclusive)
{
    if (hour < -1 || hour > 23)
        outOfRange("hour", hour);
    apply(m_hours, hour, on, exclusive);
}

int DateTimeMask::setWeekday(int weekday, bool on, bool exclusive)
{
    if (weekday < 0 || weekday > 7)
        outOfRange("weekday", weekday);
    const int index = weekday == 7 ? -1 : weekday;
    apply(m_weekdays, index, on, exclusive);
    return index;
}

void DateTimeMask::setDay(int day, bool on, bool exclusive)
{
    if (day < -1 || day > 31)
        outOfRange("day", day);
    apply(m_days, day <= 0 ? -1 : day - 1, on, exclusive);
}

void DateTimeMask::setMonth(int month, bool on, bool exclusive)
{
    if (month < -1 || month > 12)
        outOfRange("month", month);
    apply(m_months, month <= 0 ? -1 : month - 1, on, exclusive);
}

void DateTimeMask::setYear(int year, bool on, bool exclusive)
{
    if (year != -1 && (year < 1999 || year > 2099))
        outOfRange("year", year);
    apply(m_years, year == -1 || year == 1999 ? -1 : year - 2000, on, exclusive);
}

// Both set the three components on a copy, so that a refused value leaves the mask whole.
void DateTimeMask::setTime(int hour, int minute, int second)
{
    DateTimeMask changed = *this;
    changed.setHour(hour, true, true);
    changed.setMinute(minute, true, true);
    changed.setSecond(second, true, true);
    *this = changed;
}

void DateTimeMask::setDate(int year, int month, int day)
{
    DateTimeMask changed = *this;
    changed.setYear(year, true, true);
    changed.setMonth(month, true, true);
    changed.setDay(day, true, true);
    *this = changed;
}

void DateTimeMask::setWorkingWeek()
{
    m_weekdays.reset();
    for (std::size_t d = 1; d <= 5; ++d)
        m_weekdays.set(d);
}

bool DateTimeMask::isWorkingWeek() const
{
    return m_weekdays == std::bitset<7>(0b0111110);
}

void DateTimeMask::clear()
{
    *this = DateTimeMask();
}

bool DateTimeMask::isValid() const
{
    return m_seconds.any() && m_minutes.any() && m_hours.any() && m_weekdays.any() && m_days.any()
           && m_months.any() && m_years.any();
}

bool DateTimeMask::matches(const Moment& m) const
{
    // The moment may come from outside (a clock, a controller); a component out of range is not
    // in any set rather than an access past the component.
    return m[Second] < 60 && m_seconds[m[Second]] && m[Minute] < 60 && m_minutes[m[Minute]] && m[Hour] < 24
           && m_hours[m[Hour]] && m[Weekday] < 7 && m_weekdays[m[Weekday]] && m[Day] < 31 && m_days[m[Day]]
           && m[Month] < 12 && m_months[m[Month]] && m[Year] < 100 && m_years[m[Year]];
}

QString DateTimeMask::toText() const
{
    return QStringLiteral("(%1 - %2 - %3 - %4 - %5 - %6 - %7)")
        .arg(componentText(m_years, 2000), componentText(m_months, 1), componentText(m_days, 1),
             componentText(m_weekdays, 0), componentText(m_hours, 0), componentText(m_minutes, 0),
             componentText(m_seconds, 0));
}

void DateTimeMask::read(InStream& in)
{
    readBits(in, m_seconds);
    readBits(in, m_minutes);
    readBits(in, m_hours);
    readBits(in, m_weekdays);
    readBits(in, m_days);
    readBits(in, m_months);
    readBits(in, m_years);
}

void DateTimeMask::write(OutStream& out) const
{
    writeBits(out, m_seconds);
    writeBits(out, m_minutes);
    writeBits(out, m_hours);
    writeBits(out, m_weekdays);
    writeBits(out, m_days);
    writeBits(out, m_months);
    writeBits(out, m_years);
}
