#pragma once
// Descriptions of a touch-interface page and of a whole touch interface without their controls:
// what the new-page and new-interface wizards fill in, what "Duplicate Page", "Paste Page" and
// "Duplicate Interface" take from existing objects, what the clipboard carries, and what the
// interface editor's saved state remembers per interface.
//
// The touch-interface classes live in a library above this one; the descriptions read them
// through the facts that library hands over (InterfaceModelLookup, installed when it starts).

#include "model/ArchiveTypes.h"
#include "model/Gradient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <set>
#include <vector>

// One navigation button of a page.
struct NavigationButtonData {
    static constexpr quint32 ArchiveTypeId = 272;
    static constexpr qint32 GoToPage = 3;

    qint32 function = 0;           // stored as uint8
    quint32 target = 0xFFFFFFFFu;  // for GoToPage the page id; -1 none

    // uint8 function, uint32 target.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const NavigationButtonData&, const NavigationButtonData&) = default;
};

// What a page description copies from a touch-interface page.
struct InterfacePageFacts {
    quint32 objectId = 0xFFFFFFFFu;
    QString name;
    qint32 userNumber = 0;
    qint32 iconId = -1;
    quint32 configurationId = 0xFFFFFFFFu;
    QString backgroundColourName;
    Gradient gradient;
    quint32 backgroundImageId = 0xFFFFFFFFu;
    quint8 backgroundCode = 3;
    QString layoutName;
    // The page's navigation-buttons record: its two layout values and its button codes.
    std::vector<quint8> navigationButtonCodes;
    quint8 navigationValue1 = 0;
    quint8 navigationValue2 = 0;
    qint32 pageSwitcherId = -1;
    std::vector<quint32> memberIds;
};

// What an interface description copies from an interface configuration.
struct InterfaceConfigurationFacts {
    QString name;
    quint32 orientation = 1; // first header value
    // The second header value: the panel size as two 16-bit halves.
    quint16 panelWidth = 0;
    quint16 panelHeight = 0;
    std::vector<quint32> pageIds; // in page order
    std::set<quint32> idSet;
    quint32 startPageId = 0xFFFFFFFFu;
    qint32 firstFontId = -1; // the font of slot 0; -1 unset
};

struct PageSwitcherFacts {
    qint32 layoutValue1 = 0;
    qint32 layoutValue2 = 0;
};

struct InterfaceFontFacts {
    QString family;
    QString style;
};

// The touch-interface model as the descriptions read it (configurations: array 22, pages: 24,
// page switchers: 25, fonts: 39). Absent objects answer nothing.
class InterfaceModelLookup {
public:
    virtual ~InterfaceModelLookup();
    virtual std::optional<InterfacePageFacts> page(quint32 pageId) const = 0;
    virtual std::optional<InterfaceConfigurationFacts> configuration(quint32 configurationId) const = 0;
    virtual std::optional<PageSwitcherFacts> pageSwitcher(quint32 switcherId) const = 0;
    virtual std::optional<InterfaceFontFacts> font(quint32 fontId) const = 0;

    // The lookup the descriptions use; without one every object is absent.
    static void install(const InterfaceModelLookup* lookup);
    static const InterfaceModelLookup* installed();
};

class NewInterfacePageData {
public:
    static constexpr quint32 ArchiveTypeId = 271;

    NewInterfacePageData() = default;
    // The description of an existing page; its configuration and page switcher are looked up.
    explicit NewInterfacePageData(const InterfacePageFacts& page);

    QString name;
    qint32 iconId = -1;
    QByteArray iconImage;
    qint32 userNumber = -1;  // -1: the creating command chooses
    bool isStartPage = false;
    QString backgroundColour;
    Gradient backgroundGradient;
    quint32 backgroundImageId = 0xFFFFFFFFu;
    qint32 backgroundMode = 3;
    QByteArray backgroundImage;
    QString layoutName;
    qint32 navigationValue1 = 0;
    qint32 navigationValue2 = 0;
    qint32 navigationOption = 0;
    qint32 pageSwitcherId = -1;
    std::vector<quint32> memberIds;
    std::vector<NavigationButtonData> navigationButtons;

    // Buttons that go to the page lose their target (-1).
    void removePageReference(qint32 pageId);
    void removePageSwitcherReference(qint32 switcherId);

    // Up to version 439 the member ids are stored as a set.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const NewInterfacePageData& a, const NewInterfacePageData& b);
};

class NewInterfaceData {
public:
    static constexpr quint32 ArchiveTypeId = 296;

    // One default page.
    NewInterfaceData();
    // The description of an existing interface configuration, with one page description per
    // page; an absent configuration gives an empty description without pages.
    explicit NewInterfaceData(quint32 configurationId);

    QString name;
    qint32 orientation = 1;  // stored as uint8
    quint16 panelWidth = 0;  // stored from version 373
    quint16 panelHeight = 0;
    QString fontFamily;
    QString fontStyle;
    QString themeName;
    std::vector<NewInterfacePageData> pages;
    std::set<quint32> idSet;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const NewInterfaceData& a, const NewInterfaceData& b);
};
