// Looks and level overrides becoming play elements on the fixture elements of an engine that is
// not running (the tests move the playback's time themselves).

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"
#include "playback/DaliPlayEl.h"
#include "playback/EngineTriggers.h"

#include "programming/Cuelist.h"
#include "programming/Lkel.h"
#include "programming/Timeline.h"
#include "programming/Look.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct AddLookTest : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    TestPlayback b{engine, 2, -1};

    PlayFixElement& addElement(qint32 index, std::shared_ptr<FixtureModel> m)
    {
        auto element = std::make_unique<PlayFixElement>();
        element->initialise(index, std::move(m), 0, {});
        PlayFixElement* raw = element.get();
        engine.addPlayFixElement(index, std::move(element));
        return *raw;
    }
    static Lkel lkel(quint16 element, quint32 function, quint16 value, quint8 type = LKEL_VALUE, quint16 rank = 1)
    {
        Lkel l;
        l.setElementIndex(element);
        l.setParameterIndex(quint8(function));
        l.setType(type);
        l.setTarget(value);
        l.setOrderRank(rank);
        return l;
    }
    void addLook(PlaybackBase& p, const Look& look, qint32 fade = 0, bool replaceSame = true)
    {
        addLookToPlayback(engine, p, look, p.time, -1, fade, replaceSame, false);
    }
    void refresh(qint32 time)
    {
        a.time = b.time = time;
        for (PlayFixElement* e : engine.playFixElements())
            e->refresh();
    }
    static std::shared_ptr<FixtureModel> colourModel()
    {
        return model({{FunctionKind::Intensity}, {FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}});
    }
};

TEST_F(AddLookTest, SuccessiveCuesOfOnePlaybackTakeOverTheSlot)
{
    PlayFixElement& e = addElement(5, model({{FunctionKind::Pan}}));
    Look other;
    other.addEntry(lkel(5, FunctionKind::Pan, 30));
    addLook(b, other);
    Look first, second;
    first.addEntry(lkel(5, FunctionKind::Pan, 100));
    second.addEntry(lkel(5, FunctionKind::Pan, 200));
    addLook(a, first);
    refresh(0);
    EXPECT_EQ(e.param(FunctionKind::Pan)->output, 100);
    addLook(a, second);
    refresh(1);
    EXPECT_EQ(e.param(FunctionKind::Pan)->output, 200);
    addLook(a, first); // the older element of a is below the last winner: retired
    const auto& stack = e.param(FunctionKind::Pan)->playEls();
    EXPECT_EQ(std::count_if(stack.begin(), stack.end(), [&](const auto& el) { return &el->playback() == &a; }), 2);
    EXPECT_EQ(&stack.back()->playback(), &b);
    EXPECT_EQ(a.lookCounter, 3);
}

TEST_F(AddLookTest, FadesComeFromTheLookElementsOrTheCall)
{
    PlayFixElement& e = addElement(5, model({{FunctionKind::Pan}}));
    Look look;
    Lkel l = lkel(5, FunctionKind::Pan, 100);
    l.setFadeTime(100);
    l.setDelayTime(50);
    look.addEntry(l);
    addLook(a, look, INT_MAX);
    const PlayEl& own = *e.param(FunctionKind::Pan)->playEls().front();
    EXPECT_EQ(own.startTime(), 50);
    EXPECT_EQ(own.fadeTime(), 100);
    e.removePlayback(a);
    addLook(a, look, 0); // a rebuild applies every level at once
    const PlayEl& now = *e.param(FunctionKind::Pan)->playEls().front();
    EXPECT_EQ(now.startTime(), 0);
    EXPECT_EQ(now.fadeTime(), 0);
}

TEST_F(AddLookTest, ExtraColourFunctionsGoToZero)
{
    auto m = model({{FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}, {FunctionKind::Amber},
                    {FunctionKind::White}});
    for (quint32 id : {FunctionKind::Amber, FunctionKind::White}) {
        HueTable t;
        t.id = id;
        m->hueTables.push_back(t);
    }
    PlayFixElement& e = addElement(5, m);
    Look look;
    for (quint32 k : {1u, 2u, 3u})
        look.addEntry(lkel(5, k, 100, LKEL_VALUE, quint16(k)));
    addLook(a, look, 40);
    for (quint32 k : {FunctionKind::Amber, FunctionKind::White}) {
        const auto& stack = e.param(k)->playEls();
        ASSERT_EQ(stack.size(), 1u) << k;
        EXPECT_EQ(stack.front()->heldLevel(), 0);
        EXPECT_EQ(stack.front()->fadeTime(), 40);
    }
}

TEST_F(AddLookTest, IntensityChangeChoosesTheColourPath)
{
    struct Case {
        quint16 intensity;
        quint8 path;
    };
    for (const Case c : {Case{255, 2}, Case{0, 3}}) {
        PlayFixElement& e = addElement(5, colourModel());
        Look look;
        look.addEntry(lkel(5, FunctionKind::Intensity, c.intensity, LKEL_VALUE, 1));
        look.addEntry(lkel(5, FunctionKind::Cyan, 100, LKEL_VALUE, 2));
        addLook(a, look, 50);
        EXPECT_EQ(e.colourParam(0)->playEls().front()->crossfadePath(), c.path) << c.intensity;
        engine.playFixElements().remove(5);
    }
}

TEST_F(AddLookTest, BadLookElementsAreSkipped)
{
    PlayFixElement& e = addElement(5, colourModel());
    Look look;
    look.addEntry(lkel(5, FunctionKind::Cyan, 100, LKEL_FLICKER));       // flicker on a colour
    look.addEntry(lkel(5, FunctionKind::Magenta, 0, LKEL_FLICKER_COLOUR)); // no flicker before it
    look.addEntry(lkel(5, FunctionKind::Yellow, 7, LKEL_SEQUENCE_REF));   // no such sequence
    look.addEntry(lkel(6, FunctionKind::Cyan, 100));                       // no such element
    look.addEntry(lkel(5, FunctionKind::Pan, 100));                        // no such function
    addLook(a, look);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(e.colourParam(i)->playEls().empty());
}

TEST_F(AddLookTest, SequencesGetTheLooksVideoTimer)
{
    PlayFixElement& e = addElement(5, colourModel());
    Look look;
    LookSequence seq;
    seq.addStep(FunctionKind::Cyan, 0);
    seq.addStep(FunctionKind::Cyan, 0x10000);
    look.sequences.push_back(seq);
    Lkel l = lkel(5, FunctionKind::Cyan, 0, LKEL_SEQUENCE_REF);
    l.setValues(100, 0, 0);
    look.addEntry(l);
    addLook(a, look);
    ASSERT_EQ(e.colourParam(0)->playEls().size(), 1u);
    ASSERT_EQ(a.videoTimers.size(), 1u);
    EXPECT_EQ(a.videoTimers[0]->userCount, 1);
    e.removePlayback(a);
    EXPECT_EQ(a.videoTimers[0]->userCount, 0);
}

TEST_F(AddLookTest, ReleaseListFadesOutTheNamedElements)
{
    PlayFixElement& e = addElement(5, colourModel());
    Look first;
    first.addEntry(lkel(5, FunctionKind::Intensity, 200, LKEL_VALUE, 3));
    addLook(a, first);
    refresh(0);
    Look second;
    boost::dynamic_bitset<> bits(4);
    bits.set(1); // element 4 + 1
    second.addKeyedMask(3, 100, 4, bits);
    a.time = 10;
    addLook(a, second);
    const PlayEl& el = *e.intensityParam()->playEls().front();
    EXPECT_EQ(el.state(), PlayEl::Releasing);
    EXPECT_EQ(el.fadeTime(), 100);
    refresh(60);
    EXPECT_EQ(e.intensityParam()->output, 100);
}

TEST_F(AddLookTest, OverrideSnapshotsAreWrittenBackForTheFirstElement)
{
    std::vector<quint32> ids = {5, 6, 7};
    for (quint32 id : ids) {
        PlayFixElement& e = addElement(qint32(id), colourModel());
        Look look;
        look.addEntry(lkel(quint16(id), FunctionKind::Intensity, quint16(51 * (id - 4)), LKEL_VALUE, 1));
        look.addEntry(lkel(quint16(id), FunctionKind::Cyan, 51, LKEL_VALUE, 2));
        addLook(b, look);
        (void)e;
    }
    refresh(0);
    LevelOverride values;
    values.intensity = LevelOverride::Snapshot;
    values.red = LevelOverride::Snapshot;
    applyLevels(engine, a, ids, values);
    EXPECT_EQ(values.intensity, 0x3333);      // 51 / 255
    EXPECT_EQ(values.red, 0x10000 - 0x3333); // red is the inverse of cyan
    refresh(1);
    EXPECT_EQ(engine.playFixElement(6)->intensityParam()->output, 102);
    EXPECT_EQ(engine.playFixElement(7)->intensityParam()->output, 153);
    // A fraction: full red is cyan 0.
    LevelOverride red;
    red.red = 0x10000;
    applyLevels(engine, a, ids, red);
    refresh(2);
    EXPECT_EQ(engine.playFixElement(7)->colourParam(0)->output, 0);
}

TEST_F(AddLookTest, PlaybacksTakeTheirElementsAlongWhenDestroyed)
{
    PlayFixElement& e = addElement(5, colourModel());
    Look look;
    LookSequence seq;
    seq.addStep(FunctionKind::Cyan, 0);
    seq.addStep(FunctionKind::Cyan, 0x10000);
    look.sequences.push_back(seq);
    look.addEntry(lkel(5, FunctionKind::Cyan, 0, LKEL_SEQUENCE_REF));
    for (qint32 id : {3, 4}) {
        auto timeline = std::make_unique<TimelinePlayback>(engine, Archive::ConstObjectPtr<Cuelist>(),
                                                           Archive::ConstObjectPtr<Timeline>());
        addLook(*timeline, look, 0, false);
        engine.timelinePlaybacks().insert(id, std::move(timeline));
    }
    ASSERT_EQ(e.colourParam(0)->playEls().size(), 2u);
    engine.timelinePlaybacks().remove(3);
    EXPECT_EQ(e.colourParam(0)->playEls().size(), 1u);
    // The other goes with the engine: its sequence element must not outlive its video timer.
}

TEST_F(AddLookTest, LiveVideoDrivesColourFunctionsOnly)
{
    PlayFixElement& e = addElement(5, colourModel());
    Look look;
    look.addEntry(lkel(5, FunctionKind::Intensity, 0, LKEL_LIVE_VIDEO, 1));
    look.addEntry(lkel(5, FunctionKind::Cyan, 0, LKEL_LIVE_VIDEO, 2));
    Lkel recording = lkel(5, 0, 0, LKEL_OTHER_12, 3);
    recording.setDelayCode(77); // no such frame array
    look.addEntry(recording);
    addLook(a, look);
    EXPECT_TRUE(e.intensityParam()->playEls().empty());
    ASSERT_EQ(e.colourParam(0)->playEls().size(), 1u);
    EXPECT_EQ(e.colourParam(0)->playEls().front()->elementClass(), PlayElClass::LiveVideo);
    EXPECT_TRUE(e.colourParam(1)->playEls().empty());
}

struct Recorder : EngineTriggers {
    std::vector<DaliActionData> commands;
    void daliCommand(const DaliActionData& c) override { commands.push_back(c); }
};

TEST_F(AddLookTest, DaliValuesOfALook)
{
    Recorder recorder;
    engine.setTriggers(&recorder);
    auto m = model({{FunctionKind::Intensity}});
    m->spec.modelClass = FixModelClassDali;
    m->elements[0].patchPoints.push_back({0, 1});
    m->rebuildPatchPointChannelCounts();
    auto element = std::make_unique<DaliPlayFixElement>(engine);
    element->initialiseDali(5, m, 0, {});
    element->addTarget(1, 2, 0);
    DaliPlayFixElement& dali = *element;
    engine.addPlayFixElement(5, std::move(element));
    Look look;
    DaliEl values;
    values.setValue(0, 180);
    values.fadeCode = 255;
    look.setDaliElement(5, values);
    addLook(a, look, INT_MAX);
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0].level(), 180);
    refresh(0);
    EXPECT_EQ(dali.intensityParam()->output, 180);
    // The same values on a fixture element that is not a DALI one are skipped.
    PlayFixElement& plain = addElement(6, colourModel());
    Look other;
    other.setDaliElement(6, values);
    addLook(a, other, INT_MAX);
    EXPECT_TRUE(plain.intensityParam()->playEls().empty());
    EXPECT_EQ(recorder.commands.size(), 1u);
    engine.setTriggers(nullptr);
}

} // namespace
