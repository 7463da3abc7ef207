#include "interface/InterfaceSkin.h"
#include "interface/SkinProperties.h"

#include "StreamHelpers.h"
#include "archive/Stream.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

using namespace Interface;
using InterfaceTest::failureText;
using InterfaceTest::readBytes;
using InterfaceTest::writeBytes;
using InterfaceTest::written;

namespace {

InterfaceSkin readSkin(const QByteArray& bytes)
{
    InterfaceSkin skin;
    readBytes(bytes, [&](InStream& in) { skin.read(in); });
    return skin;
}

std::unique_ptr<SkinProperty> intProperty(const char* key, const char* name, int value)
{
    return std::make_unique<IntSkinProperty>(QString::fromLatin1(key), QString::fromLatin1(name),
                                             QVariant(value), QStringLiteral("px"), 2, 40,
                                             QStringLiteral("auto"));
}

} // namespace

TEST(SkinProperty, CreateByKindGivesBlankPropertiesOfTheSixKinds)
{
    struct Case {
        int kind;
        quint32 typeId;
    };
    const Case cases[] = {{1, 152}, {2, 153}, {3, 154}, {4, 155}, {5, 156}, {6, 157}};
    for (const Case& c : cases) {
        std::unique_ptr<SkinProperty> p = createSkinProperty(c.kind);
        ASSERT_TRUE(p) << c.kind;
        EXPECT_EQ(p->kind(), c.kind);
        EXPECT_EQ(p->typeId(), c.typeId);
        EXPECT_TRUE(p->key().isEmpty());
        EXPECT_TRUE(p->displayName().isEmpty());
        EXPECT_FALSE(p->value().isValid());
        EXPECT_TRUE(p->shownInEditor());
    }
    for (int kind : {0, 7, -1, 151})
        EXPECT_EQ(createSkinProperty(kind), nullptr) << kind;

    const auto blankInt = createSkinProperty(SkinPropertyKind::Int);
    const auto& i = static_cast<const IntSkinProperty&>(*blankInt);
    EXPECT_TRUE(i.unit().isEmpty());
    EXPECT_EQ(i.minimum(), 0);
    EXPECT_EQ(i.maximum(), 99);
    EXPECT_TRUE(i.specialValueText().isEmpty());
    const auto blankDouble = createSkinProperty(SkinPropertyKind::Double);
    const auto& d = static_cast<const DoubleSkinProperty&>(*blankDouble);
    EXPECT_TRUE(d.unit().isEmpty());
    EXPECT_EQ(d.minimum(), 0.0);
    EXPECT_EQ(d.maximum(), 99.0);
    EXPECT_EQ(d.singleStep(), 1.0);
}

TEST(SkinProperty, AssignCopiesMetadataOnlyBetweenPropertiesOfOneKind)
{
    const IntSkinProperty source(QStringLiteral("radius"), QStringLiteral("Corner radius"),
                                 QVariant(8), QStringLiteral("px"), 1, 50, QStringLiteral("none"),
                                 false);
    IntSkinProperty sameKind;
    sameKind.assign(source);
    EXPECT_EQ(sameKind.key(), QStringLiteral("radius"));
    EXPECT_EQ(sameKind.displayName(), QStringLiteral("Corner radius"));
    EXPECT_EQ(sameKind.value(), QVariant(8));
    EXPECT_EQ(sameKind.unit(), QStringLiteral("px"));
    EXPECT_EQ(sameKind.minimum(), 1);
    EXPECT_EQ(sameKind.maximum(), 50);
    EXPECT_EQ(sameKind.specialValueText(), QStringLiteral("none"));
    EXPECT_TRUE(sameKind.shownInEditor()); // the flag is never copied

    DoubleSkinProperty otherKind;
    otherKind.assign(source);
    EXPECT_EQ(otherKind.key(), QStringLiteral("radius"));
    EXPECT_EQ(otherKind.value(), QVariant(8));
    EXPECT_EQ(otherKind.maximum(), 99.0);
    EXPECT_EQ(otherKind.singleStep(), 1.0);

    const DoubleSkinProperty fraction(QStringLiteral("opacity"), QStringLiteral("Opacity"),
                                      QVariant(0.5), QStringLiteral("%"), true, 0.0, 1.0, 0.1);
    const auto copy = fraction.copy();
    const auto& c = static_cast<const DoubleSkinProperty&>(*copy);
    EXPECT_EQ(c.unit(), QStringLiteral("%"));
    EXPECT_EQ(c.maximum(), 1.0);
    EXPECT_EQ(c.singleStep(), 0.1);
}

TEST(SkinProperty, WholeStoredFormKeepsMetadata)
{
    const IntSkinProperty source(QStringLiteral("w"), QStringLiteral("W"), QVariant(3),
                                 QStringLiteral("px"), 1, 9, QStringLiteral("off"));
    IntSkinProperty back;
    readBytes(written(source), [&](InStream& in) { back.read(in); });
    EXPECT_EQ(back.key(), QStringLiteral("w"));
    EXPECT_EQ(back.value(), QVariant(3));
    EXPECT_EQ(back.unit(), QStringLiteral("px"));
    EXPECT_EQ(back.minimum(), 1);
    EXPECT_EQ(back.maximum(), 9);
    EXPECT_EQ(back.specialValueText(), QStringLiteral("off"));

    const DoubleSkinProperty fraction(QStringLiteral("o"), QStringLiteral("O"), QVariant(0.25),
                                      QString(), false, 0.0, 1.0, 0.1);
    DoubleSkinProperty fractionBack;
    readBytes(written(fraction), [&](InStream& in) { fractionBack.read(in); });
    EXPECT_EQ(fractionBack.value(), QVariant(0.25));
    EXPECT_EQ(fractionBack.maximum(), 1.0);
    EXPECT_EQ(fractionBack.singleStep(), 0.1);
    EXPECT_TRUE(fractionBack.shownInEditor());
}

TEST(InterfaceSkin, AddPropertyFilesReplacesValueOrRefuses)
{
    InterfaceSkin skin(ThemedItemType::Button, QStringLiteral("Normal"));
    SkinProperty* first = skin.addProperty(intProperty("radius", "Corner radius", 5));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(skin.propertyValue(QStringLiteral("radius")), QVariant(5));

    // Same display name and kind: only the value changes, the existing property stays.
    auto same = std::make_unique<IntSkinProperty>(QStringLiteral("radius"),
                                                  QStringLiteral("Corner radius"), QVariant(9),
                                                  QString(), 0, 99, QString());
    EXPECT_EQ(skin.addProperty(std::move(same)), first);
    EXPECT_EQ(skin.propertyValue(QStringLiteral("radius")), QVariant(9));
    EXPECT_EQ(static_cast<IntSkinProperty*>(first)->maximum(), 40); // metadata kept

    // Another display name, or another kind: refused, nothing changes.
    auto otherName = std::make_unique<IntSkinProperty>(QStringLiteral("radius"),
                                                       QStringLiteral("Track radius"), QVariant(1),
                                                       QString(), 0, 99, QString());
    EXPECT_EQ(skin.addProperty(std::move(otherName)), nullptr);
    auto otherKind = std::make_unique<DoubleSkinProperty>(QStringLiteral("radius"),
                                                          QStringLiteral("Corner radius"),
                                                          QVariant(1.0), QString(), true, 0, 1, 0.1);
    EXPECT_EQ(skin.addProperty(std::move(otherKind)), nullptr);
    EXPECT_EQ(skin.propertyValue(QStringLiteral("radius")), QVariant(9));
    EXPECT_EQ(skin.propertyKind(QStringLiteral("radius")), SkinPropertyKind::Int);
    EXPECT_EQ(skin.properties().size(), 1u);
}

TEST(InterfaceSkin, LookupsOfMissingKeysAreNeutral)
{
    InterfaceSkin skin(ThemedItemType::Label, QStringLiteral("Plain"));
    EXPECT_FALSE(skin.hasProperty(QStringLiteral("radius")));
    EXPECT_FALSE(skin.propertyValue(QStringLiteral("radius")).isValid());
    EXPECT_EQ(skin.propertyKind(QStringLiteral("radius")), 0);
    skin.setPropertyValue(QStringLiteral("radius"), QVariant(3));
    EXPECT_TRUE(skin.properties().empty());
    skin.removeProperty(QStringLiteral("radius"));
    EXPECT_TRUE(skin.properties().empty());
}

TEST(InterfaceSkin, NewSkinDefaultsAndSingleLineName)
{
    InterfaceSkin skin(ThemedItemType::Slider, QStringLiteral("Two\nlines"));
    EXPECT_EQ(skin.name(), QStringLiteral("Two lines"));
    EXPECT_EQ(skin.itemType(), ThemedItemType::Slider);
    EXPECT_EQ(skin.duration(), 300);
    EXPECT_EQ(skin.easing(), 3);
    skin.setName(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(skin.name(), QStringLiteral("a b c"));
}

TEST(InterfaceSkin, CopyKeepsEditorMetadataButStoredFormDropsIt)
{
    InterfaceSkin skin(ThemedItemType::Button, QStringLiteral("Pressed"));
    skin.addProperty(intProperty("radius", "Corner radius", 7));
    skin.addProperty(std::make_unique<DoubleSkinProperty>(QStringLiteral("opacity"),
                                                          QStringLiteral("Opacity"), QVariant(0.5),
                                                          QStringLiteral("u"), false, 0.0, 1.0, 0.1));
    skin.addProperty(std::make_unique<ColourSkinProperty>(
        QStringLiteral("textColour"), QStringLiteral("Text colour"), QVariant(QStringLiteral("#123456"))));
    skin.setDuration(450);
    skin.setEasing(7);

    const InterfaceSkin copy(skin);
    const auto* copiedInt = dynamic_cast<const IntSkinProperty*>(copy.property(QStringLiteral("radius")));
    ASSERT_NE(copiedInt, nullptr);
    EXPECT_NE(copiedInt, skin.property(QStringLiteral("radius")));
    EXPECT_EQ(copiedInt->minimum(), 2);
    EXPECT_EQ(copiedInt->maximum(), 40);
    EXPECT_EQ(copiedInt->unit(), QStringLiteral("px"));
    EXPECT_EQ(copiedInt->specialValueText(), QStringLiteral("auto"));
    const auto* copiedDouble = dynamic_cast<const DoubleSkinProperty*>(copy.property(QStringLiteral("opacity")));
    ASSERT_NE(copiedDouble, nullptr);
    EXPECT_EQ(copiedDouble->maximum(), 1.0);
    EXPECT_EQ(copiedDouble->singleStep(), 0.1);
    EXPECT_TRUE(copiedDouble->shownInEditor());
    EXPECT_EQ(copy.duration(), 450);
    EXPECT_EQ(copy.easing(), 7);

    const InterfaceSkin back = readSkin(written(skin));
    EXPECT_EQ(back.name(), QStringLiteral("Pressed"));
    EXPECT_EQ(back.itemType(), ThemedItemType::Button);
    EXPECT_EQ(back.duration(), 450);
    EXPECT_EQ(back.easing(), 7);
    ASSERT_EQ(back.properties().size(), 3u);
    const auto* readInt = dynamic_cast<const IntSkinProperty*>(back.property(QStringLiteral("radius")));
    ASSERT_NE(readInt, nullptr);
    EXPECT_EQ(readInt->displayName(), QStringLiteral("Corner radius"));
    EXPECT_EQ(readInt->value(), QVariant(7));
    EXPECT_EQ(readInt->minimum(), 0);
    EXPECT_EQ(readInt->maximum(), 99);
    EXPECT_TRUE(readInt->unit().isEmpty());
    EXPECT_TRUE(readInt->specialValueText().isEmpty());
    const auto* readDouble = dynamic_cast<const DoubleSkinProperty*>(back.property(QStringLiteral("opacity")));
    ASSERT_NE(readDouble, nullptr);
    EXPECT_EQ(readDouble->value(), QVariant(0.5));
    EXPECT_EQ(readDouble->maximum(), 99.0);
    EXPECT_EQ(readDouble->singleStep(), 1.0);
    EXPECT_TRUE(readDouble->unit().isEmpty());
    EXPECT_TRUE(readDouble->shownInEditor());
    EXPECT_EQ(back.propertyValue(QStringLiteral("textColour")), QVariant(QStringLiteral("#123456")));
    EXPECT_EQ(back.propertyKind(QStringLiteral("textColour")), SkinPropertyKind::Colour);

    // Written again, the skin gives the same bytes.
    EXPECT_BYTES_EQ(written(back), written(skin));
}

TEST(InterfaceSkin, StoredFormBytes)
{
    InterfaceSkin skin(ThemedItemType::Label, QStringLiteral("A"));
    skin.addProperty(std::make_unique<BoolSkinProperty>(QStringLiteral("b"), QStringLiteral("B"),
                                                        QVariant(true)));
    // name "A", item type 6, one property: kind 3, tag 151 {key "b", name "B", variant bool true},
    // tag 147 {300, 3}.
    const QByteArray expected = TestSupport::hexBytes(
        "00000002 0041"
        "00000006"
        "00000001"
        "00000003"
        "0097 00000002 0062 00000002 0042"
        "00000001 00 01"
        "0093 0000012C 00000003");
    EXPECT_BYTES_EQ(written(skin), expected);
}

TEST(InterfaceSkin, UnknownPropertyKindIsAStreamError)
{
    for (quint32 kind : {0u, 7u, 0xFFFFFFFFu}) {
        const QByteArray bytes = writeBytes([&](OutStream& out) {
            out << QStringLiteral("Bad") << quint32(1) << quint32(1) << kind;
            out.openTag(151, true);
            out << QStringLiteral("k") << QStringLiteral("K") << QVariant(1);
            out.closeTag(151);
        });
        InterfaceSkin skin;
        EXPECT_EQ(failureText([&] { readBytes(bytes, [&](InStream& in) { skin.read(in); }); }),
                  "Unknown skin property kind " + std::to_string(kind) + " in skin \"Bad\"");
    }
}

TEST(InterfaceSkin, DamagedStoredFormsAreRefused)
{
    InterfaceSkin skin(ThemedItemType::Button, QStringLiteral("S"));
    skin.addProperty(intProperty("radius", "Corner radius", 5));
    const QByteArray good = written(skin);

    // Cut at every length: each read fails with a stream error, never reads out of bounds.
    for (int length = 0; length < good.size(); ++length) {
        InterfaceSkin back;
        EXPECT_NE(failureText([&] { readBytes(good.left(length), [&](InStream& in) { back.read(in); }); }),
                  "no exception")
            << length;
    }

    // A huge property count over a short body ends at the end of the data.
    const QByteArray huge = writeBytes([](OutStream& out) {
        out << QStringLiteral("S") << quint32(1) << quint32(0x7FFFFFFF) << quint32(1);
        out.openTag(151, true);
        out << QStringLiteral("radius") << QStringLiteral("Corner radius") << QVariant(5);
        out.closeTag(151);
    });
    InterfaceSkin back;
    EXPECT_EQ(failureText([&] { readBytes(huge, [&](InStream& in) { back.read(in); }); }),
              "Error reading from file");
}

TEST(InterfaceSkin, LaterPropertyOfAnEqualKeyWins)
{
    const QByteArray bytes = writeBytes([](OutStream& out) {
        out << QStringLiteral("S") << quint32(1) << quint32(2);
        for (int value : {1, 2}) {
            out << quint32(1);
            out.openTag(151, true);
            out << QStringLiteral("radius") << QStringLiteral("Corner radius") << QVariant(value);
            out.closeTag(151);
        }
        out.openTag(147, true);
        out << qint32(300) << qint32(3);
        out.closeTag(147);
    });
    const InterfaceSkin skin = readSkin(bytes);
    ASSERT_EQ(skin.properties().size(), 1u);
    EXPECT_EQ(skin.propertyValue(QStringLiteral("radius")), QVariant(2));
}

TEST(InterfaceSkinSet, FindSkinCreatesOnlyWhenAsked)
{
    InterfaceSkinSet set(ThemedItemType::Button);
    EXPECT_EQ(set.findSkin(QStringLiteral("Normal"), false), nullptr);
    InterfaceSkin* made = set.findSkin(QStringLiteral("Normal"), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), QStringLiteral("Normal"));
    EXPECT_EQ(made->itemType(), ThemedItemType::Button);
    EXPECT_TRUE(made->properties().empty());
    EXPECT_EQ(made->duration(), 300);
    EXPECT_EQ(made->easing(), 3);
    EXPECT_EQ(set.findSkin(QStringLiteral("Normal"), true), made);
    EXPECT_EQ(set.skins().size(), 1u);

    // A name with a line feed finds the skin filed under its single-line form instead of
    // replacing it with an empty one.
    made->addProperty(intProperty("radius", "Corner radius", 5));
    set.findSkin(QStringLiteral("Two lines"), true)->addProperty(intProperty("r", "R", 1));
    InterfaceSkin* again = set.findSkin(QStringLiteral("Two\nlines"), true);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->hasProperty(QStringLiteral("r")));
    EXPECT_EQ(set.skins().size(), 2u);
}

TEST(InterfaceSkinSet, AddRenameAndRemove)
{
    InterfaceSkinSet set(ThemedItemType::Slider);
    auto a = std::make_unique<InterfaceSkin>(ThemedItemType::Slider, QStringLiteral("A"));
    a->addProperty(intProperty("radius", "Track radius", 1));
    const InterfaceSkin* formerA = a.get();
    set.addSkin(std::move(a));
    set.addSkin(std::make_unique<InterfaceSkin>(ThemedItemType::Slider, QStringLiteral("B")));
    // A whole skin keeps its own item type.
    set.addSkin(std::make_unique<InterfaceSkin>(ThemedItemType::Clock, QStringLiteral("C")));
    EXPECT_EQ(set.findSkin(QStringLiteral("C"))->itemType(), ThemedItemType::Clock);

    set.renameSkin(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(set.skins().size(), 2u);
    EXPECT_EQ(set.findSkin(QStringLiteral("A")), nullptr);
    EXPECT_EQ(set.findSkin(QStringLiteral("B")), formerA);
    EXPECT_EQ(formerA->name(), QStringLiteral("B"));

    set.renameSkin(QStringLiteral("missing"), QStringLiteral("C"));
    EXPECT_EQ(set.skins().size(), 2u);
    EXPECT_NE(set.findSkin(QStringLiteral("C")), nullptr);

    set.renameSkin(QStringLiteral("C"), QStringLiteral("D\nE"));
    EXPECT_NE(set.findSkin(QStringLiteral("D E")), nullptr);

    set.removeSkin(QStringLiteral("B"));
    set.removeSkin(QStringLiteral("nothing"));
    EXPECT_EQ(set.skins().size(), 1u);
}

TEST(InterfaceSkinSet, StoredFormRoundTripAndDuplicateNames)
{
    InterfaceSkinSet set(ThemedItemType::Keypad);
    set.findSkin(QStringLiteral("Zed"), true)->addProperty(intProperty("buttonRadius", "Button radius", 4));
    set.findSkin(QStringLiteral("Alpha"), true);
    const QByteArray bytes = written(set);

    InterfaceSkinSet back;
    readBytes(bytes, [&](InStream& in) { back.read(in); });
    EXPECT_EQ(back.itemType(), ThemedItemType::Keypad);
    ASSERT_EQ(back.skins().size(), 2u);
    EXPECT_EQ(back.skins().begin()->first, QStringLiteral("Alpha")); // written in name order
    EXPECT_EQ(back.findSkin(QStringLiteral("Zed"))->propertyValue(QStringLiteral("buttonRadius")),
              QVariant(4));
    EXPECT_BYTES_EQ(written(back), bytes);

    const QByteArray twice = writeBytes([](OutStream& out) {
        out << quint32(4) << quint32(2);
        for (int duration : {100, 200}) {
            InterfaceSkin skin(ThemedItemType::Keypad, QStringLiteral("Same"));
            skin.setDuration(duration);
            out.openTag(148, true);
            skin.write(out);
            out.closeTag(148);
        }
    });
    InterfaceSkinSet dup;
    readBytes(twice, [&](InStream& in) { dup.read(in); });
    ASSERT_EQ(dup.skins().size(), 1u);
    EXPECT_EQ(dup.findSkin(QStringLiteral("Same"))->duration(), 200);

    // Copies own their skins.
    const InterfaceSkinSet copy(set);
    EXPECT_NE(copy.findSkin(QStringLiteral("Zed")), set.findSkin(QStringLiteral("Zed")));
    EXPECT_BYTES_EQ(written(copy), bytes);
}

TEST(SkinPropertyKey, OrdersByItemTypeThenKey)
{
    const SkinPropertyKey a(ThemedItemType::Button, QStringLiteral("z"));
    const SkinPropertyKey b(ThemedItemType::Slider, QStringLiteral("a"));
    const SkinPropertyKey c(ThemedItemType::Slider, QStringLiteral("b"));
    const SkinPropertyKey upper(ThemedItemType::Slider, QStringLiteral("B"));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(upper, b); // upper case sorts before lower case
    EXPECT_EQ(b, SkinPropertyKey(ThemedItemType::Slider, QStringLiteral("a")));
    EXPECT_NE(b, c);
    EXPECT_EQ(SkinPropertyKey().itemType, ThemedItemType::None);

    SkinPropertyKey back;
    readBytes(written(c), [&](InStream& in) { back.read(in); });
    EXPECT_EQ(back, c);

    EXPECT_EQ(QMetaType::fromName("SkinPropertyKey"), QMetaType::fromType<SkinPropertyKey>());
    EXPECT_TRUE(QMetaType::fromName("std::set<SkinPropertyKey>").isValid());
    const QVariant wrapped = QVariant::fromValue(std::set<SkinPropertyKey>{a, b});
    EXPECT_EQ(wrapped.value<std::set<SkinPropertyKey>>().size(), 2u);
}
