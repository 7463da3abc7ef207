#include "nimbet_core/TempoSearch.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

constexpr std::int64_t kTolerance = 1323;    // 30 ms at 44100 samples per second
constexpr std::int64_t kLongestBeat = 88199; // just under 2 s
constexpr std::int32_t kShortestChain = 3;

void keepHypothesis(std::vector<TempoHypothesis>& result, const TempoHypothesis& hypothesis)
{
    const auto newInterval = std::int64_t(hypothesis.interval);
    const auto rival = std::find_if(result.begin(), result.end(), [&](const TempoHypothesis& h) {
        return std::llabs(std::int64_t(h.interval) - newInterval) <= kTolerance - 1;
    });
    if (rival != result.end()) {
        if (rival->score > hypothesis.score)
            return;
        result.erase(rival);
    }
    result.push_back(hypothesis);
}

} // namespace

float defaultOnsetPairCost(const Onset& a, const Onset& b, const OnsetCostWeights& weights)
{
    const int differing = std::popcount(a.spectralMask ^ b.spectralMask);
    return std::min(a.strength, b.strength) * weights.strength
         + (float(64 - differing) / 64.0f) * weights.spectralLikeness;
}

std::vector<TempoHypothesis> findTempoHypotheses(const std::vector<Onset>& onsets,
                                                 const OnsetCostWeights& weights,
                                                 OnsetPairCost& cost)
{
    if (!cost)
        cost = defaultOnsetPairCost;
    std::vector<TempoHypothesis> result;
    const std::size_t n = onsets.size();
    if (n < 2)
        return result;

    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::int64_t d = onsets[j].position - onsets[i].position;
            if (d < kTolerance)
                continue;
            if (d > kLongestBeat)
                break;

            float score = cost(onsets[i], onsets[j], weights);
            float interval = float(d);
            std::int32_t m = 1;
            Onset current = onsets[j];
            bool gapUsed = false;
            std::int64_t lower = std::int64_t(interval) - kTolerance;
            std::int64_t upper = std::int64_t(interval) + kTolerance;
            std::size_t k = j + 1;
            while (k < n) {
                const std::int64_t e = onsets[k].position - current.position;
                if (e < lower) {
                    ++k;
                    continue;
                }
                if (e <= upper) {
                    score += cost(current, onsets[k], weights);
                    interval = (float(m) * interval + float(e)) / float(m + 1);
                    ++m;
                    current = onsets[k];
                    lower = std::int64_t(interval) - kTolerance;
                    upper = std::int64_t(interval) + kTolerance;
                    ++k;
                    continue;
                }
                if (gapUsed)
                    break;
                // Bridge one missing beat: move the chain on by one interval and look at onset
                // k again from there, so the beat after the gap still joins the chain.
                current.position += std::int64_t(interval);
                gapUsed = true;
            }
            if (m >= kShortestChain)
                keepHypothesis(result, TempoHypothesis{interval, m, score});
        }
    }
    return result;
}

BeatSequenceAnalyzer::BeatSequenceAnalyzer(std::size_t historyCapacity)
    : m_intervals(historyCapacity)
{
}
