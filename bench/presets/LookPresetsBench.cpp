// The look presets' compile of one element start: a Chase over 10,000 fixture elements (goal:
// under 100 ms) and a 2D Burst over a 100 x 100 pixel matrix of 10,000 pixels (goal: under
// 200 ms), each element's cue entries gathered by the cue compiler into one look.

#include "programming/presets/CueCompiler.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/looks/LookPresetCatalog.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"

#include <benchmark/benchmark.h>

namespace {

template <class T>
quint32 add(quint32 array, const T& object)
{
    Archive::ObjectPtr p(new T(object));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, p);
    return id;
}

// 1,000 fixtures of ten RGB elements in a row; the pixel matrix holds them ten to a row of 100.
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
        model.spec.name = QStringLiteral("Bar");
        model.spec.modelClass = FixModelClassLed;
        model.spec.elementWidth = 100;
        model.spec.elementHeight = 10;
        model.spec.geometry.clear();
        for (quint16 i = 0; i < 10; ++i) {
            FixtureModelElement e;
            e.index = i;
            e.patchPoints.push_back({0, 4});
            for (quint16 function = 0; function < 4; ++function) {
                Parameter p;
                p.type = Parameter::Ltp8;
                p.offset = function;
                p.ranges.push_back({0, 255, QString(), ParamRange::DefaultRange, 0});
                e.parameters.emplace(function, std::move(p));
            }
            e.flags = FixtureModelElement::ColourMixFlag;
            model.elements.push_back(e);
            model.spec.geometry.emplace_back(int(i) << 16, 0);
        }
        PixelMatrix matrix;
        matrix.setSize(QSize(100, 100));
        Archive::EditTransaction t;
        const quint32 modelId = add(FixtureModel::ArrayId, model);
        for (int f = 0; f < 1000; ++f) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(modelId);
            fixtures.push_back(id);
            PixmatFixtureInfo item;
            item.fixtureId = id;
            item.position = {10 * (f % 10), f / 10};
            matrix.addItem(item);
        }
        matrixId = add(PixelMatrix::ArrayId, matrix);
        t.commit();
        LookPresetCatalog::registerAll();
    }
    ~Project()
    {
        LookPresetCatalog::unregisterAll();
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    std::vector<quint32> fixtures;
    quint32 matrixId = 0;

private:
    int m_db = -1;
};

qint64 compile(const TimelineEl& element)
{
    LookAccumulator accumulator;
    CueCompiler::addStart(TimelineFragment(element, TimelineFragment::NoFrameArray, 0, 10000, 0, 0), accumulator, 0);
    return qint64(accumulator.toLook(0).entries.size());
}

void BM_ChaseOverTenThousandElements(benchmark::State& state)
{
    Project project;
    TimelineEl chase;
    chase.setType(6);
    ColourChaseParameters& p = *chase.parameters.record<ColourChaseParameters>();
    p.steps = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    p.loop = {true, 3000};
    p.fade = 200;
    p.offsetStyle = 1;
    p.buddy = 1;
    for (quint32 f : project.fixtures)
        chase.linkedRows.insert(FixOrGroupKey::fixture(quint16(f)));
    qint64 entries = 0;
    for (auto _ : state)
        entries = compile(chase);
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_ChaseOverTenThousandElements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Burst2DOverAHundredByHundredMatrix(benchmark::State& state)
{
    Project project;
    TimelineEl burst;
    burst.setType(218);
    Burst2DParameters& p = *burst.parameters.record<Burst2DParameters>();
    p.topColour = RGBData(255, 255, 255);
    p.baseColour = RGBData(0, 0, 255);
    p.loop = {true, 2000};
    p.contour.kind = ContourParameters::Radial;
    p.contour.repeatCount = 65536;
    p.shape = 1;
    p.pulseWidth = 20;
    p.pulseSpeed = 100;
    burst.linkedRows.insert(makeRowKey(4, quint16(project.matrixId), 0));
    qint64 entries = 0;
    for (auto _ : state)
        entries = compile(burst);
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_Burst2DOverAHundredByHundredMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
