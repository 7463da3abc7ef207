// The effect amplitude of a level element: the effect size scaled to the function's dimmer range,
// growing with the element's fade-in.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "programming/Lkel.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

TEST(LevelEffectSize, ScaledToTheDimmerRangeAndFadedIn)
{
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    struct Case {
        const char* name;
        FunctionSpec function;
        quint8 size;
        int target;
        int halfWay; // after half of a 100-tick linear fade from 0
    };
    const Case cases[] = {
        {"8-bit range 10..110", {FunctionKind::Pan, Parameter::Ltp8, 0, false, false, 10, 110}, 128, 50, 25},
        {"8-bit full range", {FunctionKind::Pan}, 255, 255, 128},
        {"16-bit range of 1000", {FunctionKind::Pan, Parameter::Ltp16, 0, false, false, 0, 1000}, 51, 200, 100},
        {"no size", {FunctionKind::Pan}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFixElement element;
        element.initialise(5, model({c.function}), 0, {});
        element.setCurves(engine.curves());
        PlayParam& p = *element.params().begin()->second;
        Lkel l;
        l.setType(LKEL_VALUE);
        l.setTarget(100);
        l.setFxTable(1);
        l.setFxSize(c.size);
        l.setValues(100, 0, 100);
        AddLookData data;
        data.elementFade = 100;
        qint32 target = 0, halfWay = 0;
        if (p.is16Bit()) {
            LtpPlayEl<unsigned short> el(a, 1, &a.fxTimer);
            el.initialise(l, p, data);
            target = el.fxAmpTarget;
            a.time = 50;
            el.calculateCurrent();
            halfWay = el.fxAmp;
        } else {
            LtpPlayEl<unsigned char> el(a, 1, &a.fxTimer);
            el.initialise(l, p, data);
            target = el.fxAmpTarget;
            a.time = 50;
            el.calculateCurrent();
            halfWay = el.fxAmp;
        }
        a.time = 0;
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(halfWay, c.halfWay);
    }
}

} // namespace
