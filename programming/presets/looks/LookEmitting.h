#pragma once
// What the look-route preset modules share when they write the look entries of one fixture
// element: the cleared entry with the element, target number, fade, delay and mode; which colour
// functions a model element takes; the five channels of a colour pair written one after another;
// and the phase offset and element mode of a timeline element.

#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "programming/Lkel.h"
#include "programming/RecordFields.h"

#include <QtGui/QImage>

#include <array>
#include <optional>

class LookAccumulator;
class TimelineFragment;
struct ContourParameters;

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

// trunc of a double held inside the 32-bit range; 0 for a value that is not a number.
qint32 truncated(double value);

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

// What the burst and wave presets share: an effect table played between two colours, once per
// cycle, each fixture element from its own offset.
struct PulseState {
    qint32 mode = 0;
    qint32 cycle = 1;
    qint32 pulseTicks = 1;
    qint32 phaseOffset = 0;
    ShapeTable table;
    bool backwards = false;
    bool invertPulse = false;
    std::array<ChannelPair, PresetChannel::Count> channels{};
};
struct PulseSource {
    RGBData top;
    RGBData base;
    RecordFields::LoopPair loop;
    quint32 shape = 0;
    quint32 phaseShift = 0;
    bool backwards = false;
    bool invertPulse = false;
};
// The shared state of an element; nothing when both colours are transparent or the shape has no
// table in the family (said in the log, naming the preset). The pulse length is the caller's.
std::optional<PulseState> preparePulse(const TimelineFragment& fragment, const PulseSource& source, ShapeFamily family,
                                       const char* preset);
// The effect entries of one fixture element starting `offset` ticks into the cycle: of type 8
// when one colour is transparent (the effect plays against nothing), else 0.
void addPulse(const PulseState& state, qint32 offset, const LookEmit& element, LookAccumulator& accumulator);

// A two-colour effect along a contour as an ARGB32 picture (the 2-D previews and the icons).
QImage colourPairImage(const RGBData& base, const RGBData& top, const ContourParameters& contour, int profile,
                       int width, int height);

} // namespace LookEmitting
