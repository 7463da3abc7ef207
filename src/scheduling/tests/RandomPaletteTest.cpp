#include "scheduling/RandomPalette.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(RandomPalette, ASeedAlwaysGivesTheSamePalette)
{
    RandomPaletteSettings s;
    s.count = 6;
    s.seed = 0;
    const auto zero = randomPalette(s);
    s.seed = 1;
    EXPECT_EQ(randomPalette(s), zero);
    s.seed = 2147483647 + 0; // reduced modulo 2^31 - 1 to 0, taken as 1
    EXPECT_EQ(randomPalette(s), zero);
    ASSERT_EQ(zero.size(), 6u);
    s.seed = 99;
    EXPECT_NE(randomPalette(s), zero);
    s.seed = -5;
    EXPECT_EQ(randomPalette(s).size(), 6u);
}

TEST(RandomPalette, StartColourSpreadsAndCounts)
{
    RandomPaletteSettings s;
    s.seed = 17;
    s.count = 5;
    s.base = PaletteColour{200, 40, 40};
    s.hueSpread = 0;
    const auto still = randomPalette(s);
    ASSERT_EQ(still.size(), 5u);
    for (const PaletteColour& c : still)
        EXPECT_EQ(c, (PaletteColour{200, 40, 40}));
    s.hueSpread = 1.0;
    const auto walked = randomPalette(s);
    EXPECT_EQ(walked.front(), (PaletteColour{200, 40, 40}));
    EXPECT_NE(walked, still);

    // Without a start colour: full value and at least half saturation.
    s.base.reset();
    s.hueSpread = 0;
    for (const PaletteColour& c : randomPalette(s)) {
        const int max = std::max({c.red, c.green, c.blue}), min = std::min({c.red, c.green, c.blue});
        EXPECT_EQ(max, 255);
        EXPECT_LE(min, 128);
    }
    s.count = 0;
    EXPECT_TRUE(randomPalette(s).empty());
    s.count = 1 << 30;
    EXPECT_EQ(randomPalette(s).size(), std::size_t(MaxPaletteColours));
}
