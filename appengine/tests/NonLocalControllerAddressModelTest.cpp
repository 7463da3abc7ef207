// The direct-connect address table against a real node controller and an emulated controller
// reached directly on loopback: which rows show the controller's type and serial, which row a
// controller's coming and going refreshes, the addresses that do not parse, and the endpoint
// table kept across projects.

#include "appengine/NonLocalControllerAddressModel.h"

#include "common/comms/tests/NodeTestFixture.h"
#include "model/ProjectInputs.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

class NonLocalAddresses : public NodeTest::LoopbackNodes {
protected:
    static DirectConnectAddresses list(const QStringList& texts)
    {
        DirectConnectAddresses a;
        for (const QString& t : texts)
            a.addAddress(t);
        return a;
    }
    static QString at(const NonLocalControllerAddressModel& model, const QString& row, int column)
    {
        const int r = int(model.addresses().indexOf(row));
        return r < 0 ? QStringLiteral("<no row>") : model.index(r, column).data().toString();
    }
};

} // namespace

TEST(NonLocalControllerAddressParsing, HostAndOptionalPort)
{
    using M = NonLocalControllerAddressModel;
    EXPECT_EQ(M::parseAddress(QStringLiteral("10.0.0.5")), (M::Endpoint{QStringLiteral("10.0.0.5"), 38008}));
    EXPECT_EQ(M::parseAddress(QStringLiteral("10.0.0.5:12")), (M::Endpoint{QStringLiteral("10.0.0.5"), 12}));
    EXPECT_EQ(M::parseAddress(QStringLiteral("host:65535")), (M::Endpoint{QStringLiteral("host"), 65535}));
    for (const char* bad : {"10.0.0.5:abc", "10.0.0.5:1:2", "10.0.0.5:65536", "10.0.0.5:-1", "10.0.0.5:"})
        EXPECT_FALSE(M::parseAddress(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST_F(NonLocalAddresses, ADirectControllerFillsItsRowAndItsComingAndGoingRefreshesOneRow)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("400001"));
    const QString exact = node->hostText();
    NonLocalControllerAddressModel model(controller.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const DirectConnectAddresses addresses =
        list({exact, QStringLiteral("127.0.0.10"), QStringLiteral("127.0.0.1:abc"), QStringLiteral("127.0.0.1:1:2")});
    model.setAddresses(&addresses);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Serial Number"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    controller->setDirectNodes({exact});
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(NodeTest::waitUntil([&] { return !at(model, exact, 2).isEmpty(); }));
    EXPECT_EQ(at(model, exact, 2), QStringLiteral("400001"));
    EXPECT_FALSE(at(model, exact, 1).isEmpty());
    EXPECT_EQ(model.index(int(model.addresses().indexOf(exact)), 1).data(NonLocalControllerAddressModel::ModelRole).toUInt(), 1u);
    // Not the row of another host that merely begins with this one, nor rows that do not parse.
    for (const char* other : {"127.0.0.10", "127.0.0.1:abc", "127.0.0.1:1:2"})
        EXPECT_TRUE(at(model, QString::fromLatin1(other), 2).isEmpty()) << other;
    ASSERT_GE(changed.count(), 1);
    for (const QList<QVariant>& c : changed) {
        EXPECT_EQ(c.at(0).toModelIndex().row(), int(model.addresses().indexOf(exact)));
        EXPECT_EQ(c.at(1).toModelIndex().column(), 2);
    }

    // Closing the project empties the rows; the controller stays known for the next one.
    model.clearAddresses();
    EXPECT_EQ(model.rowCount(), 0);
    const DirectConnectAddresses again = list({exact});
    model.setAddresses(&again);
    EXPECT_EQ(at(model, exact, 2), QStringLiteral("400001"));

    // A lost controller leaves its row empty, with one refresh of the whole row.
    changed.clear();
    model.onNodeLost(key);
    EXPECT_TRUE(at(model, exact, 2).isEmpty());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().column(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().column(), 2);
}

TEST_F(NonLocalAddresses, ARowWithoutPortIsTheOneRefreshedForAnyPortButShowsOnlyTheDefaultPort)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("400002"));
    ASSERT_NE(node->port(), NonLocalControllerAddressModel::DefaultPort);
    NonLocalControllerAddressModel model(controller.get());
    const DirectConnectAddresses addresses = list({QStringLiteral("127.0.0.1"), node->hostText()});
    model.setAddresses(&addresses);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    controller->setDirectNodes({node->hostText()});
    ASSERT_TRUE(NodeTest::waitUntil([&] { return !at(model, node->hostText(), 2).isEmpty(); }));
    EXPECT_TRUE(at(model, QStringLiteral("127.0.0.1"), 2).isEmpty());
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), int(model.addresses().indexOf(QStringLiteral("127.0.0.1"))));

    // The constructor takes in the direct controllers already known.
    NonLocalControllerAddressModel later(controller.get());
    later.setAddresses(&addresses);
    EXPECT_EQ(at(later, node->hostText(), 2), QStringLiteral("400002"));
}
