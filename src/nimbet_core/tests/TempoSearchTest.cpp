#include "nimbet_core/TempoSearch.h"

#include <gtest/gtest.h>

namespace {

std::vector<Onset> onsetsAt(const std::vector<std::int64_t>& positions, float strength = 1.0f)
{
    std::vector<Onset> onsets;
    for (std::int64_t p : positions)
        onsets.push_back(Onset{strength, p, 0});
    return onsets;
}

// A cost that counts the pairs it was asked about, so a score tells the chain's length.
float unitCost(const Onset&, const Onset&, const OnsetCostWeights&)
{
    return 1.0f;
}

TEST(TempoSearch, DefaultCost)
{
    const OnsetCostWeights weights{1.0f, 0.5f};
    EXPECT_FLOAT_EQ(defaultOnsetPairCost({0.8f, 0, 0xF0}, {0.5f, 10, 0xF0}, weights), 1.0f);
    EXPECT_FLOAT_EQ(defaultOnsetPairCost({0.8f, 0, 0}, {0.5f, 10, ~0ull}, weights), 0.5f);
    EXPECT_FLOAT_EQ(defaultOnsetPairCost({0.2f, 0, 0}, {0.5f, 10, 0xFFFFFFFFull}, weights), 0.2f + 0.25f);

    OnsetPairCost cost;
    findTempoHypotheses({}, weights, cost);
    ASSERT_TRUE(bool(cost));
    EXPECT_FLOAT_EQ(cost({0.8f, 0, 1}, {0.5f, 0, 1}, weights), 1.0f);
}

TEST(TempoSearch, Hypotheses)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> positions;
        std::vector<TempoHypothesis> expected;
    };
    const Case cases[] = {
        {"four even onsets", {0, 22050, 44100, 66150}, {{22050.0f, 3, 3.0f}}},
        {"too few onsets", {0}, {}},
        {"shortest seed", {0, 1323, 2646, 3969}, {{1323.0f, 3, 3.0f}}},
        {"too close to seed", {0, 1322, 2644, 3966}, {}},
        {"2 s apart ends the scan", {0, 88200, 176400, 264600}, {}},
        {"just under 2 s", {0, 88199, 176398, 264597}, {{88199.0f, 3, 3.0f}}},
        {"one missing beat is bridged", {0, 22050, 66150, 88200}, {{22050.0f, 3, 3.0f}}},
        {"two missing beats end the chain", {0, 22050, 88200, 110250, 132300, 154350}, {{22050.0f, 3, 3.0f}}},
        {"interval is averaged", {0, 22000, 44100, 66200}, {{22066.666f, 3, 3.0f}}},
    };
    const OnsetCostWeights weights{1.0f, 0.5f};
    for (const Case& c : cases) {
        OnsetPairCost cost = unitCost;
        const auto result = findTempoHypotheses(onsetsAt(c.positions), weights, cost);
        ASSERT_EQ(result.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_NEAR(result[i].interval, c.expected[i].interval, 0.01) << c.what;
            EXPECT_EQ(result[i].count, c.expected[i].count) << c.what;
            EXPECT_FLOAT_EQ(result[i].score, c.expected[i].score) << c.what;
        }
    }
}

TEST(TempoSearch, SummedDefaultCostsAndCompetition)
{
    // Four even onsets with the default cost: the three pairs' costs are summed.
    std::vector<Onset> even = {{0.9f, 0, 1}, {0.4f, 22050, 1}, {0.6f, 44100, 1}, {0.7f, 66150, 1}};
    OnsetPairCost cost;
    auto result = findTempoHypotheses(even, {1.0f, 0.5f}, cost);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FLOAT_EQ(result[0].score, (0.4f + 0.5f) + (0.4f + 0.5f) + (0.6f + 0.5f));

    // Two chains whose intervals differ by 1322 compete: with equal scores the newer one
    // replaces the older; with a higher older score the newer is dropped.
    const std::vector<std::int64_t> a = {0, 20000, 40000, 60000};
    const std::vector<std::int64_t> b = {200000, 221322, 242644, 263966};
    std::vector<std::int64_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    OnsetPairCost unit = unitCost;
    result = findTempoHypotheses(onsetsAt(both), {}, unit);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FLOAT_EQ(result[0].interval, 21322.0f);

    std::vector<std::int64_t> longerFirst = {0, 20000, 40000, 60000, 80000};
    longerFirst.insert(longerFirst.end(), b.begin(), b.end());
    result = findTempoHypotheses(onsetsAt(longerFirst), {}, unit);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FLOAT_EQ(result[0].interval, 20000.0f);
    EXPECT_EQ(result[0].count, 4);

    // 1323 apart: both are kept, in the order found.
    const std::vector<std::int64_t> c = {200000, 221323, 242646, 263969};
    std::vector<std::int64_t> apart = a;
    apart.insert(apart.end(), c.begin(), c.end());
    result = findTempoHypotheses(onsetsAt(apart), {}, unit);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_FLOAT_EQ(result[0].interval, 20000.0f);
    EXPECT_FLOAT_EQ(result[1].interval, 21323.0f);
}

TEST(TempoSearch, BeatSequenceAnalyzer)
{
    EXPECT_THROW(BeatSequenceAnalyzer(0), std::out_of_range);
    try {
        CircularBuffer<int> none(0);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "CircularBuffer: can't have 0 capacity");
    }
    const BeatSequenceAnalyzer analyzer(16);
    EXPECT_EQ(analyzer.intervals().capacity(), 16u);
    EXPECT_EQ(analyzer.intervals().count(), 0u);
    EXPECT_EQ(analyzer.lastInterval(), 0);

    CircularBuffer<std::int64_t> ring(2);
    ring.push(1);
    ring.push(2);
    ring.push(3);
    EXPECT_EQ(ring.count(), 2u);
    EXPECT_EQ(ring.at(0), 2);
    EXPECT_EQ(ring.at(1), 3);
}

} // namespace
