// The array primitives on their own: id allocation, sequence numbers, iteration, dirty marks
// and change delivery.

#include "ArchiveTestSupport.h"

#include "archive/ObjectArray.h"

#include <thread>

using namespace Archive;
using namespace ArchiveTest;

namespace {

ObjectSlot recordSlot(qint32 value, quint32 sequence, ObjectId id = INVALID_OBJECT)
{
    auto r = std::make_shared<Record>(value);
    r->objectId = id;
    return ObjectSlot(std::move(r), sequence, 0);
}

quint32 seq(quint32 generation, quint32 changes)
{
    return (generation << 24) | changes;
}

} // namespace

TEST(ObjectArray, AllocatesRisingIdsUntilCapacityThenReleasedOnes)
{
    ObjectArray a(7, 3);
    std::vector<quint32> got;
    ObjectId id = INVALID_OBJECT;
    for (int i = 0; i < 3; ++i) {
        id = INVALID_OBJECT;
        ASSERT_TRUE(a.claimId(id));
        got.push_back(id);
    }
    EXPECT_EQ(got, (std::vector<quint32>{0, 1, 2}));
    id = INVALID_OBJECT;
    EXPECT_FALSE(a.claimId(id));
    a.releaseId(1);
    id = INVALID_OBJECT;
    ASSERT_TRUE(a.claimId(id));
    EXPECT_EQ(id, 1u);
}

TEST(ObjectArray, ReusesOldestReleasedIdOnlyPastTheThreshold)
{
    struct Case {
        quint32 released;
        quint32 expected;
    };
    // 100 released ids: still fresh ids; 101: the oldest released id.
    for (const Case& c : {Case{100, 200}, Case{101, 0}}) {
        ObjectArray a(1, 1000);
        for (quint32 i = 0; i < 200; ++i) {
            ObjectId id = INVALID_OBJECT;
            ASSERT_TRUE(a.claimId(id));
        }
        for (quint32 i = 0; i < c.released; ++i)
            a.releaseId(i);
        ObjectId id = INVALID_OBJECT;
        ASSERT_TRUE(a.claimId(id));
        EXPECT_EQ(id, c.expected) << "released " << c.released;
    }
}

TEST(ObjectArray, ReservingAnIdReleasesTheGapInOrder)
{
    ObjectArray a(1, 100);
    ObjectId id = 5;
    ASSERT_TRUE(a.claimId(id));
    EXPECT_EQ(a.idAllocator().releasedIds(), (std::vector<quint32>{0, 1, 2, 3, 4}));
    EXPECT_EQ(a.idAllocator().nextId(), 6u);
    id = 3;
    ASSERT_TRUE(a.claimId(id));
    EXPECT_EQ(a.idAllocator().releasedIds(), (std::vector<quint32>{0, 1, 2, 4}));
    id = 3;
    EXPECT_FALSE(a.claimId(id));
    id = 100; // above the highest id
    EXPECT_FALSE(a.claimId(id));
}

TEST(ObjectArray, ReleasingAnIdTwiceNeverHandsItOutTwice)
{
    ObjectArray a(1, 2);
    ObjectId id = INVALID_OBJECT;
    ASSERT_TRUE(a.claimId(id));
    a.releaseId(id);
    a.releaseId(id);
    ObjectId first = INVALID_OBJECT, second = INVALID_OBJECT, third = INVALID_OBJECT;
    ASSERT_TRUE(a.claimId(first));
    ASSERT_TRUE(a.claimId(second));
    EXPECT_NE(first, second);
    EXPECT_FALSE(a.claimId(third));
}

TEST(ObjectArray, CapacityZeroNeverRunsOut)
{
    ObjectArray a(49, 0);
    EXPECT_EQ(a.capacity(), 0u);
    for (int i = 0; i < 1000; ++i) {
        ObjectId id = INVALID_OBJECT;
        ASSERT_TRUE(a.claimId(id));
    }
    ObjectId id = 4000000000u;
    EXPECT_TRUE(a.claimId(id));
    EXPECT_EQ(a.idAllocator().releasedCount(), 4000000000u - 1000u);
    // Reserving inside the skipped run splits it and keeps the released order.
    id = 2000000000u;
    EXPECT_TRUE(a.claimId(id));
    EXPECT_FALSE(a.claimId(id));
    ObjectId next = INVALID_OBJECT;
    ASSERT_TRUE(a.claimId(next)); // more than 100 released: the oldest
    EXPECT_EQ(next, 1000u);
}

TEST(ObjectArray, ReleasingAnOccupiedIdIsCode10)
{
    ObjectArray a(4, 10);
    a.insertSlot(2, recordSlot(1, FIRST_SEQUENCE_NUMBER), 0);
    EXPECT_EQ(codeOf([&] { a.releaseId(2); }), 10);
    EXPECT_TRUE(a.idAllocator().releasedIds().empty());
}

TEST(ObjectArray, SequenceNumbersOfAddRemoveAndRestore)
{
    ObjectArray a(1, 10);
    // A never-used id takes only generation 1, change 1.
    EXPECT_TRUE(a.canInsert(3, FIRST_SEQUENCE_NUMBER));
    EXPECT_FALSE(a.canInsert(3, seq(1, 2)));
    EXPECT_EQ(codeOf([&] { a.insertSlot(3, recordSlot(1, seq(1, 2)), 0); }), 18);
    a.insertSlot(3, recordSlot(1, FIRST_SEQUENCE_NUMBER), 10);
    EXPECT_EQ(a.objectCount(), 1u);
    EXPECT_EQ(codeOf([&] { a.insertSlot(3, recordSlot(2, seq(2, 2)), 0); }), 17);

    // Bring it to generation 1, change 4, then remove it.
    for (quint32 c = 2; c <= 4; ++c)
        a.replaceSlot(3, recordSlot(int(c), seq(1, c)), 20);
    EXPECT_EQ(codeOf([&] { a.replaceSlot(3, recordSlot(9, seq(1, 6)), 0); }), 11);
    EXPECT_EQ(codeOf([&] { a.removeSlot(3, seq(1, 3), 0); }), 20);
    const ObjectSlot old = a.removeSlot(3, seq(1, 4), 30);
    EXPECT_EQ(valueOf(PointerBase(old)), 4);
    EXPECT_FALSE(a.slotAt(3).hasObject());
    EXPECT_EQ(a.slotAt(3).sequence, seq(1, 5));
    EXPECT_EQ(a.slotAt(3).stamp, 30u);
    EXPECT_EQ(a.objectCount(), 0u);

    EXPECT_TRUE(a.canInsert(3, seq(2, 6)));
    EXPECT_FALSE(a.canInsert(3, seq(1, 6)));

    // Restoring the removed object: one more than the removal.
    EXPECT_TRUE(a.canRestore(3, seq(1, 4)));
    EXPECT_FALSE(a.canRestore(3, seq(1, 3)));
    EXPECT_TRUE(a.canRestore(3, 0xFFFFFFFFu));
    a.restoreSlot(3, old, 40);
    EXPECT_EQ(a.slotAt(3).sequence, seq(1, 6));
    EXPECT_EQ(a.objectCount(), 1u);
    EXPECT_EQ(codeOf([&] { a.restoreSlot(3, old, 0); }), 22);
    EXPECT_EQ(codeOf([&] { a.restoreSlot(4, ObjectSlot(), 0); }), 23);
}

TEST(ObjectArray, SequenceNumbersWrapWithinTheirFields)
{
    struct Case {
        const char* what;
        quint32 slot;      // the slot's number before
        quint32 candidate; // the number offered
        bool canInsert;
    };
    const Case cases[] = {
        {"change count wraps, generation goes on", seq(3, 0xFFFFFF), seq(4, 0), true},
        {"generation wraps from 255 to 0", seq(255, 7), seq(0, 8), true},
        {"both wrap", seq(255, 0xFFFFFF), seq(0, 0), true},
        {"change count must move", seq(3, 7), seq(4, 7), false},
    };
    for (const Case& c : cases) {
        ObjectArray a(1, 10);
        a.loadEmptySlot(2, c.slot, 0);
        EXPECT_EQ(a.canInsert(2, c.candidate), c.canInsert) << c.what;
        EXPECT_EQ(nextGeneration(c.slot) == c.candidate, c.canInsert) << c.what;
    }
    // An object changed 2^24 times can still be replaced.
    ObjectArray a(1, 10);
    a.loadObject(1, std::make_shared<Record>(1), seq(1, 0xFFFFFF), 0, false);
    EXPECT_TRUE(a.canReplace(1, nextChange(seq(1, 0xFFFFFF))));
    EXPECT_EQ(nextChange(seq(1, 0xFFFFFF)), seq(1, 0));
    a.replaceSlot(1, recordSlot(2, seq(1, 0)), 0);
    // And removed and restored across the wrap.
    a.removeSlot(1, seq(1, 0), 0);
    EXPECT_EQ(a.slotAt(1).sequence, seq(1, 1));
}

TEST(ObjectArray, CommittedIterationAndItsFindError)
{
    ObjectArray a(1, 10);
    a.insertSlot(1, recordSlot(10, FIRST_SEQUENCE_NUMBER, 1), 0);
    a.insertSlot(4, recordSlot(40, FIRST_SEQUENCE_NUMBER, 4), 0);
    a.loadEmptySlot(6, 5, 0);
    std::vector<qint32> seen;
    for (ObjectSlot s = a.nextObject(INVALID_OBJECT); s.hasObject(); s = a.nextObject(objectIdOf(*s.object)))
        seen.push_back(valueOf(PointerBase(s)));
    EXPECT_EQ(seen, (std::vector<qint32>{10, 40}));
    EXPECT_EQ(codeOf([&] { a.nextObject(7); }), 12);
}

TEST(ObjectArray, IterationInTheThreadsViewMergesPendingEntries)
{
    ObjectArray a(1, 20);
    for (ObjectId id : {1u, 3u, 5u})
        a.insertSlot(id, recordSlot(qint32(id) * 10, FIRST_SEQUENCE_NUMBER, id), 0);
    EditArray& view = a.createPendingView();
    view[3] = ObjectSlot(PointerBase::removalMarker(), 0, 0); // removed in the edit
    view[5] = recordSlot(55, FIRST_SEQUENCE_NUMBER, 5);       // working copy
    view[8] = recordSlot(80, 0, 8);                           // added beyond the slots
    std::vector<qint32> seen;
    for (ObjectSlot s = a.nextObjectInContext(INVALID_OBJECT); s.hasObject();
         s = a.nextObjectInContext(objectIdOf(*s.object)))
        seen.push_back(valueOf(PointerBase(s)));
    EXPECT_EQ(seen, (std::vector<qint32>{10, 55, 80}));
    EXPECT_FALSE(a.objectInContext(3).hasObject());
    EXPECT_EQ(valueOf(PointerBase(a.objectInContext(8))), 80);
    EXPECT_EQ(codeOf([&] { a.nextObjectInContext(12); }), 12);
    EXPECT_NO_THROW(a.nextObjectInContext(8)); // pending, though beyond the slots

    // Another thread has no view.
    std::vector<qint32> other;
    std::thread([&] {
        for (ObjectSlot s = a.nextObjectInContext(INVALID_OBJECT); s.hasObject();
             s = a.nextObjectInContext(objectIdOf(*s.object)))
            other.push_back(valueOf(PointerBase(s)));
    }).join();
    EXPECT_EQ(other, (std::vector<qint32>{10, 30, 50}));
    a.dropPendingView();
    EXPECT_EQ(a.pendingView(), nullptr);
}

TEST(ObjectArray, DirtyMarksFollowChangesUnlessNeverStored)
{
    ObjectArray stored(1, 100);
    stored.setDefinition(QStringLiteral("trigger"), STORAGE_BINARY | 10, nullptr);
    stored.insertSlot(25, recordSlot(1, FIRST_SEQUENCE_NUMBER), 0);
    EXPECT_TRUE(stored.isDirty(25));
    EXPECT_TRUE(stored.anyDirtyIn(20, 30));
    EXPECT_FALSE(stored.anyDirtyIn(0, 20));

    ObjectArray never(15, 100);
    never.setDefinition(QStringLiteral("cuelist"), STORAGE_BINARY | CHUNK_NEVER_STORED, nullptr);
    never.insertSlot(25, recordSlot(1, FIRST_SEQUENCE_NUMBER), 0);
    EXPECT_FALSE(never.anyDirty());
}

TEST(ObjectArray, StorageWordOperations)
{
    ObjectArray a(1, 10);
    EXPECT_EQ(a.storageWord(), STORAGE_BINARY);
    a.setDefinition(QStringLiteral("x"), STORAGE_BINARY | 100, nullptr);
    EXPECT_EQ(a.setChunkSize(7), 100u);
    EXPECT_EQ(a.storageWord(), STORAGE_BINARY | 7);
    EXPECT_TRUE(a.setBinary(false));
    EXPECT_EQ(a.storageWord(), STORAGE_TEXT | 7);
    EXPECT_FALSE(a.setBinary(true));
    EXPECT_EQ(a.storageWord(), STORAGE_BINARY | 7);
}

TEST(ObjectArray, ChangeSetKeepsTheFirstEntryPerId)
{
    ObjectArray a(1, 10);
    a.insertSlot(2, recordSlot(1, FIRST_SEQUENCE_NUMBER), 0);
    a.replaceSlot(2, recordSlot(2, seq(1, 2)), 0);
    ArrayChangeSet taken;
    a.takeChanges(taken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(valueOf(PointerBase(taken.begin()->newSlot)), 1);
    EXPECT_FALSE(taken.begin()->oldSlot.hasObject());
    EXPECT_FALSE(a.hasChanges());
}

TEST(ObjectArray, ClearEmptiesSlotsAndAllocatorButKeepsCapacity)
{
    ObjectArray a(1, 5);
    ObjectId id = 3;
    a.claimId(id);
    a.insertSlot(3, recordSlot(1, FIRST_SEQUENCE_NUMBER), 0);
    a.clear();
    EXPECT_EQ(a.slotCount(), 0u);
    EXPECT_EQ(a.objectCount(), 0u);
    EXPECT_EQ(a.idAllocator().nextId(), 0u);
    EXPECT_TRUE(a.idAllocator().releasedIds().empty());
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_FALSE(a.anyDirty());
}
