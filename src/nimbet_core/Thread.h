#pragma once
// Named worker threads with a scheduling priority, an owner-aware mutex, sleeping and yielding.

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>

// The native id of the calling thread.
pthread_t currentThreadId();

// Sleeps once for the given milliseconds (an interrupted sleep is not resumed); returns the
// system call's result.
int sleepMilliseconds(unsigned int milliseconds);

// Gives up the processor.
void yieldThread();

// A detached worker thread. Completion is observed through a finished flag shared with
// wait(), never by joining, so the object may be destroyed as soon as wait() returns.
// A Thread is started once; make a new one for each run.
class Thread {
public:
    using Entry = void (*)(void* userData);

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Priority 0 to 6; the system's own threads use 3. Priorities 4 and up ask for round-robin
    // real-time scheduling. When the system refuses it, the thread still starts with inherited
    // scheduling and the nearest nice value instead (said once in the log).
    void start(Entry entry, void* userData, const char* name, int priority);
    // Blocks until the thread has finished; returns at once when it was never started.
    void wait();
    // Started and not yet finished.
    bool isRunning() const;
    // The native handle while started (until wait() returns), otherwise null.
    pthread_t nativeHandle() const { return m_handle; }
    const std::string& name() const { return m_name; }

    // min + ((max - min) * priority) / 6, truncated.
    static int schedulingPriority(int minimum, int maximum, int priority);
    // The nice value standing in for a priority under time-sharing scheduling:
    // 3 keeps the default (0); each step away from it is 5 nice levels.
    static int niceValueForPriority(int priority);

private:
    static void* body(void* self);

    Entry m_entry = nullptr;
    void* m_userData = nullptr;
    std::string m_name;
    pthread_t m_handle = 0;
    bool m_finished = false;  // guarded by the shared mutex
    int m_niceValue = 0;      // applied by the thread itself when not 0
};

// A non-recursive lock that remembers which thread holds it. The owner only serves checks
// such as NIMBET_ASSERT(mutex.isOwnedByThread()); it plays no part in the locking.
// Meets the standard Lockable requirements, so std::lock and std::scoped_lock work on it.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    bool isOwnedByThread() const;

private:
    std::mutex m_mutex;
    std::atomic<pthread_t> m_owner{0};
};
