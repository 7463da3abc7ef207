// The live look editor over a project of 10,000 fixtures with 40,000 elements: rebuilding its
// caches (goal under 100 ms), one edit on 5,000 selected elements including the post to the
// engine (goal under 16 ms) and loading a look of 100,000 entries (goal under 30 ms).
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "editor/Editor.h"
#include "fixtures/Function.h"
#include "model/fixtures/Fixture.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "selection/SelectionManager.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <memory>

namespace {

constexpr int Fixtures = 10000;
constexpr int ElementsPerFixture = 4;

std::unique_ptr<SelectionManager> g_selection;
std::vector<quint32> g_elements;

Parameter plainParameter()
{
    Parameter p;
    p.type = Parameter::Ltp8;
    p.offset = 0;
    p.ranges.push_back({0, 255, QString(), ParamRange::DefaultRange, 0});
    return p;
}

void makeProject()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(c, Archive::projectArrayTable(), -1);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction t;
        for (const StandardFunction& f : standardFunctions()) {
            Archive::ObjectPtr p(new Function(QString::fromUtf8(f.name), 1u << f.group));
            Archive::ObjectId id = f.id;
            Archive::addObject(Function::ArrayId, id, p);
        }
        FixtureModel m;
        m.spec.name = QStringLiteral("CMY bar");
        for (quint16 i = 0; i < ElementsPerFixture; ++i) {
            FixtureModelElement e;
            e.index = i;
            e.patchPoints.push_back({0, 4});
            for (quint32 f : {0u, 1u, 2u, 3u})
                e.parameters[f] = plainParameter();
            m.elements.push_back(e);
        }
        Archive::ObjectPtr model(new FixtureModel(m));
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureModel::ArrayId, modelId, model);
        for (int i = 0; i < Fixtures; ++i) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(modelId);
            for (quint32 e : p.as<Fixture>()->getElementIds())
                g_elements.push_back(e);
        }
        t.commit();
    }
    g_selection = std::make_unique<SelectionManager>(std::list<std::pair<unsigned, unsigned>>{{3, 60000}});
    // The engine posts go to a look copy, as the command queue takes one.
    Editor::Engine engine;
    engine.postLook = [](const Look& look, bool) { benchmark::DoNotOptimize(Look(look)); };
    engine.releaseLook = [] {};
    engine.synchronise = [] {};
    Editor::create(g_selection.get(), [](quint32 e) { return e; }, engine);
}

void RebuildCaches(benchmark::State& state)
{
    Editor& editor = *Editor::instance();
    for (auto _ : state)
        editor.rebuild();
    state.counters["elements"] = double(editor.dmxCache().elements.size());
}
BENCHMARK(RebuildCaches)->Unit(benchmark::kMillisecond);

void EditFiveThousandElements(benchmark::State& state)
{
    Editor& editor = *Editor::instance();
    editor.rebuild();
    IdBitset bits(60000);
    for (std::size_t i = 0; i < 5000; ++i)
        bits.set(g_elements[i]);
    g_selection->select(3, bits, SelectionManager::Select | SelectionManager::ClearFirst);
    editor.rebuildFunctionCache();
    EditValue v;
    v.rangeIndex = 0;
    int position = 0;
    for (auto _ : state) {
        v.position = (position += 997) & 0xFFFF;
        benchmark::DoNotOptimize(editor.editFunction(1, v));
    }
}
BENCHMARK(EditFiveThousandElements)->Unit(benchmark::kMillisecond);

void LoadLook(benchmark::State& state)
{
    Editor& editor = *Editor::instance();
    editor.rebuild();
    Look look;
    for (std::size_t i = 0; i < 25000; ++i)
        for (quint32 f : {0u, 1u, 2u, 3u}) {
            Lkel e;
            e.setElementIndex(quint16(g_elements[i]));
            e.setParameterIndex(quint8(f));
            e.setTarget(quint16(i & 0xFF));
            look.addEntry(e);
        }
    std::stable_sort(look.entries.begin(), look.entries.end(), LkelOrder());
    for (auto _ : state)
        editor.loadLook(look);
    state.counters["entries"] = double(look.entries.size());
}
BENCHMARK(LoadLook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    makeProject();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
