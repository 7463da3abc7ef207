#pragma once
// A pool of the free user numbers of one object kind. Number 0 is never handed out; numbers are
// handed out ascending after the last one handed out, wrapping to the lowest free one; a full
// pool answers 0. Numbers at or above the capacity are outside the pool: operations on them
// change nothing.

#include "model/ArchiveTypes.h"

#include <boost/dynamic_bitset.hpp>

class FreeUserNumbers {
public:
    static constexpr quint32 ArchiveTypeId = 254;
    // The capacity of a pool the registry makes.
    static constexpr quint32 DefaultCapacity = 100000;

    // All numbers but 0 free. A capacity of 0 is taken as 1.
    explicit FreeUserNumbers(quint32 capacity = DefaultCapacity);

    // Every number but 0 free again; the hint stays.
    void reset();
    bool isFree(quint32 n) const;
    // The next free number after n, forwards or backwards (wrapping); 0 when none.
    quint32 findFree(quint32 n, bool forward) const;
    // What allocate would hand out now; 0 when none.
    quint32 peekNext() const;
    // Hands out the next number (0, and no change, when none).
    quint32 allocate();
    // The hint becomes n, or 0 when n is the top number.
    quint32 setHint(quint32 n);
    // Marks n used (counted once, however often it is taken); with moveHint the hint follows.
    void take(quint32 n, bool moveHint);
    // Frees a used n; nothing for a free n or for 0.
    void release(quint32 n);

    quint32 hint() const { return m_hint; }
    quint32 usedCount() const { return m_usedCount; }
    quint32 capacity() const { return m_capacity; }
    const boost::dynamic_bitset<unsigned long>& bits() const { return m_bits; }

    // A bit vector of the free numbers, uint32 hint, uint32 used count, uint32 capacity. A
    // stored pool is checked: the capacity must match the bit count and be at least 1
    // (otherwise std::runtime_error "Damaged pool of free user numbers"); number 0 is kept
    // used, a hint outside the pool becomes 0 and the used count is recounted from the bits.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const FreeUserNumbers&, const FreeUserNumbers&) = default;

private:
    quint32 lowestFreeAbove(quint32 n) const;

    boost::dynamic_bitset<unsigned long> m_bits; // bit n set: n is free
    quint32 m_hint = 0;
    quint32 m_usedCount = 1;
    quint32 m_capacity = 1;
};
