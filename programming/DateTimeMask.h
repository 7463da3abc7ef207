#pragma once
// A set of moments given by one bit set per calendar component (seconds, minutes, hours,
// weekdays, days of the month, months, years 2000-2099): a moment is in the set when each of its
// components is. Real Time triggers fire on the matching seconds; Real Time conditions compare
// the current time with it.

#include "model/ArchiveTypes.h"

#include <QtCore/QString>

#include <array>
#include <bitset>

class DateTimeMask {
public:
    static constexpr quint32 ArchiveTypeId = 161;
    // Bytes of the stored form: 8 + 8 + 3 + 1 + 4 + 2 + 13.
    static constexpr int StoredSize = 39;

    // The components of a moment for matches(), in this order.
    enum Component { Second, Minute, Hour, Weekday, Day, Month, Year, ComponentCount };
    using Moment = std::array<quint8, ComponentCount>;

    // Each setter takes the value, whether to set or clear it, and whether to clear the whole
    // component first. The "all" values set or clear the whole component. A value outside the
    // setter's range throws std::out_of_range and changes nothing.
    void setSecond(int second, bool on = true, bool exclusive = false);   // 0-59, -1 all
    void setMinute(int minute, bool on = true, bool exclusive = false);   // 0-59, -1 all
    void setHour(int hour, bool on = true, bool exclusive = false);       // 0-23, -1 all
    int setWeekday(int weekday, bool on = true, bool exclusive = false);  // 0-6, 7 all (returns -1)
    void setDay(int day, bool on = true, bool exclusive = false);         // 1-31, 0 or -1 all
    void setMonth(int month, bool on = true, bool exclusive = false);     // 1-12, 0 or -1 all
    void setYear(int year, bool on = true, bool exclusive = false);       // 2000-2099, -1 or 1999 all

    // Each component becomes exactly the value, or full for its "all" value.
    void setTime(int hour, int minute, int second);
    void setDate(int year, int month, int day);
    void setWorkingWeek();
    bool isWorkingWeek() const;

    void clear();
    // Every component has at least one value.
    bool isValid() const;

    // The moment as second, minute, hour, weekday (0-6), day of month from 0, month from 0 and
    // year from 2000. A component outside its range never matches.
    bool matches(const Moment& moment) const;

    // "(years - months - days - weekdays - hours - minutes - seconds)", each "?" when empty, "*"
    // when full, else its values ascending with runs written first-last: "1-3,5".
    QString toText() const;

    bool hasSecond(int s) const { return s >= 0 && s < 60 && m_seconds[std::size_t(s)]; }
    bool hasMinute(int m) const { return m >= 0 && m < 60 && m_minutes[std::size_t(m)]; }
    bool hasHour(int h) const { return h >= 0 && h < 24 && m_hours[std::size_t(h)]; }
    bool hasWeekday(int d) const { return d >= 0 && d < 7 && m_weekdays[std::size_t(d)]; }
    bool hasDay(int d) const { return d >= 1 && d <= 31 && m_days[std::size_t(d - 1)]; }
    bool hasMonth(int m) const { return m >= 1 && m <= 12 && m_months[std::size_t(m - 1)]; }
    bool hasYear(int y) const { return y >= 2000 && y <= 2099 && m_years[std::size_t(y - 2000)]; }

    // The 39 bytes, unframed; bits beyond a component's size are written as 0 and ignored.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const DateTimeMask&, const DateTimeMask&) = default;

private:
    std::bitset<60> m_seconds;
    std::bitset<60> m_minutes;
    std::bitset<24> m_hours;
    std::bitset<7> m_weekdays;
    std::bitset<31> m_days;
    std::bitset<12> m_months;
    std::bitset<100> m_years;
};
