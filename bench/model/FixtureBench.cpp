// Fixtures at project size: creating and committing 10,000 fixtures with 60,000 elements in one
// edit (goal: under 2 s), and the element mask of a group holding every fixture of such a
// project (goal: under 10 ms).

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

namespace {

constexpr int Fixtures = 10000;
constexpr int ElementsPerFixture = 6;

int makeProjectDatabase()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    return Archive::createDatabase(c, Archive::projectArrayTable(), -1);
}

quint32 addModel(int db)
{
    FixtureModel model;
    model.spec.name = QStringLiteral("Six cell bar");
    model.spec.elementWidth = 100;
    model.spec.elementHeight = 100;
    model.spec.geometry.clear();
    for (int i = 0; i < ElementsPerFixture; ++i) {
        FixtureModelElement e;
        e.index = quint16(i);
        for (quint16 f = 0; f < 3; ++f) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = f;
            e.parameters[f + 1] = p;
        }
        e.patchPoints.push_back({0, 3});
        model.elements.push_back(e);
        model.spec.geometry.emplace_back(i << 16, 0);
    }
    Archive::EditTransaction t(db);
    Archive::ObjectPtr p(new FixtureModel(model));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(FixtureModel::ArrayId, id, p, db);
    t.commit();
    return id;
}

void createFixtures(int db, quint32 modelId)
{
    Archive::EditTransaction t(db);
    for (int i = 0; i < Fixtures; ++i) {
        Archive::ObjectPtr p(new Fixture());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Fixture::ArrayId, id, p, db);
        p.as<Fixture>()->createElementsFromModel(modelId, db);
    }
    t.commit();
}

void CreateAndCommit10000Fixtures(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const int db = makeProjectDatabase();
        const quint32 model = addModel(db);
        state.ResumeTiming();
        createFixtures(db, model);
        state.PauseTiming();
        Archive::deleteDatabase(db);
        state.ResumeTiming();
    }
}
BENCHMARK(CreateAndCommit10000Fixtures)->Unit(benchmark::kMillisecond);

void WholeProjectGroupMask(benchmark::State& state)
{
    const int db = makeProjectDatabase();
    createFixtures(db, addModel(db));
    Group all;
    Archive::ObjectIterator<Fixture> it(Archive::getArray(Fixture::ArrayId, db));
    while (it.next())
        all.insertKey(FixOrGroupKey::fixture(quint16(it.currentId())));
    for (auto _ : state) {
        boost::dynamic_bitset<unsigned long> elements(60000);
        all.collectElementMask(elements, db);
        benchmark::DoNotOptimize(elements);
    }
    Archive::deleteDatabase(db);
}
BENCHMARK(WholeProjectGroupMask)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
