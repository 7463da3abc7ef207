#include "common/comms/NodeMessageCodec.h"

#include "nimbet_core/Logging.h"
#include "nimbet_core/NodeKey.h"
#include "script/TextFields.h"

#include <QtCore/QIODevice>

#include <algorithm>
#include <cstring>

namespace NodeMessages {

namespace {

void putBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void putBe64(uint8_t* p, uint64_t v)
{
    putBe32(p, uint32_t(v >> 32));
    putBe32(p + 4, uint32_t(v));
}

// Writes one message: the fixed part is zeroed and headed on construction, variable parts are
// appended behind it and finish() stores the final length.
class Writer {
public:
    Writer(Buffer& buffer, NetMessage type, int length, uint16_t version = 0, uint16_t tag = 0)
        : m_b(buffer.data())
        , m_length(length)
    {
        std::memset(m_b, 0, size_t(length));
        writeHeader(m_b, uint16_t(type), uint16_t(length), version, tag);
    }

    uint8_t* at(int offset) { return m_b + offset; }
    void u8(int o, uint8_t v) { m_b[o] = v; }
    void be16(int o, uint16_t v) { putBe16(m_b + o, v); }
    void be32(int o, uint32_t v) { putBe32(m_b + o, v); }
    void be64(int o, uint64_t v) { putBe64(m_b + o, v); }
    void le16(int o, uint16_t v)
    {
        m_b[o] = uint8_t(v);
        m_b[o + 1] = uint8_t(v >> 8);
    }
    void le32(int o, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_b[o + i] = uint8_t(v >> (8 * i));
    }
    void uuid(int o, const QUuid& u)
    {
        putBe32(m_b + o, u.data1);
        putBe16(m_b + o + 4, u.data2);
        putBe16(m_b + o + 6, u.data3);
        std::memcpy(m_b + o + 8, u.data4, 8);
    }
    void bytes(int o, const void* data, size_t n)
    {
        if (n > 0)
            std::memcpy(m_b + o, data, n);
    }
    void version(int o, const Version& v)
    {
        m_b[o] = v.major;
        m_b[o + 1] = v.minor;
        m_b[o + 2] = v.patch;
        m_b[o + 3] = v.build;
    }
    void kindA(int o, const QString& text, int size) { writeUtf8Field(text, m_b + o, size_t(size)); }
    void kindB(int o, const QString& text, int size) { writeCString(text, m_b + o, size_t(size)); }
    void nodeKey(int o, const NodeKey& key)
    {
        be16(o, wireNodeType(key));
        kindB(o + 2, key.text(), 16);
    }

    int length() const { return m_length; }
    int room() const { return MaxBuiltLength - m_length; }
    // Kind C: the text cut at a character boundary to the smaller of max and the room left.
    int appendText(const QByteArray& utf8, int max)
    {
        const int n = int(writeUtf8Prefix(utf8, m_b + m_length, size_t(std::max(0, std::min(max, room())))));
        m_length += n;
        return n;
    }
    int appendText(const QString& text, int max) { return appendText(text.toUtf8(), max); }
    int appendBytes(QByteArrayView data, int max)
    {
        const int n = int(std::max<qsizetype>(0, std::min<qsizetype>({data.size(), qsizetype(max), qsizetype(room())})));
        bytes(m_length, data.data(), size_t(n));
        m_length += n;
        return n;
    }
    // Grows the message by n zero bytes (callers check the room first).
    int grow(int n)
    {
        const int at = m_length;
        std::memset(m_b + at, 0, size_t(n));
        m_length += n;
        return at;
    }

    uint16_t finish()
    {
        putBe16(m_b + 6, uint16_t(m_length));
        return uint16_t(m_length);
    }

private:
    uint8_t* m_b;
    int m_length;
};

bool typeIs(const View& m, NetMessage t) { return m.is(t); }

QByteArray digestBytes(const View& m, int offset)
{
    if (!m.reaches(offset, 32))
        return {};
    return m.bytes(offset, 32).toByteArray();
}

} // namespace

// ---- View -----------------------------------------------------------------------------------

View::View(const uint8_t* data, qsizetype available)
    : m_data(data)
{
    if (!data || available < HeaderSize || std::memcmp(data, Magic.data(), 4) != 0)
        return;
    const int declared = be16(6);
    m_length = int(std::min<qsizetype>(declared, available));
    if (m_length < HeaderSize)
        m_length = 0;
}

View View::fromMessage(const uint8_t* message)
{
    if (!message)
        return {};
    return View(message, qsizetype(uint16_t(message[6] << 8 | message[7])));
}

uint32_t View::be32(int o) const
{
    return uint32_t(m_data[o]) << 24 | uint32_t(m_data[o + 1]) << 16 | uint32_t(m_data[o + 2]) << 8 | m_data[o + 3];
}

uint64_t View::be64(int o) const { return uint64_t(be32(o)) << 32 | be32(o + 4); }

QUuid View::uuid(int o) const
{
    const uint8_t* d = m_data + o + 8;
    return QUuid(be32(o), be16(o + 4), be16(o + 6), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

QString View::text(int o, int size) const { return readFixedText(m_data + o, size_t(size)); }

QString View::utf8(int o, int size) const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(m_data + o), size);
}

QByteArrayView View::bytes(int o, int size) const
{
    return QByteArrayView(reinterpret_cast<const char*>(m_data + o), size);
}

// ---- Frame ----------------------------------------------------------------------------------

void writeHeader(uint8_t* buffer, uint16_t type, uint16_t length, uint16_t version, uint16_t tag)
{
    std::memcpy(buffer, Magic.data(), 4);
    putBe16(buffer + 4, version);
    putBe16(buffer + 6, length);
    putBe16(buffer + 8, type);
    putBe16(buffer + 10, tag);
}

bool isNodeMessageHeader(const uint8_t* data, qsizetype size)
{
    return data && size >= HeaderSize && std::memcmp(data, Magic.data(), 4) == 0 && (data[8] | data[9]) != 0;
}

bool isNodeMessageDatagram(const uint8_t* data, qsizetype size)
{
    return size > 0 && isNodeMessageHeader(data, size) && qsizetype(uint16_t(data[6] << 8 | data[7])) == size;
}

namespace {

// The reassembly over any byte source; read(destination, max) returns the bytes it gave.
template <class Read>
const uint8_t* reassemble(Read&& read, uint32_t& progress, QByteArray& buffer)
{
    for (;;) {
        while (progress < 4) {
            char c;
            if (read(&c, 1) != 1)
                return nullptr;
            const uint8_t byte = uint8_t(c);
            if (byte == Magic[progress]) {
                ++progress;
            } else {
                // A byte that breaks a partial match may itself open the next magic.
                progress = byte == Magic[0] ? 1 : 0;
                buffer.resize(0);
            }
            if (progress == 4) {
                buffer.resize(HeaderSize);
                std::memcpy(buffer.data(), Magic.data(), 4);
            }
        }
        if (buffer.size() < HeaderSize) { // a session that emptied the buffer but not the counter
            progress = 0;
            buffer.resize(0);
            continue;
        }
        while (progress < uint32_t(HeaderSize)) {
            const qint64 n = read(buffer.data() + progress, qint64(HeaderSize - progress));
            if (n <= 0)
                return nullptr;
            progress += uint32_t(n);
        }
        const uint8_t* head = reinterpret_cast<const uint8_t*>(buffer.constData());
        const uint32_t length = uint32_t(head[6] << 8 | head[7]);
        if (length < uint32_t(HeaderSize) || length > uint32_t(MaxStreamLength)) {
            progress = 0;
            buffer.resize(0);
            continue;
        }
        if (uint32_t(buffer.size()) != length)
            buffer.resize(qsizetype(length));
        while (progress < length) {
            const qint64 n = read(buffer.data() + progress, qint64(length - progress));
            if (n <= 0)
                return nullptr;
            progress += uint32_t(n);
        }
        progress = 0;
        return reinterpret_cast<const uint8_t*>(buffer.constData());
    }
}

} // namespace

const uint8_t* readNodeMessage(QIODevice& device, uint32_t& progress, QByteArray& buffer)
{
    return reassemble([&device](char* to, qint64 max) -> qint64 {
        const qint64 n = device.read(to, max);
        return n < 0 ? 0 : n;
    }, progress, buffer);
}

const uint8_t* readNodeMessage(const uint8_t*& data, qsizetype& available, uint32_t& progress, QByteArray& buffer)
{
    return reassemble([&data, &available](char* to, qint64 max) -> qint64 {
        const qint64 n = std::min<qint64>(max, available);
        if (n <= 0)
            return 0;
        std::memcpy(to, data, size_t(n));
        data += n;
        available -= n;
        return n;
    }, progress, buffer);
}

// ---- Field encodings ------------------------------------------------------------------------

uint32_t toNodeTime(int64_t unixSeconds)
{
    const int64_t t = unixSeconds - NodeEpochUnixSeconds;
    if (t <= 0)
        return 0;
    return t > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(t);
}

int64_t fromNodeTime(uint32_t nodeTime) { return int64_t(nodeTime) + NodeEpochUnixSeconds; }

Version readVersion(const View& m, int o)
{
    if (!m.reaches(o, 4))
        return {};
    Version v{m.u8(o), m.u8(o + 1), m.u8(o + 2), m.u8(o + 3)};
    if (v.build < 64)
        v.build = 0;
    return v;
}

uint16_t wireNodeType(const NodeKey& key)
{
    if (key.type().index() == 0)
        return std::get<0>(key.type());
    return 255;
}

// ---- Messages -------------------------------------------------------------------------------

uint16_t buildHeaderOnly(Buffer& buffer, NetMessage type)
{
    const uint16_t version = type == NetMessage::NODE_INFO_REQUEST || type == NetMessage::HEADER_ONLY_13 ? 1 : 0;
    return Writer(buffer, type, HeaderSize, version).finish();
}

uint16_t buildResult(Buffer& buffer, uint32_t requestType, uint32_t result)
{
    Writer w(buffer, NetMessage::RESULT, 20);
    w.be32(12, requestType);
    w.be32(16, result);
    return w.finish();
}

Result readResult(const View& m)
{
    Result r;
    if (!typeIs(m, NetMessage::RESULT))
        return r;
    if (m.reaches(12, 4))
        r.requestType = m.be32(12);
    if (m.reaches(16, 4))
        r.result = m.be32(16);
    return r;
}

namespace {

void writeNetworkSettings(Writer& w, const NodeKey& key, const NetworkSettings& s)
{
    w.nodeKey(12, key);
    w.be32(30, s.flags);
    w.be32(34, s.address);
    w.be32(38, s.netmask);
    w.be32(42, s.gateway);
}

} // namespace

uint16_t buildNetworkConfigByKey(Buffer& buffer, const NodeKey& key, const NetworkSettings& settings)
{
    Writer w(buffer, NetMessage::NETWORK_CONFIG_BY_KEY, 46);
    writeNetworkSettings(w, key, settings);
    return w.finish();
}

uint16_t buildNetworkConfigByKey(Buffer& buffer, const NodeKey& key, const NetworkSettings& settings,
                                 const Digest& loginDigest, const QString& userName)
{
    Writer w(buffer, NetMessage::NETWORK_CONFIG_BY_KEY, 106);
    writeNetworkSettings(w, key, settings);
    w.bytes(46, loginDigest.data(), 32);
    w.kindA(78, userName, 28);
    return w.finish();
}

NetworkConfigByKey readNetworkConfigByKey(const View& m)
{
    NetworkConfigByKey r;
    if (!typeIs(m, NetMessage::NETWORK_CONFIG_BY_KEY))
        return r;
    if (m.reaches(12, 2))
        r.nodeType = m.be16(12);
    if (m.reaches(14, 16))
        r.keyText = m.text(14, 16);
    if (m.reaches(30, 16))
        r.settings = {m.be32(30), m.be32(34), m.be32(38), m.be32(42)};
    if (m.length() == 106) {
        r.loginDigest = digestBytes(m, 46);
        r.userName = m.text(78, 28);
    }
    return r;
}

QUuid readProjectUuid(const View& m)
{
    switch (NetMessage(m.type())) {
    case NetMessage::PROJECT_COUNTERS:
    case NetMessage::OUTPUT_LIVE:
    case NetMessage::TRIGGER:
    case NetMessage::TEXT_PAIR:
    case NetMessage::TIMECODE_INPUT:
    case NetMessage::AUDIO_INPUT:
    case NetMessage::PROJECT_NUMBERS:
    case NetMessage::PROJECT_VALUE_64:
    case NetMessage::PROJECT_NUMBER:
    case NetMessage::PROJECT_DATA_BLOCK:
        return m.reaches(12, 16) ? m.uuid(12) : QUuid();
    case NetMessage::NODE_INFO:
        return m.length() > 61 ? m.uuid(44) : QUuid();
    default:
        return {};
    }
}

int32_t readProjectNumber(const View& m)
{
    int offset = 28;
    switch (NetMessage(m.type())) {
    case NetMessage::PROJECT_COUNTERS:
    case NetMessage::TRIGGER:
    case NetMessage::TEXT_PAIR:
    case NetMessage::TIMECODE_INPUT:
    case NetMessage::AUDIO_INPUT:
    case NetMessage::PROJECT_NUMBERS:
    case NetMessage::PROJECT_DATA_BLOCK:
        break;
    case NetMessage::PROJECT_VALUE_64:
        offset = 36;
        break;
    default:
        return -1;
    }
    return m.length() && m.reaches(offset, 4) ? int32_t(m.be32(offset)) : -1;
}

uint16_t buildProjectCounters(Buffer& buffer, const QUuid& project, uint32_t number, const std::array<uint64_t, 3>& counters)
{
    Writer w(buffer, NetMessage::PROJECT_COUNTERS, 56);
    w.uuid(12, project);
    w.be32(28, number);
    for (int i = 0; i < 3; ++i)
        w.be64(32 + 8 * i, counters[size_t(i)]);
    return w.finish();
}

std::array<uint64_t, 3> readProjectCounters(const View& m)
{
    std::array<uint64_t, 3> r{};
    if (!typeIs(m, NetMessage::PROJECT_COUNTERS))
        return r;
    for (int i = 0; i < 3; ++i) {
        if (m.reaches(32 + 8 * i, 8))
            r[size_t(i)] = m.be64(32 + 8 * i);
    }
    return r;
}

namespace {

void writeIdentity(Writer& w, const NodeIdentity& id)
{
    w.u8(12, id.nodeType);
    w.u8(13, id.variant);
    w.kindB(14, id.name, 16);
    w.version(30, id.version);
    w.u8(34, uint8_t(id.revision));
}

} // namespace

uint16_t buildNodeIdentity(Buffer& buffer, const NodeIdentity& identity, bool withSecondName)
{
    Writer w(buffer, NetMessage::NODE_IDENTITY, withSecondName ? 53 : 37);
    writeIdentity(w, identity);
    w.be16(35, identity.port);
    if (withSecondName)
        w.kindB(37, identity.secondName, 16);
    return w.finish();
}

uint16_t buildNodeInfoShort(Buffer& buffer, const NodeIdentity& identity)
{
    Writer w(buffer, NetMessage::NODE_INFO_SHORT, 35);
    writeIdentity(w, identity);
    return w.finish();
}

NodeIdentity readNodeIdentity(const View& m)
{
    NodeIdentity r;
    if (!typeIs(m, NetMessage::NODE_IDENTITY) && !typeIs(m, NetMessage::NODE_INFO_SHORT))
        return r;
    if (m.reaches(12, 1))
        r.nodeType = m.u8(12);
    if (m.reaches(13, 1))
        r.variant = m.u8(13);
    if (m.reaches(14, 16))
        r.name = m.text(14, 16);
    r.version = readVersion(m, 30);
    if (m.length() > 34)
        r.revision = m.u8(34);
    if (m.length() > 36)
        r.port = m.be16(35);
    if (m.reaches(37, 16))
        r.secondName = m.text(37, 16);
    return r;
}

uint16_t buildBeacon(Buffer& buffer, bool on)
{
    Writer w(buffer, NetMessage::BEACON, 13);
    w.u8(12, on ? 1 : 0);
    return w.finish();
}

bool readBeacon(const View& m) { return typeIs(m, NetMessage::BEACON) && m.reaches(12, 1) && m.u8(12) != 0; }

namespace {

uint16_t buildTransfer(Buffer& buffer, NetMessage type, uint8_t kind, uint64_t value, QByteArrayView data)
{
    Writer w(buffer, type, 24);
    w.u8(12, kind);
    w.be64(16, value);
    w.appendBytes(data, MaxBuiltLength);
    return w.finish();
}

} // namespace

uint16_t buildTransferStart(Buffer& buffer, uint8_t kind, uint64_t totalSize, QByteArrayView data)
{
    return buildTransfer(buffer, NetMessage::TRANSFER_START, kind, totalSize, data);
}

uint16_t buildTransferData(Buffer& buffer, uint8_t kind, uint64_t offset, QByteArrayView data)
{
    return buildTransfer(buffer, NetMessage::TRANSFER_DATA, kind, offset, data);
}

TransferChunk readTransferChunk(const View& m)
{
    TransferChunk r;
    if (!typeIs(m, NetMessage::TRANSFER_START) && !typeIs(m, NetMessage::TRANSFER_DATA))
        return r;
    if (!m.reaches(16, 8))
        return r;
    r.kind = m.u8(12);
    r.value = m.be64(16);
    r.data = m.bytes(24, m.length() - 24);
    return r;
}

uint16_t buildTransferAck(Buffer& buffer, uint8_t kind, int64_t accepted)
{
    Writer w(buffer, NetMessage::TRANSFER_ACK, 24);
    w.u8(12, kind);
    w.be64(16, uint64_t(accepted));
    return w.finish();
}

TransferAck readTransferAck(const View& m)
{
    TransferAck r;
    if (!typeIs(m, NetMessage::TRANSFER_ACK) || !m.reaches(16, 8))
        return r;
    r.kind = m.u8(12);
    r.value = int64_t(m.be64(16));
    return r;
}

uint16_t buildAuthSession(Buffer& buffer, uint32_t groups, uint32_t sessionKey)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 21);
    w.u8(12, uint8_t(AuthSubType::AUTH_SESSION));
    w.be32(13, groups);
    w.be32(17, sessionKey);
    return w.finish();
}

uint16_t buildAuthLogin(Buffer& buffer, const QString& userName, const Digest& loginDigest)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 73);
    w.u8(12, uint8_t(AuthSubType::AUTH_LOGIN));
    w.kindA(13, userName, 28);
    w.bytes(41, loginDigest.data(), 32);
    return w.finish();
}

uint16_t buildAuthLoginShort(Buffer& buffer, const Digest& loginDigest)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 45);
    w.u8(12, uint8_t(AuthSubType::AUTH_LOGIN));
    w.bytes(13, loginDigest.data(), 32);
    return w.finish();
}

uint16_t buildAuthLoginWithKey(Buffer& buffer, const QString& userName, const Digest& loginDigest, const NodeKey& key)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 91);
    w.u8(12, uint8_t(AuthSubType::AUTH_LOGIN));
    w.kindA(13, userName, 28);
    w.bytes(41, loginDigest.data(), 32);
    w.nodeKey(73, key);
    return w.finish();
}

uint16_t buildAuthLoginShortWithKey(Buffer& buffer, const Digest& loginDigest, const NodeKey& key)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 63);
    w.u8(12, uint8_t(AuthSubType::AUTH_LOGIN));
    w.bytes(13, loginDigest.data(), 32);
    w.nodeKey(45, key);
    return w.finish();
}

uint16_t buildAuthLoginResult(Buffer& buffer, uint32_t groups)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 17);
    w.u8(12, uint8_t(AuthSubType::AUTH_LOGIN_RESULT));
    w.be32(13, groups);
    return w.finish();
}

uint16_t buildAuthInitialise(Buffer& buffer, const QString& userName, const Digest& passwordDigest, const NodeKey& key)
{
    Writer w(buffer, NetMessage::AUTHENTICATION, 91);
    w.u8(12, uint8_t(AuthSubType::AUTH_INITIALISE));
    w.kindA(13, userName, 28);
    w.bytes(41, passwordDigest.data(), 32);
    w.nodeKey(73, key);
    return w.finish();
}

Authentication readAuthentication(const View& m)
{
    Authentication r;
    if (!typeIs(m, NetMessage::AUTHENTICATION) || !m.reaches(12, 1))
        return r;
    r.subType = m.u8(12);
    const int len = m.length();
    switch (AuthSubType(r.subType)) {
    case AuthSubType::AUTH_SESSION:
        if (m.reaches(13, 4))
            r.groups = m.be32(13);
        if (m.reaches(17, 4))
            r.sessionKey = m.be32(17);
        break;
    case AuthSubType::AUTH_LOGIN_RESULT:
        if (m.reaches(13, 4))
            r.groups = m.be32(13);
        break;
    case AuthSubType::AUTH_LOGIN:
    case AuthSubType::AUTH_INITIALISE:
        if (len == 45 || len == 63) {
            r.digest = digestBytes(m, 13);
            if (len == 63) {
                r.nodeType = m.u8(46);
                r.keyText = m.text(47, 16);
            }
        } else if (len >= 73) {
            r.userName = m.text(13, 28);
            r.digest = digestBytes(m, 41);
            if (len >= 91) {
                r.nodeType = m.u8(74);
                r.keyText = m.text(75, 16);
            }
        }
        break;
    }
    return r;
}

namespace {

void writeNodeInfoBase(Writer& w, const NodeInfo& info)
{
    w.be16(12, info.nodeType);
    w.be16(14, info.variant);
    w.kindB(16, info.serial, 16);
    w.version(32, info.version);
    w.be16(36, info.prefixLength);
    w.be16(38, info.httpPort);
    w.be16(40, info.httpsPort);
    w.u8(42, info.revision);
    w.u8(43, info.securityUninitialised ? 1 : 0);
}

void writeRecord(Writer& w, int at, const NodeInfoRecord& r)
{
    w.u8(at, uint8_t(r.key));
    w.u8(at + 1, uint8_t(r.key >> 8));
    w.be32(at + 2, r.value);
}

NodeInfoRecord readRecord(const View& m, int at)
{
    return {uint16_t(m.u8(at) | m.u8(at + 1) << 8), m.be32(at + 2)};
}

} // namespace

uint16_t buildNodeInfo(Buffer& buffer, const NodeInfo& info)
{
    Writer w(buffer, NetMessage::NODE_INFO, 44);
    writeNodeInfoBase(w, info);
    return w.finish();
}

uint16_t buildNodeInfoExtended(Buffer& buffer, const NodeInfo& info)
{
    Writer w(buffer, NetMessage::NODE_INFO, 62);
    writeNodeInfoBase(w, info);
    w.uuid(44, info.project);
    w.be16(60, info.value);
    const int reserve = info.hasTimeStamp ? 4 : 0;
    for (const NodeInfoRecord& r : info.records) {
        if (w.room() - reserve < 6)
            break;
        writeRecord(w, w.grow(6), r);
    }
    if (info.hasTimeStamp)
        w.be32(w.grow(4), info.timeStamp);
    return w.finish();
}

uint16_t buildNodeInfoExtendedNamed(Buffer& buffer, const NodeInfo& info)
{
    Writer w(buffer, NetMessage::NODE_INFO, 198, 1);
    writeNodeInfoBase(w, info);
    w.uuid(44, info.project);
    w.be16(60, info.value);
    w.be16(64, 198);
    w.be32(66, info.timeStamp);
    w.kindA(70, info.name, 128);
    int count = 0;
    for (const NodeInfoRecord& r : info.records) {
        if (w.length() >= 1050)
            break;
        writeRecord(w, w.grow(6), r);
        ++count;
    }
    w.be16(62, uint16_t(count));
    return w.finish();
}

NodeInfo readNodeInfo(const View& m)
{
    NodeInfo r;
    if (!typeIs(m, NetMessage::NODE_INFO))
        return r;
    const int len = m.length();
    if (m.reaches(12, 2))
        r.nodeType = m.u8(13);
    if (m.reaches(14, 2))
        r.variant = m.u8(15);
    if (m.reaches(16, 16))
        r.serial = m.text(16, 16);
    r.version = readVersion(m, 32);
    if (m.reaches(36, 2))
        r.prefixLength = m.be16(36);
    if (m.reaches(38, 2))
        r.httpPort = m.be16(38);
    if (m.reaches(40, 2))
        r.httpsPort = m.be16(40);
    if (len >= 44) {
        r.revision = m.u8(42);
        r.securityUninitialised = m.u8(43) != 0;
    }
    r.project = readProjectUuid(m);
    if (len > 61)
        r.value = m.be16(60);
    if (m.version() == 0) {
        if (len >= 68) {
            const int count = (len - 62) / 6;
            for (int i = 0; i < count; ++i)
                r.records.append(readRecord(m, 62 + 6 * i));
            if ((len - 62) % 6 == 4) {
                r.hasTimeStamp = true;
                r.timeStamp = m.be32(len - 4);
            }
        }
    } else {
        if (m.reaches(66, 4)) {
            r.hasTimeStamp = true;
            r.timeStamp = m.be32(66);
        }
        if (m.reaches(70, 128))
            r.name = m.text(70, 128);
        if (m.reaches(62, 4)) {
            // The count and the first record's place come from the node: only records that lie
            // wholly inside the message are read.
            const int offset = m.be16(64);
            const int count = m.be16(62);
            const int fit = offset >= HeaderSize && offset <= len ? (len - offset) / 6 : 0;
            for (int i = 0; i < std::min(count, fit); ++i)
                r.records.append(readRecord(m, offset + 6 * i));
        }
    }
    return r;
}

uint16_t buildNodeStatus(Buffer& buffer, const NodeStatus& s)
{
    Writer w(buffer, NetMessage::NODE_STATUS, 232);
    w.be32(12, s.flags);
    w.be32(16, uint32_t(s.patchCapacity));
    w.be64(20, s.storage);
    w.u8(28, s.cardState);
    w.u8(29, s.storageState);
    w.be16(30, uint16_t(s.utcOffsetMinutes));
    w.be64(32, uint64_t(s.clock));
    w.be32(40, s.gateway);
    w.be32(44, s.syslogServer);
    w.be32(48, s.sntpServer);
    w.be32(52, s.timeRefreshSeconds);
    w.be32(56, s.dns1);
    w.be32(60, s.dns2);
    w.uuid(64, s.project);
    w.kindA(80, s.projectText, 128);
    w.be32(208, s.statusWord3);
    w.be64(212, s.status64);
    w.be32(220, s.statusWord4);
    w.be32(224, s.authTimeoutSeconds);
    w.u8(228, s.logLevel);
    w.u8(231, s.testMode);
    const int attached = int(std::min<qsizetype>(s.attached.size(), 100));
    for (int i = 0; i < attached; ++i)
        w.le16(w.grow(2), s.attached[i]);
    w.u8(229, uint8_t(attached));
    int users = 0;
    for (const NodeUser& u : s.users) {
        if (w.room() < 32 || users == 255)
            break;
        const int at = w.grow(32);
        w.kindA(at, u.name, 28);
        w.le32(at + 28, u.groups);
        ++users;
    }
    w.u8(230, uint8_t(users));
    return w.finish();
}

NodeStatus readNodeStatus(const View& m)
{
    NodeStatus s;
    if (!typeIs(m, NetMessage::NODE_STATUS) || m.length() < 232)
        return s;
    s.flags = m.be32(12);
    s.patchCapacity = int32_t(m.be32(16));
    s.storage = m.be64(20);
    s.cardState = m.u8(28);
    s.storageState = m.u8(29);
    s.utcOffsetMinutes = int16_t(m.be16(30));
    s.clock = int64_t(m.be64(32));
    s.gateway = m.be32(40);
    s.syslogServer = m.be32(44);
    s.sntpServer = m.be32(48);
    s.timeRefreshSeconds = m.be32(52);
    s.dns1 = m.be32(56);
    s.dns2 = m.be32(60);
    s.project = m.uuid(64);
    s.projectText = m.text(80, 128);
    s.statusWord3 = m.be32(208);
    s.status64 = m.be64(212);
    s.statusWord4 = m.be32(220);
    s.authTimeoutSeconds = m.be32(224);
    s.logLevel = m.u8(228);
    s.testMode = m.u8(231);
    // The counts come from the node: read no more than the message holds.
    const int attached = m.u8(229);
    int at = 232;
    for (int i = 0; i < attached && m.reaches(at, 2); ++i, at += 2)
        s.attached.append(uint16_t(m.u8(at) | m.u8(at + 1) << 8));
    if (s.attached.size() == attached) {
        const int users = m.u8(230);
        for (int i = 0; i < users && m.reaches(at, 32); ++i, at += 32) {
            const uint32_t groups = uint32_t(m.u8(at + 28)) | uint32_t(m.u8(at + 29)) << 8
                | uint32_t(m.u8(at + 30)) << 16 | uint32_t(m.u8(at + 31)) << 24;
            s.users.append({m.text(at, 28), groups});
        }
    }
    return s;
}

uint16_t buildNetworkConfig(Buffer& buffer, const NetworkConfig& c)
{
    Writer w(buffer, NetMessage::NETWORK_CONFIG, 57);
    w.be32(12, c.flags);
    w.be32(16, c.address);
    w.be32(20, c.netmask);
    w.be32(24, c.gateway);
    w.be32(28, c.syslogServer);
    w.be32(32, c.sntpServer);
    w.be32(36, c.timeRefreshSeconds);
    w.be16(40, c.httpPort);
    w.be16(42, c.httpsPort);
    w.be32(44, c.authTimeoutSeconds);
    w.u8(48, c.logLevel);
    w.be32(49, c.dns1);
    w.be32(53, c.dns2);
    return w.finish();
}

NetworkConfig readNetworkConfig(const View& m)
{
    NetworkConfig c;
    if (!typeIs(m, NetMessage::NETWORK_CONFIG))
        return c;
    auto u32 = [&m](int o, uint32_t& v) { if (m.reaches(o, 4)) v = m.be32(o); };
    auto u16 = [&m](int o, uint16_t& v) { if (m.reaches(o, 2)) v = m.be16(o); };
    u32(12, c.flags);
    u32(16, c.address);
    u32(20, c.netmask);
    u32(24, c.gateway);
    u32(28, c.syslogServer);
    u32(32, c.sntpServer);
    u32(36, c.timeRefreshSeconds);
    u16(40, c.httpPort);
    u16(42, c.httpsPort);
    u32(44, c.authTimeoutSeconds);
    if (m.reaches(48, 1))
        c.logLevel = m.u8(48);
    if (m.reaches(49, 8)) {
        c.dns1 = m.be32(49);
        c.dns2 = m.be32(53);
    }
    return c;
}

uint16_t buildSetClock(Buffer& buffer, const ClockSetting& c)
{
    Writer w(buffer, NetMessage::SET_CLOCK, 19);
    w.u8(12, uint8_t(c.second));
    w.u8(13, uint8_t(c.minute));
    w.u8(14, uint8_t(c.hour));
    w.u8(15, uint8_t(c.dayOfWeek));
    w.u8(16, uint8_t(c.day - 1));
    w.u8(17, uint8_t(c.month - 1));
    w.u8(18, uint8_t(c.year > 2000 ? c.year - 2000 : 0));
    return w.finish();
}

ClockSetting readSetClock(const View& m)
{
    ClockSetting c;
    if (!typeIs(m, NetMessage::SET_CLOCK) || !m.reaches(12, 7))
        return c;
    c.second = m.u8(12);
    c.minute = m.u8(13);
    c.hour = m.u8(14);
    c.dayOfWeek = m.u8(15);
    c.day = m.u8(16) + 1;
    c.month = m.u8(17) + 1;
    c.year = 2000 + m.u8(18);
    return c;
}

uint16_t buildOutputLive(Buffer& buffer, const QUuid& project, const OutputLive::Packet& packet)
{
    Writer w(buffer, NetMessage::OUTPUT_LIVE, 28 + OutputLive::PacketSize);
    w.uuid(12, project);
    w.bytes(28, packet.bytes.data(), OutputLive::PacketSize);
    return w.finish();
}

uint16_t buildOutputLiveRelease(Buffer& buffer, const QUuid& project)
{
    Writer w(buffer, NetMessage::OUTPUT_LIVE, 30);
    w.uuid(12, project);
    w.be16(28, 0xFFFF);
    return w.finish();
}

OutputLiveFrame readOutputLive(const View& m)
{
    OutputLiveFrame r;
    if (!typeIs(m, NetMessage::OUTPUT_LIVE))
        return r;
    if (m.length() == 30 && m.be16(28) == 0xFFFF)
        r.release = true;
    else if (m.reaches(28, OutputLive::PacketSize))
        r.packet = m.bytes(28, OutputLive::PacketSize);
    return r;
}

uint16_t buildLogCommand(Buffer& buffer, LogCommand command)
{
    Writer w(buffer, NetMessage::LOG, 13);
    w.u8(12, uint8_t(command));
    return w.finish();
}

uint16_t buildLogText(Buffer& buffer, QByteArrayView text)
{
    Writer w(buffer, NetMessage::LOG, 13);
    w.u8(12, uint8_t(LogCommand::Text));
    w.appendBytes(text, 1043);
    return w.finish();
}

LogMessage readLog(const View& m)
{
    LogMessage r;
    if (!typeIs(m, NetMessage::LOG) || !m.reaches(12, 1))
        return r;
    r.command = m.u8(12);
    if (r.command == int(LogCommand::Text))
        r.text = m.bytes(13, m.length() - 13);
    return r;
}

uint16_t buildTrigger(Buffer& buffer, const Trigger& t)
{
    const int count = int(std::min<qsizetype>(t.variables.size(), MaxTriggerVariables));
    Writer w(buffer, NetMessage::TRIGGER, 40 + 12 * count, 0, t.tag);
    w.uuid(12, t.project);
    w.be32(28, t.number);
    w.be32(32, uint32_t(t.secondNumber));
    w.be32(36, uint32_t(count) | (t.countFlag ? 0x80000000u : 0u));
    for (int i = 0; i < count; ++i) {
        const TriggerValue& v = t.variables[i];
        const int at = 40 + 12 * i;
        w.be32(at, v.kind);
        if (v.kind == 2) {
            const int offset = w.length();
            const int n = w.appendText(v.text, MaxBuiltLength);
            w.be32(at + 4, n > 0 ? uint32_t(offset) : 0u);
            w.be32(at + 8, uint32_t(n));
        } else {
            w.be32(at + 4, v.value);
            w.be32(at + 8, v.extra);
        }
    }
    return w.finish();
}

bool readTriggerVariables(const View& m, QList<TriggerValue>& variables)
{
    if (!typeIs(m, NetMessage::TRIGGER) || !m.reaches(36, 4))
        return false;
    const uint32_t field = m.be32(36);
    if ((field & 0x7FFFFFFFu) > uint32_t(MaxTriggerVariables)) {
        _gDebugPrint("Ignoring trigger with invalid variable count 0x%08x\n", field);
        return false;
    }
    const int count = int(field & 0xFF);
    if (!m.reaches(40, 12 * count))
        return false;
    QList<TriggerValue> list(count);
    for (int i = 0; i < count; ++i) {
        const int at = 40 + 12 * i;
        TriggerValue& v = list[i];
        v.kind = m.be32(at);
        v.value = m.be32(at + 4);
        v.extra = m.be32(at + 8);
        if (v.kind == 2) {
            if (v.extra == 0) {
                v.value = 0;
                continue;
            }
            // The string's place and size come from the sender: it must lie inside the message.
            if (v.value < uint32_t(HeaderSize) || v.value > uint32_t(m.length()) || v.extra > uint32_t(m.length()) - v.value)
                return false;
            v.text = m.bytes(int(v.value), int(v.extra)).toByteArray();
        }
    }
    variables = std::move(list);
    return true;
}

Trigger readTrigger(const View& m)
{
    Trigger t;
    if (!typeIs(m, NetMessage::TRIGGER) || !m.reaches(36, 4))
        return t;
    t.tag = m.tag();
    t.project = m.uuid(12);
    t.number = m.be32(28);
    t.secondNumber = int32_t(m.be32(32));
    t.countFlag = (m.be32(36) & 0x80000000u) != 0;
    readTriggerVariables(m, t.variables);
    return t;
}

uint16_t buildTextPair(Buffer& buffer, const TextPair& p)
{
    Writer w(buffer, NetMessage::TEXT_PAIR, 40, 0, p.tag);
    w.uuid(12, p.project);
    w.be32(28, p.number);
    w.be32(32, uint32_t(w.appendText(p.first, MaxBuiltLength)));
    w.be32(36, uint32_t(w.appendText(p.second, MaxBuiltLength)));
    return w.finish();
}

TextPair readTextPair(const View& m)
{
    TextPair p;
    if (!typeIs(m, NetMessage::TEXT_PAIR) || !m.reaches(12, 28))
        return p;
    p.tag = m.tag();
    p.project = m.uuid(12);
    p.number = m.be32(28);
    const uint32_t c1 = m.be32(32);
    const uint32_t c2 = m.be32(36);
    const uint32_t room = uint32_t(m.length() - 40);
    if (c1 <= room) {
        p.first = m.utf8(40, int(c1));
        if (c2 <= room - c1)
            p.second = m.utf8(40 + int(c1), int(c2));
    }
    return p;
}

int remoteDeviceConfigLength(uint8_t letter)
{
    switch (letter) {
    case 'e': case 'f': case 'g': case 'w': return 52;
    case 'h': case 'k': return 13;
    case 'i': return 18;
    case 'l': return 46;
    case 'm': case 'n': case 'r': return 21;
    case 'o': case 'p': case 'q': return 188;
    case 't': case 'u': case 'v': return 92;
    default: return 12;
    }
}

uint16_t buildRemoteDeviceConfig(Buffer& buffer, const std::array<uint8_t, RemoteDeviceConfigSize>& block)
{
    const int length = remoteDeviceConfigLength(block[0]);
    Writer w(buffer, NetMessage::REMOTE_DEVICE_CONFIG, length, 1);
    w.bytes(12, block.data(), size_t(length - 12));
    return w.finish();
}

QByteArrayView readRemoteDeviceConfig(const View& m)
{
    if (!typeIs(m, NetMessage::REMOTE_DEVICE_CONFIG))
        return {};
    return m.bytes(12, std::min(m.length() - 12, RemoteDeviceConfigSize));
}

uint16_t buildDaliFrameEvent(Buffer& buffer, uint32_t frameWord, uint8_t value, bool flag)
{
    Writer w(buffer, NetMessage::DALI_EVENT, 21);
    w.u8(12, 6);
    w.be32(14, frameWord);
    w.u8(18, value);
    w.u8(19, flag ? 1 : 0);
    return w.finish();
}

uint16_t buildDaliTextEvent(Buffer& buffer, uint8_t kind, const QString& first, const QString& second)
{
    Writer w(buffer, NetMessage::DALI_EVENT, 24);
    w.u8(12, kind);
    w.u8(13, uint8_t(w.appendText(first, 128)));
    w.u8(14, uint8_t(w.appendText(second, 128)));
    return w.finish();
}

DaliEvent readDaliEvent(const View& m)
{
    DaliEvent r;
    if (!typeIs(m, NetMessage::DALI_EVENT) || !m.reaches(12, 1))
        return r;
    r.kind = m.u8(12);
    if (r.kind == 6 && m.reaches(14, 7)) {
        r.frameWord = m.be32(14);
        r.value = m.u8(18);
        r.flag = m.u8(19) != 0;
        r.handOn = m.u8(20) == 0;
    }
    if (m.reaches(13, 2)) {
        const int c1 = m.u8(13);
        const int c2 = m.u8(14);
        if (m.reaches(24, c1)) {
            r.first = m.utf8(24, c1);
            if (m.reaches(24 + c1, c2))
                r.second = m.utf8(24 + c1, c2);
        }
    }
    return r;
}

int daliCommandBodySize(const uint8_t* b)
{
    const uint8_t code = b[0];
    switch (code) {
    case 0: return 2 + b[1];
    case 1: case 18: case 20: return 3;
    case 3: return 517;
    case 4: case 16: case 23: case 25: return 2;
    case 5: case 11: case 14: return 7;
    case 6: return 14;
    case 7: return 180;
    case 8: return 51;
    case 9: return 7 + ((b[5] & 3) * 256 + b[6]);
    case 10: return 8 + (b[5] << 8 | b[6]);
    case 12: return 10;
    case 13: return 5;
    case 15: return 12;
    case 17: return 65;
    case 19: return 8;
    case 21: case 22: case 24: return 4;
    default: return 1; // 2 and 26 to 255
    }
}

uint16_t buildDaliCommand(Buffer& buffer, uint16_t interfaceAddress, const std::array<uint8_t, DaliCommandBodySize>& body)
{
    const int size = daliCommandBodySize(body.data());
    if (size > DaliCommandBodySize)
        return 0;
    Writer w(buffer, NetMessage::DALI_COMMAND, 14 + size);
    w.be16(12, interfaceAddress);
    w.bytes(14, body.data(), size_t(size));
    return w.finish();
}

uint16_t buildDaliCommandHeader(Buffer& buffer, uint16_t interfaceAddress)
{
    Writer w(buffer, NetMessage::DALI_COMMAND, 14);
    w.be16(12, interfaceAddress);
    return w.finish();
}

uint16_t buildDaliFrameCommand(Buffer& buffer, uint16_t interfaceAddress, uint32_t frameWord, uint8_t option1, uint8_t option2)
{
    Writer w(buffer, NetMessage::DALI_COMMAND, 21);
    w.be16(12, interfaceAddress);
    w.u8(14, 5);
    w.be32(15, frameWord);
    w.u8(19, option1);
    w.u8(20, option2);
    return w.finish();
}

uint16_t buildDaliText18(Buffer& buffer, uint16_t interfaceAddress, uint8_t value, const QString& text)
{
    Writer w(buffer, NetMessage::DALI_COMMAND, 17);
    w.be16(12, interfaceAddress);
    w.u8(14, 18);
    w.u8(16, value);
    w.u8(15, uint8_t(w.appendText(text, 128)));
    return w.finish();
}

uint16_t buildDaliText19(Buffer& buffer, uint16_t interfaceAddress, uint8_t value, uint32_t number, uint8_t secondValue,
                         const QString& text)
{
    Writer w(buffer, NetMessage::DALI_COMMAND, 22);
    w.be16(12, interfaceAddress);
    w.u8(14, 19);
    w.u8(16, value);
    w.be32(17, number);
    w.u8(21, secondValue);
    w.u8(15, uint8_t(w.appendText(text, 128)));
    return w.finish();
}

uint16_t buildDaliText20(Buffer& buffer, uint16_t interfaceAddress, const QString& first, const QString& second)
{
    Writer w(buffer, NetMessage::DALI_COMMAND, 17);
    w.be16(12, interfaceAddress);
    w.u8(14, 20);
    w.u8(15, uint8_t(w.appendText(first, 128)));
    w.u8(16, uint8_t(w.appendText(second, 128)));
    return w.finish();
}

uint16_t buildDaliText21(Buffer& buffer, uint16_t interfaceAddress, const QString& first, const QString& second)
{
    Writer w(buffer, NetMessage::DALI_COMMAND, 18);
    w.be16(12, interfaceAddress);
    w.u8(14, 21);
    w.u8(15, uint8_t(w.appendText(first, 128)));
    w.be16(16, uint16_t(w.appendText(second, MaxBuiltLength)));
    return w.finish();
}

DaliCommand readDaliCommand(const View& m)
{
    DaliCommand r;
    if (!typeIs(m, NetMessage::DALI_COMMAND) || !m.reaches(12, 2))
        return r;
    r.interfaceAddress = m.be16(12);
    if (!m.reaches(14, 1))
        return r;
    r.code = m.u8(14);
    r.body = m.bytes(14, m.length() - 14);
    auto texts = [&m, &r](int at, int c1, int c2) {
        if (m.reaches(at, c1)) {
            r.first = m.utf8(at, c1);
            if (m.reaches(at + c1, c2))
                r.second = m.utf8(at + c1, c2);
        }
    };
    switch (r.code) {
    case 18:
        if (m.reaches(15, 2)) {
            r.value = m.u8(16);
            texts(17, m.u8(15), 0);
        }
        break;
    case 19:
        if (m.reaches(15, 7)) {
            r.value = m.u8(16);
            r.number = m.be32(17);
            r.secondValue = m.u8(21);
            texts(22, m.u8(15), 0);
        }
        break;
    case 20:
        if (m.reaches(15, 2))
            texts(17, m.u8(15), m.u8(16));
        break;
    case 21:
        if (m.reaches(15, 3))
            texts(18, m.u8(15), m.be16(16));
        break;
    default:
        break;
    }
    return r;
}

namespace {

void writeUniverse(Writer& w, const Rdm::UniverseKey& u)
{
    w.be16(13, u.type());
    w.be32(15, u.payload());
}

void writeDeviceId(Writer& w, const Rdm::DeviceId& id)
{
    w.be16(19, id.manufacturer);
    w.be16(21, id.subDevice);
    w.be32(23, id.device);
}

} // namespace

uint16_t buildRdmDiscovery(Buffer& buffer, const Rdm::UniverseKey& universe, bool start)
{
    Writer w(buffer, NetMessage::RDM, 20);
    w.u8(12, 0);
    writeUniverse(w, universe);
    w.u8(19, start ? 1 : 0);
    return w.finish();
}

uint16_t buildRdmDeviceFound(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info)
{
    Writer w(buffer, NetMessage::RDM, 41);
    w.u8(12, 1);
    writeUniverse(w, universe);
    writeDeviceId(w, info.id);
    w.be16(27, info.protocolVersion);
    w.u8(29, info.personality);
    w.u8(30, info.personalityCount);
    w.be16(31, info.modelId);
    w.be16(33, info.footprint);
    w.be16(35, info.startAddress);
    w.be32(37, info.softwareVersion);
    return w.finish();
}

uint16_t buildRdmIdentify(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, bool on)
{
    Writer w(buffer, NetMessage::RDM, 28);
    w.u8(12, 2);
    writeUniverse(w, universe);
    writeDeviceId(w, id);
    w.u8(27, on ? 1 : 0);
    return w.finish();
}

uint16_t buildRdmSetAddress(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, uint16_t address)
{
    Writer w(buffer, NetMessage::RDM, 29);
    w.u8(12, 3);
    writeUniverse(w, universe);
    writeDeviceId(w, id);
    w.be16(27, address);
    return w.finish();
}

uint16_t buildRdmSetPersonality(Buffer& buffer, const Rdm::UniverseKey& universe, const Rdm::DeviceId& id, uint16_t personality)
{
    Writer w(buffer, NetMessage::RDM, 29);
    w.u8(12, 4);
    writeUniverse(w, universe);
    writeDeviceId(w, id);
    w.be16(27, personality);
    return w.finish();
}

uint16_t buildRdmDescription(Buffer& buffer, const Rdm::DeviceId& id, uint16_t parameter, bool hasIndex, uint8_t index,
                             QByteArrayView description)
{
    // The 32-byte description runs to offset 63; the message carries it whole.
    Writer w(buffer, NetMessage::RDM, 63);
    w.u8(12, 5);
    writeDeviceId(w, id);
    w.be16(27, parameter);
    w.u8(29, hasIndex ? 0 : 1);
    w.u8(30, index);
    w.bytes(31, description.data(), size_t(std::min<qsizetype>(description.size(), 32)));
    return w.finish();
}

RdmMessage readRdm(const View& m)
{
    RdmMessage r;
    if (!typeIs(m, NetMessage::RDM) || !m.reaches(12, 1))
        return r;
    r.subType = m.u8(12);
    if (r.subType != 5 && m.reaches(13, 6))
        r.universe = Rdm::UniverseKey(m.be16(13), m.be32(15));
    if (m.reaches(19, 8))
        r.info.id = {m.be16(19), m.be16(21), m.be32(23)};
    switch (r.subType) {
    case 0:
        if (m.reaches(19, 1))
            r.value = m.u8(19);
        break;
    case 1:
        if (m.reaches(27, 14)) {
            r.info.protocolVersion = m.be16(27);
            r.info.personality = m.u8(29);
            r.info.personalityCount = m.u8(30);
            r.info.modelId = m.be16(31);
            r.info.footprint = m.be16(33);
            r.info.startAddress = m.be16(35);
            r.info.softwareVersion = m.be32(37);
        }
        break;
    case 2:
        if (m.reaches(27, 1))
            r.value = m.u8(27);
        break;
    case 3:
    case 4:
        if (m.reaches(27, 2))
            r.value = m.be16(27);
        break;
    case 5:
        if (m.reaches(27, 4)) {
            r.value = m.be16(27);
            r.hasIndex = m.u8(29) == 0;
            r.index = r.hasIndex ? m.u8(30) : 0;
            QByteArray d(32, '\0');
            const int n = std::clamp(m.length() - 31, 0, 32);
            if (n > 0)
                std::memcpy(d.data(), m.data() + 31, size_t(n));
            r.description = d;
        }
        break;
    default:
        break;
    }
    return r;
}

uint16_t buildTimecodeInput(Buffer& buffer, const QUuid& project, uint32_t number, uint8_t bus,
                            const std::array<uint8_t, 4>& timecode)
{
    Writer w(buffer, NetMessage::TIMECODE_INPUT, 37);
    w.uuid(12, project);
    w.be32(28, number);
    w.u8(32, bus);
    w.bytes(33, timecode.data(), 4);
    return w.finish();
}

uint16_t buildAudioInput(Buffer& buffer, const QUuid& project, uint32_t number, uint8_t bus,
                         const std::array<uint8_t, 124>& analysis)
{
    Writer w(buffer, NetMessage::AUDIO_INPUT, 157);
    w.uuid(12, project);
    w.be32(28, number);
    w.u8(32, bus);
    w.bytes(33, analysis.data(), 124);
    return w.finish();
}

LiveInput readLiveInput(const View& m)
{
    LiveInput r;
    const int size = typeIs(m, NetMessage::TIMECODE_INPUT) ? 4 : typeIs(m, NetMessage::AUDIO_INPUT) ? 124 : 0;
    if (size == 0 || !m.reaches(33, size))
        return r;
    r.bus = m.u8(32);
    r.value = m.bytes(33, size);
    return r;
}

uint16_t buildProjectNumbers(Buffer& buffer, const QUuid& project, uint32_t number, uint32_t second)
{
    Writer w(buffer, NetMessage::PROJECT_NUMBERS, 36);
    w.uuid(12, project);
    w.be32(28, number);
    w.be32(32, second);
    return w.finish();
}

uint32_t readProjectSecondNumber(const View& m)
{
    return typeIs(m, NetMessage::PROJECT_NUMBERS) && m.reaches(32, 4) ? m.be32(32) : 0;
}

uint16_t buildValue32Bytes(Buffer& buffer, const std::array<uint8_t, 32>& value)
{
    Writer w(buffer, NetMessage::VALUE_32_BYTES, 44);
    w.bytes(12, value.data(), 32);
    return w.finish();
}

QByteArrayView readValue32Bytes(const View& m)
{
    return typeIs(m, NetMessage::VALUE_32_BYTES) && m.reaches(12, 32) ? m.bytes(12, 32) : QByteArrayView();
}

uint16_t buildProjectValue64(Buffer& buffer, const QUuid& project, uint32_t firstNumber, uint8_t byte, int32_t number,
                             uint64_t value)
{
    Writer w(buffer, NetMessage::PROJECT_VALUE_64, 48);
    w.uuid(12, project);
    w.be32(28, firstNumber);
    w.u8(32, byte);
    w.be32(36, uint32_t(number));
    w.be64(40, value);
    return w.finish();
}

ProjectValue64 readProjectValue64(const View& m)
{
    ProjectValue64 r;
    if (!typeIs(m, NetMessage::PROJECT_VALUE_64) || !m.reaches(40, 8))
        return r;
    r.firstNumber = m.be32(28);
    r.byte = m.u8(32);
    r.value = m.be64(40);
    return r;
}

uint16_t buildProjectNumber(Buffer& buffer, const QUuid& project, uint32_t number)
{
    Writer w(buffer, NetMessage::PROJECT_NUMBER, 32);
    w.uuid(12, project);
    w.be32(28, number);
    return w.finish();
}

uint16_t buildProjectDataBlock(Buffer& buffer, uint16_t tag, const QUuid& project, uint32_t number, uint16_t value,
                               QByteArrayView data)
{
    Writer w(buffer, NetMessage::PROJECT_DATA_BLOCK, 36, 0, tag);
    w.uuid(12, project);
    w.be32(28, number);
    w.be16(32, value);
    w.be16(34, uint16_t(w.appendBytes(data, 1020)));
    return w.finish();
}

ProjectDataBlock readProjectDataBlock(const View& m)
{
    ProjectDataBlock r;
    if (!typeIs(m, NetMessage::PROJECT_DATA_BLOCK) || !m.reaches(32, 4))
        return r;
    r.value = m.be16(32);
    const int n = m.be16(34);
    if (m.reaches(36, n))
        r.data = m.bytes(36, n);
    return r;
}

uint16_t buildDownloadProject(Buffer& buffer, uint16_t resourceMask)
{
    Writer w(buffer, NetMessage::DOWNLOAD_PROJECT, 14);
    w.be16(12, resourceMask);
    return w.finish();
}

uint16_t readDownloadProjectMask(const View& m)
{
    return typeIs(m, NetMessage::DOWNLOAD_PROJECT) && m.reaches(12, 2) ? m.be16(12) : 0;
}

uint16_t buildUuidList(Buffer& buffer, const QList<QUuid>& uuids, bool morePages)
{
    Writer w(buffer, NetMessage::UUID_LIST, 14 + 16 * MaxUuidListCount);
    const int count = int(std::min<qsizetype>(uuids.size(), MaxUuidListCount));
    w.u8(12, uint8_t(count));
    w.u8(13, morePages ? 1 : 0);
    for (int i = 0; i < count; ++i)
        w.uuid(14 + 16 * i, uuids[i]);
    return w.finish();
}

UuidList readUuidList(const View& m)
{
    UuidList r;
    if (!typeIs(m, NetMessage::UUID_LIST) || !m.reaches(12, 2))
        return r;
    r.morePages = m.u8(13) != 0;
    const int count = std::min<int>(m.u8(12), MaxUuidListCount);
    for (int i = 0; i < count && m.reaches(14 + 16 * i, 16); ++i)
        r.uuids.append(m.uuid(14 + 16 * i));
    return r;
}

uint16_t buildTextPairNumber(Buffer& buffer, uint16_t value, const QString& first, const QString& second)
{
    Writer w(buffer, NetMessage::TEXT_PAIR_NUMBER, 23);
    w.u8(12, 0);
    w.be16(21, value);
    w.be32(13, uint32_t(w.appendText(first, 1033)));
    w.be32(17, uint32_t(w.appendText(second, MaxBuiltLength)));
    return w.finish();
}

uint16_t buildTextPairNumberEmpty(Buffer& buffer, uint8_t subType)
{
    Writer w(buffer, NetMessage::TEXT_PAIR_NUMBER, 23);
    w.u8(12, subType);
    return w.finish();
}

TextPairNumber readTextPairNumber(const View& m)
{
    TextPairNumber r;
    if (!typeIs(m, NetMessage::TEXT_PAIR_NUMBER) || !m.reaches(12, 11))
        return r;
    r.subType = m.u8(12);
    if (r.subType != 0)
        return r;
    r.value = m.be16(21);
    const uint32_t c1 = m.be32(13);
    const uint32_t c2 = m.be32(17);
    const uint32_t room = uint32_t(m.length() - 23);
    if (c1 <= room) {
        r.first = m.utf8(23, int(c1));
        if (c2 <= room - c1)
            r.second = m.utf8(23 + int(c1), int(c2));
    }
    return r;
}

uint16_t buildFourNumbers(Buffer& buffer, uint8_t subType, const std::array<uint32_t, 4>& values)
{
    Writer w(buffer, NetMessage::FOUR_NUMBERS, 29);
    w.u8(12, subType);
    if (subType == 0) {
        for (int i = 0; i < 4; ++i)
            w.be32(13 + 4 * i, values[size_t(i)]);
    } else if (subType == 1) {
        w.be32(21, values[2]);
        w.be32(25, values[3]);
    }
    return w.finish();
}

FourNumbers readFourNumbers(const View& m)
{
    FourNumbers r;
    if (!typeIs(m, NetMessage::FOUR_NUMBERS) || !m.reaches(12, 17))
        return r;
    r.subType = m.u8(12);
    for (int i = 0; i < 4; ++i)
        r.values[size_t(i)] = m.be32(13 + 4 * i);
    return r;
}

uint16_t buildRecords8(Buffer& buffer, QByteArrayView records)
{
    Writer w(buffer, NetMessage::RECORDS_8_BYTES, 12);
    const qsizetype whole = std::min<qsizetype>(records.size() / 8, (MaxBuiltLength - HeaderSize) / 8) * 8;
    w.appendBytes(records.first(whole), int(whole));
    return w.finish();
}

QByteArrayView readRecords8(const View& m)
{
    if (!typeIs(m, NetMessage::RECORDS_8_BYTES))
        return {};
    return m.bytes(12, (m.length() - 12) / 8 * 8);
}

uint16_t buildDeviceKey(Buffer& buffer, QByteArrayView key)
{
    const int n = int(std::min<qsizetype>(key.size(), 1040));
    Writer w(buffer, NetMessage::DEVICE_KEY, 16 + n);
    w.be32(12, uint32_t(n));
    const qsizetype zero = key.first(n).indexOf('\0');
    w.bytes(16, key.data(), size_t(zero < 0 ? n : zero));
    return w.finish();
}

QByteArray readDeviceKey(const View& m)
{
    if (!typeIs(m, NetMessage::DEVICE_KEY) || !m.reaches(12, 4))
        return {};
    const uint32_t n = m.be32(12);
    if (n > uint32_t(m.length() - 16))
        return {};
    QByteArrayView key = m.bytes(16, int(n));
    const qsizetype zero = key.indexOf('\0');
    return (zero < 0 ? key : key.first(zero)).toByteArray();
}

uint16_t buildCloudStatus(Buffer& buffer, uint8_t state)
{
    Writer w(buffer, NetMessage::CLOUD_STATUS, 13);
    w.u8(12, state);
    return w.finish();
}

int readCloudStatus(const View& m) { return typeIs(m, NetMessage::CLOUD_STATUS) && m.reaches(12, 1) ? m.u8(12) : -1; }

uint16_t buildNameValue(Buffer& buffer, uint8_t value)
{
    Writer w(buffer, NetMessage::NAME_LIST, 14);
    w.u8(12, value);
    return w.finish();
}

uint16_t buildNameList(Buffer& buffer, const QList<NameRecord>& records)
{
    const int count = int(std::min<qsizetype>(records.size(), 21));
    Writer w(buffer, NetMessage::NAME_LIST, 14 + 48 * count);
    w.u8(13, uint8_t(count));
    for (int i = 0; i < count; ++i) {
        w.kindA(14 + 48 * i, records[i].name, 32);
        w.kindB(46 + 48 * i, records[i].text, 16);
    }
    return w.finish();
}

NameList readNameList(const View& m)
{
    NameList r;
    if (!typeIs(m, NetMessage::NAME_LIST) || !m.reaches(12, 2))
        return r;
    if (m.length() == 14 && m.u8(13) == 0) {
        r.value = m.u8(12);
        return r;
    }
    const int count = std::min<int>(m.u8(13), 21);
    for (int i = 0; i < count && m.reaches(14 + 48 * i, 48); ++i)
        r.records.append({m.text(14 + 48 * i, 32), m.text(46 + 48 * i, 16)});
    return r;
}

uint16_t buildUserAdd(Buffer& buffer, const QString& name, uint32_t groups, const Digest& passwordDigest)
{
    Writer w(buffer, NetMessage::USER_ACCOUNT, 106);
    w.u8(12, uint8_t(UserOperation::Add));
    w.u8(13, 7);
    w.kindA(14, name, 28);
    w.kindA(42, name, 28);
    w.be32(70, groups);
    w.bytes(74, passwordDigest.data(), 32);
    return w.finish();
}

uint16_t buildUserDelete(Buffer& buffer, const QString& name)
{
    Writer w(buffer, NetMessage::USER_ACCOUNT, 42);
    w.u8(12, uint8_t(UserOperation::Delete));
    w.kindA(14, name, 28);
    return w.finish();
}

uint16_t buildUserModify(Buffer& buffer, const QString& name, const QString* newName, const uint32_t* groups,
                         const Digest* passwordDigest)
{
    Writer w(buffer, NetMessage::USER_ACCOUNT, 106);
    w.u8(12, uint8_t(UserOperation::Modify));
    uint8_t present = 0;
    w.kindA(14, name, 28);
    if (newName) {
        present |= 1;
        w.kindA(42, *newName, 28);
    }
    if (groups) {
        present |= 2;
        w.be32(70, *groups);
    }
    if (passwordDigest) {
        present |= 4;
        w.bytes(74, passwordDigest->data(), 32);
    }
    w.u8(13, present);
    return w.finish();
}

uint16_t buildGuestGroups(Buffer& buffer, uint32_t groups)
{
    Writer w(buffer, NetMessage::USER_ACCOUNT, 106);
    w.u8(12, uint8_t(UserOperation::GuestGroups));
    w.u8(13, 2);
    w.be32(70, groups);
    return w.finish();
}

UserAccount readUserAccount(const View& m)
{
    UserAccount r;
    if (!typeIs(m, NetMessage::USER_ACCOUNT) || !m.reaches(12, 30))
        return r;
    r.operation = m.u8(12);
    r.present = m.u8(13);
    r.name = m.text(14, 28);
    if (m.reaches(42, 64)) {
        r.newName = m.text(42, 28);
        r.groups = m.be32(70);
        r.passwordDigest = digestBytes(m, 74);
    }
    return r;
}

uint16_t buildDeviceSettings(Buffer& buffer, uint8_t letter, const DeviceSettings& s)
{
    const bool carries = letter == 'o' || letter == 'p' || letter == 'q';
    Writer w(buffer, NetMessage::DEVICE_SETTINGS, carries ? 20 : 13);
    w.u8(12, letter);
    if (carries) {
        w.u8(13, s.a);
        w.u8(14, s.b);
        w.u8(15, s.c);
        w.be16(16, s.d);
        w.be16(18, s.e);
    }
    return w.finish();
}

DeviceSettingsMessage readDeviceSettings(const View& m)
{
    DeviceSettingsMessage r;
    if (!typeIs(m, NetMessage::DEVICE_SETTINGS) || !m.reaches(12, 1))
        return r;
    r.letter = m.u8(12);
    if (m.reaches(13, 7)) {
        r.hasSettings = true;
        r.settings = {m.u8(13), m.u8(14), m.u8(15), m.be16(16), m.be16(18)};
    }
    return r;
}

uint16_t buildDiscardOverrides(Buffer& buffer, bool first, bool second)
{
    Writer w(buffer, NetMessage::DISCARD_OVERRIDES, 14);
    w.u8(12, first ? 1 : 0);
    w.u8(13, second ? 1 : 0);
    return w.finish();
}

std::array<bool, 2> readDiscardOverrides(const View& m)
{
    if (!typeIs(m, NetMessage::DISCARD_OVERRIDES) || !m.reaches(12, 2))
        return {false, false};
    return {m.u8(12) != 0, m.u8(13) != 0};
}

} // namespace NodeMessages

const char* netMessageName(uint16_t type)
{
    switch (NetMessage(type)) {
#define NAME(x) case NetMessage::x: return #x;
    NAME(RESULT) NAME(NETWORK_CONFIG_BY_KEY) NAME(PROJECT_COUNTERS) NAME(NODE_IDENTITY) NAME(BEACON)
    NAME(TRANSFER_START) NAME(TRANSFER_DATA) NAME(TRANSFER_ACK) NAME(AUTHENTICATION) NAME(NODE_INFO_REQUEST)
    NAME(NODE_INFO) NAME(HEADER_ONLY_13) NAME(TRANSFER_CANCEL) NAME(NODE_INFO_SHORT) NAME(NAME_LIST)
    NAME(STATUS_REQUEST) NAME(NODE_STATUS) NAME(NETWORK_CONFIG) NAME(SET_CLOCK) NAME(OUTPUT_LIVE) NAME(LOG)
    NAME(TRIGGER) NAME(TEXT_PAIR) NAME(REMOTE_DEVICE_CONFIG) NAME(DALI_EVENT) NAME(DALI_COMMAND) NAME(RDM)
    NAME(TIMECODE_INPUT) NAME(AUDIO_INPUT) NAME(PROJECT_NUMBERS) NAME(VALUE_32_BYTES) NAME(FORMAT_MEMORY_CARD)
    NAME(DOWNLOAD_PROJECT) NAME(DOWNLOAD_OVERRIDES) NAME(UUID_LIST_REQUEST) NAME(UUID_LIST) NAME(TEXT_PAIR_NUMBER)
    NAME(FOUR_NUMBERS) NAME(PROJECT_VALUE_64) NAME(PROJECT_NUMBER) NAME(RECORDS_8_BYTES) NAME(DEVICE_KEY)
    NAME(CLOUD_STATUS) NAME(CLOUD_DISCONNECT) NAME(PROJECT_DATA_BLOCK) NAME(USER_ACCOUNT) NAME(DEVICE_SETTINGS)
    NAME(HEADER_ONLY_64) NAME(HEADER_ONLY_70) NAME(DISCARD_OVERRIDES) NAME(DISCARD_OVERRIDES_DONE)
#undef NAME
    }
    return nullptr;
}
