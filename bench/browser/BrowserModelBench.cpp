// The browser tree at project size: 10,000 fixtures of two elements in 200 groups (each fixture
// in three), 100 pixel matrices, 40 controllers and a container of 100,000 pixtures on a QMZ+.
// Goals: activation under 300 ms; one commit deleting 1,000 of the fixtures (and their group
// memberships), with the handlers and the after-commit step, under 100 ms; the Timeline-mode row
// list with every row expanded rebuilt under 30 ms; one viewport paint of 60 rows with the
// instance markers on under 4 ms.

#include "browser/BrowserModel.h"
#include "browser/BrowserModelProxy.h"
#include "browser/BrowserView.h"

#include "appengine/BrevixAppEngine.h"

#include "appengine/GuiFeaturesManager.h"
#include "appengine/PixtureChangeTracker.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "fixtures/PixtureContainer.h"
#include "model/Group.h"
#include "model/PanelStates.h"
#include "model/PixelMatrix.h"
#include "model/ProjectProperties.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr quint32 Fixtures = 10000;
constexpr quint32 Groups = 200;
constexpr quint32 FirstGroup = 3;
constexpr quint32 Matrices = 100;
constexpr quint32 Controllers = 40;
constexpr quint32 Pixtures = 100000;
constexpr quint32 Layout = 5;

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
quint32 add(quint32 array, T* object, quint32 id = Archive::INVALID_OBJECT)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId objectId = id;
    Archive::addObject(array, objectId, p);
    return objectId;
}

FixOrGroupKey fixtureKey(quint32 id) { return BrowserRow::make(BrowserRow::Fixture, quint16(id)); }

struct Project {
    Project()
    {
        db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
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
            add(Group::ArrayId, group, g);
        }
        std::vector<Group*> groups;
        for (quint32 g = FirstGroup; g < FirstGroup + Groups; ++g) {
            Archive::editObject(Group::ArrayId, 0).as<Group>()->insertKey(BrowserRow::group(quint16(g)));
            groups.push_back(Archive::editObject(Group::ArrayId, g).as<Group>());
        }
        for (quint32 f = 0; f < Fixtures; ++f)
            for (quint32 k = 0; k < 3; ++k)
                groups[(f + k) % Groups]->insertKey(fixtureKey(f));
        for (quint32 m = 0; m < Matrices; ++m) {
            auto* matrix = new PixelMatrix;
            for (quint32 i = 0; i < 50; ++i) {
                PixmatFixtureInfo item;
                item.fixtureId = (m * 50 + i) % Fixtures;
                item.position = {qint32(i % 10), qint32(i / 10)};
                matrix->addItem(item);
            }
            const quint32 id = add(PixelMatrix::ArrayId, matrix);
            Archive::editObject(Group::ArrayId, 2).as<Group>()->insertKey(BrowserRow::make(BrowserRow::PixelMatrix, quint16(id)));
        }
        for (quint32 c = 0; c < Controllers; ++c) {
            auto* controller = new Controller(c % 2 ? 2 : (c == 0 ? 5 : 4));
            controller->setUserNumber(qint32(c + 1));
            if (c == 0)
                controller->setDviLayoutId(Layout);
            add(Controller::ArrayId, controller, c);
        }
        auto* container = new PixtureContainer(Pixtures);
        const auto* fm = Archive::ConstObjectPtr<FixtureModel>(Archive::getObjectInContext(FixtureModel::ArrayId, modelId)).get();
        for (quint32 i = 0; i < Pixtures; ++i) {
            Pixture p;
            p.modelIndex = quint16(modelId);
            p.setNumber(i + 1);
            container->addPixture(-1, p, fm);
        }
        add(PixtureContainer::ArrayId, container, Layout);
        t.commit();
        {
            Archive::EditTransaction usage;
            UsageTracker::activateProject();
            usage.commit();
        }
        PatchCache::instance().rebuild();
        BrowserModel::create(features, changes);
        for (quint32 arrayId : {2u, 5u, 8u, 19u, 38u}) {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(arrayId);
            transponder->callback = [](const Archive::ArrayChangeSignal& s) {
                BrowserModel::instance()->onArrayChanged(s);
            };
            transponders.push_back(std::move(transponder));
        }
    }
    ~Project()
    {
        BrowserModel::instance()->deactivate();
        BrowserModel::destroy();
        transponders.clear();
        PatchCache::instance().clear();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
    GuiFeaturesManager features;
    PixtureChangeTracker changes;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
};

void BM_ActivateBrowserTree(benchmark::State& state)
{
    Project project;
    BrowserModel* model = BrowserModel::instance();
    for (auto _ : state) {
        model->activate();
        state.PauseTiming();
        // A walk over every row of the pixtures row, as a proxy reads it.
        const FixOrGroupKey pixtures = BrowserRow::make(BrowserRow::Pixtures, Layout);
        if (model->rowCount(pixtures) != Pixtures || model->nodeCount() < Fixtures)
            state.SkipWithError("unexpected tree");
        model->deactivate();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActivateBrowserTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPixtureRows(benchmark::State& state)
{
    Project project;
    BrowserModel* model = BrowserModel::instance();
    model->activate();
    const FixOrGroupKey pixtures = BrowserRow::make(BrowserRow::Pixtures, Layout);
    for (auto _ : state)
        for (quint32 r = 0; r < Pixtures; ++r)
            benchmark::DoNotOptimize(model->childKey(pixtures, r));
}
BENCHMARK(BM_ReadPixtureRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteThousandFixtures(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            Project project;
            BrowserModel* model = BrowserModel::instance();
            model->activate();
            Archive::EditTransaction t;
            for (quint32 f = 0; f < 1000; ++f)
                Archive::removeObject(Fixture::ArrayId, Archive::editObject(Fixture::ArrayId, f));
            for (quint32 g = FirstGroup; g < FirstGroup + Groups; ++g)
                Archive::editObject(Group::ArrayId, g).as<Group>()->removeKeysIf(
                    [](FixOrGroupKey k) { return k.kind() == BrowserRow::Fixture && k.number() < 1000; });
            state.ResumeTiming();
            t.commit();
            model->flushAfterCommit();
            state.PauseTiming();
            if (model->node(fixtureKey(0)) || !model->node(fixtureKey(1000)))
                state.SkipWithError("fixtures not removed");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteThousandFixtures)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TimelineRowsEverythingExpanded(benchmark::State& state)
{
    Project project;
    BrowserModel* model = BrowserModel::instance();
    model->activate();
    model->expandInternal(false);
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
    BrowserModel* model = BrowserModel::instance();
    model->activate();
    model->expandInternal(false);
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
