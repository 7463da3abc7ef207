#pragma once
// What the look-route preset modules share when they write the look entries of one fixture
// element: the cleared entry with the element, target number, fade, delay and mode; which colour
// functions a model element takes; the five channels of a colour pair written one after another;
// and the phase offset and element mode of a timeline element.

#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/PresetHelpers.h"

#include "programming/Lkel.h"

#include <array>

class LookAccumulator;
class TimelineFragment;

namespace LookEmitting {

// Flag bits of a look entry's second word.
inline constexpr quint8 DirectionFlag = 0x01;
inline constexpr quint8 InvertFlag = 0x02;
inline constexpr quint8 InvertPulseFlag = 0x08;
inline constexpr quint8 ColourChannelFlag = 0x10;

// The element mixes colour: it takes the cyan, magenta and yellow functions.
bool mixesColour(const FixtureModelElement& element);
// The element takes a colour-temperature level: it has that function or is flagged for it.
bool takesColourTemperature(const FixtureModelElement& element);

// The element's mode value, whose low four bits go into every look entry.
qint32 elementMode(const TimelineFragment& fragment);
// The element's duration in ms.
qint32 durationMs(const TimelineFragment& fragment);
// The start of the cycle for a phase shift in degrees: cycle - (phaseShift x cycle) / 360.
qint32 phaseOffset(qint32 cycle, quint32 phaseShift);

// A cleared entry for one fixture element: element id, target number, fade, delay and mode.
Lkel startLkel(const LookEmit& element, qint32 mode);
void raiseFlags(Lkel& lkel, quint8 flags);

// Channel 0, then 1 to 3 when the element mixes colour (inverted with its colour range), then 4
// when it takes a colour temperature, each through setLkelColourChannel and added with the
// element's duration as the order. colourFlag raises flag bit 4 on the colour and temperature
// channels.
void addColourPair(Lkel lkel, const std::array<ChannelPair, PresetChannel::Count>& channels, const LookEmit& element,
                   LookAccumulator& accumulator, bool colourFlag = false);

// Static levels: the value field of each channel the element takes, set from the 16.16
// fractions on the element's preferred range (channel 0 always).
void addStaticLevels(Lkel lkel, const std::array<qint32, PresetChannel::Count>& values, const LookEmit& element,
                     LookAccumulator& accumulator);

} // namespace LookEmitting
