#pragma once
// Stored forms of recurrence rules, occurrence extents and date ranges in the project archive.
// Each reader accepts every older layout by the stream's version; writers use the newest.

#include "scheduling/RecurrenceRule.h"
#include "scheduling/event/Extent.h"

class InStream;
class OutStream;

namespace Scheduling {

inline constexpr int RuleBlockId = 652;
inline constexpr int LegacyRuleBlockId = 364;
inline constexpr int ExtentBlockId = 516;
inline constexpr int DateRangeBlockId = 518;

void writeRule(OutStream& out, const RecurrenceRule& rule);
// Reads a rule block (or, in files of version 583 or lower, the legacy rule block).
RecurrenceRule readRule(InStream& in);
RecurrenceRule readLegacyRule(InStream& in);
// The fields inside a legacy rule block. The writer gives the old layout for the kinds it has
// (daily, weekly, monthly by day or date, yearly) and Once for the others.
RecurrenceRule readLegacyRuleFields(InStream& in);
void writeLegacyRuleFields(OutStream& out, const RecurrenceRule& rule);

void writeExtent(OutStream& out, const Extent& extent);
// Reads an extent block into `extent` through its setters.
void readExtent(InStream& in, Extent& extent);
// The fields inside an extent block.
void writeExtentFields(OutStream& out, const Extent& extent);
void readExtentFields(InStream& in, Extent& extent);
// The block-less extent of events in files of version 385 or lower.
void readLegacyExtent(InStream& in, Extent& extent);

void writeDateRange(OutStream& out, const DateRange& range);
DateRange readDateRange(InStream& in);

} // namespace Scheduling
