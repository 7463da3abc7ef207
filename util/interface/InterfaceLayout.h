#pragma once
// Interface layouts: page templates that arrange controls in nested vertical, horizontal and grid
// layouts, with one item tree per touch-panel hardware type. A layout is read from the XML of one
// layout file; the new-page wizard shows its previews and the page operations lay it out in a
// page's rectangle and make one control per control item.
//
// The item trees are Qt layout trees (QVBoxLayout, QHBoxLayout, QGridLayout) whose leaves are
// ControlLayoutItems. Layouts are QObjects: parse() may run on any thread, and moveToThread()
// hands the trees to the thread that will use them. Laying out, previews and instantiate() run
// on the thread that owns the trees.

#include "interface/InterfaceControl.h"
#include "interface/InterfaceTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QLayoutItem>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QThread;

using LayoutIcons = QMap<HardwareType, QIcon>;
using LayoutHardwareTypes = std::set<HardwareType>;
Q_DECLARE_METATYPE(LayoutIcons)
Q_DECLARE_METATYPE(LayoutHardwareTypes)

// The size at which interfaces are previewed: 272 x 480 for portrait, 480 x 272 for any other
// orientation.
QSize getInterfacePreviewSize(Interface::Orientation orientation);

// One control to be made when a layout is instantiated. Its size hint is its maximum size; a
// fixed width or height makes the minimum and the maximum equal in that direction.
class ControlLayoutItem : public QLayoutItem {
public:
    // width or height below 0: not fixed in that direction.
    ControlLayoutItem(const InterfaceControlFactory* factory, int width, int height);

    QSize sizeHint() const override { return m_maximumSize; }
    QSize minimumSize() const override { return m_minimumSize; }
    QSize maximumSize() const override { return m_maximumSize; }
    Qt::Orientations expandingDirections() const override { return m_expanding; }
    // Takes the part of the area that the maximum size allows, placed by the alignment (left and
    // top when none is given).
    void setGeometry(const QRect& area) override;
    QRect geometry() const override { return m_geometry; }
    bool isEmpty() const override { return false; }

    const InterfaceControlFactory* factory() const { return m_factory; }
    Interface::ControlType controlType() const { return m_factory->controlType(); }
    const InterfaceControlFactory::Attributes& properties() const { return m_properties; }
    // A later value of the same name replaces the earlier one.
    void setProperty(const QString& name, const QString& value) { m_properties[name] = value; }

private:
    const InterfaceControlFactory* m_factory;
    QSize m_minimumSize{0, 0};
    QSize m_maximumSize{65535, 65535};
    Qt::Orientations m_expanding;
    QRect m_geometry;
    InterfaceControlFactory::Attributes m_properties;
};

// Limits that keep a hostile or broken layout file from costing unbounded memory, stack or
// arithmetic range. A file beyond them is still read as far as the limits allow.
namespace InterfaceLayoutLimits {
inline constexpr qint64 MaxFileBytes = 1024 * 1024;    // larger files are not read at all
inline constexpr int MaxNesting = 64;                  // deeper documents are rejected
inline constexpr int MaxGridRowsOrColumns = 100;       // larger "rows"/"columns" are capped
inline constexpr int MaxItemsPerTree = 1000;           // further items of a tree are skipped
inline constexpr int MaxPixels = 65535;                // sizes, margins, spacings, stretches
} // namespace InterfaceLayoutLimits

class InterfaceLayout {
public:
    using Item = std::shared_ptr<QLayoutItem>;

    InterfaceLayout() = default;
    InterfaceLayout(const InterfaceLayout&) = delete;
    InterfaceLayout& operator=(const InterfaceLayout&) = delete;

    // Parses the bytes of a layout file into this (empty) layout; true when the layout is usable.
    // A rejected file leaves the layout empty.
    bool parse(const QByteArray& bytes);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    Interface::Orientation orientation() const { return m_orientation; }
    void setOrientation(Interface::Orientation orientation) { m_orientation = orientation; }

    // The root item of a hardware type's tree; null when the layout has none. One tree may serve
    // several hardware types.
    Item item(HardwareType type) const;
    const std::map<HardwareType, Item>& items() const { return m_items; }

    // Hands every item tree to a thread; must be called on the thread that owns them.
    void moveToThread(QThread* thread);

    // Icons: one per hardware type, made when the first pixmap is added.
    void addIconPixmap(HardwareType type, const QPixmap& pixmap, QIcon::Mode mode);
    LayoutIcons icons() const { return m_icons; }
    // The types with an item tree or an icon, ascending.
    LayoutHardwareTypes hardwareTypes() const;
    // At least one icon and none of them null.
    bool hasIcons() const;
    // Every icon becomes a null icon, to be rendered again.
    void clearIcons();

    // The tree of the hardware type laid out at that hardware's screen size (transposed for
    // portrait) on the palette's alternate-base colour, controls drawn as filled shapes, scaled to
    // the size keeping the aspect ratio. A null pixmap when the layout has no tree for the type.
    QPixmap getPreviewPixmap(Interface::Orientation orientation, const QSize& size, HardwareType type) const;

    // Lays the tree of the hardware type out in the rectangle and makes one control per control
    // item, in tree order, with the item's geometry. Empty when there is no tree for the type.
    std::vector<std::unique_ptr<InterfaceControl>> instantiate(const QRect& area, HardwareType type) const;

private:
    QString m_name;
    Interface::Orientation m_orientation = Interface::Orientation::Any;
    std::map<HardwareType, Item> m_items;
    LayoutIcons m_icons;
};

// The value rules of layout files, open for their tests.
namespace InterfaceLayoutFormat {
// "20px" gives 20, "20" gives -20; text that is no 32-bit integer gives 0, and so does a plain
// number whose negation does not fit ("-2147483648"). Results are kept within +-MaxPixels.
int parseSize(const QString& text);
// "any", "landscape", "portrait" in any case; anything else is Any.
Interface::Orientation parseOrientation(const QString& text);
// "left", "right", "center", "top", "bottom", "vcenter" in any case; anything else is none.
Qt::Alignment parseAlignment(const QString& text);
// The hardware types a target names ("WNQ" 116, "WNQ5" 117, "WNQ8" 118, exact case, separated by
// white space); nothing when a word names no hardware type, which makes the file invalid.
std::optional<LayoutHardwareTypes> parseTargets(const QString& text);
} // namespace InterfaceLayoutFormat
