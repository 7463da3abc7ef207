#pragma once
// A time zone of the project's own: a standard offset from UTC and, optionally, a daylight-saving
// period given by two yearly transition rules. Scheduling uses it instead of the computer's zone
// when the project sets its location.
//
// Every comparison is made between UTC instants. The transition rules say in which clock their
// time of day is given (the rule's reference byte):
//   0 local wall clock: the start in standard time, the end in daylight-saving time;
//   1 local standard time, for both;
//   2 UTC.
// So local = UTC + offset outside daylight saving and UTC + offset + 60 minutes inside it, and
// daylight saving runs from the start instant (included) to the end instant (excluded), in both
// hemispheres.

#include "nimbet_core/TimeZone.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

// Six bytes: month 1-12 (0 = no rule); weekday 1 Monday ... 7 Sunday, 0 also Sunday; day 0 = the
// last such weekday of the month, otherwise the first such weekday on or after that day; the
// clock of the time of day (see above); the time of day in minutes.
using DstTransitionRule = DstRule;

class UtcOffsetRule {
public:
    // The offset of a zone that is not set.
    static constexpr qint32 Unusable = 0x7FFFFFFF;

    UtcOffsetRule() = default;
    UtcOffsetRule(qint32 offsetMinutes, const DstTransitionRule& start, const DstTransitionRule& end)
        : m_offset(offsetMinutes)
        , m_start(start)
        , m_end(end)
    {
    }
    static UtcOffsetRule unusable() { return UtcOffsetRule(Unusable, {}, {}); }

    qint32 offset() const { return m_offset; }
    const DstTransitionRule& start() const { return m_start; }
    const DstTransitionRule& end() const { return m_end; }
    // The offset is set and lies within a day either side of UTC.
    bool isUsable() const;

    // Both rules present (month not 0) and well formed.
    bool hasDaylightSaving() const;
    // Month 1-12, weekday 0-7, day 0-31 and a known clock.
    static bool isWellFormed(const DstTransitionRule& rule);

    // The day of the transition in the year; a null date when the rule is not well formed or
    // names a day the month does not have that year (31 April, 30 February).
    static QDate transitionDate(const DstTransitionRule& rule, int year);

    // The UTC instants at which daylight saving starts and ends in the year; invalid without
    // daylight saving or when the rule gives no date that year.
    QDateTime dstStart(int year) const;
    QDateTime dstEnd(int year) const;

    // Whether the UTC instant lies in daylight-saving time.
    bool isDaylightSavingAt(const QDateTime& utc) const;
    // Minutes to add to UTC to get local time at the instant.
    qint32 offsetAt(const QDateTime& utc) const;

    // The UTC instant (Qt::UTC) of a local wall-clock time; the date and time of the value are
    // taken as they stand, whatever its time spec. A local time skipped by the start of daylight
    // saving is taken in standard time (it lands one hour later on the local clock); a local time
    // met twice at its end is taken as the first, daylight-saving, one. Invalid for an invalid
    // value or an unusable zone.
    QDateTime toUtc(const QDateTime& local) const;
    // The local wall-clock time of a UTC value (its date and time taken as UTC), carrying the
    // offset in effect (Qt::OffsetFromUTC), so that it still names the same instant.
    QDateTime toLocal(const QDateTime& utc) const;

    friend bool operator==(const UtcOffsetRule&, const UtcOffsetRule&) = default;

private:
    qint32 m_offset = 0;
    DstTransitionRule m_start;
    DstTransitionRule m_end;
};
