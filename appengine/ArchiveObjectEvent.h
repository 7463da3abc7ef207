#pragma once
// Events that name objects of one archive array and are posted to the application: an object
// was created, the user asked to edit objects, a patch was made. The main GUI object hands them
// to the views concerned after the application's own handling.

#include <QtCore/QEvent>

#include <set>

class ArchiveObjectEvent : public QEvent {
public:
    ArchiveObjectEvent(QEvent::Type type, quint32 arrayId, std::set<quint32> objectIds)
        : QEvent(type), m_arrayId(arrayId), m_objectIds(std::move(objectIds))
    {
    }
    quint32 arrayId() const { return m_arrayId; }
    const std::set<quint32>& objectIds() const { return m_objectIds; }
    // The id of the only object named, -1 when none or several are.
    qint64 singleIndex() const { return m_objectIds.size() == 1 ? qint64(*m_objectIds.begin()) : -1; }

private:
    quint32 m_arrayId;
    std::set<quint32> m_objectIds;
};

class ObjectCreatedEvent : public ArchiveObjectEvent {
public:
    ObjectCreatedEvent(quint32 arrayId, std::set<quint32> objectIds)
        : ArchiveObjectEvent(type(), arrayId, std::move(objectIds))
    {
    }
    static QEvent::Type type();
};

class ObjectEditRequestEvent : public ArchiveObjectEvent {
public:
    ObjectEditRequestEvent(quint32 arrayId, std::set<quint32> objectIds)
        : ArchiveObjectEvent(type(), arrayId, std::move(objectIds))
    {
    }
    static QEvent::Type type();
};

// A patch was created: the universe it went to and the fixtures patched.
class PatchCreatedEvent : public QEvent {
public:
    PatchCreatedEvent(qint32 universeId, std::set<quint32> fixtureIds)
        : QEvent(type()), m_universeId(universeId), m_fixtureIds(std::move(fixtureIds))
    {
    }
    static QEvent::Type type();
    qint32 universeId() const { return m_universeId; }
    const std::set<quint32>& fixtureIds() const { return m_fixtureIds; }

private:
    qint32 m_universeId;
    std::set<quint32> m_fixtureIds;
};
