#include "interface/InterfaceTypes.h"

#include "nimbet_core/ProductCatalogue.h"

#include <QtCore/QDataStream>

#include <array>

namespace {
const int hardwareTypeRegistration = (qRegisterMetaType<HardwareType>(), 0);
} // namespace

namespace Interface {

namespace {

// Looks a value up in a table of texts indexed from `first`; empty outside it.
template <std::size_t N>
QString textAt(const std::array<const char*, N>& texts, int value, int first = 0)
{
    const int index = value - first;
    if (index < 0 || index >= int(N))
        return {};
    return QString::fromLatin1(texts[std::size_t(index)]);
}

constexpr std::array<const char*, 7> themedItemTypeNames = {
    "Button", "Slider", "Colour Picker", "Keypad", "Page Switcher", "Label", "Clock",
};

} // namespace

ThemedItemType themedItemTypeForControl(ControlType type)
{
    switch (type) {
    case ControlType::Button:
        return ThemedItemType::Button;
    case ControlType::Slider:
        return ThemedItemType::Slider;
    case ControlType::ColourPicker:
        return ThemedItemType::ColourPicker;
    case ControlType::Keypad:
        return ThemedItemType::Keypad;
    case ControlType::Label:
        return ThemedItemType::Label;
    case ControlType::Clock:
        return ThemedItemType::Clock;
    }
    return ThemedItemType::None;
}

QString buttonFunctionName(ButtonFunction function)
{
    static constexpr std::array<const char*, 9> names = {
        "None", "Next page", "Previous page", "Go to page", "Increase brightness",
        "Decrease brightness", "Set brightness", "Back", "Lock",
    };
    return textAt(names, int(function));
}

QString orientationName(Orientation orientation)
{
    static constexpr std::array<const char*, 2> names = {"Landscape", "Portrait"};
    return textAt(names, int(orientation), 1);
}

QString scalingName(Scaling scaling)
{
    static constexpr std::array<const char*, 7> names = {
        "None", "Stretch", "Zoom To Fit", "Zoom (Cropped)", "Tiled", "Tiled Vertically",
        "Tiled Horizontally",
    };
    return textAt(names, int(scaling));
}

QString textStyleName(TextStyle style)
{
    static constexpr std::array<const char*, 4> names = {"Normal", "Outline", "Raised", "Sunken"};
    return textAt(names, int(style));
}

QString pageTransitionName(PageTransition transition)
{
    static constexpr std::array<const char*, 3> names = {"Snap", "Pan left", "Pan right"};
    return textAt(names, int(transition));
}

QString alignmentName(Alignment alignment)
{
    static constexpr std::array<const char*, 4> names = {"Start", "End", "Center", "Spread"};
    return textAt(names, int(alignment));
}

QString positionName(Position position)
{
    static constexpr std::array<const char*, 4> names = {"Top", "Right", "Bottom", "Left"};
    return textAt(names, int(position), 1);
}

QString fontSlotName(FontSlot slot)
{
    static constexpr std::array<const char*, 4> names = {"normal", "bold", "italic", "bold italic"};
    return textAt(names, int(slot));
}

QString themedItemTypeName(ThemedItemType type)
{
    return textAt(themedItemTypeNames, int(type), 1);
}

ThemedItemType themedItemTypeFromName(const QString& name)
{
    for (std::size_t i = 0; i < themedItemTypeNames.size(); ++i) {
        if (name == QLatin1String(themedItemTypeNames[i]))
            return ThemedItemType(int(i) + 1);
    }
    return ThemedItemType::None;
}

int toImageOrientation(int orientation)
{
    return orientation == 1 ? 1 : 2;
}

} // namespace Interface

HardwareType hardwareTypeForResolution(const QSize& size)
{
    switch (touchStationModelForResolution(size.width(), size.height())) {
    case 't':
        return HardwareType::T;
    case 'u':
        return HardwareType::U;
    case 'v':
        return HardwareType::V;
    default:
        return HardwareType::None;
    }
}

QSize resolutionOfHardwareType(HardwareType type)
{
    if (type == HardwareType::None)
        return QSize(-1, -1);
    const auto [width, height] = touchScreenResolution(ProductModel(quint8(type)));
    return QSize(width, height);
}

QDataStream& operator<<(QDataStream& stream, HardwareType type)
{
    return stream << qint8(type);
}

QDataStream& operator>>(QDataStream& stream, HardwareType& type)
{
    qint8 value = 0;
    stream >> value;
    // Anything but the three station letters reads as no hardware type.
    switch (value) {
    case 't':
    case 'u':
    case 'v':
        type = HardwareType(value);
        break;
    default:
        type = HardwareType::None;
        break;
    }
    return stream;
}
