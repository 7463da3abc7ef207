#include "output/OutputLivePacket.h"

#include "archive/ArchiveAccess.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <cstring>

namespace OutputLive {

int valueOffset(uint16_t protocolType)
{
    switch (protocolType) {
    case Patch::ProtocolDmx:
    case Patch::ProtocolTrellnet:
    case Patch::ProtocolArtNet:
    case Patch::ProtocolSacn:
    case Patch::ProtocolZekDmx:
    case Patch::ProtocolNlight: return 68;
    case Patch::ProtocolKinet: return 75;
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi: return 72;
    case Patch::ProtocolDvi: return 71;
    default: return -1;
    }
}

int valueLength(uint16_t protocolType)
{
    switch (protocolType) {
    case Patch::ProtocolNlight: return 16;
    case Patch::ProtocolDvi: return DviPixelsPerPacket * 3;
    default: return valueOffset(protocolType) < 0 ? 0 : ChannelsPerPacket;
    }
}

void initPacket(Packet& packet, uint16_t protocolType, uint8_t maskFill)
{
    packet.bytes[0] = uint8_t(protocolType >> 8);
    packet.bytes[1] = uint8_t(protocolType);
    std::memset(packet.bytes.data() + MaskOffset, maskFill, MaskSize);
    std::memset(packet.bytes.data() + AddressingOffset, 0, PacketSize - AddressingOffset);
}

void putBigEndian16(Packet& packet, int offset, uint16_t value)
{
    packet.bytes[std::size_t(offset)] = uint8_t(value >> 8);
    packet.bytes[std::size_t(offset) + 1] = uint8_t(value);
}

void putBigEndian32(Packet& packet, int offset, uint32_t value)
{
    putBigEndian16(packet, offset, uint16_t(value >> 16));
    putBigEndian16(packet, offset + 2, uint16_t(value));
}

bool fillPacketHeader(Packet& packet, int32_t universeId, uint8_t chunkIndex, int databaseId)
{
    if (universeId < 0 || !Archive::findArray(Universe::ArrayId, databaseId))
        return false;
    const Archive::ConstObjectPtr<Universe> universe(
        Archive::getObject(Universe::ArrayId, Archive::ObjectId(universeId), databaseId));
    if (!universe)
        return false;
    const Patch::UniverseKey& key = universe->getKey();
    switch (key.type) {
    case Patch::ProtocolDmx:
    case Patch::ProtocolTrellnet:
    case Patch::ProtocolArtNet:
    case Patch::ProtocolSacn:
        putBigEndian16(packet, 66, uint16_t(universeKeyUniverseNumber(key, databaseId)));
        return true;
    case Patch::ProtocolKinet: {
        if (!Archive::findArray(KinetPowerSupply::ArrayId, databaseId))
            return false;
        const Archive::ConstObjectPtr<KinetPowerSupply> supply(
            Archive::getObject(KinetPowerSupply::ArrayId, key.getNumber(), databaseId));
        if (!supply)
            return false;
        packet.bytes[66] = supply->getSupplyType().typeByte;
        packet.bytes[67] = supply->getSupplyType().flag ? 1 : 0;
        packet.bytes[68] = uint8_t(key.getPort());
        putBigEndian16(packet, 69, uint16_t(key.getNumber()));
        putBigEndian32(packet, 71, supply->getAddress());
        return true;
    }
    case Patch::ProtocolZekDmx:
        putBigEndian16(packet, 66, uint16_t(key.getNodeNumber()));
        return true;
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi:
        putBigEndian16(packet, 66, uint16_t(key.getNodeNumber()));
        putBigEndian16(packet, 68, key.getPort());
        packet.bytes[70] = chunkIndex;
        packet.bytes[71] = 0;
        return true;
    default:
        return true;
    }
}

DmxOutputEvent::DmxOutputEvent(int32_t controllerId)
    : QEvent(eventType())
    , m_target(int(controllerId))
    , m_controllerIndex(controllerId)
{
}

std::unique_ptr<Packet> DmxOutputEvent::takePacket()
{
    if (m_packet)
        return std::move(m_packet);
    return std::make_unique<Packet>(m_own);
}

DmxOutputEvent::DmxOutputEvent(int32_t controllerId, std::unique_ptr<Packet> packet)
    : DmxOutputEvent(int(controllerId), controllerId, std::move(packet))
{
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

DaliOutputEvent::DaliOutputEvent(const DaliActionData& record)
    : QEvent(eventType())
{
    action = record;
    interfaceKey = uint16_t(record.interface);
    address = record.address;
    command = record.kind;
    fade = record.fade;
    std::memcpy(data.data(), record.payload, data.size());
}

QEvent::Type DaliOutputEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace OutputLive
