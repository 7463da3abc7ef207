#pragma once
// Field helpers shared by the element parameter records: the multi-selection rules of single
// fields, loop pairs, gradients and floats, and the colours that old streams kept outside the
// records.

#include "programming/ColourGradient.h"
#include "programming/ElementColours.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

namespace RecordFields {

// A field that differs takes its marker; a field not at its marker is copied.
template <class T>
void merge(T& edit, const T& other, T marker)
{
    if (!(edit == other))
        edit = marker;
}
template <class T>
void apply(T& target, const T& edit, T marker)
{
    if (!(edit == marker) && !(edit == target))
        target = edit;
}

// Floats compare as numbers: a NaN never equals anything, so it always merges to the marker
// and, as an edit value, is always copied.
inline void mergeFloat(float& edit, float other, float marker)
{
    if (!(edit == other))
        edit = marker;
}
inline void applyFloat(float& target, float edit, float marker)
{
    if (!(edit == marker) && !(edit == target))
        target = edit;
}

inline constexpr float LargestFloat = 3.4028235e38f;
inline constexpr quint32 MixedPeriodOrCount = 0xFFFFFFFF;
inline constexpr qint32 MixedTime = 0x7FFFFFFF;

// The by-period flag and the period in milliseconds (or the loop count) always travel together.
struct LoopPair {
    bool byPeriod = false;
    quint32 periodOrCount = 0;

    void read(InStream& in) { in >> byPeriod >> periodOrCount; }
    void write(OutStream& out) const { out << byPeriod << periodOrCount; }
    friend bool operator==(const LoopPair&, const LoopPair&) = default;
    void mergeMixed(const LoopPair& other)
    {
        if (!(*this == other))
            periodOrCount = MixedPeriodOrCount;
    }
    void applyEdited(const LoopPair& edit)
    {
        if (edit.periodOrCount != MixedPeriodOrCount)
            *this = edit;
    }
};

// Old streams (version 350 and older) kept the element's colours before the record.
inline void readColour(InStream& in, RGBData& colour, std::size_t legacyIndex)
{
    if (in.version() <= 350)
        colour = legacyColour(in, legacyIndex);
    else
        colour.read(in);
}
inline void readColours(InStream& in, RGBDataList& colours)
{
    if (in.version() <= 350)
        colours = legacyColours(in);
    else
        colours = readColourList(in);
}

inline void readGradient(InStream& in, ColourGradient& gradient)
{
    gradient.clear();
    Model::readRecord(in, gradient);
}
inline void writeGradient(OutStream& out, const ColourGradient& gradient)
{
    Model::writeRecord(out, gradient);
}
// An edit gradient is always emptied; an empty edit gradient leaves the targets' gradients.
inline void mergeGradient(ColourGradient& edit, const ColourGradient&)
{
    edit.clear();
}
inline void applyGradient(ColourGradient& target, const ColourGradient& edit)
{
    if (edit.hasPoints() && edit != target)
        target = edit;
}

// A colour merged and applied whole: a differing colour becomes the default colour (its mask is
// not complete), and only a complete edit colour is copied.
inline void mergeWholeColour(RGBData& edit, const RGBData& other)
{
    if (Colour::isComplete(edit) && !(edit == other))
        edit = RGBData();
}
inline void applyWholeColour(RGBData& target, const RGBData& edit)
{
    if (Colour::isComplete(edit))
        target = edit;
}

} // namespace RecordFields
