#include "scheduling/UtcOffsetRule.h"

namespace {

constexpr qint64 MinutesPerDay = 24 * 60;

// Treats the date and time of a value as UTC, whatever Qt::TimeSpec it carries.
QDateTime asUtcFields(const QDateTime& value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

} // namespace

bool UtcOffsetRule::isUsable() const
{
    return m_offset != Unusable && m_offset > -MinutesPerDay && m_offset < MinutesPerDay;
}

bool UtcOffsetRule::isWellFormed(const DstTransitionRule& rule)
{
    return rule.month >= 1 && rule.month <= 12 && rule.weekday <= 7 && rule.day <= 31
           && rule.reference <= DstRule::Utc;
}

bool UtcOffsetRule::hasDaylightSaving() const
{
    return m_start.month != 0 && m_end.month != 0 && isWellFormed(m_start) && isWellFormed(m_end);
}

QDate UtcOffsetRule::transitionDate(const DstTransitionRule& rule, int year)
{
    if (!isWellFormed(rule))
        return {};
    const int weekday = rule.weekday == 0 ? 7 : rule.weekday; // Qt: 1 Monday ... 7 Sunday
    if (rule.day != 0) {
        QDate date(year, rule.month, rule.day);
        if (!date.isValid())
            return {};
        while (date.dayOfWeek() != weekday)
            date = date.addDays(1);
        return date;
    }
    const QDate first(year, rule.month, 1);
    if (!first.isValid())
        return {};
    QDate date(year, rule.month, first.daysInMonth());
    while (date.dayOfWeek() != weekday)
        date = date.addDays(-1);
    return date;
}

QDateTime UtcOffsetRule::dstStart(int year) const
{
    if (!isUsable() || !hasDaylightSaving())
        return {};
    const QDate date = transitionDate(m_start, year);
    if (!date.isValid())
        return {};
    // Before the start the local clock shows standard time.
    qint64 minutes = m_start.minutes;
    if (m_start.reference != DstRule::Utc)
        minutes -= m_offset;
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(minutes * 60);
}

QDateTime UtcOffsetRule::dstEnd(int year) const
{
    if (!isUsable() || !hasDaylightSaving())
        return {};
    const QDate date = transitionDate(m_end, year);
    if (!date.isValid())
        return {};
    // Before the end the local wall clock shows daylight-saving time.
    qint64 minutes = m_end.minutes;
    if (m_end.reference == DstRule::LocalWallClock)
        minutes -= qint64(m_offset) + 60;
    else if (m_end.reference == DstRule::LocalStandard)
        minutes -= m_offset;
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(minutes * 60);
}

bool UtcOffsetRule::isDaylightSavingAt(const QDateTime& utc) const
{
    if (!utc.isValid() || !hasDaylightSaving())
        return false;
    const QDateTime instant = utc.toUTC();
    const int year = instant.date().year();
    const QDateTime start = dstStart(year);
    const QDateTime end = dstEnd(year);
    if (!start.isValid() || !end.isValid() || start == end)
        return false;
    if (start < end)
        return start <= instant && instant < end;
    // The period spans the turn of the year (southern hemisphere).
    return instant >= start || instant < end;
}

qint32 UtcOffsetRule::offsetAt(const QDateTime& utc) const
{
    return isDaylightSavingAt(utc) ? m_offset + 60 : m_offset;
}

QDateTime UtcOffsetRule::toUtc(const QDateTime& local) const
{
    if (!local.isValid() || !isUsable())
        return {};
    const QDateTime standard = asUtcFields(local).addSecs(-qint64(m_offset) * 60);
    const QDateTime daylight = standard.addSecs(-3600);
    return isDaylightSavingAt(daylight) ? daylight : standard;
}

QDateTime UtcOffsetRule::toLocal(const QDateTime& utc) const
{
    if (!utc.isValid() || !isUsable())
        return {};
    const QDateTime instant = asUtcFields(utc);
    const int offsetSeconds = offsetAt(instant) * 60;
    const QDateTime shifted = instant.addSecs(offsetSeconds);
    return QDateTime(shifted.date(), shifted.time(), Qt::OffsetFromUTC, offsetSeconds);
}
