#include "item_models/NetworkInterfaceModel.h"

#include "testsupport/QtPrinters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr auto ChildVariable = "ORCHELIN_NETNS_CHILD";

MacAddress mac(std::array<uint8_t, 6> bytes)
{
    return MacAddress{bytes};
}

const MacAddress remembered = mac({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e});
const MacAddress shared = mac({0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x01});

QString childRole()
{
    return QString::fromLocal8Bit(qgetenv(ChildVariable));
}

// Runs this test again in a private user and network namespace, after the shell commands have
// made its interfaces there. Skips when the system does not allow such namespaces.
void runInNamespace(const char* testName, const QString& role, const QString& setup)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin"});
    if (unshare.isEmpty() || ip.isEmpty())
        GTEST_SKIP() << "unshare or ip is not installed";
    QProcess probe;
    probe.start(unshare, {"-rn", ip, "link", "add", "probe0", "type", "veth", "peer", "name", "probe1"});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "private network namespaces are not permitted here";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), role);
    environment.insert(QStringLiteral("IP"), ip);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = QStringLiteral("--gtest_filter=NetworkInterfaceModel.") + QString::fromLatin1(testName);
    // The program and the filter reach the shell as positional parameters, never as text.
    child.start(unshare, {"-rn", "sh", "-ec", setup + QStringLiteral("\nexec \"$0\" \"$1\""),
                          QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace

TEST(NetworkInterfaceModel, WithoutInterfacesOneNoneRow)
{
    if (childRole() != QLatin1String("empty")) {
        runInNamespace("WithoutInterfacesOneNoneRow", QStringLiteral("empty"), QStringLiteral("true"));
        return;
    }
    NetworkInterfaceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto checkNone = [&] {
        ASSERT_EQ(model.rowCount(), 1);
        const QModelIndex none = model.index(0, 0);
        EXPECT_EQ(none.data().toString(), QStringLiteral("None"));
        EXPECT_EQ(none.data(NetworkInterfaceModel::InterfaceIndexRole).toInt(), -1);
        EXPECT_TRUE(none.data(NetworkInterfaceModel::HardwareAddressRole).value<MacAddress>().isNull());
    };
    checkNone();
    EXPECT_FALSE(model.refresh(remembered, false).isValid());
    checkNone();
    // An all-zero address never gets a row of its own.
    EXPECT_FALSE(model.refresh(MacAddress{}, true).isValid());
    checkNone();

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const QModelIndex unknown = model.refresh(remembered, true);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_TRUE(unknown.isValid());
    EXPECT_EQ(unknown.row(), 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(unknown.data().toString(), QStringLiteral("[00:1a:2b:3c:4d:5e] Unknown interface"));
    EXPECT_EQ(unknown.data(NetworkInterfaceModel::InterfaceIndexRole).toInt(), -1);
    EXPECT_EQ(unknown.data(NetworkInterfaceModel::HardwareAddressRole).value<MacAddress>(), remembered);
    EXPECT_FALSE(unknown.data(Qt::ToolTipRole).isValid());
}

TEST(NetworkInterfaceModel, FindsTheRememberedInterfaceByHardwareAddress)
{
    if (childRole() != QLatin1String("pair")) {
        // Two interfaces with one hardware address, and a third with another.
        runInNamespace("FindsTheRememberedInterfaceByHardwareAddress", QStringLiteral("pair"),
                       QStringLiteral("\"$IP\" link add orc0 type veth peer name orc1\n"
                                      "\"$IP\" link add orc2 type veth peer name orc3\n"
                                      "\"$IP\" link set orc0 address 02:1a:2b:3c:4d:01\n"
                                      "\"$IP\" link set orc1 address 02:1a:2b:3c:4d:01\n"
                                      "\"$IP\" link set orc2 address 02:1a:2b:3c:4d:02\n"
                                      "\"$IP\" addr add 10.77.0.1/24 dev orc0\n"
                                      "\"$IP\" addr add 10.77.1.1/24 dev orc1\n"
                                      "\"$IP\" addr add 10.77.2.1/24 dev orc2\n"));
        return;
    }
    NetworkInterfaceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex found = model.refresh(shared, true);
    ASSERT_EQ(model.rowCount(), 3);
    // In the order of the interface indexes (a veth pair's peer may come first).
    QStringList names;
    int lastIndex = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.index(row, 0).data().toString();
        const int index = model.index(row, 0).data(NetworkInterfaceModel::InterfaceIndexRole).toInt();
        EXPECT_GT(index, lastIndex);
        lastIndex = index;
    }
    EXPECT_EQ(names.at(2), QStringLiteral("[10.77.2.1] orc2"));
    names.sort();
    EXPECT_EQ(names, (QStringList{"[10.77.0.1] orc0", "[10.77.1.1] orc1", "[10.77.2.1] orc2"}));
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.row(), 1); // the later of two equal addresses
    EXPECT_EQ(found.data(NetworkInterfaceModel::HardwareAddressRole).value<MacAddress>(), shared);

    // A remembered interface that is not present: kept as the last row only when asked.
    EXPECT_FALSE(model.refresh(remembered, false).isValid());
    EXPECT_EQ(model.rowCount(), 3);
    const QModelIndex unknown = model.refresh(remembered, true);
    EXPECT_EQ(unknown.row(), 3);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.refresh(mac({0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x02}), true).row(), 2);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(NetworkInterfaceModel, AddressText)
{
    EXPECT_EQ(NetworkInterfaceModel::addressText(remembered), QStringLiteral("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(NetworkInterfaceModel::addressText(mac({0xff, 0, 1, 0xab, 0x10, 0x0f})),
              QStringLiteral("ff:00:01:ab:10:0f"));
}
