// Logging to one sink that does nothing: the cost of formatting and dispatching alone.
// Goal: no heap allocation per message, and at least a million messages a second on one core.

#include "nimbet_core/Logging.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

void nullSink(unsigned int, long, const char* text, void*)
{
    benchmark::DoNotOptimize(text);
}

void BM_LogToNullSink(benchmark::State& state)
{
    Logging::installLogCallback(&nullSink, nullptr);
    int counter = 0;
    // Warm up first-use state (the callback set, the C library's time-zone data).
    Logging::_gLog(Logging::Info, "warm-up %d", counter);
    const long before = g_allocations.load();
    for (auto _ : state) {
        ++counter;
        Logging::_gLog(Logging::Info, "Universe %d frame %d took %s", counter, counter * 3, "12.5 ms");
    }
    const long allocations = g_allocations.load() - before;
    Logging::removeLogCallback(&nullSink, nullptr);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_msg"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0)
        state.SkipWithError("log messages allocated on the heap");
}
BENCHMARK(BM_LogToNullSink);

void BM_LogWithoutSinks(benchmark::State& state)
{
    for (auto _ : state)
        Logging::_gLog(Logging::Info, "nobody listens %d", 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWithoutSinks);

} // namespace

// Counts every allocation of the process, so the benchmark can prove that logging makes none.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
