#pragma once
// Whether a trigger may carry a rate limit. For an IO-module trigger that depends on its
// module's trigger template, whose flag only the parsed package holds (the stored template
// does not keep it): the IO module library installs the lookup by type number.

#include "programming/TriggerData.h"

#include <functional>
#include <optional>

using IoModuleRateLimitLookup = std::function<std::optional<bool>(quint16 typeNumber)>;
void setIoModuleRateLimitLookup(IoModuleRateLimitLookup lookup);

// TriggerData::supportsRateLimit with an IO-module trigger's flag from the installed lookup
// (none installed, or an unknown type: no rate limit).
bool triggerSupportsRateLimit(const TriggerData& data);
