#include "model/ModelNames.h"

#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

namespace {

TEST(ModelNames, ListsEndInUnknown)
{
    EXPECT_EQ(dimmerCurveName(0), QStringLiteral("Linear"));
    EXPECT_EQ(dimmerCurveName(7), QStringLiteral("Square Law"));
    EXPECT_EQ(dimmerCurveName(8), QStringLiteral("Unknown"));
    EXPECT_EQ(dimmerCurveName(-1), QStringLiteral("Unknown"));
    EXPECT_EQ(contentTargetName(-1), QStringLiteral("All Content Targets"));
    EXPECT_EQ(contentTargetName(0), QStringLiteral("Primary"));
    EXPECT_EQ(contentTargetName(2), QStringLiteral("Target 3"));
    EXPECT_EQ(contentTargetName(7), QStringLiteral("Target 8"));
    EXPECT_EQ(contentTargetName(8), QStringLiteral("Unknown"));
    EXPECT_EQ(contentTargetName(-2), QStringLiteral("Unknown"));
    EXPECT_EQ(elementShapeName(1), QStringLiteral("Round"));
    EXPECT_EQ(spaceTypeName(2), QStringLiteral("Independent Except Off"));
    EXPECT_EQ(spaceTypeName(3), QStringLiteral("Unknown"));
    EXPECT_EQ(crossfadePathName(13), QStringLiteral("Intensity First"));
    EXPECT_EQ(crossfadePathName(14), QStringLiteral("Unknown"));
    EXPECT_EQ(crossfadePathName(20), QStringLiteral("Unknown"));
    EXPECT_EQ(functionKindName(-1), QStringLiteral("Unknown"));
    EXPECT_EQ(functionKindName(8), QStringLiteral("DALI"));
    EXPECT_EQ(offsetStyleName(4), QStringLiteral("Chaser-Once"));
    EXPECT_EQ(skewDirectionName(4), QStringLiteral("Shuffled"));
    EXPECT_EQ(skewTypeName(6), QStringLiteral("Multispeed"));
    EXPECT_EQ(skew2DTypeName(7), QStringLiteral("Radial Wipe (CCW)"));
    EXPECT_EQ(effectShapeName(7), QStringLiteral("Unknown"));
    EXPECT_EQ(dviResolutionName(5), QStringLiteral("1024x768"));
    EXPECT_EQ(dviResolutionName(255), QStringLiteral("Unknown"));
}

TEST(ModelNames, ValueTables)
{
    const std::pair<qint8, quint32> colours[] = {{-3, 0xFF404040}, {-2, 0}, {-1, 0}, {0, 0xFF0000FF},
                                                 {2, 0xFF00C641}, {7, 0xFF8B5600}, {8, 0}, {-4, 0}};
    for (const auto& [index, colour] : colours)
        EXPECT_EQ(contentTargetColour(index), colour) << int(index);
    EXPECT_TRUE(labelColourName(0).isEmpty());
    EXPECT_FALSE(labelColourName(0).isNull());
    EXPECT_EQ(labelColourName(6), QStringLiteral("#b47cb4"));
    EXPECT_TRUE(labelColourName(7).isNull());
    const std::pair<const char*, int> components[] = {{"Amber", 3}, {"RED", 0}, {"white", 4}, {"cyan", 5}, {"", 5}};
    for (const auto& [name, index] : components) {
        ColourComponentRef c{QString::fromLatin1(name), -1};
        colourComponentIndex(c);
        EXPECT_EQ(c.index, index) << name;
    }
    EXPECT_EQ(fourStepMask(0), 0);
    EXPECT_EQ(fourStepMask(2), 4);
    EXPECT_EQ(fourStepMask(3), 16);
    EXPECT_EQ(fourStepMask(4), 0);
}

TEST(Music, BeatGroupingAndBarBeatTexts)
{
    using Music::BeatGrouping;
    const std::pair<Music::TimeSignature, BeatGrouping> groupings[] = {
        {{3, 4}, {3, 1, 6}},  {{5, 4}, {5, 1, 10}}, {{7, 8}, {0, 0, 7}},  {{6, 8}, {2, 1, 6}},
        {{12, 8}, {4, 1, 12}}, {{2, 4}, {4, 1, 8}},  {{4, 4}, {4, 1, 8}},
    };
    for (const auto& [signature, grouping] : groupings)
        EXPECT_EQ(Music::beatGrouping(signature), grouping) << int(signature.beatsPerBar) << "/" << int(signature.beatUnit);

    EXPECT_EQ(Music::barBeatTextOneBased(2000, 120, {4, 4}), QStringLiteral("2 | 1.00"));
    EXPECT_EQ(Music::barBeatTextOneBased(2000, 120, {3, 4}), QStringLiteral("2 | 2.00"));
    EXPECT_EQ(Music::barBeatTextZeroBased(2000, 120, {4, 4}), QStringLiteral("1 | 0.00"));
    EXPECT_EQ(Music::barBeatTextOneBased(0, 120, {4, 4}), QStringLiteral("1 | 1.00"));
    // No beats per bar: eighths over eighths per beat.
    EXPECT_EQ(Music::barBeatTextOneBased(2000, 120, {0, 4}), QStringLiteral("5.00"));
}

} // namespace
