#pragma once
// One touch-screen interface of a project: the pages that one touch panel or touch-screen remote
// device shows, in order, with the panel's resolution and orientation, up to four fonts, the
// theme, the page switchers, the page shown first and the settings of the panel's lock screen.
//
// The unlock code is the panel's secret: it is kept and stored exactly as the panel needs it,
// but diagnostics only ever see it masked (maskedUnlockCode).

#include "archive/ObjectBase.h"
#include "interface/InterfaceRenderer.h"
#include "interface/InterfaceTypes.h"

#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <map>
#include <set>
#include <vector>

class InStream;
class OutStream;
class InterfaceSkin;

inline constexpr quint32 InterfaceConfigurationArrayId = 22;
inline constexpr int InterfaceConfigurationArrayCapacity = 40;

class InterfaceConfiguration : public Archive::ObjectBase, public RenderableInterfaceObject {
public:
    static constexpr quint32 ArchiveTypeId = 136;
    // The archive type of the header record nested in the stored form.
    static constexpr quint32 HeaderTypeId = 135;

    using Fonts = std::map<quint8, quint32>;
    // Copies of the skins, so that the answer stays valid after the theme changes.
    using StartupSkins = QSharedPointer<std::multimap<Interface::ThemedItemType, QSharedPointer<const InterfaceSkin>>>;

    // Takes the next theme revision of the process.
    InterfaceConfiguration();
    // Copies every field, the theme revision included.
    InterfaceConfiguration(const InterfaceConfiguration&) = default;
    InterfaceConfiguration& operator=(const InterfaceConfiguration&) = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceConfiguration* clone() const override { return new InterfaceConfiguration(*this); }
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this, false); }

    const QString& getUserName() const { return m_userName; }
    // Line feeds become spaces.
    void setUserName(const QString& name);
    quint32 getUserNumber() const { return m_userNumber; }
    void setUserNumber(quint32 number) { m_userNumber = number; }

    Interface::Orientation getOrientation() const { return m_orientation; }
    // Also recomputes the screen size.
    void setOrientation(Interface::Orientation orientation);
    // The long side first.
    QSize getResolution() const { return QSize(m_resolution[0], m_resolution[1]); }
    // Stores the larger side first, then recomputes the screen size.
    void setResolution(unsigned int a, unsigned int b);
    // The panel size in the current orientation; -1 x -1 until the orientation, the resolution or
    // a read sets it.
    QSize getScreenSize() const { return m_screenSize; }
    // The touch hardware type of the panel size.
    HardwareType getHardwareType() const { return hardwareTypeForResolution(m_screenSize); }

    const Fonts& getFonts() const { return m_fonts; }
    // The font bound to a slot, -1 when none.
    quint32 getFontId(Interface::FontSlot slot) const;
    // -1 removes the slot's binding; any other id binds only a slot that has none yet.
    void setFontId(Interface::FontSlot slot, quint32 fontId);

    quint32 getThemeId() const { return m_themeId; }
    void setThemeId(quint32 themeId) { m_themeId = themeId; }
    int getThemeRevision() const { return m_themeRevision; }
    // A fresh revision, so that every image of the interface loads afresh.
    void renewThemeRevision();

    const std::vector<quint32>& getPageIds() const { return m_pageIds; }
    // Inserts before the position (-1, or a position past the end, appends); the position the
    // id now has.
    int insertPage(quint32 pageId, int position);
    // Removes the first occurrence; its former position, or -1 when absent.
    int removePage(quint32 pageId);
    int getPageIndex(quint32 pageId) const;
    // Both positions must be valid.
    void swapPages(int a, int b);

    const std::set<quint32>& getPageSwitcherIds() const { return m_pageSwitcherIds; }
    void addPageSwitcher(quint32 id) { m_pageSwitcherIds.insert(id); }
    void removePageSwitcher(quint32 id) { m_pageSwitcherIds.erase(id); }

    quint32 getDefaultPageId() const { return m_defaultPageId; }
    void setDefaultPageId(unsigned id) { m_defaultPageId = id; }

    // The code exactly as the panel needs it. Never log or show it: use maskedUnlockCode.
    const QString& getUnlockCode() const { return m_unlockCode; }
    void setUnlockCode(const QString& code) { m_unlockCode = code; }
    // One bullet per character, for diagnostics and displays.
    QString maskedUnlockCode() const;
    Interface::ButtonFunction getUnlockFunction() const { return m_unlockFunction; }
    void setUnlockFunction(Interface::ButtonFunction function) { m_unlockFunction = function; }
    int getLockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(int ms) { m_lockTimeout = ms; }
    bool isOrientationFlipped() const { return m_orientationFlipped; }
    void setOrientationFlipped(bool flipped) { m_orientationFlipped = flipped; }

    // The skins the interface's controls start in, found through the current database: for each
    // page in order and each of its controls with a start skin that the theme has, the pair
    // (item type, skin); a pair can occur more than once. Empty without a theme.
    StartupSkins getStartupSkins() const;

private:
    void updateScreenSize();

    QString m_userName;
    Interface::Orientation m_orientation = Interface::Orientation::Landscape;
    quint16 m_resolution[2] = {480, 272};
    QSize m_screenSize{-1, -1};
    Fonts m_fonts;
    quint32 m_userNumber = 0;
    quint32 m_themeId = 0xFFFFFFFFu;
    std::vector<quint32> m_pageIds;
    std::set<quint32> m_pageSwitcherIds;
    quint32 m_defaultPageId = 0xFFFFFFFFu;
    QString m_unlockCode;
    Interface::ButtonFunction m_unlockFunction = Interface::ButtonFunction::GoToPage;
    qint32 m_lockTimeout = 0;
    bool m_orientationFlipped = false;
    int m_themeRevision;
};
