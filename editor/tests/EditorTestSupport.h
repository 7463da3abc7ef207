#pragma once
// Small fixture models for the live editor's tests: a colour wheel whose "Red" wraps round the
// end of the channel, a colour mode pair, CMY with intensity, and an RGBW DALI model.

#include "fixtures/Function.h"
#include "model/fixtures/FixtureModel.h"

#include "../../model/fixtures/tests/ProjectTestSupport.h"

#include <initializer_list>

namespace EditorTest {

inline ParamRange slot(quint16 from, quint16 to, const char* name, quint16 flags = 0, quint16 mode = 0)
{
    ParamRange r;
    r.from = from;
    r.to = to;
    r.name = QString::fromUtf8(name);
    r.flags = flags;
    r.mode = mode;
    return r;
}

inline Parameter parameter(std::initializer_list<ParamRange> ranges, quint16 defaultValue = 0,
                           int type = Parameter::Ltp8)
{
    Parameter p;
    p.type = type;
    p.offset = 0;
    p.defaultValue = defaultValue;
    for (const ParamRange& r : ranges)
        p.ranges.push_back(r);
    return p;
}

inline Parameter plain(quint16 defaultValue = 0)
{
    return parameter({slot(0, 255, "", ParamRange::DefaultRange)}, defaultValue);
}

// One element per call, each with the given parameters.
inline FixtureModel model(const QString& name, std::initializer_list<std::pair<quint32, Parameter>> parameters,
                          quint16 elementCount = 1, quint16 flags = 0)
{
    FixtureModel m = ModelTest::barModel(elementCount, 4, name);
    for (FixtureModelElement& e : m.elements) {
        e.flags = flags;
        for (const auto& [function, p] : parameters)
            e.parameters[function] = p;
    }
    return m;
}

// A wheel whose "Red" (0-19) continues in its last slot (240-255, flagged as the wrapped part),
// with "Blue" 20-39 and "Open" 40-59.
inline Parameter wrappingWheel()
{
    return parameter({slot(0, 19, "Red", ParamRange::HiddenMarker), slot(20, 39, "Blue"),
                      slot(40, 59, "Open", ParamRange::DefaultRange), slot(240, 255, "Red", 32)});
}

// A plain wheel: "Red" 0-99, "Green" 100-199.
inline Parameter plainWheel()
{
    return parameter({slot(0, 99, "Red", ParamRange::DefaultRange), slot(100, 199, "Green")});
}

// Colour mode: "Wheel" 0-127 (plain), "Rotate" 128-255 (mode byte 8: one range).
inline Parameter colourMode()
{
    return parameter({slot(0, 127, "Wheel", ParamRange::DefaultRange), slot(128, 255, "Rotate", 0, 8)});
}

} // namespace EditorTest
