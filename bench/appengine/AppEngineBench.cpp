// The application engine's activation and deactivation of a project with 10,000 fixtures, 512
// universes, 40 controllers and 1,000 timelines, with the members built so far. Goals: under 1 s
// and under 0.5 s.
#include "appengine/BrevixAppEngine.h"
#include "appengine/ProjectListModels.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/ColourTag.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/ProgressHandler.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Timeline.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace {

template <class T>
void addMany(quint32 array, int count, const std::function<T(int)>& make)
{
    Archive::EditTransaction t;
    for (int i = 0; i < count; ++i) {
        Archive::ObjectPtr p(new T(make(i)));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, p);
    }
    t.commit();
}

class Project {
public:
    Project()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);

        FixtureModel model;
        model.spec.name = QStringLiteral("Bench");
        model.spec.modelClass = FixModelClassLed;
        FixtureModelElement e;
        e.index = 0;
        e.patchPoints.push_back({0, 3});
        model.elements.push_back(e);
        model.spec.geometry.emplace_back(0, 0);
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        {
            Archive::EditTransaction t;
            Archive::ObjectPtr p(new FixtureModel(model));
            Archive::addObject(FixtureModel::ArrayId, modelId, p);
            t.commit();
        }
        {
            Archive::EditTransaction t;
            for (int i = 0; i < 10000; ++i) {
                Archive::ObjectPtr p(new Fixture());
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(Fixture::ArrayId, id, p);
                p.as<Fixture>()->createElementsFromModel(modelId);
            }
            t.commit();
        }
        addMany<Controller>(Controller::ArrayId, 40, [](int i) {
            Controller c(1);
            c.setUserNumber(i + 1);
            return c;
        });
        addMany<Universe>(Universe::ArrayId, 512, [](int i) {
            return Universe(quint32(i + 1), {Patch::ProtocolSacn, quint32(i + 1), 0}, i % 40);
        });
        addMany<Timeline>(Timeline::ArrayId, 1000, [](int) { return Timeline(); });
        addMany<ColourTag>(ColourTagModel::ArrayId, 20, [](int i) { return ColourTag(unsigned(i * 0x010203)); });
    }
    ~Project()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

BrevixAppEngine::Environment environment(const QTemporaryDir& dir)
{
    BrevixAppEngine::Environment e;
    e.isProjectOpen = [] { return true; };
    e.projectFolder = [&dir] { return dir.path() + QStringLiteral("/project"); };
    e.downloadsFolder = dir.path() + QStringLiteral("/downloads");
    e.downloadedIoModuleFolder = dir.path() + QStringLiteral("/downloads/io_modules");
    return e;
}

void BM_ActivateProject(benchmark::State& state)
{
    QTemporaryDir dir;
    Project project;
    BrevixAppEngine engine;
    engine.initialise(environment(dir), dir.path() + QStringLiteral("/user"));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    for (auto _ : state) {
        engine.activateProject(dir.path() + QStringLiteral("/project"), progress);
        state.PauseTiming();
        engine.deactivateProject(progress);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActivateProject)->Unit(benchmark::kMillisecond);

void BM_DeactivateProject(benchmark::State& state)
{
    QTemporaryDir dir;
    Project project;
    BrevixAppEngine engine;
    engine.initialise(environment(dir), dir.path() + QStringLiteral("/user"));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        engine.activateProject(dir.path() + QStringLiteral("/project"), progress);
        state.ResumeTiming();
        engine.deactivateProject(progress);
    }
}
BENCHMARK(BM_DeactivateProject)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
