// The compose stage of 40 compositor elements on the fallback engine (goal: a pass under 1 ms),
// and a video player decoding a 1920 x 1080 clip frame by frame (goal: 30 frames a second while
// the 10 ms engine tick holds, so each frame's work on the playback thread stays well under a
// tick and a decode under 33 ms).

#include "media/tests/ClipWriter.h"
#include "playback/KernelManager.h"
#include "playback/media/CompositorElement.h"
#include "playback/media/MediaPlayers.h"

#include "output/Controller.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void CompositorPassOf40Elements(benchmark::State& state)
{
    static const DummyKernelManager fallback(false);
    std::vector<std::unique_ptr<CompositorElement>> elements;
    for (int i = 0; i < 40; ++i) {
        auto* c = new Controller;
        c->setType(i % 2 ? 5 : 4);
        elements.push_back(std::make_unique<CompositorElement>(
            Archive::ConstObjectPtr<Controller>(Archive::ObjectPtr(c)), i, nullptr, &fallback));
    }
    qint64 t = 0;
    for (auto _ : state) {
        for (auto& e : elements)
            e->collectOutput();
        for (auto& e : elements)
            e->compose(++t);
    }
}
BENCHMARK(CompositorPassOf40Elements)->Unit(benchmark::kMicrosecond);

class DiscardingInternals : public VideoMediaInternals {
public:
    unsigned int getAcceptedFormat(unsigned int) override { return Image::FormatRgb32; }
    bool initialise(const QSize&, const QRect&, Image::Format) override { return true; }
    bool transferImage(Image& image, float, const int*, bool) override
    {
        benchmark::DoNotOptimize(image.bits());
        return true;
    }
};

void VideoPlayerFrameAt1080p(benchmark::State& state)
{
    QTemporaryDir dir;
    VideoMediaPlayerInitParams params;
    params.filePath = dir.filePath(QStringLiteral("hd.mkv"));
    if (!cliptest::writeClip(params.filePath, 1920, 1080, 30, 30)) {
        state.SkipWithError("cannot write the clip");
        return;
    }
    params.playLength = 1000;
    params.clipWindow[1] = 1000;
    VideoMediaPlayer player(std::make_unique<DiscardingInternals>(), params);
    player.initPlayer();
    qint32 tick = 0;
    void* image = nullptr;
    for (auto _ : state) {
        // One new frame every 3.3 ticks at 30 fps: each iteration is one frame's decode.
        tick += 3;
        player.generateFrame({tick});
        player.getImageRef(image);
    }
}
BENCHMARK(VideoPlayerFrameAt1080p)->Unit(benchmark::kMillisecond);

} // namespace
