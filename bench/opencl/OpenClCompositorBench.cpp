// The compute library on the PoCL CPU device: one composed frame of 100,000 pixels (8 contents,
// 2 adjustments, final pass, copy and map) once the lookups exist, and initialise with PoCL's
// kernel cache warm. Goals: a frame under 10 ms on 4 cores (POCL_MAX_PTHREAD_COUNT=4 limits PoCL's
// threads to 4); initialise under 2 s.

#include "opencl/OpenClCompositor.h"
#include "opencl/OpenClManager.h"

#include "model/Composition.h"
#include "playback/PlayElQmz.h"
#include "playback/PlaybackEngine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

struct Engine {
    OpenClManager* manager = nullptr;
    int platform = -1;
    int device = -1;

    Engine()
    {
        manager = static_cast<OpenClManager*>(createOpenClManager(nullptr));
        for (const auto& d : manager->getComputeDevices()) {
            if (d->getPlatformName().contains(QStringLiteral("Portable Computing Language"))) {
                platform = d->platformIndex;
                device = d->deviceIndex;
                break;
            }
        }
    }
    ~Engine() { delete manager; }
    bool ready()
    {
        return manager->isInitialised() || (platform >= 0 && manager->initialise(platform, device));
    }
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

class Element : public PlayElQmz {
public:
    Element(PlaybackBase& playback, void* holder) : PlayElQmz(playback, 1), m_holder(holder) {}
    qint32 getLevel() const override { return 65536; }
    bool getImageRef(void*& image) override
    {
        image = m_holder;
        return true;
    }
    bool refreshReleasing(PlayParamBase&) override { return true; }
    bool refreshNormal(PlayParamBase&) override { return true; }
    bool isTransparent() const override { return false; }

private:
    void* m_holder;
};

void BM_ComposeFrame100kPixels(benchmark::State& state)
{
    if (!engine().ready()) {
        state.SkipWithError("no PoCL device");
        return;
    }
    constexpr int width = 400;
    constexpr int height = 250; // 100,000 pixels
    {
        PlaybackEngine playbackEngine;
        PlaybackBase& playback = *playbackEngine.fixedPlayback(PlaybackEngine::EditorPlayback);
        std::unique_ptr<Compositor> compositor = engine().manager->createCompositor();
        Compositor::PixelSink sink = compositor->startMemoryInitialise(width * height);
        compositor->bounds = CompositorBounds{0, 0, width - 1, height - 1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                sink(quint32(y * width + x), float(x), float(y),
                     ModelData{ModelData::HasWhite, {0, 0, 0}, {255, 255, 255}, 0});
        compositor->finishMemoryInitialise();

        // Eight contents of 200 x 125 pixels, half transparent so that all of them blend.
        std::vector<std::array<quint16, 4>> pixels(200 * 125, {20000, 40000, 60000, 32768});
        cl_int status = CL_SUCCESS;
        cl::Image2D image(engine().manager->context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                          cl::ImageFormat(CL_RGBA, CL_UNORM_INT16), 200, 125, 0, pixels.data(), &status);
        cl_mem holder = image();
        std::vector<std::unique_ptr<Element>> elements;
        std::vector<ContentTarget> targets(8);
        std::vector<ContentTargetInstance> instances(8);
        for (int c = 0; c < 8; ++c) {
            elements.push_back(std::make_unique<Element>(playback, &holder));
            targets[c].size = QSize(200, 125);
            targets[c].rotation = c * 10 << 16;
            instances[c].position = QPointF((c % 4) * 60, (c / 4) * 100);
        }
        Adjustment adjustments[2];
        for (int a = 0; a < 2; ++a) {
            adjustments[a].size = QSize(150, 150);
            adjustments[a].position = QPointF(a * 200, 50);
            adjustments[a].setRedGain(0.5f);
        }
        unsigned int frame = 0;
        auto compose = [&] {
            ++frame;
            compositor->resetComposition();
            for (int c = 0; c < 8; ++c)
                compositor->doComposition(elements[c].get(), unsigned(c), unsigned(c), targets[c], instances[c], 65536,
                                          nullptr);
            for (int a = 0; a < 2; ++a)
                compositor->applyAdjustment(unsigned(a), adjustments[a], nullptr);
            compositor->endComposition(65536);
            compositor->requestOutput(frame);
            benchmark::DoNotOptimize(compositor->getOutput(frame).first);
            compositor->releaseOutput(frame);
        };
        // The first frame builds the lookups (and lets the device prepare its kernels).
        compose();
        compose();
        for (auto _ : state)
            compose();
    }
}
BENCHMARK(BM_ComposeFrame100kPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InitialiseWithWarmKernelCache(benchmark::State& state)
{
    if (!engine().ready()) { // the first build fills PoCL's cache
        state.SkipWithError("no PoCL device");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine().manager->initialise(engine().platform, engine().device));
}
BENCHMARK(BM_InitialiseWithWarmKernelCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
