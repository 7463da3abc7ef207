// Activation of a project with 10,000 fixture elements (1,000 fixtures of ten elements with four
// functions each, all patched) and 1,000 timelines with their cue lists (goal: under 500 ms), and one edit of a
// single object applied by the engine (goal: under 1 ms of engine time).

#include "playback/PlaybackEngine.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int FixtureCount = 1000;
constexpr int ElementsPerFixture = 10;
constexpr int TimelineCount = 1000;

FixtureModel tenCellModel()
{
    FixtureModel m;
    m.spec.name = QStringLiteral("Bench bar");
    m.spec.modelClass = FixModelClassLed;
    m.spec.elementWidth = 10 * ElementsPerFixture;
    m.spec.elementHeight = 10;
    m.spec.geometry.clear();
    for (quint16 i = 0; i < ElementsPerFixture; ++i) {
        FixtureModelElement e;
        e.index = i;
        e.patchPoints.push_back({0, 4});
        e.flags = FixtureModelElement::ColourMixFlag;
        // Intensity, cyan, magenta and yellow on four 8-bit channels.
        for (quint32 kind = 0; kind < 4; ++kind) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = quint16(kind);
            ParamRange range;
            range.from = 0;
            range.to = 255;
            range.flags = ParamRange::DefaultRange;
            p.ranges.push_back(range);
            e.parameters[kind] = p;
        }
        m.elements.push_back(e);
        m.spec.geometry.emplace_back(int(i) << 16, 0);
    }
    return m;
}

template <class T>
quint32 addObject(quint32 arrayId, T* object, quint32 wanted = Archive::INVALID_OBJECT)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId id = wanted;
    Archive::addObject(arrayId, id, p);
    return id;
}

// The project, built once for the whole run.
struct BenchProject {
    BenchProject()
    {
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin bench");
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);

        Archive::EditTransaction t;
        const quint32 model = addObject(FixtureModel::ArrayId, new FixtureModel(tenCellModel()));
        for (quint8 c = 0; c < 4; ++c)
            addObject(Controller::ArrayId, new Controller(3));
        std::vector<quint32> fixtures;
        for (int i = 0; i < FixtureCount; ++i) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(model);
            p.as<Fixture>()->setUserNumber(i + 1);
            fixtures.push_back(id);
        }
        t.commit();

        // Every element patched: 128 elements of four channels per universe.
        Archive::EditTransaction patch;
        Universe* universe = nullptr;
        int used = 0;
        quint32 number = 0;
        for (quint32 f : fixtures) {
            const auto fixture = Archive::ConstObjectPtr<Fixture>(Archive::getObjectInContext(Fixture::ArrayId, f));
            for (quint32 element : fixture->getElementIds()) {
                if (!universe || used == 128) {
                    ++number;
                    universe = new Universe(number, {Patch::ProtocolDmx, number, 0}, qint32(number % 4));
                    addObject(Universe::ArrayId, universe);
                    used = 0;
                }
                universe->addPatchRecord({qint32(element), 0, quint16(1 + 4 * used), 4});
                ++used;
            }
        }
        for (int i = 0; i < TimelineCount; ++i) {
            auto* timeline = new Timeline();
            timeline->setUserObjectId(UserObjectId(i + 1, QStringLiteral("Timeline %1").arg(i + 1)));
            const quint32 id = addObject(Timeline::ArrayId, timeline);
            auto* cues = new Cuelist();
            for (qint32 c = 0; c <= 10; ++c)
                cues->cues().push_back(Cue(c * 100));
            addObject(Cuelist::ArrayId, cues, id);
        }
        patch.commit();
    }
    ~BenchProject() { Archive::deleteDatabase(db); }
    int db = -1;
};

BenchProject& project()
{
    static BenchProject p;
    return p;
}

void BM_ActivateTenThousandElementsThousandTimelines(benchmark::State& state)
{
    project();
    PlaybackEngine engine;
    for (auto _ : state) {
        engine.activate(QStringLiteral("/bench"));
        state.PauseTiming();
        if (engine.playFixElements().size() != std::size_t(FixtureCount * ElementsPerFixture)
            || engine.timelinePlaybacks().size() != std::size_t(TimelineCount))
            state.SkipWithError("activation built the wrong number of objects");
        engine.deactivate();
        state.ResumeTiming();
    }
    state.counters["elements"] = FixtureCount * ElementsPerFixture;
    state.counters["timelines"] = TimelineCount;
}
BENCHMARK(BM_ActivateTenThousandElementsThousandTimelines)->Unit(benchmark::kMillisecond);

// The edit is committed and released outside the timing; the timing covers the engine's pass
// step that applies it.
void applyOneEdit(benchmark::State& state, quint32 arrayId, quint32 objectId,
                  const std::function<void(Archive::ObjectPtr&, int)>& change)
{
    project();
    PlaybackEngine engine;
    engine.activate(QStringLiteral("/bench"));
    Archive::ArrayTransponder listener(arrayId);
    listener.callback = [&engine](const Archive::ArrayChangeSignal& s) { engine.onArrayChanged(s); };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Archive::EditTransaction t;
            Archive::ObjectPtr p = Archive::editObject(arrayId, objectId);
            change(p, ++round);
            t.commit();
        }
        engine.releaseChanges();
        state.ResumeTiming();
        engine.applyProjectChanges();
    }
    if (engine.pendingChanges() != 0)
        state.SkipWithError("the edit was not applied");
    engine.deactivate();
}

void BM_ApplyOneCuelistEdit(benchmark::State& state)
{
    applyOneEdit(state, Cuelist::ArrayId, 500, [](Archive::ObjectPtr& p, int round) {
        p.as<Cuelist>()->cues()[5].number = 500 + round % 50;
    });
}
BENCHMARK(BM_ApplyOneCuelistEdit)->Unit(benchmark::kMicrosecond);

void BM_ApplyOneTimelineRenumber(benchmark::State& state)
{
    applyOneEdit(state, Timeline::ArrayId, 500, [](Archive::ObjectPtr& p, int round) {
        p.as<Timeline>()->setUserObjectId(UserObjectId(5000 + round, QStringLiteral("Edited")));
    });
}
BENCHMARK(BM_ApplyOneTimelineRenumber)->Unit(benchmark::kMicrosecond);

void BM_ApplyOneUniversePatchChange(benchmark::State& state)
{
    applyOneEdit(state, Universe::ArrayId, 30, [](Archive::ObjectPtr& p, int round) {
        auto* universe = p.as<Universe>();
        const Patch::FixtureRecord r{qint32(round % 2 ? 0 : 1), 0, 511, 1};
        if (!universe->removePatchRecord(r))
            universe->addPatchRecord(r);
    });
}
BENCHMARK(BM_ApplyOneUniversePatchChange)->Unit(benchmark::kMicrosecond);

} // namespace
