#include "scheduling/RecurrenceRuleEditModel.h"

namespace Scheduling {

namespace {

// The kinds whose frequency is remembered across switches of the kind.
bool remembersFrequency(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::Daily:
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay:
    case RecurrenceType::MonthlyByDate:
    case RecurrenceType::YearlyByDate:
    case RecurrenceType::YearlyByDay:
        return true;
    default:
        return false;
    }
}

quint16 packMonthly(DayFlags days, WeekFlags weeks)
{
    return quint16(days) | quint16(quint16(weeks) << 8);
}

quint32 packYearlyByDate(MonthFlags months, quint8 day)
{
    return quint32(months) | (quint32(day) << 16);
}

quint32 packYearlyByDay(MonthFlags months, DayFlags days, WeekFlags weeks)
{
    return quint32(months) | (quint32(days) << 16) | (quint32(weeks) << 24);
}

DayFlags monthlyDaysOf(quint16 packed) { return DayFlags(packed & 0xFF); }
WeekFlags monthlyWeeksOf(quint16 packed) { return WeekFlags(packed >> 8); }
MonthFlags monthsOf(quint32 packed) { return MonthFlags(packed & 0xFFFF); }
quint8 yearlyDayOf(quint32 packed) { return quint8((packed >> 16) & 0xFF); }
DayFlags yearlyDaysOf(quint32 packed) { return DayFlags((packed >> 16) & 0xFF); }
WeekFlags yearlyWeeksOf(quint32 packed) { return WeekFlags((packed >> 24) & 0xFF); }

} // namespace

RecurrenceRulePropertyInterface::~RecurrenceRulePropertyInterface() = default;

RecurrenceRuleEditModel::RecurrenceRuleEditModel() = default;
RecurrenceRuleEditModel::~RecurrenceRuleEditModel() = default;

void RecurrenceRuleEditModel::commitType(RecurrenceType) {}
void RecurrenceRuleEditModel::commitWeeklyDays(DayFlags) {}
void RecurrenceRuleEditModel::commitMonthlyOnWeekDays(quint16) {}
void RecurrenceRuleEditModel::commitDayOfMonth(quint8) {}
void RecurrenceRuleEditModel::commitYearlyOnDateOfMonths(quint32) {}
void RecurrenceRuleEditModel::commitYearlyOnWeekDaysOfMonths(quint32) {}
void RecurrenceRuleEditModel::commitFrequency(quint16) {}

quint16 RecurrenceRuleEditModel::rememberedFrequency(RecurrenceType type) const
{
    return remembersFrequency(type) ? m_frequencies[std::size_t(type)] : quint16(1);
}

void RecurrenceRuleEditModel::rememberFrequency(quint16 frequency)
{
    if (remembersFrequency(m_rule.type()))
        m_frequencies[std::size_t(m_rule.type())] = frequency;
}

// --- Announcing groups ----------------------------------------------------------------------

void RecurrenceRuleEditModel::emitMonthlyOnWeekDays()
{
    Q_EMIT m_signals.monthlyOnWeekDaysChanged(monthlyDaysOf(m_monthlyOnWeekDays));
    Q_EMIT m_signals.monthlyOnWeeksChanged(monthlyWeeksOf(m_monthlyOnWeekDays));
}

void RecurrenceRuleEditModel::emitYearlyOnDateOfMonths()
{
    Q_EMIT m_signals.monthsOfYearlyOnDateOfMonthsChanged(monthsOf(m_yearlyOnDateOfMonths));
    Q_EMIT m_signals.dayOfYearlyOnDateOfMonthsChanged(yearlyDayOf(m_yearlyOnDateOfMonths));
}

void RecurrenceRuleEditModel::emitYearlyOnWeekDaysOfMonths()
{
    Q_EMIT m_signals.monthsOfYearlyOnWeekDaysOfMonthsChanged(monthsOf(m_yearlyOnWeekDaysOfMonths));
    Q_EMIT m_signals.weeksOfYearlyOnWeekDaysOfMonthsChanged(yearlyWeeksOf(m_yearlyOnWeekDaysOfMonths));
    Q_EMIT m_signals.weekDaysOfYearlyOnWeekDaysOfMonthsChanged(yearlyDaysOf(m_yearlyOnWeekDaysOfMonths));
}

// --- Quiet appliers -------------------------------------------------------------------------

void RecurrenceRuleEditModel::applyWeeklyDays(DayFlags days)
{
    m_rule.setWeeklyDays(days);
    Q_EMIT m_signals.weeklyDaysChanged(days);
}

void RecurrenceRuleEditModel::applyMonthlyOnWeekDays(quint16 daysAndWeeks)
{
    m_rule.setMonthlyOnWeekDays(monthlyDaysOf(daysAndWeeks), monthlyWeeksOf(daysAndWeeks));
    Q_EMIT m_signals.monthlyOnWeekDaysChanged(monthlyDaysOf(daysAndWeeks));
    Q_EMIT m_signals.monthlyOnWeeksChanged(monthlyWeeksOf(daysAndWeeks));
}

void RecurrenceRuleEditModel::applyDayOfMonth(quint8 day)
{
    m_rule.setDayOfMonth(day);
    Q_EMIT m_signals.dayOfMonthChanged(day);
}

void RecurrenceRuleEditModel::applyYearlyOnDateOfMonths(quint32 monthsAndDay)
{
    m_rule.setYearlyOnDateOfMonths(monthsOf(monthsAndDay), yearlyDayOf(monthsAndDay));
    Q_EMIT m_signals.monthsOfYearlyOnDateOfMonthsChanged(monthsOf(monthsAndDay));
    Q_EMIT m_signals.dayOfYearlyOnDateOfMonthsChanged(yearlyDayOf(monthsAndDay));
}

void RecurrenceRuleEditModel::applyYearlyOnWeekDaysOfMonths(quint32 monthsDaysAndWeeks)
{
    m_rule.setYearlyOnWeekDaysOfMonths(monthsOf(monthsDaysAndWeeks), yearlyDaysOf(monthsDaysAndWeeks),
                                       yearlyWeeksOf(monthsDaysAndWeeks));
    Q_EMIT m_signals.monthsOfYearlyOnWeekDaysOfMonthsChanged(monthsOf(monthsDaysAndWeeks));
    Q_EMIT m_signals.weeksOfYearlyOnWeekDaysOfMonthsChanged(yearlyWeeksOf(monthsDaysAndWeeks));
    Q_EMIT m_signals.weekDaysOfYearlyOnWeekDaysOfMonthsChanged(yearlyDaysOf(monthsDaysAndWeeks));
}

void RecurrenceRuleEditModel::applyFrequency(quint16 frequency)
{
    m_rule.setFrequency(frequency);
    Q_EMIT m_signals.frequencyChanged(frequency);
}

// --- User edits -----------------------------------------------------------------------------

void RecurrenceRuleEditModel::setType(RecurrenceType type)
{
    if (type == m_rule.type())
        return;
    // The new kind gets back the data last chosen for it.
    switch (type) {
    case RecurrenceType::Weekly:
        m_rule.setWeeklyDays(m_weeklyDays);
        Q_EMIT m_signals.weeklyDaysChanged(m_weeklyDays);
        break;
    case RecurrenceType::MonthlyByDay:
        m_rule.setMonthlyOnWeekDays(monthlyDaysOf(m_monthlyOnWeekDays), monthlyWeeksOf(m_monthlyOnWeekDays));
        emitMonthlyOnWeekDays();
        break;
    case RecurrenceType::MonthlyByDate:
        m_rule.setDayOfMonth(m_dayOfMonth);
        Q_EMIT m_signals.dayOfMonthChanged(m_dayOfMonth);
        break;
    case RecurrenceType::YearlyByDate:
        m_rule.setYearlyOnDateOfMonths(monthsOf(m_yearlyOnDateOfMonths), yearlyDayOf(m_yearlyOnDateOfMonths));
        emitYearlyOnDateOfMonths();
        break;
    case RecurrenceType::YearlyByDay:
        m_rule.setYearlyOnWeekDaysOfMonths(monthsOf(m_yearlyOnWeekDaysOfMonths),
                                           yearlyDaysOf(m_yearlyOnWeekDaysOfMonths),
                                           yearlyWeeksOf(m_yearlyOnWeekDaysOfMonths));
        emitYearlyOnWeekDaysOfMonths();
        break;
    default:
        break;
    }
    // The rule ends with the restored data and the kind's remembered frequency.
    m_rule.setType(type);
    const quint16 frequency = rememberedFrequency(type);
    m_rule.setFrequency(frequency);
    Q_EMIT m_signals.frequencyChanged(frequency);
    Q_EMIT m_signals.typeChanged(type);
    commitType(type);
}

void RecurrenceRuleEditModel::setFrequency(quint16 frequency)
{
    if (frequency == m_rule.frequency())
        return;
    rememberFrequency(frequency);
    m_rule.setFrequency(frequency);
    Q_EMIT m_signals.frequencyChanged(frequency);
    commitFrequency(frequency);
}

void RecurrenceRuleEditModel::setWeeklyDays(DayFlags days)
{
    if (days == weeklyDays())
        return;
    m_weeklyDays = days;
    applyWeeklyDays(m_weeklyDays);
    commitWeeklyDays(m_weeklyDays);
}

void RecurrenceRuleEditModel::setMonthlyPair(quint16 daysAndWeeks)
{
    m_monthlyOnWeekDays = daysAndWeeks;
    applyMonthlyOnWeekDays(m_monthlyOnWeekDays);
    commitMonthlyOnWeekDays(m_monthlyOnWeekDays);
}

void RecurrenceRuleEditModel::setMonthlyOnWeekDays(DayFlags days)
{
    if (days == monthlyOnWeekDays())
        return;
    setMonthlyPair(packMonthly(days, monthlyWeeksOf(m_monthlyOnWeekDays)));
}

void RecurrenceRuleEditModel::setMonthlyOnWeeks(WeekFlags weeks)
{
    if (weeks == monthlyOnWeeks())
        return;
    setMonthlyPair(packMonthly(monthlyDaysOf(m_monthlyOnWeekDays), weeks));
}

void RecurrenceRuleEditModel::setDayOfMonth(quint8 day)
{
    if (day == dayOfMonth())
        return;
    m_dayOfMonth = day;
    applyDayOfMonth(m_dayOfMonth);
    commitDayOfMonth(m_dayOfMonth);
}

void RecurrenceRuleEditModel::setYearlyByDatePair(quint32 monthsAndDay)
{
    m_yearlyOnDateOfMonths = monthsAndDay;
    applyYearlyOnDateOfMonths(m_yearlyOnDateOfMonths);
    commitYearlyOnDateOfMonths(m_yearlyOnDateOfMonths);
}

void RecurrenceRuleEditModel::setMonthsOfYearlyOnDateOfMonths(MonthFlags months)
{
    if (months == monthsOfYearlyOnDateOfMonths())
        return;
    setYearlyByDatePair(packYearlyByDate(months, yearlyDayOf(m_yearlyOnDateOfMonths)));
}

void RecurrenceRuleEditModel::setDayOfYearlyOnDateOfMonths(quint8 day)
{
    if (day == dayOfYearlyOnDateOfMonths())
        return;
    setYearlyByDatePair(packYearlyByDate(monthsOf(m_yearlyOnDateOfMonths), day));
}

void RecurrenceRuleEditModel::setYearlyByDayTriple(quint32 monthsDaysAndWeeks)
{
    m_yearlyOnWeekDaysOfMonths = monthsDaysAndWeeks;
    applyYearlyOnWeekDaysOfMonths(m_yearlyOnWeekDaysOfMonths);
    commitYearlyOnWeekDaysOfMonths(m_yearlyOnWeekDaysOfMonths);
}

void RecurrenceRuleEditModel::setMonthsOfYearlyOnWeekDaysOfMonths(MonthFlags months)
{
    if (months == monthsOfYearlyOnWeekDaysOfMonths())
        return;
    const quint32 t = m_yearlyOnWeekDaysOfMonths;
    setYearlyByDayTriple(packYearlyByDay(months, yearlyDaysOf(t), yearlyWeeksOf(t)));
}

void RecurrenceRuleEditModel::setWeeksOfYearlyOnWeekDaysOfMonths(WeekFlags weeks)
{
    if (weeks == weeksOfYearlyOnWeekDaysOfMonths())
        return;
    const quint32 t = m_yearlyOnWeekDaysOfMonths;
    setYearlyByDayTriple(packYearlyByDay(monthsOf(t), yearlyDaysOf(t), weeks));
}

void RecurrenceRuleEditModel::setWeekDaysOfYearlyOnWeekDaysOfMonths(DayFlags days)
{
    if (days == weekDaysOfYearlyOnWeekDaysOfMonths())
        return;
    const quint32 t = m_yearlyOnWeekDaysOfMonths;
    setYearlyByDayTriple(packYearlyByDay(monthsOf(t), days, yearlyWeeksOf(t)));
}

// --- Taking over the stored rule --------------------------------------------------------------

void RecurrenceRuleEditModel::setRule(const RecurrenceRule& stored)
{
    // A change of kind resets the working frequency to 1 without announcing it; the stored
    // frequency is then announced whenever it differs from what the controls last showed.
    const quint16 shownFrequency = m_rule.frequency();
    if (stored.type() != m_rule.type()) {
        m_rule.setType(stored.type());
        Q_EMIT m_signals.typeChanged(stored.type());
    }
    if (stored.frequency() != m_rule.frequency() || stored.frequency() != shownFrequency) {
        rememberFrequency(stored.frequency());
        applyFrequency(stored.frequency());
    }
    switch (stored.type()) {
    case RecurrenceType::Weekly:
        if (stored.weeklyDays() != m_rule.weeklyDays()) {
            m_weeklyDays = stored.weeklyDays();
            applyWeeklyDays(m_weeklyDays);
        }
        break;
    case RecurrenceType::MonthlyByDay:
        if (stored.monthlyOnWeekDaysAndWeeks() != m_rule.monthlyOnWeekDaysAndWeeks()) {
            m_monthlyOnWeekDays = stored.monthlyOnWeekDaysAndWeeks();
            applyMonthlyOnWeekDays(m_monthlyOnWeekDays);
        }
        break;
    case RecurrenceType::MonthlyByDate:
        if (stored.dayOfMonth() != m_rule.dayOfMonth()) {
            m_dayOfMonth = stored.dayOfMonth();
            applyDayOfMonth(m_dayOfMonth);
        }
        break;
    case RecurrenceType::YearlyByDate:
        if (stored.yearlyOnDateOfMonths() != m_rule.yearlyOnDateOfMonths()) {
            m_yearlyOnDateOfMonths = stored.yearlyOnDateOfMonths();
            // Writing the pair into a rule of the same kind keeps its frequency.
            applyYearlyOnDateOfMonths(m_yearlyOnDateOfMonths);
        }
        break;
    case RecurrenceType::YearlyByDay:
        if (stored.yearlyOnWeekDaysOfMonths() != m_rule.yearlyOnWeekDaysOfMonths()) {
            m_yearlyOnWeekDaysOfMonths = stored.yearlyOnWeekDaysOfMonths();
            applyYearlyOnWeekDaysOfMonths(m_yearlyOnWeekDaysOfMonths);
        }
        break;
    default:
        break;
    }
}

void RecurrenceRuleEditModel::emitAllSignals()
{
    Q_EMIT m_signals.typeChanged(type());
    Q_EMIT m_signals.frequencyChanged(frequency());
    Q_EMIT m_signals.weeklyDaysChanged(weeklyDays());
    Q_EMIT m_signals.monthlyOnWeekDaysChanged(monthlyOnWeekDays());
    Q_EMIT m_signals.monthlyOnWeeksChanged(monthlyOnWeeks());
    Q_EMIT m_signals.dayOfMonthChanged(dayOfMonth());
    Q_EMIT m_signals.monthsOfYearlyOnDateOfMonthsChanged(monthsOfYearlyOnDateOfMonths());
    Q_EMIT m_signals.dayOfYearlyOnDateOfMonthsChanged(dayOfYearlyOnDateOfMonths());
    Q_EMIT m_signals.monthsOfYearlyOnWeekDaysOfMonthsChanged(monthsOfYearlyOnWeekDaysOfMonths());
    Q_EMIT m_signals.weeksOfYearlyOnWeekDaysOfMonthsChanged(weeksOfYearlyOnWeekDaysOfMonths());
    Q_EMIT m_signals.weekDaysOfYearlyOnWeekDaysOfMonthsChanged(weekDaysOfYearlyOnWeekDaysOfMonths());
}

} // namespace Scheduling
