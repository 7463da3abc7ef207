// The patch cache at project size: 10,500 universes carrying 60,000 fixture
// elements on 40 controllers. A full rebuild (goal: under 1 s), and the cache's
// update after a commit that changes one universe (goal: under 1 ms).

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

namespace {

constexpr int Fixtures = 10000;
constexpr int ElementsPerFixture = 6;
constexpr int Universes = 10500;
constexpr int Controllers = 40;

int makeProject() {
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
  for (quint16 i = 0; i < ElementsPerFixture; ++i) {
    FixtureModelElement e;
    e.index = i;
    e.patchPoints.push_back({0, 3});
    model.elements.push_back(e);
    model.spec.geometry.emplace_back(int(i) << 16, 0);
  }
  Archive::EditTransaction t(db);
  Archive::ObjectPtr mp(new FixtureModel(model));
  Archive::ObjectId modelId = Archive::INVALID_OBJECT;
  Archive::addObject(FixtureModel::ArrayId, modelId, mp, db);
  std::vector<quint32> elements;
  for (int i = 0; i < Fixtures; ++i) {
    Archive::ObjectPtr p(new Fixture());
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Fixture::ArrayId, id, p, db);
    p.as<Fixture>()->createElementsFromModel(modelId, db);
    for (quint32 e : p.as<Fixture>()->getElementIds())
      elements.push_back(e);
  }
  for (int c = 0; c < Controllers; ++c) {
    Archive::ObjectPtr p(new Controller(Patch::ControllerKvd));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Controller::ArrayId, id, p, db);
  }
  std::size_t next = 0;
  for (int u = 0; u < Universes; ++u) {
    auto *universe = new Universe(
        quint32(u + 1), {Patch::ProtocolDmx, quint32(u / Controllers), 0},
        u % Controllers);
    const std::size_t last = std::size_t(u + 1) * elements.size() / Universes;
    for (quint16 address = 0; next < last; ++next, address += 3)
      universe->addPatchRecord({qint32(elements[next]), 0, address, 3});
    Archive::ObjectPtr p(universe);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Universe::ArrayId, id, p, db);
  }
  t.commit();
  return db;
}

void RebuildFullProject(benchmark::State &state) {
  const int db = makeProject();
  for (auto _ : state) {
    PatchCache cache;
    cache.rebuild(db);
    benchmark::DoNotOptimize(cache.entries().size());
  }
  Archive::deleteDatabase(db);
}
BENCHMARK(RebuildFullProject)->Unit(benchmark::kMillisecond);

void UpdateAfterOneUniverseCommit(benchmark::State &state) {
  const int db = makeProject();
  {
    PatchCache cache;
    cache.rebuild(db);
    Archive::ArrayTransponder universes(Universe::ArrayId, db);
    universes.callback = [&cache](const Archive::ArrayChangeSignal &s) {
      cache.onUniversesChanged(s);
    };
    quint32 round = 0;
    for (auto _ : state) {
      // One universe's patch moves up by a channel and back: the commit with
      // the listener.
      const quint32 id = (round / 2 * 7919u) % Universes;
      Archive::EditTransaction t(db);
      auto *u = Archive::editObject(Universe::ArrayId, id, db).as<Universe>();
      Patch::FixtureRecordSet moved;
      for (auto r : u->fixtureRecords()) {
        r.startAddress =
            quint16(round % 2 == 0 ? r.startAddress + 1 : r.startAddress - 1);
        moved.insert(r);
      }
      u->setPatchRecords(std::move(moved));
      t.commit();
      cache.flushChanges();
      ++round;
    }
  }
  Archive::deleteDatabase(db);
}
BENCHMARK(UpdateAfterOneUniverseCommit)->Unit(benchmark::kMicrosecond);

void ControllerMaskAfterChange(benchmark::State &state) {
  const int db = makeProject();
  PatchCache cache;
  cache.rebuild(db);
  for (auto _ : state) {
    auto mask = cache.controllerElementMask(7);
    benchmark::DoNotOptimize(mask->count());
  }
  Archive::deleteDatabase(db);
}
BENCHMARK(ControllerMaskAfterChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
