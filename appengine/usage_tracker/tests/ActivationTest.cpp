// The activation rebuild over real projects: every record made once, the order of the scans,
// the trigger, condition and action filing table, and identical indexes after saving and
// reopening a project.

#include "UsageDump.h"

#include "archive/Database.h"
#include "archive/ArchiveException.h"
#include "model/Group.h"
#include "model/GuiFeatures.h"
#include "model/Layout.h"
#include "model/ObjectFolder.h"
#include "model/ProjectProperties.h"
#include "model/ProjectSettings.h"
#include "model/RemoteDevice.h"
#include "model/Tags.h"
#include "model/dali/DaliInterface.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/ProjectReplication.h"
#include "archive/project/DmxRecordingIdentity.h"
#include "output/Universe.h"
#include "programming/FontData.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "stations/Station.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr quint32 LayoutArray = 23;
constexpr quint32 SpaceArray = 45;
constexpr quint32 TagSetArray = 46;
constexpr quint32 TagArray = 47;
constexpr quint32 SceneArray = 48;

// A project database kept in files in a temporary folder, so that it can be saved and opened
// again as a new database.
class Activation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("project.molt"));
        open(false);
    }
    void TearDown() override
    {
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    void open(bool existing)
    {
        m_db = Archive::createDatabase(ModelTest::projectConfig(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::DatabaseLoadRequest request;
        request.path = m_path;
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = existing;
        Archive::loadDatabase(request, m_db);
    }

    // Saves, closes and opens the project again, with an empty usage array.
    void saveAndReopen()
    {
        Archive::saveDatabase(m_db, Archive::SAVE_FORCE);
        Archive::deleteDatabase(m_db);
        open(true);
    }

    template <class T>
    quint32 add(quint32 arrayId, const T& object, quint32 wanted = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new T(object));
        Archive::ObjectId id = wanted;
        Archive::addObject(arrayId, id, p);
        t.commit();
        return id;
    }

    static void activate()
    {
        Archive::EditTransaction t;
        UsageTracker::activateProject();
        t.commit();
    }

    static qint32 uses(qint32 feature)
    {
        return UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(feature);
    }

    TestSupport::TempDir m_dir;
    QString m_path;
    int m_db = -1;
};

TEST_F(Activation, EmptyProjectGetsEveryRecordEmpty)
{
    ProjectProperties properties;
    properties.setSimulationAudioEnabled(true);
    properties.setCloudSiteId(QStringLiteral("site-1"));
    add(0, properties, 0);
    activate();

    quint32 records = 0;
    for (quint32 kind = 0; kind < Usage::KindCount; ++kind)
        if (UsageTracker::readRecord(kind, false))
            ++records;
    EXPECT_EQ(records, 36u);
    for (const quint32 none : {27u, 33u, 34u, 37u, 39u})
        EXPECT_FALSE(UsageTracker::readRecord(none, false)) << none;

    // Fixed pools hold only 0; every next-number counter is 1.
    EXPECT_EQ(UsageTracker::committedRecord<FixtureUsage>()->numbers.usedCount(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<GroupUsage>()->numbers.usedCount(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<StationUsage>()->numbers.usedCount(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<TriggerUsage>()->numbers.usedCount(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<LayoutUsage>()->nextNumber.value(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<PixelMatrixUsage>()->nextNumber.value(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<TriggerScriptUsage>()->nextNumber.value(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<InterfaceControlUsage>()->nextInterfaceSerial.value(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<InterfaceControlUsage>()->nextFontSerial.value(), 1u);
    EXPECT_EQ(UsageTracker::committedRecord<DaliInterfaceUsage>()->nextNumber.value(), 1u);
    EXPECT_EQ(UsageTracker::freeFunctionIdCount(), 128 - 32);

    // Only the project properties count features: timeline audio and the remote site.
    const auto features = UsageTracker::committedRecord<GuiFeatureUsage>();
    EXPECT_EQ(features->useCounts, (std::map<qint32, qint32>{{32, 1}, {37, 1}}));
    EXPECT_TRUE(features->hintCounts.empty());
}

TEST_F(Activation, SavedAndReopenedProjectsGiveTheSameIndex)
{
    Controller kvd(ControllerTypes::Kvd);
    kvd.setUserNumber(4);
    kvd.setSerialNumber(QStringLiteral("K-4"));
    const quint32 controller = add(Controller::ArrayId, kvd);
    Layout layout;
    layout.setUserNumber(3);
    add(LayoutArray, layout);
    add(Universe::ArrayId, Universe(1, Patch::UniverseKey{Patch::ProtocolArtNet, 7, 0}, qint32(controller)));
    add(Universe::ArrayId, Universe(2, Patch::UniverseKey{Patch::ProtocolDmx, 0, 0}, qint32(controller)));
    KinetPowerSupply supply;
    supply.setUserNumber(9);
    supply.setAddress(0x0A000009);
    const quint32 s = add(KinetPowerSupply::ArrayId, supply);
    const quint32 kinet = add(Universe::ArrayId, Universe(3, Patch::UniverseKey{Patch::ProtocolKinet, s, 1}, qint32(controller)));
    RemoteDevice zek(RDKey{RemoteDevice::Zek80, 2});
    zek.setControllerId(controller);
    zek.setSerialNumber(QStringLiteral("Z-2"), 0);
    add(20, zek);
    PlaybackGroup playbackGroup;
    playbackGroup.userObjectId.setUserNumber(5);
    const quint32 pg = add(PlaybackGroup::ArrayId, playbackGroup);
    StaticScene scene;
    scene.userObjectId.setUserNumber(12);
    scene.playbackGroup = pg;
    const quint32 staticScene = add(StaticScene::ArrayId, scene);
    Trigger trigger;
    trigger.setUserObjectId(UserObjectId(3, QStringLiteral("Started")));
    TriggerData data;
    data.setType(TriggerData::SceneStarted);
    data.parameters.playback.object = qint32(staticScene);
    data.parameters.playback.playbackGroup = qint32(pg);
    trigger.setTriggerData(data);
    add(Trigger::ArrayId, trigger);
    TagSet tagSet;
    tagSet.id.setUserNumber(2);
    DaysOfWeekTag weekend;
    weekend.setUserNumber(1);
    weekend.setDay(0, true);
    weekend.setDay(6, true);
    tagSet.tags.push_back(add(TagArray, weekend));
    add(TagSetArray, tagSet);
    Scene tagged;
    tagged.userObjectId.setUserNumber(8);
    tagged.setTag(qint32(tagSet.tags.front()), true);
    add(SceneArray, tagged);
    ObjectFolder folder;
    folder.insertObject(Archive::ObjectTag(0, StaticScene::ArrayId, staticScene), 0);
    add(ObjectFolder::ArrayId, folder);

    activate();
    const QString first = UsageTest::dumpRecords();
    EXPECT_TRUE(first.contains(QStringLiteral("Z-2>"))) << qPrintable(first);
    EXPECT_EQ(UsageTracker::staticSceneFolder(staticScene), 0);
    EXPECT_EQ(UsageTracker::universeOfPowerSupplyPort(s, 1), qint32(kinet));
    EXPECT_EQ(UsageTracker::weekdayTag(6), qint32(tagSet.tags.front()));

    // The index is never saved: each reopened project starts without it and rebuilds the same.
    for (int cycle = 0; cycle < 2; ++cycle) {
        saveAndReopen();
        EXPECT_FALSE(UsageTracker::readRecord(Usage::UniverseKind, false));
        activate();
        EXPECT_EQ(UsageTest::dumpRecords(), first) << "cycle " << cycle;
    }
    EXPECT_FALSE(UsageTracker::readRecord(Usage::ResourceManagerObject, false));
}

TEST_F(Activation, ScanOrderDecidesNumbersOwnersAndFolders)
{
    Layout three;
    three.setUserNumber(3);
    Layout seven;
    seven.setUserNumber(7);
    add(LayoutArray, three);
    add(LayoutArray, seven);
    // DALI interfaces and fonts take the same rule: the highest number plus one.
    DaliInterface daliFive;
    daliFive.setUserNumber(5);
    DaliInterface daliTwo;
    daliTwo.setUserNumber(2);
    add(DaliInterface::ArrayId, daliFive);
    add(DaliInterface::ArrayId, daliTwo);
    FontData font;
    font.id.setUserNumber(12);
    add(11, font);

    FixtureModel model = ModelTest::barModel(2);
    model.spec.modelClass = FixModelClassDali;
    const quint32 modelId = add(FixtureModel::ArrayId, model);
    const quint32 key = Archive::ConstObjectPtr<FixtureModel>(Archive::getObject(FixtureModel::ArrayId, modelId))->key().word();
    Group byModel;
    byModel.setUserNumber(6);
    byModel.setFixtureModelKey(FixtureModelKey(key));
    const quint32 modelGroup = add(Group::ArrayId, byModel);
    Group second;
    second.setUserNumber(0);
    second.setFixtureModelKey(FixtureModelKey(key));
    add(Group::ArrayId, second); // the same model: its entry is not filed, nor counted

    Group spaceGroup;
    spaceGroup.setUserNumber(1);
    spaceGroup.setSpaceNumber(0);
    spaceGroup.setFixtureSamplerNumber(4);
    const quint32 g = add(Group::ArrayId, spaceGroup);
    Space space;
    space.setUserNumber(1);
    space.setSpaceReference(4);
    const quint32 sp = add(SpaceArray, space);

    StaticScene scene;
    const quint32 staticScene = add(StaticScene::ArrayId, scene);
    ObjectFolder early;
    early.insertObject(Archive::ObjectTag(0, StaticScene::ArrayId, staticScene), 0);
    early.insertObject(Archive::ObjectTag(0, Timeline::ArrayId, 0), 1); // not a foldered array
    add(ObjectFolder::ArrayId, early, 2);
    ObjectFolder late;
    late.insertObject(Archive::ObjectTag(0, StaticScene::ArrayId, staticScene), 0);
    add(ObjectFolder::ArrayId, late, 4);

    activate();
    EXPECT_EQ(UsageTracker::committedRecord<LayoutUsage>()->nextNumber.value(), 8u);
    EXPECT_EQ(UsageTracker::committedRecord<DaliInterfaceUsage>()->nextNumber.value(), 6u);
    EXPECT_EQ(UsageTracker::committedRecord<FontUsage>()->nextNumber.value(), 13u);
    EXPECT_EQ(UsageTracker::fixtureModelGroup(key), qint32(modelGroup));
    EXPECT_TRUE(UsageTracker::isNumberFree(5, 6, 0xFFFFFFFFu));
    EXPECT_FALSE(UsageTracker::isNumberFree(5, 1, 0xFFFFFFFFu));
    EXPECT_TRUE(UsageTracker::hasDaliFixtureModelGroups());
    EXPECT_FALSE(UsageTracker::hasOtherFixtureModelGroups());
    EXPECT_EQ(UsageTracker::committedRecord<GroupUsage>()->daliClassCount, 1);
    EXPECT_EQ(UsageTracker::samplerUser(4), quint64(SpaceArray) | quint64(sp) << 32);
    EXPECT_NE(UsageTracker::samplerUser(4), quint64(Group::ArrayId) | quint64(g) << 32);
    EXPECT_EQ(UsageTracker::staticSceneFolder(staticScene), 4);
    EXPECT_EQ(UsageTracker::committedRecord<ObjectFolderUsage>()->staticSceneFolders.size(), 1u);
}

// ---- The filing table of triggers, conditions and actions

struct ActionCase {
    const char* name;
    std::function<void(TriggerActionData&)> set;
    std::map<qint32, qint32> features;
    std::vector<std::pair<quint32, quint32>> used; // (array, id)
};

TEST_F(Activation, TriggersConditionsAndActionsFileTheirUses)
{
    // A "Scene Started" trigger on static scene 4 in playback group 2.
    Trigger started;
    TriggerData data;
    data.setType(TriggerData::SceneStarted);
    data.setController(-1);
    data.parameters.playback.object = 4;
    data.parameters.playback.playbackGroup = 2;
    started.setTriggerData(data);
    const quint32 t = add(Trigger::ArrayId, started);
    // An "IO Module" trigger without an instance.
    Trigger io;
    TriggerData ioData;
    ioData.setType(TriggerData::IoModule);
    ioData.setController(-1);
    io.setTriggerData(ioData);
    add(Trigger::ArrayId, io);

    activate();
    EXPECT_EQ(*UsageTracker::usersOf(6, 4, 16), (Usage::IdSet{t}));
    EXPECT_EQ(*UsageTracker::usersOf(54, 2, 16), (Usage::IdSet{t}));
    EXPECT_EQ(uses(6), 1);
    EXPECT_EQ(uses(27), 0); // no instance: no IO module feature
    EXPECT_TRUE(UsageTracker::usersOf(41, 0xFFFFFFFFu, 16).empty());
}

void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActionFiling : public Activation, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionFiling, FilesItsUsesAndFeatures)
{
    const ActionCase& c = GetParam();
    TriggerAction action;
    TriggerActionData data;
    data.setController(-1);
    c.set(data);
    action.setActionData(data);
    const quint32 a = add(TriggerAction::ArrayId, action);
    activate();
    const auto features = UsageTracker::committedRecord<GuiFeatureUsage>();
    EXPECT_EQ(features->useCounts, c.features);
    for (const auto& [array, id] : c.used)
        EXPECT_EQ(*UsageTracker::usersOf(array, id, 18), (Usage::IdSet{a})) << array << "/" << id;
    if (c.used.empty()) {
        EXPECT_TRUE(UsageTracker::committedRecord<GroupUsage>()->users.entries().empty());
        EXPECT_TRUE(UsageTracker::committedRecord<PlaybackGroupUsage>()->users.entries().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionFiling,
    ::testing::Values(
        ActionCase{"StartTimelineWithoutGroup",
                   [](TriggerActionData& d) {
                       d.setType(TriggerActionData::StartTimeline);
                       d.parameters.object.id = 3;
                       d.getReleaseParameters()->group = -1;
                   },
                   {},
                   {{Timeline::ArrayId, 3}}},
        ActionCase{"SetRgbOnContentTarget3",
                   [](TriggerActionData& d) {
                       d.setType(TriggerActionData::SetRgb);
                       d.parameters.intensity.targetKind = 4;
                       d.parameters.intensity.target = 3;
                   },
                   {{25, 1}, {26, 1}, {35, 1}},
                   {}},
        ActionCase{"SetRgbOnContentTarget0",
                   [](TriggerActionData& d) {
                       d.setType(TriggerActionData::SetRgb);
                       d.parameters.intensity.targetKind = 4;
                       d.parameters.intensity.target = 0;
                   },
                   {{25, 1}},
                   {}},
        ActionCase{"SetRgbOnGroup",
                   [](TriggerActionData& d) {
                       d.setType(TriggerActionData::SetRgb);
                       d.parameters.intensity.targetKind = 3;
                       d.parameters.intensity.target = 7;
                   },
                   {},
                   {{Group::ArrayId, 7}}},
        ActionCase{"DisableDmxOutput",
                   [](TriggerActionData& d) {
                       d.setType(TriggerActionData::DisableOutput);
                       d.parameters.output.protocolId = 1;
                   },
                   {},
                   {}},
        ActionCase{"StartTimelineFromVariable",
                   [](TriggerActionData& d) {
                       d.setType(TriggerActionData::StartTimeline);
                       d.parameters.object.id = 3;
                       d.parameters.object.variable = 2;
                   },
                   {{18, 1}},
                   {{Timeline::ArrayId, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Activation, UsedTriggerVariablesEnableADisabledFeatureOnly)
{
    for (const qint32 state : {GuiFeatures::Disabled, GuiFeatures::Auto}) {
        GuiFeatures features;
        features.setFeatureState(18, state);
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new GuiFeatures(features));
        Archive::ObjectId id = 2;
        Archive::addObject(0, id, p);
        t.commit();

        TriggerAction action;
        TriggerActionData data;
        data.setType(TriggerActionData::SetVolume);
        data.setController(-1);
        data.parameters.device.levelVariable = 0;
        action.setActionData(data);
        add(TriggerAction::ArrayId, action);
        activate();
        const auto stored = Archive::ConstObjectPtr<GuiFeatures>(Archive::getObject(0, 2));
        EXPECT_EQ(stored->getFeatureState(18), state == GuiFeatures::Disabled ? GuiFeatures::Enabled : GuiFeatures::Auto);

        // The next round opens a fresh project.
        TearDown();
        SetUp();
    }
}

// ---- Bad input

TEST_F(Activation, ObjectsOfAnotherClassAreSkipped)
{
    // A tag in the layout array and a layout in the tag array: neither is filed as the other.
    Tag stray;
    stray.setUserNumber(50);
    add(LayoutArray, stray);
    Layout layout;
    layout.setUserNumber(2);
    add(TagSetArray, layout);
    activate();
    EXPECT_EQ(UsageTracker::committedRecord<LayoutUsage>()->nextNumber.value(), 1u);
    EXPECT_TRUE(UsageTracker::committedRecord<TagUsage>()->tagSetTypeCounts.empty());
}

TEST_F(Activation, AnErrorRollsTheWholeIndexBack)
{
    add(LayoutArray, Layout());
    // An object of a usage-record kind that is no usage record makes the pass fail half-way.
    Archive::EditTransaction t;
    Archive::ObjectPtr odd(new Tag());
    Archive::ObjectId id = Usage::TagKind;
    Archive::addObject(Usage::ArrayId, id, odd);
    t.commit();

    try {
        Archive::EditTransaction edit;
        UsageTracker::activateProject();
        edit.commit();
        FAIL() << "the activation succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("usage record"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(UsageTracker::readRecord(Usage::LayoutKind, false));
    EXPECT_FALSE(UsageTracker::readRecord(Usage::GuiFeatureKind, false));
}

} // namespace

namespace {

// A DMX recording as the index reads it.
class Recording : public Archive::ObjectBase, public ProjectModel::DmxRecordingIdentity {
public:
    Recording* clone() const override { return new Recording(*this); }
    QUuid recordingUuid() const override { return uuid; }
    Usage::Bits outputUniverses() const override { return Usage::Bits(Universe::Capacity); }
    QUuid uuid;
};

TEST_F(Activation, DevicesScenesStationsAndRecordingsAreFiled)
{
    for (const quint32 id : {0u, 1u, 2u})
        add(ProjectReplication::ArrayId, ProjectReplication(), id);
    Scene timelineScene;
    timelineScene.sceneType = 1;
    timelineScene.contentRef = 5;
    const quint32 sc = add(SceneArray, timelineScene);
    PhysicalStation station;
    station.setUserNumber(200);
    const quint32 st = add(StationArrayId, station);
    Recording recording;
    recording.uuid = QUuid::createUuid();
    const quint32 rec = add(55, recording);
    Recording copy = recording; // imported twice: the first keeps the identity
    add(55, copy);
    RemoteDevice panel(RDKey{RemoteDevice::Wnq, 1});
    panel.setInterfaceConfigurationId(3);
    const quint32 wnq = add(20, panel);
    Trigger touch;
    TriggerData data;
    data.setType(TriggerData::TouchButtonEvent);
    data.setController(-1);
    data.device = RDKey{RemoteDevice::Wnq, 1};
    touch.setTriggerData(data);
    const quint32 t = add(Trigger::ArrayId, touch);

    activate();
    EXPECT_EQ(uses(30), 2);
    EXPECT_EQ(UsageTracker::sceneOfTimeline(5), qint32(sc));
    EXPECT_EQ(UsageTracker::numberIndex(50)->numberOf(st), 200u);
    EXPECT_EQ(UsageTracker::dmxRecordingWithUuid(recording.uuid), qint32(rec));
    EXPECT_EQ(*UsageTracker::touchDevicesOfConfiguration(3), (Usage::IdSet{wnq}));
    EXPECT_EQ(*UsageTracker::remoteDeviceReferrers({RemoteDevice::Wnq, 1}, 16), (Usage::IdSet{t}));
    EXPECT_EQ(uses(8), 2); // the touch station and the touch trigger
}

} // namespace
