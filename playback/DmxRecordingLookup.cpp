#include "playback/DmxRecordingLookup.h"

#include <mutex>

namespace DmxRecordingLookup {
namespace {
std::mutex g_mutex;
Function g_function;
} // namespace

void install(Function function)
{
    std::lock_guard lock(g_mutex);
    g_function = std::move(function);
}

std::optional<DmxRecordingInfo> find(quint32 number)
{
    Function f;
    {
        std::lock_guard lock(g_mutex);
        f = g_function;
    }
    return f ? f(number) : std::nullopt;
}
} // namespace DmxRecordingLookup
