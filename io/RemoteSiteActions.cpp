// The trigger actions that ask the remote-site service for something: an alert with a composed
// message, a stored task, or a rerun of its last event.

#include "io/ActionResolvers.h"
#include "io/LogMessage.h"
#include "io/MessagePattern.h"
#include "io/RemoteSiteEvents.h"
#include "io/TriggerManager.h"

#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

QEvent::Type SendKorrinAlertEvent::eventType()
{
    static int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

SendKorrinAlertEvent::SendKorrinAlertEvent(quint8 alertType, const QString& message)
    : QEvent(eventType())
    , alertType(alertType)
    , time(QDateTime::currentMSecsSinceEpoch() * 1000)
    , message(message)
{
}

QEvent::Type RunCloudTaskEvent::eventType()
{
    static int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

RunCloudTaskEvent::RunCloudTaskEvent(const QUuid& task) : QEvent(eventType()), task(task) {}

QEvent::Type RerunCloudLastEvent::eventType()
{
    static int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

RerunCloudLastEvent::RerunCloudLastEvent() : QEvent(eventType()) {}

void postRemoteSiteEvent(QEvent* event)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, event);
    else
        delete event;
}

void TriggerManager::doRemoteSiteNotification(const TriggerEvent& event, const TriggerActionData& a)
{
    static constexpr const char* Label = "Remote Site Notification";
    const quint16 index = a.parameters.output.nameVariable;
    QString text;
    if (index == NoVariable) {
        QByteArray bytes;
        renderBytePattern(a.matchString, event.capturedVariables, bytes);
        text = QString::fromUtf8(bytes);
    } else if (!resolveText(index, event.capturedVariables, Label, "message", text)) {
        return;
    }
    if (text.isEmpty()) {
        logMessage(5, 2, "ACTION %s: Message resolved to an empty string", Label);
        return;
    }
    postRemoteSiteEvent(new SendKorrinAlertEvent(a.parameters.output.level, text));
    logMessage(5, 2, "ACTION %s: %s", Label, text.toUtf8().constData());
}

void TriggerManager::doRunRemoteSiteTask(const TriggerEvent&, const TriggerActionData& a)
{
    const QByteArray bytes = a.matchString.toByteArray();
    const QUuid task = bytes.size() >= 16 ? QUuid::fromRfc4122(bytes.left(16)) : QUuid();
    postRemoteSiteEvent(new RunCloudTaskEvent(task));
    logMessage(5, 2, "ACTION Run Remote Site Task: %s", a.text.toUtf8().constData());
}

void TriggerManager::doRerunRemoteSiteEvent(const TriggerEvent&, const TriggerActionData&)
{
    postRemoteSiteEvent(new RerunCloudLastEvent);
    logMessage(5, 2, "ACTION Rerun last event from Remote Site");
}
