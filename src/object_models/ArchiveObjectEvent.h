#pragma once
// Events that name archive objects to the application: an array id, a set of object ids and an
// optional detail value. ObjectCreatedEvent is posted after a create command committed and
// selected its objects (a receiver that acts on the new object sets `handled`, so later receivers
// leave it alone); ObjectEditRequestEvent asks for the named object to be opened for editing.
// Both are posted to the application object, which owns and deletes them after delivery.

#include <QtCore/QEvent>
#include <QtCore/QVariant>

#include <boost/dynamic_bitset.hpp>

class ArchiveObjectEvent : public QEvent {
public:
    using ObjectIds = boost::dynamic_bitset<unsigned long>;
    static constexpr quint32 NoObject = 0xFFFFFFFFu;

    // The set is objectId + 1 bits long with only that bit set; for NoObject it is empty.
    ArchiveObjectEvent(QEvent::Type type, quint32 arrayId, quint32 objectId);
    ArchiveObjectEvent(QEvent::Type type, quint32 arrayId, const ObjectIds& objectIds);

    quint32 arrayId() const { return m_arrayId; }
    const ObjectIds& objectIds() const { return m_objectIds; }
    // The object id when the set names exactly one object, else 0xFFFFFFFF.
    quint32 singleIndex() const;

    // Null unless the poster set one; some receivers read it as a number.
    const QVariant& detail() const { return m_detail; }
    void setDetail(const QVariant& detail) { m_detail = detail; }

private:
    QVariant m_detail;
    quint32 m_arrayId;
    ObjectIds m_objectIds;
};

class ObjectCreatedEvent : public ArchiveObjectEvent {
public:
    ObjectCreatedEvent(quint32 arrayId, quint32 objectId) : ArchiveObjectEvent(eventType(), arrayId, objectId) {}
    ObjectCreatedEvent(quint32 arrayId, const ObjectIds& objectIds) : ArchiveObjectEvent(eventType(), arrayId, objectIds) {}

    static QEvent::Type eventType();

    bool handled = false;
};

class ObjectEditRequestEvent : public ArchiveObjectEvent {
public:
    ObjectEditRequestEvent(quint32 arrayId, quint32 objectId) : ArchiveObjectEvent(eventType(), arrayId, objectId) {}
    ObjectEditRequestEvent(quint32 arrayId, const ObjectIds& objectIds)
        : ArchiveObjectEvent(eventType(), arrayId, objectIds)
    {
    }

    static QEvent::Type eventType();
};
