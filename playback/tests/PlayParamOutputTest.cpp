// How a parameter turns its level into its output: the virtual intensity scale of 8- and 16-bit
// intensities, and colour functions scaled by that intensity (with offset and inversion).

#include "PlayElTestSupport.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct ParamOutput : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    PlayFixElement element;

    void build(std::initializer_list<FunctionSpec> functions, quint16 flags = 0)
    {
        element.initialise(5, model(functions, flags), 0, {});
        element.setCurves(engine.curves());
    }
    void set(quint32 kind, quint16 value)
    {
        PlayParam* p = element.param(kind);
        ASSERT_TRUE(p);
        if (p->is16Bit())
            add(*p, level<unsigned short>(a, *p, value, 0, 0), true);
        else
            add(*p, level(a, *p, value, 0, 0), true);
    }
};

TEST_F(ParamOutput, VirtualIntensityScaleOfEveryLevel)
{
    struct Case {
        int type;
        quint16 level;
        qint32 scale; // v x 257 + (v >> 7) for 8 bits, v + (v >> 15) for 16 bits
    };
    const Case cases[] = {
        {Parameter::Ltp8, 0, 0},          {Parameter::Ltp8, 1, 257},        {Parameter::Ltp8, 127, 32639},
        {Parameter::Ltp8, 128, 32897},    {Parameter::Ltp8, 255, 0x10000},  {Parameter::Ltp16, 1, 1},
        {Parameter::Ltp16, 32767, 32767}, {Parameter::Ltp16, 32768, 32769}, {Parameter::Ltp16, 65535, 0x10000},
    };
    for (const Case& c : cases) {
        build({{FunctionKind::Intensity, c.type, 0, true}});
        set(FunctionKind::Intensity, c.level);
        element.refresh();
        EXPECT_EQ(element.intensityScale, c.scale) << c.type << " " << c.level;
        EXPECT_EQ(element.intensityParam()->output, c.level);
    }
}

TEST_F(ParamOutput, ColourScaledByTheVirtualIntensity)
{
    struct Case {
        quint8 intensity;
        quint8 level;
        bool invert;
        quint16 expected;
    };
    const Case cases[] = {
        {255, 200, false, 200},
        {128, 200, false, 100}, // scale 32897: (32897 x 200 + 0x8000) >> 16
        {128, 200, true, 155},
        {0, 200, false, 0},
        {0, 200, true, 255},
    };
    for (const Case& c : cases) {
        build({{FunctionKind::Intensity, Parameter::Ltp8, 0, true}, {FunctionKind::Pan, Parameter::Ltp8, 0, false, true}});
        element.param(FunctionKind::Pan)->setInvert(c.invert);
        set(FunctionKind::Intensity, c.intensity);
        set(FunctionKind::Pan, c.level);
        element.refresh();
        EXPECT_EQ(element.param(FunctionKind::Pan)->output, c.expected)
            << int(c.intensity) << " " << int(c.level) << " " << c.invert;
    }
}

} // namespace

namespace {

TEST_F(ParamOutput, CurveIndexesBeyondTheTableLeaveTheLevel)
{
    FixtureSettings settings;
    settings.dimmerCurve = 4000; // past the engine's dimmer curves
    element.initialise(5, model({{FunctionKind::Intensity}, {FunctionKind::Pan, Parameter::Ltp16, 0, false, true}}), 0,
                       settings);
    element.setCurves(engine.curves());
    set(FunctionKind::Intensity, 200);
    set(FunctionKind::Pan, 40000);
    element.refresh();
    EXPECT_EQ(element.intensityParam()->output, 200);
    EXPECT_EQ(element.param(FunctionKind::Pan)->output, 40000);
    element.setDimmerCurve(Brevix::MAX_DIMMERCURVE_OBJECTS);
    element.refresh();
    EXPECT_EQ(element.intensityParam()->output, 200);
}

} // namespace
