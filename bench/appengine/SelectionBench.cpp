// The application selection: selecting 10,000 fixtures with their 60,000 elements and 10,000
// instances in one batch and publishing it (element order included), the restore toggle that
// brings that selection back after "select none", and clearing every kind with a full 512,000-bit
// pixture selection. Goals: under 10 ms, under 10 ms, under 1 ms.
#include "appengine/BrevixSelectionManager.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr std::size_t FixtureCount = 10000;
constexpr std::size_t ElementsPerFixture = 6;

class Selection : public BrevixSelectionManager {
public:
    Selection()
    {
        // A receiver that looks at what it is given, as the views do.
        connect(this, &SelectionManager::selectionChanged, [this](const IdChangeSet& d, const IdChangeSet& s) {
            received += d.arrayCount() + s.arrayCount();
        });
    }

    // Fixture f owns elements 6f .. 6f + 5 and instance f.
    void selectFixtures()
    {
        IdBitset fixtures(60000), elements(60000);
        for (std::size_t f = 0; f < FixtureCount; ++f)
            fixtures.set(f);
        for (std::size_t e = 0; e < FixtureCount * ElementsPerFixture; ++e)
            elements.set(e);
        lock();
        select(Fixtures, fixtures, Select);
        select(FixtureElements, elements, Select);
        for (auto e = elements.find_first(); e != IdBitset::npos; e = elements.find_next(e))
            updateElementOrder(quint32(e), Select);
        select(FixtureInstances, fixtures, Select);
        unlock();
    }
    void selectAllPixtures()
    {
        IdBitset all(512000);
        all.set();
        lock();
        setCurrentPixtureContainer(0);
        select(Pixtures, all, Select);
        unlock();
    }

    std::size_t received = 0;
};

void BM_SelectFixtureFamilyInOneBatch(benchmark::State& state)
{
    Selection selection;
    for (auto _ : state) {
        state.PauseTiming();
        selection.reset();
        state.ResumeTiming();
        selection.selectFixtures();
    }
    benchmark::DoNotOptimize(selection.received);
}
BENCHMARK(BM_SelectFixtureFamilyInOneBatch)->Unit(benchmark::kMillisecond);

void BM_RestoreToggle(benchmark::State& state)
{
    Selection selection;
    selection.selectFixtures();
    for (auto _ : state) {
        state.PauseTiming();
        selection.deselectOrRestoreFixtures(); // select none
        state.ResumeTiming();
        selection.deselectOrRestoreFixtures(); // and back
    }
    if (selection.selection(BrevixSelectionManager::FixtureElements).count() != FixtureCount * ElementsPerFixture ||
        selection.elementOrder().size() != FixtureCount * ElementsPerFixture)
        state.SkipWithError("the restore did not bring the selection back");
}
BENCHMARK(BM_RestoreToggle)->Unit(benchmark::kMillisecond);

void BM_ClearEveryKindWithFullPixtureSelection(benchmark::State& state)
{
    Selection selection;
    for (auto _ : state) {
        state.PauseTiming();
        selection.selectAllPixtures();
        state.ResumeTiming();
        selection.clear(SelectionManager::AllArrays);
    }
}
BENCHMARK(BM_ClearEveryKindWithFullPixtureSelection)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
