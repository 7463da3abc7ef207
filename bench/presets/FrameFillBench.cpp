// The CPU-drawn effects: one loop of a 100 x 100 matrix at 30 frames per second, every pixel of
// every frame, as the frame fill asks for them (goal for Bokeh: 10 s loop in under 5 s on one
// core).

#include "programming/presets/BokehPreset.h"
#include "programming/presets/CellsPreset.h"
#include "programming/presets/GradientMeshPreset.h"
#include "programming/presets/GradientNoisePreset.h"
#include "programming/presets/RipplePreset.h"

#include "programming/ColourGradient.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Side = 100;

ColourGradient gradient()
{
    ColourGradient g;
    g.addPoint(0, RGBData(255, 0, 0));
    g.addPoint(30000, RGBData(0, 255, 0));
    g.addPoint(65535, RGBData(0, 0, 255));
    return g;
}

template <class Renderer>
void drawLoop(benchmark::State& state, const Renderer& renderer, qint32 durationMs)
{
    const qint32 frames = renderer.frameCount(durationMs);
    for (auto _ : state) {
        quint64 sum = 0;
        for (qint32 i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    sum += renderer.colourAt(x, y, t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frames"] = frames;
    state.SetItemsProcessed(state.iterations() * frames * Side * Side);
}

void BM_Bokeh10sLoop(benchmark::State& state)
{
    BokehParameters p;
    p.gradient = gradient();
    p.loop = {true, 10000};
    p.count = quint16(state.range(0));
    p.seed = 3;
    drawLoop(state, BokehRenderer(p, Side, Side), 10000);
}
BENCHMARK(BM_Bokeh10sLoop)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Cells10sLoop(benchmark::State& state)
{
    CellsParameters p;
    p.gradient = gradient();
    p.loop = {true, 10000};
    p.cellCount = 20;
    p.fillStyle = quint8(state.range(0));
    drawLoop(state, CellsRenderer(p, Side, Side), 10000);
}
BENCHMARK(BM_Cells10sLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Noise10sLoop(benchmark::State& state)
{
    PerlinNoiseParameters p;
    p.gradient = gradient();
    p.loop = {true, 10000};
    p.rate = 2;
    p.depth = 3;
    p.xScale = p.yScale = 4;
    drawLoop(state, GradientNoisePreset::Renderer(p, Side, Side), 10000);
}
BENCHMARK(BM_Noise10sLoop)->Unit(benchmark::kMillisecond);

void BM_Mesh10sLoop(benchmark::State& state)
{
    GradientMeshParameters p;
    p.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    p.loop = {true, 10000};
    p.xPoints = p.yPoints = 8;
    p.colourChanges = 4;
    p.weightVariance = 30000;
    p.dynamicWeights = 1;
    p.dynamicWeightRate = 1;
    drawLoop(state, GradientMeshPreset::Renderer(p, Side, Side), 10000);
}
BENCHMARK(BM_Mesh10sLoop)->Unit(benchmark::kMillisecond);

void BM_Ripple10sLoop(benchmark::State& state)
{
    RippleParameters p;
    p.gradient = gradient();
    p.backgroundColour = RGBData(0, 0, 0);
    p.loop = {true, 10000};
    p.rippleCount = 10;
    p.lifetime = 4000;
    p.speed = 20;
    p.width = 5;
    p.antialiasing = quint16(state.range(0));
    drawLoop(state, RipplePreset::Renderer(p, Side, Side, 10000, p.backgroundColour), 10000);
}
BENCHMARK(BM_Ripple10sLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
