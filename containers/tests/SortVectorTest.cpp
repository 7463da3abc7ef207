#include "containers/sortvector.h"

#include <gtest/gtest.h>

namespace {

struct Item : sortvector_el {
    explicit Item(int v = 0) : value(v) {}
    sortvector_el* clone() const override { return new Item(*this); }
    int value;
};

std::vector<quint32> indices(const sortvector<Item>& items)
{
    std::vector<quint32> out;
    for (const Item& item : items)
        out.push_back(item.getId());
    return out;
}

quint32 addItem(sortvector<Item>& items, int value, qint64 requested = -1)
{
    auto item = std::make_unique<Item>(value);
    return items.add(item, requested);
}

TEST(SortVector, FillingTheSlotsGrowsByOneStep)
{
    sortvector<Item> items(256, 16384);
    EXPECT_EQ(items.slotCount(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(addItem(items, i), quint32(i));
    EXPECT_EQ(addItem(items, 256), 256u);
    EXPECT_EQ(items.slotCount(), 512u);
    EXPECT_EQ(items.highestIndex(), 256);
    EXPECT_EQ(items.size(), 257u);
}

TEST(SortVector, FullContainerRefusesAndLeavesTheElementWithTheCaller)
{
    sortvector<Item> items(256, 16384);
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(addItem(items, i), quint32(i));
    auto extra = std::make_unique<Item>(1);
    EXPECT_EQ(items.add(extra), sortvector<Item>::NoIndex);
    EXPECT_NE(extra, nullptr);
    EXPECT_EQ(items.slotCount(), 16384u);
}

TEST(SortVector, RequestedIndexGrowsAndLinksInOrder)
{
    sortvector<Item> items(256, 16384);
    EXPECT_EQ(addItem(items, 1, 500), 500u);
    EXPECT_EQ(items.slotCount(), 512u);
    EXPECT_EQ(addItem(items, 2, 300), 300u);
    EXPECT_EQ(addItem(items, 3, 7), 7u);
    EXPECT_EQ(indices(items), (std::vector<quint32>{7, 300, 500}));
    EXPECT_EQ(items.at(300).value, 2);

    auto taken = std::make_unique<Item>(9);
    EXPECT_EQ(items.add(taken, 300), sortvector<Item>::NoIndex);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(items.add(taken, 16384), sortvector<Item>::NoIndex);
    EXPECT_EQ(items.add(taken, -5), sortvector<Item>::NoIndex);
    EXPECT_EQ(items.size(), 3u);
}

TEST(SortVector, ErasingTheHighestLowersIt)
{
    sortvector<Item> items(4, 16);
    for (int i = 0; i < 3; ++i)
        addItem(items, i);
    items.erase(1);
    EXPECT_EQ(items.highestIndex(), 2);
    items.erase(2);
    EXPECT_EQ(items.highestIndex(), 0);
    EXPECT_FALSE(items.exists(2));
    EXPECT_EQ(items.find(2), nullptr);
    items.erase(0);
    EXPECT_EQ(items.highestIndex(), -1);
    EXPECT_TRUE(items.empty());
    // The first free slot is found again from 0.
    EXPECT_EQ(addItem(items, 5), 0u);
}

TEST(SortVector, EraseByIteratorReturnsTheNext)
{
    sortvector<Item> items(4, 16);
    for (int i = 0; i < 4; ++i)
        addItem(items, i * 10);
    auto it = items.begin();
    ++it;
    it = items.erase(it);
    EXPECT_EQ(it->getId(), 2u);
    EXPECT_EQ(indices(items), (std::vector<quint32>{0, 2, 3}));
    EXPECT_EQ(addItem(items, 99), 1u);
    EXPECT_EQ(indices(items), (std::vector<quint32>{0, 1, 2, 3}));
    EXPECT_THROW(items.erase(items.end()), std::logic_error);
}

TEST(SortVector, CopyIsDeepAndKeepsIndices)
{
    sortvector<Item> items(4, 64);
    addItem(items, 1, 3);
    addItem(items, 2, 40);
    sortvector<Item> copy(items);
    copy.at(3).value = 7;
    EXPECT_EQ(items.at(3).value, 1);
    EXPECT_EQ(indices(copy), (std::vector<quint32>{3, 40}));
    EXPECT_EQ(copy.highestIndex(), 40);
    EXPECT_EQ(copy.slotCount(), items.slotCount());
    sortvector<Item> assigned;
    assigned = copy;
    EXPECT_EQ(indices(assigned), (std::vector<quint32>{3, 40}));
    EXPECT_EQ(assigned.at(3).value, 7);
    EXPECT_EQ(assigned.size(), 2u);
}

TEST(SortVector, StepLargerThanMaximumIsLowered)
{
    sortvector<Item> items(1000, 10);
    EXPECT_EQ(items.growthStep(), 10u);
    EXPECT_EQ(items.slotCount(), 10u);
}

} // namespace
