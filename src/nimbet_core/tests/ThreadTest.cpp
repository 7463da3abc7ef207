#include "nimbet_core/Clock.h"
#include "nimbet_core/Thread.h"

#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

TEST(Thread, SchedulingPriorityRange)
{
    struct Case {
        int minimum, maximum, priority, expected;
    };
    const Case cases[] = {
        {15, 47, 3, 31}, {15, 47, 6, 47}, {15, 47, 0, 15}, {1, 99, 4, 66}, {0, 0, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread::schedulingPriority(c.minimum, c.maximum, c.priority), c.expected)
            << c.minimum << ".." << c.maximum << " @" << c.priority;
}

struct Gate {
    std::mutex mutex;
    std::condition_variable condition;
    bool open = false;
    std::atomic<int> runs{0};
    pthread_t ranOn{};

    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        condition.notify_all();
    }
    static void entry(void* data)
    {
        auto* self = static_cast<Gate*>(data);
        self->ranOn = currentThreadId();
        std::unique_lock<std::mutex> lock(self->mutex);
        self->condition.wait(lock, [self] { return self->open; });
        ++self->runs;
    }
};

TEST(Thread, RunsAtEveryPriorityAndWaits)
{
    for (int priority = 0; priority <= 6; ++priority) {
        Gate gate;
        Thread thread;
        EXPECT_FALSE(thread.isRunning());
        thread.start(&Gate::entry, &gate, "worker", priority);
        EXPECT_TRUE(thread.isRunning()) << priority;
        const pthread_t handle = thread.nativeHandle();
        EXPECT_NE(handle, pthread_t(0));
        gate.release();
        thread.wait();
        EXPECT_FALSE(thread.isRunning());
        EXPECT_EQ(gate.runs.load(), 1);
        EXPECT_TRUE(pthread_equal(gate.ranOn, handle)) << priority;
        EXPECT_EQ(thread.nativeHandle(), pthread_t(0));
        thread.wait();  // a second wait returns at once
    }
}

// Under time-sharing scheduling the priority is carried by the thread's nice value.
TEST(Thread, LowPrioritiesRunAtHigherNiceValues)
{
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    ASSERT_EQ(errno, 0);
    for (int priority = 0; priority <= 3; ++priority) {
        int seen = -100;
        Thread thread;
        thread.start([](void* data) {
            *static_cast<int*>(data) = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        }, &seen, "nice", priority);
        thread.wait();
        EXPECT_EQ(seen, std::min(19, base + Thread::niceValueForPriority(priority))) << priority;
    }
}

TEST(Thread, WaitOnNeverStartedThreadReturns)
{
    Thread thread;
    thread.wait();
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, UncaughtExceptionIsReportedOnceAndReleasesWaiters)
{
    StderrCapture capture;
    {
        Thread thread;
        thread.start([](void*) { throw std::runtime_error("boom"); }, nullptr, "thrower", 3);
        thread.wait();
        EXPECT_FALSE(thread.isRunning());
    }
    EXPECT_EQ(capture.text(), QByteArray("Thread thrower exited due to uncaught exception\n"));
}

TEST(Thread, DestructorWaitsForTheThread)
{
    std::atomic<bool> done{false};
    {
        Thread thread;
        thread.start(
            [](void* data) {
                sleepMilliseconds(20);
                static_cast<std::atomic<bool>*>(data)->store(true);
            },
            &done, "sleeper", 3);
    }
    EXPECT_TRUE(done.load());
}

TEST(Thread, ManyThreadsShareTheFinishSignal)
{
    constexpr int count = 16;
    Gate gates[count];
    Thread threads[count];
    for (int i = 0; i < count; ++i)
        threads[i].start(&Gate::entry, &gates[i], "pool", 3);
    // Release in reverse; each wait must see its own thread's flag.
    for (int i = count - 1; i >= 0; --i) {
        gates[i].release();
        threads[i].wait();
        EXPECT_EQ(gates[i].runs.load(), 1);
    }
}

TEST(Mutex, RecordsItsOwner)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.isOwnedByThread());
    mutex.lock();
    EXPECT_TRUE(mutex.isOwnedByThread());
    bool ownedElsewhere = true;
    bool triedElsewhere = true;
    std::thread other([&] {
        ownedElsewhere = mutex.isOwnedByThread();
        triedElsewhere = mutex.try_lock();
    });
    other.join();
    EXPECT_FALSE(ownedElsewhere);
    EXPECT_FALSE(triedElsewhere);
    mutex.unlock();
    EXPECT_FALSE(mutex.isOwnedByThread());
    ASSERT_TRUE(mutex.try_lock());
    EXPECT_TRUE(mutex.isOwnedByThread());
    mutex.unlock();
}

TEST(Mutex, TwoLockAlgorithmFromOppositeSidesDoesNotDeadlock)
{
    Mutex a;
    Mutex b;
    long counter = 0;
    auto worker = [&](Mutex& first, Mutex& second) {
        for (int i = 0; i < 5000; ++i) {
            std::scoped_lock both(first, second);
            ++counter;
        }
    };
    std::thread t1(worker, std::ref(a), std::ref(b));
    std::thread t2(worker, std::ref(b), std::ref(a));
    t1.join();
    t2.join();
    EXPECT_EQ(counter, 10000);
}

TEST(Clock, ValuesAreConsistent)
{
    const int64_t first = Time::getCurrent();
    EXPECT_GE(first, 0);
    const int64_t bootMs = Time::millisecsSinceBoot();
    const int64_t bootUs = Time::microsecsSinceBoot();
    EXPECT_GT(bootMs, 0);
    EXPECT_GE(bootUs / 1000, bootMs);
    EXPECT_LE(bootUs / 1000 - bootMs, 1000);

    int64_t previous = Time::getCurrent();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = Time::getCurrent();
        ASSERT_GE(now, previous);
        previous = now;
    }
    const int64_t wall = Time::getTimeOfDay();
    EXPECT_NEAR(static_cast<double>(wall / 1000), static_cast<double>(::time(nullptr)), 2.0);
}

TEST(Clock, SleepCoversTheInterval)
{
    const int64_t before = Time::microsecsSinceBoot();
    EXPECT_EQ(sleepMilliseconds(15), 0);
    EXPECT_GE(Time::microsecsSinceBoot() - before, 15000);
    yieldThread();
}

} // namespace
