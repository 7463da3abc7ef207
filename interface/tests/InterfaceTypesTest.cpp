#include "interface/InterfaceTypes.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

using namespace Interface;

TEST(InterfaceTypes, ImageOrientationIsLandscapeOnlyForOne)
{
    const std::pair<int, int> cases[] = {{1, 1}, {0, 2}, {2, 2}, {3, 2}, {-1, 2}, {255, 2}};
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(toImageOrientation(raw), expected) << raw;
}

TEST(InterfaceTypes, ControlTypesMapToThemedItemTypes)
{
    const std::pair<ControlType, ThemedItemType> cases[] = {
        {ControlType::Button, ThemedItemType::Button},
        {ControlType::Slider, ThemedItemType::Slider},
        {ControlType::ColourPicker, ThemedItemType::ColourPicker},
        {ControlType::Keypad, ThemedItemType::Keypad},
        {ControlType::Label, ThemedItemType::Label},
        {ControlType::Clock, ThemedItemType::Clock},
        {ControlType(0), ThemedItemType::None},
        {ControlType(7), ThemedItemType::None},
    };
    for (const auto& [control, item] : cases)
        EXPECT_EQ(themedItemTypeForControl(control), item) << int(control);
    // A label is control type 5 but item type 6; a clock 6 and 7.
    EXPECT_EQ(int(ControlType::Label), 5);
    EXPECT_EQ(int(themedItemTypeForControl(ControlType::Label)), 6);
    EXPECT_EQ(int(ControlType::Clock), 6);
    EXPECT_EQ(int(themedItemTypeForControl(ControlType::Clock)), 7);
}

TEST(InterfaceTypes, ThemedItemTypeNamesRoundTrip)
{
    const std::pair<int, const char*> cases[] = {
        {1, "Button"}, {2, "Slider"}, {3, "Colour Picker"}, {4, "Keypad"},
        {5, "Page Switcher"}, {6, "Label"}, {7, "Clock"},
    };
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(themedItemTypeName(ThemedItemType(value)), QString::fromLatin1(name));
        EXPECT_EQ(int(themedItemTypeFromName(QString::fromLatin1(name))), value);
    }
    EXPECT_EQ(themedItemTypeFromName(QStringLiteral("button")), ThemedItemType::None);
    EXPECT_EQ(themedItemTypeFromName(QStringLiteral("ColourPicker")), ThemedItemType::None);
    EXPECT_EQ(themedItemTypeFromName(QString()), ThemedItemType::None);
    EXPECT_TRUE(themedItemTypeName(ThemedItemType::None).isEmpty());
    EXPECT_TRUE(themedItemTypeName(ThemedItemType(8)).isEmpty());
}

TEST(InterfaceTypes, EditorTexts)
{
    EXPECT_EQ(buttonFunctionName(ButtonFunction::GoToPage), QStringLiteral("Go to page"));
    EXPECT_EQ(buttonFunctionName(ButtonFunction::Lock), QStringLiteral("Lock"));
    EXPECT_TRUE(buttonFunctionName(ButtonFunction(9)).isEmpty());
    EXPECT_EQ(orientationName(Orientation::Portrait), QStringLiteral("Portrait"));
    EXPECT_TRUE(orientationName(Orientation(0)).isEmpty());
    EXPECT_EQ(scalingName(Scaling::ZoomCropped), QStringLiteral("Zoom (Cropped)"));
    EXPECT_EQ(textStyleName(TextStyle::Sunken), QStringLiteral("Sunken"));
    EXPECT_EQ(pageTransitionName(PageTransition::PanRight), QStringLiteral("Pan right"));
    EXPECT_EQ(alignmentName(Alignment::Spread), QStringLiteral("Spread"));
    EXPECT_EQ(positionName(Position::Left), QStringLiteral("Left"));
    EXPECT_TRUE(positionName(Position::None).isEmpty());
    EXPECT_EQ(fontSlotName(FontSlot::BoldItalic), QStringLiteral("bold italic"));
}

TEST(InterfaceTypes, HardwareTypeOfPanelSizeIgnoresOrientation)
{
    const std::pair<QSize, HardwareType> cases[] = {
        {QSize(480, 272), HardwareType::T}, {QSize(272, 480), HardwareType::T},
        {QSize(800, 480), HardwareType::U}, {QSize(480, 800), HardwareType::U},
        {QSize(1024, 768), HardwareType::V}, {QSize(768, 1024), HardwareType::V},
        {QSize(640, 480), HardwareType::None}, {QSize(), HardwareType::None},
    };
    for (const auto& [size, type] : cases)
        EXPECT_EQ(hardwareTypeForResolution(size), type) << size.width() << "x" << size.height();
    EXPECT_EQ(resolutionOfHardwareType(HardwareType::T), QSize(480, 272));
    EXPECT_EQ(resolutionOfHardwareType(HardwareType::U), QSize(800, 480));
    EXPECT_EQ(resolutionOfHardwareType(HardwareType::V), QSize(1024, 768));
    EXPECT_EQ(resolutionOfHardwareType(HardwareType::None), QSize(-1, -1));
}

TEST(InterfaceTypes, HardwareTypeTravelsAsOneSignedByte)
{
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << HardwareType::U << QVariant::fromValue(HardwareType::V);
    }
    EXPECT_EQ(data.left(1), QByteArray("u"));

    QDataStream in(data);
    HardwareType plain = HardwareType::None;
    QVariant wrapped;
    in >> plain >> wrapped;
    EXPECT_EQ(plain, HardwareType::U);
    EXPECT_EQ(wrapped.value<HardwareType>(), HardwareType::V);

    EXPECT_EQ(QMetaType::fromName("HardwareType"), QMetaType::fromType<HardwareType>());

    // A byte that names no station reads as no hardware type.
    QByteArray odd("x");
    QDataStream oddIn(odd);
    HardwareType read = HardwareType::T;
    oddIn >> read;
    EXPECT_EQ(read, HardwareType::None);
}
