// One element edit in a project of 10,000 fixture elements, 200 timelines and 40 controllers:
// the cue times it names compiled and distributed to every controller's cuelist by 2 workers
// (goal: under 1 s). Each timeline holds one colour element over 50 fixtures; the edit moves
// the fade of timeline 0's element, which names its start and end times only.

#include "programming/presets/BuildWork.h"
#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/LookAccumulator.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

namespace {

class PlainColour : public LookPresetModule {
public:
    bool prepare(const LookPresetContext&) override { return true; }
    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        for (quint8 channel = 1; channel <= 3; ++channel) {
            Lkel lkel;
            lkel.setElementIndex(quint16(e.elementId));
            lkel.setOrderRank(quint32(e.targetNumber) & 0xFFF);
            lkel.setParameterIndex(channel);
            lkel.setFadeTime(e.fade);
            accumulator.addLkel(lkel, e.duration);
        }
    }
};

template <class T>
quint32 add(quint32 array, const T& object, quint32 wanted = Archive::INVALID_OBJECT)
{
    Archive::ObjectPtr p(new T(object));
    Archive::ObjectId id = wanted;
    Archive::addObject(array, id, p);
    return id;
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
        for (quint16 i = 0; i < 10; ++i) {
            FixtureModelElement e;
            e.index = i;
            e.patchPoints.push_back({0, 3});
            model.elements.push_back(e);
        }
        std::vector<quint32> fixtures;
        {
            Archive::EditTransaction t;
            const quint32 modelId = add(FixtureModel::ArrayId, model);
            for (int f = 0; f < 1000; ++f) {
                Archive::ObjectPtr p(new Fixture());
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(Fixture::ArrayId, id, p);
                p.as<Fixture>()->createElementsFromModel(modelId);
                fixtures.push_back(id);
            }
            t.commit();
        }
        {
            // 40 controllers, each with one universe of 25 fixtures (250 elements).
            Archive::EditTransaction t;
            for (quint32 n = 0; n < 40; ++n) {
                add(Controller::ArrayId, Controller(Patch::ControllerKvd), n);
                Patch::FixtureRecordSet records;
                for (quint32 f = 0; f < 25; ++f) {
                    const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObjectInContext(Fixture::ArrayId, fixtures[n * 25 + f]));
                    quint16 start = 0;
                    for (quint32 e : fixture->getElementIds()) {
                        records.insert({qint32(e), 0, quint16(start % 510), 3});
                        start = quint16(start + 3);
                    }
                }
                Universe u(n + 1, {Patch::ProtocolDmx, n + 1, 0}, qint32(n));
                u.setPatchRecords(std::move(records));
                add(Universe::ArrayId, u);
            }
            t.commit();
        }
        {
            Archive::EditTransaction t;
            for (quint32 line = 0; line < 200; ++line) {
                Timeline timeline;
                timeline.setLength(600000);
                TimelineEl colour;
                colour.setType(11);
                for (quint32 f = 0; f < 50; ++f)
                    colour.linkedRows.insert(FixOrGroupKey::fixture(quint16(fixtures[(line * 5 + f) % 1000])));
                ChangeKeys keys;
                timeline.addElement(colour, 10000, 20000, 1000, 1000, Timeline::NoId, 0xFFFFFFFFu, keys);
                add(Timeline::ArrayId, timeline, line);
                add(Cuelist::ArrayId, Cuelist(), line);
            }
            t.commit();
        }
        PatchCache::instance().rebuild();
    }
    ~Project()
    {
        PatchCache::instance().clear();
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

void waitIdle()
{
    while (TimelineBuilder::pendingCount() != 0)
        QThread::msleep(1);
}

void BM_OneElementEditToFortyControllers(benchmark::State& state)
{
    Project project;
    QTemporaryDir dir;
    TimelineBuilder::initialise(dir.path(), 2);
    BuildWork::install();
    // The stand-in replaces the real colour preset the install registered.
    LookPresets::registerModule(11, [] { return std::make_unique<PlainColour>(); });
    // Every timeline compiled once, as after loading.
    for (quint32 line = 0; line < 200; ++line) {
        TimelineBuilder::Operations keys;
        addTimeKey(keys, 10000);
        addTimeKey(keys, 20000);
        TimelineBuilder::queueControllerOperations(line, keys);
    }
    waitIdle();

    qint32 fade = 1000;
    for (auto _ : state) {
        fade = fade == 1000 ? 2000 : 1000;
        ChangeKeys keys;
        {
            Archive::EditTransaction t;
            Archive::editObject(Timeline::ArrayId, 0).as<Timeline>()->setElementFadeIn(0, &fade, keys);
            t.commit();
        }
        TimelineBuilder::queueControllerOperations(0, keys);
        waitIdle();
    }
    const Archive::ConstObjectPtr<Cuelist> copy(Archive::getObject(BuildWork::ControllerCuelistBase + 39, 0));
    state.counters["cues_on_controller_39"] = copy ? double(copy->cues().size()) : -1;
    TimelineBuilder::shutdown();
    TimelineBuilder::setEntryHandler({});
    LookPresets::registerModule(11, {});
}
BENCHMARK(BM_OneElementEditToFortyControllers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
