#pragma once
// Live output frames: the packet an output driver fills for one universe, and the events that
// carry packets and DALI commands to the object that sends them on (the node controller while
// Output Live is on). Registering that receiver belongs to the engine's Output Live end.

#include <QtCore/QEvent>

#include <array>
#include <cstdint>
#include <memory>

namespace OutputLive {

// Protocol type (16-bit, big-endian) at 0; a mask of 512 channel bits at 2-65 (bit k in byte
// k / 8, bit k mod 8); protocol addressing from 66 (for DMX a big-endian port at 66); then the
// channel data, placed by protocol type.
constexpr int PacketSize = 587;
constexpr int MaskOffset = 2;
constexpr int MaskSize = 64;
constexpr int AddressingOffset = 66;

struct Packet {
    std::array<uint8_t, PacketSize> bytes{};
};

// Writes the protocol type, fills the channel mask with maskFill and clears everything after the
// mask (addressing and channel data).
void initPacket(Packet& packet, uint16_t protocolType, uint8_t maskFill);

class DmxOutputEvent : public QEvent {
public:
    DmxOutputEvent(int target, int32_t controllerIndex, std::unique_ptr<Packet> packet);
    static QEvent::Type eventType();

    int target() const { return m_target; }
    int32_t controllerIndex() const { return m_controllerIndex; }
    const Packet* packet() const { return m_packet.get(); }

private:
    int m_target;
    int32_t m_controllerIndex;
    std::unique_ptr<Packet> m_packet;
};

class DaliOutputEvent : public QEvent {
public:
    DaliOutputEvent();
    static QEvent::Type eventType();

    uint16_t interfaceKey = 0;
    uint8_t address = 0; // top two bits: 01 short, 10 group, 11 broadcast, 00 none
    uint8_t command = 0;
    uint8_t fade = 255;  // 255: none given
    std::array<uint8_t, 8> data{};
};

} // namespace OutputLive
