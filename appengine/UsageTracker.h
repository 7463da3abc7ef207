#pragma once
// The usage index lives in appengine/usage_tracker; this name stays for the code that included it.
#include "appengine/usage_tracker/UsageTracker.h"
