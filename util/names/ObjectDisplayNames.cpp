#include "util/names/ObjectDisplayNames.h"

#include "util/names/EnumerationTexts.h"
#include "util/names/NameLookups.h"

#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/Layout.h"
#include "model/ObjectFolder.h"
#include "model/ObjectLookup.h"
#include "model/ProjectSettings.h"
#include "model/Tags.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "model/vask/Playlist.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "output/KinetPowerSupply.h"
#include "programming/CustomPreset.h"
#include "programming/FontData.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

namespace ArrayIds {
constexpr quint32 Fixture = 2;
constexpr quint32 FixtureElement = 3;
constexpr quint32 Group = 5;
constexpr quint32 StaticScene = 6;
constexpr quint32 MediaClip = 7;
constexpr quint32 CustomPreset = 10;
constexpr quint32 Font = 11;
constexpr quint32 Timeline = 14;
constexpr quint32 Trigger = 16;
constexpr quint32 KinetPowerSupply = 21;
constexpr quint32 Layout = 23;
constexpr quint32 ObjectFolder = 28;
constexpr quint32 TriggerScript = 29;
constexpr quint32 FixtureModel = 34;
constexpr quint32 Composition = 36;
constexpr quint32 PixtureContainer = 38;
constexpr quint32 IoModule = 40;
constexpr quint32 IoMInstance = 41;
constexpr quint32 Adjustment = 43;
constexpr quint32 PixtureGroup = 44;
constexpr quint32 Space = 45;
constexpr quint32 TagSet = 46;
constexpr quint32 Tag = 47;
constexpr quint32 Scene = 48;
constexpr quint32 EdmxBus = 57;
constexpr quint32 Playlist = 5;
} // namespace ArrayIds

constexpr int PlaylistDatabase = 3;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

template <class T>
Archive::ConstObjectPtr<T> find(quint32 arrayId, quint32 id, int databaseId = 0)
{
    if (id == None)
        return {};
    return Model::findObjectOf<T>(arrayId, id, databaseId);
}

QString number(qint32 userNumber)
{
    return QString::number(quint32(userNumber));
}

// "Word N" from a template with %1.
QString templated(const char* text, qint32 userNumber)
{
    return tr(text).arg(number(userNumber));
}

// "Word" + " " + N.
QString joined(const char* word, qint32 userNumber)
{
    return tr(word) + QLatin1Char(' ') + number(userNumber);
}

// The common steps once the object is found: the name or the default, the flag, the prefix.
QString compose(qint32 userNumber, const QString& name, const QString& fallback, bool withNumber, bool* isDefault)
{
    const bool useDefault = name.isEmpty();
    if (isDefault)
        *isDefault = useDefault;
    const QString& text = useDefault ? fallback : name;
    return withNumber ? number(userNumber) + QLatin1String(": ") + text : text;
}

// As compose, with the default "Word %1" built only when the name is empty.
QString composeDefault(qint32 userNumber, const QString& name, const char* defaultText, bool withNumber, bool* isDefault)
{
    return compose(userNumber, name, name.isEmpty() ? templated(defaultText, userNumber) : QString(), withNumber,
                   isDefault);
}

QString fileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The name of the element definition a fixture element instantiates, in the model of the given
// fixture; empty when any link is missing.
QString elementDefinitionName(const Fixture& fixture, quint32 elementId)
{
    const auto element = find<FixtureElement>(ArrayIds::FixtureElement, elementId);
    if (!element)
        return {};
    const auto model = find<FixtureModel>(ArrayIds::FixtureModel, fixture.getFixtureModelId());
    if (!model)
        return {};
    const FixtureModelElement* definition = model->element(element->getModelElementNumber());
    return definition ? definition->name : QString();
}

} // namespace

QString groupDisplayName(quint32 groupId, bool withNumber, bool* isDefault)
{
    static const char* const reserved[] = {QT_TRANSLATE_NOOP("QObject", "Audio"),
                                           QT_TRANSLATE_NOOP("QObject", "Controllers"),
                                           QT_TRANSLATE_NOOP("QObject", "Scenes"),
                                           QT_TRANSLATE_NOOP("QObject", "DALI")};
    if (groupId >= 0xFFFC && groupId <= 0xFFFF)
        return tr(reserved[groupId - 0xFFFC]);
    const auto group = find<Group>(ArrayIds::Group, groupId);
    if (!group)
        return {};
    const qint32 n = group->getUserNumber();
    return composeDefault(n, group->getUserName(), "Group %1", withNumber && n != 0, isDefault);
}

QString timelineDisplayName(quint32 timelineId, bool withNumber, bool* isDefault)
{
    const auto timeline = find<Timeline>(ArrayIds::Timeline, timelineId);
    if (!timeline)
        return {};
    const UserObjectId& id = timeline->userObjectId();
    return composeDefault(id.getUserNumber(), id.getUserName(), "Timeline %1", withNumber,
                   isDefault);
}

QString sceneDisplayName(quint32 sceneId, bool withNumber, bool* isDefault)
{
    const auto scene = find<StaticScene>(ArrayIds::StaticScene, sceneId);
    if (!scene)
        return {};
    const UserObjectId& id = scene->userObjectId;
    return composeDefault(id.getUserNumber(), id.getUserName(), "Scene %1", withNumber,
                   isDefault);
}

QString compositionDisplayName(quint32 compositionId, bool withNumber, bool* isDefault, int databaseId)
{
    const auto composition = find<Composition>(ArrayIds::Composition, compositionId, databaseId);
    if (!composition)
        return {};
    const UserObjectId& id = composition->userId();
    return compose(id.getUserNumber(), id.getUserName(), joined("Composition", id.getUserNumber()), withNumber,
                   isDefault);
}

QString adjustmentDisplayName(quint32 adjustmentId, bool withNumber, bool* isDefault)
{
    const auto adjustment = find<Adjustment>(ArrayIds::Adjustment, adjustmentId);
    if (!adjustment)
        return {};
    const UserObjectId& id = adjustment->userId();
    return compose(id.getUserNumber(), id.getUserName(), joined("Adjustment", id.getUserNumber()), withNumber,
                   isDefault);
}

QString layoutDisplayName(quint32 layoutId, bool* isDefault)
{
    const auto layout = find<Layout>(ArrayIds::Layout, layoutId);
    if (!layout)
        return {};
    if (layout->getUserName().isEmpty()) {
        const qint32 controller = NameLookups::controllerOfLayout(layoutId);
        if (controller != -1)
            return controllerDisplayName(quint32(controller), false, 6);
    }
    const qint32 n = layout->getUserNumber();
    return composeDefault(n, layout->getUserName(), "Layout %1", false, isDefault);
}

QString fixtureDisplayName(quint32 fixtureId, bool withNumber)
{
    const auto fixture = find<Fixture>(ArrayIds::Fixture, fixtureId);
    if (!fixture)
        return {};
    return compose(fixture->getUserNumber(), fixture->getUserName(), QString(), withNumber, nullptr);
}

QString fixtureElementDisplayName(quint32 fixtureId, quint32 elementId, bool withNumber)
{
    const auto fixture = find<Fixture>(ArrayIds::Fixture, fixtureId);
    if (!fixture)
        return {};
    QString text = compose(fixture->getUserNumber(), fixture->getUserName(), QString(), withNumber, nullptr);
    if (elementId != None) {
        // A missing element or definition leaves the suffix out.
        const QString element = elementDefinitionName(*fixture, elementId);
        if (!element.isEmpty())
            text += QLatin1String(" - ") + element;
    }
    return text;
}

QString fontDisplayName(quint32 fontId, bool* isDefault, int databaseId)
{
    const auto font = find<FontData>(ArrayIds::Font, fontId, databaseId);
    if (!font)
        return {};
    return composeDefault(font->id.getUserNumber(), font->id.getUserName(), "Font %1",
                   false, isDefault);
}

QString interfaceFontDisplayName(quint32 fontId, bool* isDefault)
{
    const auto font = find<InterfaceFont>(InterfaceFontArrayId, fontId);
    if (!font)
        return {};
    const qint32 n = qint32(font->getNumber());
    return composeDefault(n, font->getFamily(), "Font %1", false, isDefault);
}

QString interfaceDisplayName(quint32 interfaceId, bool* isDefault)
{
    const auto configuration = find<InterfaceConfiguration>(InterfaceConfigurationArrayId, interfaceId);
    if (!configuration)
        return {};
    const qint32 n = qint32(configuration->getUserNumber());
    return composeDefault(n, configuration->getUserName(), "Interface %1", false, isDefault);
}

QString pageSwitcherDisplayName(quint32 switcherId, bool* isDefault)
{
    const auto switcher = find<InterfacePageSwitcher>(InterfacePageSwitcherArrayId, switcherId);
    if (!switcher)
        return {};
    const qint32 n = switcher->getUserNumber();
    return composeDefault(n, switcher->getUserName(), "Page Switcher %1", false, isDefault);
}

QString mediaClipDisplayName(quint32 clipId, bool* isDefault)
{
    const auto clip = find<MediaClip>(ArrayIds::MediaClip, clipId);
    if (!clip)
        return {};
    QString fallback = fileNamePart(clip->resourcePath());
    if (fallback.isEmpty())
        fallback = templated("Media %1", clip->getUserNumber());
    return compose(clip->getUserNumber(), clip->getUserName(), fallback, false, isDefault);
}

QString triggerScriptDisplayName(quint32 scriptId, bool* isDefault)
{
    const auto script = find<TriggerScript>(ArrayIds::TriggerScript, scriptId);
    if (!script)
        return {};
    const UserObjectId& id = script->userObjectId();
    return composeDefault(id.getUserNumber(), id.getUserName(), "Trigger Script %1", false,
                   isDefault);
}

QString triggerDisplayName(const Trigger& trigger, bool withNumber, bool* isDefault)
{
    const UserObjectId& id = trigger.userObjectId();
    return composeDefault(id.getUserNumber(), id.getUserName(), "Trigger %1", withNumber,
                   isDefault);
}

QString triggerDisplayName(quint32 triggerId, bool withNumber, bool* isDefault)
{
    const auto trigger = find<Trigger>(ArrayIds::Trigger, triggerId);
    return trigger ? triggerDisplayName(*trigger, withNumber, isDefault) : QString();
}

QString spaceDisplayName(quint32 spaceId, bool withNumber, bool* isDefault)
{
    const auto space = getSpace(spaceId);
    if (!space)
        return {};
    const qint32 n = space->getUserNumber();
    return composeDefault(n, space->getUserName(), "Space %1", withNumber, isDefault);
}

QString pixtureGroupDisplayName(quint32 groupId, bool withNumber, bool* isDefault)
{
    const auto group = find<PixtureGroup>(ArrayIds::PixtureGroup, groupId);
    if (!group)
        return {};
    const qint32 n = group->id.getUserNumber();
    return composeDefault(n, group->id.getUserName(), "Group %1", withNumber, isDefault);
}

QString tagDisplayName(quint32 tagId, bool* isDefault)
{
    const auto tag = getTag(tagId);
    if (!tag)
        return {};
    return compose(tag->getUserNumber(), tag->getUserName(), defaultTagName(*tag), false, isDefault);
}

DisplayText tagSetDisplayName(const TagSetNameRequest& request)
{
    const auto tagSet = getTagSet(request.tagSetId);
    if (!tagSet)
        return {};
    const qint32 n = tagSet->id.getUserNumber();
    const quint8 type = tagSet->getType();
    const QString fallback = type == TagSet::Custom ? templated("Custom %1", n) : tagSetTypeName(type);
    DisplayText result;
    result.text = compose(n, tagSet->id.getUserName(), fallback, request.withNumber, &result.isDefault);
    return result;
}

QString taggedSceneDisplayName(quint32 sceneId, bool withNumber, bool* isDefault)
{
    const auto scene = getScene(sceneId);
    if (!scene)
        return {};
    if (scene->sceneType == 3) {
        if (isDefault)
            *isDefault = true;
        return tr("Off");
    }
    const qint32 n = scene->userObjectId.getUserNumber();
    const QString fallback = sceneTypeName(scene->sceneType) + QLatin1Char(' ') + number(n);
    return compose(n, scene->userObjectId.getUserName(), fallback, withNumber, isDefault);
}

QString playlistDisplayName(quint32 playlistId, bool* isDefault)
{
    const auto playlist = find<Vask::Playlist>(ArrayIds::Playlist, playlistId, PlaylistDatabase);
    if (!playlist)
        return {};
    const qint32 n = playlist->id.getUserNumber();
    return composeDefault(n, playlist->id.getUserName(), "Playlist %1", false, isDefault);
}

QString customPresetDisplayName(quint32 presetId)
{
    const auto preset = find<CustomPreset>(ArrayIds::CustomPreset, presetId);
    if (!preset)
        return {};
    const QString name = preset->getUserName();
    return name.isEmpty() ? tr("Unnamed preset") : name;
}

QString objectFolderDisplayName(quint32 folderId)
{
    static const char* const roots[] = {QT_TRANSLATE_NOOP("QObject", "Media"),
                                        QT_TRANSLATE_NOOP("QObject", "Custom Presets"),
                                        QT_TRANSLATE_NOOP("QObject", "Scenes"),
                                        QT_TRANSLATE_NOOP("QObject", "Recordings")};
    if (folderId <= 3)
        return tr(roots[folderId]);
    const auto folder = find<ObjectFolder>(ArrayIds::ObjectFolder, folderId);
    if (!folder)
        return {};
    return folder->getUserName().isEmpty() ? tr("Unnamed Folder") : folder->getUserName();
}

QString ioModuleInstanceName(const IoModule* module, const IoMInstance* instance, bool* isDefault)
{
    if (!module || !instance)
        return {};
    const UserObjectId& id = instance->userObjectId();
    return compose(id.getUserNumber(), id.getUserName(), module->package().name + QLatin1Char(' ') + number(id.getUserNumber()),
                   false, isDefault);
}

QString ioModuleInstanceDisplayName(quint32 instanceId, bool* isDefault)
{
    const auto instance = find<IoMInstance>(ArrayIds::IoMInstance, instanceId);
    if (!instance)
        return {};
    const UserObjectId& id = instance->userObjectId();
    QString moduleName = QStringLiteral("???");
    if (id.getUserName().isEmpty()) {
        if (const auto module = find<IoModule>(ArrayIds::IoModule, instance->moduleNumber()))
            moduleName = module->package().name;
    }
    return compose(id.getUserNumber(), id.getUserName(), moduleName + QLatin1Char(' ') + number(id.getUserNumber()),
                   false, isDefault);
}

QString kinetPowerSupplyDisplayName(quint32 supplyId, bool withNumber, bool useTypeName, bool* isDefault)
{
    const auto supply = find<KinetPowerSupply>(ArrayIds::KinetPowerSupply, supplyId);
    if (!supply)
        return {};
    return compose(supply->getUserNumber(), supply->getUserName(), useTypeName ? supply->getTypeName() : QString(),
                   withNumber, isDefault);
}

QString edmxPassThroughBusDisplayName(quint32 busId, bool withNumber, bool withSource, bool* isDefault)
{
    const auto bus = find<EdmxPassThroughBus>(ArrayIds::EdmxBus, busId);
    if (!bus)
        return {};
    const qint32 n = bus->getUserNumber();
    QString text = composeDefault(n, bus->getName(), "Bus %1", withNumber, isDefault);
    const quint8 protocol = bus->getSourceProtocol();
    if (withSource && (protocol == 2 || protocol == 3) && bus->getSourceUniverse() != 0xFFFF)
        text += QLatin1String(" - ") + edmxSourceProtocolName(protocol) + QLatin1Char(' ')
                + QString::number(bus->getSourceUniverse());
    return text;
}

QString pixtureDisplayName(quint32 pixtureKey, bool withNumber)
{
    const quint32 container = pixtureKey & 0xFF;
    if (pixtureKey > 0xFFFFFEFFu || container == 0xFF)
        return {};
    const auto pixtures = find<PixtureContainer>(ArrayIds::PixtureContainer, container);
    if (!pixtures)
        return {};
    const Pixture& pixture = pixtures->getPixture(pixtureKey >> 8);
    QString text;
    if (pixture.modelIndex != Pixture::NoModel) {
        if (const auto model = find<FixtureModel>(ArrayIds::FixtureModel, pixture.modelIndex))
            text = model->getDisplayName(false);
    }
    return withNumber ? QString::number(pixture.number()) + QLatin1String(": ") + text : text;
}

Archive::ConstObjectPtr<Space> getSpace(quint32 id, int databaseId)
{
    return find<Space>(ArrayIds::Space, id, databaseId);
}

Archive::ConstObjectPtr<Scene> getScene(quint32 id, int databaseId)
{
    return find<Scene>(ArrayIds::Scene, id, databaseId);
}

Archive::ConstObjectPtr<Tag> getTag(quint32 id, int databaseId)
{
    return find<Tag>(ArrayIds::Tag, id, databaseId);
}

Archive::ConstObjectPtr<TagSet> getTagSet(quint32 id, int databaseId)
{
    return find<TagSet>(ArrayIds::TagSet, id, databaseId);
}

QString defaultTagName(const Tag& tag)
{
    return templated("Tag %1", tag.getUserNumber());
}

QString defaultTagNameById(quint32 tagId)
{
    const auto tag = getTag(tagId);
    return tag ? defaultTagName(*tag) : QString();
}
