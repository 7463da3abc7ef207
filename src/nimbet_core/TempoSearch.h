#pragma once
// The tempo search of the audio analysis: chains of evenly spaced onsets become tempo
// hypotheses (beat interval in samples at 44100 per second, chain length, score), and the
// beat-sequence analyser that later chooses among them keeps a history of beat intervals.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct Onset {
    float strength = 0.0f;      // detection-function value
    std::int64_t position = 0;  // samples
    std::uint64_t spectralMask = 0;
};

struct TempoHypothesis {
    float interval = 0.0f; // samples per beat
    std::int32_t count = 0; // intervals in the chain that produced it
    float score = 0.0f;
};

struct OnsetCostWeights {
    float strength = 1.0f;         // w0
    float spectralLikeness = 0.5f; // w1
};

using OnsetPairCost = std::function<float(const Onset&, const Onset&, const OnsetCostWeights&)>;

// The weaker strength, plus the share of equal spectral-mask bits, weighted.
float defaultOnsetPairCost(const Onset& a, const Onset& b, const OnsetCostWeights& weights);

// Pairs of onsets 30 ms to 2 s apart seed chains that follow further onsets at about the same
// interval (one missing beat may be bridged). Chains of three intervals or more are kept,
// a newer hypothesis replacing an older one of about the same interval unless the older one
// scores higher. An empty cost function is replaced by the default cost.
std::vector<TempoHypothesis> findTempoHypotheses(const std::vector<Onset>& onsets,
                                                 const OnsetCostWeights& weights,
                                                 OnsetPairCost& cost);

// A fixed-capacity ring; the oldest element is overwritten when it is full.
template <typename T>
class CircularBuffer {
public:
    explicit CircularBuffer(std::size_t capacity)
    {
        if (capacity == 0)
            throw std::out_of_range("CircularBuffer: can't have 0 capacity");
        m_capacity = capacity;
        m_elements = std::make_unique<T[]>(capacity); // value-initialised: zeroed
    }

    std::size_t capacity() const { return m_capacity; }
    std::size_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    void push(const T& value)
    {
        m_elements[m_write] = value;
        m_write = (m_write + 1) % m_capacity;
        if (m_count == m_capacity)
            m_read = (m_read + 1) % m_capacity;
        else
            ++m_count;
    }

    // Element i counted from the oldest; i must be below count().
    const T& at(std::size_t i) const { return m_elements[(m_read + i) % m_capacity]; }

private:
    std::size_t m_capacity = 0;
    std::unique_ptr<T[]> m_elements;
    std::size_t m_count = 0;
    std::size_t m_write = 0;
    std::size_t m_read = 0;
};

class BeatSequenceAnalyzer {
public:
    explicit BeatSequenceAnalyzer(std::size_t historyCapacity);

    const CircularBuffer<std::int64_t>& intervals() const { return m_intervals; }
    std::int64_t lastInterval() const { return m_lastInterval; }

private:
    CircularBuffer<std::int64_t> m_intervals;
    std::int64_t m_lastInterval = 0;
};
