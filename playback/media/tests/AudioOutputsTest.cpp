// Audio outputs: the category pools' arbitration, the workers on their own threads with a fake
// sink, and the audio play element's clock, fades and ducking.

#include "playback/PlaybackEngine.h"
#include "playback/media/AudioOutputs.h"

#include "testsupport/TempDir.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A mono 16-bit WAV file of the length at 8 kHz.
QString writeWav(const QString& path, int ms)
{
    const quint32 samples = quint32(8 * ms);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16((i % 16) * 1000);
    return path;
}

struct SinkLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    void add(std::string s)
    {
        std::lock_guard<std::mutex> hold(mutex);
        calls.push_back(std::move(s));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return std::exchange(calls, {});
    }
};

class FakeSink : public AudioSink {
public:
    explicit FakeSink(SinkLog& log) : m_log(log) {}
    void setVolume(double v) override { m_log.add("volume " + std::to_string(v)); }
    void setBufferSize(qint64 bytes) override { m_log.add("buffer " + std::to_string(bytes)); }
    void start(QIODevice* source) override
    {
        auto* stream = static_cast<AudioStream*>(source);
        m_log.add("start " + std::to_string(stream->positionMs()));
        m_state = Active;
    }
    void stop() override
    {
        m_log.add("stop");
        m_state = Stopped;
    }
    State state() const override { return m_state; }

private:
    SinkLog& m_log;
    State m_state = Stopped;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = writeWav(dir.filePath(QStringLiteral("tone.wav")), 8000);
        other = writeWav(dir.filePath(QStringLiteral("other.wav")), 1000);
        setAudioSinkFactory([this](int rate, int channels) {
            log.add("sink " + std::to_string(rate) + " " + std::to_string(channels));
            return std::make_unique<FakeSink>(log);
        });
    }
    void TearDown() override { setAudioSinkFactory({}); }
    static void sync(PlayAudioParam::AudioWorkers& pool)
    {
        for (AudioWorker* w : pool.allWorkers())
            w->sync();
    }

    TestSupport::TempDir dir;
    QString file;
    QString other;
    SinkLog log;
};

} // namespace

TEST_F(AudioTest, AHigherRequestTakesTheLowestWorkerAndAReleaseHandsItBack)
{
    PlayAudioParam output;
    PlayAudioParam::AudioWorkers& pool = output.category(PlayAudioParam::Alert);
    const qint32 low = pool.request(file, 1);
    const qint32 mid = pool.request(file, 2);
    AudioWorker* lowWorker = pool.worker(low);
    ASSERT_TRUE(lowWorker && pool.worker(mid));
    lowWorker->postSource(file);
    sync(pool);
    log.take();

    const qint32 high = pool.request(other, 3);
    EXPECT_EQ(pool.worker(high), lowWorker);
    EXPECT_FALSE(pool.hasWorker(low));
    EXPECT_TRUE(lowWorker->source().isEmpty());
    sync(pool);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"stop"}));

    pool.release(high);
    EXPECT_EQ(pool.worker(low), lowWorker); // the waiting request gets it back
    EXPECT_FALSE(output.requestStream(2, file, 9)); // no such category
}

TEST_F(AudioTest, TheSameFileAskedForAgainInThePassKeepsItsWorkerWithoutAStop)
{
    PlayAudioParam output;
    PlayAudioParam::AudioWorkers& pool = output.category(PlayAudioParam::Background);
    qint32 id = pool.request(file, 5);
    AudioWorker* worker = pool.worker(id);
    worker->postSource(file);
    worker->postPlayAt(0);
    sync(pool);
    log.take();
    pool.release(id);
    id = pool.request(file, 5);
    EXPECT_EQ(pool.worker(id), worker);
    EXPECT_EQ(worker->source(), file);
    output.stopReleased();
    sync(pool);
    EXPECT_EQ(log.take(), (std::vector<std::string>{}));

    // Let go for good: stopped after the pass and back in the store.
    pool.release(id);
    EXPECT_EQ(pool.releasedWorkers(), 1u);
    output.stopReleased();
    sync(pool);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"stop"}));
    EXPECT_EQ(pool.idleWorkers(), 2u);
    EXPECT_TRUE(worker->source().isEmpty());
}

TEST_F(AudioTest, MutingSetsEveryAssignedWorkersGainToZero)
{
    PlayAudioParam output;
    PlayAudioParam::AudioWorkers& background = output.category(PlayAudioParam::Background);
    PlayAudioParam::AudioWorkers& alert = output.category(PlayAudioParam::Alert);
    AudioWorker* a = background.worker(background.request(file, 1));
    AudioWorker* b = alert.worker(alert.request(file, 1));
    output.setVolume(50);
    output.setMuted(true);
    a->sync();
    b->sync();
    EXPECT_EQ(a->sinkVolume(), 0.0);
    EXPECT_EQ(b->sinkVolume(), 0.0);
    output.setMuted(false);
    a->sync();
    EXPECT_EQ(a->sinkVolume(), 0.5);
}

TEST_F(AudioTest, PlayAtStartsTheSinkAtThePositionThenFollows)
{
    PlayAudioParam output;
    PlayAudioParam::AudioWorkers& pool = output.category(PlayAudioParam::Background);
    AudioWorker* worker = pool.worker(pool.request(file, 1));
    worker->postSource(file);
    worker->postPlayAt(2500);
    worker->postPlayAt(2600);
    sync(pool);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"sink 8000 1", "volume 1.000000", "buffer 1600", "start 2500"}));
    EXPECT_EQ(worker->stream().sampleRate(), 8000);
    // The sink has read nothing yet: the pending seek takes the newer position.
    EXPECT_EQ(worker->stream().positionMs(), 2600);
}

TEST_F(AudioTest, WithoutAnAudioDeviceTheWorkerStaysSilent)
{
    setAudioSinkFactory({});
    PlayAudioParam output;
    PlayAudioParam::AudioWorkers& pool = output.category(PlayAudioParam::Background);
    AudioWorker* worker = pool.worker(pool.request(file, 1));
    worker->postSource(file);
    worker->postPlayAt(100);
    worker->postStop();
    sync(pool);
    EXPECT_EQ(worker->sink(), nullptr);
    EXPECT_TRUE(log.take().empty());
}

namespace {

struct Playback : PlaybackBase {
    Playback(PlaybackEngine& engine, qint32 id, qint16 priority, qint32 serial) : PlaybackBase(engine, id)
    {
        running = true;
        settings.priority = priority;
        startSerial = serial;
    }
};

} // namespace

TEST_F(AudioTest, TheElementLoopsItsWindowFollowsTheClockAndFades)
{
    PlaybackEngine engine;
    Playback p(engine, 1, 0, 1);
    PlayAudioParam output;
    auto owned = std::make_unique<PlayElAudio>(p, 1);
    PlayElAudio* e = owned.get();
    e->initialise(output, AudioClip{3, file, PlayAudioParam::Background, 2000, 6000}, 100, 100, 0);
    std::unique_ptr<PlayEl> handle = std::move(owned);
    output.addPlayEl(handle, false);
    ASSERT_TRUE(e->stream().hasWorker());
    EXPECT_EQ(e->clipPosition(100 + 450), 2500);
    EXPECT_EQ(e->clipPosition(100), 2000);

    p.time = 150;
    output.refresh();
    EXPECT_EQ(e->soundingLevel(), 0x8000);
    EXPECT_TRUE(e->hasFlag(PlayEl::Used));
    EXPECT_EQ(e->lastPosition(), 2500);
    p.time = 154; // 40 ms on: not re-sent
    output.refresh();
    EXPECT_EQ(e->lastPosition(), 2500);
    p.time = 156;
    output.refresh();
    EXPECT_EQ(e->lastPosition(), 2560);
    p.time = 500; // 4000 ms: the window loops back
    output.refresh();
    EXPECT_EQ(e->lastPosition(), 2000);
    EXPECT_EQ(e->soundingLevel(), 0x10000);

    // A release fades out from the level it had.
    e->release(output, 500, 100, false);
    p.time = 550;
    output.refresh();
    EXPECT_EQ(e->soundingLevel(), 0x8000);
    p.time = 601;
    output.refresh();
    EXPECT_EQ(e->state(), PlayEl::Ended);
    EXPECT_FALSE(e->stream());
    output.stopReleased();
}

TEST_F(AudioTest, AHigherPlaybackDucksTheLowerOneOfItsCategory)
{
    PlaybackEngine engine;
    Playback high(engine, 1, 5, 1);
    Playback low(engine, 2, 0, 2);
    PlayAudioParam output;
    auto add = [&](Playback& p, qint32 fade) {
        auto owned = std::make_unique<PlayElAudio>(p, 1);
        PlayElAudio* e = owned.get();
        e->initialise(output, AudioClip{1, file, PlayAudioParam::Alert, 0, 8000}, 0, fade, 0);
        std::unique_ptr<PlayEl> handle = std::move(owned);
        output.addPlayEl(handle, false);
        return e;
    };
    PlayElAudio* lower = add(low, 0);
    PlayElAudio* higher = add(high, 100);
    ASSERT_EQ(output.playEls().front().get(), higher);
    high.time = low.time = 50;
    output.refresh();
    EXPECT_EQ(higher->soundingLevel(), 0x8000);
    EXPECT_EQ(lower->soundingLevel(), 0x8000);
    high.time = low.time = 100;
    output.refresh();
    EXPECT_EQ(lower->soundingLevel(), 0);
    EXPECT_FALSE(lower->hasFlag(PlayEl::Used));

    // Pausing the engine stops the sound; normal play starts it again.
    engine.pauseClock();
    high.time = low.time = 101;
    output.refresh();
    EXPECT_FALSE(higher->hasFlag(PlayEl::Mature));
}
