#pragma once
// The stored form of the colour record (painting/RGBData.h): six uint8 in the owner's field
// sequence, without a frame of their own: red, green, blue, alpha, the low (temperature) then the
// high (flags) byte of the component word. Streams of version 102 and older stored the flags as 1
// (present) or anything else (absent) in the high byte.

#include "model/ArchiveTypes.h"
#include "painting/RGBData.h"

template <>
struct Archive::ArchiveTypeIdOf<RGBData> {
    static constexpr quint32 value = 186;
};

void readRecordFields(InStream& in, RGBData& colour);
void writeRecordFields(OutStream& out, const RGBData& colour);
