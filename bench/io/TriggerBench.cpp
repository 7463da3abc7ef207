// The trigger manager's costs on the playback thread:
// - one Timeline Flag event walked through 1,000 triggers of its type (goal: under 1 ms);
// - 100,000 Touch Slider Move posts for one control from another thread between two steps
//   coalesce to one event, with no allocation once the event pool has grown (counter
//   "allocations" per iteration, goal 0).

#include "io/TriggerManager.h"

#include "playback/PlaybackEngine.h"
#include "programming/ChangeKeys.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

struct Project {
    Project()
    {
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin bench");
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
    }
    ~Project()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    template <class T>
    quint32 add(quint32 arrayId, const T& object)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new T(object));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, p);
        t.commit();
        return id;
    }
    int db = -1;
};

void BM_FlagThroughThousandTriggers(benchmark::State& state)
{
    Project project;
    Timeline timeline;
    timeline.setUserObjectId(UserObjectId(1, QString()));
    timeline.setLength(100000);
    ChangeKeys keys;
    const quint32 flag = timeline.addFlag(1000, 0xFFFFFFFF, keys, 1);
    const quint32 timelineId = project.add(Timeline::ArrayId, timeline);
    {
        Archive::EditTransaction t;
        for (int i = 0; i < 1000; ++i) {
            Trigger trigger;
            trigger.setUserObjectId(UserObjectId(i + 1, QString()));
            TriggerData data;
            data.setType(TriggerData::TimelineFlag);
            data.parameters.playback.object = qint32(timelineId);
            // All but the last wait for another flag; the last one matches.
            data.parameters.playback.flag = i == 999 ? qint32(flag) : qint32(flag + 1);
            trigger.setTriggerData(data);
            Archive::ObjectPtr p(new Trigger(trigger));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Trigger::ArrayId, id, p);
        }
        t.commit();
    }
    PlaybackEngine engine;
    TriggerManager manager;
    int runs = 0;
    manager.setActionRunner([&](const Trigger&, quint32, TriggerEvent&, bool) { ++runs; });
    manager.activate(engine);
    for (auto _ : state) {
        manager.timelineFlag(timelineId, flag, 0);
        manager.tick(false);
    }
    if (runs != int(state.iterations()))
        state.SkipWithError("the matching trigger did not run once per event");
    manager.deactivate();
}
BENCHMARK(BM_FlagThroughThousandTriggers)->Unit(benchmark::kMicrosecond);

void BM_SliderPostsCoalesce(benchmark::State& state)
{
    TriggerManager manager;
    const QByteArray control("Master fader");
    constexpr int Posts = 100000;
    std::size_t dispatched = 0;
    manager.setActionRunner([&](const Trigger&, quint32, TriggerEvent&, bool) { ++dispatched; });
    std::size_t allocations = 0;
    std::size_t queued = 0;
    for (auto _ : state) {
        g_allocations.store(0);
        std::thread producer([&] {
            for (int i = 0; i < Posts; ++i) {
                TriggerEventPtr e = TriggerManager::newEvent(TriggerData::TouchSliderMove);
                e->source = quint32(i);
                e->time = i;
                e->byteArguments.push_back(control);
                manager.postEvent(std::move(e));
            }
        });
        g_counting.store(true);
        producer.join();
        g_counting.store(false);
        allocations += g_allocations.load();
        queued += manager.queuedCount();
        manager.tick(false);
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["queued"] = benchmark::Counter(double(queued), benchmark::Counter::kAvgIterations);
    state.counters["pooled events"] = double(TriggerEventPool::instance().eventCount());
}
BENCHMARK(BM_SliderPostsCoalesce)->Unit(benchmark::kMillisecond);

} // namespace
