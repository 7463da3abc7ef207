// The effect players on the PoCL CPU device, one 512 x 512 frame each (the launch and its
// completion): the gradient-based players (goal under 5 ms on 4 cores, POCL_MAX_PTHREAD_COUNT=4)
// and a Perlin contour of depth 8 (goal under 15 ms); the pattern players (tiles and the gradient
// mesh under 5 ms, the Perlin noise player of depth 8 under 15 ms) and 500 visible particles (under
// 30 ms).

#include "opencl/OpenClEffectPlayers.h"
#include "bench/opencl/PoclEngine.h"
#include "opencl/OpenClManager.h"
#include "opencl/OpenClParticlePlayer.h"
#include "opencl/ParticleSystemPresets.h"

#include <benchmark/benchmark.h>

namespace {

void runPlayer(benchmark::State& state, const MediaPlayerInitParams& params)
{
    OpenClManager* manager = poclEngine();
    if (!manager) {
        state.SkipWithError("no PoCL device");
        return;
    }
    auto player = manager->createMediaPlayerInternal(params);
    player->initPlayer();
    if (player->state != MediaPlayer::Ready) {
        state.SkipWithError("player not initialised");
        return;
    }
    // The first launch of a kernel compiles it for the device: not part of a frame.
    player->generateFrame(MediaPlayerFrameParams{0});
    manager->queue().finish();
    qint32 time = 1;
    for (auto _ : state) {
        player->generateFrame(MediaPlayerFrameParams{time++});
        manager->queue().finish();
    }
}

ContourParameters linearContour()
{
    ContourParameters contour;
    contour.kind = ContourParameters::Linear;
    contour.angle = 30;
    contour.repeatCount = 2 * 65536;
    contour.repeatStyle = 2;
    return contour;
}

void BM_Burst2DFrame512(benchmark::State& state)
{
    Burst2DMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    params.contour = linearContour();
    params.fx = 1;
    params.pulseWidth = 1;
    runPlayer(state, params);
}
BENCHMARK(BM_Burst2DFrame512)->Unit(benchmark::kMillisecond);

void BM_ColourChase2DFrame512(benchmark::State& state)
{
    ColourChase2DMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    params.contour = linearContour();
    params.fade = 0.5f;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    runPlayer(state, params);
}
BENCHMARK(BM_ColourChase2DFrame512)->Unit(benchmark::kMillisecond);

void BM_Rainbow2DFrame512(benchmark::State& state)
{
    Rainbow2DMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    params.contour = linearContour();
    params.startColour = RGBData(255, 0, 0);
    runPlayer(state, params);
}
BENCHMARK(BM_Rainbow2DFrame512)->Unit(benchmark::kMillisecond);

void BM_PerlinContourDepth8(benchmark::State& state)
{
    OpenClManager* manager = poclEngine();
    if (!manager) {
        state.SkipWithError("no PoCL device");
        return;
    }
    GradientGenerator generator;
    generator.initialise();
    cl_int status = CL_SUCCESS;
    cl::Image2D image(manager->context(), CL_MEM_READ_WRITE,
                      manager->greyscaleImageFormat(CL_UNORM_INT8, CL_MEM_READ_WRITE), 512, 512, 0, nullptr, &status);
    GradientInitParams params;
    params.width = 512;
    params.height = 512;
    params.contour.kind = ContourParameters::PerlinNoise;
    params.contour.xScale = 4;
    params.contour.yScale = 4;
    params.contour.depth = 8;
    generator.queueGradient(image, params);
    manager->queue().finish();
    for (auto _ : state) {
        generator.queueGradient(image, params);
        manager->queue().finish();
    }
}
BENCHMARK(BM_PerlinContourDepth8)->Unit(benchmark::kMillisecond);

void BM_PerlinNoisePlayerDepth8(benchmark::State& state)
{
    PerlinNoiseMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    params.stops = {{0.0, RGBData(0, 0, 0)}, {1.0, RGBData(255, 200, 0)}};
    params.xScale = 4;
    params.yScale = 4;
    params.tMax = 4;
    params.depth = 8;
    params.seed = 3;
    runPlayer(state, params);
}
BENCHMARK(BM_PerlinNoisePlayerDepth8)->Unit(benchmark::kMillisecond);

void BM_TilesFrame512(benchmark::State& state)
{
    TilesMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    params.fade = 0.3f;
    params.sequenceCount = 2;
    params.stepCount = 3;
    params.tileWidth = 32;
    params.tileHeight = 32;
    params.xTiles = 16;
    params.yTiles = 16;
    params.tileCount = 600; // above cantor(15, 15) = 495
    params.splitCount = 3;
    params.sequences = {{RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)},
                        {RGBData(255, 255, 0), RGBData(0, 255, 255), RGBData(255, 0, 255)}};
    for (quint32 i = 0; i < params.tileCount; ++i)
        params.randoms.push_back((i * 2654435761u) >> 16);
    runPlayer(state, params);
}
BENCHMARK(BM_TilesFrame512)->Unit(benchmark::kMillisecond);

void BM_GradientMeshFrame512(benchmark::State& state)
{
    GradientMeshMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    params.xCount = 5;
    params.yCount = 5;
    params.extraStops = 4;
    params.stopJitter = 0.5f;
    params.weight = 0.5f;
    params.dynamicWeights = true;
    params.dynamicWeightRate = 2;
    params.seed = 7;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    runPlayer(state, params);
}
BENCHMARK(BM_GradientMeshFrame512)->Unit(benchmark::kMillisecond);

void BM_Particles500Frame512(benchmark::State& state)
{
    ParticleMediaPlayerInitParams params;
    params.width = 512;
    params.height = 512;
    ParticleSystemPresets::initialiseForStarfield(QSize(512, 512), 4, 500, 100.0f, 1.0f,
                                                  RGBData(255, 255, 255, 255, RGBData::CompleteColour), false,
                                                  RGBData(0, 0, 0, 255, RGBData::CompleteColour), params.sysParams);
    runPlayer(state, params);
}
BENCHMARK(BM_Particles500Frame512)->Unit(benchmark::kMillisecond);

} // namespace
