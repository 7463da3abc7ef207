// One engine pass over 10,000 active RGB fixture elements with 16-bit colour functions and a
// virtual intensity, each colour held by a level element with a running effect (goal: under
// 10 ms on one core), and the heap allocations a pass makes (goal: none).

#include "playback/LevelPlayEl.h"
#include "playback/PlayFixElement.h"
#include "playback/PlaybackEngine.h"

#include "model/fixtures/FixtureModel.h"
#include "programming/Lkel.h"
#include "playback/AddLook.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
namespace {
std::atomic<long long> g_allocations{0};
}
void* operator new(std::size_t size)
{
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
#define COUNTS_ALLOCATIONS 1
#endif

namespace {

std::shared_ptr<FixtureModel> rgbModel()
{
    auto m = std::make_shared<FixtureModel>();
    FixtureModelElement element;
    element.flags = FixtureModelElement::ColourMixFlag;
    auto function = [](bool isVirtual, quint16 offset) {
        Parameter p;
        p.type = Parameter::Ltp16;
        p.isVirtual = isVirtual;
        p.offset = offset;
        ParamRange r;
        r.to = 0xFFFF;
        r.flags = ParamRange::DefaultRange;
        p.ranges.push_back(r);
        return p;
    };
    element.parameters[0] = function(true, 0xFFFF);
    element.parameters[1] = function(false, 0);
    element.parameters[2] = function(false, 2);
    element.parameters[3] = function(false, 4);
    m->elements.push_back(element);
    return m;
}

void BM_PassOverTenThousandRgbElements(benchmark::State& state)
{
    PlaybackEngine engine;
    PlaybackBase* playback = engine.fixedPlayback(PlaybackEngine::EditorPlayback);
    auto model = rgbModel();
    for (qint32 id = 0; id < 10000; ++id) {
        auto element = std::make_unique<PlayFixElement>();
        element->initialise(id, model, 0, {});
        for (quint32 kind = 0; kind <= 3; ++kind) {
            PlayParam* param = element->param(kind);
            Lkel l;
            l.setType(LKEL_VALUE);
            l.setTarget(quint16(kind == 0 ? 0xFFFF : 0x4000 * kind));
            l.setFxTable(4);
            l.setFxSize(64);
            l.setValues(300, 0, 300);
            AddLookData data;
            data.elementFade = 500;
            auto el = std::make_unique<LtpPlayEl<unsigned short>>(*playback, 1, &playback->fxTimer);
            el->initialise(l, *param, data);
            std::unique_ptr<PlayEl> handle = std::move(el);
            param->addPlayEl(handle, false);
        }
        engine.addPlayFixElement(id, std::move(element));
    }
    qint64 t = 0;
    engine.advance(++t); // the first pass matures every element
    long long allocations = 0;
    for (auto _ : state) {
#ifdef COUNTS_ALLOCATIONS
        const long long before = g_allocations.load();
#endif
        engine.advance(++t);
#ifdef COUNTS_ALLOCATIONS
        allocations += g_allocations.load() - before;
#endif
    }
    state.counters["elements"] = double(engine.playFixElements().size());
    state.counters["allocations_per_pass"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_PassOverTenThousandRgbElements)->Unit(benchmark::kMillisecond);

} // namespace
