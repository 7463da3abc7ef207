// KiNET supplies and the patch views' universe selection: loading the compiled-in type list
// (goal under 5 ms), applying one discovery record to a table of 500 supplies (goal under 50 us)
// and re-filtering and rebuilding the shown universes of a controller with 10,500 universes
// (goal under 20 ms; measured as one hide and one show of the controller).
#include "appengine/ControllerUniverseData.h"
#include "appengine/DiscoveredKinetPowerSupplies.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/ProjectListModels.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "selection/SelectionManager.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TypeLibraryLoad(benchmark::State& state)
{
    for (auto _ : state) {
        KinetPowerSupplyLibrary library;
        benchmark::DoNotOptimize(library.rowCount());
    }
}
BENCHMARK(BM_TypeLibraryLoad)->Unit(benchmark::kMicrosecond);

void BM_DiscoveryRecordOn500Supplies(benchmark::State& state)
{
    KinetPowerSupplyLibrary library;
    DiscoveredKinetPowerSupplies table(&library);
    table.setAddressTest([](quint32) { return false; });
    for (quint32 i = 0; i < 500; ++i) {
        KinetDiscoveryRecord r;
        r.kind = KinetRecordKind::Supply;
        r.address = 0x0A000000u + i;
        r.wideValue = 0x62000000u + i; // a 16-port type
        table.addRecord(r);
    }
    KinetDiscoveryRecord count;
    count.kind = KinetRecordKind::PortCount;
    count.address = 0x0A000000u + 250;
    count.number = 7;
    count.value = 1;
    for (auto _ : state)
        table.addRecord(count);
}
BENCHMARK(BM_DiscoveryRecordOn500Supplies)->Unit(benchmark::kMicrosecond);

void BM_UniverseRebuild10500(benchmark::State& state)
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("Orchelin bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(c, Archive::projectArrayTable());
    Archive::setCurrentDatabase(db);
    quint32 controllerId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        Controller* controller = new Controller(1);
        controller->setPatchCapacity(512 * 10500);
        Archive::ObjectPtr p(controller);
        Archive::addObject(Controller::ArrayId, controllerId, p);
        for (quint32 i = 0; i < 10500; ++i) {
            Archive::ObjectPtr u(new Universe(i + 1, {Patch::ProtocolSacn, i + 1, 0}, qint32(controllerId)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Universe::ArrayId, id, u);
            UsageTracker::recordUniverse(*Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
        }
        t.commit();
    }
    {
        SelectionManager selection({{19, 40}, {20, 1024}, {21, 10500}, {30, 10500}});
        UniverseModel universes;
        ControllerUniverseData data(&universes, &selection);
        universes.activateProject();
        data.activateProject();
        if (data.universeCount() != 10500)
            state.SkipWithError("the universes are not shown");
        // Each pass hides the controller and shows it again: two re-filters and two rebuilds,
        // the second laying out all 10,500 universes.
        for (auto _ : state) {
            data.setController(-1);
            data.setController(int(controllerId));
        }
        state.counters["rebuilds"] = data.rebuildCount();
    }
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_UniverseRebuild10500)->Unit(benchmark::kMillisecond);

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
