#include "archive/ArchiveAccess.h"

#include "archive/ArchiveException.h"

namespace Archive {

// ---------------------------------------------------------------------------------------------
// ArrayPtr

ObjectId ArrayPtr::currentId() const
{
    return m_current.hasObject() ? objectIdOf(*m_current.rawPointer()) : INVALID_OBJECT;
}

bool ArrayPtr::next()
{
    if (!m_array)
        return false;
    const ObjectId from = currentId();
    const ObjectSlot s = m_inContext ? seekObjectInContext(*m_array, from) : seekObject(*m_array, from);
    m_current = ConstObjectPtr<>(readerCopy(s));
    return m_current.hasObject();
}

ObjectPtr ArrayPtr::editObject(ObjectId objectId) const
{
    if (!m_array || !m_array->owner())
        throw archive_exception(8, objectId, m_array ? m_array->arrayId() : 0xFFFFFFFFu, -1);
    return m_array->owner()->editObject(m_array->arrayId(), objectId);
}

// ---------------------------------------------------------------------------------------------
// Reads

ConstObjectPtr<> getObject(ArrayId arrayId, ObjectId objectId, int databaseId)
{
    return database(databaseId).getObject(arrayId, objectId);
}

ConstObjectPtr<> getObjectByKey(const ObjectKey& key)
{
    return getObject(key.arrayId, key.objectId, key.databaseId);
}

ArrayPtr getArray(ArrayId arrayId, int databaseId)
{
    return database(databaseId).getArray(arrayId);
}

ObjectArray* findArray(ArrayId arrayId, int databaseId)
{
    try {
        return database(databaseId).array(arrayId);
    } catch (const archive_exception&) {
        return nullptr;
    }
}

QString arrayName(ArrayId arrayId, int databaseId)
{
    const ObjectArray* a = findArray(arrayId, databaseId);
    return a ? a->folderName() : QString();
}

quint32 objectCapacity(ArrayId arrayId, int databaseId)
{
    const ObjectArray* a = findArray(arrayId, databaseId);
    return a ? a->capacity() : 0;
}

quint32 arraySlotCount(ArrayId arrayId, int databaseId)
{
    const ObjectArray* a = findArray(arrayId, databaseId);
    return a ? a->slotCount() : 0;
}

quint32 objectCount(ArrayId arrayId, int databaseId)
{
    const ObjectArray* a = findArray(arrayId, databaseId);
    return a ? a->objectCount() : 0;
}

ObjectSlot peekObject(ObjectArray& array, ObjectId objectId)
{
    if (objectId == INVALID_OBJECT)
        return {};
    Database* db = array.owner();
    if (!db)
        return array.slotAt(objectId);
    std::lock_guard g(db->readLock());
    return array.slotAt(objectId);
}

ObjectSlot seekObject(ObjectArray& array, ObjectId objectId)
{
    Database* db = array.owner();
    if (!db)
        return array.nextObject(objectId);
    std::lock_guard g(db->readLock());
    return array.nextObject(objectId);
}

ObjectSlot peekObjectInContext(ObjectArray& array, ObjectId objectId)
{
    Database* db = array.owner();
    if (!db)
        return array.objectInContext(objectId);
    // A change handler reads the committed state, under the read lock: its thread holds the
    // notification lock, and a committing thread may hold the edit lock while it waits for it.
    if (db->isCallingTransponders())
        return peekObject(array, objectId);
    std::lock_guard g(db->editLock());
    return array.objectInContext(objectId);
}

ObjectSlot seekObjectInContext(ObjectArray& array, ObjectId objectId)
{
    Database* db = array.owner();
    if (!db)
        return array.nextObjectInContext(objectId);
    if (db->isCallingTransponders())
        return seekObject(array, objectId);
    std::lock_guard g(db->editLock());
    return array.nextObjectInContext(objectId);
}

ConstObjectPtr<> getObjectInContext(ArrayId arrayId, ObjectId objectId, int databaseId)
{
    return database(databaseId).getObjectInContext(arrayId, objectId);
}

ConstObjectPtr<> getObjectInContextByKey(const ObjectKey& key)
{
    return getObjectInContext(key.arrayId, key.objectId, key.databaseId);
}

ArrayPtr getArrayInContext(ArrayId arrayId, int databaseId)
{
    return database(databaseId).getArrayInContext(arrayId);
}

// ---------------------------------------------------------------------------------------------
// Edits

ObjectPtr editObject(ArrayId arrayId, ObjectId objectId, int databaseId)
{
    return database(databaseId).editObject(arrayId, objectId);
}

ObjectPtr editObjectByKey(const ObjectKey& key)
{
    return editObject(key.arrayId, key.objectId, key.databaseId);
}

ArrayPtr editArray(ArrayId arrayId, int databaseId)
{
    return database(databaseId).editArray(arrayId);
}

void addObject(ArrayId arrayId, ObjectId& objectId, ObjectPtr& object, int databaseId)
{
    database(databaseId).addObject(arrayId, objectId, object);
}

void removeObject(ArrayId arrayId, const PointerBase& object, int databaseId)
{
    database(databaseId).removeObject(arrayId, object);
}

void restoreObject(ArrayId arrayId, const PointerBase& object, quint32 recordedSequence, int databaseId)
{
    database(databaseId).restoreObject(arrayId, recordedSequence, object);
}

void replaceObject(ArrayId arrayId, ObjectId objectId, quint32 expectedSequence, const PointerBase& object,
                   int databaseId)
{
    database(databaseId).replaceObject(arrayId, objectId, expectedSequence, object);
}

// ---------------------------------------------------------------------------------------------
// Transactions

EditTransaction::EditTransaction(int databaseId)
    : m_databaseId(databaseId == 0 ? currentDatabaseId() : databaseId)
{
    database(m_databaseId).beginEdit();
}

EditTransaction::~EditTransaction()
{
    if (m_committed)
        return;
    try {
        if (databaseExists(m_databaseId))
            database(m_databaseId).abortEdit();
    } catch (...) {
    }
}

void EditTransaction::commit()
{
    Database& db = database(m_databaseId);
    try {
        db.commitContext();
    } catch (...) {
        // The commit deleted the pending edit; nothing is left to roll back.
        m_committed = true;
        throw;
    }
    m_committed = true;
}

bool runEditTransaction(const std::function<void()>& body, const std::function<void()>& onFailure,
                        const std::function<void()>& onSuccess, int databaseId)
{
    Database& db = database(databaseId);
    bool begun = false;
    bool committed = false;
    auto rollBack = [&] {
        // Only an edit this call began is rolled back; a refused begin leaves the caller's edit.
        if (begun && !committed) {
            try {
                db.abortEdit();
            } catch (...) {
            }
        }
    };
    try {
        db.beginEdit();
        begun = true;
        body();
        try {
            db.commitContext();
        } catch (...) {
            committed = true; // a failed commit has already dropped the pending edit
            throw;
        }
        committed = true;
        if (onSuccess)
            onSuccess();
        return true;
    } catch (const archive_exception&) {
        rollBack();
        if (onFailure)
            onFailure();
        return false;
    } catch (...) {
        rollBack();
        throw;
    }
}

void abortEdit(int databaseId)
{
    database(databaseId).abortEdit();
}

bool isEditing(int databaseId)
{
    return database(databaseId).isEditing();
}

EditSnapshot captureEditSnapshot(int databaseId)
{
    return database(databaseId).captureEditSnapshot();
}

void applyEditSnapshot(const EditSnapshot& snapshot, int databaseId)
{
    database(databaseId).applyEditSnapshot(snapshot);
}

} // namespace Archive
