#include "scheduling/RandomPalette.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <algorithm>
#include <cmath>

namespace {

struct Hsv {
    double h = 0; // 0 to 1
    double s = 0;
    double v = 0;
};

quint8 byte(double x)
{
    return quint8(std::lround(std::clamp(x, 0.0, 1.0) * 255.0));
}

PaletteColour toRgb(const Hsv& c)
{
    const double h = (c.h - std::floor(c.h)) * 6.0;
    const int sector = std::min(int(h), 5);
    const double f = h - sector;
    const double p = c.v * (1 - c.s), q = c.v * (1 - c.s * f), t = c.v * (1 - c.s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = c.v; g = t; b = p; break;
    case 1: r = q; g = c.v; b = p; break;
    case 2: r = p; g = c.v; b = t; break;
    case 3: r = p; g = q; b = c.v; break;
    case 4: r = t; g = p; b = c.v; break;
    default: r = c.v; g = p; b = q; break;
    }
    return {byte(r), byte(g), byte(b)};
}

Hsv toHsv(const PaletteColour& c)
{
    const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double d = max - min;
    Hsv out;
    out.v = max;
    out.s = max > 0 ? d / max : 0;
    if (d > 0) {
        if (max == r)
            out.h = (g - b) / d;
        else if (max == g)
            out.h = 2 + (b - r) / d;
        else
            out.h = 4 + (r - g) / d;
        out.h /= 6;
        out.h -= std::floor(out.h);
    }
    return out;
}

} // namespace

std::vector<PaletteColour> randomPalette(const RandomPaletteSettings& settings)
{
    const qint32 count = std::min(settings.count, MaxPaletteColours);
    if (count <= 0)
        return {};
    constexpr qint64 Modulus = 2147483647;
    qint64 seed = qint64(settings.seed) % Modulus;
    if (seed < 0)
        seed += Modulus;
    boost::random::minstd_rand random(quint32(seed == 0 ? 1 : seed));
    boost::random::uniform_real_distribution<double> unit(0.0, 1.0);

    Hsv colour;
    if (settings.base) {
        colour = toHsv(*settings.base);
    } else {
        colour.h = unit(random);
        colour.s = 0.5 + 0.5 * unit(random);
        colour.v = 1.0;
    }
    std::vector<PaletteColour> palette;
    palette.reserve(std::size_t(count));
    palette.push_back(settings.base ? *settings.base : toRgb(colour));
    for (qint32 i = 1; i < count; ++i) {
        colour.h += (unit(random) - 0.5) * settings.hueSpread;
        colour.h -= std::floor(colour.h);
        colour.s = std::clamp(colour.s + (unit(random) - 0.5) * settings.saturationSpread, 0.0, 1.0);
        colour.v = std::clamp(colour.v + (unit(random) - 0.5) * settings.valueSpread, 0.0, 1.0);
        palette.push_back(toRgb(colour));
    }
    return palette;
}
