#pragma once
// Discovery of KiNET power/data supplies on one network interface (UDP port 6038): each supply's
// address, hardware address, protocol version, serial, texts, port list and per-port entries.
//
// The client is one process-wide state: one open socket and one discovery at a time.
// KiNETAPI::discover blocks its calling thread and delivers records to the callback there;
// KiNETAPI::stop may be called from any other thread.
//
// Supplies are outside equipment, so every datagram is checked before it is believed: only
// datagrams within one UDP payload, with the KiNET magic, not from the client's own address; an
// announcement is followed up only when it names the address it came from (or both lie on the
// interface's subnet); port replies are taken only from supplies the client has queried.

#include "nimbet_core/net/NetworkInterfaces.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

enum class KinetRecordKind : int32_t {
    Progress = 0,
    Supply = 1,
    PortList = 2,
    PortEntry32 = 3,
    PortCount = 4,
    PortEntry64 = 5,
    PortEntry48 = 6,
};

// One result of a discovery. Fields a kind does not use stay zero or empty.
struct KinetDiscoveryRecord {
    KinetRecordKind kind = KinetRecordKind::Progress;
    uint32_t address = 0;   // Supply: the announced address; others: the sender (host order)
    uint32_t number = 0;    // Progress: percent; Supply: protocol version; port records: the port
    uint32_t value = 0;     // PortEntry32: the value; PortCount: the count
    uint64_t wideValue = 0; // Supply: serial; PortEntry64 and PortEntry48: the value
    uint32_t extra = 0;     // Supply: the extra word
    MacAddress hardwareAddress; // Supply
    QByteArray description;     // Supply: first text
    QByteArray name;            // Supply: second text
    std::map<uint8_t, uint8_t> ports; // PortList: port -> value
};

namespace KiNET {

constexpr uint16_t Port = 6038;
constexpr size_t MaxPayload = 1472; // the largest UDP payload in a 1500-byte Ethernet frame
constexpr uint8_t Magic[4] = {0x04, 0x01, 0xDC, 0x4A};

enum PduType : uint16_t {
    DiscoverSupplies = 0x0001,
    SupplyAnnouncement = 0x0002,
    PortQuery = 0x000A,
    PortListReply = 0x000B,
    SupplyAnnouncementLongSerial = 0x000F,
    DmxOut = 0x0101,
    PortOut = 0x0108,
    DeviceQueryV1 = 0x0201,
    PortValueReply = 0x0202,
    PortCountReply = 0x0206,
    DeviceQueryV2 = 0x0207,
    PortEntriesReply = 0x0208,
};

// Decodes a supply announcement (types 0x0002 and 0x000F) into a Supply record. False for any
// other datagram, including one shorter than its fixed part (32 or 36 bytes).
bool decodeAnnouncement(const uint8_t* data, size_t length, KinetDiscoveryRecord& record);

// Decodes a port reply (types 0x000B, 0x0202, 0x0206, 0x0208) from `sender` and hands each
// record to `sink`. Nothing is read beyond `length`; a value that does not lie wholly inside its
// entry is not read. Other datagrams produce nothing.
void decodePortReply(const uint8_t* data, size_t length, uint32_t sender,
                     const std::function<void(KinetDiscoveryRecord&)>& sink);

} // namespace KiNET

namespace KiNETAPI {

using Callback = std::function<void(KinetDiscoveryRecord&)>;

// Where the client talks: its own address and subnet, the address the discover request goes
// to, and the supplies' port. Normally taken from an interface of the registry.
struct Endpoint {
    int interfaceIndex = -1; // -1: not tied to an interface
    uint32_t localAddress = 0;
    uint32_t netmask = 0;
    uint32_t discoverAddress = 0; // the subnet broadcast address
    uint16_t peerPort = KiNET::Port;
};

struct DiscoveryOptions {
    int64_t durationMs = 15000;      // the discovery ends this long after its start
    int waitMs = 1000;               // one wait for a reply; the stop flag is seen at least this often
    int64_t progressIntervalMs = 1000;
    std::function<int64_t()> clock;  // milliseconds; Time::getCurrent when empty
    // Sends each newly found supply a frame of 512 zero channels before querying it. That blacks
    // out whatever the supply is showing, so it is only done when the caller asks for it.
    bool sendZeroFrames = false;
};

// Opens the client on an interface of the registry; false without a message when the interface
// is not up, false with a message when the socket cannot be set up.
bool open(int interfaceIndex, bool synchronisedOutput);
bool open(const Endpoint& endpoint, bool synchronisedOutput);
void close();
bool isOpen();
// Asks a running discovery to end; nothing when the client is not open.
void stop();

// Runs one discovery and closes the client at its end. Nothing happens when the client is
// already open or the interface is not up.
void discover(int interfaceIndex, const Callback& callback, const DiscoveryOptions& options = {});
void discover(const Endpoint& endpoint, const Callback& callback, const DiscoveryOptions& options = {});

// Senders; each needs an open client (calling one without is a programming error that stops the
// process). A short send is printed and otherwise ignored.
void sendDiscoverSupplies();
void sendPortQuery(uint32_t address);
void sendDeviceQuery(uint32_t address, uint16_t protocolVersion);
void sendOutputFrame(uint32_t address, uint16_t protocolVersion, int channelCount);

} // namespace KiNETAPI
