// Which universes can be reached for RDM: the node of a universe, its online test (with the FOV
// node's attached-device check), the batched change announcement, and the RDM key of a patch
// universe; against a real project database and an emulated node link.

#include "output/Controller.h"
#include "output/RdmMonitor.h"
#include "output/RdmUniverseKey.h"
#include "output/Universe.h"

#include "model/RemoteDevice.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <set>

namespace {

class EmulatedNodes : public Rdm::NodeLink {
public:
    bool rdmDiscovery(const NodeKey&, const Rdm::UniverseKey&, bool) override { return false; }
    bool rdmIdentify(const NodeKey&, const Rdm::UniverseKey&, const Rdm::DeviceId&, bool) override { return false; }
    bool rdmSetStartAddress(const NodeKey&, const Rdm::UniverseKey&, const Rdm::DeviceId&, uint16_t) override
    {
        return false;
    }
    bool rdmSetPersonality(const NodeKey&, const Rdm::UniverseKey&, const Rdm::DeviceId&, uint8_t) override
    {
        return false;
    }
    Rdm::NodeRdmState nodeState(const NodeKey& node) const override
    {
        return node == known ? state : Rdm::NodeRdmState{};
    }
    bool hasAttachedDevice(const NodeKey& node, quint16 identifier) const override
    {
        return node == known && attached.count(identifier);
    }

    NodeKey known = NodeKey::controller(3, QStringLiteral("A1"));
    Rdm::NodeRdmState state{true, true, true, true, true, true, QStringLiteral("Controller A1")};
    std::set<quint16> attached;
};

class RdmMonitorTest : public ModelTest::ProjectDatabase {
protected:
    quint32 addController(const QString& serial)
    {
        Controller controller(3);
        if (!serial.isEmpty())
            controller.setSerialNumber(serial);
        return add(Controller::ArrayId, controller);
    }
    quint32 addUniverse(quint16 type, quint32 number, quint32 controller, quint16 port = 0)
    {
        return add(Universe::ArrayId, Universe(1, {type, number, port}, qint32(controller)));
    }
    quint32 addRemoteDevice(quint8 type, quint8 number)
    {
        RDKey key;
        key.type = type;
        key.number = number;
        return add(20, RemoteDevice(key));
    }
    EmulatedNodes link;
};

TEST_F(RdmMonitorTest, UniversesOfRdmProtocolsAreOnlineWhenTheirControllersNodeIsUsable)
{
    const quint32 controller = addController(QStringLiteral("A1"));
    const quint32 noSerial = addController(QString());
    const quint32 dmx = addUniverse(Patch::ProtocolDmx, 0, controller);
    const quint32 artNet = addUniverse(Patch::ProtocolArtNet, 17, controller);
    const quint32 sacn = addUniverse(Patch::ProtocolSacn, 1, controller);
    const quint32 unserialled = addUniverse(Patch::ProtocolDmx, 1, noSerial);
    RdmMonitor monitor(&link);

    EXPECT_EQ(monitor.rdmNodeKey(dmx, 0), link.known);
    EXPECT_EQ(monitor.rdmNodeKey(artNet, 0), link.known);
    EXPECT_TRUE(monitor.rdmNodeKey(sacn, 0).isNull());
    EXPECT_TRUE(monitor.rdmNodeKey(unserialled, 0).isNull());
    EXPECT_TRUE(monitor.rdmNodeKey(dmx, 1).isNull()); // no serial number in replication 1
    EXPECT_TRUE(monitor.rdmNodeKey(9999, 0).isNull());

    EXPECT_TRUE(monitor.isUniverseOnline(dmx, 0));
    EXPECT_TRUE(monitor.isUniverseOnline(artNet, 0));
    EXPECT_FALSE(monitor.isUniverseOnline(sacn, 0));
    // Each way a node can be unusable: unknown, without an address, either mismatch.
    struct Case {
        const char* name;
        void (*spoil)(Rdm::NodeRdmState&);
    };
    const Case cases[] = {
        {"unknown", [](Rdm::NodeRdmState& s) { s.known = false; }},
        {"no address", [](Rdm::NodeRdmState& s) { s.onLocalNetwork = false; }},
        {"firmware", [](Rdm::NodeRdmState& s) { s.firmwareCompatible = false; }},
        {"network", [](Rdm::NodeRdmState& s) { s.networkCompatible = false; }},
    };
    for (const Case& c : cases) {
        const Rdm::NodeRdmState good = link.state;
        c.spoil(link.state);
        EXPECT_FALSE(monitor.isUniverseOnline(dmx, 0)) << c.name;
        link.state = good;
    }
}

TEST_F(RdmMonitorTest, AnFovUniverseNeedsAnFovNodeThatTheControllerReportsAttached)
{
    const quint32 controller = addController(QStringLiteral("A1"));
    const quint32 fov = addRemoteDevice(RemoteDevice::Fov20, 2);
    const quint32 zek = addRemoteDevice(RemoteDevice::Zek80, 3);
    const quint32 onFov = addUniverse(Patch::ProtocolFovDmx, fov, controller, 1);
    const quint32 onZek = addUniverse(Patch::ProtocolFovDmx, zek, controller, 1);
    const quint32 onMissing = addUniverse(Patch::ProtocolFovDmx, 4000, controller, 1);
    RdmMonitor monitor(&link);

    EXPECT_EQ(monitor.rdmNodeKey(onFov, 0), link.known);
    EXPECT_TRUE(monitor.rdmNodeKey(onZek, 0).isNull());
    EXPECT_TRUE(monitor.rdmNodeKey(onMissing, 0).isNull());
    EXPECT_FALSE(monitor.isUniverseOnline(onFov, 0));
    link.attached.insert(quint16(RemoteDevice::Fov20 | 2 << 8));
    EXPECT_TRUE(monitor.isUniverseOnline(onFov, 0));

    // The RDM key of the patch universes.
    const auto key = [](quint32 universe) {
        return Rdm::fromPatchKey(
            Archive::ConstObjectPtr<Universe>(Archive::getObject(Universe::ArrayId, universe))->getKey());
    };
    EXPECT_EQ(key(onFov), Rdm::UniverseKey::fov(RemoteDevice::Fov20, 2, 1));
    EXPECT_EQ(key(onZek), Rdm::UniverseKey::fov(RemoteDevice::Zek80, 3, 1));
    EXPECT_FALSE(key(onMissing).isValid());
    EXPECT_EQ(Rdm::fromPatchKey({Patch::ProtocolDmx, 0x12345, 0}), Rdm::UniverseKey::dmx(0x2345));
    EXPECT_EQ(Rdm::fromPatchKey({Patch::ProtocolArtNet, 17, 0}), Rdm::UniverseKey::artNet(17));
    EXPECT_FALSE(Rdm::fromPatchKey({Patch::ProtocolSacn, 1, 0}).isValid());
    EXPECT_FALSE(Rdm::fromPatchKey({Patch::ProtocolKinet, 1, 1}).isValid());
}

TEST_F(RdmMonitorTest, ChangesAreAnnouncedOncePerFlushAndNodeChangesAtOnce)
{
    RdmMonitor monitor(&link);
    QSignalSpy changed(&monitor, &RdmMonitor::onlineUniversesChanged);
    QSignalSpy requested(&monitor, &RdmMonitor::discoveryRequested);
    monitor.flush();
    EXPECT_EQ(changed.count(), 0);
    monitor.markChanged();
    monitor.markChanged();
    monitor.flush();
    monitor.flush();
    EXPECT_EQ(changed.count(), 1);
    emit link.nodeChanged(link.known);
    EXPECT_EQ(changed.count(), 2);
    monitor.requestDiscovery(7);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toUInt(), 7u);
}

} // namespace
