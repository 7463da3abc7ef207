#include "dali/DaliActionData.h"

#include "archive/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

quint16 get16(const quint8* p)
{
    quint16 v;
    std::memcpy(&v, p, 2);
    return v;
}

quint32 get32(const quint8* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void put16(quint8* p, quint16 v) { std::memcpy(p, &v, 2); }
void put32(quint8* p, quint32 v) { std::memcpy(p, &v, 4); }

// An old one-byte chromaticity coordinate scaled to 0-65535.
quint16 widenCoordinate(unsigned b)
{
    return quint16((b & 0xFF) * 255 + 127);
}

// A whole copy, payload included (assignment copies only what the source's kind uses).
void copyAll(DaliActionData& to, const DaliActionData& from)
{
    to.interface = from.interface;
    to.address = from.address;
    to.kind = from.kind;
    to.fade = from.fade;
    to.curveByte = from.curveByte;
    std::copy(from.payload, from.payload + 8, to.payload);
}

// The header word shared by the packed layouts.
DaliActionData fromHeaderWord(quint32 w)
{
    DaliActionData d;
    std::memset(d.payload, 0, sizeof d.payload);
    d.interface = qint16(w & 0xFF);
    d.kind = quint8((w >> 8) & 7);
    d.fade = (w & (1u << 11)) ? quint8((w >> 12) & 0xF) : quint8(255);
    d.address = quint8((w >> 16) & 0xFF);
    d.curveByte = 0;
    return d;
}

} // namespace

DaliActionData::DaliActionData()
{
    clear();
}

void DaliActionData::clear()
{
    interface = -1;
    address = 255;
    kind = Dali::NoCommand;
    fade = 255;
    curveByte = 0;
    payload[0] = 255;
}

DaliActionData& DaliActionData::operator=(const DaliActionData& other)
{
    if (this == &other)
        return *this;
    interface = other.interface;
    address = other.address;
    kind = other.kind;
    fade = other.fade;
    curveByte = other.curveByte;
    switch (other.kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        payload[0] = other.payload[0];
        break;
    case Dali::SetXyColour:
        std::copy(other.payload, other.payload + 8, payload);
        break;
    case Dali::SetColourTemperature:
        payload[0] = other.payload[0];
        payload[1] = other.payload[1];
        if (other.payload[1] == 1)
            std::copy(other.payload + 2, other.payload + 6, payload + 2);
        else if (other.payload[1] == 0)
            payload[2] = other.payload[2];
        break;
    case Dali::SetRgbwaColour:
        std::copy(other.payload, other.payload + 6, payload);
        break;
    default:
        break;
    }
    return *this;
}

quint8 DaliActionData::level() const
{
    switch (kind) {
    case Dali::DirectLevel: case Dali::SetColourTemperature: return payload[0];
    case Dali::SetXyColour: return payload[4];
    case Dali::SetRgbwaColour: return payload[5];
    default: return 0;
    }
}

quint16 DaliActionData::x() const { return get16(payload + 0); }
quint16 DaliActionData::y() const { return get16(payload + 2); }
quint8 DaliActionData::temperature8() const { return payload[2]; }
quint32 DaliActionData::temperature32() const { return get32(payload + 2); }
quint8 DaliActionData::temperatureWidth() const { return payload[1]; }

quint8 DaliActionData::red() const
{
    return kind == Dali::SetRgbwaColour ? payload[0] : kind == Dali::SetXyColour ? payload[5] : 0;
}

quint8 DaliActionData::green() const
{
    return kind == Dali::SetRgbwaColour ? payload[1] : kind == Dali::SetXyColour ? payload[6] : 0;
}

quint8 DaliActionData::blue() const
{
    return kind == Dali::SetRgbwaColour ? payload[2] : kind == Dali::SetXyColour ? payload[7] : 0;
}

quint8 DaliActionData::white() const { return payload[3]; }
quint8 DaliActionData::amber() const { return payload[4]; }

void DaliActionData::setLevel(quint8 value)
{
    switch (kind) {
    case Dali::DirectLevel: case Dali::SetColourTemperature: payload[0] = value; break;
    case Dali::SetXyColour: payload[4] = value; break;
    case Dali::SetRgbwaColour: payload[5] = value; break;
    default: break;
    }
}

void DaliActionData::setXy(quint16 xValue, quint16 yValue)
{
    if (kind != Dali::SetXyColour)
        return;
    put16(payload + 0, xValue);
    put16(payload + 2, yValue);
}

void DaliActionData::setTemperature8(quint8 value)
{
    payload[2] = value;
    payload[1] = 0;
}

void DaliActionData::setTemperature32(quint32 value)
{
    put32(payload + 2, value);
    payload[1] = 1;
}

void DaliActionData::setRed(quint8 value)
{
    if (kind == Dali::SetRgbwaColour)
        payload[0] = value;
    else if (kind == Dali::SetXyColour)
        payload[5] = value;
}

void DaliActionData::setGreen(quint8 value)
{
    if (kind == Dali::SetRgbwaColour)
        payload[1] = value;
    else if (kind == Dali::SetXyColour)
        payload[6] = value;
}

void DaliActionData::setBlue(quint8 value)
{
    if (kind == Dali::SetRgbwaColour)
        payload[2] = value;
    else if (kind == Dali::SetXyColour)
        payload[7] = value;
}

void DaliActionData::setWhite(quint8 value) { payload[3] = value; }
void DaliActionData::setAmber(quint8 value) { payload[4] = value; }

void DaliActionData::setXyColour(quint16 xValue, quint16 yValue, quint8 levelValue, quint8 r,
                                 quint8 g, quint8 b)
{
    kind = Dali::SetXyColour;
    put16(payload + 0, xValue);
    put16(payload + 2, yValue);
    payload[4] = levelValue;
    payload[5] = r;
    payload[6] = g;
    payload[7] = b;
}

void DaliActionData::setColourTemperature(quint8 levelValue, quint32 value, quint8 width)
{
    kind = Dali::SetColourTemperature;
    payload[0] = levelValue;
    if (width == 1)
        put32(payload + 2, value);
    else if (width == 0)
        payload[2] = quint8(value);
    payload[1] = width;
}

void DaliActionData::setRgbwaColour(quint8 r, quint8 g, quint8 b, quint8 w, quint8 a,
                                    quint8 levelValue)
{
    kind = Dali::SetRgbwaColour;
    payload[0] = r;
    payload[1] = g;
    payload[2] = b;
    payload[3] = w;
    payload[4] = a;
    payload[5] = levelValue;
}

void DaliActionData::setRgbwaFromRgb(quint8 r, quint8 g, quint8 b, quint8 levelValue,
                                     bool subtractWhite)
{
    quint8 w = 0, a = 0;
    splitRgbToRgbwa(r, g, b, w, a, subtractWhite);
    setRgbwaColour(r, g, b, w, a, levelValue);
}

bool DaliActionData::operator==(const DaliActionData& o) const
{
    if (interface != o.interface || kind != o.kind || fade != o.fade || address != o.address
        || curveByte != o.curveByte)
        return false;
    switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        return payload[0] == o.payload[0];
    case Dali::SetXyColour:
        return std::equal(payload, payload + 8, o.payload);
    case Dali::SetColourTemperature:
        if (payload[1] != o.payload[1] || payload[0] != o.payload[0])
            return false;
        return payload[1] == 0 ? payload[2] == o.payload[2] : temperature32() == o.temperature32();
    case Dali::SetRgbwaColour:
        return std::equal(payload, payload + 6, o.payload);
    default:
        return true;
    }
}

void DaliActionData::write(OutStream& stream) const
{
    stream << quint16(interface);
    stream << quint8(kind) << quint8(fade) << quint8(address) << quint8(curveByte);
    switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        stream << quint8(payload[0]);
        break;
    case Dali::SetXyColour:
        stream << x() << y() << quint8(payload[4]) << quint8(payload[5]) << quint8(payload[6])
               << quint8(payload[7]);
        break;
    case Dali::SetColourTemperature:
        stream << quint8(payload[0]) << quint8(payload[1]);
        if (payload[1] == 1)
            stream << temperature32();
        else if (payload[1] == 0)
            stream << quint8(payload[2]);
        break;
    case Dali::SetRgbwaColour:
        for (int i = 0; i < 6; ++i)
            stream << quint8(payload[i]);
        break;
    default:
        break;
    }
}

void DaliActionData::read(InStream& stream)
{
    const quint16 v = stream.version();
    clear();
    // The packed layouts; each stored form is read by the version that wrote it.
    if (v <= 119) {
        quint32 w = 0;
        stream >> w;
        copyAll(*this, fromLayoutA(w));
        return;
    }
    if (v <= 176) {
        quint64 w = 0;
        stream >> w;
        copyAll(*this, fromLayoutB(w));
        return;
    }
    if (v <= 254) {
        quint32 w = 0;
        quint64 value = 0;
        stream >> w >> value;
        copyAll(*this, fromLayoutC(w, value));
        return;
    }

    if (v > 777) {
        quint16 storedInterface = 0;
        stream >> storedInterface;
        interface = qint16(storedInterface);
    } else {
        quint8 storedInterface = 0;
        stream >> storedInterface;
        interface = storedInterface == 255 ? qint16(-1) : qint16(storedInterface);
    }
    stream >> kind >> fade >> address;
    if (v >= 534)
        stream >> curveByte;

    switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        stream >> payload[0];
        break;
    case Dali::SetXyColour: {
        quint16 xValue = 0, yValue = 0;
        if (v > 654) {
            stream >> xValue >> yValue;
        } else {
            quint8 xb = 0, yb = 0;
            stream >> xb >> yb;
            xValue = widenCoordinate(xb);
            yValue = widenCoordinate(yb);
        }
        put16(payload + 0, xValue);
        put16(payload + 2, yValue);
        stream >> payload[4];
        if (v >= 260)
            stream >> payload[5] >> payload[6] >> payload[7];
        break;
    }
    case Dali::SetColourTemperature:
        stream >> payload[0];
        if (v <= 681)
            payload[1] = 0;
        else
            stream >> payload[1];
        if (payload[1] == 1) {
            quint32 value = 0;
            stream >> value;
            put32(payload + 2, value);
        } else if (payload[1] == 0) {
            stream >> payload[2];
        }
        break;
    case Dali::SetRgbwaColour:
        for (int i = 0; i < 6; ++i)
            stream >> payload[i];
        break;
    default:
        break;
    }
}

DaliActionData DaliActionData::fromLayoutA(quint32 word)
{
    DaliActionData d = fromHeaderWord(word);
    d.payload[0] = quint8(word >> 24);
    return d;
}

DaliActionData DaliActionData::fromLayoutB(quint64 word)
{
    DaliActionData d = fromHeaderWord(quint32(word & 0xFFFFFFFFu));
    const auto bits = [word](int from) { return unsigned((word >> from) & 0xFF); };
    if (d.kind != Dali::SetXyColour) {
        d.payload[0] = quint8(bits(32));
        return d;
    }
    switch ((word >> 32) & 0xF) {
    case 0:
        put16(d.payload + 0, widenCoordinate(bits(52)));
        put16(d.payload + 2, widenCoordinate(bits(44)));
        d.payload[4] = quint8(bits(36));
        break;
    case 1:
        d.kind = Dali::SetColourTemperature;
        d.payload[1] = 0;
        d.payload[0] = quint8(bits(36));
        d.payload[2] = quint8(bits(44));
        break;
    default:
        d.payload[0] = quint8(bits(32));
        break;
    }
    return d;
}

DaliActionData DaliActionData::fromLayoutC(quint32 word, quint64 value)
{
    DaliActionData d = fromHeaderWord(word);
    const auto bits = [value](int from) { return quint8((value >> from) & 0xFF); };
    if (d.kind != Dali::SetXyColour) {
        d.payload[0] = bits(0);
        return d;
    }
    switch (value & 0xF) {
    case 0: {
        const quint16 xValue = widenCoordinate(bits(20));
        put16(d.payload + 0, xValue);
        put16(d.payload + 2, widenCoordinate(bits(12)));
        d.payload[4] = bits(4);
        d.payload[5] = quint8(xValue & 0xFF);
        d.payload[6] = 0;
        d.payload[7] = 0;
        break;
    }
    case 1:
        d.kind = Dali::SetColourTemperature;
        d.payload[1] = 0;
        d.payload[0] = bits(4);
        d.payload[2] = bits(12);
        break;
    case 2:
        d.kind = Dali::SetRgbwaColour;
        d.payload[0] = bits(44);
        d.payload[1] = bits(36);
        d.payload[2] = bits(28);
        d.payload[3] = bits(20);
        d.payload[4] = bits(12);
        d.payload[5] = bits(4);
        break;
    default:
        d.payload[0] = bits(0);
        break;
    }
    return d;
}

void splitRgbToRgbwa(quint8& red, quint8& green, quint8& blue, quint8& white, quint8& amber,
                     bool subtractWhite)
{
    amber = std::min(red, green);
    white = std::min({red, green, blue});
    if (subtractWhite && white != 0) {
        red = quint8(red - white);
        green = quint8(green - white);
        blue = quint8(blue - white);
    }
}
