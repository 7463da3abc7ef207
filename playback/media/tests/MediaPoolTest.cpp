// The media-player pool's limits and resumption, and the video player's position and decode.

#include "MediaSupport.h"

#include "playback/PlaybackEngine.h"
#include "playback/media/MediaPlayerPool.h"
#include "playback/media/MediaPlayers.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace mediatest;

namespace {

struct Playback : PlaybackBase {
    Playback(PlaybackEngine& engine, qint32 id, qint16 priority, qint32 serial) : PlaybackBase(engine, id)
    {
        settings.priority = priority;
        startSerial = serial;
    }
};

class PoolTest : public ::testing::Test {
protected:
    FakePlayer* make(const PlaybackBase& playback, qint32 target)
    {
        auto* p = static_cast<FakePlayer*>(pool.create(playback, target, FixedColourMediaPlayerInitParams()));
        if (p)
            p->initPlayer();
        return p;
    }
    PlaybackEngine engine;
    FakeEngine fakeEngine;
    MediaPlayerPool pool{&fakeEngine};
};

} // namespace

TEST(PriorityKey, LevelPlusTenInTheTopByteAndTheActivationBelow)
{
    EXPECT_EQ(priorityKey(0, 1), 0x0A000001u);
    EXPECT_EQ(priorityKey(5, 0x1234567), 0x0F234567u);
    // The top byte is the low byte of level + 10, compared unsigned.
    EXPECT_EQ(priorityKey(250, 0), 0x04000000u);
    EXPECT_EQ(priorityKey(200, -1), 0xD2FFFFFFu);
}

TEST_F(PoolTest, AThirdPlayerCleansTheOldestAndAReleaseResumesIt)
{
    pool.setLimits(2, 2);
    Playback a(engine, 1, 0, 1);
    FakePlayer* first = make(a, 0);
    FakePlayer* second = make(a, 0);
    ASSERT_TRUE(first && second);
    FakePlayer* third = static_cast<FakePlayer*>(pool.create(a, 0, FixedColourMediaPlayerInitParams()));
    EXPECT_EQ(first->state, MediaPlayer::Cleaned);
    EXPECT_EQ(second->state, MediaPlayer::Ready);
    EXPECT_EQ(third->state, MediaPlayer::Created);
    third->initPlayer();

    pool.release(second);
    EXPECT_EQ(first->state, MediaPlayer::Ready);
    EXPECT_EQ(first->initialisations, 2);
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_FALSE(pool.holds(second));
}

TEST_F(PoolTest, AtMostTwoPlayersOfOnePlaybackStayActiveOnATarget)
{
    pool.setLimits(8, 4);
    Playback a(engine, 1, 0, 1);
    FakePlayer* first = make(a, 3);
    make(a, 3);
    make(a, 3);
    EXPECT_EQ(first->state, MediaPlayer::Cleaned);
    // Another playback on the same target still has room.
    Playback b(engine, 2, 0, 2);
    FakePlayer* other = make(b, 3);
    EXPECT_EQ(other->state, MediaPlayer::Ready);
}

TEST_F(PoolTest, TheHigherPriorityKeepsItsPlayer)
{
    pool.setLimits(1, 1);
    Playback high(engine, 1, 5, 1);
    Playback low(engine, 2, 0, 9);
    FakePlayer* kept = make(high, 0);
    FakePlayer* cleaned = static_cast<FakePlayer*>(pool.create(low, 0, FixedColourMediaPlayerInitParams()));
    EXPECT_EQ(kept->state, MediaPlayer::Ready);
    EXPECT_EQ(cleaned->state, MediaPlayer::Cleaned);
    // A player the pool does not hold is left alone; a cleaned player's release resumes nothing.
    FakePlayer stranger;
    pool.release(&stranger);
    pool.release(cleaned);
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(PoolTest, NoPlayerOfTheTypeRecordsNothing)
{
    const DummyKernelManager dummy(false);
    MediaPlayerPool empty(&dummy);
    Playback a(engine, 1, 0, 1);
    EXPECT_EQ(empty.create(a, 0, FixedColourMediaPlayerInitParams()), nullptr);
    EXPECT_EQ(empty.size(), 0u);
}

TEST(VideoPlayer, ThePositionLoopsOverThePeriod)
{
    VideoMediaPlayerInitParams params;
    params.playLength = 1000;
    params.clipWindow[0] = 0;
    params.clipWindow[1] = 5000;
    VideoMediaPlayer player(std::make_unique<VideoMediaInternals>(), params);
    EXPECT_EQ(player.positionAt(50), 2500);
    EXPECT_EQ(player.positionAt(100), 0);
    EXPECT_EQ(player.positionAt(99), 4950);
    // 64-bit arithmetic: a long clip window does not overflow.
    params.clipWindow[1] = 4000000000u;
    VideoMediaPlayer longClip(std::make_unique<VideoMediaInternals>(), params);
    EXPECT_EQ(longClip.positionAt(50), 2000000000);
}
