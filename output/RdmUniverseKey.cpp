#include "output/RdmUniverseKey.h"

#include "nimbet_core/ProductCatalogue.h"

#include <cstdio>

namespace Rdm {

bool isRdmUniverseType(quint16 type)
{
    return type == UniverseKey::Dmx || type == UniverseKey::ArtNet || type == UniverseKey::Fov;
}

quint32 UniverseKey::number() const
{
    switch (m_type) {
    case Dmx:
    case ArtNet: return m_payload;
    case Fov: return m_payload >> 24;
    default: return 0;
    }
}

std::string UniverseKey::text() const
{
    char buffer[36] = {};
    switch (m_type) {
    case Dmx:
        std::snprintf(buffer, sizeof buffer, "DMX output %d", int(m_payload + 1));
        break;
    case ArtNet:
        std::snprintf(buffer, sizeof buffer, "Art-Net universe %d", int(m_payload));
        break;
    case Fov:
        std::snprintf(buffer, sizeof buffer, "FOV %d number %d, output %d",
                      int(fovNodePortCount(quint8(fovHardwareCode() & 0xFF))), int(fovNodeNumber()),
                      int(number()) + 1);
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "unknown universe");
        break;
    }
    return buffer;
}

QDataStream& operator<<(QDataStream& stream, const UniverseKey& key)
{
    return stream << qint16(key.type()) << qint32(key.payload());
}

QDataStream& operator>>(QDataStream& stream, UniverseKey& key)
{
    qint16 type = 0;
    qint32 payload = 0;
    stream >> type >> payload;
    key = stream.status() == QDataStream::Ok ? UniverseKey(quint16(type), quint32(payload)) : UniverseKey();
    return stream;
}

int universeKeyMetaTypeId()
{
    static const int id = qRegisterMetaType<UniverseKey>("Rdm::UniverseKey");
    return id;
}

} // namespace Rdm
