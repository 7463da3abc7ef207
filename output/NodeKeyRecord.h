#pragma once
// A NodeKey as a stored record (archive type 380): from version 761 the uint8 alternative index,
// the model (uint8) or device type (uint16), then the identity text; before 761 the uint8 model
// and the text. Reading an unknown alternative index fails with the stream error
// "Unhandled NodeKey::TypeVariant variant index".

#include "nimbet_core/NodeKey.h"

class InStream;
class OutStream;

struct NodeKeyRecord {
    static constexpr quint32 ArchiveTypeId = 380;
    static constexpr quint16 VariantSince = 761;

    NodeKey key;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const NodeKeyRecord&, const NodeKeyRecord&) = default;
};
