// Two stand-ins of the compute library for the loader's tests: one hands out an engine that says
// it is loaded, the other ends the process inside the entry point, as a crashing driver would.

#include "playback/KernelManager.h"

#include <cstdlib>

namespace {

class LoadedManager : public KernelManager {
public:
    bool openClLoaded() const override { return true; }
};

[[maybe_unused]] ComputeTraceCallback gTrace = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) KernelManager* createOpenClManager(ComputeTraceCallback trace)
{
#ifdef ENGINE_LIBRARY_ABORTS
    (void)trace;
    std::abort();
#else
    gTrace = trace;
    return new LoadedManager;
#endif
}
