#include "interface/InterfaceTheme.h"
#include "interface/SkinProperties.h"
#include "interface/ThemeOperations.h"

#include <gtest/gtest.h>

using namespace Interface;

namespace {

InterfaceTheme themeWithBareButtonSkin()
{
    InterfaceTheme theme;
    theme.setSkinSet(std::make_unique<InterfaceSkinSet>(ThemedItemType::Button));
    theme.getSkinSet(ThemedItemType::Button)->findSkin(QStringLiteral("Bare"), true);
    return theme;
}

} // namespace

TEST(ThemeOperations, SettingAPropertyTheSkinLacksClonesTheCatalogueEntry)
{
    InterfaceTheme theme = themeWithBareButtonSkin();
    ASSERT_TRUE(setSkinPropertyValue(theme, ThemedItemType::Button, QStringLiteral("Bare"),
                                     QStringLiteral("opacityAnimationPeriod"), 250));
    const InterfaceSkin* skin = theme.getSkin(ThemedItemType::Button, QStringLiteral("Bare"));
    const auto* period = dynamic_cast<const IntSkinProperty*>(skin->property(QStringLiteral("opacityAnimationPeriod")));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->value(), QVariant(250));
    EXPECT_EQ(period->displayName(), QStringLiteral("Opacity animation period"));
    EXPECT_EQ(period->unit(), QStringLiteral("msecs"));
    EXPECT_TRUE(period->shownInEditor());

    // A property the skin holds only changes its value.
    ASSERT_TRUE(setSkinPropertyValue(theme, ThemedItemType::Button, QStringLiteral("Bare"),
                                     QStringLiteral("opacityAnimationPeriod"), 90));
    EXPECT_EQ(skin->property(QStringLiteral("opacityAnimationPeriod")), period);
    EXPECT_EQ(period->value(), QVariant(90));
    EXPECT_EQ(skin->properties().size(), 1u);
}

TEST(ThemeOperations, UnknownKeysAndSkinsChangeNothing)
{
    InterfaceTheme theme = themeWithBareButtonSkin();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setSkinPropertyValue(theme, ThemedItemType::Button, QStringLiteral("Bare"),
                                      QStringLiteral("faceImage"), QStringLiteral("x.png")));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Skin property 'faceImage' not recognised for item type 1"), std::string::npos)
        << report;
    EXPECT_TRUE(theme.getSkin(ThemedItemType::Button, QStringLiteral("Bare"))->properties().empty());
    EXPECT_FALSE(setSkinPropertyValue(theme, ThemedItemType::Button, QStringLiteral("Other"),
                                      QStringLiteral("radius"), 3));
    EXPECT_FALSE(setSkinPropertyValue(theme, ThemedItemType::Slider, QStringLiteral("Bare"),
                                      QStringLiteral("radius"), 3));
}

TEST(ThemeOperations, NamesOfNewAndCopiedSkins)
{
    InterfaceSkinSet set(ThemedItemType::Label);
    EXPECT_EQ(newSkinName(&set), QStringLiteral("New State"));
    EXPECT_EQ(newSkinName(nullptr), QStringLiteral("New State"));
    set.findSkin(QStringLiteral("New State"), true);
    EXPECT_EQ(newSkinName(&set), QStringLiteral("New State 1"));
    set.findSkin(QStringLiteral("New State 1"), true);
    set.findSkin(QStringLiteral("New State 3"), true);
    EXPECT_EQ(newSkinName(&set), QStringLiteral("New State 2"));

    EXPECT_EQ(copiedSkinName(&set, QStringLiteral("Red")), QStringLiteral("Copy of Red"));
    set.findSkin(QStringLiteral("Copy of Red"), true);
    EXPECT_EQ(copiedSkinName(&set, QStringLiteral("Red")), QStringLiteral("Copy 2 of Red"));
    set.findSkin(QStringLiteral("Copy 2 of Red"), true);
    EXPECT_EQ(copiedSkinName(&set, QStringLiteral("Red")), QStringLiteral("Copy 3 of Red"));
}
