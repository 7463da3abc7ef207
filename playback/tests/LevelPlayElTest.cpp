// Level, transparency, flicker and sequence elements on parameters of small in-memory models.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "programming/Lkel.h"
#include "programming/Look.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct LevelTest : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    TestPlayback b{engine, 2, 0};
    PlayFixElement element;

    PlayParam& makeParam(std::initializer_list<FunctionSpec> functions, quint16 flags = 0)
    {
        element.initialise(5, model(functions, flags), 0, {});
        element.setCurves(engine.curves());
        return *element.params().begin()->second;
    }
    void refresh(qint32 time)
    {
        a.time = b.time = time;
        element.refresh();
    }
    // A level look element with a square effect of the given size (first half +1).
    static Lkel squareFx(quint16 value, quint8 size)
    {
        Lkel l;
        l.setType(LKEL_VALUE);
        l.setTarget(value);
        l.setFxTable(1);
        l.setFxSize(size);
        l.setValues(100, 0, 100);
        return l;
    }
    template <class E = LtpPlayEl<unsigned char>>
    E* addLkel(PlayParam& p, TestPlayback& pb, const Lkel& l, qint32 start = 0, qint32 fade = 0, quint32 id = 1)
    {
        AddLookData data;
        data.startTime = start;
        data.elementFade = fade;
        auto el = std::make_unique<E>(pb, id, &pb.fxTimer);
        el->initialise(l, p, data);
        E* raw = el.get();
        add(p, std::move(el));
        return raw;
    }
};

TEST_F(LevelTest, CompleteElementStopsTheWalk)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 50, 0, 0));
    add(p, level(b, p, 200, 0, 0));
    refresh(0);
    EXPECT_EQ(p.output, 200);
    EXPECT_FALSE(p.playEls()[1]->isUsed()); // never reached
}

TEST_F(LevelTest, OverriddenElementWithoutEffectStopsTheWalk)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 50, 0, 0, 7));
    add(p, level(a, p, 60, 0, 0, 8));
    refresh(0);
    add(p, level(b, p, 200, 10, 100));
    refresh(20);
    // b fades in above; a's two complete elements: the first is overridden and stops the walk.
    EXPECT_FALSE(p.playEls()[2]->isUsed());
    EXPECT_EQ(p.winnerPlayback, &b);
}

TEST_F(LevelTest, OverriddenEffectFadesWithTheWinner)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    a.fxTimer.time = 10;
    addLkel(p, a, squareFx(100, 100));
    refresh(0);
    EXPECT_EQ(p.offset, 100);
    EXPECT_EQ(p.output, 200);
    add(p, level(b, p, 100, 10, 100));
    refresh(60); // the winner half faded in: half the old effect
    EXPECT_EQ(p.offset, 50);
    refresh(110); // complete: the old element is no longer reached
    EXPECT_EQ(p.offset, 0);
    EXPECT_EQ(p.output, 100);
}

TEST_F(LevelTest, ReleaseStartingInTheFutureEndsTheElement)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 50, 0, 0));
    refresh(0);
    p.releasePlayback(a, 100, 50);
    refresh(1);
    EXPECT_EQ(p.playEls()[0]->state(), PlayEl::Ended);
    EXPECT_EQ(p.output, 0);
}

TEST_F(LevelTest, TransparencyBendsTheWinnerTowardsItsTarget)
{
    struct Case {
        quint8 fxTable;
        quint16 expected;
    };
    // Full strength: its target; a triangle table at a quarter period gives half strength.
    for (const Case c : {Case{0, 255}, Case{2, 128}}) {
        PlayParam& p = makeParam({{FunctionKind::Pan}});
        add(p, level(b, p, 0, 0, 0));
        Lkel l;
        l.setType(LKEL_TRANSPARENCY);
        l.setTarget(255);
        l.setFxTable(c.fxTable);
        l.setValues(100, 0, 100);
        a.fxTimer.time = 12; // triangle: 0 -> 1 over the first quarter; 12/25 of the way ~ 0.5
        auto* t = addLkel<TransparencyLtpPlayEl<unsigned char>>(p, a, l);
        if (c.fxTable) {
            bool transparent = false;
            const qint32 g = t->calculateFxFrac(t->fxPhase());
            EXPECT_NEAR(g, 0x8000, 0x800);
            (void)transparent;
            refresh(0);
            EXPECT_EQ(p.output, (255 * g + 0x8000) >> 16);
        } else {
            refresh(0);
            EXPECT_EQ(p.output, c.expected);
        }
    }
}

TEST_F(LevelTest, SixteenBitEffectSizeCoversTheRange)
{
    PlayParam& p = makeParam({{FunctionKind::Pan, Parameter::Ltp16}});
    auto* el = addLkel<LtpPlayEl<unsigned short>>(p, a, squareFx(0, 255));
    EXPECT_EQ(el->fxAmpTarget, 65535);
}

TEST_F(LevelTest, FlickerResult)
{
    PlayParam& p = makeParam({{FunctionKind::Intensity}});
    FxTable flat;
    flat.table.fill(0x10000);
    engine.curves().setFxTable(17, flat);
    struct Case {
        quint32 amplitudes; // bytes 12-15 of the look element
        qint32 expected;
    };
    for (const Case c : {Case{0, 0}, Case{0xFFFFFFFF, 65536}, Case{0x00000040, 64 * 65536 / 255}}) {
        Lkel l;
        l.setType(LKEL_FLICKER);
        l.setTarget(200);
        l.setValues(100, 0, 100);
        l.setWord2(c.amplitudes);
        auto* f = addLkel<FlickerLtpPlayEl<unsigned char>>(p, a, l);
        refresh(0);
        EXPECT_EQ(f->result, c.expected);
        EXPECT_EQ(p.offset, 0);
        p.removePlayback(a);
    }
}

TEST_F(LevelTest, SequenceSteps)
{
    PlayParam& p = makeParam({{FunctionKind::Pan, Parameter::Ltp16}});
    struct Case {
        std::vector<qint32> steps;
        int hold;   // FX duration: hold share of each step in 1/4095
        quint16 stepSize;
        std::vector<std::pair<qint32, quint16>> values; // clock time -> level
    };
    const std::vector<Case> cases = {
        // The step size rounds up, so a step's end lies just past the half.
        {{0, 0x10000, 0}, 0, 0x8001, {{0, 0}, {25, 32767}, {50, 65533}, {51, 64228}}},
        {{0, 0x10000, 0}, 4095, 0x8001, {{0, 0}, {25, 0}, {50, 0}, {51, 65535}, {75, 65535}}},
        {{0x4000, 0x10000}, 0, 0xFFFF, {{0, 16384}, {50, 40959}}},
        // Half of each step held (rate 32776), then the crossfade over the rest of the step.
        {{0, 0x10000}, 2048, 0xFFFF, {{25, 0}, {49, 0}, {51, 1294}, {75, 32759}}},
        {{0x8000}, 0, 0xFFFF, {{0, 32768}, {80, 32768}}}, // one step: constant
    };
    for (const Case& c : cases) {
        Look look;
        LookSequence seq;
        for (qint32 v : c.steps)
            seq.addStep(FunctionKind::Pan, v);
        Lkel l;
        l.setType(LKEL_SEQUENCE_REF);
        l.setParameterIndex(quint8(FunctionKind::Pan));
        l.setValues(100, 0, c.hold);
        VideoTimer timer;
        SequencePlayEl<VideoTimer> el(a, 1, timer, seq);
        EXPECT_EQ(timer.userCount, 1);
        AddLookData data;
        ASSERT_TRUE(el.initialise(l, p, data));
        EXPECT_EQ(el.stepSize, c.stepSize);
        for (auto [time, value] : c.values) {
            timer.time = time;
            a.time = 1000;
            EXPECT_EQ(el.calculateVal(), value) << time;
        }
    }
}

TEST_F(LevelTest, SequenceWithoutStepsIsNotUsed)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    LookSequence seq;
    seq.addStep(FunctionKind::Tilt, 5);
    Lkel l;
    l.setType(LKEL_SEQUENCE_REF);
    l.setParameterIndex(quint8(FunctionKind::Pan));
    VideoTimer timer;
    {
        SequencePlayEl<VideoTimer> el(a, 1, timer, seq);
        AddLookData data;
        EXPECT_FALSE(el.initialise(l, p, data));
        EXPECT_EQ(el.lookupVal(0x8000), 0);
    }
    EXPECT_EQ(timer.userCount, 0);
}

TEST_F(LevelTest, SequenceFollowsAFlickerResult)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    LookSequence seq;
    seq.addStep(FunctionKind::Pan, 0);
    seq.addStep(FunctionKind::Pan, 0x10000);
    Lkel l;
    l.setType(LKEL_FLICKER_COLOUR);
    l.setParameterIndex(quint8(FunctionKind::Pan));
    FlickerResultHolder holder;
    auto el = std::make_unique<SequencePlayEl<FlickerResultHolder>>(a, 1, holder, seq);
    AddLookData data;
    ASSERT_TRUE(el->initialise(l, p, data));
    add(p, std::move(el));
    holder.result = 0x8000;
    refresh(0);
    EXPECT_EQ(p.output, 128);
    holder.result = -50; // a negative flicker clamps to the first step
    refresh(1);
    EXPECT_EQ(p.output, 0);
}

qint32 halfText(qint32, quint32 selector, qint32, quint8, quint16 word1, quint16)
{
    return selector == 3 && word1 == 0x1234 ? 0x8000 : 0;
}

TEST_F(LevelTest, TextLevelsAndTintsFollowTheTextLookup)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    Lkel l;
    l.setType(LKEL_TEXT);
    l.setTarget(100);
    l.setFxSize(0x32); // amplitude 50
    l.setFxTable(3);   // the text selector's low bits
    l.setValues(100, 0, 100);
    l.setWord2(0x00001234);
    // No text generator: no change.
    auto* text = addLkel<TextLtpPlayEl<unsigned char>>(p, a, l);
    EXPECT_EQ(text->amplitude, 50);
    refresh(0);
    EXPECT_EQ(p.output, 100);
    TextLookup::install(&halfText);
    refresh(1);
    EXPECT_EQ(p.output, 125);
    p.removePlayback(a);

    add(p, level(b, p, 0, 0, 0));
    Lkel t = l;
    t.setType(LKEL_TEXT_TRANSPARENCY);
    t.setTarget(200);
    addLkel<TextTransparencyLtpPlayEl<unsigned char>>(p, a, t);
    refresh(2);
    EXPECT_EQ(p.output, 100); // half strength towards 200 over 0
    TextLookup::install(nullptr);
    refresh(3);
    EXPECT_EQ(p.output, 0);
}

} // namespace
