#include "output/RdmUniverseKey.h"

#include "model/RemoteDevice.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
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
        // Each number has at most three digits, so the text always fits.
        std::snprintf(buffer, sizeof buffer, "FOV %u number %u, output %u",
                      unsigned(quint8(fovNodePortCount(quint8(fovHardwareCode() & 0xFF)))), unsigned(fovNodeNumber()),
                      unsigned(quint8(number())) + 1u);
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

UniverseKey fromPatchKey(const Patch::UniverseKey& key)
{
    switch (key.type) {
    case Patch::ProtocolDmx:
    case Patch::ProtocolArtNet:
        return UniverseKey(key.type, key.number & 0xFFFF);
    case Patch::ProtocolFovDmx: {
        if (!Archive::databaseExists())
            return {};
        constexpr quint32 RemoteDeviceArray = 20;
        const Archive::ConstObjectPtr<RemoteDevice> device(Archive::getObject(RemoteDeviceArray, key.number));
        if (!device)
            return {};
        return UniverseKey::fov(device->getType(), device->getNumber(), quint8(key.port));
    }
    default:
        return {};
    }
}

} // namespace Rdm
