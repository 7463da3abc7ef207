#include "commands/TimelineElEditCallbackInterface.h"

namespace {
TimelineElEditCallbackInterface* g_registered = nullptr;
}

TimelineElEditCallbackInterface::~TimelineElEditCallbackInterface()
{
    unregisterCallback(this);
}

TimelineElEditCallbackInterface* TimelineElEditCallbackInterface::registered()
{
    return g_registered;
}

bool TimelineElEditCallbackInterface::registerCallback(TimelineElEditCallbackInterface* callback)
{
    if (g_registered == nullptr)
        g_registered = callback;
    return g_registered == callback;
}

void TimelineElEditCallbackInterface::unregisterCallback(TimelineElEditCallbackInterface* callback)
{
    if (g_registered == callback)
        g_registered = nullptr;
}
