// The touch-interface page list and the KiNET supply filter at project size. Goals: activating
// the page list of 10,240 pages under 50 ms (in 40 interfaces, as many as a project holds); a reorder inside one interface
// re-sorting the page strip's filtered list under 20 ms; a new universe number on the supply
// filter over 1,000 supplies carrying 4,000 universes under 5 ms.

#include "models/InterfacePageModels.h"
#include "models/KinetPowerSupplyModels.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfacePage.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 Interfaces = 40;
constexpr quint32 PagesPerInterface = 256;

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

struct Database {
    Database()
    {
        db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
    }
    ~Database()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
};

struct PageProject : Database {
    PageProject()
    {
        Archive::EditTransaction t;
        for (quint32 i = 0; i < Interfaces; ++i) {
            auto* configuration = new InterfaceConfiguration();
            for (quint32 p = 0; p < PagesPerInterface; ++p) {
                const quint32 pageId = i * PagesPerInterface + p;
                auto* page = new InterfacePage();
                page->setUserNumber(qint32(p + 1));
                page->setConfigurationId(i);
                add(InterfacePageArrayId, pageId, page);
                configuration->insertPage(pageId, -1);
            }
            add(InterfaceConfigurationArrayId, i, configuration);
        }
        t.commit();
    }
};

class Owner : public InterfacePageModelOwner {
public:
    quint32 currentPageId() const override { return 0; }
    QImage pagePreview(quint32) const override { return {}; }
};

void BM_ActivatePageList(benchmark::State& state)
{
    PageProject project;
    Owner owner;
    InterfacePageModel pages(&owner);
    for (auto _ : state)
        pages.activateProject();
    state.counters["pages"] = pages.rowCount();
}
BENCHMARK(BM_ActivatePageList)->Unit(benchmark::kMillisecond);

void BM_ReorderResortsThePageStrip(benchmark::State& state)
{
    PageProject project;
    Owner owner;
    InterfacePageModel pages(&owner);
    pages.activateProject();
    InterfacePageFilterModel strip;
    strip.setSourceModel(&pages);
    strip.setInterfaceFilter(std::set<quint32>{7});
    strip.setSortRole(InterfacePageModel::PositionRole);
    strip.setDynamicSortFilter(true);
    strip.sort(0);
    Archive::ArrayTransponder transponder(InterfaceConfigurationArrayId);
    transponder.callback = [&pages](const Archive::ArrayChangeSignal& s) { pages.onInterfaceConfigurationArrayChanged(s); };
    for (auto _ : state) {
        Archive::EditTransaction t;
        Archive::editObject(InterfaceConfigurationArrayId, 7).as<InterfaceConfiguration>()->swapPages(0, int(PagesPerInterface) - 1);
        t.commit();
    }
    if (strip.rowCount() != int(PagesPerInterface))
        state.SkipWithError("wrong row count");
}
BENCHMARK(BM_ReorderResortsThePageStrip)->Unit(benchmark::kMillisecond);

void BM_KinetUniverseFilterChange(benchmark::State& state)
{
    Database database;
    {
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
    }
    {
        Archive::EditTransaction t;
        for (quint32 s = 0; s < 1000; ++s) {
            auto* supply = new KinetPowerSupply();
            supply->setSupplyType({QStringLiteral("PDS-4"), 4, 1, false});
            add(KinetPowerSupply::ArrayId, s, supply);
            for (quint16 port = 0; port < 4; ++port) {
                const quint32 id = s * 4 + port;
                add(Universe::ArrayId, id, new Universe(id + 1, {Patch::ProtocolKinet, s, port}, 0));
                UsageTracker::recordUniverse(
                    *Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
            }
        }
        t.commit();
    }
    BrevixKinetPowerSupplyModel table(nullptr);
    table.activateProject();
    KinetPowerSupplySortFilterModel filter;
    filter.setSourceModel(&table);
    int number = 0;
    for (auto _ : state) {
        filter.setUniverseNumber(1 + (number++ % 4000));
        benchmark::DoNotOptimize(filter.rowCount());
    }
    if (filter.rowCount() != 1)
        state.SkipWithError("wrong row count");
}
BENCHMARK(BM_KinetUniverseFilterChange)->Unit(benchmark::kMillisecond);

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
