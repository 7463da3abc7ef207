#pragma once
// MIDI messages as triggers and actions store them (status kind, channel, data bytes), their
// matching as trigger patterns, text and wire forms, the MIDI Time Code builders, and the
// MIDI Show Control builder and parser with their cue numbers.
//
// In a pattern, a data byte with bit 7 set (never valid MIDI data) is a capture placeholder:
// bits 6-5 the format (0x00 MIDI data bytes, 0x40 hexadecimal digits, 0x20 or 0x60 decimal
// digits), bits 4-3 the number of bytes or digits minus one, bits 2-0 the variable slot.

#include <QtCore/QtGlobal>

#include <atomic>
#include <cstddef>
#include <vector>

class InStream;
class OutStream;

namespace Midi {
enum Kind : quint8 {
    NoteOff = 0,
    NoteOn = 1,
    Aftertouch = 2,
    ControlChange = 3,
    ProgramChange = 4,
    ChannelPressure = 5,
    PitchWheel = 6,
    System = 7,
    Invalid = 255,
};
constexpr quint8 AnyChannel = 255;
constexpr quint8 SystemExclusive = 0;  // channel field of a system message
constexpr quint8 TimeCodeQuarterFrame = 1;
} // namespace Midi

struct MidiMessage {
    quint8 kind = Midi::Invalid;
    // Kinds 0-6: MIDI channel 0-15, or AnyChannel in patterns. Kind 7: the status byte's low
    // nibble (0 system exclusive, 1 time code quarter frame, ...).
    quint8 channel = 0;
    // The bytes after the status byte; system exclusive without 0xF0 and 0xF7.
    std::vector<quint8> data;

    void set(quint8 kind, quint8 channel, const quint8* data, std::size_t length);
    void setData(const quint8* data, std::size_t length);

    // Equal kinds and, for kind 7, equal channels; other kinds also match AnyChannel.
    bool matchesHeader(const MidiMessage& other) const;
    // matchesHeader, and the same data byte for byte.
    bool matches(const MidiMessage& other) const;
    bool hasCaptures() const;

    // "Status: Note On, Channel 1: 0x3c 0x64", cut to size - 1 characters and NUL-terminated.
    void toText(char* buffer, std::size_t size) const;
    // Writes the whole wire message and returns its length; returns 0 and writes nothing when
    // the buffer is missing, smaller than 3 bytes or too small for the whole message, or the
    // message cannot be sent (no valid kind, a pattern channel, placeholder bytes).
    std::size_t encode(quint8* buffer, std::size_t size) const;

    // Stored form (defined with the archive streams).
    void read(InStream& stream);
    void write(OutStream& stream) const;

    bool operator==(const MidiMessage&) const = default;
};

// The ring of bytes that MIDI input fills with one message at a time.
struct MidiByteQueue {
    static constexpr quint32 kSize = 512;
    quint8 bytes[kSize] = {};
    quint32 writePosition = 0;
    quint32 readPosition = 0;
    std::atomic<quint32> count{0};
};

// Takes the message in the queue (status byte, then the bytes the count then gives) and empties
// the queue. False when it held nothing.
bool readMidiMessageFromQueue(MidiMessage& message, MidiByteQueue& queue);

// Universal real-time full time code message.
void makeTimeCodeFullFrame(MidiMessage& message, quint8 deviceId, quint8 rate, quint8 hours,
                           quint8 minutes, quint8 seconds, quint8 frames);
// Makes the message a quarter frame and appends the byte (piece << 4) | value.
void appendTimeCodeQuarterFrame(MidiMessage& message, quint8 piece, quint8 value);

// A cue number: bits 31-16 the integer part, bits 15-0 the fraction in ten-thousandths.
constexpr quint32 kCapturedCue = 0xFFFFFFFFu;

// One Q_number or Q_list: a fixed number, or captured into a variable through a placeholder.
struct MidiCueField {
    quint32 number = kCapturedCue;
    quint8 format = 0x20; // placeholder format bits, in place (0x00, 0x20, 0x40 or 0x60)
    quint8 digits = 1;    // 1-4
    quint8 variable = 0;  // 0-7

    bool operator==(const MidiCueField&) const = default;
};

namespace Msc {
enum Command : quint8 { Go = 1, Stop = 2, Resume = 3, GoOff = 11 };
}

// 7F, device, 02, format, command, Q_number, and for GO a 00 and Q_list.
void makeShowControlMessage(MidiMessage& message, quint8 deviceId, quint8 commandFormat,
                            quint8 command, const MidiCueField& qNumber, const MidiCueField& qList);
// True for a show control message with command GO, STOP, RESUME or GO_OFF. Fields the message
// does not carry are left as they were; fields after the second are ignored.
bool parseShowControlMessage(const MidiMessage& message, quint8& deviceId, quint8& commandFormat,
                             quint8& command, MidiCueField& qNumber, MidiCueField& qList);
// Reads ASCII digits with an optional fraction from position, leaving position on the byte that
// ended the number. A position past the end gives true and 0. False on a zero byte at the start,
// on a character that is not a digit or '.', and on an integer part above 65535.
bool parseCueNumber(const MidiMessage& message, std::size_t& position, quint32& cueNumber);
// Writes the digits ("12", "1.05") into [buffer, end) and returns the end of what was written.
char* cueNumberText(char* buffer, char* end, quint32 cueNumber);
double cueNumberToDouble(quint32 cueNumber);
// Rounded to the nearest ten-thousandth; held within 0 to 65535.9999.
quint32 cueNumberFromDouble(double value);
