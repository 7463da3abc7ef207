// The timecode and audio buses on an injected millisecond clock: frames arrive as a network input
// would deliver them, and the engine's step is update().

#include "playback/TimeSourceTable.h"

#include "model/ProjectSettings.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

class Buses : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.setClock([this] { return nowMs; });
        table.setListener([this](quint8 source, bool receiving) { changes.emplace_back(source, receiving); });
    }

    // One frame of a running clock at fps, sent at the frame's own time after start.
    void send(int bus, quint32 frameIndex, int fps, bool dropFrame = false, bool force = false, quint32 startSecond = 36000)
    {
        const quint32 second = startSecond + frameIndex / quint32(fps);
        TimeSourceTable::Frame f;
        f.hours = quint8(second / 3600);
        f.minutes = quint8(second / 60 % 60);
        f.seconds = quint8(second % 60);
        f.frameByte = quint8(frameIndex % quint32(fps)) | (dropFrame ? TimeSourceTable::DropFrameBit : 0)
                      | (force ? TimeSourceTable::ForceBit : 0);
        table.timecodeReceived(bus, f);
    }
    // frames of a clock at fps, 1000/fps ms apart, the first one forced into place.
    void run(int bus, int fps, quint32 frames, bool dropFrame = false, quint32 first = 0)
    {
        for (quint32 i = first; i < first + frames; ++i) {
            nowMs = qint64(i) * 1000 / fps;
            send(bus, i, fps, dropFrame, i == first);
        }
    }

    TimeSourceTable table;
    qint64 nowMs = 0;
    std::vector<std::pair<quint8, bool>> changes;
};

} // namespace

TEST_F(Buses, FrameRatesAreDetectedFromTheFramesSeen)
{
    run(0, 25, 50);
    EXPECT_EQ(table.timecodeBusRateIndex(0), TimeSourceTable::Ebu25);
    EXPECT_EQ(table.timecodeBusFrameRate(0), 25);
    const TimeSourceTable::Timecode t = table.timecodeBusTime(0);
    EXPECT_EQ(t.hours, 10);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.frames, 24);

    run(1, 30, 60, true);
    EXPECT_EQ(table.timecodeBusRateIndex(1), TimeSourceTable::Ntsc30);
    run(2, 30, 60, false);
    EXPECT_EQ(table.timecodeBusRateIndex(2), TimeSourceTable::Smpte30);
    run(3, 24, 48);
    EXPECT_EQ(table.timecodeBusRateIndex(3), TimeSourceTable::Film24);
    EXPECT_EQ(changes.front(), std::make_pair(quint8(100), true));
}

TEST_F(Buses, AJumpIsTakenOnTheFifteenthAgreeingFrame)
{
    run(0, 25, 50);
    ASSERT_EQ(table.timecodeBusRateIndex(0), TimeSourceTable::Ebu25);
    const quint32 before = quint32(table.timecodeTicks(0));
    // Two seconds ahead: rejected, 14 times; the fifteenth agreeing frame is taken.
    for (quint32 i = 0; i < 14; ++i) {
        send(0, 100 + i, 25, false, false);
        EXPECT_EQ(quint32(table.timecodeTicks(0)), before) << i;
    }
    send(0, 114, 25, false, false);
    const TimeSourceTable::Timecode t = table.timecodeBusTime(0);
    EXPECT_EQ(t.seconds, 4);
    EXPECT_EQ(t.frames, 14);

    // A forced frame is taken however far it jumps.
    send(0, 25 * 3600, 25, false, true);
    EXPECT_EQ(table.timecodeBusTime(0).hours, 11);
}

TEST_F(Buses, FramesStoppingRegenerateThenStop)
{
    table.setTimecodeBusSettings(0, 15, 15);
    run(0, 25, 50);
    send(0, 50, 25); // a plain frame sets the regeneration deadline
    const qint64 last = nowMs;
    const quint32 at = quint32(table.timecodeTicks(0));
    changes.clear();
    table.update(last + 119);
    EXPECT_EQ(table.timecodeBusState(0), TimeSourceTable::Receiving);
    table.update(last + 120);
    EXPECT_EQ(table.timecodeBusState(0), TimeSourceTable::Regenerating);
    EXPECT_GT(quint32(table.timecodeTicks(0)), at); // the time runs on
    table.update(last + 600);
    EXPECT_EQ(table.timecodeBusState(0), TimeSourceTable::Regenerating);
    table.update(last + 640);
    EXPECT_EQ(table.timecodeBusState(0), TimeSourceTable::Stopped);
    EXPECT_EQ(changes, (std::vector<std::pair<quint8, bool>>{{100, false}, {100, false}}));
    // A new frame brings it back.
    nowMs = last + 700;
    send(0, 50, 25);
    EXPECT_EQ(table.timecodeBusState(0), TimeSourceTable::Receiving);
    EXPECT_EQ(changes.back(), std::make_pair(quint8(100), true));

    // Without regeneration the bus stops at the rate's time-out.
    table.setTimecodeBusSettings(1, 0, 15);
    run(1, 25, 50);
    changes.clear();
    table.update(nowMs + 119);
    EXPECT_EQ(table.timecodeBusState(1), TimeSourceTable::Receiving);
    table.update(nowMs + 120);
    EXPECT_EQ(table.timecodeBusState(1), TimeSourceTable::Stopped);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(Buses, DisabledBusesIgnoreTheirInput)
{
    table.setSourceEnabled(105, false);
    run(5, 25, 10);
    EXPECT_EQ(table.timecodeBusState(5), TimeSourceTable::NeverReceived);
    table.setSourceEnabled(201, false);
    std::array<quint8, TimeSourceTable::AudioDataSize> bands{};
    table.audioReceived(1, bands.data(), bands.size());
    EXPECT_FALSE(table.isAudioBusActive(1));
    // Unknown buses and sources change nothing.
    table.timecodeReceived(12, {});
    table.audioReceived(-1, bands.data(), bands.size());
    table.setSourceEnabled(99, false);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(table.audioBandLevel(7, 0, 0, false), 0);
    EXPECT_EQ(table.audioBandLevel(0, 31, 0, false), 0);
}

TEST_F(Buses, AudioGoesInactiveASecondAfterItsLastInput)
{
    std::array<quint8, TimeSourceTable::AudioDataSize> bands{};
    bands[3] = 100;                               // channel 0, band 3
    bands[TimeSourceTable::AudioBands + 3] = 50;  // channel 1, band 3
    bands[2 * TimeSourceTable::AudioBands + 3] = 7; // second set, channel 0
    nowMs = 5000;
    table.audioReceived(2, bands.data(), bands.size());
    EXPECT_TRUE(table.isAudioBusActive(2));
    EXPECT_EQ(table.audioBandLevel(2, 3, 0, false), 100);
    EXPECT_EQ(table.audioBandLevel(2, 3, 1, false), 50);
    EXPECT_EQ(table.audioBandLevel(2, 3, 2, false), 75);
    EXPECT_EQ(table.audioBandLevel(2, 3, 0, true), 7);
    table.update(5999);
    EXPECT_TRUE(table.isAudioBusActive(2));
    table.update(6000);
    table.update(7000);
    EXPECT_FALSE(table.isAudioBusActive(2));
    EXPECT_EQ(changes, (std::vector<std::pair<quint8, bool>>{{202, true}, {202, false}}));
}

namespace {
class BusSettings : public ModelTest::ProjectDatabase {};
} // namespace

TEST_F(BusSettings, AreReadFromTheProject)
{
    TimecodeBuses settings;
    settings.setRegenerateFrames(4, 0);
    settings.setIgnoreJumpFrames(4, 2);
    add(0, settings, 3);
    TimeSourceTable table;
    qint64 now = 0;
    table.setClock([&] { return now; });
    table.loadSettings();
    TimeSourceTable::Frame f;
    f.seconds = 1;
    f.frameByte = TimeSourceTable::ForceBit;
    table.timecodeReceived(4, f);
    // Two agreeing frames confirm a jump.
    f.frameByte = 0;
    f.minutes = 5;
    table.timecodeReceived(4, f);
    EXPECT_EQ(table.timecodeBusTime(4).minutes, 0);
    f.frameByte = 1;
    table.timecodeReceived(4, f);
    EXPECT_EQ(table.timecodeBusTime(4).minutes, 5);
    // No regeneration: stopped at the time-out.
    table.update(100);
    EXPECT_EQ(table.timecodeBusState(4), TimeSourceTable::Stopped);
}
