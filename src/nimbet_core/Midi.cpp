#include "nimbet_core/Midi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* kindName(quint8 kind)
{
    switch (kind) {
    case Midi::Invalid: return "Invalid";
    case Midi::NoteOff: return "Note Off";
    case Midi::NoteOn: return "Note On";
    case Midi::Aftertouch: return "Aftertouch";
    case Midi::ControlChange: return "Control Change";
    case Midi::ProgramChange: return "Program Change";
    case Midi::ChannelPressure: return "Channel Pressure";
    case Midi::PitchWheel: return "Pitch Wheel";
    case Midi::System: return "Extended";
    default: return "Unmatched";
    }
}

// Appends to a bounded text, cutting what does not fit.
class TextSink {
public:
    TextSink(char* buffer, std::size_t size) : m_buffer(buffer), m_size(size) {}

    void append(const char* text)
    {
        for (; *text && m_length + 1 < m_size; ++text)
            m_buffer[m_length++] = *text;
    }

    void finish()
    {
        if (m_size > 0)
            m_buffer[m_length] = '\0';
    }

private:
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_length = 0;
};

quint8 placeholderByte(const MidiCueField& field)
{
    const quint8 digits = quint8(std::clamp<int>(field.digits, 1, 4));
    return quint8(0x80 | (field.format & 0x60) | ((digits - 1) << 3) | (field.variable & 7));
}

void appendCueField(std::vector<quint8>& data, const MidiCueField& field)
{
    if (field.number == kCapturedCue) {
        data.push_back(placeholderByte(field));
        return;
    }
    char text[16];
    const char* end = cueNumberText(text, text + sizeof text, field.number);
    data.insert(data.end(), reinterpret_cast<const quint8*>(text), reinterpret_cast<const quint8*>(end));
}

} // namespace

void MidiMessage::set(quint8 newKind, quint8 newChannel, const quint8* bytes, std::size_t length)
{
    kind = newKind;
    channel = newChannel;
    setData(bytes, length);
}

void MidiMessage::setData(const quint8* bytes, std::size_t length)
{
    if (bytes == nullptr)
        length = 0;
    data.assign(bytes, bytes + length);
}

bool MidiMessage::matchesHeader(const MidiMessage& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Midi::System)
        return channel == other.channel;
    return channel == other.channel || channel == Midi::AnyChannel
        || other.channel == Midi::AnyChannel;
}

bool MidiMessage::matches(const MidiMessage& other) const
{
    return matchesHeader(other) && data == other.data;
}

bool MidiMessage::hasCaptures() const
{
    return std::any_of(data.begin(), data.end(), [](quint8 b) { return (b & 0x80) != 0; });
}

void MidiMessage::toText(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return;
    TextSink text(buffer, size);
    char piece[32];
    std::snprintf(piece, sizeof piece, "Status: %s", kindName(kind));
    text.append(piece);
    if (kind != Midi::Invalid) {
        if (kind == Midi::System) {
            std::snprintf(piece, sizeof piece, " %u:", unsigned(channel));
            text.append(piece);
        } else if (kind < Midi::System) {
            std::snprintf(piece, sizeof piece, ", Channel %u:", unsigned(channel) + 1);
            text.append(piece);
        }
        for (quint8 b : data) {
            std::snprintf(piece, sizeof piece, " 0x%02x", unsigned(b));
            text.append(piece);
        }
        if (kind == Midi::System)
            text.append(" 0xf7");
    }
    text.finish();
}

std::size_t MidiMessage::encode(quint8* buffer, std::size_t size) const
{
    if (buffer == nullptr || size < 3 || kind > Midi::System || channel > 15 || hasCaptures())
        return 0;
    const bool sysex = kind == Midi::System && channel == Midi::SystemExclusive;
    const std::size_t needed = 1 + data.size() + (sysex ? 1 : 0);
    // A message cut short would reach the device as a different, complete-looking message.
    if (needed > size)
        return 0;
    buffer[0] = quint8(0x80 | (kind << 4) | channel);
    std::copy(data.begin(), data.end(), buffer + 1);
    if (sysex)
        buffer[needed - 1] = 0xF7;
    return needed;
}

bool readMidiMessageFromQueue(MidiMessage& message, MidiByteQueue& queue)
{
    auto take = [&queue]() {
        const quint8 b = queue.bytes[queue.readPosition];
        queue.readPosition = (queue.readPosition + 1) % MidiByteQueue::kSize;
        queue.count.fetch_sub(1, std::memory_order_acq_rel);
        return b;
    };
    bool found = false;
    if (queue.count.load(std::memory_order_acquire) > 0) {
        queue.readPosition %= MidiByteQueue::kSize;
        const quint8 status = take();
        message.kind = quint8((status >> 4) & 7);
        message.channel = quint8(status & 0x0F);
        const quint32 remaining =
            std::min(queue.count.load(std::memory_order_acquire), MidiByteQueue::kSize - 1);
        message.data.clear();
        message.data.reserve(remaining);
        for (quint32 i = 0; i < remaining; ++i)
            message.data.push_back(take());
        found = true;
    }
    queue.count.store(0, std::memory_order_release);
    queue.readPosition = 0;
    queue.writePosition = 0;
    return found;
}

void makeTimeCodeFullFrame(MidiMessage& message, quint8 deviceId, quint8 rate, quint8 hours,
                           quint8 minutes, quint8 seconds, quint8 frames)
{
    message.kind = Midi::System;
    message.channel = Midi::SystemExclusive;
    message.data = {0x7F, quint8(deviceId & 0x7F), 0x01, 0x01,
                    quint8(((rate & 3) << 5) | (hours & 0x1F)), quint8(minutes & 0x7F),
                    quint8(seconds & 0x7F), quint8(frames & 0x7F)};
}

void appendTimeCodeQuarterFrame(MidiMessage& message, quint8 piece, quint8 value)
{
    message.kind = Midi::System;
    message.channel = Midi::TimeCodeQuarterFrame;
    message.data.push_back(quint8(((piece & 7) << 4) | (value & 0x0F)));
}

void makeShowControlMessage(MidiMessage& message, quint8 deviceId, quint8 commandFormat,
                            quint8 command, const MidiCueField& qNumber, const MidiCueField& qList)
{
    std::vector<quint8> data = {0x7F, deviceId, 0x02, commandFormat, command};
    appendCueField(data, qNumber);
    if (command == Msc::Go) {
        data.push_back(0x00);
        appendCueField(data, qList);
    }
    message.kind = Midi::System;
    message.channel = Midi::SystemExclusive;
    message.data = std::move(data);
}

bool parseCueNumber(const MidiMessage& message, std::size_t& position, quint32& cueNumber)
{
    const std::vector<quint8>& data = message.data;
    if (position >= data.size()) {
        cueNumber = 0;
        return true;
    }
    if (data[position] == 0)
        return false;
    quint32 integer = 0;
    quint32 fraction = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; position < data.size(); ++position) {
        const quint8 c = data[position];
        if (c == 0 || c >= 128)
            break;
        if (c == '.') {
            if (inFraction)
                break;
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            if (!inFraction) {
                integer = integer * 10 + (c - '0');
                if (integer > 0xFFFF)
                    return false; // does not fit the 16-bit integer part
            } else if (fractionDigits < 4) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
        } else {
            return false;
        }
    }
    quint32 result = integer << 16;
    if (fraction != 0) {
        for (int i = fractionDigits; i < 4; ++i)
            fraction *= 10;
        result |= fraction;
    }
    cueNumber = result;
    return true;
}

bool parseShowControlMessage(const MidiMessage& message, quint8& deviceId, quint8& commandFormat,
                             quint8& command, MidiCueField& qNumber, MidiCueField& qList)
{
    const std::vector<quint8>& data = message.data;
    if (message.kind != Midi::System || message.channel != Midi::SystemExclusive
        || data.size() < 5 || data[0] != 0x7F || data[2] != 0x02)
        return false;
    const quint8 cmd = data[4];
    if (cmd != Msc::Go && cmd != Msc::Stop && cmd != Msc::Resume && cmd != Msc::GoOff)
        return false;
    deviceId = data[1];
    commandFormat = data[3];
    command = cmd;

    std::size_t position = 5;
    int field = 0;
    while (position < data.size()) {
        MidiCueField parsed;
        const quint8 b = data[position];
        if (b & 0x80) {
            parsed = MidiCueField{kCapturedCue, quint8(b & 0x60), quint8(((b >> 3) & 3) + 1),
                                  quint8(b & 7)};
            ++position;
        } else {
            quint32 number = 0;
            if (!parseCueNumber(message, position, number)) {
                if (field < 2)
                    return false;
                break; // a bad field after the two we read changes nothing
            }
            parsed = MidiCueField{number, 0x20, 1, 0};
        }
        if (field == 0)
            qNumber = parsed;
        else if (field == 1)
            qList = parsed;
        ++field;
        while (position < data.size() && data[position] == 0)
            ++position;
    }
    return true;
}

char* cueNumberText(char* buffer, char* end, quint32 cueNumber)
{
    if (buffer == nullptr || end <= buffer)
        return buffer;
    char text[16];
    const unsigned integer = cueNumber >> 16;
    const unsigned fraction = std::min(cueNumber & 0xFFFFu, 9999u);
    int length = 0;
    if (fraction == 0) {
        length = std::snprintf(text, sizeof text, "%u", integer);
    } else {
        length = std::snprintf(text, sizeof text, "%u.%04u", integer, fraction);
        while (text[length - 1] == '0')
            --length;
    }
    const std::size_t n = std::min<std::size_t>(std::size_t(length), std::size_t(end - buffer));
    std::memcpy(buffer, text, n);
    return buffer + n;
}

double cueNumberToDouble(quint32 cueNumber)
{
    return double(cueNumber & 0xFFFFu) / 10000.0 + double(cueNumber >> 16);
}

quint32 cueNumberFromDouble(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 65535.99995)
        return (65535u << 16) | 9999u;
    double whole = std::trunc(value);
    long fraction = std::lround((value - whole) * 10000.0);
    if (fraction >= 10000) { // 2.99999 rounds up to the next whole number
        whole += 1.0;
        fraction = 0;
    }
    return (quint32(whole) << 16) + quint32(fraction);
}
