// Timelines at project size. The repair after loading of 1,000 timelines of 1,000 elements each
// (goal: under 2 s in all), and element insertion and lookup, whose cost must not grow with the
// timeline's length beyond O(log n).

#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A timeline of `count` elements spread over 16 rows, each 500 ms long, as a load leaves it:
// elements stored, the time index not built yet.
std::unique_ptr<Timeline> makeTimeline(int count)
{
    auto timeline = std::make_unique<Timeline>();
    timeline->setLength(Timeline::MaxLength);
    ChangeKeys keys;
    for (int i = 0; i < count; ++i) {
        TimelineEl el;
        el.setType(1);
        el.linkedRows.insert(FixOrGroupKey::fixture(quint16(i % 16)));
        const int start = (i / 16) * 600;
        timeline->addElement(el, start, start + 500, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, keys);
    }
    return timeline;
}

void BM_RepairProject(benchmark::State& state)
{
    const auto model = makeTimeline(1000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<Timeline>> project;
        for (int i = 0; i < 1000; ++i)
            project.emplace_back(model->clone());
        state.ResumeTiming();
        for (auto& timeline : project) {
            ChangeKeys keys;
            TimelineIssueMap issues;
            timeline->repair([](quint32) { return true; }, keys, issues);
            benchmark::DoNotOptimize(keys);
        }
    }
}
BENCHMARK(BM_RepairProject)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AddElementAtEnd(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto timeline = makeTimeline(count);
    ChangeKeys keys;
    const int start = (count / 16 + 1) * 600;
    TimelineEl el;
    el.setType(1);
    el.linkedRows.insert(FixOrGroupKey::fixture(99));
    for (auto _ : state) {
        const quint32 index = timeline->addElement(el, start, start + 500, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, keys);
        timeline->removeElement(index, keys);
        keys.clear();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AddElementAtEnd)->RangeMultiplier(4)->Range(64, 16000)->Complexity(benchmark::oLogN);

void BM_LookupElement(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto timeline = makeTimeline(count);
    quint32 index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timeline->getElementTimes(index));
        benchmark::DoNotOptimize(timeline->getSequencePoint(qint32(index) * 10));
        index = (index + 7919) % quint32(count);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LookupElement)->RangeMultiplier(4)->Range(64, 16000)->Complexity(benchmark::oLogN);

} // namespace

BENCHMARK_MAIN();
