#pragma once
// A compact local wall-clock time: seven bytes, each field with its own "unset" value.
//
//   second 0-59, minute 0-59, hour 0-23          (255 unset)
//   weekday 0 = Sunday ... 6 = Saturday           (7 unset)
//   day = day of month - 1 (0-30), month 0-11, year = year - 2000   (255 unset)
//
// Conversions use the process's local time zone as the C library sees it.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

class QDateTime;

struct SystemDateTime {
    static constexpr uint8_t unset = 255;
    static constexpr uint8_t noWeekday = 7;

    uint8_t second = unset;
    uint8_t minute = unset;
    uint8_t hour = unset;
    uint8_t weekday = noWeekday;
    uint8_t day = unset;
    uint8_t month = unset;
    uint8_t year = unset;

    void clear() { *this = SystemDateTime(); }

    static SystemDateTime now();
    static SystemDateTime nowUtc();
    // Local time of the instant; cleared outside minimumTime()..maximumTime() or when the
    // conversion fails.
    static SystemDateTime fromTimePoint(std::chrono::system_clock::time_point instant);
    // Local time of the instant, without a range check; cleared when the conversion fails.
    static SystemDateTime fromTimeT(time_t seconds);
    static SystemDateTime fromTm(const tm& fields);

    // 2000-01-01 00:00:00 UTC and 2254-01-01 23:59:59 UTC, in seconds since the Unix epoch.
    static int64_t minimumTime() { return 946684800LL; }
    static int64_t maximumTime() { return 8962271999LL; }
    static std::chrono::system_clock::time_point minimumTimePoint();
    static std::chrono::system_clock::time_point maximumTimePoint();

    // mktime of the fields, daylight saving left to the library; -1 without a date and time.
    time_t toTimeT() const;
    // Local QDateTime; invalid unless isValid().
    QDateTime toQDateTime() const;

    bool isValid() const;
    bool hasDate() const { return day != unset && month != unset && year != unset; }
    bool hasTime() const { return second != unset && minute != unset && hour != unset; }

    // The value n minutes later (weekday follows); all fields unset when that fails.
    SystemDateTime addMinutes(int minutes) const;
    // other.toTimeT() - toTimeT().
    int32_t secondsTo(const SystemDateTime& other) const;
    bool sameDate(const SystemDateTime& other) const;
    bool equalsIgnoringWeekday(const SystemDateTime& other) const;

    // "hh:mm:ss" or "hh:mm"; empty when the time is unset.
    std::string timeText(bool withSeconds) const;
    // "%d %b %Y" in the C library's locale; empty when the date is unset.
    std::string dateText() const;

    bool operator==(const SystemDateTime& other) const;
    bool operator!=(const SystemDateTime& other) const { return !(*this == other); }
    // Ordered by (year, month, day, hour, minute, second); the weekday is ignored.
    bool operator<(const SystemDateTime& other) const;
    bool operator<=(const SystemDateTime& other) const { return !(other < *this); }
    bool operator>(const SystemDateTime& other) const { return other < *this; }
    bool operator>=(const SystemDateTime& other) const { return !(*this < other); }
};

static_assert(sizeof(SystemDateTime) == 7, "SystemDateTime is seven bytes");

// True when the local time at the instant is daylight-saving time.
bool isDaylightSavingTime(time_t seconds);
bool isDaylightSavingTimeNow();
// Offset of local time from UTC at the instant, in seconds.
int utcOffsetSecondsAt(time_t seconds);
// False when a and b share date and hour; otherwise whether their daylight-saving states differ.
bool daylightSavingChangesBetween(const SystemDateTime& a, const SystemDateTime& b);
// Reports the date as the argument of the BSD date command (MMDDhhmmYYYY.ss); the system clock
// itself is left alone. Returns true.
bool setLocalDate(const SystemDateTime& dateTime);
