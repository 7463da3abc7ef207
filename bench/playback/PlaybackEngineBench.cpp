// One engine pass over 1,000 playing timelines with nothing to output (goal: under 1 ms), and the
// latency of a waiting post on the engine running in real time (goal: under 120 ms).

#include "playback/PlaybackEngine.h"

#include "programming/Cuelist.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

std::shared_ptr<Cuelist> makeCuelist(quint32 id)
{
    auto list = std::make_shared<Cuelist>();
    Archive::setObjectIdOf(*list, id);
    // A cue every second over ten minutes, then the end marker.
    for (qint32 t = 0; t <= 60000; t += 100) {
        Cue cue(t);
        if (t < 60000)
            cue.look.addEntry(Lkel());
        list->cues().push_back(std::move(cue));
    }
    return list;
}

void BM_PassWithThousandPlayingTimelines(benchmark::State& state)
{
    PlaybackEngine engine;
    auto timeline = std::make_shared<Timeline>();
    timeline->options().flags = PlaybackSettings::Loop;
    for (quint32 id = 0; id < PlaybackEngine::TimelineCapacity; ++id) {
        auto list = makeCuelist(id);
        auto playback = std::make_unique<TimelinePlayback>(
            engine, Archive::ConstObjectPtr<Cuelist>(Archive::ObjectSlot(list, 1, 1)),
            Archive::ConstObjectPtr<Timeline>(Archive::ObjectSlot(timeline, 1, 1)));
        playback->start(0, PlaybackBase::NoFade);
        engine.timelinePlaybacks().insert(id, std::move(playback));
    }
    qint64 t = 0;
    for (auto _ : state) {
        engine.advance(++t);
        engine.applyProjectChanges();
    }
    state.counters["timelines"] = double(engine.timelinePlaybacks().size());
}
BENCHMARK(BM_PassWithThousandPlayingTimelines)->Unit(benchmark::kMicrosecond);

void BM_WaitPostLatencyRealTime(benchmark::State& state)
{
    PlaybackEngine engine;
    engine.setTestOptions(false, 0, false, false);
    if (!engine.start()) {
        state.SkipWithError("the playback thread could not start");
        return;
    }
    // Posts arrive at any point of a 60 ms pass: each post comes a pseudo-random 0 to 59 ms
    // after the previous one returned.
    unsigned phase = 12345;
    for (auto _ : state) {
        state.PauseTiming();
        phase = phase * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::milliseconds((phase >> 16) % 60));
        state.ResumeTiming();
        engine.postCommand(EngineCommand(CommandKind::Sync), true);
    }
    engine.stop();
}
BENCHMARK(BM_WaitPostLatencyRealTime)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

} // namespace
