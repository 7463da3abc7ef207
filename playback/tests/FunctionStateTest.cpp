// What the plan and the tooltips show of a function: the slot text, the second slot text of
// wheels, the percentage (centred ranges from -100 % to +100 %) and the output percentage.

#include "PlayElTestSupport.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

ParamRange range(quint16 from, quint16 to, const char* name, quint16 flags = 0, quint16 mode = 0)
{
    ParamRange r;
    r.from = from;
    r.to = to;
    r.name = QString::fromLatin1(name);
    r.flags = flags;
    r.mode = mode;
    return r;
}

TEST(FunctionStates, PercentagesAndSlotTexts)
{
    struct Case {
        const char* name;
        quint32 kind;
        std::vector<ParamRange> ranges;
        quint8 value;
        const char* slot;
        const char* second;
        qint32 percentage;       // 16.16
        qint32 outputPercentage; // wheels only
    };
    const quint16 centred = 0x0004;
    const std::vector<ParamRange> colours = {range(0, 127, "Red"), range(128, 255, "Blue")};
    const std::vector<Case> cases = {
        // Centred: w = 255, m = (254 << 15) / 255 = 32639, s = 0x20000 - 2m = 65794.
        {"centred top", FunctionKind::Pan, {range(0, 255, "Pan", centred)}, 255, "Pan", "", 0x640000, 0},
        {"centred bottom", FunctionKind::Pan, {range(0, 255, "Pan", centred)}, 0, "Pan", "", 257 * 200 - 0x640000, 0},
        {"centred middle", FunctionKind::Pan, {range(0, 255, "Pan", centred)}, 127, "Pan", "", 0, 0},
        {"centred above middle", FunctionKind::Pan, {range(0, 255, "Pan", centred)}, 128, "Pan", "", 51000, 0},
        {"plain", FunctionKind::Pan, {range(0, 255, "Pan")}, 128, "Pan", "", 32896 * 100, 0},
        {"marker", FunctionKind::Pan, {range(0, 255, "Half*", ParamRange::HiddenMarker)}, 128, "Half", "", 0x320000, 0},
        // Wheels: between this slot and the next, the percentage counts down from 100 % to 50 %.
        {"wheel start", FixtureFunction::ColourWheel, colours, 0, "Red", "", 0x640000, 0},
        {"wheel within", FixtureFunction::ColourWheel, colours, 64, "Red", "Blue", 0x640000 - 33026 * 50, 26},
        {"wheel last slot", FixtureFunction::ColourWheel, colours, 200, "Blue", "Red", 0x640000 - 37154 * 50, 79},
        {"split slot", FixtureFunction::GoboWheel, {range(0, 127, "Open"), range(128, 255, "Split", 0x0020)}, 200, "Open",
         "Split", 0x320000 - 37154 * 50, 79},
        {"continuous mode", FixtureFunction::GoboWheel2, {range(0, 127, "Spin", 0, 0x04), range(128, 255, "Stop")}, 64,
         "Spin", "", 33026 * 100, 50},
        {"centred wheel below the middle", FixtureFunction::ColourWheel2, {range(0, 255, "Rotate", centred)}, 0, "Rotate",
         "Rotate", -(257 * 200 - 0x640000) / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackEngine engine;
        TestPlayback a{engine, 1, 0};
        auto m = model({{c.kind}});
        auto& ranges = m->elements[0].parameters[c.kind].ranges;
        ranges.assign(c.ranges.begin(), c.ranges.end());
        PlayFixElement element;
        element.initialise(9, m, 0, {});
        element.setCurves(engine.curves());
        PlayParam* p = element.param(c.kind);
        ASSERT_TRUE(p);
        add(*p, level(a, *p, c.value, 0, 0), true);
        element.refresh();
        ASSERT_EQ(p->lastOutput, c.value);
        FunctionState state;
        element.getFunctionState(c.kind, state);
        EXPECT_EQ(state.slotText, QString::fromLatin1(c.slot));
        EXPECT_EQ(state.secondText, QString::fromLatin1(c.second));
        EXPECT_EQ(state.percentage, c.percentage);
        EXPECT_EQ(state.outputPercentage, c.outputPercentage);
        EXPECT_EQ(state.flags, c.ranges.front().mode);
    }
}

} // namespace
