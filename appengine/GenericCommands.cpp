#include "appengine/GenericCommands.h"

#include <atomic>

namespace GenericCommands {

int nextCommandId()
{
    // Clear of the ids the hand-written mergeable commands use.
    static std::atomic<int> next{0x4000};
    return next++;
}

} // namespace GenericCommands
