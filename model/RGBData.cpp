#include "model/RGBData.h"

MODEL_REGISTER_RECORD(RGBData)

RGBData RGBData::fromArgb(quint32 argb, quint16 components)
{
    return RGBData(quint8(argb >> 16), quint8(argb >> 8), quint8(argb), quint8(argb >> 24), components);
}

void RGBData::read(InStream& in)
{
    quint8 low = 0;
    quint8 high = 0;
    in >> red >> green >> blue >> alpha >> low >> high;
    if (in.version() <= 102)
        high = high == 1 ? 0x1F : 0;
    componentWord = quint16(quint16(high) << 8 | low);
}

void RGBData::write(OutStream& out) const
{
    out << red << green << blue << alpha << quint8(componentWord & 0xFF) << quint8(componentWord >> 8);
}
