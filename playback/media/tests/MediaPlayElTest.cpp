// Media play elements on a content target: timing, cross-fades, player handling; the target's
// live channels and masters.

#include "MediaSupport.h"

#include "playback/PlaybackEngine.h"
#include "playback/media/MediaPlayerPlayEl.h"
#include "playback/media/MediaPlayerPool.h"
#include "playback/media/PlayTarget.h"

#include "model/Composition.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

struct Playback : PlaybackBase {
    Playback(PlaybackEngine& engine, qint32 id) : PlaybackBase(engine, id) { running = true; }
};

class MediaPlayElTest : public ::testing::Test {
protected:
    MediaPlayerPlayEl* add(PlaybackBase& playback, qint32 start, qint32 fade, quint32 id = 1)
    {
        auto element = std::make_unique<MediaPlayerPlayEl>(playback, id, pool);
        element->initialise(target, start, fade, 0, 3, FixedColourMediaPlayerInitParams());
        MediaPlayerPlayEl* raw = element.get();
        std::unique_ptr<PlayEl> handle = std::move(element);
        target.add(handle, false);
        EXPECT_FALSE(handle) << "the new element replaced another";
        return raw;
    }
    void pass(qint32 t)
    {
        a.time = t;
        b.time = t;
        target.refresh(compositor, t);
    }
    PlaybackEngine engine;
    FakeEngine fakeEngine;
    MediaPlayerPool pool{&fakeEngine};
    PlayTarget target{0};
    RecordingCompositor compositor;
    Playback a{engine, 1};
    Playback b{engine, 2};
};

} // namespace

TEST_F(MediaPlayElTest, AnElementStartsItsPlayerAndRendersMediaTime)
{
    pool.setLimits(8, 4);
    MediaPlayerPlayEl* e = add(a, 10, 0);
    ASSERT_TRUE(e->player());
    EXPECT_EQ(e->crossfadePath(), 1u); // the target's path
    EXPECT_TRUE(e->hasFlag(PlayEl::DefaultPath));
    auto* player = static_cast<FakePlayer*>(e->player());
    pass(5);
    EXPECT_EQ(e->getLevel(), 0);
    EXPECT_EQ(player->initialisations, 0);
    pass(10);
    EXPECT_EQ(e->getLevel(), 0x10000);
    EXPECT_EQ(player->initialisations, 1);
    pass(12);
    EXPECT_EQ(player->initialisations, 1);
    EXPECT_EQ(player->frames, (std::vector<qint32>{0, 2}));
    void* image = nullptr;
    EXPECT_TRUE(e->getImageRef(image));
    EXPECT_EQ(image, player);
}

TEST_F(MediaPlayElTest, ACrossFadeOfFiftyKeepsTheSumAtFullAndEndsTheOldElementAfterIt)
{
    pool.setLimits(8, 4);
    MediaPlayerPlayEl* old = add(a, 0, 0);
    pass(0);
    old->setFlag(PlayEl::Used); // on stage
    MediaPlayerPlayEl* fresh = add(a, 100, 50, 2);
    for (qint32 t = 100; t <= 150; ++t) {
        pass(t);
        EXPECT_EQ(old->getLevel() + fresh->getLevel(), 0x10000) << "tick " << t;
    }
    EXPECT_EQ(old->state(), PlayEl::Releasing);
    const std::size_t framesAtEnd = static_cast<FakePlayer*>(old->player())->frames.size();
    pass(151);
    EXPECT_EQ(old->state(), PlayEl::Ended);
    EXPECT_EQ(framesAtEnd, 1u + 51u); // rendered through the tick at which e equals the fade
    pass(152);
    EXPECT_EQ(old->player(), nullptr); // given back
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(fresh->getLevel(), 0x10000);
}

TEST_F(MediaPlayElTest, AFadeOfZeroCutsOnTheNextPassAndOtherPlaybacksNeverEndEachOther)
{
    pool.setLimits(8, 4);
    MediaPlayerPlayEl* old = add(a, 0, 0, 1);
    MediaPlayerPlayEl* other = add(b, 0, 0, 1);
    pass(0);
    MediaPlayerPlayEl* fresh = add(a, 10, 0, 2);
    pass(10);
    EXPECT_EQ(old->state(), PlayEl::Normal);
    EXPECT_EQ(fresh->getLevel(), 0x10000);
    pass(11);
    EXPECT_EQ(old->state(), PlayEl::Ended);
    EXPECT_EQ(other->state(), PlayEl::Normal);
}

TEST_F(MediaPlayElTest, ASuspendedPlayerIsLeftToThePoolAndDestructionReturnsThePlayerOnce)
{
    pool.setLimits(1, 1);
    MediaPlayerPlayEl* first = add(a, 0, 0);
    pass(0);
    MediaPlayerPlayEl* second = add(b, 0, 0); // newer activation of the same level: same key
    auto* suspended = static_cast<FakePlayer*>(first->player());
    EXPECT_EQ(suspended->state, MediaPlayer::Cleaned);
    pass(1);
    EXPECT_EQ(suspended->initialisations, 1); // not re-initialised by start
    EXPECT_EQ(static_cast<FakePlayer*>(second->player())->state, MediaPlayer::Ready);
    target.removePlayback(b);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(suspended->state, MediaPlayer::Ready); // resumed by the pool
    target.removePlayback(a);
    EXPECT_EQ(pool.size(), 0u);
}

TEST_F(MediaPlayElTest, ReleasingLevelsAndTheLevelBeforeTheStart)
{
    pool.setLimits(8, 4);
    MediaPlayerPlayEl* e = add(a, 0, 20);
    pass(10);
    EXPECT_EQ(e->getLevel(), 10 * 65536 / 20);
    pass(30);
    e->setFlag(PlayEl::Used);
    target.releasePlayback(a, 40, 10);
    EXPECT_EQ(e->state(), PlayEl::Releasing);
    EXPECT_FALSE(e->hasFlag(PlayEl::Mature));
    a.time = 35; // before the release start
    EXPECT_EQ(e->getLevel(), 0x10000);
    pass(45);
    EXPECT_EQ(e->getLevel(), 0x10000 - 5 * 65536 / 10);
    pass(50);
    EXPECT_EQ(e->state(), PlayEl::Releasing);
    EXPECT_EQ(e->getLevel(), 0);
    pass(51);
    EXPECT_EQ(e->state(), PlayEl::Ended);
    // A release of an element that is not on stage does not fade it: it ends at once.
    MediaPlayerPlayEl* hidden = add(b, 0, 0);
    target.releasePlayback(b, 60, 10);
    EXPECT_EQ(hidden->state(), PlayEl::Ended);
}

TEST_F(MediaPlayElTest, ComposeNumbersLiveElementsAndSkipsEndedOnes)
{
    pool.setLimits(8, 4);
    Composition composition;
    ContentTarget content;
    content.addInstance();
    content.addInstance();
    composition.insertContentTarget(0, content);
    const PlayTarget::CompositionLookup lookup = [&](quint32 i) { return i == 3 ? &composition : nullptr; };
    MediaPlayerPlayEl* ended = add(a, 0, 0);
    MediaPlayerPlayEl* live = add(b, 0, 0);
    ended->setState(PlayEl::Ended);
    IntensityMaster half{0x8000, 0};
    target.attachMaster(&half);
    qint32 counter = 5;
    target.compose(counter, compositor, lookup);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(live->outputOrder, 5);
    EXPECT_EQ(ended->outputOrder, -1);
    EXPECT_EQ(compositor.calls, (std::vector<std::string>{"compose 5 768 m32768", "compose 5 769 m32768"}));
    compositor.onstage = {0, 0, 0, 0, 0, 7};
    target.updateOnstage(compositor, 1);
    EXPECT_TRUE(live->hasFlag(PlayEl::Used));
    EXPECT_TRUE(b.contentActive);
}

TEST(PlayTargetChannels, WrapTakesTheShortWayAndRepeatsRestartTheRamp)
{
    PlayTarget target(0);
    RecordingCompositor compositor;
    TransitionRecord rotate;
    rotate.target = 10 * 65536;
    rotate.timing[0] = 1;
    rotate.timing[1] = 100;
    rotate.wrap = 1;
    rotate.wrapMaximum = 360 * 65536;
    target.propertiesFor(2).rotation.current = 350 * 65536;
    target.setOverride(1, 2, 0, rotate);
    EXPECT_EQ(target.properties(2)->rotation.start, -10 * 65536);
    TransitionRecord back = rotate;
    back.target = 350 * 65536;
    target.propertiesFor(4).rotation.current = 10 * 65536;
    target.setOverride(1, 4, 0, back);
    EXPECT_EQ(target.properties(4)->rotation.start, 370 * 65536);

    TransitionRecord ramp;
    ramp.target = 100 * 65536;
    ramp.timing[1] = 100;
    target.setOverride(2, 7, 0, ramp); // repeat for ever
    ramp.timing[0] = 2;
    target.setOverride(3, 7, 0, ramp);
    target.setOverride(9, 7, 0, ramp); // another kind: ignored
    target.setOverride(2, 100, 0, ramp); // composition out of range: ignored
    EXPECT_EQ(target.properties(100), nullptr);
    target.refresh(compositor, 150);
    EXPECT_EQ(target.properties(7)->x.current, 50 * 65536);
    EXPECT_EQ(target.properties(7)->y.current, 50 * 65536);
    target.refresh(compositor, 250);
    EXPECT_EQ(target.properties(7)->x.current, 50 * 65536);
    EXPECT_EQ(target.properties(7)->y.current, 100 * 65536);
    compositor.calls.clear();
    target.refresh(compositor, 251);
    // Only the composition whose channels moved has its lookups cleared (2 and 4 have settled).
    EXPECT_EQ(compositor.calls, (std::vector<std::string>{"clearTarget 7 0"}));
}

TEST(PlayTargetMasters, TheLevelIsTheProductAndEachMasterCountsOnce)
{
    PlayTarget target(0);
    IntensityMaster m1{0x8000, 0}, m2{0x8000, 0};
    EXPECT_EQ(target.getMasterLevel(), 0x10000);
    EXPECT_TRUE(target.attachMaster(&m1));
    EXPECT_FALSE(target.attachMaster(&m1));
    EXPECT_TRUE(target.attachMaster(&m2));
    EXPECT_EQ(m1.userCount, 1);
    EXPECT_EQ(target.getMasterLevel(), 0x4000);
    IntensityMaster absent;
    target.detachMaster(&absent);
    EXPECT_EQ(absent.userCount, 0);
    target.clearMasters();
    EXPECT_EQ(m1.userCount, 0);
    EXPECT_EQ(m2.userCount, 0);
    EXPECT_EQ(target.getMasterLevel(), 0x10000);
}
