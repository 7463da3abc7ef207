// 1,000 animations of one period advanced one frame of their shared timeline (goal: under 2 ms);
// 10,000 checker brushes made and destroyed (goal: under 5 ms).
#include "painting/CheckerBrush.h"
#include "painting/SyncPropertyAnimation.h"
#include "bench/widgets/BenchApplication.h"

#include <QtCore/QTimeLine>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_ThousandAnimationsOneFrame(benchmark::State& state)
{
    benchApplication();
    constexpr int Count = 1000;
    constexpr int Period = 1000;
    std::vector<std::unique_ptr<QObject>> targets;
    std::vector<std::unique_ptr<SyncPropertyAnimation>> animations;
    for (int i = 0; i < Count; ++i) {
        auto target = std::make_unique<QObject>();
        target->setProperty("opacity", 0.0);
        auto animation = std::make_unique<SyncPropertyAnimation>();
        animation->animation()->setTargetObject(target.get());
        animation->animation()->setPropertyName("opacity");
        animation->animation()->setStartValue(0.0);
        animation->animation()->setEndValue(1.0);
        animation->setPeriod(Period);
        animation->setRunning(true);
        targets.push_back(std::move(target));
        animations.push_back(std::move(animation));
    }
    QTimeLine* timeLine = SyncPropertyAnimation::sharedTimeLine(Period);
    int time = 0;
    for (auto _ : state) {
        time = (time + 2) % Period; // one frame of 512 per 1000 ms is about 2 ms
        timeLine->setCurrentTime(time);
    }
    benchmark::DoNotOptimize(targets.back()->property("opacity"));
    animations.clear();
}
BENCHMARK(BM_ThousandAnimationsOneFrame)->Unit(benchmark::kMillisecond);

void BM_TenThousandCheckerBrushes(benchmark::State& state)
{
    benchApplication();
    const CheckerBrush keep(10); // a swatch on screen keeps the pattern alive
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            CheckerBrush brush(10);
            benchmark::DoNotOptimize(brush.style());
        }
    }
}
BENCHMARK(BM_TenThousandCheckerBrushes)->Unit(benchmark::kMillisecond);

void BM_TenThousandCheckerBrushesAlone(benchmark::State& state)
{
    benchApplication();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            CheckerBrush brush(10); // drawn and freed each time
            benchmark::DoNotOptimize(brush.style());
        }
    }
}
BENCHMARK(BM_TenThousandCheckerBrushesAlone)->Unit(benchmark::kMillisecond);

} // namespace
