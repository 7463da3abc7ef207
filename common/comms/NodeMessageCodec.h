#pragma once
// The frame of every node message and the plain functions that build and read them.
//
// A message starts with a 12-byte header: the magic 93 81 7F 5D, the layout version, the total
// length (header included), the message type and a tag, each a big-endian 16-bit value. All
// other numbers are big-endian unless a field says otherwise.
//
// Builders write one whole message into the caller's 1056-byte buffer and return its length;
// every variable part is cut so that the message never passes 1056 bytes. Readers never fail:
// a message of another type, another variant or too short for a field gives the field's fixed
// default, and every count, offset and length found inside a message is checked against the
// message's own length before it is used.

#include "common/comms/NetMessage.h"
#include "output/OutputLivePacket.h"
#include "output/RdmDevice.h"
#include "output/RdmUniverseKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <cstdint>

class NodeKey;
class QIODevice;

namespace NodeMessages {

constexpr int HeaderSize = 12;
constexpr int MaxBuiltLength = 1056;   // also the datagram receive buffer
constexpr int MaxStreamLength = 10000; // the longest message accepted from a session stream
constexpr std::array<uint8_t, 4> Magic{0x93, 0x81, 0x7F, 0x5D};
constexpr uint16_t DefaultNodePort = 38008;
constexpr int64_t NodeEpochUnixSeconds = 1262304000; // 2010-01-01 00:00:00 UTC

using Buffer = std::array<uint8_t, MaxBuiltLength>;
using Digest = std::array<uint8_t, 32>;

// A received message. Its length is the header's length field, never more than the bytes that
// are really there; a view of fewer than 12 bytes, or without the magic, has length 0.
class View {
public:
    View() = default;
    View(const uint8_t* data, qsizetype available);
    explicit View(const QByteArray& bytes)
        : View(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size())
    {
    }
    // A complete message as readNodeMessage or datagram acceptance hand it out.
    static View fromMessage(const uint8_t* message);

    const uint8_t* data() const { return m_data; }
    int length() const { return m_length; }
    uint16_t type() const { return m_length ? be16(8) : 0; }
    uint16_t version() const { return m_length ? be16(4) : 0; }
    uint16_t tag() const { return m_length ? be16(10) : 0; }
    bool is(NetMessage t) const { return m_length && type() == uint16_t(t); }

    // True when the bytes [offset, offset + size) lie inside the message.
    bool reaches(int offset, int size) const { return offset >= 0 && size >= 0 && offset + size <= m_length; }

    // Unchecked accessors: callers test reaches() first.
    uint8_t u8(int offset) const { return m_data[offset]; }
    uint16_t be16(int offset) const { return uint16_t(m_data[offset] << 8 | m_data[offset + 1]); }
    uint32_t be32(int offset) const;
    uint64_t be64(int offset) const;
    QUuid uuid(int offset) const;
    QString text(int offset, int size) const; // kinds A, B and D
    QString utf8(int offset, int size) const; // kind C
    QByteArrayView bytes(int offset, int size) const;

private:
    const uint8_t* m_data = nullptr;
    int m_length = 0;
};

// ---- Frame ----------------------------------------------------------------------------------

// Writes the 12-byte header.
void writeHeader(uint8_t* buffer, uint16_t type, uint16_t length, uint16_t version = 0, uint16_t tag = 0);

// True when at least a header is there, the magic is present and the type is not 0.
bool isNodeMessageHeader(const uint8_t* data, qsizetype size);

// A datagram is one message when it holds a header (isNodeMessageHeader) and the header's
// length equals the datagram's size.
bool isNodeMessageDatagram(const uint8_t* data, qsizetype size);

// Reassembles messages from a session's byte stream. progress and buffer belong to the session
// and keep a partial message between calls (both reset on disconnection: progress 0, buffer
// empty). Returns the start of a complete message inside buffer (valid until the next call), or
// nullptr when more bytes are needed; call again while bytes are available. Bytes before a magic
// are skipped; a header whose length is below 12 or above 10000 is dropped and the search for
// the magic starts again with the next byte.
const uint8_t* readNodeMessage(QIODevice& device, uint32_t& progress, QByteArray& buffer);
// The same over bytes in memory: data and available are advanced past what was consumed.
const uint8_t* readNodeMessage(const uint8_t*& data, qsizetype& available, uint32_t& progress, QByteArray& buffer);

// ---- Field encodings ------------------------------------------------------------------------

// Unix seconds to the 2010 epoch; a time before it is 0.
uint32_t toNodeTime(int64_t unixSeconds);
int64_t fromNodeTime(uint32_t nodeTime);

// Four bytes: major, minor, patch, build byte. A build byte of 1 to 63 reads as 0.
struct Version {
    uint8_t major = 0, minor = 0, patch = 0, build = 0;
    friend bool operator==(const Version&, const Version&) = default;
};
Version readVersion(const View& message, int offset);

// The node type on the wire: the model id when the key holds a model, 255 for anything else.
uint16_t wireNodeType(const NodeKey& key);

// ---- Messages -------------------------------------------------------------------------------
// Each builder returns the length it wrote (0 when the message cannot be built).

// Header-only messages: 11 and 13 (layout version 1), 14, 32, 48, 50, 51, 60, 64, 70, 72.
uint16_t buildHeaderOnly(Buffer& buffer, NetMessage type);

// RESULT (1, 20 bytes).
uint16_t buildResult(Buffer& buffer, uint32_t requestType, uint32_t result);
struct Result {
    uint32_t requestType = 0;
    uint32_t result = 0;
};
Result readResult(const View& message);

// Network settings of NETWORK_CONFIG_BY_KEY.
struct NetworkSettings {
    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    friend bool operator==(const NetworkSettings&, const NetworkSettings&) = default;
};

// NETWORK_CONFIG_BY_KEY (2): 46 bytes, or 106 with the login digest and the user name.
uint16_t buildNetworkConfigByKey(Buffer& buffer, const NodeKey& key, const NetworkSettings& settings);
uint16_t buildNetworkConfigByKey(Buffer& buffer, const NodeKey& key, const NetworkSettings& settings,
                                 const Digest& loginDigest, const QString& userName);
struct NetworkConfigByKey {
    uint16_t nodeType = 255;
    QString keyText;
    NetworkSettings settings;
    QByteArray loginDigest;            // 106-byte form only
    QString userName = QStringLiteral("admin");
};
NetworkConfigByKey readNetworkConfigByKey(const View& message);

// Project UUID at 12 (types 3, 36, 38, 39, 44, 45, 46, 55, 56, 61; for NODE_INFO the UUID at 44
// of a message longer than 61 bytes); null for other types.
QUuid readProjectUuid(const View& message);
// The number at 28 (types 3, 38, 39, 44, 45, 46, 61) or 36 (type 55); -1 for other types.
int32_t readProjectNumber(const View& message);

// Type 3 (56 bytes): project UUID, number and three 64-bit counters.
uint16_t buildProjectCounters(Buffer& buffer, const QUuid& project, uint32_t number,
                              const std::array<uint64_t, 3>& counters);
std::array<uint64_t, 3> readProjectCounters(const View& message);

// NODE_IDENTITY (4): 37 bytes, or 53 with the second name. Type 15, the short node
// information, is the first 35 bytes of the same layout.
struct NodeIdentity {
    uint8_t nodeType = 255;
    uint8_t variant = 0;
    QString name;
    Version version;
    int revision = -1;               // -1 when the message is 34 bytes or shorter
    uint16_t port = DefaultNodePort; // when the message is 36 bytes or shorter
    QString secondName;              // 53-byte form only
};
uint16_t buildNodeIdentity(Buffer& buffer, const NodeIdentity& identity, bool withSecondName);
uint16_t buildNodeInfoShort(Buffer& buffer, const NodeIdentity& identity);
NodeIdentity readNodeIdentity(const View& message); // types 4 and 15

// BEACON (6, 13 bytes).
uint16_t buildBeacon(Buffer& buffer, bool on);
bool readBeacon(const View& message);

// TRANSFER_START (7: value = total size) and TRANSFER_DATA (8: value = offset), 24 bytes plus
// the data, cut to what fits.
uint16_t buildTransferStart(Buffer& buffer, uint8_t kind, uint64_t totalSize, QByteArrayView data);
uint16_t buildTransferData(Buffer& buffer, uint8_t kind, uint64_t offset, QByteArrayView data);
struct TransferChunk {
    uint8_t kind = 0;
    uint64_t value = 0;
    QByteArrayView data;
};
TransferChunk readTransferChunk(const View& message); // types 7 and 8

// TRANSFER_ACK (9, 24 bytes).
uint16_t buildTransferAck(Buffer& buffer, uint8_t kind, int64_t accepted);
struct TransferAck {
    uint8_t kind = 0;
    int64_t value = 0;
};
TransferAck readTransferAck(const View& message);

// AUTHENTICATION (10), one builder per form.
uint16_t buildAuthSession(Buffer& buffer, uint32_t groups, uint32_t sessionKey);                // 21
uint16_t buildAuthLogin(Buffer& buffer, const QString& userName, const Digest& loginDigest);    // 73
uint16_t buildAuthLoginShort(Buffer& buffer, const Digest& loginDigest);                        // 45
uint16_t buildAuthLoginWithKey(Buffer& buffer, const QString& userName, const Digest& loginDigest,
                               const NodeKey& key);                                              // 91
uint16_t buildAuthLoginShortWithKey(Buffer& buffer, const Digest& loginDigest, const NodeKey& key); // 63
uint16_t buildAuthLoginResult(Buffer& buffer, uint32_t groups);                                 // 17
// An empty password has an all-zero digest.
uint16_t buildAuthInitialise(Buffer& buffer, const QString& userName, const Digest& passwordDigest,
                             const NodeKey& key);                                                // 91
struct Authentication {
    int subType = -1;
    uint32_t groups = 0;     // sub-types 0 and 2
    uint32_t sessionKey = 0; // sub-type 0
    QString userName = QStringLiteral("admin");
    QByteArray digest;
    uint8_t nodeType = 255;
    QString keyText;
};
Authentication readAuthentication(const View& message);

// NODE_INFO (12): the 44-byte base form and two extended forms.
struct NodeInfoRecord {
    uint16_t key = 0; // the second byte on the wire is the high byte
    uint32_t value = 0;
    friend bool operator==(const NodeInfoRecord&, const NodeInfoRecord&) = default;
};
struct NodeInfo {
    uint8_t nodeType = 255;
    uint8_t variant = 0;
    QString serial;
    Version version;
    uint16_t prefixLength = 0;
    uint16_t httpPort = 0;
    uint16_t httpsPort = 0;
    uint8_t revision = 1; // when the message is shorter than 44 bytes
    bool securityUninitialised = false;
    // Extended forms.
    QUuid project;
    uint16_t value = 0;
    QList<NodeInfoRecord> records;
    bool hasTimeStamp = false;
    uint32_t timeStamp = 0; // 2010 epoch
    QString name;           // layout version 1 only
};
uint16_t buildNodeInfo(Buffer& buffer, const NodeInfo& info);             // 44
uint16_t buildNodeInfoExtended(Buffer& buffer, const NodeInfo& info);     // layout 0; time stamp when hasTimeStamp
uint16_t buildNodeInfoExtendedNamed(Buffer& buffer, const NodeInfo& info); // layout 1
NodeInfo readNodeInfo(const View& message);

// NODE_STATUS (33): 232 bytes plus 2 per attached entry and 32 per user record.
struct NodeUser {
    QString name;
    uint32_t groups = 0;
    friend bool operator==(const NodeUser&, const NodeUser&) = default;
};
struct NodeStatus {
    uint32_t flags = 0;
    int32_t patchCapacity = 0;
    uint64_t storage = 0;
    uint8_t cardState = 0;
    uint8_t storageState = 0;
    int16_t utcOffsetMinutes = 0;
    int64_t clock = 0; // Unix seconds
    uint32_t gateway = 0;
    uint32_t syslogServer = 0;
    uint32_t sntpServer = 0;
    uint32_t timeRefreshSeconds = 0;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    QUuid project;
    QString projectText;
    uint32_t statusWord3 = 0;
    uint64_t status64 = 0;
    uint32_t statusWord4 = 0;
    uint32_t authTimeoutSeconds = 0;
    uint8_t logLevel = 0;
    uint8_t testMode = 0;
    QList<uint16_t> attached; // at most 100
    QList<NodeUser> users;
};
uint16_t buildNodeStatus(Buffer& buffer, const NodeStatus& status);
NodeStatus readNodeStatus(const View& message);

// NETWORK_CONFIG (34, 57 bytes).
struct NetworkConfig {
    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint32_t syslogServer = 0;
    uint32_t sntpServer = 0;
    uint32_t timeRefreshSeconds = 0;
    uint16_t httpPort = 80;
    uint16_t httpsPort = 443;
    uint32_t authTimeoutSeconds = 0;
    uint8_t logLevel = 2;
    uint32_t dns1 = 0; // only from a message of 57 bytes
    uint32_t dns2 = 0;
    friend bool operator==(const NetworkConfig&, const NetworkConfig&) = default;
};
uint16_t buildNetworkConfig(Buffer& buffer, const NetworkConfig& config);
NetworkConfig readNetworkConfig(const View& message);

// SET_CLOCK (35, 19 bytes).
struct ClockSetting {
    int year = 2000, month = 1, day = 1; // month and day from 1
    int dayOfWeek = 0;                   // 0 Sunday to 6 Saturday
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const ClockSetting&, const ClockSetting&) = default;
};
uint16_t buildSetClock(Buffer& buffer, const ClockSetting& clock);
ClockSetting readSetClock(const View& message);

// OUTPUT_LIVE (36): the project UUID and one 587-byte output packet (615 bytes), or the release
// form (30 bytes).
uint16_t buildOutputLive(Buffer& buffer, const QUuid& project, const OutputLive::Packet& packet);
uint16_t buildOutputLiveRelease(Buffer& buffer, const QUuid& project);
struct OutputLiveFrame {
    bool release = false;
    QByteArrayView packet; // empty for the release form
};
OutputLiveFrame readOutputLive(const View& message);

// LOG (37).
enum class LogCommand : uint8_t { Stop = 2, Start = 5, Clear = 8, Text = 16 };
uint16_t buildLogCommand(Buffer& buffer, LogCommand command);
uint16_t buildLogText(Buffer& buffer, QByteArrayView text); // cut to 1043 bytes
struct LogMessage {
    int command = -1;
    QByteArrayView text; // command 16 only
};
LogMessage readLog(const View& message);

// The value of one trigger variable as it travels (kind 0 integer, 1 real in 16.16, 2 string,
// 3 IPv4 address).
struct TriggerValue {
    uint32_t kind = 0;
    uint32_t value = 0;
    uint32_t extra = 0;
    QByteArray text; // kind 2
    friend bool operator==(const TriggerValue&, const TriggerValue&) = default;
};
constexpr int MaxTriggerVariables = 64;

// TRIGGER (38): the variables (at most 64) and their strings, cut to what fits.
struct Trigger {
    uint16_t tag = 0;
    QUuid project;
    uint32_t number = 0;
    int32_t secondNumber = -1;
    bool countFlag = false; // bit 31 of the count field
    QList<TriggerValue> variables;
};
uint16_t buildTrigger(Buffer& buffer, const Trigger& trigger);
// False, with the list untouched, for another type, a count above 64 ("Ignoring trigger with
// invalid variable count 0x%08x" on the console) or records or strings outside the message.
bool readTriggerVariables(const View& message, QList<TriggerValue>& variables);
Trigger readTrigger(const View& message); // header fields; variables through readTriggerVariables

// Type 39: two counted texts, each cut to the room left.
struct TextPair {
    uint16_t tag = 0;
    QUuid project;
    uint32_t number = 0;
    QString first;
    QString second;
};
uint16_t buildTextPair(Buffer& buffer, const TextPair& pair);
TextPair readTextPair(const View& message);

// REMOTE_DEVICE_CONFIG (40, layout version 1): the length follows from the block's first byte,
// the device type letter.
constexpr int RemoteDeviceConfigSize = 176;
int remoteDeviceConfigLength(uint8_t letter);
uint16_t buildRemoteDeviceConfig(Buffer& buffer, const std::array<uint8_t, RemoteDeviceConfigSize>& block);
QByteArrayView readRemoteDeviceConfig(const View& message);

// DALI_EVENT (41).
uint16_t buildDaliFrameEvent(Buffer& buffer, uint32_t frameWord, uint8_t value, bool flag); // kind 6, 21 bytes
uint16_t buildDaliTextEvent(Buffer& buffer, uint8_t kind, const QString& first, const QString& second);
struct DaliEvent {
    int kind = -1;
    uint32_t frameWord = 0;
    uint8_t value = 0;
    bool flag = false;
    bool handOn = false; // kind 6 with byte 20 zero
    QString first;
    QString second;
};
DaliEvent readDaliEvent(const View& message);

// DALI_COMMAND (42). The body (code byte first) is copied from a 519-byte record and its size
// follows from the code; a body that would be longer than 519 bytes is not built (0).
constexpr int DaliCommandBodySize = 519;
int daliCommandBodySize(const uint8_t* body); // -1 when it cannot be known
uint16_t buildDaliCommand(Buffer& buffer, uint16_t interfaceAddress, const std::array<uint8_t, DaliCommandBodySize>& body);
uint16_t buildDaliCommandHeader(Buffer& buffer, uint16_t interfaceAddress); // 14 bytes
uint16_t buildDaliFrameCommand(Buffer& buffer, uint16_t interfaceAddress, uint32_t frameWord,
                               uint8_t option1, uint8_t option2); // code 5
uint16_t buildDaliText18(Buffer& buffer, uint16_t interfaceAddress, uint8_t value, const QString& text);
uint16_t buildDaliText19(Buffer& buffer, uint16_t interfaceAddress, uint8_t value, uint32_t number,
                         uint8_t secondValue, const QString& text);
uint16_t buildDaliText20(Buffer& buffer, uint16_t interfaceAddress, const QString& first, const QString& second);
uint16_t buildDaliText21(Buffer& buffer, uint16_t interfaceAddress, const QString& first, const QString& second);
struct DaliCommand {
    uint16_t interfaceAddress = 0;
    int code = -1;         // -1 for the header-only form
    QByteArrayView body;   // code byte first
    // Codes 18 to 21.
    uint8_t value = 0;
    uint32_t number = 0;
    uint8_t secondValue = 0;
    QString first;
    QString second;
};
DaliCommand readDaliCommand(const View& message);

// RDM (43). The universe key travels as a 16-bit type and a 32-bit payload; the device
// identity as two 16-bit fields and a 32-bit field.
uint16_t buildRdmDiscovery(Buffer& buffer, const Rdm::UniverseKey& universe, bool start); // 0, 20 bytes
uint16_t buildRdmDeviceFound(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info); // 1, 41
uint16_t buildRdmIdentify(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, bool on); // 2, 28
uint16_t buildRdmSetAddress(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id,
                            uint16_t address); // 3, 29
uint16_t buildRdmSetPersonality(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id,
                                uint16_t personality); // 4, 29
uint16_t buildRdmDescription(Buffer& buffer, const Rdm::DeviceId& id, uint16_t parameter, bool hasIndex,
                             uint8_t index, QByteArrayView description); // 5, 58
struct RdmMessage {
    int subType = -1;
    Rdm::UniverseKey universe;
    Rdm::DeviceInfo info;   // sub-types 1 to 5: info.id is the device identity
    uint16_t value = 0;     // 0 and 2: the start flag; 3 the address; 4 the personality; 5 the parameter
    bool hasIndex = false;  // sub-type 5
    uint8_t index = 0;
    QByteArray description; // sub-type 5, 32 bytes
};
RdmMessage readRdm(const View& message);

// TIMECODE_INPUT (44, 37 bytes) and AUDIO_INPUT (45, 157 bytes).
uint16_t buildTimecodeInput(Buffer& buffer, const QUuid& project, uint32_t number, uint8_t bus,
                            const std::array<uint8_t, 4>& timecode);
uint16_t buildAudioInput(Buffer& buffer, const QUuid& project, uint32_t number, uint8_t bus,
                         const std::array<uint8_t, 124>& analysis);
struct LiveInput {
    int bus = -1;
    QByteArrayView value; // 4 or 124 bytes
};
LiveInput readLiveInput(const View& message); // types 44 and 45

// Type 46 (36), 47 (44), 55 (48), 56 (32), 61 (36 + n).
uint16_t buildProjectNumbers(Buffer& buffer, const QUuid& project, uint32_t number, uint32_t second);
uint32_t readProjectSecondNumber(const View& message);
uint16_t buildValue32Bytes(Buffer& buffer, const std::array<uint8_t, 32>& value);
QByteArrayView readValue32Bytes(const View& message);
uint16_t buildProjectValue64(Buffer& buffer, const QUuid& project, uint32_t firstNumber, uint8_t byte,
                             int32_t number, uint64_t value);
struct ProjectValue64 {
    uint32_t firstNumber = 0;
    uint8_t byte = 0;
    uint64_t value = 0;
};
ProjectValue64 readProjectValue64(const View& message);
uint16_t buildProjectNumber(Buffer& buffer, const QUuid& project, uint32_t number);
uint16_t buildProjectDataBlock(Buffer& buffer, uint16_t tag, const QUuid& project, uint32_t number,
                               uint16_t value, QByteArrayView data); // data cut to 1020 bytes
struct ProjectDataBlock {
    uint16_t value = 0;
    QByteArrayView data;
};
ProjectDataBlock readProjectDataBlock(const View& message);

// DOWNLOAD_PROJECT (49, 14 bytes): the resource-type mask.
uint16_t buildDownloadProject(Buffer& buffer, uint16_t resourceMask);
uint16_t readDownloadProjectMask(const View& message);

// UUID_LIST (52, always 1038 bytes): at most 64 UUIDs and a more-pages flag.
constexpr int MaxUuidListCount = 64;
uint16_t buildUuidList(Buffer& buffer, const QList<QUuid>& uuids, bool morePages);
struct UuidList {
    QList<QUuid> uuids;
    bool morePages = false;
};
UuidList readUuidList(const View& message);

// Type 53: sub-type 0 with two texts, sub-types 1 and 2 empty (23 bytes).
uint16_t buildTextPairNumber(Buffer& buffer, uint16_t value, const QString& first, const QString& second);
uint16_t buildTextPairNumberEmpty(Buffer& buffer, uint8_t subType);
struct TextPairNumber {
    int subType = -1;
    uint16_t value = 0;
    QString first;
    QString second;
};
TextPairNumber readTextPairNumber(const View& message);

// Type 54 (29 bytes): sub-type 0 four values, 1 the last two, 2 none.
uint16_t buildFourNumbers(Buffer& buffer, uint8_t subType, const std::array<uint32_t, 4>& values);
struct FourNumbers {
    int subType = -1;
    std::array<uint32_t, 4> values{};
};
FourNumbers readFourNumbers(const View& message);

// Type 57: 8-byte records copied unchanged; a partial last record is dropped.
uint16_t buildRecords8(Buffer& buffer, QByteArrayView records);
QByteArrayView readRecords8(const View& message);

// DEVICE_KEY (58, 16 + n, n at most 1040): the key's bytes up to its first zero, the rest zero.
uint16_t buildDeviceKey(Buffer& buffer, QByteArrayView key);
QByteArray readDeviceKey(const View& message);

// CLOUD_STATUS (59, 13 bytes).
uint16_t buildCloudStatus(Buffer& buffer, uint8_t state);
int readCloudStatus(const View& message); // -1 for another type

// Type 16: a value (14 bytes) or a list of up to 21 name records.
struct NameRecord {
    QString name; // kind A, 32
    QString text; // kind B, 16
    friend bool operator==(const NameRecord&, const NameRecord&) = default;
};
uint16_t buildNameValue(Buffer& buffer, uint8_t value);
uint16_t buildNameList(Buffer& buffer, const QList<NameRecord>& records);
struct NameList {
    uint8_t value = 0;
    QList<NameRecord> records;
};
NameList readNameList(const View& message);

// USER_ACCOUNT (62): add, modify and guest groups 106 bytes, delete 42.
enum class UserOperation : uint8_t { Add = 0, Delete = 1, Modify = 2, GuestGroups = 3 };
uint16_t buildUserAdd(Buffer& buffer, const QString& name, uint32_t groups, const Digest& passwordDigest);
uint16_t buildUserDelete(Buffer& buffer, const QString& name);
// Fields given as non-null pointers are marked present.
uint16_t buildUserModify(Buffer& buffer, const QString& name, const QString* newName, const uint32_t* groups,
                         const Digest* passwordDigest);
uint16_t buildGuestGroups(Buffer& buffer, uint32_t groups);
struct UserAccount {
    int operation = -1;
    uint8_t present = 0; // bit 0 new name, bit 1 groups, bit 2 password digest
    QString name;
    QString newName;
    uint32_t groups = 0;
    QByteArray passwordDigest;
};
UserAccount readUserAccount(const View& message);

// DEVICE_SETTINGS (63): letters o, p, q carry seven settings bytes (20 bytes), others 13.
struct DeviceSettings {
    uint8_t a = 0, b = 0, c = 0;
    uint16_t d = 0, e = 0;
    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};
uint16_t buildDeviceSettings(Buffer& buffer, uint8_t letter, const DeviceSettings& settings);
struct DeviceSettingsMessage {
    int letter = -1;
    bool hasSettings = false;
    DeviceSettings settings;
};
DeviceSettingsMessage readDeviceSettings(const View& message);

// DISCARD_OVERRIDES (71, 14 bytes).
uint16_t buildDiscardOverrides(Buffer& buffer, bool first, bool second);
std::array<bool, 2> readDiscardOverrides(const View& message);

} // namespace NodeMessages
