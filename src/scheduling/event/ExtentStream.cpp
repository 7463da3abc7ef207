#include "scheduling/event/ExtentStream.h"

#include "archive/Stream.h"

namespace Scheduling {

namespace {

constexpr quint16 LastVersionWithoutFrequency = 684;
constexpr quint16 LastVersionWithLegacyRule = 583;
constexpr quint16 LastVersionWithMinuteOffsets = 299;
constexpr quint16 LastVersionWithEndDateTime = 367;

qint64 readOffset(InStream& in)
{
    if (in.version() <= LastVersionWithMinuteOffsets) {
        qint32 minutes = 0;
        in >> minutes;
        return qint64(minutes) * 60;
    }
    qint64 seconds = 0;
    in >> seconds;
    return seconds;
}

AstronomicalTime readAstronomical(InStream& in)
{
    quint8 event = 0;
    in >> event;
    AstronomicalTime time;
    time.event = SunEvent(event);
    time.offsetSeconds = readOffset(in);
    return time;
}

void writeAstronomical(OutStream& out, const AstronomicalTime& time)
{
    out << quint8(time.event) << qint64(time.offsetSeconds);
}

void readStart(InStream& in, Extent& extent)
{
    QDate startDate;
    bool astronomical = false;
    in >> startDate >> astronomical;
    extent.setStartDate(startDate);
    if (astronomical) {
        extent.setStartEvent(readAstronomical(in));
    } else {
        QTime time;
        in >> time;
        extent.setStartTime(time);
    }
}

void readRuleFields(InStream& in, RecurrenceRule& rule)
{
    switch (rule.type()) {
    case RecurrenceType::Weekly: {
        quint8 days = 0;
        in >> days;
        rule.setWeeklyDays(days);
        break;
    }
    case RecurrenceType::MonthlyByDay: {
        quint8 days = 0;
        quint8 weeks = 0;
        in >> days >> weeks;
        rule.setMonthlyOnWeekDays(days, weeks);
        break;
    }
    case RecurrenceType::MonthlyByDate: {
        quint8 day = 0;
        in >> day;
        rule.setDayOfMonth(day);
        break;
    }
    case RecurrenceType::YearlyByDate: {
        quint16 months = 0;
        quint8 day = 0;
        in >> months >> day;
        const quint16 frequency = rule.frequency();
        rule.setYearlyOnDateOfMonths(months, day);
        rule.setFrequency(frequency);
        break;
    }
    case RecurrenceType::YearlyByDay: {
        quint16 months = 0;
        quint8 days = 0;
        quint8 weeks = 0;
        in >> months >> days >> weeks;
        const quint16 frequency = rule.frequency();
        rule.setYearlyOnWeekDaysOfMonths(months, days, weeks);
        rule.setFrequency(frequency);
        break;
    }
    default:
        break;
    }
}

} // namespace

void writeRule(OutStream& out, const RecurrenceRule& rule)
{
    out.openTag(RuleBlockId, true);
    rule.write(out);
    out.closeTag(RuleBlockId);
}

RecurrenceRule readRule(InStream& in)
{
    if (in.version() <= LastVersionWithLegacyRule)
        return readLegacyRule(in);
    in.openTag(RuleBlockId);
    RecurrenceRule rule;
    rule.read(in);
    in.closeTag(RuleBlockId);
    return rule;
}

void RecurrenceRule::write(OutStream& out) const
{
    out << quint8(type()) << quint16(frequency());
    switch (type()) {
    case RecurrenceType::Weekly:
        out << quint8(weeklyDays());
        break;
    case RecurrenceType::MonthlyByDay:
        out << quint8(monthlyOnWeekDays()) << quint8(monthlyOnWeeks());
        break;
    case RecurrenceType::MonthlyByDate:
        out << quint8(dayOfMonth());
        break;
    case RecurrenceType::YearlyByDate:
        out << quint16(yearlyMonths()) << quint8(yearlyDay());
        break;
    case RecurrenceType::YearlyByDay:
        out << quint16(yearlyMonths()) << quint8(yearlyDays()) << quint8(yearlyWeeks());
        break;
    default:
        break;
    }
}

void RecurrenceRule::read(InStream& in)
{
    *this = RecurrenceRule();
    quint8 type = 0;
    in >> type;
    setType(RecurrenceType(type));
    if (in.version() > LastVersionWithoutFrequency) {
        quint16 frequency = 1;
        in >> frequency;
        setFrequency(frequency);
    } else if (m_type == RecurrenceType::Daily) {
        quint16 frequency = 1;
        in >> frequency;
        setFrequency(frequency == 0 ? 1 : frequency);
    }
    readRuleFields(in, *this);
}

RecurrenceRule readLegacyRule(InStream& in)
{
    in.openTag(LegacyRuleBlockId);
    RecurrenceRule rule = readLegacyRuleFields(in);
    in.closeTag(LegacyRuleBlockId);
    return rule;
}

RecurrenceRule readLegacyRuleFields(InStream& in)
{
    RecurrenceRule rule;
    quint8 legacy = 0;
    in >> legacy;
    rule.setLegacyType(legacy);
    if (rule.type() == RecurrenceType::Daily) {
        quint16 frequency = 1;
        in >> frequency;
        rule.setFrequency(frequency);
    } else if (rule.type() != RecurrenceType::Yearly) {
        readRuleFields(in, rule);
    }
    return rule;
}

void writeLegacyRuleFields(OutStream& out, const RecurrenceRule& rule)
{
    switch (rule.type()) {
    case RecurrenceType::Daily:
        out << quint8(0) << quint16(rule.frequency());
        break;
    case RecurrenceType::Weekly:
        out << quint8(1) << quint8(rule.weeklyDays());
        break;
    case RecurrenceType::MonthlyByDay:
        out << quint8(2) << quint8(rule.monthlyOnWeekDays()) << quint8(rule.monthlyOnWeeks());
        break;
    case RecurrenceType::MonthlyByDate:
        out << quint8(3) << quint8(rule.dayOfMonth());
        break;
    case RecurrenceType::Yearly:
        out << quint8(4);
        break;
    default:
        // The old layout has no form for the other kinds; it reads back as Once.
        out << quint8(5);
        break;
    }
}

void writeExtent(OutStream& out, const Extent& extent)
{
    out.openTag(ExtentBlockId, true);
    writeExtentFields(out, extent);
    out.closeTag(ExtentBlockId);
}

void writeExtentFields(OutStream& out, const Extent& extent)
{
    out << extent.startDate() << bool(extent.startIsAstronomical());
    if (extent.startIsAstronomical())
        writeAstronomical(out, extent.startEvent());
    else
        out << extent.startTime();
    out << quint8(extent.getEndType());
    switch (extent.getEndType()) {
    case EventEndType::Duration:
        out << qint64(extent.duration());
        break;
    case EventEndType::DateTime:
        out << extent.endDate() << extent.endTime();
        break;
    case EventEndType::Astronomical:
        out << extent.endDate();
        writeAstronomical(out, extent.endEvent());
        break;
    default:
        break;
    }
}

void readExtent(InStream& in, Extent& extent)
{
    in.openTag(ExtentBlockId);
    readExtentFields(in, extent);
    in.closeTag(ExtentBlockId);
}

void readExtentFields(InStream& in, Extent& extent)
{
    readStart(in, extent);
    quint8 endType = 0;
    in >> endType;
    switch (EventEndType(endType)) {
    case EventEndType::Duration: {
        qint64 seconds = 0;
        in >> seconds;
        extent.setDuration(seconds);
        break;
    }
    case EventEndType::DateTime: {
        QDate date;
        QTime time;
        in >> date >> time;
        extent.setEndDateTime(QDateTime(date, time));
        if (!date.isValid() || !time.isValid()) {
            extent.setEndDate(date);
            extent.setEndTime(time);
        }
        break;
    }
    case EventEndType::Astronomical: {
        QDate date;
        in >> date;
        const AstronomicalTime event = readAstronomical(in);
        extent.setEndEvent(event);
        extent.setEndDate(date);
        break;
    }
    case EventEndType::Auto:
        extent.setEndTypeRaw(endType);
        break;
    default:
        // A damaged type byte: kept, so the extent's end matches no case.
        extent.setEndTypeRaw(endType);
        break;
    }
}

void readLegacyExtent(InStream& in, Extent& extent)
{
    readStart(in, extent);
    quint8 endType = 0;
    in >> endType;
    switch (EventEndType(endType)) {
    case EventEndType::Duration: {
        if (in.version() <= LastVersionWithMinuteOffsets) {
            quint32 seconds = 0;
            in >> seconds;
            extent.setDuration(seconds);
        } else {
            qint64 seconds = 0;
            in >> seconds;
            extent.setDuration(seconds);
        }
        break;
    }
    case EventEndType::DateTime: {
        if (in.version() <= LastVersionWithEndDateTime) {
            QDateTime dateTime;
            in >> dateTime;
            extent.setEndDateTime(dateTime);
        } else {
            QDate date;
            QTime time;
            in >> date >> time;
            extent.setEndDateTime(QDateTime(date, time));
            if (!date.isValid() || !time.isValid()) {
                extent.setEndDate(date);
                extent.setEndTime(time);
            }
        }
        break;
    }
    case EventEndType::Astronomical: {
        if (in.version() <= LastVersionWithEndDateTime) {
            // Only the event is stored; the extent keeps the end it had.
            readAstronomical(in);
        } else {
            QDate date;
            in >> date;
            const AstronomicalTime event = readAstronomical(in);
            extent.setEndEvent(event);
            extent.setEndDate(date);
        }
        break;
    }
    case EventEndType::Auto:
        extent.setEndTypeRaw(endType);
        break;
    default:
        extent.setEndTypeRaw(endType);
        break;
    }
}

void writeDateRange(OutStream& out, const DateRange& range)
{
    out.openTag(DateRangeBlockId, true);
    out << range.first << range.last;
    out.closeTag(DateRangeBlockId);
}

DateRange readDateRange(InStream& in)
{
    in.openTag(DateRangeBlockId);
    DateRange range;
    in >> range.first >> range.last;
    in.closeTag(DateRangeBlockId);
    return range;
}

} // namespace Scheduling
