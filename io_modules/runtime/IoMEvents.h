#pragma once
// The events through which other threads reach the IO module runtime manager on the "IoM
// Thread". A notification carries its data; a request also carries a promise, on whose future
// the poster waits. Requests hold copies of what they read and write (shared with the poster),
// so a poster that stops waiting leaves nothing behind that the handler could reach.

#include "io/Variant.h"
#include "programming/IoModuleRecord.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QEvent>
#include <QtCore/QFlags>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <future>
#include <memory>

namespace IoM {
enum PropertyFlag { Enabled = 1, Visible = 2 };
Q_DECLARE_FLAGS(PropertyFlags, PropertyFlag)
} // namespace IoM
Q_DECLARE_OPERATORS_FOR_FLAGS(IoM::PropertyFlags)

class IoMRuntimeInstance;
class IoMRuntimeModule;

// Each class registers its own Qt event type on first use.
#define IOM_EVENT_TYPE                                                                    \
    static QEvent::Type type()                                                            \
    {                                                                                     \
        static const QEvent::Type eventId = QEvent::Type(QEvent::registerEventType());    \
        return eventId;                                                                   \
    }

class IoMEvent : public QEvent {
public:
    enum Kind : qint32 { Initialise = 0, Cleanup = 1, NetworkUp = 2, NetworkDown = 3, TimeChanged = 4, ApplyProjectChanges = 5 };
    IOM_EVENT_TYPE
    IoMEvent(Kind kind, bool flag = false) : QEvent(type()), kind(kind), flag(flag) {}
    Kind kind;
    bool flag;
};

class IoMHeartbeatEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    IoMHeartbeatEvent() : QEvent(type()) {}
    std::promise<void> promise;
};

class IoMRefreshEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    explicit IoMRefreshEvent(qint64 time) : QEvent(type()), time(time) {}
    qint64 time;
    std::promise<void> promise;
};

class IoMMatchEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    IoMMatchEvent(quint32 instance, quint32 matchId, IoMTriggerData data, std::shared_ptr<VariantList> variables)
        : QEvent(type()), instance(instance), matchId(matchId), data(std::move(data)), variables(std::move(variables))
    {
    }
    quint32 instance;
    quint32 matchId;
    IoMTriggerData data;
    std::shared_ptr<VariantList> variables;
    std::promise<bool> promise;
};

class IoMClearMatchDataEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    IoMClearMatchDataEvent(quint32 instance, quint16 typeNumber, quint32 matchId)
        : QEvent(type()), instance(instance), typeNumber(typeNumber), matchId(matchId)
    {
    }
    quint32 instance;
    quint16 typeNumber;
    quint32 matchId;
};

class IoMTestConditionEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    IoMTestConditionEvent(IoMTriggerData data, std::shared_ptr<VariantList> variables, bool negate)
        : QEvent(type()), data(std::move(data)), variables(std::move(variables)), negate(negate)
    {
    }
    IoMTriggerData data;
    std::shared_ptr<VariantList> variables;
    bool negate;
    std::promise<bool> promise;
};

class IoMActionEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    IoMActionEvent(std::shared_ptr<const IoMTriggerData> data, VariantList variables)
        : QEvent(type()), data(std::move(data)), variables(std::move(variables))
    {
    }
    std::shared_ptr<const IoMTriggerData> data;
    VariantList variables;
};

class IoMBroadcastEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    explicit IoMBroadcastEvent(VariantList variables) : QEvent(type()), variables(std::move(variables)) {}
    VariantList variables;
};

class IoMDescriptionEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    explicit IoMDescriptionEvent(const Archive::ObjectKey& key) : QEvent(type()), key(key) {}
    Archive::ObjectKey key;
    std::promise<QString> promise;
};

class IoMIssueTrackerEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    explicit IoMIssueTrackerEvent(const Archive::ObjectKey& key) : QEvent(type()), key(key) {}
    Archive::ObjectKey key;
    std::promise<QStringList> promise;
};

template <class T>
class IoMPropertyFlagsEvent : public QEvent {
public:
    IOM_EVENT_TYPE
    IoMPropertyFlagsEvent(quint32 id, QString name) : QEvent(type()), id(id), name(std::move(name)) {}
    quint32 id;
    QString name;
    std::promise<IoM::PropertyFlags> promise;
};

#undef IOM_EVENT_TYPE
