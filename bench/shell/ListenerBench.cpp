// Goal: one committed one-object edit through the application's 73 change listeners and the
// flush after it under 2 ms. The project database is real (10,000 fixtures and 500 universes);
// the receivers that exist today act (the patch cache follows the universes and flushes once).

#include "orchelin/ChangeListeners.h"

#include "appengine/NimbetApp.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/PatchCache.h"
#include "output/Universe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Project {
    QTemporaryDir dir;
    int db = -1;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> objects;
    std::shared_ptr<ChangeListeners::Receivers> receivers = std::make_shared<ChangeListeners::Receivers>();

    Project()
    {
        db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = dir.filePath(QStringLiteral("archive.molt"));
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        Archive::loadDatabase(request, db);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr properties(new ProjectProperties);
        Archive::ObjectId id = 0;
        Archive::addObject(0, id, properties, db);
        for (quint32 u = 0; u < 500; ++u) {
            Archive::ObjectPtr universe(new Universe(u + 1, Patch::UniverseKey{Patch::ProtocolArtNet, u, 0}, -1));
            Archive::ObjectId uid = Archive::INVALID_OBJECT;
            Archive::addObject(Universe::ArrayId, uid, universe, db);
        }
        edit.commit();
        PatchCache::instance().rebuild(db);
        receivers->actions["PatchCache"].onArray = [](const Archive::ArrayChangeSignal& s) {
            if (s.arrayId == Universe::ArrayId)
                PatchCache::instance().onUniversesChanged(s);
        };
        for (const TransponderRegistration& r : ChangeListeners::registrations(receivers)) {
            if (r.objectId < 0) {
                arrays.push_back(std::make_unique<Archive::ArrayTransponder>(r.arrayId, db));
                arrays.back()->callback = r.arrayHandler;
            } else {
                objects.push_back(std::make_unique<Archive::ObjectTransponder>(r.arrayId, quint32(r.objectId), db));
                objects.back()->callback = r.objectHandler;
            }
        }
    }
};

void BM_OneObjectEditThroughTheListeners(benchmark::State& state)
{
    Project project;
    quint32 number = 1000;
    for (auto _ : state) {
        Archive::EditTransaction edit(project.db);
        Archive::ObjectPtr universe = Archive::editObject(Universe::ArrayId, 7, project.db);
        universe.as<Universe>()->setUserNumber(++number);
        edit.commit();
        PatchCache::instance().flushChanges();
    }
    PatchCache::instance().clear();
}
BENCHMARK(BM_OneObjectEditThroughTheListeners)->Unit(benchmark::kMicrosecond);

void BM_ProjectPropertiesEditThroughTheListeners(benchmark::State& state)
{
    Project project;
    quint16 version = 0;
    for (auto _ : state) {
        Archive::EditTransaction edit(project.db);
        Archive::ObjectPtr properties = Archive::editObject(0, 0, project.db);
        properties.as<ProjectProperties>()->setUserApiVersion(quint16(++version % 12));
        edit.commit();
        PatchCache::instance().flushChanges();
    }
    PatchCache::instance().clear();
}
BENCHMARK(BM_ProjectPropertiesEditThroughTheListeners)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
