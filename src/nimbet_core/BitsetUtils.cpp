#include "nimbet_core/BitsetUtils.h"

#include <cstring>

Bitset makeBitset(std::size_t size, std::size_t bit)
{
    Bitset set(size);
    if (bit != kNoBit && bit < size)
        set.set(bit);
    return set;
}

bool bitsetTest(const Bitset& set, std::size_t index)
{
    return index < set.size() && set.test(index);
}

bool bitsetSet(Bitset& set, std::size_t index, bool grow)
{
    if (index >= set.size()) {
        if (!grow)
            return false;
        set.resize(index + 1);
    }
    set.set(index);
    return true;
}

bool bitsetFlip(Bitset& set, std::size_t index, bool grow)
{
    if (index >= set.size()) {
        if (!grow)
            return false;
        set.resize(index + 1);
    }
    set.flip(index);
    return true;
}

bool bitsetReset(Bitset& set, std::size_t index)
{
    if (index >= set.size())
        return false;
    set.reset(index);
    return true;
}

void bitsetToBytes(const Bitset& set, unsigned char* bytes)
{
    std::memset(bytes, 0, (set.size() + 7) / 8);
    for (std::size_t i = set.find_first(); i != Bitset::npos; i = set.find_next(i))
        bytes[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
}

std::size_t bitsetFromBytes(Bitset& set, const unsigned char* bytes)
{
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = (bytes[i / 8] >> (i % 8)) & 1u;
    return set.size();
}

void forEachBitRange(const Bitset& set, const std::function<void(std::size_t, std::size_t)>& fn)
{
    std::size_t first = set.find_first();
    if (first == Bitset::npos)
        return;
    std::size_t last = first;
    for (std::size_t i = set.find_next(first); i != Bitset::npos; i = set.find_next(i)) {
        if (i != last + 1) {
            fn(first, last);
            first = i;
        }
        last = i;
    }
    fn(first, last);
}
