#pragma once
// Skins: named sets of skin properties for one themed item kind, with the transition an item
// uses when it changes to the skin; and skin sets, the skins of one item kind in a theme.
//
// Neither class knows its theme: creating a skin with the catalogue's properties and keeping the
// default skin name valid are theme operations (InterfaceTheme).

#include "interface/InterfaceTypes.h"
#include "interface/SkinProperty.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <memory>
#include <set>

class InStream;
class OutStream;

// How an item changes to a skin: a duration in milliseconds and a QEasingCurve::Type number.
struct SkinTransition {
    static constexpr quint32 ArchiveTypeId = 147;
    static constexpr qint32 DefaultDuration = 300;
    static constexpr qint32 DefaultEasing = 3; // QEasingCurve::InOutQuad

    qint32 duration = DefaultDuration;
    qint32 easing = DefaultEasing;

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const SkinTransition&, const SkinTransition&) = default;
};

// Names one catalogue entry across item kinds. Ordered by item kind, then by key (case-sensitive,
// by UTF-16 code units).
struct SkinPropertyKey {
    static constexpr quint32 ArchiveTypeId = 150;

    Interface::ThemedItemType itemType = Interface::ThemedItemType::None;
    QString key;

    SkinPropertyKey() = default;
    SkinPropertyKey(Interface::ThemedItemType type, const QString& propertyKey)
        : itemType(type)
        , key(propertyKey)
    {
    }

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const SkinPropertyKey& a, const SkinPropertyKey& b)
    {
        return a.itemType == b.itemType && a.key == b.key;
    }
    friend bool operator!=(const SkinPropertyKey& a, const SkinPropertyKey& b) { return !(a == b); }
    friend bool operator<(const SkinPropertyKey& a, const SkinPropertyKey& b)
    {
        if (a.itemType != b.itemType)
            return a.itemType < b.itemType;
        return a.key < b.key;
    }
};

Q_DECLARE_METATYPE(SkinPropertyKey)
Q_DECLARE_METATYPE(std::set<SkinPropertyKey>)

class InterfaceSkin {
public:
    static constexpr quint32 ArchiveTypeId = 148;

    using PropertyMap = std::map<QString, std::unique_ptr<SkinProperty>>;

    // A skin with an empty name and no item kind, as made to be read into.
    InterfaceSkin() = default;
    InterfaceSkin(Interface::ThemedItemType itemType, const QString& name);
    // Copies name, item kind and transition, and every property by kind and assign, so the copy
    // owns its own properties and keeps their editor metadata.
    InterfaceSkin(const InterfaceSkin& other);
    InterfaceSkin& operator=(const InterfaceSkin& other);
    InterfaceSkin(InterfaceSkin&&) = default;
    InterfaceSkin& operator=(InterfaceSkin&&) = default;
    ~InterfaceSkin();

    // Throws std::runtime_error for a property kind code that is none of the six kinds: the
    // stored form gives no length to skip it by, so the rest of the stream cannot be trusted.
    void read(InStream& in);
    void write(OutStream& out) const;

    const QString& name() const { return m_name; }
    // Line feeds in the name become spaces.
    void setName(const QString& name);
    Interface::ThemedItemType itemType() const { return m_itemType; }
    void setItemType(Interface::ThemedItemType type) { m_itemType = type; }

    bool hasProperty(const QString& key) const;
    // Files a property under its own key and returns it. When the key is taken by a property of
    // the same display name and kind, that property takes the new value and is returned; when it
    // is taken by another, the result is null and the skin is unchanged. The new property is
    // destroyed in both of those cases.
    SkinProperty* addProperty(std::unique_ptr<SkinProperty> property);
    void removeProperty(const QString& key);
    // Does nothing when the skin has no property of that key.
    void setPropertyValue(const QString& key, const QVariant& value);
    // A null QVariant when the skin has no property of that key.
    QVariant propertyValue(const QString& key) const;
    // 0 when the skin has no property of that key.
    int propertyKind(const QString& key) const;
    const SkinProperty* property(const QString& key) const;
    SkinProperty* property(const QString& key);
    const PropertyMap& properties() const { return m_properties; }

    const SkinTransition& transition() const { return m_transition; }
    SkinTransition& transition() { return m_transition; }
    qint32 duration() const { return m_transition.duration; }
    void setDuration(qint32 duration) { m_transition.duration = duration; }
    qint32 easing() const { return m_transition.easing; }
    void setEasing(qint32 easing) { m_transition.easing = easing; }

private:
    QString m_name;
    Interface::ThemedItemType m_itemType = Interface::ThemedItemType::None;
    PropertyMap m_properties;
    SkinTransition m_transition;
};

class InterfaceSkinSet {
public:
    static constexpr quint32 ArchiveTypeId = 149;

    using SkinMap = std::map<QString, std::unique_ptr<InterfaceSkin>>;

    explicit InterfaceSkinSet(Interface::ThemedItemType itemType = Interface::ThemedItemType::None);
    InterfaceSkinSet(const InterfaceSkinSet& other);
    InterfaceSkinSet& operator=(const InterfaceSkinSet& other);
    InterfaceSkinSet(InterfaceSkinSet&&) = default;
    InterfaceSkinSet& operator=(InterfaceSkinSet&&) = default;
    ~InterfaceSkinSet();

    void read(InStream& in);
    void write(OutStream& out) const;

    Interface::ThemedItemType itemType() const { return m_itemType; }
    void setItemType(Interface::ThemedItemType type) { m_itemType = type; }
    const SkinMap& skins() const { return m_skins; }

    // The skin of that name. When there is none and create is set, a new skin of that name and the
    // set's item kind, without properties and with the default transition, is added and returned.
    InterfaceSkin* findSkin(const QString& name, bool create = false);
    const InterfaceSkin* findSkin(const QString& name) const;
    // Files the skin under its own name; a skin that had that name is destroyed.
    InterfaceSkin* addSkin(std::unique_ptr<InterfaceSkin> skin);
    // Gives the skin of the old name the new name (through setName) and files it under that name;
    // a different skin of the new name is destroyed. Nothing happens when no skin has the old name.
    void renameSkin(const QString& oldName, const QString& newName);
    void removeSkin(const QString& name);

private:
    Interface::ThemedItemType m_itemType;
    SkinMap m_skins;
};
