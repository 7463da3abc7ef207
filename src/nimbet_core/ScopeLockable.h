#pragma once
// A counted lock that holds work back while a scope is busy: the first lock and the last
// unlock call hooks. Counts, not mutexes: lock and unlock come from the owner's thread, and
// nesting is allowed.

#include <cstdint>

class ScopeLockable {
public:
    ScopeLockable() = default;
    virtual ~ScopeLockable() = default;
    ScopeLockable(const ScopeLockable&) = delete;
    ScopeLockable& operator=(const ScopeLockable&) = delete;

    void lock()
    {
        if (m_lockCount++ == 0)
            scopeLocked();
    }
    // Does nothing when not locked.
    void unlock()
    {
        if (m_lockCount == 0)
            return;
        if (--m_lockCount == 0)
            scopeUnlocked();
    }
    bool isScopeLocked() const { return m_lockCount != 0; }
    int32_t lockCount() const { return m_lockCount; }

protected:
    // The count went from 0 to 1.
    virtual void scopeLocked() {}
    // The count returned to 0.
    virtual void scopeUnlocked() {}

private:
    int32_t m_lockCount = 0;
};

// Locks a ScopeLockable for the lifetime of the guard.
class ScopeLock {
public:
    explicit ScopeLock(ScopeLockable& lockable) : m_lockable(lockable) { m_lockable.lock(); }
    ~ScopeLock() { m_lockable.unlock(); }
    ScopeLock(const ScopeLock&) = delete;
    ScopeLock& operator=(const ScopeLock&) = delete;

private:
    ScopeLockable& m_lockable;
};
