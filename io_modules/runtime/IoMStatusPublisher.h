#pragma once
// The status variables of IO module instances as the GUI shows them: scripts set values on the
// "IoM Thread", the runtime publishes them once per engine step, and the GUI reads a copy or
// follows the IoMStatusChangedEvent that each publication with changes posts to the
// application object.

#include <QtCore/QEvent>
#include <QtCore/QString>

#include <map>
#include <mutex>

// One instance's status: key to text value; only the keys its module declares.
using IoMInstanceStatus = std::map<QString, QString>;
using IoMInstanceStatusMap = std::map<quint32, IoMInstanceStatus>;

// Posted to the application object (normal priority) by a publication with changes; carries
// only the values that changed since the previous publication.
class IoMStatusChangedEvent : public QEvent {
public:
    explicit IoMStatusChangedEvent(IoMInstanceStatusMap changes) : QEvent(type()), changes(std::move(changes)) {}
    static QEvent::Type type();

    const IoMInstanceStatusMap changes;
};

class IoMStatusPublisher {
public:
    // Records a change; setting the value that is published already cancels a pending change.
    // Values stay until the publisher goes (with the runtime): those of an unloaded instance too.
    void setStatus(quint32 instance, const QString& key, const QString& value);
    // The published values with the pending changes applied, taken under the lock; callable
    // from any thread.
    IoMInstanceStatusMap snapshot() const;
    // Once per refresh: with changes pending, posts them in an IoMStatusChangedEvent and makes
    // them the published values. Answers whether there were any.
    bool publish();

private:
    mutable std::mutex m_mutex;
    IoMInstanceStatusMap m_published;
    IoMInstanceStatusMap m_pending;
};
