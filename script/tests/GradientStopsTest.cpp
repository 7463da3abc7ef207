// A colour gradient's stops as Qt gradient stops.

#include "script/GradientStops.h"

#include "programming/ColourGradient.h"

#include <gtest/gtest.h>

TEST(GradientStops, PositionsRunFromZeroToOneWithSixteenBitComponents)
{
    ColourGradient gradient;
    EXPECT_TRUE(toGradientStops(gradient).isEmpty());

    gradient.addPoint(65535, RGBData(0, 0, 255));
    gradient.addPoint(0, RGBData(255, 0, 0));
    gradient.addPoint(32767, RGBData(0, 128, 0, 64));
    const QGradientStops stops = toGradientStops(gradient);
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[0].first, 0.0);
    EXPECT_DOUBLE_EQ(stops[1].first, 32767 / 65535.0);
    EXPECT_EQ(stops[2].first, 1.0);
    EXPECT_EQ(stops[0].second.rgba64(), QRgba64::fromRgba64(65535, 0, 0, 65535));
    EXPECT_EQ(stops[1].second.rgba64(), QRgba64::fromRgba64(0, 128 * 257, 0, 64 * 257));
    EXPECT_EQ(stops[2].second.rgba64(), QRgba64::fromRgba64(0, 0, 65535, 65535));
}
