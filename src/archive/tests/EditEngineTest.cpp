// Pending edits, commits, rollback, in-context reads and undo snapshots, on one thread.

#include "ArchiveTestSupport.h"

#include "archive/Transponders.h"
#include "nimbet_core/tests/StderrCapture.h"

#include <thread>

using namespace Archive;
using namespace ArchiveTest;

class EditEngine : public DatabaseFixture {
protected:
    void SetUp() override { db = makeDatabase(); }
    int db = -1;
};

TEST_F(EditEngine, WorkingCopyIsPrivateUntilCommit)
{
    const ObjectId id = addRecord(db, 16, 1);
    const ConstObjectPtr<> before = getObject(16, id, db);
    EXPECT_EQ(before.sequenceNumber(), FIRST_SEQUENCE_NUMBER);

    EditTransaction t(db);
    ObjectPtr first = editObject(16, id, db);
    ObjectPtr second = editObject(16, id, db);
    EXPECT_EQ(first.rawPointer(), second.rawPointer());
    EXPECT_NE(first.rawPointer(), before.rawPointer());
    first.as<Record>()->value = 2;
    EXPECT_EQ(valueOf(getObject(16, id, db)), 1);
    EXPECT_EQ(getObjectInContext(16, id, db).rawPointer(), first.rawPointer());
    qint32 otherThreadSees = 0;
    std::thread([&] { otherThreadSees = valueOf(getObjectInContext(16, id, db)); }).join();
    EXPECT_EQ(otherThreadSees, 1);
    t.commit();

    const ConstObjectPtr<> after = getObject(16, id, db);
    EXPECT_EQ(valueOf(after), 2);
    EXPECT_EQ(after.sequenceNumber(), FIRST_SEQUENCE_NUMBER + 1); // edited twice, committed once
    EXPECT_EQ(valueOf(before), 1); // the reader's object never changed
    EXPECT_TRUE(database(db).isModified());
}

TEST_F(EditEngine, EmptyCommitChangesNothing)
{
    int committed = 0;
    DatabaseCallbacks cb;
    cb.committed = [&](int) { ++committed; };
    database(db).setCallbacks(cb);
    ArrayTransponder watcher(16, db);
    int deliveries = 0;
    watcher.callback = [&](const ArrayChangeSignal&) { ++deliveries; };
    EditTransaction t(db);
    t.commit();
    EXPECT_FALSE(database(db).isModified());
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(deliveries, 0);
    EXPECT_FALSE(isEditing(db));
}

TEST_F(EditEngine, AddIntoAFreshIdCommitsGenerationOne)
{
    EditTransaction t(db);
    ObjectPtr p = newRecord(5);
    ObjectId id = INVALID_OBJECT;
    addObject(16, id, p, db);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(p.sequenceNumber(), 0u);
    EXPECT_EQ(p->objectId, 0u);
    EXPECT_FALSE(getObject(16, 0, db));
    EXPECT_EQ(valueOf(getObjectInContext(16, 0, db)), 5);
    t.commit();
    EXPECT_EQ(getObject(16, 0, db).sequenceNumber(), FIRST_SEQUENCE_NUMBER);
    EXPECT_EQ(objectCount(16, db), 1u);
}

TEST_F(EditEngine, AddThenRemoveInOneEditLeavesNoTrace)
{
    ArrayTransponder watcher(16, db);
    int deliveries = 0;
    watcher.callback = [&](const ArrayChangeSignal&) { ++deliveries; };
    {
        EditTransaction t(db);
        ObjectPtr p = newRecord(5);
        ObjectId id = INVALID_OBJECT;
        addObject(16, id, p, db);
        removeObject(16, p, db);
        EXPECT_FALSE(getObjectInContext(16, id, db));
        t.commit();
    }
    EXPECT_EQ(deliveries, 0);
    EXPECT_EQ(arraySlotCount(16, db), 0u);
    EXPECT_TRUE(findArray(16, db)->idAllocator().isReleased(0));
}

TEST_F(EditEngine, RemoveIsSeenInContextOnlyAndTwiceIsOnce)
{
    const ObjectId id = addRecord(db, 16, 1);
    EditTransaction t(db);
    const ConstObjectPtr<> committed = getObject(16, id, db);
    removeObject(16, committed, db);
    removeObject(16, committed, db);
    EXPECT_FALSE(getObjectInContext(16, id, db));
    EXPECT_FALSE(editObject(16, id, db));
    qint32 otherThreadSees = 0;
    std::thread([&] { otherThreadSees = valueOf(getObject(16, id, db)); }).join();
    EXPECT_EQ(otherThreadSees, 1);
    t.commit();
    EXPECT_FALSE(getObject(16, id, db));
    EXPECT_EQ(getObject(16, id, db).sequenceNumber(), FIRST_SEQUENCE_NUMBER + 1);
}

TEST_F(EditEngine, RemoveWithAStaleNumberIsCode20)
{
    const ObjectId id = addRecord(db, 16, 1);
    EditTransaction t(db);
    ObjectPtr copy = editObject(16, id, db);
    PointerBase stale(copy.owner(), copy.sequenceNumber() - 1, 0);
    EXPECT_EQ(codeOf([&] { removeObject(16, stale, db); }), 20);
    EXPECT_EQ(codeOf([&] { removeObject(16, ObjectPtr(), db); }), 19);
}

TEST_F(EditEngine, RollbackRestoresStateAndReleasesClaimedIds)
{
    const ObjectId kept = addRecord(db, 16, 1);
    {
        EditTransaction t(db);
        editObject(16, kept, db).as<Record>()->value = 99;
        ObjectPtr p = newRecord(2);
        ObjectId id = 7;
        addObject(16, id, p, db);
    }
    EXPECT_FALSE(isEditing(db));
    EXPECT_EQ(valueOf(getObject(16, kept, db)), 1);
    EXPECT_EQ(getObject(16, kept, db).sequenceNumber(), FIRST_SEQUENCE_NUMBER);
    EXPECT_TRUE(findArray(16, db)->idAllocator().isReleased(7));
    EXPECT_EQ(addRecord(db, 16, 3, 7), 7u);
}

TEST_F(EditEngine, TransactionCodes)
{
    struct Case {
        const char* what;
        int code;
        std::function<void()> call;
    };
    const ObjectId id = addRecord(db, 16, 1);
    const std::vector<Case> outside = {
        {"edit without a transaction", 14, [&] { editObject(16, id, db); }},
        {"add without a transaction", 14, [&] { ObjectPtr p = newRecord(1); ObjectId i = INVALID_OBJECT; addObject(16, i, p, db); }},
        {"edit of a missing array", 8, [&] { EditTransaction t(db); editObject(3, 0, db); }},
        {"read of a missing array", 8, [&] { getObject(3, 0, db); }},
        {"second transaction", 13, [&] { EditTransaction t(db); EditTransaction u(db); }},
        {"restore with a pending change", 21, [&] {
             EditTransaction t(db);
             ObjectPtr c = editObject(16, id, db);
             restoreObject(16, c, 0xFFFFFFFFu, db);
         }},
        {"restore over a present object", 22, [&] {
             EditTransaction t(db);
             restoreObject(16, getObject(16, id, db), 0xFFFFFFFFu, db);
         }},
        {"restore of nothing", 23, [&] { EditTransaction t(db); restoreObject(16, ObjectPtr(), 0, db); }},
        {"replace with a pending change", 25, [&] {
             EditTransaction t(db);
             editObject(16, id, db);
             replaceObject(16, id, FIRST_SEQUENCE_NUMBER, newRecord(3), db);
         }},
        {"replace of an empty slot", 26, [&] { EditTransaction t(db); replaceObject(16, 9, 0, newRecord(3), db); }},
        {"replace with a stale number", 27, [&] { EditTransaction t(db); replaceObject(16, id, 5, newRecord(3), db); }},
        {"add of a taken id", 16, [&] { addRecord(db, 16, 1, id); }},
    };
    for (const Case& c : outside) {
        EXPECT_EQ(codeOf(c.call), c.code) << c.what;
        EXPECT_FALSE(isEditing(db)) << c.what;
    }
    EXPECT_EQ(valueOf(getObject(16, id, db)), 1);
}

TEST_F(EditEngine, ReplaceAndRestoreCommit)
{
    const ObjectId id = addRecord(db, 16, 1);
    {
        EditTransaction t(db);
        replaceObject(16, id, FIRST_SEQUENCE_NUMBER, newRecord(2), db);
        t.commit();
    }
    EXPECT_EQ(valueOf(getObject(16, id, db)), 2);
    const ConstObjectPtr<> removed = getObject(16, id, db);
    {
        EditTransaction t(db);
        removeObject(16, removed, db);
        t.commit();
    }
    {
        EditTransaction t(db);
        restoreObject(16, removed, removed.sequenceNumber(), db);
        t.commit();
    }
    EXPECT_EQ(valueOf(getObject(16, id, db)), 2);
    EXPECT_EQ(getObject(16, id, db).sequenceNumber(), removed.sequenceNumber() + 2);
}

TEST_F(EditEngine, RestoreWithoutTestPassesWhateverTheNumber)
{
    const ObjectId id = addRecord(db, 16, 1);
    const ConstObjectPtr<> old = getObject(16, id, db);
    for (int i = 0; i < 3; ++i) { // the id is taken and emptied again a few times
        EditTransaction t(db);
        removeObject(16, getObject(16, id, db), db);
        t.commit();
        addRecord(db, 16, 5, id);
    }
    {
        EditTransaction t(db);
        removeObject(16, getObject(16, id, db), db);
        t.commit();
    }
    EditTransaction t(db);
    restoreObject(16, old, 0xFFFFFFFFu, db);
    t.commit();
    EXPECT_EQ(valueOf(getObject(16, id, db)), 1);
}

TEST_F(EditEngine, NeverStoredArraySignalsButLeavesModifiedClear)
{
    ArrayTransponder watcher(15, db);
    int deliveries = 0;
    watcher.callback = [&](const ArrayChangeSignal&) { ++deliveries; };
    addRecord(db, 15, 1);
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(database(db).isModified());
}

TEST_F(EditEngine, SnapshotBringsTouchedObjectsBack)
{
    const ObjectId a = addRecord(db, 16, 1);
    const ObjectId b = addRecord(db, 16, 2);
    EditSnapshot snapshot;
    ObjectId c = INVALID_OBJECT;
    {
        EditTransaction t(db);
        editObject(16, a, db).as<Record>()->value = 10;
        editObject(16, b, db).as<Record>()->value = 20;
        ObjectPtr p = newRecord(30);
        addObject(16, c, p, db);
        snapshot = captureEditSnapshot(db);
        t.commit();
    }
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->count(16), 1u);
    const auto& states = snapshot->at(16);
    EXPECT_EQ(valueOf(PointerBase(states.at(a))), 1);
    EXPECT_EQ(valueOf(PointerBase(states.at(b))), 2);
    EXPECT_FALSE(states.at(c).hasObject());

    // Undo: apply the snapshot, keeping a new one for redo.
    EditSnapshot redo;
    {
        EditTransaction t(db);
        applyEditSnapshot(snapshot, db);
        redo = captureEditSnapshot(db);
        t.commit();
    }
    EXPECT_EQ(valueOf(getObject(16, a, db)), 1);
    EXPECT_EQ(valueOf(getObject(16, b, db)), 2);
    EXPECT_FALSE(getObject(16, c, db));
    // Redo.
    {
        EditTransaction t(db);
        applyEditSnapshot(redo, db);
        t.commit();
    }
    EXPECT_EQ(valueOf(getObject(16, a, db)), 10);
    EXPECT_EQ(valueOf(getObject(16, c, db)), 30);
    EXPECT_TRUE(captureEditSnapshot(db)->empty());
}

TEST_F(EditEngine, RunEditTransactionHandlers)
{
    struct Case {
        const char* what;
        std::function<void()> body;
        bool result;
        int failures, successes;
    };
    const std::vector<Case> cases = {
        {"success", [&] { ObjectPtr p = newRecord(1); ObjectId i = INVALID_OBJECT; addObject(16, i, p, db); }, true, 0, 1},
        {"archive failure", [&] { ObjectPtr p = newRecord(1); ObjectId i = 5000; addObject(16, i, p, db); }, false, 1, 0},
    };
    for (const Case& c : cases) {
        int failures = 0, successes = 0;
        EXPECT_EQ(runEditTransaction(c.body, [&] { ++failures; }, [&] { ++successes; }, db), c.result) << c.what;
        EXPECT_EQ(failures, c.failures) << c.what;
        EXPECT_EQ(successes, c.successes) << c.what;
        EXPECT_FALSE(isEditing(db)) << c.what;
    }
    // Other exceptions pass after the rollback; an empty body is a bad function call.
    EXPECT_THROW(runEditTransaction([] { throw std::logic_error("x"); }, {}, {}, db), std::logic_error);
    EXPECT_THROW(runEditTransaction({}, {}, {}, db), std::bad_function_call);
    EXPECT_FALSE(isEditing(db));
    // A refused begin does not roll back the caller's own open edit.
    EditTransaction outer(db);
    ObjectPtr p = newRecord(7);
    ObjectId id = INVALID_OBJECT;
    addObject(16, id, p, db);
    int failures = 0;
    EXPECT_FALSE(runEditTransaction([] {}, [&] { ++failures; }, {}, db));
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(isEditing(db));
    outer.commit();
    EXPECT_EQ(valueOf(getObject(16, id, db)), 7);
}

TEST_F(EditEngine, StampsComeFromTheCommitClock)
{
    quint32 now = 1700000000u;
    DatabaseClocks clocks;
    clocks.systemSeconds = [&] { return now; };
    database(db).setClocks(clocks);
    const ObjectId id = addRecord(db, 16, 1);
    EXPECT_EQ(getObject(16, id, db).stamp(), 1700000000u);
    now += 60;
    setRecord(db, 16, id, 2);
    EXPECT_EQ(getObject(16, id, db).stamp(), 1700000060u);
}

TEST_F(EditEngine, HandlerMayReadButNotEditTheSameDatabase)
{
    const ObjectId id = addRecord(db, 16, 1);
    const int other = makeDatabase();
    ObjectTransponder watcher(16, id, db);
    const quint64 violations = lockOrderViolations();
    int seenValue = 0, editCode = 0, beginCode = 0;
    bool editingInHandler = true, calling = false;
    watcher.callback = [&](const ObjectChangeSignal&) {
        calling = isCallingTransponders(db);
        editingInHandler = isEditing(db);
        seenValue = valueOf(getObjectInContext(16, id, db));
        databaseUuid(db); // identity reads take no database lock
        database(db).path();
        editCode = codeOf([&] { editObject(16, id, db); });
        beginCode = codeOf([&] { EditTransaction t(db); });
        addRecord(other, 16, 42); // another database may be edited
    };
    EditTransaction t(db);
    editObject(16, id, db).as<Record>()->value = 2;
    t.commit();
    EXPECT_TRUE(calling);
    EXPECT_FALSE(editingInHandler);
    EXPECT_EQ(seenValue, 2);
    EXPECT_EQ(editCode, 15);
    EXPECT_EQ(beginCode, 15);
    EXPECT_EQ(valueOf(getObject(16, 0, other)), 42);
    EXPECT_FALSE(isCallingTransponders(db));
    EXPECT_EQ(valueOf(getObject(16, id, db)), 2);
    EXPECT_EQ(lockOrderViolations(), violations);
}

TEST_F(EditEngine, SlowListenersAreReported)
{
    struct Case {
        qint64 deliveryMicroseconds;
        bool warned;
    };
    for (const Case& c : {Case{5000, false}, Case{5001, true}, Case{6000, true}}) {
        qint64 clock = 1000000;
        DatabaseClocks clocks;
        clocks.steadyMicroseconds = [&] { return clock; };
        database(db).setClocks(clocks);
        ArrayTransponder watcher(16, db);
        watcher.callback = [&](const ArrayChangeSignal&) { clock += c.deliveryMicroseconds; };
        StderrCapture capture;
        addRecord(db, 16, 1);
        const QByteArray text = capture.text();
        const QByteArray expected =
            "WARNING - Database::commitContext() transponders took " + QByteArray::number(c.deliveryMicroseconds) + "us";
        EXPECT_EQ(text.contains(expected), c.warned) << c.deliveryMicroseconds << ": " << text.constData();
        EXPECT_EQ(text.contains("WARNING"), c.warned);
    }
}

TEST_F(EditEngine, IterationThroughArrayHandles)
{
    for (int v : {1, 2, 3})
        addRecord(db, 16, v);
    EditTransaction t(db);
    removeObject(16, getObject(16, 1, db), db);
    ObjectPtr p = newRecord(4);
    ObjectId id = INVALID_OBJECT;
    addObject(16, id, p, db);
    auto values = [](ArrayPtr a) {
        std::vector<qint32> v;
        while (a.next())
            v.push_back(valueOf(a.current()));
        return v;
    };
    EXPECT_EQ(values(getArray(16, db)), (std::vector<qint32>{1, 2, 3}));
    EXPECT_EQ(values(getArrayInContext(16, db)), (std::vector<qint32>{1, 3, 4}));
    ObjectIterator<Record> it(getArrayInContext(16, db));
    int n = 0;
    while (it.next())
        n += it.current()->value;
    EXPECT_EQ(n, 8);
    ArrayPtr handle = getArray(16, db);
    ASSERT_TRUE(handle.next());
    handle.editObject(handle.currentId()).as<Record>()->value = 100;
    t.commit();
    EXPECT_EQ(valueOf(getObject(16, 0, db)), 100);
}

TEST_F(EditEngine, HeavilyEditedObjectsAndOftenReusedIdsStillCommit)
{
    ObjectArray& a = *findArray(16, db);
    // An object whose change count is at its top, and an empty slot in generation 255.
    {
        std::lock_guard g(database(db).editLock());
        a.loadObject(1, std::make_shared<Record>(1), 0x01FFFFFFu, 0, false);
        a.loadEmptySlot(2, 0xFF000010u, 0);
    }
    setRecord(db, 16, 1, 2);
    EXPECT_EQ(getObject(16, 1, db).sequenceNumber(), 0x01000000u);
    EXPECT_EQ(valueOf(getObject(16, 1, db)), 2);
    addRecord(db, 16, 3, 2);
    EXPECT_EQ(getObject(16, 2, db).sequenceNumber(), 0x00000011u);
    EXPECT_EQ(valueOf(getObject(16, 2, db)), 3);
}

TEST_F(EditEngine, RolledBackOrFailedRestoresGiveTheirIdsBack)
{
    const ObjectId id = addRecord(db, 16, 1);
    const ConstObjectPtr<> removed = getObject(16, id, db);
    {
        EditTransaction t(db);
        removeObject(16, removed, db);
        t.commit();
    }
    ASSERT_TRUE(findArray(16, db)->idAllocator().isReleased(id));
    {
        EditTransaction t(db);
        restoreObject(16, removed, removed.sequenceNumber(), db);
        EXPECT_FALSE(findArray(16, db)->idAllocator().isReleased(id));
    }
    EXPECT_TRUE(findArray(16, db)->idAllocator().isReleased(id));
    {
        EditTransaction t(db);
        restoreObject(16, removed, removed.sequenceNumber() + 5, db); // fails its test at commit
        EXPECT_EQ(codeOf([&] { t.commit(); }), 1);
    }
    EXPECT_TRUE(findArray(16, db)->idAllocator().isReleased(id));
}

TEST_F(EditEngine, HandlerExceptionLeavesTheCommitInPlace)
{
    const ObjectId id = addRecord(db, 16, 1);
    int laterDeliveries = 0;
    {
        ObjectTransponder thrower(16, id, db);
        thrower.callback = [](const ObjectChangeSignal&) { throw std::runtime_error("handler failed"); };
        ArrayTransponder later(16, db); // its signal would come after the object signals
        later.callback = [&](const ArrayChangeSignal&) { ++laterDeliveries; };
        EditTransaction t(db);
        editObject(16, id, db).as<Record>()->value = 2;
        EXPECT_THROW(t.commit(), std::runtime_error);
    }
    EXPECT_EQ(valueOf(getObject(16, id, db)), 2);
    EXPECT_FALSE(isCallingTransponders(db));
    EXPECT_FALSE(isEditing(db));
    setRecord(db, 16, id, 3); // the database takes edits again
    EXPECT_EQ(valueOf(getObject(16, id, db)), 3);
    EXPECT_EQ(laterDeliveries, 0);
}
