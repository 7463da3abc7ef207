// The controller check on a real project database: the replication walk and where it stops, the
// device findings per serial, the Ethernet bus ports of the network primary and the 60 Hz limit.
// A NodeStatusSource stands in for the node controller and hands out copies of node states.

#include "appengine/issues/ControllerIssueChecker.h"

#include "appengine/GuiFeaturesManager.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "model/GuiFeatures.h"
#include "model/PixelMatrix.h"
#include "model/ProjectInputs.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"

#include <gtest/gtest.h>

namespace {

class ControllerIssueCheckerTest : public UsageTest::UsageDatabase {
protected:
    void TearDown() override
    {
        PatchCache::instance().clear();
        UsageDatabase::TearDown();
    }

    quint32 addReplication(const QString& name, quint32 id)
    {
        ProjectReplication r;
        r.setUserName(name);
        return add(ProjectReplication::ArrayId, r, id);
    }
    quint32 addController(quint8 type, const std::map<quint32, QString>& serials)
    {
        Controller c(type);
        c.setUserNumber(1);
        for (const auto& [replication, serial] : serials)
            c.setSerialNumber(serial, replication);
        return add(Controller::ArrayId, c);
    }
    void online(const QString& serial, quint8 type, const std::function<void(NodeStatus&)>& change = {})
    {
        NodeStatus s;
        s.present = true;
        s.address = QHostAddress(QStringLiteral("127.0.0.1"));
        s.nodeType = type;
        s.gateway = 0x7F000001;
        s.nameServer1 = 0x7F000001;
        if (change)
            change(s);
        nodes.setNodeStatus(NodeKey::controller(type, serial), s);
    }
    QStringList check(quint32 controllerId)
    {
        edit([] { UsageTracker::activateProject(); });
        ControllerIssueChecker checker(controllerId, &nodes);
        checker.check();
        EXPECT_EQ(checker.issue().target, Archive::ObjectTag());
        return checker.issue().messages;
    }
    // The project's network primary with the given Ethernet buses (slot, port); every listed slot
    // gets a source type.
    void primaryWithBuses(quint32 controllerId, const std::vector<std::pair<int, quint16>>& buses, quint32 verezizi = 0)
    {
        ProjectProperties properties;
        properties.setNetworkPrimaryId(controllerId);
        properties.setParadigmProcessorIPAddress(verezizi);
        add(0, properties, 0);
        EthernetSources sources;
        for (const auto& [slot, port] : buses) {
            sources.setSourceType(slot, 1);
            sources.setSourcePort(slot, port);
        }
        add(0, sources, 5);
    }

    NodeStatusSource nodes;
};

TEST_F(ControllerIssueCheckerTest, WalkChecksEachReplicationUntilADeviceIsMissingOrOffline)
{
    addReplication({}, 0);
    addReplication(QStringLiteral("Second site"), 1);
    const quint32 qmz = addController(ControllerTypes::Qmz, {{0, QStringLiteral("Q1")}});
    online(QStringLiteral("Q1"), ControllerTypes::Qmz, [](NodeStatus& s) {
        s.mismatch = NodeStatus::WrongFirmware | NodeStatus::WrongNetwork;
        s.memoryCard = NodeStatus::CardReadOnly;
    });
    nodes.setAuthenticated(NodeKey::controller(ControllerTypes::Qmz, QStringLiteral("Q1")), false);
    nodes.setUnappliedOverrides(NodeKey::controller(ControllerTypes::Qmz, QStringLiteral("Q1")), true);
    EXPECT_EQ(check(qmz), (QStringList{QStringLiteral("The device, Q1, is running the wrong firmware"),
                                       QStringLiteral("The device, Q1, is on the wrong network"),
                                       QStringLiteral("The device, Q1, needs authentication"),
                                       QStringLiteral("The device, Q1, has a read-only memory card"),
                                       QStringLiteral("The device, Q1, is running a project with unapplied overrides"),
                                       QStringLiteral("Controller isn't associated with a device in Second site")}));

    // An offline (here: never reported) first device ends the walk before the second.
    const quint32 both = addController(ControllerTypes::Qmz, {{0, QStringLiteral("Q2")}, {1, QStringLiteral("Q3")}});
    online(QStringLiteral("Q3"), ControllerTypes::Qmz, [](NodeStatus& s) { s.mismatch = NodeStatus::WrongFirmware; });
    EXPECT_EQ(check(both), QStringList{QStringLiteral("The device, Q2, is not online")});

    // With the first device online, the second is checked under its own serial.
    online(QStringLiteral("Q2"), ControllerTypes::Qmz);
    EXPECT_EQ(check(both), QStringList{QStringLiteral("The device, Q3, is running the wrong firmware")});
}

TEST_F(ControllerIssueCheckerTest, SingleReplicationMissingControllerAndRemoteSite)
{
    addReplication({}, 0);
    const quint32 none = addController(ControllerTypes::Qmz, {});
    EXPECT_EQ(check(none), QStringList{QStringLiteral("Controller isn't associated with a device")});
    // A controller that does not exist gives an empty issue.
    EXPECT_TRUE(check(none + 50).isEmpty());

    const quint32 c = addController(ControllerTypes::QmzPlus, {{0, QStringLiteral("P1")}});
    online(QStringLiteral("P1"), ControllerTypes::QmzPlus, [](NodeStatus& s) {
        s.nameServer1 = 0;
        s.remoteSiteState = 2;
    });
    EXPECT_EQ(check(c), QStringList{QStringLiteral("The device, P1, is trying to connect to a Remote Site but its network settings prevent it.")});
    online(QStringLiteral("P1"), ControllerTypes::QmzPlus, [](NodeStatus& s) {
        s.nameServer1 = 0;
        s.capabilities = NodeStatus::RemoteSiteReachable;
    });
    EXPECT_TRUE(check(c).isEmpty());
}

TEST_F(ControllerIssueCheckerTest, EthernetBusPortsOfTheNetworkPrimary)
{
    addReplication({}, 0);
    const QString product = editionProductName();
    const auto reserved = [&](int bus, int port) {
        return QStringLiteral("Ethernet bus %1 uses port %2 which clashes with ports reserved for %3 comms").arg(bus).arg(port).arg(product);
    };
    const quint32 c = addController(ControllerTypes::Qmz, {{0, QStringLiteral("E1")}});
    online(QStringLiteral("E1"), ControllerTypes::Qmz, [](NodeStatus& s) { s.webPort = 8080; });
    primaryWithBuses(c, {{1, 38008}, {3, 38008}, {4, 8080}});
    EXPECT_EQ(check(c), (QStringList{reserved(2, 38008), reserved(4, 38008),
                                     QStringLiteral("Ethernet bus 4 uses port 38008 which is already in use by bus 2"),
                                     QStringLiteral("Ethernet bus 5 uses port 8080 which clashes with the internal web server and will prevent correct operation")}));

    // 49800 only while the device reports a controller type from 1 to 4.
    struct Case {
        quint16 port;
        quint8 nodeType;
        quint32 verezizi;
        QStringList expected;
    };
    const Case cases[] = {
        {49800, ControllerTypes::Qmz, 0, {reserved(1, 49800)}},
        {42012, ControllerTypes::Kvd, 0, {reserved(1, 42012)}},
        {49800, ControllerTypes::QmzPlus, 0, {}},
        {49800, 255, 0, {}},
        {55930, ControllerTypes::Qmz, 0, {QStringLiteral("Ethernet bus 1 uses port 55930 which clashes with port reserved for Verezizi")}},
        {55930, ControllerTypes::Qmz, 0x0A000001, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.port);
        edit([&] {
            Archive::editObject(0, 5).as<EthernetSources>()->reset();
            Archive::editObject(0, 5).as<EthernetSources>()->setSourceType(0, 1);
            Archive::editObject(0, 5).as<EthernetSources>()->setSourcePort(0, k.port);
            Archive::editObject(0, 0).as<ProjectProperties>()->setParadigmProcessorIPAddress(k.verezizi);
        });
        online(QStringLiteral("E1"), ControllerTypes::Qmz, [&](NodeStatus& s) { s.nodeType = k.nodeType; });
        EXPECT_EQ(check(c), k.expected);
    }

    // Another controller is not the network primary: its buses are not looked at.
    const quint32 other = addController(ControllerTypes::Qmz, {{0, QStringLiteral("E2")}});
    online(QStringLiteral("E2"), ControllerTypes::Qmz);
    EXPECT_TRUE(check(other).isEmpty());
}

TEST_F(ControllerIssueCheckerTest, SixtyHertzLimitIsTheLastPatchedChannel)
{
    const quint32 model = addModel(ModelTest::barModel(1, 3));
    const qint32 element = qint32(fixture(addFixture(model))->getElementIds().front());
    Controller kvd(ControllerTypes::Kvd);
    kvd.setDmxRefreshRate(ControllerIssueChecker::SixtyHertzRefreshSetting);
    const quint32 c = add(Controller::ArrayId, kvd);
    Universe u(1, {Patch::ProtocolDmx, 0, 0}, qint32(c));
    // Three channels from 338 (counted from 1): the last one is 340.
    u.setPatchRecords({{element, 0, 337, 3}});
    const quint32 universe = add(Universe::ArrayId, u);
    PatchCache::instance().rebuild();
    EXPECT_TRUE(check(c).isEmpty());

    edit([&] { Archive::editObject(Universe::ArrayId, universe).as<Universe>()->setPatchRecords({{element, 0, 338, 3}}); });
    PatchCache::instance().clear();
    PatchCache::instance().rebuild();
    EXPECT_EQ(check(c), QStringList{QStringLiteral("Controller has fixtures patched above channel 340 which is unsupported with 60Hz refresh")});
}

TEST_F(ControllerIssueCheckerTest, ModelFeaturesAndAudioInput)
{
    EXPECT_TRUE(ControllerIssueChecker::modelHasAudioInput(ControllerTypes::QmzPlus, 4));
    EXPECT_FALSE(ControllerIssueChecker::modelHasAudioInput(ControllerTypes::QmzPlus, 3));
    EXPECT_TRUE(ControllerIssueChecker::modelHasAudioInput(ControllerTypes::Qmz, 2));
    EXPECT_FALSE(ControllerIssueChecker::modelHasAudioInput(ControllerTypes::KvdX, 3));

    addReplication({}, 0);
    Controller kvdx(ControllerTypes::KvdX);
    kvdx.setSerialNumber(QStringLiteral("X1"), 0);
    kvdx.setSerial2Enabled(true);
    kvdx.setDmxInSource(1);
    kvdx.setAudioInputMode(1);
    const quint32 c = add(Controller::ArrayId, kvdx);
    online(QStringLiteral("X1"), ControllerTypes::KvdX, [](NodeStatus& s) { s.hardwareVariant = 2; });
    EXPECT_EQ(check(c), (QStringList{QStringLiteral("Controller has configured serial port 2 but the device, X1, only has one serial port"),
                                     QStringLiteral("Controller is configured to receive DMX Input but the device, X1, doesn't support DMX Input"),
                                     QStringLiteral("Controller has Audio Input processing enabled but no audio input port")}));
    // Variant 4 has an audio input port.
    online(QStringLiteral("X1"), ControllerTypes::KvdX, [](NodeStatus& s) { s.hardwareVariant = 4; });
    EXPECT_EQ(check(c).size(), 2);
    // Variant 1 has everything but the audio input.
    online(QStringLiteral("X1"), ControllerTypes::KvdX, [](NodeStatus& s) { s.hardwareVariant = 1; });
    EXPECT_EQ(check(c), QStringList{QStringLiteral("Controller has Audio Input processing enabled but no audio input port")});
}

TEST_F(ControllerIssueCheckerTest, LiveVideoNeedsTheCaptureUpgradeOnlyWhenAMatrixOfItIsPatchedHere)
{
    const quint32 model = addModel(ModelTest::barModel(2, 3));
    const quint32 fixtureId = addFixture(model);
    const qint32 element = qint32(fixture(fixtureId)->getElementIds().back());
    addReplication({}, 0);
    Controller kvdx(ControllerTypes::KvdX);
    kvdx.setSerialNumber(QStringLiteral("X1"), 0);
    const quint32 c = add(Controller::ArrayId, kvdx);
    Universe u(1, {Patch::ProtocolDmx, 0, 0}, qint32(c));
    u.setPatchRecords({{element, 0, 0, 3}});
    add(Universe::ArrayId, u);
    PatchCache::instance().rebuild();

    // One matrix holds the whole fixture, the other only its first (unpatched) element.
    PixelMatrix whole;
    PixmatFixtureInfo wholeItem;
    wholeItem.fixtureId = fixtureId;
    whole.addItem(wholeItem);
    const quint32 wholeMatrix = add(PixelMatrix::ArrayId, whole);
    PixelMatrix single;
    PixmatFixtureInfo singleItem;
    singleItem.fixtureId = fixtureId;
    singleItem.elementId = fixture(fixtureId)->getElementIds().front();
    single.addItem(singleItem);
    const quint32 singleMatrix = add(PixelMatrix::ArrayId, single);

    const auto checkWithLiveVideoOn = [&](std::vector<quint32> matrices, quint32 capabilities) {
        online(QStringLiteral("X1"), ControllerTypes::KvdX, [&](NodeStatus& s) {
            s.hardwareVariant = 2;
            s.capabilities = capabilities;
        });
        const auto uses = [&](bool add) {
            edit([&] {
                for (quint32 m : matrices)
                    UsageTracker::addPixelMatrixLiveVideoUse(m, add);
            });
        };
        edit([] { UsageTracker::activateProject(); });
        uses(true);
        const QStringList messages = ControllerIssueChecker(c, &nodes).issues().messages;
        uses(false);
        return messages;
    };
    const QString upgrade = QStringLiteral("Controller has live video programming but the device, X1, hasn't been upgraded to support video capture");
    EXPECT_EQ(checkWithLiveVideoOn({wholeMatrix}, 0), QStringList{upgrade});
    EXPECT_TRUE(checkWithLiveVideoOn({singleMatrix}, 0).isEmpty());
    EXPECT_TRUE(checkWithLiveVideoOn({}, 0).isEmpty());
    EXPECT_TRUE(checkWithLiveVideoOn({wholeMatrix}, NodeStatus::VideoCaptureUpgrade).isEmpty());
}

TEST_F(ControllerIssueCheckerTest, ADviPixelMatrixWithDirectColourFixturesIsNamed)
{
    FixtureModel plain = ModelTest::barModel(1, 3);
    FixtureModel direct = ModelTest::barModel(2, 3);
    direct.elements.back().flags |= 4096; // the model element takes direct colour
    const quint32 plainFixture = addFixture(addModel(plain));
    const quint32 directFixture = addFixture(addModel(direct));
    PixelMatrix matrix;
    matrix.setUserName(QStringLiteral("Screen"));
    PixmatFixtureInfo item;
    item.fixtureId = plainFixture;
    matrix.addItem(item);
    const quint32 matrixId = add(PixelMatrix::ArrayId, matrix);
    Controller kvdx(ControllerTypes::KvdX);
    kvdx.setDviPixelMatrixId(matrixId);
    const quint32 c = add(Controller::ArrayId, kvdx);
    EXPECT_TRUE(check(c).isEmpty());

    edit([&] {
        PixmatFixtureInfo whole;
        whole.fixtureId = directFixture;
        Archive::editObject(PixelMatrix::ArrayId, matrixId).as<PixelMatrix>()->addItem(whole);
    });
    EXPECT_EQ(check(c), QStringList{QStringLiteral("There are direct control fixtures on the pixel matrix, Screen, used for "
                                                   "DVI/DisplayPort output. The output may not be as intended.")});

    // A matrix that is gone names nothing.
    edit([&] { Archive::removeObject(PixelMatrix::ArrayId, Archive::getObject(PixelMatrix::ArrayId, matrixId)); });
    EXPECT_TRUE(check(c).isEmpty());
}

} // namespace
