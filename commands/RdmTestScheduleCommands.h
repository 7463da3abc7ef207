#pragma once
// Undo commands that change one field of a stored RDM test schedule (the project-wide one, id -1,
// or the one of a universe that overrides it), in the project's RDM settings (object 21 of
// array 0). prepare refuses when there is no settings object, no schedule for the id, or the
// stored field already has the value. Every command is its own undo step; redo and undo swap the
// command's value with the stored one. The data commands also give the stored rule their kind.

#include "appengine/ArchiveCommand.h"
#include "scheduling/RecurrenceRule.h"

#include <QtCore/QTime>

struct TestSchedule;

class AbstractSetRdmTestScheduleCommand : public ArchiveCommand {
public:
    AbstractSetRdmTestScheduleCommand(int testId, const QString& text, QUndoCommand* parent);

    int testId() const { return m_testId; }
    bool prepare() override;

protected:
    void doArchiveEdit() override { swap(); }
    void undoArchiveEdit() override { swap(); }

    // Whether the stored schedule differs from the command's value.
    virtual bool differs(const TestSchedule& stored) const = 0;
    // Writes the command's value into the stored schedule and keeps the value it replaced.
    virtual void exchange(TestSchedule& stored) = 0;

private:
    void swap();

    int m_testId;
};

// One field of the schedule, read and written by the two functions.
template <class Value, Value (*Read)(const TestSchedule&), void (*Write)(TestSchedule&, const Value&)>
class SetRdmTestScheduleFieldCommand : public AbstractSetRdmTestScheduleCommand {
public:
    SetRdmTestScheduleFieldCommand(int testId, const Value& value, const QString& text, QUndoCommand* parent)
        : AbstractSetRdmTestScheduleCommand(testId, text, parent), m_value(value)
    {
    }
    const Value& value() const { return m_value; }

protected:
    bool differs(const TestSchedule& stored) const override { return !(Read(stored) == m_value); }
    void exchange(TestSchedule& stored) override
    {
        const Value previous = Read(stored);
        Write(stored, m_value);
        m_value = previous;
    }

private:
    Value m_value;
};

namespace RdmScheduleFields {
QTime time(const TestSchedule& s);
void setTime(TestSchedule& s, const QTime& v);
Scheduling::RecurrenceRule rule(const TestSchedule& s);
void setRule(TestSchedule& s, const Scheduling::RecurrenceRule& v);
Scheduling::DayFlags weeklyDays(const TestSchedule& s);
void setWeeklyDays(TestSchedule& s, const Scheduling::DayFlags& v);
quint16 monthlyWeekDays(const TestSchedule& s);
void setMonthlyWeekDays(TestSchedule& s, const quint16& v);
quint8 monthlyDate(const TestSchedule& s);
void setMonthlyDate(TestSchedule& s, const quint8& v);
quint32 yearlyOnDateOfMonths(const TestSchedule& s);
void setYearlyOnDateOfMonths(TestSchedule& s, const quint32& v);
quint32 yearlyOnWeekDaysOfMonths(const TestSchedule& s);
void setYearlyOnWeekDaysOfMonths(TestSchedule& s, const quint32& v);
quint16 frequency(const TestSchedule& s);
void setFrequency(TestSchedule& s, const quint16& v);
} // namespace RdmScheduleFields

#define ORCHELIN_RDM_SCHEDULE_COMMAND(Name, Value, Field, SetField)                                                  \
    class Name : public SetRdmTestScheduleFieldCommand<Value, &RdmScheduleFields::Field, &RdmScheduleFields::SetField> { \
    public:                                                                                                         \
        Name(int testId, const Value& value, QUndoCommand* parent = nullptr);                                       \
    };

ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmTestTimeCommand, QTime, time, setTime)
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmRecurrenceTypeCommand, Scheduling::RecurrenceRule, rule, setRule)
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmWeeklyDaysCommand, Scheduling::DayFlags, weeklyDays, setWeeklyDays)
// Weekdays in the low byte, weeks in the high byte.
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmMonthlyWeekDaysCommand, quint16, monthlyWeekDays, setMonthlyWeekDays)
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmMonthlyDateCommand, quint8, monthlyDate, setMonthlyDate)
// Months in bits 0-15, the day in bits 16-23.
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmYearlyOnDateOfMonthsCommand, quint32, yearlyOnDateOfMonths,
                              setYearlyOnDateOfMonths)
// Months in bits 0-15, weekdays in 16-23, weeks in 24-31.
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmYearlyOnWeekDaysOfMonthsCommand, quint32, yearlyOnWeekDaysOfMonths,
                              setYearlyOnWeekDaysOfMonths)
ORCHELIN_RDM_SCHEDULE_COMMAND(SetRdmRecurrenceFrequencyCommand, quint16, frequency, setFrequency)

#undef ORCHELIN_RDM_SCHEDULE_COMMAND
