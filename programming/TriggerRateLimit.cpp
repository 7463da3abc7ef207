#include "programming/TriggerRateLimit.h"

namespace {
IoModuleRateLimitLookup& installed()
{
    static IoModuleRateLimitLookup lookup;
    return lookup;
}
} // namespace

void setIoModuleRateLimitLookup(IoModuleRateLimitLookup lookup)
{
    installed() = std::move(lookup);
}

bool triggerSupportsRateLimit(const TriggerData& data)
{
    std::optional<bool> flag;
    if (const IoModuleRecord* record = data.ioModuleRecord(); record && installed())
        flag = installed()(record->typeIndex);
    return TriggerData::supportsRateLimit(data.type(), flag);
}
