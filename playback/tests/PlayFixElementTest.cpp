// Play fixture elements over small in-memory models: the derived colours, masters, function
// states and re-syncs after a model change.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "programming/Lkel.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct FixElementTest : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    PlayFixElement element;

    void build(std::initializer_list<FunctionSpec> functions, quint16 flags, FixtureSettings s = {})
    {
        build(model(functions, flags), s);
    }
    void build(std::shared_ptr<FixtureModel> m, FixtureSettings s = {})
    {
        element.initialise(9, std::move(m), 0, s);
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
    quint16 out(quint32 kind) const { return element.param(kind)->output; }
};

FunctionSpec wide(quint32 kind, bool isVirtual = false)
{
    return {kind, Parameter::Ltp16, 0, isVirtual};
}

TEST_F(FixElementTest, VirtualColourScalesIntensityByLuminance)
{
    build({{FunctionKind::Intensity}, {FunctionKind::Cyan, Parameter::Ltp8, 0, true},
           {FunctionKind::Magenta, Parameter::Ltp8, 0, true}, {FunctionKind::Yellow, Parameter::Ltp8, 0, true}},
          PlayFixElement::VirtualColour);
    set(FunctionKind::Intensity, 255);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Intensity), 255); // white: the weights sum to one
    set(FunctionKind::Cyan, 255);
    set(FunctionKind::Magenta, 255);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Intensity), (7471 * 255 + 0x8000) >> 16); // pure blue
}

TEST_F(FixElementTest, WhiteIsTakenOutOfTheColour)
{
    for (bool additive : {false, true}) {
        build({wide(FunctionKind::Cyan), wide(FunctionKind::Magenta), wide(FunctionKind::Yellow), wide(FunctionKind::White)},
              quint16(PlayFixElement::HasWhite | (additive ? PlayFixElement::WhiteAdditive : 0)));
        // Red, green and blue shares 1, 0.5 and 0.25.
        set(FunctionKind::Magenta, 32768);
        set(FunctionKind::Yellow, 49152);
        element.refresh();
        EXPECT_EQ(element.param(FunctionKind::White)->fraction(), 0x4000);
        if (additive) {
            EXPECT_EQ(out(FunctionKind::Cyan), 0);
            EXPECT_EQ(out(FunctionKind::Magenta), 32768);
        } else {
            // Red, green, blue 0.75, 0.25, 0.
            EXPECT_EQ(out(FunctionKind::Cyan), 16384);
            EXPECT_EQ(out(FunctionKind::Magenta), 49151);
            EXPECT_EQ(out(FunctionKind::Yellow), 65535);
        }
    }
}

TEST_F(FixElementTest, AmberOnAnEightBitFunctionIsLimited)
{
    build({wide(FunctionKind::Cyan), wide(FunctionKind::Magenta), wide(FunctionKind::Yellow), {FunctionKind::Amber}},
          PlayFixElement::HasAmber);
    set(FunctionKind::Cyan, 40000);
    set(FunctionKind::Magenta, 30000);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Amber), 255);
}

TEST_F(FixElementTest, WhiteMixFromColourTemperature)
{
    build({wide(FunctionKind::ColourTemperature), wide(FunctionKind::White), wide(FunctionKind::WarmWhite),
           wide(FunctionKind::CoolWhite)},
          quint16(PlayFixElement::WarmCool | PlayFixElement::HasWhite));
    set(FunctionKind::White, 65535);
    set(FunctionKind::ColourTemperature, 32768); // exactly half
    element.refresh();
    EXPECT_EQ(out(FunctionKind::WarmWhite), 0);
    EXPECT_EQ(out(FunctionKind::CoolWhite), 0);
    EXPECT_EQ(out(FunctionKind::White), 65535);
    set(FunctionKind::ColourTemperature, 0);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::WarmWhite), 65535);
    EXPECT_EQ(out(FunctionKind::CoolWhite), 0);
    EXPECT_EQ(out(FunctionKind::White), 0);
}

TEST_F(FixElementTest, HueOfPureRedIsStoredAsZero)
{
    build({wide(FunctionKind::Cyan), wide(FunctionKind::Magenta), wide(FunctionKind::Yellow), wide(FunctionKind::Hue),
           wide(FunctionKind::Saturation), wide(FunctionKind::Brightness)},
          PlayFixElement::Hsb);
    set(FunctionKind::Magenta, 65535);
    set(FunctionKind::Yellow, 65535);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Hue), 0);
    EXPECT_EQ(out(FunctionKind::Saturation), 65535);
    EXPECT_EQ(out(FunctionKind::Brightness), 65535);
}

TEST_F(FixElementTest, SwappedPanAndTiltFeedEachOther)
{
    FixtureSettings s;
    s.swapPanTilt = true;
    s.invertPan = true;
    build({{FunctionKind::Pan}, {FunctionKind::Tilt}}, 0, s);
    set(FunctionKind::Pan, 55);
    element.refresh();
    EXPECT_EQ(element.param(FunctionKind::Pan)->output, 200);
    EXPECT_EQ(element.param(FunctionKind::Tilt)->value(), 200);
}

TEST_F(FixElementTest, FunctionStateOfAnInactiveParameter)
{
    auto m = model({{FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}, {FunctionKind::Amber}},
                   PlayFixElement::HueParams);
    HueTable table;
    table.id = FunctionKind::Amber;
    m->hueTables.push_back(table);
    build(m);
    PlayParam* amber = element.param(FunctionKind::Amber);
    ASSERT_TRUE(dynamic_cast<HueTablePlayParam*>(amber));
    amber->notified = true;
    FunctionState state;
    element.getFunctionState(FunctionKind::Amber, state);
    EXPECT_EQ(state.percentage, 0x7FFFFFFF);
    EXPECT_FALSE(amber->notified);
    element.getFunctionState(FunctionKind::Pan, state); // no such function
    EXPECT_EQ(state.percentage, 0);
    element.getFunctionState(FunctionKind::Cyan, state);
    EXPECT_EQ(state.percentage, 0);
    EXPECT_EQ(state.slotText, QStringLiteral("Range"));
}

TEST_F(FixElementTest, HueTableFunctionsFollowTheColourUnlessHeld)
{
    auto m = model({{FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}, {FunctionKind::Amber}},
                   PlayFixElement::HasCmy);
    HueTable table;
    table.id = FunctionKind::Amber;
    table.white = 255;
    table.values.fill(200);
    m->hueTables.push_back(table);
    build(m);
    ASSERT_TRUE(dynamic_cast<HueTablePlayParam*>(element.param(FunctionKind::Amber)));
    // Pure red: fully saturated, the table's level.
    set(FunctionKind::Magenta, 255);
    set(FunctionKind::Yellow, 255);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Amber), 200);
    EXPECT_FALSE(element.param(FunctionKind::Amber)->active);
    EXPECT_TRUE(element.colourParam(0)->active);
    // A level with an effect at full amplitude holds the function itself.
    Lkel l;
    l.setType(LKEL_VALUE);
    l.setTarget(40);
    l.setFxTable(1);
    l.setFxSize(255);
    l.setValues(100, 0, 100);
    AddLookData data;
    PlayParam& amber = *element.param(FunctionKind::Amber);
    auto el = std::make_unique<LtpPlayEl<unsigned char>>(a, 9, &a.fxTimer);
    el->initialise(l, amber, data);
    add(amber, std::move(el));
    a.fxTimer.time = 60; // the square's second half: no offset
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Amber), 40);
}

TEST_F(FixElementTest, UpdateKeepsTheElementsOfKindsThatStay)
{
    build({{FunctionKind::Intensity}, {FunctionKind::Pan}}, 0);
    set(FunctionKind::Intensity, 100);
    set(FunctionKind::Pan, 50);
    PlayParam* intensity = element.param(FunctionKind::Intensity);
    element.update(model({{FunctionKind::Intensity}, {FunctionKind::Tilt}}), 0, {});
    EXPECT_EQ(element.param(FunctionKind::Intensity), intensity);
    EXPECT_EQ(intensity->playEls().size(), 1u);
    EXPECT_EQ(element.param(FunctionKind::Pan), nullptr);
    ASSERT_NE(element.param(FunctionKind::Tilt), nullptr);
    element.refresh();
    EXPECT_EQ(out(FunctionKind::Intensity), 100);
}

TEST_F(FixElementTest, MissingModelGivesNoParameters)
{
    element.initialise(3, nullptr, 0, {});
    element.refresh();
    EXPECT_TRUE(element.params().empty());
    FunctionState state;
    element.getFunctionState(0, state);
    EXPECT_EQ(state.percentage, 0);
}

} // namespace
