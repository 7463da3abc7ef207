#include "model/FixOrGroupKey.h"

#include "model/ArchiveTypes.h"

MODEL_REGISTER_RECORD(FixOrGroupKey)

void FixOrGroupKey::read(InStream& in)
{
    in >> value;
}

void FixOrGroupKey::write(OutStream& out) const
{
    out << value;
}
