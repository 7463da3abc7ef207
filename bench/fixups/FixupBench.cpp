// Opening a sound current-version project at installation size: 10,000 fixtures of six elements,
// 512 universes carrying their 60,000 patch records, and 1,000 timelines with their cue lists.
// The required-objects pass and the load fix-up pass (with the timeline repair) each run inside
// an edit that is then rolled back. Goals: each under 1 s, and the counter "edited" (objects the
// pass put into the edit) stays 0: no unchanged object is copied.

#include "appengine/fixups/LoadFixups.h"
#include "appengine/fixups/ProjectObjects.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

namespace {

constexpr int Fixtures = 10000;
constexpr int ElementsPerFixture = 6;
constexpr int Universes = 512;
constexpr int Timelines = 1000;

class Project {
public:
    Project()
    {
        db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = folder.filePath(QStringLiteral("archive.molt"));
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        Archive::loadDatabase(request, db);
        Archive::setCurrentDatabase(db);

        FixtureModel model;
        model.spec.name = QStringLiteral("Six cell bar");
        model.spec.geometry.clear();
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
        Archive::ObjectPtr controller(new Controller(Patch::ControllerKvd));
        Archive::ObjectId controllerId = Archive::INVALID_OBJECT;
        Archive::addObject(Controller::ArrayId, controllerId, controller, db);
        const std::size_t perUniverse = (elements.size() + Universes - 1) / Universes;
        for (int u = 0; u < Universes; ++u) {
            auto* universe = new Universe(quint32(u + 1), Patch::UniverseKey{Patch::ProtocolArtNet, quint32(u), 0},
                                          qint32(controllerId));
            for (std::size_t k = 0; k < perUniverse; ++k) {
                const std::size_t index = std::size_t(u) * perUniverse + k;
                if (index >= elements.size())
                    break;
                Patch::FixtureRecord r;
                r.elementId = qint32(elements[index]);
                r.startAddress = quint16(k * 3);
                r.channelCount = 3;
                universe->addPatchRecord(r);
            }
            Archive::ObjectPtr p(universe);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Universe::ArrayId, id, p, db);
        }
        for (int i = 0; i < Timelines; ++i) {
            Archive::ObjectPtr p(new Timeline());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Timeline::ArrayId, id, p, db);
        }
        t.commit();
        // The project as a first open leaves it.
        Archive::EditTransaction open(db);
        ProjectObjects::ensureProjectObjects(db);
        LoadRepairLog log;
        applyLoadFixups(db, CurrentStreamVersion, nullptr, folder.path(), log, libraries, messages);
        repairTimelinesAfterLoad(db, log);
        open.commit();
    }
    ~Project()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }

    std::size_t editedObjects() const
    {
        std::size_t count = 0;
        if (const Archive::EditSnapshot snapshot = Archive::captureEditSnapshot(db))
            for (const auto& entry : *snapshot)
                count += entry.second.size();
        return count;
    }

    QTemporaryDir folder;
    int db = -1;
    LoadFixupLibraries libraries;
    LoggingMessageHandler messages{0};
};

Project& project()
{
    static Project p;
    return p;
}

void BM_RequiredObjects(benchmark::State& state)
{
    Project& p = project();
    std::size_t edited = 0;
    for (auto _ : state) {
        Archive::EditTransaction t(p.db);
        ProjectObjects::ensureProjectObjects(p.db);
        edited = p.editedObjects();
    }
    state.counters["edited"] = double(edited);
}
BENCHMARK(BM_RequiredObjects)->Unit(benchmark::kMillisecond);

void BM_LoadFixupPass(benchmark::State& state)
{
    Project& p = project();
    std::size_t edited = 0;
    for (auto _ : state) {
        Archive::EditTransaction t(p.db);
        LoadRepairLog log;
        applyLoadFixups(p.db, CurrentStreamVersion, nullptr, p.folder.path(), log, p.libraries, p.messages);
        repairTimelinesAfterLoad(p.db, log);
        edited = p.editedObjects();
    }
    state.counters["edited"] = double(edited);
}
BENCHMARK(BM_LoadFixupPass)->Unit(benchmark::kMillisecond);

} // namespace
