// One pass of the output drivers over 512 universes on 40 controllers (goal: frame build and
// posting under 2 ms), with the allocations of a pass counted: with Output Live on only the one
// packet (and its event) of each posted frame, with Output Live off none at all.

#include "output/drivers/OutputDriverGroup.h"
#include "output/drivers/ProtocolDrivers.h"

#include "io/OutputLive.h"
#include "output/Universe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocations{0};

} // namespace

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int Controllers = 40;
constexpr int Universes = 512;

// Receives the posted packets; they are delivered (and freed) between the timed passes.
class Sink : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == OutputLive::DmxOutputEvent::eventType()) {
            ++received;
            return true;
        }
        return QObject::event(e);
    }
    long received = 0;
};

struct Rig {
    std::vector<std::unique_ptr<Universe>> universes;
    std::vector<std::unique_ptr<OutputDriverGroup>> groups;

    Rig()
    {
        // Half DMX ports, half Art-Net universes, spread evenly over the controllers; every
        // channel a fixed value.
        for (int i = 0; i < Universes; ++i) {
            const int controller = i % Controllers;
            if (int(groups.size()) <= controller)
                groups.push_back(std::make_unique<OutputDriverGroup>(controller));
            const quint32 number = quint32(i / Controllers);
            const quint16 type = i % 2 ? Patch::ProtocolArtNet : Patch::ProtocolDmx;
            universes.push_back(std::make_unique<Universe>(1, Patch::UniverseKey{type, number, 0}, controller));
            groups[std::size_t(controller)]->addUniverse(*universes.back(), false);
        }
        for (auto& group : groups)
            for (quint16 type : {Patch::ProtocolDmx, Patch::ProtocolArtNet})
                if (auto* driver = dynamic_cast<UniverseBasedOutputDriver*>(group->driver(type)))
                    for (const auto& [key, output] : driver->universes())
                        for (std::size_t c = 0; c < output->sources.size(); ++c)
                            output->sources[c].setValue(quint8(c));
    }
    void pass()
    {
        for (auto& group : groups)
            group->outputFrames();
    }
};

void BM_OutputPass(benchmark::State& state)
{
    const bool live = state.range(0) != 0;
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    Rig rig;
    Sink sink;
    OutputLive::setReceiver(live ? &sink : nullptr);
    long allocations = 0;
    long passes = 0;
    for (auto _ : state) {
        const long before = gAllocations.load();
        rig.pass();
        allocations += gAllocations.load() - before;
        ++passes;
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(&sink);
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
    state.counters["universes"] = Universes;
    state.counters["allocations_per_pass"] = passes ? double(allocations) / double(passes) : 0;
    state.counters["posted_per_pass"] = passes ? double(sink.received) / double(passes) : 0;
}
BENCHMARK(BM_OutputPass)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
