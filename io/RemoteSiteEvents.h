#pragma once
// Requests for the remote-site (cloud) service that trigger actions post to the application
// object: an alert, running a task, and running the last event again. Each is a QEvent with its
// own registered type; nothing in this program consumes them yet, so a receiver can be added
// without changing what the actions send.

#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QUuid>

class SendKorrinAlertEvent : public QEvent {
public:
    static QEvent::Type eventType();
    SendKorrinAlertEvent(quint8 alertType, const QString& message);

    quint8 alertType;
    qint64 time; // microseconds since 1970-01-01 UTC, when the event was made
    QString message;
};

class RunCloudTaskEvent : public QEvent {
public:
    static QEvent::Type eventType();
    explicit RunCloudTaskEvent(const QUuid& task);

    QUuid task;
};

class RerunCloudLastEvent : public QEvent {
public:
    static QEvent::Type eventType();
    RerunCloudLastEvent();
};

// Posts to the application object; deleted without effect when there is none.
void postRemoteSiteEvent(QEvent* event);
