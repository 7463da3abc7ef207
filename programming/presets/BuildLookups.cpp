#include "programming/presets/BuildLookups.h"

#include <mutex>

namespace BuildLookups {
namespace {
std::mutex g_mutex;
DaliInterfaceUniverse g_daliUniverse;
} // namespace

void setDaliInterfaceUniverse(DaliInterfaceUniverse lookup)
{
    std::lock_guard lock(g_mutex);
    g_daliUniverse = std::move(lookup);
}

qint32 daliInterfaceUniverse(quint32 interfaceId)
{
    DaliInterfaceUniverse f;
    {
        std::lock_guard lock(g_mutex);
        f = g_daliUniverse;
    }
    return f ? f(interfaceId) : -1;
}

} // namespace BuildLookups
