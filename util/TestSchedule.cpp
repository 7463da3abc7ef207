#include "util/TestSchedule.h"

#include "model/ArchiveTypes.h"

#include "archive/Stream.h"

MODEL_REGISTER_RECORD(TestSchedule)

void TestSchedule::read(InStream& in)
{
    in >> timeOfDay;
    in.openTag(int(Scheduling::RecurrenceRule::ArchiveTypeId));
    rule.read(in);
    in.closeTag(int(Scheduling::RecurrenceRule::ArchiveTypeId));
    if (!timeOfDay.isValid())
        timeOfDay = QTime(0, 0);
    if (in.version() <= LastYearlyMeansByDate && rule.type() == Scheduling::RecurrenceType::Yearly)
        rule.setType(Scheduling::RecurrenceType::YearlyByDate);
}

void TestSchedule::write(OutStream& out) const
{
    out << timeOfDay;
    out.openTag(int(Scheduling::RecurrenceRule::ArchiveTypeId), true);
    rule.write(out);
    out.closeTag(int(Scheduling::RecurrenceRule::ArchiveTypeId));
}
