// The KiNET client: reply decoding from crafted datagrams, and whole discoveries against a fake
// supply on loopback addresses (127.0.0.x) with an injected clock.
#include "nimbet_core/net/KiNETAPI.h"
#include "nimbet_core/net/Socket.h"

#include "testsupport/Golden.h"

#include <gtest/gtest.h>

#include <climits>
#include <future>
#include <mutex>
#include <random>
#include <thread>

namespace {

using TestSupport::hexBytes;

constexpr uint32_t ip(int a, int b, int c, int d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

const uint32_t ClientAddress = ip(127, 0, 0, 1);
const uint32_t SupplyAddress = ip(127, 0, 0, 2);

QByteArray header(uint16_t version, uint16_t type)
{
    QByteArray h("\x04\x01\xDC\x4A", 4);
    h.append(char(version & 0xFF)).append(char(version >> 8));
    h.append(char(type & 0xFF)).append(char(type >> 8));
    h.append(4, '\0');
    return h;
}

QByteArray le32(uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray be32(uint32_t v)
{
    QByteArray b;
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// A supply announcement: 0x0002 with a 32-bit serial, or 0x000F with a 64-bit one.
QByteArray announcement(uint32_t address, uint16_t protocolVersion, const QByteArray& texts,
                        bool longSerial = false, uint64_t serial = 0x12345678, uint32_t extra = 0xCAFEF00D)
{
    QByteArray d = header(1, longSerial ? 0x000F : 0x0002);
    d += be32(address);
    d += QByteArray("\x00\x1A\x2B\x3C\x4D\x5E", 6);
    d.append(char(protocolVersion & 0xFF)).append(char(protocolVersion >> 8));
    d += le32(uint32_t(serial));
    if (longSerial)
        d += le32(uint32_t(serial >> 32));
    d += le32(extra);
    return d + texts;
}

std::vector<KinetDiscoveryRecord> decodeReply(const QByteArray& d, uint32_t sender = SupplyAddress)
{
    std::vector<KinetDiscoveryRecord> records;
    KiNET::decodePortReply(reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size()), sender,
                           [&](KinetDiscoveryRecord& r) { records.push_back(r); });
    return records;
}

bool decodeSupply(const QByteArray& d, KinetDiscoveryRecord& record)
{
    return KiNET::decodeAnnouncement(reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size()), record);
}

// --- Decoding ------------------------------------------------------------------------------------

TEST(KinetDecode, SupplyAnnouncements)
{
    KinetDiscoveryRecord r;
    ASSERT_TRUE(decodeSupply(announcement(ip(10, 0, 0, 7), 2, QByteArray("PDS-60\0Lobby\0", 13)), r));
    EXPECT_EQ(r.kind, KinetRecordKind::Supply);
    EXPECT_EQ(r.address, ip(10, 0, 0, 7));
    EXPECT_EQ(r.hardwareAddress.bytes, (std::array<uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(r.number, 2u);
    EXPECT_EQ(r.wideValue, 0x12345678u);
    EXPECT_EQ(r.extra, 0xCAFEF00Du);
    EXPECT_EQ(r.description, "PDS-60");
    EXPECT_EQ(r.name, "Lobby");

    ASSERT_TRUE(decodeSupply(announcement(1, 1, "no terminator here"), r));
    EXPECT_TRUE(r.description.isEmpty());
    EXPECT_TRUE(r.name.isEmpty());

    ASSERT_TRUE(decodeSupply(announcement(1, 1, QByteArray("desc\0name runs to the end", 25)), r));
    EXPECT_EQ(r.description, "desc");
    EXPECT_EQ(r.name, "name runs to the end");

    ASSERT_TRUE(decodeSupply(announcement(1, 1, QByteArray("\0", 1)), r));
    EXPECT_TRUE(r.description.isEmpty());
    EXPECT_TRUE(r.name.isEmpty());

    ASSERT_TRUE(decodeSupply(announcement(1, 3, QByteArray("long\0serial\0", 12), true,
                                          0x8877665544332211ull, 0x01020304),
                             r));
    EXPECT_EQ(r.wideValue, 0x8877665544332211ull);
    EXPECT_EQ(r.extra, 0x01020304u);
    EXPECT_EQ(r.description, "long");
    EXPECT_EQ(r.name, "serial");

    // Exactly the fixed part: a supply without texts.
    ASSERT_TRUE(decodeSupply(announcement(1, 1, {}), r));
    EXPECT_TRUE(r.description.isEmpty());

    // Shorter than the fixed part, wrong magic, other types: not announcements.
    const QByteArray full = announcement(1, 1, {});
    EXPECT_FALSE(decodeSupply(full.left(31), r));
    EXPECT_FALSE(decodeSupply(announcement(1, 1, {}, true).left(35), r));
    EXPECT_FALSE(decodeSupply(full.left(12), r));
    QByteArray badMagic = full;
    badMagic[3] = 0x4B;
    EXPECT_FALSE(decodeSupply(badMagic, r));
    EXPECT_FALSE(decodeSupply(header(1, 0x0202) + le32(5), r));
}

TEST(KinetDecode, PortReplies)
{
    struct Expected {
        KinetRecordKind kind;
        uint32_t port;
        uint32_t value;
        uint64_t wide;
    };
    struct Case {
        const char* what;
        QByteArray datagram;
        std::vector<Expected> records;
    };
    const auto entry = [](int port, int kind, const QByteArray& data) {
        QByteArray e;
        e.append(char(port)).append(char(kind)).append(char(data.size())).append('\0');
        return e + data;
    };
    const auto entries = [](int count, const QByteArray& body) {
        QByteArray d = header(2, 0x0208);
        d.append(char(count)).append(3, '\0');
        return d + body;
    };
    using K = KinetRecordKind;
    const Case cases[] = {
        {"0x0206 all zero", header(1, 0x0206) + hexBytes("00 00 00 00"), {}},
        {"0x0206 sums its bytes", header(1, 0x0206) + hexBytes("01 02 00 03"), {{K::PortCount, 1, 6, 0}}},
        {"0x0206 cut short", header(1, 0x0206) + hexBytes("01 02"), {}},
        {"0x0202 value", header(1, 0x0202) + le32(0xA1B2C3D4), {{K::PortEntry32, 1, 0xA1B2C3D4, 0}}},
        {"0x0202 cut short", header(1, 0x0202) + hexBytes("01"), {}},
        {"kind 1, two values", entries(1, entry(3, 1, le32(7) + le32(9))),
         {{K::PortEntry32, 3, 7, 0}, {K::PortEntry32, 3, 9, 0}}},
        {"kind 2 counts", entries(1, entry(2, 2, le32(40))), {{K::PortCount, 2, 40, 0}}},
        {"kind 3, 64-bit", entries(1, entry(4, 3, le32(0x11223344) + le32(0x55667788))),
         {{K::PortEntry64, 4, 0, 0x5566778811223344ull}}},
        {"kind 4, 48-bit", entries(1, entry(1, 4, hexBytes("01 00 00 00 00 80"))),
         {{K::PortEntry48, 1, 0, 0x800000000001ull}}},
        {"unknown kind skipped by its length", entries(2, entry(1, 9, hexBytes("AA BB CC")) + entry(2, 1, le32(5))),
         {{K::PortEntry32, 2, 5, 0}}},
        {"a part value is not read", entries(1, entry(1, 1, le32(5) + hexBytes("FF FF"))),
         {{K::PortEntry32, 1, 5, 0}}},
        {"count beyond the datagram", entries(3, entry(1, 1, le32(5))), {{K::PortEntry32, 1, 5, 0}}},
        {"entry data beyond the datagram", entries(1, entry(1, 1, le32(5) + le32(6)).left(4 + 6)), {}},
        {"entry head beyond the datagram", entries(1, hexBytes("01 01")), {}},
        {"count zero", entries(0, entry(1, 1, le32(5))), {}},
        {"unknown type", header(1, 0x0999) + le32(1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KinetDiscoveryRecord> records = decodeReply(c.datagram);
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].kind, c.records[i].kind);
            EXPECT_EQ(records[i].address, SupplyAddress);
            EXPECT_EQ(records[i].number, c.records[i].port);
            EXPECT_EQ(records[i].value, c.records[i].value);
            EXPECT_EQ(records[i].wideValue, c.records[i].wide);
        }
    }
}

TEST(KinetDecode, PortLists)
{
    const auto list = [](int count, const QByteArray& body) {
        QByteArray d = header(1, 0x000B);
        d.append(char(count)).append(3, '\0');
        return d + body;
    };
    const auto item = [](int port, int value) {
        QByteArray e;
        e.append(char(port)).append(char(value)).append(6, '\x77');
        return e;
    };

    std::vector<KinetDiscoveryRecord> r = decodeReply(list(0, {}));
    ASSERT_EQ(r.size(), 1u) << "an empty list is still reported";
    EXPECT_EQ(r[0].kind, KinetRecordKind::PortList);
    EXPECT_TRUE(r[0].ports.empty());

    r = decodeReply(list(3, item(1, 10) + item(2, 20) + item(1, 11)));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ports, (std::map<uint8_t, uint8_t>{{1, 11}, {2, 20}})) << "a repeated port keeps the later value";

    r = decodeReply(list(5, item(1, 10) + item(2, 20) + item(3, 30).left(2)));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ports, (std::map<uint8_t, uint8_t>{{1, 10}, {2, 20}})) << "only whole entries are read";

    EXPECT_TRUE(decodeReply(header(1, 0x000B)).empty()) << "shorter than 13 bytes";
}

TEST(KinetDecode, ArbitraryDatagramsAreReadOnlyWithinTheirLength)
{
    // Each datagram lies in a buffer of exactly its length, so the sanitizer reports any read
    // past its end. The generator is seeded: every run checks the same datagrams.
    std::mt19937 random(6038);
    const uint16_t types[] = {0x0002, 0x000F, 0x000B, 0x0202, 0x0206, 0x0208, 0x0001, 0x1234};
    size_t records = 0;
    for (int round = 0; round < 20000; ++round) {
        const size_t length = random() % 80;
        std::vector<uint8_t> datagram(length);
        for (uint8_t& b : datagram)
            b = uint8_t(random());
        if (length >= 8) {
            std::memcpy(datagram.data(), KiNET::Magic, 4);
            const uint16_t type = types[random() % std::size(types)];
            datagram[6] = uint8_t(type);
            datagram[7] = uint8_t(type >> 8);
        }
        KinetDiscoveryRecord supply;
        if (KiNET::decodeAnnouncement(datagram.data(), datagram.size(), supply)) {
            EXPECT_LE(size_t(supply.description.size() + supply.name.size()), length);
            ++records;
        }
        KiNET::decodePortReply(datagram.data(), datagram.size(), SupplyAddress, [&](KinetDiscoveryRecord& r) {
            EXPECT_LE(r.number, 255u);
            ++records;
        });
    }
    EXPECT_GT(records, 0u);
}

// --- Discovery against a fake supply -------------------------------------------------------------

// A KiNET supply stand-in: a datagram socket on a loopback address that records every PDU it
// receives and answers through `respond`, on its own thread.
class FakeSupply {
public:
    using Responder = std::function<void(const QByteArray& pdu, const SocketAddress& from, Socket& own)>;

    explicit FakeSupply(uint32_t address, uint16_t port = 0)
    {
        EXPECT_TRUE(m_socket.create(false));
        EXPECT_TRUE(m_socket.bind(SocketAddress(address, port)));
    }
    ~FakeSupply() { finish(); }

    SocketAddress address() const { return m_socket.localAddress(); }

    void start(Responder respond)
    {
        m_respond = std::move(respond);
        m_thread = std::thread([this] { run(); });
    }
    void finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_socket.close();
    }
    std::vector<QByteArray> received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Types of the PDUs received, in order.
    std::vector<uint16_t> types()
    {
        std::vector<uint16_t> result;
        for (const QByteArray& pdu : received())
            result.push_back(uint16_t(uint8_t(pdu[6]) | (uint8_t(pdu[7]) << 8)));
        return result;
    }

private:
    void run()
    {
        char buffer[2048];
        while (!m_stop) {
            if (waitReadable(m_socket, 20) <= 0)
                continue;
            SocketAddress from;
            const long n = m_socket.receiveFrom(buffer, sizeof(buffer), &from);
            if (n <= 0)
                continue;
            const QByteArray pdu(buffer, n);
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back(pdu);
            }
            if (m_respond)
                m_respond(pdu, from, m_socket);
        }
    }

    Socket m_socket;
    Responder m_respond;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<QByteArray> m_received;
};

uint16_t typeOf(const QByteArray& pdu)
{
    return pdu.size() >= 8 ? uint16_t(uint8_t(pdu[6]) | (uint8_t(pdu[7]) << 8)) : 0;
}

void reply(Socket& socket, const QByteArray& datagram, const SocketAddress& to)
{
    socket.sendTo(datagram.constData(), size_t(datagram.size()), to);
}

KiNETAPI::Endpoint loopbackEndpoint(const FakeSupply& supply)
{
    KiNETAPI::Endpoint e;
    e.localAddress = ClientAddress;
    e.netmask = ip(255, 255, 255, 0);
    e.discoverAddress = supply.address().address();
    e.peerPort = supply.address().port();
    return e;
}

// Runs a discovery that ends as soon as `done` says so (a generous clock guard only stops a
// broken test).
std::vector<KinetDiscoveryRecord> discoverUntil(const KiNETAPI::Endpoint& endpoint, bool zeroFrames,
                                                const std::function<bool(const std::vector<KinetDiscoveryRecord>&)>& done)
{
    std::vector<KinetDiscoveryRecord> records;
    KiNETAPI::DiscoveryOptions options;
    options.durationMs = 120000;
    options.progressIntervalMs = 1000000;
    options.sendZeroFrames = zeroFrames;
    KiNETAPI::discover(endpoint, [&](KinetDiscoveryRecord& r) {
        records.push_back(r);
        if (done(records))
            KiNETAPI::stop();
    }, options);
    EXPECT_FALSE(KiNETAPI::isOpen()) << "a discovery closes the client at its end";
    return records;
}

size_t countKind(const std::vector<KinetDiscoveryRecord>& records, KinetRecordKind kind)
{
    return size_t(std::count_if(records.begin(), records.end(), [kind](const auto& r) { return r.kind == kind; }));
}

TEST(KinetDiscovery, Version2SupplyIsAskedForPortsBeforeItsDevice)
{
    FakeSupply supply(SupplyAddress);
    const uint32_t me = SupplyAddress;
    supply.start([me](const QByteArray& pdu, const SocketAddress& from, Socket& own) {
        switch (typeOf(pdu)) {
        case 0x0001:
            reply(own, announcement(me, 2, QByteArray("PDS-480\0Stage left\0", 19), true, 77), from);
            break;
        case 0x000A: {
            QByteArray list = header(1, 0x000B);
            list.append('\x02').append(3, '\0');
            list += hexBytes("01 05 00 00 00 00 00 00  02 06 00 00 00 00 00 00");
            reply(own, list, from);
            break;
        }
        case 0x0207: {
            QByteArray entries = header(2, 0x0208);
            entries.append('\x01').append(3, '\0');
            entries += hexBytes("01 01 08 00") + le32(100) + le32(200);
            reply(own, entries, from);
            break;
        }
        default:
            break;
        }
    });

    const auto records = discoverUntil(loopbackEndpoint(supply), true, [](const auto& r) {
        return countKind(r, KinetRecordKind::PortList) == 1 && countKind(r, KinetRecordKind::PortEntry32) == 2;
    });
    supply.finish();

    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, KinetRecordKind::Supply);
    EXPECT_EQ(records[0].address, SupplyAddress);
    EXPECT_EQ(records[0].number, 2u);
    EXPECT_EQ(records[0].wideValue, 77u);
    EXPECT_EQ(records[0].description, "PDS-480");
    EXPECT_EQ(records[0].name, "Stage left");
    EXPECT_EQ(records[1].kind, KinetRecordKind::PortList);
    EXPECT_EQ(records[1].ports, (std::map<uint8_t, uint8_t>{{1, 5}, {2, 6}}));
    EXPECT_EQ(records[2].value, 100u);
    EXPECT_EQ(records[3].value, 200u);

    const std::vector<QByteArray> pdus = supply.received();
    ASSERT_EQ(supply.types(), (std::vector<uint16_t>{0x0001, 0x0108, 0x000A, 0x0207}));
    EXPECT_BYTES_EQ(pdus[0], hexBytes("04 01 DC 4A 01 00 01 00 00 00 00 00 0A 01 FA FA"));
    EXPECT_EQ(pdus[1].size(), 536);
    EXPECT_BYTES_EQ(pdus[1].left(24), hexBytes("04 01 DC 4A 02 00 08 01 00 00 00 00"
                                               "FF FF FF FF 00 00 00 00 00 02 00 00"));
    EXPECT_EQ(pdus[1].mid(24), QByteArray(512, '\0'));
    EXPECT_BYTES_EQ(pdus[2], hexBytes("04 01 DC 4A 01 00 0A 00 00 00 00 00 00 00 00 00"));
    EXPECT_BYTES_EQ(pdus[3], hexBytes("04 01 DC 4A 02 00 07 02 00 00 00 00 00 00 00 00"));
}

TEST(KinetDiscovery, Version1SupplyGetsNoPortQuery)
{
    FakeSupply supply(SupplyAddress);
    const uint32_t me = SupplyAddress;
    supply.start([me](const QByteArray& pdu, const SocketAddress& from, Socket& own) {
        if (typeOf(pdu) == 0x0001)
            reply(own, announcement(me, 1, QByteArray("old\0", 4)), from);
        if (typeOf(pdu) == 0x0201) {
            reply(own, header(1, 0x0202) + le32(42), from);
            reply(own, header(1, 0x0206) + hexBytes("01 02 00 03"), from);
        }
    });
    const auto records = discoverUntil(loopbackEndpoint(supply), true, [](const auto& r) {
        return countKind(r, KinetRecordKind::PortCount) == 1;
    });
    supply.finish();

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, KinetRecordKind::Supply);
    EXPECT_EQ(records[1].kind, KinetRecordKind::PortEntry32);
    EXPECT_EQ(records[1].value, 42u);
    EXPECT_EQ(records[2].value, 6u);

    const std::vector<QByteArray> pdus = supply.received();
    ASSERT_EQ(supply.types(), (std::vector<uint16_t>{0x0001, 0x0101, 0x0201}));
    EXPECT_EQ(pdus[1].size(), 533);
    EXPECT_BYTES_EQ(pdus[1].left(21), hexBytes("04 01 DC 4A 01 00 01 01 00 00 00 00"
                                               "00 00 00 00 FF FF FF FF 00"));
    EXPECT_BYTES_EQ(pdus[2], hexBytes("04 01 DC 4A 01 00 01 02 00 00 00 00 00 00 00 00"));
}

TEST(KinetDiscovery, NoZeroFrameUnlessTheCallerAsks)
{
    FakeSupply supply(SupplyAddress);
    const uint32_t me = SupplyAddress;
    supply.start([me](const QByteArray& pdu, const SocketAddress& from, Socket& own) {
        if (typeOf(pdu) == 0x0001)
            reply(own, announcement(me, 2, {}), from);
        if (typeOf(pdu) == 0x0207)
            reply(own, header(1, 0x0202) + le32(1), from);
    });
    discoverUntil(loopbackEndpoint(supply), false,
                  [](const auto& r) { return countKind(r, KinetRecordKind::PortEntry32) == 1; });
    supply.finish();
    EXPECT_EQ(supply.types(), (std::vector<uint16_t>{0x0001, 0x000A, 0x0207}));
}

TEST(KinetDiscovery, IgnoresEchoesStrangersAndMalformedDatagrams)
{
    FakeSupply supply(SupplyAddress);
    // A listener where a spoofed announcement points: it must never be contacted.
    FakeSupply elsewhere(ip(127, 0, 1, 9), supply.address().port());
    elsewhere.start(nullptr);
    Socket stranger; // another host on the subnet that was never asked
    ASSERT_TRUE(stranger.create(false));
    ASSERT_TRUE(stranger.bind(SocketAddress(ip(127, 0, 0, 3), 0)));
    Socket echo; // stands for the client's own broadcast coming back
    ASSERT_TRUE(echo.create(false));
    ASSERT_TRUE(echo.bind(SocketAddress(ClientAddress, 0)));

    const uint32_t me = SupplyAddress;
    supply.start([&, me](const QByteArray& pdu, const SocketAddress& from, Socket& own) {
        if (typeOf(pdu) == 0x0001) {
            reply(echo, announcement(ip(127, 0, 0, 50), 2, {}), from);
            reply(stranger, header(1, 0x0202) + le32(666), from);
            reply(own, header(1, 0x0202).left(12), from);
            QByteArray wrongMagic = announcement(me, 1, {});
            wrongMagic[0] = 0x05;
            reply(own, wrongMagic, from);
            reply(own, announcement(me, 1, QByteArray(1500, 'x')), from); // longer than one payload
            reply(own, header(1, 0x0777) + le32(1), from);
            reply(own, announcement(ip(127, 0, 1, 9), 1, {}), from);   // not its own, not our subnet
            reply(own, announcement(ip(127, 0, 0, 255), 1, {}), from); // the subnet broadcast
            reply(own, announcement(me, 1, QByteArray("real\0", 5)), from);
            reply(own, announcement(me, 1, QByteArray("again\0", 6)), from);
        }
        if (typeOf(pdu) == 0x0201) {
            reply(stranger, header(1, 0x0202) + le32(667), from);
            reply(own, header(1, 0x0202) + le32(7), from);
        }
    });

    const auto records = discoverUntil(loopbackEndpoint(supply), false,
                                       [](const auto& r) { return countKind(r, KinetRecordKind::PortEntry32) == 1; });
    supply.finish();
    elsewhere.finish();
    stranger.close();
    echo.close();

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, KinetRecordKind::Supply);
    EXPECT_EQ(records[0].address, SupplyAddress);
    EXPECT_EQ(records[0].description, "real");
    EXPECT_EQ(records[1].value, 7u) << "only the asked supply's answer counts";
    EXPECT_EQ(supply.types(), (std::vector<uint16_t>{0x0001, 0x0201})) << "one query per supply";
    EXPECT_TRUE(elsewhere.received().empty());
}

TEST(KinetDiscovery, EndsOnTimeWithRisingProgressWhenNobodyAnswers)
{
    FakeSupply silent(SupplyAddress);
    silent.start(nullptr);
    int64_t fakeNow = 0;
    KiNETAPI::DiscoveryOptions options;
    options.waitMs = 0;
    options.clock = [&fakeNow] {
        const int64_t now = fakeNow;
        fakeNow += 700;
        return now;
    };
    std::vector<KinetDiscoveryRecord> records;
    KiNETAPI::discover(loopbackEndpoint(silent), [&](KinetDiscoveryRecord& r) { records.push_back(r); }, options);
    while (silent.received().empty())
        std::this_thread::yield(); // the request is on its way over loopback
    silent.finish();

    // Turns read the clock at 700, 1400, ... and the loop leaves at the first reading >= 15000.
    EXPECT_EQ(fakeNow, 15400 + 700);
    const std::vector<uint32_t> expected{9, 18, 28, 37, 46, 56, 65, 74, 84, 93, 100};
    std::vector<uint32_t> percents;
    for (const auto& r : records) {
        EXPECT_EQ(r.kind, KinetRecordKind::Progress);
        percents.push_back(r.number);
    }
    EXPECT_EQ(percents, expected);
    EXPECT_FALSE(KiNETAPI::isOpen());
    EXPECT_EQ(silent.types(), std::vector<uint16_t>{0x0001});
}

TEST(KinetDiscovery, StopFromAnotherThreadEndsTheLoop)
{
    FakeSupply silent(SupplyAddress);
    silent.start(nullptr);
    std::promise<void> running;
    std::atomic<bool> signalled{false};
    KiNETAPI::DiscoveryOptions options;
    options.durationMs = std::numeric_limits<int64_t>::max() / 2;
    options.waitMs = 20;
    options.clock = [&] {
        if (!signalled.exchange(true))
            running.set_value();
        return int64_t(0);
    };
    std::thread worker([&] { KiNETAPI::discover(loopbackEndpoint(silent), nullptr, options); });
    running.get_future().wait();
    KiNETAPI::stop();
    worker.join();
    silent.finish();
    EXPECT_FALSE(KiNETAPI::isOpen());
}

TEST(KinetClient, OpenCloseAndInterfacesThatAreNotUp)
{
    const int unknown = 1000000;
    EXPECT_FALSE(KiNETAPI::open(unknown, false));
    int calls = 0;
    KiNETAPI::discover(unknown, [&](KinetDiscoveryRecord&) { ++calls; });
    EXPECT_EQ(calls, 0);

    FakeSupply supply(SupplyAddress);
    supply.start(nullptr);
    const KiNETAPI::Endpoint endpoint = loopbackEndpoint(supply);
    ASSERT_TRUE(KiNETAPI::open(endpoint, false));
    EXPECT_TRUE(KiNETAPI::isOpen());
    EXPECT_FALSE(KiNETAPI::open(endpoint, false)) << "one client at a time";
    KiNETAPI::discover(endpoint, [&](KinetDiscoveryRecord&) { ++calls; });
    EXPECT_EQ(calls, 0) << "no discovery while the client is open";
    KiNETAPI::sendPortQuery(SupplyAddress);
    KiNETAPI::close();
    KiNETAPI::close();
    EXPECT_FALSE(KiNETAPI::isOpen());
    KiNETAPI::stop(); // nothing when closed
    while (supply.received().empty())
        std::this_thread::yield();
    supply.finish();
    EXPECT_EQ(supply.types(), std::vector<uint16_t>{0x000A});

    // A local address the host does not have: the socket cannot be set up.
    KiNETAPI::Endpoint foreign = endpoint;
    foreign.localAddress = ip(192, 0, 2, 1);
    EXPECT_FALSE(KiNETAPI::open(foreign, false));
    EXPECT_FALSE(KiNETAPI::isOpen());
}

TEST(KinetClientDeathTest, SendingWithoutAnOpenClientIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(KiNETAPI::sendDiscoverSupplies(), "Assert: 'pInternals' is FALSE");
}

} // namespace
