#pragma once
// Diagnostics of the compute library: one trace line per failure, handed to the callback that
// the program gave to createOpenClManager (nothing is written without one).

#include "playback/KernelManager.h"

namespace OpenClTrace {

void setCallback(ComputeTraceCallback callback);
ComputeTraceCallback callback();

void trace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace OpenClTrace
