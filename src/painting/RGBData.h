#pragma once
// The colour record the whole system exchanges: 8-bit red, green, blue and alpha, and a 16-bit
// component word whose low byte is the colour-temperature level (128 neutral) and whose high byte
// tells which of the five values are set (HasRed 0x01, HasGreen 0x02, HasBlue 0x04, HasAlpha 0x08,
// HasTemperature 0x10). A value whose bit is clear is not set and its byte means nothing.
//
// Only the widgets paint it, so the conversion to QColor is defined with the painting helpers;
// code that never converts (the compute library) uses this header alone. Its stored form belongs
// to the model (model/RGBData.h), which gives read and write their meaning.

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

#include <compare>
#include <vector>

QT_BEGIN_NAMESPACE
class QColor;
QT_END_NAMESPACE

class RGBData {
public:
    enum Flag : quint8 {
        HasRed = 0x01,
        HasGreen = 0x02,
        HasBlue = 0x04,
        HasAlpha = 0x08,
        HasTemperature = 0x10,
        HasRgb = HasRed | HasGreen | HasBlue,
        HasAll = 0x1F,
    };
    static constexpr quint8 NeutralTemperature = 128;
    static constexpr quint16 CompleteColour = 0x1F80;
    static constexpr quint16 NoColour = 0x1880;

    // The empty colour: black, opaque, neutral, with only alpha and temperature set (incomplete).
    constexpr RGBData() = default;
    constexpr RGBData(quint8 r, quint8 g, quint8 b, quint8 a = 255, quint16 components = CompleteColour)
        : red(r)
        , green(g)
        , blue(b)
        , alpha(a)
        , componentWord(components)
    {
    }

    // alpha << 24 | red << 16 | green << 8 | blue, the compact form some streams store.
    constexpr quint32 toArgb() const
    {
        return quint32(alpha) << 24 | quint32(red) << 16 | quint32(green) << 8 | blue;
    }
    static constexpr RGBData fromArgb(quint32 argb, quint16 components = CompleteColour)
    {
        return RGBData(quint8(argb >> 16), quint8(argb >> 8), quint8(argb), quint8(argb >> 24), components);
    }

    constexpr quint8 temperature() const { return quint8(componentWord & 0xFF); }
    constexpr void setTemperature(quint8 t) { componentWord = quint16((componentWord & 0xFF00) | t); }
    constexpr quint8 flags() const { return quint8(componentWord >> 8); }
    constexpr void setFlags(quint8 f) { componentWord = quint16(quint16(f) << 8 | (componentWord & 0xFF)); }
    constexpr bool has(quint8 flagBits) const { return (flags() & flagBits) == flagBits; }

    // All five values set.
    constexpr bool isComplete() const { return (flags() & HasAll) == HasAll; }
    // RGB with each byte scaled by 257 when red, green, blue and alpha are set, otherwise an
    // invalid colour. The temperature never shows.
    QColor toColor() const;

    // Level scale of the colour widgets: byte / 255, and back rounded and capped.
    static constexpr float levelFromByte(quint8 byte) { return float(byte) / 255.0f; }
    static constexpr quint8 byteFromLevel(float level)
    {
        // Negative and NaN levels give 0; large ones are capped before the conversion.
        const float scaled = level * 255.0f + 0.5f;
        if (!(scaled > 0.0f))
            return 0;
        return scaled >= 255.0f ? quint8(255) : quint8(scaled);
    }

    friend constexpr bool operator==(const RGBData&, const RGBData&) = default;
    // Lexicographic over the six bytes in their order: red, green, blue, alpha, temperature, flags.
    friend constexpr std::strong_ordering operator<=>(const RGBData& a, const RGBData& b)
    {
        const auto key = [](const RGBData& c) {
            return quint64(c.red) << 40 | quint64(c.green) << 32 | quint64(c.blue) << 24 | quint64(c.alpha) << 16
                   | quint64(c.temperature()) << 8 | c.flags();
        };
        return key(a) <=> key(b);
    }

    // The stored form: the readRecordFields and writeRecordFields that the owner of the stream
    // declares beside it (model/RGBData.h for the archive streams).
    template <class In>
    void read(In& in)
    {
        readRecordFields(in, *this);
    }
    template <class Out>
    void write(Out& out) const
    {
        writeRecordFields(out, *this);
    }

    // Makes RGBData and std::vector<RGBData> known to the meta-type system (queued signals and
    // variants; the vector also as a sequential container). Safe to call more than once.
    static void registerMetaTypes();

    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    quint8 alpha = 255;
    quint16 componentWord = NoColour;
};

Q_DECLARE_METATYPE(RGBData)
// std::vector<RGBData> is a meta-type through Qt's own declaration for std::vector.
