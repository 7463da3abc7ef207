#include "nimbet_core/HsiColour.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Triple = std::array<unsigned, 3>;

TEST(HsiColour, IntegerConversions)
{
    enum Op { ToHsi, ToRgb, ToHsi20, ToHsi16, ToRgb16 };
    struct Case { Op op; Triple in; Triple out; };
    const Case cases[] = {
        {ToHsi, {255, 0, 0}, {65536, 65536, 65536}},
        {ToHsi, {255, 255, 0}, {10923, 65536, 65536}},
        {ToHsi, {128, 64, 32}, {3603, 49088, 32897}},
        {ToHsi, {10, 20, 30}, {38229, 43691, 7710}},
        {ToHsi, {255, 255, 255}, {0, 0, 65536}},
        {ToHsi, {300, 0, 0}, {65536, 65536, 65536}},
        {ToHsi, {0, 0, 0}, {0, 0, 0}},
        {ToRgb, {3603, 49088, 32897}, {128, 64, 32}},
        {ToRgb, {38229, 43691, 7710}, {10, 20, 30}},
        {ToRgb, {65536, 65536, 65536}, {255, 0, 0}},
        {ToRgb, {32768, 0, 65536}, {255, 255, 255}},
        {ToHsi20, {128, 64, 32}, {58254, 786432, 526344}},
        {ToHsi20, {0, 0, 0}, {0, 0, 0}},
        {ToHsi16, {32768, 16384, 8192}, {3641, 49152, 32768}},
        {ToHsi16, {70000, 0, 0}, {65536, 65536, 65536}},
        {ToRgb16, {3603, 49088, 32897}, {32897, 16384, 8256}},
        {ToRgb16, {21845, 65536, 65536}, {2, 65536, 0}},
    };
    for (const Case& c : cases) {
        Triple out{};
        switch (c.op) {
        case ToHsi: rgbToHsi(c.in[0], c.in[1], c.in[2], out[0], out[1], out[2]); break;
        case ToRgb: hsiToRgb(c.in[0], c.in[1], c.in[2], out[0], out[1], out[2]); break;
        case ToHsi20: rgbToHsi20(c.in[0], c.in[1], c.in[2], out[0], out[1], out[2]); break;
        case ToHsi16: rgbToHsi_res16(c.in[0], c.in[1], c.in[2], out[0], out[1], out[2]); break;
        case ToRgb16: hsiToRgb_res16(c.in[0], c.in[1], c.in[2], out[0], out[1], out[2]); break;
        }
        EXPECT_EQ(out, c.out) << "op " << c.op << " of " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

TEST(HsiColour, EightBitRoundTrip)
{
    const Triple colours[] = {{255, 0, 0}, {255, 255, 0}, {128, 64, 32}, {10, 20, 30},
                              {255, 255, 255}};
    for (const Triple& rgb : colours) {
        Triple hsi{}, back{};
        rgbToHsi(rgb[0], rgb[1], rgb[2], hsi[0], hsi[1], hsi[2]);
        hsiToRgb(hsi[0], hsi[1], hsi[2], back[0], back[1], back[2]);
        EXPECT_EQ(back, rgb);
    }
}

TEST(HsiColour, FloatingPoint)
{
    float h = 0, s = 0, i = 0;
    rgbToHsi(1.0f, 0.0f, 0.0f, h, s, i);
    EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(i, 1.0f);
    rgbToHsi(0.0f, 2.0f, 0.0f, h, s, i); // clamped to 1
    EXPECT_NEAR(h, 1.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(i, 1.0f);
    rgbToHsi(0.5f, 0.5f, 0.5f, h, s, i);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);

    float r = 0, g = 0, b = 0, r2 = 0, g2 = 0, b2 = 0;
    hsiToRgb(0.5f, 1.0f, 1.0f, r, g, b);
    EXPECT_FLOAT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    hsiToRgb(1.5f, 1.0f, 1.0f, r2, g2, b2);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(r2, g2, b2));
    hsiToRgb(2.0f / 3.0f, 0.5f, 0.8f, r, g, b);
    EXPECT_NEAR(r, 0.4f, 1e-5);
    EXPECT_NEAR(g, 0.4f, 1e-5);
    EXPECT_NEAR(b, 0.8f, 1e-5);
    hsToRgb(1.0f / 6.0f, 0.5f, r, g, b);
    EXPECT_NEAR(r, 1.0f, 1e-6);
    EXPECT_NEAR(g, 1.0f, 1e-6);
    EXPECT_NEAR(b, 0.5f, 1e-6);

    EXPECT_FLOAT_EQ(rgbToGrayscale(0.3f, 0.2f, 0.9f), 0.2f);
    EXPECT_FLOAT_EQ(rgbToAmber(0.3f, 0.2f, 0.1f), 0.2f);
}

} // namespace
