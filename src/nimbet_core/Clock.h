#pragma once
// Clocks. All values are signed 64-bit integers.

#include <cstdint>

namespace Time {

// Milliseconds since the system booted (0 when the boot clock cannot be read).
int64_t millisecsSinceBoot();
// Microseconds since the system booted (0 when the boot clock cannot be read).
int64_t microsecsSinceBoot();
// Milliseconds since the first call of getCurrent in this process.
int64_t getCurrent();
// Milliseconds since the Unix epoch, or 0 when the wall clock cannot be read.
int64_t getTimeOfDay();

} // namespace Time
