#pragma once
// The small vocabulary shared by the whole touch-interface model: control types, button
// functions, orientations, scalings, text styles, page transitions, page-switcher alignments and
// positions, the item types that themes style, the touch hardware types and the font slots.
//
// In memory every enumeration is a 32-bit enum; stored forms write them as unsigned 8-bit numbers
// unless the owner says otherwise (themed item types are stored as unsigned 32-bit numbers).
// Caption and value alignments are plain Qt alignment flags (Qt::AlignmentFlag), stored as
// signed 32-bit numbers.

#include <QtCore/QMetaType>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QDataStream;

namespace Interface {

enum class ControlType : qint32 {
    Button = 1,
    Slider = 2,
    ColourPicker = 3,
    Keypad = 4,
    Label = 5,
    Clock = 6,
};

enum class ButtonFunction : qint32 {
    None = 0,
    NextPage = 1,
    PreviousPage = 2,
    GoToPage = 3,
    IncreaseBrightness = 4,
    DecreaseBrightness = 5,
    SetBrightness = 6,
    Back = 7,
    Lock = 8,
};

enum class Orientation : qint32 {
    Any = 0, // layout templates that suit either orientation
    Landscape = 1,
    Portrait = 2,
};

enum class Scaling : qint32 {
    None = 0,
    Stretch = 1,
    ZoomToFit = 2,
    ZoomCropped = 3,
    Tiled = 4,
    TiledVertically = 5,
    TiledHorizontally = 6,
};

enum class TextStyle : qint32 {
    Normal = 0,
    Outline = 1,
    Raised = 2,
    Sunken = 3,
};

enum class PageTransition : qint32 {
    Snap = 0,
    PanLeft = 1,
    PanRight = 2,
};

// How a page switcher spreads its buttons along its edge.
enum class Alignment : qint32 {
    Start = 0,
    End = 1,
    Center = 2,
    Spread = 3,
};

// The edge of the page that a page switcher sits on.
enum class Position : qint32 {
    None = 0,
    Top = 1,
    Right = 2,
    Bottom = 3,
    Left = 4,
};

// The item kinds that a theme styles. These are not control type codes: labels are 6 and clocks
// 7 here, and page switchers (which are not controls) are 5.
enum class ThemedItemType : qint32 {
    None = 0,
    Button = 1,
    Slider = 2,
    ColourPicker = 3,
    Keypad = 4,
    PageSwitcher = 5,
    Label = 6,
    Clock = 7,
};

// The interface font slots of a configuration.
enum class FontSlot : qint32 {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldItalic = 3,
};
inline constexpr int FontSlotCount = 4;

// The themed item type that styles a control type; None for a code that is no control type.
ThemedItemType themedItemTypeForControl(ControlType type);

// The texts under which the editors offer the values; empty for a value outside the enumeration.
QString buttonFunctionName(ButtonFunction function);
QString orientationName(Orientation orientation);
QString scalingName(Scaling scaling);
QString textStyleName(TextStyle style);
QString pageTransitionName(PageTransition transition);
QString alignmentName(Alignment alignment);
QString positionName(Position position);
// "normal", "bold", "italic", "bold italic".
QString fontSlotName(FontSlot slot);

// The name under which theme files write an item type ("Button", ..., "Clock"); empty for None
// and for numbers outside the enumeration.
QString themedItemTypeName(ThemedItemType type);
// The item type of a name as theme files write it; None for a name that is not one of them.
ThemedItemType themedItemTypeFromName(const QString& name);

// Normalises a raw orientation number for theme images: 1 stays 1, every other value becomes 2.
int toImageOrientation(int orientation);

} // namespace Interface

// A touch panel's hardware type: the letter of its station model ('t' 480 x 272, 'u' 800 x 480,
// 'v' 1024 x 768) or None. A QDataStream carries it as a signed 8-bit value.
enum class HardwareType : qint8 {
    None = 0,
    T = 't',
    U = 'u',
    V = 'v',
};

// The hardware type of a panel size; the longer side is taken as the width, so both orientations
// give the same answer. None for any other size.
HardwareType hardwareTypeForResolution(const QSize& size);
// The landscape screen size of a hardware type; an invalid size (-1 x -1) for None.
QSize resolutionOfHardwareType(HardwareType type);

QDataStream& operator<<(QDataStream& stream, HardwareType type);
QDataStream& operator>>(QDataStream& stream, HardwareType& type);

Q_DECLARE_METATYPE(HardwareType)
