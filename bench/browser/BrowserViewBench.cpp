// The browser's row lists and painting at project size: 10,000 fixtures of two elements in 200
// groups, every row expanded. Goals: the Timeline-mode row list rebuilt under 30 ms; one full
// viewport paint of 60 rows with the instance markers on under 4 ms.

#include "browser/BrowserModel.h"
#include "browser/BrowserModelProxy.h"
#include "browser/BrowserView.h"

#include "appengine/BrevixAppEngine.h"
#include "appengine/GuiFeaturesManager.h"
#include "appengine/PixtureChangeTracker.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/Group.h"
#include "model/PanelStates.h"
#include "model/ProjectProperties.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 Fixtures = 10000;
constexpr quint32 Groups = 200;
constexpr quint32 FirstGroup = 3;

template <class T>
quint32 add(quint32 array, T* object, quint32 id = Archive::INVALID_OBJECT)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId objectId = id;
    Archive::addObject(array, objectId, p);
    return objectId;
}

struct Project {
    Project()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        {
            Archive::EditTransaction t;
            add(0, new ProjectProperties, 0);
            add(ViewStateIndex::ArrayId, new BrowserState, ViewStateIndex::Browser);
            auto* model = new FixtureModel;
            for (quint16 i = 0; i < 2; ++i) {
                FixtureModelElement e;
                e.index = i;
                e.patchPoints.push_back({0, 3});
                model->elements.push_back(e);
            }
            model->rebuildPatchPointChannelCounts();
            const quint32 modelId = add(FixtureModel::ArrayId, model);
            for (quint32 f = 0; f < Fixtures; ++f) {
                Archive::ObjectPtr p(new Fixture);
                Archive::ObjectId id = f;
                Archive::addObject(Fixture::ArrayId, id, p);
                p.as<Fixture>()->createElementsFromModel(modelId);
            }
            for (quint32 g = 0; g < FirstGroup + Groups; ++g) {
                auto* group = new Group;
                group->setUserNumber(qint32(g));
                if (g < FirstGroup)
                    group->setInternal();
                add(Group::ArrayId, group, g);
            }
            for (quint32 g = FirstGroup; g < FirstGroup + Groups; ++g)
                Archive::editObject(Group::ArrayId, 0).as<Group>()->insertKey(BrowserRow::group(quint16(g)));
            for (quint32 f = 0; f < Fixtures; ++f)
                Archive::editObject(Group::ArrayId, FirstGroup + f % Groups)
                    .as<Group>()
                    ->insertKey(BrowserRow::make(BrowserRow::Fixture, quint16(f)));
            t.commit();
        }
        {
            Archive::EditTransaction usage;
            UsageTracker::activateProject();
            usage.commit();
        }
        PatchCache::instance().rebuild();
        BrowserModel::create(features, changes);
        BrowserModel::instance()->activate();
        BrowserModel::instance()->expandInternal(false);
    }
    ~Project()
    {
        BrowserModel::instance()->deactivate();
        BrowserModel::destroy();
        PatchCache::instance().clear();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
    GuiFeaturesManager features;
    PixtureChangeTracker changes;
};

void BM_TimelineRowsEverythingExpanded(benchmark::State& state)
{
    Project project;
    BrowserModelProxy proxy(7, project.features);
    proxy.attach();
    if (proxy.rowCount() < Fixtures * 3)
        state.SkipWithError("rows missing");
    for (auto _ : state)
        proxy.invalidate();
    state.counters["rows"] = proxy.rowCount();
}
BENCHMARK(BM_TimelineRowsEverythingExpanded)->Unit(benchmark::kMillisecond);

void BM_PaintSixtyRowsWithMarkers(benchmark::State& state)
{
    Project project;
    BrowserModelProxy proxy(0, project.features);
    BrevixAppEngine engine;
    BrowserView view(engine);
    view.setMode(0, &proxy);
    view.resize(300, 60 * 20 + 2);
    if (proxy.rowCount() < 60 || !(view.modeFlags() & BrowserView::HoverTracking))
        state.SkipWithError("no rows or no markers");
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintSixtyRowsWithMarkers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
