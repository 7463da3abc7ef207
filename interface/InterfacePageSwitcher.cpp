#include "interface/InterfacePageSwitcher.h"

#include "interface/InterfaceTheme.h"
#include "model/StreamSupport.h"

#include <algorithm>

MODEL_REGISTER_CLASS(InterfacePageSwitcher)

using Interface::Orientation;
using Interface::Position;
using Interface::ThemedItemType;

namespace {

constexpr quint16 FlatUserIdSince = 14;
constexpr quint16 LastDroppedNumber = 3;
constexpr quint16 FontFamilySince = 76;

// Whether the switcher follows the new theme's default of a property, given its current value:
// the new theme must have a default and, with a previous theme, the previous default must be
// there and equal the current value.
template <class Equal>
bool followsTheme(const InterfaceTheme& newTheme, const InterfaceTheme* previousTheme, const QString& name,
                  QVariant& result, Equal equalsCurrent)
{
    result = newTheme.getDefaultItemProperty(ThemedItemType::PageSwitcher, name);
    if (!result.isValid())
        return false;
    if (previousTheme) {
        const QVariant& previous = previousTheme->getDefaultItemProperty(ThemedItemType::PageSwitcher, name);
        if (!previous.isValid() || !equalsCurrent(previous))
            return false;
    }
    return true;
}

} // namespace

InterfacePageSwitcher::InterfacePageSwitcher()
    : m_backgroundGradient(defaultGradient())
{
}

Gradient InterfacePageSwitcher::defaultGradient()
{
    Gradient gradient;
    gradient.setStops({GradientStop{0.0, RGBData(0, 0, 0)}, GradientStop{0.3, RGBData(63, 63, 63)},
                       GradientStop{1.0, RGBData(0, 0, 0)}});
    return gradient;
}

bool InterfacePageSwitcher::containsPage(quint32 pageId) const
{
    return std::find(m_pageIds.begin(), m_pageIds.end(), pageId) != m_pageIds.end();
}

int InterfacePageSwitcher::getPageIndex(quint32 pageId) const
{
    const auto it = std::find(m_pageIds.begin(), m_pageIds.end(), pageId);
    return it == m_pageIds.end() ? -1 : int(it - m_pageIds.begin());
}

void InterfacePageSwitcher::insertPage(quint32 pageId, unsigned int position)
{
    if (position >= m_pageIds.size())
        m_pageIds.push_back(pageId);
    else
        m_pageIds.insert(m_pageIds.begin() + position, pageId);
}

int InterfacePageSwitcher::removePage(quint32 pageId)
{
    const auto it = std::find(m_pageIds.begin(), m_pageIds.end(), pageId);
    if (it == m_pageIds.end())
        return -1;
    const int index = int(it - m_pageIds.begin());
    m_pageIds.erase(it);
    return index;
}

void InterfacePageSwitcher::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= UserObjectId::FramedSince) {
        Model::readRecord(in, m_userObjectId);
    } else if (v >= FlatUserIdSince) {
        QString name;
        quint32 number = 0;
        in >> name >> number;
        m_userObjectId = UserObjectId(qint32(number), name);
    } else {
        m_userObjectId = UserObjectId();
    }
    quint8 position = 0;
    quint8 alignment = 0;
    in >> position >> alignment;
    m_position = Position(position);
    m_alignment = Interface::Alignment(alignment);
    Model::readVector(in, m_pageIds);
    if (v <= LastDroppedNumber) {
        quint32 dropped = 0;
        in >> dropped;
    }
    in >> m_configurationId;
    m_backgroundGradient.read(in);
    in >> m_backgroundOpacity >> m_buttonFontSize;
    if (v >= FontFamilySince)
        in >> m_buttonFontFamily;
    in >> m_buttonTextColour >> m_buttonHighlight >> m_buttonHighlightOpacity >> m_showPageNames >> m_showTime
        >> m_showDate >> m_timeFormat >> m_dateFormat >> m_dateTimeAtEnd >> m_dateTimeFontSize;
}

void InterfacePageSwitcher::write(OutStream& out) const
{
    m_userObjectId.writeInOwner(out);
    out << quint8(m_position) << quint8(m_alignment);
    Model::writeVector(out, m_pageIds);
    out << m_configurationId;
    m_backgroundGradient.write(out);
    out << m_backgroundOpacity << m_buttonFontSize << m_buttonFontFamily << m_buttonTextColour << m_buttonHighlight
        << m_buttonHighlightOpacity << m_showPageNames << m_showTime << m_showDate << m_timeFormat << m_dateFormat
        << m_dateTimeAtEnd << m_dateTimeFontSize;
}

void InterfacePageSwitcher::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    if (!n)
        return;
    QVariant result;
    if (followsTheme(*n, p, QStringLiteral("backgroundGradient"), result,
                     [&](const QVariant& prev) { return prev.value<Gradient>() == m_backgroundGradient; }))
        m_backgroundGradient = result.value<Gradient>();
    if (followsTheme(*n, p, QStringLiteral("buttonTextColour"), result,
                     [&](const QVariant& prev) { return prev.toString() == m_buttonTextColour; }))
        m_buttonTextColour = result.toString();
    if (followsTheme(*n, p, QStringLiteral("buttonHighlight"), result,
                     [&](const QVariant& prev) { return prev.toString() == m_buttonHighlight; }))
        m_buttonHighlight = result.toString();

    const auto follow = [&](const char* name, const QVariant& current, auto store) {
        QVariant value;
        if (getChangedThemeDefault(*n, p, ThemedItemType::PageSwitcher, QString::fromLatin1(name), current, value))
            store(value);
    };
    follow("backgroundOpacity", QVariant(m_backgroundOpacity), [&](const QVariant& v) { m_backgroundOpacity = v.toDouble(); });
    follow("buttonFontSize", QVariant(int(m_buttonFontSize)), [&](const QVariant& v) { m_buttonFontSize = quint32(v.toInt()); });
    follow("buttonHighlightOpacity", QVariant(m_buttonHighlightOpacity),
           [&](const QVariant& v) { m_buttonHighlightOpacity = v.toDouble(); });
    follow("showPageNames", QVariant(m_showPageNames), [&](const QVariant& v) { m_showPageNames = v.toBool(); });
    follow("showTime", QVariant(m_showTime), [&](const QVariant& v) { m_showTime = v.toBool(); });
    follow("showDate", QVariant(m_showDate), [&](const QVariant& v) { m_showDate = v.toBool(); });
    follow("timeFormat", QVariant(m_timeFormat), [&](const QVariant& v) { m_timeFormat = v.toString(); });
    follow("dateFormat", QVariant(m_dateFormat), [&](const QVariant& v) { m_dateFormat = v.toString(); });
    follow("dateTimeAtEnd", QVariant(m_dateTimeAtEnd), [&](const QVariant& v) { m_dateTimeAtEnd = v.toBool(); });
    follow("dateTimeFontSize", QVariant(int(m_dateTimeFontSize)),
           [&](const QVariant& v) { m_dateTimeFontSize = quint32(v.toInt()); });
}

int pageSwitcherThickness(HardwareType type)
{
    return type == HardwareType::U ? 78 : type == HardwareType::V ? 67 : 42;
}

int pageSwitcherWideThickness(HardwareType type)
{
    return type == HardwareType::U ? 90 : type == HardwareType::V ? 77 : 48;
}

int pageSwitcherLongSidePages(HardwareType type)
{
    return type == HardwareType::U ? 8 : type == HardwareType::V ? 13 : 10;
}

int pageSwitcherShortSidePages(HardwareType type)
{
    return type == HardwareType::U ? 6 : type == HardwareType::V ? 11 : 6;
}

int maxPageSwitcherPages(Position position, Orientation orientation, const QSize& panelSize)
{
    if (int(orientation) == 0)
        return 0;
    const HardwareType type = hardwareTypeForResolution(panelSize);
    const bool landscape = orientation == Orientation::Landscape;
    switch (position) {
    case Position::Top:
    case Position::Bottom:
        return landscape ? pageSwitcherLongSidePages(type) : pageSwitcherShortSidePages(type);
    case Position::Left:
    case Position::Right:
        return landscape ? pageSwitcherShortSidePages(type) : pageSwitcherLongSidePages(type);
    default:
        return 0;
    }
}

int pageSwitcherBarSize(Position position, Orientation orientation, const QSize& panelSize)
{
    const HardwareType type = hardwareTypeForResolution(panelSize);
    const bool landscape = orientation == Orientation::Landscape;
    switch (position) {
    case Position::Top:
    case Position::Bottom:
        return landscape ? pageSwitcherThickness(type) : pageSwitcherWideThickness(type);
    case Position::Left:
    case Position::Right:
        return landscape ? pageSwitcherWideThickness(type) : pageSwitcherThickness(type);
    default:
        return 0;
    }
}
