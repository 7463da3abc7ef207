// The remote-site trigger actions on a real project database: the events they post to the
// application object and their log lines.

#include "io/RemoteSiteEvents.h"
#include "io/TriggerManager.h"
#include "io/tests/LogCapture.h"

#include "playback/tests/EngineProjectSupport.h"

#include "programming/SerialString.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace EngineTest;

namespace {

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

class RemoteSiteActionsTest : public EngineProjectTest {
protected:
    RemoteSiteActionsTest() : EngineProjectTest(true) {}
    void TearDown() override
    {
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
        QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    }

    TriggerManager manager;
    LogCapture log;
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
