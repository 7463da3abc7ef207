// RDM UIDs: the text form, parsing of controller texts and of what the user types, the packed
// form and its ordering, and the description keys.

#include "output/RdmDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Rdm::DeviceId;

TEST(RdmDeviceId, TextFormIsLowercaseWithOptionalSubDevice)
{
    EXPECT_EQ(DeviceId({0x4D50, 0, 0x12345}).toString(), QStringLiteral("4d50:00012345"));
    EXPECT_EQ(DeviceId({0x4D50, 3, 0x12345}).toString(), QStringLiteral("4d50:00012345:3"));
    EXPECT_EQ(DeviceId({0xFFFF, 0, 0xFFFFFFFF}).toString(), QStringLiteral("ffff:ffffffff"));
    EXPECT_EQ(DeviceId({0xFFFF, 512, 0xFFFFFFFF}).text(), "ffff:ffffffff:512");
}

TEST(RdmDeviceId, ParsesControllerTexts)
{
    struct Case {
        const char* text;
        std::optional<DeviceId> expected;
    };
    const Case cases[] = {
        {"4D50:00012345", DeviceId{0x4D50, 0, 0x12345}},
        {"4d50:00012345", DeviceId{0x4D50, 0, 0x12345}},
        {"4d50:00012345:7", DeviceId{0x4D50, 7, 0x12345}},
        {"ffff:ffffffff", DeviceId{0xFFFF, 0, 0xFFFFFFFF}},
        {"x4d50:00012345y", DeviceId{0x4D50, 0, 0x12345}},
        {"12345:123456789", DeviceId{0x2345, 0, 0x12345678}},
        {"4d50:00012345:513", DeviceId{0x4D50, 51, 0x12345}},
        {"4d50:00012345:0512", DeviceId{0x4D50, 51, 0x12345}},
        {"4d50:0001234", std::nullopt},
        {"4d5:00012345", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(DeviceId::fromString(c.text), c.expected);
    }
    const auto round = DeviceId::fromString("4D50:00012345:7");
    ASSERT_TRUE(round);
    EXPECT_EQ(round->toString(), QStringLiteral("4d50:00012345:7"));
    EXPECT_TRUE(DeviceId::fromString("ffff:ffffffff")->isBroadcast());
}

TEST(RdmDeviceId, UserTextMustBeOneWholeUidInRange)
{
    EXPECT_EQ(DeviceId::fromUserText(QStringLiteral(" 4D50:00012345:512 ")), (DeviceId{0x4D50, 512, 0x12345}));
    EXPECT_EQ(DeviceId::fromUserText(QStringLiteral("4d50:00012345")), (DeviceId{0x4D50, 0, 0x12345}));
    for (const char* bad : {"4d50:00012345:513", "4d50:00012345:0512", "x4d50:00012345", "4d50:00012345y",
                            "12345:123456789", "4d50:0001234", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DeviceId::fromUserText(QString::fromLatin1(bad)));
    }
}

TEST(RdmDeviceId, PackedFormOrdersByDeviceFirst)
{
    const DeviceId id{0x4D50, 7, 0x12345};
    EXPECT_EQ(id.packed(), 0x000123450007'4D50ull);
    EXPECT_EQ(DeviceId::fromPacked(id.packed()), id);
    EXPECT_EQ(DeviceId::fromPacked(DeviceId::toPacked({id, DeviceId{}})), (std::vector<DeviceId>{id, DeviceId{}}));

    EXPECT_LT((DeviceId{1, 0, 5}), (DeviceId{2, 0, 5}));          // equal device: by manufacturer
    EXPECT_LT((DeviceId{0xFFFF, 0, 4}), (DeviceId{0x0001, 0, 5})); // smaller device first
    const std::set<DeviceId> ordered{{9, 0, 2}, {1, 0, 3}, {5, 0, 1}};
    EXPECT_EQ(ordered.begin()->device, 1u);

    DeviceId b{0x1234, 3, 7};
    b.makeBroadcast(0xFFFF);
    EXPECT_TRUE(b.isBroadcast());
    EXPECT_EQ(b.subDevice, 3);
}

TEST(RdmDescriptionKey, AbsentIndexSortsFirstAndKeysMap)
{
    const Rdm::DeviceVariant v(0x4D50, 2, 7);
    EXPECT_EQ(v, Rdm::DeviceVariant(Rdm::DeviceInfo{{0x4D50, 0, 9}, 0, 0, 0, 2, 0, 0, 7}));
    EXPECT_LT(Rdm::DeviceVariant(1, 9, 9), Rdm::DeviceVariant(2, 0, 0));
    const Rdm::DescriptionKey none(v, 225);
    const Rdm::DescriptionKey zero(v, 225, 0);
    const Rdm::DescriptionKey one(v, 225, 1);
    EXPECT_LT(none, zero);
    EXPECT_LT(zero, one);
    EXPECT_NE(none, zero);
    EXPECT_LT(Rdm::DescriptionKey(v, 128, 5), none);
    std::map<Rdm::DescriptionKey, QByteArray> cache{{one, "B"}, {none, "A"}};
    EXPECT_EQ(cache.begin()->second, "A");
    Rdm::registerRdmMetaTypes();
    EXPECT_TRUE(QMetaType::fromType<Rdm::DescriptionKey>().isValid());
}

} // namespace
