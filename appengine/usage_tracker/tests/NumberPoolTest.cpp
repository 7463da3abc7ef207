// The user-number pools of every numbered type, their per-scope pools, the number index of
// fixtures, scenes and stations, and the eDMX pass-through bus pools of controllers.

#include "UsageTestSupport.h"

#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"

#include <gtest/gtest.h>

namespace {

class NumberPools : public UsageTest::UsageDatabase {};

constexpr quint32 Global = 0xFFFFFFFFu;

TEST_F(NumberPools, SearchAndAllocationRules)
{
    struct Step {
        const char* name;
        quint32 type;
        quint32 scope;
        std::function<void()> setUp; // inside the edit
        std::function<quint32()> result;
        quint32 expected;
    };
    auto allocate = [](quint32 type, quint32 scope) { return [=] { return UsageTracker::allocateNumber(type, scope); }; };
    auto nothing = [] {};
    const Step steps[] = {
        {"fresh timeline pool, peek", 14, Global, nothing, [] { return UsageTracker::peekNextNumber(14, Global); }, 1},
        {"fresh timeline pool, first", 14, Global, nothing, allocate(14, Global), 1},
        {"second", 14, Global, nothing, allocate(14, Global), 2},
        {"peek does not take", 14, Global, nothing, [] { return UsageTracker::peekNextNumber(14, Global); }, 3},
        {"third", 14, Global, nothing, allocate(14, Global), 3},
        {"after the hint, not the gap", 5, Global,
         [] {
             for (quint32 n = 1; n <= 5; ++n)
                 UsageTracker::claimNumber(5, n, true, Global);
             UsageTracker::releaseNumber(5, 2, Global);
         },
         allocate(5, Global), 6},
        {"the top number resets the hint", 6, Global,
         [] {
             UsageTracker::claimNumber(6, 1, false, Global);
             UsageTracker::claimNumber(6, 99998, true, Global);
             EXPECT_EQ(UsageTracker::allocateNumber(6, Global), 99999u);
         },
         allocate(6, Global), 2},
        {"backward from 0 starts at the top", 16, Global, nothing,
         [] { return UsageTracker::findFreeNumber(16, 0, false, Global); }, 99999},
        {"backward from 1", 16, Global, nothing, [] { return UsageTracker::findFreeNumber(16, 1, false, Global); },
         99999},
        {"forward past a used number", 19, Global,
         [] { UsageTracker::claimNumber(19, 11, false, Global); },
         [] { return UsageTracker::findFreeNumber(19, 10, true, Global); }, 12},
        {"per-scope pool made on first use", 24, 7, nothing, allocate(24, 7), 1},
        {"other scopes have their own", 24, 8, nothing, allocate(24, 8), 1},
        {"no pool for an unnumbered type", 3, Global, nothing, allocate(3, Global), 0},
        {"station pool ends at 200", 50, 4,
         [] {
             for (quint32 n = 1; n <= 199; ++n)
                 UsageTracker::claimNumber(50, n, true, 1000 + n);
         },
         allocate(50, 4), 200},
        {"full station pool", 50, 5, nothing, allocate(50, 5), 0},
        {"pixture pool per container", 98, 3, nothing, allocate(98, 3), 1},
    };
    for (const Step& s : steps) {
        quint32 got = 0;
        edit([&] {
            s.setUp();
            got = s.result();
        });
        EXPECT_EQ(got, s.expected) << s.name;
    }

    // The instance pool of an IO module holds 256 numbers.
    edit([] {
        for (quint32 n = 1; n <= 256; ++n)
            EXPECT_EQ(UsageTracker::allocateNumber(41, 9), n);
        EXPECT_EQ(UsageTracker::allocateNumber(41, 9), 0u);
        EXPECT_EQ(UsageTracker::peekNextNumber(41, 9), 0u);
        EXPECT_EQ(UsageTracker::findFreeNumber(41, 3, true, 9), 0u);
    });
    EXPECT_EQ(UsageTracker::numberPool(41, 9)->usedCount(), 257u);
}

TEST_F(NumberPools, FreeTestsAndReleases)
{
    edit([] {
        UsageTracker::claimNumber(14, 7, false, Global);
        UsageTracker::claimNumber(14, 7, false, Global);
        UsageTracker::releaseNumber(14, 7, Global);
        UsageTracker::releaseNumber(14, 0, Global);
    });
    EXPECT_TRUE(UsageTracker::isNumberFree(14, 7, Global));
    EXPECT_EQ(UsageTracker::numberPool(14, Global)->usedCount(), 1u);
    EXPECT_FALSE(UsageTracker::isNumberFree(14, 0, Global));
    EXPECT_FALSE(UsageTracker::isNumberFree(14, 100000, Global));
    // A page number of a configuration whose pages never took one: no pool yet.
    EXPECT_FALSE(UsageTracker::isNumberFree(24, 1, 3));
    EXPECT_FALSE(UsageTracker::numberPool(24, 3));
    EXPECT_EQ(UsageTracker::peekNextNumber(24, 3), 0u);
    // Reading never makes a pool; a release does.
    edit([] { UsageTracker::releaseNumber(24, 5, 3); });
    EXPECT_TRUE(UsageTracker::numberPool(24, 3));
    EXPECT_TRUE(UsageTracker::isNumberFree(24, 1, 3));
}

TEST_F(NumberPools, NumbersPastThePoolChangeNothing)
{
    const auto stations = UsageTracker::committedRecord<StationUsage>();
    const FreeUserNumbers before = stations->numbers;
    edit([] {
        UsageTracker::claimNumber(50, 201, true, 4);
        UsageTracker::claimNumber(50, 0xFFFFFFFF, true, 5);
        UsageTracker::releaseNumber(50, 201, 4);
    });
    const auto after = UsageTracker::committedRecord<StationUsage>();
    EXPECT_TRUE(after->numbers == before);
    EXPECT_TRUE(after->numberIndex.byObject().empty());
    EXPECT_FALSE(UsageTracker::isNumberFree(50, 201, Global));
    EXPECT_EQ(UsageTracker::numberIndex(50)->objectOf(201), 0xFFFFFFFFu);
}

TEST_F(NumberPools, NumberIndexOfFixturesScenesAndStations)
{
    edit([] {
        EXPECT_EQ(UsageTracker::allocateNumber(2, 20), 1u); // fixture 20 gets 1
        UsageTracker::claimNumber(2, 7, true, 21);          // fixture 21 holds 7
        UsageTracker::claimNumber(2, 7, true, 22);          // fixture 22 asks for 7 too
        UsageTracker::claimNumber(48, 3, false, 5);
        UsageTracker::claimNumber(50, 9, false, 6);
    });
    const auto fixtures = UsageTracker::numberIndex(2);
    EXPECT_EQ(fixtures->byObject(), (std::map<quint32, quint32>{{20, 1}, {21, 7}}));
    EXPECT_EQ(fixtures->objectOf(7), 21u);
    EXPECT_FALSE(UsageTracker::isNumberFree(2, 7, Global));
    EXPECT_EQ(UsageTracker::numberIndex(48)->numberOf(5), 3u);
    EXPECT_EQ(UsageTracker::numberIndex(50)->objectOf(9), 6u);
    EXPECT_TRUE(UsageTracker::numberIndex(5)->byObject().empty()); // groups keep no index

    // A renumber: release the old number, claim the new one.
    edit([] {
        UsageTracker::releaseNumber(2, 7, 21);
        UsageTracker::claimNumber(2, 8, false, 21);
    });
    EXPECT_EQ(UsageTracker::numberIndex(2)->byNumber(), (std::map<quint32, quint32>{{1, 20}, {8, 21}}));
    EXPECT_TRUE(UsageTracker::isNumberFree(2, 7, Global));
    // The earlier view still shows what it read.
    EXPECT_EQ(fixtures->objectOf(7), 21u);
}

TEST_F(NumberPools, ControllerBusNumbersSurviveADeleteAndItsUndo)
{
    quint32 busA = 0, busB = 0;
    for (auto [id, number] : {std::pair{&busA, 4}, std::pair{&busB, 9}}) {
        EdmxPassThroughBus bus;
        bus.setUserNumber(number);
        *id = add(EdmxPassThroughBus::ArrayId, bus);
    }
    Controller controller;
    controller.setEdmxPassThroughBus(busA, true);
    controller.setEdmxPassThroughBus(busB, true);
    controller.objectId = 3;

    // Without a bus pool the controller's numbers are not counted anywhere.
    edit([&] { UsageTracker::claimNumber(57, 4, true, 3); });
    EXPECT_FALSE(UsageTracker::numberPool(57, 3));

    edit([&] { UsageTracker::addControllerBusNumbers(controller); });
    EXPECT_FALSE(UsageTracker::isNumberFree(57, 4, 3));
    EXPECT_FALSE(UsageTracker::isNumberFree(57, 9, 3));
    EXPECT_EQ(UsageTracker::peekNextNumber(57, 3), 10u);
    edit([&] { UsageTracker::removeControllerBusNumbers(controller); });
    EXPECT_TRUE(UsageTracker::isNumberFree(57, 4, 3));
    EXPECT_TRUE(UsageTracker::numberPool(57, 3));
    edit([&] { UsageTracker::addControllerBusNumbers(controller); });
    EXPECT_FALSE(UsageTracker::isNumberFree(57, 4, 3));
    EXPECT_EQ(UsageTracker::numberPool(57, 3)->usedCount(), 3u);
}

} // namespace
