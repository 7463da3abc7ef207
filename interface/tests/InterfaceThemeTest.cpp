#include "interface/InterfaceTheme.h"
#include "interface/SkinProperties.h"

#include "StreamHelpers.h"
#include "model/LegacyStreamedData.h"
#include "archive/Stream.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <climits>

using namespace Interface;
using InterfaceTest::failureText;
using InterfaceTest::readBytes;
using InterfaceTest::writeBytes;
using InterfaceTest::written;

namespace {

ThemeImageSourceLookup resource(int n, int orientation = 0)
{
    return ThemeImageSourceLookup(QUuid::createUuidV5(QUuid(), QString::number(n)),
                                  QStringLiteral("/nowhere/%1.png").arg(n), orientation);
}

std::unique_ptr<InterfaceSkinSet> skinSet(ThemedItemType type)
{
    return std::make_unique<InterfaceSkinSet>(type);
}

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// A theme with something in every field.
InterfaceTheme fullTheme()
{
    InterfaceTheme theme;
    theme.setName(QStringLiteral("Night"));
    theme.setSplashImage(1, resource(1, 1));
    theme.setSplashImage(2, resource(2, 2));
    theme.addPageBackgroundImage(resource(3, 1));
    theme.addPageBackgroundImage(resource(4, 2));
    theme.addIcon(resource(5));
    theme.addControlImage(resource(6));
    theme.addSkinImage(resource(7));
    theme.addSkinImage(resource(8));
    theme.addSkinImageUse(SkinPropertyKey(ThemedItemType::Button, QStringLiteral("backgroundImage")), 1);
    theme.addSkinImageUse(SkinPropertyKey(ThemedItemType::Button, QStringLiteral("backgroundImage")), 0);
    theme.addSkinImageUse(SkinPropertyKey(ThemedItemType::Clock, QStringLiteral("faceImage")), 1);
    for (ThemedItemType type : {ThemedItemType::Button, ThemedItemType::Slider, ThemedItemType::Clock})
        theme.setSkinSet(skinSet(type));
    theme.addSkin(ThemedItemType::Button, QStringLiteral("Normal"));
    theme.setDefaultSkinName(ThemedItemType::Button, QStringLiteral("Normal"));
    theme.addSkin(ThemedItemType::Button, QStringLiteral("Alert"));
    theme.getSkin(ThemedItemType::Button, QStringLiteral("Alert"))->setDuration(1200);
    theme.addSkin(ThemedItemType::Clock, QStringLiteral("Face"));
    theme.setDefaultSkinName(ThemedItemType::Clock, QStringLiteral("Face"));
    theme.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("fontSize"), 14);
    theme.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("caption"), QStringLiteral("Go"));
    theme.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("buttonSize"), 40);
    return theme;
}

InterfaceTheme readTheme(const QByteArray& bytes, quint16 version = CurrentStreamVersion,
                         const std::vector<std::pair<int, QVariant>>& context = {})
{
    InterfaceTheme theme;
    readBytes(bytes, [&](InStream& in) { theme.read(in); }, version, context);
    return theme;
}

void writeLegacyImage(OutStream& out, const QByteArray& data, const QByteArray& digest, qint32 orientation)
{
    out.openTag(159, true);
    out.openTag(158, true);
    out << data << digest << orientation;
    out.closeTag(158);
    out.closeTag(159);
}

// A theme as a stream of version 694 wrote it: the images with their bytes.
QByteArray legacyThemeBytes()
{
    return writeBytes(
        [&](OutStream& out) {
            out << QStringLiteral("Night");
            writeLegacyImage(out, "landscape", QByteArray(), 1);
            writeLegacyImage(out, "portrait", "given digest", 2);
            // page background images: keys 0 and 1, then 0 again (overwrites)
            out.openTag(8, true);
            out << quint32(3);
            out << quint32(0);
            writeLegacyImage(out, "first", QByteArray(), 1);
            out << quint32(1);
            writeLegacyImage(out, "second", QByteArray(), 2);
            out << quint32(0);
            writeLegacyImage(out, "first again", QByteArray(), 2);
            out.closeTag(8);
            for (const char* name : {"icon", "control", "skin"}) {
                out.openTag(8, true);
                out << quint32(1) << quint32(4);
                writeLegacyImage(out, name, QByteArray(), 0);
                out.closeTag(8);
            }
            // skin image uses, skin sets, default skin names, default item properties
            out.openTag(8, true);
            out << quint32(0);
            out.closeTag(8);
            out << quint32(1);
            out.openTag(149, true);
            InterfaceSkinSet set(ThemedItemType::Label);
            set.findSkin(QStringLiteral("Plain"), true);
            set.write(out);
            out.closeTag(149);
            out << quint32(1) << quint32(6) << QStringLiteral("Plain");
            out << quint32(0);
        },
        694);
}

} // namespace

TEST(ThemeImageSourceLookup, DigestFollowsReadableFiles)
{
    TestSupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("a.png"), "image bytes");
    ThemeImageSourceLookup lookup(path, 2);
    EXPECT_EQ(lookup.md5, md5("image bytes"));
    EXPECT_EQ(lookup.orientation, 2);
    EXPECT_TRUE(lookup.resourceId.isNull());
    EXPECT_TRUE(lookup.isValid());

    // An unreadable path keeps the previous digest.
    lookup.setPath(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(lookup.md5, md5("image bytes"));
    EXPECT_FALSE(lookup.isValid());

    const ThemeImageSourceLookup byResource(QUuid::createUuid(), QStringLiteral("/nowhere"), 1);
    EXPECT_TRUE(byResource.isValid());
    EXPECT_TRUE(byResource.md5.isEmpty());

    lookup.clear();
    EXPECT_EQ(lookup, ThemeImageSourceLookup());
    EXPECT_FALSE(lookup.isValid());

    ThemeImageSourceLookup back;
    readBytes(written(byResource), [&](InStream& in) { back.read(in); });
    EXPECT_EQ(back, byResource);
}

TEST(InterfaceTheme, ImageKeysTakeTheLowestGap)
{
    InterfaceTheme theme;
    EXPECT_EQ(theme.addIcon(resource(0)), 0);
    EXPECT_EQ(theme.addIcon(resource(1)), 1);
    EXPECT_EQ(theme.addIcon(resource(2)), 2);
    theme.removeIcon(1);
    EXPECT_EQ(theme.nextIconKey(), 1);
    EXPECT_EQ(theme.addIcon(resource(3)), 1);
    EXPECT_EQ(theme.addIcon(resource(4)), 3);
    EXPECT_EQ(theme.icons().at(1), resource(3));

    // Keys 1 and 2 only: the next key is 0.
    theme.addPageBackgroundImage(resource(0, 1));
    theme.addPageBackgroundImage(resource(1, 2));
    theme.addPageBackgroundImage(resource(2, 1));
    theme.removePageBackgroundImage(0);
    EXPECT_EQ(theme.nextPageBackgroundImageKey(), 0);
    EXPECT_EQ(theme.getImageOrientation(1), 2);
    EXPECT_EQ(theme.getImageOrientation(0), 0);
    EXPECT_EQ(theme.getImageOrientation(17), 0);
    theme.setImageOrientation(1, 1);
    theme.setImageOrientation(17, 2);
    EXPECT_EQ(theme.getImageOrientation(1), 1);
    EXPECT_EQ(theme.pageBackgroundImages().count(17), 0u);

    // The four maps are separate.
    EXPECT_EQ(theme.nextControlImageKey(), 0);
    EXPECT_EQ(theme.nextSkinImageKey(), 0);
}

TEST(InterfaceTheme, ImageMapsHoldTwoHundredImages)
{
    InterfaceTheme theme;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(theme.addControlImage(resource(i)), i);
    EXPECT_EQ(theme.nextControlImageKey(), -1);
    EXPECT_EQ(theme.addControlImage(resource(999)), -1);
    EXPECT_EQ(theme.controlImages().size(), 200u);
    EXPECT_FALSE(theme.canAddControlImages(1));
    EXPECT_TRUE(theme.canAddControlImages(0));

    theme.removeControlImage(150);
    EXPECT_TRUE(theme.canAddControlImages(1));
    EXPECT_FALSE(theme.canAddControlImages(2));
    EXPECT_EQ(theme.nextControlImageKey(), 150);

    // A count near the top of the range must not wrap the sum into something small.
    EXPECT_FALSE(theme.canAddControlImages(UINT_MAX));
    EXPECT_FALSE(theme.canAddControlImages(UINT_MAX - 198));
    InterfaceTheme empty;
    EXPECT_FALSE(empty.canAddIcons(UINT_MAX));
    EXPECT_TRUE(empty.canAddIcons(200));
    EXPECT_FALSE(empty.canAddIcons(201));
    EXPECT_TRUE(empty.canAddPageBackgroundImages(200));
    EXPECT_TRUE(empty.canAddSkinImages(1));
}

TEST(InterfaceTheme, SplashImagesByOrientation)
{
    InterfaceTheme theme;
    theme.setSplashImage(1, resource(1, 1));
    theme.setSplashImage(0, resource(2, 2));
    EXPECT_EQ(theme.getSplashImage(1), resource(1, 1));
    for (int orientation : {0, 2, 3, -5})
        EXPECT_EQ(theme.getSplashImage(orientation), resource(2, 2)) << orientation;
    theme.setSplashImage(3, resource(3, 2));
    EXPECT_EQ(theme.getSplashImage(2), resource(3, 2));
    EXPECT_EQ(theme.getSplashImage(1), resource(1, 1));
}

TEST(InterfaceTheme, SkinImageUses)
{
    InterfaceTheme theme;
    const SkinPropertyKey face(ThemedItemType::Clock, QStringLiteral("faceImage"));
    const SkinPropertyKey background(ThemedItemType::Button, QStringLiteral("backgroundImage"));
    theme.addSkinImageUse(face, 3);
    theme.addSkinImageUse(face, 1);
    theme.addSkinImageUse(background, 1);
    EXPECT_EQ(theme.skinImageUses().at(face), (std::set<quint32>{1, 3}));
    theme.removeSkinImageUse(face, 3);
    theme.removeSkinImageUse(face, 42);
    theme.removeSkinImageUse(SkinPropertyKey(ThemedItemType::Slider, QStringLiteral("x")), 1);
    EXPECT_EQ(theme.skinImageUses().size(), 2u);

    const QByteArray before = written(theme);
    theme.removeSkinImageUse(face, 1); // the last key of the entry removes the entry
    EXPECT_EQ(theme.skinImageUses().size(), 1u);
    EXPECT_EQ(theme.skinImageUses().count(face), 0u);
    const InterfaceTheme back = readTheme(written(theme));
    EXPECT_EQ(back.skinImageUses().size(), 1u);
    EXPECT_LT(written(theme).size(), before.size());
}

TEST(InterfaceTheme, AddSkinByNameFillsEveryKeyFromTheDefaultSkin)
{
    InterfaceTheme theme;
    theme.setSkinSet(skinSet(ThemedItemType::Button));

    // Without a default skin every property takes its catalogue default.
    ASSERT_TRUE(theme.addSkin(ThemedItemType::Button, QStringLiteral("First")));
    const InterfaceSkin* first = theme.getSkin(ThemedItemType::Button, QStringLiteral("First"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->itemType(), ThemedItemType::Button);
    EXPECT_EQ(first->properties().size(), 22u);
    for (const auto& [key, entry] : buttonSkinProperties.entries()) {
        EXPECT_EQ(first->propertyValue(key), entry->value()) << key.toStdString();
        EXPECT_EQ(first->propertyKind(key), entry->kind());
        EXPECT_TRUE(first->property(key)->shownInEditor());
    }
    const auto* period = dynamic_cast<const IntSkinProperty*>(
        first->property(QStringLiteral("opacityAnimationPeriod")));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->maximum(), INT_MAX);

    // A default skin that holds only "radius" 8 lends that value; everything else comes from the
    // catalogue, and the transition is not copied.
    auto sparse = std::make_unique<InterfaceSkin>(ThemedItemType::Button, QStringLiteral("Default"));
    sparse->addProperty(buttonSkinProperties.cloneEntry(QStringLiteral("radius")));
    sparse->setPropertyValue(QStringLiteral("radius"), 8);
    sparse->setDuration(50);
    ASSERT_TRUE(theme.addSkin(sparse));
    EXPECT_EQ(sparse, nullptr);
    theme.setDefaultSkinName(ThemedItemType::Button, QStringLiteral("Default"));
    ASSERT_TRUE(theme.addSkin(ThemedItemType::Button, QStringLiteral("Second")));
    const InterfaceSkin* second = theme.getSkin(ThemedItemType::Button, QStringLiteral("Second"));
    EXPECT_EQ(second->properties().size(), 22u);
    EXPECT_EQ(second->propertyValue(QStringLiteral("radius")), QVariant(8));
    EXPECT_EQ(second->propertyValue(QStringLiteral("borderColour")), QVariant(QStringLiteral("steelblue")));
    EXPECT_EQ(second->duration(), 300);
    EXPECT_EQ(second->easing(), 3);
    const auto* radius = dynamic_cast<const IntSkinProperty*>(second->property(QStringLiteral("radius")));
    EXPECT_EQ(radius->unit(), QStringLiteral("px"));

    // A taken name is refused and changes nothing.
    theme.getSkin(ThemedItemType::Button, QStringLiteral("Second"))->setPropertyValue(QStringLiteral("radius"), 1);
    EXPECT_FALSE(theme.addSkin(ThemedItemType::Button, QStringLiteral("Second")));
    EXPECT_EQ(second->propertyValue(QStringLiteral("radius")), QVariant(1));
    EXPECT_EQ(theme.getSkinSet(ThemedItemType::Button)->skins().size(), 3u);

    // A whole skin of a taken name stays with the caller.
    auto clash = std::make_unique<InterfaceSkin>(ThemedItemType::Button, QStringLiteral("First"));
    EXPECT_FALSE(theme.addSkin(clash));
    EXPECT_NE(clash, nullptr);
}

TEST(InterfaceTheme, SkinsOfKindsWithoutACatalogueOrWithoutASet)
{
    InterfaceTheme theme;
    theme.setSkinSet(skinSet(ThemedItemType::PageSwitcher));
    EXPECT_TRUE(theme.addSkin(ThemedItemType::PageSwitcher, QStringLiteral("Bare")));
    EXPECT_TRUE(theme.getSkin(ThemedItemType::PageSwitcher, QStringLiteral("Bare"))->properties().empty());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(theme.addSkin(ThemedItemType::Slider, QStringLiteral("Nowhere")));
    testing::internal::GetCapturedStderr();
    auto orphan = std::make_unique<InterfaceSkin>(ThemedItemType::Keypad, QStringLiteral("K"));
    EXPECT_FALSE(theme.addSkin(orphan));
    EXPECT_NE(orphan, nullptr);
    EXPECT_EQ(theme.getSkinSet(ThemedItemType::Slider), nullptr);
    EXPECT_EQ(theme.getSkin(ThemedItemType::Slider, QStringLiteral("Nowhere")), nullptr);
}

TEST(InterfaceTheme, DefaultSkinLookups)
{
    InterfaceTheme theme;
    EXPECT_EQ(theme.getDefaultSkin(ThemedItemType::Button), nullptr);
    theme.setSkinSet(skinSet(ThemedItemType::Button));
    theme.addSkin(ThemedItemType::Button, QStringLiteral("A"));
    EXPECT_EQ(theme.getDefaultSkin(ThemedItemType::Button), nullptr);
    theme.setDefaultSkinName(ThemedItemType::Button, QStringLiteral("A"));
    EXPECT_EQ(theme.getDefaultSkin(ThemedItemType::Button),
              theme.getSkin(ThemedItemType::Button, QStringLiteral("A")));

    // A name without a skin is reported and gives no skin, and the program carries on.
    theme.addSkin(ThemedItemType::Button, QStringLiteral("B"));
    theme.setDefaultSkinName(ThemedItemType::Button, QStringLiteral("Gone"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(theme.getDefaultSkin(ThemedItemType::Button), nullptr);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Assert: 'iSkin != skins.end()' is FALSE"), std::string::npos) << report;
    EXPECT_NE(report.find("interface/interface_theme"), std::string::npos) << report;

    // Creating a skin under that broken default takes the catalogue's values.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(theme.addSkin(ThemedItemType::Button, QStringLiteral("C")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(theme.getSkin(ThemedItemType::Button, QStringLiteral("C"))->properties().size(), 22u);

    // A name of a set that does not exist gives null quietly.
    theme.setDefaultSkinName(ThemedItemType::Clock, QStringLiteral("Face"));
    EXPECT_EQ(theme.getDefaultSkin(ThemedItemType::Clock), nullptr);

    theme.removeDefaultSkinName(ThemedItemType::Button);
    EXPECT_EQ(theme.defaultSkinNames().count(ThemedItemType::Button), 0u);

    // Removing a skin leaves the default skin names alone.
    theme.setDefaultSkinName(ThemedItemType::Button, QStringLiteral("A"));
    theme.removeSkin(ThemedItemType::Button, QStringLiteral("A"));
    theme.removeSkin(ThemedItemType::Slider, QStringLiteral("A"));
    EXPECT_EQ(theme.defaultSkinNames().at(ThemedItemType::Button), QStringLiteral("A"));
    EXPECT_EQ(theme.getSkin(ThemedItemType::Button, QStringLiteral("A")), nullptr);
}

TEST(InterfaceTheme, ChangedThemeDefault)
{
    InterfaceTheme previous;
    previous.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("fontSize"), 12);
    InterfaceTheme next;
    next.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("fontSize"), 14);
    InterfaceTheme without;
    without.setDefaultItemProperty(ThemedItemType::Slider, QStringLiteral("fontSize"), 20);

    struct Case {
        const InterfaceTheme* newTheme;
        const InterfaceTheme* oldTheme;
        QVariant current;
        bool follows;
        QVariant result;
    };
    const Case cases[] = {
        {&next, &previous, 12, true, 14},
        {&next, &previous, 16, false, 14},
        {&next, nullptr, 16, true, 14},
        {&without, &previous, 12, false, QVariant()},
        {&without, nullptr, 12, false, QVariant()},
        {&next, &without, 12, false, 14}, // the previous theme had no default: customised
        {&next, &previous, QVariant(), false, 14},
    };
    int row = 0;
    for (const Case& c : cases) {
        QVariant result = QStringLiteral("untouched");
        EXPECT_EQ(getChangedThemeDefault(*c.newTheme, c.oldTheme, ThemedItemType::Button,
                                         QStringLiteral("fontSize"), c.current, result),
                  c.follows)
            << "row " << row;
        if (c.follows) {
            EXPECT_EQ(result, c.result) << "row " << row;
        }
        ++row;
    }
}

TEST(InterfaceTheme, DefaultItemProperties)
{
    InterfaceTheme theme;
    EXPECT_FALSE(theme.getDefaultItemProperty(ThemedItemType::Keypad, QStringLiteral("x")).isValid());
    theme.setDefaultItemProperty(ThemedItemType::Keypad, QStringLiteral("x"), 1);
    theme.setDefaultItemProperty(ThemedItemType::Keypad, QStringLiteral("x"), 2);
    EXPECT_EQ(theme.getDefaultItemProperty(ThemedItemType::Keypad, QStringLiteral("x")), QVariant(2));
    EXPECT_FALSE(theme.getDefaultItemProperty(ThemedItemType::Keypad, QStringLiteral("y")).isValid());
    EXPECT_FALSE(theme.getDefaultItemProperty(ThemedItemType::Label, QStringLiteral("x")).isValid());
}

TEST(InterfaceTheme, NameIsSingleLine)
{
    InterfaceTheme theme;
    theme.setName(QStringLiteral("Dark\nBlue"));
    EXPECT_EQ(theme.name(), QStringLiteral("Dark Blue"));
}

TEST(InterfaceTheme, CurrentStoredFormRoundTrip)
{
    const InterfaceTheme theme = fullTheme();
    const QByteArray bytes = written(theme);
    const InterfaceTheme back = readTheme(bytes);
    EXPECT_BYTES_EQ(written(back), bytes);

    EXPECT_EQ(back.name(), QStringLiteral("Night"));
    EXPECT_EQ(back.getSplashImage(1), resource(1, 1));
    EXPECT_EQ(back.getSplashImage(2), resource(2, 2));
    EXPECT_EQ(back.pageBackgroundImages(), theme.pageBackgroundImages());
    EXPECT_EQ(back.icons(), theme.icons());
    EXPECT_EQ(back.controlImages(), theme.controlImages());
    EXPECT_EQ(back.skinImages(), theme.skinImages());
    EXPECT_EQ(back.skinImageUses(), theme.skinImageUses());
    EXPECT_EQ(back.defaultSkinNames(), theme.defaultSkinNames());
    EXPECT_EQ(back.defaultItemProperties(), theme.defaultItemProperties());
    ASSERT_EQ(back.skinSets().size(), 3u);
    for (const auto& [type, set] : back.skinSets())
        EXPECT_EQ(set->itemType(), type);
    EXPECT_EQ(back.getSkin(ThemedItemType::Button, QStringLiteral("Alert"))->duration(), 1200);
    EXPECT_EQ(back.getDefaultSkin(ThemedItemType::Clock)->propertyValue(QStringLiteral("faceImage")),
              QVariant(QStringLiteral("qrc:/default_clock_face.svg")));
}

TEST(InterfaceTheme, CopiesOwnTheirSkinSets)
{
    InterfaceTheme theme = fullTheme();
    theme.objectId = 7;
    const InterfaceTheme copy(theme);
    EXPECT_EQ(copy.objectId, Archive::INVALID_OBJECT);
    EXPECT_BYTES_EQ(written(copy), written(theme));
    for (const auto& [type, set] : theme.skinSets()) {
        EXPECT_NE(copy.getSkinSet(type), set.data());
        for (const auto& [name, skin] : set->skins())
            EXPECT_NE(copy.getSkin(type, name), skin.get());
    }

    std::unique_ptr<InterfaceTheme> clone(theme.clone());
    clone->getSkin(ThemedItemType::Button, QStringLiteral("Normal"))->setPropertyValue(QStringLiteral("radius"), 44);
    EXPECT_EQ(theme.getSkin(ThemedItemType::Button, QStringLiteral("Normal"))->propertyValue(QStringLiteral("radius")),
              QVariant(5));
    EXPECT_EQ(clone->typeId(), 160u);

    InterfaceTheme assigned;
    assigned.objectId = 3;
    assigned = theme;
    EXPECT_EQ(assigned.objectId, 3u);
    EXPECT_BYTES_EQ(written(assigned), written(theme));
}

TEST(InterfaceTheme, ReadingReplacesEveryFieldAndKeepsFirstDefaultOfAName)
{
    InterfaceTheme theme = fullTheme();
    const QByteArray emptyBytes = written(InterfaceTheme());
    readBytes(emptyBytes, [&](InStream& in) { theme.read(in); });
    EXPECT_BYTES_EQ(written(theme), emptyBytes);

    // Hand-written tail: a default item property map that names "x" twice keeps the first value;
    // two skin sets of one item type keep the later one.
    const QByteArray bytes = writeBytes([](OutStream& out) {
        out << QStringLiteral("T");
        for (int i = 0; i < 2; ++i) {
            out.openTag(711, true);
            ThemeImageSourceLookup().write(out);
            out.closeTag(711);
        }
        for (int i = 0; i < 5; ++i) {
            out.openTag(8, true);
            out << quint32(0);
            out.closeTag(8);
        }
        out << quint32(2);
        for (const char* skin : {"first", "second"}) {
            out.openTag(149, true);
            InterfaceSkinSet set(ThemedItemType::Slider);
            set.findSkin(QString::fromLatin1(skin), true);
            set.write(out);
            out.closeTag(149);
        }
        out << quint32(0);
        out << quint32(1) << quint32(2) << quint32(2);
        out << QStringLiteral("x") << QVariant(1) << QStringLiteral("x") << QVariant(2);
    });
    const InterfaceTheme back = readTheme(bytes);
    EXPECT_EQ(back.getDefaultItemProperty(ThemedItemType::Slider, QStringLiteral("x")), QVariant(1));
    ASSERT_EQ(back.skinSets().size(), 1u);
    EXPECT_NE(back.getSkin(ThemedItemType::Slider, QStringLiteral("second")), nullptr);
    EXPECT_EQ(back.getSkin(ThemedItemType::Slider, QStringLiteral("first")), nullptr);
}

TEST(InterfaceTheme, DamagedStreamsAreRefused)
{
    const QByteArray good = written(fullTheme());
    for (int length = 0; length < good.size(); length += 7) {
        InterfaceTheme back;
        EXPECT_NE(failureText([&] { readTheme(good.left(length)); }), "no exception") << length;
    }
}

TEST(InterfaceTheme, OldStreamsFileTheirImagesWithTheLoad)
{
    auto legacy = std::make_shared<LegacyStreamedData>();
    const InterfaceTheme theme =
        readTheme(legacyThemeBytes(), 694, {{0, QVariant(quint32(12))}, {2, legacyStreamedDataValue(legacy)}});

    EXPECT_EQ(theme.name(), QStringLiteral("Night"));
    EXPECT_EQ(theme.getSplashImage(1), ThemeImageSourceLookup());
    EXPECT_EQ(theme.getSplashImage(2), ThemeImageSourceLookup());
    EXPECT_TRUE(theme.pageBackgroundImages().empty());
    EXPECT_TRUE(theme.icons().empty());
    EXPECT_TRUE(theme.controlImages().empty());
    EXPECT_TRUE(theme.skinImages().empty());
    EXPECT_NE(theme.getDefaultSkin(ThemedItemType::Label), nullptr);

    ASSERT_EQ(legacy->themeImages.size(), 1u);
    ASSERT_EQ(legacy->themeImages.count(12), 1u);
    const LegacyThemeImages& images = legacy->themeImages.at(12);
    EXPECT_EQ(images.landscapeSplash->data, QByteArray("landscape"));
    EXPECT_EQ(images.landscapeSplash->md5, md5("landscape")); // an empty digest is computed
    EXPECT_EQ(images.landscapeSplash->orientation, 1);
    EXPECT_EQ(images.portraitSplash->md5, QByteArray("given digest"));
    EXPECT_EQ(images.portraitSplash->orientation, 2);
    ASSERT_EQ(images.pageBackgroundImages.size(), 2u);
    EXPECT_EQ(images.pageBackgroundImages.at(0)->data, QByteArray("first again"));
    EXPECT_EQ(images.pageBackgroundImages.at(0)->orientation, 2);
    EXPECT_EQ(images.pageBackgroundImages.at(1)->data, QByteArray("second"));
    EXPECT_EQ(images.icons.at(4)->data, QByteArray("icon"));
    EXPECT_EQ(images.controlImages.at(4)->data, QByteArray("control"));
    EXPECT_EQ(images.skinImages.at(4)->data, QByteArray("skin"));

    // Written again, the theme takes the current form, which reads back without the load.
    const QByteArray again = written(theme);
    EXPECT_BYTES_EQ(written(readTheme(again)), again);
}

TEST(InterfaceTheme, OldStreamsNeedTheLoadsCollector)
{
    const QByteArray bytes = legacyThemeBytes();
    const std::string expected =
        "Theme images of this stream version can only be read while a project is loaded";
    EXPECT_EQ(failureText([&] { readTheme(bytes, 694); }), expected);
    EXPECT_EQ(failureText([&] { readTheme(bytes, 694, {{0, QVariant(3u)}}); }), expected);
    EXPECT_EQ(failureText([&] { readTheme(bytes, 694, {{0, QVariant(3u)}, {2, QVariant(5)}}); }), expected);
    auto legacy = std::make_shared<LegacyStreamedData>();
    EXPECT_EQ(failureText([&] { readTheme(bytes, 694, {{2, legacyStreamedDataValue(legacy)}}); }), expected);
    EXPECT_TRUE(legacy->themeImages.empty());

    // Version 695 is the first that reads the current form.
    const QByteArray current = written(fullTheme());
    EXPECT_EQ(failureText([&] { readTheme(current, 695); }), "no exception");
    EXPECT_NE(failureText([&] { readTheme(current, 694, {{0, QVariant(1u)}, {2, legacyStreamedDataValue(legacy)}}); }),
              "no exception");
}

TEST(ImageData, DigestsAndFiles)
{
    ImageData image;
    image.setData("abc");
    EXPECT_EQ(image.md5, md5("abc"));
    TestSupport::TempDir dir;
    EXPECT_TRUE(image.loadFromFile(dir.write(QStringLiteral("i.png"), "png bytes")));
    EXPECT_EQ(image.data, QByteArray("png bytes"));
    EXPECT_EQ(image.md5, md5("png bytes"));
    EXPECT_FALSE(image.loadFromFile(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_TRUE(image.data.isEmpty());
    EXPECT_TRUE(image.md5.isEmpty());
}
