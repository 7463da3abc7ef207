#pragma once
// The scheduling values as archive records, so that the class registry can make them for their
// type ids: a rule (652, and the old rule layout 364), an occurrence extent (516) and a date
// range (518). Their owners (events, test schedules) normally write them as nested blocks; the
// registry makes a Model::RecordObject holding one of these records.

#include "scheduling/RecurrenceRule.h"
#include "scheduling/event/Extent.h"

class InStream;
class OutStream;

namespace Scheduling {

// A rule in the old layout (legacy kind numbering, frequency only for daily rules).
struct LegacyRuleRecord {
    static constexpr quint32 ArchiveTypeId = 364;
    RecurrenceRule rule;

    void read(InStream& in);
    void write(OutStream& out) const;
};

struct ExtentRecord {
    static constexpr quint32 ArchiveTypeId = 516;
    Extent extent;

    void read(InStream& in);
    void write(OutStream& out) const;
};

struct DateRangeRecord {
    static constexpr quint32 ArchiveTypeId = 518;
    DateRange range;

    void read(InStream& in);
    void write(OutStream& out) const;
};

} // namespace Scheduling
