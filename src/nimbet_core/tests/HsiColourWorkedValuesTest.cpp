// The worked values of the colour conversions that the compute library and the program share:
// pure primaries, rounding of the 8-bit form, the 20-bit and 16.16 forms, and the colours that do
// not survive a round trip exactly.

#include "nimbet_core/HsiColour.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Triple = std::array<unsigned, 3>;

Triple toHsi(Triple c)
{
    Triple out{};
    rgbToHsi(c[0], c[1], c[2], out[0], out[1], out[2]);
    return out;
}

Triple toRgb(Triple c)
{
    Triple out{};
    hsiToRgb(c[0], c[1], c[2], out[0], out[1], out[2]);
    return out;
}

TEST(HsiColourWorkedValues, EightBitForm)
{
    EXPECT_EQ(toHsi({0, 255, 0}), (Triple{21845, 65536, 65536}));
    EXPECT_EQ(toHsi({0, 0, 255}), (Triple{43691, 65536, 65536}));
    EXPECT_EQ(toHsi({255, 128, 0}), (Triple{5483, 65536, 65536}));
    EXPECT_EQ(toHsi({10, 10, 10}), (Triple{0, 0, 2570}));
    EXPECT_EQ(toHsi({300, 20, 5}), (Triple{655, 64251, 65536}));
    EXPECT_EQ(toRgb({32768, 32768, 65536}), (Triple{127, 255, 255}));
    EXPECT_EQ(toRgb({65536, 0, 32768}), (Triple{128, 128, 128}));
    // A full turn converts back like hue 0.
    EXPECT_EQ(toRgb({65536, 65536, 65536}), toRgb({0, 65536, 65536}));
    // Not every colour survives the round trip.
    EXPECT_EQ(toRgb(toHsi({255, 20, 5})), (Triple{255, 21, 5}));
}

TEST(HsiColourWorkedValues, WideForms)
{
    Triple out{};
    rgbToHsi20(255, 128, 0, out[0], out[1], out[2]);
    EXPECT_EQ(out, (Triple{87724, 1048576, 1048576}));
    rgbToHsi_res16(65536, 32768, 0, out[0], out[1], out[2]);
    EXPECT_EQ(out, (Triple{5461, 65536, 65536}));
    hsiToRgb_res16(5461, 65536, 65536, out[0], out[1], out[2]);
    EXPECT_EQ(out, (Triple{65536, 32766, 0}));
    hsiToRgb_res16(10923, 65536, 65536, out[0], out[1], out[2]);
    EXPECT_EQ(out, (Triple{65534, 65536, 0}));
    EXPECT_FLOAT_EQ(rgbToGrayscale(0.8f, 0.5f, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ(rgbToAmber(0.8f, 0.5f, 0.2f), 0.5f);
}

} // namespace
