#include "io/BytePatterns.h"

#include "nimbet_core/Midi.h"
#include "programming/SerialString.h"

#include <gtest/gtest.h>

namespace {

// Literal bytes with wildcards: {kind, position, length, maximum}.
SerialString pattern(const QByteArray& bytes, std::vector<TriggerWildcard> wildcards)
{
    SerialString s(bytes);
    s.wildcards = std::move(wildcards);
    return s;
}

TriggerWildcard wildcard(quint8 kind, quint16 position, quint16 length, quint32 maximum = 0)
{
    TriggerWildcard w;
    w.kind = kind;
    w.position = position;
    w.length = length;
    w.extra = maximum;
    return w;
}

using SerialStringMatch::Found;

} // namespace

TEST(SerialStringFind, DecimalPlaceholderAfterLiteral)
{
    const SerialString p = pattern("T###", {wildcard(1, 1, 3)});
    VariantList vars{Variant::integer(5)};
    const Found f = SerialStringMatch::find(p, QByteArray("xxT042;"), vars, 100);
    EXPECT_EQ(f, (Found{2, 4}));
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_TRUE(vars[0] == Variant::integer(42, 999));
}

TEST(SerialStringFind, NumberKindsBoundsAndMaximum)
{
    VariantList vars;
    // Two binary bytes, big-endian, bound 65535.
    EXPECT_EQ(SerialStringMatch::find(pattern("A..", {wildcard(0, 1, 2)}), QByteArray("zA\x12\x34", 4), vars, 10),
              (Found{1, 3}));
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_TRUE(vars[0] == Variant::integer(0x1234, 65535));

    // Hexadecimal in either case, bound 255.
    EXPECT_EQ(SerialStringMatch::find(pattern("..", {wildcard(2, 0, 2)}), QByteArray("fF"), vars, 10), (Found{0, 2}));
    EXPECT_TRUE(vars.at(0) == Variant::integer(255, 255));

    // Maximum 100 rejects 250 at the first start and the search moves on.
    const SerialString max100 = pattern("###", {wildcard(1, 0, 3, 100)});
    EXPECT_EQ(SerialStringMatch::find(max100, QByteArray("250;099"), vars, 10), (Found{4, 3}));
    EXPECT_TRUE(vars.at(0) == Variant::integer(99, 100));

    // A character that is no digit fails the start; nothing else fits.
    EXPECT_EQ(SerialStringMatch::find(pattern("#", {wildcard(1, 0, 1)}), QByteArray("x"), vars, 10), (Found{}));
    EXPECT_TRUE(vars.empty());
}

TEST(SerialStringFind, LongPlaceholdersStayWithin32Bits)
{
    VariantList vars;
    // Ten decimal digits: bound INT_MAX, larger values rejected rather than wrapped.
    const SerialString ten = pattern("##########", {wildcard(1, 0, 10)});
    EXPECT_EQ(SerialStringMatch::find(ten, QByteArray("2147483647"), vars, 10), (Found{0, 10}));
    EXPECT_TRUE(vars.at(0) == Variant::integer(INT_MAX, INT_MAX));
    EXPECT_EQ(SerialStringMatch::find(ten, QByteArray("4294967296"), vars, 10), (Found{}));
    // Eight hexadecimal digits and five bytes the same way.
    EXPECT_EQ(SerialStringMatch::find(pattern("########", {wildcard(2, 0, 8)}), QByteArray("7fffffff"), vars, 10).length, 8);
    EXPECT_TRUE(vars.at(0) == Variant::integer(INT_MAX, INT_MAX));
    EXPECT_EQ(SerialStringMatch::find(pattern("########", {wildcard(4, 0, 8)}), QByteArray("FFFFFFFF"), vars, 10).length, 0);
    EXPECT_EQ(SerialStringMatch::find(pattern(".....", {wildcard(0, 0, 5)}), QByteArray("\0\0\0\0\x07", 5), vars, 10),
              (Found{0, 5}));
    EXPECT_TRUE(vars.at(0) == Variant::integer(7, INT_MAX));
    // A maximum above INT_MAX is held to INT_MAX.
    EXPECT_EQ(SerialStringMatch::find(pattern("....", {wildcard(0, 0, 4, 0xFFFFFFFF)}), QByteArray("\x80\0\0\0", 4), vars, 10).length, 0);
}

TEST(SerialStringFind, Texts)
{
    VariantList vars;
    // Open-ended text up to the pattern's next byte, which is then matched as a literal.
    const SerialString open = pattern("N=*;", {wildcard(3, 2, TriggerWildcard::OpenLength)});
    EXPECT_EQ(SerialStringMatch::find(open, QByteArray("N=ab\xff" "c;rest"), vars, 100), (Found{0, 7}));
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_STREQ(vars[0].text(), "abc"); // 0xFF dropped
    // Empty text at the placeholder fails that start; no other start fits.
    EXPECT_EQ(SerialStringMatch::find(open, QByteArray("N=;N"), vars, 100), (Found{}));
    // Input ending inside the text: no match at all.
    EXPECT_EQ(SerialStringMatch::find(open, QByteArray("N=abcdef"), vars, 100), (Found{}));

    // Fixed-length text: 0xFF bytes neither stored nor counted.
    const SerialString fixed = pattern("<***>", {wildcard(3, 1, 3)});
    EXPECT_EQ(SerialStringMatch::find(fixed, QByteArray("<a\xff" "bc>"), vars, 100), (Found{0, 6}));
    EXPECT_STREQ(vars.at(0).text(), "abc");
}

TEST(SerialStringFind, ShortOrEmptyNeverMatches)
{
    VariantList vars{Variant::integer(1)};
    EXPECT_EQ(SerialStringMatch::find(pattern("ABC", {}), QByteArray("AB"), vars, 10), (Found{}));
    EXPECT_TRUE(vars.empty());
    EXPECT_EQ(SerialStringMatch::find(SerialString(), QByteArray("AB"), vars, 10), (Found{}));
    EXPECT_EQ(SerialStringMatch::find(pattern("A", {}), QByteArray(), vars, 10), (Found{}));
    EXPECT_TRUE(SerialStringMatch::matches(QByteArray("xxABC"), pattern("ABC", {}), vars));
    // A wildcard past the pattern's end or out of order is ignored safely.
    EXPECT_TRUE(SerialStringMatch::matches(QByteArray("AB"), pattern("AB", {wildcard(1, 900, 3), wildcard(1, 0, 0)}), vars));
}

TEST(SerialStringFind, WholeTextMatches)
{
    const SerialString numbered = pattern("Button ##", {wildcard(1, 7, 2)});
    EXPECT_TRUE(serialStringMatches(QStringLiteral("Button 12"), numbered));
    EXPECT_FALSE(serialStringMatches(QStringLiteral("Big Button 12"), numbered)); // only a part fits
    EXPECT_FALSE(serialStringMatches(QStringLiteral("Button 12 "), numbered));
    EXPECT_FALSE(serialStringMatches(QString(), numbered));
    EXPECT_TRUE(serialStringMatches(QStringLiteral("Caf\u00e9"), pattern("Caf\xe9", {}))); // Latin-1 bytes
}

TEST(MidiMatch, DataPlaceholders)
{
    MidiMessage p;
    const quint8 note[] = {0x3C, 0x80 | (1 << 3)}; // velocity: 2 raw 7-bit bytes
    p.set(Midi::NoteOn, Midi::AnyChannel, note, 1);
    p.data.push_back(note[1]);
    p.data.push_back(note[1]);
    MidiMessage in;
    const quint8 bytes[] = {0x3C, 0x7F, 0x7F};
    in.set(Midi::NoteOn, 3, bytes, 3);
    VariantList vars;
    ASSERT_TRUE(MidiMatch::matches(p, in, vars));
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_TRUE(vars[0] == Variant::integer(16383, 16383));

    // Decimal digits (format 0x20), three of them; a non-digit is no match.
    MidiMessage d;
    const quint8 dp[] = {0x10, 0xA0 | (2 << 3), 0xA0 | (2 << 3), 0xA0 | (2 << 3)};
    d.set(Midi::ControlChange, 0, dp, 4);
    MidiMessage di;
    const quint8 dib[] = {0x10, '1', '2', '7'};
    di.set(Midi::ControlChange, 0, dib, 4);
    ASSERT_TRUE(MidiMatch::matches(d, di, vars));
    EXPECT_TRUE(vars.at(0) == Variant::integer(127, 999));
    di.data[2] = 'x';
    EXPECT_FALSE(MidiMatch::matches(d, di, vars));
    // Other kind or length: no match.
    di.kind = Midi::NoteOn;
    EXPECT_FALSE(MidiMatch::matches(d, di, vars));
    MidiMessage empty1, empty2;
    empty1.kind = empty2.kind = Midi::ProgramChange;
    EXPECT_TRUE(MidiMatch::matches(empty1, empty2, vars));
}

TEST(MidiMatch, ShowControlNumbers)
{
    MidiCueField captured; // placeholder
    MidiCueField fixedList;
    fixedList.number = 2u << 16;
    MidiMessage p;
    makeShowControlMessage(p, 1, 0x01, Msc::Go, captured, fixedList);
    MidiMessage in;
    const quint8 go[] = {0x7F, 0x01, 0x02, 0x01, 0x01, '1', '2', '.', '5', 0x00, '2'};
    in.set(Midi::System, Midi::SystemExclusive, go, sizeof go);
    VariantList vars;
    ASSERT_TRUE(MidiMatch::matches(p, in, vars));
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_TRUE(vars[0] == Variant::real(12 * 65536 + 32768));
    in.data.back() = '3'; // another list
    EXPECT_FALSE(MidiMatch::matches(p, in, vars));
    in.data.back() = '2';
    in.data[1] = 0x05; // another device
    EXPECT_FALSE(MidiMatch::matches(p, in, vars));
}
