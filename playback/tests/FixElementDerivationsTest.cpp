// Colours a play fixture element derives after its parameters: the warm/cool white mix in each
// white mode, the virtual intensity with an inverted intensity, and masters with a lower maximum
// intensity.

#include "PlayElTestSupport.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct Derivations : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    PlayFixElement element;

    void build(std::shared_ptr<FixtureModel> m)
    {
        element.initialise(9, std::move(m), 0, {});
        element.setCurves(engine.curves());
    }
    void set(quint32 kind, quint16 value)
    {
        PlayParam* p = element.param(kind);
        ASSERT_TRUE(p);
        add(*p, level<unsigned short>(a, *p, value, 0, 0), true);
    }
    quint16 out(quint32 kind) const { return element.param(kind)->output; }
};

FunctionSpec wide(quint32 kind, bool isVirtual = false)
{
    return {kind, Parameter::Ltp16, 0, isVirtual};
}

TEST_F(Derivations, WhiteMixByMode)
{
    enum Layout { ThreeWhites, WarmAndCool, VirtualIntensity };
    struct Case {
        const char* name;
        Layout layout;
        quint16 flags;
        quint16 temperature; // 16384, 32768 and 49152 are the fractions 0x4000, 0x8000 and 0xC000
        quint16 warm, cool;
        int white; // -1: no White function
    };
    const quint16 wc = PlayFixElement::WarmCool;
    const quint16 w = PlayFixElement::HasWhite;
    const std::vector<Case> cases = {
        // White carries the middle: the two sides never overlap and White peaks at half.
        {"middle white, warm", ThreeWhites, quint16(wc | w), 16384, 32768, 0, 32768},
        {"middle white, cool", ThreeWhites, quint16(wc | w), 49152, 0, 32768, 32768},
        // Subtractive: both sides full at the middle, White still peaks there.
        {"subtractive, warm", ThreeWhites, quint16(wc | w | PlayFixElement::WhiteSubtractive), 16384, 65535, 32768, 32768},
        {"subtractive, cool", ThreeWhites, quint16(wc | w | PlayFixElement::WhiteSubtractive), 49152, 32768, 65535, 32768},
        // Additive with White present: the sides still split at the middle, White stays as programmed.
        {"additive with white", ThreeWhites, quint16(wc | w | PlayFixElement::WhiteAdditive), 16384, 32768, 0, 65535},
        // Without White: additive sides share the temperature, otherwise both are full at the middle.
        {"additive", WarmAndCool, quint16(wc | PlayFixElement::WhiteAdditive), 16384, 49151, 16384, -1},
        {"plain, warm", WarmAndCool, wc, 16384, 65535, 32768, -1},
        {"plain, cool", WarmAndCool, wc, 49152, 32768, 65535, -1},
        {"plain, middle", WarmAndCool, wc, 32768, 65535, 65535, -1},
        // A virtual intensity at half scales both sides.
        {"virtual intensity at half", VirtualIntensity, wc, 16384, 32768, 16384, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.layout) {
        case ThreeWhites:
            build(model({wide(FunctionKind::ColourTemperature), wide(FunctionKind::White), wide(FunctionKind::WarmWhite),
                         wide(FunctionKind::CoolWhite)},
                        c.flags));
            set(FunctionKind::White, 65535);
            break;
        case WarmAndCool:
            build(model({wide(FunctionKind::ColourTemperature), wide(FunctionKind::WarmWhite), wide(FunctionKind::CoolWhite)},
                        c.flags));
            break;
        case VirtualIntensity:
            build(model({wide(FunctionKind::Intensity, true), wide(FunctionKind::ColourTemperature),
                         wide(FunctionKind::WarmWhite), wide(FunctionKind::CoolWhite)},
                        c.flags));
            set(FunctionKind::Intensity, 32768);
            break;
        }
        set(FunctionKind::ColourTemperature, c.temperature);
        element.refresh();
        EXPECT_EQ(out(FunctionKind::WarmWhite), c.warm);
        EXPECT_EQ(out(FunctionKind::CoolWhite), c.cool);
        if (c.white >= 0) {
            EXPECT_EQ(out(FunctionKind::White), c.white);
        }
    }
}

TEST_F(Derivations, WithoutWhiteTheMixNeedsBothSides)
{
    build(model({wide(FunctionKind::ColourTemperature), wide(FunctionKind::WarmWhite)}, PlayFixElement::WarmCool));
    set(FunctionKind::WarmWhite, 1234);
    set(FunctionKind::ColourTemperature, 16384);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::WarmWhite), 1234);
}

TEST_F(Derivations, VirtualIntensityAndMasters)
{
    build(model({wide(FunctionKind::Pan)}, PlayFixElement::InvertIntensity));
    element.intensityScale = 0x4000;
    // A quarter of the value, and with the inverted intensity three quarters of full on top.
    EXPECT_EQ(element.applyVirtualIntensity(200, false), 50 + 191);
    EXPECT_EQ(element.applyVirtualIntensity(40000, true), 10000 + 49151);
    // Hue, saturation and brightness carry the intensity themselves; the flag needs all three.
    build(model({wide(FunctionKind::Hue), wide(FunctionKind::Saturation), wide(FunctionKind::Brightness)}, PlayFixElement::Hsb));
    element.intensityScale = 0x4000;
    EXPECT_EQ(element.applyVirtualIntensity(200, false), 200);
    build(model({wide(FunctionKind::Hue), wide(FunctionKind::Saturation)}, PlayFixElement::Hsb));
    element.intensityScale = 0x4000;
    EXPECT_FALSE(element.hasColourFlag(PlayFixElement::Hsb));
    EXPECT_EQ(element.applyVirtualIntensity(200, false), 50);

    // Masters multiply in list order, then the maximum intensity, each rounded.
    IntensityMaster half, third;
    half.level = 0x8000;
    third.level = 0x5555;
    element.maxIntensity = 0xC000;
    element.addMaster(&half);
    element.addMaster(&half); // already referenced: no second halving
    element.addMaster(&third);
    EXPECT_EQ(element.masters().size(), 2u);
    // m = 0x2AAB, r = round(m x 0.75) = 0x2000.
    EXPECT_EQ(element.applyMasters(0x10000), 0x2000);
    EXPECT_EQ(element.applyMasters(255), 32);
    element.removeMaster(&half);
    EXPECT_EQ(element.applyMasters(0x10000), 0x4000);
    element.clearMasters();
}

} // namespace
