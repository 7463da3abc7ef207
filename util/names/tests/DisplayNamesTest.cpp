// Display names, target texts, type tables and enumeration words, read from a real project
// database holding real objects.

#include "util/names/DaliDisplayNames.h"
#include "util/names/DisplayNameHooks.h"
#include "util/names/EnumerationTexts.h"
#include "util/names/NameLookups.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/TargetTexts.h"
#include "util/names/TypeNames.h"

#include "fixtures/PixtureContainer.h"
#include "interface/InterfaceControl.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/Layout.h"
#include "model/ObjectFolder.h"
#include "model/Tags.h"
#include "model/dali/DaliInterface.h"
#include "model/dali/DaliScene.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "programming/ContourParameters.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include "model/fixtures/tests/ProjectTestSupport.h"

#include "archive/ArchiveAccess.h"
#include "dali/DaliDeviceInstances.h"
#include "dali/DaliGroups.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/SystemDateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

class DisplayNames : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        PatchCache::instance().clear();
        ModelTest::ProjectDatabase::TearDown();
    }
    // Stores the object under the id in its own committed edit.
    void add(quint32 arrayId, quint32 id, Archive::ObjectBase* object)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(object);
        Archive::ObjectId objectId = id;
        Archive::addObject(arrayId, objectId, p);
        t.commit();
        ASSERT_EQ(objectId, id);
    }
    static UserObjectId user(qint32 number, const char* name = "")
    {
        return UserObjectId(number, QString::fromUtf8(name));
    }
};

struct NameCase {
    const char* what;
    std::function<QString(bool*)> name;
    QString expected;
    // 0 false, 1 true, 2 left as it was.
    int flag;
};

TEST_F(DisplayNames, EveryObjectTypeFollowsTheOneRule)
{
    auto* timeline = new Timeline;
    timeline->setUserObjectId(user(12));
    add(14, 3, timeline);
    auto* namedGroup = new Group;
    namedGroup->setUserNumber(0);
    namedGroup->setUserName(QStringLiteral("Front"));
    add(5, 1, namedGroup);
    auto* unnamedGroup = new Group;
    unnamedGroup->setUserNumber(4);
    add(5, 2, unnamedGroup);
    auto* composition = new Composition;
    composition->setUserId(user(7));
    add(36, 0, composition);
    auto* controller = new Controller(4);
    controller->setUserNumber(2);
    controller->setUserName(QStringLiteral("Video"));
    controller->setDviLayoutId(6);
    add(Controller::ArrayId, 0, controller);
    auto* ownedLayout = new Layout;
    ownedLayout->setUserNumber(9);
    add(23, 6, ownedLayout);
    auto* layout = new Layout;
    layout->setUserNumber(3);
    add(23, 7, layout);
    auto* bus = new EdmxPassThroughBus;
    bus->setUserNumber(5);
    bus->setSourceProtocol(0);
    bus->setSourceUniverse(12);
    add(57, 0, bus);
    auto* artNetBus = new EdmxPassThroughBus;
    artNetBus->setUserNumber(6);
    artNetBus->setName(QStringLiteral("House"));
    artNetBus->setSourceProtocol(2);
    artNetBus->setSourceUniverse(12);
    add(57, 1, artNetBus);
    auto* off = new Scene;
    off->userObjectId = user(8, "Named anyway");
    off->sceneType = 3;
    add(48, 0, off);
    auto* dynamicScene = new Scene;
    dynamicScene->userObjectId = user(8);
    dynamicScene->sceneType = 1;
    add(48, 1, dynamicScene);
    auto* clip = new MediaClip;
    clip->setUserNumber(2);
    clip->setResourcePath(QStringLiteral("media/clips/sunset.mov"));
    add(7, 0, clip);
    auto* folder = new ObjectFolder;
    add(28, 4, folder);
    auto* module = new IoModule;
    module->package().name = QStringLiteral("Weather");
    add(40, 0, module);
    auto* instance = new IoMInstance;
    instance->setModuleNumber(0);
    instance->userObjectId() = user(3);
    add(41, 0, instance);
    auto* orphan = new IoMInstance;
    orphan->setModuleNumber(9);
    orphan->userObjectId() = user(4);
    add(41, 1, orphan);
    auto* supply = new KinetPowerSupply;
    supply->setUserNumber(11);
    add(21, 0, supply);

    const std::vector<NameCase> cases = {
        {"unnamed timeline", [](bool* d) { return timelineDisplayName(3, false, d); }, "Timeline 12", 1},
        {"timeline with number", [](bool* d) { return timelineDisplayName(3, true, d); }, "12: Timeline 12", 1},
        {"group number 0", [](bool* d) { return groupDisplayName(1, true, d); }, "Front", 0},
        {"unnamed group", [](bool* d) { return groupDisplayName(2, true, d); }, "4: Group 4", 1},
        {"reserved group", [](bool* d) { return groupDisplayName(0xFFFE, true, d); }, "Scenes", 2},
        {"reserved audio group", [](bool* d) { return groupDisplayName(0xFFFC, false, d); }, "Audio", 2},
        {"composition", [](bool* d) { return compositionDisplayName(0, false, d); }, "Composition 7", 1},
        {"owned layout", [](bool* d) { return layoutDisplayName(6, d); }, "Video", 2},
        {"own layout", [](bool* d) { return layoutDisplayName(7, d); }, "Layout 3", 1},
        {"bus without source", [](bool* d) { return edmxPassThroughBusDisplayName(0, false, true, d); }, "Bus 5", 1},
        {"Art-Net bus", [](bool* d) { return edmxPassThroughBusDisplayName(1, true, true, d); },
         "6: House - Art-Net 12", 0},
        {"scene off", [](bool* d) { return taggedSceneDisplayName(0, true, d); }, "Off", 1},
        {"dynamic scene", [](bool* d) { return taggedSceneDisplayName(1, true, d); }, "8: Dynamic 8", 1},
        {"media clip file", [](bool* d) { return mediaClipDisplayName(0, d); }, "sunset.mov", 1},
        {"instance", [](bool* d) { return ioModuleInstanceDisplayName(0, d); }, "Weather 3", 1},
        {"instance of a deleted module", [](bool* d) { return ioModuleInstanceDisplayName(1, d); }, "??? 4", 1},
        {"supply without type name", [](bool* d) { return kinetPowerSupplyDisplayName(0, true, false, d); },
         "11: ", 1},
        {"missing timeline", [](bool* d) { return timelineDisplayName(40, true, d); }, "", 2},
        {"timeline -1", [](bool* d) { return timelineDisplayName(None, true, d); }, "", 2},
        {"timeline id of a group", [](bool* d) { return groupDisplayName(3, true, d); }, "", 2},
        {"dali interface", [](bool* d) { return daliInterfaceDisplayName(0, d); }, "", 2},
        {"playlist without its database", [](bool* d) { return playlistDisplayName(0, d); }, "", 2},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool flag = false;
        bool* out = &flag;
        // The "left as it was" cases start from a value no function writes there by chance.
        bool sentinel = true;
        if (c.flag == 2)
            out = &sentinel;
        EXPECT_EQ(c.name(out), c.expected);
        if (c.flag == 2)
            EXPECT_TRUE(sentinel);
        else
            EXPECT_EQ(flag, c.flag == 1);
    }

    EXPECT_EQ(objectFolderDisplayName(2), QStringLiteral("Scenes"));
    EXPECT_EQ(objectFolderDisplayName(4), QStringLiteral("Unnamed Folder"));
    EXPECT_EQ(objectFolderDisplayName(None), QString());
    EXPECT_EQ(pixtureDisplayName(0x000100FF, true), QString());
    EXPECT_EQ(pixtureDisplayName(0xFFFFFF00, true), QString());
    EXPECT_EQ(fixtureDisplayName(None, true), QString());
    EXPECT_EQ(ioModuleInstanceName(nullptr, nullptr), QString());
}

TEST_F(DisplayNames, PicturesOfPixturesAndElements)
{
    auto* model = new FixtureModel;
    model->spec.name = QStringLiteral("Spot 60");
    model->elements.resize(2);
    model->elements[1].name = QStringLiteral("Beam");
    add(34, 5, model);
    auto* fixture = new Fixture;
    fixture->setUserNumber(0);
    fixture->setFixtureModelId(5);
    add(2, 10, fixture);
    add(3, 20, new FixtureElement(10, 1));
    auto* pixtures = new PixtureContainer;
    pixtures->setCapacity(64);
    Pixture pixture;
    pixture.setNumber(31);
    pixture.modelIndex = 5;
    pixtures->addPixture(2, pixture, model);
    add(38, 3, pixtures);

    EXPECT_EQ(fixtureElementDisplayName(10, 20, true), QStringLiteral("0:  - Beam"));
    EXPECT_EQ(fixtureElementDisplayName(10, 99, false), QString());
    // An element whose definition index is past the model's list reads without the suffix.
    add(3, 21, new FixtureElement(10, 7));
    EXPECT_EQ(fixtureElementDisplayName(10, 21, true), QStringLiteral("0: "));
    EXPECT_EQ(targetDisplayName(FixOrGroupKey::element(21), false, false), QString());
    EXPECT_EQ(pixtureDisplayName(2u << 8 | 3u, true), QStringLiteral("31: Spot 60"));
    // Targets of the same objects.
    EXPECT_EQ(targetDisplayName(FixOrGroupKey::fixture(10), false, false), QStringLiteral("0: "));
    EXPECT_EQ(targetDisplayName(FixOrGroupKey::element(20), false, false), QStringLiteral("Beam"));
    const FixOrGroupKey pixtureKey(quint64(11) | quint64(3) << 16 | quint64(2) << 40);
    EXPECT_EQ(targetDisplayName(pixtureKey, false, false), QStringLiteral("31: Spot 60"));
}

TEST_F(DisplayNames, TargetTexts)
{
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(14 | quint64(0x23) << 32), false, false), QStringLiteral("Target 3 [4]"));
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(19 | quint64(40) << 16), false, false),
              QStringLiteral("Simulation audio"));
    // A 16-bit id of 300 names container 255, which never holds pixtures.
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(11 | quint64(300 >> 8) << 8 | quint64(300 & 0xFF) << 16), false, false),
              QString());
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(5), false, false), QStringLiteral("Scenes"));
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(0), false, false), QString());
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(23), false, false), QString());

    auto* controller = new Controller(1);
    controller->setUserNumber(3);
    controller->setUserName(QStringLiteral("Roof"));
    add(Controller::ArrayId, 2, controller);
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(19 | quint64(2) << 16), false, false), QStringLiteral("3: Roof audio"));
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(10 | quint64(2) << 16), false, true), QStringLiteral("3: Roof"));

    EXPECT_EQ(groupFaderKeyText(0, true), QStringLiteral("Invalid GroupFaderKey"));
    EXPECT_EQ(groupFaderKeyText(2 | 1u << 24, true), QStringLiteral("Secondary"));
    EXPECT_EQ(groupFaderKeyText(1 | 0xFFFDu << 16, true), QStringLiteral("Controllers"));

    auto* group = new Group;
    group->setUserNumber(1);
    auto* fixture = new Fixture;
    fixture->setUserNumber(4);
    fixture->setUserName(QStringLiteral("Wash"));
    add(2, 1, fixture);
    group->insertKey(FixOrGroupKey::fixture(1));
    add(5, 0, group);
    EXPECT_TRUE(isMemberNameUnique(0, FixOrGroupKey::fixture(1), QStringLiteral("4: Wash")));
    EXPECT_FALSE(isMemberNameUnique(0, FixOrGroupKey::fixture(2), QStringLiteral("4: Wash")));
    EXPECT_TRUE(isMemberNameUnique(0, FixOrGroupKey::fixture(2), QStringLiteral("Wash")));
}

TEST_F(DisplayNames, DaliGroupsAndScenes)
{
    auto* interface = new DaliInterface;
    interface->setUserNumber(2);
    DaliGroup lobby;
    lobby.name = QStringLiteral("Lobby");
    lobby.members = 1u << 0 | 1u << 2;
    interface->setGroup(DaliInterface::ControlGear, 3, lobby);
    interface->setGroup(DaliInterface::ControlGear, 5, DaliGroup());
    add(12, 7, interface);
    auto* scene = new DaliScene;
    add(13, 1, scene);
    auto* directory = new DaliSceneDirectory;
    directory->assign(1, 4.0);
    add(DaliSceneDirectoryArray, DaliSceneDirectoryObject, directory);
    add(13, 2, new DaliScene);

    bool flag = false;
    EXPECT_EQ(daliInterfaceDisplayName(7, &flag), QStringLiteral("Interface 2"));
    EXPECT_TRUE(flag);
    EXPECT_EQ(targetDisplayName(FixOrGroupKey(8 | quint64(7) << 16 | quint64(3) << 24), false, false),
              QStringLiteral("3: Lobby"));
    EXPECT_EQ(daliGroupDisplayName(7, 5, false, &flag), QStringLiteral("Group 5"));
    EXPECT_TRUE(flag);
    flag = true;
    EXPECT_EQ(daliGroupDisplayName(7, 4, true, &flag), QString());
    EXPECT_TRUE(flag);
    EXPECT_EQ(daliSceneDisplayName(1, &flag), QStringLiteral("Scene 4"));
    EXPECT_EQ(daliSceneDisplayName(2, &flag), QString());

    // Once installed, the build reads the interface's control gear groups.
    EXPECT_FALSE(DaliLookup::groups(7));
    installDisplayNameHooks();
    const std::optional<DaliGroupTable> groups = DaliLookup::groups(7);
    uninstallDisplayNameHooks();
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->memberMask(3), 5u);
    EXPECT_TRUE(groups->hasGroup(5));
    EXPECT_FALSE(groups->hasGroup(4));
    EXPECT_FALSE(DaliLookup::groups(7));
}

TEST_F(DisplayNames, CoverageOfGroupsMatricesAndDaliGroups)
{
    // Fixtures 0-3 on DALI short addresses 0-3 of interface 7's universe; group 3 holds 0 and 2.
    auto* interface = new DaliInterface;
    DaliGroup group;
    group.members = 1u << 0 | 1u << 2;
    interface->setGroup(DaliInterface::ControlGear, 3, group);
    add(12, 7, interface);
    add(12, 8, new DaliInterface); // no control gear groups at all
    auto* universe = new Universe;
    universe->setKey(Patch::UniverseKey{Patch::ProtocolDali, 7, 0});
    for (quint16 f = 0; f < 4; ++f) {
        add(2, f, new Fixture);
        add(3, f, new FixtureElement(f, 0));
        universe->addPatchRecord(Patch::FixtureRecord{qint32(f), 0, f, 1});
    }
    add(Universe::ArrayId, 0, universe);
    PatchCache::instance().rebuild();

    CoverageBits fixtures(16);
    CoverageBits elements(16);
    targetFixtureCoverage(FixOrGroupKey(8 | quint64(7) << 16 | quint64(3) << 24), fixtures, elements);
    EXPECT_EQ(fixtures.count(), 2u);
    EXPECT_TRUE(fixtures.test(0) && fixtures.test(2));
    fixtures.reset();
    targetFixtureCoverage(FixOrGroupKey(8 | quint64(8) << 16 | quint64(3) << 24), fixtures, elements);
    EXPECT_TRUE(fixtures.none());

    // Groups that reach themselves again are expanded once; ids past the sets are left out.
    auto* a = new Group;
    a->insertKey(FixOrGroupKey::group(1));
    a->insertKey(FixOrGroupKey::fixture(9));
    auto* b = new Group;
    b->insertKey(FixOrGroupKey::group(0));
    b->insertKey(FixOrGroupKey::group(1));
    b->insertKey(FixOrGroupKey::element(5));
    b->insertKey(FixOrGroupKey::fixture(4000));
    b->insertKey(FixOrGroupKey::element(60000));
    add(5, 0, a);
    add(5, 1, b);
    targetFixtureCoverage(FixOrGroupKey::group(0), fixtures, elements);
    EXPECT_EQ(fixtures.count(), 1u);
    EXPECT_TRUE(fixtures.test(9));
    EXPECT_EQ(elements.count(), 1u);
    EXPECT_TRUE(elements.test(5));
}

TEST_F(DisplayNames, TagSetsTagsAndControlEvents)
{
    auto* custom = new CustomTagSet;
    custom->id = user(3);
    add(46, 0, custom);
    auto* occupancy = new OccupancyTagSet;
    occupancy->id = user(4);
    add(46, 1, occupancy);
    auto* tag = new Tag;
    tag->setUserNumber(12);
    add(47, 0, tag);
    auto* button = new InterfaceButton;
    button->setCaption(QStringLiteral("Fader"));
    add(InterfaceControlArrayId, 5, button);

    const DisplayText customText = tagSetDisplayName({0, true});
    EXPECT_EQ(customText.text, QStringLiteral("3: Custom 3"));
    EXPECT_TRUE(customText.isDefault);
    EXPECT_EQ(tagSetDisplayName({1, false}).text, QStringLiteral("Occupancy"));
    const DisplayText none = tagSetDisplayName({None, true});
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_FALSE(none.isDefault);
    EXPECT_FALSE(getTagSet(0xFFFF));
    // An object of another class in the array is no tag set.
    auto* stray = new Tag;
    stray->setUserNumber(2);
    add(46, 2, stray);
    EXPECT_FALSE(getTagSet(2));
    EXPECT_TRUE(tagSetDisplayName({2, true}).text.isEmpty());
    EXPECT_TRUE(getTagSet(1));
    EXPECT_EQ(tagDisplayName(0), QStringLiteral("Tag 12"));
    EXPECT_EQ(defaultTagNameById(0), QStringLiteral("Tag 12"));
    EXPECT_TRUE(defaultTagNameById(1).isEmpty());

    EXPECT_EQ(interfaceControlEventText({5, 2}), QStringLiteral("Fader increment"));
    EXPECT_EQ(interfaceControlEventText({5, 9}), QStringLiteral("Fader"));
    EXPECT_TRUE(interfaceControlEventText({6, 1}).isEmpty());
    EXPECT_EQ(presetTargetKindName(0, 0), QStringLiteral("Groups"));
    EXPECT_FALSE(presetTargetKindName(4, 0).isEmpty());
    EXPECT_TRUE(presetTargetKindName(5, 0).isEmpty());
}

TEST(TypeNames, TablesAndFallbacks)
{
    EXPECT_EQ(triggerTypeName(42), QStringLiteral("RDM Poll Finished"));
    EXPECT_EQ(triggerTypeName(43), QStringLiteral("Unknown"));
    EXPECT_EQ(triggerTypeName(-1), QStringLiteral("Unknown"));
    EXPECT_EQ(triggerTypeName(21), QStringLiteral("HUY Button Event"));
    EXPECT_EQ(conditionTypeName(11), QStringLiteral("HUY Button"));
    EXPECT_EQ(conditionTypeName(22), QStringLiteral("Controller Online"));
    EXPECT_EQ(conditionTypeName(23), QStringLiteral("Unknown"));
    EXPECT_EQ(actionTypeName(30), QStringLiteral("Set HUY Button LED"));
    EXPECT_EQ(actionTypeName(57), QStringLiteral("Disable HUY"));
    EXPECT_EQ(actionTypeName(48), QString());
    EXPECT_EQ(actionTypeName(58), QStringLiteral("Set sACN Universe Priority"));
    EXPECT_EQ(actionTypeName(59), QStringLiteral("Unknown"));
    for (const QString& io : {triggerTypeName(33), conditionTypeName(16), actionTypeName(46)})
        EXPECT_EQ(io, QStringLiteral("IO Module"));
    // The references stay valid: the tables are built once.
    EXPECT_EQ(&triggerTypeName(5), &triggerTypeName(5));

    EXPECT_EQ(triggerIconName(42), QStringLiteral("trigger_rdm_poll_finished.svg"));
    for (const qint32 code : {43, 100, -1, 33, 29})
        EXPECT_TRUE(triggerIconName(code).isEmpty()) << code;
    EXPECT_TRUE(conditionIconName(16).isEmpty());
    EXPECT_EQ(conditionIconName(22), QStringLiteral("condition_controller_online.svg"));
    EXPECT_TRUE(actionIconName(46).isEmpty());
    EXPECT_TRUE(actionIconName(48).isEmpty());
    EXPECT_EQ(actionIconName(58), QStringLiteral("action_set_sacn_priority.svg"));
    EXPECT_TRUE(actionIconName(59).isEmpty());

    EXPECT_EQ(astronomicalEventName(6), QStringLiteral("Nautical dusk"));
    EXPECT_TRUE(astronomicalEventName(7).isEmpty());
    EXPECT_TRUE(astronomicalEventName(-1).isEmpty());
    EXPECT_EQ(buttonLedEffectNames[0], QStringLiteral("Off"));
    EXPECT_EQ(buttonLedEffectNames[9], QStringLiteral("Ramp Off"));
}

TEST(EnumerationWords, TextsAndHelpers)
{
    ContourParameters linear;
    linear.kind = 0;
    linear.angle = 90;
    linear.repeatStyle = 1;
    linear.repeatCount = 0x18000;
    EXPECT_EQ(contourText(linear), QStringLiteral("Linear, Angle 90, Repeat Style Sawtooth, Repeat Count 1.5"));
    ContourParameters radial;
    radial.kind = 1;
    radial.repeatStyle = 0;
    EXPECT_EQ(contourText(radial), QStringLiteral("Radial, Repeat Style None"));
    ContourParameters value;
    value.kind = 7;
    EXPECT_TRUE(contourText(value).isEmpty());

    DaliDeviceInstances device;
    device.capabilities = DaliDeviceInstances::ApplicationControllerBit;
    device.instanceCount = 2;
    device.instances[0].instanceType = 3;
    device.instances[1].instanceType = 1;
    EXPECT_EQ(daliDeviceInstancesText(device), QStringLiteral("Application Controller + Occupancy Sensor + Push Button"));
    EXPECT_EQ(&daliDeviceInstancesText(device), &daliDeviceInstancesText(device));
    EXPECT_EQ(daliDeviceInstancesText(DaliDeviceInstances()), QStringLiteral("Unknown"));

    EXPECT_EQ(htmlEscape(QStringLiteral("a<b>\nc")), QStringLiteral("a&lt;b&gt;<br>c"));
    EXPECT_EQ(htmlEscape(QStringLiteral("&")), QStringLiteral("&"));
    EXPECT_EQ(liveVideoSignalStateName(0, true, false), QStringLiteral("signal lost"));
    EXPECT_EQ(liveVideoSignalStateName(0, false, true), QStringLiteral("No signal"));
    for (const int index : {5, 255, -1})
        EXPECT_EQ(contentTargetPropertyName(index), QStringLiteral("Unknown"));
    EXPECT_TRUE(tagSetTypeName(9).isEmpty());
    EXPECT_TRUE(tagSetTypeName(11).isEmpty());
    EXPECT_EQ(tagSetTypeName(254), QStringLiteral("Custom"));
    EXPECT_TRUE(logLevelName(6).isEmpty());
    EXPECT_TRUE(logCategoryName(8).isEmpty());
    EXPECT_EQ(logCategoryName(6), QStringLiteral("Controller API"));
    EXPECT_EQ(edmxSourceProtocolName(3), QStringLiteral("sACN"));
    EXPECT_EQ(edmxSourceProtocolName(9), QStringLiteral("Unknown"));
    EXPECT_EQ(digitalInputStateName(4), QStringLiteral("Clicked"));
    EXPECT_TRUE(digitalInputStateName(5).isEmpty());
}

struct CapturedLog {
    std::vector<unsigned int> priorities;
    std::vector<std::string> lines;
};

void capture(unsigned int priority, long, const char* text, void* data)
{
    auto* log = static_cast<CapturedLog*>(data);
    log->priorities.push_back(priority);
    log->lines.emplace_back(text);
}

TEST(EnumerationWords, NextAstronomicalTimesGoToTheTimeFacility)
{
    CapturedLog log;
    Logging::installLogCallback(&capture, &log);
    SystemDateTime midsummer;
    midsummer.year = 26;
    midsummer.month = 5;
    midsummer.day = 20;
    midsummer.hour = 12;
    midsummer.minute = 0;
    midsummer.second = 0;
    logNextAstronomicalTimes(midsummer);
    Logging::removeLogCallback(&capture, &log);
    // Facility 2: 130 + 16, levels 1, 1, 2, 2, 2, 2.
    EXPECT_EQ(log.priorities, (std::vector<unsigned int>{147, 147, 148, 148, 148, 148}));
    ASSERT_EQ(log.lines.size(), 6u);
    EXPECT_EQ(log.lines[0].rfind("Next sunrise: ", 0), 0u);
    EXPECT_EQ(log.lines[5].rfind("Next nautical dusk: ", 0), 0u);
}

} // namespace
