#include "appengine/fixups/ProjectObjects.h"

#include "appengine/fixups/ProjectInitialiser.h"
#include "archive/ArchiveException.h"
#include "archive/ClassRegistry.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "fixtures/Function.h"
#include "io_modules/IoMTypeTracker.h"
#include "model/ArchiveTypes.h"
#include "model/ColourTag.h"
#include "model/CustomProperties.h"
#include "model/GuiFeatures.h"
#include "model/Group.h"
#include "model/InterfaceManagerState.h"
#include "model/ObjectFolder.h"
#include "model/PanelStates.h"
#include "model/PlanItemMaskState.h"
#include "model/ProjectInputs.h"
#include "model/ProjectProperties.h"
#include "model/ProjectSettings.h"
#include "model/ViewStates.h"
#include "model/WebInterfaceProperties.h"
#include "output/FixtureToolTipOptionsState.h"
#include "output/HarvelConfigData.h"
#include "output/ProjectReplication.h"
#include "output/RdmProjectProperties.h"
#include "programming/Cuelist.h"
#include "programming/Curves.h"
#include "programming/DynamicText.h"
#include "programming/PresetTemplateState.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <QtCore/QObject>
#include <QtCore/QSettings>

#include <random>
#include <typeinfo>

namespace ProjectObjects {

namespace {

constexpr quint32 MiscArray = 0;
constexpr quint32 ResourceManagerArray = 37;
constexpr quint32 ColourTagArray = 59;
constexpr quint32 ReplicationArray = 42;
constexpr quint32 ViewStateArray = 35;

IoMTypeTrackerInitialiser& trackerInitialiser()
{
    static IoMTypeTrackerInitialiser initialiser = &initialiseNewIoMTypeTracker;
    return initialiser;
}

// A class that this program may not have built yet, made through the registry by its id.
void ensureRegisteredObject(quint32 arrayId, quint32 objectId, quint32 typeId, int databaseId,
                            const std::function<void(Archive::ObjectBase&)>& setUp = {})
{
    const Archive::ConstObjectPtr<> present = Archive::getObject(arrayId, objectId, databaseId);
    if (present && present->typeId() == typeId)
        return;
    if (!Model::isTypeBuilt(typeId))
        return;
    Archive::ObjectPtr object(Archive::createObject(typeId));
    if (setUp)
        setUp(*object.get());
    Archive::ObjectId id = objectId;
    Archive::addObject(arrayId, id, object, databaseId);
}

void ensureGroup(quint32 objectId, const QString& name, int databaseId, bool* created)
{
    *created = false;
    if (Archive::ConstObjectPtr<Group>(Archive::getObject(Group::ArrayId, objectId, databaseId)))
        return;
    auto* group = new Group();
    group->setInternal();
    group->setUserNumber(0);
    group->setUserName(name);
    Archive::ObjectPtr object(group);
    Archive::ObjectId id = objectId;
    Archive::addObject(Group::ArrayId, id, object, databaseId);
    *created = true;
}

} // namespace

const BuiltInFunctionRow (&builtInFunctionTable())[28]
{
    static const BuiltInFunctionRow table[28] = {
        {0, "Intensity", 0},       {1, "Cyan", 2},           {2, "Magenta", 2},
        {3, "Yellow", 2},          {4, "Colour Temperature", 2}, {5, "Amber", 7},
        {6, "White", 7},           {7, "Strobe", 0},         {8, "Pan", 1},
        {9, "Tilt", 1},            {11, "Colour", 2},        {10, "Colour Mode", 2},
        {13, "Colour 2", 2},       {12, "Colour Mode 2", 2}, {14, "Gobo Mode", 3},
        {15, "Gobo", 3},           {16, "Gobo <> Mode", 3},  {17, "Gobo <>", 3},
        {18, "Gobo Mode 2", 3},    {19, "Gobo 2", 3},        {20, "Gobo <> Mode 2", 3},
        {21, "Gobo <> 2", 3},      {22, "Iris", 4},          {23, "Warm White", 7},
        {24, "Cool White", 7},     {25, "Hue", 7},           {26, "Saturation", 7},
        {27, "Brightness", 7},
    };
    return table;
}

void setIoMTypeTrackerInitialiser(IoMTypeTrackerInitialiser initialiser)
{
    trackerInitialiser() = std::move(initialiser);
}

QString defaultCloudServiceHost()
{
    return QSettings().value(QStringLiteral("Cloud/ServiceHost"), QString::fromLatin1(DefaultCloudServiceHost)).toString();
}

QString defaultMonitoringHost()
{
    return QSettings().value(QStringLiteral("Cloud/MonitoringHost"), QString::fromLatin1(DefaultMonitoringHost)).toString();
}

void addDefaultColourTag(quint32 objectId, quint32 rgb, int databaseId)
{
    Archive::ObjectPtr tag(new ColourTag(0xFF000000u | rgb));
    Archive::ObjectId id = objectId;
    Archive::addObject(ColourTagArray, id, tag, databaseId);
}

void ensureProjectObjects(int databaseId)
{
    // 1. The project properties, with the random value that follows the project name.
    if (!Archive::ConstObjectPtr<ProjectProperties>(Archive::getObject(MiscArray, 0, databaseId))) {
        auto* properties = new ProjectProperties();
        properties->setSecurePasswordKey(std::random_device()());
        Archive::ObjectPtr object(properties);
        Archive::ObjectId id = 0;
        Archive::addObject(MiscArray, id, object, databaseId);
    }

    // 2. The singletons.
    ensureObject<TimecodeBuses>(MiscArray, 3, databaseId);
    ensureObject<AudioBuses>(MiscArray, 4, databaseId);
    ensureObject<EthernetSources>(MiscArray, 5, databaseId);
    ensureObject<WebInterfaceProperties>(MiscArray, 6, databaseId);
    ensureRegisteredObject(MiscArray, 7, TriggerDirectoryTypeId, databaseId);
    ensureRegisteredObject(MiscArray, 8, DaliSceneDirectoryTypeId, databaseId);
    ensureRegisteredObject(MiscArray, 9, DaliProjectPropertiesTypeId, databaseId);
    ensureObject<CustomProperties>(MiscArray, 10, databaseId);
    ensureObject<TextSlotValues>(MiscArray, 11, databaseId);
    ensureObject<DirectConnectAddresses>(MiscArray, 13, databaseId);
    ensureObject<ProjectProvenance>(MiscArray, 15, databaseId);
    ensureObject<HarvelConfigData>(MiscArray, 17, databaseId);
    ensureObject<PresetTemplateState>(MiscArray, 18, databaseId);
    ensureObject<RdmProjectProperties>(MiscArray, 21, databaseId);
    ensureObject<BrevixProjectResourceManager>(ResourceManagerArray, 27, databaseId);

    // 3. The default colour tags, only into an empty palette.
    if (Archive::objectCount(ColourTagArray, databaseId) == 0) {
        for (quint32 i = 0; i < 6; ++i)
            addDefaultColourTag(i + 1, DefaultColourTags[i] & 0xFFFFFFu, databaseId);
    }

    // 4. The IO-module type tracker.
    ensureRegisteredObject(MiscArray, 14, IoMTypeTrackerTypeId, databaseId, [](Archive::ObjectBase& tracker) {
        if (trackerInitialiser())
            trackerInitialiser()(tracker, IoMTypeTrackerBits);
    });

    // 5. The GUI feature states: one added earlier in this edit counts.
    if (!Archive::ConstObjectPtr<GuiFeatures>(Archive::getObjectInContext(MiscArray, 2, databaseId))) {
        Archive::ObjectPtr object(new GuiFeatures());
        Archive::ObjectId id = 2;
        Archive::addObject(MiscArray, id, object, databaseId);
    }

    // 6. The project's own replication, named by the database's identity.
    if (!Archive::ConstObjectPtr<ProjectReplication>(Archive::getObject(ReplicationArray, 0, databaseId))) {
        auto* replication = new ProjectReplication();
        replication->setUuid(Archive::databaseUuid(databaseId));
        Archive::ObjectPtr object(replication);
        Archive::ObjectId id = 0;
        Archive::addObject(ReplicationArray, id, object, databaseId);
    }

    // 7. The three built-in groups; a new "All Fixtures" joins "All Groups".
    bool created = false;
    ensureGroup(0, QObject::tr("All Groups"), databaseId, &created);
    ensureGroup(1, QObject::tr("All Fixtures"), databaseId, &created);
    if (created) {
        const Archive::ObjectPtr allGroups = Archive::editObject(Group::ArrayId, 0, databaseId);
        if (auto* group = allGroups.as<Group>())
            group->insertKey(FixOrGroupKey::group(1), -1);
    }
    ensureGroup(2, QObject::tr("All Pixel Matrices"), databaseId, &created);

    // 8. The four top-level object folders.
    for (quint32 folder = 0; folder < 4; ++folder)
        ensureObject<ObjectFolder>(ObjectFolder::ArrayId, folder, databaseId);

    // 9. The saved view states (object 10 is not made).
    ensureObject<ColourDataState>(ViewStateArray, 0, databaseId);
    ensureObject<BrowserState>(ViewStateArray, 1, databaseId);
    ensureObject<LayoutManagerState>(ViewStateArray, 2, databaseId);
    ensureObject<InterfaceManagerState>(ViewStateArray, 3, databaseId);
    ensureObject<ReportWidgetState>(ViewStateArray, 4, databaseId);
    ensureObject<ExportWizardState>(ViewStateArray, 5, databaseId);
    ensureObject<PixelMatrixViewState>(ViewStateArray, 6, databaseId);
    ensureObject<DaliViewState>(ViewStateArray, 7, databaseId);
    ensureObject<ScheduleViewState>(ViewStateArray, 12, databaseId);
    ensureObject<TimelineViewState>(ViewStateArray, 8, databaseId);
    ensureObject<TriggerViewState>(ViewStateArray, 9, databaseId);
    ensureObject<PatchViewState>(ViewStateArray, 11, databaseId);
    ensureObject<OnboardingState>(ViewStateArray, 13, databaseId);
    ensureObject<PlanItemMaskState>(ViewStateArray, 14, databaseId);
    ensureObject<FixtureToolTipOptionsState>(ViewStateArray, 15, databaseId);

    // 10. A cue list beside every timeline.
    Archive::ObjectIterator<Timeline> timelines(Archive::getArray(Timeline::ArrayId, databaseId));
    while (timelines.next())
        ensureObject<Cuelist>(Cuelist::ArrayId, timelines.currentId(), databaseId);

    // 11. The built-in programming tables.
    ensureDefaultCrossfadePaths(databaseId);
    ensureDefaultFxTables(databaseId);
    ensureDefaultDimmerCurves(databaseId);
}

void applyNewProjectDefaults(int databaseId, const ArchiveProjectInitialiser& initialiser)
{
    const auto& record = dynamic_cast<const OrchelinProjectInitialiser&>(initialiser);
    createDefaultFunctions(databaseId);
    createDefaultPlaybackGroups(databaseId);
    applyNewProjectProperties(databaseId, record);
}

void createDefaultFunctions(int databaseId)
{
    for (const BuiltInFunctionRow& row : builtInFunctionTable()) {
        Archive::ObjectPtr object(new Function(QString::fromLatin1(row.name), 1u << row.groupBit));
        Archive::ObjectId id = row.id;
        Archive::addObject(Function::ArrayId, id, object, databaseId);
    }
}

void createDefaultPlaybackGroups(int databaseId)
{
    for (int i = 1; i <= 8; ++i) {
        auto* group = new PlaybackGroup();
        group->userObjectId.setUserNumber(i);
        group->userObjectId.setUserName(QString(QChar(64 + i)));
        Archive::ObjectPtr object(group);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(PlaybackGroup::ArrayId, id, object, databaseId);
    }
}

void applyNewProjectProperties(int databaseId, const OrchelinProjectInitialiser& initialiser)
{
    const Archive::ObjectPtr object = Archive::editObject(MiscArray, 0, databaseId);
    auto* properties = object.as<ProjectProperties>();
    if (!properties)
        throw Archive::archive_exception(12, 0, MiscArray, databaseId);
    properties->setDescription(ProjectInitialiser::title(initialiser), ProjectInitialiser::author(initialiser),
                               ProjectInitialiser::notes(initialiser));
    properties->setLocation(ProjectInitialiser::location(initialiser));
    // The date format and clock of the system locale.
    properties->setLocale(LocaleData());
    properties->setUserApiVersion(12);
    properties->setCloudProviderOrigin(defaultCloudServiceHost());
    properties->setCloudProviderApiDomain(defaultMonitoringHost());
}

} // namespace ProjectObjects
