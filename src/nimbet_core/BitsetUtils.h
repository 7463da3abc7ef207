#pragma once
// Helpers on the growable bit sets (Boost dynamic_bitset over 64-bit blocks) that hold sets of
// small non-negative integers: tolerant access that can grow the set, packing to bytes (bit i
// is bit i mod 8 of byte i / 8), iteration over the set bits, and runs of consecutive bits.

#include <boost/dynamic_bitset.hpp>

#include <cstddef>
#include <functional>
#include <iterator>

using Bitset = boost::dynamic_bitset<unsigned long>;

constexpr std::size_t kNoBit = 4294967295u;

// A set of size bits, all clear except bit (unless it is kNoBit or out of range).
Bitset makeBitset(std::size_t size, std::size_t bit = kNoBit);
// The bit, or false when index is beyond the set.
bool bitsetTest(const Bitset& set, std::size_t index);
// Beyond the set: with grow the set is resized to index + 1 first, else false and no change.
bool bitsetSet(Bitset& set, std::size_t index, bool grow);
bool bitsetFlip(Bitset& set, std::size_t index, bool grow);
// True when the index exists; the set never shrinks.
bool bitsetReset(Bitset& set, std::size_t index);

// Writes (size + 7) / 8 bytes.
void bitsetToBytes(const Bitset& set, unsigned char* bytes);
// Reads size() bits from (size + 7) / 8 bytes; the caller sizes the set first.
std::size_t bitsetFromBytes(Bitset& set, const unsigned char* bytes);

// Calls fn(first, last) once per maximal run of set bits, in increasing order, bounds inclusive.
void forEachBitRange(const Bitset& set, const std::function<void(std::size_t, std::size_t)>& fn);

// for (std::size_t i : SetBitIterator(set)) visits the set bits in increasing order.
class SetBitIterator {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::size_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::size_t*;
        using reference = std::size_t;

        iterator() = default;
        iterator(const Bitset* set, std::size_t position) : m_set(set), m_position(position) {}
        std::size_t operator*() const { return m_position; }
        iterator& operator++()
        {
            m_position = m_set->find_next(m_position);
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const { return m_position == other.m_position; }

    private:
        const Bitset* m_set = nullptr;
        std::size_t m_position = Bitset::npos;
    };

    explicit SetBitIterator(const Bitset& set) : m_set(&set) {}
    iterator begin() const { return iterator(m_set, m_set->find_first()); }
    iterator end() const { return iterator(m_set, Bitset::npos); }

private:
    const Bitset* m_set;
};
