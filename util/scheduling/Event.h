#pragma once
// Scheduled events: a first occurrence, a rule that repeats it, how the series ends, date ranges
// on which it is skipped and single occurrences the user moved or changed; the questions a series
// answers for a date and the occurrences in a window of dates.

#include "archive/ObjectBase.h"
#include "nimbet_core/SystemDateTime.h"
#include "scheduling/RecurrenceRule.h"
#include "scheduling/event/Extent.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <map>
#include <utility>

namespace Scheduling {

struct Occurrence {
    Extent extent;
    QDate seriesDate;
};

class EventSeries {
public:
    EventSeries() = default;
    EventSeries(const EventSeries&) = default;
    EventSeries& operator=(const EventSeries&) = default;
    virtual ~EventSeries();

    using Overrides = std::map<QDate, Extent>;

    const Extent& baseExtent() const { return m_base; }
    Extent& baseExtent() { return m_base; }
    void setBaseExtent(const Extent& extent) { m_base = extent; }
    QDate startDate() const { return m_base.startDate(); }
    const RecurrenceRule& rule() const { return m_rule; }
    void setRule(const RecurrenceRule& rule);
    const RecurrenceEnd& end() const { return m_end; }
    void setEnd(const RecurrenceEnd& end) { m_end = end; }
    const DateRangeSet& exclusions() const { return m_exclusions; }
    DateRangeSet& exclusions() { return m_exclusions; }
    const Overrides& overrides() const { return m_overrides; }

    // Queries for one date.
    Occurrence occurrenceOn(const QDate& date) const;
    Extent occurrenceAt(const QDate& seriesDate) const;
    Extent occurrenceExtent(const QDate& seriesDate) const;
    bool isExcluded(const QDate& seriesDate) const;
    QDate effectiveDate(const QDate& seriesDate) const;
    bool hasOverride(const QDate& seriesDate) const { return m_overrides.count(seriesDate) != 0; }
    const Extent* findOverride(const QDate& seriesDate) const;
    // The last series date of a Count or Date end; null for Forever. "Number of times" counts
    // the start as the first occurrence, whether or not it lies on the rule's pattern.
    QDate seriesEndDate() const;

    // Edits.
    Extent& detachOccurrence(const QDate& seriesDate);
    Extent& editableOccurrence(const QDate& seriesDate);
    void eraseOverridesAfter(const QDate& date);
    void eraseOverridesBefore(const QDate& date);

    // Date-times; sun events come from the sun times of the project location.
    static QDateTime startDateTime(const Extent& extent);
    static QDateTime endDateTime(const Extent& extent, const QDateTime& start);
    static QDateTime sunEventDateTime(const AstronomicalTime& time, const QDate& date);
    static bool extentIsValid(const Extent& extent);
    static qint64 extentSeconds(const Extent& extent);
    std::pair<QDateTime, QDateTime> occurrenceTimes(const QDate& seriesDate) const;
    QDateTime eventStart() const { return startDateTime(m_base); }
    QDateTime eventEnd() const { return endDateTime(m_base, eventStart()); }
    QDateTime occurrenceStart(const QDate& seriesDate) const;
    QDateTime occurrenceEnd(const QDate& seriesDate) const;
    bool occurrenceIsValid(const QDate& seriesDate) const;
    bool eventIsValid() const;
    bool untilNotBeforeStart() const;

    // Occurrences in a window; a null bound does not bound, maxCount -1 does not limit.
    QList<QDate> occurrences(const QDate& from = {}, const QDate& to = {}, int maxCount = -1) const;
    QList<QDate> occurrencesWithStart(const QDate& from = {}, const QDate& to = {},
                                      bool flag = false) const;
    int countOccurrences(const QDate& from = {}, const QDate& to = {}, int maxCount = -1) const;
    QDate lastOccurrence(const QDate& from, const QDate& to) const;
    QDate latestOccurrence(const QDate& from, const QDate& to) const;

protected:
    Extent m_base;
    RecurrenceRule m_rule;
    RecurrenceEnd m_end;
    DateRangeSet m_exclusions;
    Overrides m_overrides;

private:
    bool startOnPattern() const;
};

class Event : public Archive::ObjectBase, public EventSeries {
public:
    static constexpr quint32 ArchiveTypeId = 354;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Event* clone() const override { return new Event(*this); }

    quint32 customValue = 0xFFFFFFFFu;
};

// Trigger numbering of sun events (sunrise 0, sunset 1, fixed time 2, civil dawn 3, civil dusk 4,
// nautical dawn 5, nautical dusk 6) to and from that of events.
SunEvent sunEventFromTrigger(int kind);
AstronomicalTime sunEventFromTrigger(int kind, qint64 offsetSeconds);
AstronomicalTime sunEventFromTriggerMinutes(int kind, qint16 offsetMinutes);
int sunEventToTrigger(SunEvent event);

SystemDateTime toSystemDateTime(const QDate& date, const QTime& time);

bool isMultipleOfDays(const QDate& date, const QDate& start, int n);
bool isOnWeekday(const QDate& date, DayFlags days);
bool isOnWeekdayOfWeek(const QDate& date, DayFlags days, WeekFlags weeks);
bool isDayOfMonth(const QDate& date, int n);
bool isSameDayOfYear(const QDate& date, const QDate& other);

} // namespace Scheduling

namespace Tamsk {

class SchedulingEvent : public Scheduling::Event {
public:
    static constexpr quint32 ArchiveTypeId = 509;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    SchedulingEvent* clone() const override { return new SchedulingEvent(*this); }

    quint32 customValue2 = 0xFFFFFFFFu;
};

} // namespace Tamsk
