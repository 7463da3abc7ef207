#pragma once
// The short universe key of the RDM side (RDM discovery, tests and the IO modules' RDM objects):
// a type and a four-byte payload. Types: 1 DMX (payload: output number from 0), 4 Art-Net
// (payload: port address), 128 FOV (payload: hardware code in the low 16 bits, node number in
// the third byte, output from 0 in the fourth). Anything else is invalid; the default key has
// type 0xFFFF and payload 0.

#include "model/fixtures/PatchRecords.h"

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>

#include <string>

namespace Rdm {

bool isRdmUniverseType(quint16 type);

class UniverseKey {
public:
    static constexpr quint16 Invalid = 0xFFFF;
    static constexpr quint16 Dmx = 1;
    static constexpr quint16 ArtNet = 4;
    static constexpr quint16 Fov = 128;

    UniverseKey() = default;
    UniverseKey(quint16 type, quint32 payload)
        : m_type(type)
        , m_payload(payload)
    {
    }
    static UniverseKey dmx(quint32 output) { return {Dmx, output}; }
    static UniverseKey artNet(quint32 portAddress) { return {ArtNet, portAddress}; }
    static UniverseKey fov(quint16 hardwareCode, quint8 node, quint8 output)
    {
        return {Fov, quint32(hardwareCode) | (quint32(node) << 16) | (quint32(output) << 24)};
    }

    quint16 type() const { return m_type; }
    quint32 payload() const { return m_payload; }
    bool isValid() const { return isRdmUniverseType(m_type); }
    // DMX and Art-Net: the payload; FOV: the output byte; otherwise 0.
    quint32 number() const;
    quint16 fovHardwareCode() const { return quint16(m_payload & 0xFFFF); }
    quint8 fovNodeNumber() const { return quint8(m_payload >> 16); }

    // "DMX output 3", "Art-Net universe 17", "FOV 8 number 2, output 1", "unknown universe";
    // never longer than 35 characters.
    std::string text() const;

    friend bool operator==(const UniverseKey&, const UniverseKey&) = default;
    friend bool operator<(const UniverseKey& a, const UniverseKey& b)
    {
        return a.m_type != b.m_type ? a.m_type < b.m_type : a.m_payload < b.m_payload;
    }

private:
    quint16 m_type = Invalid;
    quint32 m_payload = 0;
};

// Clipboard and drag form: int16 type, int32 payload.
QDataStream& operator<<(QDataStream& stream, const UniverseKey& key);
QDataStream& operator>>(QDataStream& stream, UniverseKey& key);

// Registers the meta type with its comparisons and data-stream operators (once).
int universeKeyMetaTypeId();

// The RDM key of a patch universe: DMX and Art-Net keep their type with the low 16 bits of the
// number; an FOV DMX universe names its node by the project's remote device (type letter, device
// number, the universe's port), invalid when that device is gone; every other type is invalid.
UniverseKey fromPatchKey(const Patch::UniverseKey& key);

} // namespace Rdm

Q_DECLARE_METATYPE(Rdm::UniverseKey)
