#include "util/scheduling/ColourSets.h"

#include "model/Gradient.h"

#include "nimbet_core/HsiColour.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

RGBData colour(unsigned int red, unsigned int green, unsigned int blue)
{
    return RGBData(quint8(std::min(red, 255u)), quint8(std::min(green, 255u)), quint8(std::min(blue, 255u)), 255,
                   RGBData::CompleteColour);
}

// A hue (fraction of a turn) at full saturation and intensity.
RGBData saturatedHue(double turn)
{
    unsigned int r = 0, g = 0, b = 0;
    hsiToRgb(unsigned(turn * 65536), 0x10000, 0x10000, r, g, b);
    return colour(r, g, b);
}

// A real in [0, 1) from two 32-bit outputs, the first the low half (53-bit canonical form).
double canonical(std::mt19937& generator)
{
    const double low = double(generator());
    const double high = double(generator());
    const double value = (low + high * 4294967296.0) / 18446744073709551616.0;
    return value < 1.0 ? value : std::nextafter(1.0, 0.0);
}

} // namespace

ColourSetParameters hueSpreadParameters(qint32 count, quint32 seed)
{
    ColourSetParameters p;
    p.seed = seed;
    p.count = count;
    p.hueSpread = 0.5;
    p.saturationSpread = 0.25;
    return p;
}

ColourSetParameters fullHueParameters(qint32 count, quint32 seed)
{
    ColourSetParameters p;
    p.seed = seed;
    p.count = count;
    p.hueSpread = 1.0;
    return p;
}

std::vector<RGBData> generateColourSet(const ColourSetParameters& parameters)
{
    if (parameters.count <= 0)
        return {};
    RandomGradientParameters p;
    p.seed = qint32(parameters.seed);
    p.stopCount = quint32(parameters.count);
    p.baseColour = parameters.baseColour;
    p.hueVariance = parameters.hueSpread;
    p.saturationVariance = parameters.saturationSpread;
    p.brightnessVariance = parameters.intensitySpread;
    return randomGradientColours(p);
}

std::pair<RGBData, RGBData> pickColourPair(quint32 seed)
{
    std::mt19937 generator(seed);
    const int scheme = std::uniform_int_distribution<int>(0, 2)(generator);
    const double t = canonical(generator);
    switch (scheme) {
    case 2:
        return {saturatedHue(t), colour(255, 255, 255)};
    case 1:
        return {colour(0, 0, 0), saturatedHue(t)};
    default: {
        double f = canonical(generator) * 0.4 + 0.3 + t;
        while (f < 0)
            f += 1;
        while (f > 1)
            f -= 1;
        return {saturatedHue(t), saturatedHue(f)};
    }
    }
}
