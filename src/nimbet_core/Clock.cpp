#include "nimbet_core/Clock.h"

#include <sys/time.h>

#include <ctime>

namespace Time {

// The boot clock counts from boot, keeps counting through suspend and is never set back.
int64_t millisecsSinceBoot()
{
    timespec now;
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t microsecsSinceBoot()
{
    timespec now;
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t getCurrent()
{
    static const int64_t base = millisecsSinceBoot();
    return millisecsSinceBoot() - base;
}

int64_t getTimeOfDay()
{
    timeval now;
    if (::gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

} // namespace Time
