// The CPU particle renderer: 60 frames (a 2 s loop) of 2,000 particles drawn onto a 100 x 100
// target, every pixel of every frame, as the particle frame arrays ask for them (goal: under 2 s).

#include "programming/presets/ParticlePreset.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Particles2000On100x100For60Frames(benchmark::State& state)
{
    ParticleSystem::SysParams p;
    p.numParticles = 2000;
    p.cycleDuration = 2000;
    p.particleLifetime = 2000;
    p.velocity = 60;
    p.velocityVariance = 40;
    p.gravity = QPointF(0, 20);
    p.radialAccel = 5;
    p.tangentialAccel = 3;
    p.birthSize = 0.2f;
    p.deathSize = 0.6f;
    p.backgroundColour = RGBData(0, 0, 20, 255);
    Image sprite(16, 16, Image::FormatArgb32);
    sprite.fill(int(0x80FFC080u));
    p.texture = sprite;
    const qint32 frames = ParticlePreset::frameCount(p.cycleDuration);
    for (auto _ : state) {
        CpuParticleRenderer renderer(100, 100, p);
        quint64 sum = 0;
        for (qint32 i = 0; i < frames; ++i) {
            renderer.setTime(qint64(i) * 1000 / 30 + p.particleLifetime);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    sum += renderer.colourAt(x, y).red;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Particles2000On100x100For60Frames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
