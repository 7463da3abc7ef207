#pragma once
// Where each output channel of a universe takes its value from: one 16-byte record per channel.
// A record points at a play element's level byte, holds a fixed value, or names a byte of a
// compositor's output through the channel-source table; park and the two hold values sit above
// every source, so parking never disturbs a patch and unpatching never clears a park.
//
// The protocol type of an output driver (OutputDriverType) is numbered like the universe
// protocol types.

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

#include <array>
#include <cstdint>

enum class OutputDriverType : quint16 {
    Dmx = 1,
    Trellnet = 2,
    ArtNet = 4,
    Kinet = 8,
    Sacn = 16,
    Dvi = 32,
    ZekDmx = 64,
    FovDmx = 128,
    FovSdi = 256,
    Dali = 512,
    NLightWallpod = 1024,
};
Q_DECLARE_METATYPE(OutputDriverType)

QDataStream& operator<<(QDataStream& out, OutputDriverType type);
QDataStream& operator>>(QDataStream& in, OutputDriverType& type);
// Registers the type with Qt's meta-type system (equality, ordering and the stream operators).
void registerOutputDriverType();

struct ChannelSource {
    enum Flag : quint8 {
        PointerKind = 0x01,
        ValueKind = 0x02,
        Parked = 0x04,
        Hold1 = 0x08,
        Hold2 = 0x10,
        ColourTableKind = 0x20,
        CalculatedTableKind = 0x40,
    };
    static constexpr quint8 SourceMask = PointerKind | ValueKind | ColourTableKind | CalculatedTableKind;

    // Components of a table source: 0-2 from the colour buffer, 3-4 from the calculated buffer.
    enum Component { Red = 0, Green = 1, Blue = 2, Amber = 3, White = 4 };

    // By kind: the address of the value byte; the value in the first byte; or the table index
    // (low 32 bits) and the byte position (high 32 bits).
    quint64 source = 0;
    quint8 parkValue = 0;
    quint8 holdValue1 = 0;
    quint8 holdValue2 = 0;
    quint8 flags = 0;

    // The channel's value: park, hold 1, hold 2, colour table, calculated table, pointer, value,
    // else 0. A table source of a table entry without a buffer reads 0.
    inline quint8 value() const;

    bool isPatched() const { return (flags & SourceMask) != 0; }
    bool isParked() const { return (flags & Parked) != 0; }

    void setPointer(const quint8* pointer);
    void setValue(quint8 value);
    // component: see Component; the position is pixel × stride + the component's offset, plus 1
    // for the high byte.
    void setTableSource(quint32 tableIndex, quint32 pixel, int component, bool highByte);
    // Drops the source; park and holds stay.
    void clearSource();
    // Takes the source (kind and data) of another record; park and holds stay.
    void copySourceFrom(const ChannelSource& other);

    void park(quint8 value);
    void unpark();
    void setHold1(quint8 value);
    void clearHold1();
    void setHold2(quint8 value);
    void clearHold2();

    quint32 tableIndex() const { return quint32(source); }
    quint32 tablePosition() const { return quint32(source >> 32); }
};
static_assert(sizeof(ChannelSource) == 16);

// The compositor output of each controller, for the table sources of the output drivers: per
// controller id the colour buffer (8 bytes a pixel: red, green, blue, alpha as 16-bit values, low
// byte first) and the calculated buffer (4 bytes a pixel: amber and white). The compositor
// element replaces its controller's entry every pass before the drivers build their frames; both
// run on the playback thread.
class ChannelSourceTable {
public:
    static constexpr int Capacity = 40;
    static constexpr quint32 ColourStride = 8;
    static constexpr quint32 CalculatedStride = 4;

    struct Entry {
        const quint8* colour = nullptr;
        const quint8* calculated = nullptr;
        quint32 pixelCount = 0; // the buffers' pixels; bytes past them read as 0
    };

    // A controller id outside 0 to 39 has no entry: setting it does nothing, and table sources
    // naming it read 0.
    static void set(int controllerId, const quint8* colour, const quint8* calculated, quint32 pixelCount);
    static void clear(int controllerId);
    static void clearAll();
    static bool isValidIndex(qint64 index) { return index >= 0 && index < Capacity; }
    // The byte at a position of the colour or calculated buffer; 0 when there is none.
    static quint8 colourByte(quint32 index, quint32 position);
    static quint8 calculatedByte(quint32 index, quint32 position);

private:
    static std::array<Entry, Capacity>& entries();
};

quint8 ChannelSource::value() const
{
    // The common case first: a play element's level, or a fixed value, and nothing above it.
    if (flags == PointerKind)
        return *reinterpret_cast<const quint8*>(quintptr(source));
    if (flags == ValueKind)
        return quint8(source);
    if (flags & Parked)
        return parkValue;
    if (flags & Hold1)
        return holdValue1;
    if (flags & Hold2)
        return holdValue2;
    if (flags & ColourTableKind)
        return ChannelSourceTable::colourByte(tableIndex(), tablePosition());
    if (flags & CalculatedTableKind)
        return ChannelSourceTable::calculatedByte(tableIndex(), tablePosition());
    if (flags & PointerKind)
        return *reinterpret_cast<const quint8*>(quintptr(source));
    if (flags & ValueKind)
        return quint8(source);
    return 0;
}

// The compositor element's call: replaces the controller's table entry.
inline void setChannelSourceTable(int controllerId, const quint8* colour, const quint8* calculated, quint32 pixelCount)
{
    ChannelSourceTable::set(controllerId, colour, calculated, pixelCount);
}
