#include "archive/Transponders.h"

#include "archive/ArchiveAccess.h"

namespace Archive {

namespace {

int resolveDatabaseId(int databaseId)
{
    return databaseId == 0 ? currentDatabaseId() : databaseId;
}

} // namespace

ObjectTransponder::ObjectTransponder(ArrayId arrayId, ObjectId objectId, int databaseId)
    : QObject(nullptr), m_databaseId(resolveDatabaseId(databaseId)), m_arrayId(arrayId), m_objectId(objectId)
{
    static const int registered = qRegisterMetaType<Archive::ObjectChangeSignal>("Archive::ObjectChangeSignal");
    Q_UNUSED(registered);
    // The list is remembered, so that the transponder can leave it without looking the database
    // up again.
    m_list = &database(m_databaseId).existingArray(arrayId).objectTransponders();
    m_list->add(this);
}

ObjectTransponder::~ObjectTransponder()
{
    // Leave the list only while it still belongs to a live array of the database.
    ObjectArray* a = findArray(m_arrayId, m_databaseId);
    if (m_list && a && &a->objectTransponders() == m_list)
        m_list->remove(this);
}

void ObjectTransponder::notify(const Transponder::Signal& signal)
{
    const auto* change = dynamic_cast<const ObjectChangeSignal*>(&signal);
    if (!change || change->objectId != m_objectId)
        return;
    emit objectChanged(*change);
    if (callback)
        callback(*change);
}

ArrayTransponder::ArrayTransponder(ArrayId arrayId, int databaseId)
    : QObject(nullptr), m_databaseId(resolveDatabaseId(databaseId)), m_arrayId(arrayId)
{
    static const int registered = qRegisterMetaType<Archive::ArrayChangeSignal>("Archive::ArrayChangeSignal");
    Q_UNUSED(registered);
    m_list = &database(m_databaseId).existingArray(arrayId).arrayTransponders();
    m_list->add(this);
}

ArrayTransponder::~ArrayTransponder()
{
    // Leave the list only while it still belongs to a live array of the database.
    ObjectArray* a = findArray(m_arrayId, m_databaseId);
    if (m_list && a && &a->arrayTransponders() == m_list)
        m_list->remove(this);
}

void ArrayTransponder::notify(const Transponder::Signal& signal)
{
    const auto* change = dynamic_cast<const ArrayChangeSignal*>(&signal);
    if (!change)
        return;
    emit arrayChanged(*change);
    if (callback)
        callback(*change);
}

void mergeArrayChanges(ArrayChangeSet& earlier, const ArrayChangeSet& later)
{
    if (earlier.empty()) {
        earlier = later;
        return;
    }
    for (const ArrayObjectChange& change : later) {
        ArrayObjectChange probe;
        probe.objectId = change.objectId;
        auto it = earlier.find(probe);
        if (it != earlier.end()) {
            if (it->oldSlot.hasObject() || change.newSlot.hasObject()) {
                ArrayObjectChange merged;
                merged.objectId = change.objectId;
                merged.newSlot = change.newSlot;
                merged.oldSlot = it->oldSlot;
                auto hint = earlier.erase(it);
                earlier.insert(hint, std::move(merged));
            } else {
                earlier.erase(it);
            }
        } else if (change.newSlot.hasObject() || change.oldSlot.hasObject()) {
            earlier.insert(change);
        }
    }
}

} // namespace Archive
