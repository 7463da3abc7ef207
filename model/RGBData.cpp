#include "model/RGBData.h"

MODEL_REGISTER_RECORD(RGBData)

void readRecordFields(InStream& in, RGBData& colour)
{
    quint8 low = 0;
    quint8 high = 0;
    in >> colour.red >> colour.green >> colour.blue >> colour.alpha >> low >> high;
    if (in.version() <= 102)
        high = high == 1 ? 0x1F : 0;
    colour.componentWord = quint16(quint16(high) << 8 | low);
}

void writeRecordFields(OutStream& out, const RGBData& colour)
{
    out << colour.red << colour.green << colour.blue << colour.alpha << colour.temperature() << colour.flags();
}
