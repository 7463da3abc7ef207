// Colour sets and pairs against a step-by-step reference of the documented draws: minimal
// standard draws taken hue, saturation, intensity for each colour with every spread at work, hues
// below zero wrapping to the top of the scale, and colour pairs from canonical Mersenne Twister
// reals.

#include "util/scheduling/ColourSets.h"

#include "nimbet_core/HsiColour.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct MinStdReference {
    quint64 state;
    explicit MinStdReference(quint32 seed) : state(seed % 0x7FFFFFFFu) { state = state ? state : 1; }
    double draw()
    {
        state = state * 48271 % 2147483647;
        return double(state - 1) / 2147483646.0;
    }
};

RGBData rgb(unsigned int h, unsigned int s, unsigned int i)
{
    unsigned int r = 0, g = 0, b = 0;
    hsiToRgb(h, s, i, r, g, b);
    return RGBData(quint8(std::min(r, 255u)), quint8(std::min(g, 255u)), quint8(std::min(b, 255u)));
}

std::vector<RGBData> referenceSet(const ColourSetParameters& p)
{
    MinStdReference random(p.seed);
    unsigned int h = 0, s = 0, v = 0;
    rgbToHsi(p.baseColour.red, p.baseColour.green, p.baseColour.blue, h, s, v);
    std::vector<RGBData> colours;
    for (qint32 n = 0; n < p.count; ++n) {
        quint32 hue = quint32(qint64(h + p.hueSpread * (random.draw() - 0.5) * 65536));
        if (hue >= 65537)
            hue %= 65537;
        const qint64 s1 = qint64((1 - p.saturationSpread) * (double(s) - 32768) + 32768);
        const qint64 s2 = std::clamp<qint64>(qint64(s1 + p.saturationSpread * (random.draw() - 0.5) * 65536), 0, 0x10000);
        const qint64 v1 = qint64((1 - p.intensitySpread) * (double(v) - 32768) + 32768);
        const qint64 v2 = std::clamp<qint64>(qint64(v1 + p.intensitySpread * (random.draw() - 0.5) * 65536), 0, 0x10000);
        colours.push_back(rgb(hue, unsigned(s2), unsigned(v2)));
    }
    return colours;
}

TEST(ColourSetDraws, EverySpreadFollowsTheDrawOrder)
{
    struct Case {
        quint32 seed;
        RGBData base;
        double hue, saturation, intensity;
    };
    const Case cases[] = {
        {42, RGBData(200, 40, 90), 0.3, 0.5, 0.4},
        {7, RGBData(255, 0, 0), 1.0, 0.0, 0.0},    // red: hues below zero wrap to the top
        {123456, RGBData(10, 200, 30), 0.0, 1.0, 1.0},
        {3000000000u, RGBData(128, 128, 255), 0.5, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        ColourSetParameters p;
        p.seed = c.seed;
        p.baseColour = c.base;
        p.hueSpread = c.hue;
        p.saturationSpread = c.saturation;
        p.intensitySpread = c.intensity;
        p.count = 40;
        const auto made = generateColourSet(p);
        const auto expected = referenceSet(p);
        ASSERT_EQ(made.size(), expected.size()) << c.seed;
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(RGBData(made[i].red, made[i].green, made[i].blue), expected[i]) << c.seed << " colour " << i;
    }
}

TEST(ColourSetDraws, HuesBelowZeroComeRoundToTheTop)
{
    // Pure red has hue 0: any draw below one half takes the hue below zero, which must land near
    // the top of the circle (a magenta-ish red), never on a large positive hue.
    ColourSetParameters p;
    p.seed = 7;
    p.baseColour = RGBData(255, 0, 0);
    p.hueSpread = 0.1;
    p.count = 64;
    bool wrapped = false;
    MinStdReference random(p.seed);
    for (const RGBData& c : generateColourSet(p)) {
        const double r = random.draw();
        random.draw();
        random.draw();
        unsigned int h = 0, s = 0, v = 0;
        rgbToHsi(c.red, c.green, c.blue, h, s, v);
        if (r < 0.49) {
            wrapped = true;
            EXPECT_GT(h, 65536u - 3400u) << r;
            EXPECT_GT(c.blue, 0) << r;
        } else if (r > 0.51) {
            EXPECT_LT(h, 3400u) << r;
        }
    }
    EXPECT_TRUE(wrapped);
}

TEST(ColourPairDraws, CanonicalRealsFromTwoOutputs)
{
    auto saturated = [](double turn) { return rgb(unsigned(turn * 65536), 0x10000, 0x10000); };
    for (quint32 seed : {0u, 1u, 2u, 5u, 99u, 4096u, 123456789u, 4294967295u}) {
        std::mt19937 g(seed);
        const int scheme = std::uniform_int_distribution<int>(0, 2)(g);
        const double t = std::generate_canonical<double, 53>(g);
        std::pair<RGBData, RGBData> expected;
        if (scheme == 2) {
            expected = {saturated(t), RGBData(255, 255, 255)};
        } else if (scheme == 1) {
            expected = {RGBData(0, 0, 0), saturated(t)};
        } else {
            double f = std::generate_canonical<double, 53>(g) * 0.4 + 0.3 + t;
            while (f > 1)
                f -= 1;
            expected = {saturated(t), saturated(f)};
        }
        const auto pair = pickColourPair(seed);
        EXPECT_EQ(RGBData(pair.first.red, pair.first.green, pair.first.blue), expected.first) << seed;
        EXPECT_EQ(RGBData(pair.second.red, pair.second.green, pair.second.blue), expected.second) << seed;
    }
}

} // namespace

namespace {

TEST(ColourSetDraws, PresetParameters)
{
    struct Case {
        ColourSetParameters p;
        double hue, saturation, intensity;
    };
    const Case cases[] = {
        {hueSpreadParameters(7, 11), 0.5, 0.25, 0.0},
        {fullHueParameters(9, 12), 1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.hueSpread, c.hue);
        EXPECT_EQ(c.p.saturationSpread, c.saturation);
        EXPECT_EQ(c.p.intensitySpread, c.intensity);
        // No base colour: the low three bits of the last attribute byte are not all set.
        EXPECT_NE(c.p.baseColour.componentWord >> 8 & 0x7, 0x7);
    }
    EXPECT_EQ(hueSpreadParameters(7, 11).count, 7);
    EXPECT_EQ(hueSpreadParameters(7, 11).seed, 11u);
    EXPECT_EQ(fullHueParameters(9, 12).count, 9);
}

} // namespace
