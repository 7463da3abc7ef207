// The control facade on the process's engine: override texts, overrides of missing targets,
// release of everything, time sources that are not allowed, and lookups of unknown numbers.

#include "playback/tests/EngineProjectSupport.h"

#include "model/ProjectInputs.h"
#include "model/fixtures/Fixture.h"
#include "playback/LiveVideoInput.h"
#include "playback/PlaybackObserver.h"
#include "programming/Lkel.h"
#include "programming/Look.h"

#include <thread>

using namespace EngineTest;

namespace {

class Facade : public EngineProjectTest {
protected:
    Facade() : EngineProjectTest(true) {}
};

class ReleaseRecorder : public PlaybackObserver {
public:
    void playbackReleased(const PlaybackBase& playback, qint32, qint32) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        released.push_back(&playback);
    }
    bool releasedPlayback(const PlaybackBase* playback)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(released.begin(), released.end(), playback) != released.end();
    }
    std::mutex mutex;
    std::vector<const PlaybackBase*> released;
};

UserApi::OverrideData overrideOf(qint32 intensity, qint32 red, qint32 green, qint32 blue, qint32 temperature)
{
    UserApi::OverrideData d;
    d.intensity = intensity;
    d.red = red;
    d.green = green;
    d.blue = blue;
    d.temperature = temperature;
    return d;
}

} // namespace

TEST(OverrideText, NamesEachGivenProperty)
{
    struct Case {
        UserApi::OverrideData data;
        const char* text;
    };
    const Case cases[] = {
        {overrideOf(65535, -1, -1, -1, -2), "Temperature: Snapshot, Intensity: 255"},
        {overrideOf(-1, 65535, 0, -2, -1), "RGB: (255, 0, Snapshot)"},
        {overrideOf(-1, -1, -1, -1, -1), ""},
        {overrideOf(0x8000, -1, 0x10000, -1, -1), "RGB: (-, 255, -), Intensity: 128"},
        {overrideOf(-3, -1, -1, -1, 0x4000), "Temperature: 64, Intensity: 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackAPI::overrideText(c.data), QString::fromUtf8(c.text));
}

TEST_F(Facade, OverridesOfMissingTargetsPostNothing)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 f = addFixture(model);
    const quint32 emptyGroup = addGroupOf(50, {});
    const quint32 group = addGroupOf(51, {f});
    (void)emptyGroup;
    engine.activate(QStringLiteral("/p"));
    run();

    const auto data = overrideOf(0x10000, -1, -1, -1, -1);
    EXPECT_EQ(PlaybackAPI::setFixtureOverride(qint32(f) + 1, data), 1);
    EXPECT_EQ(PlaybackAPI::setFixtureOverride(-1, data), 1);
    boost::dynamic_bitset<> some(8);
    some.set(f);
    some.set(f + 3);
    EXPECT_EQ(PlaybackAPI::setFixturesOverride(some, data), 1);
    EXPECT_EQ(PlaybackAPI::setGroupOverride(qint32(emptyGroup), data), 1);
    EXPECT_EQ(PlaybackAPI::setGroupOverride(777, data), 1);
    EXPECT_EQ(PlaybackAPI::clearFixtureOverride(qint32(f) + 5, 0), 1);
    PlaybackAPI::sync();
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        EXPECT_TRUE(overrides.empty());
    }

    // Present targets reach the override playback with their elements.
    EXPECT_EQ(PlaybackAPI::setFixtureOverride(qint32(f), data), 0);
    EXPECT_EQ(PlaybackAPI::setGroupOverride(qint32(group), data), 0);
    PlaybackAPI::sync();
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        ASSERT_EQ(overrides.size(), 2u);
        EXPECT_EQ(overrides[0].elements, fixture(f)->getElementIds());
        EXPECT_EQ(overrides[1].elements, fixture(f)->getElementIds());
        EXPECT_EQ(overrides[0].intensity, 0x10000);
    }

    // Clearing without a fade given clears at once.
    EXPECT_EQ(PlaybackAPI::clearFixtureOverride(qint32(f), INT_MAX), 0);
    PlaybackAPI::sync();
    for (PlayFixElement* element : engine.playFixElements())
        EXPECT_EQ(static_cast<MadeElement*>(element)->releaseFade, 0);
}

TEST_F(Facade, ReleaseAllClearsOverridesOnlyWithTimelinesAndScenes)
{
    addTimelineWithCues(1);
    addScene(1);
    engine.activate(QStringLiteral("/p"));
    ReleaseRecorder recorder;
    engine.setObserver(&recorder);
    const PlaybackBase* overrides = engine.fixedPlayback(PlaybackEngine::OverridePlayback);

    // No thread runs: the facade acts at once.
    EXPECT_TRUE(PlaybackAPI::toggleTimeline(0, 0, 0));
    EXPECT_TRUE(PlaybackAPI::toggleScene(0, 0, 0));
    PlaybackAPI::releaseAll(0, 0, true, false);
    EXPECT_FALSE(recorder.releasedPlayback(overrides));
    EXPECT_FALSE(engine.timelinePlayback(0)->active);
    PlaybackAPI::releaseAll(0, 0, false, true);
    EXPECT_FALSE(recorder.releasedPlayback(overrides));
    PlaybackAPI::releaseAll(0, 0, true, true);
    EXPECT_TRUE(recorder.releasedPlayback(overrides));
}

TEST_F(Facade, TimeSourcesOutsideTheirRangesChangeNothing)
{
    const quint32 timeline = addTimelineWithCues(1);
    AudioBuses buses;
    buses.markUsed(1);
    buses.setBandCount(1, 8);
    add(0, buses, 4);
    engine.activate(QStringLiteral("/p"));
    const qint32 id = qint32(timeline);

    for (qint32 source : {2, 99, 112, 199, 204, -1}) {
        PlaybackAPI::setTimelineSource(id, source);
        PlaybackAPI::setTimelineTimecodeSource(id, source, 50);
        PlaybackAPI::setTimelineAudioSource(id, source, 1, 1, true);
        EXPECT_EQ(PlaybackAPI::timelineSource(id), 0) << source;
        EXPECT_EQ(PlaybackAPI::timelineTimeOffset(id), 0) << source;
    }
    PlaybackAPI::setTimelineAudioSource(id, 201, 9, 1, true); // more bands than the bus has
    PlaybackAPI::setTimelineAudioSource(id, 200, 1, 1, true); // a bus without bands
    EXPECT_EQ(PlaybackAPI::timelineSource(id), 0);

    PlaybackAPI::setTimelineAudioSource(id, 201, 8, 1, true);
    EXPECT_EQ(PlaybackAPI::timelineSource(id), 201);
    EXPECT_EQ(PlaybackAPI::timelineAudioBand(id), 8);
    EXPECT_TRUE(PlaybackAPI::timelineAudioPeak(id));
    PlaybackAPI::setTimelineTimecodeSource(id, 111, -20);
    EXPECT_EQ(PlaybackAPI::timelineSource(id), 111);
    EXPECT_EQ(PlaybackAPI::timelineTimeOffset(id), -20);
    PlaybackAPI::setTimelineSource(id, 1);
    EXPECT_EQ(PlaybackAPI::timelineSource(id), 1);

    // Unknown timelines: nothing, and the readers answer 0.
    PlaybackAPI::setTimelineSource(999, 1);
    EXPECT_EQ(PlaybackAPI::timelineSource(999), 0);
    EXPECT_EQ(PlaybackAPI::timelineLength(id), 500);
    EXPECT_EQ(PlaybackAPI::timelineLength(999), 0);
}

TEST_F(Facade, LookupsAnswerMinusOneForUnknownNumbers)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 f = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, f, [](Fixture& x) { x.setUserNumber(12); });
    const quint32 timeline = addTimelineWithCues(30);
    PlaybackGroup pg;
    pg.userObjectId = UserObjectId(4, QStringLiteral("Facade"));
    const quint32 playbackGroup = add(PlaybackGroup::ArrayId, pg);
    engine.activate(QStringLiteral("/p"));

    EXPECT_EQ(PlaybackAPI::fixtureIndex(12), qint32(f));
    EXPECT_EQ(PlaybackAPI::fixtureIndex(13), -1);
    EXPECT_EQ(PlaybackAPI::timelineIndex(30), qint32(timeline));
    EXPECT_EQ(PlaybackAPI::timelineIndex(31), -1);
    EXPECT_EQ(PlaybackAPI::sceneIndex(1), -1);
    EXPECT_EQ(PlaybackAPI::groupIndex(1), -1);
    EXPECT_EQ(PlaybackAPI::compositionIndex(0, 1), -1);
    EXPECT_TRUE(PlaybackAPI::compositions(5).empty());
    EXPECT_EQ(PlaybackAPI::playbackGroupIndex(4), qint32(playbackGroup));
    EXPECT_EQ(PlaybackAPI::playbackGroupByName("Facade"), 4);
    EXPECT_EQ(PlaybackAPI::playbackGroupByName("Nothing"), -1);
    EXPECT_EQ(PlaybackAPI::playbackGroupByName(nullptr), -1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(GroupFaderKey::group(9)), 100);

    // Unknown ids in commands do nothing.
    PlaybackAPI::startTimeline(999, 0);
    PlaybackAPI::startScene(-4, 0);
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(-1, 0, 0));
    quint8 status = 0xFF;
    EXPECT_FALSE(PlaybackAPI::sceneStatus(3, status));
    EXPECT_EQ(status, 0);
}

namespace {

// The facade on the engine's own element code: real play fixture elements and parameters.
class FacadeOnRealElements : public Facade {
protected:
    EngineHooks hooks() override { return {}; }

    quint16 intensityOutput(quint32 element)
    {
        std::lock_guard<std::mutex> lock(engine.engineMutex());
        const PlayFixElement* e = engine.playFixElement(element);
        const PlayParam* p = e ? e->param(0) : nullptr;
        return p ? p->snapshot().output : quint16(0xFFFF);
    }
};

FixtureModel dimmerModel()
{
    FixtureModel m = ModelTest::barModel(1, 1);
    m.spec.dimmerCurve = 0; // linear
    Parameter intensity;
    intensity.type = Parameter::Ltp8;
    intensity.offset = 0;
    ParamRange range;
    range.from = 0;
    range.to = 255;
    range.flags = ParamRange::DefaultRange;
    range.name = QStringLiteral("Dimmer");
    intensity.ranges.push_back(range);
    m.elements[0].parameters[0] = intensity;
    return m;
}

} // namespace

TEST_F(FacadeOnRealElements, OverridesAndGroupFadersReachTheElements)
{
    const quint32 model = addModel(dimmerModel());
    const quint32 f = addFixture(model);
    addGroupOf(900, {});
    addGroupOf(901, {});
    const quint32 group = addGroupOf(2, {f});
    const quint32 element = fixture(f)->getElementIds().front();
    engine.activate(QStringLiteral("/p"));
    run();
    PlaybackAPI::sync();
    ASSERT_EQ(intensityOutput(element), 0);

    UserApi::OverrideData full = overrideOf(0x10000, -1, -1, -1, -1);
    full.fade = 0;
    ASSERT_EQ(PlaybackAPI::setFixtureOverride(qint32(f), full), 0);
    PlaybackAPI::sync();
    EXPECT_EQ(intensityOutput(element), 255);
    EXPECT_EQ(PlaybackAPI::elementParameterValue(qint32(element), 0), (quint64(1) << 32) | 255u);
    EXPECT_EQ(PlaybackAPI::elementParameterValue(qint32(element), 77), 0u);

    // A group master at half, at once.
    PlaybackAPI::setGroupFader(GroupFaderKey::group(quint16(group)), PlaybackAPI::currentTime(), 0x8000, 0, 0);
    PlaybackAPI::sync();
    EXPECT_NEAR(intensityOutput(element), 128, 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(GroupFaderKey::group(quint16(group))), 50);

    // Back to full: the fader goes and the element is at full again.
    PlaybackAPI::setGroupFader(GroupFaderKey::group(quint16(group)), PlaybackAPI::currentTime(), 0x10000, 0, 0);
    PlaybackAPI::sync();
    EXPECT_EQ(engine.groupFaderCount(), 0u);
    EXPECT_EQ(intensityOutput(element), 255);

    EXPECT_EQ(PlaybackAPI::clearFixtureOverride(qint32(f), 0), 0);
    PlaybackAPI::sync();
    PlaybackAPI::sync();
    EXPECT_EQ(intensityOutput(element), 0);
}

TEST_F(Facade, LookupsReadWhileReloadsRenumber)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    std::vector<quint32> fixtures;
    for (int i = 0; i < 20; ++i) {
        fixtures.push_back(addFixture(model));
        edit<Fixture>(Fixture::ArrayId, fixtures.back(), [i](Fixture& f) { f.setUserNumber(i + 1); });
    }
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    // A reader on another thread looks numbers up while the playback thread renumbers them.
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::atomic<int> passes{0};
    std::thread reader([&] {
        while (!done.load()) {
            for (int n = 1; n <= 200; ++n)
                if (PlaybackAPI::fixtureIndex(n) >= 0)
                    ++found;
            ++passes;
        }
    });
    // On a loaded machine the reader may not have run at all before the renumbering ends.
    while (passes.load() == 0)
        std::this_thread::yield();
    for (int round = 1; round <= 5; ++round) {
        for (std::size_t i = 0; i < fixtures.size(); ++i)
            edit<Fixture>(Fixture::ArrayId, fixtures[i], [&](Fixture& f) { f.setUserNumber(qint32(round * 20 + i + 1)); });
        engine.releaseChanges();
        sync();
    }
    done = true;
    reader.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(PlaybackAPI::fixtureIndex(101), qint32(fixtures[0]));
    EXPECT_EQ(PlaybackAPI::fixtureIndex(1), -1);
}

namespace {

struct EffectSpec {
    quint8 table;
    qint32 period;
    qint32 length;
    quint8 style;
    quint8 flags; // bit 0 mirror, bit 1 reverse
    quint8 size;
    quint8 path;
};

// One look element per fixture element: intensity at the level, with the effect when its table
// is not 0.
Look effectLook(const std::vector<quint32>& elements, quint16 level, const EffectSpec& fx)
{
    Look look;
    for (quint32 element : elements) {
        Lkel l;
        l.setElementIndex(quint16(element));
        l.setParameterIndex(0);
        l.setOrderRank(1);
        l.setTarget(level);
        l.setPath(fx.path);
        l.setFxTable(fx.table);
        l.setFxSize(fx.size);
        l.setFxStyle(fx.style);
        l.setFlags(fx.flags);
        l.setValues(fx.period, 0, fx.length);
        look.addEntry(l);
    }
    return look;
}

} // namespace

// The live editor's readout of a parameter: its level, the path of the element that settled it
// and that element's effect, from what the playback thread published.
TEST_F(FacadeOnRealElements, ElementParameterStateReadsThePublishedEffect)
{
    const quint32 model = addModel(dimmerModel());
    std::vector<quint32> elements;
    for (int i = 0; i < 8; ++i)
        elements.push_back(fixture(addFixture(model))->getElementIds().front());
    engine.activate(QStringLiteral("/p"));
    run();

    // Unknown elements and parameters leave the record as it was.
    PlaybackAPI::ElementParameterState state;
    state.level = 0x1234;
    EXPECT_FALSE(PlaybackAPI::elementParameterState(-1, 0, state));
    EXPECT_FALSE(PlaybackAPI::elementParameterState(qint32(elements[0]), 77, state));
    EXPECT_EQ(state.level, 0x1234);
    EXPECT_EQ(state.found, 0);

    // An endless effect (no shot count) is reported with its table and timing.
    const EffectSpec endless{3, 100, 50, 2, 0x01, 100, 3};
    PlaybackAPI::setEditorLook(effectLook(elements, 200, endless), true);
    PlaybackAPI::sync();
    PlaybackAPI::sync();
    ASSERT_TRUE(PlaybackAPI::elementParameterState(qint32(elements[0]), 0, state));
    engine.stop(); // the element may be read directly now
    {
        const PlayParam* param = engine.playFixElement(elements[0])->param(0);
        ASSERT_NE(param->currentPlayEl(), nullptr);
        EXPECT_EQ(state.path, param->currentPlayEl()->crossfadePath());
    }
    EXPECT_EQ(state.found, 1);
    EXPECT_EQ(state.level, 200);
    EXPECT_EQ(state.fxTable, 3u);
    EXPECT_EQ(state.fxSize, 100u << 8);
    EXPECT_EQ(state.fxPeriod, 100);
    EXPECT_EQ(state.fxActive, 50);
    EXPECT_EQ(state.fxStyle, 2);
    EXPECT_EQ(state.fxMirror, 1);
    EXPECT_EQ(state.fxReverse, 0);
    run();

    // A plain level: table 0, the rest as it was.
    PlaybackAPI::setEditorLook(effectLook(elements, 90, {0, 0, 0, 0, 0, 0, 0}), true);
    PlaybackAPI::sync();
    PlaybackAPI::sync();
    state.fxPeriod = -7;
    ASSERT_TRUE(PlaybackAPI::elementParameterState(qint32(elements[3]), 0, state));
    EXPECT_EQ(state.level, 90);
    EXPECT_EQ(state.fxTable, 0u);
    EXPECT_EQ(state.fxPeriod, -7);
}

// A reader on another thread while the playback thread creates and frees the elements with two
// different effects: every record it gets belongs to one pass, never a mix of two effects.
TEST_F(FacadeOnRealElements, ElementParameterStateWhileTheEngineFreesElements)
{
    const quint32 model = addModel(dimmerModel());
    std::vector<quint32> elements;
    for (int i = 0; i < 16; ++i)
        elements.push_back(fixture(addFixture(model))->getElementIds().front());
    engine.activate(QStringLiteral("/p"));
    run();

    const EffectSpec first{3, 100, 50, 2, 0x01, 100, 3};
    const EffectSpec second{5, 200, 200, 4, 0x02, 60, 1};
    auto matches = [](const PlaybackAPI::ElementParameterState& s, const EffectSpec& fx, qint32 active) {
        return s.fxPeriod == fx.period && s.fxActive == active && s.fxStyle == fx.style
               && s.fxMirror == (fx.flags & 1) && s.fxReverse == ((fx.flags >> 1) & 1);
    };
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::atomic<long> mixed{0};
    std::thread reader([&] {
        while (!done.load()) {
            for (quint32 element : elements) {
                PlaybackAPI::ElementParameterState s;
                if (!PlaybackAPI::elementParameterState(qint32(element), 0, s) || s.found != 1)
                    ++mixed;
                else if (s.fxTable == first.table)
                    mixed += matches(s, first, 50) ? 0 : 1;
                else if (s.fxTable == second.table)
                    mixed += matches(s, second, 200) ? 0 : 1;
                else if (s.fxTable != 0)
                    ++mixed;
                ++reads;
            }
        }
    });
    for (int round = 1; round <= 40; ++round) {
        PlaybackAPI::setEditorLook(effectLook(elements, quint16(round), round % 2 ? first : second), true);
        if (round < 40) {
            if (round % 5 == 0)
                PlaybackAPI::sync();
            PlaybackAPI::releaseEditorLook();
        }
    }
    PlaybackAPI::sync();
    // On a loaded machine the reader may not have been scheduled yet: let it read at least once.
    while (reads.load() == 0)
        std::this_thread::yield();
    done.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
    for (quint32 element : elements) {
        PlaybackAPI::ElementParameterState s;
        ASSERT_TRUE(PlaybackAPI::elementParameterState(qint32(element), 0, s));
        EXPECT_EQ(s.level, 40);
        EXPECT_EQ(s.fxTable, second.table);
        EXPECT_TRUE(matches(s, second, 200));
    }
}

namespace {

class EventRecorder : public EngineTriggers {
public:
    void playbackEvent(const PlaybackEvent& event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    std::vector<PlaybackEvent> startUps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<PlaybackEvent> found;
        for (const PlaybackEvent& e : events)
            if (e.type == PlaybackEvent::StartUp)
                found.push_back(e);
        return found;
    }
    std::mutex mutex;
    std::vector<PlaybackEvent> events;
};

} // namespace

// Starting the simulation resets the playbacks and the clock, runs the clock and gives the
// trigger manager one start-up event at the engine time of the start.
TEST_F(Facade, StartSimulationRunsTheClockAndRaisesTheStartUpEvent)
{
    const quint32 timeline = addTimelineWithCues(1);
    engine.activate(QStringLiteral("/p"));
    EventRecorder recorder;
    engine.setTriggers(&recorder);
    run();
    PlaybackAPI::sync();
    const qint64 before = PlaybackAPI::currentTime();
    PlaybackAPI::jumpClock(-1, 500);
    PlaybackAPI::startTimeline(qint32(timeline), PlaybackAPI::currentTime());
    PlaybackAPI::sync();
    ASSERT_GE(PlaybackAPI::currentTime(), before + 500);
    ASSERT_TRUE(PlaybackAPI::isTimelineActive(qint32(timeline)));
    EXPECT_TRUE(recorder.startUps().empty());

    PlaybackAPI::startSimulation();
    const auto startUps = recorder.startUps();
    ASSERT_EQ(startUps.size(), 1u);
    EXPECT_EQ(startUps[0].time, 0); // the clock starts again from zero
    EXPECT_FALSE(PlaybackAPI::isClockPaused());
    EXPECT_FALSE(PlaybackAPI::isTimelineActive(qint32(timeline)));
    PlaybackAPI::sync();
    EXPECT_GT(PlaybackAPI::currentTime(), 0);
    EXPECT_LT(PlaybackAPI::currentTime(), 500);
    engine.stop();
    engine.setTriggers(nullptr);
}

// The date posts its day number and time of day; the engine keeps no date, so nothing else
// changes.
TEST_F(Facade, SetDatePostsTheDayAndTimeOfDay)
{
    std::vector<std::pair<qint64, qint32>> posted;
    engine.setCommandHandler(PlaybackAPI::Kind::SetDate,
                             [&](EngineCommand& c) { posted.emplace_back(c.a0.value, c.a1.lo()); });
    engine.activate(QStringLiteral("/p"));
    run();
    PlaybackAPI::setDate(QDate(2026, 12, 17), QTime(2, 30, 15, 250));
    PlaybackAPI::setDate(QDate(2000, 1, 1), QTime());
    PlaybackAPI::sync();
    engine.stop();
    engine.setCommandHandler(PlaybackAPI::Kind::SetDate, {});
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, QDate(2026, 12, 17).toJulianDay());
    EXPECT_EQ(posted[0].second, ((2 * 60 + 30) * 60 + 15) * 1000 + 250);
    EXPECT_EQ(posted[1].first, 2451545); // the day number of 1 January 2000
    EXPECT_EQ(posted[1].second, 0);

    // Without a handler of its own the engine consumes the command without effect.
    run();
    const qint64 before = engine.clockOffset();
    PlaybackAPI::setDate(QDate(2026, 12, 17), QTime(12, 0));
    PlaybackAPI::sync();
    EXPECT_EQ(engine.clockOffset(), before);
    EXPECT_EQ(engine.queuedCommandCount(), 0u);
}

// Live video on the engine's own thread: the pass holds the live-video frame lock while the
// elements sample, so the element plays the picture's pixel, and the next picture once it is
// handed in.
TEST_F(FacadeOnRealElements, LiveVideoPlaysThePictureOnThePlaybackThread)
{
    FixtureModel m = ModelTest::barModel(1, 1);
    Parameter cyan;
    cyan.type = Parameter::Ltp8;
    cyan.offset = 0;
    ParamRange range;
    range.to = 255;
    range.flags = ParamRange::DefaultRange;
    cyan.ranges.push_back(range);
    m.elements[0].parameters[FunctionKind::Cyan] = cyan;
    const quint32 f = addFixture(addModel(m));
    const quint32 element = fixture(f)->getElementIds().front();
    LiveVideoInput& input = LiveVideoInput::instance();
    // Pixel (0, 0): red 0x40, green 0x80, blue 0xC0. Cyan takes the red component, inverted.
    input.setPicture(1, 1, LiveVideoInput::Rgb24, QByteArray("\x40\x80\xC0", 3));
    engine.activate(QStringLiteral("/p"));
    run();

    Look look;
    Lkel live;
    live.setType(LKEL_LIVE_VIDEO);
    live.setElementIndex(quint16(element));
    live.setParameterIndex(quint8(FunctionKind::Cyan));
    live.setWord2(0);
    look.addEntry(live);
    PlaybackAPI::setEditorLook(look, true);
    PlaybackAPI::sync();
    EXPECT_EQ(PlaybackAPI::elementParameterValue(qint32(element), FunctionKind::Cyan), (quint64(1) << 32) | (255u - 0x40));

    input.setPicture(1, 1, LiveVideoInput::Rgb24, QByteArray("\xFF\x00\x00", 3));
    PlaybackAPI::sync();
    EXPECT_EQ(PlaybackAPI::elementParameterValue(qint32(element), FunctionKind::Cyan), quint64(1) << 32);
    PlaybackAPI::releaseEditorLook();
    PlaybackAPI::sync();
    input.setPicture(0, 0, LiveVideoInput::Other, QByteArray());
}
