#pragma once
// Editing one recurrence rule through ordinary controls. The property interface gives the eleven
// editable properties of a rule as getters and setters and announces their changes through its
// signals object; the edit model implements it over a working copy of a rule, remembers the last
// values chosen for every kind of rule (so switching the kind away and back restores them), and
// reports every user edit through overridable commit hooks. The widget that builds the controls
// is RecurrenceRuleEditor (scheduling/editor).

#include "scheduling/RecurrenceRule.h"

#include <QtCore/QObject>

#include <array>

namespace Scheduling {

// Announces the changes of the properties; owned by the property interface, without parent.
class RecurrenceRulePropertySignals : public QObject {
    Q_OBJECT
public:
    RecurrenceRulePropertySignals() = default;

Q_SIGNALS:
    void typeChanged(Scheduling::RecurrenceType type);
    void weeklyDaysChanged(Scheduling::DayFlags days);
    void monthlyOnWeekDaysChanged(Scheduling::DayFlags days);
    void monthlyOnWeeksChanged(Scheduling::WeekFlags weeks);
    void dayOfMonthChanged(quint8 day);
    void monthsOfYearlyOnDateOfMonthsChanged(Scheduling::MonthFlags months);
    void dayOfYearlyOnDateOfMonthsChanged(quint8 day);
    void frequencyChanged(quint16 frequency);
    void weekDaysOfYearlyOnWeekDaysOfMonthsChanged(Scheduling::DayFlags days);
    void weeksOfYearlyOnWeekDaysOfMonthsChanged(Scheduling::WeekFlags weeks);
    void monthsOfYearlyOnWeekDaysOfMonthsChanged(Scheduling::MonthFlags months);
};

// The editable properties of a rule. Not a QObject: clients connect to propertySignals().
class RecurrenceRulePropertyInterface {
public:
    RecurrenceRulePropertyInterface() = default;
    RecurrenceRulePropertyInterface(const RecurrenceRulePropertyInterface&) = delete;
    RecurrenceRulePropertyInterface& operator=(const RecurrenceRulePropertyInterface&) = delete;
    virtual ~RecurrenceRulePropertyInterface();

    virtual RecurrenceType type() const = 0;
    virtual void setType(RecurrenceType type) = 0;
    virtual DayFlags weeklyDays() const = 0;
    virtual void setWeeklyDays(DayFlags days) = 0;
    virtual DayFlags monthlyOnWeekDays() const = 0;
    virtual void setMonthlyOnWeekDays(DayFlags days) = 0;
    virtual WeekFlags monthlyOnWeeks() const = 0;
    virtual void setMonthlyOnWeeks(WeekFlags weeks) = 0;
    virtual quint8 dayOfMonth() const = 0;
    virtual void setDayOfMonth(quint8 day) = 0;
    virtual MonthFlags monthsOfYearlyOnDateOfMonths() const = 0;
    virtual void setMonthsOfYearlyOnDateOfMonths(MonthFlags months) = 0;
    virtual quint8 dayOfYearlyOnDateOfMonths() const = 0;
    virtual void setDayOfYearlyOnDateOfMonths(quint8 day) = 0;
    virtual quint16 frequency() const = 0;
    virtual void setFrequency(quint16 frequency) = 0;
    virtual MonthFlags monthsOfYearlyOnWeekDaysOfMonths() const = 0;
    virtual void setMonthsOfYearlyOnWeekDaysOfMonths(MonthFlags months) = 0;
    virtual WeekFlags weeksOfYearlyOnWeekDaysOfMonths() const = 0;
    virtual void setWeeksOfYearlyOnWeekDaysOfMonths(WeekFlags weeks) = 0;
    virtual DayFlags weekDaysOfYearlyOnWeekDaysOfMonths() const = 0;
    virtual void setWeekDaysOfYearlyOnWeekDaysOfMonths(DayFlags days) = 0;

    RecurrenceRulePropertySignals* propertySignals() { return &m_signals; }

protected:
    RecurrenceRulePropertySignals m_signals;
};

// The interface over a working rule. The host builds its controls, calls emitAllSignals() once,
// and afterwards hands the stored rule to setRule() after every change of the stored object.
// Remembered values live as long as the model and are never stored with the rule.
class RecurrenceRuleEditModel : public RecurrenceRulePropertyInterface {
public:
    RecurrenceRuleEditModel();
    ~RecurrenceRuleEditModel() override;

    RecurrenceType type() const override { return m_rule.type(); }
    void setType(RecurrenceType type) override;
    DayFlags weeklyDays() const override { return m_rule.weeklyDays(); }
    void setWeeklyDays(DayFlags days) override;
    DayFlags monthlyOnWeekDays() const override { return m_rule.monthlyOnWeekDays(); }
    void setMonthlyOnWeekDays(DayFlags days) override;
    WeekFlags monthlyOnWeeks() const override { return m_rule.monthlyOnWeeks(); }
    void setMonthlyOnWeeks(WeekFlags weeks) override;
    quint8 dayOfMonth() const override { return m_rule.dayOfMonth(); }
    void setDayOfMonth(quint8 day) override;
    MonthFlags monthsOfYearlyOnDateOfMonths() const override { return m_rule.monthsOfYearlyOnDateOfMonths(); }
    void setMonthsOfYearlyOnDateOfMonths(MonthFlags months) override;
    quint8 dayOfYearlyOnDateOfMonths() const override { return m_rule.dayOfYearlyOnDateOfMonths(); }
    void setDayOfYearlyOnDateOfMonths(quint8 day) override;
    quint16 frequency() const override { return m_rule.frequency(); }
    void setFrequency(quint16 frequency) override;
    MonthFlags monthsOfYearlyOnWeekDaysOfMonths() const override { return m_rule.monthsOfYearlyOnWeekDaysOfMonths(); }
    void setMonthsOfYearlyOnWeekDaysOfMonths(MonthFlags months) override;
    WeekFlags weeksOfYearlyOnWeekDaysOfMonths() const override { return m_rule.weeksOfYearlyOnWeekDaysOfMonths(); }
    void setWeeksOfYearlyOnWeekDaysOfMonths(WeekFlags weeks) override;
    DayFlags weekDaysOfYearlyOnWeekDaysOfMonths() const override { return m_rule.weekDaysOfYearlyOnWeekDaysOfMonths(); }
    void setWeekDaysOfYearlyOnWeekDaysOfMonths(DayFlags days) override;

    // Called after a user edit has been applied to the rule and announced; empty here. The
    // pairs and the triple come packed as the rule packs them: MonthlyByDay days in bits 0-7 and
    // weeks in 8-15; YearlyByDate months in 0-15 and day in 16-23; YearlyByDay months in 0-15,
    // days in 16-23 and weeks in 24-31.
    virtual void commitType(RecurrenceType type);
    virtual void commitWeeklyDays(DayFlags days);
    virtual void commitMonthlyOnWeekDays(quint16 daysAndWeeks);
    virtual void commitDayOfMonth(quint8 day);
    virtual void commitYearlyOnDateOfMonths(quint32 monthsAndDay);
    virtual void commitYearlyOnWeekDaysOfMonths(quint32 monthsDaysAndWeeks);
    virtual void commitFrequency(quint16 frequency);

    // The working rule, which the host reads when it stores a change of type.
    const RecurrenceRule& rule() const { return m_rule; }
    // Takes over the stored rule; calls no commit hook.
    void setRule(const RecurrenceRule& stored);
    // Announces every property with its current value, so that new controls show the state.
    void emitAllSignals();
    // The remembered frequency of a kind of rule: 1 for Once, Yearly and unknown kinds.
    quint16 rememberedFrequency(RecurrenceType type) const;

    // Quiet appliers: write a value into the rule and announce it, without remembering or
    // committing it.
    void applyWeeklyDays(DayFlags days);
    void applyMonthlyOnWeekDays(quint16 daysAndWeeks);
    void applyDayOfMonth(quint8 day);
    void applyYearlyOnDateOfMonths(quint32 monthsAndDay);
    void applyYearlyOnWeekDaysOfMonths(quint32 monthsDaysAndWeeks);
    void applyFrequency(quint16 frequency);
    // Remembers a frequency for the current kind only (nothing for Once and Yearly).
    void rememberFrequency(quint16 frequency);

private:
    void emitMonthlyOnWeekDays();
    void emitYearlyOnDateOfMonths();
    void emitYearlyOnWeekDaysOfMonths();
    void setMonthlyPair(quint16 daysAndWeeks);
    void setYearlyByDatePair(quint32 monthsAndDay);
    void setYearlyByDayTriple(quint32 monthsDaysAndWeeks);

    RecurrenceRule m_rule;
    DayFlags m_weeklyDays = Monday;
    quint16 m_monthlyOnWeekDays = quint16(Monday) | (quint16(First) << 8);
    quint8 m_dayOfMonth = 0;
    quint32 m_yearlyOnDateOfMonths = quint32(1) << 16;
    quint32 m_yearlyOnWeekDaysOfMonths = (quint32(Monday) << 16) | (quint32(First) << 24);
    // Indexed by RecurrenceType; the entries of Once and Yearly stay 1.
    std::array<quint16, 8> m_frequencies{1, 1, 1, 1, 1, 1, 1, 1};
};

} // namespace Scheduling
