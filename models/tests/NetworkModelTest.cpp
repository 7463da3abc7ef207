// The network view's model on a real project database and a real node controller, fed through
// its node-table interface by a scripted source (announcements from loopback addresses; no node
// is ever contacted elsewhere): rows of project objects joined with their nodes, surplus and
// discovered rows, what the cells show, the project edits that move nodes between rows, and the
// sort proxy's order. The second model of a WNF comes from the status flags of an emulated node
// reached over loopback.

#include "models/NetworkModel.h"
#include "models/NetworkSortFilterModel.h"

#include "appengine/upload/ProjectUploadState.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "common/comms/NodeController.h"
#include "common/comms/tests/NodeTestFixture.h"
#include "model/RemoteDevice.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

constexpr int InterfaceIndex = 1;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint8 Kvd = 1;
constexpr quint8 Wnf = 3;
constexpr quint8 Zek80 = 101;
const SoftwareVersion Release{2, 16, 5, 0};

QList<NetworkInterfaceMonitor::InterfaceInfo> loopbackInterface()
{
    NetworkInterfaceMonitor::InterfaceInfo info;
    info.index = InterfaceIndex;
    info.upAndMulticast = false;
    info.entries.append({QHostAddress(QStringLiteral("127.0.0.1")), 8});
    return {info};
}

class NetworkModelTest : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        nodes = std::make_unique<NodeController>(nullptr, &loopbackInterface);
        nodes->setTimeSource([this] { return clock; });
    }
    void TearDown() override
    {
        nodes.reset();
        ProjectDatabase::TearDown();
    }

    // A node heard from a loopback address (its own address may say otherwise). No session port:
    // a managed controller's connection attempt fails at once, on loopback.
    void announce(const NodeKey& key, quint32 wheel = 0, const SoftwareVersion& firmware = Release,
                  const QString& ownAddress = {}, quint8 testMode = 0, int interfaceIndex = InterfaceIndex)
    {
        NodeAnnouncement a;
        a.nodeType = key.type();
        a.wheel = wheel;
        a.firmware = firmware;
        a.sender = QHostAddress(QStringLiteral("127.0.0.%1").arg(++m_host));
        a.prefixLength = 8;
        a.interfaceIndex = interfaceIndex;
        a.ownAddress = ownAddress;
        a.testMode = testMode;
        a.patchCapacity = 512;
        nodes->updateNode(key, a);
    }
    // Every node not announced again within the timeout is lost.
    void loseStaleNodes()
    {
        clock += 20000;
        nodes->checkNodes();
    }

    quint32 addController(quint8 type, qint32 number, const QString& serial, quint32 capacity = 1024)
    {
        Controller c(type);
        c.setUserNumber(number);
        c.setPatchCapacity(capacity);
        c.setSerialNumber(serial, 0);
        return add(Controller::ArrayId, c);
    }
    quint32 addRemoteDevice(quint8 type, quint8 number, quint32 controller, const QString& serial = {})
    {
        RemoteDevice d(RDKey{type, number});
        d.setControllerId(controller);
        if (!serial.isEmpty())
            d.setSerialNumber(serial, 0);
        return add(RemoteDeviceArray, d);
    }
    static void indexProject()
    {
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        UsageTracker::activateProject();
        t.commit();
    }

    static QString text(const QModelIndex& row, int column)
    {
        return row.sibling(row.row(), column).data().toString();
    }
    static QModelIndex childOf(const QAbstractItemModel& model, const QModelIndex& parent, int row)
    {
        return model.index(row, 0, parent);
    }

    int64_t clock = 1'000'000;
    std::unique_ptr<NodeController> nodes;

private:
    int m_host = 1;
};

} // namespace

TEST_F(NetworkModelTest, ProjectRowsJoinTheirNodesAndSurplusRowsComeAndGo)
{
    const quint32 controller = addController(Kvd, 1, QStringLiteral("K1"));
    const quint32 device = addRemoteDevice(Zek80, 3, controller);
    indexProject();

    const NodeKey kvd = NodeKey::controller(Kvd, QStringLiteral("K1"));
    const NodeKey r1 = NodeKey::controller(Zek80, QStringLiteral("R1"));
    const NodeKey r2 = NodeKey::controller(Zek80, QStringLiteral("R2"));
    const NodeKey other = NodeKey::controller(2, QStringLiteral("Z9"));
    announce(kvd);
    announce(r1, 3);
    announce(other);

    NetworkModel model(nodes.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 3); // every node, no project yet
    model.activateProject();
    ASSERT_EQ(model.rowCount(), 2); // the controller and the discovered node
    const QModelIndex row = model.indexForController(controller);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(NetworkModel::NodeKeyRole).value<NodeKey>(), kvd);
    EXPECT_EQ(text(row, NetworkModel::AddressColumn), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(text(row, NetworkModel::CapacityColumn), QStringLiteral("1024"));
    ASSERT_EQ(model.rowCount(row), 1);
    EXPECT_EQ(model.indexesForRemoteDevice(device).size(), 1);

    // A second node with the device's model and switch number: a second row of the device.
    announce(r2, 3);
    ASSERT_EQ(model.rowCount(row), 2);
    const QModelIndexList rows = model.indexesForRemoteDevice(device);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].data(NetworkModel::NodeKeyRole).value<NodeKey>(), r1);
    EXPECT_EQ(rows[1].data(NetworkModel::NodeKeyRole).value<NodeKey>(), r2);
    EXPECT_EQ(model.objectForNode(r2).arrayId, 20);
    EXPECT_EQ(model.objectForNode(r2).objectId, device);
    EXPECT_EQ(model.objectForNode(kvd).arrayId, 19);
    EXPECT_FALSE(model.objectForNode(other).isValid());

    // Losing one node removes its row; losing the last leaves the device's row unbound.
    clock += 5000;
    announce(kvd);
    announce(r2, 3);
    announce(other);
    clock += 6000;
    nodes->checkNodes(); // r1 is stale now
    ASSERT_EQ(model.rowCount(row), 1);
    EXPECT_EQ(model.indexesForRemoteDevice(device).front().data(NetworkModel::NodeKeyRole).value<NodeKey>(), r2);
    loseStaleNodes();
    ASSERT_EQ(model.rowCount(row), 1);
    const QModelIndex left = model.indexesForRemoteDevice(device).front();
    EXPECT_FALSE(left.data(NetworkModel::NodeKeyRole).isValid());
    EXPECT_TRUE(text(left, NetworkModel::AddressColumn).isEmpty());
    EXPECT_EQ(text(left, NetworkModel::NumberColumn), QStringLiteral("3"));
    // The controller's row stays, the discovered node's row goes.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.indexForController(controller).data(NetworkModel::NodeKeyRole).isValid());

    model.deactivateProject();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.indexForController(controller).isValid());
}

TEST_F(NetworkModelTest, SwitchZeroBindsBySerialAboveTheSwitchRangeAndDiscoveredNumbersRead)
{
    const quint8 max = RemoteDevice::getMaxDeviceNumber(Zek80);
    ASSERT_LT(max, 250);
    const quint32 controller = addController(Kvd, 1, QStringLiteral("K1"));
    const quint32 above = addRemoteDevice(Zek80, quint8(max + 1), controller, QStringLiteral("S-ABOVE"));
    addRemoteDevice(Zek80, 2, controller, QStringLiteral("S-IN"));
    indexProject();
    NetworkModel model(nodes.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.activateProject();

    announce(NodeKey::controller(Zek80, QStringLiteral("S-ABOVE")), 0);
    announce(NodeKey::controller(Zek80, QStringLiteral("S-IN")), 0);
    announce(NodeKey::controller(Zek80, QStringLiteral("T")), 0, Release, {}, 0x80);
    announce(NodeKey::controller(Zek80, QStringLiteral("F")), 5);

    EXPECT_EQ(model.indexesForRemoteDevice(above).front().data(NetworkModel::NodeKeyRole).value<NodeKey>(),
              NodeKey::controller(Zek80, QStringLiteral("S-ABOVE")));
    const auto discovered = [&](const QString& serial) {
        QStandardItem* item = model.itemForNode(NodeKey::controller(Zek80, serial));
        return item ? item->index() : QModelIndex();
    };
    const QModelIndex inRange = discovered(QStringLiteral("S-IN"));
    ASSERT_TRUE(inRange.isValid());
    EXPECT_FALSE(inRange.parent().isValid());
    EXPECT_EQ(text(inRange, NetworkModel::NumberColumn), QStringLiteral("Manual"));
    EXPECT_EQ(text(discovered(QStringLiteral("T")), NetworkModel::NumberColumn), QStringLiteral("Test Mode"));
    EXPECT_TRUE(discovered(QStringLiteral("T")).data(NetworkModel::TestModeRole).toBool());
    EXPECT_EQ(text(discovered(QStringLiteral("F")), NetworkModel::NumberColumn), QStringLiteral("5"));
}

TEST_F(NetworkModelTest, WhatTheCellsShow)
{
    const quint32 any = addController(Kvd, 4, QStringLiteral("ANY"), 0xFFFFFFFFu);
    const quint32 none = addController(Kvd, 5, QStringLiteral("NONE"), 0);
    indexProject();
    NetworkModel model(nodes.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.activateProject();
    EXPECT_EQ(text(model.indexForController(any), NetworkModel::CapacityColumn), QStringLiteral("Any"));
    EXPECT_TRUE(text(model.indexForController(none), NetworkModel::CapacityColumn).isEmpty());
    EXPECT_EQ(model.headerData(NetworkModel::AddressColumn, Qt::Horizontal).toString(), QStringLiteral("IP Address"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    const NodeKey old = NodeKey::controller(Kvd, QStringLiteral("OLD"));
    announce(old, 0, SoftwareVersion(1, 0, 0, 0));
    const QModelIndex oldRow = model.itemForNode(old)->index();
    EXPECT_EQ(oldRow.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(oldRow.data(NetworkModel::FirmwareCompatibleRole).toBool());
    EXPECT_TRUE(text(oldRow, NetworkModel::CapacityColumn).isEmpty());
    EXPECT_TRUE(text(oldRow, NetworkModel::ProjectNameColumn).isEmpty());
    EXPECT_EQ(text(oldRow, NetworkModel::FirmwareColumn), QStringLiteral("1.0.0"));

    // Heard on an interface whose subnet it is not in: the mismatch colour wins over red.
    const NodeKey away = NodeKey::controller(Kvd, QStringLiteral("AWAY"));
    announce(away, 0, SoftwareVersion(1, 0, 0, 0), {}, 0, 7);
    EXPECT_EQ(model.itemForNode(away)->index().data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::BrightText));

    // A mapped IPv6 address reads in dotted form; firmware 0.0.0 shows nothing.
    const NodeKey mapped = NodeKey::controller(Zek80, QStringLiteral("MAPPED"));
    announce(mapped, 9, SoftwareVersion(0, 0, 0, 0x41), QStringLiteral("::ffff:10.0.0.7"));
    const QModelIndex mappedRow = model.itemForNode(mapped)->index();
    EXPECT_EQ(text(mappedRow, NetworkModel::AddressColumn), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(text(mappedRow, NetworkModel::FirmwareColumn).isEmpty());
    EXPECT_TRUE(mappedRow.data(NetworkModel::FirmwareCompatibleRole).isValid());
}

TEST_F(NetworkModelTest, ProjectEditsMoveNodesBetweenRows)
{
    const quint32 first = addController(Kvd, 1, QStringLiteral("K1"));
    const quint32 device = addRemoteDevice(Zek80, 3, first);
    indexProject();
    NetworkModel model(nodes.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.activateProject();
    Archive::ArrayTransponder controllers(Controller::ArrayId);
    controllers.callback = [&](const Archive::ArrayChangeSignal& s) { model.onControllersChanged(s); };
    Archive::ArrayTransponder devices(RemoteDeviceArray);
    devices.callback = [&](const Archive::ArrayChangeSignal& s) { model.onRemoteDevicesChanged(s); };

    const NodeKey found = NodeKey::controller(Kvd, QStringLiteral("NEW"));
    announce(found);
    announce(NodeKey::controller(Zek80, QStringLiteral("R1")), 3);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.indexesForRemoteDevice(device).size(), 1);

    // A controller added with the discovered node's key takes its row, address and all.
    const quint32 second = addController(Kvd, 2, QStringLiteral("NEW"));
    EXPECT_EQ(model.rowCount(), 2);
    const QModelIndex secondRow = model.indexForController(second);
    ASSERT_TRUE(secondRow.isValid());
    EXPECT_EQ(secondRow.data(NetworkModel::NodeKeyRole).value<NodeKey>(), found);
    EXPECT_FALSE(text(secondRow, NetworkModel::AddressColumn).isEmpty());
    EXPECT_EQ(model.itemForNode(found), model.itemFromIndex(secondRow));

    // A new serial frees the node as a discovered row.
    {
        Archive::EditTransaction t;
        Archive::editObject(Controller::ArrayId, second).as<Controller>()->setSerialNumber(QStringLiteral("OTHER"), 0);
        t.commit();
    }
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.indexForController(second).data(NetworkModel::NodeKeyRole).isValid());
    ASSERT_NE(model.itemForNode(found), nullptr);
    EXPECT_FALSE(model.itemForNode(found)->index().data(NetworkModel::ControllerIdRole).isValid());

    // Removing the remote device gives its node back as a discovered row.
    {
        Archive::EditTransaction t;
        Archive::removeObject(RemoteDeviceArray, Archive::getObject(RemoteDeviceArray, device));
        t.commit();
    }
    EXPECT_TRUE(model.indexesForRemoteDevice(device).isEmpty());
    QStandardItem* back = model.itemForNode(NodeKey::controller(Zek80, QStringLiteral("R1")));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->index().parent().isValid());
    EXPECT_EQ(model.rowCount(model.indexForController(first)), 0);

    // Removing a controller gives its node back too.
    announce(NodeKey::controller(Kvd, QStringLiteral("K1")));
    {
        Archive::EditTransaction t;
        Archive::removeObject(Controller::ArrayId, Archive::getObject(Controller::ArrayId, first));
        t.commit();
    }
    EXPECT_FALSE(model.indexForController(first).isValid());
    EXPECT_NE(model.itemForNode(NodeKey::controller(Kvd, QStringLiteral("K1"))), nullptr);
}

TEST_F(NetworkModelTest, TheProxySortsByKeyThenTypeThenSerial)
{
    NetworkModel model(nodes.get());
    announce(NodeKey::controller(2, QStringLiteral("b")));
    announce(NodeKey::controller(2, QStringLiteral("B")));
    announce(NodeKey::controller(Kvd, QStringLiteral("z")));
    announce(NodeKey::controller(Zek80, QStringLiteral("A10")), 4, Release, QStringLiteral("10.0.0.10"));
    announce(NodeKey::controller(Zek80, QStringLiteral("A2")), 4, Release, QStringLiteral("10.0.0.2"));

    NetworkSortFilterModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0, Qt::AscendingOrder);
    ASSERT_EQ(proxy.rowCount(), 5);
    QStringList serials;
    for (int r = 0; r < proxy.rowCount(); ++r)
        serials << proxy.index(r, NetworkModel::SerialColumn).data().toString();
    // Controllers (key 65536) by model, then serial (capitals first); then the remote devices.
    EXPECT_EQ(serials, (QStringList{QStringLiteral("z"), QStringLiteral("B"), QStringLiteral("b"),
                                    QStringLiteral("A10"), QStringLiteral("A2")}));

    proxy.sort(NetworkModel::AddressColumn, Qt::AscendingOrder);
    QStringList addresses;
    for (int r = 0; r < proxy.rowCount(); ++r)
        addresses << proxy.index(r, NetworkModel::AddressColumn).data().toString();
    EXPECT_LT(addresses.indexOf(QStringLiteral("10.0.0.2")), addresses.indexOf(QStringLiteral("10.0.0.10")));

    // A proxy over another model finds nothing.
    QStandardItemModel plain;
    NetworkSortFilterModel other;
    other.setSourceModel(&plain);
    EXPECT_FALSE(other.indexForController(0).isValid());
    EXPECT_TRUE(other.indexesForRemoteDevice(0).isEmpty());
}

namespace {

class NetworkModelOnLoopback : public NodeTest::LoopbackNodes {
protected:
    // An emulated controller whose status carries these settings flags.
    Emulator::EmulatedNode* addNode(quint8 model, const QString& serial, quint32 statusFlags)
    {
        Emulator::EmulatedNode* node = LoopbackNodes::addNode(model, serial);
        node->config().statusFlags = statusFlags;
        return node;
    }
};

} // namespace

TEST_F(NetworkModelOnLoopback, AWnfWithBit17InItsStatusFlagsShowsTheSecondModel)
{
    NetworkModel model(controller.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    constexpr quint32 Bit17 = 1u << 17;
    Emulator::EmulatedNode* plus = addNode(Wnf, QStringLiteral("W-PLUS"), Bit17);
    Emulator::EmulatedNode* plain = addNode(Wnf, QStringLiteral("W-PLAIN"), 0);
    Emulator::EmulatedNode* other = addNode(Kvd, QStringLiteral("K-17"), Bit17);
    for (Emulator::EmulatedNode* node : {plus, plain, other})
        ASSERT_TRUE(discoverReady(node));
    // Every node's status has arrived.
    for (Emulator::EmulatedNode* node : {plus, plain, other})
        ASSERT_TRUE(NodeTest::waitUntil([&] { return controller->getNodeState(keyOf(node)).statusTime != 0; }));

    const auto typeText = [&](const Emulator::EmulatedNode* node) {
        QStandardItem* item = model.itemForNode(keyOf(node));
        if (item == nullptr)
            return QStringLiteral("<no row>");
        const QModelIndex first = item->index();
        return first.sibling(first.row(), NetworkModel::TypeColumn).data().toString();
    };
    const QString second = productModelName(108, 0, false);
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(NodeTest::waitUntil([&] { return typeText(plus).contains(QLatin1Char('+')); })) << typeText(plus).toStdString();
    EXPECT_EQ(typeText(plus), keyOf(plus).getTypeName(0, 0) + QLatin1Char('+') + second);
    EXPECT_EQ(typeText(plain), keyOf(plain).getTypeName(0, 0));
    // The bit means the second model on a WNF only.
    EXPECT_EQ(typeText(other), keyOf(other).getTypeName(0, 0));

    // A rebuild reads the flags from the node controller's states again.
    model.deactivateProject();
    EXPECT_EQ(typeText(plus), keyOf(plus).getTypeName(0, 0) + QLatin1Char('+') + second);
}
