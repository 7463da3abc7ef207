#include "util/interface/InterfaceLayout.h"

#include <QtCore/QThread>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <limits>

using namespace InterfaceLayoutLimits;

QSize getInterfacePreviewSize(Interface::Orientation orientation)
{
    return orientation == Interface::Orientation::Portrait ? QSize(272, 480) : QSize(480, 272);
}

// ---- ControlLayoutItem ----

ControlLayoutItem::ControlLayoutItem(const InterfaceControlFactory* factory, int width, int height)
    : m_factory(factory)
{
    const bool fixedWidth = width >= 0;
    const bool fixedHeight = height >= 0;
    if (fixedWidth) {
        m_minimumSize.setWidth(width);
        m_maximumSize.setWidth(width);
    }
    if (fixedHeight) {
        m_minimumSize.setHeight(height);
        m_maximumSize.setHeight(height);
    }
    if (!fixedWidth && !fixedHeight)
        m_expanding = Qt::Horizontal | Qt::Vertical;
    else if (!fixedHeight)
        m_expanding = Qt::Vertical;
    else if (!fixedWidth)
        m_expanding = Qt::Horizontal;
}

void ControlLayoutItem::setGeometry(const QRect& area)
{
    const Qt::Alignment a = alignment();
    const int width = std::min(m_maximumSize.width(), area.width());
    const int height = std::min(m_maximumSize.height(), area.height());
    int left = area.left();
    if (a & Qt::AlignRight)
        left = area.right() - width;
    else if (a & Qt::AlignHCenter)
        left = area.left() + (area.width() - width) / 2;
    int top = area.top();
    if (a & Qt::AlignBottom)
        top = area.bottom() - height;
    else if (a & Qt::AlignVCenter)
        top = area.top() + (area.height() - height) / 2;
    m_geometry = QRect(left, top, width, height);
}

// ---- Value rules ----

namespace InterfaceLayoutFormat {

int parseSize(const QString& text)
{
    const QString lower = text.toLower();
    bool ok = false;
    if (lower.endsWith(QStringLiteral("px"))) {
        const int value = lower.left(lower.size() - 2).toInt(&ok, 10);
        return ok ? std::clamp(value, -MaxPixels, MaxPixels) : 0;
    }
    const int value = lower.toInt(&ok, 10);
    // The negation of the smallest 32-bit number does not fit: such a text is as invalid as one
    // that is no number at all.
    if (!ok || value == std::numeric_limits<int>::min())
        return 0;
    return std::clamp(-value, -MaxPixels, MaxPixels);
}

Interface::Orientation parseOrientation(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QStringLiteral("landscape"))
        return Interface::Orientation::Landscape;
    if (lower == QStringLiteral("portrait"))
        return Interface::Orientation::Portrait;
    return Interface::Orientation::Any;
}

Qt::Alignment parseAlignment(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QStringLiteral("left"))
        return Qt::AlignLeft;
    if (lower == QStringLiteral("right"))
        return Qt::AlignRight;
    if (lower == QStringLiteral("center"))
        return Qt::AlignHCenter;
    if (lower == QStringLiteral("top"))
        return Qt::AlignTop;
    if (lower == QStringLiteral("bottom"))
        return Qt::AlignBottom;
    if (lower == QStringLiteral("vcenter"))
        return Qt::AlignVCenter;
    return {};
}

std::optional<LayoutHardwareTypes> parseTargets(const QString& text)
{
    LayoutHardwareTypes types;
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (word == QStringLiteral("WNQ"))
            types.insert(HardwareType::T);
        else if (word == QStringLiteral("WNQ5"))
            types.insert(HardwareType::U);
        else if (word == QStringLiteral("WNQ8"))
            types.insert(HardwareType::V);
        else
            return std::nullopt;
    }
    return types;
}

} // namespace InterfaceLayoutFormat

// ---- Parsing ----

namespace {

using namespace InterfaceLayoutFormat;

int boundedInt(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::clamp(value, low, high) : 0;
}

// Comments and processing instructions carry no meaning for the layout, wherever they stand.
bool isIgnorable(const QDomNode& node)
{
    return node.isComment() || node.isProcessingInstruction();
}

int controlTypeOfElement(const QString& lowerName)
{
    static const char* const names[] = {"button", "slider", "colourpicker", "keypad", "label", "clock"};
    for (int i = 0; i < 6; ++i)
        if (lowerName == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

// Parses the items of one tree, counting them against the per-tree limit.
class TreeParser {
public:
    std::unique_ptr<QLayoutItem> parseItem(const QDomNode& node);

private:
    void addToBox(QBoxLayout& box, std::unique_ptr<QLayoutItem> item);
    std::unique_ptr<QLayoutItem> parseBox(const QDomElement& element, bool vertical);
    std::unique_ptr<QLayoutItem> parseGrid(const QDomElement& element);
    std::unique_ptr<QLayoutItem> parseControl(const QDomElement& element, int controlType);
    static void setMarginAndSpacing(QLayout& layout, const QDomElement& element);

    int m_items = 0;
};

void TreeParser::setMarginAndSpacing(QLayout& layout, const QDomElement& element)
{
    const int margin = boundedInt(element.attribute(QStringLiteral("margin")), 0, MaxPixels);
    layout.setContentsMargins(margin, margin, margin, margin);
    layout.setSpacing(boundedInt(element.attribute(QStringLiteral("spacing")), 0, MaxPixels));
}

std::unique_ptr<QLayoutItem> TreeParser::parseItem(const QDomNode& node)
{
    if (!node.isElement())
        return nullptr;
    if (m_items >= MaxItemsPerTree)
        return nullptr;
    const QDomElement element = node.toElement();
    const QString name = element.tagName().toLower();
    if (name == QStringLiteral("vbox"))
        return parseBox(element, true);
    if (name == QStringLiteral("hbox"))
        return parseBox(element, false);
    if (name == QStringLiteral("grid"))
        return parseGrid(element);
    if (const int type = controlTypeOfElement(name))
        return parseControl(element, type);
    return nullptr;
}

void TreeParser::addToBox(QBoxLayout& box, std::unique_ptr<QLayoutItem> item)
{
    if (QLayout* layout = item->layout()) {
        item.release();
        box.addLayout(layout);
    } else {
        box.addItem(item.release());
    }
}

std::unique_ptr<QLayoutItem> TreeParser::parseBox(const QDomElement& element, bool vertical)
{
    ++m_items;
    std::unique_ptr<QBoxLayout> box;
    if (vertical)
        box = std::make_unique<QVBoxLayout>();
    else
        box = std::make_unique<QHBoxLayout>();
    setMarginAndSpacing(*box, element);
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement e = child.toElement();
        if (e.tagName().toLower() == QStringLiteral("spacer")) {
            if (!e.hasAttribute(QStringLiteral("size"))) {
                box->addStretch(1);
                continue;
            }
            const int size = parseSize(e.attribute(QStringLiteral("size")));
            if (size < 0)
                box->addStretch(-size);
            else
                box->addSpacing(size);
            continue;
        }
        if (auto item = parseItem(child))
            addToBox(*box, std::move(item));
    }
    return box;
}

std::unique_ptr<QLayoutItem> TreeParser::parseGrid(const QDomElement& element)
{
    bool ok = false;
    int rows = element.attribute(QStringLiteral("rows")).toInt(&ok, 10);
    if (!ok)
        rows = 0;
    int columns = element.attribute(QStringLiteral("columns")).toInt(&ok, 10);
    if (!ok)
        columns = 0;
    if (rows <= 0 || columns <= 0)
        return nullptr;
    // A grid larger than any panel could show is capped, so that its cell marks stay small.
    rows = std::min(rows, MaxGridRowsOrColumns);
    columns = std::min(columns, MaxGridRowsOrColumns);

    ++m_items;
    auto grid = std::make_unique<QGridLayout>();
    setMarginAndSpacing(*grid, element);

    const int cellCount = rows * columns;
    std::vector<bool> covered(std::size_t(cellCount), false);
    const auto nextUncovered = [&](int from) {
        for (int cell = from + 1; cell < cellCount; ++cell)
            if (!covered[std::size_t(cell)])
                return cell;
        return -1;
    };

    int current = 0;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement e = child.toElement();
        int row = current / columns;
        int column = current % columns;

        int rowSpan = 1;
        const int wantedRows = boundedInt(e.attribute(QStringLiteral("rowspan")), 0, MaxGridRowsOrColumns);
        if (wantedRows >= 2) {
            rowSpan = std::min(wantedRows, rows);
            if (row + rowSpan > rows)
                continue;
        }
        int columnSpan = 1;
        const int wantedColumns = boundedInt(e.attribute(QStringLiteral("colspan")), 0, MaxGridRowsOrColumns);
        if (wantedColumns >= 2) {
            columnSpan = std::min(wantedColumns, columns);
            if (column + columnSpan > columns) {
                current = nextUncovered(current);
                if (current < 0)
                    break;
                row = current / columns;
                column = current % columns;
            }
        }

        auto item = parseItem(child);
        if (!item)
            continue;
        if (QLayout* layout = item->layout()) {
            item.release();
            grid->addLayout(layout, row, column, rowSpan, columnSpan);
        } else {
            // The grid would otherwise overwrite the control's own "align" with none.
            const Qt::Alignment alignment = item->alignment();
            grid->addItem(item.release(), row, column, rowSpan, columnSpan, alignment);
        }
        for (int r = 0; r < rowSpan; ++r) {
            for (int c = 0; c < columnSpan; ++c) {
                // A span past the last column runs on into the next row; marks past the last
                // cell are dropped.
                const int cell = (row + r) * columns + column + c;
                if (cell < cellCount)
                    covered[std::size_t(cell)] = true;
            }
        }
        current = nextUncovered(current);
        if (current < 0)
            break;
    }
    return grid;
}

std::unique_ptr<QLayoutItem> TreeParser::parseControl(const QDomElement& element, int controlType)
{
    ++m_items;
    const int width = element.hasAttribute(QStringLiteral("width")) ? parseSize(element.attribute(QStringLiteral("width"))) : -1;
    const int height = element.hasAttribute(QStringLiteral("height")) ? parseSize(element.attribute(QStringLiteral("height"))) : -1;
    auto item = std::make_unique<ControlLayoutItem>(getInterfaceControlFactory(controlType), width, height);
    item->setAlignment(parseAlignment(element.attribute(QStringLiteral("align"))));
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement e = child.toElement();
        if (e.tagName().toLower() != QStringLiteral("property"))
            continue;
        if (e.hasAttribute(QStringLiteral("name")) && e.hasAttribute(QStringLiteral("value")))
            item->setProperty(e.attribute(QStringLiteral("name")), e.attribute(QStringLiteral("value")));
    }
    return item;
}

// Well-formed and no deeper than the nesting limit: the item parser and the document tree both
// recurse over the nesting, so a deep document must not reach them.
bool withinNestingLimit(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > MaxNesting)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

void collectControls(QLayoutItem* item, std::vector<ControlLayoutItem*>& controls)
{
    if (auto* control = dynamic_cast<ControlLayoutItem*>(item)) {
        controls.push_back(control);
        return;
    }
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            collectControls(layout->itemAt(i), controls);
}

std::vector<ControlLayoutItem*> layOut(QLayoutItem* root, const QRect& area)
{
    if (QLayout* layout = root->layout())
        layout->invalidate();
    root->setGeometry(area);
    std::vector<ControlLayoutItem*> controls;
    collectControls(root, controls);
    return controls;
}

void drawControl(QPainter& painter, const ControlLayoutItem& control, const QPalette& palette)
{
    const QRect r = control.geometry();
    if (r.isEmpty())
        return;
    const QColor fill = palette.color(QPalette::Button);
    const QColor accent = palette.color(QPalette::Highlight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const int side = std::min(r.width(), r.height());
    const QRect square(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    switch (control.controlType()) {
    case Interface::ControlType::Button:
        painter.drawRoundedRect(r, side / 6.0, side / 6.0);
        break;
    case Interface::ControlType::Slider: {
        painter.drawRoundedRect(r, side / 4.0, side / 4.0);
        painter.setBrush(accent);
        const bool vertical = r.height() > r.width();
        const QRect handle = vertical ? QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() / 2)
                                      : QRect(r.left(), r.top(), r.width() / 2, r.height());
        painter.drawRoundedRect(handle, side / 4.0, side / 4.0);
        break;
    }
    case Interface::ControlType::ColourPicker:
        painter.setBrush(accent);
        painter.drawEllipse(square);
        break;
    case Interface::ControlType::Keypad: {
        const int w = r.width() / 3;
        const int h = r.height() / 4;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                painter.drawRect(QRect(r.left() + column * w + 1, r.top() + row * h + 1, std::max(w - 2, 1), std::max(h - 2, 1)));
        break;
    }
    case Interface::ControlType::Label:
        painter.setBrush(palette.color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, r.height() / 3, 0, -r.height() / 3));
        break;
    case Interface::ControlType::Clock:
        painter.drawEllipse(square);
        break;
    }
}

} // namespace

bool InterfaceLayout::parse(const QByteArray& bytes)
{
    m_name.clear();
    m_orientation = Interface::Orientation::Any;
    m_items.clear();
    m_icons.clear();

    if (!withinNestingLimit(bytes))
        return false;
    QDomDocument document;
    if (!document.setContent(bytes, false))
        return false;
    const QDomElement root = document.documentElement();
    if (root.isNull() || !root.hasAttribute(QStringLiteral("name")))
        return false;

    QString name = root.attribute(QStringLiteral("name"));
    const Interface::Orientation orientation = parseOrientation(root.attribute(QStringLiteral("orientation")));
    std::map<HardwareType, Item> items;

    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (isIgnorable(child))
            continue;
        if (child.isElement() && child.toElement().tagName() == QStringLiteral("hardware")) {
            QDomNode first = child.firstChild();
            while (!first.isNull() && isIgnorable(first))
                first = first.nextSibling();
            std::unique_ptr<QLayoutItem> parsed = TreeParser().parseItem(first);
            if (!parsed)
                return false;
            const Item shared(parsed.release());
            const std::optional<LayoutHardwareTypes> targets =
                parseTargets(child.toElement().attribute(QStringLiteral("target")));
            if (!targets)
                return false;
            for (HardwareType type : *targets)
                items[type] = shared;
            continue;
        }
        std::unique_ptr<QLayoutItem> parsed = TreeParser().parseItem(child);
        if (!parsed)
            return false;
        const Item shared(parsed.release());
        items[HardwareType::T] = shared;
        items[HardwareType::U] = shared;
    }

    m_name = std::move(name);
    m_orientation = orientation;
    m_items = std::move(items);
    return true;
}

InterfaceLayout::Item InterfaceLayout::item(HardwareType type) const
{
    const auto it = m_items.find(type);
    return it == m_items.end() ? nullptr : it->second;
}

void InterfaceLayout::moveToThread(QThread* thread)
{
    for (const auto& [type, item] : m_items)
        if (QLayout* layout = item->layout(); layout && layout->thread() != thread)
            layout->moveToThread(thread);
}

void InterfaceLayout::addIconPixmap(HardwareType type, const QPixmap& pixmap, QIcon::Mode mode)
{
    m_icons[type].addPixmap(pixmap, mode, QIcon::Off);
}

LayoutHardwareTypes InterfaceLayout::hardwareTypes() const
{
    LayoutHardwareTypes types;
    for (const auto& entry : m_items)
        types.insert(entry.first);
    for (auto it = m_icons.cbegin(); it != m_icons.cend(); ++it)
        types.insert(it.key());
    return types;
}

bool InterfaceLayout::hasIcons() const
{
    if (m_icons.isEmpty())
        return false;
    return std::none_of(m_icons.cbegin(), m_icons.cend(), [](const QIcon& icon) { return icon.isNull(); });
}

void InterfaceLayout::clearIcons()
{
    for (QIcon& icon : m_icons)
        icon = QIcon();
}

QPixmap InterfaceLayout::getPreviewPixmap(Interface::Orientation orientation, const QSize& size, HardwareType type) const
{
    const Item root = item(type);
    QSize screen = resolutionOfHardwareType(type);
    if (!root || !screen.isValid() || size.isEmpty())
        return {};
    if (orientation == Interface::Orientation::Portrait)
        screen.transpose();

    const QPalette palette = QGuiApplication::palette();
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.color(QPalette::AlternateBase));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const ControlLayoutItem* control : layOut(root.get(), QRect(QPoint(0, 0), screen)))
            drawControl(painter, *control, palette);
    }
    return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

std::vector<std::unique_ptr<InterfaceControl>> InterfaceLayout::instantiate(const QRect& area, HardwareType type) const
{
    std::vector<std::unique_ptr<InterfaceControl>> controls;
    const Item root = item(type);
    if (!root)
        return controls;
    for (const ControlLayoutItem* item : layOut(root.get(), area)) {
        std::unique_ptr<InterfaceControl> control(item->factory()->create(item->properties()));
        control->setGeometry(item->geometry());
        controls.push_back(std::move(control));
    }
    return controls;
}
