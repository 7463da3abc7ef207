// The load fix-up pass over a project of installation size: 10,000 fixtures over 200 fixture
// models, 1,000 timelines and 4,096 trigger actions (a full action array). Run as a version-100 project (most steps
// apply; goal under 3 s) and as a current project (goal under 300 ms, counter "edited" 0). Each
// run is inside an edit that is rolled back, so every iteration sees the same project.

#include "appengine/fixups/LoadFixups.h"
#include "appengine/fixups/ProjectObjects.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

namespace {

constexpr int Models = 200;
constexpr int Fixtures = 10000;
constexpr int Timelines = 1000;
constexpr int Actions = 4096; // the action array holds no more

template <class T>
quint32 addTo(quint32 arrayId, T* object, int db)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(arrayId, id, p, db);
    return id;
}

class OldProject {
public:
    OldProject()
    {
        db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = folder.filePath(QStringLiteral("archive.molt"));
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        Archive::loadDatabase(request, db);
        Archive::setCurrentDatabase(db);

        Archive::EditTransaction t(db);
        std::vector<quint32> models;
        for (int m = 0; m < Models; ++m) {
            auto* model = new FixtureModel();
            model->spec.key = FixtureModelKey(quint16(1 + m % 50), quint16(m), 0);
            model->spec.name = QStringLiteral("Model %1").arg(m);
            model->spec.geometry.clear();
            for (quint16 i = 0; i < 4; ++i) {
                FixtureModelElement e;
                e.index = i;
                e.patchPoints.push_back({0, 3});
                e.parameters.emplace(0, Parameter());
                e.parameters.emplace(1, Parameter());
                model->elements.push_back(e);
                model->spec.geometry.emplace_back(int(i) << 16, 0);
            }
            models.push_back(addTo(FixtureModel::ArrayId, model, db));
        }
        for (int i = 0; i < Fixtures; ++i) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p, db);
            p.as<Fixture>()->createElementsFromModel(models[std::size_t(i) % models.size()], db);
        }
        for (int i = 0; i < Timelines; ++i) {
            auto* timeline = new Timeline();
            timeline->setLength(60000);
            TimelineEl element;
            element.linkedRows.insert(FixOrGroupKey::fixture(quint16(i + 1)));
            ChangeKeys keys;
            timeline->addElement(element, 0, 1000, 0, 0, 0xFFFFFFFFu, TimelineFragment::NoFrameArray, keys);
            addTo(Timeline::ArrayId, timeline, db);
        }
        for (int i = 0; i < Actions; ++i) {
            TriggerActionData data;
            data.setType(i % 2 ? TriggerActionData::StartTimeline : TriggerActionData::SendDaliCommand);
            auto* action = new TriggerAction();
            action->setActionData(data);
            addTo(TriggerAction::ArrayId, action, db);
        }
        t.commit();
        Archive::EditTransaction open(db);
        ProjectObjects::ensureProjectObjects(db);
        LoadRepairLog log;
        applyLoadFixups(db, CurrentStreamVersion, nullptr, folder.path(), log, libraries, messages);
        repairTimelinesAfterLoad(db, log);
        open.commit();
    }
    ~OldProject()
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

OldProject& project()
{
    static OldProject p;
    return p;
}

void runPass(benchmark::State& state, quint16 version)
{
    OldProject& p = project();
    std::size_t edited = 0;
    for (auto _ : state) {
        Archive::EditTransaction t(p.db);
        LoadRepairLog log;
        applyLoadFixups(p.db, version, nullptr, p.folder.path(), log, p.libraries, p.messages);
        edited = p.editedObjects();
    }
    state.counters["edited"] = double(edited);
}

void BM_PassAtVersion100(benchmark::State& state) { runPass(state, 100); }
BENCHMARK(BM_PassAtVersion100)->Unit(benchmark::kMillisecond);

void BM_PassAtCurrentVersion(benchmark::State& state) { runPass(state, CurrentStreamVersion); }
BENCHMARK(BM_PassAtCurrentVersion)->Unit(benchmark::kMillisecond);

} // namespace
