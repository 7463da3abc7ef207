// A unique proxy over 10,000 source rows holding 500 distinct names rebuilds in one pass (goal:
// under 50 ms). The numbers case shows the cost of values that are compared one by one.
#include "item_models/UniqueProxyModel.h"
#include "bench/widgets/BenchApplication.h"

#include <QtGui/QStandardItemModel>

#include <benchmark/benchmark.h>

namespace {

void rebuild(benchmark::State& state, bool texts)
{
    benchApplication();
    constexpr int Rows = 10000;
    constexpr int Distinct = 500;
    QStandardItemModel source(Rows, 1);
    for (int row = 0; row < Rows; ++row) {
        const int value = (row * 7919) % Distinct;
        source.setData(source.index(row, 0),
                       texts ? QVariant(QStringLiteral("Control %1").arg(value)) : QVariant(value));
    }
    UniqueProxyModel proxy;
    proxy.setSourceModel(&source);
    for (auto _ : state) {
        proxy.rebuild();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    if (proxy.rowCount() != Distinct)
        state.SkipWithError("wrong number of distinct rows");
}

void BM_UniqueProxyRebuildTexts(benchmark::State& state)
{
    rebuild(state, true);
}
BENCHMARK(BM_UniqueProxyRebuildTexts)->Unit(benchmark::kMillisecond);

void BM_UniqueProxyRebuildNumbers(benchmark::State& state)
{
    rebuild(state, false);
}
BENCHMARK(BM_UniqueProxyRebuildNumbers)->Unit(benchmark::kMillisecond);

} // namespace
