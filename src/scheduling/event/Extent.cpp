#include "scheduling/event/Extent.h"

#include "nimbet_core/Assert.h"

#include <QtCore/QCoreApplication>

namespace Scheduling {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Scheduling", text);
}
} // namespace

QString endTypeName(EventEndType type)
{
    switch (type) {
    case EventEndType::Duration: return tr("Duration");
    case EventEndType::DateTime: return tr("Date and Time");
    case EventEndType::Astronomical: return tr("Astronomical Event");
    case EventEndType::Auto: return tr("Auto");
    }
    return {};
}

bool Extent::isNull() const
{
    return !m_startDate.isValid() && !m_startAstronomical && m_startTime.isNull()
        && m_endType == EventEndType::Auto;
}

void Extent::setStartDate(const QDate& date)
{
    if (hasEndDate() && m_startDate.isValid() && date.isValid() && m_endDate.isValid())
        m_endDate = m_endDate.addDays(m_startDate.daysTo(date));
    m_startDate = date;
}

QTime Extent::startTime() const
{
    return m_startAstronomical ? QTime() : m_startTime;
}

void Extent::setStartTime(const QTime& time)
{
    m_startAstronomical = false;
    m_startTime = time;
}

AstronomicalTime Extent::startEvent() const
{
    return m_startAstronomical ? m_startEvent : AstronomicalTime();
}

void Extent::setStartEvent(const AstronomicalTime& event)
{
    m_startAstronomical = true;
    m_startEvent = event;
}

qint64 Extent::duration() const
{
    return m_endType == EventEndType::Duration ? m_duration : 0;
}

void Extent::setDuration(qint64 seconds)
{
    m_endType = EventEndType::Duration;
    m_duration = seconds;
}

QDateTime Extent::durationEnd() const
{
    NIMBET_ASSERT(getEndType() == EventEndType::Duration);
    return QDateTime(m_startDate, startTime()).addSecs(m_duration);
}

QDate Extent::endDate() const
{
    switch (m_endType) {
    case EventEndType::DateTime:
    case EventEndType::Astronomical:
        return m_endDate;
    case EventEndType::Duration:
        return durationEnd().date();
    default:
        return {};
    }
}

void Extent::setEndDate(const QDate& date)
{
    if (m_endType == EventEndType::Duration || m_endType == EventEndType::Auto) {
        m_endType = EventEndType::DateTime;
        m_endTime = QTime(0, 0);
    }
    m_endDate = date;
}

bool Extent::hasEndDate() const
{
    return m_endType == EventEndType::DateTime || m_endType == EventEndType::Astronomical;
}

QTime Extent::endTime() const
{
    if (m_endType == EventEndType::DateTime)
        return m_endTime;
    if (m_endType == EventEndType::Duration)
        return durationEnd().time();
    return {};
}

void Extent::setEndTime(const QTime& time)
{
    m_endType = EventEndType::DateTime;
    m_endTime = time;
}

QDateTime Extent::endDateTime() const
{
    if (m_endType != EventEndType::DateTime)
        return {};
    return QDateTime(m_endDate, m_endTime);
}

void Extent::setEndDateTime(const QDateTime& dateTime)
{
    m_endType = EventEndType::DateTime;
    m_endDate = dateTime.date();
    m_endTime = dateTime.time();
}

AstronomicalTime Extent::endEvent() const
{
    return m_endType == EventEndType::Astronomical ? m_endEvent : AstronomicalTime();
}

void Extent::setEndEvent(const AstronomicalTime& event)
{
    m_endType = EventEndType::Astronomical;
    m_endEvent = event;
}

bool Extent::coversDate(const QDate& date) const
{
    if (m_endType == EventEndType::Auto)
        return date == m_startDate;
    if (date < m_startDate)
        return false;
    const QDate end = endDate();
    return end.isValid() && end >= date;
}

bool Extent::operator==(const Extent& other) const
{
    if (m_startDate != other.m_startDate || m_startAstronomical != other.m_startAstronomical)
        return false;
    if (m_startAstronomical ? m_startEvent != other.m_startEvent : m_startTime != other.m_startTime)
        return false;
    if (m_endType != other.m_endType)
        return false;
    switch (m_endType) {
    case EventEndType::Duration: return m_duration == other.m_duration;
    case EventEndType::DateTime: return endDateTime() == other.endDateTime();
    case EventEndType::Astronomical:
        return m_endEvent == other.m_endEvent && m_endDate == other.m_endDate;
    case EventEndType::Auto: return true;
    }
    return false;
}

RecurrenceEnd RecurrenceEnd::fromDate(const QDate& date)
{
    RecurrenceEnd end;
    end.m_type = Date;
    end.m_until = date;
    return end;
}

RecurrenceEnd RecurrenceEnd::fromCount(qint32 count)
{
    RecurrenceEnd end;
    end.m_type = Count;
    end.m_count = count;
    return end;
}

void RecurrenceEnd::setType(Type type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_count = -1;
    m_until = QDate();
}

bool RecurrenceEnd::isValid() const
{
    switch (m_type) {
    case Count: return m_count != 0 && m_count != -1;
    case Date: return m_until.isValid();
    default: return true;
    }
}

bool RecurrenceEnd::operator==(const RecurrenceEnd& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Date: return m_until == other.m_until;
    case Count: return m_count == other.m_count;
    case Forever: return true;
    }
    return false;
}

QString recurrenceEndName(RecurrenceEnd::Type type)
{
    switch (type) {
    case RecurrenceEnd::Date: return tr("Date");
    case RecurrenceEnd::Count: return tr("Number of times");
    case RecurrenceEnd::Forever: return tr("Recur forever");
    }
    return {};
}

QString DateRange::toString(QLocale::FormatType format) const
{
    const QLocale locale = QLocale::system();
    return locale.toString(first, format) + QLatin1Char('-') + locale.toString(last, format);
}

bool DateRangeSet::anyContains(const QDate& date) const
{
    for (const DateRange& range : m_ranges) {
        if (range.first > date)
            break;
        if (range.contains(date))
            return true;
    }
    return false;
}

QList<QDate> DateRangeSet::expandToDates() const
{
    QList<QDate> dates;
    for (const DateRange& range : m_ranges) {
        if (!range.isValid())
            continue;
        QDate d = range.first;
        if (!dates.isEmpty() && dates.last() >= d)
            d = dates.last().addDays(1);
        for (; d <= range.last; d = d.addDays(1))
            dates.append(d);
    }
    return dates;
}

} // namespace Scheduling
