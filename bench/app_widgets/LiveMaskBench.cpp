// The output live mask editor "By universe" over 10,500 universes of one controller (goals: the
// list shown under 100 ms, Select All with its repaint under 50 ms, one search keystroke under
// 20 ms), and the universe picker refilling its protocols and universes over 512 universes (goal
// under 5 ms).
// Debug + ASan on a loaded 8-core machine: list 20-34 ms, Select All 63 ms, keystroke 32 ms, picker
// refill 0.8-1.4 ms.
#include "widgets/OutputLiveMaskWidget.h"
#include "widgets/UniversePicker.h"

#include "../widgets/BenchApplication.h"

#include "appengine/ProjectListModels.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "editor/OutputLiveMask.h"
#include "model/fixtures/PatchRecords.h"
#include "models/ControllerModel.h"
#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QCheckBox>

namespace {

// One controller with `count` DMX universes, the usage index, the models and the live mask.
struct Project {
    explicit Project(quint32 count)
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
        Controller controller(1);
        controller.setUserNumber(1);
        controller.setPatchCapacity(512 * 64);
        Archive::ObjectPtr cp(new Controller(controller));
        Archive::ObjectId controllerId = Archive::INVALID_OBJECT;
        Archive::addObject(Controller::ArrayId, controllerId, cp);
        for (quint32 n = 1; n <= count; ++n) {
            Archive::ObjectPtr p(new Universe(n, {Patch::ProtocolDmx, n, 0}, qint32(controllerId)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Universe::ArrayId, id, p);
            UsageTracker::recordUniverse(
                *Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
        }
        t.commit();
        ControllerModel::instance()->activateProject();
        universes.activateProject();
        OutputLiveMask::instance().activate();
    }
    ~Project()
    {
        OutputLiveMask::instance().setMaskType(OutputLiveMask::None);
        OutputLiveMask::instance().deactivate();
        universes.deactivateProject();
        ControllerModel::instance()->deactivateProject();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
    UniverseModel universes;
};

void showByUniverse(benchmark::State& state)
{
    Project project(10500);
    OutputLiveMaskWidget widget(&project.universes);
    widget.resize(300, 600);
    widget.show();
    for (auto _ : state) {
        OutputLiveMask::instance().setMaskType(OutputLiveMask::UniverseMask);
        widget.listView()->repaint();
        state.PauseTiming();
        OutputLiveMask::instance().setMaskType(OutputLiveMask::None);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(showByUniverse)->Unit(benchmark::kMillisecond);

void selectAllWithRepaint(benchmark::State& state)
{
    Project project(10500);
    OutputLiveMaskWidget widget(&project.universes);
    widget.resize(300, 600);
    widget.show();
    OutputLiveMask::instance().setMaskType(OutputLiveMask::UniverseMask);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        widget.selectAllBox()->click();
        widget.listView()->repaint();
    }
}
BENCHMARK(selectAllWithRepaint)->Unit(benchmark::kMillisecond);

void searchKeystroke(benchmark::State& state)
{
    Project project(10500);
    OutputLiveMaskWidget widget(&project.universes);
    widget.resize(300, 600);
    widget.show();
    OutputLiveMask::instance().setMaskType(OutputLiveMask::UniverseMask);
    QCoreApplication::processEvents();
    bool longer = false;
    for (auto _ : state) {
        widget.searchField()->setText(longer ? QStringLiteral("dmx 10") : QStringLiteral("dmx 1"));
        longer = !longer;
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

void universePickerRefill(benchmark::State& state)
{
    Project project(512);
    UniversePicker picker(&project.universes);
    picker.selectFirstController();
    bool excluded = false;
    for (auto _ : state) {
        // Excluding a protocol the controller does not have refills both lists all the same.
        picker.setExcludedProtocols(excluded ? 0u : quint32(Patch::ProtocolDali));
        excluded = !excluded;
    }
}
BENCHMARK(universePickerRefill)->Unit(benchmark::kMillisecond);

} // namespace
