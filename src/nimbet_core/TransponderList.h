#pragma once
// Receivers of broadcast signals (Transponder) and the thread-safe set that broadcasts to them
// (TransponderList).
//
// A list calls its receivers in ascending address order under its own mutex, so one broadcast
// reaches every receiver before the next one starts, and a receiver removed on another thread
// is never called after remove() returns. From inside notify() a receiver may add or remove
// receivers of the list that is delivering to it (itself included): such changes take effect
// at once, without taking the lock again.

#include "nimbet_core/Thread.h"

#include <cstddef>
#include <functional>
#include <set>

class TransponderList;

class Transponder {
public:
    // Base of everything broadcast on a list.
    class Signal {
    public:
        virtual ~Signal() = default;
    };

    Transponder() = default;
    Transponder(const Transponder&) = delete;
    Transponder& operator=(const Transponder&) = delete;
    // Leaves the list it attached itself to.
    virtual ~Transponder();

    virtual void notify(const Signal& signal);

    // Remembers the list and adds this transponder to it.
    void attach(TransponderList& list);
    // Removes this transponder from the remembered list, if any, and forgets it.
    void detach();

    TransponderList* list() const { return m_list; }

private:
    TransponderList* m_list = nullptr;
};

class TransponderList {
public:
    TransponderList() = default;
    // Holds the same receivers as the source, read under the source's lock.
    TransponderList(const TransponderList& other);
    // Takes both locks together, then copies the other list's receivers.
    TransponderList& operator=(const TransponderList& other);

    // A second add of the same receiver changes nothing.
    void add(Transponder* transponder);
    // Removing an absent receiver changes nothing.
    void remove(Transponder* transponder);
    // Calls notify(signal) on every receiver in ascending address order.
    void broadcast(const Transponder::Signal& signal);

    bool contains(const Transponder* transponder) const;
    std::size_t size() const;

    // True while the calling thread holds the list's lock (inside a broadcast, for example).
    bool isOwnedByThread() const { return m_mutex.isOwnedByThread(); }

private:
    using Receivers = std::set<Transponder*, std::less<Transponder*>>;

    mutable Mutex m_mutex;
    Receivers m_receivers;
};
