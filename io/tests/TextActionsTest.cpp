// The Set Text Slot, Set Volume and remote-site trigger actions on a real project database and
// the process's playback engine (not running, so requests act at once).

#include "io/MessagePattern.h"
#include "io/RemoteSiteEvents.h"
#include "io/TextGenerator.h"
#include "io/TriggerManager.h"
#include "io/tests/LogCapture.h"

#include "playback/tests/EngineProjectSupport.h"

#include "programming/SerialString.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

#include <gtest/gtest.h>

#include <vector>

using namespace EngineTest;

namespace {

class TextActionsTest : public EngineProjectTest {
protected:
    TextActionsTest() : EngineProjectTest(true) {}

    void SetUp() override
    {
        EngineProjectTest::SetUp();
        TextGenerator::instance().setSlots({{QStringLiteral("Welcome"), QStringLiteral("Hi")}});
        engine.activate(QStringLiteral("/p"));
    }
    void TearDown() override
    {
        TextGenerator::instance().clearSlots();
        PlaybackAPI::setAudioVolume(100);
        manager.deactivate();
        EngineProjectTest::TearDown();
    }

    void runAction(const TriggerActionData& data, VariantList variables = {})
    {
        TriggerAction action;
        action.setActionData(data);
        const quint32 actionId = add(TriggerAction::ArrayId, action);
        Trigger t;
        t.setUserObjectId(UserObjectId(1, QString()));
        TriggerData td;
        td.setType(TriggerData::Soft);
        t.setTriggerData(td);
        t.insertActionId(actionId, -1);
        const quint32 triggerId = add(Trigger::ArrayId, t);
        TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
        event->time = 0;
        event->capturedVariables = std::move(variables);
        manager.runActions(*Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, triggerId)), *event,
                           false);
    }
    static TriggerActionData textSlot(const QByteArray& name, const QString& value)
    {
        TriggerActionData d;
        d.setType(TriggerActionData::SetTextSlot);
        d.matchString = SerialString(name);
        d.text = value;
        return d;
    }
    static QString slot(const char* name)
    {
        return TextGenerator::instance().getSlotValue(QString::fromUtf8(name)).value_or(QStringLiteral("<none>"));
    }

    TriggerManager manager;
    LogCapture log;
};

TEST_F(TextActionsTest, SetTextSlotFromConstantsAndVariables)
{
    runAction(textSlot(QByteArray("Welcome\0junk", 12), QStringLiteral("50% off")));
    EXPECT_EQ(slot("Welcome"), QStringLiteral("50% off"));
    EXPECT_TRUE(log.has("ACTION Set Text Slot: Welcome set to 50% off")) << log.all();

    // A name from a variable is checked; "time" is read-only and the slot list is untouched.
    TriggerActionData fromVariable = textSlot("", QStringLiteral("x"));
    fromVariable.parameters.output.nameVariable = 0;
    runAction(fromVariable, {Variant::string("time")});
    EXPECT_TRUE(log.has("ACTION Set Text Slot: Captured variable (0) corresponds to a read-only text slot name"))
        << log.all();
    runAction(fromVariable, {Variant::string("")});
    EXPECT_TRUE(log.has("ACTION Set Text Slot: Captured variable (0) does not correspond to a text slot name"))
        << log.all();
    EXPECT_FALSE(TextGenerator::instance().hasSlot(QStringLiteral("time")));

    fromVariable.parameters.output.valueVariable = 1;
    runAction(fromVariable, {Variant::string("Welcome"), Variant::string("Bye")});
    EXPECT_EQ(slot("Welcome"), QStringLiteral("Bye"));

    // An unknown slot is never created.
    runAction(textSlot("Other", QStringLiteral("y")));
    EXPECT_FALSE(TextGenerator::instance().hasSlot(QStringLiteral("Other")));
}

TEST_F(TextActionsTest, SetVolumeClampsBeforeNarrowing)
{
    TriggerActionData d;
    d.setType(TriggerActionData::SetVolume);
    d.parameters.device.level = 40;
    run();
    runAction(d);
    PlaybackAPI::sync();
    EXPECT_EQ(engine.audioVolume(), 40);
    EXPECT_TRUE(log.has("ACTION Set Volume: 40")) << log.all();

    d.parameters.device.levelVariable = 0;
    runAction(d, {Variant::real(0x8000)});
    PlaybackAPI::sync();
    EXPECT_EQ(engine.audioVolume(), 50);
    runAction(d, {Variant::real(3 * 0x10000)});
    PlaybackAPI::sync();
    EXPECT_EQ(engine.audioVolume(), 100);
    EXPECT_TRUE(log.has("ACTION Set Volume: 100")) << log.all();
    runAction(d, {});
    EXPECT_TRUE(log.has("ACTION Set Volume: Couldn't set volume - insufficient captured variables")) << log.all();
}

} // namespace

namespace {

SerialString patternOf(const QByteArray& bytes, std::vector<TriggerWildcard> holders)
{
    SerialString s(bytes);
    s.wildcards = std::move(holders);
    return s;
}

TriggerWildcard holder(quint8 kind, quint16 position, quint16 length, quint16 variable = TriggerWildcard::NoVariable)
{
    TriggerWildcard w;
    w.kind = kind;
    w.position = position;
    w.length = length;
    w.variable = variable;
    return w;
}

TEST(MessagePattern, PlaceholdersTakeTheirVariables)
{
    const struct {
        const char* name;
        SerialString pattern;
        VariantList variables;
        QByteArray output;
    } cases[] = {
        {"decimal", patternOf("Level ###", {holder(1, 6, 3)}), {Variant::integer(7)}, "Level 007"},
        {"upper hex cut", patternOf("##", {holder(4, 0, 2)}), {Variant::integer(300)}, "2C"},
        {"lower hex", patternOf("<####>", {holder(2, 1, 4)}), {Variant::integer(0xbeef)}, "<beef>"},
        {"binary", patternOf("..", {holder(0, 0, 2)}), {Variant::integer(0x1234)}, QByteArray("\x12\x34", 2)},
        {"missing variable keeps the filler", patternOf("a??b", {holder(1, 1, 2)}), {}, "a??b"},
        {"open text", patternOf("Hi *!", {holder(3, 3, TriggerWildcard::OpenLength)}), {Variant::string("Ann")},
         "Hi Ann!"},
        {"short fixed text", patternOf("[....]", {holder(3, 1, 4)}), {Variant::string("ab")}, "[ab..]"},
        {"counter moves on", patternOf("# #", {holder(1, 0, 1), holder(1, 2, 1)}),
         {Variant::integer(1), Variant::integer(2)}, "1 2"},
        {"explicit index", patternOf("#", {holder(1, 0, 1, 1)}), {Variant::integer(1), Variant::integer(9)}, "9"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        renderBytePattern(c.pattern, c.variables, out);
        EXPECT_EQ(out, c.output) << c.name;
    }
}

TEST(MessagePattern, TraceEscapesWhatItAppends)
{
    QByteArray out;
    QByteArray trace;
    renderBytePattern(patternOf(QByteArray("5%\t\x01", 4), {}), {}, out, &trace);
    EXPECT_EQ(trace, QByteArray("5%%\\t'\\1'"));
}

TEST_F(TextActionsTest, LogMessageShowsTheTextExactly)
{
    TriggerActionData d;
    d.setType(TriggerActionData::LogMessage);
    d.matchString = patternOf("Level ### at 100% %s", {holder(1, 6, 3)});
    d.parameters.output.level = 2;
    runAction(d, {Variant::integer(7)});
    EXPECT_TRUE(log.has("Level 007 at 100% %s")) << log.all();
}

} // namespace

namespace {

class EnqueueTest : public TextActionsTest {
protected:
    quint32 triggerWith(qint32 number, const QString& description, const std::vector<TriggerActionData>& actions)
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(number, QStringLiteral("T%1").arg(number)));
        t.setDescription(description);
        TriggerData td;
        td.setType(TriggerData::Soft);
        t.setTriggerData(td);
        for (const TriggerActionData& data : actions) {
            TriggerAction action;
            action.setActionData(data);
            t.insertActionId(add(TriggerAction::ArrayId, action), -1);
        }
        return add(Trigger::ArrayId, t);
    }
    static TriggerActionData enqueue(qint32 target)
    {
        TriggerActionData d;
        d.setType(TriggerActionData::EnqueueTrigger);
        d.parameters.object.id = target;
        return d;
    }
};

TEST_F(EnqueueTest, AppendedVariablesReachTheEnqueuedTrigger)
{
    TriggerActionData show;
    show.setType(TriggerActionData::LogMessage);
    show.parameters.output.level = 2;
    show.matchString = patternOf("Got #,#,*,*,*", {holder(1, 4, 1, 0), holder(1, 6, 1, 1), holder(1, 8, 1, 2),
                                                   holder(3, 10, TriggerWildcard::OpenLength, 3),
                                                   holder(3, 12, TriggerWildcard::OpenLength, 4)});
    const quint32 shower = triggerWith(2, QString(), {show});
    TriggerActionData all = enqueue(qint32(shower));
    all.parameters.object.flags[1] = all.parameters.object.flags[2] = all.parameters.object.flags[3] = true;
    const quint32 sender = triggerWith(5, QStringLiteral("Lobby"), {all});
    engine.activate(QStringLiteral("/p"));
    manager.activate(engine);
    run();

    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    event->time = 0;
    event->capturedVariables = {Variant::integer(1), Variant::integer(4)};
    manager.runActions(*Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, sender)), *event, false);
    sync();
    EXPECT_TRUE(log.has("ACTION Enqueue Trigger: 2: T2")) << log.all();
    EXPECT_TRUE(log.has("Got 1,4,5,T5,Lobby")) << log.all();
}

TEST_F(EnqueueTest, ATargetedTriggerCannotEnqueueItself)
{
    // The trigger's own action names the trigger.
    const quint32 looping = triggerWith(4, QString(), {});
    TriggerAction again;
    again.setActionData(enqueue(qint32(looping)));
    const quint32 actionId = add(TriggerAction::ArrayId, again);
    edit<Trigger>(Trigger::ArrayId, looping, [actionId](Trigger& t) { t.insertActionId(actionId, -1); });
    engine.activate(QStringLiteral("/p"));
    manager.activate(engine);
    run();

    ASSERT_TRUE(manager.enqueueTrigger(qint32(looping), false, false));
    sync();
    EXPECT_EQ(log.count("ACTION Enqueue Trigger: A trigger cannot enqueue itself"), 1) << log.all();

    // Fired from an ordinary event it enqueues itself once.
    log.clear();
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    event->time = 0;
    manager.runActions(*Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, looping)), *event, false);
    sync();
    EXPECT_EQ(log.count("ACTION Enqueue Trigger: 4"), 1) << log.all();
    EXPECT_EQ(log.count("A trigger cannot enqueue itself"), 1) << log.all();
}

// ---- Remote-site actions: the events they post to the application object

// Keeps a copy of every remote-site event delivered to the application object.
class EventSink : public QObject {
public:
    EventSink() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventSink() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (target != QCoreApplication::instance())
            return false;
        if (event->type() == SendKorrinAlertEvent::eventType()) {
            const auto* e = static_cast<SendKorrinAlertEvent*>(event);
            alerts.push_back({e->alertType, e->time, e->message});
            return true;
        }
        if (event->type() == RunCloudTaskEvent::eventType()) {
            tasks.push_back(static_cast<RunCloudTaskEvent*>(event)->task);
            return true;
        }
        if (event->type() == RerunCloudLastEvent::eventType()) {
            ++reruns;
            return true;
        }
        return false;
    }

    struct Alert {
        quint8 type;
        qint64 time;
        QString message;
    };
    std::vector<Alert> alerts;
    std::vector<QUuid> tasks;
    int reruns = 0;
};

class RemoteSiteActionsTest : public TextActionsTest {
protected:
    void runAction(const TriggerActionData& data, VariantList variables = {})
    {
        TextActionsTest::runAction(data, std::move(variables));
        QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    }
    EventSink sink;
};

TEST_F(RemoteSiteActionsTest, NotificationPostsTheComposedMessage)
{
    TriggerActionData d;
    d.setType(TriggerActionData::RemoteSiteNotification);
    d.matchString = SerialString(QByteArray("Door 100% open"));
    d.parameters.output.level = 3;
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    runAction(d);
    ASSERT_EQ(sink.alerts.size(), 1u);
    EXPECT_EQ(sink.alerts[0].type, 3);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("Door 100% open"));
    EXPECT_GE(sink.alerts[0].time, before);
    EXPECT_LE(sink.alerts[0].time, QDateTime::currentMSecsSinceEpoch() * 1000);
    EXPECT_TRUE(log.has("ACTION Remote Site Notification: Door 100% open"));

    // From a variable holding an empty string: the line, and nothing posted.
    d.parameters.output.nameVariable = 0;
    runAction(d, {Variant::string("")});
    EXPECT_EQ(sink.alerts.size(), 1u);
    EXPECT_TRUE(log.has("ACTION Remote Site Notification: Message resolved to an empty string"));
    // A missing variable ends the action.
    d.parameters.output.nameVariable = 4;
    runAction(d, {Variant::string("x")});
    EXPECT_EQ(sink.alerts.size(), 1u);
}

TEST_F(RemoteSiteActionsTest, TaskAndRerun)
{
    const QUuid task = QUuid::createUuid();
    TriggerActionData d;
    d.setType(TriggerActionData::RunRemoteSiteTask);
    d.matchString = SerialString(task.toRfc4122());
    d.text = QStringLiteral("Close %s blinds");
    runAction(d);
    ASSERT_EQ(sink.tasks.size(), 1u);
    EXPECT_EQ(sink.tasks[0], task);
    EXPECT_TRUE(log.has("ACTION Run Remote Site Task: Close %s blinds"));

    TriggerActionData r;
    r.setType(TriggerActionData::RerunRemoteSiteEvent);
    runAction(r);
    EXPECT_EQ(sink.reruns, 1);
    EXPECT_TRUE(log.has("ACTION Rerun last event from Remote Site"));
    EXPECT_NE(SendKorrinAlertEvent::eventType(), RunCloudTaskEvent::eventType());
}

} // namespace
