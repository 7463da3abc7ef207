#pragma once
// The bar along one edge of a touch panel with one button per page, which switches to the page
// touched and can show the time and date. A switcher belongs to one interface and may be shown on
// several of its pages. Its size and how many buttons fit depend on the panel's hardware type.

#include "archive/ObjectBase.h"
#include "interface/InterfaceRenderer.h"
#include "interface/InterfaceTypes.h"
#include "model/Gradient.h"
#include "model/UserObjectId.h"

#include <QtCore/QString>

#include <vector>

class InStream;
class OutStream;

inline constexpr quint32 InterfacePageSwitcherArrayId = 25;
inline constexpr int InterfacePageSwitcherArrayCapacity = 10240;

class InterfacePageSwitcher : public Archive::ObjectBase, public ThemedInterfaceObject {
public:
    static constexpr quint32 ArchiveTypeId = 146;

    InterfacePageSwitcher();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfacePageSwitcher* clone() const override { return new InterfacePageSwitcher(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }

    const UserObjectId& userObjectId() const { return m_userObjectId; }
    qint32 getUserNumber() const { return m_userObjectId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userObjectId.setUserNumber(number); }
    const QString& getUserName() const { return m_userObjectId.getUserName(); }
    void setUserName(const QString& name) { m_userObjectId.setUserName(name); }

    Interface::Position getPosition() const { return m_position; }
    void setPosition(Interface::Position position) { m_position = position; }
    Interface::Alignment getAlignment() const { return m_alignment; }
    void setAlignment(Interface::Alignment alignment) { m_alignment = alignment; }

    const std::vector<quint32>& getPageIds() const { return m_pageIds; }
    void setPageIds(std::vector<quint32> ids) { m_pageIds = std::move(ids); }
    bool containsPage(quint32 pageId) const;
    int getPageIndex(quint32 pageId) const;
    // Inserts before the position; a position past the end (-1 included) appends.
    void insertPage(quint32 pageId, unsigned int position);
    // Removes the first occurrence; its former position, or -1 when absent.
    int removePage(quint32 pageId);

    quint32 getConfigurationId() const { return m_configurationId; }
    void setConfigurationId(quint32 id) { m_configurationId = id; }

    const Gradient& getGradient() const { return m_backgroundGradient; }
    void setGradient(const Gradient& gradient) { m_backgroundGradient = gradient; }
    double getOpacity() const { return m_backgroundOpacity; }
    void setOpacity(double opacity) { m_backgroundOpacity = opacity; }
    unsigned int getButtonFontSize() const { return m_buttonFontSize; }
    void setButtonFontSize(unsigned int size) { m_buttonFontSize = size; }
    const QString& getButtonFontFamily() const { return m_buttonFontFamily; }
    void setButtonFontFamily(const QString& family) { m_buttonFontFamily = family; }
    const QString& getButtonTextColour() const { return m_buttonTextColour; }
    void setButtonTextColour(const QString& colour) { m_buttonTextColour = colour; }
    const QString& getButtonHighlight() const { return m_buttonHighlight; }
    void setButtonHighlight(const QString& colour) { m_buttonHighlight = colour; }
    double getButtonHighlightOpacity() const { return m_buttonHighlightOpacity; }
    void setButtonHighlightOpacity(double opacity) { m_buttonHighlightOpacity = opacity; }
    bool isShowingPageNames() const { return m_showPageNames; }
    void setShowPageNames(bool show) { m_showPageNames = show; }
    bool isShowingTime() const { return m_showTime; }
    void setShowTime(bool show) { m_showTime = show; }
    bool isShowingDate() const { return m_showDate; }
    void setShowDate(bool show) { m_showDate = show; }
    const QString& getTimeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString& format) { m_timeFormat = format; }
    const QString& getDateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString& format) { m_dateFormat = format; }
    bool isDateTimeAtEnd() const { return m_dateTimeAtEnd; }
    void setDateTimeAtEnd(bool atEnd) { m_dateTimeAtEnd = atEnd; }
    unsigned int getDateTimeFontSize() const { return m_dateTimeFontSize; }
    void setDateTimeFontSize(unsigned int size) { m_dateTimeFontSize = size; }

    // The default background: black, a dark grey at 0.3, black.
    static Gradient defaultGradient();

private:
    UserObjectId m_userObjectId;
    Interface::Position m_position = Interface::Position::None;
    Interface::Alignment m_alignment = Interface::Alignment::Spread;
    std::vector<quint32> m_pageIds;
    quint32 m_configurationId = 0xFFFFFFFFu;
    Gradient m_backgroundGradient;
    double m_backgroundOpacity = 0.5;
    quint32 m_buttonFontSize = 11;
    QString m_buttonFontFamily = QStringLiteral("DejaVu Sans");
    QString m_buttonTextColour = QStringLiteral("#b2b2b2");
    QString m_buttonHighlight = QStringLiteral("#4682B4");
    double m_buttonHighlightOpacity = 0.5;
    bool m_showPageNames = true;
    bool m_showTime = false;
    bool m_showDate = false;
    QString m_timeFormat = QStringLiteral("hh:mm");
    QString m_dateFormat = QStringLiteral("d/M/yyyy");
    bool m_dateTimeAtEnd = true;
    quint32 m_dateTimeFontSize = 11;
};

// Bar sizes and button counts by the panel's hardware type ('u', 'v', any other).
int pageSwitcherThickness(HardwareType type);
int pageSwitcherWideThickness(HardwareType type);
int pageSwitcherLongSidePages(HardwareType type);
int pageSwitcherShortSidePages(HardwareType type);
// The most pages a switcher at the position can show on a panel of that size and orientation;
// 0 for no position and for orientation 0.
int maxPageSwitcherPages(Interface::Position position, Interface::Orientation orientation, const QSize& panelSize);
// The bar's thickness across its edge: a top or bottom bar is thin in landscape and wide in
// portrait, a left or right bar the reverse; 0 for no position.
int pageSwitcherBarSize(Interface::Position position, Interface::Orientation orientation, const QSize& panelSize);
