// Dynamic text and DMX recordings on the playback and build threads:
// - TextGenerator::sample over a 512 x 64 target, one whole frame per iteration (goal: under
//   1 ms per frame);
// - DmxRecordingFileSet::readFrame of one universe at a random time (goal: under 50 us);
// - opening a one-hour, 40 fps, 16-universe recording, which indexes every frame file (goal:
//   under 2 s). Every universe changes on every tenth frame (4 records a second, 14,400 per
//   universe), which keeps the files at about 240 MB on disk.

#include "io/DmxRecordingFiles.h"
#include "io/TextGenerator.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

namespace {

std::shared_ptr<BitmapFont> blockFont(qint32 height)
{
    auto font = std::make_shared<BitmapFont>();
    font->height = height;
    font->ascent = height * 3 / 4;
    for (char16_t c = 32; c < 127; ++c) {
        BitmapFont::Glyph g;
        g.width = c == ' ' ? 0 : height / 2;
        g.advance = height / 2 + 4;
        g.mask.resize(size_t(g.width) * size_t(height));
        for (size_t bit = 0; bit < g.mask.size(); bit += 3) {
            g.mask.set(bit);
            g.greyLevels.push_back(quint8(100 + bit % 150));
        }
        font->glyphs[c] = g;
    }
    font->glyphs[0xFFFD] = font->glyphs['?'];
    return font;
}

void BM_TextSampleFrame(benchmark::State& state)
{
    TextGenerator& generator = TextGenerator::instance();
    const auto font = blockFont(48);
    generator.setFontSource([font](qint32) -> std::shared_ptr<const BitmapFont> { return font; });
    TextSettings settings;
    settings.font = 1;
    settings.scrollType = TextSettings::ScrollLeft;
    settings.blendWidth = 4;
    generator.buildBuffer(1, 1, QString(), {{TextSegment::Literal, QStringLiteral("Welcome to the Foyer - 2026")}},
                          settings, 512, 64);
    qint32 position = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        for (qint32 y = 0; y < 64; ++y)
            for (qint32 x = 0; x < 512; ++x)
                sum += generator.sample(1, 1, position, 0, x, y);
        benchmark::DoNotOptimize(sum);
        position = (position + 97) & 0xFFFF;
    }
    state.counters["pixels"] = benchmark::Counter(512.0 * 64.0, benchmark::Counter::kIsIterationInvariantRate);
    generator.reset();
    generator.setFontSource({});
}
BENCHMARK(BM_TextSampleFrame)->Unit(benchmark::kMicrosecond);

constexpr int Universes = 16;
constexpr qint64 FrameNs = 25000000; // 40 fps
constexpr int Frames = 40 * 3600;

// One recording made once for the process.
struct Recording {
    QTemporaryDir dir;
    QString folder;
    DmxUniverseSet universes{DmxRecordingFormat::UniverseBits};
    qint64 duration = 0;

    Recording()
    {
        folder = dir.filePath(QStringLiteral("recording"));
        QDir().mkpath(folder);
        for (int u = 0; u < Universes; ++u)
            universes.set(size_t(u));
        DmxRecordingFileSet set(folder, universes, 0);
        set.open(true);
        std::array<quint8, 512> frame{};
        for (int f = 0; f < Frames; ++f) {
            if (f % 10 == 0)
                frame.fill(quint8(f / 10));
            for (int u = 0; u < Universes; ++u)
                set.writeFrame(quint16(u), frame.data(), 512, qint64(f) * FrameNs);
        }
        set.flush();
        duration = set.duration();
    }
};

Recording& recording()
{
    static Recording r;
    return r;
}

void BM_OpenHourLongRecording(benchmark::State& state)
{
    Recording& r = recording();
    for (auto _ : state) {
        DmxRecordingFileSet set(r.folder, r.universes, r.duration);
        if (!set.open(false))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(set.universeCount());
    }
}
BENCHMARK(BM_OpenHourLongRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadFrame(benchmark::State& state)
{
    Recording& r = recording();
    DmxRecordingFileSet set(r.folder, r.universes, r.duration);
    set.open(false);
    std::minstd_rand random(7);
    std::uniform_int_distribution<qint64> time(0, r.duration);
    std::array<quint8, 512> out{};
    int universe = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.readFrame(quint16(universe), time(random), out.data()));
        universe = (universe + 1) % Universes;
    }
}
BENCHMARK(BM_ReadFrame)->Unit(benchmark::kMicrosecond);

} // namespace
