#include "nimbet_core/Midi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MidiMessage message(quint8 kind, quint8 channel, std::vector<quint8> data)
{
    MidiMessage m;
    m.set(kind, channel, data.data(), data.size());
    return m;
}

std::string text(const MidiMessage& m, std::size_t size = 256)
{
    std::vector<char> buffer(size + 1, '#');
    m.toText(buffer.data(), size);
    return std::string(buffer.data());
}

std::vector<quint8> wire(const MidiMessage& m, std::size_t size)
{
    std::vector<quint8> buffer(size + 4, 0xEE);
    const std::size_t n = m.encode(buffer.data(), size);
    for (std::size_t i = n; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "byte " << i << " written beyond the message";
    buffer.resize(n);
    return buffer;
}

TEST(MidiMessage, MatchingAndCaptures)
{
    const MidiMessage anyNoteOn = message(Midi::NoteOn, Midi::AnyChannel, {60, 100});
    const MidiMessage noteOn9 = message(Midi::NoteOn, 9, {60, 100});
    EXPECT_TRUE(anyNoteOn.matchesHeader(noteOn9));
    EXPECT_TRUE(noteOn9.matchesHeader(anyNoteOn));
    EXPECT_TRUE(anyNoteOn.matches(noteOn9));
    EXPECT_FALSE(message(Midi::System, 0, {}).matchesHeader(message(Midi::System, 1, {})));
    EXPECT_FALSE(message(Midi::NoteOn, 1, {}).matchesHeader(message(Midi::NoteOff, 1, {})));
    EXPECT_FALSE(message(Midi::NoteOn, 1, {60}).matches(message(Midi::NoteOn, 1, {60, 100})));
    EXPECT_FALSE(message(Midi::NoteOn, 1, {60, 100}).matches(message(Midi::NoteOn, 2, {60, 100})));
    EXPECT_TRUE(message(Midi::ControlChange, 0, {7, 0x81}).hasCaptures());
    EXPECT_FALSE(MidiMessage().hasCaptures());
}

TEST(MidiMessage, TextAndWireForms)
{
    struct Case { MidiMessage m; std::string text; std::vector<quint8> bytes; };
    const Case cases[] = {
        {message(Midi::NoteOn, 0, {60, 100}), "Status: Note On, Channel 1: 0x3c 0x64", {0x90, 60, 100}},
        {message(Midi::ProgramChange, 15, {5}), "Status: Program Change, Channel 16: 0x05", {0xCF, 5}},
        {message(Midi::System, 0, {0x7F, 0x01}), "Status: Extended 0: 0x7f 0x01 0xf7", {0xF0, 0x7F, 0x01, 0xF7}},
        {message(Midi::System, 1, {0x23}), "Status: Extended 1: 0x23 0xf7", {0xF1, 0x23}},
        {message(Midi::PitchWheel, 3, {}), "Status: Pitch Wheel, Channel 4:", {0xE3}},
        {MidiMessage(), "Status: Invalid", {}},
        {message(9, 0, {1}), "Status: Unmatched 0x01", {}},
        {message(Midi::NoteOn, Midi::AnyChannel, {60, 100}), "Status: Note On, Channel 256: 0x3c 0x64", {}},
        {message(Midi::NoteOn, 2, {60, 0x88}), "Status: Note On, Channel 3: 0x3c 0x88", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.m), c.text);
        EXPECT_EQ(wire(c.m, 64), c.bytes) << c.text;
    }
    // Text is cut to the buffer and always terminated.
    EXPECT_EQ(text(message(Midi::NoteOn, 0, {60, 100}), 10), "Status: N");
    char one[1] = {'#'};
    MidiMessage().toText(one, 1);
    EXPECT_EQ(one[0], '\0');
}

TEST(MidiMessage, EncodeRefusesSmallBuffers)
{
    EXPECT_TRUE(wire(message(Midi::NoteOn, 0, {60, 100}), 2).empty());
    EXPECT_EQ(MidiMessage().encode(nullptr, 100), 0u);
    std::vector<quint8> ten(10, 0x11);
    const MidiMessage sysex = message(Midi::System, 0, ten);
    EXPECT_TRUE(wire(sysex, 8).empty());  // never a cut message that looks complete
    EXPECT_TRUE(wire(sysex, 11).empty());
    EXPECT_EQ(wire(sysex, 12).size(), 12u);
    EXPECT_EQ(wire(sysex, 12).back(), 0xF7);
}

TEST(MidiMessage, ByteQueue)
{
    MidiByteQueue queue;
    const quint8 bytes[] = {0x93, 64, 127};
    for (quint8 b : bytes) {
        queue.bytes[queue.writePosition++] = b;
        queue.count.fetch_add(1);
    }
    MidiMessage m;
    ASSERT_TRUE(readMidiMessageFromQueue(m, queue));
    EXPECT_EQ(m, message(Midi::NoteOn, 3, {64, 127}));
    EXPECT_EQ(queue.count.load(), 0u);
    EXPECT_EQ(queue.readPosition, 0u);
    EXPECT_EQ(queue.writePosition, 0u);
    EXPECT_FALSE(readMidiMessageFromQueue(m, queue));
}

TEST(MidiTimeCode, Messages)
{
    MidiMessage full;
    makeTimeCodeFullFrame(full, 0x7F, 1, 10, 20, 30, 12);
    EXPECT_EQ(wire(full, 32), (std::vector<quint8>{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x2A, 20, 30, 12, 0xF7}));
    MidiMessage quarter;
    appendTimeCodeQuarterFrame(quarter, 3, 0x5);
    appendTimeCodeQuarterFrame(quarter, 7, 0x2);
    EXPECT_EQ(quarter, message(Midi::System, Midi::TimeCodeQuarterFrame, {0x35, 0x72}));
    EXPECT_EQ(wire(message(Midi::System, 1, {0x35}), 8), (std::vector<quint8>{0xF1, 0x35}));
}

TEST(MidiShowControl, CueNumbers)
{
    struct Parse { std::string text; bool ok; quint32 cue; std::size_t stop; };
    const Parse parses[] = {
        {"1.2345678", true, (1u << 16) | 2345, 9}, {"12.5", true, (12u << 16) | 5000, 4},
        {"1..2", true, 1u << 16, 2}, {"1a", false, 0, 0}, {"", true, 0, 0},
        {"65535.9999", true, (65535u << 16) | 9999, 10}, {"65536", false, 0, 0},
        {"4294967297", false, 0, 0}, {"7\x00" "8", true, 7u << 16, 1}, {".5", true, 5000, 2},
    };
    for (const Parse& p : parses) {
        const MidiMessage m = message(Midi::System, 0, std::vector<quint8>(p.text.begin(), p.text.end()));
        std::size_t position = 0;
        quint32 cue = 0xDEAD;
        EXPECT_EQ(parseCueNumber(m, position, cue), p.ok) << p.text;
        if (p.ok) {
            EXPECT_EQ(cue, p.cue) << p.text;
            EXPECT_EQ(position, p.stop) << p.text;
        }
    }
    std::size_t atZero = 0;
    quint32 cue = 0;
    EXPECT_FALSE(parseCueNumber(message(Midi::System, 0, {0, '1'}), atZero, cue));

    struct Print { quint32 cue; std::string text; };
    const Print prints[] = {{12u << 16, "12"}, {(1u << 16) | 500, "1.05"}, {(3u << 16) | 2500, "3.25"},
                            {0, "0"}, {(65535u << 16) | 1, "65535.0001"}};
    for (const Print& p : prints) {
        char buffer[16];
        char* end = cueNumberText(buffer, buffer + sizeof buffer, p.cue);
        EXPECT_EQ(std::string(buffer, end), p.text);
    }
    char small[3];
    EXPECT_EQ(std::string(small, cueNumberText(small, small + 3, (123u << 16) | 4)), "123");

    for (quint32 integer : {0u, 1u, 99u, 65535u}) {
        for (quint32 fraction = 0; fraction < 10000; fraction += 7) {
            const quint32 number = (integer << 16) | fraction;
            char buffer[16];
            char* end = cueNumberText(buffer, buffer + sizeof buffer, number);
            const MidiMessage m = message(Midi::System, 0, std::vector<quint8>(buffer, end));
            std::size_t position = 0;
            quint32 back = 0;
            ASSERT_TRUE(parseCueNumber(m, position, back));
            ASSERT_EQ(back, number);
        }
    }

    EXPECT_EQ(cueNumberFromDouble(2.5), (2u << 16) | 5000);
    EXPECT_DOUBLE_EQ(cueNumberToDouble((2u << 16) | 5), 2.0005);
    EXPECT_EQ(cueNumberFromDouble(2.0005), (2u << 16) | 5);
    EXPECT_EQ(cueNumberFromDouble(-3), 0u);
    EXPECT_EQ(cueNumberFromDouble(1e12), (65535u << 16) | 9999);
}

TEST(MidiShowControl, BuildAndParse)
{
    const MidiCueField captured{kCapturedCue, 0x20, 1, 0};
    const MidiCueField seven{7u << 16, 0x20, 1, 0};
    struct Case { quint8 command; MidiCueField number; MidiCueField list; std::vector<quint8> data; };
    const Case cases[] = {
        {Msc::Go, captured, seven, {0x7F, 0x05, 0x02, 0x01, 0x01, 0xA0, 0x00, 0x37}},
        {Msc::Stop, captured, seven, {0x7F, 0x05, 0x02, 0x01, 0x02, 0xA0}},
        {Msc::Go, {(12u << 16) | 5000, 0x20, 1, 0}, {kCapturedCue, 0x40, 4, 6},
         {0x7F, 0x05, 0x02, 0x01, 0x01, '1', '2', '.', '5', 0x00, 0xDE}},
        {Msc::GoOff, seven, captured, {0x7F, 0x05, 0x02, 0x01, 0x0B, '7'}},
    };
    for (const Case& c : cases) {
        MidiMessage m;
        makeShowControlMessage(m, 0x05, 0x01, c.command, c.number, c.list);
        EXPECT_EQ(m.kind, Midi::System);
        EXPECT_EQ(m.channel, Midi::SystemExclusive);
        EXPECT_EQ(m.data, c.data);

        quint8 device = 0, format = 0, command = 0;
        MidiCueField number{1, 0, 0, 0}, list{2, 0, 0, 0};
        ASSERT_TRUE(parseShowControlMessage(m, device, format, command, number, list));
        EXPECT_EQ(device, 0x05);
        EXPECT_EQ(format, 0x01);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(number.number, c.number.number);
        if (c.number.number == kCapturedCue) {
            EXPECT_EQ(number, c.number);
        }
        if (c.command == Msc::Go) {
            EXPECT_EQ(list.number, c.list.number);
            if (c.list.number == kCapturedCue) {
                EXPECT_EQ(list, c.list);
            }
        } else {
            EXPECT_EQ(list, (MidiCueField{2, 0, 0, 0})); // not carried: left alone
        }
    }

    // A third cue field is ignored.
    quint8 device = 0, format = 0, command = 0;
    MidiCueField number, list;
    const MidiMessage three = message(Midi::System, 0,
        {0x7F, 0x01, 0x02, 0x01, 0x01, '1', 0x00, '2', 0x00, '3', 0x00, 0x00});
    ASSERT_TRUE(parseShowControlMessage(three, device, format, command, number, list));
    EXPECT_EQ(number.number, 1u << 16);
    EXPECT_EQ(list.number, 2u << 16);

    struct Bad { const char* what; MidiMessage m; };
    const Bad bad[] = {
        {"not real time", message(Midi::System, 0, {0x7E, 0x01, 0x02, 0x01, 0x01})},
        {"not show control", message(Midi::System, 0, {0x7F, 0x01, 0x06, 0x01, 0x01})},
        {"unaccepted command", message(Midi::System, 0, {0x7F, 0x01, 0x02, 0x01, 0x04})},
        {"too short", message(Midi::System, 0, {0x7F, 0x01, 0x02})},
        {"bad cue character", message(Midi::System, 0, {0x7F, 0x01, 0x02, 0x01, 0x01, 'x'})},
        {"cue overflow", message(Midi::System, 0, {0x7F, 0x01, 0x02, 0x01, 0x01, '9', '9', '9', '9', '9', '9'})},
        {"not system exclusive", message(Midi::NoteOn, 0, {0x7F, 0x01, 0x02, 0x01, 0x01})},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(parseShowControlMessage(b.m, device, format, command, number, list)) << b.what;
}

} // namespace

namespace {

// Show control parsing of arbitrary data stays inside the message and always ends.
TEST(MidiShowControl, ArbitraryDataIsSafe)
{
    quint32 seed = 99;
    for (int round = 0; round < 2000; ++round) {
        std::vector<quint8> data = {0x7F, 0x01, 0x02, 0x01, quint8(round % 2 ? 0x01 : 0x0B)};
        seed = seed * 1664525u + 1013904223u;
        const int extra = int(seed % 24);
        for (int i = 0; i < extra; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const quint8 pick[] = {'0', '5', '9', '.', 0x00, 0x80, 0xFF, 'a', quint8(seed >> 24)};
            data.push_back(pick[(seed >> 8) % 9]);
        }
        MidiMessage m;
        m.set(Midi::System, 0, data.data(), data.size());
        quint8 device = 0, format = 0, command = 0;
        MidiCueField number, list;
        if (parseShowControlMessage(m, device, format, command, number, list)) {
            EXPECT_TRUE(number.number == kCapturedCue || (number.number & 0xFFFF) <= 9999);
        }
    }
}

} // namespace
