#pragma once
// Live output frames: the packet an output driver fills for one universe, and the events that
// carry packets and DALI commands to the object that sends them on (the node controller while
// Output Live is on). Registering that receiver and posting belong to the engine's Output Live
// end (io/OutputLive).

#include "dali/DaliActionData.h"

#include <QtCore/QEvent>

#include <array>
#include <cstdint>
#include <memory>

namespace OutputLive {

// Protocol type (16-bit, big-endian) at 0; a mask of 512 channel bits at 2-65 (bit k in byte
// k / 8, bit k mod 8); the head of the protocol type from 66; then the channel values, placed by
// protocol type (valueOffset). Multi-byte numbers are big-endian.
constexpr int PacketSize = 587;
constexpr int MaskOffset = 2;
constexpr int MaskSize = 64;
constexpr int AddressingOffset = 66;
constexpr int ChannelsPerPacket = 512;
constexpr int DviPixelsPerPacket = 150;

struct Packet {
    std::array<uint8_t, PacketSize> bytes{};
};
using OutputPacket = Packet;

// Where the values of a protocol type start (68 for DMX, Trellnet, Art-Net, sACN, ZEK DMX and
// nLight Wallpod, 75 for KiNET, 72 for FOV, 71 for DVI) and how many bytes they take; -1 and 0
// for a type without values.
int valueOffset(uint16_t protocolType);
int valueLength(uint16_t protocolType);

// Writes the protocol type, fills the channel mask with maskFill (0xff: every channel, 0: none)
// and clears everything after the mask (head and channel values).
void initPacket(Packet& packet, uint16_t protocolType, uint8_t maskFill);

// Writes the head of the universe's protocol type (the universe looked up in the current
// database): the universe number for DMX, Trellnet, Art-Net and sACN; for KiNET the supply's two
// setting bytes, the port, the supply's id and its address; the node number for ZEK DMX; for FOV
// the node number, the port and the chunk index. False, with the packet unchanged, when the
// universe (or a KiNET universe's supply) does not exist.
bool fillPacketHeader(Packet& packet, int32_t universeId, uint8_t chunkIndex, int databaseId = 0);

void putBigEndian16(Packet& packet, int offset, uint16_t value);
void putBigEndian32(Packet& packet, int offset, uint32_t value);

// One built frame on its way to a controller; the event owns the packet. The drivers build their
// packet inside the event (one allocation per posted frame); a packet made on its own can be
// handed over too.
class DmxOutputEvent : public QEvent {
public:
    // The packet is the event's own (packetForWriting), zero-filled.
    explicit DmxOutputEvent(int32_t controllerId);
    DmxOutputEvent(int32_t controllerId, std::unique_ptr<Packet> packet);
    // The older form: target and controller are the same controller.
    DmxOutputEvent(int target, int32_t controllerIndex, std::unique_ptr<Packet> packet);
    static QEvent::Type eventType();
    static QEvent::Type type() { return eventType(); }

    int target() const { return m_target; }
    int32_t controllerIndex() const { return m_controllerIndex; }
    int32_t controllerId() const { return m_controllerIndex; }
    const Packet* packet() const { return m_packet ? m_packet.get() : &m_own; }
    Packet& packetForWriting() { return m_packet ? *m_packet : m_own; }
    std::unique_ptr<Packet> takePacket();

private:
    int m_target;
    int32_t m_controllerIndex;
    std::unique_ptr<Packet> m_packet;
    Packet m_own;
};

// One DALI command on its way to the controller of its DALI interface. `action` starts as the
// unset record (address all ones, kind 0xff, level 0xff) and is then overwritten by the command.
class DaliOutputEvent : public QEvent {
public:
    DaliOutputEvent();
    explicit DaliOutputEvent(const DaliActionData& command);
    static QEvent::Type eventType();
    static QEvent::Type type() { return eventType(); }

    DaliActionData action;

    uint16_t interfaceKey = 0;
    uint8_t address = 0; // top two bits: 01 short, 10 group, 11 broadcast, 00 none
    uint8_t command = 0;
    uint8_t fade = 255;  // 255: none given
    std::array<uint8_t, 8> data{};
};

} // namespace OutputLive
