#pragma once
// Four "Static Preset Type" presets that live side by side: "Random" (type 2) steps a closed
// colour sequence with crossfades, each target at an offset; "Sparkle" (type 5) flashes a spark
// colour over a background with the engine's sparkle table, every fixture element on its own
// seeded cycle; "Strobe" (type 4) strobes the colour on the intensity or, when transparent, on
// every channel; "White" (type 8) builds as the colour preset and only draws here.

#include "programming/presets/ElementLookBuilder.h"

#include "programming/StaticPresetRecords.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <memory>

namespace RandomPreset {
inline constexpr qint32 ElementType = 2;
std::unique_ptr<LookPresetModule> create();
QPixmap icon(const RandomColourParameters& parameters, int width, int height);
} // namespace RandomPreset

namespace SparklePreset {
inline constexpr qint32 ElementType = 5;
std::unique_ptr<LookPresetModule> create();
QPixmap icon(const SparkleParameters& parameters, int width, int height);
// The generator seed of an element over `targets` fixture elements whose first is `first`:
// targets x (first + 1) + element + 1 in 32-bit arithmetic, below 2 taken as 1, reduced modulo
// 2^31 - 1 and 0 taken as 1.
quint32 seedOf(quint32 targets, quint32 first, quint32 element);
} // namespace SparklePreset

namespace StrobePreset {
inline constexpr qint32 ElementType = 4;
std::unique_ptr<LookPresetModule> create();
QPixmap icon(const StrobeParameters& parameters, int width, int height);
} // namespace StrobePreset

namespace WhitePreset {
inline constexpr qint32 ElementType = 8;
// The colour the timeline view paints a white element with: level 0 to 255 and the colour
// temperature byte; invalid when a channel would exceed 255.
QColor displayColour(int level, quint8 temperature);
QPixmap icon(const ColourParameters& parameters, int width, int height);
} // namespace WhitePreset
