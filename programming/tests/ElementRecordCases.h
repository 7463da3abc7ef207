#pragma once
// A row per element type code for the record tests: the type and how to fill a record of it so
// that every field differs from the default record and from its mixed marker.

#include "programming/ContentRecords.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TwoDEffectRecords.h"
#include "programming/TimelineElParameters.h"

#include "ProgrammingTestSupport.h"

#include <functional>
#include <vector>

namespace ProgrammingTest {

struct RecordCase {
    qint32 type;
    std::function<void(TimelineElParameters&)> fill;
    // False where merging two equal records still marks something (gradients, text slots).
    bool equalMergeKeeps = true;
    // What a wholly mixed edit does to a filled record; null: nothing.
    std::function<void(TimelineElParameters&)> afterWhollyMixed = nullptr;
};

inline void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << "type " << c.type;
}

inline TimelineElParameters defaultOf(qint32 type)
{
    TimelineElParameters p;
    p.setType(type);
    return p;
}

inline TimelineElParameters filledOf(const RecordCase& c)
{
    TimelineElParameters p = defaultOf(c.type);
    c.fill(p);
    return p;
}

// A complete colour whose every channel differs from the default colour.
inline RGBData filledColour(quint8 base = 10)
{
    return RGBData(base, quint8(base + 1), quint8(base + 2), quint8(base + 3), quint16(0x1F00 | (base + 4)));
}

inline ColourGradient filledGradient()
{
    ColourGradient g;
    g.addPoint(0, RGBData(255, 0, 0));
    g.addPoint(40000, RGBData(0, 0, 255));
    return g;
}

inline ContourParameters filledContour()
{
    ContourParameters c;
    c.angle = 30;
    c.curve = 5;
    c.repeatCount = 131072;
    c.repeatStyle = 1;
    return c;
}

inline RecordFields::LoopPair filledLoop()
{
    return {true, 1234};
}

std::vector<RecordCase> allRecordCases();

// An element's parameters as a stream of the version stored them: the type from version 100,
// the element's colours from 100 to 350, the preset number from 352, then the record's body.
// Before version 100 the element itself held the type and the colours.
inline TimelineElParameters readStoredParameters(quint16 version, qint32 type, const RGBDataList& colours,
                                        const std::function<void(OutStream&)>& body)
{
    const Stored stored(Form::Binary, version, [=](OutStream& out) {
        if (version >= 100)
            out << quint32(type);
        if (version >= 100 && version <= 350)
            writeColourList(out, colours);
        if (version >= 352)
            out << qint16(-1);
        body(out);
    });
    TimelineElParameters p;
    if (version < 100)
        p.setType(type);
    stored.read([&](InStream& in) {
        if (version < 100)
            setLegacyColours(in, colours);
        p.read(in);
    });
    return p;
}

} // namespace ProgrammingTest
