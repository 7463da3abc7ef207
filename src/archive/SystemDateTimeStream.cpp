#include "archive/Stream.h"

#include "archive/ClassRegistry.h"
#include "nimbet_core/SystemDateTime.h"

// The seven bytes of a local date and time, in field order, in a record of their own.
InStream& InStream::operator>>(SystemDateTime& value)
{
    openTag(ClassCode::SystemDateTime);
    quint8 fields[7] = {};
    for (quint8& f : fields)
        *this >> f;
    value.second = fields[0];
    value.minute = fields[1];
    value.hour = fields[2];
    value.weekday = fields[3];
    value.day = fields[4];
    value.month = fields[5];
    value.year = fields[6];
    closeTag(ClassCode::SystemDateTime);
    return *this;
}

OutStream& OutStream::operator<<(const SystemDateTime& value)
{
    openTag(ClassCode::SystemDateTime, true);
    for (const quint8 f : {value.second, value.minute, value.hour, value.weekday, value.day, value.month,
                           value.year})
        *this << f;
    closeTag(ClassCode::SystemDateTime);
    return *this;
}
