// Device, patch point, universe, schedule and capacity texts, read from a real project database
// holding remote devices, other makers' devices, universes and patched fixtures.

#include "util/names/CapacityMessages.h"
#include "util/names/DeviceTexts.h"
#include "util/names/NameLookups.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/PatchPointTexts.h"
#include "util/names/ScheduleText.h"
#include "util/names/UniverseNumberTexts.h"

#include "fixtures/PixtureContainer.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"
#include "model/RemoteDevice.h"
#include "model/dali/DaliInterface.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "programming/DateTimeMask.h"
#include "third_party_devices/ThirdPartyDevice.h"

#include "model/fixtures/tests/ProjectTestSupport.h"

#include "nimbet_core/NodeKey.h"
#include "nimbet_core/ProductCatalogue.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

class DeviceTexts : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        PatchCache::instance().clear();
        NameLookups::setRemoteDeviceByKey({});
        ModelTest::ProjectDatabase::TearDown();
    }
    quint32 addDevice(quint8 letter, quint8 number, const char* name = "")
    {
        RemoteDevice device(RDKey{letter, number});
        device.setUserName(QString::fromUtf8(name));
        return add(20, device);
    }
};

TEST_F(DeviceTexts, RemoteDeviceTypeNames)
{
    const QString huy = productModelName('h', 0, false);
    EXPECT_EQ(huy, QStringLiteral("HUY"));
    const struct {
        RDKey key;
        bool anyIfZero;
        bool capitalAny;
        QString expected;
    } cases[] = {
        {{'d', 3}, false, false, QStringLiteral("??? number 3")},
        {{255, 0}, false, false, QStringLiteral("??? number ???")},
        {{'h', 0}, true, true, QStringLiteral("Any HUY")},
        {{'h', 0}, true, false, QStringLiteral("any HUY")},
        {{'h', 0}, false, false, QStringLiteral("HUY number ???")},
        {{'h', 12}, true, true, QStringLiteral("HUY number 12")},
        {{'t', 0}, false, false, productModelName('t', 0, false)},
        {{'t', 4}, false, false, productModelName('t', 0, false) + QStringLiteral(" number 4")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteDeviceTypeName(c.key, c.anyIfZero, c.capitalAny), c.expected) << int(c.key.type);
}

TEST_F(DeviceTexts, RemoteDevicesAndReferences)
{
    const quint32 named = addDevice('h', 2, "Lobby panel");
    const quint32 unnamed = addDevice('h', 5);
    bool isDefault = true;
    EXPECT_EQ(remoteDeviceDisplayName(named, 0, true, true, &isDefault), QStringLiteral("2: Lobby panel (HUY)"));
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(remoteDeviceDisplayName(unnamed, 0, true, false, &isDefault), QStringLiteral("5: HUY number 5"));
    EXPECT_TRUE(isDefault);
    isDefault = false;
    EXPECT_EQ(remoteDeviceDisplayName(None, 0, true, true, &isDefault), QString());
    EXPECT_EQ(remoteDeviceDisplayName(77, 0, true, true, &isDefault), QString());
    EXPECT_FALSE(isDefault);

    DeviceReferenceOptions options;
    options.anyIfZero = true;
    options.capitalAny = true;
    EXPECT_EQ(deviceReferenceText(RDKey{'h', 2}, options), QStringLiteral("Lobby panel"));
    EXPECT_EQ(deviceReferenceText(RDKey{'h', 0}, options), QStringLiteral("Any HUY"));
    EXPECT_EQ(deviceReferenceText(RDKey{'h', 9}, options), QStringLiteral("HUY number 9"));
    // The application answers from its usage index once installed.
    NameLookups::setRemoteDeviceByKey([&](quint8, quint8 number) { return number == 9 ? qint32(unnamed) : -1; });
    EXPECT_EQ(deviceReferenceText(RDKey{'h', 9}, options), QStringLiteral("HUY number 5"));
}

TEST_F(DeviceTexts, OtherMakersDevices)
{
    ThirdPartyDevice unnamed;
    unnamed.type = 1;
    unnamed.deviceNumber = 3;
    const quint32 first = add(ThirdPartyDevice::ArrayId, unnamed);
    ThirdPartyDevice named = unnamed;
    named.userName = QStringLiteral("Facade");
    const quint32 second = add(ThirdPartyDevice::ArrayId, named);

    bool isDefault = false;
    EXPECT_EQ(thirdPartyDeviceDisplayName(first, true, true, &isDefault),
              QStringLiteral("3: PixLite A4-S Mk3 number 3 (PixLite A4-S Mk3)"));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(thirdPartyDeviceDisplayName(second, false, false, &isDefault), QStringLiteral("Facade"));
    EXPECT_TRUE(isDefault) << "a named device leaves the caller's flag alone";
    EXPECT_EQ(thirdPartyDeviceDisplayName(None, true, true), QString());
    EXPECT_EQ(thirdPartyDeviceDisplayName(99, true, true), QString());

    EXPECT_EQ(thirdPartyDeviceTypeText({2, 0}, true, true), QStringLiteral("Any PixLite E4-S Mk3"));
    EXPECT_EQ(thirdPartyDeviceTypeText({2, 0}, false, false), QStringLiteral("PixLite E4-S Mk3"));
    EXPECT_EQ(thirdPartyDeviceTypeText({9, 1}, false, false), QStringLiteral("??? number 1"));
    EXPECT_EQ(thirdPartyModelName(5, true), QStringLiteral("T16X-S Mk3"));
    EXPECT_EQ(nodeKeyText(NodeKey::device(1, QStringLiteral("PX9")), 1), QStringLiteral("A4-S Mk3 PX9"));
}

TEST_F(DeviceTexts, IoModuleTypesAndUploadFileNames)
{
    IoMTriggerConditionActionTemplate rain;
    rain.name = QStringLiteral("Rain starts");
    IoModule module;
    module.package().name = QStringLiteral("Weather");
    module.configuration().setTemplates(16, {rain});
    module.setTemplateIndexOfType({16, 3}, 0);
    module.setTemplateIndexOfType({16, 4}, 5); // an index past the module's list
    IoMTypeTracker tracker;
    tracker.initialise(16, 16, 16);
    tracker.claimTypesOf(module, 7);
    add(IoModule::ArrayId, module, 7);
    add(IoMTypeTracker::ArrayId, tracker, IoMTypeTracker::ObjectId);

    EXPECT_EQ(ioModuleTypeName({16, 3}), QStringLiteral("Weather: Rain starts"));
    EXPECT_EQ(ioModuleTypeName({16, 4}), QStringLiteral("???"));
    EXPECT_EQ(ioModuleTypeName({17, 3}), QStringLiteral("???"));

    Controller serial(4);
    serial.setSerialNumber(QStringLiteral("QMZ/01:a"));
    const quint32 withSerial = add(Controller::ArrayId, serial);
    Controller unnamed(4);
    unnamed.setUserNumber(3);
    unnamed.setUserName(QStringLiteral("Roof \\ West"));
    const quint32 withName = add(Controller::ArrayId, unnamed);
    EXPECT_EQ(controllerUploadFileName(withSerial, QStringLiteral("project")), QStringLiteral(".QMZ_01_a.upload.project"));
    EXPECT_EQ(controllerUploadFileName(withName, QStringLiteral("cfg/x")), QStringLiteral(".Roof _ West.upload.cfg_x"));
    EXPECT_EQ(controllerUploadFileName(40, QStringLiteral("project")), QStringLiteral(".40.upload.project"));
}

TEST_F(DeviceTexts, UniverseTextsByProtocol)
{
    KinetPowerSupply supply;
    supply.setUserNumber(4);
    supply.setUserName(QStringLiteral("PDS"));
    const quint32 supplyId = add(KinetPowerSupply::ArrayId, supply);
    const quint32 fov = addDevice('m', 1, "Node");
    RemoteDevice stratabus(RDKey{'m', 2});
    stratabus.setUserName(QStringLiteral("Bus node"));
    stratabus.setOutputProtocol(11);
    const quint32 bus = add(20, stratabus);
    DaliInterface dali;
    dali.setUserName(QStringLiteral("Corridor"));
    const quint32 daliId = add(12, dali);

    const struct {
        Patch::UniverseKey key;
        bool numbersOnly;
        QString expected;
    } cases[] = {
        {{Patch::ProtocolArtNet, 0x1234, 0}, false, QStringLiteral("Art-Net Net 18 Sub-Net 3 Universe 4")},
        {{Patch::ProtocolArtNet, 0x1234, 0}, true, QStringLiteral("4660")},
        {{Patch::ProtocolSacn, 0, 0}, false, QStringLiteral("sACN universe 1")},
        {{Patch::ProtocolSacn, 0, 0}, true, QStringLiteral("1")},
        {{Patch::ProtocolDmx, 0x10002, 0}, false, QStringLiteral("DMX universe 3")},
        {{3, 0, 0}, false, QStringLiteral("Unknown universe 1")},
        {{Patch::ProtocolKinet, None, 0}, false, QStringLiteral("No power supply assigned")},
        {{Patch::ProtocolKinet, None, 0}, true, QStringLiteral("No power supply assigned")},
        {{Patch::ProtocolKinet, supplyId, 1}, true, QStringLiteral("4: PDS (port 2)")},
        {{Patch::ProtocolZekDmx, None, 0}, false, QStringLiteral("No remote device assigned")},
        {{Patch::ProtocolZekDmx, fov, 0}, false, QStringLiteral("Node")},
        {{Patch::ProtocolFovDmx, fov, 2}, false, QStringLiteral("Node (DMX port 3)")},
        {{Patch::ProtocolFovSdi, fov, 0}, false, QStringLiteral("Node (SDI port 1)")},
        {{Patch::ProtocolFovSdi, bus, 0}, false, QStringLiteral("Bus node (Stratabus port 1)")},
        {{Patch::ProtocolFovSdi, 55, 0}, false, QString()},
        {{Patch::ProtocolDali, daliId, 0}, true, QStringLiteral("Corridor")},
        {{Patch::ProtocolNlight, 0, 0}, false, QStringLiteral("nLight Wallpod")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patchPointText(c.key, c.numbersOnly, 0), c.expected) << c.key.type << "/" << c.key.number;

    const quint32 universe = add(Universe::ArrayId, Universe(1, Patch::UniverseKey{Patch::ProtocolSacn, 9, 0}));
    EXPECT_EQ(universeDisplayName(universe, false, 0), QStringLiteral("sACN universe 10"));
    EXPECT_EQ(universeDisplayName(None, false, 0), QString());
    EXPECT_EQ(protocolName(2048), QStringLiteral("Unknown"));
}

// A model of two elements, one on each of two patch points; only the first point has a name.
FixtureModel twoPointModel()
{
    FixtureModel m = ModelTest::barModel(2, 3, QStringLiteral("Wash"));
    m.elements[1].patchPoints = {{1, 3}};
    m.patchPointNames[0] = QStringLiteral("Head");
    m.rebuildPatchPointChannelCounts();
    return m;
}

TEST_F(DeviceTexts, PatchPointsOfFixtures)
{
    const quint32 single = addModel(ModelTest::barModel(3));
    const quint32 twoPoints = addModel(twoPointModel());
    EXPECT_EQ(patchPointName(single, 0, true), QString());
    EXPECT_EQ(patchPointName(single, 0, false), QStringLiteral("Unknown"));
    EXPECT_EQ(patchPointName(twoPoints, 0, true), QStringLiteral("Head"));
    EXPECT_EQ(patchPointName(twoPoints, 1, true), QStringLiteral("Unknown"));
    EXPECT_EQ(patchPointName(999, 0, true), QStringLiteral("Unknown"));

    Controller controller(4);
    controller.setUserNumber(1);
    controller.setUserName(QStringLiteral("Main"));
    const quint32 controllerId = add(Controller::ArrayId, controller);
    const quint32 bar = addFixture(single);
    const quint32 wash = addFixture(twoPoints);
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p = Archive::editObject(Fixture::ArrayId, wash);
        p.as<Fixture>()->setUserName(QStringLiteral("Wash left"));
        t.commit();
    }
    Universe dmx(1, Patch::UniverseKey{Patch::ProtocolDmx, 0, 0}, qint32(controllerId));
    const std::vector<quint32>& barElements = fixture(bar)->getElementIds();
    for (quint16 i = 0; i < barElements.size(); ++i)
        dmx.addPatchRecord(Patch::FixtureRecord{qint32(barElements[i]), 0, quint16(i * 3), 3});
    const std::vector<quint32>& washElements = fixture(wash)->getElementIds();
    dmx.addPatchRecord(Patch::FixtureRecord{qint32(washElements[0]), 0, 99, 3});
    dmx.addPatchRecord(Patch::FixtureRecord{qint32(washElements[1]), 1, 199, 3});
    add(Universe::ArrayId, dmx);
    PatchCache::instance().rebuild();

    EXPECT_EQ(fixturePatchPointTexts(bar, 0, 0), QStringList{QStringLiteral("Main - DMX universe 1 @ 1")});
    EXPECT_EQ(fixturePatchPointTexts(wash, 0, 0),
              (QStringList{QStringLiteral("Main - DMX universe 1 @ 100 (Head)"),
                           QStringLiteral("Main - DMX universe 1 @ 200 (Unknown)")}));
    EXPECT_EQ(fixturePatchPointTexts(1234, 0, 0), QStringList());
    EXPECT_EQ(fixturePatchPointDisplayName(wash, false, 0, true), QStringLiteral("Wash left - Head"));
    EXPECT_EQ(fixturePatchPointDisplayName(bar, false, 0, true), fixtureDisplayName(bar, false));
}

TEST_F(DeviceTexts, PatchPointsOfPixturesOnAControllersLayout)
{
    const FixtureModel model = twoPointModel();
    const quint32 modelId = addModel(model);
    constexpr quint32 LayoutId = 6;
    Controller controller(4);
    controller.setUserName(QStringLiteral("Video"));
    controller.setDviLayoutId(LayoutId);
    const quint32 controllerId = add(Controller::ArrayId, controller);
    PixtureContainer pixtures;
    pixtures.setCapacity(64);
    Pixture pixture;
    pixture.modelIndex = quint16(modelId);
    pixtures.addPixture(2, pixture, &model);
    add(PixtureContainer::ArrayId, pixtures, LayoutId);
    Universe sacn(1, Patch::UniverseKey{Patch::ProtocolSacn, 4, 0}, qint32(controllerId));
    sacn.addQmzPatchRecord(Patch::PixtureRecord{2, 0, 10, 3});
    sacn.addQmzPatchRecord(Patch::PixtureRecord{2, 1, 20, 3});
    add(Universe::ArrayId, sacn);
    PatchCache::instance().rebuild();

    EXPECT_EQ(fixturePatchPointTexts(2, LayoutId, 0),
              (QStringList{QStringLiteral("Video - sACN universe 5 @ 11 (Head)"),
                           QStringLiteral("Video - sACN universe 5 @ 21 (Unknown)")}));
    EXPECT_EQ(fixturePatchPointTexts(3, LayoutId, 0), QStringList());
    // Without a controller owning it the layout's items are fixtures, and fixture 2 has no patch.
    EXPECT_EQ(fixturePatchPointTexts(2, LayoutId + 1, 0), QStringList());
}

TEST_F(DeviceTexts, UniverseNumbersAndPatterns)
{
    const QRegularExpression dmx(universeRangePattern(Patch::ProtocolDmx));
    for (const char* accepted : {"1-10, 12", "63999", "5 - 7,9", "1"})
        EXPECT_TRUE(dmx.match(QLatin1String(accepted)).hasMatch()) << accepted;
    for (const char* rejected : {"0", "64000", "1,,2", "", "1-"})
        EXPECT_FALSE(dmx.match(QLatin1String(rejected)).hasMatch()) << rejected;
    EXPECT_TRUE(QRegularExpression(universeRangePattern(Patch::ProtocolArtNet)).match(QStringLiteral("0")).hasMatch());
    EXPECT_FALSE(
        QRegularExpression(universeRangePattern(Patch::ProtocolArtNet)).match(QStringLiteral("32768")).hasMatch());
    EXPECT_TRUE(QRegularExpression(universeRangePattern(Patch::ProtocolKinet)).match(QStringLiteral("65536")).hasMatch());
    EXPECT_FALSE(QRegularExpression(universeRangePattern(Patch::ProtocolFovDmx)).match(QStringLiteral("21")).hasMatch());
    EXPECT_EQ(universeRangePattern(Patch::ProtocolDvi), QStringLiteral("*"));
    EXPECT_EQ(universeRangePattern(Patch::ProtocolDali), QStringLiteral("*"));

    EXPECT_EQ(universeNumberText(Patch::ProtocolArtNet, 0x123), QStringLiteral("1/2/3"));
    EXPECT_EQ(universeNumberText(Patch::ProtocolSacn, 0), QStringLiteral("1"));
    EXPECT_EQ(universeNumberText(Patch::ProtocolKinet, 0), QString());

    boost::dynamic_bitset<unsigned long> sacn(8);
    sacn.set(0).set(1).set(2).set(4);
    EXPECT_EQ(recordingUniversesText(Patch::ProtocolSacn, sacn), QStringLiteral("sACN 1-3, 5"));
    boost::dynamic_bitset<unsigned long> artNet(32);
    artNet.set(0).set(17);
    EXPECT_EQ(recordingUniversesText(Patch::ProtocolArtNet, artNet), QStringLiteral("Art-Net 0/0/0, 0/1/1"));
    EXPECT_EQ(recordingUniversesText(Patch::ProtocolDmx, sacn), QString());
}

TEST_F(DeviceTexts, ScheduleTexts)
{
    DateTimeMask daily;
    daily.setTime(7, 30, 0);
    daily.setDate(-1, -1, -1);
    daily.setWeekday(7);
    EXPECT_EQ(scheduleText(daily), QStringLiteral("07:30:00 every day"));

    DateTimeMask hourly;
    hourly.setTime(-1, 15, 0);
    hourly.setDate(-1, -1, -1);
    hourly.setWorkingWeek();
    EXPECT_EQ(scheduleText(hourly), QStringLiteral("Hourly at 15m 00s on weekdays"));

    DateTimeMask saturday;
    saturday.setTime(9, 0, 0);
    saturday.setDate(-1, -1, -1);
    saturday.setWeekday(6, true, true);
    EXPECT_EQ(scheduleText(saturday), QStringLiteral("09:00:00 on Saturday"));

    DateTimeMask once;
    once.setTime(9, 0, 0);
    once.setDate(2025, 3, 3);
    once.setWeekday(2, true, true); // the weekdays of a one-date mask are not shown
    EXPECT_EQ(scheduleText(once),
              QStringLiteral("09:00:00 on ") + QLocale::system().toString(QDate(2025, 3, 3), QLocale::ShortFormat));
    DateTimeMask impossible = once;
    impossible.setDate(2025, 2, 30);
    EXPECT_EQ(scheduleText(impossible), QStringLiteral("09:00:00 on 2025-02-30"));

    DateTimeMask twoHours = daily;
    twoHours.setHour(8);
    EXPECT_EQ(scheduleText(twoHours), twoHours.toText());
    DateTimeMask twoWeekdays = saturday;
    twoWeekdays.setWeekday(1, true, true);
    twoWeekdays.setWeekday(2);
    EXPECT_EQ(scheduleText(twoWeekdays), twoWeekdays.toText());
}

TEST_F(DeviceTexts, CapacityMessages)
{
    EXPECT_EQ(insufficientCapacityMessage(2, 3), QStringLiteral("There is insufficient capacity to create the fixture(s)."));
    EXPECT_EQ(remainingCapacityMessage(2, 1), QStringLiteral("You can only create 1 more fixture(s) in this project."));
    EXPECT_EQ(remainingCapacityMessage(2, 0), QStringLiteral("You cannot create any more fixture(s) in this project."));
    EXPECT_EQ(insufficientCapacityMessage(30, 2), QStringLiteral("There is insufficient capacity to create the universes(s)."));
    EXPECT_EQ(remainingCapacityMessage(8, 4), QStringLiteral("You can only create 4 more function(s) in this project."));
}

} // namespace
