#pragma once
// Built-in constant tables of the fixed-point sun-time calculation (16.16 values).

#include <cstdint>

namespace Astro::SunTables {

struct DaySlot {
    std::int32_t equationOfTime; // minutes
    std::int32_t cosDeclination;
    std::int32_t tanDeclination;
};

// Indexed [month 0-11][day of month - 1]. A slot holds the values of the day of a common year
// counted from its month and day, so slots past a month's end hold the following days.
extern const DaySlot kDayTable[12][31];

// Entry i is arccos(-1 + i / 511) in degrees.
constexpr int kArcCosEntries = 1023;
extern const std::int32_t kArcCosTable[kArcCosEntries];

} // namespace Astro::SunTables
