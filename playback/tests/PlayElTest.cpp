// Play elements, effect timing and play parameters over small in-memory fixture models, with
// playbacks whose time the tests set directly (no engine thread).

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "programming/Lkel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace playtest;

namespace {

// ---- Effect timing

struct FxCase {
    const char* name;
    int period;
    int offset;
    int length;
    quint8 flags;  // 0x02 reverse, 0x04 bounce, 0x08 at end
    quint8 shots;
    qint32 rateBase;
    std::vector<std::pair<qint32, qint32>> expected; // clock time -> phase
};

Lkel fxLkel(const FxCase& c)
{
    Lkel l;
    l.setType(LKEL_VALUE);
    l.setValues(c.period, c.offset, c.length);
    l.setFlags(c.flags);
    l.setFxMode(c.shots);
    return l;
}

TEST(FxTiming, PhasesFollowTheLookElement)
{
    const std::vector<FxCase> cases = {
        {"plain", 100, 0, 100, 0, 0, 100, {{0, 0}, {25, 0x4000}, {50, 0x8000}, {99, 0xFD70}, {100, 0}}},
        {"period 0 becomes 1", 0, 0, 0, 0, 0, 0, {{0, 0}, {7, 0}}},
        {"rate base 0: whole period", 100, 0, 50, 0, 0, 0, {{50, 0x8000}, {75, 0xC000}}},
        // Half the period active: phases 0..0x7FFF map to 0..0xFFFE, the rest holds 0x10000.
        {"duty half", 100, 0, 50, 0, 0, 100, {{0, 0}, {25, 0x8000}, {50, 0x10000}, {99, 0x10000}}},
        {"duty at end", 100, 0, 50, 0x08, 0, 100, {{25, 0}, {75, 0x8000}}},
        {"offset", 100, 25, 100, 0, 0, 100, {{0, 0x4000}, {75, 0}}},
        {"reverse", 100, 0, 100, 0x02, 0, 100, {{0, 0x10000}, {25, 0xC000}}},
        // Bounce with the reverse bit starts at the end and goes down during the first period.
        {"bounce reverse", 100, 0, 100, 0x06, 0, 100, {{0, 0x10000}, {50, 0x8000}, {100, 0}, {150, 0x8000}}},
        {"bounce", 100, 0, 100, 0x04, 0, 100, {{0, 0}, {50, 0x8000}, {100, 0x10000}, {150, 0x8000}, {200, 0}}},
        // Two shots run through two periods and then hold the end without reading the clock.
        {"two shots", 100, 0, 100, 0, 2, 100, {{0, 0}, {50, 0x8000}, {100, 0}, {150, 0x8000}, {200, 0x10000}, {250, 0x10000}, {20, 0x10000}}},
    };
    for (const FxCase& c : cases) {
        SCOPED_TRACE(c.name);
        FxTimer timer;
        FxTimingEl<FxTimer> fx(&timer);
        fx.setFxTiming(fxLkel(c), c.rateBase, 0);
        for (auto [time, phase] : c.expected) {
            timer.time = time;
            EXPECT_EQ(fx.fxPhase(), phase) << "at " << time;
        }
    }
}

TEST(FxTiming, RateAndPeriodEdgeCases)
{
    FxTimer timer;
    FxTimingEl<FxTimer> fx(&timer);
    fx.setFxTiming(fxLkel({"", 0, 0, 0, 0, 0, 0, {}}), 0, 0);
    EXPECT_EQ(fx.getFxPeriod(), 1);
    EXPECT_EQ(fx.rate, 0x10000);
    fx.setFxTiming(fxLkel({"", 200, 0, 200, 0, 0, 0, {}}), 200, 0);
    EXPECT_EQ(fx.rate, 0x10000); // duration equal to the period: no duty
    fx.setFxTiming(fxLkel({"", 200, 0, 100, 0, 0, 0, {}}), 200, 0);
    EXPECT_EQ(fx.rate, 0x8000);
    EXPECT_EQ(fx.getFxActive(), 100);
    fx.setFxTiming(fxLkel({"", 200, 0, 0, 0, 0, 0, {}}), 200, 0);
    EXPECT_EQ(fx.rate, 0x10000); // no active time: the whole period, never a division by 0
    timer.time = 50;
    EXPECT_EQ(fx.fxPhase(), 0x4000);
    // The phase reference puts phase 0 at that clock time; a negative reference wraps.
    fx.setFxTiming(fxLkel({"", 100, 0, 100, 0, 0, 0, {}}), 100, 30);
    timer.time = 30;
    EXPECT_EQ(fx.fxPhase(), 0);
    fx.setFxTiming(fxLkel({"", 100, 0, 100, 0, 0, 0, {}}), 100, -30);
    EXPECT_EQ(fx.getFxOffset(), 30);
}

TEST(FxTiming, VideoVariants)
{
    VideoTimer timer;
    FxTimingEl<VideoTimer> fx(&timer);
    fx.setVideoFxTiming(0, false, false);
    EXPECT_EQ(fx.getFxPeriod(), 1);
    fx.setVideoFxTiming(100, true, true); // reverse and bounce starts forward
    timer.time = 25;
    EXPECT_EQ(fx.fxPhase(), 0x4000);
    timer.time = 75;
    EXPECT_EQ(fx.fxPhase(), 0xC000);
    timer.time = 125; // bounced
    EXPECT_EQ(fx.fxPhase(), 0xC000);
    fx.setVideoFxTiming(100, true, false);
    timer.time = 25;
    EXPECT_EQ(fx.fxPhase(), 0xC000);
    // The timer types read alike.
    FxTimer fxTimer;
    fxTimer.time = 25;
    FxTimingEl<FxTimer> other(&fxTimer);
    other.setVideoFxTiming(100, true, false);
    EXPECT_EQ(other.fxPhase(), 0xC000);
}

TEST(FxTiming, CountVariantCountsSteps)
{
    FxTimer timer;
    FxTimingEl<FxTimer> fx(&timer);
    Lkel l;
    l.setType(LKEL_TEXT);
    l.setValues(10, 0, 10);
    fx.setFxTiming(l, 0, 0);
    for (qint32 t = 0; t <= 35; t += 5) {
        timer.time = t;
        fx.fxPhase();
    }
    EXPECT_EQ(fx.cycle, 3);
}

// ---- The element base

struct ParamFixture : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    TestPlayback b{engine, 2, 0};
    TestPlayback low{engine, 3, -5};
    PlayFixElement element;

    PlayParam& makeParam(std::initializer_list<FunctionSpec> functions, quint16 flags = 0, FixtureSettings s = {})
    {
        element.initialise(5, model(functions, flags), 0, s);
        element.setCurves(engine.curves());
        return *element.params().begin()->second;
    }
    void at(qint32 time)
    {
        for (TestPlayback* p : {&a, &b, &low})
            p->time = time;
    }
    void refresh(qint32 time)
    {
        at(time);
        element.refresh();
    }
};

using PlayElBase = ParamFixture;

TEST_F(PlayElBase, ReleaseOnlyEverGetsShorter)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 200, 0, 0));
    PlayEl* el = p.playEls().front().get();
    // Never contributed: nothing to fade, kept Normal when not killed.
    EXPECT_FALSE(el->release(p, 10, 50, false));
    EXPECT_EQ(el->state(), PlayEl::Normal);
    refresh(0);
    ASSERT_TRUE(el->isUsed());
    EXPECT_TRUE(el->release(p, 10, 50, false));
    EXPECT_EQ(el->state(), PlayEl::Releasing);
    EXPECT_TRUE(el->release(p, 20, 100, false)); // would end later: unchanged
    EXPECT_EQ(el->startTime(), 10);
    EXPECT_EQ(el->fadeTime(), 50);
    EXPECT_TRUE(el->release(p, 12, 20, false)); // ends earlier: restarts
    EXPECT_EQ(el->startTime(), 12);
    EXPECT_EQ(el->fadeTime(), 20);
}

TEST_F(PlayElBase, ModifyFadesAlongThePath)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 0, 100, 100));
    PlayEl* el = p.playEls().front().get();
    quint16 out = 0;
    qint32 fraction = -1;
    at(50);
    EXPECT_TRUE(el->modify(out, fraction, 10, 200, 1));
    EXPECT_EQ(out, 10);
    at(150);
    EXPECT_TRUE(el->modify(out, fraction, 0, 200, 1));
    EXPECT_EQ(fraction, 0x8000);
    EXPECT_EQ(out, 100);
    at(200);
    EXPECT_FALSE(el->modify(out, fraction, 0, 200, 1));
    EXPECT_EQ(out, 200);
    bool transparent = false;
    at(125);
    EXPECT_EQ(el->modifyFraction(transparent), 0x4000);
    EXPECT_FALSE(transparent);
}

TEST_F(PlayElBase, PathRulesByFunction)
{
    struct Case {
        quint8 function;
        quint8 given;
        quint8 expected;
    };
    const Case cases[] = {{0, 8, 1}, {0, 10, 10}, {0, 12, 13}, {0, 13, 12}, {0, 14, 14}, {2, 8, 8},
                          {2, 11, 1}, {2, 12, 12}, {6, 5, 5},  {6, 9, 1},   {6, 15, 1}};
    PlayParam& p = makeParam({{FunctionKind::Pan, Parameter::Ltp8, 0, false, false, 0, 0, ParamRange::DefaultRange, Parameter::Snap}});
    for (const Case& c : cases) {
        LtpPlayEl<unsigned char> el(a, 1, &a.fxTimer);
        el.setTiming(c.function, p, 0, 0, 0, c.given);
        EXPECT_EQ(el.crossfadePath(), c.expected) << int(c.function) << " " << int(c.given);
        EXPECT_FALSE(el.hasFlag(PlayEl::DefaultPath));
    }
    LtpPlayEl<unsigned char> el(a, 1, &a.fxTimer);
    el.setTiming(0, p, 10, 20, 5, 0);
    EXPECT_EQ(el.crossfadePath(), 2); // the function's crossfade type
    EXPECT_TRUE(el.hasFlag(PlayEl::DefaultPath));
    EXPECT_EQ(el.startTime(), 15);
}

TEST_F(PlayElBase, ElementsComeFromPools)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    const std::size_t before = PlayEl::pooledObjects(sizeof(LtpPlayEl<unsigned char>));
    add(p, level(a, p, 1, 0, 0, 1));
    add(p, level(a, p, 2, 0, 0, 2));
    EXPECT_EQ(PlayEl::pooledObjects(sizeof(LtpPlayEl<unsigned char>)), before + 2);
    p.removePlayback(a);
    EXPECT_EQ(PlayEl::pooledObjects(sizeof(LtpPlayEl<unsigned char>)), before);
}

// ---- Parameters

using PlayParamTest = ParamFixture;

TEST_F(PlayParamTest, EmptyStackGivesTheDefault)
{
    PlayParam& p = makeParam({{FunctionKind::Pan, Parameter::Ltp8, 77}});
    p.setInvert(true);
    refresh(0);
    EXPECT_EQ(p.level, 77);
    EXPECT_EQ(p.output, 255 - 77);
    EXPECT_EQ(p.topPlayback, nullptr);
}

TEST_F(PlayParamTest, LatestOfEqualPriorityWins)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 10, 0, 0));
    add(p, level(b, p, 20, 0, 0));
    add(p, level(low, p, 30, 0, 0));
    ASSERT_EQ(p.playEls().size(), 3u);
    EXPECT_EQ(&p.playEls()[0]->playback(), &b);
    EXPECT_EQ(&p.playEls()[1]->playback(), &a);
    EXPECT_EQ(&p.playEls()[2]->playback(), &low);
    refresh(0);
    EXPECT_EQ(p.output, 20);
    EXPECT_EQ(p.topPlayback, &b);
    // A raised priority moves the playback's element up.
    low.settings.priority = 5;
    p.reorderPlayback(low);
    refresh(1);
    EXPECT_EQ(p.output, 30);
}

TEST_F(PlayParamTest, ReplacingAndRetiringElementsOfASlot)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 10, 0, 0));
    // Never contributed: replaced in place.
    add(p, level(a, p, 20, 0, 100));
    ASSERT_EQ(p.playEls().size(), 1u);
    refresh(0);
    refresh(50);
    EXPECT_EQ(p.output, 10); // from the default 0 halfway to 20
    // It contributed: a newer element of the slot goes above it and it stays to fade out under it.
    add(p, level(a, p, 200, 50, 100));
    EXPECT_EQ(p.playEls().size(), 2u);
    refresh(100);
    EXPECT_EQ(p.output, 105); // matured at 100 from the last level 10, half of its fade run
    refresh(160);
    EXPECT_EQ(p.output, 200);
}

TEST_F(PlayParamTest, AtMostThreeOlderTintsOfASlotSurvive)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(b, p, 0, 0, 0, 9));
    for (int i = 0; i < 5; ++i) {
        auto t = std::make_unique<TransparencyLtpPlayEl<unsigned char>>(a, 1, &a.fxTimer);
        t->initialise(p, quint16(10 * (i + 1)), 0, 0, 1, PlayElKvd::NoChange, nullptr);
        add(p, std::move(t));
    }
    // The newest and three older ones of a's slot, and b's element.
    EXPECT_EQ(p.playEls().size(), 5u);
}

TEST_F(PlayParamTest, ReleaseOfElementsThatCannotFade)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 10, 0, 0, 1));
    add(p, level(a, p, 20, 0, 0, 2));
    p.releasePlayback(a, 0, 100);
    ASSERT_EQ(p.playEls().size(), 1u);
    EXPECT_EQ(p.playEls()[0]->state(), PlayEl::Ended);
}

TEST_F(PlayParamTest, ReleaseFadesBackToTheLevelBelow)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(low, p, 100, 0, 0));
    add(p, level(a, p, 200, 0, 0));
    refresh(0);
    EXPECT_EQ(p.output, 200);
    p.releasePlayback(a, 10, 100);
    refresh(10);
    EXPECT_EQ(p.output, 200);
    refresh(60);
    EXPECT_EQ(p.output, 150);
    refresh(110);
    EXPECT_EQ(p.output, 100);
    refresh(111);
    EXPECT_EQ(p.playEls()[0]->state(), PlayEl::Ended);
}

TEST_F(PlayParamTest, LinearFadeOfAnEightBitElement)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 200, 0, 0));
    refresh(0);
    add(p, level(a, p, 0, 10, 100), true);
    refresh(60);
    EXPECT_EQ(p.output, 100);
}

TEST_F(PlayParamTest, DelayedElementWaitsAndStartsFromTheLevelBelow)
{
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(low, p, 80, 0, 0));
    refresh(0);
    add(p, level(a, p, 180, 50, 100));
    refresh(20);
    EXPECT_EQ(p.output, 80);
    EXPECT_EQ(p.pendingPlayEl, p.playEls()[0].get());
    refresh(100);
    EXPECT_EQ(p.output, 130);
}

TEST_F(PlayParamTest, EffectOffsetIsClampedAfterInversion)
{
    struct Case {
        bool invert;
        bool mirror;
        quint16 expected;
    };
    for (const Case c : {Case{false, false, 255}, Case{true, false, 0}, Case{false, true, 0}, Case{true, true, 255}}) {
        PlayParam& p = makeParam({{FunctionKind::Pan}});
        p.setInvert(c.invert);
        // Level 200 with a full-size square effect: +255 in the first half of each period.
        Lkel l;
        l.setType(LKEL_VALUE);
        l.setTarget(200);
        l.setFxTable(1);
        l.setFxSize(255);
        l.setValues(100, 0, 100);
        l.setFlags(c.mirror ? 0x01 : 0x00);
        AddLookData data;
        auto el = std::make_unique<LtpPlayEl<unsigned char>>(a, 1, &a.fxTimer);
        el->initialise(l, p, data);
        EXPECT_EQ(el->fxAmpTarget, 255);
        add(p, std::move(el));
        a.fxTimer.time = 20;
        refresh(0);
        EXPECT_EQ(p.offset, c.mirror ? -255 : 255);
        EXPECT_EQ(p.output, c.expected);
    }
}

TEST_F(PlayParamTest, VirtualIntensityScale)
{
    for (int type : {int(Parameter::Ltp8), int(Parameter::Ltp16)}) {
        PlayParam& p = makeParam({{FunctionKind::Intensity, type, 0, true}});
        add(p, level<unsigned short>(a, p, Parameter::maximumOf(type), 0, 0));
        refresh(0);
        EXPECT_EQ(element.intensityScale, 0x10000);
        EXPECT_EQ(p.output, Parameter::maximumOf(type));
    }
}

TEST_F(PlayParamTest, MastersActInsideTheDimmerRangeOnly)
{
    IntensityMaster half1, half2;
    half1.level = half2.level = 0x8000;
    PlayParam& p = makeParam({{FunctionKind::Intensity, Parameter::Ltp8, 0, false, false, 0, 200}});
    element.addMaster(&half1);
    element.addMaster(&half2);
    element.addMaster(&half1);
    EXPECT_EQ(half1.userCount, 1);
    EXPECT_EQ(element.applyMasters(0x10000), 0x4000);
    add(p, level(a, p, 200, 0, 0));
    refresh(0);
    EXPECT_EQ(p.output, 50);
    add(p, level(a, p, 250, 0, 0), true);
    refresh(1);
    EXPECT_EQ(p.output, 250); // above the dimmer range
    element.clearMasters();
    EXPECT_EQ(half1.userCount, 0);
}

int g_hookCalls = 0;
void countingHook(qint32 id, quint32, void* context)
{
    EXPECT_EQ(id, 5);
    EXPECT_EQ(context, &g_hookCalls);
    ++g_hookCalls;
}

TEST_F(PlayParamTest, ChangeHookFiresOncePerRead)
{
    g_hookCalls = 0;
    ParameterChangeHook::install(&countingHook, &g_hookCalls);
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    EXPECT_EQ(g_hookCalls, 1); // the new parameter reports itself
    FunctionState state;
    element.getFunctionState(FunctionKind::Pan, state);
    refresh(0);
    EXPECT_EQ(g_hookCalls, 1); // nothing changed
    add(p, level(a, p, 100, 0, 0));
    refresh(1);
    EXPECT_EQ(g_hookCalls, 2);
    add(p, level(a, p, 50, 1, 0), true);
    refresh(2);
    EXPECT_EQ(g_hookCalls, 2); // not read since the last report
    element.getFunctionState(FunctionKind::Pan, state);
    refresh(3);
    EXPECT_EQ(g_hookCalls, 2); // unchanged since
    p.requestNotify();
    refresh(4);
    EXPECT_EQ(g_hookCalls, 3);
    ParameterChangeHook::remove();
    EXPECT_FALSE(ParameterChangeHook::isInstalled());
}

} // namespace
