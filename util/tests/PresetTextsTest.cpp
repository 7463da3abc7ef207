#include "util/PresetTexts.h"

#include "programming/ContourParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(PresetTexts, ContourDescriptions)
{
    ContourParameters linear;
    linear.angle = 90;
    linear.repeatStyle = 1;
    linear.repeatCount = 0x18000;
    EXPECT_EQ(contourDescription(linear), "Linear, Angle 90, Repeat Style Sawtooth, Repeat Count 1.5");

    ContourParameters radial;
    radial.kind = ContourParameters::Radial;
    EXPECT_EQ(contourDescription(radial), "Radial, Repeat Style None");

    ContourParameters perlin;
    perlin.kind = ContourParameters::PerlinNoise;
    perlin.xScale = 3;
    perlin.yScale = 4;
    perlin.depth = 5;
    perlin.seed = 6;
    EXPECT_EQ(contourDescription(perlin), "Perlin Noise, X Scale 3, Y Scale 4, Depth 5, Seed 6");

    ContourParameters noise;
    noise.kind = ContourParameters::Noise;
    noise.seed = 12;
    EXPECT_EQ(contourDescription(noise), "Noise, Seed 12");

    ContourParameters cushion;
    cushion.kind = ContourParameters::Value;
    EXPECT_EQ(contourDescription(cushion), QString());
}

TEST(PresetTexts, EnumerationNames)
{
    EXPECT_EQ(contourTypeName(6), "Bilinear");
    EXPECT_EQ(contourTypeName(7), QString());
    EXPECT_EQ(contourRepeatName(2), "Triangle");
    EXPECT_EQ(contourRepeatName(3), QString());
    EXPECT_EQ(textChangeBehaviourName(1), "On Loop");
    EXPECT_EQ(textChangeBehaviourName(3), QString());
}

} // namespace
