#include "appengine/fixups/ProjectOpenHooks.h"
#include "appengine/fixups/tests/FixupTestSupport.h"
#include "archive/project/ArchiveProject.h"
#include "model/Composition.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <QtCore/QDirIterator>

#include <map>

using namespace FixupTest;

namespace {

constexpr RDKey Unset{255, 1};     // 511
constexpr RDKey OwnInputs{100, 1}; // 356

class DeviceFixupsTest : public ProjectFixture {
protected:
    std::shared_ptr<LegacyStreamedData> legacy = std::make_shared<LegacyStreamedData>();

    quint32 addController(quint8 type, qint32 userNumber, quint32 wanted = Archive::INVALID_OBJECT)
    {
        auto* controller = new Controller(type);
        controller->setUserNumber(userNumber);
        controller->setUserName(QStringLiteral("Station %1").arg(userNumber));
        controller->setSerialNumber(QStringLiteral("SN%1").arg(userNumber), 0);
        return add(Controller::ArrayId, controller, wanted);
    }

    quint32 addTrigger(qint32 type, qint32 controller, qint32 conditionController, std::vector<quint32> conditions = {},
                       std::vector<quint32> actions = {})
    {
        auto* trigger = new Trigger();
        TriggerData data;
        data.setType(type);
        data.setController(controller);
        data.setConditionController(conditionController);
        trigger->setTriggerData(data);
        for (quint32 id : conditions)
            trigger->insertConditionId(id, -1);
        for (quint32 id : actions)
            trigger->insertActionId(id, -1);
        return add(Trigger::ArrayId, trigger);
    }

    quint32 addCondition(qint32 type, RDKey device)
    {
        auto* condition = new TriggerCondition();
        TriggerConditionData data;
        data.setType(type);
        data.device = device;
        condition->setConditionData(data);
        return add(TriggerCondition::ArrayId, condition);
    }

    quint32 addAction(qint32 type, qint32 controller, RDKey device = {})
    {
        auto* action = new TriggerAction();
        TriggerActionData data;
        data.setType(type);
        data.setController(controller);
        data.device = device;
        action->setActionData(data);
        return add(TriggerAction::ArrayId, action);
    }

    // A touch station stored as controller `id` (user number 4) that becomes device number 9.
    quint32 addStation()
    {
        const quint32 id = addController(ControllerTypes::Wnq, 4);
        LegacyStreamedData::TouchStationController station;
        station.identityValue = 9;
        station.a = 70;
        station.c = 5;
        legacy->touchStationControllers[id] = station;
        return id;
    }

    QByteArray databaseFiles() const
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                files[f.fileName()] = f.readAll();
        }
        QByteArray all;
        for (const auto& [name, bytes] : files)
            all += name.toUtf8() + bytes;
        return all;
    }
};

TEST_F(DeviceFixupsTest, TouchStationUsedOnlyByTriggersBecomesTheDeviceTheTriggersName)
{
    const quint32 station = addStation();
    const quint32 condition = addCondition(21, RDKey{});
    const quint32 deviceAction = addAction(31, 4);
    const quint32 otherAction = addAction(5, 4);
    const quint32 trigger = addTrigger(22, 4, 4, {condition}, {deviceAction, otherAction});
    const quint32 plainCondition = addCondition(21, RDKey{});
    const quint32 plain = addTrigger(1, ControllerRef::Any, ControllerRef::Local, {plainCondition});

    open(617, legacy);

    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(get<Controller>(Controller::ArrayId, station));
    ASSERT_EQ(Archive::objectCount(20, m_db), 1u);
    Archive::ObjectIterator<RemoteDevice> devices(Archive::getArray(20, m_db));
    ASSERT_TRUE(devices.next());
    const RemoteDevice& device = *devices.current();
    EXPECT_EQ(device.getType(), RemoteDevice::Wnq);
    EXPECT_EQ(device.getNumber(), 9);
    EXPECT_EQ(device.getNormalBrightness(), 70);
    EXPECT_EQ(device.getInactiveTimeout(), 5u);
    EXPECT_EQ(device.getUserName(), QStringLiteral("Station 4"));
    EXPECT_EQ(device.getSerialNumber(0), QStringLiteral("SN4"));

    const TriggerData& data = get<Trigger>(Trigger::ArrayId, trigger)->triggerData();
    EXPECT_EQ(data.controller(), 9);
    EXPECT_EQ(data.conditionController(), 9);
    EXPECT_EQ(get<TriggerCondition>(TriggerCondition::ArrayId, condition)->conditionData().device, device.key());
    // Conditions of other triggers get the unset selector.
    EXPECT_EQ(get<TriggerCondition>(TriggerCondition::ArrayId, plainCondition)->conditionData().device, Unset);
    EXPECT_EQ(get<Trigger>(Trigger::ArrayId, plain)->triggerData().controller(), ControllerRef::Any);
    const TriggerActionData& forDevice = get<TriggerAction>(TriggerAction::ArrayId, deviceAction)->actionData();
    EXPECT_EQ(forDevice.controller(), ControllerRef::DeviceOwner);
    EXPECT_EQ(forDevice.device, device.key());
    EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, otherAction)->actionData().controller(), 9);
}

TEST_F(DeviceFixupsTest, TouchStationUsedByAnAdjustmentRefusesTheProjectAndLeavesItUnchanged)
{
    const quint32 station = addStation();
    auto* adjustment = new Adjustment();
    adjustment->setControllerNumber(station);
    add(43, adjustment);
    auto* universe = new Universe(1, Patch::UniverseKey{Patch::ProtocolDmx, 0, 0}, qint32(station));
    add(Universe::ArrayId, universe);
    Archive::saveDatabase(m_db, Archive::SAVE_FORCE);
    const QByteArray before = databaseFiles();
    ASSERT_FALSE(before.isEmpty());

    try {
        open(617, legacy);
        FAIL() << "the project opened";
    } catch (const Archive::archive_exception& e) {
        EXPECT_EQ(e.code(), 9);
        EXPECT_EQ(Archive::errorText(e.code()), QStringLiteral("Array load error"));
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first, QStringLiteral("Unsupported controller assignment"));
    EXPECT_EQ(sink.messages[0].second,
              QStringLiteral("This project contains WNQ devices that have been set as controllers in the following "
                             "areas: \n\nAdjustment\nUniverse\n\nPlease contact support if you need to continue using "
                             "this project."));
    EXPECT_TRUE(get<Controller>(Controller::ArrayId, station));
    EXPECT_EQ(Archive::objectCount(20, m_db), 0u);
    EXPECT_FALSE(get<ProjectProperties>(0, 0));
    EXPECT_EQ(databaseFiles(), before);
}

TEST_F(DeviceFixupsTest, LegacyDataNamingAMissingControllerIsACleanRefusal)
{
    legacy->touchStationControllers[42].identityValue = 3;
    EXPECT_THROW(open(600, legacy), Archive::archive_exception);
    EXPECT_FALSE(get<ProjectProperties>(0, 0));

    // A slot of another class is passed over.
    const quint32 id = add(Controller::ArrayId, new KinetPowerSupply());
    legacy->touchStationControllers.clear();
    legacy->touchStationControllers[id].identityValue = 3;
    EXPECT_NO_THROW(open(600, legacy));
    EXPECT_EQ(Archive::objectCount(20, m_db), 0u);
}

TEST_F(DeviceFixupsTest, DeviceSelectorsByVersion)
{
    // Step 4 acts on 618 to 620 (both ends included), step 5 below 618.
    struct Case {
        quint16 version;
        RDKey anyController;
        RDKey ownController;
    };
    const RDKey untouched{7, 7};
    for (const Case& k : {Case{617, Unset, OwnInputs}, Case{618, Unset, OwnInputs}, Case{620, Unset, OwnInputs},
                          Case{621, untouched, untouched}}) {
        SCOPED_TRACE(k.version);
        TearDown();
        SetUp();
        auto make = [&](qint32 controller) {
            auto* trigger = new Trigger();
            TriggerData data;
            data.setType(27);
            data.setController(controller);
            data.device = untouched;
            trigger->setTriggerData(data);
            return add(Trigger::ArrayId, trigger);
        };
        const quint32 any = make(ControllerRef::Any);
        const quint32 own = make(3);
        open(k.version, legacy);
        EXPECT_EQ(get<Trigger>(Trigger::ArrayId, any)->triggerData().device, k.anyController);
        EXPECT_EQ(get<Trigger>(Trigger::ArrayId, own)->triggerData().device, k.ownController);
    }
}

TEST_F(DeviceFixupsTest, UnsetSelectorsOfOldConditionsAndActionsPointAtOwnInputs)
{
    const quint32 condition = addCondition(21, RDKey{255, 3});
    const quint32 trigger = addTrigger(23, 2, 5, {condition});
    const quint32 action = addAction(33, 2, RDKey{255, 4});
    const quint32 anyAction = addAction(33, ControllerRef::Any, RDKey{255, 4});
    open(500, legacy);
    EXPECT_EQ(get<Trigger>(Trigger::ArrayId, trigger)->triggerData().device, OwnInputs);
    EXPECT_EQ(get<TriggerCondition>(TriggerCondition::ArrayId, condition)->conditionData().device, (RDKey{100, 3}));
    EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, action)->actionData().device, (RDKey{100, 4}));
    EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, anyAction)->actionData().device, (RDKey{255, 4}));
}

TEST_F(DeviceFixupsTest, OldEdmxBusesBecomeBusObjectsOnTheControllersPorts)
{
    const quint32 kvd = addController(ControllerTypes::Kvd, 1);
    const quint32 port1 = add(Universe::ArrayId, new Universe(1, Patch::UniverseKey{Patch::ProtocolDmx, 0, 0}, qint32(kvd)));
    const quint32 port2 = add(Universe::ArrayId, new Universe(2, Patch::UniverseKey{Patch::ProtocolDmx, 1, 0}, qint32(kvd)));
    for (quint8 number : {quint8(1), quint8(2)}) {
        auto bus = std::make_shared<EdmxPassThroughBus>();
        bus->setSourceUniverse(quint16(10 + number));
        legacy->controllerEdmxBuses[{kvd, number}] = bus;
    }
    open(680, legacy);
    ASSERT_EQ(Archive::objectCount(EdmxPassThroughBus::ArrayId, m_db), 2u);
    Archive::ObjectIterator<EdmxPassThroughBus> buses(Archive::getArray(EdmxPassThroughBus::ArrayId, m_db));
    const auto controller = get<Controller>(Controller::ArrayId, kvd);
    std::vector<quint32> outputs;
    while (buses.next()) {
        const EdmxPassThroughBus& bus = *buses.current();
        EXPECT_TRUE(controller->hasEdmxPassThroughBus(buses.currentId()));
        EXPECT_EQ(bus.getSourceUniverse(), 10 + bus.getUserNumber());
        ASSERT_EQ(bus.getOutputUniverses().size(), 1u);
        outputs.push_back(bus.getOutputUniverses()[0]);
    }
    EXPECT_EQ(outputs, (std::vector<quint32>{port1, port2}));
}

TEST_F(DeviceFixupsTest, KinetSuppliesFromTheirOldTypeIndex)
{
    auto supply = [&](qint32 number) {
        auto* s = new KinetPowerSupply();
        s->setUserNumber(number);
        s->setSupplyType({QStringLiteral("Old"), 5, 1, true});
        return add(KinetPowerSupply::ArrayId, s);
    };
    const quint32 custom = supply(0);
    const quint32 tabled = supply(0);
    const quint32 unknown = supply(4);
    const quint32 missingName = supply(6);
    legacy->kinetSupplyTypes[custom] = 800;
    legacy->kinetSupplyTypes[tabled] = 3;
    legacy->kinetSupplyTypes[unknown] = 20;
    legacy->kinetSupplyTypes[missingName] = 9;
    QStringList asked;
    libraries.kinetSupplyDisplayName = [&](const QString& name) -> std::optional<QString> {
        asked.append(name);
        if (name == QStringLiteral("pds6024vdmxethernet"))
            return QStringLiteral("PDS-60 24V DMX/Ethernet");
        return std::nullopt;
    };
    const LoadRepairLog log = open(33, legacy);

    const auto c = get<KinetPowerSupply>(KinetPowerSupply::ArrayId, custom);
    EXPECT_EQ(c->getSupplyType(), (KinetPowerSupply::SupplyType{QStringLiteral("Old"), 0, 2, false}));
    const auto t = get<KinetPowerSupply>(KinetPowerSupply::ArrayId, tabled);
    EXPECT_EQ(t->getSupplyType(), (KinetPowerSupply::SupplyType{QStringLiteral("PDS-60 24V DMX/Ethernet"), 1, 2, false}));
    const auto u = get<KinetPowerSupply>(KinetPowerSupply::ArrayId, unknown);
    EXPECT_EQ(u->getSupplyType(), (KinetPowerSupply::SupplyType{QStringLiteral("Old"), 5, 1, true}));
    EXPECT_EQ(get<KinetPowerSupply>(KinetPowerSupply::ArrayId, missingName)->getSupplyType(),
              (KinetPowerSupply::SupplyType{QStringLiteral("Old"), 16, 2, true}));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("pds6024vdmxethernet"), QStringLiteral("spds480ca75v")}));
    EXPECT_EQ(log.notes.size(), 1);
    // Below 34 the unnumbered supplies take the lowest free numbers.
    EXPECT_EQ(c->getUserNumber(), 1);
    EXPECT_EQ(t->getUserNumber(), 2);
    EXPECT_EQ(u->getUserNumber(), 4);

    // From 101 the old index is ignored.
    legacy->kinetSupplyTypes[unknown] = 800;
    open(101, legacy);
    EXPECT_EQ(get<KinetPowerSupply>(KinetPowerSupply::ArrayId, unknown)->getPortCount(), 5u);
}

TEST_F(DeviceFixupsTest, PatchRepairKeepsTheFirstOfOverlappingRecordsAndDropsOverruns)
{
    auto record = [](qint32 element, quint16 start, quint16 count) {
        Patch::FixtureRecord r;
        r.elementId = element;
        r.startAddress = start;
        r.channelCount = count;
        return r;
    };
    auto* dmx = new Universe(1, Patch::UniverseKey{Patch::ProtocolDmx, 0, 0});
    dmx->addPatchRecord(record(1, 0, 3));     // stays
    dmx->addPatchRecord(record(2, 2, 3));     // overlaps element 1: goes
    dmx->addPatchRecord(record(3, 510, 4));   // past channel 512: goes, reserves nothing
    dmx->addPatchRecord(record(4, 511, 1));   // on the overrun's channel: stays
    dmx->addPatchRecord(record(5, 65535, 2)); // start + count past 16 bits: goes
    dmx->addPatchRecord(record(6, 100, 411)); // up to the overrun's channel: stays
    const quint32 universe = add(Universe::ArrayId, dmx);
    const quint32 sound = add(Universe::ArrayId, new Universe(2, Patch::UniverseKey{Patch::ProtocolDmx, 1, 0}));

    open(CurrentStreamVersion, legacy);
    Patch::FixtureRecordSet expected{record(1, 0, 3), record(4, 511, 1), record(6, 100, 411)};
    EXPECT_EQ(get<Universe>(Universe::ArrayId, universe)->fixtureRecords(), expected);
    EXPECT_TRUE(get<Universe>(Universe::ArrayId, sound)->fixtureRecords().empty());
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
}

TEST_F(DeviceFixupsTest, DaliPatchCountsBecomeOneBelow390AndAt400And401)
{
    for (quint16 version : {389, 390, 399, 400, 401, 402}) {
        SCOPED_TRACE(version);
        TearDown();
        SetUp();
        auto* dali = new Universe(1, Patch::UniverseKey{Patch::ProtocolDali, 3, 0});
        Patch::FixtureRecord r;
        r.elementId = 1;
        r.startAddress = 4;
        r.channelCount = 3;
        dali->addPatchRecord(r);
        const quint32 universe = add(Universe::ArrayId, dali);
        open(version, legacy);
        const bool normalised = version < 390 || version == 400 || version == 401;
        EXPECT_EQ(get<Universe>(Universe::ArrayId, universe)->fixtureRecords().begin()->channelCount,
                  normalised ? 1 : 3);
    }
}

TEST_F(DeviceFixupsTest, DaliUniversesAndTheOldPatchOfOldProjects)
{
    const quint32 wnf = addController(ControllerTypes::Wnf, 1);
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p = Archive::editObject(Controller::ArrayId, wnf, m_db);
        p.as<Controller>()->setDaliInterfaceId(3);
        t.commit();
    }
    legacy->daliInterfacePatches[3] = {{-1, 0}, {77, 5}};
    open(392, legacy);
    Archive::ObjectIterator<Universe> universes(Archive::getArray(Universe::ArrayId, m_db));
    ASSERT_TRUE(universes.next());
    const Universe& u = *universes.current();
    EXPECT_EQ(u.getKey().type, Patch::ProtocolDali);
    EXPECT_EQ(u.getKey().number, 3u);
    EXPECT_EQ(u.getControllerId(), qint32(wnf));
    // Fixture 77 does not exist: its entry is passed over.
    EXPECT_TRUE(u.fixtureRecords().empty());
    EXPECT_FALSE(universes.next());
}

TEST_F(DeviceFixupsTest, ProjectControllerReference)
{
    open(CurrentStreamVersion, legacy);
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getNetworkPrimaryId(), 0xFFFFFFFFu);

    addController(ControllerTypes::Kvd, 1, 4);
    addController(ControllerTypes::Kvd, 2, 9);
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p = Archive::editObject(0, 0, m_db);
        p.as<ProjectProperties>()->setNetworkPrimaryId(6);
        t.commit();
    }
    open(CurrentStreamVersion, legacy);
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getNetworkPrimaryId(), 4u);
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p = Archive::editObject(0, 0, m_db);
        p.as<ProjectProperties>()->setNetworkPrimaryId(9);
        t.commit();
    }
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
}

TEST_F(DeviceFixupsTest, ProjectPropertiesByVersion)
{
    open(0);
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p = Archive::editObject(0, 0, m_db);
        auto* properties = p.as<ProjectProperties>();
        properties->setUserApiVersion(0);
        properties->setResourceTypeMask(0x102);
        properties->setCloudProviderOrigin(QStringLiteral("old"));
        t.commit();
    }
    open(607, legacy);
    const auto properties = get<ProjectProperties>(0, 0);
    EXPECT_EQ(properties->getUserApiVersion(), 1);
    EXPECT_EQ(properties->getResourceTypeMask(), 0x182u);
    EXPECT_EQ(properties->getCloudProviderOrigin(), QStringLiteral("old"));
    const QSize size = properties->getDefaultLayoutProperties().size;

    open(303, legacy);
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getDefaultLayoutProperties().size, size * 10);
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getCloudProviderOrigin(), QStringLiteral("old"));
    open(270, legacy);
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getCloudProviderOrigin(), ProjectObjects::defaultCloudServiceHost());
}

TEST_F(DeviceFixupsTest, DviUniversesOfOldVideoControllers)
{
    const quint32 qmz = addController(ControllerTypes::QmzPlus, 1, 39);
    // A DVI universe numbered far past the controller ids.
    add(Universe::ArrayId, new Universe(1, Patch::UniverseKey{Patch::ProtocolDvi, 300, 0}));
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p = Archive::editObject(Controller::ArrayId, qmz, m_db);
        p.as<Controller>()->setDviEnabled(true);
        t.commit();
    }
    open(152, legacy);
    Archive::ObjectIterator<Universe> universes(Archive::getArray(Universe::ArrayId, m_db));
    ASSERT_TRUE(universes.next());
    ASSERT_TRUE(universes.next());
    EXPECT_EQ(universes.current()->getKey().type, Patch::ProtocolDvi);
    EXPECT_EQ(universes.current()->getKey().number, 39u);
    EXPECT_EQ(universes.current()->getKey().port, 1);
    EXPECT_EQ(universes.current()->getControllerId(), 39);
    EXPECT_FALSE(universes.next());
    open(152, legacy);
    EXPECT_EQ(Archive::objectCount(Universe::ArrayId, m_db), 2u);
}

TEST_F(DeviceFixupsTest, WebUserAccountsAreReportedOnceAndTheFlagCleared)
{
    legacy->webInterface = true;
    open(CurrentStreamVersion, legacy);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first, QStringLiteral("Unsupported web user accounts"));
    EXPECT_TRUE(sink.messages[0].second.startsWith(QStringLiteral("This project contains user accounts")));
    EXPECT_FALSE(legacy->webInterface);
}

TEST_F(DeviceFixupsTest, ControllerSettingsFlagBelow608)
{
    const quint32 id = addController(ControllerTypes::Kvd, 1);
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p = Archive::editObject(Controller::ArrayId, id, m_db);
        p.as<Controller>()->setResourceTypeMask(0x100);
        t.commit();
    }
    open(608, legacy);
    EXPECT_EQ(get<Controller>(Controller::ArrayId, id)->getResourceTypeMask(), 0x100u);
    open(607, legacy);
    EXPECT_EQ(get<Controller>(Controller::ArrayId, id)->getResourceTypeMask(), 0x180u);
}

TEST_F(DeviceFixupsTest, TheStepsRunInTheirFixedOrder)
{
    const auto& steps = loadFixupSteps();
    ASSERT_EQ(steps.size(), 46u);
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].number, int(i) + 1);
    for (int built : {1, 3, 4, 5, 6, 7, 19, 20, 22, 23, 42, 45, 46})
        EXPECT_NE(steps[std::size_t(built - 1)].run, nullptr) << built;
}

TEST_F(DeviceFixupsTest, VersionZeroSkipsThePassButRepairsTimelinesAndHandsTheLogOver)
{
    BrevixEditorProject project(1, 0, false);
    Archive::DatabaseLoadRequest request;
    project.prepareLoad(request, false);
    project.setDatabaseId(m_db);
    auto collected = std::dynamic_pointer_cast<LegacyStreamedData>(project.legacyData());
    ASSERT_TRUE(collected);
    collected->webInterface = true;
    add(Timeline::ArrayId, new Timeline(), 2);
    auto* cues = new Cuelist();
    cues->insertCue(-1);
    add(Cuelist::ArrayId, cues, 2);

    Archive::EditTransaction t(m_db);
    ProjectOpenHooks::initialiseDatabase(m_db);
    const std::shared_ptr<LoadRepairLog> log = ProjectOpenHooks::fixUpLoadedProject(project, 0, libraries, sink);
    t.commit();
    ASSERT_TRUE(log);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(project.legacyData()); // kept: the pass did not run
    // The timeline repair ran: the timeline's cue list is emptied for the rebuild.
    EXPECT_TRUE(get<Cuelist>(Cuelist::ArrayId, 2)->cues().empty());

    Archive::EditTransaction again(m_db);
    const auto second = ProjectOpenHooks::fixUpLoadedProject(project, 500, libraries, sink);
    again.commit();
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_FALSE(project.legacyData());
}

} // namespace
