#pragma once
// Helpers of the presets that become look entries: the cycle length in engine ticks, the phase
// offset of one target under an offset style, a colour as the five channel values the engine
// plays (16.16 fractions), the start-and-difference form of a pair of colours, writing one
// colour channel into a look entry, and the painters of the preset icons and previews.
//
// Channels: 0 Intensity, 1 Cyan, 2 Magenta, 3 Yellow, 4 Colour Temperature. The colour channels
// are subtractive: (255 - c) x 65536 / 255 of the colour re-rendered at full intensity, so a dim
// and a bright colour of one hue differ only in intensity.

#include "model/RGBData.h"

#include <QtGui/QLinearGradient>

#include <array>
#include <vector>

class FixtureModelElement;
class Lkel;
class QPainter;
struct ContourParameters;

namespace PresetChannel {
inline constexpr int Intensity = 0;
inline constexpr int Cyan = 1;
inline constexpr int Magenta = 2;
inline constexpr int Yellow = 3;
inline constexpr int ColourTemperature = 4;
inline constexpr int Count = 5;
} // namespace PresetChannel

// Offset styles of the 1-D presets.
enum OffsetStyle : quint32 { OffsetNone = 0, OffsetSpread = 1, OffsetChaser = 2, OffsetOnce = 3, OffsetChaserOnce = 4 };

// One cycle of the effect in 10 ms ticks: the period (period mode) or the duration divided by the
// count; at least 1. A count of 0 counts as 1.
qint32 cycleTicks(bool periodMode, qint32 periodOrCount, qint32 durationMs);

struct StyleOffset {
    qint32 offset = 0;
    qint32 period = 0;
    bool once = false;
};
// The phase of target `index` of `count` under the style; scale is a 16.16 factor on the count.
StyleOffset offsetForStyle(quint32 style, qint32 cycle, quint32 index, quint32 count, quint32 scale = 65536);

// The five channel values of a colour, indexed by PresetChannel.
std::array<qint32, PresetChannel::Count> colourChannelValues(const RGBData& colour);

struct ChannelPair {
    qint32 start = 0;
    qint32 difference = 0; // -1 when one of the two colours is transparent
    bool falling = false;
    friend bool operator==(const ChannelPair&, const ChannelPair&) = default;
};
// The base colour's values and the way to the top colour, per channel. A fade from or to black
// keeps the hue of the lit colour.
std::array<ChannelPair, PresetChannel::Count> colourPairChannels(const RGBData& top, const RGBData& base);

// Writes one channel into a look entry: the attribute, the start level on the element's preferred
// range and the amplitude (1 with the direction of the pair when a colour is transparent).
void setLkelColourChannel(Lkel& lkel, int channel, qint32 start, qint32 difference, bool falling,
                          const FixtureModelElement& element, bool inverted);
// Whether the element's colour channels run inverted (its first colour function's preferred
// range is reversed); the presets pass it for channels 1 to 3.
bool colourChannelsInverted(const FixtureModelElement& element);

// The colour between two at x (0 to 1): equal colours or x <= 0 give the first, x >= 1 the
// second; two complete colours mix byte by byte, truncating. Other pairs switch at the middle.
RGBData interpolateColour(const RGBData& first, const RGBData& second, double x);

// A two-colour effect drawn along a contour with a profile (2 ramp, 3 step, 5 falling ramp, 1 and
// 4 triangle); transparent colours over a checkerboard.
void paintColourPairPreview(const RGBData& base, const RGBData& top, const ContourParameters& contour, int profile,
                            QPainter& painter, int width, int height);
// Vertical strips of a step list; direction 1 backwards, 2 bounce.
void paintColourSteps(const std::vector<RGBData>& steps, int direction, QPainter& painter, int width, int height);
// A horizontal rainbow starting at the colour's hue, six hue steps forwards or backwards.
QLinearGradient rainbowGradient(const RGBData& colour, bool reverse);
