#pragma once
// The skin property catalogue: for every item kind that carries skins, the complete table of the
// skin properties it understands (key, display name, kind, default value, editor metadata), and
// the process-wide registry that finds the table of an item kind.
//
// The six tables are global objects built during static initialisation and read-only afterwards,
// so any thread may read them without a lock. Consumers see the entries in key order (by UTF-16
// code units); an entry's position in that order is its property index in the theme editor.

#include "interface/InterfaceTypes.h"
#include "interface/SkinProperty.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <memory>

class InterfaceSkin;

// "DejaVu Sans", the family of every font family entry and of new interface fonts.
const QString& defaultInterfaceFontFamily();

class SkinProperties {
public:
    using Registry = std::map<Interface::ThemedItemType, const SkinProperties*>;
    using EntryMap = std::map<QString, std::unique_ptr<SkinProperty>>;

    // The registry of tables by item kind, created empty on first use.
    static Registry& getPropertiesByItemType();
    // The table of an item kind; null for a kind without skin properties.
    static const SkinProperties* forItemType(Interface::ThemedItemType type);

    // Registers the table under the item kind. A second table for one item kind is a programming
    // error that ends the program.
    explicit SkinProperties(Interface::ThemedItemType itemType);
    SkinProperties(const SkinProperties&) = delete;
    SkinProperties& operator=(const SkinProperties&) = delete;
    // Takes the table out of the registry again.
    virtual ~SkinProperties();

    // Files the prototype under its own key; an entry already under that key is kept and the new
    // prototype is destroyed.
    void add(std::unique_ptr<SkinProperty> property);

    int count() const { return int(m_entries.size()); }
    // Exact, case-sensitive lookup; null when the key is not in the table.
    const SkinProperty* find(const QString& key) const;
    const EntryMap& entries() const { return m_entries; }
    Interface::ThemedItemType itemType() const { return m_itemType; }

    // The entry's zero-based position in key order; -1 for a key that is not in the table.
    int indexOf(const QString& key) const;
    // The entry at a position in key order; null outside 0 to count() - 1.
    const SkinProperty* entryAt(int index) const;

    // A new property cloned from the entry of that key (blank of the entry's kind, then assigned
    // from it, so it is shown in the editor); null for a key that is not in the table.
    std::unique_ptr<SkinProperty> cloneEntry(const QString& key) const;

    // Every value a skin of this kind shows: the skin's own values, and the default of every entry
    // whose key the skin lacks.
    std::map<QString, QVariant> completedValues(const InterfaceSkin& skin) const;

private:
    EntryMap m_entries;
    Interface::ThemedItemType m_itemType = Interface::ThemedItemType::None;
};

// The six tables. Each has exactly one instance, below.
class ButtonSkinProperties : public SkinProperties {
public:
    ButtonSkinProperties();
};

class SliderSkinProperties : public SkinProperties {
public:
    SliderSkinProperties();
};

class ColourPickerSkinProperties : public SkinProperties {
public:
    ColourPickerSkinProperties();
};

class KeypadSkinProperties : public SkinProperties {
public:
    KeypadSkinProperties();
};

class LabelSkinProperties : public SkinProperties {
public:
    LabelSkinProperties();
};

class ClockSkinProperties : public SkinProperties {
public:
    ClockSkinProperties();
};

extern const ButtonSkinProperties buttonSkinProperties;
extern const SliderSkinProperties sliderSkinProperties;
extern const ColourPickerSkinProperties colourPickerSkinProperties;
extern const KeypadSkinProperties keypadSkinProperties;
extern const LabelSkinProperties labelSkinProperties;
extern const ClockSkinProperties clockSkinProperties;
