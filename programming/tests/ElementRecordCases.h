#pragma once
// A row per element type code for the record tests: the type and how to fill a record of it so
// that every field differs from the default record and from its mixed marker.

#include "programming/ContentRecords.h"
#include "programming/ParticleSystem.h"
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

// A particle system whose every member differs from the default, with a 3 x 2 image whose rows
// are not a multiple of four bytes long.
inline ParticleSystem filledParticleSystem()
{
    ParticleSystem s;
    s.particleLifetime = 1500;
    s.numParticles = 300;
    s.setupValue = 7;
    s.setupSmallValue = 3;
    s.setupScale = 50.0f;
    s.texture = QImage(3, 2, QImage::Format_RGB888);
    s.texture.fill(0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            s.texture.setPixel(x, y, qRgb(10 * x, 100 + y, 200));
    ParticleSystem::SysParams& p = s.params;
    p.backgroundColour = filledColour();
    p.emitterPosition = {0.5, 0.25};
    p.emitterRadius = {0.1, 0.2};
    p.velocity = 80;
    p.velocityVariance = 5;
    p.direction = 90;
    p.directionVariance = 45;
    p.gravity = {0, -9.5};
    p.resistance = 0.5f;
    p.radialAccel = 1;
    p.radialAccelVariance = 2;
    p.tangentialAccel = 3;
    p.tangentialAccelVariance = 4;
    p.birthSize = 0.2f;
    p.deathSize = 0.9f;
    p.sizeVariation = 0.3f;
    p.startColour = filledColour(30);
    p.endColour = filledColour(60);
    p.additiveColour = true;
    p.opacityPath = ParticleSystem::OscillateSine;
    p.opacityPathArg = 0.5f;
    p.minOpacity = 0.1f;
    p.maxOpacity = 1.0f;
    return s;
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
