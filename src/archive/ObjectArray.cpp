#include "archive/ObjectArray.h"

#include "archive/ArchiveException.h"
#include "archive/Database.h"

#include <QtCore/QAtomicInteger>

namespace Archive {

namespace {

std::atomic<quint64> g_nextArraySerial{1};

// The calling thread's pending views, keyed by the serial of their array.
std::unordered_map<quint64, std::unique_ptr<EditArray>>& threadViews()
{
    thread_local std::unordered_map<quint64, std::unique_ptr<EditArray>> views;
    return views;
}

} // namespace

const std::shared_ptr<ObjectBase>& PointerBase::removalMarker()
{
    // The aliasing constructor gives a pointer value of 1 without ever treating it as an object.
    static const std::shared_ptr<ObjectBase> marker(std::shared_ptr<void>(nullptr, CustomDeleter{}),
                                                    reinterpret_cast<ObjectBase*>(std::uintptr_t{1}));
    return marker;
}

ObjectSlot readerCopy(const ObjectSlot& slot)
{
    if (slot.pointerValue() == 0 || slot.pointerValue() == 2)
        return ObjectSlot(nullptr, slot.sequence, slot.stamp);
    return slot;
}

// ---------------------------------------------------------------------------------------------
// IdAllocator

IdAllocator::IdAllocator(qint32 capacity) : m_highest(static_cast<quint32>(capacity) - 1u) {}

void IdAllocator::takeFrom(Runs::iterator run, quint32 id)
{
    const Run r = *run;
    m_runByFirst.erase(r.first);
    auto after = m_runs.erase(run);
    // The ids before and after the taken one keep their place in the released order.
    if (id < r.last) {
        auto it = m_runs.insert(after, Run{id + 1, r.last});
        m_runByFirst.emplace(id + 1, it);
        after = it;
    }
    if (id > r.first) {
        auto it = m_runs.insert(after, Run{r.first, id - 1});
        m_runByFirst.emplace(r.first, it);
    }
    --m_releasedCount;
}

bool IdAllocator::allocate(quint32& id)
{
    if (static_cast<qint64>(m_releasedCount) > m_threshold) {
        id = m_runs.front().first;
        takeFrom(m_runs.begin(), id);
        return true;
    }
    if (m_next <= m_highest && m_next != 0xFFFFFFFFu) {
        id = m_next++;
        return true;
    }
    if (m_runs.empty())
        return false;
    id = m_runs.front().first;
    takeFrom(m_runs.begin(), id);
    return true;
}

bool IdAllocator::reserve(quint32 id)
{
    if (id > m_highest || id == 0xFFFFFFFFu)
        return false;
    if (id < m_next) {
        auto it = m_runByFirst.upper_bound(id);
        if (it == m_runByFirst.begin())
            return false;
        --it;
        if (id > it->second->last)
            return false;
        takeFrom(it->second, id);
        return true;
    }
    if (id > m_next) {
        // Every id skipped is released, in rising order.
        if (!m_runs.empty() && m_runs.back().last + 1 == m_next && m_runs.back().last != 0xFFFFFFFFu) {
            m_runs.back().last = id - 1;
        } else {
            m_runs.push_back(Run{m_next, id - 1});
            m_runByFirst.emplace(m_next, std::prev(m_runs.end()));
        }
        m_releasedCount += id - m_next;
    }
    m_next = id + 1;
    return true;
}

bool IdAllocator::isReleased(quint32 id) const
{
    auto it = m_runByFirst.upper_bound(id);
    if (it == m_runByFirst.begin())
        return false;
    --it;
    return id <= it->second->last;
}

void IdAllocator::release(quint32 id)
{
    if (isReleased(id))
        return;
    if (!m_runs.empty() && m_runs.back().last != 0xFFFFFFFFu && m_runs.back().last + 1 == id) {
        m_runs.back().last = id;
    } else {
        m_runs.push_back(Run{id, id});
        m_runByFirst.emplace(id, std::prev(m_runs.end()));
    }
    ++m_releasedCount;
}

std::vector<quint32> IdAllocator::releasedIds() const
{
    std::vector<quint32> ids;
    for (const Run& r : m_runs)
        for (quint64 i = r.first; i <= r.last; ++i)
            ids.push_back(static_cast<quint32>(i));
    return ids;
}

void IdAllocator::reset()
{
    m_runs.clear();
    m_runByFirst.clear();
    m_releasedCount = 0;
    m_next = 0;
}

// ---------------------------------------------------------------------------------------------
// ObjectArray

ObjectArray::ObjectArray(ArrayId id, qint32 capacity)
    : m_id(id), m_allocator(capacity), m_serial(g_nextArraySerial.fetch_add(1))
{
}

// Pending views left by threads are keyed by a serial that is never reused, so they cannot be
// mistaken for another array's; they go with their thread. (The destructor does not touch the
// calling thread's views: it may run after they were destroyed, at process exit.)
ObjectArray::~ObjectArray() = default;

int ObjectArray::databaseId() const
{
    return m_owner ? m_owner->databaseId() : -1;
}

void ObjectArray::fail(int code, ObjectId id) const
{
    throw archive_exception(code, id, m_id, databaseId());
}

void ObjectArray::setDefinition(const QString& folderName, quint32 storageWord, Database* owner)
{
    m_folderName = folderName;
    m_storage = storageWord;
    m_owner = owner;
}

quint32 ObjectArray::setChunkSize(quint32 chunkSize)
{
    const quint32 old = this->chunkSize();
    m_storage = (m_storage & ~STORAGE_CHUNK_MASK) | (chunkSize & STORAGE_CHUNK_MASK);
    return old;
}

bool ObjectArray::setBinary(bool binary)
{
    const bool old = isBinary();
    m_storage = (m_storage & STORAGE_CHUNK_MASK) | (binary ? STORAGE_BINARY : STORAGE_TEXT);
    return old;
}

void ObjectArray::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_slotCount.store(0, std::memory_order_relaxed);
    m_objectCount.store(0, std::memory_order_relaxed);
    m_allocator.reset();
    m_dirty.clear();
}

bool ObjectArray::claimId(ObjectId& id)
{
    if (id == INVALID_OBJECT)
        return m_allocator.allocate(id);
    if (id < m_slots.size() && m_slots[id].hasObject())
        return false;
    return m_allocator.reserve(id);
}

void ObjectArray::releaseId(ObjectId id)
{
    if (id < m_slots.size() && m_slots[id].hasObject())
        fail(10, id);
    m_allocator.release(id);
}

ObjectSlot ObjectArray::slotAt(ObjectId id) const
{
    if (id >= m_slots.size())
        return {};
    return m_slots[id];
}

ObjectSlot ObjectArray::cloneObject(ObjectId id) const
{
    if (id >= m_slots.size() || !m_slots[id].hasObject())
        return {};
    const ObjectSlot& s = m_slots[id];
    std::shared_ptr<ObjectBase> copy(s.object->clone());
    if (!copy)
        return {};
    setObjectIdOf(*copy, objectIdOf(*s.object));
    return ObjectSlot(std::move(copy), s.sequence, s.stamp);
}

quint32 ObjectArray::sequenceNumber(ObjectId id) const
{
    return id < m_slots.size() ? m_slots[id].sequence : 0;
}

void ObjectArray::growTo(ObjectId id)
{
    if (id >= m_slots.size()) {
        m_slots.resize(static_cast<std::size_t>(id) + 1);
        m_slotCount.store(static_cast<quint32>(m_slots.size()), std::memory_order_relaxed);
    }
}

ObjectSlot ObjectArray::recorded(const ObjectSlot& s)
{
    if (s.pointerValue() == 2)
        return ObjectSlot(nullptr, s.sequence, s.stamp);
    return s;
}

void ObjectArray::recordChange(ObjectId id, const ObjectSlot& newSlot, const ObjectSlot& oldSlot)
{
    ArrayObjectChange change;
    change.objectId = id;
    change.newSlot = recorded(newSlot);
    change.oldSlot = recorded(oldSlot);
    m_changes.insert(std::move(change)); // an id already in the set keeps its first entry
}

bool ObjectArray::canReplace(ObjectId id, quint32 newSequence) const
{
    return id < m_slots.size() && m_slots[id].hasObject() && newSequence == nextChange(m_slots[id].sequence);
}

ObjectSlot ObjectArray::replaceSlot(ObjectId id, const ObjectSlot& newSlot, quint32 stamp)
{
    if (!canReplace(id, newSlot.sequence))
        fail(11, id);
    ObjectSlot old = m_slots[id];
    ObjectSlot installed = newSlot;
    installed.stamp = stamp;
    m_slots[id] = installed;
    recordChange(id, installed, old);
    markDirty(id);
    return old;
}

bool ObjectArray::canInsert(ObjectId id, quint32 newSequence) const
{
    if (id >= m_slots.size())
        return newSequence == FIRST_SEQUENCE_NUMBER;
    const ObjectSlot& s = m_slots[id];
    if (s.hasObject())
        return false;
    // Both fields move on by exactly one, wrapping within their widths.
    return ((newSequence - s.sequence) & SEQUENCE_CHANGE_MASK) == 1 &&
           static_cast<quint8>((newSequence >> 24) - (s.sequence >> 24)) == 1;
}

void ObjectArray::insertSlot(ObjectId id, const ObjectSlot& newSlot, quint32 stamp)
{
    growTo(id);
    ObjectSlot& s = m_slots[id];
    if (s.hasObject())
        fail(17, id);
    if (((newSlot.sequence - s.sequence) & SEQUENCE_CHANGE_MASK) != 1)
        fail(18, id);
    ObjectSlot old = s;
    s = newSlot;
    s.stamp = stamp;
    recordChange(id, s, ObjectSlot(nullptr, old.sequence, old.stamp));
    markDirty(id);
    m_objectCount.fetch_add(1, std::memory_order_relaxed);
}

bool ObjectArray::canRemove(ObjectId id, quint32 expectedSequence) const
{
    return id < m_slots.size() && m_slots[id].hasObject() && m_slots[id].sequence == expectedSequence;
}

ObjectSlot ObjectArray::removeSlot(ObjectId id, quint32 expectedSequence, quint32 stamp)
{
    if (!canRemove(id, expectedSequence))
        fail(20, id);
    ObjectSlot& s = m_slots[id];
    ObjectSlot old = s;
    s.object.reset();
    s.sequence = nextChange(expectedSequence);
    s.stamp = stamp;
    m_allocator.release(id);
    recordChange(id, s, old);
    m_objectCount.fetch_sub(1, std::memory_order_relaxed);
    markDirty(id);
    return old;
}

bool ObjectArray::canRestore(ObjectId id, quint32 recordedSequence) const
{
    if (id >= m_slots.size())
        return false; // only ids whose slots exist are restored
    const ObjectSlot& s = m_slots[id];
    if (s.hasObject())
        return false;
    if (recordedSequence == 0xFFFFFFFFu)
        return true;
    return s.sequence == nextChange(recordedSequence);
}

void ObjectArray::restoreSlot(ObjectId id, const ObjectSlot& slot, quint32 stamp)
{
    if (id >= m_slots.size())
        fail(23, id);
    ObjectSlot& s = m_slots[id];
    if (s.hasObject())
        fail(22, id);
    if (!slot.hasObject())
        fail(23, id);
    ObjectSlot old = s;
    s.object = slot.object;
    s.sequence = nextChange(nextChange(slot.sequence));
    s.stamp = stamp;
    recordChange(id, s, ObjectSlot(nullptr, old.sequence, old.stamp));
    m_objectCount.fetch_add(1, std::memory_order_relaxed);
    markDirty(id);
}

void ObjectArray::markDirty(ObjectId id)
{
    if (isNeverStored())
        return;
    if (id >= m_dirty.size())
        m_dirty.resize(static_cast<std::size_t>(id) + 1, false);
    m_dirty[id] = true;
}

bool ObjectArray::anyDirty() const
{
    return anyDirtyIn(0, static_cast<quint32>(m_dirty.size()));
}

bool ObjectArray::anyDirtyIn(quint32 first, quint32 last) const
{
    last = std::min<quint64>(last, m_dirty.size());
    for (quint32 i = first; i < last; ++i)
        if (m_dirty[i])
            return true;
    return false;
}

ObjectSlot ObjectArray::nextObject(ObjectId id) const
{
    std::size_t i;
    if (id == INVALID_OBJECT)
        i = 0;
    else if (id < m_slots.size())
        i = static_cast<std::size_t>(id) + 1;
    else
        fail(12, id);
    for (; i < m_slots.size(); ++i)
        if (m_slots[i].hasObject())
            return m_slots[i];
    return {};
}

ObjectSlot ObjectArray::objectInContext(ObjectId id) const
{
    if (const EditArray* view = pendingView()) {
        auto it = view->find(id);
        if (it != view->end())
            return it->second.isRemovalMarker() ? ObjectSlot() : it->second;
    }
    if (id == INVALID_OBJECT || id >= m_slots.size())
        return {};
    return m_slots[id];
}

ObjectSlot ObjectArray::nextObjectInContext(ObjectId id) const
{
    const EditArray* view = pendingView();
    if (!view)
        return nextObject(id);
    if (id != INVALID_OBJECT && id >= m_slots.size() && view->find(id) == view->end())
        fail(12, id);
    // Merge the committed slots with the pending entries in id order.
    quint64 i = id == INVALID_OBJECT ? 0 : quint64(id) + 1;
    auto pending = view->lower_bound(static_cast<ObjectId>(std::min<quint64>(i, 0xFFFFFFFFu)));
    if (i > 0xFFFFFFFFu)
        return {};
    while (true) {
        const quint64 nextPending = pending == view->end() ? ~quint64(0) : quint64(pending->first);
        // The next committed object at or after i that has no pending entry before it.
        while (i < m_slots.size() && i < nextPending && !m_slots[i].hasObject())
            ++i;
        if (i < m_slots.size() && i < nextPending)
            return m_slots[i];
        if (nextPending == ~quint64(0))
            return {};
        if (pending->second.hasObject())
            return pending->second;
        i = nextPending + 1;
        ++pending;
    }
}

EditArray* ObjectArray::pendingView() const
{
    auto& views = threadViews();
    if (views.empty())
        return nullptr;
    auto it = views.find(m_serial);
    return it == views.end() ? nullptr : it->second.get();
}

EditArray& ObjectArray::createPendingView()
{
    auto& slot = threadViews()[m_serial];
    if (!slot)
        slot = std::make_unique<EditArray>();
    return *slot;
}

void ObjectArray::dropPendingView()
{
    auto& views = threadViews();
    if (!views.empty())
        views.erase(m_serial);
}

void ObjectArray::emitChanges(ArrayChangeSet taken)
{
    if (taken.empty())
        return;
    const int db = databaseId();
    auto shared = std::make_shared<const ArrayChangeSet>(std::move(taken));
    // Without object transponders no per-object signal needs to be built (large commits, such as
    // an import, would otherwise spend their time on signals nobody receives).
    if (m_objectTransponders.size() != 0)
        for (const ArrayObjectChange& change : *shared)
            m_objectTransponders.broadcast(ObjectChangeSignal(db, m_id, change));
    m_arrayTransponders.broadcast(ArrayChangeSignal(db, m_id, shared));
}

void ObjectArray::loadEmptySlot(ObjectId id, quint32 sequence, quint32 stamp)
{
    growTo(id);
    m_slots[id].sequence = sequence;
    m_slots[id].stamp = stamp;
}

void ObjectArray::loadObject(ObjectId id, std::shared_ptr<ObjectBase> object, quint32 sequence, quint32 stamp,
                             bool markDirtyAfter)
{
    growTo(id);
    setObjectIdOf(*object, id);
    ObjectId claim = id;
    claimId(claim);
    ObjectSlot& s = m_slots[id];
    if (s.hasObject())
        fail(9, id);
    s = ObjectSlot(std::move(object), sequence, stamp);
    m_objectCount.fetch_add(1, std::memory_order_relaxed);
    if (markDirtyAfter)
        markDirty(id);
}

} // namespace Archive
