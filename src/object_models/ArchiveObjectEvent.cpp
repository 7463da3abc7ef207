#include "object_models/ArchiveObjectEvent.h"

ArchiveObjectEvent::ArchiveObjectEvent(QEvent::Type type, quint32 arrayId, quint32 objectId)
    : QEvent(type)
    , m_arrayId(arrayId)
{
    // No object needs no bit, and a set of 2^32 bits is no option.
    if (objectId != NoObject) {
        m_objectIds.resize(std::size_t(objectId) + 1);
        m_objectIds.set(objectId);
    }
}

ArchiveObjectEvent::ArchiveObjectEvent(QEvent::Type type, quint32 arrayId, const ObjectIds& objectIds)
    : QEvent(type)
    , m_arrayId(arrayId)
    , m_objectIds(objectIds)
{
}

quint32 ArchiveObjectEvent::singleIndex() const
{
    if (m_objectIds.count() != 1)
        return NoObject;
    return quint32(m_objectIds.find_first());
}

QEvent::Type ObjectCreatedEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type ObjectEditRequestEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
