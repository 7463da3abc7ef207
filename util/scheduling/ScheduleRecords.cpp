#include "util/scheduling/ScheduleRecords.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "scheduling/event/ExtentStream.h"

namespace Scheduling {

void LegacyRuleRecord::read(InStream& in)
{
    rule = readLegacyRuleFields(in);
}

void LegacyRuleRecord::write(OutStream& out) const
{
    writeLegacyRuleFields(out, rule);
}

void ExtentRecord::read(InStream& in)
{
    extent = Extent();
    readExtentFields(in, extent);
}

void ExtentRecord::write(OutStream& out) const
{
    writeExtentFields(out, extent);
}

void DateRangeRecord::read(InStream& in)
{
    range = DateRange();
    in >> range.first >> range.last;
}

void DateRangeRecord::write(OutStream& out) const
{
    out << range.first << range.last;
}

} // namespace Scheduling

// A default rule, the null extent and a range of two null dates.
MODEL_REGISTER_RECORD(Scheduling::RecurrenceRule)
MODEL_REGISTER_RECORD(Scheduling::LegacyRuleRecord)
MODEL_REGISTER_RECORD(Scheduling::ExtentRecord)
MODEL_REGISTER_RECORD(Scheduling::DateRangeRecord)
