#include "common/comms/NodeMessageCodec.h"

#include "nimbet_core/NodeKey.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include <functional>
#include <random>

using namespace NodeMessages;

namespace {

const QUuid kProject("{6f1c2a3b-4d5e-4f60-8172-8394a5b6c7d8}");

Digest digestOf(uint8_t seed)
{
    Digest d{};
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = uint8_t(seed + i);
    return d;
}

QByteArray bytesOf(const Digest& d) { return QByteArray(reinterpret_cast<const char*>(d.data()), 32); }

View viewOf(const Buffer& b, uint16_t length) { return View(b.data(), length); }

struct Case {
    const char* name;
    std::function<uint16_t(Buffer&)> build;
    int length;
    NetMessage type;
    std::function<void(const View&)> check;
};

std::vector<Case> roundTripCases()
{
    const NodeKey key = NodeKey::controller(3, QStringLiteral("SN-12345"));
    const NodeKey device = NodeKey::device(2, QStringLiteral("PX-1"));
    std::vector<Case> cases;

    for (NetMessage t : {NetMessage::NODE_INFO_REQUEST, NetMessage::HEADER_ONLY_13, NetMessage::TRANSFER_CANCEL,
                         NetMessage::STATUS_REQUEST, NetMessage::FORMAT_MEMORY_CARD, NetMessage::DOWNLOAD_OVERRIDES,
                         NetMessage::UUID_LIST_REQUEST, NetMessage::CLOUD_DISCONNECT, NetMessage::HEADER_ONLY_64,
                         NetMessage::HEADER_ONLY_70, NetMessage::DISCARD_OVERRIDES_DONE}) {
        cases.push_back({netMessageName(uint16_t(t)), [t](Buffer& b) { return buildHeaderOnly(b, t); }, 12, t,
                         [t](const View& v) {
                             const bool layout1 = t == NetMessage::NODE_INFO_REQUEST || t == NetMessage::HEADER_ONLY_13;
                             EXPECT_EQ(v.version(), layout1 ? 1 : 0);
                         }});
    }
    cases.push_back({"RESULT", [](Buffer& b) { return buildResult(b, 34, 7); }, 20, NetMessage::RESULT, [](const View& v) {
                         EXPECT_EQ(readResult(v).requestType, 34u);
                         EXPECT_EQ(readResult(v).result, 7u);
                     }});
    const NetworkSettings settings{0x40001, 0xC0A80A02, 0xFFFFFF00, 0xC0A80A01};
    cases.push_back({"NETWORK_CONFIG_BY_KEY", [=](Buffer& b) { return buildNetworkConfigByKey(b, key, settings); }, 46,
                     NetMessage::NETWORK_CONFIG_BY_KEY, [=](const View& v) {
                         const auto r = readNetworkConfigByKey(v);
                         EXPECT_EQ(r.nodeType, 3);
                         EXPECT_EQ(r.keyText, QStringLiteral("SN-12345"));
                         EXPECT_EQ(r.settings, settings);
                         EXPECT_EQ(r.userName, QStringLiteral("admin"));
                         EXPECT_TRUE(r.loginDigest.isEmpty());
                     }});
    cases.push_back({"NETWORK_CONFIG_BY_KEY with credentials",
                     [=](Buffer& b) { return buildNetworkConfigByKey(b, device, settings, digestOf(9), QStringLiteral("tech")); },
                     106, NetMessage::NETWORK_CONFIG_BY_KEY, [=](const View& v) {
                         const auto r = readNetworkConfigByKey(v);
                         EXPECT_EQ(r.nodeType, 255); // another maker's device type
                         EXPECT_EQ(r.userName, QStringLiteral("tech"));
                         EXPECT_EQ(r.loginDigest, bytesOf(digestOf(9)));
                     }});
    cases.push_back({"type 3", [](Buffer& b) { return buildProjectCounters(b, kProject, 5, {1, 2, 0xFFFFFFFFFFull}); }, 56,
                     NetMessage::PROJECT_COUNTERS, [](const View& v) {
                         EXPECT_EQ(readProjectUuid(v), kProject);
                         EXPECT_EQ(readProjectNumber(v), 5);
                         EXPECT_EQ(readProjectCounters(v), (std::array<uint64_t, 3>{1, 2, 0xFFFFFFFFFFull}));
                     }});
    NodeIdentity identity{7, 2, QStringLiteral("Lobby"), {2, 16, 5, 0x82}, 3, 38100, QStringLiteral("Second")};
    cases.push_back({"NODE_IDENTITY", [=](Buffer& b) { return buildNodeIdentity(b, identity, false); }, 37,
                     NetMessage::NODE_IDENTITY, [](const View& v) {
                         const auto r = readNodeIdentity(v);
                         EXPECT_EQ(r.nodeType, 7);
                         EXPECT_EQ(r.variant, 2);
                         EXPECT_EQ(r.name, QStringLiteral("Lobby"));
                         EXPECT_EQ(r.version, (Version{2, 16, 5, 0x82}));
                         EXPECT_EQ(r.revision, 3);
                         EXPECT_EQ(r.port, 38100);
                         EXPECT_TRUE(r.secondName.isEmpty());
                     }});
    cases.push_back({"NODE_IDENTITY with second name", [=](Buffer& b) { return buildNodeIdentity(b, identity, true); }, 53,
                     NetMessage::NODE_IDENTITY,
                     [](const View& v) { EXPECT_EQ(readNodeIdentity(v).secondName, QStringLiteral("Second")); }});
    cases.push_back({"type 15", [=](Buffer& b) { return buildNodeInfoShort(b, identity); }, 35, NetMessage::NODE_INFO_SHORT,
                     [](const View& v) {
                         const auto r = readNodeIdentity(v);
                         EXPECT_EQ(r.revision, 3);
                         EXPECT_EQ(r.port, DefaultNodePort);
                     }});
    cases.push_back({"BEACON", [](Buffer& b) { return buildBeacon(b, true); }, 13, NetMessage::BEACON,
                     [](const View& v) { EXPECT_TRUE(readBeacon(v)); }});
    cases.push_back({"TRANSFER_START", [](Buffer& b) { return buildTransferStart(b, 4, 123456789012ull, "abc"); }, 27,
                     NetMessage::TRANSFER_START, [](const View& v) {
                         const auto r = readTransferChunk(v);
                         EXPECT_EQ(r.kind, 4);
                         EXPECT_EQ(r.value, 123456789012ull);
                         EXPECT_EQ(r.data, QByteArrayView("abc"));
                     }});
    cases.push_back({"TRANSFER_DATA", [](Buffer& b) { return buildTransferData(b, 4, 1032, QByteArray(2000, 'x')); },
                     1056, NetMessage::TRANSFER_DATA, [](const View& v) {
                         EXPECT_EQ(readTransferChunk(v).value, 1032u);
                         EXPECT_EQ(readTransferChunk(v).data.size(), 1032);
                     }});
    cases.push_back({"TRANSFER_ACK", [](Buffer& b) { return buildTransferAck(b, 4, INT64_MAX - 100); }, 24,
                     NetMessage::TRANSFER_ACK, [](const View& v) { EXPECT_EQ(readTransferAck(v).value, INT64_MAX - 100); }});

    cases.push_back({"AUTH_SESSION", [](Buffer& b) { return buildAuthSession(b, 1, 0xDEADBEEF); }, 21, NetMessage::AUTHENTICATION,
                     [](const View& v) {
                         const auto r = readAuthentication(v);
                         EXPECT_EQ(r.subType, 0);
                         EXPECT_EQ(r.groups, 1u);
                         EXPECT_EQ(r.sessionKey, 0xDEADBEEFu);
                     }});
    cases.push_back({"AUTH_LOGIN", [](Buffer& b) { return buildAuthLogin(b, QStringLiteral("operator"), digestOf(1)); }, 73,
                     NetMessage::AUTHENTICATION, [](const View& v) {
                         const auto r = readAuthentication(v);
                         EXPECT_EQ(r.subType, 1);
                         EXPECT_EQ(r.userName, QStringLiteral("operator"));
                         EXPECT_EQ(r.digest, bytesOf(digestOf(1)));
                         EXPECT_EQ(r.nodeType, 255);
                     }});
    cases.push_back({"AUTH_LOGIN short", [](Buffer& b) { return buildAuthLoginShort(b, digestOf(2)); }, 45,
                     NetMessage::AUTHENTICATION, [](const View& v) {
                         const auto r = readAuthentication(v);
                         EXPECT_EQ(r.userName, QStringLiteral("admin"));
                         EXPECT_EQ(r.digest, bytesOf(digestOf(2)));
                     }});
    cases.push_back({"AUTH_LOGIN with key",
                     [=](Buffer& b) { return buildAuthLoginWithKey(b, QStringLiteral("op"), digestOf(3), key); }, 91,
                     NetMessage::AUTHENTICATION, [](const View& v) {
                         const auto r = readAuthentication(v);
                         EXPECT_EQ(r.userName, QStringLiteral("op"));
                         EXPECT_EQ(r.nodeType, 3);
                         EXPECT_EQ(r.keyText, QStringLiteral("SN-12345"));
                     }});
    cases.push_back({"AUTH_LOGIN short with key", [=](Buffer& b) { return buildAuthLoginShortWithKey(b, digestOf(4), key); },
                     63, NetMessage::AUTHENTICATION, [](const View& v) {
                         const auto r = readAuthentication(v);
                         EXPECT_EQ(r.userName, QStringLiteral("admin"));
                         EXPECT_EQ(r.digest, bytesOf(digestOf(4)));
                         EXPECT_EQ(r.nodeType, 3);
                         EXPECT_EQ(r.keyText, QStringLiteral("SN-12345"));
                     }});
    cases.push_back({"AUTH_LOGIN_RESULT", [](Buffer& b) { return buildAuthLoginResult(b, 7); }, 17, NetMessage::AUTHENTICATION,
                     [](const View& v) {
                         EXPECT_EQ(readAuthentication(v).subType, 2);
                         EXPECT_EQ(readAuthentication(v).groups, 7u);
                     }});
    cases.push_back({"AUTH_INITIALISE", [=](Buffer& b) { return buildAuthInitialise(b, QStringLiteral("admin"), Digest{}, key); },
                     91, NetMessage::AUTHENTICATION, [](const View& v) {
                         const auto r = readAuthentication(v);
                         EXPECT_EQ(r.subType, 3);
                         EXPECT_EQ(r.digest, QByteArray(32, '\0'));
                         EXPECT_EQ(r.keyText, QStringLiteral("SN-12345"));
                     }});

    NodeInfo info;
    info.nodeType = 4;
    info.variant = 1;
    info.serial = QStringLiteral("Q123");
    info.version = {2, 16, 5, 0};
    info.prefixLength = 24;
    info.httpPort = 8080;
    info.httpsPort = 8443;
    info.revision = 5;
    info.securityUninitialised = true;
    info.project = kProject;
    info.value = 0x1234;
    info.records = {{0x0201, 10}, {0xFFEE, 0xFFFFFFFF}};
    info.hasTimeStamp = true;
    info.timeStamp = 500000000;
    info.name = QStringLiteral("Hall");
    cases.push_back({"NODE_INFO", [=](Buffer& b) { return buildNodeInfo(b, info); }, 44, NetMessage::NODE_INFO,
                     [](const View& v) {
                         const auto r = readNodeInfo(v);
                         EXPECT_EQ(r.nodeType, 4);
                         EXPECT_EQ(r.variant, 1);
                         EXPECT_EQ(r.serial, QStringLiteral("Q123"));
                         EXPECT_EQ(r.prefixLength, 24);
                         EXPECT_EQ(r.httpPort, 8080);
                         EXPECT_EQ(r.httpsPort, 8443);
                         EXPECT_EQ(r.revision, 5);
                         EXPECT_TRUE(r.securityUninitialised);
                         EXPECT_TRUE(r.project.isNull());
                         EXPECT_TRUE(r.records.isEmpty());
                     }});
    cases.push_back({"NODE_INFO extended", [=](Buffer& b) { return buildNodeInfoExtended(b, info); }, 62 + 12 + 4,
                     NetMessage::NODE_INFO, [=](const View& v) {
                         const auto r = readNodeInfo(v);
                         EXPECT_EQ(r.project, kProject);
                         EXPECT_EQ(r.value, 0x1234);
                         EXPECT_EQ(r.records, info.records);
                         EXPECT_TRUE(r.hasTimeStamp);
                         EXPECT_EQ(r.timeStamp, 500000000u);
                     }});
    cases.push_back({"NODE_INFO extended, named", [=](Buffer& b) { return buildNodeInfoExtendedNamed(b, info); }, 198 + 12,
                     NetMessage::NODE_INFO, [=](const View& v) {
                         EXPECT_EQ(v.version(), 1);
                         const auto r = readNodeInfo(v);
                         EXPECT_EQ(r.name, QStringLiteral("Hall"));
                         EXPECT_EQ(r.records, info.records);
                         EXPECT_EQ(r.timeStamp, 500000000u);
                     }});

    NodeStatus status;
    status.flags = 0x1F;
    status.patchCapacity = -1;
    status.storage = 1ull << 40;
    status.cardState = 2;
    status.utcOffsetMinutes = -300;
    status.clock = 1741528800;
    status.dns2 = 0x08080808;
    status.project = kProject;
    status.projectText = QStringLiteral("Show");
    status.status64 = 42;
    status.authTimeoutSeconds = 600;
    status.logLevel = 5;
    status.testMode = 0x80;
    for (int i = 0; i < 100; ++i)
        status.attached.append(uint16_t(0x100 + i));
    status.users = {{QStringLiteral("admin"), 7}, {QStringLiteral("guest"), 1}, {QStringLiteral("tech"), 3}};
    cases.push_back({"NODE_STATUS", [=](Buffer& b) { return buildNodeStatus(b, status); }, 528, NetMessage::NODE_STATUS,
                     [=](const View& v) {
                         const auto r = readNodeStatus(v);
                         EXPECT_EQ(r.flags, 0x1Fu);
                         EXPECT_EQ(r.patchCapacity, -1);
                         EXPECT_EQ(r.storage, 1ull << 40);
                         EXPECT_EQ(r.cardState, 2);
                         EXPECT_EQ(r.utcOffsetMinutes, -300);
                         EXPECT_EQ(r.clock, 1741528800);
                         EXPECT_EQ(r.dns2, 0x08080808u);
                         EXPECT_EQ(r.project, kProject);
                         EXPECT_EQ(r.projectText, QStringLiteral("Show"));
                         EXPECT_EQ(r.status64, 42u);
                         EXPECT_EQ(r.authTimeoutSeconds, 600u);
                         EXPECT_EQ(r.logLevel, 5);
                         EXPECT_EQ(r.testMode, 0x80);
                         EXPECT_EQ(r.attached, status.attached);
                         EXPECT_EQ(r.users, status.users);
                     }});
    NetworkConfig config{0x40009, 0x0A000002, 0xFF000000, 0x0A000001, 0x0A000005, 0x0A000006, 3600, 8080, 8443, 900, 4,
                         0x01010101, 0x08080404};
    cases.push_back({"NETWORK_CONFIG", [=](Buffer& b) { return buildNetworkConfig(b, config); }, 57, NetMessage::NETWORK_CONFIG,
                     [=](const View& v) { EXPECT_EQ(readNetworkConfig(v), config); }});
    const ClockSetting clock{2025, 3, 9, 0, 14, 5, 30};
    cases.push_back({"SET_CLOCK", [=](Buffer& b) { return buildSetClock(b, clock); }, 19, NetMessage::SET_CLOCK,
                     [=](const View& v) {
                         EXPECT_EQ(v.bytes(12, 7), QByteArrayView(QByteArray::fromHex("1e050e0008021" "9")));
                         EXPECT_EQ(readSetClock(v), clock);
                     }});

    OutputLive::Packet packet;
    OutputLive::initPacket(packet, 1, 0xFF);
    packet.bytes[586] = 0x5A;
    cases.push_back({"OUTPUT_LIVE", [=](Buffer& b) { return buildOutputLive(b, kProject, packet); }, 615, NetMessage::OUTPUT_LIVE,
                     [=](const View& v) {
                         EXPECT_EQ(readProjectUuid(v), kProject);
                         const auto r = readOutputLive(v);
                         EXPECT_FALSE(r.release);
                         EXPECT_EQ(r.packet, QByteArrayView(packet.bytes.data(), OutputLive::PacketSize));
                     }});
    cases.push_back({"OUTPUT_LIVE release", [](Buffer& b) { return buildOutputLiveRelease(b, kProject); }, 30,
                     NetMessage::OUTPUT_LIVE, [](const View& v) {
                         EXPECT_TRUE(readOutputLive(v).release);
                         EXPECT_EQ(readProjectUuid(v), kProject);
                     }});
    cases.push_back({"LOG start", [](Buffer& b) { return buildLogCommand(b, LogCommand::Start); }, 13, NetMessage::LOG,
                     [](const View& v) { EXPECT_EQ(readLog(v).command, 5); }});
    cases.push_back({"LOG text", [](Buffer& b) { return buildLogText(b, "boot ok"); }, 20, NetMessage::LOG, [](const View& v) {
                         EXPECT_EQ(readLog(v).command, 16);
                         EXPECT_EQ(readLog(v).text, QByteArrayView("boot ok"));
                     }});
    cases.push_back({"LOG empty text", [](Buffer& b) { return buildLogText(b, ""); }, 13, NetMessage::LOG,
                     [](const View& v) { EXPECT_TRUE(readLog(v).text.isEmpty()); }});

    Trigger trigger;
    trigger.tag = 77;
    trigger.project = kProject;
    trigger.number = 12;
    trigger.secondNumber = -1;
    trigger.countFlag = true;
    trigger.variables = {{0, uint32_t(-5), 0xFFFFFFFF, {}},
                         {1, 0x00018000, 0, {}},
                         {2, 0, 0, QByteArray("hello")},
                         {2, 0, 0, QByteArray()},
                         {3, 0xC0A80001, 0, {}}};
    cases.push_back({"TRIGGER", [=](Buffer& b) { return buildTrigger(b, trigger); }, 40 + 12 * 5 + 5, NetMessage::TRIGGER,
                     [=](const View& v) {
                         const auto r = readTrigger(v);
                         EXPECT_EQ(v.tag(), 77);
                         EXPECT_EQ(r.tag, 77);
                         EXPECT_EQ(r.project, kProject);
                         EXPECT_EQ(readProjectNumber(v), 12);
                         EXPECT_EQ(r.secondNumber, -1);
                         EXPECT_TRUE(r.countFlag);
                         ASSERT_EQ(r.variables.size(), 5);
                         EXPECT_EQ(r.variables[0].value, uint32_t(-5));
                         EXPECT_EQ(r.variables[0].extra, 0xFFFFFFFFu);
                         EXPECT_EQ(r.variables[1].value, 0x00018000u);
                         EXPECT_EQ(r.variables[2].text, QByteArray("hello"));
                         EXPECT_EQ(r.variables[2].value, 100u);
                         EXPECT_TRUE(r.variables[3].text.isEmpty());
                         EXPECT_EQ(r.variables[4].value, 0xC0A80001u);
                     }});
    cases.push_back({"type 39", [](Buffer& b) { return buildTextPair(b, {9, kProject, 3, QStringLiteral("eins"), QStringLiteral("zwei")}); },
                     48, NetMessage::TEXT_PAIR, [](const View& v) {
                         const auto r = readTextPair(v);
                         EXPECT_EQ(r.tag, 9);
                         EXPECT_EQ(r.number, 3u);
                         EXPECT_EQ(r.first, QStringLiteral("eins"));
                         EXPECT_EQ(r.second, QStringLiteral("zwei"));
                     }});
    std::array<uint8_t, RemoteDeviceConfigSize> block{};
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    block[0] = 'l';
    cases.push_back({"REMOTE_DEVICE_CONFIG l", [=](Buffer& b) { return buildRemoteDeviceConfig(b, block); }, 46,
                     NetMessage::REMOTE_DEVICE_CONFIG, [=](const View& v) {
                         EXPECT_EQ(v.version(), 1);
                         EXPECT_EQ(readRemoteDeviceConfig(v), QByteArrayView(block.data(), 34));
                     }});
    block[0] = 'z';
    cases.push_back({"REMOTE_DEVICE_CONFIG z", [=](Buffer& b) { return buildRemoteDeviceConfig(b, block); }, 12,
                     NetMessage::REMOTE_DEVICE_CONFIG, [](const View& v) { EXPECT_TRUE(readRemoteDeviceConfig(v).isEmpty()); }});
    cases.push_back({"DALI_EVENT frame", [](Buffer& b) { return buildDaliFrameEvent(b, 0x83FF00AA, 9, true); }, 21,
                     NetMessage::DALI_EVENT, [](const View& v) {
                         const auto r = readDaliEvent(v);
                         EXPECT_EQ(r.kind, 6);
                         EXPECT_EQ(r.frameWord, 0x83FF00AAu);
                         EXPECT_EQ(r.value, 9);
                         EXPECT_TRUE(r.flag);
                         EXPECT_TRUE(r.handOn);
                     }});
    cases.push_back({"DALI_EVENT texts", [](Buffer& b) { return buildDaliTextEvent(b, 3, QStringLiteral("bus"), QStringLiteral("ok")); },
                     29, NetMessage::DALI_EVENT, [](const View& v) {
                         const auto r = readDaliEvent(v);
                         EXPECT_EQ(r.kind, 3);
                         EXPECT_FALSE(r.handOn);
                         EXPECT_EQ(r.first, QStringLiteral("bus"));
                         EXPECT_EQ(r.second, QStringLiteral("ok"));
                     }});
    std::array<uint8_t, DaliCommandBodySize> body{};
    body[0] = 0;
    body[1] = 10;
    cases.push_back({"DALI_COMMAND code 0", [=](Buffer& b) { return buildDaliCommand(b, 0x0102, body); }, 26,
                     NetMessage::DALI_COMMAND, [](const View& v) {
                         EXPECT_EQ(readDaliCommand(v).interfaceAddress, 0x0102);
                         EXPECT_EQ(readDaliCommand(v).code, 0);
                         EXPECT_EQ(readDaliCommand(v).body.size(), 12);
                     }});
    std::array<uint8_t, DaliCommandBodySize> body9{};
    body9[0] = 9;
    body9[5] = 0x01;
    body9[6] = 0x00;
    cases.push_back({"DALI_COMMAND code 9", [=](Buffer& b) { return buildDaliCommand(b, 1, body9); }, 277,
                     NetMessage::DALI_COMMAND, [](const View& v) { EXPECT_EQ(readDaliCommand(v).code, 9); }});
    cases.push_back({"DALI_COMMAND header", [](Buffer& b) { return buildDaliCommandHeader(b, 0x0304); }, 14,
                     NetMessage::DALI_COMMAND, [](const View& v) {
                         EXPECT_EQ(readDaliCommand(v).interfaceAddress, 0x0304);
                         EXPECT_EQ(readDaliCommand(v).code, -1);
                     }});
    cases.push_back({"DALI_COMMAND code 5", [](Buffer& b) { return buildDaliFrameCommand(b, 2, 0x0300FF05, 1, 2); }, 21,
                     NetMessage::DALI_COMMAND, [](const View& v) {
                         const auto r = readDaliCommand(v);
                         EXPECT_EQ(r.code, 5);
                         EXPECT_EQ(r.body, QByteArrayView(QByteArray::fromHex("050300ff050102")));
                     }});
    cases.push_back({"DALI_COMMAND code 18", [](Buffer& b) { return buildDaliText18(b, 2, 4, QStringLiteral("lamp")); }, 21,
                     NetMessage::DALI_COMMAND, [](const View& v) {
                         EXPECT_EQ(readDaliCommand(v).value, 4);
                         EXPECT_EQ(readDaliCommand(v).first, QStringLiteral("lamp"));
                     }});
    cases.push_back({"DALI_COMMAND code 19", [](Buffer& b) { return buildDaliText19(b, 2, 4, 99, 5, QStringLiteral("x")); }, 23,
                     NetMessage::DALI_COMMAND, [](const View& v) {
                         const auto r = readDaliCommand(v);
                         EXPECT_EQ(r.number, 99u);
                         EXPECT_EQ(r.secondValue, 5);
                         EXPECT_EQ(r.first, QStringLiteral("x"));
                     }});
    cases.push_back({"DALI_COMMAND code 20", [](Buffer& b) { return buildDaliText20(b, 2, QStringLiteral("ab"), QStringLiteral("cde")); },
                     22, NetMessage::DALI_COMMAND, [](const View& v) {
                         EXPECT_EQ(readDaliCommand(v).first, QStringLiteral("ab"));
                         EXPECT_EQ(readDaliCommand(v).second, QStringLiteral("cde"));
                     }});
    cases.push_back({"DALI_COMMAND code 21",
                     [](Buffer& b) { return buildDaliText21(b, 2, QString(200, QLatin1Char('a')), QString(2000, QLatin1Char('b'))); },
                     1056, NetMessage::DALI_COMMAND, [](const View& v) {
                         EXPECT_EQ(readDaliCommand(v).first.size(), 128);
                         EXPECT_EQ(readDaliCommand(v).second.size(), 1056 - 18 - 128);
                     }});

    const Rdm::UniverseKey universe = Rdm::UniverseKey::artNet(0x123);
    const Rdm::DeviceId id{0x4142, 2, 0x01020304};
    Rdm::DeviceInfo rdmInfo{id, 0x0100, 3, 9, 0x0456, 12, 101, 0x01000007};
    cases.push_back({"RDM discovery", [=](Buffer& b) { return buildRdmDiscovery(b, universe, true); }, 20, NetMessage::RDM,
                     [=](const View& v) {
                         EXPECT_EQ(readRdm(v).universe, universe);
                         EXPECT_EQ(readRdm(v).value, 1);
                     }});
    cases.push_back({"RDM device found", [=](Buffer& b) { return buildRdmDeviceFound(b, universe, rdmInfo); }, 41, NetMessage::RDM,
                     [=](const View& v) { EXPECT_EQ(readRdm(v).info, rdmInfo); }});
    cases.push_back({"RDM identify", [=](Buffer& b) { return buildRdmIdentify(b, universe, id, true); }, 28, NetMessage::RDM,
                     [=](const View& v) {
                         EXPECT_EQ(readRdm(v).info.id, id);
                         EXPECT_EQ(readRdm(v).value, 1);
                     }});
    cases.push_back({"RDM address", [=](Buffer& b) { return buildRdmSetAddress(b, universe, id, 511); }, 29, NetMessage::RDM,
                     [](const View& v) { EXPECT_EQ(readRdm(v).value, 511); }});
    cases.push_back({"RDM personality", [=](Buffer& b) { return buildRdmSetPersonality(b, universe, id, 4); }, 29, NetMessage::RDM,
                     [](const View& v) { EXPECT_EQ(readRdm(v).subType, 4); }});
    cases.push_back({"RDM description", [=](Buffer& b) { return buildRdmDescription(b, id, 0x8001, false, 7, "Fan speed"); },
                     63, NetMessage::RDM, [=](const View& v) {
                         const auto r = readRdm(v);
                         EXPECT_EQ(r.info.id, id);
                         EXPECT_EQ(r.value, 0x8001);
                         EXPECT_FALSE(r.hasIndex);
                         EXPECT_EQ(r.description, QByteArray("Fan speed").leftJustified(32, '\0'));
                     }});
    std::array<uint8_t, 4> timecode{1, 2, 3, 4};
    cases.push_back({"TIMECODE_INPUT", [=](Buffer& b) { return buildTimecodeInput(b, kProject, 1, 11, timecode); }, 37,
                     NetMessage::TIMECODE_INPUT, [](const View& v) {
                         EXPECT_EQ(readLiveInput(v).bus, 11);
                         EXPECT_EQ(readLiveInput(v).value, QByteArrayView("\x01\x02\x03\x04", 4));
                     }});
    std::array<uint8_t, 124> analysis{};
    analysis[123] = 0xAB;
    cases.push_back({"AUDIO_INPUT", [=](Buffer& b) { return buildAudioInput(b, kProject, 1, 3, analysis); }, 157,
                     NetMessage::AUDIO_INPUT, [](const View& v) {
                         EXPECT_EQ(readLiveInput(v).bus, 3);
                         EXPECT_EQ(uint8_t(readLiveInput(v).value[123]), 0xAB);
                         EXPECT_EQ(readProjectUuid(v), kProject);
                     }});
    cases.push_back({"type 46", [](Buffer& b) { return buildProjectNumbers(b, kProject, 4, 5); }, 36, NetMessage::PROJECT_NUMBERS,
                     [](const View& v) {
                         EXPECT_EQ(readProjectNumber(v), 4);
                         EXPECT_EQ(readProjectSecondNumber(v), 5u);
                     }});
    std::array<uint8_t, 32> value32{};
    value32[31] = 1;
    cases.push_back({"type 47", [=](Buffer& b) { return buildValue32Bytes(b, value32); }, 44, NetMessage::VALUE_32_BYTES,
                     [=](const View& v) { EXPECT_EQ(readValue32Bytes(v), QByteArrayView(value32.data(), 32)); }});
    cases.push_back({"DOWNLOAD_PROJECT", [](Buffer& b) { return buildDownloadProject(b, 0x8003); }, 14,
                     NetMessage::DOWNLOAD_PROJECT, [](const View& v) { EXPECT_EQ(readDownloadProjectMask(v), 0x8003); }});
    const QList<QUuid> uuids{kProject, QUuid::createUuidV5(kProject, QStringLiteral("x"))};
    cases.push_back({"UUID_LIST", [=](Buffer& b) { return buildUuidList(b, uuids, true); }, 1038, NetMessage::UUID_LIST,
                     [=](const View& v) {
                         EXPECT_EQ(readUuidList(v).uuids, uuids);
                         EXPECT_TRUE(readUuidList(v).morePages);
                     }});
    cases.push_back({"type 53", [](Buffer& b) { return buildTextPairNumber(b, 6, QStringLiteral("k"), QStringLiteral("vv")); },
                     26, NetMessage::TEXT_PAIR_NUMBER, [](const View& v) {
                         const auto r = readTextPairNumber(v);
                         EXPECT_EQ(r.value, 6);
                         EXPECT_EQ(r.first, QStringLiteral("k"));
                         EXPECT_EQ(r.second, QStringLiteral("vv"));
                     }});
    cases.push_back({"type 53 empty", [](Buffer& b) { return buildTextPairNumberEmpty(b, 2); }, 23, NetMessage::TEXT_PAIR_NUMBER,
                     [](const View& v) { EXPECT_EQ(readTextPairNumber(v).subType, 2); }});
    for (uint8_t sub : {0, 1, 2}) {
        cases.push_back({"type 54", [sub](Buffer& b) { return buildFourNumbers(b, sub, {1, 2, 3, 4}); }, 29,
                         NetMessage::FOUR_NUMBERS, [sub](const View& v) {
                             const auto r = readFourNumbers(v);
                             EXPECT_EQ(r.subType, sub);
                             const std::array<uint32_t, 4> want = sub == 0 ? std::array<uint32_t, 4>{1, 2, 3, 4}
                                 : sub == 1                               ? std::array<uint32_t, 4>{0, 0, 3, 4}
                                                                          : std::array<uint32_t, 4>{};
                             EXPECT_EQ(r.values, want);
                         }});
    }
    cases.push_back({"type 55", [](Buffer& b) { return buildProjectValue64(b, kProject, 8, 2, -1, 99); }, 48,
                     NetMessage::PROJECT_VALUE_64, [](const View& v) {
                         EXPECT_EQ(readProjectNumber(v), -1);
                         EXPECT_EQ(readProjectValue64(v).firstNumber, 8u);
                         EXPECT_EQ(readProjectValue64(v).value, 99u);
                     }});
    cases.push_back({"type 56", [](Buffer& b) { return buildProjectNumber(b, kProject, 3); }, 32, NetMessage::PROJECT_NUMBER,
                     [](const View& v) { EXPECT_EQ(readProjectUuid(v), kProject); }});
    cases.push_back({"type 57", [](Buffer& b) { return buildRecords8(b, "0123456789ABCDEFxyz"); }, 28,
                     NetMessage::RECORDS_8_BYTES, [](const View& v) { EXPECT_EQ(readRecords8(v), QByteArrayView("0123456789ABCDEF")); }});
    cases.push_back({"DEVICE_KEY", [](Buffer& b) { return buildDeviceKey(b, QByteArrayView("key\0junk", 8)); }, 24,
                     NetMessage::DEVICE_KEY, [](const View& v) {
                         EXPECT_EQ(readDeviceKey(v), QByteArray("key"));
                         EXPECT_EQ(v.bytes(16, 8), QByteArrayView("key\0\0\0\0\0", 8));
                     }});
    cases.push_back({"CLOUD_STATUS", [](Buffer& b) { return buildCloudStatus(b, 3); }, 13, NetMessage::CLOUD_STATUS,
                     [](const View& v) { EXPECT_EQ(readCloudStatus(v), 3); }});
    cases.push_back({"type 61", [](Buffer& b) { return buildProjectDataBlock(b, 5, kProject, 6, 7, QByteArray(1500, 'd')); },
                     36 + 1020, NetMessage::PROJECT_DATA_BLOCK, [](const View& v) {
                         EXPECT_EQ(v.tag(), 5);
                         EXPECT_EQ(readProjectDataBlock(v).value, 7);
                         EXPECT_EQ(readProjectDataBlock(v).data.size(), 1020);
                     }});
    cases.push_back({"type 16 value", [](Buffer& b) { return buildNameValue(b, 9); }, 14, NetMessage::NAME_LIST,
                     [](const View& v) { EXPECT_EQ(readNameList(v).value, 9); }});
    const QList<NameRecord> names{{QStringLiteral("Foyer"), QStringLiteral("A1")}, {QStringLiteral("Stair"), QStringLiteral("B2")}};
    cases.push_back({"type 16 list", [=](Buffer& b) { return buildNameList(b, names); }, 14 + 96, NetMessage::NAME_LIST,
                     [=](const View& v) { EXPECT_EQ(readNameList(v).records, names); }});
    cases.push_back({"USER_ACCOUNT add", [](Buffer& b) { return buildUserAdd(b, QStringLiteral("tech"), 3, digestOf(5)); }, 106,
                     NetMessage::USER_ACCOUNT, [](const View& v) {
                         const auto r = readUserAccount(v);
                         EXPECT_EQ(r.operation, 0);
                         EXPECT_EQ(r.present, 7);
                         EXPECT_EQ(r.name, QStringLiteral("tech"));
                         EXPECT_EQ(r.newName, QStringLiteral("tech"));
                         EXPECT_EQ(r.groups, 3u);
                         EXPECT_EQ(r.passwordDigest, bytesOf(digestOf(5)));
                     }});
    cases.push_back({"USER_ACCOUNT delete", [](Buffer& b) { return buildUserDelete(b, QStringLiteral("tech")); }, 42,
                     NetMessage::USER_ACCOUNT, [](const View& v) {
                         EXPECT_EQ(readUserAccount(v).operation, 1);
                         EXPECT_EQ(readUserAccount(v).present, 0);
                         EXPECT_EQ(readUserAccount(v).name, QStringLiteral("tech"));
                     }});
    cases.push_back({"USER_ACCOUNT modify",
                     [](Buffer& b) {
                         const uint32_t groups = 1;
                         return buildUserModify(b, QStringLiteral("tech"), nullptr, &groups, nullptr);
                     },
                     106, NetMessage::USER_ACCOUNT, [](const View& v) {
                         EXPECT_EQ(readUserAccount(v).present, 2);
                         EXPECT_EQ(readUserAccount(v).groups, 1u);
                         EXPECT_EQ(readUserAccount(v).passwordDigest, QByteArray(32, '\0'));
                     }});
    cases.push_back({"USER_ACCOUNT guest", [](Buffer& b) { return buildGuestGroups(b, 1); }, 106, NetMessage::USER_ACCOUNT,
                     [](const View& v) {
                         EXPECT_EQ(readUserAccount(v).operation, 3);
                         EXPECT_EQ(readUserAccount(v).present, 2);
                         EXPECT_TRUE(readUserAccount(v).name.isEmpty());
                     }});
    cases.push_back({"DEVICE_SETTINGS o", [](Buffer& b) { return buildDeviceSettings(b, 'o', {1, 2, 3, 0x0405, 0x0607}); }, 20,
                     NetMessage::DEVICE_SETTINGS, [](const View& v) {
                         EXPECT_TRUE(readDeviceSettings(v).hasSettings);
                         EXPECT_EQ(readDeviceSettings(v).settings, (DeviceSettings{1, 2, 3, 0x0405, 0x0607}));
                     }});
    cases.push_back({"DEVICE_SETTINGS r", [](Buffer& b) { return buildDeviceSettings(b, 'r', {1, 2, 3, 4, 5}); }, 13,
                     NetMessage::DEVICE_SETTINGS, [](const View& v) {
                         EXPECT_EQ(readDeviceSettings(v).letter, 'r');
                         EXPECT_FALSE(readDeviceSettings(v).hasSettings);
                     }});
    cases.push_back({"DISCARD_OVERRIDES", [](Buffer& b) { return buildDiscardOverrides(b, true, true); }, 14,
                     NetMessage::DISCARD_OVERRIDES,
                     [](const View& v) { EXPECT_EQ(readDiscardOverrides(v), (std::array<bool, 2>{true, true})); }});
    return cases;
}

} // namespace

TEST(NodeMessageCodec, EveryVariantReadsBackWhatWasBuilt)
{
    for (const Case& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        Buffer buffer;
        buffer.fill(0xCC); // builders must write every byte of their message
        const uint16_t length = c.build(buffer);
        ASSERT_EQ(length, c.length);
        const View view = viewOf(buffer, length);
        ASSERT_EQ(view.length(), length);
        EXPECT_EQ(view.type(), uint16_t(c.type));
        EXPECT_TRUE(isNodeMessageDatagram(buffer.data(), length));
        for (int i = 0; i < length; ++i)
            ASSERT_FALSE(i >= 12 && buffer[size_t(i)] == 0xCC) << "byte " << i;
        c.check(view);
    }
}

TEST(NodeMessageCodec, HeaderAndFieldsAreBigEndianBehindTheMagic)
{
    Buffer b;
    ASSERT_EQ(buildResult(b, 34, 0x01020304), 20);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.data()), 20),
              TestSupport::hexBytes("93817F5D 0000 0014 0001 0000 00000022 01020304"));
    Trigger t;
    t.tag = 0x0A0B;
    ASSERT_EQ(buildTrigger(b, t), 40);
    EXPECT_EQ(b[10], 0x0A);
    EXPECT_EQ(b[11], 0x0B);
    ASSERT_EQ(buildAuthLoginShortWithKey(b, Digest{}, NodeKey::controller(3, QStringLiteral("AB"))), 63);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.data()) + 45, 18), TestSupport::hexBytes("0003 4142 00000000000000000000000000 00").left(18));
}

TEST(NodeMessageCodec, ReadersGiveDefaultsForOtherTypesAndShortForms)
{
    Buffer b;
    const uint16_t n = buildBeacon(b, true);
    const View beacon = viewOf(b, n);
    EXPECT_EQ(readNodeIdentity(beacon).nodeType, 255);
    EXPECT_EQ(readProjectNumber(beacon), -1);
    EXPECT_TRUE(readProjectUuid(beacon).isNull());
    EXPECT_EQ(readRdm(beacon).universe, Rdm::UniverseKey());
    EXPECT_EQ(readAuthentication(beacon).userName, QStringLiteral("admin"));
    EXPECT_EQ(readCloudStatus(beacon), -1);

    // NODE_INFO cut to 43 bytes reads with revision 1.
    NodeInfo info;
    info.revision = 9;
    buildNodeInfo(b, info);
    writeHeader(b.data(), uint16_t(NetMessage::NODE_INFO), 43);
    EXPECT_EQ(readNodeInfo(viewOf(b, 43)).revision, 1);

    // NETWORK_CONFIG of 49 bytes reads both DNS servers as 0.
    NetworkConfig config;
    config.dns1 = config.dns2 = 0x01020304;
    config.logLevel = 4;
    buildNetworkConfig(b, config);
    writeHeader(b.data(), uint16_t(NetMessage::NETWORK_CONFIG), 49);
    const NetworkConfig short49 = readNetworkConfig(viewOf(b, 49));
    EXPECT_EQ(short49.dns1, 0u);
    EXPECT_EQ(short49.dns2, 0u);
    EXPECT_EQ(short49.logLevel, 4);

    // NODE_IDENTITY of 34 bytes: no revision, the default port.
    buildNodeIdentity(b, NodeIdentity{}, false);
    writeHeader(b.data(), uint16_t(NetMessage::NODE_IDENTITY), 34);
    EXPECT_EQ(readNodeIdentity(viewOf(b, 34)).revision, -1);
    EXPECT_EQ(readNodeIdentity(viewOf(b, 34)).port, 38008);
}

TEST(NodeMessageCodec, NodeInfoLayoutZeroCountsRecordsAndTimeStampFromTheLength)
{
    Buffer b;
    NodeInfo info;
    for (int i = 0; i < 11; ++i)
        info.records.append({uint16_t(i), uint32_t(i)});
    EXPECT_EQ(buildNodeInfoExtended(b, info), 62 + 66);
    NodeInfo r = readNodeInfo(viewOf(b, 62 + 66));
    EXPECT_EQ(r.records.size(), 11);
    EXPECT_FALSE(r.hasTimeStamp);

    info.hasTimeStamp = true;
    info.timeStamp = 77;
    EXPECT_EQ(buildNodeInfoExtended(b, info), 62 + 70);
    r = readNodeInfo(viewOf(b, 62 + 70));
    EXPECT_EQ(r.records.size(), 11);
    EXPECT_TRUE(r.hasTimeStamp);
    EXPECT_EQ(r.timeStamp, 77u);

    // Records are added while they fit; the named layout stops once the message reaches 1050.
    info.records.clear();
    for (int i = 0; i < 500; ++i)
        info.records.append({uint16_t(i), uint32_t(i)});
    EXPECT_LE(buildNodeInfoExtended(b, info), 1056);
    EXPECT_EQ(buildNodeInfoExtendedNamed(b, info), 1050);
    EXPECT_EQ(readNodeInfo(viewOf(b, 1050)).records.size(), 142);
}

TEST(NodeMessageCodec, TextKindsCutAtCharacterBoundaries)
{
    Buffer b;
    // 27 ASCII bytes and one 3-byte character: 30 bytes, cut to 27 and a zero in a 28-byte field.
    const QString name = QString(27, QLatin1Char('n')) + QChar(0x20AC);
    ASSERT_EQ(name.toUtf8().size(), 30);
    buildAuthLogin(b, name, Digest{});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.data()) + 13, 28), QByteArray(27, 'n') + QByteArray(1, '\0'));
    EXPECT_EQ(readAuthentication(viewOf(b, 73)).userName, QString(27, QLatin1Char('n')));

    // 28 non-zero bytes read back as a 28-byte text.
    buildAuthLogin(b, QString(40, QLatin1Char('u')), Digest{});
    EXPECT_EQ(readAuthentication(viewOf(b, 73)).userName, QString(28, QLatin1Char('u')));

    // Kind B keeps its last byte zero even when that splits a character.
    NodeIdentity identity;
    identity.name = QString(14, QLatin1Char('s')) + QChar(0x00E9); // 16 bytes of UTF-8
    buildNodeIdentity(b, identity, false);
    EXPECT_EQ(b[29], 0);
    EXPECT_EQ(b[28], 0xC3);
}

TEST(NodeMessageCodec, VersionsAndTimeStamps)
{
    Buffer b;
    NodeIdentity identity;
    identity.version = {2, 9, 0, 5};
    buildNodeIdentity(b, identity, false);
    EXPECT_EQ(readNodeIdentity(viewOf(b, 37)).version, (Version{2, 9, 0, 0}));
    identity.version = {2, 9, 0, 0x82};
    buildNodeIdentity(b, identity, false);
    const Version beta = readNodeIdentity(viewOf(b, 37)).version;
    EXPECT_EQ(beta.build & 0xC0, 0x80); // BETA
    EXPECT_EQ(beta.build & 0x3F, 2);

    EXPECT_EQ(toNodeTime(NodeEpochUnixSeconds - 1), 0u);
    EXPECT_EQ(toNodeTime(0), 0u);
    EXPECT_EQ(fromNodeTime(0), 1262304000);
    EXPECT_EQ(toNodeTime(1262304000 + 86400), 86400u);
}

TEST(NodeMessageCodec, BuildersNeverPass1056Bytes)
{
    Buffer b;
    const QString longText(5000, QChar(0x4E2D)); // 3 bytes each
    const QByteArray longBytes(5000, 'z');
    Trigger t;
    for (int i = 0; i < 100; ++i)
        t.variables.append({2, 0, 0, longBytes});
    EXPECT_LE(buildTrigger(b, t), 1056);
    QList<TriggerValue> vars;
    ASSERT_TRUE(readTriggerVariables(viewOf(b, 1056), vars));
    EXPECT_EQ(vars.size(), 64);
    EXPECT_LE(buildTextPair(b, {0, {}, 0, longText, longText}), 1056);
    EXPECT_LE(buildTextPairNumber(b, 0, longText, longText), 1056);
    EXPECT_LE(buildLogText(b, longBytes), 1056);
    EXPECT_LE(buildDeviceKey(b, longBytes), 1056);
    EXPECT_LE(buildRecords8(b, longBytes), 1056);
    EXPECT_LE(buildDaliText21(b, 0, longText, longText), 1056);
    EXPECT_LE(buildTransferStart(b, 0, 0, longBytes), 1056);
    NodeStatus s;
    for (int i = 0; i < 300; ++i) {
        s.attached.append(uint16_t(i));
        s.users.append({QStringLiteral("u%1").arg(i), 1});
    }
    const uint16_t statusLength = buildNodeStatus(b, s);
    EXPECT_LE(statusLength, 1056);
    const NodeStatus r = readNodeStatus(viewOf(b, statusLength));
    EXPECT_EQ(r.attached.size(), 100);
    EXPECT_EQ(r.users.size(), (1056 - 432) / 32);
    std::array<uint8_t, DaliCommandBodySize> body{};
    body[0] = 10;
    body[5] = 0x02; // 8 + 512 bytes: longer than a body may be
    body[6] = 0x00;
    EXPECT_EQ(buildDaliCommand(b, 0, body), 0);
    body[0] = 3; // 517 bytes: the longest body
    EXPECT_EQ(buildDaliCommand(b, 0, body), 14 + 517);
}

TEST(NodeMessageCodec, CountsAndOffsetsFromTheSenderAreCheckedAgainstTheLength)
{
    Buffer b;
    // NODE_STATUS whose counts reach beyond its length.
    NodeStatus s;
    s.attached = {1, 2, 3};
    s.users = {{QStringLiteral("a"), 1}};
    uint16_t n = buildNodeStatus(b, s);
    b[229] = 100;
    b[230] = 200;
    NodeStatus r = readNodeStatus(viewOf(b, n));
    EXPECT_EQ(r.attached.size(), (n - 232) / 2);
    EXPECT_TRUE(r.users.isEmpty());
    b[229] = 3;
    r = readNodeStatus(viewOf(b, n));
    EXPECT_EQ(r.attached.size(), 3);
    EXPECT_EQ(r.users.size(), 1);

    // NODE_INFO layout 1 with a record count and offset beyond the message.
    NodeInfo info;
    info.records = {{1, 1}, {2, 2}};
    n = buildNodeInfoExtendedNamed(b, info);
    b[62] = 0xFF;
    b[63] = 0xFF;
    EXPECT_EQ(readNodeInfo(viewOf(b, n)).records.size(), 2);
    b[64] = 0xFF; // first record far past the end
    EXPECT_TRUE(readNodeInfo(viewOf(b, n)).records.isEmpty());
    b[64] = 0;
    b[65] = 4; // before the header's end
    EXPECT_TRUE(readNodeInfo(viewOf(b, n)).records.isEmpty());

    // TRIGGER: a count above 64 is ignored with its message, the list untouched.
    Trigger t;
    t.variables = {{2, 0, 0, QByteArray("abc")}};
    n = buildTrigger(b, t);
    QList<TriggerValue> vars{{0, 1, 0, {}}};
    b[39] = 65;
    EXPECT_FALSE(readTriggerVariables(viewOf(b, n), vars));
    ASSERT_EQ(vars.size(), 1);
    EXPECT_EQ(vars[0].value, 1u);
    // Records past the end and a string outside the message are refused the same way.
    b[39] = 20;
    EXPECT_FALSE(readTriggerVariables(viewOf(b, n), vars));
    b[39] = 1;
    b[51] = 0xF0; // string count
    EXPECT_FALSE(readTriggerVariables(viewOf(b, n), vars));
    b[51] = 3;
    b[47] = 0xFF; // string offset
    EXPECT_FALSE(readTriggerVariables(viewOf(b, n), vars));
    b[47] = 52;
    EXPECT_TRUE(readTriggerVariables(viewOf(b, n), vars));
    EXPECT_EQ(vars[0].text, QByteArray("abc"));
    EXPECT_EQ(vars.size(), 1);

    // UUID_LIST with a count above 64.
    n = buildUuidList(b, {kProject}, false);
    b[12] = 200;
    EXPECT_EQ(readUuidList(viewOf(b, n)).uuids.size(), 64);
    EXPECT_TRUE(readUuidList(viewOf(b, 100)).uuids.size() <= (100 - 14) / 16);

    // DALI_EVENT texts whose counts reach beyond the message.
    n = buildDaliTextEvent(b, 3, QStringLiteral("abc"), QStringLiteral("de"));
    b[14] = 128;
    DaliEvent e = readDaliEvent(viewOf(b, n));
    EXPECT_EQ(e.first, QStringLiteral("abc"));
    EXPECT_TRUE(e.second.isEmpty());
    b[13] = 128;
    e = readDaliEvent(viewOf(b, n));
    EXPECT_TRUE(e.first.isEmpty());

    // A kind-6 event with byte 20 set is not handed on.
    n = buildDaliFrameEvent(b, 1, 2, false);
    b[20] = 1;
    EXPECT_FALSE(readDaliEvent(viewOf(b, n)).handOn);

    // Texts of type 39, type 53 and DALI code 21 whose counts pass the message.
    n = buildTextPair(b, {0, {}, 0, QStringLiteral("x"), QStringLiteral("y")});
    b[32] = 0xFF;
    EXPECT_TRUE(readTextPair(viewOf(b, n)).first.isEmpty());
    n = buildDaliText21(b, 0, QStringLiteral("x"), QStringLiteral("y"));
    b[16] = 0xFF;
    EXPECT_EQ(readDaliCommand(viewOf(b, n)).first, QStringLiteral("x"));
    EXPECT_TRUE(readDaliCommand(viewOf(b, n)).second.isEmpty());
    n = buildDeviceKey(b, "abc");
    b[12] = 0x7F;
    EXPECT_TRUE(readDeviceKey(viewOf(b, n)).isEmpty());
}

TEST(NodeMessageCodec, ReadersSurviveRandomMessages)
{
    std::mt19937 random(51);
    Buffer b;
    for (int round = 0; round < 20000; ++round) {
        const int length = 12 + int(random() % (MaxBuiltLength - 11));
        for (int i = 12; i < length; ++i)
            b[size_t(i)] = uint8_t(random());
        writeHeader(b.data(), uint16_t(1 + random() % 72), uint16_t(length), uint16_t(random() % 2), 0);
        // Claimed lengths beyond the bytes present are clipped by the view.
        const View v(b.data(), length - qsizetype(random() % 3));
        QList<TriggerValue> vars;
        readResult(v);
        readNetworkConfigByKey(v);
        readProjectUuid(v);
        readProjectNumber(v);
        readProjectCounters(v);
        readNodeIdentity(v);
        readTransferChunk(v);
        readTransferAck(v);
        readAuthentication(v);
        readNodeInfo(v);
        readNodeStatus(v);
        readNetworkConfig(v);
        readSetClock(v);
        readOutputLive(v);
        readLog(v);
        readTriggerVariables(v, vars);
        readTrigger(v);
        readTextPair(v);
        readRemoteDeviceConfig(v);
        readDaliEvent(v);
        readDaliCommand(v);
        readRdm(v);
        readLiveInput(v);
        readProjectDataBlock(v);
        readUuidList(v);
        readTextPairNumber(v);
        readFourNumbers(v);
        readRecords8(v);
        readDeviceKey(v);
        readNameList(v);
        readUserAccount(v);
        readDeviceSettings(v);
    }
    SUCCEED();
}

// ---- Reassembly -----------------------------------------------------------------------------

namespace {

QByteArray message(NetMessage type, int length, char fill = 'm')
{
    QByteArray m(length, fill);
    writeHeader(reinterpret_cast<uint8_t*>(m.data()), uint16_t(type), uint16_t(length));
    return m;
}

// Feeds the stream through a QBuffer chunk by chunk and collects every message delivered.
QList<QByteArray> reassembleAll(const QByteArray& stream, int chunk)
{
    QList<QByteArray> out;
    QByteArray data;
    QBuffer device(&data);
    device.open(QIODevice::ReadWrite);
    uint32_t progress = 0;
    QByteArray buffer;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const qint64 pos = device.pos();
        device.seek(data.size());
        device.write(stream.mid(at, chunk));
        device.seek(pos);
        while (device.bytesAvailable() > 0) {
            const uint8_t* m = readNodeMessage(device, progress, buffer);
            if (m)
                out.append(QByteArray(reinterpret_cast<const char*>(m), View::fromMessage(m).length()));
        }
    }
    return out;
}

} // namespace

TEST(NodeMessageReassembly, OneByteAtATimeYieldsEveryMessage)
{
    const QByteArray a = message(NetMessage::RESULT, 20);
    const QByteArray b = message(NetMessage::OUTPUT_LIVE, 615, 'o');
    const QByteArray c = message(NetMessage::STATUS_REQUEST, 12);
    const QByteArray stream = QByteArray("junk\x93\x81") + a + b + c;
    for (int chunk : {1, 3, 7, 1000}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(reassembleAll(stream, chunk), (QList<QByteArray>{a, b, c}));
    }
}

TEST(NodeMessageReassembly, LengthLimits)
{
    const QByteArray next = message(NetMessage::RESULT, 20);
    const QByteArray longest = message(NetMessage::TRANSFER_DATA, 10000, 'x');
    EXPECT_EQ(reassembleAll(longest + next, 1), (QList<QByteArray>{longest, next}));

    // 10001 and below 12 drop their header; the message after them is still delivered.
    QByteArray tooLong = message(NetMessage::TRANSFER_DATA, 20, 'y');
    tooLong[6] = char(10001 >> 8);
    tooLong[7] = char(10001 & 0xFF);
    EXPECT_EQ(reassembleAll(tooLong + next, 1), (QList<QByteArray>{next}));
    EXPECT_EQ(reassembleAll(tooLong + next, 4096), (QList<QByteArray>{next}));
    QByteArray tooShort = message(NetMessage::RESULT, 20, 'y');
    tooShort[7] = 11;
    EXPECT_EQ(reassembleAll(tooShort.left(12) + next, 1), (QList<QByteArray>{next}));
}

TEST(NodeMessageReassembly, HeaderOnlyMessageIsDeliveredAtOnce)
{
    const QByteArray header = message(NetMessage::STATUS_REQUEST, 12);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(header.constData());
    qsizetype available = header.size();
    uint32_t progress = 0;
    QByteArray buffer;
    const uint8_t* m = readNodeMessage(data, available, progress, buffer);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(View::fromMessage(m).type(), uint16_t(NetMessage::STATUS_REQUEST));
    EXPECT_EQ(progress, 0u);
}

TEST(NodeMessageReassembly, StrayMagicByteDoesNotSwallowTheNextMessage)
{
    const QByteArray a = message(NetMessage::RESULT, 20);
    const QByteArray b = message(NetMessage::BEACON, 13);
    for (const QByteArray& stray : {QByteArray("\x93"), QByteArray("\x93\x81"), QByteArray("\x93\x81\x7F"),
                                    QByteArray("\x93\x93")}) {
        EXPECT_EQ(reassembleAll(stray + a + b, 1), (QList<QByteArray>{a, b}));
        EXPECT_EQ(reassembleAll(a + stray + b, 5), (QList<QByteArray>{a, b}));
    }
}

TEST(NodeMessageReassembly, DatagramAcceptance)
{
    const QByteArray m = message(NetMessage::RESULT, 20);
    auto accept = [](const QByteArray& d) {
        return isNodeMessageDatagram(reinterpret_cast<const uint8_t*>(d.constData()), d.size());
    };
    EXPECT_TRUE(accept(m));
    EXPECT_FALSE(accept(m + "x"));     // longer than its header says
    EXPECT_FALSE(accept(m.left(19)));  // shorter
    EXPECT_FALSE(accept(m.left(5)));   // no whole header
    QByteArray typeZero = m;
    typeZero[9] = 0;
    EXPECT_FALSE(accept(typeZero));
    QByteArray badMagic = m;
    badMagic[3] = 0x5C;
    EXPECT_FALSE(accept(badMagic));
}
