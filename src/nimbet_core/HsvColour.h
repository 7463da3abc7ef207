#pragma once
// Hue, saturation and value of a colour in 16.16 fixed point.

#include <cstdint>

// red, green and blue are 16.16 fractions, each clipped at 0x10000. hue is a fraction of a full
// turn (0 to 0x10000; a red whose green and blue are equal gives 0x10000), saturation and value
// are 16.16 fractions (value = the largest input). Black gives hue 0 and saturation 0.
void rgbToHsv(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t& hue,
              std::uint32_t& saturation, std::uint32_t& value);
