#include "archive/Stream.h"

#include "archive/ClassRegistry.h"

#include <stdexcept>

// The seven bytes of a local date and time, in field order, in a record of their own. Finished
// when the core value type is available.
InStream& InStream::operator>>(SystemDateTime&)
{
    throw std::logic_error("SystemDateTime is not streamable yet");
}

OutStream& OutStream::operator<<(const SystemDateTime&)
{
    throw std::logic_error("SystemDateTime is not streamable yet");
}
