#include "nimbet_core/net/KiNETAPI.h"

#include "nimbet_core/Clock.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/Thread.h"
#include "nimbet_core/net/Socket.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr size_t HeaderSize = 12;
constexpr size_t MinimumDatagram = 13;
constexpr int DiscoveryChannels = 512;
// A hostile network could announce without end; the client follows up this many supplies at most.
constexpr size_t MaxSuppliesPerDiscovery = 4096;

uint16_t readU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t readU64(const uint8_t* p)
{
    return uint64_t(readU32(p)) | (uint64_t(readU32(p + 4)) << 32);
}

uint64_t readU48(const uint8_t* p)
{
    return uint64_t(readU32(p)) | (uint64_t(readU16(p + 4)) << 32);
}

uint32_t readU32BigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void writeU32(uint8_t* p, uint32_t v)
{
    writeU16(p, uint16_t(v));
    writeU16(p + 2, uint16_t(v >> 16));
}

bool hasMagic(const uint8_t* data, size_t length)
{
    return length >= MinimumDatagram && std::memcmp(data, KiNET::Magic, 4) == 0;
}

struct State {
    KiNETAPI::Endpoint endpoint;
    bool synchronisedOutput = false;
    std::atomic<bool> stop{false};
    Socket socket;
    std::mutex sendMutex; // one PDU is assembled in the buffer at a time
    std::array<uint8_t, KiNET::MaxPayload> sendBuffer{};
};

// The one client state. A discovery keeps its own reference, so close() from another thread
// cannot free the state under it (the closed socket then ends the loop).
std::mutex g_mutex;
std::shared_ptr<State> g_state;

std::shared_ptr<State> currentState()
{
    std::lock_guard lock(g_mutex);
    return g_state;
}

std::shared_ptr<State> requireState()
{
    std::shared_ptr<State> state = currentState();
    if (!state)
        _gFatalError("Assert: 'pInternals' is FALSE", __LINE__, "kinet_api");
    return state;
}

size_t writeHeader(uint8_t* buffer, uint16_t version, uint16_t type)
{
    std::memcpy(buffer, KiNET::Magic, 4);
    writeU16(buffer + 4, version);
    writeU16(buffer + 6, type);
    writeU32(buffer + 8, 0);
    return HeaderSize;
}

// Called with the state's send mutex held.
void sendPDU(State& state, size_t length, uint32_t address)
{
    const long sent = state.socket.sendTo(state.sendBuffer.data(), length,
                                          SocketAddress(address, state.endpoint.peerPort));
    if (sent < long(length))
        _gDebugPrint("KiNETAPI::sendPDU failed %d\n", lastSocketError());
}

void sendQuery(uint16_t version, uint16_t type, uint32_t address, const uint8_t body[4])
{
    std::shared_ptr<State> state = requireState();
    std::lock_guard lock(state->sendMutex);
    uint8_t* b = state->sendBuffer.data();
    size_t n = writeHeader(b, version, type);
    std::memcpy(b + n, body, 4);
    sendPDU(*state, n + 4, address);
}

bool sameSubnet(uint32_t a, uint32_t b, uint32_t netmask)
{
    return ((a ^ b) & netmask) == 0;
}

// An announced address is followed up only when it is the sender's own, or when sender and
// announced address both lie on the interface's subnet; never a broadcast, multicast or null
// address, and never the client itself.
bool mayFollowUp(const KiNETAPI::Endpoint& endpoint, uint32_t announced, uint32_t sender)
{
    const SocketAddress target(announced, 0);
    if (announced == 0 || target.isMulticast() || announced == 0xFFFFFFFFu
        || announced == endpoint.localAddress)
        return false;
    if (endpoint.netmask != 0 && (announced | endpoint.netmask) == 0xFFFFFFFFu)
        return false; // the subnet's broadcast address
    if (announced == sender)
        return true;
    return endpoint.netmask != 0 && sameSubnet(announced, endpoint.localAddress, endpoint.netmask)
        && sameSubnet(sender, endpoint.localAddress, endpoint.netmask);
}

KiNETAPI::Endpoint endpointOf(int interfaceIndex)
{
    KiNETAPI::Endpoint endpoint;
    endpoint.interfaceIndex = interfaceIndex;
    endpoint.localAddress = NetworkInterfaces::ipAddress(interfaceIndex);
    endpoint.netmask = NetworkInterfaces::netmask(interfaceIndex);
    endpoint.discoverAddress = NetworkInterfaces::broadcastAddress(interfaceIndex);
    return endpoint;
}

} // namespace

// --- Decoding ------------------------------------------------------------------------------------

namespace KiNET {

bool decodeAnnouncement(const uint8_t* data, size_t length, KinetDiscoveryRecord& record)
{
    if (!hasMagic(data, length))
        return false;
    const uint16_t type = readU16(data + 6);
    const bool longSerial = type == SupplyAnnouncementLongSerial;
    if (type != SupplyAnnouncement && !longSerial)
        return false;
    const size_t textStart = longSerial ? 36 : 32;
    if (length < textStart)
        return false;

    record = KinetDiscoveryRecord();
    record.kind = KinetRecordKind::Supply;
    record.address = readU32BigEndian(data + 12);
    std::memcpy(record.hardwareAddress.bytes.data(), data + 16, 6);
    record.number = readU16(data + 22);
    record.wideValue = longSerial ? readU64(data + 24) : readU32(data + 24);
    record.extra = readU32(data + (longSerial ? 32 : 28));

    const char* text = reinterpret_cast<const char*>(data + textStart);
    const size_t textLength = length - textStart;
    const void* firstZero = std::memchr(text, 0, textLength);
    if (firstZero) {
        const size_t descriptionLength = size_t(static_cast<const char*>(firstZero) - text);
        record.description = QByteArray(text, qsizetype(descriptionLength));
        const char* name = text + descriptionLength + 1;
        const size_t rest = textLength - descriptionLength - 1;
        const void* secondZero = std::memchr(name, 0, rest);
        const size_t nameLength = secondZero ? size_t(static_cast<const char*>(secondZero) - name) : rest;
        record.name = QByteArray(name, qsizetype(nameLength));
    }
    return true;
}

void decodePortReply(const uint8_t* data, size_t length, uint32_t sender,
                     const std::function<void(KinetDiscoveryRecord&)>& sink)
{
    if (!hasMagic(data, length))
        return;
    KinetDiscoveryRecord record;
    record.address = sender;
    switch (readU16(data + 6)) {
    case PortListReply: {
        record.kind = KinetRecordKind::PortList;
        const size_t count = data[12];
        for (size_t i = 0; i < count; ++i) {
            const size_t at = 16 + 8 * i;
            if (at + 8 > length)
                break;
            record.ports[data[at]] = data[at + 1];
        }
        sink(record);
        break;
    }
    case PortValueReply:
        if (length < 16)
            return;
        record.kind = KinetRecordKind::PortEntry32;
        record.number = 1;
        record.value = readU32(data + 12);
        sink(record);
        break;
    case PortCountReply: {
        if (length < 16)
            return;
        const uint32_t count = uint32_t(data[12]) + data[13] + data[14] + data[15];
        if (count == 0)
            return;
        record.kind = KinetRecordKind::PortCount;
        record.number = 1;
        record.value = count;
        sink(record);
        break;
    }
    case PortEntriesReply: {
        const size_t count = data[12];
        size_t at = 16;
        for (size_t i = 0; i < count; ++i) {
            if (at + 4 > length)
                return;
            const uint8_t port = data[at];
            const uint8_t kind = data[at + 1];
            const size_t dataLength = data[at + 2];
            const uint8_t* values = data + at + 4;
            at += 4 + dataLength;
            if (at > length)
                return;
            size_t valueSize = 0;
            switch (kind) {
            case 1:
                valueSize = 4;
                record.kind = KinetRecordKind::PortEntry32;
                break;
            case 2:
                valueSize = 4;
                record.kind = KinetRecordKind::PortCount;
                break;
            case 3:
                valueSize = 8;
                record.kind = KinetRecordKind::PortEntry64;
                break;
            case 4:
                valueSize = 6;
                record.kind = KinetRecordKind::PortEntry48;
                break;
            default:
                continue; // unknown kind: skipped by its data length
            }
            for (size_t offset = 0; offset + valueSize <= dataLength; offset += valueSize) {
                KinetDiscoveryRecord entry;
                entry.kind = record.kind;
                entry.address = sender;
                entry.number = port;
                if (valueSize == 4)
                    entry.value = readU32(values + offset);
                else if (valueSize == 8)
                    entry.wideValue = readU64(values + offset);
                else
                    entry.wideValue = readU48(values + offset);
                sink(entry);
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace KiNET

// --- Client --------------------------------------------------------------------------------------

namespace KiNETAPI {

namespace {

std::shared_ptr<State> openState(const Endpoint& endpoint, bool synchronisedOutput)
{
    std::lock_guard lock(g_mutex);
    if (g_state)
        return nullptr;
    auto state = std::make_shared<State>();
    state->endpoint = endpoint;
    state->synchronisedOutput = synchronisedOutput;
    Socket& socket = state->socket;
    const bool ok = socket.create(false, Broadcast | ReuseAddress)
        && socket.bind(SocketAddress(endpoint.localAddress, 0))
        && (endpoint.interfaceIndex < 0 || socket.bindToInterface(endpoint.interfaceIndex))
        && socket.setOptions(SendTimeout, 20);
    if (!ok) {
        _gDebugPrint("Failed to create KiNET socket %d\n", lastSocketError());
        socket.close();
        return nullptr;
    }
    g_state = state;
    return state;
}

} // namespace

bool open(const Endpoint& endpoint, bool synchronisedOutput)
{
    return openState(endpoint, synchronisedOutput) != nullptr;
}

bool open(int interfaceIndex, bool synchronisedOutput)
{
    if (!NetworkInterfaces::isUp(interfaceIndex))
        return false;
    return open(endpointOf(interfaceIndex), synchronisedOutput);
}

void close()
{
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(g_mutex);
        state = std::move(g_state);
    }
    if (state)
        state->socket.close();
}

bool isOpen()
{
    std::lock_guard lock(g_mutex);
    return g_state != nullptr;
}

void stop()
{
    std::lock_guard lock(g_mutex);
    if (g_state)
        g_state->stop = true;
}

void sendDiscoverSupplies()
{
    std::shared_ptr<State> state = requireState();
    std::lock_guard lock(state->sendMutex);
    uint8_t* b = state->sendBuffer.data();
    const size_t n = writeHeader(b, 1, KiNET::DiscoverSupplies);
    const uint8_t body[4] = {0x0A, 0x01, 0xFA, 0xFA};
    std::memcpy(b + n, body, 4);
    sendPDU(*state, n + 4, state->endpoint.discoverAddress);
}

void sendPortQuery(uint32_t address)
{
    const uint8_t body[4] = {};
    sendQuery(1, KiNET::PortQuery, address, body);
}

void sendDeviceQuery(uint32_t address, uint16_t protocolVersion)
{
    const uint8_t body[4] = {};
    if (protocolVersion == 1)
        sendQuery(1, KiNET::DeviceQueryV1, address, body);
    else
        sendQuery(2, KiNET::DeviceQueryV2, address, body);
}

void sendOutputFrame(uint32_t address, uint16_t protocolVersion, int channelCount)
{
    std::shared_ptr<State> state = requireState();
    std::lock_guard lock(state->sendMutex);
    uint8_t* b = state->sendBuffer.data();
    const size_t channels = size_t(std::clamp(channelCount, 0, DiscoveryChannels));
    size_t n;
    if (protocolVersion == 1) {
        n = writeHeader(b, 1, KiNET::DmxOut);
        b[n++] = 0;                 // port
        b[n++] = 0;                 // flags
        writeU16(b + n, 0);         // timer
        n += 2;
        writeU32(b + n, 0xFFFFFFFFu); // universe
        n += 4;
        b[n++] = 0;                 // start code
    } else {
        n = writeHeader(b, 2, KiNET::PortOut);
        writeU32(b + n, 0xFFFFFFFFu); // universe
        n += 4;
        b[n++] = 0; // port
        b[n++] = 0; // pad
        writeU16(b + n, state->synchronisedOutput ? 0x0004 : 0);
        n += 2;
        writeU16(b + n, uint16_t(std::max<size_t>(channels, 24)));
        n += 2;
        writeU16(b + n, 0); // start code
        n += 2;
    }
    std::memset(b + n, 0, channels);
    sendPDU(*state, n + channels, address);
}

void discover(const Endpoint& endpoint, const Callback& callback, const DiscoveryOptions& options)
{
    const std::shared_ptr<State> state = openState(endpoint, false);
    if (!state)
        return; // already open elsewhere, or the socket could not be set up
    const auto clock = options.clock ? options.clock : std::function<int64_t()>(&Time::getCurrent);
    const auto deliver = [&callback](KinetDiscoveryRecord& record) {
        if (callback)
            callback(record);
    };

    std::set<uint32_t> queried; // supplies asked for their ports; only they are believed
    sendDiscoverSupplies();
    const int64_t start = clock();
    int64_t lastProgress = start;
    std::array<uint8_t, KiNET::MaxPayload + 1> datagram; // one byte more shows an overlong one

    while (!state->stop) {
        const int ready = waitReadable(state->socket, options.waitMs);
        if (ready < 0 && !state->socket.isValid())
            break; // closed from another thread
        if (ready > 0) {
            SocketAddress sender;
            const long received = state->socket.receiveFrom(datagram.data(), datagram.size(), &sender);
            if (received >= long(MinimumDatagram) && received <= long(KiNET::MaxPayload)
                && sender.address() != state->endpoint.localAddress) {
                const size_t length = size_t(received);
                KinetDiscoveryRecord record;
                if (KiNET::decodeAnnouncement(datagram.data(), length, record)) {
                    const uint32_t supply = record.address;
                    if (mayFollowUp(state->endpoint, supply, sender.address()) && !queried.count(supply)
                        && queried.size() < MaxSuppliesPerDiscovery) {
                        queried.insert(supply);
                        const uint16_t version = uint16_t(record.number);
                        if (options.sendZeroFrames) {
                            sendOutputFrame(supply, version, DiscoveryChannels);
                            sleepMilliseconds(10);
                        }
                        if (version >= 2)
                            sendPortQuery(supply);
                        sendDeviceQuery(supply, version);
                        deliver(record);
                    }
                } else if (queried.count(sender.address())) {
                    KiNET::decodePortReply(datagram.data(), length, sender.address(), deliver);
                }
            }
        }
        const int64_t now = clock();
        if (now - lastProgress > options.progressIntervalMs) {
            KinetDiscoveryRecord progress;
            progress.kind = KinetRecordKind::Progress;
            progress.number = uint32_t(std::clamp<int64_t>(
                options.durationMs > 0 ? (now - start) * 100 / options.durationMs : 100, 0, 100));
            lastProgress = now;
            deliver(progress);
        }
        if (now - start >= options.durationMs)
            break;
    }

    // Close only the client this discovery opened.
    {
        std::lock_guard lock(g_mutex);
        if (g_state == state)
            g_state.reset();
    }
    state->socket.close();
}

void discover(int interfaceIndex, const Callback& callback, const DiscoveryOptions& options)
{
    if (isOpen() || !NetworkInterfaces::isUp(interfaceIndex))
        return;
    discover(endpointOf(interfaceIndex), callback, options);
}

} // namespace KiNETAPI
