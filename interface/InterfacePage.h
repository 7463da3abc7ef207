#pragma once
// The pages of a touch interface and the interface fonts a project carries. A page shows a
// background (a colour, a gradient or a theme image), has an icon for page switchers, holds its
// controls back to front and may show one page switcher; it also remembers the layout and the
// navigation buttons it was made with. An interface font is a font file bound to a font slot of
// an interface.

#include "archive/ObjectBase.h"
#include "interface/InterfaceRenderer.h"
#include "interface/InterfaceTypes.h"
#include "model/Gradient.h"
#include "model/UserObjectId.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <vector>

class InStream;
class OutStream;

inline constexpr quint32 InterfacePageArrayId = 24;
inline constexpr int InterfacePageArrayCapacity = 10240;
inline constexpr quint32 InterfaceFontArrayId = 39;
inline constexpr int InterfaceFontArrayCapacity = 160;

// The navigation buttons the new-page wizard put on a page.
struct NavigationButtons {
    static constexpr quint32 ArchiveTypeId = 144;

    Interface::Position position = Interface::Position::None;
    Interface::Alignment alignment = Interface::Alignment::Start;
    std::vector<Interface::ButtonFunction> functions;

    // uint8 position, uint8 alignment, the functions as a counted byte vector (6).
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const NavigationButtons&, const NavigationButtons&) = default;
};

class InterfacePage : public Archive::ObjectBase, public ThemedInterfaceObject {
public:
    static constexpr quint32 ArchiveTypeId = 145;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfacePage* clone() const override { return new InterfacePage(*this); }
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }

    const UserObjectId& userObjectId() const { return m_userObjectId; }
    qint32 getUserNumber() const { return m_userObjectId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userObjectId.setUserNumber(number); }
    const QString& getUserName() const { return m_userObjectId.getUserName(); }
    void setUserName(const QString& name) { m_userObjectId.setUserName(name); }

    quint32 getIconKey() const { return m_iconKey; }
    void setIconKey(quint32 key) { m_iconKey = key; }

    // The colour and the gradient exclude each other.
    const QString& getBackgroundColour() const { return m_backgroundColour; }
    // Drops the gradient and its rotation.
    void setBackgroundColour(const QString& colour);
    const Gradient& getBackgroundGradient() const { return m_backgroundGradient; }
    // A first gradient gets rotation 0; the colour becomes empty, or white for a null gradient.
    void setBackgroundGradient(const Gradient& gradient);
    // Colour, gradient and rotation exactly as given, as a stored form holds them.
    void setBackground(const QString& colour, const Gradient& gradient, quint32 rotation);
    quint32 getGradientRotation() const { return m_gradientRotation; }
    void setGradientRotation(quint32 degrees) { m_gradientRotation = degrees; }

    quint32 getBackgroundImageKey() const { return m_backgroundImageKey; }
    void setBackgroundImageKey(quint32 key) { m_backgroundImageKey = key; }
    Interface::Scaling getBackgroundImageScaling() const { return m_backgroundImageScaling; }
    void setBackgroundImageScaling(Interface::Scaling scaling) { m_backgroundImageScaling = scaling; }

    const std::vector<quint32>& getControlIds() const { return m_controlIds; }
    void setControlIds(std::vector<quint32> ids) { m_controlIds = std::move(ids); }
    // Appends unless the id is already on the page.
    void addControl(quint32 controlId);
    // Removes the first occurrence; an absent id changes nothing.
    void removeControl(quint32 controlId);

    quint32 getPageSwitcherId() const { return m_pageSwitcherId; }
    void setPageSwitcherId(quint32 id) { m_pageSwitcherId = id; }
    quint32 getConfigurationId() const { return m_configurationId; }
    void setConfigurationId(quint32 id) { m_configurationId = id; }
    const QString& getLayoutName() const { return m_layoutName; }
    void setLayoutName(const QString& name) { m_layoutName = name; }
    const NavigationButtons& getNavigationButtons() const { return m_navigationButtons; }
    void setNavigationButtons(const NavigationButtons& buttons) { m_navigationButtons = buttons; }

private:
    UserObjectId m_userObjectId;
    quint32 m_iconKey = 0xFFFFFFFFu;
    QString m_backgroundColour;
    Gradient m_backgroundGradient;
    quint32 m_gradientRotation = 0xFFFFFFFFu;
    quint32 m_backgroundImageKey = 0xFFFFFFFFu;
    Interface::Scaling m_backgroundImageScaling = Interface::Scaling::ZoomCropped;
    std::vector<quint32> m_controlIds;
    quint32 m_pageSwitcherId = 0xFFFFFFFFu;
    quint32 m_configurationId = 0xFFFFFFFFu;
    QString m_layoutName;
    NavigationButtons m_navigationButtons;
};

// The name by which lists and renderers show a page of the current database: its name, or
// "Page %1" with its number when it has none (then *generated becomes true; false for a name).
// Empty, leaving *generated alone, for the id -1 and for a page that does not exist.
QString interfacePageDisplayName(quint32 pageId, bool* generated = nullptr);
// The same for a page already looked up.
QString interfacePageDisplayName(const InterfacePage& page, bool* generated = nullptr);

class InterfaceFont : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 295;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceFont* clone() const override { return new InterfaceFont(*this); }

    const QString& getFamily() const { return m_family; }
    void setFamily(const QString& family) { m_family = family; }
    quint32 getNumber() const { return m_number; }
    void setNumber(quint32 number) { m_number = number; }
    Interface::FontSlot getSlot() const { return Interface::FontSlot(m_slot); }
    void setSlot(Interface::FontSlot slot) { m_slot = quint8(slot); }
    const QUuid& getResourceId() const { return m_resourceId; }
    void setResourceId(const QUuid& id) { m_resourceId = id; }
    const QString& getPath() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

private:
    QString m_family;
    quint32 m_number = 0;
    quint8 m_slot = 0;
    QUuid m_resourceId;
    QString m_path;
};
