#include "nimbet_core/HsvColour.h"

#include <algorithm>

void rgbToHsv(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t& hue,
              std::uint32_t& saturation, std::uint32_t& value)
{
    const std::int64_t r = std::min<std::uint32_t>(red, 0x10000);
    const std::int64_t g = std::min<std::uint32_t>(green, 0x10000);
    const std::int64_t b = std::min<std::uint32_t>(blue, 0x10000);
    const std::int64_t max = std::max({r, g, b});
    const std::int64_t min = std::min({r, g, b});
    const std::int64_t delta = max - min;
    value = std::uint32_t(max);
    if (max == 0 || delta == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = std::uint32_t(delta * 0x10000 / max);
    const std::int64_t sixth = 6 * delta;
    std::int64_t h;
    if (max == r)
        h = g > b ? (g - b) * 0x10000 / sixth : 0x10000 - (b - g) * 0x10000 / sixth;
    else if (max == g)
        h = 0x10000 / 3 + (b - r) * 0x10000 / sixth;
    else
        h = 2 * 0x10000 / 3 + (r - g) * 0x10000 / sixth;
    hue = std::uint32_t(std::clamp<std::int64_t>(h, 0, 0x10000));
}
