#include "programming/presets/TimelineBuilder.h"

#include "programming/ChangeKeys.h"
#include "programming/Cuelist.h"
#include "programming/FrameArray.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <condition_variable>
#include <mutex>

using namespace TimelineBuilder;

namespace {

// Collects the queue's posted events in the order the event loop delivers them.
class EventLog : public QObject {
public:
    std::vector<bool> events;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QueueEvent::type()) {
            events.push_back(static_cast<QueueEvent*>(e)->isBusy());
            return true;
        }
        return QObject::event(e);
    }
};

// Holds a worker inside the handler until the test opens it.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    void waitEntered(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= count; });
    }
    void setOpen(bool open)
    {
        std::lock_guard lock(m_mutex);
        m_open = open;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
};

struct Call {
    quint32 target;
    QueueEntry entry;
    bool cancelled;
};

// Delivers posted events until the condition holds; fails after a generous bound so that a
// broken queue fails the test instead of hanging it.
bool processUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

Operations keys(std::initializer_list<quint32> list)
{
    return Operations(list);
}

quint32 timeKey(int ms)
{
    ChangeKeys k;
    addTimeKey(k, ms);
    return *k.begin();
}
quint32 renderKey(quint32 frameArray, quint32 element)
{
    ChangeKeys k;
    addFrameArrayKey(k, frameArray, element);
    return *k.begin();
}

class BuildQueue : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        setEventReceiver(&log);
    }
    void TearDown() override
    {
        gate.setOpen(true);
        shutdown();
        setEntryHandler({});
        setEventReceiver(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QueueEvent::type());
        ModelTest::ProjectDatabase::TearDown();
    }

    // Records every call; entries of the gated target wait at the gate.
    void recordCalls(quint32 gatedTarget, std::function<std::optional<QueueEntry>(const QueueEntry&)> followUp = {})
    {
        setEntryHandler([this, gatedTarget, followUp](quint32 target, const QueueEntry& entry, const CancelFlag& cancel) {
            if (target == gatedTarget)
                gate.pass();
            {
                std::lock_guard lock(callsMutex);
                calls.push_back({target, entry, cancel->load()});
            }
            return followUp ? followUp(entry) : std::nullopt;
        });
    }
    std::vector<Call> takeCalls()
    {
        std::lock_guard lock(callsMutex);
        return calls;
    }
    void drainEvents() { QCoreApplication::sendPostedEvents(&log, QueueEvent::type()); }

    TestSupport::TempDir dir;
    EventLog log;
    Gate gate;
    std::mutex callsMutex;
    std::vector<Call> calls;
};

TEST_F(BuildQueue, InitialiseMakesTheFolderAndTheWorkers)
{
    EXPECT_TRUE(frameArrayFolder().isEmpty());
    initialise(dir.path());
    EXPECT_EQ(frameArrayFolder(), dir.path() + "/framearrays/");
    EXPECT_TRUE(QDir(dir.filePath("framearrays")).exists());
    EXPECT_EQ(workerCount(), std::max(QThread::idealThreadCount(), 2) - 1);

    // A later project folder moves the frame-array folder; the queue stays.
    TestSupport::TempDir other;
    initialise(other.path());
    EXPECT_EQ(frameArrayFolder(), other.path() + "/framearrays/");
    EXPECT_EQ(workerCount(), std::max(QThread::idealThreadCount(), 2) - 1);
}

TEST_F(BuildQueue, EachKeyKindBecomesItsEntry)
{
    initialise(dir.path(), 0);
    Operations ops = keys({0x00000007u, 0x10000008u, timeKey(1500), renderKey(9, 4), 0x40000003u, 0x50000000u | 2500u,
                           0x60090004u});
    queueControllerOperations(12, ops);
    EXPECT_TRUE(ops.empty());

    const std::vector<BucketView> work = queuedWork();
    std::map<quint32, std::vector<QueueEntry>> byTarget;
    for (const BucketView& b : work)
        byTarget[b.targetKey] = b.entries;
    const std::map<quint32, std::vector<QueueEntry>> expected = {
        {7 * 16 + 1, {{Retire, 0, 0, 0}}},
        {8 * 16 + 1, {{Restore, 0, 0, 0}}},
        {9 * 16 + 1, {{Build, 0, 12, 4}, {Distribute, 0, 12, 4}}},
        {12 * 16, {{Build, 0, 1500, 0}, {Distribute, 0, 2500, 0}}},
        {12 * 16 + 2, {{Build, 0, 3, 0}}},
    };
    EXPECT_EQ(byTarget, expected);
    EXPECT_EQ(pendingCount(), 5);
    EXPECT_EQ(availablePermits(), 5);
    EXPECT_EQ(generation(), 1);
}

TEST_F(BuildQueue, AnEmptyQueuePostsOneBusyEventToTheApplication)
{
    // Without a receiver set, the events go to the application object.
    setEventReceiver(nullptr);
    struct AppFilter : QObject {
        std::vector<bool> events;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QueueEvent::type())
                return false;
            events.push_back(static_cast<QueueEvent*>(e)->isBusy());
            return true;
        }
    } filter;
    QCoreApplication::instance()->installEventFilter(&filter);

    initialise(dir.path(), 0);
    Operations ops = keys({timeKey(0), timeKey(100), renderKey(3, 0), renderKey(4, 1)});
    queueControllerOperations(1, ops);
    Operations more = keys({timeKey(200)});
    queueControllerOperations(2, more);
    QCoreApplication::sendPostedEvents(nullptr, QueueEvent::type());
    QCoreApplication::instance()->removeEventFilter(&filter);

    EXPECT_EQ(filter.events, std::vector<bool>{true});
    EXPECT_EQ(pendingCount(), 4);
    EXPECT_EQ(availablePermits(), 4);
}

TEST_F(BuildQueue, IgnoredKeysAndTimelinesQueueNothing)
{
    initialise(dir.path(), 0);

    // Only kinds 7 to 15: no bucket, no event, no permit; the generation still moves on.
    Operations ignored = keys({0x70000001u, 0x80000000u, 0xF0000010u});
    queueControllerOperations(3, ignored);
    EXPECT_TRUE(ignored.empty());
    Operations empty;
    queueControllerOperations(3, empty);
    EXPECT_EQ(generation(), 2);

    // Timelines from 1000 on queue nothing and leave the generation alone.
    Operations high = keys({timeKey(10)});
    queueControllerOperations(1000, high);
    EXPECT_TRUE(high.empty());
    EXPECT_EQ(generation(), 2);

    drainEvents();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(pendingCount(), 0);
    EXPECT_EQ(availablePermits(), 0);
}

TEST_F(BuildQueue, RepeatedRequestsOfAnIdleTargetMerge)
{
    initialise(dir.path(), 0);
    Operations a = keys({renderKey(5, 2)});
    queueControllerOperations(1, a);
    Operations b = keys({renderKey(5, 2)});
    queueControllerOperations(1, b);
    ASSERT_EQ(queuedWork().size(), 1u);
    EXPECT_EQ(queuedWork()[0].entries, (std::vector<QueueEntry>{{Build, 1, 1, 2}}));

    // A pending filtering of the same element and a retire: the new build drops the old build
    // and the filtering, and goes to the back.
    Operations filter = keys({0x60050002u, 5u});
    queueControllerOperations(1, filter);
    EXPECT_EQ(queuedWork()[0].entries,
              (std::vector<QueueEntry>{{Build, 1, 1, 2}, {Retire, 2, 0, 0}, {Distribute, 2, 1, 2}}));
    Operations again = keys({renderKey(5, 2)});
    queueControllerOperations(1, again);
    EXPECT_EQ(queuedWork()[0].entries, (std::vector<QueueEntry>{{Retire, 2, 0, 0}, {Build, 3, 1, 2}}));
    EXPECT_EQ(availablePermits(), 1);
}

TEST_F(BuildQueue, ARepeatWhileRunningCancelsTheRunAndBuildsOnceMore)
{
    const quint32 target = 5 * 16 + 1;
    recordCalls(target, [](const QueueEntry& e) -> std::optional<QueueEntry> {
        if (e.operation == Build)
            return QueueEntry{Distribute, e.generation, e.first, e.second};
        return std::nullopt;
    });
    initialise(dir.path());

    Operations first = keys({renderKey(5, 2)});
    queueControllerOperations(1, first);
    gate.waitEntered(1);
    Operations second = keys({renderKey(5, 2)});
    queueControllerOperations(1, second);
    {
        const std::vector<BucketView> work = queuedWork();
        ASSERT_EQ(work.size(), 1u);
        EXPECT_TRUE(work[0].busy);
        EXPECT_TRUE(work[0].cancelled);
        EXPECT_EQ(work[0].entries.size(), 2u);
    }
    gate.setOpen(true);
    ASSERT_TRUE(processUntil([&] { return log.events.size() >= 2; }));

    const std::vector<Call> made = takeCalls();
    ASSERT_EQ(made.size(), 3u);
    // The stale run saw its cancel flag and formed no follow-up; the new run distributes.
    EXPECT_EQ(made[0].entry, (QueueEntry{Build, 0, 1, 2}));
    EXPECT_TRUE(made[0].cancelled);
    EXPECT_EQ(made[1].entry, (QueueEntry{Build, 1, 1, 2}));
    EXPECT_FALSE(made[1].cancelled);
    EXPECT_EQ(made[2].entry, (QueueEntry{Distribute, 1, 1, 2}));
    EXPECT_EQ(log.events, (std::vector<bool>{true, false}));
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(BuildQueue, SuspendKeepsIdleBucketsAndResumeReleasesThem)
{
    const quint32 busyTarget = 1 * 16;
    recordCalls(busyTarget);
    initialise(dir.path(), 1);

    Operations busy = keys({timeKey(10)});
    queueControllerOperations(1, busy);
    gate.waitEntered(1);
    Operations idle = keys({timeKey(10)});
    queueControllerOperations(2, idle);
    Operations idle2 = keys({timeKey(10)});
    queueControllerOperations(3, idle2);
    EXPECT_EQ(availablePermits(), 2);

    // The busy bucket finishes while suspend waits for it, in the same event loop.
    QTimer::singleShot(0, [&] { gate.setOpen(true); });
    suspend(true);
    EXPECT_EQ(pendingCount(), 2);
    EXPECT_EQ(availablePermits(), 0);
    EXPECT_EQ(takeCalls().size(), 1u);
    drainEvents();
    EXPECT_EQ(log.events, (std::vector<bool>{true, false}));

    // Resume gives the two kept buckets their permits back; the one worker takes one and waits.
    gate.setOpen(false);
    recordCalls(2 * 16);
    resume();
    gate.waitEntered(2);
    EXPECT_EQ(availablePermits(), 1);
    gate.setOpen(true);
    waitUntilIdle();
    EXPECT_EQ(pendingCount(), 0);
    EXPECT_EQ(takeCalls().size(), 3u);
    ASSERT_TRUE(processUntil([&] { return log.events.size() >= 4; }));
    EXPECT_EQ(log.events, (std::vector<bool>{true, false, true, false}));
}

TEST_F(BuildQueue, SuspendWithoutKeepingDropsQueuedWorkAndCancelsTheRun)
{
    const quint32 busyTarget = 1 * 16;
    recordCalls(busyTarget);
    initialise(dir.path(), 1);
    Operations busy = keys({timeKey(10), timeKey(20)});
    queueControllerOperations(1, busy);
    gate.waitEntered(1);
    Operations idle = keys({timeKey(10)});
    queueControllerOperations(2, idle);

    QTimer::singleShot(0, [&] { gate.setOpen(true); });
    suspend(false);
    EXPECT_EQ(pendingCount(), 0);
    const std::vector<Call> made = takeCalls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].cancelled);
    EXPECT_EQ(made[0].entry.first, 10);
    ASSERT_TRUE(processUntil([&] { return log.events.size() >= 2; }));
    EXPECT_EQ(log.events, (std::vector<bool>{true, false}));
}

TEST_F(BuildQueue, WaitingEndsWithTheAbortFlag)
{
    initialise(dir.path(), 0);
    Operations ops = keys({timeKey(10)});
    queueControllerOperations(1, ops);
    bool abort = false;
    QTimer::singleShot(0, [&] { abort = true; });
    waitUntilIdle(&abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(pendingCount(), 1);
}

TEST_F(BuildQueue, ControllerChangesReachEveryCuelistAndFrameArray)
{
    add(Cuelist::ArrayId, Cuelist(), 3);
    add(Cuelist::ArrayId, Cuelist(), 7);
    add(FrameArray::ArrayId, FrameArray(), 2);
    initialise(dir.path(), 0);

    queueControllerChange(4, 1, true);
    std::map<quint32, std::vector<QueueEntry>> byTarget;
    for (const BucketView& b : queuedWork())
        byTarget[b.targetKey] = b.entries;
    const std::map<quint32, std::vector<QueueEntry>> expected = {
        {2 * 16 + 1, {{AddController, 0, 4, 0}}},
        {3 * 16, {{AddController, 0, 4, 1}}},
        {7 * 16, {{AddController, 0, 4, 1}}},
    };
    EXPECT_EQ(byTarget, expected);

    // A controller of another type plays no frame arrays: only the cuelists drop their copies.
    queueControllerChange(5, 4, false);
    EXPECT_EQ(queuedWork()[1].entries.back(), (QueueEntry{RemoveController, 1, 5, 4}));
    EXPECT_EQ(queuedWork()[0].entries.size(), 1u);
    EXPECT_EQ(availablePermits(), 3);
    drainEvents();
    EXPECT_EQ(log.events, std::vector<bool>{true});
}

TEST_F(BuildQueue, QueueingCopiesLeavesTheCallersMap)
{
    initialise(dir.path(), 0);
    OperationsMap map{{1, keys({timeKey(10)})}, {2, keys({timeKey(20)})}, {4000, keys({timeKey(30)})}};
    queueOperationsCopy(map);
    EXPECT_EQ(map.at(1).size(), 1u);
    EXPECT_EQ(pendingCount(), 2);
    queueOperations(map);
    for (const auto& [timeline, set] : map)
        EXPECT_TRUE(set.empty()) << timeline;
    EXPECT_EQ(pendingCount(), 2);
    // Two timelines queued twice (the big number counts as a call, no work): four generations.
    EXPECT_EQ(generation(), 4);
}

} // namespace
