#include "opencl/OpenClTrace.h"

#include <atomic>

namespace OpenClTrace {

namespace {
std::atomic<ComputeTraceCallback> gCallback{nullptr};
}

void setCallback(ComputeTraceCallback callback) { gCallback.store(callback); }

ComputeTraceCallback callback() { return gCallback.load(); }

void trace(int level, const char* format, ...)
{
    const ComputeTraceCallback sink = gCallback.load();
    if (!sink)
        return;
    va_list args;
    va_start(args, format);
    sink(level, format, args);
    va_end(args);
}

} // namespace OpenClTrace
