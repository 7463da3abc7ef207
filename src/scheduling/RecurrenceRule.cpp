#include "scheduling/RecurrenceRule.h"

#include "archive/Stream.h"

#include <QtCore/QCoreApplication>

#include <iterator>

namespace Scheduling {

QString recurrenceTypeName(RecurrenceType type)
{
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("Scheduling", "Once"),
        QT_TRANSLATE_NOOP("Scheduling", "Daily"),
        QT_TRANSLATE_NOOP("Scheduling", "Weekly"),
        QT_TRANSLATE_NOOP("Scheduling", "Monthly (by day)"),
        QT_TRANSLATE_NOOP("Scheduling", "Monthly (by date)"),
        QT_TRANSLATE_NOOP("Scheduling", "Yearly"),
        QT_TRANSLATE_NOOP("Scheduling", "Yearly (by date)"),
        QT_TRANSLATE_NOOP("Scheduling", "Yearly (by day)"),
    };
    const auto index = std::size_t(type);
    return index < std::size(names) ? QCoreApplication::translate("Scheduling", names[index]) : QString();
}

quint32 RecurrenceRule::dataMask(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDate:
        return 0xFFu;
    case RecurrenceType::MonthlyByDay:
        return 0xFFFFu;
    case RecurrenceType::YearlyByDate:
        return 0xFFFFFFu;
    case RecurrenceType::YearlyByDay:
        return 0xFFFFFFFFu;
    default:
        return 0;
    }
}

RecurrenceRule::RecurrenceRule(const RecurrenceRule& other)
    : m_type(other.m_type)
    , m_frequency(other.m_frequency)
    , m_data(other.m_data & dataMask(other.m_type))
{
}

RecurrenceRule& RecurrenceRule::operator=(const RecurrenceRule& other)
{
    m_type = other.m_type;
    m_frequency = other.m_frequency;
    m_data = (m_data & ~dataMask(other.m_type)) | (other.m_data & dataMask(other.m_type));
    return *this;
}

void RecurrenceRule::setType(RecurrenceType type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_data &= ~dataMask(type);
    m_frequency = 1;
}

bool RecurrenceRule::isValid() const
{
    if (m_frequency == 0)
        return false;
    switch (m_type) {
    case RecurrenceType::Once:
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        return true;
    case RecurrenceType::Weekly:
        return weeklyDays() != 0;
    case RecurrenceType::MonthlyByDay:
        return monthlyOnWeekDays() != 0 && monthlyOnWeeks() != 0;
    case RecurrenceType::MonthlyByDate:
        return dayOfMonth() >= 1 && dayOfMonth() <= 31;
    case RecurrenceType::YearlyByDate:
        return monthsOfYearlyOnDateOfMonths() != 0 && dayOfYearlyOnDateOfMonths() != 0;
    case RecurrenceType::YearlyByDay:
        return monthsOfYearlyOnWeekDaysOfMonths() != 0 && weekDaysOfYearlyOnWeekDaysOfMonths() != 0
               && weeksOfYearlyOnWeekDaysOfMonths() != 0;
    }
    return false;
}

bool operator==(const RecurrenceRule& a, const RecurrenceRule& b)
{
    const quint32 mask = RecurrenceRule::dataMask(a.m_type);
    return a.m_type == b.m_type && a.m_frequency == b.m_frequency && (a.m_data & mask) == (b.m_data & mask);
}

void RecurrenceRule::read(InStream& in)
{
    quint8 stored = 0;
    in >> stored;
    // A rule read is a fresh rule of the stored type.
    *this = RecurrenceRule();
    m_data = 0;
    setType(RecurrenceType(stored));
    if (in.version() > LastOldFrequencyVersion) {
        in >> m_frequency;
    } else if (m_type == RecurrenceType::Daily) {
        quint16 frequency = 0;
        in >> frequency;
        m_frequency = frequency == 0 ? 1 : frequency;
    }
    quint8 a = 0;
    quint8 b = 0;
    quint16 months = 0;
    switch (m_type) {
    case RecurrenceType::Weekly:
        in >> a;
        setWeeklyDays(a);
        break;
    case RecurrenceType::MonthlyByDay:
        in >> a >> b;
        setMonthlyOnWeekDays(a);
        setMonthlyOnWeeks(b);
        break;
    case RecurrenceType::MonthlyByDate:
        in >> a;
        setDayOfMonth(a);
        break;
    case RecurrenceType::YearlyByDate:
        in >> months >> a;
        setMonthsOfYearlyOnDateOfMonths(months);
        setDayOfYearlyOnDateOfMonths(a);
        break;
    case RecurrenceType::YearlyByDay:
        in >> months >> a >> b;
        setMonthsOfYearlyOnWeekDaysOfMonths(months);
        setWeekDaysOfYearlyOnWeekDaysOfMonths(a);
        setWeeksOfYearlyOnWeekDaysOfMonths(b);
        break;
    default:
        break;
    }
}

void RecurrenceRule::write(OutStream& out) const
{
    out << quint8(m_type) << m_frequency;
    switch (m_type) {
    case RecurrenceType::Weekly:
        out << weeklyDays();
        break;
    case RecurrenceType::MonthlyByDay:
        out << monthlyOnWeekDays() << monthlyOnWeeks();
        break;
    case RecurrenceType::MonthlyByDate:
        out << dayOfMonth();
        break;
    case RecurrenceType::YearlyByDate:
        out << monthsOfYearlyOnDateOfMonths() << dayOfYearlyOnDateOfMonths();
        break;
    case RecurrenceType::YearlyByDay:
        out << monthsOfYearlyOnWeekDaysOfMonths() << weekDaysOfYearlyOnWeekDaysOfMonths()
            << weeksOfYearlyOnWeekDaysOfMonths();
        break;
    default:
        break;
    }
}

} // namespace Scheduling
