// The effect players on the PoCL CPU device, one 512 x 512 frame each (the launch and its
// completion): the gradient-based players (goal under 5 ms on 4 cores, POCL_MAX_PTHREAD_COUNT=4)
// and a Perlin contour of depth 8 (goal under 15 ms).

#include "opencl/OpenClEffectPlayers.h"
#include "opencl/OpenClManager.h"

#include <benchmark/benchmark.h>

namespace {

OpenClManager* engine()
{
    static OpenClManager* manager = [] {
        auto* m = static_cast<OpenClManager*>(createOpenClManager(nullptr));
        for (const auto& d : m->getComputeDevices())
            if (d->getPlatformName().contains(QStringLiteral("Portable Computing Language"))) {
                m->initialise(d->platformIndex, d->deviceIndex);
                break;
            }
        return m;
    }();
    return manager->isInitialised() ? manager : nullptr;
}

void runPlayer(benchmark::State& state, const MediaPlayerInitParams& params)
{
    OpenClManager* manager = engine();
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
    OpenClManager* manager = engine();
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

} // namespace
