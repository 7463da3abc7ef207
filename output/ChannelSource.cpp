#include "output/ChannelSource.h"

QDataStream& operator<<(QDataStream& out, OutputDriverType type) { return out << quint16(type); }

QDataStream& operator>>(QDataStream& in, OutputDriverType& type)
{
    quint16 value = 0;
    in >> value;
    type = OutputDriverType(value);
    return in;
}

void registerOutputDriverType()
{
    // Equality, ordering and the stream operators come with the meta type in Qt 6.
    qRegisterMetaType<OutputDriverType>("OutputDriverType");
}

void ChannelSource::setPointer(const quint8* pointer)
{
    source = quint64(quintptr(pointer));
    flags = quint8((flags & ~SourceMask) | PointerKind);
}

void ChannelSource::setValue(quint8 value)
{
    source = value;
    flags = quint8((flags & ~SourceMask) | ValueKind);
}

void ChannelSource::setTableSource(quint32 tableIndex, quint32 pixel, int component, bool highByte)
{
    quint32 position = 0;
    quint8 kind = ColourTableKind;
    switch (component) {
    case Red:
    case Green:
    case Blue:
        position = pixel * ChannelSourceTable::ColourStride + quint32(component) * 2;
        break;
    case Amber:
    case White:
        position = pixel * ChannelSourceTable::CalculatedStride + quint32(component - Amber) * 2;
        kind = CalculatedTableKind;
        break;
    default:
        return;
    }
    if (highByte)
        ++position;
    source = quint64(tableIndex) | (quint64(position) << 32);
    flags = quint8((flags & ~SourceMask) | kind);
}

void ChannelSource::clearSource()
{
    source = 0;
    flags = quint8(flags & ~SourceMask);
}

void ChannelSource::copySourceFrom(const ChannelSource& other)
{
    source = other.source;
    flags = quint8((flags & ~SourceMask) | (other.flags & SourceMask));
}

void ChannelSource::park(quint8 value)
{
    parkValue = value;
    flags |= Parked;
}

void ChannelSource::unpark()
{
    parkValue = 0;
    flags = quint8(flags & ~Parked);
}

void ChannelSource::setHold1(quint8 value)
{
    holdValue1 = value;
    flags |= Hold1;
}

void ChannelSource::clearHold1()
{
    holdValue1 = 0;
    flags = quint8(flags & ~Hold1);
}

void ChannelSource::setHold2(quint8 value)
{
    holdValue2 = value;
    flags |= Hold2;
}

void ChannelSource::clearHold2()
{
    holdValue2 = 0;
    flags = quint8(flags & ~Hold2);
}

// ---- The table

std::array<ChannelSourceTable::Entry, ChannelSourceTable::Capacity>& ChannelSourceTable::entries()
{
    static std::array<Entry, Capacity> table{};
    return table;
}

void ChannelSourceTable::set(int controllerId, const quint8* colour, const quint8* calculated, quint32 pixelCount)
{
    if (!isValidIndex(controllerId))
        return;
    entries()[std::size_t(controllerId)] = {colour, calculated, pixelCount};
}

void ChannelSourceTable::clear(int controllerId) { set(controllerId, nullptr, nullptr, 0); }

void ChannelSourceTable::clearAll() { entries().fill(Entry{}); }

quint8 ChannelSourceTable::colourByte(quint32 index, quint32 position)
{
    if (!isValidIndex(index))
        return 0;
    const Entry& e = entries()[index];
    if (!e.colour || quint64(position) >= quint64(e.pixelCount) * ColourStride)
        return 0;
    return e.colour[position];
}

quint8 ChannelSourceTable::calculatedByte(quint32 index, quint32 position)
{
    if (!isValidIndex(index))
        return 0;
    const Entry& e = entries()[index];
    if (!e.calculated || quint64(position) >= quint64(e.pixelCount) * CalculatedStride)
        return 0;
    return e.calculated[position];
}
