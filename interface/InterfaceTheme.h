#pragma once
// An interface theme: the whole look of a touch interface. It holds the splash image of each
// orientation, the four image stores (page backgrounds, icons, control images, skin images) in
// which every image has a key from 0 to 199, the default item properties of each themed item type,
// one skin set per item type with the name of its default skin, and for every image skin property
// the skin images that belong to it.
//
// Invariant kept by the theme reader and the skin commands: a default skin name names a skin of
// the item type's skin set.

#include "archive/ObjectBase.h"
#include "interface/InterfaceSkin.h"
#include "interface/InterfaceTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <map>
#include <memory>
#include <set>
#include <utility>

class InStream;
class OutStream;

// The archive array of themes, and how many it holds.
inline constexpr quint32 InterfaceThemeArrayId = 27;
inline constexpr int InterfaceThemeArrayCapacity = 40;

// Refers to one theme image: a project resource, or a file known by its path.
class ThemeImageSourceLookup {
public:
    static constexpr quint32 ArchiveTypeId = 711;

    ThemeImageSourceLookup() = default;
    ThemeImageSourceLookup(const QUuid& resourceId, const QString& path, int orientation);
    ThemeImageSourceLookup(const QString& path, int orientation);

    // Stores the path; when the file can be read, the digest becomes the MD5 of its contents,
    // otherwise the digest keeps its value.
    void setPath(const QString& path);
    // True for a resource, otherwise when a file exists at the path.
    bool isValid() const;
    void clear();

    void read(InStream& in);
    void write(OutStream& out) const;

    QUuid resourceId;
    QString path;
    int orientation = 0; // 1 landscape, 2 portrait, 0 none; stored as 8 bits
    QByteArray md5;

    friend bool operator==(const ThemeImageSourceLookup& a, const ThemeImageSourceLookup& b)
    {
        return a.resourceId == b.resourceId && a.path == b.path
               && a.orientation == b.orientation && a.md5 == b.md5;
    }
};

class InterfaceTheme : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 160;

    using ImageMap = std::map<quint32, ThemeImageSourceLookup>;
    using SkinImageUses = std::map<SkinPropertyKey, std::set<quint32>>;
    using SkinSets = std::map<Interface::ThemedItemType, QSharedPointer<InterfaceSkinSet>>;
    using DefaultSkinNames = std::map<Interface::ThemedItemType, QString>;
    using ItemProperties = std::map<QString, QVariant>;
    using DefaultItemProperties = std::map<Interface::ThemedItemType, ItemProperties>;

    // Each image map holds at most this many images, with keys 0 to MaxImages - 1.
    static constexpr quint32 MaxImages = 200;
    // Streams up to this version keep theme images with their bytes.
    static constexpr quint16 LastImageDataVersion = 694;

    InterfaceTheme() = default;
    // Copies every field; the skin sets are copied into new sets, so the copy shares no skins.
    // The copy is not in the archive.
    InterfaceTheme(const InterfaceTheme& other);
    InterfaceTheme& operator=(const InterfaceTheme& other);
    ~InterfaceTheme() override;

    // Throws std::runtime_error for an old form read without the load's legacy collector, and
    // passes on the errors of the streams.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceTheme* clone() const override { return new InterfaceTheme(*this); }

    // Name and splash images.
    const QString& name() const { return m_name; }
    // Line feeds in the name become spaces.
    void setName(const QString& name);
    // The landscape image for 1, the portrait image for every other value.
    const ThemeImageSourceLookup& getSplashImage(int orientation) const;
    void setSplashImage(int orientation, const ThemeImageSourceLookup& image);

    // Image maps. add files the image under the lowest free key and returns it, or -1 (storing
    // nothing) when the map is full; next gives the key the next add would use, or -1; canAdd says
    // whether n more images fit.
    int addPageBackgroundImage(const ThemeImageSourceLookup& image);
    int nextPageBackgroundImageKey() const;
    void removePageBackgroundImage(quint32 key);
    bool canAddPageBackgroundImages(quint32 n) const;
    int addIcon(const ThemeImageSourceLookup& image);
    int nextIconKey() const;
    void removeIcon(quint32 key);
    bool canAddIcons(quint32 n) const;
    int addControlImage(const ThemeImageSourceLookup& image);
    int nextControlImageKey() const;
    void removeControlImage(quint32 key);
    bool canAddControlImages(quint32 n) const;
    int addSkinImage(const ThemeImageSourceLookup& image);
    int nextSkinImageKey() const;
    void removeSkinImage(quint32 key);
    bool canAddSkinImages(quint32 n) const;

    // The orientation of a page background image; 0 when there is none of that key.
    int getImageOrientation(quint32 key) const;
    void setImageOrientation(quint32 key, int orientation);

    const ImageMap& pageBackgroundImages() const { return m_pageBackgroundImages; }
    const ImageMap& icons() const { return m_icons; }
    const ImageMap& controlImages() const { return m_controlImages; }
    const ImageMap& skinImages() const { return m_skinImages; }
    // Replace a whole map, keys included (moving images into the project's resources keeps every
    // key, so the references of pages, buttons and skins stay valid).
    void setPageBackgroundImages(ImageMap images) { m_pageBackgroundImages = std::move(images); }
    void setIcons(ImageMap images) { m_icons = std::move(images); }
    void setControlImages(ImageMap images) { m_controlImages = std::move(images); }
    void setSkinImages(ImageMap images) { m_skinImages = std::move(images); }

    // Skin images of image skin properties.
    void addSkinImageUse(const SkinPropertyKey& key, quint32 imageKey);
    // Removes the entry when its last image key goes.
    void removeSkinImageUse(const SkinPropertyKey& key, quint32 imageKey);
    const SkinImageUses& skinImageUses() const { return m_skinImageUses; }

    // Skins.
    InterfaceSkinSet* getSkinSet(Interface::ThemedItemType type);
    const InterfaceSkinSet* getSkinSet(Interface::ThemedItemType type) const;
    // Files a skin set under its own item type, replacing an earlier set of that type.
    void setSkinSet(std::unique_ptr<InterfaceSkinSet> set);
    InterfaceSkin* getSkin(Interface::ThemedItemType type, const QString& name);
    const InterfaceSkin* getSkin(Interface::ThemedItemType type, const QString& name) const;
    // Null without a default skin name or skin set. A name that names no skin is reported as a
    // broken invariant and gives null too, never a skin of another name.
    InterfaceSkin* getDefaultSkin(Interface::ThemedItemType type);
    const InterfaceSkin* getDefaultSkin(Interface::ThemedItemType type) const;
    void setDefaultSkinName(Interface::ThemedItemType type, const QString& name);
    void removeDefaultSkinName(Interface::ThemedItemType type);
    // Creates a complete skin: every catalogue entry of the item type, each value taken from the
    // default skin where it has the key and from the catalogue otherwise. False when the set
    // already has a skin of that name, or when the theme has no skin set for the item type.
    bool addSkin(Interface::ThemedItemType type, const QString& name);
    // Files a whole skin in the set of its own item type. False, leaving the skin with the caller,
    // when that set already has a skin of its name or the theme has no such set.
    bool addSkin(std::unique_ptr<InterfaceSkin>& skin);
    // Leaves the default skin names alone.
    void removeSkin(Interface::ThemedItemType type, const QString& name);
    const SkinSets& skinSets() const { return m_skinSets; }
    const DefaultSkinNames& defaultSkinNames() const { return m_defaultSkinNames; }

    // Default item properties. The getter gives one process-wide null QVariant when there is none.
    const QVariant& getDefaultItemProperty(Interface::ThemedItemType type, const QString& name) const;
    void setDefaultItemProperty(Interface::ThemedItemType type, const QString& name,
                                const QVariant& value);
    const DefaultItemProperties& defaultItemProperties() const { return m_defaultItemProperties; }

private:
    void readImageSection(InStream& in);
    void readLegacyImageSection(InStream& in);

    QString m_name;
    ThemeImageSourceLookup m_landscapeSplash;
    ThemeImageSourceLookup m_portraitSplash;
    ImageMap m_pageBackgroundImages;
    ImageMap m_icons;
    ImageMap m_controlImages;
    ImageMap m_skinImages;
    SkinImageUses m_skinImageUses;
    SkinSets m_skinSets;
    DefaultSkinNames m_defaultSkinNames;
    DefaultItemProperties m_defaultItemProperties;
};

// Whether an item follows the new theme's default for one of its themed properties: true (with
// the new default in result) when the new theme has a default and the item still holds the
// previous theme's default, or when there is no previous theme (an item being created).
bool getChangedThemeDefault(const InterfaceTheme& newTheme, const InterfaceTheme* previousTheme,
                            Interface::ThemedItemType type, const QString& name,
                            const QVariant& currentValue, QVariant& result);
