// The item models at project size. Goals: activating the models of 1,000 timelines, 1,000
// triggers, 2,048 groups, 40 controllers and 100 compositions under 50 ms; one commit renaming
// 1,000 timelines and deleting every second one, followed by the timeline model with a sorting
// proxy on it, under 20 ms.

#include "models/ControllerModel.h"
#include "models/GenericObjectModel.h"
#include "models/GroupModel.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "output/Controller.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

Archive::DatabaseConfig config()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("Orchelin bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    return c;
}

template <class T>
void add(quint32 array, quint32 id, T* object)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId objectId = id;
    Archive::addObject(array, objectId, p);
}

struct Project {
    Project()
    {
        db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        for (quint32 id = 0; id < 1000; ++id) {
            auto* timeline = new Timeline;
            timeline->setUserObjectId(UserObjectId(qint32(id + 1), QString()));
            add(Timeline::ArrayId, id, timeline);
            auto* trigger = new Trigger;
            trigger->setUserObjectId(UserObjectId(qint32(id + 1), QString()));
            add(Trigger::ArrayId, id, trigger);
        }
        for (quint32 id = 0; id < 2048; ++id) {
            auto* group = new Group;
            group->setUserNumber(qint32(id));
            add(GroupModel::ArrayId, id, group);
        }
        for (quint32 id = 3; id < 2048; ++id)
            Archive::editObject(GroupModel::ArrayId, 0).as<Group>()->insertKey(FixOrGroupKey::group(quint16(id)));
        for (quint32 id = 0; id < 40; ++id) {
            auto* controller = new Controller(1);
            controller->setUserNumber(qint32(id + 1));
            add(Controller::ArrayId, id, controller);
        }
        for (quint32 id = 0; id < 100; ++id) {
            auto* composition = new Composition;
            composition->setUserId(UserObjectId(qint32(id + 1), QString()));
            add(36, id, composition);
        }
        t.commit();
    }
    ~Project()
    {
        ControllerModel::instance()->deactivateProject();
        GroupModel::instance()->deactivateProject();
        ItemModels::deactivateGenericObjectModels();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
};

void BM_ActivateModels(benchmark::State& state)
{
    Project project;
    for (auto _ : state) {
        GroupModel::instance()->activateProject();
        ItemModels::activateGenericObjectModels();
        ControllerModel::instance()->activateProject();
    }
    state.counters["groups"] = GroupModel::instance()->rowCount();
}
BENCHMARK(BM_ActivateModels)->Unit(benchmark::kMillisecond);

void BM_RenameAndDeleteTimelines(benchmark::State& state)
{
    auto* timelines = GenericObjectModel<Timeline>::get();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Project project;
            timelines->activateProject();
            QSortFilterProxyModel view;
            view.setSourceModel(timelines);
            view.setDynamicSortFilter(true);
            view.sort(0);
            Archive::ArrayTransponder transponder(Timeline::ArrayId);
            transponder.callback = [timelines](const Archive::ArrayChangeSignal& s) { timelines->onArrayChanged(s); };
            Archive::EditTransaction t;
            for (quint32 id = 0; id < 1000; ++id) {
                if (id % 2)
                    Archive::removeObject(Timeline::ArrayId, Archive::editObject(Timeline::ArrayId, id));
                else
                    Archive::editObject(Timeline::ArrayId, id).as<Timeline>()->setUserObjectId(
                        UserObjectId(qint32(id + 1), QStringLiteral("Renamed %1").arg(id)));
            }
            state.ResumeTiming();
            t.commit();
            state.PauseTiming();
            if (timelines->rowCount() != 501)
                state.SkipWithError("wrong row count");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenameAndDeleteTimelines)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
