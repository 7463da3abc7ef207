// Queueing the build keys of 1,000 timelines with 10 keys each (goal: under 10 ms, and the
// queueing thread never waits for a worker). The queue has no workers here, so nothing it does
// can wait on one; every iteration queues into an empty queue.

#include "programming/presets/TimelineBuilder.h"

#include "programming/ChangeKeys.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

namespace {

TimelineBuilder::OperationsMap thousandTimelines()
{
    TimelineBuilder::OperationsMap map;
    for (quint32 t = 0; t < 1000; ++t) {
        ChangeKeys keys;
        for (int k = 0; k < 6; ++k)
            addTimeKey(keys, k * 1000);
        for (quint32 e = 0; e < 2; ++e)
            addFrameArrayKey(keys, (t * 2 + e) & 0xFFF, e);
        addTimeKey(keys, 500, true);
        addTextSlotKey(keys, t);
        map[t] = keys;
    }
    return map;
}

void BM_QueueThousandTimelines(benchmark::State& state)
{
    QTemporaryDir dir;
    const TimelineBuilder::OperationsMap source = thousandTimelines();
    for (auto _ : state) {
        state.PauseTiming();
        TimelineBuilder::initialise(dir.path(), 0);
        TimelineBuilder::OperationsMap map = source;
        state.ResumeTiming();
        TimelineBuilder::queueOperations(map);
        benchmark::DoNotOptimize(TimelineBuilder::pendingCount());
        state.PauseTiming();
        TimelineBuilder::shutdown();
        state.ResumeTiming();
    }
    state.counters["keys"] = 10000;
}
BENCHMARK(BM_QueueThousandTimelines)->Unit(benchmark::kMillisecond);

// The same keys queued again onto a queue that holds them all: every key merges.
void BM_RequeueIntoFullQueue(benchmark::State& state)
{
    QTemporaryDir dir;
    TimelineBuilder::initialise(dir.path(), 0);
    const TimelineBuilder::OperationsMap source = thousandTimelines();
    TimelineBuilder::queueOperationsCopy(source);
    for (auto _ : state) {
        TimelineBuilder::queueOperationsCopy(source);
        benchmark::DoNotOptimize(TimelineBuilder::pendingCount());
    }
    TimelineBuilder::shutdown();
}
BENCHMARK(BM_RequeueIntoFullQueue)->Unit(benchmark::kMillisecond);

} // namespace
