#include "commands/RdmTestScheduleCommands.h"

#include "archive/ArchiveAccess.h"
#include "output/RdmProjectProperties.h"
#include "util/TestSchedule.h"

#include <QtCore/QCoreApplication>

using Scheduling::DayFlags;
using Scheduling::RecurrenceRule;

namespace {
QString commandText(const char* source)
{
    return QCoreApplication::translate("RdmTestScheduleCommands", source);
}

quint32 keyOf(int testId)
{
    return testId < 0 ? RdmProjectProperties::ProjectWide : quint32(testId);
}
} // namespace

AbstractSetRdmTestScheduleCommand::AbstractSetRdmTestScheduleCommand(int testId, const QString& text,
                                                                     QUndoCommand* parent)
    : ArchiveCommand(text, parent), m_testId(testId)
{
}

bool AbstractSetRdmTestScheduleCommand::prepare()
{
    const Archive::ConstObjectPtr<RdmProjectProperties> settings(
        Archive::getObject(RdmProjectProperties::ArrayId, RdmProjectProperties::ObjectId));
    if (!settings)
        return false;
    const std::optional<TestSchedule> stored = settings->getTestSchedule(keyOf(m_testId));
    return stored && differs(*stored);
}

void AbstractSetRdmTestScheduleCommand::swap()
{
    auto* settings =
        Archive::editObject(RdmProjectProperties::ArrayId, RdmProjectProperties::ObjectId).as<RdmProjectProperties>();
    if (!settings)
        return;
    std::optional<TestSchedule> stored = settings->getTestSchedule(keyOf(m_testId));
    if (!stored)
        return;
    exchange(*stored);
    settings->setTestSchedule(keyOf(m_testId), *stored);
}

namespace RdmScheduleFields {
QTime time(const TestSchedule& s) { return s.timeOfDay; }
void setTime(TestSchedule& s, const QTime& v) { s.timeOfDay = v; }
RecurrenceRule rule(const TestSchedule& s) { return s.rule; }
void setRule(TestSchedule& s, const RecurrenceRule& v) { s.rule = v; }
DayFlags weeklyDays(const TestSchedule& s) { return s.rule.weeklyDays(); }
void setWeeklyDays(TestSchedule& s, const DayFlags& v) { s.rule.setWeeklyDays(v); }
quint16 monthlyWeekDays(const TestSchedule& s) { return s.rule.monthlyOnWeekDaysAndWeeks(); }
void setMonthlyWeekDays(TestSchedule& s, const quint16& v) { s.rule.setMonthlyOnWeekDays(DayFlags(v & 0xFF), quint8(v >> 8)); }
quint8 monthlyDate(const TestSchedule& s) { return s.rule.dayOfMonth(); }
void setMonthlyDate(TestSchedule& s, const quint8& v) { s.rule.setDayOfMonth(v); }
quint32 yearlyOnDateOfMonths(const TestSchedule& s) { return s.rule.yearlyOnDateOfMonths(); }
void setYearlyOnDateOfMonths(TestSchedule& s, const quint32& v)
{
    s.rule.setYearlyOnDateOfMonths(quint16(v & 0xFFFF), quint8(v >> 16));
}
quint32 yearlyOnWeekDaysOfMonths(const TestSchedule& s) { return s.rule.yearlyOnWeekDaysOfMonths(); }
void setYearlyOnWeekDaysOfMonths(TestSchedule& s, const quint32& v)
{
    s.rule.setYearlyOnWeekDaysOfMonths(quint16(v & 0xFFFF), DayFlags(v >> 16), quint8(v >> 24));
}
quint16 frequency(const TestSchedule& s) { return s.rule.frequency(); }
void setFrequency(TestSchedule& s, const quint16& v) { s.rule.setFrequency(v); }
} // namespace RdmScheduleFields

SetRdmTestTimeCommand::SetRdmTestTimeCommand(int testId, const QTime& value, QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test time"), parent)
{
}
SetRdmRecurrenceTypeCommand::SetRdmRecurrenceTypeCommand(int testId, const RecurrenceRule& value, QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test schedule"), parent)
{
}
SetRdmWeeklyDaysCommand::SetRdmWeeklyDaysCommand(int testId, const DayFlags& value, QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test weekly days"), parent)
{
}
SetRdmMonthlyWeekDaysCommand::SetRdmMonthlyWeekDaysCommand(int testId, const quint16& value, QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test monthly week days"), parent)
{
}
SetRdmMonthlyDateCommand::SetRdmMonthlyDateCommand(int testId, const quint8& value, QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test monthly date"), parent)
{
}
SetRdmYearlyOnDateOfMonthsCommand::SetRdmYearlyOnDateOfMonthsCommand(int testId, const quint32& value,
                                                                     QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test yearly month date"), parent)
{
}
SetRdmYearlyOnWeekDaysOfMonthsCommand::SetRdmYearlyOnWeekDaysOfMonthsCommand(int testId, const quint32& value,
                                                                             QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test yearly monthly weekdays"), parent)
{
}
SetRdmRecurrenceFrequencyCommand::SetRdmRecurrenceFrequencyCommand(int testId, const quint16& value,
                                                                   QUndoCommand* parent)
    : SetRdmTestScheduleFieldCommand(testId, value, commandText("Set RDM test recurrence frequency"), parent)
{
}
