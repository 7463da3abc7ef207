#include "nimbet_core/HsiColour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The hue numerator of the sector table. nR, nG and nB are the shortfalls of each component
// from the largest; q scales a shortfall to the unit relative to the largest shortfall.
template <typename T, typename Q>
T hueNumerator(T nR, T nG, T nB, T unit, Q q)
{
    if (nR < nG && nR < nB)
        return nG < nB ? unit - q(nG) : 5 * unit + q(nB);
    if (nR < nG)
        return 5 * unit - q(nR);
    if (nG >= nB)
        return 3 * unit + q(nG);
    return nR < nB ? unit + q(nR) : 3 * unit - q(nB);
}

template <typename T>
void sectorColour(int sector, T up, T down, T full, T& r, T& g, T& b)
{
    switch (sector) {
    case 0: r = full; g = up; b = 0; break;
    case 1: r = down; g = full; b = 0; break;
    case 2: r = 0; g = full; b = up; break;
    case 3: r = 0; g = down; b = full; break;
    case 4: r = up; g = 0; b = full; break;
    default: r = full; g = 0; b = down; break;
    }
}

} // namespace

void rgbToHsi(unsigned int red, unsigned int green, unsigned int blue, unsigned int& hue,
              unsigned int& saturation, unsigned int& intensity)
{
    const int64_t r = std::min(red, 255u), g = std::min(green, 255u), b = std::min(blue, 255u);
    const int64_t largest = std::max({r, g, b});
    if (largest == 0) {
        hue = saturation = intensity = 0;
        return;
    }
    const int64_t t = largest * 65536 + 127;
    const int64_t i = t / 255;
    const int64_t half = t / 510;
    const int64_t nR = 255 - (r * 65536 + half) / i;
    const int64_t nG = 255 - (g * 65536 + half) / i;
    const int64_t nB = 255 - (b * 65536 + half) / i;
    const int64_t m = std::max({nR, nG, nB});
    intensity = unsigned(i);
    saturation = unsigned((m * 65536 + 127) / 255);
    if (m == 0) {
        hue = 0;
        return;
    }
    const auto q = [m](int64_t x) { return (x * 65536 + m / 2) / m; };
    hue = unsigned((hueNumerator<int64_t>(nR, nG, nB, 65536, q) + 3) / 6);
}

void rgbToHsi20(unsigned int red, unsigned int green, unsigned int blue, unsigned int& hue,
                unsigned int& saturation, unsigned int& intensity)
{
    constexpr int64_t unit = 1048576;
    const int64_t r = int64_t(std::min(red, 255u)) * unit / 255;
    const int64_t g = int64_t(std::min(green, 255u)) * unit / 255;
    const int64_t b = int64_t(std::min(blue, 255u)) * unit / 255;
    const int64_t largest = std::max({r, g, b});
    if (largest == 0) {
        hue = saturation = intensity = 0;
        return;
    }
    const int64_t nR = unit - r * unit / largest;
    const int64_t nG = unit - g * unit / largest;
    const int64_t nB = unit - b * unit / largest;
    const int64_t m = std::max({nR, nG, nB});
    intensity = unsigned(largest);
    saturation = unsigned(m);
    if (m == 0) {
        hue = 0;
        return;
    }
    const auto q = [m](int64_t x) { return x * unit / m; };
    hue = unsigned((hueNumerator<int64_t>(nR, nG, nB, unit, q) + 3) / 6);
}

void rgbToHsi_res16(unsigned int red, unsigned int green, unsigned int blue, unsigned int& hue,
                    unsigned int& saturation, unsigned int& intensity)
{
    constexpr int64_t unit = 65536;
    const int64_t r = std::min(red, 65536u), g = std::min(green, 65536u), b = std::min(blue, 65536u);
    const int64_t largest = std::max({r, g, b});
    if (largest == 0) {
        hue = saturation = intensity = 0;
        return;
    }
    const int64_t nR = unit - r * unit / largest;
    const int64_t nG = unit - g * unit / largest;
    const int64_t nB = unit - b * unit / largest;
    const int64_t m = std::max({nR, nG, nB});
    intensity = unsigned(largest);
    saturation = unsigned(m);
    if (m == 0) {
        hue = 0;
        return;
    }
    const auto q = [m](int64_t x) { return x * unit / m; };
    hue = unsigned(hueNumerator<int64_t>(nR, nG, nB, unit, q) / 6);
}

void hsiToRgb(unsigned int hue, unsigned int saturation, unsigned int intensity,
              unsigned int& red, unsigned int& green, unsigned int& blue)
{
    const uint32_t f = (hue * 6u) % 65536u;
    const int sector = int(((hue % 65536u) * 6u) / 65536u);
    const uint32_t up = (f * 255u + 64770u) >> 16;
    const uint32_t down = 255u - up;
    uint32_t c[3];
    sectorColour<uint32_t>(sector, up, down, 255u, c[0], c[1], c[2]);
    for (uint32_t& v : c)
        v = ((255u - (((255u - v) * saturation + 32768u) >> 16)) * intensity + 32768u) >> 16;
    red = c[0];
    green = c[1];
    blue = c[2];
}

void hsiToRgb_res16(unsigned int hue, unsigned int saturation, unsigned int intensity,
                    unsigned int& red, unsigned int& green, unsigned int& blue)
{
    const uint32_t f = (hue * 6u) % 65536u;
    const int sector = int(((hue % 65536u) * 6u) / 65536u);
    uint64_t c[3];
    sectorColour<uint64_t>(sector, f, 65536u - f, 65536u, c[0], c[1], c[2]);
    for (uint64_t& v : c) {
        const uint64_t kept = (uint64_t(65536) - ((uint64_t(saturation) * (65536 - v)) >> 16)) % (uint64_t(1) << 32);
        v = (uint64_t(intensity) * kept) >> 16;
    }
    red = unsigned(c[0]);
    green = unsigned(c[1]);
    blue = unsigned(c[2]);
}

void rgbToHsi(float red, float green, float blue, float& hue, float& saturation, float& intensity)
{
    const float r = std::min(red, 1.0f), g = std::min(green, 1.0f), b = std::min(blue, 1.0f);
    const float largest = std::max({r, g, b});
    intensity = largest;
    if (largest == 0.0f) {
        hue = saturation = 0.0f;
        return;
    }
    const float nR = 1.0f - r / largest;
    const float nG = 1.0f - g / largest;
    const float nB = 1.0f - b / largest;
    const float m = std::max({nR, nG, nB});
    saturation = m;
    if (m == 0.0f) {
        hue = 0.0f;
        return;
    }
    const auto q = [m](float x) { return x / m; };
    hue = hueNumerator<float>(nR, nG, nB, 1.0f, q) / 6.0f;
}

namespace {

void fullColour(float hue, float& r, float& g, float& b)
{
    hue -= std::floor(hue);
    const float x = hue * 6.0f;
    const float f = x - std::floor(x);
    // Rounding can bring x up to 6.0 for a hue just below 1; that is red again.
    const int sector = int(std::floor(x)) % 6;
    sectorColour<float>(sector, f, 1.0f - f, 1.0f, r, g, b);
}

} // namespace

void hsiToRgb(float hue, float saturation, float intensity, float& red, float& green, float& blue)
{
    float c[3];
    fullColour(hue, c[0], c[1], c[2]);
    red = (1.0f - (1.0f - c[0]) * saturation) * intensity;
    green = (1.0f - (1.0f - c[1]) * saturation) * intensity;
    blue = (1.0f - (1.0f - c[2]) * saturation) * intensity;
}

void hsToRgb(float hue, float saturation, float& red, float& green, float& blue)
{
    float c[3];
    fullColour(hue, c[0], c[1], c[2]);
    red = 1.0f - (1.0f - c[0]) * saturation;
    green = 1.0f - (1.0f - c[1]) * saturation;
    blue = 1.0f - (1.0f - c[2]) * saturation;
}

float rgbToGrayscale(float red, float green, float blue)
{
    return std::min({red, green, blue});
}

float rgbToAmber(float red, float green, float /*blue*/)
{
    return std::min(red, green);
}
