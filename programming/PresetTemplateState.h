#pragma once
// Numbers the project's preset templates: each template's uuid maps to a 16-bit number, so that
// the project can refer to templates by small numbers. One per project (object 18 of array 0).

#include "model/ArchiveTypes.h"

#include <QtCore/QUuid>

#include <map>

class PresetTemplateState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 502;
    static constexpr quint32 ObjectIdInMisc = 18;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PresetTemplateState* clone() const override { return new PresetTemplateState(*this); }

    // 0 for an empty map, else the largest number plus 1 (modulo 65536).
    quint16 nextNumber() const;

    std::map<QUuid, quint16> numbers;
};
