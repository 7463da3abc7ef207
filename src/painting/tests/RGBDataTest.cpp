#include "painting/RGBData.h"

#include <QtCore/QSequentialIterable>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(RGBData, EmptyColourIsIncompleteAndSortsBeforeOpaqueBlack)
{
    const RGBData empty;
    EXPECT_EQ(empty.red, 0);
    EXPECT_EQ(empty.alpha, 255);
    EXPECT_EQ(empty.temperature(), 128);
    EXPECT_EQ(empty.flags(), 0x18);
    EXPECT_FALSE(empty.isComplete());
    EXPECT_FALSE(empty.toColor().isValid());

    const RGBData black(0, 0, 0);
    EXPECT_TRUE(black.isComplete());
    EXPECT_EQ(black.flags(), 0x1F);
    EXPECT_NE(empty, black);
    EXPECT_LT(empty, black); // the flags byte decides

    // Field order decides: red before temperature, temperature before flags.
    std::vector<RGBData> colours{RGBData(1, 0, 0), RGBData(0, 0, 0, 255, 0x1F81), RGBData(0, 0, 0, 255, 0x0081),
                                 RGBData(0, 0, 0, 254)};
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<RGBData>{RGBData(0, 0, 0, 254), RGBData(0, 0, 0, 255, 0x0081),
                                             RGBData(0, 0, 0, 255, 0x1F81), RGBData(1, 0, 0)}));
}

TEST(RGBData, FieldAccessAndPackedValues)
{
    RGBData c = RGBData::fromArgb(0x80102030u);
    EXPECT_EQ(c, RGBData(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(c.toArgb(), 0x80102030u);
    c.setTemperature(200);
    EXPECT_EQ(c.temperature(), 200);
    EXPECT_EQ(c.flags(), 0x1F);
    c.setFlags(RGBData::HasRed | RGBData::HasGreen | RGBData::HasBlue | RGBData::HasAlpha);
    EXPECT_EQ(c.componentWord, 0x0FC8);
    // Lacking only the temperature: shown, but not a complete colour.
    EXPECT_FALSE(c.isComplete());
    const QColor shown = c.toColor();
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.rgba64().red(), 0x10 * 257);
    EXPECT_EQ(shown.alpha(), 0x80);
    c.setFlags(RGBData::HasRed | RGBData::HasGreen | RGBData::HasAlpha);
    EXPECT_FALSE(c.toColor().isValid());
}

TEST(RGBData, LevelsAndBytes)
{
    const struct {
        float level;
        int byte;
    } cases[] = {{0.5f, 128}, {0.998f, 254}, {0.999f, 255}, {1.2f, 255}, {0.0f, 0}, {-0.3f, 0}, {1e30f, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(RGBData::byteFromLevel(c.level), c.byte) << c.level;
    EXPECT_EQ(RGBData::levelFromByte(255), 1.0f);
    EXPECT_EQ(RGBData::levelFromByte(51), 0.2f);
}

TEST(RGBData, TravelsInVariants)
{
    RGBData::registerMetaTypes();
    const RGBData c(1, 2, 3, 4);
    const QVariant v = QVariant::fromValue(c);
    EXPECT_EQ(v.value<RGBData>(), c);
    EXPECT_TRUE(QMetaType::fromName("RGBData").isValid());

    const std::vector<RGBData> list{c, RGBData()};
    const QVariant lv = QVariant::fromValue(list);
    ASSERT_TRUE(lv.canConvert<QVariantList>());
    const QSequentialIterable iterable = lv.value<QSequentialIterable>();
    EXPECT_EQ(iterable.size(), 2);
    EXPECT_EQ(iterable.at(1).value<RGBData>(), RGBData());
    EXPECT_TRUE(QMetaType::fromName("std::vector<RGBData>").isValid());
}
