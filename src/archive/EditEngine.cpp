// The edit engine of the database: per-thread pending edits, commit against sequence numbers,
// rollback, in-context reads and undo snapshots.

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/Database.h"

#include "nimbet_core/Logging.h"

#include <unordered_map>

namespace Archive {

namespace {

// The calling thread's open edits, keyed by the serial of their database (never reused, so an
// edit left behind by a deleted database is never mistaken for one of a new database).
std::unordered_map<quint64, std::unique_ptr<PendingEdit>>& threadEdits()
{
    thread_local std::unordered_map<quint64, std::unique_ptr<PendingEdit>> edits;
    return edits;
}

// Holds several database locks and releases them in reverse order on the way out.
class LockChain {
public:
    LockChain() = default;
    LockChain(const LockChain&) = delete;
    LockChain& operator=(const LockChain&) = delete;
    ~LockChain()
    {
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it)
            (*it)->unlock();
    }
    void take(DatabaseLock& lock)
    {
        lock.lock();
        m_held.push_back(&lock);
    }
    void release(DatabaseLock& lock)
    {
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (*it == &lock) {
                m_held.erase(it);
                lock.unlock();
                return;
            }
        }
    }

private:
    std::vector<DatabaseLock*> m_held;
};

} // namespace

PendingEdit* Database::pendingEdit() const
{
    auto& edits = threadEdits();
    if (edits.empty())
        return nullptr;
    auto it = edits.find(m_serial);
    return it == edits.end() ? nullptr : it->second.get();
}

PendingEdit& Database::requirePendingEdit(ObjectId objectForError) const
{
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, objectForError, 0xFFFFFFFFu);
    return *edit;
}

void Database::deletePendingEdit()
{
    threadEdits().erase(m_serial);
}

void Database::failIfCallingTransponders(ObjectId objectId, ArrayId arrayId) const
{
    if (isCallingTransponders())
        fail(15, objectId, arrayId);
}

bool Database::isEditing() const
{
    if (isCallingTransponders())
        return false;
    return pendingEdit() != nullptr;
}

void Database::beginEdit()
{
    failIfCallingTransponders(INVALID_OBJECT, 0xFFFFFFFFu);
    if (pendingEdit())
        fail(13, INVALID_OBJECT, 0xFFFFFFFFu);
    std::lock_guard g(m_editLock);
    threadEdits()[m_serial] = std::make_unique<PendingEdit>();
}

ObjectPtr Database::editObject(ArrayId arrayId, ObjectId objectId)
{
    failIfCallingTransponders(objectId, arrayId);
    std::lock_guard g(m_editLock);
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, objectId, arrayId);
    ObjectArray& a = existingArray(arrayId);
    if (EditArray* view = a.pendingView()) {
        auto it = view->find(objectId);
        if (it != view->end())
            return it->second.isRemovalMarker() ? ObjectPtr() : ObjectPtr(it->second);
    }
    ObjectSlot copy = a.cloneObject(objectId);
    if (!copy.hasObject())
        return ObjectPtr();
    EditArray& view = a.createPendingView();
    setObjectIdOf(*copy.object, objectId);
    EditRecord record;
    record.kind = EDIT_CHANGE;
    record.slot = copy;
    edit->emplace(EditKey{arrayId, objectId}, record); // an existing record is kept
    view[objectId] = copy;
    return ObjectPtr(copy);
}

void Database::addObject(ArrayId arrayId, ObjectId& objectId, ObjectPtr& object)
{
    failIfCallingTransponders(INVALID_OBJECT, arrayId);
    std::lock_guard g(m_editLock);
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, INVALID_OBJECT, arrayId);
    ObjectArray& a = existingArray(arrayId);
    if (!object.hasObject())
        fail(0, INVALID_OBJECT, arrayId);
    ObjectId id = objectId;
    if (!a.claimId(id))
        fail(16, INVALID_OBJECT, arrayId);
    objectId = id;
    setObjectIdOf(*object.rawPointer(), id);
    object.setSequenceNumber(a.sequenceNumber(id));
    EditArray& view = a.createPendingView();
    EditRecord record;
    record.kind = EDIT_ADD;
    record.slot = object.slot();
    (*edit)[EditKey{arrayId, id}] = record;
    view[id] = object.slot();
}

void Database::removeObject(ArrayId arrayId, const PointerBase& object)
{
    failIfCallingTransponders(INVALID_OBJECT, arrayId);
    std::lock_guard g(m_editLock);
    if (!object.hasObject())
        fail(19, INVALID_OBJECT, arrayId);
    const ObjectId id = objectIdOf(*object.rawPointer());
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, id, arrayId);
    ObjectArray& a = existingArray(arrayId);
    EditArray& view = a.createPendingView();
    ObjectSlot& entry = view[id];
    if (entry.isRemovalMarker())
        return;
    if (entry.hasObject() && entry.sequence != object.sequenceNumber())
        fail(20, id, arrayId);
    auto it = edit->find(EditKey{arrayId, id});
    if (it != edit->end()) {
        EditRecord& r = it->second;
        if (r.kind == EDIT_CHANGE) {
            r.kind = EDIT_REMOVE;
            r.slot = entry;
            r.expectedSequence = object.sequenceNumber();
        } else if (r.kind == EDIT_ADD || r.kind == EDIT_CANCELLED_ADD) {
            r.kind = EDIT_CANCELLED_ADD;
            r.slot = ObjectSlot();
        }
    } else {
        EditRecord r;
        r.kind = EDIT_REMOVE;
        r.expectedSequence = object.sequenceNumber();
        edit->emplace(EditKey{arrayId, id}, r);
    }
    entry = ObjectSlot(PointerBase::removalMarker(), 0, 0);
}

void Database::restoreObject(ArrayId arrayId, quint32 expectedSequence, const PointerBase& object)
{
    failIfCallingTransponders(object.hasObject() ? objectIdOf(*object.rawPointer()) : INVALID_OBJECT, arrayId);
    std::lock_guard g(m_editLock);
    if (!object.hasObject())
        fail(23, INVALID_OBJECT, arrayId);
    const ObjectId id = objectIdOf(*object.rawPointer());
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, id, arrayId);
    ObjectArray& a = existingArray(arrayId);
    if (EditArray* view = a.pendingView(); view && view->count(id))
        fail(21, id, arrayId);
    if (a.slotAt(id).hasObject())
        fail(22, id, arrayId);
    ObjectId claim = id;
    if (!a.claimId(claim))
        fail(24, id, arrayId);
    EditArray& view = a.createPendingView();
    EditRecord r;
    r.kind = EDIT_RESTORE;
    r.slot = object.slot();
    r.expectedSequence = expectedSequence;
    (*edit)[EditKey{arrayId, id}] = r;
    view[id] = object.slot();
}

void Database::replaceObject(ArrayId arrayId, ObjectId objectId, quint32 expectedSequence, const PointerBase& object)
{
    failIfCallingTransponders(objectId, arrayId);
    std::lock_guard g(m_editLock);
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, objectId, arrayId);
    ObjectArray& a = existingArray(arrayId);
    if (EditArray* view = a.pendingView(); view && view->count(objectId))
        fail(25, objectId, arrayId);
    const ObjectSlot committed = a.slotAt(objectId);
    if (!committed.hasObject() || !object.hasObject())
        fail(26, objectId, arrayId);
    if (expectedSequence != committed.sequence)
        fail(27, objectId, arrayId);
    EditArray& view = a.createPendingView();
    setObjectIdOf(*object.rawPointer(), objectId);
    ObjectSlot slot(object.owner(), expectedSequence, object.stamp());
    EditRecord r;
    r.kind = EDIT_CHANGE;
    r.slot = slot;
    (*edit)[EditKey{arrayId, objectId}] = r;
    view[objectId] = slot;
}

void Database::abortEdit()
{
    std::lock_guard g(m_editLock);
    PendingEdit* edit = pendingEdit();
    if (!edit)
        return;
    for (ArrayId id : m_arrayOrder)
        if (ObjectArray* a = array(id))
            a->dropPendingView();
    bool failed = false;
    for (const auto& [key, record] : *edit) {
        // Restores claimed their ids as adds do; both give them back.
        if (record.kind != EDIT_ADD && record.kind != EDIT_CANCELLED_ADD && record.kind != EDIT_RESTORE)
            continue;
        ObjectArray* a = array(key.arrayId);
        try {
            if (!a)
                throw archive_exception(8, INVALID_OBJECT, key.arrayId, m_databaseId);
            a->releaseId(key.objectId);
        } catch (const archive_exception&) {
            failed = true;
        }
    }
    deletePendingEdit();
    if (failed)
        fail(0, INVALID_OBJECT, 0xFFFFFFFFu);
}

bool Database::applyRecords(PendingEdit& edit, quint32 commitTime)
{
    // Validation: every test runs before any slot changes, so a failed commit needs no undo.
    bool testsFailed = false;
    for (auto it = edit.begin(); it != edit.end();) {
        ObjectArray& a = existingArray(it->first.arrayId);
        const ObjectId id = it->first.objectId;
        EditRecord& r = it->second;
        switch (r.kind) {
        case EDIT_CHANGE:
            r.slot.sequence = nextChange(r.slot.sequence);
            testsFailed |= !a.canReplace(id, r.slot.sequence);
            break;
        case EDIT_ADD:
            r.slot.sequence = nextGeneration(r.slot.sequence);
            testsFailed |= !a.canInsert(id, r.slot.sequence);
            break;
        case EDIT_REMOVE:
            testsFailed |= !a.canRemove(id, r.expectedSequence);
            break;
        case EDIT_CANCELLED_ADD:
            a.releaseId(id);
            it = edit.erase(it);
            continue;
        case EDIT_RESTORE:
            testsFailed |= !a.canRestore(id, r.expectedSequence);
            break;
        default:
            fail(0, INVALID_OBJECT, 0xFFFFFFFFu);
        }
        ++it;
    }
    if (testsFailed) {
        for (const auto& [key, record] : edit)
            if (record.kind == EDIT_ADD || record.kind == EDIT_RESTORE)
                existingArray(key.arrayId).releaseId(key.objectId);
        fail(1, INVALID_OBJECT, 0xFFFFFFFFu);
    }

    bool storedChange = false;
    for (auto& [key, r] : edit) {
        ObjectArray& a = existingArray(key.arrayId);
        try {
            switch (r.kind) {
            case EDIT_CHANGE:
                a.replaceSlot(key.objectId, r.slot, commitTime);
                break;
            case EDIT_ADD:
                a.insertSlot(key.objectId, r.slot, commitTime);
                break;
            case EDIT_REMOVE:
                a.removeSlot(key.objectId, r.expectedSequence, commitTime);
                break;
            case EDIT_RESTORE:
                a.restoreSlot(key.objectId, r.slot, commitTime);
                break;
            default:
                break;
            }
        } catch (const archive_exception& e) {
            const QByteArray text =
                (QString::fromLatin1(e.what()) + QStringLiteral(" - unable to handle archive exception when applying edits"))
                    .toLocal8Bit();
            _gDebugPrint("%s\n", text.constData());
        }
        if (!a.isNeverStored())
            storedChange = true;
    }
    return storedChange;
}

void Database::commitContext()
{
    LockChain locks;
    locks.take(m_editLock);
    locks.take(m_saveLock);
    PendingEdit* edit = pendingEdit();
    if (!edit)
        fail(14, INVALID_OBJECT, 0xFFFFFFFFu);
    if (edit->empty()) {
        deletePendingEdit();
        return;
    }
    locks.take(m_readLock);
    const quint32 commitTime = nowSeconds();
    for (ArrayId id : m_arrayOrder)
        if (ObjectArray* a = array(id))
            a->dropPendingView();
    bool storedChange = false;
    try {
        storedChange = applyRecords(*edit, commitTime);
    } catch (const archive_exception&) {
        deletePendingEdit();
        for (ArrayId id : m_arrayOrder)
            if (ObjectArray* a = array(id))
                a->clearChanges();
        throw;
    }
    deletePendingEdit();
    if (storedChange)
        markModified();
    locks.release(m_readLock);

    std::vector<std::pair<ObjectArray*, ArrayChangeSet>> taken;
    taken.reserve(m_arrayOrder.size());
    for (ArrayId id : m_arrayOrder) {
        ObjectArray* a = array(id);
        if (a && a->hasChanges()) {
            taken.emplace_back(a, ArrayChangeSet());
            a->takeChanges(taken.back().second);
        }
    }

    // Deliver in commit order: the notification lock is taken before the edit lock goes, so a
    // later commit delivers only after this one.
    locks.take(m_notificationLock);
    locks.release(m_saveLock);
    locks.release(m_editLock);

    const qint64 start = nowMicroseconds();
    for (auto& [a, set] : taken)
        a->emitChanges(std::move(set));
    if (m_callbacks.committed)
        m_callbacks.committed(m_databaseId);
    const qint64 elapsed = nowMicroseconds() - start;
    if (elapsed > 5000)
        _gDebugPrint("WARNING - Database::commitContext() transponders took %lldus\n", static_cast<long long>(elapsed));
}

ConstObjectPtr<> Database::getObject(ArrayId arrayId, ObjectId objectId)
{
    std::lock_guard g(m_readLock);
    const ObjectArray& a = existingArray(arrayId);
    return ConstObjectPtr<>(readerCopy(a.slotAt(objectId)));
}

ConstObjectPtr<> Database::getObjectInContext(ArrayId arrayId, ObjectId objectId)
{
    if (isCallingTransponders())
        return getObject(arrayId, objectId);
    std::lock_guard g(m_readLock);
    const ObjectArray& a = existingArray(arrayId);
    if (const EditArray* view = a.pendingView()) {
        auto it = view->find(objectId);
        if (it != view->end()) {
            if (it->second.isRemovalMarker())
                return ConstObjectPtr<>();
            return ConstObjectPtr<>(readerCopy(it->second));
        }
    }
    return ConstObjectPtr<>(readerCopy(a.slotAt(objectId)));
}

ArrayPtr Database::getArray(ArrayId arrayId)
{
    std::lock_guard g(m_readLock);
    return ArrayPtr(&existingArray(arrayId), false);
}

ArrayPtr Database::getArrayInContext(ArrayId arrayId)
{
    std::lock_guard g(m_readLock);
    return ArrayPtr(&existingArray(arrayId), true);
}

ArrayPtr Database::editArray(ArrayId arrayId)
{
    failIfCallingTransponders(INVALID_OBJECT, arrayId);
    std::lock_guard g(m_readLock);
    return ArrayPtr(&existingArray(arrayId), true);
}

EditSnapshot Database::captureEditSnapshot()
{
    std::lock_guard g(m_readLock);
    auto snapshot = std::make_unique<EditSnapshotMap>();
    std::vector<ArrayId> ids = m_arrayOrder;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (ArrayId id : ids) {
        ObjectArray* a = array(id);
        const EditArray* view = a ? a->pendingView() : nullptr;
        if (!view)
            continue;
        auto& states = (*snapshot)[id];
        for (const auto& [objectId, entry] : *view)
            states[objectId] = a->slotAt(objectId);
    }
    return snapshot;
}

void Database::applyEditSnapshot(const EditSnapshot& snapshot)
{
    if (!snapshot)
        return;
    for (const auto& [arrayId, states] : *snapshot) {
        for (const auto& [objectId, slot] : states) {
            const ConstObjectPtr<> committed = getObject(arrayId, objectId);
            if (slot.hasObject()) {
                // A snapshot may be applied more than once (undo, redo, undo): install a copy so
                // that the snapshot's own object never becomes a committed one.
                std::shared_ptr<ObjectBase> copy(slot.object->clone());
                if (!copy)
                    copy = slot.object;
                setObjectIdOf(*copy, objectId);
                const PointerBase state(copy, slot.sequence, slot.stamp);
                if (!committed.hasObject())
                    restoreObject(arrayId, 0xFFFFFFFFu, state);
                else
                    replaceObject(arrayId, objectId, committed.sequenceNumber(), state);
            } else if (committed.hasObject()) {
                removeObject(arrayId, committed);
            }
        }
    }
}

} // namespace Archive
