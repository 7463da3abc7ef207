// The table of KiNET power supplies found on the network: records posted as the discovery thread
// posts them, whole discoveries against a fake supply on loopback, port columns and their bound,
// in-project rows and progress.

#include "appengine/DiscoveredKinetPowerSupplies.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "archive/Transponders.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

constexpr quint32 ip(int a, int b, int c, int d) { return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d); }

KinetDiscoveryRecord supplyRecord(quint32 address, quint64 serial, const QByteArray& description = {},
                                  const QByteArray& name = {})
{
    KinetDiscoveryRecord r;
    r.kind = KinetRecordKind::Supply;
    r.address = address;
    r.number = 0x0102; // version field: the low byte is the protocol version
    r.wideValue = serial;
    r.hardwareAddress.bytes = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    r.description = description;
    r.name = name;
    return r;
}

KinetDiscoveryRecord portRecord(KinetRecordKind kind, quint32 address, quint32 port, quint32 value = 0)
{
    KinetDiscoveryRecord r;
    r.kind = kind;
    r.address = address;
    r.number = port;
    r.value = value;
    return r;
}

// Delivers records the way the discovery thread does: as posted events.
void post(DiscoveredKinetPowerSupplies& table, const KinetDiscoveryRecord& record)
{
    QCoreApplication::postEvent(&table, new KinetDiscoveryEvent(record));
    QCoreApplication::sendPostedEvents(&table);
}

class DiscoveredTable : public ::testing::Test {
protected:
    KinetPowerSupplyLibrary library;
    DiscoveredKinetPowerSupplies table{&library};
    QAbstractItemModelTester tester{&table, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::set<quint32> used;

    void SetUp() override
    {
        table.setAddressTest([this](quint32 a) { return used.count(a) != 0; });
    }
};

TEST_F(DiscoveredTable, RowsTypesAndGrowingPortColumns)
{
    const quint32 a = ip(10, 0, 0, 5), b = ip(10, 0, 0, 6);
    // An unknown serial prefix: no type, no ports, nothing selectable yet.
    post(table, supplyRecord(a, 0x12340001, "M:Maker D:Box #:42 R:3", "Lobby"));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.index(0, 0).data().toString(), QStringLiteral("Box")) << "the device text stands in for the type";
    EXPECT_EQ(table.index(0, 1).data().toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(table.index(0, 2).data().toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(table.index(0, 3).data().toString(), QStringLiteral("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(table.index(0, 3).data(DiscoveredKinetPowerSupplies::SortRole).toULongLong(), 0x001A2B3C4D5Eull);
    EXPECT_EQ(table.index(0, 0).data(DiscoveredKinetPowerSupplies::ProtocolVersionRole).toInt(), 2);
    EXPECT_EQ(table.flags(table.index(0, 0)), Qt::NoItemFlags);
    const DiscoveredKinetPowerSupply& first = table.supplies()[0];
    EXPECT_EQ(first.manufacturer, QStringLiteral("Maker"));
    EXPECT_EQ(first.number, QStringLiteral("42"));
    EXPECT_EQ(first.revision, QStringLiteral("3"));

    // A 16-port type makes 16 port columns for every row.
    QSignalSpy columns(&table, &QAbstractItemModel::columnsInserted);
    post(table, supplyRecord(b, 0x62000007, "garbage", "Stage"));
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.columnCount(), 4 + 16);
    EXPECT_EQ(columns.count(), 1);
    EXPECT_EQ(table.index(1, 0).data().toString(), QStringLiteral("sPDS-480ca 7.5V"));
    EXPECT_TRUE(table.index(1, 0).data(DiscoveredKinetPowerSupplies::ChromasicRole).toBool());
    EXPECT_EQ(table.index(1, 0).data(DiscoveredKinetPowerSupplies::HighestPortRole).toUInt(), 16u);
    EXPECT_EQ(table.index(1, 4).data().toUInt(), 0u);
    EXPECT_EQ(table.headerData(19, Qt::Horizontal).toString(), QStringLiteral("Port 16"));
    EXPECT_EQ(table.flags(table.index(1, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_TRUE(table.supplies()[1].device.isEmpty()) << "a description off the pattern leaves the texts empty";
    // The portless row shows the disabled background in the port columns.
    EXPECT_TRUE(table.index(0, 4).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(table.index(1, 4).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(table.index(0, 4).data().isValid());

    // Port lists and port counts.
    KinetDiscoveryRecord list = portRecord(KinetRecordKind::PortList, a, 0);
    list.ports = {{1, 5}, {2, 6}};
    post(table, list);
    EXPECT_EQ(table.index(0, 5).data().toUInt(), 0u);
    post(table, portRecord(KinetRecordKind::PortEntry32, a, 2));
    post(table, portRecord(KinetRecordKind::PortCount, a, 2, 10));
    EXPECT_EQ(table.index(0, 5).data().toUInt(), 11u);
    post(table, portRecord(KinetRecordKind::PortEntry48, a, 0x10000 + 20));
    EXPECT_EQ(table.columnCount(), 4 + 20) << "16-bit port numbers for the wide entries";
    EXPECT_EQ(table.index(0, 23).data().toUInt(), 1u);

    // Hostile and stray records: bounded ports, unknown addresses.
    QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
    post(table, portRecord(KinetRecordKind::PortEntry32, a, 0xFFFFFFFFu));
    post(table, portRecord(KinetRecordKind::PortCount, a, 256, 1));
    post(table, portRecord(KinetRecordKind::PortEntry32, a, 0));
    post(table, portRecord(KinetRecordKind::PortCount, ip(10, 0, 0, 99), 1, 5));
    EXPECT_EQ(table.columnCount(), 4 + 20);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(changes.count(), 0);

    // A supply that answers twice is listed twice; port records count on the first row.
    post(table, supplyRecord(a, 0x12340001));
    ASSERT_EQ(table.rowCount(), 3);
    post(table, portRecord(KinetRecordKind::PortEntry32, a, 1));
    EXPECT_EQ(table.index(0, 4).data().toUInt(), 1u);
    EXPECT_FALSE(table.index(2, 4).data().isValid());
}

TEST_F(DiscoveredTable, RowsInTheProjectAreGreyedAndFollowTheProject)
{
    const quint32 a = ip(10, 0, 0, 5), b = ip(10, 0, 0, 6), c = ip(10, 0, 0, 7);
    used.insert(b);
    for (quint32 address : {a, b, c})
        post(table, supplyRecord(address, 0x30000001));
    EXPECT_EQ(table.flags(table.index(1, 0)), Qt::NoItemFlags) << "in the project: greyed, not selectable";
    EXPECT_EQ(table.flags(table.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_NE(table.index(1, 1).data(Qt::ForegroundRole), table.index(0, 1).data(Qt::ForegroundRole));

    std::vector<std::pair<int, int>> runs;
    QObject::connect(&table, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { runs.emplace_back(from.row(), to.row()); });
    used = {a, c}; // b deleted from the project, a and c added
    table.onKinetPowerSupplyArrayChanged(Archive::ArrayChangeSignal{});
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(table.flags(table.index(1, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    runs.clear();
    table.clearInProjectFlags();
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 0}, {2, 2}}));
    runs.clear();
    table.clearInProjectFlags();
    EXPECT_TRUE(runs.empty());
}

// A supply on 127.0.0.2 that answers the discover request with its announcement.
class FakeSupply : public QObject {
public:
    FakeSupply()
    {
        EXPECT_TRUE(socket.bind(QHostAddress(ip(127, 0, 0, 2)), 0));
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray d(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(d.data(), d.size(), &from, &port);
                if (d.size() >= 8 && quint8(d[6]) == 0x01 && quint8(d[7]) == 0x00)
                    socket.writeDatagram(announcement(), from, port);
            }
        });
    }
    static QByteArray announcement()
    {
        QByteArray d("\x04\x01\xDC\x4A\x01\x00\x02\x00\x00\x00\x00\x00", 12);
        d += QByteArray("\x7F\x00\x00\x02", 4);              // the address it speaks for
        d += QByteArray("\x00\x1A\x2B\x3C\x4D\x5E", 6);      // MAC
        d += QByteArray("\x01\x00", 2);                      // protocol version 1
        d += QByteArray("\x01\x00\x00\x62", 4);              // serial 0x62000001
        d += QByteArray("\x00\x00\x00\x00", 4);              // extra word
        d += QByteArray("M:Maker D:PDS #:9\0Roof\0", 23);
        return d;
    }
    quint16 port() const { return socket.localPort(); }
    QUdpSocket socket;
};

KiNETAPI::Endpoint loopbackEndpoint(quint16 peerPort)
{
    KiNETAPI::Endpoint e;
    e.localAddress = ip(127, 0, 0, 1);
    e.netmask = ip(255, 255, 255, 0);
    e.discoverAddress = ip(127, 0, 0, 2);
    e.peerPort = peerPort;
    return e;
}

TEST_F(DiscoveredTable, TwoStepDiscoveryFindsTheSupplyAndReportsProgressToTwoHundred)
{
    FakeSupply supply;
    KiNETAPI::DiscoveryOptions options;
    options.durationMs = 1500;
    options.waitMs = 50;
    options.progressIntervalMs = 300;
    table.setDiscoveryOptions(options);
    std::vector<std::pair<int, int>> progress;
    QObject::connect(&table, &DiscoveredKinetPowerSupplies::progress,
                     [&](int current, int total) { progress.emplace_back(current, total); });
    table.startDiscovery(std::vector<KiNETAPI::Endpoint>{loopbackEndpoint(supply.port()), loopbackEndpoint(supply.port())});
    EXPECT_TRUE(table.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!progress.empty() && progress.back().first == 200, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isRunning(), 5000);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 200));
    bool sawHundred = false;
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].second, 200);
        if (i > 0) {
            EXPECT_GE(progress[i].first, progress[i - 1].first);
        }
        sawHundred = sawHundred || progress[i].first == 100;
    }
    EXPECT_TRUE(sawHundred);
    ASSERT_EQ(table.rowCount(), 2) << "one row per answer, one answer per step";
    EXPECT_EQ(table.index(0, 0).data().toString(), QStringLiteral("sPDS-480ca 7.5V"));
    EXPECT_EQ(table.index(0, 1).data().toString(), QStringLiteral("Roof"));
    EXPECT_EQ(table.index(0, 2).data().toString(), QStringLiteral("127.0.0.2"));
}

TEST_F(DiscoveredTable, NewSearchStopsTheRunningOneInsteadOfWaitingItOut)
{
    FakeSupply supply;
    KiNETAPI::DiscoveryOptions options;
    options.durationMs = 60000; // a search that would hold the GUI for a minute
    options.waitMs = 50;
    table.setDiscoveryOptions(options);
    table.startDiscovery(std::vector<KiNETAPI::Endpoint>{loopbackEndpoint(supply.port()), loopbackEndpoint(supply.port())});
    QTRY_COMPARE_WITH_TIMEOUT(table.rowCount(), 1, 20000);

    options.durationMs = 500;
    table.setDiscoveryOptions(options);
    QElapsedTimer timer;
    timer.start();
    table.startDiscovery(std::vector<KiNETAPI::Endpoint>{loopbackEndpoint(supply.port())});
    EXPECT_LT(timer.elapsed(), 10000) << "the old search was stopped";
    EXPECT_EQ(table.rowCount(), 0) << "the new search starts with an empty table";
    QTRY_VERIFY_WITH_TIMEOUT(!table.isRunning(), 20000);
    QCoreApplication::sendPostedEvents(&table);
    EXPECT_EQ(table.rowCount(), 1);
}

} // namespace
