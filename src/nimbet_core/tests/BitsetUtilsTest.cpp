#include "nimbet_core/BitsetUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

Ranges rangesOf(const Bitset& set)
{
    Ranges ranges;
    forEachBitRange(set, [&](std::size_t a, std::size_t b) { ranges.emplace_back(a, b); });
    return ranges;
}

TEST(BitsetUtils, AccessAndGrowth)
{
    Bitset set = makeBitset(4);
    EXPECT_FALSE(bitsetTest(set, 10));
    EXPECT_FALSE(bitsetSet(set, 10, false));
    EXPECT_EQ(set.size(), 4u);
    EXPECT_TRUE(bitsetSet(set, 10, true));
    EXPECT_EQ(set.size(), 11u);
    EXPECT_TRUE(bitsetTest(set, 10));
    EXPECT_TRUE(bitsetFlip(set, 3, false));
    EXPECT_TRUE(bitsetFlip(set, 3, false));
    EXPECT_FALSE(bitsetTest(set, 3));
    EXPECT_FALSE(bitsetFlip(set, 20, false));
    EXPECT_TRUE(bitsetFlip(set, 20, true));
    EXPECT_EQ(set.size(), 21u);
    EXPECT_FALSE(bitsetReset(set, 21));
    EXPECT_TRUE(bitsetReset(set, 20));
    EXPECT_EQ(set.size(), 21u);

    EXPECT_EQ(makeBitset(10, kNoBit), Bitset(10));
    EXPECT_EQ(makeBitset(10, 12), Bitset(10));
    EXPECT_TRUE(makeBitset(10, 9).test(9));
    EXPECT_EQ(makeBitset(10, 9).count(), 1u);
}

TEST(BitsetUtils, Packing)
{
    Bitset set(70);
    for (std::size_t bit : {0, 7, 8, 33, 64, 69})
        set.set(bit);
    std::vector<unsigned char> bytes(9, 0xEE);
    bitsetToBytes(set, bytes.data());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x81, 0x01, 0, 0, 0x02, 0, 0, 0, 0x21}));
    Bitset back(70);
    back.set(5);
    EXPECT_EQ(bitsetFromBytes(back, bytes.data()), 70u);
    EXPECT_EQ(back, set);
    Bitset empty;
    EXPECT_EQ(bitsetFromBytes(empty, nullptr), 0u);
}

TEST(BitsetUtils, RunsAndIteration)
{
    struct Case { std::vector<std::size_t> bits; std::size_t size; Ranges runs; };
    const Case cases[] = {
        {{1, 2, 3, 7, 9}, 12, {{1, 3}, {7, 7}, {9, 9}}},
        {{}, 12, {}},
        {{}, 0, {}},
        {{5}, 6, {{5, 5}}},
        {{62, 63, 64, 65, 130}, 131, {{62, 65}, {130, 130}}},
    };
    for (const Case& c : cases) {
        Bitset set(c.size);
        for (std::size_t bit : c.bits)
            set.set(bit);
        EXPECT_EQ(rangesOf(set), c.runs);
        std::vector<std::size_t> visited;
        for (std::size_t i : SetBitIterator(set))
            visited.push_back(i);
        EXPECT_EQ(visited, c.bits);
    }
}

} // namespace
