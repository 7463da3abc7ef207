#pragma once
// Small rules of the live editor over fixture models, shared by its source files.

#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"

#include <algorithm>

namespace EditorSupport {

inline bool isModeFunction(quint32 f)
{
    return f == 10 || f == 12 || f == 14 || f == 18;
}
inline bool isPairedValueFunction(quint32 f)
{
    return f == 11 || f == 13 || f == 15 || f == 19;
}
// A mode slot whose mode byte marks it as one single range of the value function.
inline bool isSingleRangeModeSlot(const ParamRange& r)
{
    return (r.mode & (4 | 8 | 16)) != 0;
}

constexpr quint16 DirectColourFlag = 4096;
constexpr quint8 DaliDirectColourKind = 3;

inline bool supportsDirectColour(const FixtureModelElement* me, const Fixture* fixture)
{
    return (me && (me->flags & DirectColourFlag) != 0) || (fixture && fixture->getDaliDeviceKind() == DaliDirectColourKind);
}

// Whether the element derives its intensity from its colour.
inline bool intensityIsColour(const FixtureModelElement& me)
{
    if (me.parameters.empty() || me.parameters.begin()->first != 0)
        return false;
    if (me.parameters.begin()->second.isVirtual)
        return (me.flags & 4097) != 0;
    return (me.flags & 4) != 0;
}

// The index of the slot holding the level, or -1 when none does.
inline int slotOf(const Parameter& def, quint16 level)
{
    return def.rangeIndexOf(level, false);
}

// From red, green and blue: amber = min(red, green), white = min(red, green, blue), both taken
// before any change; with subtract, the white is taken off red, green and blue.
inline void extractWhiteAmber(int& red, int& green, int& blue, int& white, int& amber, bool subtract)
{
    amber = std::min(red, green);
    white = std::min({red, green, blue});
    if (subtract && white != 0) {
        red -= white;
        green -= white;
        blue -= white;
    }
}

} // namespace EditorSupport
