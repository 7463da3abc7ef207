#include "programming/ElementColours.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

namespace {

quint8 channel(const RGBData& c, int i)
{
    switch (i) {
    case 0:
        return c.red;
    case 1:
        return c.green;
    case 2:
        return c.blue;
    case 3:
        return c.alpha;
    default:
        return Colour::temperature(c);
    }
}

void setChannel(RGBData& c, int i, quint8 v)
{
    switch (i) {
    case 0:
        c.red = v;
        break;
    case 1:
        c.green = v;
        break;
    case 2:
        c.blue = v;
        break;
    case 3:
        c.alpha = v;
        break;
    default:
        Colour::setTemperature(c, v);
        break;
    }
}

} // namespace

RGBDataList readColourList(InStream& in)
{
    RGBDataList colours;
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        RGBData c;
        c.read(i);
        colours.push_back(c);
    });
    return colours;
}

void writeColourList(OutStream& out, const RGBDataList& colours)
{
    Model::writeCounted(out, ClassCode::Vector, colours, [](OutStream& o, const RGBData& c) { c.write(o); });
}

RGBDataList legacyColours(const InStream& in)
{
    const QVariant v = in.contextValue(LegacyColoursContext);
    if (!v.isValid() || !v.canConvert<RGBDataList>())
        return {};
    return v.value<RGBDataList>();
}

RGBData legacyColour(const InStream& in, std::size_t index)
{
    const RGBDataList colours = legacyColours(in);
    return index < colours.size() ? colours[index] : RGBData();
}

void setLegacyColours(InStream& in, const RGBDataList& colours)
{
    in.setContextValue(LegacyColoursContext, QVariant::fromValue(colours));
}

void clearLegacyColours(InStream& in)
{
    if (in.contextValue(LegacyColoursContext).isValid())
        in.setContextValue(LegacyColoursContext, QVariant());
}

void mergeColour(RGBData& edit, const RGBData& other)
{
    quint8 mask = Colour::mask(edit);
    for (int i = 0; i < 5; ++i)
        if (channel(edit, i) != channel(other, i))
            mask &= quint8(~(1u << i));
    Colour::setMask(edit, mask);
}

void applyColour(RGBData& target, const RGBData& edit)
{
    const quint8 editMask = Colour::mask(edit);
    quint8 mask = Colour::mask(target);
    for (int i = 0; i < 5; ++i) {
        if (editMask & (1u << i)) {
            setChannel(target, i, channel(edit, i));
            mask |= quint8(1u << i);
        }
    }
    Colour::setMask(target, mask);
}

void mergeColourList(RGBDataList& edit, const RGBDataList& other)
{
    if (edit.size() != other.size()) {
        edit.clear();
        return;
    }
    for (std::size_t i = 0; i < edit.size(); ++i)
        mergeColour(edit[i], other[i]);
}

void applyColourList(RGBDataList& target, const RGBDataList& edit)
{
    if (edit.empty())
        return;
    const std::size_t oldLength = target.size();
    target.resize(edit.size());
    for (std::size_t i = 0; i < edit.size(); ++i) {
        if (i < oldLength)
            applyColour(target[i], edit[i]);
        else
            target[i] = edit[i];
    }
}
