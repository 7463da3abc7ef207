#include "model/FreeUserNumbers.h"

#include <stdexcept>

MODEL_REGISTER_RECORD(FreeUserNumbers)

FreeUserNumbers::FreeUserNumbers(quint32 capacity)
    : m_capacity(capacity == 0 ? 1 : capacity)
{
    reset();
}

void FreeUserNumbers::reset()
{
    m_bits.clear();
    m_bits.resize(m_capacity, true);
    m_bits.reset(0);
    m_usedCount = 1;
}

bool FreeUserNumbers::isFree(quint32 n) const
{
    return n < m_bits.size() && m_bits.test(n);
}

quint32 FreeUserNumbers::lowestFreeAbove(quint32 n) const
{
    const auto found = m_bits.find_next(n);
    return found == boost::dynamic_bitset<unsigned long>::npos ? 0 : quint32(found);
}

quint32 FreeUserNumbers::findFree(quint32 n, bool forward) const
{
    if (m_usedCount == m_capacity)
        return 0;
    if (forward) {
        if (n < m_capacity - 1) {
            const quint32 above = lowestFreeAbove(n);
            if (above != 0)
                return above;
        }
        return m_capacity == 1 ? 0 : lowestFreeAbove(0);
    }
    // Step down from n, wrapping below 0 to the top; every number is visited at most once.
    quint32 candidate = std::min(n, m_capacity);
    for (quint32 step = 0; step < m_capacity; ++step) {
        candidate = candidate == 0 ? m_capacity - 1 : candidate - 1;
        if (m_bits.test(candidate))
            return candidate;
    }
    return 0;
}

quint32 FreeUserNumbers::peekNext() const
{
    quint32 r = findFree(m_hint, true);
    if (r == 0) {
        // A stored pool may carry a used count that its bits do not; look at the bits.
        const auto first = m_bits.find_first();
        r = first == boost::dynamic_bitset<unsigned long>::npos ? 0 : quint32(first);
    }
    return r;
}

quint32 FreeUserNumbers::allocate()
{
    const quint32 r = peekNext();
    if (r == 0)
        return 0;
    m_bits.reset(r);
    ++m_usedCount;
    m_hint = r == m_capacity - 1 ? 0 : r;
    return r;
}

quint32 FreeUserNumbers::setHint(quint32 n)
{
    if (n < m_capacity)
        m_hint = n == m_capacity - 1 ? 0 : n;
    return n;
}

void FreeUserNumbers::take(quint32 n, bool moveHint)
{
    if (n >= m_capacity)
        return;
    // A number taken again is still one number in use: the count decides when the pool is full.
    if (m_bits.test(n)) {
        m_bits.reset(n);
        ++m_usedCount;
    }
    if (moveHint)
        m_hint = n == m_capacity - 1 ? 0 : n;
}

void FreeUserNumbers::release(quint32 n)
{
    if (n == 0 || n >= m_capacity || m_bits.test(n))
        return;
    m_bits.set(n);
    if (m_usedCount > 0)
        --m_usedCount;
}

void FreeUserNumbers::read(InStream& in)
{
    boost::dynamic_bitset<unsigned long> bits;
    quint32 hint = 0;
    quint32 usedCount = 0;
    quint32 capacity = 0;
    in >> bits >> hint >> usedCount >> capacity;
    in.checkRead();
    if (capacity == 0 || bits.size() != capacity)
        throw std::runtime_error("Damaged pool of free user numbers");
    bits.reset(0);
    m_bits = std::move(bits);
    m_capacity = capacity;
    m_hint = hint < capacity ? hint : 0;
    m_usedCount = quint32(m_capacity - m_bits.count());
}

void FreeUserNumbers::write(OutStream& out) const
{
    out << m_bits << m_hint << m_usedCount << m_capacity;
}
