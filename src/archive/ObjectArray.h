#pragma once
// One numbered array of a database: the committed slots, the id allocator, the dirty marks that
// drive incremental saves, the change set of the running commit and the transponder lists that
// receive its change signals. The database's locks guard everything here except the transponder
// lists (which lock themselves) and the per-thread pending views.

#include "archive/ObjectPtr.h"

#include "nimbet_core/TransponderList.h"

#include <QtCore/QString>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace Archive {

class Database;

// Storage word: bit 31 binary streams, bit 30 XML text streams, bits 0..29 the chunk size.
constexpr quint32 STORAGE_BINARY = 0x80000000u;
constexpr quint32 STORAGE_TEXT = 0x40000000u;
constexpr quint32 STORAGE_CHUNK_MASK = 0x3FFFFFFFu;
constexpr quint32 CHUNK_NEVER_STORED = 0x3FFFFFFFu;

// Sequence numbers: bits 0..23 count the changes of a slot, bits 24..31 its generations.
constexpr quint32 SEQUENCE_CHANGE_MASK = 0x00FFFFFFu;
constexpr quint32 SEQUENCE_GENERATION_ONE = 0x01000000u;
constexpr quint32 FIRST_SEQUENCE_NUMBER = 0x01000001u;

// The number after one more change: the change count wraps within its 24 bits, the generation
// stays.
inline quint32 nextChange(quint32 seq)
{
    return (seq & ~SEQUENCE_CHANGE_MASK) | ((seq + 1) & SEQUENCE_CHANGE_MASK);
}
// The number an object gets when it takes an emptied id: one more change and a new generation,
// both wrapping within their fields.
inline quint32 nextGeneration(quint32 seq)
{
    return nextChange(seq) + SEQUENCE_GENERATION_ONE;
}

class IdAllocator {
public:
    explicit IdAllocator(qint32 capacity);

    // Hands out a fresh id, or the oldest released one once more than the threshold are released
    // or the capacity is used up.
    bool allocate(quint32& id);
    // Reserves one given id (the caller has checked that its slot is empty).
    bool reserve(quint32 id);
    // Puts an id on the released list (an id already there is not listed twice, so no id is
    // handed out twice).
    void release(quint32 id);
    void reset();

    quint32 nextId() const { return m_next; }
    quint32 highestId() const { return m_highest; }
    qint64 reuseThreshold() const { return m_threshold; }
    quint64 releasedCount() const { return m_releasedCount; }
    std::vector<quint32> releasedIds() const;
    bool isReleased(quint32 id) const;

private:
    // The released ids, oldest first, kept as runs of consecutive ids released together, so that
    // reserving a far id costs one run instead of one entry per id skipped.
    struct Run {
        quint32 first;
        quint32 last;
    };
    using Runs = std::list<Run>;
    void takeFrom(Runs::iterator run, quint32 id);

    quint32 m_next = 0;
    quint32 m_highest;
    qint64 m_threshold = 100;
    Runs m_runs;
    std::map<quint32, Runs::iterator> m_runByFirst; // the runs by their first id
    quint64 m_releasedCount = 0;
};

// The calling thread's pending state of one array: working copies, added, restored and replacing
// objects, and the removal marker for objects it removed.
using EditArray = std::map<ObjectId, ObjectSlot>;

struct ArrayObjectChange {
    ObjectId objectId = INVALID_OBJECT;
    ObjectSlot newSlot; // after the change; none for a removal
    ObjectSlot oldSlot; // before the change; none for an addition

    ConstObjectPtr<> newObject() const { return ConstObjectPtr<>(newSlot); }
    ConstObjectPtr<> oldObject() const { return ConstObjectPtr<>(oldSlot); }
    bool operator<(const ArrayObjectChange& o) const { return objectId < o.objectId; }
};
using ArrayChangeSet = std::set<ArrayObjectChange>;

class ObjectChangeSignal : public Transponder::Signal {
public:
    ObjectChangeSignal() = default;
    ObjectChangeSignal(int db, ArrayId array, const ArrayObjectChange& change)
        : databaseId(db), arrayId(array), objectId(change.objectId),
          newObject(change.newSlot), oldObject(change.oldSlot) {}
    ~ObjectChangeSignal() override = default;
    ObjectChangeSignal(const ObjectChangeSignal&) = default;
    ObjectChangeSignal& operator=(const ObjectChangeSignal&) = default;

    int databaseId = -1;
    ArrayId arrayId = 0xFFFFFFFFu;
    ObjectId objectId = INVALID_OBJECT;
    ConstObjectPtr<> newObject;
    ConstObjectPtr<> oldObject;
};

class ArrayChangeSignal : public Transponder::Signal {
public:
    ArrayChangeSignal() = default;
    ArrayChangeSignal(int db, ArrayId array, std::shared_ptr<const ArrayChangeSet> set)
        : databaseId(db), arrayId(array), changes(std::move(set)) {}
    ~ArrayChangeSignal() override = default;
    ArrayChangeSignal(const ArrayChangeSignal&) = default;
    ArrayChangeSignal& operator=(const ArrayChangeSignal&) = default;

    int databaseId = -1;
    ArrayId arrayId = 0xFFFFFFFFu;
    std::shared_ptr<const ArrayChangeSet> changes;
};

class ObjectArray {
public:
    ObjectArray(ArrayId id, qint32 capacity);
    ~ObjectArray();
    ObjectArray(const ObjectArray&) = delete;
    ObjectArray& operator=(const ObjectArray&) = delete;

    ArrayId arrayId() const { return m_id; }
    quint32 storageWord() const { return m_storage; }
    quint32 chunkSize() const { return m_storage & STORAGE_CHUNK_MASK; }
    bool isBinary() const { return (m_storage & STORAGE_BINARY) != 0; }
    bool isNeverStored() const { return chunkSize() == CHUNK_NEVER_STORED; }
    const QString& folderName() const { return m_folderName; }
    Database* owner() const { return m_owner; }
    int databaseId() const;
    // The capacity as configured: highest id + 1 (0 = no limit).
    quint32 capacity() const { return m_allocator.highestId() + 1; }
    // Lock-free reads of the counts (they may be read in the middle of a commit).
    quint32 slotCount() const { return m_slotCount.load(std::memory_order_relaxed); }
    quint32 objectCount() const { return m_objectCount.load(std::memory_order_relaxed); }
    const IdAllocator& idAllocator() const { return m_allocator; }

    void setDefinition(const QString& folderName, quint32 storageWord, Database* owner);
    quint32 setChunkSize(quint32 chunkSize);
    bool setBinary(bool binary);
    void setStorageWord(quint32 word) { m_storage = word; }

    void clear();
    bool claimId(ObjectId& id);
    void releaseId(ObjectId id);

    ObjectSlot slotAt(ObjectId id) const;
    ObjectSlot cloneObject(ObjectId id) const;
    quint32 sequenceNumber(ObjectId id) const;

    bool canReplace(ObjectId id, quint32 newSequence) const;
    ObjectSlot replaceSlot(ObjectId id, const ObjectSlot& newSlot, quint32 stamp);
    bool canInsert(ObjectId id, quint32 newSequence) const;
    void insertSlot(ObjectId id, const ObjectSlot& newSlot, quint32 stamp);
    bool canRemove(ObjectId id, quint32 expectedSequence) const;
    ObjectSlot removeSlot(ObjectId id, quint32 expectedSequence, quint32 stamp);
    bool canRestore(ObjectId id, quint32 recordedSequence) const;
    void restoreSlot(ObjectId id, const ObjectSlot& slot, quint32 stamp);

    void markDirty(ObjectId id);
    bool isDirty(ObjectId id) const { return id < m_dirty.size() && m_dirty[id]; }
    bool anyDirty() const;
    bool anyDirtyIn(quint32 first, quint32 last) const; // [first, last)
    void clearDirty() { m_dirty.clear(); }

    ObjectSlot nextObject(ObjectId id) const;
    ObjectSlot objectInContext(ObjectId id) const;
    ObjectSlot nextObjectInContext(ObjectId id) const;

    EditArray* pendingView() const;
    EditArray& createPendingView();
    void dropPendingView();

    void clearChanges() { m_changes.clear(); }
    void takeChanges(ArrayChangeSet& set) { m_changes.swap(set); }
    bool hasChanges() const { return !m_changes.empty(); }
    void emitChanges(ArrayChangeSet taken);

    TransponderList& objectTransponders() { return m_objectTransponders; }
    TransponderList& arrayTransponders() { return m_arrayTransponders; }

    // Loading: grows the slots to cover an id and installs what a file holds.
    void loadEmptySlot(ObjectId id, quint32 sequence, quint32 stamp);
    void loadObject(ObjectId id, std::shared_ptr<ObjectBase> object, quint32 sequence, quint32 stamp,
                    bool markDirtyAfter);

private:
    [[noreturn]] void fail(int code, ObjectId id) const;
    void growTo(ObjectId id);
    void recordChange(ObjectId id, const ObjectSlot& newSlot, const ObjectSlot& oldSlot);
    static ObjectSlot recorded(const ObjectSlot& s);

    ArrayId m_id;
    quint32 m_storage = STORAGE_BINARY;
    QString m_folderName;
    std::vector<ObjectSlot> m_slots;
    std::atomic<quint32> m_slotCount{0};
    std::atomic<quint32> m_objectCount{0};
    IdAllocator m_allocator;
    quint64 m_serial; // key of the per-thread pending views; never reused
    std::vector<bool> m_dirty;
    Database* m_owner = nullptr;
    TransponderList m_objectTransponders;
    TransponderList m_arrayTransponders;
    ArrayChangeSet m_changes;
};

} // namespace Archive
