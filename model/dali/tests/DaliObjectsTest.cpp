// The DALI interface and scene objects: group table rules, device records and their stored forms
// through the real streams and registry, old versions included.

#include "model/dali/DaliInterface.h"
#include "model/dali/DaliScene.h"

#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

TEST(DaliInterface, GroupTableRules)
{
    DaliInterface interface;
    EXPECT_EQ(interface.groupCount(DaliInterface::ControlDevices), 32u);
    EXPECT_EQ(interface.groupCount(DaliInterface::ControlGear), 0u);
    EXPECT_TRUE(interface.canCreateGroup(DaliInterface::ControlGear, DaliInterface::AnyNumber));
    EXPECT_FALSE(interface.canCreateGroup(DaliInterface::ControlDevices, DaliInterface::AnyNumber));
    EXPECT_FALSE(interface.canCreateGroup(DaliInterface::ControlGear, 16));

    for (const quint32 n : {0u, 1u, 3u})
        EXPECT_EQ(interface.createGroup(DaliInterface::ControlGear, n), n);
    EXPECT_EQ(interface.createGroup(DaliInterface::ControlGear, DaliInterface::AnyNumber), 2u);
    EXPECT_EQ(interface.createGroup(DaliInterface::ControlGear, 3), DaliInterface::AnyNumber);
    while (interface.createGroup(DaliInterface::ControlGear, DaliInterface::AnyNumber) != DaliInterface::AnyNumber) {
    }
    EXPECT_EQ(interface.groupCount(DaliInterface::ControlGear), 16u);

    EXPECT_EQ(interface.takeGroup(DaliInterface::EDali, 4), DaliGroup());
    EXPECT_EQ(interface.deviceInstances(9).instanceCount, 0);
    EXPECT_EQ(interface.deviceInstances(9).instances.size(), 0u);
}

class DaliStreams : public ::testing::TestWithParam<Form> {};

TEST_P(DaliStreams, InterfaceRoundTrip)
{
    DaliInterface interface;
    interface.setUserNumber(4);
    interface.setUserName(QStringLiteral("Lobby bus"));
    DaliGroup group;
    group.name = QStringLiteral("Corridor");
    group.members = 1ull | 1ull << 63;
    interface.setGroup(DaliInterface::ControlGear, 2, group);
    interface.setGroup(DaliInterface::EDali, 15, DaliGroup());
    DaliDeviceInstances device;
    device.capabilities = 3;
    device.instanceCount = 2;
    device.instances[0].instanceType = 1;
    device.instances[1].instanceType = 3;
    device.instances[1].eventFilter = 0x00ABCDEF;
    interface.setDeviceInstances(17, device);
    interface.overridesTests = true;
    interface.testSettings.testsEnabled = true;

    const auto read = roundTrip(interface, GetParam());
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == interface);
}

TEST_P(DaliStreams, SceneRoundTrip)
{
    DaliScene scene;
    scene.setUserName(QStringLiteral("Evening"));
    scene.setLevel(12, 200);
    const auto read = roundTrip(scene, GetParam());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getUserName(), QStringLiteral("Evening"));
    EXPECT_EQ(read->level(12), 200);
    EXPECT_EQ(read->level(13), DaliScene::NotInScene);
}

INSTANTIATE_TEST_SUITE_P(BothForms, DaliStreams, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return formName(info.param); });

TEST(DaliInterface, MemberMaskBytesRunFromAddressZero)
{
    DaliGroup group;
    group.members = 1ull | 1ull << 63;
    const QByteArray bytes = emitted(CurrentStreamVersion, [&](OutStream& out) { group.write(out); });
    // The last eight bytes of the bit-set record hold addresses 0-7 ... 56-63.
    ASSERT_GE(bytes.size(), 8);
    const QByteArray mask = emitted(CurrentStreamVersion, [&](OutStream& out) {
        out.openTag(ClassCode::Bitset, true);
        for (const quint8 b : {0x01, 0, 0, 0, 0, 0, 0, 0x80})
            out << b;
        out.closeTag(ClassCode::Bitset);
    });
    EXPECT_TRUE(bytes.endsWith(mask));
}

TEST(DaliInterface, Version610KeepsItsGroupsUnderControlGear)
{
    const Stored old(Form::Binary, 610, [](OutStream& out) {
        UserObjectId(5, QStringLiteral("Old")).writeInOwner(out);
        Model::writeCounted(out, ClassCode::Map, std::map<quint32, DaliGroup>{{3, DaliGroup{QStringLiteral("Hall"), 6}}},
                            [](OutStream& o, const auto& entry) {
                                o << entry.first;
                                Model::writeRecord(o, entry.second);
                            });
        out << false;
        Model::writeRecord(out, DaliTestSettings());
    });
    const auto interface = old.readFields<DaliInterface>();
    EXPECT_EQ(interface.getUserName(), QStringLiteral("Old"));
    EXPECT_EQ(interface.groupCount(DaliInterface::ControlGear), 1u);
    EXPECT_EQ(interface.membersOf(DaliInterface::ControlGear).at(3).members, 6u);
    EXPECT_EQ(interface.groupCount(DaliInterface::ControlDevices), 32u);
    EXPECT_TRUE(interface.devices().empty());
}

TEST(DaliInterface, LegacyListOfOldProjectsIsSkipped)
{
    const Stored old(Form::Binary, 200, [](OutStream& out) {
        out << quint32(1) << QStringLiteral("Very old");
        out.openTag(ClassCode::Vector, true);
        out << quint32(1);
        out.openTag(400, true);
        out << quint32(7) << quint32(256);
        out.closeTag(400);
        out.closeTag(ClassCode::Vector);
        Model::writeCounted(out, ClassCode::Map, std::map<quint32, DaliGroup>{}, [](OutStream&, const auto&) {});
        out << true;
        Model::writeRecord(out, DaliTestSettings());
    });
    const auto interface = old.readFields<DaliInterface>();
    EXPECT_EQ(interface.getUserNumber(), 1);
    EXPECT_EQ(interface.getUserName(), QStringLiteral("Very old"));
    EXPECT_TRUE(interface.overridesTests);
}

} // namespace
