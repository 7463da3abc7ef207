// The IO module API version tables and the cut of UTF-8 text to a byte count.

#include "script/IoModuleApiVersions.h"
#include "script/TextFields.h"

#include <gtest/gtest.h>

namespace {

TEST(IoModuleApiVersions, KnownAndLatest)
{
    EXPECT_EQ(ioModuleApiVersions().size(), 12u);
    EXPECT_TRUE(isKnownIoModuleApiVersion(SoftwareVersion(2, 2, 1)));
    EXPECT_FALSE(isKnownIoModuleApiVersion(SoftwareVersion(2, 2, 2)));
    EXPECT_FALSE(isKnownIoModuleApiVersion(SoftwareVersion(2, 2, 1, 0x41)));
    EXPECT_TRUE(isKnownIoModuleApiVersion(SoftwareVersion(1, 0, 0)));
    EXPECT_EQ(latestIoModuleApiVersion(), SoftwareVersion(2, 8, 1));
    EXPECT_EQ(ioModuleControllerApiVersions().size(), 12u);
    EXPECT_EQ(*ioModuleControllerApiVersions().begin(), 1);
    EXPECT_EQ(*ioModuleControllerApiVersions().rbegin(), 12);
}

TEST(TruncatedUtf8, NeverSplitsACharacter)
{
    // Nine ASCII bytes, then "é" as the 10th and 11th bytes.
    const QString text = QStringLiteral("abcdefghi\u00e9z");
    EXPECT_EQ(truncatedUtf8(text, 10), QByteArray("abcdefghi"));
    EXPECT_EQ(truncatedUtf8(text, 11), QByteArray("abcdefghi\xc3\xa9"));
    EXPECT_EQ(truncatedUtf8(text, 100), text.toUtf8());
    EXPECT_EQ(truncatedUtf8(text, 0), QByteArray());
}

} // namespace

#include "model/fixtures/UniverseChannelUsage.h"

namespace {

TEST(UniverseChannelUsage, MarksUsedAndDoubledChannels)
{
    UniverseChannelUsage usage;
    usage.markRange(0, 3);
    usage.markRange(2, 2);
    for (int c = 0; c <= 3; ++c)
        EXPECT_TRUE(usage.isSet(UniverseChannelUsage::Used, c)) << c;
    EXPECT_FALSE(usage.isSet(UniverseChannelUsage::Used, 4));
    EXPECT_TRUE(usage.isSet(UniverseChannelUsage::Doubled, 2));
    EXPECT_FALSE(usage.isSet(UniverseChannelUsage::Doubled, 3));
    EXPECT_FALSE(usage.anySet(UniverseChannelUsage::Used, 5, 0));
    EXPECT_FALSE(usage.anySet(UniverseChannelUsage::Used, 600, 10));
    EXPECT_TRUE(usage.anySet(UniverseChannelUsage::Doubled, 1, 2));

    usage.clear();
    usage.markRange(510, 5);
    EXPECT_TRUE(usage.isSet(UniverseChannelUsage::Used, 510));
    EXPECT_TRUE(usage.isSet(UniverseChannelUsage::Used, 511));
    EXPECT_FALSE(usage.isSet(UniverseChannelUsage::Used, 512));
    EXPECT_EQ(usage.taken.count(), 2u);
    EXPECT_FALSE(usage.anySet(UniverseChannelUsage::Used, 0, 510));
}

} // namespace
