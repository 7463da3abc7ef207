// The "Add to group" menu and command over a real project of 2,500 fixtures of four elements
// with 10,000 selected elements (goals: the menu under 50 ms; the command prepared and run under
// 200 ms), and FreeNumberSelector::setFreeNumbers on a pool of 100,000 numbers (goal under 5 ms).
#include "widgets/AddToGroupMenu.h"
#include "widgets/NumberInputs.h"

#include "../widgets/BenchApplication.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "commands/GroupCommands.h"
#include "model/FreeUserNumbers.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"

#include <benchmark/benchmark.h>

#include <QtGui/QAction>

namespace {

constexpr quint32 FixtureCount = 2500;

struct Project {
    Project()
    {
        benchApplication();
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);

        Archive::EditTransaction t;
        UsageTracker::addRecords();
        FixtureModel model;
        model.spec.name = QStringLiteral("Bar");
        model.spec.modelClass = FixModelClassLed;
        for (quint16 i = 0; i < 4; ++i) {
            FixtureModelElement e;
            e.index = i;
            e.patchPoints.push_back({0, 3});
            model.elements.push_back(e);
            model.spec.geometry.emplace_back(int(i) << 16, 0);
        }
        Archive::ObjectPtr m(new FixtureModel(model));
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureModel::ArrayId, modelId, m);
        for (quint32 f = 0; f < FixtureCount; ++f) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(modelId);
        }
        Group root;
        root.setInternal();
        for (quint16 g = 1; g <= 20; ++g) {
            Group group;
            group.setUserNumber(g);
            // Half the fixtures in every group, so the disabled test has members to look at.
            for (quint16 f = 0; f < FixtureCount / 2; ++f)
                group.insertKey(FixOrGroupKey::fixture(quint16(f * 2)));
            Archive::ObjectPtr p(new Group(group));
            Archive::ObjectId id = g;
            Archive::addObject(Group::ArrayId, id, p);
            root.insertKey(FixOrGroupKey::group(g));
        }
        Archive::ObjectPtr r(new Group(root));
        Archive::ObjectId rootId = 0;
        Archive::addObject(Group::ArrayId, rootId, r);
        t.commit();
        Archive::EditTransaction activation;
        UsageTracker::activateProject();
        activation.commit();

        // Three of four elements of every fixture: 7,500 element keys, and every fourth fixture
        // whole: 10,000 selected elements in all.
        auto& selection = BrevixSelectionManager::instance();
        IdBitset elements(selection.capacity(BrevixSelectionManager::FixtureElements));
        for (Archive::ObjectIterator<Fixture> it(Archive::getArray(Fixture::ArrayId)); it.next();) {
            const auto& ids = it.current()->getElementIds();
            const bool whole = it.currentId() % 4 == 0;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (whole || i != 3)
                    elements.set(ids[i]);
        }
        selection.selectFixtureElements(elements, SelectionManager::Select | SelectionManager::ClearFirst);
    }
    ~Project()
    {
        BrevixSelectionManager::instance().reset();
        UndoController::instance().clear();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
};

Project& project()
{
    static Project p;
    return p;
}

void BM_AddToGroupMenu(benchmark::State& state)
{
    project();
    for (auto _ : state) {
        AddToGroupMenu menu(1);
        benchmark::DoNotOptimize(menu.actions().size());
    }
}
BENCHMARK(BM_AddToGroupMenu)->Unit(benchmark::kMillisecond);

void BM_AddSelectionToGroupWithUndo(benchmark::State& state)
{
    project();
    for (auto _ : state) {
        AddToGroupMenu::addSelectionToGroup(3); // prepared and run
        state.PauseTiming();
        UndoController::instance().stack().undo();
        UndoController::instance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSelectionToGroupWithUndo)->Unit(benchmark::kMillisecond);

void BM_SetFreeNumbers(benchmark::State& state)
{
    benchApplication();
    FreeUserNumbers pool(100000);
    // Every seventh number used: many short runs.
    for (quint32 n = 7; n < 100000; n += 7)
        pool.take(n, false);
    FreeNumberSelector box;
    for (auto _ : state) {
        box.setFreeNumbers(pool, 3);
        benchmark::DoNotOptimize(box.value());
    }
}
BENCHMARK(BM_SetFreeNumbers)->Unit(benchmark::kMillisecond);

} // namespace
