// The recording preset: frame periods and counts, the summary, frames copied from a DMX
// recording written by the test (the recording's own files, read back through the recordings'
// reader) into a frame array, and the recordings and times a build refuses.

#include "programming/presets/RecordingPreset.h"

#include "FrameArrayTestProject.h"

#include "io/DmxRecordingFiles.h"
#include "playback/DmxRecordingLookup.h"
#include "programming/StaticPresetRecords.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <array>
#include <cmath>

namespace {

// Channel c of universe u at frame f of the recording.
quint8 recorded(int universe, int frame, int channel) { return quint8(universe * 100 + frame * 7 + channel); }

class RecordingPresetTest : public PresetTest::FrameArrayProject {
protected:
    void SetUp() override
    {
        PresetTest::FrameArrayProject::SetUp();
        setDmxRecordingsBaseFolder(dir.path());
        RecordingPreset::registerBuilders();
    }
    void TearDown() override
    {
        DmxRecordingLookup::install({});
        clearDmxRecordingsBaseFolder();
        PresetTest::FrameArrayProject::TearDown();
    }

    // Universes 1 and 2, a frame every 40 ms for a second.
    QUuid writeRecording()
    {
        const QUuid uuid = QUuid::createUuid();
        const QString folder = dmxRecordingFolder(uuid);
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/recording")));
        DmxUniverseSet universes(65535);
        universes.set(1);
        universes.set(2);
        DmxRecordingMetadata metadata;
        metadata.duration = 1000;
        metadata.setUniverses(universes);
        metadata.setFrameRate(1, 25.0);
        metadata.setFrameRate(2, 25.0);
        {
            DmxRecordingFileSet set(folder + QStringLiteral("/recording/"), universes, 1000);
            EXPECT_TRUE(set.open(true));
            for (int frame = 0; frame < 25; ++frame)
                for (int u = 1; u <= 2; ++u) {
                    std::array<quint8, 512> channels{};
                    for (int c = 0; c < 512; ++c)
                        channels[std::size_t(c)] = recorded(u, frame, c);
                    set.writeFrame(quint16(u), channels.data(), 512, qint64(frame) * 40000000);
                }
            EXPECT_TRUE(set.flush());
        }
        QFile file(folder + QStringLiteral("/metadata"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(metadata.toJson());
        return uuid;
    }
    void installRecording(const QUuid& uuid, double frameRate, qint64 durationMs = 1000)
    {
        DmxRecordingLookup::install([=](quint32 number) -> std::optional<DmxRecordingInfo> {
            if (number != 9)
                return std::nullopt;
            DmxRecordingInfo info;
            info.number = 9;
            info.uuid = uuid;
            info.durationMs = durationMs;
            info.frameRate = frameRate;
            info.name = QStringLiteral("Take 1");
            info.universes = {1, 2};
            return info;
        });
    }
};

} // namespace

TEST(RecordingPresetFrames, PeriodsCountsAndSummary)
{
    EXPECT_EQ(RecordingPreset::framePeriod(25.0), 40u);
    EXPECT_EQ(RecordingPreset::framePeriod(30.0), 33u); // truncated
    EXPECT_EQ(RecordingPreset::framePeriod(1000.0), 1u);
    // Rates that give no usable period are refused.
    for (double rate : {0.0, -5.0, 1000.5, std::nan("")})
        EXPECT_EQ(RecordingPreset::framePeriod(rate), 0u) << rate;

    // The count ends at the out time or the recording's end, never past it.
    EXPECT_EQ(RecordingPreset::frameCount(0, 1000, 1000, 40), 25u);
    EXPECT_EQ(RecordingPreset::frameCount(500, 99999, 1000, 40), 12u);
    EXPECT_EQ(RecordingPreset::frameCount(200, 600, 1000, 40), 10u);
    EXPECT_EQ(RecordingPreset::frameCount(600, 600, 1000, 40), 0u);
    EXPECT_EQ(RecordingPreset::frameCount(0, 1000, 1000, 0), 0u);

    DmxRecordingLookup::install([](quint32 number) -> std::optional<DmxRecordingInfo> {
        DmxRecordingInfo info;
        info.number = number;
        info.name = QStringLiteral("Take 1");
        return info;
    });
    DmxRecordingParameters p;
    p.recording = 9;
    p.loop = {true, 2000};
    p.start = 1500;
    p.end = 3000;
    EXPECT_EQ(RecordingPreset::summary(p).toStdString(), "Recording \"Take 1\", Period 2s, In Time 1.5, Out Time 3");
    p.loop = {false, 4};
    EXPECT_EQ(RecordingPreset::summary(p).toStdString(), "Recording \"Take 1\", Count 4, In Time 1.5, Out Time 3");
    DmxRecordingLookup::install({});
}

TEST_F(RecordingPresetTest, FramesCopyTheRecordedSlices)
{
    const QUuid uuid = writeRecording();
    DmxRecordingFileSet data = loadDmxRecording(uuid);
    ASSERT_FALSE(data.isEmpty());
    const RecordingPreset::FrameReader read = [&data](quint16 u, qint64 t, quint8* out) { return data.readFrame(u, t, out); };
    // Three channels from 10 of universe 2, then two from 0 of universe 1, then a universe the
    // recording does not hold (its slice repeats what the buffer last held).
    const std::vector<RecordingPreset::Slice> layout = {{2, 10, 3}, {1, 0, 2}, {7, 4, 1}};
    FrameArrayRgbWriter writer;
    ASSERT_EQ(writer.openPlain(frameArray, folder(), get<FrameArray>(FrameArray::ArrayId, frameArray)->getUuid(-1), 6, 10),
              FrameArrayRgbWriter::Created);
    RecordingPreset::copyFrames(layout, read, 200, 40, 10, writer, cancel);
    writer.complete();
    writer.close();
    const auto [frames, bytes] = built();
    ASSERT_EQ(frames, 10u);
    ASSERT_EQ(bytes.size(), 60);
    for (int i = 0; i < 10; ++i) {
        const int f = 5 + i; // 200 ms is frame 5 of the recording
        const char* row = bytes.constData() + i * 6;
        EXPECT_EQ(quint8(row[0]), recorded(2, f, 10)) << i;
        EXPECT_EQ(quint8(row[2]), recorded(2, f, 12)) << i;
        EXPECT_EQ(quint8(row[3]), recorded(1, f, 0)) << i;
        EXPECT_EQ(quint8(row[4]), recorded(1, f, 1)) << i;
        EXPECT_EQ(quint8(row[5]), recorded(1, f, 4)) << i; // the buffer as universe 1 left it
    }
}

TEST_F(RecordingPresetTest, RefusedRecordingsAndTimesBuildNothing)
{
    const QUuid uuid = writeRecording();
    const auto builder = FrameArrayBuilders::find(15);
    ASSERT_TRUE(builder);
    DmxRecordingParameters p;
    p.recording = 9;
    p.start = 0;
    p.end = 1000;

    struct Case {
        const char* what;
        QUuid uuid;
        double rate;
        qint64 duration;
        qint32 in, out;
        quint32 recording;
    };
    const Case cases[] = {
        {"missing recording", uuid, 25, 1000, 0, 1000, 10},
        {"no data", QUuid(), 25, 1000, 0, 1000, 9},
        {"negative in time", uuid, 25, 1000, -10, 1000, 9},
        {"out before in", uuid, 25, 1000, 500, 400, 9},
        {"shorter than the in time", uuid, 25, 100, 200, 1000, 9},
        {"frame rate 0", uuid, 0, 1000, 0, 1000, 9},
        {"frame rate above 1000", uuid, 1500, 1000, 0, 1000, 9},
        {"data that is not there", QUuid::createUuid(), 25, 1000, 0, 1000, 9},
    };
    for (const Case& c : cases) {
        installRecording(c.uuid, c.rate, c.duration);
        p.recording = c.recording;
        p.start = c.in;
        p.end = c.out;
        EXPECT_EQ(builder(fragment(15, p), cancel, 1), 0) << c.what;
        EXPECT_EQ(built().first, 0u) << c.what;
    }

    // A good recording builds its frames (no fixture of the element is patched: no channels).
    installRecording(uuid, 25);
    p.recording = 9;
    p.start = 200;
    p.end = 99999;
    EXPECT_EQ(builder(fragment(15, p), cancel, 2), 1);
    QFile file(mainFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(12);
    ASSERT_EQ(header.size(), 12);
    EXPECT_EQ(quint8(header[11]), 20); // (1000 - 200) / 40 frames
}
