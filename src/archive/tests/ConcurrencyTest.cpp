// Several threads on one database: conflicting commits, readers during commits, delivery order
// and the lock order. The threads are ordered by latches and joins, never by sleeping.

#include "ArchiveTestSupport.h"

#include "archive/Transponders.h"

#include <QtCore/QThread>

#include <atomic>
#include <latch>
#include <thread>

using namespace Archive;
using namespace ArchiveTest;

class Concurrency : public DatabaseFixture {
protected:
    void SetUp() override
    {
        violationsBefore = lockOrderViolations();
        db = makeDatabase();
    }
    void TearDown() override
    {
        EXPECT_EQ(lockOrderViolations(), violationsBefore);
        DatabaseFixture::TearDown();
    }
    int db = -1;
    quint64 violationsBefore = 0;
};

TEST_F(Concurrency, SecondOfTwoConflictingCommitsFailsWithCode1)
{
    const ObjectId id = addRecord(db, 16, 0);
    std::latch bothCopied(2);
    std::latch firstCommitted(1);
    int secondCode = -1;
    std::thread first([&] {
        EditTransaction t(db);
        editObject(16, id, db).as<Record>()->value = 1;
        bothCopied.count_down();
        bothCopied.wait();
        t.commit();
        firstCommitted.count_down();
    });
    std::thread second([&] {
        EditTransaction t(db);
        editObject(16, id, db).as<Record>()->value = 2;
        ObjectPtr added = newRecord(9);
        ObjectId addedId = INVALID_OBJECT;
        addObject(16, addedId, added, db);
        bothCopied.count_down();
        firstCommitted.wait();
        secondCode = codeOf([&] { t.commit(); });
        EXPECT_FALSE(isEditing(db));
    });
    first.join();
    second.join();
    EXPECT_EQ(secondCode, 1);
    EXPECT_EQ(valueOf(getObject(16, id, db)), 1);
    EXPECT_EQ(getObject(16, id, db).sequenceNumber(), FIRST_SEQUENCE_NUMBER + 1);
    EXPECT_EQ(objectCount(16, db), 1u);
    EXPECT_TRUE(findArray(16, db)->idAllocator().isReleased(1)); // the failed commit's add

    // A copy made after the first commit commits without conflict.
    std::thread third([&] { setRecord(db, 16, id, 3); });
    third.join();
    EXPECT_EQ(valueOf(getObject(16, id, db)), 3);
}

TEST_F(Concurrency, ReadersNeverSeeHalfAppliedCommits)
{
    // Every commit changes objects 0 and 1 together; 0 is applied first. A reader that reads 0
    // and then 1 must find 1 at least as new as 0.
    addRecord(db, 16, 0, 0);
    addRecord(db, 16, 0, 1);
    constexpr int commits = 300;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::latch start(3);
    auto reader = [&] {
        start.arrive_and_wait();
        while (!done.load()) {
            const qint32 a = valueOf(getObject(16, 0, db));
            const qint32 b = valueOf(getObject(16, 1, db));
            if (b < a)
                torn.fetch_add(1);
            reads.fetch_add(1);
        }
    };
    std::thread r1(reader), r2(reader);
    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 1; i <= commits; ++i) {
            EditTransaction t(db);
            editObject(16, 0, db).as<Record>()->value = i;
            editObject(16, 1, db).as<Record>()->value = i;
            t.commit();
        }
        done.store(true);
    });
    writer.join();
    r1.join();
    r2.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(valueOf(getObject(16, 1, db)), commits);
    EXPECT_GT(reads.load(), 0);
}

TEST_F(Concurrency, DeliveriesFollowTheOrderOfTheCommits)
{
    constexpr int perThread = 100;
    ArrayTransponder watcher(16, db);
    std::vector<quint32> seen; // the sequence number of object 0 as each delivery reports it
    std::mutex seenMutex;
    watcher.callback = [&](const ArrayChangeSignal& s) {
        // Reads from inside a handler are allowed on any thread.
        EXPECT_TRUE(getObject(16, 0, db));
        EXPECT_TRUE(isCallingTransponders(db));
        std::lock_guard g(seenMutex);
        seen.push_back(s.changes->begin()->newSlot.sequence);
    };
    addRecord(db, 16, 0, 0);
    std::latch start(2);
    auto writer = [&] {
        start.arrive_and_wait();
        for (int i = 0; i < perThread;) {
            EditTransaction t(db);
            editObject(16, 0, db).as<Record>()->value += 1;
            if (codeOf([&] { t.commit(); }) == -1)
                ++i; // a conflict with the other thread is retried
        }
    };
    std::thread a(writer), b(writer);
    a.join();
    b.join();
    ASSERT_EQ(seen.size(), std::size_t(1 + 2 * perThread));
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] + 1) << i;
    EXPECT_EQ(valueOf(getObject(16, 0, db)), 2 * perThread);
}

TEST_F(Concurrency, EditsOfSeveralThreadsWithReadsSavesAndResetsKeepTheLockOrder)
{
    // Threads add, edit, remove and iterate while handlers read and another thread resets a
    // second database; the order check counts any lock taken out of order.
    const int second = makeDatabase();
    ArrayTransponder watcher(16, db);
    watcher.callback = [&](const ArrayChangeSignal& s) {
        for (const ArrayObjectChange& c : *s.changes)
            getObjectInContext(16, c.objectId, db);
        ArrayPtr a = getArrayInContext(16, db);
        while (a.next()) {
        }
    };
    std::latch start(4);
    auto worker = [&](int seed) {
        start.arrive_and_wait();
        for (int i = 0; i < 60; ++i) {
            runEditTransaction(
                [&] {
                    ObjectPtr p = newRecord(seed * 1000 + i);
                    ObjectId id = INVALID_OBJECT;
                    addObject(16, id, p, db);
                    ArrayPtr a = getArrayInContext(16, db);
                    if (a.next() && i % 3 == 0)
                        removeObject(16, a.current(), db);
                },
                {}, {}, db);
        }
    };
    std::thread w1(worker, 1), w2(worker, 2), w3(worker, 3);
    std::thread resetter([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 30; ++i) {
            addRecord(second, 16, i);
            resetDatabase(second);
        }
    });
    w1.join();
    w2.join();
    w3.join();
    resetter.join();
    EXPECT_EQ(objectCount(16, second), 0u);
    EXPECT_GT(objectCount(16, db), 0u);
}

TEST_F(Concurrency, ResetDuringADeliveryWaitsForTheHandlersReads)
{
    // A handler reads while its thread holds the notification lock. A reset on another thread
    // that already holds the edit and save locks must not hold the read lock while it waits for
    // the notification lock, or the two would wait for each other for ever.
    addRecord(db, 16, 1, 0);
    ArrayTransponder watcher(16, db);
    std::atomic<Qt::HANDLE> resetThread{nullptr};
    std::latch delivering(1);
    qint32 readInHandler = -1;
    watcher.callback = [&](const ArrayChangeSignal&) {
        delivering.count_down();
        while (resetThread.load() == nullptr || database(db).saveLock().holder() != resetThread.load())
            std::this_thread::yield();
        readInHandler = valueOf(getObject(16, 0, db));
    };
    std::thread resetter([&] {
        delivering.wait();
        resetThread.store(QThread::currentThreadId());
        resetDatabase(db);
    });
    setRecord(db, 16, 0, 2);
    resetter.join();
    EXPECT_EQ(readInHandler, 2);
    EXPECT_EQ(objectCount(16, db), 0u);
}
