// The project lookups of the node controller, answered from a real project database.

#include "appengine/usage_tracker/NodeUsage.h"

#include "UsageTestSupport.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"

#include <gtest/gtest.h>

namespace {

class NodeUsageLookups : public UsageTest::UsageDatabase {
protected:
    quint32 addController(quint8 type, const std::map<quint32, QString>& serials)
    {
        Controller controller(type);
        for (const auto& [replication, serial] : serials)
            controller.setSerialNumber(serial, replication);
        return add(Controller::ArrayId, controller);
    }
    quint32 addRemoteDevice(quint8 type, quint32 controllerId, qint32 replication, const QString& serial)
    {
        RDKey key;
        key.type = type;
        key.number = 1;
        RemoteDevice device(key);
        device.setControllerId(controllerId);
        device.setSerialNumber(serial, replication);
        return add(20, device);
    }
};

TEST_F(NodeUsageLookups, ControllersAndRemoteDevicesBySerialInAnyReplication)
{
    const quint32 wnf = addController(3, {{0, QStringLiteral("1111")}, {2, QStringLiteral("2222")}});
    EXPECT_TRUE(NodeUsage::projectHasController(NodeKey::controller(3, QStringLiteral("1111"))));
    EXPECT_TRUE(NodeUsage::projectHasController(NodeKey::controller(3, QStringLiteral("2222"))));
    EXPECT_FALSE(NodeUsage::projectHasController(NodeKey::controller(1, QStringLiteral("1111")))) << "another type";
    EXPECT_FALSE(NodeUsage::projectHasController(NodeKey::controller(3, QStringLiteral("3333"))));
    EXPECT_FALSE(NodeUsage::projectHasController(NodeKey::device(3, QStringLiteral("1111"))));

    const quint32 panel = addRemoteDevice(104, wnf, 2, QStringLiteral("9001"));
    EXPECT_EQ(NodeUsage::remoteDeviceWithSerial(104, QStringLiteral("9001")), std::make_pair(qint32(panel), 2));
    EXPECT_EQ(NodeUsage::remoteDeviceWithSerial(105, QStringLiteral("9001")).first, -1);

    ProjectNodeLookups lookups;
    EXPECT_TRUE(lookups.isProjectOpen());
    const std::optional<NodeKey> owner = lookups.controllerOfRemoteDevice(NodeKey::controller(104, QStringLiteral("9001")));
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(*owner, NodeKey::controller(3, QStringLiteral("2222"))) << "the controller's serial in the device's replication";
    EXPECT_FALSE(lookups.controllerOfRemoteDevice(NodeKey::controller(104, QStringLiteral("9002"))).has_value());
}

} // namespace
