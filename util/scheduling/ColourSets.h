#pragma once
// Reproducible sets of related colours from a seed, for randomised presets (a gradient mesh's
// colour list) and the gradient helpers: colours that vary around one base hue, saturation and
// intensity, and a foreground and background pair. The same parameters always give the same
// colours.

#include "model/RGBData.h"

#include <utility>
#include <vector>

struct ColourSetParameters {
    quint32 seed = 0;
    // Used only when its red, green and blue are marked present; otherwise a random hue at
    // saturation 0.5 to 1 and full intensity.
    RGBData baseColour;
    double hueSpread = 0.0;        // fraction of the hue circle, 0..1
    double saturationSpread = 0.0; // 0..1
    double intensitySpread = 0.0;  // 0..1
    qint32 count = 0;
};

// Hues around a random base: hue spread 0.5, saturation spread 0.25, intensity spread 0.
ColourSetParameters hueSpreadParameters(qint32 count, quint32 seed);
// Hues from the whole circle: hue spread 1.0, no saturation or intensity spread.
ColourSetParameters fullHueParameters(qint32 count, quint32 seed);

// count colours (none for a count of 0 or less), each complete and opaque; the generator is the
// random gradients' (model/Gradient.h).
std::vector<RGBData> generateColourSet(const ColourSetParameters& parameters);

// A foreground and a background colour: a saturated hue on white, black under a saturated hue,
// or two saturated hues 0.3 to 0.7 of a turn apart.
std::pair<RGBData, RGBData> pickColourPair(quint32 seed);
