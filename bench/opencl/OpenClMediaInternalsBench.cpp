// The video and text internals on the PoCL CPU device. Goal: a 1920 x 1080 YUV 4:2:0 frame
// uploaded (three planes with padded lines) and converted in under 10 ms on 4 cores
// (POCL_MAX_PTHREAD_COUNT=4). Beside it, for comparison: a packed 1080p frame cropped through the
// staging buffer, and one scrolling text frame of 512 x 128.

#include "bench/opencl/PoclEngine.h"
#include "opencl/OpenClManager.h"
#include "opencl/OpenClTextMediaInternals.h"
#include "opencl/OpenClVideoMediaInternals.h"

#include "playback/MediaPlayerInitParams.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Width = 1920, Height = 1080;

void runVideo(benchmark::State& state, Image& frame, const QRect& crop, float blackLevel)
{
    OpenClManager* manager = poclEngine();
    if (!manager) {
        state.SkipWithError("no PoCL device");
        return;
    }
    OpenClVideoMediaInternals video;
    if (!video.initialise(QSize(Width, Height), crop, frame.format())) {
        state.SkipWithError("internals not initialised");
        return;
    }
    // The first launch compiles the kernel for the device: not part of a frame.
    video.transferImage(frame, blackLevel, nullptr, false);
    manager->queue().finish();
    for (auto _ : state) {
        if (!video.transferImage(frame, blackLevel, nullptr, false)) {
            state.SkipWithError("transfer failed");
            break;
        }
        manager->queue().finish();
    }
}

void BM_Yuv420Upload1080p(benchmark::State& state)
{
    // Lines padded to 32 bytes, as decoders deliver them.
    const int lumaLine = 1920 + 32, chromaLine = 960 + 32;
    std::vector<unsigned char> luma(size_t(lumaLine * Height), 100);
    std::vector<unsigned char> u(size_t(chromaLine * Height / 2), 90);
    std::vector<unsigned char> v(size_t(chromaLine * Height / 2), 170);
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = static_cast<unsigned char>(16 + i % 220);
    Image frame({luma.data(), u.data(), v.data()}, Width, Height, {lumaLine, chromaLine, chromaLine},
                Image::FormatYuv420Planar);
    runVideo(state, frame, QRect(), 0.0f);
}
BENCHMARK(BM_Yuv420Upload1080p)->Unit(benchmark::kMillisecond);

void BM_PackedCropUpload1080p(benchmark::State& state)
{
    Image frame(Width, Height, Image::FormatRgb32);
    frame.fill(0x204060);
    runVideo(state, frame, QRect(100, 50, 1600, 900), 0.05f);
}
BENCHMARK(BM_PackedCropUpload1080p)->Unit(benchmark::kMillisecond);

void BM_ScrollingTextFrame512x128(benchmark::State& state)
{
    OpenClManager* manager = poclEngine();
    if (!manager) {
        state.SkipWithError("no PoCL device");
        return;
    }
    OpenClTextMediaInternals text;
    std::vector<unsigned char> bitmap(size_t(2048 * 100));
    for (size_t i = 0; i < bitmap.size(); ++i)
        bitmap[i] = static_cast<unsigned char>(i * 7);
    if (!text.initialise(512, 128) || !text.updateBuffer(QSize(2048, 100), bitmap.data(), 10)) {
        state.SkipWithError("internals not initialised");
        return;
    }
    TextMediaPlayerInitParams params;
    params.period = 1000;
    params.properties.scroll = 0;
    params.properties.blend = 8;
    text.runKernel(0, params);
    manager->queue().finish();
    int time = 1;
    for (auto _ : state) {
        text.runKernel(time++, params);
        manager->queue().finish();
    }
}
BENCHMARK(BM_ScrollingTextFrame512x128)->Unit(benchmark::kMillisecond);

} // namespace
