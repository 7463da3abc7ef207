#include "util/scheduling/Event.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "scheduling/SunTimes.h"
#include "scheduling/event/ExtentStream.h"

#include <algorithm>

namespace Scheduling {

namespace {

constexpr int OverridesTag = 8;
constexpr int ExclusionsTag = 9;
constexpr quint16 LastVersionWithInlineExtent = 385;
constexpr quint16 LastVersionWithExcludedDates = 386;
constexpr quint16 LastVersionWithUntilOnly = 364;
constexpr quint16 LastVersionWithoutCustomValue2 = 377;
// A window without an end that meets nothing but skipped dates gives up after this many.
constexpr int MaxSkippedDates = 100000;

bool inBounds(const QDate& date, const QDate& from, const QDate& to)
{
    return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

} // namespace

EventSeries::~EventSeries() = default;

void EventSeries::setRule(const RecurrenceRule& rule)
{
    const int type = int(rule.type());
    if (type >= int(RecurrenceType::Daily) && type <= int(RecurrenceType::Yearly)
        && m_end.type() == RecurrenceEnd::Date && m_end.untilDate().isNull())
        m_end = RecurrenceEnd::fromDate(startDate().addDays(1));
    m_rule = rule;
}

bool EventSeries::startOnPattern() const
{
    return matches(m_rule, startDate(), startDate());
}

const Extent* EventSeries::findOverride(const QDate& seriesDate) const
{
    const auto it = m_overrides.find(seriesDate);
    return it == m_overrides.end() ? nullptr : &it->second;
}

QDate EventSeries::effectiveDate(const QDate& seriesDate) const
{
    const Extent* found = findOverride(seriesDate);
    return found != nullptr ? found->startDate() : seriesDate;
}

bool EventSeries::isExcluded(const QDate& seriesDate) const
{
    return m_exclusions.anyContains(effectiveDate(seriesDate));
}

Extent EventSeries::occurrenceExtent(const QDate& seriesDate) const
{
    if (const Extent* found = findOverride(seriesDate))
        return *found;
    Extent moved = m_base;
    const QDate baseEnd = m_base.hasEndDate() ? m_base.endDate() : QDate();
    moved.setStartDate(seriesDate);
    // A yearly occurrence over a year boundary keeps its years rather than its days, so a span
    // that holds 28 February keeps ending on the same calendar day in leap years.
    if (m_rule.type() == RecurrenceType::Yearly && baseEnd.isValid() && startDate().isValid()
        && seriesDate.isValid()) {
        const QDate end(seriesDate.year() + (baseEnd.year() - startDate().year()), baseEnd.month(),
                        baseEnd.day());
        if (end.isValid())
            moved.setEndDate(end);
    }
    return moved;
}

Extent EventSeries::occurrenceAt(const QDate& seriesDate) const
{
    if (isExcluded(seriesDate))
        return Extent();
    return occurrenceExtent(seriesDate);
}

QDate EventSeries::seriesEndDate() const
{
    switch (m_end.type()) {
    case RecurrenceEnd::Count: {
        const qint32 count = m_end.count();
        if (count <= 1 || m_rule.type() == RecurrenceType::Once)
            return startDate();
        if (m_rule.type() != RecurrenceType::YearlyByDate
            && m_rule.type() != RecurrenceType::YearlyByDay)
            return step(m_rule, startDate(), startDate(), count - 1);
        // These rules step one occurrence at a time; the walk ends at the last handled year.
        QDate last = startDate();
        for (qint32 i = 1; i < count; ++i) {
            const QDate following = step(m_rule, last, startDate(), 1);
            if (!following.isValid())
                return {};
            last = following;
        }
        return last;
    }
    case RecurrenceEnd::Date:
        return m_end.untilDate();
    default:
        return {};
    }
}

Occurrence EventSeries::occurrenceOn(const QDate& date) const
{
    if (!date.isValid())
        return {};
    if (date == startDate())
        return {m_base, startDate()};
    for (const auto& [seriesDate, extent] : m_overrides) {
        if (extent.startDate() == date)
            return {extent, seriesDate};
    }
    if (m_exclusions.anyContains(date) || hasOverride(date) || date <= startDate()
        || !matches(m_rule, date, startDate()))
        return {};
    if (m_end.type() == RecurrenceEnd::Count || m_end.type() == RecurrenceEnd::Date) {
        const QDate limit = seriesEndDate();
        if (limit.isValid() && date > limit)
            return {};
    }
    return {occurrenceExtent(date), date};
}

Extent& EventSeries::detachOccurrence(const QDate& seriesDate)
{
    auto it = m_overrides.find(seriesDate);
    if (it == m_overrides.end()) {
        Extent moved = m_base;
        moved.setStartDate(seriesDate);
        it = m_overrides.emplace(seriesDate, moved).first;
    }
    return it->second;
}

Extent& EventSeries::editableOccurrence(const QDate& seriesDate)
{
    if (m_rule.type() == RecurrenceType::Once)
        return m_base;
    return detachOccurrence(seriesDate);
}

void EventSeries::eraseOverridesAfter(const QDate& date)
{
    m_overrides.erase(m_overrides.upper_bound(date), m_overrides.end());
}

void EventSeries::eraseOverridesBefore(const QDate& date)
{
    m_overrides.erase(m_overrides.begin(), m_overrides.lower_bound(date));
}

QDateTime EventSeries::sunEventDateTime(const AstronomicalTime& time, const QDate& date)
{
    if (time.event >= SunEvent::None || !date.isValid())
        return {};
    const SystemDateTime query = toSystemDateTime(date, QTime(12, 0));
    const SystemDateTime result = Astro::sunEventTime(
        AstronomicalEvent(sunEventToTrigger(time.event)), query);
    if (!result.isValid())
        return {};
    return result.toQDateTime().addSecs(time.offsetSeconds);
}

QDateTime EventSeries::startDateTime(const Extent& extent)
{
    if (extent.startIsAstronomical())
        return sunEventDateTime(extent.startEvent(), extent.startDate());
    if (!extent.startDate().isValid() || !extent.startTime().isValid())
        return {};
    return QDateTime(extent.startDate(), extent.startTime(), Qt::UTC);
}

QDateTime EventSeries::endDateTime(const Extent& extent, const QDateTime& start)
{
    switch (extent.getEndType()) {
    case EventEndType::Duration:
        return start.isValid() ? start.addSecs(extent.duration()) : QDateTime();
    case EventEndType::DateTime:
        if (!extent.endDate().isValid() || !extent.endTime().isValid())
            return {};
        return QDateTime(extent.endDate(), extent.endTime(), Qt::UTC);
    case EventEndType::Astronomical:
        return sunEventDateTime(extent.endEvent(), extent.endDate());
    case EventEndType::Auto:
        return start.isValid() ? start.addSecs(AutoEndSeconds) : QDateTime();
    }
    return {};
}

bool EventSeries::extentIsValid(const Extent& extent)
{
    const QDateTime start = startDateTime(extent);
    if (!start.isValid())
        return false;
    if (extent.getEndType() == EventEndType::Auto)
        return true;
    const QDateTime end = endDateTime(extent, start);
    return end.isValid() && end > start;
}

qint64 EventSeries::extentSeconds(const Extent& extent)
{
    const QDateTime start = startDateTime(extent);
    const QDateTime end = endDateTime(extent, start);
    if (!start.isValid() || !end.isValid())
        return 0;
    return start.secsTo(end);
}

std::pair<QDateTime, QDateTime> EventSeries::occurrenceTimes(const QDate& seriesDate) const
{
    const Extent extent = occurrenceAt(seriesDate);
    const QDateTime start = startDateTime(extent);
    return {start, endDateTime(extent, start)};
}

QDateTime EventSeries::occurrenceStart(const QDate& seriesDate) const
{
    return occurrenceTimes(seriesDate).first;
}

QDateTime EventSeries::occurrenceEnd(const QDate& seriesDate) const
{
    return occurrenceTimes(seriesDate).second;
}

bool EventSeries::occurrenceIsValid(const QDate& seriesDate) const
{
    return extentIsValid(occurrenceExtent(seriesDate));
}

bool EventSeries::untilNotBeforeStart() const
{
    const QDate until = m_end.untilDate();
    return until.isNull() || until >= startDate();
}

bool EventSeries::eventIsValid() const
{
    return extentIsValid(m_base) && untilNotBeforeStart();
}

QList<QDate> EventSeries::occurrences(const QDate& from, const QDate& to, int maxCount) const
{
    QList<QDate> result;
    if (maxCount == 0 || !m_rule.isValid() || m_rule.type() == RecurrenceType::Once
        || !startDate().isValid())
        return result;
    if (m_end.type() == RecurrenceEnd::Forever && maxCount < 0 && !to.isValid())
        return result;
    const QDate start = startDate();
    const QDate begin = (from.isValid() && from > start) ? from : start;
    // Exclusive end of the window: `to` itself, and the day after the last series date of a
    // Date or Count end. A Forever series never runs past `to`.
    QDate windowEnd = to;
    if (m_end.type() == RecurrenceEnd::Date || m_end.type() == RecurrenceEnd::Count) {
        const QDate last = seriesEndDate();
        if (!last.isValid() && m_end.type() == RecurrenceEnd::Date)
            return result;
        if (last.isValid()) {
            const QDate afterLast = last.addDays(1);
            if (!windowEnd.isValid() || afterLast < windowEnd)
                windowEnd = afterLast;
        }
    }
    // Moving the base extent to another date keeps its length, so it stays valid or invalid
    // everywhere, unless a sun event decides its start or end or the yearly rule recomputes its
    // end date: then each occurrence is judged on its own.
    const EventEndType endType = m_base.getEndType();
    const bool judgedOnce = !m_base.startIsAstronomical() && m_rule.type() != RecurrenceType::Yearly
        && (endType == EventEndType::Duration || endType == EventEndType::DateTime
            || endType == EventEndType::Auto);
    const bool baseValid = judgedOnce && extentIsValid(m_base);
    auto occurrenceValid = [&](const QDate& d) {
        if (!judgedOnce || !m_overrides.empty())
            return extentIsValid(occurrenceExtent(d));
        return baseValid;
    };
    int skipped = 0;
    for (OccurrenceCursor cursor(m_rule, start, begin); !cursor.atEnd(); cursor.next()) {
        const QDate d = cursor.date();
        if (windowEnd.isValid() && d >= windowEnd)
            break;
        if (maxCount >= 0 && result.size() >= maxCount)
            break;
        if (!occurrenceValid(d) || isExcluded(d)) {
            if (!windowEnd.isValid() && ++skipped > MaxSkippedDates)
                break;
            continue;
        }
        skipped = 0;
        result.append(d);
    }
    return result;
}

QList<QDate> EventSeries::occurrencesWithStart(const QDate& from, const QDate& to, bool flag) const
{
    QList<QDate> result = occurrences(from, to, -1);
    const QDate start = startDate();
    if (!result.contains(start) && start.isValid() && !flag && !isExcluded(start)
        && inBounds(start, from, to))
        result.prepend(start);
    return result;
}

int EventSeries::countOccurrences(const QDate& from, const QDate& to, int maxCount) const
{
    const QDate start = startDate();
    const int extra = (start.isValid() && (!from.isValid() || start >= from)
                       && (!to.isValid() || start <= to) && !isExcluded(start) && !startOnPattern())
        ? 1
        : 0;
    int limit = maxCount;
    if (limit >= 0)
        limit = std::max(0, limit - extra);
    return extra + int(occurrences(from, to, limit).size());
}

QDate EventSeries::lastOccurrence(const QDate& from, const QDate& to) const
{
    const QDate start = startDate();
    const QDate lower = (from.isValid() && from > start) ? from : start;
    if (!to.isValid() || !lower.isValid() || to < lower)
        return {};
    if (m_end.type() == RecurrenceEnd::Count) {
        const QList<QDate> all = occurrencesWithStart(from, to.addDays(1), false);
        QDate last;
        for (const QDate& d : all)
            if (d <= to)
                last = d;
        return last;
    }
    QDate upper = to;
    if (m_end.type() == RecurrenceEnd::Date) {
        const QDate until = m_end.untilDate();
        if (until.isValid() && until < upper)
            upper = until;
        if (from.isValid() && upper < from)
            return {};
    }
    auto usable = [&](const QDate& d) { return !isExcluded(d) && !hasOverride(d); };
    if (m_rule.type() != RecurrenceType::Once && m_rule.isValid()) {
        if (m_rule.type() == RecurrenceType::YearlyByDate
            || m_rule.type() == RecurrenceType::YearlyByDay) {
            // These rules step forwards only.
            QDate best;
            QDate d = step(m_rule, lower, start, 0);
            if (!d.isValid())
                d = step(m_rule, lower, start, 1);
            for (; d.isValid() && d <= upper; d = step(m_rule, d, start, 1))
                if (usable(d))
                    best = d;
            if (best.isValid())
                return best;
        } else {
            for (QDate d = step(m_rule, upper.addDays(1), start, -1); d.isValid() && d >= lower;
                 d = step(m_rule, d, start, -1))
                if (usable(d))
                    return d;
        }
    }
    if (start >= lower && start <= upper && usable(start))
        return start;
    return {};
}

QDate EventSeries::latestOccurrence(const QDate& from, const QDate& to) const
{
    QDate result = lastOccurrence(from, to);
    QDate bestStart;
    QDate bestSeries;
    for (const auto& [seriesDate, extent] : m_overrides) {
        const QDate s = extent.startDate();
        if (!s.isValid() || !inBounds(s, from, to) || m_exclusions.anyContains(s))
            continue;
        if (!bestStart.isValid() || s > bestStart) {
            bestStart = s;
            bestSeries = seriesDate;
        }
    }
    if (bestSeries.isValid() && (!result.isValid() || bestSeries > result))
        result = bestSeries;
    return result;
}

// --- Stored form ----------------------------------------------------------------------------

void Event::write(OutStream& out) const
{
    writeExtent(out, m_base);
    out.openTag(OverridesTag, true);
    out << quint32(m_overrides.size());
    for (const auto& [seriesDate, extent] : m_overrides) {
        out << seriesDate;
        writeExtent(out, extent);
    }
    out.closeTag(OverridesTag);
    writeRule(out, m_rule);
    if (m_rule.type() != RecurrenceType::Once) {
        // Only the three known end types exist here: a damaged one was made Forever on read.
        const RecurrenceEnd::Type type = m_end.type();
        switch (type) {
        case RecurrenceEnd::Date:
            out << quint8(type) << m_end.untilDate();
            break;
        case RecurrenceEnd::Count:
            out << quint8(type) << quint32(m_end.count());
            break;
        default:
            out << quint8(RecurrenceEnd::Forever);
            break;
        }
        out.openTag(ExclusionsTag, true);
        out << quint32(m_exclusions.ranges().size());
        for (const DateRange& range : m_exclusions.ranges())
            writeDateRange(out, range);
        out.closeTag(ExclusionsTag);
    }
    out << quint32(customValue);
}

void Event::read(InStream& in)
{
    const quint16 version = in.version();
    m_base = Extent();
    m_overrides.clear();
    m_exclusions.clear();
    m_end = RecurrenceEnd::foreverEnd();
    m_rule = RecurrenceRule();

    if (version <= LastVersionWithInlineExtent) {
        readLegacyExtent(in, m_base);
    } else {
        readExtent(in, m_base);
        Overrides fresh;
        in.openTag(OverridesTag);
        quint32 count = 0;
        in >> count;
        for (quint32 i = 0; i < count; ++i) {
            in.checkRead();
            QDate seriesDate;
            in >> seriesDate;
            Extent extent;
            readExtent(in, extent);
            fresh[seriesDate] = extent;
        }
        in.closeTag(OverridesTag);
        for (const auto& [seriesDate, extent] : fresh)
            detachOccurrence(seriesDate) = extent;
    }

    m_rule = readRule(in);
    if (m_rule.type() != RecurrenceType::Once) {
        if (version <= LastVersionWithUntilOnly) {
            QDate until;
            in >> until;
            m_end = RecurrenceEnd::fromDate(until);
        } else {
            quint8 type = 0;
            in >> type;
            switch (type) {
            case RecurrenceEnd::Date: {
                QDate until;
                in >> until;
                m_end = RecurrenceEnd::fromDate(until);
                break;
            }
            case RecurrenceEnd::Count: {
                quint32 count = 0;
                in >> count;
                m_end = RecurrenceEnd::fromCount(qint32(count));
                break;
            }
            default:
                // Forever, and any damaged type byte: a series without an end (nothing more is
                // stored for either), so the event can be written again.
                m_end = RecurrenceEnd::foreverEnd();
                break;
            }
        }
        in.openTag(ExclusionsTag);
        quint32 count = 0;
        in >> count;
        for (quint32 i = 0; i < count; ++i) {
            in.checkRead();
            if (version <= LastVersionWithExcludedDates) {
                QDate date;
                in >> date;
                m_exclusions.insertDate(date);
            } else {
                m_exclusions.insertRange(readDateRange(in));
            }
        }
        in.closeTag(ExclusionsTag);
    }
    in >> customValue;
}

// --- Conversions ----------------------------------------------------------------------------

SunEvent sunEventFromTrigger(int kind)
{
    switch (kind) {
    case 0: return SunEvent::Sunrise;
    case 1: return SunEvent::Sunset;
    case 3: return SunEvent::CivilDawn;
    case 4: return SunEvent::CivilDusk;
    case 5: return SunEvent::NauticalDawn;
    case 6: return SunEvent::NauticalDusk;
    default: return SunEvent::None;
    }
}

AstronomicalTime sunEventFromTrigger(int kind, qint64 offsetSeconds)
{
    return {sunEventFromTrigger(kind), offsetSeconds};
}

AstronomicalTime sunEventFromTriggerMinutes(int kind, qint16 offsetMinutes)
{
    return {sunEventFromTrigger(kind), qint64(offsetMinutes) * 60};
}

int sunEventToTrigger(SunEvent event)
{
    switch (event) {
    case SunEvent::NauticalDawn: return 5;
    case SunEvent::CivilDawn: return 3;
    case SunEvent::Sunrise: return 0;
    case SunEvent::Sunset: return 1;
    case SunEvent::CivilDusk: return 4;
    case SunEvent::NauticalDusk: return 6;
    default: return 2;
    }
}

SystemDateTime toSystemDateTime(const QDate& date, const QTime& time)
{
    SystemDateTime result;
    result.clear();
    result.second = quint8(time.second());
    result.minute = quint8(time.minute());
    result.hour = quint8(time.hour());
    result.weekday = quint8(date.dayOfWeek() % 7);
    result.day = quint8(date.day() - 1);
    result.month = quint8(date.month() - 1);
    result.year = quint8((date.year() + 48) % 256);
    return result;
}

bool isMultipleOfDays(const QDate& date, const QDate& start, int n)
{
    return n != 0 && start.daysTo(date) % n == 0;
}

bool isOnWeekday(const QDate& date, DayFlags days)
{
    const DayFlags flag = dayFlagOf(date);
    return flag != 0 && (flag & days) == flag;
}

bool isOnWeekdayOfWeek(const QDate& date, DayFlags days, WeekFlags weeks)
{
    return isOnWeekday(date, days) && (weekFlagOf(date) & weeks) != 0;
}

bool isDayOfMonth(const QDate& date, int n)
{
    return date.isValid() && date.day() == n;
}

bool isSameDayOfYear(const QDate& date, const QDate& other)
{
    return date.isValid() && other.isValid() && date.month() == other.month()
        && date.day() == other.day();
}

} // namespace Scheduling

namespace Tamsk {

void SchedulingEvent::read(InStream& in)
{
    Event::read(in);
    if (in.version() <= Scheduling::LastVersionWithoutCustomValue2)
        customValue2 = 47;
    else
        in >> customValue2;
}

void SchedulingEvent::write(OutStream& out) const
{
    Event::write(out);
    out << quint32(customValue2);
}

} // namespace Tamsk

MODEL_REGISTER_CLASS(Scheduling::Event)
MODEL_REGISTER_CLASS(Tamsk::SchedulingEvent)
