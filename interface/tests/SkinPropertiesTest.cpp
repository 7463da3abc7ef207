#include "interface/InterfaceSkin.h"
#include "interface/SkinProperties.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Interface;

namespace {

QStringList keysOf(const SkinProperties& table)
{
    QStringList keys;
    for (const auto& entry : table.entries())
        keys << entry.first;
    return keys;
}

const SkinProperties& table(ThemedItemType type)
{
    const SkinProperties* t = SkinProperties::forItemType(type);
    if (!t)
        throw std::runtime_error("no table");
    return *t;
}

} // namespace

TEST(SkinProperties, RegistryHoldsOneTablePerSkinnedItemType)
{
    struct Case {
        ThemedItemType type;
        int count;
        const SkinProperties* instance;
    };
    const Case cases[] = {
        {ThemedItemType::Button, 22, &buttonSkinProperties},
        {ThemedItemType::Slider, 30, &sliderSkinProperties},
        {ThemedItemType::ColourPicker, 6, &colourPickerSkinProperties},
        {ThemedItemType::Keypad, 31, &keypadSkinProperties},
        {ThemedItemType::Label, 14, &labelSkinProperties},
        {ThemedItemType::Clock, 15, &clockSkinProperties},
    };
    for (const Case& c : cases) {
        const SkinProperties* t = SkinProperties::forItemType(c.type);
        EXPECT_EQ(t, c.instance) << int(c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->count(), c.count) << int(c.type);
        EXPECT_EQ(t->itemType(), c.type);
    }
    EXPECT_EQ(SkinProperties::getPropertiesByItemType().size(), 6u);
    for (int none : {0, 5, 8, -1})
        EXPECT_EQ(SkinProperties::forItemType(ThemedItemType(none)), nullptr) << none;
}

TEST(SkinProperties, KeyLookupIsExactAndPerTable)
{
    const SkinProperties& buttons = table(ThemedItemType::Button);
    EXPECT_NE(buttons.find(QStringLiteral("radius")), nullptr);
    EXPECT_EQ(buttons.find(QStringLiteral("Radius")), nullptr);
    EXPECT_EQ(buttons.find(QStringLiteral("radius ")), nullptr);
    EXPECT_EQ(buttons.find(QStringLiteral("faceImage")), nullptr);
    EXPECT_NE(table(ThemedItemType::Clock).find(QStringLiteral("faceImage")), nullptr);
    EXPECT_EQ(table(ThemedItemType::ColourPicker).find(QStringLiteral("gradientTopColour")), nullptr);
    EXPECT_EQ(table(ThemedItemType::Clock).find(QStringLiteral("radius")), nullptr);
    EXPECT_EQ(table(ThemedItemType::Label).find(QStringLiteral("opacity")), nullptr);
}

TEST(SkinProperties, EntriesAreInCodeUnitOrder)
{
    const QStringList buttonStart = keysOf(table(ThemedItemType::Button)).mid(0, 9);
    EXPECT_EQ(buttonStart, (QStringList{"backgroundImage", "backgroundImage_pressed", "borderColour",
                                        "borderColour_pressed", "borderWidth", "fontBold",
                                        "fontFamily", "fontItalic", "gradientBottomColour"}));
    const SkinProperties& buttons = table(ThemedItemType::Button);
    EXPECT_EQ(buttons.indexOf(QStringLiteral("fontFamily")), 6);
    EXPECT_EQ(buttons.indexOf(QStringLiteral("fontItalic")), 7);
    EXPECT_EQ(buttons.indexOf(QStringLiteral("textColour_pressed")), 21);
    EXPECT_EQ(buttons.indexOf(QStringLiteral("nothing")), -1);
    EXPECT_FALSE(buttons.entryAt(6)->shownInEditor());
    EXPECT_TRUE(buttons.entryAt(7)->shownInEditor());
    EXPECT_EQ(buttons.entryAt(22), nullptr);
    EXPECT_EQ(buttons.entryAt(-1), nullptr);

    const SkinProperties& keypad = table(ThemedItemType::Keypad);
    const QStringList keys = keysOf(keypad);
    EXPECT_TRUE(keys[0].startsWith(QLatin1String("background")));
    EXPECT_TRUE(keys[2].startsWith(QLatin1String("background")));
    EXPECT_TRUE(keys[3].startsWith(QLatin1String("button")));
    EXPECT_TRUE(keys[17].startsWith(QLatin1String("button")));
    EXPECT_TRUE(keys[18].startsWith(QLatin1String("display")));
    EXPECT_EQ(keypad.entryAt(30)->key(), QStringLiteral("displayTextStyleColour"));
}

TEST(SkinProperties, EveryEntryFollowsTheKindRules)
{
    const QStringList fontFamilies = {"fontFamily", "captionFontFamily", "valueFontFamily",
                                      "displayFontFamily", "buttonFontFamily"};
    for (const auto& [type, t] : SkinProperties::getPropertiesByItemType()) {
        for (const auto& [key, entry] : t->entries()) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_EQ(entry->key(), key);
            EXPECT_FALSE(entry->displayName().isEmpty());
            switch (entry->kind()) {
            case SkinPropertyKind::Int: {
                const auto& i = static_cast<const IntSkinProperty&>(*entry);
                EXPECT_TRUE(entry->shownInEditor());
                EXPECT_EQ(i.value().typeId(), QMetaType::Int);
                EXPECT_EQ(i.minimum(), 0);
                EXPECT_TRUE(i.specialValueText().isEmpty());
                if (key == QLatin1String("opacityAnimationPeriod")) {
                    EXPECT_EQ(i.unit(), QStringLiteral("msecs"));
                    EXPECT_EQ(i.maximum(), INT_MAX);
                } else {
                    EXPECT_EQ(i.unit(), QStringLiteral("px"));
                    EXPECT_EQ(i.maximum(), 99);
                }
                break;
            }
            case SkinPropertyKind::Double: {
                const auto& d = static_cast<const DoubleSkinProperty&>(*entry);
                EXPECT_TRUE(entry->shownInEditor());
                EXPECT_EQ(d.value().typeId(), QMetaType::Double);
                EXPECT_TRUE(d.unit().isEmpty());
                EXPECT_EQ(d.minimum(), 0.0);
                EXPECT_EQ(d.maximum(), 1.0);
                EXPECT_EQ(d.singleStep(), 0.1);
                break;
            }
            case SkinPropertyKind::Bool:
                EXPECT_TRUE(entry->shownInEditor());
                EXPECT_EQ(entry->value(), QVariant(false));
                break;
            case SkinPropertyKind::String:
                EXPECT_FALSE(entry->shownInEditor());
                EXPECT_TRUE(fontFamilies.contains(key));
                EXPECT_EQ(entry->value(), QVariant(QStringLiteral("DejaVu Sans")));
                break;
            case SkinPropertyKind::Colour:
                EXPECT_TRUE(entry->shownInEditor());
                EXPECT_EQ(entry->value().typeId(), QMetaType::QString);
                break;
            case SkinPropertyKind::Image:
                EXPECT_TRUE(entry->shownInEditor());
                break;
            default:
                ADD_FAILURE() << "unknown kind";
            }
            if (fontFamilies.contains(key)) {
                EXPECT_EQ(entry->kind(), SkinPropertyKind::String);
            }
            if (key.endsWith(QLatin1String("_pressed"))) {
                const SkinProperty* base = t->find(key.chopped(8));
                ASSERT_NE(base, nullptr);
                EXPECT_EQ(entry->displayName(), base->displayName() + QStringLiteral(" (pressed)"));
            }
        }
    }
}

TEST(SkinProperties, SharedKeysKeepTheirKindButNotTheirDefaults)
{
    struct Case {
        ThemedItemType type;
        const char* key;
        QVariant value;
        const char* displayName;
    };
    const Case cases[] = {
        {ThemedItemType::Button, "gradientTopColour", QStringLiteral("lightsteelblue"), "Gradient top colour"},
        {ThemedItemType::Label, "gradientTopColour", QStringLiteral("#000000"), "Gradient top colour"},
        {ThemedItemType::Clock, "gradientTopColour", QStringLiteral("white"), "Gradient top colour"},
        {ThemedItemType::Button, "borderWidth", 1, "Border width"},
        {ThemedItemType::Clock, "borderWidth", 1, "Border width"},
        {ThemedItemType::Label, "borderWidth", 0, "Border width"},
        {ThemedItemType::Button, "radius", 5, "Corner radius"},
        {ThemedItemType::Label, "radius", 5, "Corner radius"},
        {ThemedItemType::Slider, "radius", 12, "Track radius"},
        {ThemedItemType::Label, "backgroundOpacity", 0.0, "Background Opacity"},
        {ThemedItemType::Keypad, "backgroundOpacity", 0.0, "Background opacity"},
        {ThemedItemType::Slider, "trackBorderColour", QStringLiteral("transparent"), "Track border colour"},
        {ThemedItemType::Slider, "trackBorderWidth", 2, "Track border width"},
        {ThemedItemType::Button, "opacityAnimationPeriod", 1000, "Opacity animation period"},
        {ThemedItemType::Button, "opacityStop", 0.5, "Opacity stop value"},
        {ThemedItemType::Keypad, "displayTextStyleColour", QStringLiteral("#404040"), "Display text style colour"},
        {ThemedItemType::Clock, "faceImage", QStringLiteral("qrc:/default_clock_face.svg"), "Face image"},
        {ThemedItemType::Clock, "hourHandImage", QStringLiteral("qrc:/default_clock_hour_hand.svg"), "Hour hand image"},
        {ThemedItemType::Clock, "minuteHandImage", QStringLiteral("qrc:/default_clock_minute_hand.svg"), "Minute hand image"},
        {ThemedItemType::Button, "backgroundImage", QVariant(), "Background image"},
        {ThemedItemType::Clock, "captionFontBold", false, "Caption bold text"},
        {ThemedItemType::Slider, "valueFontItalic", false, "Value italic text"},
    };
    for (const Case& c : cases) {
        const SkinProperty* entry = table(c.type).find(QString::fromLatin1(c.key));
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(entry->value(), c.value) << c.key << " of " << int(c.type);
        EXPECT_EQ(entry->displayName(), QString::fromLatin1(c.displayName)) << c.key;
    }

    // A key shared by several tables always has one kind.
    std::map<QString, int> kinds;
    for (const auto& [type, t] : SkinProperties::getPropertiesByItemType()) {
        for (const auto& [key, entry] : t->entries()) {
            const auto [it, fresh] = kinds.emplace(key, entry->kind());
            EXPECT_EQ(it->second, entry->kind()) << key.toStdString();
        }
    }
}

TEST(SkinProperties, PressedLooksFromTheCatalogueAlone)
{
    const SkinProperties& buttons = table(ThemedItemType::Button);
    auto value = [&](const char* key) { return buttons.find(QString::fromLatin1(key))->value().toString(); };
    EXPECT_EQ(value("gradientTopColour_pressed"), value("gradientBottomColour"));
    EXPECT_EQ(value("gradientBottomColour_pressed"), value("gradientTopColour"));
    EXPECT_EQ(value("borderColour_pressed"), QStringLiteral("white"));
    EXPECT_EQ(value("textColour_pressed"), QStringLiteral("black"));

    const SkinProperties& keypad = table(ThemedItemType::Keypad);
    auto key = [&](const char* k) { return keypad.find(QString::fromLatin1(k))->value().toString(); };
    EXPECT_EQ(key("buttonGradientTopColour_pressed"), QStringLiteral("#808080"));
    EXPECT_EQ(key("buttonGradientBottomColour_pressed"), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(key("buttonGradientTopColour"), QStringLiteral("#FFFFFF"));
}

TEST(SkinProperties, ClonedEntriesAreShownInTheEditorAndKeepMetadata)
{
    const SkinProperties& buttons = table(ThemedItemType::Button);
    const auto family = buttons.cloneEntry(QStringLiteral("fontFamily"));
    ASSERT_TRUE(family);
    EXPECT_TRUE(family->shownInEditor());
    EXPECT_EQ(family->value(), QVariant(QStringLiteral("DejaVu Sans")));

    const auto period = buttons.cloneEntry(QStringLiteral("opacityAnimationPeriod"));
    const auto& p = dynamic_cast<const IntSkinProperty&>(*period);
    EXPECT_EQ(p.maximum(), INT_MAX);
    EXPECT_EQ(p.unit(), QStringLiteral("msecs"));
    EXPECT_EQ(buttons.cloneEntry(QStringLiteral("missing")), nullptr);
}

TEST(SkinProperties, CompletedValuesFillWhatTheSkinLacks)
{
    InterfaceSkin skin(ThemedItemType::ColourPicker, QStringLiteral("S"));
    skin.addProperty(std::make_unique<ColourSkinProperty>(
        QStringLiteral("captionTextColour"), QStringLiteral("Caption text colour"),
        QVariant(QStringLiteral("red"))));
    const auto values = table(ThemedItemType::ColourPicker).completedValues(skin);
    EXPECT_EQ(values.size(), 6u);
    EXPECT_EQ(values.at(QStringLiteral("captionTextColour")), QVariant(QStringLiteral("red")));
    EXPECT_EQ(values.at(QStringLiteral("textShadowColour")), QVariant(QStringLiteral("black")));
}

class SpareTable : public SkinProperties {
public:
    explicit SpareTable(ThemedItemType type)
        : SkinProperties(type)
    {
        add(std::make_unique<BoolSkinProperty>(QStringLiteral("a"), QStringLiteral("A"), QVariant(true)));
        add(std::make_unique<BoolSkinProperty>(QStringLiteral("a"), QStringLiteral("Other"), QVariant(false)));
    }
};

TEST(SkinProperties, ATableLeavesTheRegistryWithItsLifeAndKeepsFirstEntries)
{
    {
        const SpareTable spare(ThemedItemType::PageSwitcher);
        EXPECT_EQ(SkinProperties::forItemType(ThemedItemType::PageSwitcher), &spare);
        EXPECT_EQ(spare.count(), 1);
        EXPECT_EQ(spare.find(QStringLiteral("a"))->displayName(), QStringLiteral("A"));
    }
    EXPECT_EQ(SkinProperties::forItemType(ThemedItemType::PageSwitcher), nullptr);
}

TEST(SkinPropertiesDeathTest, SecondTableForAnItemTypeEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ SpareTable second(ThemedItemType::Button); },
                 "Assert: 'iElements == lookup.end\\(\\)' is FALSE at line [0-9]+ in file "
                 "interface/interface_skin_properties");
}
