#pragma once
// When a periodic test runs: a time of day and a recurrence rule. A plain value nested in the
// stored form of its holder (the project's RDM settings hold one as an optional value).
//
// The other small shared record, the space location, is SpaceLocation in model/ProjectSettings.h.

#include "scheduling/RecurrenceRule.h"

#include <QtCore/QTime>

class InStream;
class OutStream;

struct TestSchedule {
    static constexpr quint32 ArchiveTypeId = 653;
    // Up to this version a yearly rule meant a yearly rule by date.
    static constexpr quint16 LastYearlyMeansByDate = 684;

    QTime timeOfDay{0, 0};
    Scheduling::RecurrenceRule rule;

    // QTime, then the rule framed in 652. A null time reads as midnight; a yearly rule of an old
    // file becomes yearly by date (with the new type's settings at 0 and interval 1).
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const TestSchedule&, const TestSchedule&) = default;
};
