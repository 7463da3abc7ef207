// Loading the touch interfaces of a project at full size: 40 interfaces with 256 pages each
// (10,240 pages) and 16 controls per page (163,840 controls), saved to disk and loaded back.
// Goal: the full project loads in under 2 s, and the time grows linearly with the size (the
// quarter and half sizes are measured too, with the fitted complexity).

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

constexpr int Interfaces = 40;
constexpr int PagesPerInterface = 256;
constexpr int ControlsPerPage = 16;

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

Archive::ObjectId add(int db, quint32 arrayId, Archive::ObjectBase* object)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(arrayId, id, p, db);
    return id;
}

// Fills the database with `quarters` quarters of the full project.
void fill(int db, int quarters)
{
    const int pagesPerInterface = PagesPerInterface * quarters / 4;
    Archive::EditTransaction t(db);
    for (int i = 0; i < Interfaces; ++i) {
        auto* configuration = new InterfaceConfiguration;
        configuration->setUserName(QStringLiteral("Interface %1").arg(i));
        configuration->setResolution(800, 480);
        configuration->setOrientation(Interface::Orientation::Landscape);
        configuration->setUnlockCode(QStringLiteral("1234"));
        auto* switcher = new InterfacePageSwitcher;
        switcher->setPosition(Interface::Position::Bottom);
        for (int p = 0; p < pagesPerInterface; ++p) {
            auto* page = new InterfacePage;
            page->setUserNumber(p + 1);
            page->setUserName(QStringLiteral("Page %1").arg(p + 1));
            page->setBackgroundColour(QStringLiteral("#203040"));
            for (int c = 0; c < ControlsPerPage; ++c) {
                std::unique_ptr<InterfaceControl> control(
                    getInterfaceControlFactory(1 + c % 6)->create({{QStringLiteral("caption"), QStringLiteral("Control")}}));
                control->setGeometry(QRect(c * 40, c * 20, 40, 20));
                control->setControlKey(QStringLiteral("control%1").arg(c, 3, 10, QLatin1Char('0')));
                page->addControl(add(db, InterfaceControlArrayId, control.release()));
            }
            const Archive::ObjectId pageId = add(db, InterfacePageArrayId, page);
            configuration->insertPage(pageId, -1);
            if (switcher->getPageIds().size() < 8)
                switcher->insertPage(pageId, unsigned(-1));
        }
        configuration->addPageSwitcher(add(db, InterfacePageSwitcherArrayId, switcher));
        add(db, InterfaceConfigurationArrayId, configuration);
    }
    t.commit();
}

void LoadInterfaces(benchmark::State& state)
{
    const int quarters = int(state.range(0));
    QTemporaryDir dir;
    const int source = makeProjectDatabase();
    Archive::DatabaseLoadRequest r;
    r.path = dir.filePath(QStringLiteral("archive.molt"));
    r.expectedVersion = CurrentStreamVersion;
    r.openExisting = false;
    Archive::loadDatabase(r, source);
    fill(source, quarters);
    Archive::saveDatabase(source);
    const quint32 controls = Archive::objectCount(InterfaceControlArrayId, source);
    const int db = makeProjectDatabase();
    for (auto _ : state) {
        Archive::resetDatabase(db);
        Archive::DatabaseLoadRequest load;
        load.path = r.path;
        load.expectedVersion = CurrentStreamVersion;
        Archive::loadDatabase(load, db);
        if (Archive::objectCount(InterfaceControlArrayId, db) != controls)
            state.SkipWithError("wrong control count");
    }
    state.SetComplexityN(controls);
    state.counters["controls"] = controls;
    state.counters["pages"] = Archive::objectCount(InterfacePageArrayId, source);
    Archive::deleteDatabase(db);
    Archive::deleteDatabase(source);
}
BENCHMARK(LoadInterfaces)->Arg(1)->Arg(2)->Arg(4)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
