// Reading frames from a mapped frame array of 100 MB (goal: at least 1 GB/s of frame data on one
// core, no lock and no copy per read). Each iteration sweeps the playback position over the whole
// array, as a play element does, and consumes every byte of the frames it lands on; the per-channel
// read that play elements use is measured beside it.

#include "playback/FrameArrayStore.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace {

constexpr quint32 Width = 3 * 170 * 100; // a 170 x 100 pixel matrix
constexpr quint32 Frames = 2000;         // 102 MB of frames

class MappedArray {
public:
    MappedArray()
    {
        folder = dir.path() + "/framearrays/";
        QDir().mkpath(folder);
        const QUuid id = QUuid::createUuid();
        FrameArrayStore::Reference writer;
        if (FrameArrayStore::create(1, folder, id, Width, Frames, writer) != 1)
            return;
        std::vector<quint8> frame(Width);
        for (quint32 f = 0; f < Frames; ++f) {
            for (quint32 b = 0; b < Width; ++b)
                frame[b] = quint8(f + b);
            FrameArrayStore::writeBytes(writer, f, 0, Width, frame.data());
        }
        FrameArrayStore::completeWrite(writer);
        writer.reset();
        reader = FrameArrayStore::openForPlayback(1, folder, FrameArrayStore::MainArray, -1);
    }
    ~MappedArray()
    {
        reader.reset();
        FrameArrayStore::clear();
    }

    QTemporaryDir dir;
    QString folder;
    FrameArrayStore::Reference reader;
};

void BM_ReadWholeFrames(benchmark::State& state)
{
    MappedArray array;
    if (!array.reader) {
        state.SkipWithError("the frame array could not be built");
        return;
    }
    const MappedFile* file = array.reader->file();
    const qint32 step = qint32(0x10000 / (Frames - 1));
    quint64 bytes = 0;
    for (auto _ : state) {
        quint64 sum = 0;
        for (qint32 position = 0; position <= 0x10000; position += step) {
            const std::span<const quint8> frame = FrameArrayStore::frameAt(file, position);
            for (quint8 b : frame)
                sum += b;
            bytes += frame.size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(qint64(bytes));
}
BENCHMARK(BM_ReadWholeFrames)->Unit(benchmark::kMillisecond);

// One byte per call: every channel of a frame, as the play elements of a pixel matrix read it.
void BM_ReadChannels(benchmark::State& state)
{
    MappedArray array;
    if (!array.reader) {
        state.SkipWithError("the frame array could not be built");
        return;
    }
    const FrameArrayStore::Reference& ref = array.reader;
    const qint32 step = qint32(0x10000 / 63);
    quint64 bytes = 0;
    for (auto _ : state) {
        quint64 sum = 0;
        for (qint32 position = 0; position <= 0x10000; position += step) {
            for (quint32 channel = 0; channel < Width; ++channel)
                sum += FrameArrayStore::readChannel(ref, channel, position);
            bytes += Width;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(qint64(bytes));
}
BENCHMARK(BM_ReadChannels)->Unit(benchmark::kMillisecond);

} // namespace
