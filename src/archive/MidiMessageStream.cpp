// Stored form of MidiMessage: kind, channel, then the data bytes as a "vector" record (a 32-bit
// count and one byte each).

#include "nimbet_core/Midi.h"

#include "archive/ClassRegistry.h"
#include "archive/Stream.h"

void MidiMessage::write(OutStream& stream) const
{
    stream << quint8(kind) << quint8(channel);
    stream.openTag(ClassCode::Vector, true);
    stream << quint32(data.size());
    for (quint8 b : data)
        stream << b;
    stream.closeTag(ClassCode::Vector);
}

void MidiMessage::read(InStream& stream)
{
    quint8 storedKind = 0, storedChannel = 0;
    stream >> storedKind >> storedChannel;
    stream.openTag(ClassCode::Vector);
    quint32 count = 0;
    stream >> count;
    std::vector<quint8> bytes;
    // The count comes from the file: bytes are taken one by one, and a count larger than the
    // data left fails at the end of the data instead of allocating what the count claims.
    for (quint32 i = 0; i < count; ++i) {
        quint8 b = 0;
        stream >> b;
        stream.checkRead();
        bytes.push_back(b);
    }
    stream.closeTag(ClassCode::Vector);
    kind = storedKind;
    channel = storedChannel;
    data = std::move(bytes);
}
