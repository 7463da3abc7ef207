#pragma once
// When one occurrence of a scheduled event starts and ends, how a series of occurrences ends,
// and the date ranges a series skips.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QTime>

#include <set>

namespace Scheduling {

// In the order the events occur during a day.
enum class SunEvent : quint8 {
    NauticalDawn = 0,
    CivilDawn = 1,
    Sunrise = 2,
    Sunset = 3,
    CivilDusk = 4,
    NauticalDusk = 5,
    None = 6,
};

struct AstronomicalTime {
    SunEvent event = SunEvent::None;
    qint64 offsetSeconds = 0;

    bool operator==(const AstronomicalTime&) const = default;
};

enum class EventEndType : quint8 {
    Duration = 0,
    DateTime = 1,
    Astronomical = 2,
    Auto = 3,
};

QString endTypeName(EventEndType type);

// Length of an occurrence whose end is Auto.
inline constexpr qint64 AutoEndSeconds = 1800;

class Extent {
public:
    Extent() = default;

    bool isNull() const;

    QDate startDate() const { return m_startDate; }
    void setStartDate(const QDate& date);
    bool startIsAstronomical() const { return m_startAstronomical; }
    QTime startTime() const;
    void setStartTime(const QTime& time);
    AstronomicalTime startEvent() const;
    void setStartEvent(const AstronomicalTime& event);

    EventEndType getEndType() const { return m_endType; }
    // Stores a damaged type byte as it is; the end getters then give null results.
    void setEndTypeRaw(quint8 type) { m_endType = EventEndType(type); }

    qint64 duration() const;
    void setDuration(qint64 seconds);
    QDateTime durationEnd() const;

    QDate endDate() const;
    void setEndDate(const QDate& date);
    bool hasEndDate() const;
    QTime endTime() const;
    void setEndTime(const QTime& time);
    QDateTime endDateTime() const;
    void setEndDateTime(const QDateTime& dateTime);
    AstronomicalTime endEvent() const;
    void setEndEvent(const AstronomicalTime& event);

    bool coversDate(const QDate& date) const;

    bool operator==(const Extent& other) const;
    bool operator!=(const Extent& other) const { return !(*this == other); }

private:
    QDate m_startDate;
    bool m_startAstronomical = false;
    QTime m_startTime;
    AstronomicalTime m_startEvent;
    EventEndType m_endType = EventEndType::Auto;
    qint64 m_duration = 0;
    QDate m_endDate;
    QTime m_endTime;
    AstronomicalTime m_endEvent;
};

class RecurrenceEnd {
public:
    enum Type : quint8 { Date = 0, Count = 1, Forever = 2 };

    static RecurrenceEnd fromDate(const QDate& date);
    static RecurrenceEnd fromCount(qint32 count);
    // Qt reserves the plain name "forever" as a macro.
    static RecurrenceEnd foreverEnd() { return {}; }

    Type type() const { return m_type; }
    void setType(Type type);
    QDate untilDate() const { return m_type == Date ? m_until : QDate(); }
    qint32 count() const { return m_type == Count ? m_count : -1; }
    bool isValid() const;

    bool operator==(const RecurrenceEnd& other) const;
    bool operator!=(const RecurrenceEnd& other) const { return !(*this == other); }

private:
    Type m_type = Forever;
    QDate m_until;
    qint32 m_count = -1;
};

QString recurrenceEndName(RecurrenceEnd::Type type);

struct DateRange {
    QDate first;
    QDate last;

    bool isValid() const { return first.isValid() && last.isValid() && last >= first; }
    bool contains(const QDate& date) const { return isValid() && first <= date && date <= last; }
    QString toString(QLocale::FormatType format) const;

    bool operator==(const DateRange&) const = default;
    bool operator<(const DateRange& other) const
    {
        return first < other.first || (first == other.first && last < other.last);
    }
};

class DateRangeSet {
public:
    using Ranges = std::set<DateRange>;

    const Ranges& ranges() const { return m_ranges; }
    void insertRange(const DateRange& range) { m_ranges.insert(range); }
    void insertDate(const QDate& date) { m_ranges.insert({date, date}); }
    void eraseRange(const DateRange& range) { m_ranges.erase(range); }
    void eraseDate(const QDate& date) { m_ranges.erase({date, date}); }
    void clear() { m_ranges.clear(); }
    bool isEmpty() const { return m_ranges.empty(); }
    bool anyContains(const QDate& date) const;
    QList<QDate> expandToDates() const;

    bool operator==(const DateRangeSet&) const = default;

private:
    Ranges m_ranges;
};

} // namespace Scheduling
