#pragma once
// A colour of the programming records: 8-bit red, green, blue and alpha with a 16-bit component
// word whose high byte carries the presence flags (0x1F80 for a complete colour, 0x1880 for no
// colour). Owners store it as six uint8 in their own field sequence, without a frame.

#include "model/ArchiveTypes.h"

#include <QtCore/QMetaType>

class RGBData {
public:
    static constexpr quint32 ArchiveTypeId = 186;
    static constexpr quint16 CompleteColour = 0x1F80;
    static constexpr quint16 NoColour = 0x1880;

    RGBData() = default;
    RGBData(quint8 r, quint8 g, quint8 b, quint8 a = 255, quint16 components = CompleteColour)
        : red(r)
        , green(g)
        , blue(b)
        , alpha(a)
        , componentWord(components)
    {
    }

    // alpha << 24 | red << 16 | green << 8 | blue, the compact form some streams store.
    quint32 toArgb() const { return quint32(alpha) << 24 | quint32(red) << 16 | quint32(green) << 8 | blue; }
    static RGBData fromArgb(quint32 argb, quint16 components = CompleteColour);

    // Six uint8: red, green, blue, alpha, the low then the high byte of the component word.
    // Streams of version 102 and older stored the flags as 1 (present) or anything else
    // (absent) in the high byte.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const RGBData&, const RGBData&) = default;

    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    quint8 alpha = 255;
    quint16 componentWord = NoColour;
};

// Colours travel in item-model roles and editor values.
Q_DECLARE_METATYPE(RGBData)
