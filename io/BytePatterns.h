#pragma once
// Matching incoming bytes against trigger patterns. Serial and Ethernet input, touch control
// names and MIDI messages are described by patterns of literal bytes with placeholders; a match
// both decides whether the input fits and captures each placeholder's value as a Variant, in
// placeholder order, for the trigger's conditions and actions.
//
// The pattern types belong to the trigger model and the core library, which sit below the
// engine; the matchers live here with the Variant they fill.

#include "io/Variant.h"

#include <QtCore/QByteArray>

#include <cstddef>

class SerialString;
struct MidiMessage;

namespace SerialStringMatch {

struct Found {
    qsizetype offset = 0;
    qsizetype length = 0;
    friend bool operator==(const Found&, const Found&) = default;
};

// The first place in the input where the pattern matches and the number of input bytes it
// covers; {0, 0} when it matches nowhere. captured is emptied first and then holds the captures
// of the successful attempt. longestText bounds an open-ended text placeholder (characters).
//
// Numbers are read in 64 bits and bound to at most INT_MAX, so long placeholders (ten decimal
// digits, eight hexadecimal digits, five bytes and more) capture what fits a 32-bit Variant and
// reject larger values instead of wrapping.
Found find(const SerialString& pattern, const quint8* input, qsizetype size, VariantList& captured,
           qsizetype longestText);
Found find(const SerialString& pattern, const QByteArray& input, VariantList& captured, qsizetype longestText);

// find() over the whole input with its size as the longest text; true when something matched.
bool matches(const QByteArray& input, const SerialString& pattern, VariantList& captured);

} // namespace SerialStringMatch

// Whether a whole text (taken as Latin-1) fits the pattern's literal bytes and placeholders, as
// the checks of touch control names ask; an empty text fits nothing.
bool serialStringMatches(const QString& text, const SerialString& pattern);

namespace MidiMatch {

// Whether the input message fits the pattern, capturing placeholder values: MIDI Show Control
// numbers as Reals, other placeholders as Integers bound to base^digits - 1.
bool matches(const MidiMessage& pattern, const MidiMessage& input, VariantList& captured);

// Reads an ASCII number with an optional decimal point at position as a 16.16 value and moves
// position past it. False, position unchanged, when there is no number there (or it does not
// fit 16 bits).
bool readShowControlNumber(const MidiMessage& message, std::size_t& position, qint32& value);

} // namespace MidiMatch
