#include "programming/IoModuleRecord.h"

#include "model/StreamSupport.h"

void IoModuleRecord::read(InStream& in)
{
    in >> typeIndex >> instanceNumber;
    Model::readMap(in, values);
}

void IoModuleRecord::write(OutStream& out) const
{
    out << typeIndex << instanceNumber;
    Model::writeMap(out, values);
}
