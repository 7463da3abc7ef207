#include "archive/project/BrevixProjectResourceManager.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/ClassRegistry.h"
#include "archive/project/ModelInterfaces.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <map>
#include <tuple>

using namespace ProjectModel;
using Archive::ObjectId;

namespace {

QString tr(const char* text) { return QCoreApplication::translate("QObject", text); }

ResourceDisplayNames& displayNames()
{
    static ResourceDisplayNames names;
    return names;
}

QString layoutName(ObjectId id)
{
    return displayNames().layout ? displayNames().layout(id) : tr("Layout %1").arg(id);
}
QString adjustmentName(ObjectId id)
{
    return displayNames().adjustment ? displayNames().adjustment(id) : tr("Adjustment") + u' ' + QString::number(id);
}
QString compositionName(ObjectId id)
{
    return displayNames().composition ? displayNames().composition(id) : tr("Composition") + u' ' + QString::number(id);
}
QString contentTargetName(int target)
{
    if (displayNames().contentTarget)
        return displayNames().contentTarget(target);
    if (target < -1 || target > 7)
        return QCoreApplication::translate("Content Target name", "Unknown");
    return QCoreApplication::translate("Content Target name", "Content Target %1").arg(target + 1);
}

constexpr quint32 bit(ResourceType type) { return quint32(type); }

// One resource reference of the project: where its UUID and path live.
enum class RefKind { DefaultBackground, LayoutBackground, Media, Dmx, Fixture, AdjustmentMask, TargetMask, Font, Splash, ThemeImage };

struct Ref {
    RefKind kind;
    ResourceType type;
    quint32 array;
    ObjectId id;
    ObjectId owner = 0; // the layout of a layout background
    int sub = 0;        // splash index, content target id, or image map
    quint32 key = 0;    // key in a theme image map
};

struct RefValue {
    bool present = false;
    QUuid uuid;
    QString path;
    quint8 maskKind = 0;
    QString ownerName;
};

RefValue readRef(const Ref& ref, int db)
{
    RefValue v;
    Archive::ConstObjectPtr<> object;
    try {
        object = Archive::getObjectInContext(ref.array, ref.id, db);
    } catch (const Archive::archive_exception&) {
        return v; // an id naming no object (a dangling list entry) is passed over
    }
    const Archive::ObjectBase* o = object.get();
    if (!o)
        return v;
    switch (ref.kind) {
    case RefKind::AdjustmentMask:
        if (const auto* holder = dynamic_cast<const OutputMaskHolder*>(o)) {
            const OutputMask mask = holder->outputMask();
            v = {true, mask.uuid, mask.path, mask.kind, QString()};
        }
        break;
    case RefKind::TargetMask:
        if (const auto* targets = dynamic_cast<const ContentTargetMasks*>(o);
            targets && targets->hasContentTarget(quint8(ref.sub))) {
            const OutputMask mask = targets->contentTargetMask(quint8(ref.sub));
            v = {true, mask.uuid, mask.path, mask.kind, QString()};
        }
        break;
    case RefKind::Splash:
        if (const auto* theme = dynamic_cast<const ThemeImages*>(o)) {
            const ThemeImages::Image image = theme->splashImage(ref.sub);
            v = {true, image.uuid, image.path, 0, QString()};
        }
        break;
    case RefKind::ThemeImage:
        if (const auto* theme = dynamic_cast<const ThemeImages*>(o)) {
            const ThemeImages::Image image = theme->image(ThemeImages::ImageMap(ref.sub), ref.key);
            v = {true, image.uuid, image.path, 0, QString()};
        }
        break;
    default:
        if (const auto* reference = dynamic_cast<const ResourceReference*>(o))
            v = {true, reference->resourceUuid(), reference->resourcePath(), 0, reference->resourceOwnerName()};
        break;
    }
    return v;
}

void writeRef(const Ref& ref, int db, const QUuid* uuid, const QString* path)
{
    const Archive::ObjectPtr object = Archive::editObject(ref.array, ref.id, db);
    switch (ref.kind) {
    case RefKind::AdjustmentMask:
        if (auto* holder = object.as<OutputMaskHolder>()) {
            OutputMask mask = holder->outputMask();
            if (uuid)
                mask.uuid = *uuid;
            if (path)
                mask.path = *path;
            holder->setOutputMask(mask);
        }
        break;
    case RefKind::TargetMask:
        if (auto* targets = object.as<ContentTargetMasks>(); targets && targets->hasContentTarget(quint8(ref.sub))) {
            OutputMask mask = targets->contentTargetMask(quint8(ref.sub));
            if (uuid)
                mask.uuid = *uuid;
            if (path)
                mask.path = *path;
            targets->setContentTargetMask(quint8(ref.sub), mask);
        }
        break;
    case RefKind::Splash:
        if (auto* theme = object.as<ThemeImages>()) {
            if (uuid)
                theme->setSplashImageUuid(ref.sub, *uuid);
            if (path)
                theme->setSplashImagePath(ref.sub, *path);
        }
        break;
    case RefKind::ThemeImage:
        if (auto* theme = object.as<ThemeImages>()) {
            if (uuid)
                theme->setImageUuid(ThemeImages::ImageMap(ref.sub), ref.key, *uuid);
            if (path)
                theme->setImagePath(ThemeImages::ImageMap(ref.sub), ref.key, *path);
        }
        break;
    default:
        if (auto* reference = object.as<ResourceReference>()) {
            if (uuid)
                reference->setResourceUuid(*uuid);
            if (path)
                reference->setResourcePath(*path);
        }
        break;
    }
}

QString displayName(const Ref& ref, const RefValue& value)
{
    static const char* const mapLabels[] = {"background image", "icon", "control image", "skin image"};
    switch (ref.kind) {
    case RefKind::DefaultBackground: return tr("Default layout background");
    case RefKind::LayoutBackground: return layoutName(ref.owner);
    case RefKind::Media: return tr("%1").arg(value.ownerName);
    case RefKind::Dmx: return value.ownerName;
    case RefKind::Fixture: return value.ownerName;
    case RefKind::AdjustmentMask: return adjustmentName(ref.id);
    case RefKind::TargetMask: return compositionName(ref.id) + QStringLiteral(" - ") + contentTargetName(ref.sub);
    case RefKind::Font: return tr("Font %1").arg(value.ownerName);
    case RefKind::Splash:
        return tr("Interface Image %1")
            .arg(ref.sub == ThemeImages::LandscapeSplash ? QStringLiteral("landscape splash") : QStringLiteral("portrait splash"));
    case RefKind::ThemeImage:
        return tr("Interface Image %1").arg(QLatin1String(mapLabels[ref.sub & 3]) + QString::number(ref.key));
    }
    return QString();
}

using Visit = std::function<void(const Ref&)>;

void forEachObject(quint32 array, int db, const std::function<void(ObjectId, const Archive::ObjectBase*)>& fn)
{
    if (!Archive::findArray(array, db))
        return;
    Archive::ArrayPtr objects = Archive::getArrayInContext(array, db);
    while (objects.next())
        fn(objects.currentId(), objects.current().get());
}

void walkBackgrounds(int db, const Visit& visit)
{
    if (Archive::findArray(ProjectArrays::Misc, db)) {
        const Archive::ConstObjectPtr<> properties =
            Archive::getObjectInContext(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject, db);
        if (const auto* list = dynamic_cast<const BackgroundList*>(properties.get()))
            for (ObjectId id : list->backgroundIds())
                visit({RefKind::DefaultBackground, ResourceType::LayoutBackground, ProjectArrays::BackgroundElement, id});
    }
    forEachObject(ProjectArrays::Layout, db, [&](ObjectId layout, const Archive::ObjectBase* o) {
        if (const auto* list = dynamic_cast<const BackgroundList*>(o))
            for (ObjectId id : list->backgroundIds())
                visit({RefKind::LayoutBackground, ResourceType::LayoutBackground, ProjectArrays::BackgroundElement, id,
                       layout});
    });
}

void walkSimple(int db, quint32 array, RefKind kind, ResourceType type, const Visit& visit)
{
    forEachObject(array, db, [&](ObjectId id, const Archive::ObjectBase* o) {
        if (dynamic_cast<const ResourceReference*>(o))
            visit({kind, type, array, id});
    });
}

void walkMasks(int db, const Visit& visit)
{
    forEachObject(ProjectArrays::Adjustment, db, [&](ObjectId id, const Archive::ObjectBase* o) {
        if (dynamic_cast<const OutputMaskHolder*>(o))
            visit({RefKind::AdjustmentMask, ResourceType::OutputMaskImage, ProjectArrays::Adjustment, id});
    });
    forEachObject(ProjectArrays::Composition, db, [&](ObjectId id, const Archive::ObjectBase* o) {
        const auto* targets = dynamic_cast<const ContentTargetMasks*>(o);
        if (!targets)
            return;
        // Instance ids are 12 bits; a walk longer than that is a broken list.
        int guard = 0;
        for (quint32 instance = targets->getFirstContentTargetInstance();
             instance != ContentTargetMasks::NoInstance && guard < 4096;
             instance = targets->getNextContentTargetInstance(instance), ++guard) {
            const int target = int((instance >> 4) & 0xFF);
            if (targets->hasContentTarget(quint8(target)))
                visit({RefKind::TargetMask, ResourceType::OutputMaskImage, ProjectArrays::Composition, id, 0, target});
        }
    });
}

void walkTheme(ObjectId theme, const Archive::ObjectBase* o, bool landscapeFirst, const Visit& visit)
{
    const auto* images = dynamic_cast<const ThemeImages*>(o);
    if (!images)
        return;
    const int first = landscapeFirst ? ThemeImages::LandscapeSplash : ThemeImages::PortraitSplash;
    const int second = landscapeFirst ? ThemeImages::PortraitSplash : ThemeImages::LandscapeSplash;
    visit({RefKind::Splash, ResourceType::InterfaceImage, ProjectArrays::InterfaceTheme, theme, 0, first});
    visit({RefKind::Splash, ResourceType::InterfaceImage, ProjectArrays::InterfaceTheme, theme, 0, second});
    for (int map = ThemeImages::BackgroundImages; map <= ThemeImages::SkinImages; ++map)
        for (quint32 key : images->imageKeys(ThemeImages::ImageMap(map)))
            visit({RefKind::ThemeImage, ResourceType::InterfaceImage, ProjectArrays::InterfaceTheme, theme, 0, map, key});
}

void walkAllThemes(int db, const Visit& visit)
{
    forEachObject(ProjectArrays::InterfaceTheme, db,
                  [&](ObjectId id, const Archive::ObjectBase* o) { walkTheme(id, o, false, visit); });
}

void walkConfiguredThemes(int db, const Visit& visit)
{
    forEachObject(ProjectArrays::InterfaceConfiguration, db, [&](ObjectId, const Archive::ObjectBase* o) {
        const auto* user = dynamic_cast<const ThemeUser*>(o);
        if (!user || !Archive::findArray(ProjectArrays::InterfaceTheme, db))
            return;
        const ObjectId theme = user->interfaceThemeId();
        const Archive::ConstObjectPtr<> object = Archive::getObjectInContext(ProjectArrays::InterfaceTheme, theme, db);
        walkTheme(theme, object.get(), true, visit);
    });
}

// Every reference in the order of the index, the use registration and the reload: backgrounds,
// media clips, DMX recordings, fixture profiles, output masks, fonts, theme images.
void walkAll(int db, bool configuredThemes, const Visit& visit)
{
    walkBackgrounds(db, visit);
    walkSimple(db, ProjectArrays::MediaClip, RefKind::Media, ResourceType::MediaClip, visit);
    walkSimple(db, ProjectArrays::DmxRecording, RefKind::Dmx, ResourceType::DmxRecording, visit);
    walkSimple(db, ProjectArrays::FixtureModel, RefKind::Fixture, ResourceType::CustomFixtureProfile, visit);
    walkMasks(db, visit);
    walkSimple(db, ProjectArrays::InterfaceFont, RefKind::Font, ResourceType::InterfaceFont, visit);
    if (configuredThemes)
        walkConfiguredThemes(db, visit);
    else
        walkAllThemes(db, visit);
}

// The references of the types of a mask, type by type.
void walkTypes(int db, quint32 mask, const Visit& visit)
{
    if (mask & bit(ResourceType::LayoutBackground))
        walkBackgrounds(db, visit);
    if (mask & bit(ResourceType::MediaClip))
        walkSimple(db, ProjectArrays::MediaClip, RefKind::Media, ResourceType::MediaClip, visit);
    if (mask & bit(ResourceType::DmxRecording))
        walkSimple(db, ProjectArrays::DmxRecording, RefKind::Dmx, ResourceType::DmxRecording, visit);
    if (mask & bit(ResourceType::CustomFixtureProfile))
        walkSimple(db, ProjectArrays::FixtureModel, RefKind::Fixture, ResourceType::CustomFixtureProfile, visit);
    if (mask & bit(ResourceType::OutputMaskImage))
        walkMasks(db, visit);
    if (mask & bit(ResourceType::InterfaceFont))
        walkSimple(db, ProjectArrays::InterfaceFont, RefKind::Font, ResourceType::InterfaceFont, visit);
    if (mask & bit(ResourceType::InterfaceImage))
        walkAllThemes(db, visit);
}

bool isMask(const Ref& ref) { return ref.kind == RefKind::AdjustmentMask || ref.kind == RefKind::TargetMask; }

// Which references the index and the reload compare with their sources: fixture models with a
// profile, and masks of the image kind.
bool isCompared(const Ref& ref, const RefValue& value)
{
    if (!value.present)
        return false;
    if (ref.kind == RefKind::Fixture && value.uuid.isNull())
        return false;
    if (isMask(ref) && value.maskKind != OutputMask::ImageKind)
        return false;
    return true;
}

} // namespace

QString resourceTypeLabel(ResourceType type)
{
    switch (type) {
    case ResourceType::LayoutBackground: return tr("Layout backgrounds");
    case ResourceType::MediaClip: return tr("Media clips");
    case ResourceType::InterfaceFont: return tr("Interface fonts");
    case ResourceType::OutputMaskImage: return tr("Output mask images");
    case ResourceType::DmxRecording: return tr("DMX recordings");
    case ResourceType::CustomFixtureProfile: return tr("Custom fixture profiles");
    case ResourceType::InterfaceImage: break;
    }
    return QString();
}

QString resourceUpdateChoiceLabel(ResourceUpdateChoice choice)
{
    switch (choice) {
    case ResourceUpdateChoice::AlwaysAsk: return tr("Always ask");
    case ResourceUpdateChoice::AlwaysUpdate: return tr("Always update from source path");
    case ResourceUpdateChoice::NeverUpdate: return tr("Never update from source path");
    }
    return QString();
}

void setResourceDisplayNames(const ResourceDisplayNames& names) { displayNames() = names; }

BrevixProjectResourceManager::~BrevixProjectResourceManager() = default;
void BrevixProjectResourceManager::read(InStream&) {}
void BrevixProjectResourceManager::write(OutStream&) const {}
Archive::ObjectBase* BrevixProjectResourceManager::clone() const { return new BrevixProjectResourceManager(*this); }

void BrevixProjectResourceManager::activateProject(const QString& workingFolder, int databaseId)
{
    m_projectFolder = workingFolder;
    loadFolder(m_projectFolder + QStringLiteral("/resources"));
    indexUsedResources(unsigned(databaseId));
    registerResourceUses(databaseId);
}

void BrevixProjectResourceManager::indexUsedResources(unsigned databaseId)
{
    m_changedResources.clear();
    m_resourcesToReload.clear();
    const int db = int(databaseId);
    walkAll(db, true, [&](const Ref& ref) {
        const RefValue value = readRef(ref, db);
        if (!isCompared(ref, value))
            return;
        const auto [key, status] = checkResource(bit(ref.type), value.uuid, value.path);
        if (status != SourceChanged)
            return;
        m_changedResources.push_back({displayName(ref, value), key, value.path, ref.type});
        m_resourcesToReload.insert(key);
    });
}

void BrevixProjectResourceManager::registerResourceUses(int databaseId)
{
    walkAll(databaseId, false, [&](const Ref& ref) {
        const RefValue value = readRef(ref, databaseId);
        if (value.present)
            updateUse(value.uuid, bit(ref.type), true);
    });
}

bool BrevixProjectResourceManager::reloadChangedResources(int databaseId, bool userChoseSources)
{
    bool changed = false;
    if (m_resourcesToReload.empty())
        return false;
    // A content target is visited once per instance and counted once per instance; a second
    // visit finds the new UUID already in place, and moves its count over as well.
    std::map<std::tuple<quint32, ObjectId, int, quint32>, std::pair<QUuid, QUuid>> reloaded;
    walkAll(databaseId, false, [&](const Ref& ref) {
        const RefValue value = readRef(ref, databaseId);
        const auto where = std::make_tuple(ref.array, ref.id, ref.sub, ref.key);
        if (const auto done = reloaded.find(where); done != reloaded.end() && value.uuid == done->second.second) {
            updateUse(done->second.first, bit(ref.type), false);
            updateUse(done->second.second, bit(ref.type), true);
            return;
        }
        if (!isCompared(ref, value) || value.uuid.isNull() || !m_resourcesToReload.count(value.uuid))
            return;
        if (ResourceManager::contentHash(value.path).isEmpty())
            return; // the source went away since the index: keep the stored copy
        updateUse(value.uuid, bit(ref.type), false);
        // A path that came from the project stays untrusted unless the user chose to reload
        // it, so that it is not read into a save unasked.
        const QUuid fresh = userChoseSources ? addFile(value.path) : addProjectFile(value.path);
        updateUse(fresh, bit(ref.type), true);
        writeRef(ref, databaseId, &fresh, nullptr);
        reloaded[where] = {value.uuid, fresh};
        changed = true;
    });
    return changed;
}

void BrevixProjectResourceManager::excludeFromReload(const QList<QUuid>& uuids)
{
    for (const QUuid& uuid : uuids)
        m_resourcesToReload.erase(uuid);
}

void BrevixProjectResourceManager::setProjectFolder(const QString& folder)
{
    if (m_projectFolder.isEmpty() || m_projectFolder == folder)
        return;
    relocate(m_projectFolder, folder);
    m_projectFolder = folder;
}

void BrevixProjectResourceManager::extractResources(int typeMask, const QString& folder)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return;
    walkTypes(0, quint32(typeMask), [&](const Ref& ref) {
        const RefValue value = readRef(ref, 0);
        if (!value.present || (isMask(ref) && (value.maskKind != OutputMask::ImageKind || value.path.isEmpty())))
            return;
        if (ref.kind == RefKind::Fixture && value.uuid.isNull())
            return;
        const QString copy = exportResource(folder, value.uuid, value.path);
        if (!copy.isEmpty())
            writeRef(ref, 0, nullptr, &copy);
    });
}

void BrevixProjectResourceManager::exportResources(int typeMask, const QString& folder) const
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return;
    walkTypes(0, quint32(typeMask), [&](const Ref& ref) {
        const RefValue value = readRef(ref, 0);
        if (!value.present || (isMask(ref) && value.path.isEmpty()))
            return;
        if (ref.kind == RefKind::Fixture && value.uuid.isNull())
            return;
        exportResource(folder, value.uuid, value.path);
    });
}

Archive::ConstObjectPtr<BrevixProjectResourceManager> projectResourceManager(int databaseId)
{
    if (!Archive::findArray(ProjectArrays::UsageTracker, databaseId))
        return {};
    return Archive::ConstObjectPtr<BrevixProjectResourceManager>(
        Archive::getObjectInContext(ProjectArrays::UsageTracker, ProjectArrays::ResourceManagerObject, databaseId));
}

BrevixProjectResourceManager* editProjectResourceManager(int databaseId)
{
    const Archive::ConstObjectPtr<BrevixProjectResourceManager> present(
        Archive::getObjectInContext(ProjectArrays::UsageTracker, ProjectArrays::ResourceManagerObject, databaseId));
    if (!present)
        return nullptr;
    return Archive::editObject(ProjectArrays::UsageTracker, ProjectArrays::ResourceManagerObject, databaseId)
        .as<BrevixProjectResourceManager>();
}

void ensureProjectResourceManager(int databaseId)
{
    const Archive::ConstObjectPtr<> present =
        Archive::getObjectInContext(ProjectArrays::UsageTracker, ProjectArrays::ResourceManagerObject, databaseId);
    if (dynamic_cast<const BrevixProjectResourceManager*>(present.get()))
        return;
    Archive::ObjectPtr fresh(new BrevixProjectResourceManager);
    if (present.hasObject()) {
        Archive::replaceObject(ProjectArrays::UsageTracker, ProjectArrays::ResourceManagerObject,
                               present.sequenceNumber(), fresh, databaseId);
        return;
    }
    ObjectId id = ProjectArrays::ResourceManagerObject;
    Archive::addObject(ProjectArrays::UsageTracker, id, fresh, databaseId);
}

// Legacy conversion

namespace {

struct LegacyConversion {
    const ResourceKeyTable* keys = nullptr;
    std::map<quint32, QUuid> keyToUuid;
    std::map<QString, QUuid> externalPathToUuid;

    bool resolve(int key, QUuid& uuid, QString& name)
    {
        const QString path = keys ? keys->pathOfKey(key) : QString();
        const auto moved = keyToUuid.find(quint32(key));
        if (moved != keyToUuid.end()) {
            uuid = moved->second;
            name = QFileInfo(path).fileName();
            return true;
        }
        if (path.isEmpty() || QDir::isRelativePath(path))
            return false;
        auto& known = externalPathToUuid[path];
        if (known.isNull())
            known = QUuid::createUuid();
        uuid = known;
        name = path;
        return true;
    }
};

} // namespace

void convertLegacyResources(const QString& workingFolder, int databaseId, quint16 dataVersion,
                            const LegacyResourceReferences& references)
{
    if (dataVersion > 61)
        return;
    const Archive::ConstObjectPtr<> keyObject =
        Archive::getObjectInContext(ProjectArrays::Misc, ProjectArrays::ResourceKeysObject, databaseId);
    LegacyConversion conversion;
    conversion.keys = dynamic_cast<const ResourceKeyTable*>(keyObject.get());

    const QString resources = workingFolder + QStringLiteral("/resources");
    QDir().mkpath(resources);
    for (const char* sub : {"layouts", "media_clips"}) {
        const QString folder = workingFolder + u'/' + QLatin1String(sub);
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
        for (const QFileInfo& file : files) {
            if (file.isSymLink())
                continue;
            const QList<int> keys = conversion.keys
                                        ? conversion.keys->keysOfPath(QLatin1String(sub) + u'/' + file.fileName())
                                        : QList<int>();
            if (keys.isEmpty())
                continue;
            const QUuid uuid = QUuid::createUuid();
            const QString target = resources + u'/' + uuid.toString(QUuid::WithBraces) + u'.' + file.completeSuffix();
            if (!QFile::rename(file.absoluteFilePath(), target))
                continue;
            for (int key : keys)
                conversion.keyToUuid[quint32(key)] = uuid;
        }
    }

    const auto createBackground = [&](const LegacyResourceReferences::Background& background) -> ObjectId {
        QUuid uuid;
        QString name;
        if (!conversion.resolve(background.key, uuid, name))
            return Archive::INVALID_OBJECT;
        Archive::ObjectBase* made = nullptr;
        try {
            made = DirectoryTransponderBase::createObject(
                DirectoryTransponderBase::classCode(QLatin1String(BackgroundElementClassName)));
        } catch (const std::exception&) {
            return Archive::INVALID_OBJECT;
        }
        auto* setup = dynamic_cast<LayoutBackgroundSetup*>(made);
        if (!setup) {
            delete made;
            return Archive::INVALID_OBJECT;
        }
        setup->setUpLayoutBackground(uuid, name, background.scaleMode);
        Archive::ObjectPtr object(made);
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(ProjectArrays::BackgroundElement, id, object, databaseId);
        return id;
    };

    for (const auto& [owner, background] : references.backgrounds) {
        const bool isLayout = owner.first == ProjectArrays::Layout;
        const bool isProject = owner.first == ProjectArrays::Misc && owner.second == 0;
        if (!isLayout && !isProject)
            continue;
        const quint32 array = isLayout ? ProjectArrays::Layout : ProjectArrays::Misc;
        const ObjectId ownerId = isLayout ? owner.second : ProjectArrays::ProjectPropertiesObject;
        if (!Archive::getObjectInContext(array, ownerId, databaseId).hasObject())
            continue;
        const ObjectId id = createBackground(background);
        if (id == Archive::INVALID_OBJECT)
            continue;
        if (auto* list = Archive::editObject(array, ownerId, databaseId).as<BackgroundList>())
            list->appendBackgroundId(id);
    }

    for (const auto& [clip, key] : references.mediaClips) {
        if (!Archive::getObjectInContext(ProjectArrays::MediaClip, clip, databaseId).hasObject())
            continue;
        QUuid uuid;
        QString name;
        if (!conversion.resolve(key, uuid, name))
            continue;
        if (auto* reference = Archive::editObject(ProjectArrays::MediaClip, clip, databaseId).as<ResourceReference>()) {
            reference->setResourceUuid(uuid);
            reference->setResourcePath(name);
        }
    }

    if (keyObject.hasObject()) {
        const Archive::ObjectPtr doomed =
            Archive::editObject(ProjectArrays::Misc, ProjectArrays::ResourceKeysObject, databaseId);
        Archive::removeObject(ProjectArrays::Misc, doomed, databaseId);
    }
}
