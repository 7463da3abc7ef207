#include "interface/SkinProperties.h"

#include "interface/InterfaceSkin.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QObject>

#include <climits>

const QString& defaultInterfaceFontFamily()
{
    static const QString family = QStringLiteral("DejaVu Sans");
    return family;
}

// ---- the table base and the registry ------------------------------------------------------------

SkinProperties::Registry& SkinProperties::getPropertiesByItemType()
{
    static Registry registry;
    return registry;
}

const SkinProperties* SkinProperties::forItemType(Interface::ThemedItemType type)
{
    const Registry& registry = getPropertiesByItemType();
    const auto it = registry.find(type);
    return it == registry.end() ? nullptr : it->second;
}

SkinProperties::SkinProperties(Interface::ThemedItemType itemType)
{
    Registry& lookup = getPropertiesByItemType();
    const auto iElements = lookup.find(itemType);
    if (iElements != lookup.end())
        _gFatalError("Assert: 'iElements == lookup.end()' is FALSE", __LINE__,
                     "interface/interface_skin_properties");
    lookup.emplace(itemType, this);
    m_itemType = itemType;
}

SkinProperties::~SkinProperties()
{
    Registry& lookup = getPropertiesByItemType();
    const auto it = lookup.find(m_itemType);
    if (it != lookup.end() && it->second == this)
        lookup.erase(it);
}

void SkinProperties::add(std::unique_ptr<SkinProperty> property)
{
    if (!property)
        return;
    const QString key = property->key();
    m_entries.try_emplace(key, std::move(property));
}

const SkinProperty* SkinProperties::find(const QString& key) const
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.get();
}

int SkinProperties::indexOf(const QString& key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return -1;
    return int(std::distance(m_entries.begin(), it));
}

const SkinProperty* SkinProperties::entryAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return std::next(m_entries.begin(), index)->second.get();
}

std::unique_ptr<SkinProperty> SkinProperties::cloneEntry(const QString& key) const
{
    const SkinProperty* entry = find(key);
    return entry ? entry->copy() : nullptr;
}

std::map<QString, QVariant> SkinProperties::completedValues(const InterfaceSkin& skin) const
{
    std::map<QString, QVariant> values;
    for (const auto& [key, property] : skin.properties())
        values.emplace(key, property->value());
    for (const auto& [key, entry] : m_entries)
        values.try_emplace(key, entry->value());
    return values;
}

// ---- the six tables -----------------------------------------------------------------------------
//
// Rules every table follows: Double entries (stop positions, opacities) range 0.0 to 1.0 in steps
// of 0.1 with no unit; Int entries are pixels from 0 to 99, except the opacity animation period;
// Bool entries default to false; the font family entries are the only String entries and the only
// entries without an editor row.

namespace {

using namespace Interface;

std::unique_ptr<SkinProperty> pixels(const char* key, const char* name, int value)
{
    return std::make_unique<IntSkinProperty>(QString::fromLatin1(key), QObject::tr(name),
                                             QVariant(value), QObject::tr("px"), 0, 99, QString());
}

std::unique_ptr<SkinProperty> fraction(const char* key, const char* name, double value)
{
    return std::make_unique<DoubleSkinProperty>(QString::fromLatin1(key), QObject::tr(name),
                                                QVariant(value), QString(), true, 0.0, 1.0, 0.1);
}

std::unique_ptr<SkinProperty> flag(const char* key, const char* name)
{
    return std::make_unique<BoolSkinProperty>(QString::fromLatin1(key), QObject::tr(name),
                                              QVariant(false));
}

std::unique_ptr<SkinProperty> fontFamily(const char* key, const char* name)
{
    return std::make_unique<StringSkinProperty>(QString::fromLatin1(key), QObject::tr(name),
                                                QVariant(defaultInterfaceFontFamily()), false);
}

std::unique_ptr<SkinProperty> colour(const char* key, const char* name, const char* value)
{
    return std::make_unique<ColourSkinProperty>(QString::fromLatin1(key), QObject::tr(name),
                                                QVariant(QString::fromLatin1(value)));
}

std::unique_ptr<SkinProperty> image(const char* key, const char* name, const char* path = nullptr)
{
    return std::make_unique<ImageSkinProperty>(
        QString::fromLatin1(key), QObject::tr(name),
        path ? QVariant(QString::fromLatin1(path)) : QVariant());
}

} // namespace

ButtonSkinProperties::ButtonSkinProperties()
    : SkinProperties(ThemedItemType::Button)
{
    add(image("backgroundImage", "Background image"));
    add(image("backgroundImage_pressed", "Background image (pressed)"));
    add(colour("borderColour", "Border colour", "steelblue"));
    add(colour("borderColour_pressed", "Border colour (pressed)", "white"));
    add(pixels("borderWidth", "Border width", 1));
    add(flag("fontBold", "Bold text"));
    add(fontFamily("fontFamily", "Font family"));
    add(flag("fontItalic", "Italic text"));
    add(colour("gradientBottomColour", "Gradient bottom colour", "steelblue"));
    add(colour("gradientBottomColour_pressed", "Gradient bottom colour (pressed)", "lightsteelblue"));
    add(fraction("gradientBottomPosition", "Gradient bottom position", 1.0));
    add(colour("gradientTopColour", "Gradient top colour", "lightsteelblue"));
    add(colour("gradientTopColour_pressed", "Gradient top colour (pressed)", "steelblue"));
    add(fraction("gradientTopPosition", "Gradient top position", 0.0));
    add(fraction("opacity", "Opacity", 1.0));
    add(flag("opacityAnimated", "Opacity animated"));
    add(std::make_unique<IntSkinProperty>(
        QStringLiteral("opacityAnimationPeriod"), QObject::tr("Opacity animation period"),
        QVariant(1000), QObject::tr("msecs"), 0, INT_MAX, QString()));
    add(fraction("opacityStart", "Opacity start value", 1.0));
    add(fraction("opacityStop", "Opacity stop value", 0.5));
    add(pixels("radius", "Corner radius", 5));
    add(colour("textColour", "Text colour", "white"));
    add(colour("textColour_pressed", "Text colour (pressed)", "black"));
}

SliderSkinProperties::SliderSkinProperties()
    : SkinProperties(ThemedItemType::Slider)
{
    add(flag("captionFontBold", "Caption bold text"));
    add(fontFamily("captionFontFamily", "Caption font family"));
    add(flag("captionFontItalic", "Caption italic text"));
    add(colour("captionTextColour", "Caption text colour", "white"));
    add(colour("handleBorderColour", "Handle border colour", "black"));
    add(colour("handleBorderColour_pressed", "Handle border colour (pressed)", "white"));
    add(pixels("handleBorderWidth", "Handle border width", 0));
    add(colour("handleGradientBottomColour", "Handle gradient bottom colour", "gray"));
    add(colour("handleGradientBottomColour_pressed", "Handle gradient bottom colour (pressed)",
               "lightgray"));
    add(fraction("handleGradientBottomPosition", "Handle gradient bottom position", 1.0));
    add(colour("handleGradientTopColour", "Handle gradient top colour", "lightgray"));
    add(colour("handleGradientTopColour_pressed", "Handle gradient top colour (pressed)", "gray"));
    add(fraction("handleGradientTopPosition", "Handle gradient top position", 0.0));
    add(fraction("handleOpacity", "Handle opacity", 0.75));
    add(pixels("handleRadius", "Handle radius", 12));
    add(pixels("radius", "Track radius", 12));
    add(colour("textBackgroundColour", "Text background colour", "black"));
    add(fraction("textBackgroundOpacity", "Text background opacity", 0.0));
    add(pixels("textBackgroundRadius", "Text background radius", 3));
    add(flag("textShadow", "Text shadow"));
    add(colour("textShadowColour", "Text shadow colour", "black"));
    add(colour("trackBorderColour", "Track border colour", "transparent"));
    add(pixels("trackBorderWidth", "Track border width", 2));
    add(colour("trackGradientBottomColour", "Track gradient bottom colour", "black"));
    add(colour("trackGradientTopColour", "Track gradient top colour", "#343434"));
    add(fraction("trackOpacity", "Track opacity", 0.5));
    add(flag("valueFontBold", "Value bold text"));
    add(fontFamily("valueFontFamily", "Value font family"));
    add(flag("valueFontItalic", "Value italic text"));
    add(colour("valueTextColour", "Value text colour", "white"));
}

ColourPickerSkinProperties::ColourPickerSkinProperties()
    : SkinProperties(ThemedItemType::ColourPicker)
{
    add(flag("captionFontBold", "Caption bold text"));
    add(fontFamily("captionFontFamily", "Caption font family"));
    add(flag("captionFontItalic", "Caption italic text"));
    add(colour("captionTextColour", "Caption text colour", "white"));
    add(flag("textShadow", "Text shadow"));
    add(colour("textShadowColour", "Text shadow colour", "black"));
}

KeypadSkinProperties::KeypadSkinProperties()
    : SkinProperties(ThemedItemType::Keypad)
{
    add(colour("backgroundColour", "Background colour", "#000000"));
    add(fraction("backgroundOpacity", "Background opacity", 0.0));
    add(pixels("backgroundRadius", "Background radius", 12));
    add(colour("buttonBorderColour", "Button border colour", "#000000"));
    add(pixels("buttonBorderWidth", "Button border width", 1));
    add(flag("buttonFontBold", "Button bold text"));
    add(fontFamily("buttonFontFamily", "Button font family"));
    add(flag("buttonFontItalic", "Button italic text"));
    add(colour("buttonGradientBottomColour", "Button gradient bottom colour", "#808080"));
    add(colour("buttonGradientBottomColour_pressed", "Button gradient bottom colour (pressed)",
               "#FFFFFF"));
    add(fraction("buttonGradientBottomPosition", "Button gradient bottom position", 1.0));
    add(colour("buttonGradientTopColour", "Button gradient top colour", "#FFFFFF"));
    add(colour("buttonGradientTopColour_pressed", "Button gradient top colour (pressed)",
               "#808080"));
    add(fraction("buttonGradientTopPosition", "Button gradient top position", 0.0));
    add(fraction("buttonOpacity", "Button opacity", 0.75));
    add(pixels("buttonRadius", "Button radius", 8));
    add(colour("buttonTextColour", "Button text colour", "#000000"));
    add(colour("buttonTextStyleColour", "Button text style colour", "#404040"));
    add(colour("displayBorderColour", "Display border colour", "#000000"));
    add(pixels("displayBorderWidth", "Display border width", 1));
    add(flag("displayFontBold", "Display bold text"));
    add(fontFamily("displayFontFamily", "Display font family"));
    add(flag("displayFontItalic", "Display italic text"));
    add(colour("displayGradientBottomColour", "Display gradient bottom colour", "#FFFFFF"));
    add(fraction("displayGradientBottomPosition", "Display gradient bottom position", 1.0));
    add(colour("displayGradientTopColour", "Display gradient top colour", "#808080"));
    add(fraction("displayGradientTopPosition", "Display gradient top position", 0.0));
    add(fraction("displayOpacity", "Display opacity", 0.75));
    add(pixels("displayRadius", "Display radius", 8));
    add(colour("displayTextColour", "Display text colour", "#000000"));
    add(colour("displayTextStyleColour", "Display text style colour", "#404040"));
}

LabelSkinProperties::LabelSkinProperties()
    : SkinProperties(ThemedItemType::Label)
{
    add(fraction("backgroundOpacity", "Background Opacity", 0.0));
    add(colour("borderColour", "Border colour", "#000000"));
    add(pixels("borderWidth", "Border width", 0));
    add(flag("fontBold", "Bold text"));
    add(fontFamily("fontFamily", "Font family"));
    add(flag("fontItalic", "Italic text"));
    add(colour("gradientBottomColour", "Gradient bottom colour", "#000000"));
    add(fraction("gradientBottomPosition", "Gradient bottom position", 1.0));
    add(colour("gradientTopColour", "Gradient top colour", "#000000"));
    add(fraction("gradientTopPosition", "Gradient top position", 0.0));
    add(pixels("radius", "Corner radius", 5));
    add(colour("textColour", "Text colour", "white"));
    add(flag("textShadow", "Text shadow"));
    add(colour("textShadowColour", "Text shadow colour", "black"));
}

ClockSkinProperties::ClockSkinProperties()
    : SkinProperties(ThemedItemType::Clock)
{
    add(colour("borderColour", "Border colour", "black"));
    add(pixels("borderWidth", "Border width", 1));
    add(flag("captionFontBold", "Caption bold text"));
    add(fontFamily("captionFontFamily", "Caption font family"));
    add(flag("captionFontItalic", "Caption italic text"));
    add(colour("captionTextColour", "Caption text colour", "white"));
    add(image("faceImage", "Face image", "qrc:/default_clock_face.svg"));
    add(colour("gradientBottomColour", "Gradient bottom colour", "white"));
    add(fraction("gradientBottomPosition", "Gradient bottom position", 1.0));
    add(colour("gradientTopColour", "Gradient top colour", "white"));
    add(fraction("gradientTopPosition", "Gradient top position", 0.0));
    add(image("hourHandImage", "Hour hand image", "qrc:/default_clock_hour_hand.svg"));
    add(image("minuteHandImage", "Minute hand image", "qrc:/default_clock_minute_hand.svg"));
    add(flag("textShadow", "Text shadow"));
    add(colour("textShadowColour", "Text shadow colour", "black"));
}

// Built in this order during static initialisation, after the default font family (a function-
// local static, so it is ready whenever the first table asks for it).
const ButtonSkinProperties buttonSkinProperties;
const SliderSkinProperties sliderSkinProperties;
const ColourPickerSkinProperties colourPickerSkinProperties;
const KeypadSkinProperties keypadSkinProperties;
const LabelSkinProperties labelSkinProperties;
const ClockSkinProperties clockSkinProperties;
