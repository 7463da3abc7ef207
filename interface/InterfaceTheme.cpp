#include "interface/InterfaceTheme.h"

#include "archive/ClassRegistry.h"
#include "archive/Stream.h"
#include "interface/SkinProperties.h"
#include "model/ArchiveTypes.h"
#include "model/LegacyStreamedData.h"
#include "model/UserObjectId.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <stdexcept>

MODEL_REGISTER_CLASS(InterfaceTheme)
MODEL_REGISTER_RECORD(ThemeImageSourceLookup)

namespace {

using Interface::ThemedItemType;

// The lowest key not in the map, walking up from 0 while the keys are consecutive; -1 when the
// keys 0 to MaxImages - 1 are all taken.
int nextFreeKey(const InterfaceTheme::ImageMap& images)
{
    quint32 expected = 0;
    for (const auto& entry : images) {
        if (entry.first != expected)
            break;
        ++expected;
        if (expected >= InterfaceTheme::MaxImages)
            return -1;
    }
    return int(expected);
}

int addImage(InterfaceTheme::ImageMap& images, const ThemeImageSourceLookup& image)
{
    const int key = nextFreeKey(images);
    if (key >= 0)
        images[quint32(key)] = image;
    return key;
}

// Counted in 64 bits, so no count can wrap the sum.
bool canAddImages(const InterfaceTheme::ImageMap& images, quint32 n)
{
    return quint64(images.size()) + quint64(n) <= quint64(InterfaceTheme::MaxImages);
}

void writeImageMap(OutStream& out, const InterfaceTheme::ImageMap& images)
{
    out.openTag(ClassCode::Map, true);
    out << quint32(images.size());
    for (const auto& [key, image] : images) {
        out << key;
        out.openTag(int(ThemeImageSourceLookup::ArchiveTypeId), true);
        image.write(out);
        out.closeTag(int(ThemeImageSourceLookup::ArchiveTypeId));
    }
    out.closeTag(ClassCode::Map);
}

void readImageMap(InStream& in, InterfaceTheme::ImageMap& images)
{
    images.clear();
    in.openTag(ClassCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        in >> key;
        ThemeImageSourceLookup image;
        in.openTag(int(ThemeImageSourceLookup::ArchiveTypeId));
        image.read(in);
        in.closeTag(int(ThemeImageSourceLookup::ArchiveTypeId));
        in.checkRead();
        images[key] = image;
    }
    in.closeTag(ClassCode::Map);
}

SharedImageData readLegacyImage(InStream& in)
{
    in.openTag(int(SharedImageDataTypeId));
    SharedImageData image = readSharedImageData(in);
    in.closeTag(int(SharedImageDataTypeId));
    return image;
}

void readLegacyImageMap(InStream& in, std::map<quint32, SharedImageData>& images)
{
    in.openTag(ClassCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        in >> key;
        in.checkRead();
        SharedImageData image = readLegacyImage(in);
        auto& slot = images[key];
        if (slot)
            *slot = *image; // a later image of an equal key overwrites the earlier one's data
        else
            slot = image;
    }
    in.closeTag(ClassCode::Map);
}

} // namespace

// ---- ThemeImageSourceLookup ---------------------------------------------------------------------

ThemeImageSourceLookup::ThemeImageSourceLookup(const QUuid& id, const QString& imagePath,
                                               int imageOrientation)
    : resourceId(id)
    , orientation(imageOrientation)
{
    setPath(imagePath);
}

ThemeImageSourceLookup::ThemeImageSourceLookup(const QString& imagePath, int imageOrientation)
    : orientation(imageOrientation)
{
    setPath(imagePath);
}

void ThemeImageSourceLookup::setPath(const QString& imagePath)
{
    path = imagePath;
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (hash.addData(&file))
        md5 = hash.result();
}

bool ThemeImageSourceLookup::isValid() const
{
    if (!resourceId.isNull())
        return true;
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ThemeImageSourceLookup::clear()
{
    *this = ThemeImageSourceLookup();
}

void ThemeImageSourceLookup::read(InStream& in)
{
    quint8 storedOrientation = 0;
    in >> resourceId >> path >> storedOrientation >> md5;
    orientation = storedOrientation;
}

void ThemeImageSourceLookup::write(OutStream& out) const
{
    out << resourceId << path << quint8(orientation) << md5;
}

// ---- InterfaceTheme: whole theme ----------------------------------------------------------------

InterfaceTheme::InterfaceTheme(const InterfaceTheme& other)
    : Archive::ObjectBase()
    , m_name(other.m_name)
    , m_landscapeSplash(other.m_landscapeSplash)
    , m_portraitSplash(other.m_portraitSplash)
    , m_pageBackgroundImages(other.m_pageBackgroundImages)
    , m_icons(other.m_icons)
    , m_controlImages(other.m_controlImages)
    , m_skinImages(other.m_skinImages)
    , m_skinImageUses(other.m_skinImageUses)
    , m_defaultSkinNames(other.m_defaultSkinNames)
    , m_defaultItemProperties(other.m_defaultItemProperties)
{
    for (const auto& [type, set] : other.m_skinSets) {
        if (set)
            m_skinSets.emplace(type, QSharedPointer<InterfaceSkinSet>::create(*set));
    }
}

InterfaceTheme& InterfaceTheme::operator=(const InterfaceTheme& other)
{
    if (this != &other) {
        InterfaceTheme copy(other);
        const Archive::ObjectId id = objectId;
        m_name = std::move(copy.m_name);
        m_landscapeSplash = std::move(copy.m_landscapeSplash);
        m_portraitSplash = std::move(copy.m_portraitSplash);
        m_pageBackgroundImages = std::move(copy.m_pageBackgroundImages);
        m_icons = std::move(copy.m_icons);
        m_controlImages = std::move(copy.m_controlImages);
        m_skinImages = std::move(copy.m_skinImages);
        m_skinImageUses = std::move(copy.m_skinImageUses);
        m_skinSets = std::move(copy.m_skinSets);
        m_defaultSkinNames = std::move(copy.m_defaultSkinNames);
        m_defaultItemProperties = std::move(copy.m_defaultItemProperties);
        objectId = id;
    }
    return *this;
}

InterfaceTheme::~InterfaceTheme() = default;

void InterfaceTheme::write(OutStream& out) const
{
    out << m_name;
    for (const ThemeImageSourceLookup* splash : {&m_landscapeSplash, &m_portraitSplash}) {
        out.openTag(int(ThemeImageSourceLookup::ArchiveTypeId), true);
        splash->write(out);
        out.closeTag(int(ThemeImageSourceLookup::ArchiveTypeId));
    }
    writeImageMap(out, m_pageBackgroundImages);
    writeImageMap(out, m_icons);
    writeImageMap(out, m_controlImages);
    writeImageMap(out, m_skinImages);

    out.openTag(ClassCode::Map, true);
    out << quint32(m_skinImageUses.size());
    for (const auto& [key, imageKeys] : m_skinImageUses) {
        out.openTag(int(SkinPropertyKey::ArchiveTypeId), true);
        key.write(out);
        out.closeTag(int(SkinPropertyKey::ArchiveTypeId));
        out.openTag(ClassCode::Set, true);
        out << quint32(imageKeys.size());
        for (quint32 imageKey : imageKeys)
            out << imageKey;
        out.closeTag(ClassCode::Set);
    }
    out.closeTag(ClassCode::Map);

    out << quint32(m_skinSets.size());
    for (const auto& [type, set] : m_skinSets) {
        out.openTag(int(InterfaceSkinSet::ArchiveTypeId), true);
        set->write(out);
        out.closeTag(int(InterfaceSkinSet::ArchiveTypeId));
    }

    out << quint32(m_defaultSkinNames.size());
    for (const auto& [type, name] : m_defaultSkinNames)
        out << quint32(type) << name;

    out << quint32(m_defaultItemProperties.size());
    for (const auto& [type, properties] : m_defaultItemProperties) {
        out << quint32(type) << quint32(properties.size());
        for (const auto& [name, value] : properties)
            out << name << value;
    }
}

void InterfaceTheme::read(InStream& in)
{
    in >> m_name;
    if (in.version() <= LastImageDataVersion)
        readLegacyImageSection(in);
    else
        readImageSection(in);

    m_skinImageUses.clear();
    in.openTag(ClassCode::Map);
    quint32 useCount = 0;
    in >> useCount;
    in.checkRead();
    for (quint32 i = 0; i < useCount; ++i) {
        SkinPropertyKey key;
        in.openTag(int(SkinPropertyKey::ArchiveTypeId));
        key.read(in);
        in.closeTag(int(SkinPropertyKey::ArchiveTypeId));
        std::set<quint32> imageKeys;
        in.openTag(ClassCode::Set);
        quint32 keyCount = 0;
        in >> keyCount;
        in.checkRead();
        for (quint32 k = 0; k < keyCount; ++k) {
            quint32 imageKey = 0;
            in >> imageKey;
            in.checkRead();
            imageKeys.insert(imageKey);
        }
        in.closeTag(ClassCode::Set);
        m_skinImageUses[key] = std::move(imageKeys);
    }
    in.closeTag(ClassCode::Map);

    m_skinSets.clear();
    quint32 setCount = 0;
    in >> setCount;
    in.checkRead();
    for (quint32 i = 0; i < setCount; ++i) {
        auto set = QSharedPointer<InterfaceSkinSet>::create(ThemedItemType::None);
        in.openTag(int(InterfaceSkinSet::ArchiveTypeId));
        set->read(in);
        in.closeTag(int(InterfaceSkinSet::ArchiveTypeId));
        in.checkRead();
        m_skinSets[set->itemType()] = set;
    }

    m_defaultSkinNames.clear();
    quint32 nameCount = 0;
    in >> nameCount;
    in.checkRead();
    for (quint32 i = 0; i < nameCount; ++i) {
        quint32 type = 0;
        QString name;
        in >> type >> name;
        in.checkRead();
        m_defaultSkinNames[ThemedItemType(type)] = name;
    }

    m_defaultItemProperties.clear();
    quint32 typeCount = 0;
    in >> typeCount;
    in.checkRead();
    for (quint32 i = 0; i < typeCount; ++i) {
        quint32 type = 0;
        quint32 propertyCount = 0;
        in >> type >> propertyCount;
        in.checkRead();
        ItemProperties& properties = m_defaultItemProperties[ThemedItemType(type)];
        for (quint32 p = 0; p < propertyCount; ++p) {
            QString name;
            QVariant value;
            in >> name >> value;
            in.checkRead();
            properties.emplace(name, value); // the first value of a name stays
        }
    }
}

void InterfaceTheme::readImageSection(InStream& in)
{
    for (ThemeImageSourceLookup* splash : {&m_landscapeSplash, &m_portraitSplash}) {
        in.openTag(int(ThemeImageSourceLookup::ArchiveTypeId));
        splash->read(in);
        in.closeTag(int(ThemeImageSourceLookup::ArchiveTypeId));
    }
    readImageMap(in, m_pageBackgroundImages);
    readImageMap(in, m_icons);
    readImageMap(in, m_controlImages);
    readImageMap(in, m_skinImages);
}

// Old streams hold the images' bytes. They cannot become resources while the project is being
// read, so they go to the load's legacy collector under the number of the object being read, and
// the load fix-up turns them into resources of this theme afterwards.
void InterfaceTheme::readLegacyImageSection(InStream& in)
{
    const std::shared_ptr<LegacyStreamedData> legacy = legacyStreamedData(in);
    const quint32 number = streamObjectId(in);
    if (!legacy || number == 0xFFFFFFFFu) {
        throw std::runtime_error(
            "Theme images of this stream version can only be read while a project is loaded");
    }

    m_landscapeSplash.clear();
    m_portraitSplash.clear();
    m_pageBackgroundImages.clear();
    m_icons.clear();
    m_controlImages.clear();
    m_skinImages.clear();

    LegacyThemeImages images;
    images.landscapeSplash = readLegacyImage(in);
    images.portraitSplash = readLegacyImage(in);
    readLegacyImageMap(in, images.pageBackgroundImages);
    readLegacyImageMap(in, images.icons);
    readLegacyImageMap(in, images.controlImages);
    readLegacyImageMap(in, images.skinImages);
    legacy->themeImages[number] = std::move(images);
}

// ---- name and splash images ---------------------------------------------------------------------

void InterfaceTheme::setName(const QString& name)
{
    m_name = singleLineName(name);
}

const ThemeImageSourceLookup& InterfaceTheme::getSplashImage(int orientation) const
{
    return orientation == 1 ? m_landscapeSplash : m_portraitSplash;
}

void InterfaceTheme::setSplashImage(int orientation, const ThemeImageSourceLookup& image)
{
    (orientation == 1 ? m_landscapeSplash : m_portraitSplash) = image;
}

// ---- image maps ---------------------------------------------------------------------------------

int InterfaceTheme::addPageBackgroundImage(const ThemeImageSourceLookup& image)
{
    return addImage(m_pageBackgroundImages, image);
}

int InterfaceTheme::nextPageBackgroundImageKey() const
{
    return nextFreeKey(m_pageBackgroundImages);
}

void InterfaceTheme::removePageBackgroundImage(quint32 key)
{
    m_pageBackgroundImages.erase(key);
}

bool InterfaceTheme::canAddPageBackgroundImages(quint32 n) const
{
    return canAddImages(m_pageBackgroundImages, n);
}

int InterfaceTheme::addIcon(const ThemeImageSourceLookup& image)
{
    return addImage(m_icons, image);
}

int InterfaceTheme::nextIconKey() const
{
    return nextFreeKey(m_icons);
}

void InterfaceTheme::removeIcon(quint32 key)
{
    m_icons.erase(key);
}

bool InterfaceTheme::canAddIcons(quint32 n) const
{
    return canAddImages(m_icons, n);
}

int InterfaceTheme::addControlImage(const ThemeImageSourceLookup& image)
{
    return addImage(m_controlImages, image);
}

int InterfaceTheme::nextControlImageKey() const
{
    return nextFreeKey(m_controlImages);
}

void InterfaceTheme::removeControlImage(quint32 key)
{
    m_controlImages.erase(key);
}

bool InterfaceTheme::canAddControlImages(quint32 n) const
{
    return canAddImages(m_controlImages, n);
}

int InterfaceTheme::addSkinImage(const ThemeImageSourceLookup& image)
{
    return addImage(m_skinImages, image);
}

int InterfaceTheme::nextSkinImageKey() const
{
    return nextFreeKey(m_skinImages);
}

void InterfaceTheme::removeSkinImage(quint32 key)
{
    m_skinImages.erase(key);
}

bool InterfaceTheme::canAddSkinImages(quint32 n) const
{
    return canAddImages(m_skinImages, n);
}

int InterfaceTheme::getImageOrientation(quint32 key) const
{
    const auto it = m_pageBackgroundImages.find(key);
    return it == m_pageBackgroundImages.end() ? 0 : it->second.orientation;
}

void InterfaceTheme::setImageOrientation(quint32 key, int orientation)
{
    const auto it = m_pageBackgroundImages.find(key);
    if (it != m_pageBackgroundImages.end())
        it->second.orientation = orientation;
}

// ---- skin images of image skin properties -------------------------------------------------------

void InterfaceTheme::addSkinImageUse(const SkinPropertyKey& key, quint32 imageKey)
{
    m_skinImageUses[key].insert(imageKey);
}

void InterfaceTheme::removeSkinImageUse(const SkinPropertyKey& key, quint32 imageKey)
{
    const auto it = m_skinImageUses.find(key);
    if (it == m_skinImageUses.end())
        return;
    it->second.erase(imageKey);
    if (it->second.empty())
        m_skinImageUses.erase(it);
}

// ---- skins --------------------------------------------------------------------------------------

InterfaceSkinSet* InterfaceTheme::getSkinSet(ThemedItemType type)
{
    const auto it = m_skinSets.find(type);
    return it == m_skinSets.end() ? nullptr : it->second.data();
}

const InterfaceSkinSet* InterfaceTheme::getSkinSet(ThemedItemType type) const
{
    const auto it = m_skinSets.find(type);
    return it == m_skinSets.end() ? nullptr : it->second.data();
}

void InterfaceTheme::setSkinSet(std::unique_ptr<InterfaceSkinSet> set)
{
    if (!set)
        return;
    const ThemedItemType type = set->itemType();
    m_skinSets[type] = QSharedPointer<InterfaceSkinSet>(set.release());
}

InterfaceSkin* InterfaceTheme::getSkin(ThemedItemType type, const QString& name)
{
    InterfaceSkinSet* set = getSkinSet(type);
    return set ? set->findSkin(name, false) : nullptr;
}

const InterfaceSkin* InterfaceTheme::getSkin(ThemedItemType type, const QString& name) const
{
    const InterfaceSkinSet* set = getSkinSet(type);
    return set ? set->findSkin(name) : nullptr;
}

const InterfaceSkin* InterfaceTheme::getDefaultSkin(ThemedItemType type) const
{
    const auto iName = m_defaultSkinNames.find(type);
    if (iName == m_defaultSkinNames.end())
        return nullptr;
    const InterfaceSkinSet* set = getSkinSet(type);
    if (!set)
        return nullptr;
    const InterfaceSkin* skin = set->findSkin(iName->second);
    if (!skin) {
        // A theme from a damaged file can break the invariant; report it and carry on without a
        // default skin rather than ending the program.
        _gInternalError("Assert: 'iSkin != skins.end()' is FALSE", __LINE__,
                        "interface/interface_theme");
        return nullptr;
    }
    return skin;
}

InterfaceSkin* InterfaceTheme::getDefaultSkin(ThemedItemType type)
{
    return const_cast<InterfaceSkin*>(std::as_const(*this).getDefaultSkin(type));
}

void InterfaceTheme::setDefaultSkinName(ThemedItemType type, const QString& name)
{
    m_defaultSkinNames[type] = name;
}

void InterfaceTheme::removeDefaultSkinName(ThemedItemType type)
{
    m_defaultSkinNames.erase(type);
}

bool InterfaceTheme::addSkin(ThemedItemType type, const QString& name)
{
    InterfaceSkinSet* set = getSkinSet(type);
    if (!set) {
        _gInternalError("Logic error: 'skin set of the item type' is FALSE", __LINE__,
                        "interface/interface_theme");
        return false;
    }
    // Names never hold line feeds: look for the name the new skin will have.
    if (set->findSkin(singleLineName(name)))
        return false;

    // Taken before the new skin exists, so that a new skin can never be its own template.
    const InterfaceSkin* defaultSkin = getDefaultSkin(type);
    InterfaceSkin newSkin(type, name);
    if (const SkinProperties* catalogue = SkinProperties::forItemType(type)) {
        for (const auto& [key, entry] : catalogue->entries()) {
            std::unique_ptr<SkinProperty> property = createSkinProperty(entry->kind());
            const SkinProperty* source = defaultSkin ? defaultSkin->property(key) : nullptr;
            property->assign(source ? *source : *entry);
            newSkin.addProperty(std::move(property));
        }
    }
    set->addSkin(std::make_unique<InterfaceSkin>(std::move(newSkin)));
    return true;
}

bool InterfaceTheme::addSkin(std::unique_ptr<InterfaceSkin>& skin)
{
    if (!skin)
        return false;
    InterfaceSkinSet* set = getSkinSet(skin->itemType());
    if (!set || set->findSkin(skin->name()))
        return false;
    set->addSkin(std::move(skin));
    return true;
}

void InterfaceTheme::removeSkin(ThemedItemType type, const QString& name)
{
    if (InterfaceSkinSet* set = getSkinSet(type))
        set->removeSkin(name);
}

// ---- default item properties --------------------------------------------------------------------

const QVariant& InterfaceTheme::getDefaultItemProperty(ThemedItemType type,
                                                       const QString& name) const
{
    static const QVariant none;
    const auto iType = m_defaultItemProperties.find(type);
    if (iType == m_defaultItemProperties.end())
        return none;
    const auto iName = iType->second.find(name);
    return iName == iType->second.end() ? none : iName->second;
}

void InterfaceTheme::setDefaultItemProperty(ThemedItemType type, const QString& name,
                                            const QVariant& value)
{
    m_defaultItemProperties[type][name] = value;
}

bool getChangedThemeDefault(const InterfaceTheme& newTheme, const InterfaceTheme* previousTheme,
                            ThemedItemType type, const QString& name, const QVariant& currentValue,
                            QVariant& result)
{
    result = newTheme.getDefaultItemProperty(type, name);
    if (!result.isValid())
        return false;
    if (previousTheme) {
        const QVariant& previous = previousTheme->getDefaultItemProperty(type, name);
        if (!previous.isValid() || previous != currentValue)
            return false;
    }
    return true;
}
