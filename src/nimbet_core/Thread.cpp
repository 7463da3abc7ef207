#include "nimbet_core/Thread.h"

#include "nimbet_core/Logging.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>

namespace {

// One condition variable and one mutex serve the wait of every Thread.
std::mutex& finishMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& finishCondition()
{
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

std::once_flag g_fallbackNoted;
std::once_flag g_niceRefusedNoted;

} // namespace

pthread_t currentThreadId()
{
    return ::pthread_self();
}

int sleepMilliseconds(unsigned int milliseconds)
{
    timespec interval;
    interval.tv_sec = static_cast<time_t>(milliseconds / 1000);
    interval.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    return ::nanosleep(&interval, nullptr);
}

void yieldThread()
{
    ::sched_yield();
}

Thread::~Thread()
{
    wait();
}

int Thread::schedulingPriority(int minimum, int maximum, int priority)
{
    return minimum + ((maximum - minimum) * priority) / 6;
}

int Thread::niceValueForPriority(int priority)
{
    return (3 - priority) * 5;
}

void Thread::start(Entry entry, void* userData, const char* name, int priority)
{
    m_entry = entry;
    m_userData = userData;
    m_name = name ? name : "";
    m_niceValue = 0;
    {
        std::lock_guard<std::mutex> guard(finishMutex());
        m_finished = false;
    }

    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

    bool realTime = false;
    int policy = 0;
    if (::pthread_attr_getschedpolicy(&attributes, &policy) != 0) {
        _gDebugPrint("Unable to set thread priority: couldn't get policy\n");
    } else {
        if (priority >= 4 && policy != SCHED_RR)
            policy = SCHED_RR;
        const int minimum = ::sched_get_priority_min(policy);
        const int maximum = ::sched_get_priority_max(policy);
        if (minimum == -1 || maximum == -1) {
            _gDebugPrint("Unable to set thread priority: couldn't get range\n");
        } else {
            sched_param parameters{};
            parameters.sched_priority = schedulingPriority(minimum, maximum, priority);
            if (::pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) != 0
                || ::pthread_attr_setschedpolicy(&attributes, policy) != 0
                || ::pthread_attr_setschedparam(&attributes, &parameters) != 0) {
                ::pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
                _gDebugPrint("Unable to set thread priority\n");
            } else {
                realTime = policy == SCHED_RR || policy == SCHED_FIFO;
            }
        }
    }
    // Time-sharing threads have a single static priority; the nice value carries the level.
    if (!realTime)
        m_niceValue = niceValueForPriority(priority);

    int result = ::pthread_create(&m_handle, &attributes, &Thread::body, this);
    if (result == EPERM) {
        // An unprivileged process may not ask for real-time scheduling.
        ::pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        m_niceValue = niceValueForPriority(priority);
        const int niceValue = m_niceValue;
        std::call_once(g_fallbackNoted, [niceValue, priority] {
            Logging::_gLog(Logging::Warning,
                           "Real-time thread priority %d is not permitted; using nice value %d instead",
                           priority, niceValue);
        });
        result = ::pthread_create(&m_handle, &attributes, &Thread::body, this);
    }
    if (result != 0) {
        _gDebugPrint("Unable to create thread, error code %d\n", result);
        m_handle = 0;
        std::lock_guard<std::mutex> guard(finishMutex());
        m_finished = true;
    }
    ::pthread_attr_destroy(&attributes);
}

void* Thread::body(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    if (thread->m_niceValue != 0) {
        const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == 0 && ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), current + thread->m_niceValue) != 0) {
            std::call_once(g_niceRefusedNoted, [] {
                Logging::_gLog(Logging::Warning, "Raising a thread's priority is not permitted; it runs at the default level");
            });
        }
    }
    try {
        thread->m_entry(thread->m_userData);
    } catch (...) {
        _gDebugPrint("Thread %s exited due to uncaught exception\n", thread->m_name.c_str());
    }
    {
        std::lock_guard<std::mutex> guard(finishMutex());
        thread->m_finished = true;
        finishCondition().notify_all();
        // The owner may destroy the Thread from here on.
    }
    return nullptr;
}

void Thread::wait()
{
    if (m_handle == 0)
        return;
    std::unique_lock<std::mutex> lock(finishMutex());
    finishCondition().wait(lock, [this] { return m_finished; });
    lock.unlock();
    m_handle = 0;
}

bool Thread::isRunning() const
{
    std::lock_guard<std::mutex> guard(finishMutex());
    return m_handle != 0 && !m_finished;
}

void Mutex::lock()
{
    m_mutex.lock();
    m_owner.store(::pthread_self(), std::memory_order_relaxed);
}

bool Mutex::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    m_owner.store(::pthread_self(), std::memory_order_relaxed);
    return true;
}

void Mutex::unlock()
{
    m_owner.store(0, std::memory_order_relaxed);
    m_mutex.unlock();
}

bool Mutex::isOwnedByThread() const
{
    const pthread_t owner = m_owner.load(std::memory_order_relaxed);
    return owner != 0 && ::pthread_equal(owner, ::pthread_self());
}
