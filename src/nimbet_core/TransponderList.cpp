#include "nimbet_core/TransponderList.h"

#include "nimbet_core/Assert.h"

#include <mutex>

Transponder::~Transponder()
{
    detach();
}

void Transponder::notify(const Signal&)
{
}

void Transponder::attach(TransponderList& list)
{
    m_list = &list;
    list.add(this);
}

void Transponder::detach()
{
    if (m_list == nullptr)
        return;
    m_list->remove(this);
    m_list = nullptr;
}

TransponderList::TransponderList(const TransponderList& other)
{
    std::lock_guard<Mutex> guard(other.m_mutex);
    m_receivers = other.m_receivers;
}

TransponderList& TransponderList::operator=(const TransponderList& other)
{
    if (this == &other)
        return *this;
    // The standard two-lock algorithm: lock one, try the other, back off and swap on failure.
    std::lock(m_mutex, other.m_mutex);
    m_receivers = other.m_receivers;
    other.m_mutex.unlock();
    m_mutex.unlock();
    return *this;
}

void TransponderList::add(Transponder* transponder)
{
    // A receiver changing the list that is delivering to it already holds the lock.
    if (m_mutex.isOwnedByThread()) {
        m_receivers.insert(transponder);
        return;
    }
    std::lock_guard<Mutex> guard(m_mutex);
    m_receivers.insert(transponder);
}

void TransponderList::remove(Transponder* transponder)
{
    if (m_mutex.isOwnedByThread()) {
        m_receivers.erase(transponder);
        return;
    }
    std::lock_guard<Mutex> guard(m_mutex);
    m_receivers.erase(transponder);
}

void TransponderList::broadcast(const Transponder::Signal& signal)
{
    // A broadcast from inside a receiver of this same list would wait for itself.
    if (!NIMBET_CHECK_NOT(m_mutex.isOwnedByThread()))
        return;
    std::lock_guard<Mutex> guard(m_mutex);
    // Receivers may leave (or join) the list while being called, so the walk continues from
    // the address of the receiver just called rather than from a held iterator.
    auto it = m_receivers.begin();
    while (it != m_receivers.end()) {
        Transponder* current = *it;
        current->notify(signal);
        it = m_receivers.upper_bound(current);
    }
}

bool TransponderList::contains(const Transponder* transponder) const
{
    if (m_mutex.isOwnedByThread())
        return m_receivers.count(const_cast<Transponder*>(transponder)) != 0;
    std::lock_guard<Mutex> guard(m_mutex);
    return m_receivers.count(const_cast<Transponder*>(transponder)) != 0;
}

std::size_t TransponderList::size() const
{
    if (m_mutex.isOwnedByThread())
        return m_receivers.size();
    std::lock_guard<Mutex> guard(m_mutex);
    return m_receivers.size();
}
