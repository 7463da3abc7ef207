// Colour sets and colour pairs from a seed: reproducible, drawn in the documented order, and
// varying only what their spreads allow.

#include "util/scheduling/ColourSets.h"

#include "nimbet_core/HsiColour.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Hsi {
    unsigned int h = 0, s = 0, i = 0;
};
Hsi hsiOf(const RGBData& c)
{
    Hsi v;
    rgbToHsi(c.red, c.green, c.blue, v.h, v.s, v.i);
    return v;
}
RGBData roundTrip(unsigned int h, unsigned int s, unsigned int i)
{
    unsigned int r = 0, g = 0, b = 0;
    hsiToRgb(h, s, i, r, g, b);
    return RGBData(quint8(std::min(r, 255u)), quint8(std::min(g, 255u)), quint8(std::min(b, 255u)));
}

TEST(ColourSets, ReproducibleAndSeedZeroIsSeedOne)
{
    for (const ColourSetParameters& p : {hueSpreadParameters(12, 99), fullHueParameters(12, 4000000000u)}) {
        const auto first = generateColourSet(p);
        ASSERT_EQ(first.size(), 12u);
        EXPECT_EQ(generateColourSet(p), first);
        for (const RGBData& c : first) {
            EXPECT_EQ(c.alpha, 0xFF);
            EXPECT_EQ(c.componentWord, 0x1F80); // attribute bytes 0x80, 0x1F
        }
    }
    // Seeds are taken modulo 2^31 - 1, and a remainder of 0 counts as 1.
    EXPECT_EQ(generateColourSet(hueSpreadParameters(5, 0)), generateColourSet(hueSpreadParameters(5, 1)));
    EXPECT_EQ(generateColourSet(hueSpreadParameters(5, 0x7FFFFFFF)), generateColourSet(hueSpreadParameters(5, 1)));
    EXPECT_EQ(generateColourSet(hueSpreadParameters(5, 0x80000000u)), generateColourSet(hueSpreadParameters(5, 1)));
    EXPECT_NE(generateColourSet(hueSpreadParameters(5, 2)), generateColourSet(hueSpreadParameters(5, 1)));

    EXPECT_TRUE(generateColourSet(hueSpreadParameters(0, 3)).empty());
    EXPECT_TRUE(generateColourSet(hueSpreadParameters(-4, 3)).empty());
}

TEST(ColourSets, WithoutSpreadEveryColourIsTheBase)
{
    ColourSetParameters p;
    p.seed = 17;
    p.count = 4;
    p.baseColour = RGBData(200, 40, 90);
    const Hsi base = hsiOf(p.baseColour);
    const RGBData expected = roundTrip(base.h, base.s, base.i);
    for (const RGBData& c : generateColourSet(p))
        EXPECT_EQ(RGBData(c.red, c.green, c.blue), expected);

    // Without a base colour (red, green or blue not marked) the first two draws make it: hue r1,
    // saturation r2 / 2 + 1/2, full intensity.
    p.baseColour.componentWord = 0x1B80;
    quint64 state = 17;
    auto draw = [&state] {
        state = state * 48271 % 2147483647;
        return double(state - 1) / 2147483646.0;
    };
    const double r1 = draw();
    const double r2 = draw();
    const RGBData drawn = roundTrip(unsigned(r1 * 65536), unsigned(r2 * 32768 + 32768), 0x10000);
    const Hsi drawnHsi = hsiOf(drawn);
    const RGBData again = roundTrip(drawnHsi.h, drawnHsi.s, drawnHsi.i);
    for (const RGBData& c : generateColourSet(p))
        EXPECT_EQ(RGBData(c.red, c.green, c.blue), again);
}

TEST(ColourSets, FullHueSpreadCoversTheCircle)
{
    ColourSetParameters p = fullHueParameters(300, 8);
    p.baseColour = RGBData(255, 0, 0);
    const Hsi base = hsiOf(p.baseColour);
    std::set<unsigned int> sectors;
    for (const RGBData& c : generateColourSet(p)) {
        const Hsi v = hsiOf(c);
        sectors.insert(std::min(v.h, 65535u) / 8192);
        EXPECT_NEAR(double(v.s), double(base.s), 1024.0);
        EXPECT_NEAR(double(v.i), double(base.i), 1024.0);
    }
    EXPECT_EQ(sectors.size(), 8u);
}

TEST(ColourPairs, SchemesAndReproducibility)
{
    std::set<int> schemes;
    for (quint32 seed = 0; seed < 60; ++seed) {
        const auto pair = pickColourPair(seed);
        EXPECT_EQ(pickColourPair(seed), pair);
        for (const RGBData& c : {pair.first, pair.second}) {
            EXPECT_EQ(c.alpha, 0xFF);
            EXPECT_EQ(c.componentWord, 0x1F80);
        }
        const RGBData white(255, 255, 255), black(0, 0, 0);
        if (pair.second == white) {
            schemes.insert(2);
        } else if (pair.first == black) {
            schemes.insert(1);
        } else {
            schemes.insert(0);
            // Two saturated hues 0.3 to 0.7 of a turn apart.
            const double a = hsiOf(pair.first).h / 65536.0;
            const double b = hsiOf(pair.second).h / 65536.0;
            double apart = std::fmod(b - a + 2.0, 1.0);
            EXPECT_GE(apart, 0.29) << seed;
            EXPECT_LE(apart, 0.71) << seed;
        }
    }
    EXPECT_EQ(schemes, (std::set<int>{0, 1, 2}));
}

} // namespace
