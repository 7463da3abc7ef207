#include "output/OutputLivePacket.h"

#include <cstring>

namespace OutputLive {

void initPacket(Packet& packet, uint16_t protocolType, uint8_t maskFill)
{
    packet.bytes[0] = uint8_t(protocolType >> 8);
    packet.bytes[1] = uint8_t(protocolType);
    std::memset(packet.bytes.data() + MaskOffset, maskFill, MaskSize);
    std::memset(packet.bytes.data() + AddressingOffset, 0, PacketSize - AddressingOffset);
}

DmxOutputEvent::DmxOutputEvent(int target, int32_t controllerIndex, std::unique_ptr<Packet> packet)
    : QEvent(eventType())
    , m_target(target)
    , m_controllerIndex(controllerIndex)
    , m_packet(std::move(packet))
{
}

QEvent::Type DmxOutputEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

DaliOutputEvent::DaliOutputEvent()
    : QEvent(eventType())
{
}

QEvent::Type DaliOutputEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace OutputLive
