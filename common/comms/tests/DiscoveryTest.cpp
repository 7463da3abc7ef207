#include "common/comms/DiscoveryController.h"
#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/DiscoveryResponder.h"
#include "common/comms/NetworkInterfaceMonitor.h"
#include "common/comms/NodeNetworkSettings.h"
#include "common/comms/NodeUdpSocket.h"

#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QUdpSocket>

#include <thread>

namespace {

constexpr uint32_t Loopback = 0x7F000001;   // the interface the tests discover on
constexpr uint32_t LoopbackGroup = 0x7F000002; // stands in for the discovery group
constexpr int LoopbackIndex = 1;

uint16_t freeUdpPort()
{
    Socket s;
    s.create(false);
    s.bind(SocketAddress(Loopback, 0));
    const uint16_t port = s.localAddress().port();
    s.close();
    return port;
}

// Points every destination at loopback for the life of a test.
class LoopbackNetwork {
public:
    LoopbackNetwork()
        : m_saved(NodeNetworkSettings::current())
    {
        NodeNetworkSettings s;
        s.discoveryGroup = LoopbackGroup;
        s.discoveryPort = freeUdpPort();
        s.nodeGroup = 0x7F000003;
        s.broadcastAddress = Loopback;
        NodeNetworkSettings::setCurrent(s);
    }
    ~LoopbackNetwork() { NodeNetworkSettings::setCurrent(m_saved); }

private:
    NodeNetworkSettings m_saved;
};

struct Heard {
    Discovery::Announcement pairs;
    QHostAddress sender;
    quint16 port = 0;
    int interfaceIndex = -1;
};

// Runs the event loop until count announcements arrived (or a generous guard passes, which
// fails the test rather than hanging it).
void waitFor(const std::vector<Heard>& heard, size_t count)
{
    QElapsedTimer guard;
    guard.start();
    while (heard.size() < count && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

class Responder {
public:
    Responder(uint32_t subnet, uint32_t netmask, const QByteArray& text)
    {
        EXPECT_TRUE(m_responder.open(Loopback));
        m_responder.setLocalSubnet(subnet, netmask);
        EXPECT_TRUE(m_responder.setAnnouncement(text));
        m_thread = std::thread([this] { m_responder.serve(); });
    }
    ~Responder()
    {
        m_responder.stop();
        m_thread.join();
    }

private:
    DiscoveryResponder m_responder;
    std::thread m_thread;
};

void sendRaw(const QByteArray& datagram, uint16_t port)
{
    Socket s;
    s.create(false);
    s.bind(SocketAddress(Loopback, 0));
    EXPECT_EQ(s.sendTo(datagram.constData(), size_t(datagram.size()), SocketAddress(Loopback, port)), datagram.size());
    s.close();
}

} // namespace

TEST(DiscoveryDatagram, QueryAndReplyBytes)
{
    EXPECT_BYTES_EQ(Discovery::queryDatagram(), TestSupport::hexBytes("01 01 00 06 00 F8"));
    const QByteArray reply = Discovery::replyDatagram("(a=1)");
    EXPECT_BYTES_EQ(reply, TestSupport::hexBytes("01 02 00 0B 28 61 3D 31 29 00") + char(uint8_t(-(1 + 2 + 0x0B + 0x28 + 0x61 + 0x3D + 0x31 + 0x29))));
    const auto* p = reinterpret_cast<const uint8_t*>(reply.constData());
    EXPECT_TRUE(Discovery::isValidDatagram(p, reply.size()));
    EXPECT_EQ(Discovery::datagramText(p, reply.size()), QByteArray("(a=1)"));
    EXPECT_EQ(Discovery::replyDatagram(QByteArray(2000, 'x')).size(), Discovery::MaxDatagramSize);
}

TEST(DiscoveryDatagram, InvalidDatagramsAndTextsWithoutTheirZero)
{
    const QByteArray good = Discovery::replyDatagram("(type=3)");
    auto valid = [](const QByteArray& d) { return Discovery::isValidDatagram(reinterpret_cast<const uint8_t*>(d.constData()), d.size()); };
    QByteArray badCheck = good;
    badCheck[badCheck.size() - 1] = char(badCheck.back() + 1);
    QByteArray firstByte = good;
    firstByte[0] = 2;
    firstByte[firstByte.size() - 1] = char(firstByte.back() - 1);
    QByteArray longLength = good;
    longLength[3] = char(longLength[3] + 1);
    longLength[longLength.size() - 1] = char(longLength.back() - 1);
    EXPECT_TRUE(valid(good));
    EXPECT_FALSE(valid(badCheck));
    EXPECT_FALSE(valid(firstByte));
    EXPECT_FALSE(valid(longLength));
    EXPECT_FALSE(valid(good.left(4)));

    // A text without its zero ends at the length, before the check byte.
    QByteArray noZero = good;
    noZero[noZero.size() - 2] = 'Z';
    noZero[noZero.size() - 1] = char(noZero.back() - 'Z');
    ASSERT_TRUE(valid(noZero));
    EXPECT_EQ(Discovery::datagramText(reinterpret_cast<const uint8_t*>(noZero.constData()), noZero.size()),
              QByteArray("(type=3)Z"));
}

TEST(DiscoveryDatagram, AnnouncementPairs)
{
    using A = Discovery::Announcement;
    EXPECT_EQ(Discovery::parseAnnouncement(QStringLiteral("(type=3),(serial=12345),(port=38008)")),
              (A{{QStringLiteral("type"), QStringLiteral("3")}, {QStringLiteral("serial"), QStringLiteral("12345")},
                 {QStringLiteral("port"), QStringLiteral("38008")}}));
    // Only at the start or after a comma.
    EXPECT_EQ(Discovery::parseAnnouncement(QStringLiteral("(type=3);(serial=1),x(port=1)")),
              (A{{QStringLiteral("type"), QStringLiteral("3")}}));
    // The first value of a key wins; keys are case-sensitive.
    EXPECT_EQ(Discovery::parseAnnouncement(QStringLiteral("(a=1),(a=2),(A=3)")),
              (A{{QStringLiteral("A"), QStringLiteral("3")}, {QStringLiteral("a"), QStringLiteral("1")}}));
    // The value runs to the first closing parenthesis after the equals sign.
    EXPECT_EQ(Discovery::parseAnnouncement(QStringLiteral("(version=2.16.5 (RC1)),(x=y)")).value(QStringLiteral("version")),
              QStringLiteral("2.16.5 (RC1"));
    EXPECT_TRUE(Discovery::parseAnnouncement(QString()).isEmpty());
}

TEST(Discovery, ResponderAnswersAQueryDirectlyOnItsOwnSubnet)
{
    LoopbackNetwork network;
    Responder node(0x7F000000, 0xFF000000, "(type=3),(serial=12345),(port=38008)");
    DiscoveryController discovery;
    ASSERT_TRUE(discovery.addInterface(LoopbackIndex, QHostAddress(Loopback)));
    std::vector<Heard> heard;
    discovery.start([&heard](const Discovery::Announcement& pairs, const QHostAddress& sender, quint16 port, int index) {
        heard.push_back({pairs, sender, port, index});
    });
    waitFor(heard, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].pairs.value(QStringLiteral("serial")), QStringLiteral("12345"));
    EXPECT_EQ(heard[0].sender, QHostAddress(Loopback));
    EXPECT_EQ(heard[0].port, NodeNetworkSettings::current().discoveryPort);
    EXPECT_EQ(heard[0].interfaceIndex, LoopbackIndex);
}

TEST(Discovery, ResponderOnAnotherSubnetAnswersThroughTheGroup)
{
    LoopbackNetwork network;
    Responder node(0x0A000000, 0xFF000000, "(type=101),(serial=R1)");
    DiscoveryController discovery;
    ASSERT_TRUE(discovery.addInterface(LoopbackIndex, QHostAddress(Loopback)));
    std::vector<Heard> heard;
    discovery.start([&heard](const Discovery::Announcement& pairs, const QHostAddress& sender, quint16 port, int index) {
        heard.push_back({pairs, sender, port, index});
    });
    waitFor(heard, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].pairs.value(QStringLiteral("type")), QStringLiteral("101"));
}

TEST(Discovery, InvalidRepliesAreIgnoredAndALongReplyArrivesWhole)
{
    LoopbackNetwork network;
    DiscoveryController discovery;
    ASSERT_TRUE(discovery.addInterface(LoopbackIndex, QHostAddress(Loopback)));
    const uint16_t port = discovery.interfacePort(LoopbackIndex);
    ASSERT_NE(port, 0);
    std::vector<Heard> heard;
    discovery.start([&heard](const Discovery::Announcement& pairs, const QHostAddress& sender, quint16 p, int index) {
        heard.push_back({pairs, sender, p, index});
    });

    const QByteArray good = Discovery::replyDatagram("(k=bad)");
    QByteArray badCheck = good;
    badCheck[badCheck.size() - 1] = char(badCheck.back() ^ 1);
    QByteArray firstByte = good;
    firstByte[0] = 2;
    firstByte[firstByte.size() - 1] = char(firstByte.back() - 1);
    QByteArray longLength = good;
    longLength[3] = char(longLength[3] + 1);
    longLength[longLength.size() - 1] = char(longLength.back() - 1);
    QByteArray query = Discovery::queryDatagram();
    for (const QByteArray& d : {badCheck, firstByte, longLength, query})
        sendRaw(d, port);
    // 1021 bytes: a value of 1015 - 4 characters in "(k=...)".
    const QByteArray value(Discovery::MaxTextBytes - 4, 'v');
    const QByteArray longest = Discovery::replyDatagram("(k=" + value + ")");
    ASSERT_EQ(longest.size(), 1021);
    sendRaw(longest, port);

    waitFor(heard, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].pairs.value(QStringLiteral("k")).toUtf8(), value);
}

TEST(Discovery, RemovedInterfaceStopsListening)
{
    LoopbackNetwork network;
    DiscoveryController discovery;
    ASSERT_TRUE(discovery.addInterface(LoopbackIndex, QHostAddress(Loopback)));
    EXPECT_TRUE(discovery.hasInterface(LoopbackIndex));
    discovery.removeInterface(LoopbackIndex);
    discovery.removeInterface(LoopbackIndex); // unknown now: ignored
    EXPECT_FALSE(discovery.hasInterface(LoopbackIndex));
    EXPECT_EQ(discovery.interfacePort(LoopbackIndex), 0);
    // An address that is not the machine's cannot be set up and is not recorded.
    EXPECT_FALSE(discovery.addInterface(7, QHostAddress(QStringLiteral("192.0.2.55"))));
    EXPECT_FALSE(discovery.hasInterface(7));
}

// ---- Interface monitor ----------------------------------------------------------------------

namespace {

using Info = NetworkInterfaceMonitor::InterfaceInfo;

struct Call {
    int state;
    int index;
    QString address;
    int prefix;
    bool operator==(const Call&) const = default;
};

struct MonitorRig {
    QList<Info> interfaces;
    std::vector<Call> calls;
    std::function<bool(int)> accept = [](int) { return true; };
    NetworkInterfaceMonitor monitor{[this] { return interfaces; }};

    void start()
    {
        monitor.start([this](NetworkInterfaceMonitor::InterfaceState s, int index, const QHostAddress& a, int prefix) {
            calls.push_back({int(s), index, a.toString(), prefix});
            return accept(index);
        });
    }
    std::vector<Call> take() { return std::exchange(calls, {}); }
};

Info iface(int index, std::initializer_list<std::pair<const char*, int>> entries, bool up = true)
{
    Info i;
    i.index = index;
    i.upAndMulticast = up;
    for (const auto& [address, prefix] : entries)
        i.entries.append({QHostAddress(QString::fromLatin1(address)), prefix});
    return i;
}

} // namespace

TEST(NetworkInterfaceMonitor, OneInterfacePerSubnet)
{
    MonitorRig rig;
    rig.interfaces = {iface(2, {{"fe80::1", 64}, {"127.0.0.1", 8}, {"10.0.0.5", 24}}),
                      iface(3, {{"10.0.0.9", 24}}),                       // same subnet: not taken
                      iface(4, {{"10.0.0.7", 24}, {"10.1.0.7", 16}}),     // its second entry is
                      iface(5, {{"192.168.1.2", 24}}, false)};            // down
    rig.start();
    EXPECT_EQ(rig.take(), (std::vector<Call>{{0, 2, QStringLiteral("10.0.0.5"), 24}, {0, 4, QStringLiteral("10.1.0.7"), 16}}));
    rig.monitor.poll();
    EXPECT_TRUE(rig.take().empty());
}

TEST(NetworkInterfaceMonitor, AddressChangeIsGoneThenNew)
{
    MonitorRig rig;
    rig.interfaces = {iface(2, {{"10.0.0.5", 24}})};
    rig.start();
    rig.take();
    rig.interfaces = {iface(2, {{"10.0.0.6", 24}})};
    rig.monitor.poll();
    EXPECT_EQ(rig.take(), (std::vector<Call>{{2, 2, QStringLiteral("10.0.0.5"), 24}}));
    rig.monitor.poll();
    EXPECT_EQ(rig.take(), (std::vector<Call>{{0, 2, QStringLiteral("10.0.0.6"), 24}}));
    rig.interfaces.clear();
    rig.monitor.poll();
    EXPECT_EQ(rig.take(), (std::vector<Call>{{2, 2, QStringLiteral("10.0.0.6"), 24}}));
}

TEST(NetworkInterfaceMonitor, RefusedInterfaceIsOfferedAgainAndStopIsSilent)
{
    MonitorRig rig;
    rig.accept = [](int) { return false; };
    rig.interfaces = {iface(2, {{"10.0.0.5", 24}, {"10.2.0.5", 24}}), iface(3, {{"10.0.0.9", -1}})};
    rig.start();
    // After the callback the interface's other entries wait for the next poll; an entry without
    // a prefix is skipped.
    EXPECT_EQ(rig.take(), (std::vector<Call>{{0, 2, QStringLiteral("10.0.0.5"), 24}}));
    rig.accept = [](int) { return true; };
    rig.monitor.poll();
    EXPECT_EQ(rig.take(), (std::vector<Call>{{0, 2, QStringLiteral("10.0.0.5"), 24}}));
    EXPECT_TRUE(rig.monitor.isKnown(2));
    rig.monitor.stop();
    EXPECT_FALSE(rig.monitor.isKnown(2));
    rig.monitor.poll();
    EXPECT_TRUE(rig.take().empty());
}

// ---- Node-message sockets -------------------------------------------------------------------

TEST(NodeUdpSocket, TakenPortsAreSkipped)
{
    // A loopback address of its own, so that the default ports are free here.
    const QHostAddress address(QStringLiteral("127.51.0.1"));
    QUdpSocket first;
    QUdpSocket second;
    if (!first.bind(address, 38008, QAbstractSocket::DontShareAddress)
        || !second.bind(address, 38009, QAbstractSocket::DontShareAddress))
        GTEST_SKIP() << "ports 38008 and 38009 are in use on this machine";
    QUdpSocket socket;
    ASSERT_TRUE(bindNodeUdpSocket(socket, address));
    EXPECT_EQ(socket.localPort(), 38010);
    EXPECT_EQ(nodeMulticastGroup(), QHostAddress(QStringLiteral("239.192.38.8")));

    NodeNetworkSettings narrow = NodeNetworkSettings::current();
    const NodeNetworkSettings saved = narrow;
    narrow.nodePortCount = 2;
    NodeNetworkSettings::setCurrent(narrow);
    QUdpSocket refused;
    EXPECT_FALSE(bindNodeUdpSocket(refused, address));
    NodeNetworkSettings::setCurrent(saved);
}
