#include "nimbet_core/net/Ipv4.h"
#include "nimbet_core/net/NetworkInterfaces.h"
#include "nimbet_core/net/Socket.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include <gtest/gtest.h>

#include <climits>
#include <net/if.h>
#include <thread>

namespace {

constexpr uint32_t ip(int a, int b, int c, int d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

const uint32_t Loopback = ip(127, 0, 0, 1);

// A datagram socket bound to 127.0.0.1 on a port the system picks.
Socket boundUdp()
{
    Socket s;
    EXPECT_TRUE(s.create(false));
    EXPECT_TRUE(s.bind(SocketAddress(Loopback, 0)));
    return s;
}

TEST(SocketAddress, PortsAndText)
{
    const SocketAddress noPort(ip(10, 0, 0, 1), 65535);
    EXPECT_EQ(noPort.port(), 0);
    EXPECT_EQ(noPort.toString(true), "10.0.0.1:0");
    EXPECT_EQ(noPort.toString(false), "10.0.0.1");

    SocketAddress a(ip(192, 168, 1, 10), 6038);
    a.assign(ip(192, 168, 1, 11));
    EXPECT_EQ(a.port(), 6038) << "assign without a port keeps the old one";
    a.assign(ip(192, 168, 1, 12), 80);
    EXPECT_EQ(a.toString(true), "192.168.1.12:80");
    EXPECT_EQ(SocketAddress::broadcast(6038).toString(true), "255.255.255.255:6038");
    EXPECT_EQ(SocketAddress().toString(true), "0.0.0.0:0");
    EXPECT_EQ(SocketAddress(ip(255, 255, 255, 255), 65534).toString(true), "255.255.255.255:65534");
}

TEST(SocketAddress, Predicates)
{
    EXPECT_TRUE(SocketAddress(ip(224, 0, 0, 1), 0).isMulticast());
    EXPECT_TRUE(SocketAddress(ip(239, 255, 255, 255), 0).isMulticast());
    EXPECT_FALSE(SocketAddress(ip(240, 0, 0, 1), 0).isMulticast());
    EXPECT_TRUE(SocketAddress(ip(10, 1, 2, 255), 0).isBroadcast());
    EXPECT_FALSE(SocketAddress(ip(10, 1, 255, 1), 0).isBroadcast());
    EXPECT_TRUE(SocketAddress(ip(127, 9, 9, 9), 0).isLoopback());
    EXPECT_FALSE(SocketAddress(ip(128, 0, 0, 1), 0).isLoopback());
}

TEST(Ipv4, PrefixAndNetmask)
{
    EXPECT_EQ(prefixLength(ip(255, 255, 255, 0)), 24);
    EXPECT_EQ(prefixLength(ip(255, 0, 255, 0)), 255);
    EXPECT_EQ(prefixLength(0), 0);
    EXPECT_EQ(prefixLength(0xFFFFFFFFu), 32);
    EXPECT_EQ(prefixLength(0x80000000u), 1);
    EXPECT_EQ(prefixLength(ip(255, 255, 255, 254)), 31);
    EXPECT_EQ(prefixLength(ip(0, 0, 0, 255)), 255);

    EXPECT_EQ(netmaskFromPrefix(0), 0u);
    EXPECT_EQ(netmaskFromPrefix(40), 0xFFFFFFFFu);
    EXPECT_EQ(netmaskFromPrefix(32), 0xFFFFFFFFu);
    EXPECT_EQ(netmaskFromPrefix(24), ip(255, 255, 255, 0));
    EXPECT_EQ(netmaskFromPrefix(1), 0x80000000u);
    EXPECT_EQ(netmaskFromPrefix(256 + 8), ip(255, 0, 0, 0)) << "only the low byte counts";
    for (int length = 0; length <= 32; ++length)
        EXPECT_EQ(prefixLength(netmaskFromPrefix(length)), length);

    EXPECT_EQ(ipv4ToString(ip(192, 168, 0, 254)), "192.168.0.254");
    EXPECT_EQ(ipv4ToString(0xFFFFFFFFu), "255.255.255.255");
}

TEST(Ipv4, HostPartByClass)
{
    EXPECT_EQ(hostPart(ip(10, 1, 2, 3)), ip(0, 1, 2, 3));
    EXPECT_EQ(hostPart(ip(172, 16, 2, 3)), ip(0, 0, 2, 3));
    EXPECT_EQ(hostPart(ip(192, 168, 2, 3)), ip(0, 0, 0, 3));
    EXPECT_EQ(hostPart(ip(224, 1, 2, 3)), ip(224, 1, 2, 3));
    EXPECT_EQ(hostPart(ip(250, 1, 2, 3)), ip(250, 1, 2, 3));
}

TEST(Ipv4, ValidateHostAddress)
{
    struct Case {
        uint32_t address, netmask, gateway;
        bool ok;
        uint32_t problems;
        uint32_t gatewayAfter;
    };
    const uint32_t m24 = ip(255, 255, 255, 0);
    const Case cases[] = {
        {ip(192, 168, 1, 255), m24, 0, false, BroadcastAddress, 0},
        {ip(192, 168, 1, 10), m24, ip(10, 0, 0, 1), true, 0, ip(192, 168, 1, 10)},
        {ip(192, 168, 1, 10), m24, ip(192, 168, 1, 1), true, 0, ip(192, 168, 1, 1)},
        {ip(192, 168, 1, 10), m24, 0, true, 0, 0},
        {0, m24, 0, false, InvalidAddress, 0},
        {ip(127, 0, 0, 5), m24, 0, false, LoopbackAddress, 0},
        {ip(192, 168, 1, 10), 0, 0, false, InvalidNetmask, 0},
        {ip(192, 168, 1, 10), 0xFFFFFFFFu, 0, false, InvalidNetmask, 0},
        {ip(192, 168, 1, 10), ip(255, 0, 255, 0), 0, false, InvalidNetmask, 0},
        {ip(192, 168, 1, 0), m24, 0, false, NetworkAddress, 0},
        {ip(192, 168, 1, 10), m24, ip(192, 168, 1, 0), false, InvalidGateway, ip(192, 168, 1, 0)},
        {ip(192, 168, 1, 10), m24, ip(192, 168, 1, 255), false, InvalidGateway, ip(192, 168, 1, 255)},
        {ip(10, 0, 0, 1), ip(255, 255, 255, 252), ip(10, 0, 0, 2), true, 0, ip(10, 0, 0, 2)},
    };
    for (const Case& c : cases) {
        uint32_t gateway = c.gateway;
        uint32_t problems = 0;
        SCOPED_TRACE(ipv4ToString(c.address).toStdString() + " gw " + ipv4ToString(c.gateway).toStdString());
        EXPECT_EQ(validateHostAddress(c.address, c.netmask, &gateway, &problems), c.ok);
        EXPECT_EQ(problems, c.problems);
        EXPECT_EQ(gateway, c.gatewayAfter);
    }

    EXPECT_EQ(hostAddressProblemTexts(BroadcastAddress | InvalidAddress),
              QStringList({"IP address is invalid", "IP address is a broadcast address"}));
    EXPECT_EQ(hostAddressProblemTexts(InvalidGateway), QStringList{"Default gateway address is invalid"});
}

TEST(Socket, DatagramsOnLoopback)
{
    Socket receiver = boundUdp();
    Socket sender = boundUdp();
    const SocketAddress to = receiver.localAddress();
    ASSERT_EQ(to.address(), Loopback);
    ASSERT_NE(to.port(), 0);

    const char message[] = "hello";
    ASSERT_EQ(sender.sendTo(message, 5, to), 5);
    ASSERT_EQ(waitReadable(receiver, INT_MAX), 1);
    char buffer[16];
    SocketAddress from;
    ASSERT_EQ(receiver.receiveFrom(buffer, sizeof(buffer), &from), 5);
    EXPECT_EQ(QByteArray(buffer, 5), "hello");
    EXPECT_EQ(from, sender.localAddress());

    // Nothing queued: a non-blocking receive reports "would block" rather than an error.
    ASSERT_TRUE(receiver.setOptions(NonBlocking, 1));
    bool blocked = false;
    EXPECT_EQ(receiver.receive(buffer, sizeof(buffer), &blocked), 0);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof(buffer), &from), 0);
    EXPECT_EQ(waitReadable(receiver, 0), 0);

    EXPECT_TRUE(receiver.close());
    EXPECT_TRUE(sender.close());
}

TEST(Socket, OptionsAndFailures)
{
    Socket s;
    ASSERT_TRUE(s.create(false, Broadcast | ReuseAddress));
    EXPECT_TRUE(s.setOptions(SendTimeout | ReceiveTimeout | ReceiveBuffer, 20000));
    EXPECT_TRUE(s.setOptions(MulticastTtl | MulticastLoop, 1));
    // Keep-alive is a stream option: the datagram socket refuses it and the errno is kept.
    EXPECT_FALSE(s.setOptions(KeepAlive, 30));
    EXPECT_NE(lastSocketError(), 0);

    Socket other = boundUdp();
    EXPECT_FALSE(s.bind(other.localAddress())) << "the port is taken";
    EXPECT_EQ(lastSocketError(), EADDRINUSE);
    s.close();
    other.close();

    Socket stream;
    ASSERT_TRUE(stream.create(true));
    EXPECT_TRUE(stream.setOptions(KeepAlive, 30));
    EXPECT_TRUE(stream.setOptions(KeepAlive, 0));
    EXPECT_EQ(stream.peerAddress(), SocketAddress()) << "not connected";
    stream.close();
}

TEST(Socket, StreamConnectAcceptAndShutdown)
{
    Socket server;
    ASSERT_TRUE(server.create(true, ReuseAddress));
    ASSERT_TRUE(server.bind(SocketAddress(Loopback, 0)));
    ASSERT_TRUE(server.listen());
    const SocketAddress serverAddress = server.localAddress();

    Socket client;
    ASSERT_TRUE(client.create(true));
    ASSERT_EQ(client.connect(serverAddress), 1);
    SocketAddress peer;
    Socket accepted = server.accept(&peer);
    ASSERT_TRUE(accepted.isValid());
    EXPECT_EQ(peer, client.localAddress());
    EXPECT_EQ(accepted.peerAddress(), client.localAddress());
    EXPECT_EQ(client.peerAddress(), serverAddress);

    EXPECT_EQ(client.send("abc", 3), 3);
    ASSERT_EQ(waitReadable(accepted, INT_MAX), 1);
    char buffer[8];
    EXPECT_EQ(accepted.receive(buffer, sizeof(buffer)), 3);

    EXPECT_TRUE(client.shutdown(1));
    ASSERT_EQ(waitReadable(accepted, INT_MAX), 1) << "end of stream wakes the reader";
    EXPECT_EQ(accepted.receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(waitWritable(accepted, INT_MAX), 1);

    // A refused connection on a closed port reports -1.
    accepted.close();
    server.close();
    Socket late;
    ASSERT_TRUE(late.create(true));
    EXPECT_EQ(late.connect(serverAddress), -1);
    EXPECT_EQ(lastSocketError(), ECONNREFUSED);
    late.close();
    client.close();

    SocketAddress untouched(ip(1, 2, 3, 4), 5);
    Socket none = server.accept(&untouched);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(untouched, SocketAddress(ip(1, 2, 3, 4), 5));
}

TEST(Socket, CopiesShareOneDescriptor)
{
    Socket a = boundUdp();
    Socket b = a;
    EXPECT_EQ(a.descriptor(), b.descriptor());
    EXPECT_TRUE(b.close());
    EXPECT_FALSE(a.isValid()) << "closing through one copy closes it for all";
    EXPECT_TRUE(a.close()) << "closing again is harmless";
    EXPECT_TRUE(a.shutdown(2));
    EXPECT_EQ(a.localAddress(), SocketAddress());

    // Two threads closing copies at the same moment close the descriptor exactly once.
    for (int round = 0; round < 50; ++round) {
        Socket s = boundUdp();
        Socket t = s;
        bool r1 = false, r2 = false;
        std::thread one([&] { r1 = s.close(); });
        std::thread two([&] { r2 = t.close(); });
        one.join();
        two.join();
        EXPECT_TRUE(r1 && r2);
        EXPECT_FALSE(s.isValid());
    }
}

TEST(Socket, WaitKeepsOnlyReadySockets)
{
    Socket a = boundUdp();
    Socket b = boundUdp();
    Socket c = boundUdp();
    Socket sender = boundUdp();
    sender.sendTo("x", 1, c.localAddress());
    sender.sendTo("y", 1, a.localAddress());

    std::vector<Socket> list{a, b, c};
    // Both datagrams are on loopback already; wait until both sockets report them.
    while (true) {
        std::vector<Socket> probe = list;
        if (waitReadable(probe, INT_MAX) == 2)
            break;
    }
    ASSERT_EQ(waitReadable(list, 0), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].descriptor(), a.descriptor());
    EXPECT_EQ(list[1].descriptor(), c.descriptor());

    // A closed socket anywhere in the list gives -1 without waiting.
    Socket closed;
    std::vector<Socket> withClosed{a, closed};
    EXPECT_EQ(waitReadable(withClosed, INT_MAX), -1);
    EXPECT_EQ(waitWritable(closed, INT_MAX), -1);

    for (Socket* s : {&a, &b, &c, &sender})
        s->close();
}

TEST(Socket, WaitWithoutLimitReturnsWhenDataArrives)
{
    Socket receiver = boundUdp();
    Socket sender = boundUdp();
    const SocketAddress to = receiver.localAddress();
    std::thread writer([&] { sender.sendTo("late", 4, to); });
    EXPECT_EQ(waitReadable(receiver, INT_MAX), 1);
    writer.join();
    receiver.close();
    sender.close();
}

TEST(NetworkInterfaces, RegistryLeavesOutLoopbackAndUnknownIndexesReadEmpty)
{
    ASSERT_TRUE(NetworkInterfaces::refresh(false));
    ASSERT_TRUE(NetworkInterfaces::refresh(true));
    const int lo = int(if_nametoindex("lo"));
    if (lo > 0) {
        EXPECT_FALSE(NetworkInterfaces::contains(lo));
    }

    const int unknown = 1000000;
    EXPECT_FALSE(NetworkInterfaces::contains(unknown));
    EXPECT_EQ(NetworkInterfaces::ipAddress(unknown), 0u);
    EXPECT_EQ(NetworkInterfaces::netmask(unknown), 0u);
    EXPECT_EQ(NetworkInterfaces::gateway(unknown), 0u);
    EXPECT_EQ(NetworkInterfaces::broadcastAddress(unknown), 0xFFFFFFFFu);
    EXPECT_FALSE(NetworkInterfaces::isUp(unknown));
    EXPECT_TRUE(NetworkInterfaces::macAddress(unknown).isNull());
    QString text = "kept";
    EXPECT_FALSE(NetworkInterfaces::displayName(unknown, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(NetworkInterfaces::findByDisplayName("[0.0.0.0] nothing"), -1);

    const std::vector<int> indexes = NetworkInterfaces::interfaceIndexes();
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
    for (int index : indexes) {
        ASSERT_TRUE(NetworkInterfaces::displayName(index, text));
        const uint32_t address = NetworkInterfaces::ipAddress(index);
        EXPECT_EQ(text, "[" + QString::fromLatin1(ipv4ToString(address)) + "] "
                      + QString::fromLatin1(NetworkInterfaces::name(index)));
        EXPECT_EQ(NetworkInterfaces::findByDisplayName(text), index);
        EXPECT_EQ(NetworkInterfaces::broadcastAddress(index),
                  address | ~NetworkInterfaces::netmask(index));
        EXPECT_NE(address >> 24, 127u);
    }
}

TEST(NetworkInterfaces, ConcurrentReadersAreSerialised)
{
    NetworkInterfaces::refresh(false);
    const std::vector<int> indexes = NetworkInterfaces::interfaceIndexes();
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                for (int index : indexes) {
                    QString text;
                    NetworkInterfaces::displayName(index, text);
                    NetworkInterfaces::isUp(index);
                }
                NetworkInterfaces::refresh(true);
            }
        });
    }
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(NetworkInterfaces::interfaceIndexes(), indexes);
}

TEST(Ipv4, JoinMulticastGroupNeedsAValidInterface)
{
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    EXPECT_FALSE(joinMulticastGroup(socket, QHostAddress("239.1.2.3"), QNetworkInterface()));
}

} // namespace

namespace {
// Writes a routing table in the kernel's text form and points the registry at it for the test.
class RouteTable {
public:
    explicit RouteTable(const QByteArray& lines)
    {
        QFile file(dir.filePath("route"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + lines);
        file.close();
        NetworkInterfaces::setRouteTablePath(QFile::encodeName(dir.filePath("route")));
    }
    ~RouteTable() { NetworkInterfaces::setRouteTablePath({}); }
    TestSupport::TempDir dir;
};
} // namespace

TEST(NetworkInterfaces, TheDefaultInterfaceAndItsGatewayComeFromTheRoutingTable)
{
    ASSERT_TRUE(NetworkInterfaces::refresh(false));
    const std::vector<int> indexes = NetworkInterfaces::interfaceIndexes();
    if (indexes.empty())
        GTEST_SKIP() << "no IPv4 interface besides loopback";
    const int known = indexes.front();
    const QByteArray name = NetworkInterfaces::name(known);
    {
        // A route to a network, a down default route and an unknown interface do not count; of
        // two default routes the lower metric wins. Addresses are network-order words: 0101A8C0
        // is 192.168.1.1.
        RouteTable table("ghost0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" + name +
                         "\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" + name +
                         "\t00000000\t0201A8C0\t0002\t0\t0\t5\t00000000\t0\t0\t0\n" + name +
                         "\t00000000\t0301A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n" + name +
                         "\t00000000\t0401A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" + "garbage line\n");
        EXPECT_EQ(NetworkInterfaces::defaultIndex(), known);
        EXPECT_EQ(NetworkInterfaces::gateway(known), 0xC0A80104u);
    }
    {
        RouteTable table("ghost0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
        EXPECT_EQ(NetworkInterfaces::defaultIndex(), -1);
        EXPECT_EQ(NetworkInterfaces::gateway(known), 0u);
    }
    NetworkInterfaces::setRouteTablePath("/nonexistent/route");
    EXPECT_EQ(NetworkInterfaces::defaultIndex(), -1);
    NetworkInterfaces::setRouteTablePath({});
}
