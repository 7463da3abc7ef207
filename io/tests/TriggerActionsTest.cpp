// Trigger conditions and actions on a real project database and the process's playback engine:
// parameters from constants and captured variables, the engine operations they reach, the DALI
// commands handed to Output Live, and the log lines a user reads.

#include "io/ActionResolvers.h"
#include "io/OutputLive.h"
#include "io/TriggerManager.h"
#include "io/tests/LogCapture.h"

#include "playback/tests/EngineProjectSupport.h"

#include "editor/OutputLiveMask.h"
#include "model/Composition.h"
#include "programming/ChangeKeys.h"
#include "programming/Trigger.h"

#include "dali/DaliActionData.h"
#include "nimbet_core/DurationText.h"
#include "nimbet_core/Timecode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <gtest/gtest.h>

#include <cstring>

using namespace EngineTest;

namespace {

constexpr quint32 CompositionArray = 36;

// A composition element that remembers the transitions and colours the engine hands it.
class TransitionRecorder : public CompositionElement {
public:
    struct Transition {
        qint32 property;
        qint32 id;
        quint8 target;
        TransitionRecord record;
    };
    void startContentTargetTransition(qint32 property, qint32 compositionId, quint8 target, qint64,
                                      const TransitionRecord& r) override
    {
        transitions.push_back({property, compositionId, target, r});
    }
    void startAdjustmentTransition(qint32 property, qint32 adjustmentId, qint64, const TransitionRecord& r) override
    {
        transitions.push_back({property, adjustmentId, 0, r});
    }
    std::vector<Transition> transitions;
};

class TriggerActionsTest : public EngineProjectTest {
protected:
    TriggerActionsTest() : EngineProjectTest(true) {}

    void TearDown() override
    {
        engine.stop();
        manager.deactivate();
        OutputLive::setReceiver({});
        OutputLiveMask::instance().clear();
        EngineProjectTest::TearDown();
    }

    EngineHooks hooks() override
    {
        EngineHooks h = EngineProjectTest::hooks();
        h.compositionElement = [this](const Archive::ConstObjectPtr<Controller>&, quint32) {
            auto element = std::make_unique<TransitionRecorder>();
            recorder = element.get();
            return element;
        };
        return h;
    }

    quint32 addAction(const TriggerActionData& data)
    {
        TriggerAction a;
        a.setActionData(data);
        return add(TriggerAction::ArrayId, a);
    }
    quint32 addCondition(const TriggerConditionData& data, bool negated = false)
    {
        TriggerCondition c;
        c.setConditionData(data);
        c.setNegated(negated);
        return add(TriggerCondition::ArrayId, c);
    }
    quint32 addTriggerWith(qint32 number, const std::vector<quint32>& actions, const std::vector<quint32>& conditions = {})
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(number, QString()));
        TriggerData data;
        data.setType(TriggerData::Soft);
        t.setTriggerData(data);
        for (quint32 a : actions)
            t.insertActionId(a, -1);
        for (quint32 c : conditions)
            t.insertConditionId(c, -1);
        return add(Trigger::ArrayId, t);
    }
    Archive::ConstObjectPtr<Trigger> trigger(quint32 id)
    {
        return Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, id));
    }
    // Runs the actions of a trigger holding one action, for an event with the variables.
    void runAction(const TriggerActionData& data, VariantList variables = {}, bool startup = false)
    {
        const quint32 t = addTriggerWith(1, {addAction(data)});
        TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
        event->time = 0;
        event->capturedVariables = std::move(variables);
        manager.runActions(*trigger(t), *event, startup);
    }
    bool testConditions(quint32 triggerId)
    {
        TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
        return manager.testConditions(*trigger(triggerId), *event);
    }
    static TriggerActionData action(qint32 type)
    {
        TriggerActionData d;
        d.setType(type);
        return d;
    }
    quint32 addComposition(qint32 number, quint32 controller)
    {
        Composition c;
        c.setUserId(UserObjectId(number, QString()));
        c.setControllerNumber(controller);
        return add(CompositionArray, c);
    }

    TriggerManager manager;
    LogCapture log;
    TransitionRecorder* recorder = nullptr;
};

TriggerEvent eventWith(VariantList variables)
{
    TriggerEvent e;
    e.capturedVariables = std::move(variables);
    return e;
}

} // namespace

// ---- Resolvers

TEST(ActionResolvers, TimesFromVariablesAreSecondsInTenMillisecondUnits)
{
    struct Case {
        Variant value;
        bool ok;
        qint32 ticks;
        const char* line;
    };
    const Case cases[] = {
        {Variant::real(0x18000), true, 150, nullptr},        // 1.5 s
        {Variant::integer(2), true, 200, nullptr},            // whole seconds
        {Variant::real(0x0CCC), true, 4, nullptr},            // 0.05 s, truncated
        {Variant::real(-0x8000), false, 0, "Variable type unsuitable for fade time (Value out of range)"},
        {Variant::integer(-1), false, 0, "Variable type unsuitable for fade time (Value out of range)"},
        {Variant::integer(30000000), false, 0, "Variable type unsuitable for fade time (Value out of range)"},
        {Variant(), false, 0, "Variable type unsuitable for fade time ("},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const TriggerEvent e = eventWith({c.value});
        qint32 ticks = -7;
        EXPECT_EQ(resolveTime(e, 0, "fade", "Master Intensity", ticks), c.ok);
        if (c.ok) {
            EXPECT_EQ(ticks, c.ticks);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(ticks, -7);
            EXPECT_TRUE(log.has(std::string("ACTION Master Intensity: ") + c.line)) << log.all();
        }
    }
    LogCapture log;
    const TriggerEvent none = eventWith({});
    qint32 ticks = 0;
    EXPECT_FALSE(resolveTime(none, 0, "delay", "Set RGB", ticks));
    EXPECT_TRUE(log.has("ACTION Set RGB: Couldn't find delay time - insufficient captured variables"));
    EXPECT_TRUE(resolveTimeOrConstant(none, 1505, 0xFFFF, "fade", "Set RGB", ticks));
    EXPECT_EQ(ticks, 150);
}

TEST(ActionResolvers, LevelsFromPercentOrVariable)
{
    const TriggerEvent e = eventWith({Variant::integer(128, 255), Variant::string("x")});
    qint32 level = 0;
    quint8 level8 = 0;
    ASSERT_TRUE(resolveLevel(e, 100, 0xFFFF, "Master Intensity", level, level8));
    EXPECT_EQ(level, 65536);
    EXPECT_EQ(level8, 255);
    ASSERT_TRUE(resolveLevel(e, 255, 0, "Master Intensity", level, level8));
    EXPECT_EQ(level, 32896);
    EXPECT_EQ(level8, 128);
    LogCapture log;
    EXPECT_FALSE(resolveLevel(e, 255, 2, "Master Intensity", level, level8));
    EXPECT_TRUE(log.has("ACTION Master Intensity: Couldn't find level - insufficient captured variables"));
}

TEST(ActionResolvers, ContentTargetsAndMissingVariables)
{
    LogCapture log;
    const VariantList none;
    EXPECT_TRUE(resolveTarget(0xFFFF, none, TargetContentTarget, 9, "Set RGB").isEmpty());
    EXPECT_TRUE(log.lines().empty());
    const TargetSelection all = resolveTarget(0xFFFF, none, TargetContentTarget, 255, "Set RGB");
    EXPECT_EQ(all.kind, TargetSelection::ContentTarget);
    EXPECT_EQ(all.value, 255);
    EXPECT_EQ(all.name, QStringLiteral("All Content Targets"));
    const VariantList one{Variant::integer(1)};
    EXPECT_TRUE(resolveTarget(1, one, TargetContentTarget, 0, "Set RGB").isEmpty());
    EXPECT_TRUE(log.has("ACTION Set RGB: Insufficient captured variables to set value"));
}

TEST(ActionResolvers, XyOfColours)
{
    struct Case {
        quint8 r, g, b;
        quint16 x, y;
    };
    const Case cases[] = {{255, 255, 255, 20493, 21561}, {255, 0, 0, 41947, 21624}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        quint16 x = 1;
        quint16 y = 1;
        daliXyFromRgb(c.r, c.g, c.b, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// ---- Conditions

TEST_F(TriggerActionsTest, ConditionsStopAtTheFirstFailureWithOneRejection)
{
    const quint32 timeline = addTimelineWithCues(4);
    engine.activate(QStringLiteral("/p"));
    TriggerConditionData running;
    running.setType(TriggerConditionData::TimelineRunning);
    running.parameters.object.id = qint32(timeline);
    running.parameters.object.includePaused = true;
    running.parameters.object.includeHoldingAtEnd = true;
    TriggerConditionData bus;
    bus.setType(TriggerConditionData::DaliBusPower);

    // Not running: the first condition fails, the second is never reached.
    const quint32 t = addTriggerWith(12, {}, {addCondition(running), addCondition(bus)});
    EXPECT_FALSE(testConditions(t));
    EXPECT_EQ(log.count("CONDITION Timeline Running: Timeline 4 is not running or paused or holding at end"), 1)
        << log.all();
    EXPECT_EQ(log.count("Trigger 12 rejected - conditions were not satisfied"), 1);

    // Running and negated: fails with an empty negation part.
    log.clear();
    PlaybackAPI::startTimeline(qint32(timeline), 0);
    const quint32 negated = addTriggerWith(13, {}, {addCondition(running, true)});
    EXPECT_FALSE(testConditions(negated));
    EXPECT_TRUE(log.has("CONDITION Timeline Running: Timeline 4 is running or paused or holding at end")) << log.all();
    EXPECT_TRUE(testConditions(t));

    // No conditions, and conditions on inputs the engine does not observe, hold silently.
    log.clear();
    EXPECT_TRUE(testConditions(addTriggerWith(14, {})));
    EXPECT_TRUE(testConditions(addTriggerWith(15, {}, {addCondition(bus, true)})));
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST_F(TriggerActionsTest, ATimelineHoldingAtItsEndCountsWhenAsked)
{
    const quint32 timeline = addTimelineWithCues(6);
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setHoldingAtEnd(true); });
    engine.activate(QStringLiteral("/p"));
    PlaybackAPI::startTimeline(qint32(timeline), 0);
    for (qint64 t = 1; t <= 600; t += 50)
        engine.advance(t);
    ASSERT_FALSE(engine.timelinePlayback(timeline)->active);
    TriggerConditionData running;
    running.setType(TriggerConditionData::TimelineRunning);
    running.parameters.object.id = qint32(timeline);
    EXPECT_FALSE(testConditions(addTriggerWith(1, {}, {addCondition(running)})));
    running.parameters.object.includeHoldingAtEnd = true;
    EXPECT_TRUE(testConditions(addTriggerWith(2, {}, {addCondition(running)})));
}

TEST_F(TriggerActionsTest, GroupConditionsNameTheGroup)
{
    PlaybackGroup group;
    group.userObjectId = UserObjectId(3, QStringLiteral("Facade"));
    const quint32 groupId = add(PlaybackGroup::ArrayId, group);
    addTimeline(1, QString(), groupId);
    engine.activate(QStringLiteral("/p"));
    TriggerConditionData onstage;
    onstage.setType(TriggerConditionData::TimelineOnstage);
    onstage.parameters.object.playbackGroup = 3;
    EXPECT_FALSE(testConditions(addTriggerWith(1, {}, {addCondition(onstage)})));
    EXPECT_TRUE(log.has("CONDITION Timeline Onstage: no timeline in group Facade is onstage")) << log.all();
    EXPECT_TRUE(testConditions(addTriggerWith(2, {}, {addCondition(onstage, true)})));
}

TEST_F(TriggerActionsTest, AMissingScriptFailsAndHoldsNegated)
{
    TriggerConditionData script;
    script.setType(TriggerConditionData::Script);
    script.parameters.object.id = 40;
    EXPECT_FALSE(testConditions(addTriggerWith(1, {}, {addCondition(script)})));
    EXPECT_TRUE(log.has("CONDITION Script: Script does not exist"));
    EXPECT_TRUE(log.has("CONDITION Script: script returned false"));
    log.clear();
    EXPECT_TRUE(testConditions(addTriggerWith(2, {}, {addCondition(script, true)})));
    EXPECT_FALSE(log.has("rejected"));
    // No script and no quick script: nothing runs and the condition holds.
    script.parameters.object.id = -1;
    log.clear();
    EXPECT_TRUE(testConditions(addTriggerWith(3, {}, {addCondition(script)})));
    EXPECT_TRUE(log.lines().empty());
}

// ---- On the playback thread

TEST_F(TriggerActionsTest, AnEnqueuedTriggerTestsAndActsOnThePlaybackThread)
{
    const quint32 timeline = addTimelineWithCues(2);
    // The engine runs in real time here: a timeline of 500 ms could end between the two triggers
    // on a loaded machine, so this one loops until the test ends.
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setLooping(true); });
    TriggerActionData start = action(TriggerActionData::StartTimeline);
    start.parameters.object.id = qint32(timeline);
    TriggerConditionData notRunning;
    notRunning.setType(TriggerConditionData::TimelineRunning);
    notRunning.parameters.object.id = qint32(timeline);
    const quint32 t = addTriggerWith(9, {addAction(start)}, {addCondition(notRunning, true)});
    engine.activate(QStringLiteral("/p"));
    manager.activate(engine);
    run();
    ASSERT_TRUE(manager.enqueueTrigger(qint32(t), true, false));
    sync();
    EXPECT_TRUE(PlaybackAPI::isTimelineRunning(qint32(timeline)));
    EXPECT_EQ(log.count("ACTION Start Timeline Timeline 2"), 1) << log.all();
    // Now it runs: the negated condition rejects the trigger.
    ASSERT_TRUE(manager.enqueueTrigger(qint32(t), true, false));
    sync();
    EXPECT_EQ(log.count("Trigger 9 rejected - conditions were not satisfied"), 1) << log.all();
    EXPECT_EQ(log.count("ACTION Start Timeline"), 1);
}

// ---- Timeline, scene and timecode actions

TEST_F(TriggerActionsTest, SetTimecodeLogsBusTimeAndFormat)
{
    TriggerActionData d = action(TriggerActionData::SetTimecode);
    d.parameters.output.timeSource = 105;
    d.parameters.output.timecodeFormat = 1;
    d.parameters.output.time = 3723040;
    runAction(d);
    const std::string expected =
        "ACTION Set Timecode set bus 6 to 01:02:03.01 (" + timecodeFormatName(1).toStdString() + ")";
    EXPECT_TRUE(log.has(expected)) << log.all();
    log.clear();
    d.parameters.output.timeSource = 112;
    runAction(d);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TriggerActionsTest, TimelinesSelectedByVariableStartAndPosition)
{
    const quint32 timeline = addTimelineWithCues(8);
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setLength(30000); });
    engine.activate(QStringLiteral("/p"));

    TriggerActionData start = action(TriggerActionData::StartTimeline);
    start.parameters.object.variable = 0;
    runAction(start, {Variant::integer(8)});
    EXPECT_TRUE(log.has("ACTION Start Timeline Timeline 8")) << log.all();
    EXPECT_TRUE(engine.timelinePlayback(timeline)->running);
    runAction(start, {Variant::integer(9)});
    EXPECT_TRUE(log.has("ACTION Start Timeline: Captured variable (9) does not correspond to a timeline number"));
    runAction(start, {});
    EXPECT_TRUE(log.has("ACTION Start Timeline: Couldn't select timeline - insufficient captured variables"));

    // Kind 0 from a variable: seconds as every time is read, limited by the length.
    TriggerActionData position = action(TriggerActionData::SetTimelinePosition);
    position.parameters.object.id = qint32(timeline);
    position.parameters.object.position = TriggerActionData::TimelinePosition::fromVariable(
        TriggerActionData::TimelinePosition::Time, 0);
    log.clear();
    runAction(position, {Variant::integer(12)});
    EXPECT_TRUE(log.has("ACTION Set Timeline Position: Timeline 8 to")) << log.all();
    runAction(position, {Variant::integer(-3)});
    EXPECT_TRUE(log.has("Variable type unsuitable for position time (Value out of range)")) << log.all();

    // A constant beyond the end of a non-looping timeline goes to its end.
    position.parameters.object.position =
        TriggerActionData::TimelinePosition::constant(TriggerActionData::TimelinePosition::Time, 6000);
    log.clear();
    runAction(position);
    EXPECT_TRUE(log.has("ACTION Set Timeline Position: Timeline 8 to " + Time::millisecsToText(30000, 2, false, false).toStdString()))
        << log.all();
}

TEST_F(TriggerActionsTest, RatesAndReleases)
{
    PlaybackGroup group;
    group.userObjectId = UserObjectId(2, QString());
    const quint32 groupId = add(PlaybackGroup::ArrayId, group);
    const quint32 inGroup = addTimelineWithCues(1);
    edit<Timeline>(Timeline::ArrayId, inGroup, [groupId](Timeline& t) { t.setPlaybackGroup(groupId); });
    const quint32 other = addTimelineWithCues(3);
    engine.activate(QStringLiteral("/p"));

    TriggerActionData rate = action(TriggerActionData::SetTimelineRate);
    rate.parameters.object.id = qint32(other);
    rate.parameters.object.rateVariable = 0;
    runAction(rate, {Variant::real(0x18000)});
    EXPECT_EQ(engine.timelinePlayback(other)->rate, 98304);
    EXPECT_TRUE(log.has("ACTION Set Timeline Rate: Timeline 3 to 150%")) << log.all();
    runAction(rate, {Variant::integer(-3, 10)});
    EXPECT_TRUE(log.has("ACTION Set Timeline Rate: Timeline 3 to 0%")) << log.all();

    PlaybackAPI::startTimeline(qint32(inGroup), 0);
    PlaybackAPI::startTimeline(qint32(other), 0);
    TriggerActionData all = action(TriggerActionData::ReleaseAll);
    all.parameters.object.release = TriggerActionData::ReleaseParameters{0, 0x0B, 2};
    runAction(all);
    EXPECT_TRUE(log.has("ACTION Release All Timelines and Scenes not in group Group 2")) << log.all();
    EXPECT_TRUE(engine.timelinePlayback(inGroup)->active);
    EXPECT_FALSE(engine.timelinePlayback(other)->active);
    all.parameters.object.release = TriggerActionData::ReleaseParameters{0, 0x03, -1};
    runAction(all);
    EXPECT_TRUE(log.has("ACTION Release All Timelines and Scenes")) << log.all();
    EXPECT_FALSE(engine.timelinePlayback(inGroup)->active);

    // Release first, in the group of a timeline that has none: nothing is released.
    PlaybackAPI::startTimeline(qint32(inGroup), 0);
    TriggerActionData start = action(TriggerActionData::StartTimeline);
    start.parameters.object.id = qint32(other);
    start.parameters.object.releaseOthers = true;
    start.parameters.object.release = TriggerActionData::ReleaseParameters{0, 0x11, -1};
    log.clear();
    runAction(start);
    EXPECT_TRUE(engine.timelinePlayback(inGroup)->active);
    EXPECT_TRUE(engine.timelinePlayback(other)->active);
    EXPECT_FALSE(log.has("Release All"));
}

TEST_F(TriggerActionsTest, PositionsOfLoopingTimelinesAndFlags)
{
    const quint32 timeline = addTimelineWithCues(5);
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) {
        t.setLength(40000);
        t.setLooping(true);
        ChangeKeys keys;
        t.addFlag(2500, 0xFFFFFFFF, keys, 4);
    });
    engine.activate(QStringLiteral("/p"));
    TriggerActionData position = action(TriggerActionData::SetTimelinePosition);
    position.parameters.object.id = qint32(timeline);
    position.parameters.object.position =
        TriggerActionData::TimelinePosition::constant(TriggerActionData::TimelinePosition::Time, 6000);
    runAction(position);
    EXPECT_TRUE(log.has("ACTION Set Timeline Position: Timeline 5 to " + Time::millisecsToText(20000, 2, false, false).toStdString()))
        << log.all();

    position.parameters.object.position =
        TriggerActionData::TimelinePosition::fromVariable(TriggerActionData::TimelinePosition::Flag, 0);
    log.clear();
    runAction(position, {Variant::integer(4)});
    EXPECT_TRUE(log.has("ACTION Set Timeline Position: Timeline 5 to " + Time::millisecsToText(2500, 2, false, false).toStdString()))
        << log.all();
    runAction(position, {Variant::integer(6)});
    EXPECT_TRUE(log.has("ACTION Set Timeline Position: Captured variable (6) does not correspond to a flag number"));
}

TEST_F(TriggerActionsTest, ClearRgbOnAMissingComposition)
{
    const quint32 controller = addController(5);
    engine.activate(QStringLiteral("/p"));
    TriggerActionData d = action(TriggerActionData::ClearRgb);
    d.setController(qint32(controller));
    d.parameters.intensity.targetKind = TargetContentTarget;
    d.parameters.intensity.target = 0;
    d.parameters.intensity.composition = 9;
    runAction(d);
    EXPECT_TRUE(log.has("ACTION Clear RGB: Composition with number 9 does not exist on the controller")) << log.all();
}

TEST_F(TriggerActionsTest, StartupReplayBlocksOutputAndScripts)
{
    TriggerActionData serial = action(TriggerActionData::OutputSerial);
    serial.device.type = 3;
    runAction(serial, {}, true);
    EXPECT_TRUE(log.has("ACTION ZEK Serial Output: Output is blocked when running time triggers at startup"));
    serial.device.type = 100;
    runAction(serial, {}, true);
    EXPECT_TRUE(log.has("ACTION Serial Output: Output is blocked when running time triggers at startup"));
    runAction(action(TriggerActionData::SetDaliFeedbackState), {}, true);
    EXPECT_TRUE(log.has("ACTION DALI Dali2 Set Feedback: Output is blocked when running time triggers at startup"));
    TriggerActionData script = action(TriggerActionData::RunScript);
    script.text = QStringLiteral("return true");
    runAction(script, {}, true);
    EXPECT_TRUE(log.has("ACTION Run Script: Script execution is blocked when running time triggers at startup"));

    // Outside the replay these types do nothing and say nothing; an empty quick script neither.
    log.clear();
    for (qint32 type : {12, 20, 21, 22, 23, 29, 30, 35, 40, 47, 48, 53, 54, 56, 57, 58})
        runAction(action(type));
    runAction(action(TriggerActionData::RunScript));
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// ---- Intensity and colour

TEST_F(TriggerActionsTest, MasterIntensityOfAGroupSetsItsFader)
{
    Group g;
    g.setUserNumber(7);
    add(Group::ArrayId, g, 7);
    engine.activate(QStringLiteral("/p"));
    TriggerActionData d = action(TriggerActionData::MasterIntensity);
    d.parameters.intensity.targetKind = TargetGroupNumber;
    d.parameters.intensity.target = 7;
    d.parameters.intensity.level = 100;
    runAction(d);
    EXPECT_TRUE(log.has("ACTION Master Intensity of Group 7 to 100% (0xff)")) << log.all();
    const auto fader = engine.groupFader(GroupFaderKey{7u * 65536 + 1});
    ASSERT_TRUE(fader.has_value());
    EXPECT_EQ(fader->targetLevel, 65536);

    // Increase by a variable of 64 out of 255: amount 16448, logged as 25 % (0x40).
    TriggerActionData up = action(TriggerActionData::IncreaseIntensity);
    up.parameters.intensity.targetKind = TargetGroupId;
    up.parameters.intensity.target = 7;
    up.parameters.intensity.level = 255;
    up.parameters.intensity.levelVariable = 0;
    runAction(up, {Variant::integer(64, 255)});
    EXPECT_TRUE(log.has("ACTION Increase Intensity of Group 7 by 25% (0x40)")) << log.all();
}

TEST_F(TriggerActionsTest, SetRgbDescribesTheComponents)
{
    TriggerActionData d = action(TriggerActionData::SetRgb);
    auto& p = d.parameters.intensity;
    p.targetKind = TargetContentTarget;
    p.target = 1;
    p.composition = 0;
    p.componentMask = 0x01 | 0x04;
    p.rgb[0] = 255;
    p.rgb[2] = 0;
    p.fade = 1500;
    d.setController(300);
    runAction(d);
    EXPECT_TRUE(log.has("ACTION Set RGB set Secondary to (-,255,-,0,-) in 1.50 seconds")) << log.all();
}

TEST_F(TriggerActionsTest, SubUnitsTakeNoColour)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 f = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, f, [](Fixture& x) {
        x.setUserNumber(3);
        x.setUserName(QStringLiteral("Cove 50%"));
        x.setDaliDeviceKind(2);
    });
    engine.activate(QStringLiteral("/p"));
    for (qint32 type : {TriggerActionData::SetRgb, TriggerActionData::ClearRgb}) {
        TriggerActionData d = action(type);
        d.parameters.intensity.targetKind = TargetFixtureNumber;
        d.parameters.intensity.target = 3;
        runAction(d);
    }
    // The name goes in as text, not as part of the format.
    EXPECT_TRUE(log.has("ACTION Set RGB: Cove 50% is not a valid target")) << log.all();
    EXPECT_TRUE(log.has("ACTION Clear RGB: Cove 50% is not a valid target")) << log.all();
    EXPECT_FALSE(log.has("set Cove"));
}

// ---- Transitions

TEST_F(TriggerActionsTest, TransitionsReachTheControllersCompositions)
{
    const quint32 controller = addController(5);
    const quint32 composition = addComposition(2, controller);
    engine.activate(QStringLiteral("/p"));
    ASSERT_NE(recorder, nullptr);

    TriggerActionData rotate = action(TriggerActionData::TransitionTarget);
    rotate.setController(qint32(controller));
    auto& ct = rotate.parameters.contentTarget;
    ct.number = 2;
    ct.targetType = 0;
    ct.transition.property = 1;
    ct.transition.angleVariable = 0;
    ct.transition.period = 2000;
    runAction(rotate, {Variant::real(0x4000)});
    ASSERT_EQ(recorder->transitions.size(), 1u);
    EXPECT_EQ(recorder->transitions[0].record.target, 5898240);
    EXPECT_EQ(recorder->transitions[0].record.timing[1], 200);
    EXPECT_EQ(recorder->transitions[0].id, qint32(composition));
    EXPECT_TRUE(log.has("ACTION Transition Rotation of Composition 2 to 90.00")) << log.all();

    TriggerActionData blur = action(TriggerActionData::SetContentTargetBlur);
    blur.setController(qint32(controller));
    blur.parameters.contentTarget.number = 0;
    blur.parameters.contentTarget.radius = 12;
    blur.parameters.contentTarget.fade = 1500;
    runAction(blur);
    ASSERT_EQ(recorder->transitions.size(), 2u);
    const TransitionRecord& r = recorder->transitions[1].record;
    EXPECT_EQ(recorder->transitions[1].property, 4);
    EXPECT_EQ(recorder->transitions[1].id, -2);
    EXPECT_EQ(r.target, 786432);
    EXPECT_EQ(r.timing[0], 1);
    EXPECT_EQ(r.timing[1], 150);
    EXPECT_EQ(r.timing[2], 0);
    EXPECT_TRUE(log.has("ACTION Set blur of all compositions to 12"));

    // Another controller type, and a missing adjustment.
    TriggerActionData adjustment = rotate;
    adjustment.parameters.contentTarget.targetType = 0xFD;
    adjustment.parameters.contentTarget.number = 3;
    log.clear();
    runAction(adjustment, {Variant::real(0x4000)});
    EXPECT_TRUE(log.has("ACTION Transition Adjustment: Adjustment with number 3 does not exist on this controller"));
    rotate.setController(qint32(addController(4)));
    log.clear();
    runAction(rotate, {Variant::real(0x4000)});
    EXPECT_EQ(recorder->transitions.size(), 2u);
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// ---- DALI

// Stands where the node controller receives Output Live: records the DALI commands posted to it.
class DaliRecorder : public QObject {
public:
    std::vector<DaliActionData> received;
    // Delivers what was posted so far and answers the commands received.
    const std::vector<DaliActionData>& sent()
    {
        QCoreApplication::sendPostedEvents(this);
        return received;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == OutputLive::DaliOutputEvent::eventType()) {
            received.push_back(static_cast<OutputLive::DaliOutputEvent*>(e)->action);
            return true;
        }
        return QObject::event(e);
    }
};

TEST_F(TriggerActionsTest, DaliCommandsGoToOutputLiveWhenLive)
{
    DaliRecorder recorder;
    const std::vector<DaliActionData>& sent = recorder.received;
    DaliActionData level;
    level.interface = 2;
    level.address = 0x40 + 4; // ballast 5
    level.kind = 0;
    level.fade = 255;
    level.setLevel(100);
    TriggerActionData d = action(TriggerActionData::SetDaliOutput);
    d.parameters.dali.command = level;
    d.parameters.dali.addressVariable = 0;
    d.parameters.dali.levelMask = 0x08;
    d.parameters.dali.variables.values[0] = 1;

    // Output Live off: built and checked, but nothing is sent and nothing logged.
    runAction(d, {Variant::integer(1), Variant::integer(255)});
    EXPECT_TRUE(log.lines().empty()) << log.all();

    OutputLive::setReceiver(&recorder);
    OutputLiveMask::instance().setLive(2, true);
    runAction(d, {Variant::integer(1), Variant::integer(255)});
    recorder.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x40);
    EXPECT_EQ(sent[0].level(), 254);

    runAction(d, {Variant::integer(65), Variant::integer(10)});
    EXPECT_TRUE(log.has("ACTION DALI Set Level: Captured variable (65) is not a valid DALI ballast"));
    recorder.sent();
    EXPECT_EQ(sent.size(), 1u);

    // XY from the payload's colour when a colour bit is set.
    DaliActionData xy;
    xy.interface = 2;
    xy.address = 0xFF;
    xy.setXyColour(0, 0, 200, 255, 255, 255);
    TriggerActionData x = action(TriggerActionData::SetDaliOutput);
    x.parameters.dali.command = xy;
    x.parameters.dali.levelMask = 0x01;
    runAction(x);
    recorder.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].x(), 20493);
    EXPECT_EQ(sent[1].y(), 21561);
    EXPECT_EQ(sent[1].level(), 255); // intensity not enabled: the mask value

    // A scene outside 0-15.
    TriggerActionData scene = action(TriggerActionData::RecallDaliScene);
    scene.parameters.dali.command = level;
    scene.parameters.dali.variables.values[0] = 0;
    runAction(scene, {Variant::integer(16)});
    EXPECT_TRUE(log.has("ACTION DALI Recall Scene: Captured variable (16) is not a valid scene"));
    runAction(scene, {Variant::integer(3)});
    recorder.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].kind, 1);
    EXPECT_EQ(sent[2].payload[0], 3);
}
