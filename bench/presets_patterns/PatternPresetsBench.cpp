// The 2-D pattern presets compiled over a 100 x 100 pixel matrix of colour fixtures with a
// colour-temperature function (10,000 pixels, five look entries each): one element's look built
// through the cue compiler (goal: under 200 ms per element).

#include "programming/presets/CueCompiler.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/LookPresetsPatterns.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/ContentRecords.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qint32 Side = 100;

Parameter channel(quint16 offset)
{
    Parameter p;
    p.type = Parameter::Ltp8;
    p.offset = offset;
    p.ranges.push_back({0, 255, QString(), ParamRange::DefaultRange, 0});
    return p;
}

class Project {
public:
    Project()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin benchmarks");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);

        FixtureModel model;
        FixtureModelElement e;
        e.patchPoints.push_back({0, 5});
        for (quint16 f = 0; f < 5; ++f)
            e.parameters.emplace(quint32(f), channel(f));
        e.flags = FixtureModelElement::ColourMixFlag;
        model.elements.push_back(e);
        model.spec.geometry.emplace_back(0, 0);

        Archive::EditTransaction t;
        Archive::ObjectPtr m(new FixtureModel(model));
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureModel::ArrayId, modelId, m);
        PixelMatrix matrix;
        matrix.setSize(QSize(Side, Side));
        for (qint32 y = 0; y < Side; ++y)
            for (qint32 x = 0; x < Side; ++x) {
                Archive::ObjectPtr p(new Fixture());
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(Fixture::ArrayId, id, p);
                p.as<Fixture>()->createElementsFromModel(modelId);
                PixmatFixtureInfo item;
                item.fixtureId = id;
                item.position = {x, y};
                matrix.addItem(item);
            }
        matrix.rebuildIndex();
        Archive::ObjectPtr pm(new PixelMatrix(matrix));
        m_matrix = Archive::INVALID_OBJECT;
        Archive::addObject(PixelMatrix::ArrayId, m_matrix, pm);
        t.commit();
        registerLookPresetsPatterns();
    }
    ~Project()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    quint32 matrix() const { return m_matrix; }

private:
    int m_db = -1;
    Archive::ObjectId m_matrix = 0;
};

Project& project()
{
    static Project p;
    return p;
}

void compile(benchmark::State& state, const TimelineEl& element)
{
    const TimelineFragment fragment(element, TimelineFragment::NoFrameArray, 0, 10000, 0, 0);
    qint64 entries = 0;
    for (auto _ : state) {
        LookAccumulator accumulator;
        CueCompiler::addStart(fragment, accumulator, 0);
        entries = accumulator.entryCount();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}

TimelineEl onMatrix(qint32 type)
{
    TimelineEl e;
    e.setType(type);
    e.linkedRows.insert(makeRowKey(RowKind::PixelMatrix, quint16(project().matrix())));
    return e;
}

void BM_Tiles100x100(benchmark::State& state)
{
    TimelineEl e = onMatrix(214);
    TilesParameters& p = *e.parameters.record<TilesParameters>();
    p.gradient.addPoint(0, RGBData(255, 0, 0));
    p.gradient.addPoint(65535, RGBData(0, 0, 255));
    p.loop = {true, 4000};
    p.steps = 8;
    p.option = 4;
    p.tileWidth = 4;
    p.tileHeight = 4;
    p.tileSplits = 2;
    p.seed = 11;
    compile(state, e);
}
BENCHMARK(BM_Tiles100x100)->Unit(benchmark::kMillisecond);

void BM_Gradient2D100x100(benchmark::State& state)
{
    TimelineEl e = onMatrix(202);
    GradientParameters& p = *e.parameters.record<GradientParameters>();
    p.gradient.addPoint(0, RGBData(255, 0, 0));
    p.gradient.addPoint(40000, RGBData(0, 255, 0));
    p.gradient.addPoint(65535, RGBData(0, 0, 255));
    compile(state, e);
}
BENCHMARK(BM_Gradient2D100x100)->Unit(benchmark::kMillisecond);

void BM_Rainbow2D100x100(benchmark::State& state)
{
    TimelineEl e = onMatrix(201);
    Rainbow2DParameters& p = *e.parameters.record<Rainbow2DParameters>();
    p.startColour = RGBData(255, 0, 0);
    p.loop = {true, 5000};
    compile(state, e);
}
BENCHMARK(BM_Rainbow2D100x100)->Unit(benchmark::kMillisecond);

void BM_Text100x100(benchmark::State& state)
{
    TimelineEl e = onMatrix(208);
    DynamicTextParameters& p = *e.parameters.record<DynamicTextParameters>();
    p.baseColour = RGBData(0, 0, 64);
    p.textColour = RGBData(255, 255, 0);
    p.loop = {true, 5000};
    compile(state, e);
}
BENCHMARK(BM_Text100x100)->Unit(benchmark::kMillisecond);

} // namespace
