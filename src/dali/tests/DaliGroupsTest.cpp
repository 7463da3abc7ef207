#include "dali/DaliGroups.h"

#include <gtest/gtest.h>

TEST(DaliGroups, GroupsAndSceneLevels)
{
    DaliGroupTable groups;
    EXPECT_FALSE(groups.hasGroup(5));
    groups.setGroup(5, (quint64(1) << 3) | (quint64(1) << 63));
    groups.setGroup(16, 1); // no such group
    EXPECT_TRUE(groups.hasGroup(5));
    EXPECT_EQ(groups.memberMask(5), (quint64(1) << 3) | (quint64(1) << 63));
    EXPECT_FALSE(groups.hasGroup(16));
    EXPECT_EQ(groups.memberMask(16), 0u);
    // A defined group may be empty; removing it undefines it.
    groups.setGroup(0, 0);
    EXPECT_TRUE(groups.hasGroup(0));
    groups.removeGroup(5);
    EXPECT_FALSE(groups.hasGroup(5));
    EXPECT_EQ(groups.memberMask(5), 0u);

    DaliSceneLevels scene;
    EXPECT_EQ(scene.level(0), 255);
    scene.setLevel(7, 128);
    scene.setLevel(64, 1);
    EXPECT_EQ(scene.level(7), 128);
    EXPECT_EQ(scene.level(64), 255);
    scene.setLevel(7, 255);
    EXPECT_EQ(scene.level(7), 255);

    EXPECT_FALSE(DaliLookup::groups(1));
    DaliLookup::installGroups([](quint32 id) -> std::optional<DaliGroupTable> {
        DaliGroupTable t;
        t.setGroup(quint8(id), 1);
        return t;
    });
    EXPECT_TRUE(DaliLookup::groups(2)->hasGroup(2));
    DaliLookup::installGroups({});
    EXPECT_FALSE(DaliLookup::groups(2));
}
