// The fixture-family selection rules at project size: selectFixtureElements of all 60,000
// elements of 10,000 fixtures (one instance each) with flags 5, element order included, on a real
// project database with its usage index. Goal: under 30 ms.
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int FixtureCount = 10000;
constexpr int ElementsPerFixture = 6;

int makeProject()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(c, Archive::projectArrayTable(), -1);
    Archive::setCurrentDatabase(db);

    FixtureModel model;
    model.spec.name = QStringLiteral("Six cell bar");
    model.spec.geometry.clear();
    for (int i = 0; i < ElementsPerFixture; ++i) {
        FixtureModelElement e;
        e.index = quint16(i);
        e.patchPoints.push_back({0, 3});
        model.elements.push_back(e);
        model.spec.geometry.emplace_back(i << 16, 0);
    }
    Archive::EditTransaction t;
    UsageTracker::addRecords();
    Archive::ObjectPtr m(new FixtureModel(model));
    Archive::ObjectId modelId = Archive::INVALID_OBJECT;
    Archive::addObject(FixtureModel::ArrayId, modelId, m);
    for (int i = 0; i < FixtureCount; ++i) {
        Archive::ObjectPtr p(new Fixture());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Fixture::ArrayId, id, p);
        p.as<Fixture>()->createElementsFromModel(modelId);
        Archive::ObjectPtr instance(new FixtureInstance());
        instance.as<FixtureInstance>()->setFixtureId(id);
        Archive::ObjectId instanceId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureInstance::ArrayId, instanceId, instance);
        UsageTracker::addFixtureInstance(*instance.as<FixtureInstance>());
    }
    t.commit();
    return db;
}

void BM_SelectFixtureElementsReplacing(benchmark::State& state)
{
    const int db = makeProject();
    BrevixSelectionManager selection;
    IdBitset elements(60000);
    for (std::size_t e = 0; e < std::size_t(FixtureCount * ElementsPerFixture); ++e)
        elements.set(e);
    for (auto _ : state) {
        state.PauseTiming();
        selection.reset();
        state.ResumeTiming();
        selection.selectFixtureElements(elements, SelectionManager::Select | SelectionManager::ClearFirst);
    }
    if (selection.selection(BrevixSelectionManager::FixtureInstances).count() != std::size_t(FixtureCount)
        || selection.elementOrder().size() != elements.count())
        state.SkipWithError("the fixtures were not completed with their instances");
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_SelectFixtureElementsReplacing)->Unit(benchmark::kMillisecond);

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
