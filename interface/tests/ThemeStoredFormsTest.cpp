// Skins and themes through both stream forms and the class registry, at the current version and
// at the old version that kept theme images with their bytes.

#include "interface/InterfaceTheme.h"
#include "interface/SkinProperties.h"

#include "model/LegacyStreamedData.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

using namespace Interface;
using ModelTest::BothForms;
using ModelTest::failureText;
using ModelTest::Form;
using ModelTest::Stored;

namespace {

class ThemeForms : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, ThemeForms, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

QByteArray binary(const InterfaceTheme& theme)
{
    return ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { theme.write(out); });
}

InterfaceTheme sampleTheme()
{
    InterfaceTheme theme;
    theme.setName(QStringLiteral("Sample"));
    theme.setSplashImage(1, ThemeImageSourceLookup(QUuid::createUuid(), QStringLiteral("/s/l.png"), 1));
    theme.addIcon(ThemeImageSourceLookup(QUuid::createUuid(), QStringLiteral("/s/i.png"), 0));
    theme.addSkinImageUse(SkinPropertyKey(ThemedItemType::Clock, QStringLiteral("faceImage")), 0);
    for (ThemedItemType type : {ThemedItemType::Button, ThemedItemType::Slider,
                                ThemedItemType::ColourPicker, ThemedItemType::Keypad,
                                ThemedItemType::Label, ThemedItemType::Clock}) {
        theme.setSkinSet(std::make_unique<InterfaceSkinSet>(type));
        theme.addSkin(type, QStringLiteral("Normal"));
        theme.setDefaultSkinName(type, QStringLiteral("Normal"));
    }
    theme.getSkin(ThemedItemType::Clock, QStringLiteral("Normal"))
        ->setPropertyValue(QStringLiteral("faceImage"), QVariant(quint32(0)));
    theme.addSkin(ThemedItemType::Button, QStringLiteral("Pressed"));
    theme.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("fontSize"), 14);
    theme.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("colour"), QStringLiteral("#102030"));
    theme.setDefaultItemProperty(ThemedItemType::Label, QStringLiteral("opacity"), 0.25);
    return theme;
}

} // namespace

TEST(InterfaceRegistry, MakesTheInterfaceTypesByTheirIds)
{
    std::unique_ptr<Archive::ObjectBase> theme(DirectoryTransponderBase::createObject(160));
    ASSERT_NE(dynamic_cast<InterfaceTheme*>(theme.get()), nullptr);
    EXPECT_EQ(theme->typeId(), 160u);
    EXPECT_EQ(DirectoryTransponderBase::className(160), QStringLiteral("InterfaceTheme"));

    const std::pair<quint32, const char*> records[] = {
        {147, "SkinTransition"}, {148, "InterfaceSkin"}, {149, "InterfaceSkinSet"},
        {150, "SkinPropertyKey"}, {152, "IntSkinProperty"}, {153, "DoubleSkinProperty"},
        {154, "BoolSkinProperty"}, {155, "StringSkinProperty"}, {156, "ColourSkinProperty"},
        {157, "ImageSkinProperty"}, {158, "ImageData"}, {159, "SharedImageData"},
        {711, "ThemeImageSourceLookup"},
    };
    for (const auto& [id, name] : records) {
        std::unique_ptr<Archive::ObjectBase> made(DirectoryTransponderBase::createObject(int(id)));
        ASSERT_NE(made, nullptr) << id;
        EXPECT_EQ(made->typeId(), id);
        EXPECT_EQ(DirectoryTransponderBase::className(int(id)), QString::fromLatin1(name));
        std::unique_ptr<Archive::ObjectBase> copy(made->clone());
        EXPECT_EQ(copy->typeId(), id);
    }

    std::unique_ptr<Archive::ObjectBase> blankInt(DirectoryTransponderBase::createObject(152));
    const auto* record = dynamic_cast<Model::RecordObject<IntSkinProperty>*>(blankInt.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value.maximum(), 99);
    EXPECT_TRUE(record->value.key().isEmpty());
    EXPECT_TRUE(record->value.shownInEditor());

    EXPECT_EQ(failureText([] { delete DirectoryTransponderBase::createObject(151); }),
              "Trying to make an abstract object, id 151");
}

TEST_P(ThemeForms, ThemeRoundTripsThroughTheRegistry)
{
    const InterfaceTheme theme = sampleTheme();
    const std::unique_ptr<InterfaceTheme> back = ModelTest::roundTrip(theme, GetParam());
    ASSERT_NE(back, nullptr);
    // Written again in the same form, the theme gives the same data. (The XML form does not tell
    // a null text from an empty one, so the binary bytes of the two may differ there.)
    const auto writeTheme = [](const InterfaceTheme& t) {
        return [&t](OutStream& out) { t.write(out); };
    };
    EXPECT_EQ(Stored(GetParam(), CurrentStreamVersion, writeTheme(*back)).data(),
              Stored(GetParam(), CurrentStreamVersion, writeTheme(theme)).data());
    EXPECT_EQ(back->icons(), theme.icons());
    EXPECT_EQ(back->getSplashImage(1), theme.getSplashImage(1));
    EXPECT_EQ(back->skinImageUses(), theme.skinImageUses());
    EXPECT_EQ(back->defaultSkinNames(), theme.defaultSkinNames());
    EXPECT_EQ(back->defaultItemProperties(), theme.defaultItemProperties());
    if (GetParam() == Form::Binary) {
        EXPECT_BYTES_EQ(binary(*back), binary(theme));
    }
    EXPECT_EQ(back->getDefaultItemProperty(ThemedItemType::Label, QStringLiteral("opacity")), QVariant(0.25));
    EXPECT_EQ(back->getSkin(ThemedItemType::Clock, QStringLiteral("Normal"))->propertyValue(QStringLiteral("faceImage")),
              QVariant(quint32(0)));
    EXPECT_EQ(back->getSkin(ThemedItemType::Keypad, QStringLiteral("Normal"))->properties().size(), 31u);
}

TEST_P(ThemeForms, SkinRoundTripDropsEditorMetadata)
{
    InterfaceSkin skin(ThemedItemType::Slider, QStringLiteral("Track"));
    skin.addProperty(sliderSkinProperties.cloneEntry(QStringLiteral("handleOpacity")));
    skin.addProperty(sliderSkinProperties.cloneEntry(QStringLiteral("trackBorderWidth")));
    skin.setPropertyValue(QStringLiteral("trackBorderWidth"), 6);
    skin.setEasing(11);

    const InterfaceSkin back = ModelTest::recordRoundTrip(skin, GetParam());
    EXPECT_EQ(back.name(), QStringLiteral("Track"));
    EXPECT_EQ(back.easing(), 11);
    EXPECT_EQ(back.propertyValue(QStringLiteral("trackBorderWidth")), QVariant(6));
    const auto* opacity = dynamic_cast<const DoubleSkinProperty*>(back.property(QStringLiteral("handleOpacity")));
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->value(), QVariant(0.75));
    EXPECT_EQ(opacity->displayName(), QStringLiteral("Handle opacity"));
    EXPECT_EQ(opacity->maximum(), 99.0);
    EXPECT_EQ(opacity->singleStep(), 1.0);

    const InterfaceSkinSet set = [&] {
        InterfaceSkinSet s(ThemedItemType::Slider);
        s.addSkin(std::make_unique<InterfaceSkin>(skin));
        return s;
    }();
    const InterfaceSkinSet setBack = ModelTest::recordRoundTrip(set, GetParam());
    ASSERT_EQ(setBack.skins().size(), 1u);
    EXPECT_EQ(setBack.itemType(), ThemedItemType::Slider);
}

TEST_P(ThemeForms, UnknownPropertyKindIsAStreamError)
{
    const Stored stored(GetParam(), CurrentStreamVersion, [](OutStream& out) {
        out << QStringLiteral("Odd") << quint32(1) << quint32(1) << quint32(9);
        out.openTag(151, true);
        out << QStringLiteral("k") << QStringLiteral("K") << QVariant(1);
        out.closeTag(151);
        out.openTag(147, true);
        out << qint32(300) << qint32(3);
        out.closeTag(147);
    });
    EXPECT_EQ(failureText([&] { stored.readFields<InterfaceSkin>(); }),
              "Unknown skin property kind 9 in skin \"Odd\"");
}

TEST_P(ThemeForms, OldThemeImagesGoToTheLoadsCollector)
{
    const Stored stored(GetParam(), 694, [](OutStream& out) {
        out << QStringLiteral("Old");
        for (const char* splash : {"L", "P"}) {
            out.openTag(159, true);
            writeSharedImageData(out, ImageData{QByteArray(splash), QByteArray(), 1});
            out.closeTag(159);
        }
        for (int map = 0; map < 4; ++map) {
            out.openTag(8, true);
            out << quint32(1) << quint32(map + 10);
            out.openTag(159, true);
            writeSharedImageData(out, ImageData{QByteArray::number(map), QByteArray(), 0});
            out.closeTag(159);
            out.closeTag(8);
        }
        out.openTag(8, true);
        out << quint32(0);
        out.closeTag(8);
        out << quint32(0) << quint32(0) << quint32(0);
    });

    auto legacy = std::make_shared<LegacyStreamedData>();
    const InterfaceTheme theme =
        stored.readFields<InterfaceTheme>({QVariant(quint32(5)), QVariant(), legacyStreamedDataValue(legacy)});
    EXPECT_EQ(theme.name(), QStringLiteral("Old"));
    EXPECT_TRUE(theme.icons().empty());
    ASSERT_EQ(legacy->themeImages.count(5), 1u);
    const LegacyThemeImages& images = legacy->themeImages.at(5);
    EXPECT_EQ(images.portraitSplash->data, QByteArray("P"));
    EXPECT_EQ(images.pageBackgroundImages.at(10)->data, QByteArray("0"));
    EXPECT_EQ(images.icons.at(11)->data, QByteArray("1"));
    EXPECT_EQ(images.controlImages.at(12)->data, QByteArray("2"));
    EXPECT_EQ(images.skinImages.at(13)->data, QByteArray("3"));
    EXPECT_EQ(images.skinImages.at(13)->md5.size(), 16);

    EXPECT_EQ(failureText([&] { stored.readFields<InterfaceTheme>(); }),
              "Theme images of this stream version can only be read while a project is loaded");
}
