#include "output/NodeKeyRecord.h"

#include "model/StreamSupport.h"
#include "model/vask/VaskProject.h"

MODEL_REGISTER_RECORD(NodeKeyRecord)

// The password store of the second product line keys its entries by the same record; both use
// one reader and writer.
void NodeKeyRecord::read(InStream& in)
{
    Vask::readNodeKey(in, key);
}

void NodeKeyRecord::write(OutStream& out) const
{
    Vask::writeNodeKey(out, key);
}
