// The trigger manager on a real project database and a real engine: events queued by producers
// and by the engine's playbacks, handled by tick() in steps, matched by type against the
// project's triggers in list order, with the log lines a user reads.

#include "io/IoModuleRuntime.h"
#include "io/TriggerManager.h"

#include "playback/tests/EngineProjectSupport.h"

#include "nimbet_core/Logging.h"
#include "programming/ChangeKeys.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Every log line written while it lives.
class LogLines {
public:
    LogLines() { Logging::installLogCallback(&LogLines::collect, this); }
    ~LogLines() { Logging::removeLogCallback(&LogLines::collect, this); }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    int count(const std::string& part)
    {
        int n = 0;
        for (const std::string& line : lines())
            n += line.find(part) != std::string::npos;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    static void collect(unsigned int, long, const char* text, void* self)
    {
        auto* log = static_cast<LogLines*>(self);
        std::lock_guard<std::mutex> lock(log->m_mutex);
        std::string line(text);
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        log->m_lines.push_back(line);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct ActionRun {
    quint32 trigger;
    VariantList variables;
};

class TriggerManagerTest : public EngineTest::EngineProjectTest {
protected:
    void SetUp() override
    {
        EngineProjectTest::SetUp();
        manager.setActionRunner([this](const Trigger&, quint32 id, TriggerEvent& event, bool) {
            std::lock_guard<std::mutex> lock(runMutex);
            runs.push_back({id, event.capturedVariables});
            if (onAction)
                onAction(id, event);
        });
    }
    void TearDown() override
    {
        manager.deactivate();
        EngineProjectTest::TearDown();
    }

    quint32 addTrigger(qint32 number, qint32 type, const std::function<void(Trigger&)>& setup = {})
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(number, QString()));
        TriggerData data;
        data.setType(type);
        t.setTriggerData(data);
        if (setup)
            setup(t);
        return add(Trigger::ArrayId, t);
    }
    static void playbackParameters(Trigger& t, qint32 object, qint32 group, qint32 flag = -1)
    {
        TriggerData data = t.triggerData();
        data.parameters.playback.object = object;
        data.parameters.playback.playbackGroup = group;
        data.parameters.playback.flag = flag;
        t.setTriggerData(data);
    }
    quint32 addPlaybackGroup(qint32 number)
    {
        PlaybackGroup g;
        g.userObjectId = UserObjectId(number, QString());
        return add(PlaybackGroup::ArrayId, g);
    }

    std::vector<ActionRun> takeRuns()
    {
        std::lock_guard<std::mutex> lock(runMutex);
        return std::exchange(runs, {});
    }
    std::vector<quint32> ranTriggers()
    {
        std::vector<quint32> ids;
        for (const ActionRun& r : takeRuns())
            ids.push_back(r.trigger);
        return ids;
    }
    static TriggerEventPtr event(qint32 type, quint32 source, qint64 time = 0)
    {
        TriggerEventPtr e = TriggerManager::newEvent(type);
        e->source = source;
        e->time = time;
        return e;
    }

    TriggerManager manager;
    LogLines log;
    std::mutex runMutex;
    std::vector<ActionRun> runs;
    std::function<void(quint32, TriggerEvent&)> onAction;
};

} // namespace

TEST_F(TriggerManagerTest, AStepHandlesTheQueuedEventsAndTwentyMore)
{
    const quint32 soft = addTrigger(1, TriggerData::Soft);
    manager.activate(engine);
    // Every action queues one more event for the same trigger.
    onAction = [&](quint32 id, TriggerEvent&) { manager.enqueueTrigger(qint32(id), false, false); };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(manager.enqueueTrigger(qint32(soft), false, false, {Variant::integer(i)}));
    manager.tick(false);
    const std::vector<ActionRun> first = takeRuns();
    EXPECT_EQ(first.size(), 25u);
    EXPECT_EQ(manager.queuedCount(), 5u);
    // A targeted event carries its own variables to the actions, unmatched.
    ASSERT_EQ(first[0].variables.size(), 1u);
    EXPECT_TRUE(first[0].variables[0] == Variant::integer(0));
    manager.tick(false);
    EXPECT_EQ(takeRuns().size(), 25u);
    EXPECT_EQ(manager.queuedCount(), 5u);
}

TEST_F(TriggerManagerTest, TargetedEventsFollowTheirTriggersSwitches)
{
    const quint32 enabled = addTrigger(1, TriggerData::Soft);
    const quint32 disabled = addTrigger(2, TriggerData::Soft, [](Trigger& t) { t.setEnabled(false); });
    manager.setConditionTester([](const Trigger&, quint32, TriggerEvent&) { return false; });
    manager.activate(engine);
    manager.enqueueTrigger(qint32(disabled), false, false);
    manager.enqueueTrigger(qint32(enabled), false, false); // conditions not asked for
    manager.enqueueTrigger(qint32(enabled), true, false);  // conditions fail
    manager.tick(false);
    EXPECT_EQ(ranTriggers(), (std::vector<quint32>{enabled}));
}

TEST_F(TriggerManagerTest, AnAbsorbingTriggerStopsTheWalkOnlyOnTheLocalController)
{
    const quint32 first = addTrigger(1, TriggerData::TimelineStarted, [](Trigger& t) {
        playbackParameters(t, -1, -1);
        t.setAbsorbedOnMatch(true);
    });
    const quint32 second = addTrigger(2, TriggerData::TimelineStarted, [](Trigger& t) { playbackParameters(t, -1, -1); });
    const quint32 timeline = addTimeline(7);
    bool firstPasses = true;
    manager.setConditionTester([&](const Trigger&, quint32 id, TriggerEvent&) { return id != first || firstPasses; });
    manager.activate(engine);

    manager.timelineStarted(timeline, 0, false);
    manager.tick(false);
    EXPECT_EQ(ranTriggers(), (std::vector<quint32>{first}));

    // Failing conditions do not absorb.
    firstPasses = false;
    manager.timelineStarted(timeline, 0, false);
    manager.tick(false);
    EXPECT_EQ(ranTriggers(), (std::vector<quint32>{second}));

    // Conditions tested on another controller: the walk goes on.
    firstPasses = true;
    edit<Trigger>(Trigger::ArrayId, first, [](Trigger& t) {
        TriggerData data = t.triggerData();
        data.setConditionController(5);
        t.setTriggerData(data);
    });
    manager.timelineStarted(timeline, 0, false);
    manager.tick(false);
    EXPECT_EQ(ranTriggers(), (std::vector<quint32>{first, second}));
}

TEST_F(TriggerManagerTest, EveryMatchStartsFromNoVariables)
{
    const quint32 group = addPlaybackGroup(4);
    const quint32 timeline = addTimeline(12, QString(), group);
    const quint32 any = addTrigger(1, TriggerData::TimelineStarted, [](Trigger& t) {
        playbackParameters(t, -1, -1);
        t.setAbsorbedOnMatch(false);
    });
    const quint32 exact = addTrigger(2, TriggerData::TimelineStarted, [&](Trigger& t) {
        playbackParameters(t, qint32(timeline), -1);
    });
    manager.activate(engine);
    TriggerEventPtr e = event(TriggerData::TimelineStarted, timeline);
    e->capturedVariables = {Variant::string("left over")};
    EXPECT_FALSE(manager.postEvent(std::move(e)));
    manager.tick(false);
    const std::vector<ActionRun> r = takeRuns();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].trigger, any);
    ASSERT_EQ(r[0].variables.size(), 1u);
    EXPECT_TRUE(r[0].variables[0] == Variant::integer(12, -1));
    EXPECT_EQ(r[1].trigger, exact);
    EXPECT_TRUE(r[1].variables.empty());
    EXPECT_EQ(log.count("Trigger 1 (Timeline Start): Matched"), 1);
    EXPECT_EQ(log.count("Trigger 2 (Timeline Start): Matched"), 1);
}

TEST_F(TriggerManagerTest, LikeEventsCoalesceInTheQueue)
{
    manager.activate(engine);
    auto slider = [](const char* control, quint32 value, quint32 second, qint64 time) {
        TriggerEventPtr e = event(TriggerData::TouchSliderMove, value, time);
        e->setPayloadWord(0, second);
        e->byteArguments.push_back(QByteArray(control));
        return e;
    };
    EXPECT_FALSE(manager.postEvent(slider("fader", 10, 1, 100)));
    EXPECT_TRUE(manager.postEvent(slider("fader", 20, 2, 200)));  // absorbed: the newer value is kept
    EXPECT_TRUE(manager.postEvent(slider("fader", 30, 3, 150)));  // absorbed, but older: no change
    EXPECT_FALSE(manager.postEvent(slider("other", 40, 4, 300))); // another control
    EXPECT_EQ(manager.queuedCount(), 2u);

    // Real Time events of one source index: the first waiting one stays.
    EXPECT_FALSE(manager.postEvent(event(TriggerData::RealTime, 1, 10)));
    EXPECT_TRUE(manager.postEvent(event(TriggerData::RealTime, 2, 20)));
    TriggerEventPtr otherSource = event(TriggerData::RealTime, 3, 30);
    otherSource->setSourceIndex(9);
    EXPECT_FALSE(manager.postEvent(std::move(otherSource)));
    // Timeline events never coalesce.
    EXPECT_FALSE(manager.postEvent(event(TriggerData::TimelineStarted, 1)));
    EXPECT_FALSE(manager.postEvent(event(TriggerData::TimelineStarted, 1)));
    EXPECT_EQ(manager.queuedCount(), 6u);

    // What the slider triggers see: the newest value and time.
    std::vector<std::pair<quint32, qint64>> seen;
    manager.setActionRunner([&](const Trigger&, quint32, TriggerEvent& e, bool) {
        if (e.type == TriggerData::TouchSliderMove)
            seen.emplace_back(e.source, e.time);
    });
    const quint32 soft = addTrigger(1, TriggerData::Soft);
    manager.deactivate();
    EXPECT_EQ(manager.queuedCount(), 0u);
    manager.activate(engine);
    TriggerEventPtr first = slider("fader", 10, 1, 100);
    TriggerEventPtr newer = slider("fader", 20, 2, 200);
    for (TriggerEventPtr* e : {&first, &newer}) {
        (*e)->setFlag(TriggerEvent::TargetedFlag, true);
        (*e)->source = soft;
    }
    EXPECT_FALSE(manager.postEvent(std::move(first)));
    EXPECT_TRUE(manager.postEvent(std::move(newer)));
    manager.tick(false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, 200);
}

TEST_F(TriggerManagerTest, DeactivationDropsTheQueue)
{
    const quint32 soft = addTrigger(1, TriggerData::Soft);
    manager.activate(engine);
    for (int i = 0; i < 3; ++i)
        manager.enqueueTrigger(qint32(soft), false, false);
    manager.deactivate();
    EXPECT_EQ(manager.queuedCount(), 0u);
    EXPECT_EQ(manager.registeredCount(), 0u);
    EXPECT_TRUE(manager.indexedTriggers(TriggerData::Soft).empty());
    manager.activate(engine);
    manager.tick(false);
    EXPECT_TRUE(takeRuns().empty());
}

TEST_F(TriggerManagerTest, IndexFollowsListOrderAndTriggerChanges)
{
    const quint32 a = addTrigger(1, TriggerData::SceneStarted);
    const quint32 b = addTrigger(2, TriggerData::SceneStarted);
    // The list order puts b before a.
    manager.setPositionSource([&](quint32 id) -> std::optional<double> { return id == b ? 1.0 : 10.0 + id; });
    Archive::ArrayTransponder listener(Trigger::ArrayId);
    listener.callback = [this](const Archive::ArrayChangeSignal& s) { manager.onTriggersChanged(s); };
    manager.activate(engine);
    EXPECT_EQ(manager.indexedTriggers(TriggerData::SceneStarted), (std::vector<quint32>{b, a}));
    EXPECT_EQ(manager.triggerIdForNumber(2), qint32(b));
    EXPECT_EQ(manager.triggerIdForName(QStringLiteral("Trigger 1")), qint32(a));

    // A type change moves the trigger to its new type at the same place; renumbering follows.
    edit<Trigger>(Trigger::ArrayId, b, [](Trigger& t) {
        TriggerData data = t.triggerData();
        data.setType(TriggerData::SceneReleased);
        t.setTriggerData(data);
        t.setUserObjectId(UserObjectId(20, QStringLiteral("Bee")));
    });
    EXPECT_EQ(manager.indexedTriggers(TriggerData::SceneStarted), (std::vector<quint32>{a}));
    EXPECT_EQ(manager.indexedTriggers(TriggerData::SceneReleased), (std::vector<quint32>{b}));
    EXPECT_EQ(manager.triggerIdForNumber(20), qint32(b));
    EXPECT_EQ(manager.triggerIdForName(QStringLiteral("Bee")), qint32(b));
    EXPECT_EQ(manager.triggerIdForNumber(2), -1);

    const quint32 c = addTrigger(3, TriggerData::SceneStarted);
    EXPECT_EQ(manager.indexedTriggers(TriggerData::SceneStarted), (std::vector<quint32>{a, c}));
    removeObject(Trigger::ArrayId, a);
    EXPECT_EQ(manager.indexedTriggers(TriggerData::SceneStarted), (std::vector<quint32>{c}));
    EXPECT_EQ(manager.triggerIdForNumber(1), -1);
}

// ---- Matching by type

TEST_F(TriggerManagerTest, TimelineTriggersForAnyTimelineKeepToTheirGroup)
{
    const quint32 group2 = addPlaybackGroup(2);
    const quint32 timeline = addTimeline(5, QString(), group2);
    TriggerManager& m = manager;
    manager.activate(engine);
    TriggerData inGroup3;
    inGroup3.setType(TriggerData::TimelineStarted);
    inGroup3.parameters.playback.object = -1;
    inGroup3.parameters.playback.playbackGroup = 3;
    TriggerEventPtr e = event(TriggerData::TimelineStarted, timeline);
    EXPECT_FALSE(m.matchTrigger(*e, inGroup3, 1, true));
    TriggerData anyGroup = inGroup3;
    anyGroup.parameters.playback.playbackGroup = -1;
    ASSERT_TRUE(m.matchTrigger(*e, anyGroup, 1, true));
    ASSERT_EQ(e->capturedVariables.size(), 1u);
    EXPECT_TRUE(e->capturedVariables[0] == Variant::integer(5, -1));
    TriggerData group2Trigger = inGroup3;
    group2Trigger.parameters.playback.playbackGroup = 2;
    EXPECT_TRUE(m.matchTrigger(*e, group2Trigger, 1, true));

    // Loops: a trigger that ignores loops skips a looping start.
    anyGroup.parameters.playback.ignoreLoops = true;
    e->setPayloadByte(0, 1);
    EXPECT_FALSE(m.matchTrigger(*e, anyGroup, 1, true));
    // A timeline that no longer exists: no group test and nothing captured.
    TriggerEventPtr gone = event(TriggerData::TimelineEnded, 999);
    EXPECT_TRUE(m.matchTrigger(*gone, inGroup3, 1, true));
    EXPECT_TRUE(gone->capturedVariables.empty());
    EXPECT_EQ(log.count("Trigger 1 (Timeline End): Matched"), 1);
}

TEST_F(TriggerManagerTest, FlagTriggersCaptureTimeNameAndNumberInOrder)
{
    Timeline t;
    t.setUserObjectId(UserObjectId(8, QString()));
    ChangeKeys keys;
    t.setLength(100000);
    const quint32 flag = t.addFlag(2500, 0xFFFFFFFF, keys, 17);
    t.setFlagName(flag, QStringLiteral("Fanfare"));
    const quint32 timeline = add(Timeline::ArrayId, t);
    manager.activate(engine);
    TriggerData anyFlag;
    anyFlag.setType(TriggerData::TimelineFlag);
    anyFlag.parameters.playback.object = -1;
    anyFlag.parameters.playback.flag = -1;
    TriggerEventPtr e = event(TriggerData::TimelineFlag, timeline);
    e->setPayloadWord(0, flag);
    ASSERT_TRUE(manager.matchTrigger(*e, anyFlag, 3, true));
    ASSERT_EQ(e->capturedVariables.size(), 4u);
    EXPECT_TRUE(e->capturedVariables[0] == Variant::integer(8, -1));
    EXPECT_TRUE(e->capturedVariables[1] == Variant::integer(2500, -1));
    EXPECT_STREQ(e->capturedVariables[2].text(), "Fanfare");
    EXPECT_TRUE(e->capturedVariables[3] == Variant::integer(17, -1));

    // Timeline given, flag any: the flag's three values only. Another flag id: no match.
    TriggerData thisTimeline = anyFlag;
    thisTimeline.parameters.playback.object = qint32(timeline);
    ASSERT_TRUE(manager.matchTrigger(*e, thisTimeline, 3, true));
    EXPECT_EQ(e->capturedVariables.size(), 3u);
    thisTimeline.parameters.playback.flag = qint32(flag + 1);
    EXPECT_FALSE(manager.matchTrigger(*e, thisTimeline, 3, true));
    EXPECT_EQ(log.count("Trigger 3 (Flag): Matched"), 2);
}

TEST_F(TriggerManagerTest, ControllerAndStateTriggers)
{
    manager.activate(engine);
    TriggerData online;
    online.setType(TriggerData::ControllerOnline);
    online.parameters.touch.controller = 0;
    TriggerEventPtr e = event(TriggerData::ControllerOnline, 7);
    ASSERT_TRUE(manager.matchTrigger(*e, online, 4, true));
    ASSERT_EQ(e->capturedVariables.size(), 1u);
    EXPECT_TRUE(e->capturedVariables[0] == Variant::integer(7, 99999));
    online.parameters.touch.controller = 7;
    ASSERT_TRUE(manager.matchTrigger(*e, online, 4, true));
    EXPECT_TRUE(e->capturedVariables.empty());
    online.parameters.touch.controller = 8;
    EXPECT_FALSE(manager.matchTrigger(*e, online, 4, true));
    EXPECT_EQ(log.count("Trigger 4 (Controller online): 7"), 2);

    TriggerData dmx;
    dmx.setType(TriggerData::DmxInputState);
    dmx.parameters.touch.flag = true;
    TriggerEventPtr lost = event(TriggerData::DmxInputState, 0);
    EXPECT_FALSE(manager.matchTrigger(*lost, dmx, 5, true));
    dmx.parameters.touch.flag = false;
    EXPECT_TRUE(manager.matchTrigger(*lost, dmx, 5, true));
    EXPECT_EQ(log.count("Trigger 5 (DMX Input State): Input lost"), 1);

    TriggerEventPtr poll = event(TriggerData::RdmPollFinished, 3);
    poll->setPayloadWord(0, 4);
    poll->setPayloadWord(4, 5);
    TriggerData rdm;
    rdm.setType(TriggerData::RdmPollFinished);
    ASSERT_TRUE(manager.matchTrigger(*poll, rdm, 6, true));
    ASSERT_EQ(poll->capturedVariables.size(), 3u);
    EXPECT_TRUE(poll->capturedVariables[2] == Variant::integer(5, -1));

    // Types the engine does not match itself never match here.
    TriggerData serial;
    serial.setType(TriggerData::SerialInput);
    TriggerEventPtr input = event(TriggerData::SerialInput, 0);
    EXPECT_FALSE(manager.matchTrigger(*input, serial, 9, true));
}

TEST_F(TriggerManagerTest, AstronomicalMasksStayWithinTheDay)
{
    auto at = [](int hour, int minute) {
        SystemDateTime t;
        t.second = 0;
        t.minute = quint8(minute);
        t.hour = quint8(hour);
        t.weekday = 3;
        t.day = 10;
        t.month = 5;
        t.year = 26;
        return t;
    };
    auto allows = [](const DateTimeMask& m, int h, int min, int s) {
        return m.hasHour(h) && m.hasMinute(min) && m.hasSecond(s) && m.hasWeekday(0) && m.hasWeekday(6)
               && m.hasDay(1) && m.hasDay(31) && m.hasMonth(12) && m.hasYear(2099);
    };
    EXPECT_TRUE(allows(TriggerManager::astronomicalMask(at(22, 30), 120), 23, 59, 59));
    EXPECT_TRUE(allows(TriggerManager::astronomicalMask(at(0, 10), -30), 0, 5, 0));
    const DateTimeMask plain = TriggerManager::astronomicalMask(at(6, 40), 30);
    EXPECT_TRUE(allows(plain, 7, 10, 0));
    EXPECT_FALSE(plain.hasHour(6));
    EXPECT_FALSE(TriggerManager::astronomicalMask(SystemDateTime(), 0).isValid());

    const DateTimeMask lunar = TriggerManager::lunarMask(at(21, 15));
    EXPECT_TRUE(lunar.hasYear(2026) && lunar.hasMonth(6) && lunar.hasDay(11) && lunar.hasWeekday(3));
    EXPECT_FALSE(lunar.hasYear(2027) || lunar.hasWeekday(4));

    // Activation computes the mask of a fixed-time trigger from the local time it is given.
    const quint32 fixed = addTrigger(1, TriggerData::Astronomical, [](Trigger& t) {
        TriggerData data = t.triggerData();
        data.parameters.astro.event = 2;
        data.parameters.astro.offset = 15;
        t.setTriggerData(data);
    });
    manager.setLocalTimeSource([&] { return at(12, 0); });
    manager.activate(engine);
    EXPECT_EQ(manager.indexedTriggers(TriggerData::RealTime), (std::vector<quint32>{fixed}));
    SystemDateTime quarterPast = at(12, 15);
    EXPECT_TRUE(manager.timeTriggerMask(fixed, quarterPast));
    quarterPast.second = 1;
    EXPECT_FALSE(manager.timeTriggerMask(fixed, quarterPast));
}

// ---- The real engine

TEST_F(TriggerManagerTest, TheEngineStepsTheTriggersOfItsPlaybacks)
{
    const quint32 startup = addTrigger(1, TriggerData::Startup, [](Trigger& t) { t.setAbsorbedOnMatch(false); });
    const quint32 started = addTrigger(2, TriggerData::TimelineStarted, [](Trigger& t) { playbackParameters(t, -1, -1); });
    const quint32 timeline = addTimelineWithCues(3);
    engine.activate(QStringLiteral("/p"));
    manager.activate(engine);
    EXPECT_EQ(engine.triggers(), &manager);
    run();
    engine.postCommand(EngineCommand(CommandKind::StartSimulation), true);
    sync();
    EXPECT_EQ(ranTriggers(), (std::vector<quint32>{startup}));
    EXPECT_EQ(log.count("Trigger 1 (Startup): Matched"), 1);
    engine.postCommand(EngineCommand(CommandKind::StartTimeline, engine.clock(), CommandSlot::pair(timeline, 0)), true);
    sync();
    const std::vector<ActionRun> r = takeRuns();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].trigger, started);
    ASSERT_EQ(r[0].variables.size(), 1u);
    EXPECT_TRUE(r[0].variables[0] == Variant::integer(3, -1));
    engine.stop();
    manager.deactivate();
    EXPECT_EQ(engine.triggers(), nullptr);
}

TEST_F(TriggerManagerTest, AnEndDuringADispatchWaitsInTheQueue)
{
    const quint32 ended = addTrigger(1, TriggerData::TimelineEnded, [](Trigger& t) { playbackParameters(t, -1, -1); });
    const quint32 timeline = addTimeline(4);
    manager.activate(engine);
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    qint32 lookedUp = -2;
    onAction = [&](quint32, TriggerEvent&) {
        ++depth;
        deepest = std::max(deepest, depth);
        lookedUp = manager.triggerIdForNumber(1); // a lookup inside a dispatch
        if (++calls == 1)
            manager.timelineEnded(timeline, 0);
        --depth;
    };
    // On the playback thread an end outside any dispatch is handled at once.
    constexpr quint32 EndKind = 9001;
    engine.setCommandHandler(EndKind, [&](EngineCommand&) { manager.timelineEnded(timeline, 0); });
    engine.activate(QStringLiteral("/p"));
    run();
    engine.postCommand(EngineCommand(EndKind), true);
    EXPECT_EQ(ranTriggers().size(), 2u); // the end, then the one its action queued, a step later
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(lookedUp, qint32(ended));
    engine.stop();
}

// ---- Bad input

TEST_F(TriggerManagerTest, EventsThatCannotBeHandledAreDroppedWithOneLine)
{
    const quint32 io = addTrigger(1, TriggerData::IoModule);
    manager.activate(engine);
    EXPECT_EQ(manager.ioModuleIndexMap(0xFFFF).size(), 0u);

    // An event of no type never reaches a trigger.
    TriggerEvent none;
    manager.dispatch(none, false);
    EXPECT_EQ(log.count("Trigger event of unknown type 43 dropped"), 1);
    TriggerEventPtr bad = TriggerManager::newEvent(TriggerEvent::NoType);
    EXPECT_TRUE(manager.postEvent(std::move(bad))); // refused, back to the caller

    // A target that does not exist.
    EXPECT_FALSE(manager.enqueueTrigger(4242, false, false));
    EXPECT_EQ(log.count("Trigger event for trigger id 4242 dropped: no such trigger"), 1);
    // An untargeted event that does not propagate.
    TriggerEventPtr still = event(TriggerData::SceneStarted, 1);
    still->setFlag(TriggerEvent::PropagateFlag, false);
    manager.dispatch(*still, false);
    EXPECT_EQ(log.count("it is neither targeted nor propagating"), 1);

    // IO modules without their runtime: the event is dropped, the trigger does not match.
    TriggerEventPtr fromModule = event(TriggerData::IoModule, 0);
    manager.dispatch(*fromModule, false);
    EXPECT_TRUE(manager.enqueueTrigger(-3, false, false));
    manager.tick(false);
    EXPECT_EQ(log.count("IO Module event dropped: no IO module runtime"), 2);
    TriggerData data = get<Trigger>(Trigger::ArrayId, io)->triggerData();
    EXPECT_FALSE(manager.matchTrigger(*fromModule, data, 1, true));
    EXPECT_EQ(log.count("Trigger 1 (IO Module): no IO module runtime - no match"), 1);
    EXPECT_TRUE(takeRuns().empty());
}

TEST_F(TriggerManagerTest, TheQueueIsBounded)
{
    const quint32 soft = addTrigger(1, TriggerData::Soft);
    manager.activate(engine);
    for (std::size_t i = 0; i < TriggerManager::QueueLimit + 5; ++i)
        manager.enqueueTrigger(qint32(soft), false, false);
    EXPECT_EQ(manager.queuedCount(), TriggerManager::QueueLimit);
    manager.tick(false);
    EXPECT_EQ(log.count("Trigger events dropped: 5 (the queue was full)"), 1);
    manager.tick(false);
    EXPECT_EQ(log.count("Trigger events dropped"), 1);
}

namespace {

class RecordingRuntime : public IoModuleRuntime {
public:
    bool allowsAnyInstance(quint32 instance) override { return instance == 2; }
    bool matchTrigger(quint32 instance, quint32, const TriggerData&, VariantList& captured) override
    {
        captured.push_back(Variant::integer(qint32(instance), -1));
        return true;
    }
    void clearMatchData(quint32 instance, quint32 index, quint16 slot) override
    {
        cleared.push_back({instance, index, slot});
    }
    void broadcast(const VariantList& variables) override { broadcasts.push_back(variables); }
    std::vector<std::tuple<quint32, quint32, quint16>> cleared;
    std::vector<VariantList> broadcasts;
};

} // namespace

TEST_F(TriggerManagerTest, IoModuleEventsGoToTheTriggersOfTheirSlot)
{
    RecordingRuntime runtime;
    manager.setIoModuleRuntime(&runtime);
    auto ioTrigger = [&](qint32 number, quint16 slot, quint32 instance) {
        return addTrigger(number, TriggerData::IoModule, [&](Trigger& t) {
            TriggerData data = t.triggerData();
            data.ioModuleRecord()->typeIndex = slot;
            data.ioModuleRecord()->instanceNumber = instance;
            t.setTriggerData(data);
            t.setAbsorbedOnMatch(false);
        });
    };
    const quint32 anyInstance = ioTrigger(1, 3, IoModuleRecord::NoInstance);
    const quint32 instance5 = ioTrigger(2, 3, 5);
    ioTrigger(3, 4, 5);
    manager.activate(engine);
    EXPECT_EQ(manager.ioModuleIndexMap(3), (std::vector<quint32>{anyInstance, instance5}));

    auto fromModule = [](quint32 instance) {
        TriggerEventPtr e = event(TriggerData::IoModule, 3);
        e->setPayloadWord(0, instance);
        e->setPayloadWord(4, 11);
        return e;
    };
    manager.postEvent(fromModule(5));
    manager.postEvent(fromModule(2));
    manager.tick(false);
    // Instance 5: only the trigger of instance 5 (the module does not allow any-instance triggers
    // for it); instance 2: the any-instance trigger.
    EXPECT_EQ(ranTriggers(), (std::vector<quint32>{instance5, anyInstance}));
    ASSERT_EQ(runtime.cleared.size(), 2u);
    EXPECT_EQ(runtime.cleared[0], std::make_tuple(5u, 11u, quint16(3)));

    EXPECT_TRUE(manager.enqueueTrigger(-3, false, false, {Variant::integer(9)}));
    manager.tick(false);
    ASSERT_EQ(runtime.broadcasts.size(), 1u);
    EXPECT_TRUE(runtime.broadcasts[0][0] == Variant::integer(9));
    manager.setIoModuleRuntime(nullptr);
}
