// Timeline and scene playbacks on the engine's real thread (stepping, no waits). The engine
// clock is paused and moved with jumps, so every pass sees the same clock until the next jump
// and what the playbacks did does not depend on how many passes ran.

#include "playback/PlaybackEngine.h"
#include "playback/PlaybackObserver.h"

#include "programming/Cuelist.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <vector>

namespace {

struct Added {
    qint32 cue;
    qint32 time;
    qint32 fade;
};

struct Released {
    qint32 id;
    qint32 time;
    qint32 fade;
};

Look lookWithFade(qint32 fade)
{
    Look look;
    look.addEntry(Lkel());
    look.setFadeTime(fade);
    return look;
}

// Cues at the given times; the last is the end marker (empty look).
std::shared_ptr<Cuelist> cuelist(quint32 id, const std::vector<qint32>& times, qint32 fade = 200)
{
    auto list = std::make_shared<Cuelist>();
    Archive::setObjectIdOf(*list, id);
    for (std::size_t i = 0; i < times.size(); ++i) {
        Cue cue(times[i]);
        if (i + 1 < times.size())
            cue.look = lookWithFade(fade);
        list->cues().push_back(std::move(cue));
    }
    return list;
}

std::shared_ptr<Timeline> timeline(quint32 id, quint32 flags, qint32 lengthMs)
{
    auto tl = std::make_shared<Timeline>();
    Archive::setObjectIdOf(*tl, id);
    tl->options().flags = flags;
    tl->setLength(lengthMs);
    return tl;
}

template <class T>
Archive::ConstObjectPtr<T> ref(std::shared_ptr<T> object)
{
    return Archive::ConstObjectPtr<T>(Archive::ObjectSlot(std::move(object), 1, 1));
}

class Rig : public ::testing::Test, public PlaybackObserver, public EngineTriggers {
protected:
    void SetUp() override
    {
        engine.setTestOptions(false, 0, true, true);
        engine.setObserver(this);
        engine.setTriggers(this);
        engine.setTimeOfDaySource([this] { return timeOfDay.load(); });
    }
    void TearDown() override { engine.stop(); }

    // Starts the thread with the clock paused at 0.
    void run()
    {
        ASSERT_TRUE(engine.start());
        post(EngineCommand(CommandKind::PauseClock));
        post(EngineCommand(CommandKind::JumpClock, CommandSlot::pair(-1000000000, 0)));
        ASSERT_EQ(engine.clock(), 0);
    }
    void post(EngineCommand command) { engine.postCommand(command, true); }
    void setClock(qint64 target) { post(EngineCommand(CommandKind::JumpClock, CommandSlot::pair(qint32(target - engine.clock()), 0))); }
    void sync() { post(EngineCommand(CommandKind::Sync)); }
    void startTimeline(qint32 id, qint32 fade = PlaybackBase::NoFade)
    {
        post(EngineCommand(CommandKind::StartTimeline, engine.clock(), CommandSlot::pair(id, fade)));
    }

    TimelinePlayback& addTimeline(std::shared_ptr<Cuelist> list, std::shared_ptr<Timeline> tl = nullptr)
    {
        const quint32 id = Archive::objectIdOf(*list);
        engine.timelinePlaybacks().insert(id, std::make_unique<TimelinePlayback>(engine, ref(list), tl ? ref(tl) : Archive::ConstObjectPtr<Timeline>()));
        return *engine.timelinePlayback(id);
    }

    template <class F>
    auto read(F f)
    {
        std::lock_guard<std::mutex> lock(engine.engineMutex());
        return f();
    }
    std::vector<Added> adds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_adds;
    }
    std::vector<PlaybackEvent> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Released> releases()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_releases;
    }
    int removals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_removals;
    }
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_adds.clear();
        m_events.clear();
        m_releases.clear();
        m_removals = 0;
    }

    void lookAdded(const PlaybackBase&, const Look&, qint32 time, qint32 cue, qint32 fade) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_adds.push_back({cue, time, fade});
    }
    void playbackReleased(const PlaybackBase& p, qint32 time, qint32 fade) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_releases.push_back({p.objectId, time, fade});
    }
    void playbackRemoved(const PlaybackBase&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_removals;
    }
    void playbackEvent(const PlaybackEvent& e) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(e);
    }

    // Every band of both channels of the audio bus at the level.
    void setAudioLevel(int bus, quint8 level)
    {
        std::array<quint8, TimeSourceTable::AudioDataSize> bands;
        bands.fill(level);
        engine.timeSources().audioReceived(bus, bands.data(), bands.size());
    }

    PlaybackEngine engine;
    std::atomic<qint64> timeOfDay{0};

private:
    std::mutex m_mutex;
    std::vector<Added> m_adds;
    std::vector<PlaybackEvent> m_events;
    std::vector<Released> m_releases;
    int m_removals = 0;
};

std::vector<qint32> cuesOf(const std::vector<Added>& adds)
{
    std::vector<qint32> cues;
    for (const Added& a : adds)
        cues.push_back(a.cue);
    return cues;
}

bool hasEvent(const std::vector<PlaybackEvent>& events, qint32 type)
{
    for (const auto& e : events)
        if (e.type == type)
            return true;
    return false;
}

} // namespace

TEST_F(Rig, CuesFollowTheClockAndTheTimelineEnds)
{
    addTimeline(cuelist(4, {0, 100, 300}));
    run();
    setClock(1000);
    startTimeline(4);
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0}));
    EXPECT_EQ(adds()[0].time, 0);
    setClock(1099);
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0}));
    setClock(1100);
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1}));
    EXPECT_EQ(adds()[1].time, 100);
    EXPECT_TRUE(read([&] { return engine.timelinePlayback(4)->running; }));

    setClock(1300);
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1, 2})); // the end marker's look at the end
    const auto seen = events();
    EXPECT_TRUE(hasEvent(seen, PlaybackEvent::TimelineStarted));
    EXPECT_TRUE(hasEvent(seen, PlaybackEvent::TimelineEnded));
    EXPECT_TRUE(hasEvent(seen, PlaybackEvent::TimelineReleased));
    ASSERT_FALSE(releases().empty());
    EXPECT_EQ(releases().back().time, 300);
    EXPECT_EQ(releases().back().fade, 200); // an empty end look: the release time
    read([&] {
        EXPECT_FALSE(engine.timelinePlayback(4)->running);
        EXPECT_FALSE(engine.timelinePlayback(4)->active);
        return 0;
    });
}

TEST_F(Rig, LoopingTimelineStartsOverByTheOvershoot)
{
    addTimeline(cuelist(5, {0, 100, 300}), timeline(5, PlaybackSettings::Loop, 3000));
    run();
    setClock(1000);
    startTimeline(5);
    setClock(1350); // 50 ticks past the end
    auto added = adds();
    ASSERT_EQ(cuesOf(added), (std::vector<qint32>{0, 1, 2, 0}));
    EXPECT_EQ(added[3].time, 300); // the new round's cue 0 lies where the end was
    EXPECT_EQ(read([&] { return engine.timelinePlayback(5)->cueTime; }), 50);
    PlaybackEvent restart;
    for (const auto& e : events())
        if (e.type == PlaybackEvent::TimelineStarted)
            restart = e;
    EXPECT_TRUE(restart.flag);
    EXPECT_EQ(restart.value, 50);
    setClock(1400);
    EXPECT_EQ(cuesOf(adds()).back(), 1);
    EXPECT_EQ(adds().back().time, 400);
}

TEST_F(Rig, StartFadeCarriesOverShortenedToFollowingCues)
{
    addTimeline(cuelist(6, {0, 100, 200, 300, 400, 500}, 200));
    ASSERT_EQ(lookFade(lookWithFade(200)), 200);
    run();
    startTimeline(6, 500);
    setClock(450);
    std::vector<qint32> fades;
    for (const Added& a : adds())
        fades.push_back(a.fade);
    EXPECT_EQ(fades, (std::vector<qint32>{500, 400, 300, 200, PlaybackBase::NoFade}));
}

TEST_F(Rig, RepositioningBackwardsRebuildsFromTheFirstCueWithoutFades)
{
    addTimeline(cuelist(7, {0, 100, 200, 300, 1000}));
    run();
    startTimeline(7);
    setClock(350);
    ASSERT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1, 2, 3}));
    forget();
    post(EngineCommand(CommandKind::TimelinePosition, 0, CommandSlot::pair(7, 150)));
    EXPECT_EQ(removals(), 1);
    const auto added = adds();
    ASSERT_EQ(cuesOf(added), (std::vector<qint32>{0, 1}));
    EXPECT_EQ(added[0].fade, 0);
    EXPECT_EQ(added[1].fade, 0);
    EXPECT_EQ(read([&] { return engine.timelinePlayback(7)->cueTime; }), 150);
}

TEST_F(Rig, PausedTimelineHoldsItsTimeAndRateChangesKeepItContinuous)
{
    addTimeline(cuelist(8, {0, 100, 1000}));
    run();
    startTimeline(8);
    setClock(40);
    post(EngineCommand(CommandKind::PauseTimeline, 0, CommandSlot::pair(8, 0)));
    setClock(90);
    EXPECT_EQ(read([&] { return engine.timelinePlayback(8)->cueTime; }), 40);
    post(EngineCommand(CommandKind::ResumeTimeline, 0, CommandSlot::pair(8, 0)));
    setClock(100);
    EXPECT_EQ(read([&] { return engine.timelinePlayback(8)->cueTime; }), 50);
    post(EngineCommand(CommandKind::TimelineRate, 0, CommandSlot::pair(8, 0x20000)));
    EXPECT_EQ(read([&] { return engine.timelinePlayback(8)->cueTime; }), 50);
    setClock(125);
    EXPECT_EQ(read([&] { return engine.timelinePlayback(8)->cueTime; }), 100);
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1}));
}

TEST_F(Rig, ReleasesUseTheReleaseTimeAndIdlePlaybacksStaySilent)
{
    addTimeline(cuelist(9, {0, 100, 1000}));
    addTimeline(cuelist(10, {0, 1000}));
    run();
    startTimeline(9);
    setClock(50);
    forget();
    post(EngineCommand(CommandKind::ReleaseTimeline, engine.clock(), CommandSlot::pair(9, PlaybackBase::NoFade)));
    post(EngineCommand(CommandKind::ReleaseTimeline, engine.clock(), CommandSlot::pair(10, PlaybackBase::NoFade)));
    ASSERT_EQ(releases().size(), 1u);
    EXPECT_EQ(releases()[0].id, 9);
    EXPECT_EQ(releases()[0].fade, 200);
    EXPECT_EQ(releases()[0].time, 50);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].type, PlaybackEvent::TimelineReleased);
    EXPECT_FALSE(events()[0].flag);
}

TEST_F(Rig, RealTimeTimelineFollowsTheTimeOfDayAndWraps)
{
    auto tl = timeline(11, 0, Timeline::MaxLength);
    tl->options().timeSource = PlaybackSettings::RealTime;
    tl->options().timeOffset = 6480000; // 18:00
    addTimeline(cuelist(11, {0, 8640000}), tl);
    run();
    post(EngineCommand(CommandKind::TimeSourceMode, 1));
    timeOfDay = 6480000;
    startTimeline(11);
    read([&] {
        const TimelinePlayback& p = *engine.timelinePlayback(11);
        EXPECT_EQ(p.cueTime, 0);
        EXPECT_EQ(p.displayPosition(), 6480000); // shown as 18:00
        return 0;
    });
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0}));
    timeOfDay = 100; // one second after midnight
    sync();
    read([&] {
        const TimelinePlayback& p = *engine.timelinePlayback(11);
        EXPECT_EQ(p.cueTime, 2160100);
        EXPECT_EQ(p.displayPosition(), 100);
        return 0;
    });
    // The time of day set back: the timeline's own rate returns to 1.0.
    read([&] { return engine.timelinePlayback(11)->rate = 0x8000; });
    timeOfDay = 50;
    sync();
    EXPECT_EQ(read([&] { return engine.timelinePlayback(11)->rate; }), 0x10000);
}

TEST_F(Rig, TimecodeAndAudioSourcesPlaceTheTimeline)
{
    auto tc = timeline(12, 0, 100000);
    tc->options().timeSource = 100;
    addTimeline(cuelist(12, {0, 500, 10000}), tc);
    auto audio = timeline(13, 0, 100000);
    audio->options().timeSource = 201;
    addTimeline(cuelist(13, {0, 1001}), audio);
    run();
    post(EngineCommand(CommandKind::TimeSourceMode, 1));
    TimeSourceTable::Timecode code;
    code.seconds = 5;
    code.frames = 5; // at 25 frames a second: 20 ticks
    code.state = TimeSourceTable::Receiving;
    engine.timeSources().setTimecode(0, code);
    setAudioLevel(1, 128);
    startTimeline(12);
    startTimeline(13);
    read([&] {
        EXPECT_EQ(engine.timelinePlayback(12)->cueTime, 520);
        // The audio level selects a place along the timeline: 128/255 of 1000.
        EXPECT_EQ(engine.timelinePlayback(13)->cueTime, 502);
        return 0;
    });
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1, 0}));
    for (const auto& [level, expected] : {std::pair<quint8, qint32>{0, 0}, {255, 1000}}) {
        setAudioLevel(1, level);
        sync();
        EXPECT_EQ(read([&] { return engine.timelinePlayback(13)->cueTime; }), expected);
    }
    // Released, the audio timeline runs on from where it stood on the engine clock.
    post(EngineCommand(CommandKind::ReleaseTimeline, engine.clock(), CommandSlot::pair(13, 0)));
    EXPECT_TRUE(read([&] { return engine.timelinePlayback(13)->freeRun; }));
}

TEST_F(Rig, WaypointsBendTheSpeedTowardsTheNextWaypoint)
{
    // A real-time timeline: cue time = time of day. Waypoint A at 10:00 (fixed time, now),
    // waypoint B at 10:10 of the timeline that must meet 10:20 of the day.
    auto tl = timeline(14, 0, Timeline::MaxLength);
    tl->options().timeSource = PlaybackSettings::RealTime;
    ChangeKeys keys;
    const quint16 section = tl->addWaypointSection(35000000, 40000000, 0xFFFF, keys);
    const quint32 a = tl->addWaypoint(quint8(AstronomicalEvent::FixedTime), 0, 36000000, section, 0xFFFF, keys);
    const quint32 b = tl->addWaypoint(quint8(AstronomicalEvent::FixedTime), 20, 36600000, section, 0xFFFF, keys);
    auto list = cuelist(14, {0, 3600000, 3660000, 8640000});
    CueMacro waypoint;
    waypoint.setKind(6);
    waypoint.setValue(a);
    list->cues()[1].macros.push_back(waypoint);
    addTimeline(list, tl);
    SystemDateTime tenOClock = SystemDateTime::now();
    tenOClock.hour = 10;
    tenOClock.minute = 0;
    tenOClock.second = 0;
    engine.setLocalTimeSource([tenOClock] { return tenOClock; });
    run();
    post(EngineCommand(CommandKind::TimeSourceMode, 1));
    timeOfDay = 3599990;
    startTimeline(14);
    timeOfDay = 3600000;
    sync();
    EXPECT_EQ(read([&] { return engine.timelinePlayback(14)->rate; }), 0x8000); // 10 minutes in 20
    timeOfDay = 3719998; // 10:19:59.98: half speed rounds this to 10:09:59.99
    sync();
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1}));
    timeOfDay = 3720000;
    sync();
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1, 2}));
    EXPECT_EQ(read([&] { return engine.timelinePlayback(14)->cueTime; }), 3660000);
    (void)b;
}

TEST_F(Rig, LastWaypointKeepsNormalSpeed)
{
    // The waypoint at cue time 0 has no waypoint after it; at clock 0 the bend would be 0/0.
    auto tl = timeline(15, 0, 100000);
    ChangeKeys keys;
    const quint16 section = tl->addWaypointSection(0, 50000, 0xFFFF, keys);
    const quint32 only = tl->addWaypoint(quint8(AstronomicalEvent::FixedTime), 0, 0, section, 1, keys);
    // Take the section end away so that nothing follows.
    TimedIdSet points;
    points.insert(0, only);
    tl->setWaypoints(points, tl->waypointSections(), keys);
    auto list = cuelist(15, {0, 100, 1000});
    CueMacro waypoint;
    waypoint.setKind(6);
    waypoint.setValue(only);
    list->cues()[0].macros.push_back(waypoint);
    addTimeline(list, tl);
    run();
    startTimeline(15);
    setClock(100);
    read([&] {
        EXPECT_EQ(engine.timelinePlayback(15)->rate, 0x10000);
        EXPECT_EQ(engine.timelinePlayback(15)->cueTime, 100);
        return 0;
    });
    EXPECT_EQ(cuesOf(adds()), (std::vector<qint32>{0, 1}));
}

TEST_F(Rig, SceneAddsItsLookOnTheTickAfterTheStart)
{
    auto scene = std::make_shared<StaticScene>();
    Archive::setObjectIdOf(*scene, 3);
    scene->priority = 5;
    scene->look = lookWithFade(100);
    engine.scenePlaybacks().insert(3, std::make_unique<StaticScenePlayback>(engine, ref(scene)));
    run();
    setClock(20);
    post(EngineCommand(CommandKind::StartScene, engine.clock(), CommandSlot::pair(3, 0)));
    EXPECT_TRUE(adds().empty());
    EXPECT_TRUE(hasEvent(events(), PlaybackEvent::SceneStarted));
    setClock(21);
    ASSERT_EQ(adds().size(), 1u);
    EXPECT_EQ(adds()[0].fade, PlaybackBase::NoFade);
    EXPECT_EQ(read([&] { return engine.scenePlayback(3)->settings.priority; }), 5);
    post(EngineCommand(CommandKind::ToggleScene, engine.clock(), CommandSlot::pair(3, 30)));
    EXPECT_TRUE(hasEvent(events(), PlaybackEvent::SceneReleased));
    EXPECT_EQ(releases().back().fade, 30);
    EXPECT_FALSE(read([&] { return engine.scenePlayback(3)->running; }));
}

TEST_F(Rig, PostedToggleStartsWithItsFadeAndReleasesWithTheNext)
{
    addTimeline(cuelist(6, {0, 100, 300}));
    run();
    setClock(1000);
    post(EngineCommand(CommandKind::ToggleTimeline, engine.clock(), CommandSlot::pair(6, 350)));
    ASSERT_FALSE(adds().empty());
    EXPECT_EQ(adds()[0].fade, 350);
    EXPECT_TRUE(read([&] { return engine.timelinePlayback(6)->running; }));
    setClock(1050);
    post(EngineCommand(CommandKind::ToggleTimeline, engine.clock(), CommandSlot::pair(6, 80)));
    ASSERT_EQ(releases().size(), 1u);
    EXPECT_EQ(releases()[0].time, 50);
    EXPECT_EQ(releases()[0].fade, 80);
    EXPECT_FALSE(read([&] { return engine.timelinePlayback(6)->active; }));
}

TEST_F(Rig, SingleTimelineModeReleasesNowAndJumpsBackNoFurtherThanTheStart)
{
    addTimeline(cuelist(6, {0, 100, 3000}));
    engine.setSingleTimelineMode(true);
    run();
    setClock(1000);
    startTimeline(6);
    setClock(1200);
    // Jumping back 50 s in the timeline stops at its start.
    post(EngineCommand(CommandKind::JumpClock, CommandSlot::pair(-5000, 6)));
    EXPECT_EQ(engine.clock(), 1000);
    EXPECT_EQ(read([&] { return engine.timelinePlayback(6)->cueTime; }), 0);
    setClock(1100);
    // Whatever time comes with the release, the engine's own is used.
    post(EngineCommand(CommandKind::ReleaseTimeline, 5, CommandSlot::pair(6, 40)));
    ASSERT_EQ(releases().size(), 1u);
    EXPECT_EQ(releases()[0].time, 100);
    EXPECT_EQ(releases()[0].fade, 40);
    engine.setSingleTimelineMode(false);
}

TEST_F(Rig, EndOfATimelineHeldKeptOrReleased)
{
    struct Case {
        const char* name;
        quint32 flags;
        std::vector<qint32> cues;
        std::size_t releases;
    };
    const Case cases[] = {
        {"hold at end: the end cue's look stays out", PlaybackSettings::HoldAtEnd, {0, 1}, 0},
        {"end look kept (bit 5)", 0x20, {0, 1, 2}, 0},
        {"plain end: released", 0, {0, 1, 2}, 1},
    };
    quint32 id = 20;
    run();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = cuelist(id, {0, 100, 300});
        list->cues().back().look = lookWithFade(50); // an end cue with content
        read([&] {
            addTimeline(list, timeline(id, c.flags, 3000));
            return 0;
        });
        forget();
        setClock(1000);
        startTimeline(qint32(id));
        setClock(1400);
        EXPECT_EQ(cuesOf(adds()), c.cues);
        EXPECT_EQ(releases().size(), c.releases);
        post(EngineCommand(CommandKind::ReleaseTimeline, engine.clock(), CommandSlot::pair(qint32(id), 0)));
        ++id;
    }
}
