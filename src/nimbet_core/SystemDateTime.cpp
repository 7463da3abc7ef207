#include "nimbet_core/SystemDateTime.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QDateTime>

#include <cstdio>
#include <tuple>

namespace {

tm toTm(const SystemDateTime& value)
{
    tm fields{};
    fields.tm_sec = value.second;
    fields.tm_min = value.minute;
    fields.tm_hour = value.hour;
    fields.tm_wday = value.weekday;
    fields.tm_mday = value.day + 1;
    fields.tm_mon = value.month;
    fields.tm_year = value.year + 100;
    fields.tm_isdst = -1;
    return fields;
}

auto orderKey(const SystemDateTime& v)
{
    return std::tie(v.year, v.month, v.day, v.hour, v.minute, v.second);
}

} // namespace

SystemDateTime SystemDateTime::now()
{
    return fromTimeT(::time(nullptr));
}

SystemDateTime SystemDateTime::nowUtc()
{
    const time_t seconds = ::time(nullptr);
    tm fields{};
    if (::gmtime_r(&seconds, &fields) == nullptr)
        return SystemDateTime();
    return fromTm(fields);
}

SystemDateTime SystemDateTime::fromTimePoint(std::chrono::system_clock::time_point instant)
{
    if (instant < minimumTimePoint() || instant > maximumTimePoint())
        return SystemDateTime();
    return fromTimeT(std::chrono::system_clock::to_time_t(instant));
}

SystemDateTime SystemDateTime::fromTimeT(time_t seconds)
{
    tm fields{};
    if (::localtime_r(&seconds, &fields) == nullptr)
        return SystemDateTime();
    return fromTm(fields);
}

SystemDateTime SystemDateTime::fromTm(const tm& fields)
{
    SystemDateTime value;
    value.second = static_cast<uint8_t>(fields.tm_sec);
    value.minute = static_cast<uint8_t>(fields.tm_min);
    value.hour = static_cast<uint8_t>(fields.tm_hour);
    value.weekday = static_cast<uint8_t>(fields.tm_wday);
    value.day = static_cast<uint8_t>(fields.tm_mday - 1);
    value.month = static_cast<uint8_t>(fields.tm_mon);
    value.year = static_cast<uint8_t>(fields.tm_year - 100);
    return value;
}

std::chrono::system_clock::time_point SystemDateTime::minimumTimePoint()
{
    static const auto instant = std::chrono::system_clock::time_point(std::chrono::seconds(minimumTime()));
    return instant;
}

std::chrono::system_clock::time_point SystemDateTime::maximumTimePoint()
{
    static const auto instant = std::chrono::system_clock::time_point(std::chrono::seconds(maximumTime()));
    return instant;
}

time_t SystemDateTime::toTimeT() const
{
    if (!hasDate() || !hasTime())
        return static_cast<time_t>(-1);
    tm fields = toTm(*this);
    return ::mktime(&fields);
}

QDateTime SystemDateTime::toQDateTime() const
{
    if (!isValid())
        return QDateTime();
    return QDateTime(QDate(2000 + year, month + 1, day + 1), QTime(hour, minute, second, 0), Qt::LocalTime);
}

bool SystemDateTime::isValid() const
{
    return hasDate() && hasTime() && weekday != noWeekday;
}

SystemDateTime SystemDateTime::addMinutes(int minutes) const
{
    const time_t base = toTimeT();
    if (base == static_cast<time_t>(-1))
        return SystemDateTime();
    const time_t moved = base + static_cast<time_t>(minutes) * 60;
    tm fields{};
    if (::localtime_r(&moved, &fields) == nullptr)
        return SystemDateTime();
    return fromTm(fields);
}

int32_t SystemDateTime::secondsTo(const SystemDateTime& other) const
{
    return static_cast<int32_t>(other.toTimeT() - toTimeT());
}

bool SystemDateTime::sameDate(const SystemDateTime& other) const
{
    return year == other.year && month == other.month && day == other.day;
}

bool SystemDateTime::equalsIgnoringWeekday(const SystemDateTime& other) const
{
    return orderKey(*this) == orderKey(other);
}

std::string SystemDateTime::timeText(bool withSeconds) const
{
    if (!hasTime())
        return std::string();
    char buffer[16];
    if (withSeconds)
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", hour, minute, second);
    else
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d", hour, minute);
    return buffer;
}

std::string SystemDateTime::dateText() const
{
    if (!hasDate())
        return std::string();
    tm fields = toTm(*this);
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, "%d %b %Y", &fields);
    return std::string(buffer, length);
}

bool SystemDateTime::operator==(const SystemDateTime& other) const
{
    return orderKey(*this) == orderKey(other) && weekday == other.weekday;
}

bool SystemDateTime::operator<(const SystemDateTime& other) const
{
    return orderKey(*this) < orderKey(other);
}

bool isDaylightSavingTime(time_t seconds)
{
    tm fields{};
    return ::localtime_r(&seconds, &fields) != nullptr && fields.tm_isdst > 0;
}

bool isDaylightSavingTimeNow()
{
    return isDaylightSavingTime(::time(nullptr));
}

int utcOffsetSecondsAt(time_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::LocalTime).offsetFromUtc();
}

bool daylightSavingChangesBetween(const SystemDateTime& a, const SystemDateTime& b)
{
    if (a.sameDate(b) && a.hour == b.hour)
        return false;
    return isDaylightSavingTime(a.toTimeT()) != isDaylightSavingTime(b.toTimeT());
}

bool setLocalDate(const SystemDateTime& dateTime)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%02u%02u%02u%02u%04u.%02u", dateTime.month + 1u, dateTime.day + 1u,
                  static_cast<unsigned>(dateTime.hour), static_cast<unsigned>(dateTime.minute),
                  dateTime.year + 2000u, static_cast<unsigned>(dateTime.second));
    _gDebugPrint("setLocal date %s\n", buffer);
    return true;
}
