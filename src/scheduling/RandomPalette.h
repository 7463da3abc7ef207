#pragma once
// Seeded random palettes: a random walk in hue, saturation and value from a start colour, drawn
// from the minimal-standard generator, so a seed always gives the same palette.

#include <QtCore/QtGlobal>

#include <optional>
#include <vector>

struct PaletteColour {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

struct RandomPaletteSettings {
    // Reduced modulo 2^31 - 1; 0 counts as 1.
    qint32 seed = 1;
    // None: a random hue and a random saturation from 0.5 to 1 at full value.
    std::optional<PaletteColour> base;
    // How far one step may move each of hue (1 = the whole circle), saturation and value.
    double hueSpread = 1.0;
    double saturationSpread = 0.0;
    double valueSpread = 0.0;
    qint32 count = 0;
};

// Palettes longer than this are cut to it.
inline constexpr qint32 MaxPaletteColours = 4096;

// count colours (none for a count of 0 or less); the first is the start colour.
std::vector<PaletteColour> randomPalette(const RandomPaletteSettings& settings);
