// The simulation transport: start, pause, stop, the end of a simulated timeline, the engine hold,
// rate and mode changes over recorded engine control functions; the simulation-audio switch and
// its command over a real project and usage records.

#include "appengine/SimulationController.h"

#include "appengine/SetSimulationAudioEnabledCommand.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "model/GuiFeatures.h"
#include "model/ProjectProperties.h"
#include "playback/Metronome.h"
#include "programming/Timeline.h"

#include <QtGui/QAction>

#include <gtest/gtest.h>

namespace {

using SC = SimulationController;

// Engine control functions that record what they are asked and answer from a small state.
struct EngineLog {
    std::vector<std::string> calls;
    bool frozen = true;
    bool playbackRunning = true;
    bool finished = false;
    bool outputChanging = true;
    qint64 ticks = 0;
    qint32 rate = 0x10000;
    int waits = 0;

    SC::Engine engine()
    {
        SC::Engine e;
        e.freeze = [this] { frozen = true; calls.push_back("freeze"); };
        e.unfreeze = [this] { frozen = false; calls.push_back("unfreeze"); };
        e.isFrozen = [this] { return frozen; };
        e.synchronise = [this] { ++waits; calls.push_back("sync"); };
        e.startProject = [this] { ++waits; calls.push_back("startProject"); };
        e.startTimeline = [this](qint32 id, qint32 fade) {
            calls.push_back("startTimeline " + std::to_string(id) + " " + std::to_string(fade));
        };
        e.setPaused = [this](bool p) { calls.push_back(p ? "pause" : "resume"); };
        e.reset = [this](bool wait) {
            waits += wait;
            calls.push_back(wait ? "reset wait" : "reset");
        };
        e.jump = [this](qint32, qint32 t) { ticks = std::max<qint64>(0, ticks + t); };
        e.setRate = [this](qint32 r) { rate = r; };
        e.setTimeSourceMode = [this](qint32 m) { calls.push_back("mode " + std::to_string(m)); };
        e.setTimelineMode = [this](bool on) { calls.push_back(on ? "timeline mode" : "project mode"); };
        e.setAudioMuted = [](bool) {};
        e.currentTime = [this] { return ticks; };
        e.playbackTime = [this](qint32) { return qint32(ticks * 10); };
        e.isPlaybackRunning = [this](qint32) { return playbackRunning; };
        e.hasPlaybackFinished = [this](qint32) { return finished; };
        e.isPlaybackOutputChanging = [this](qint32) { return outputChanging; };
        return e;
    }
    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

class Transport : public ::testing::Test {
protected:
    Transport() : controller(features, log.engine()) {}
    GuiFeaturesManager features;
    EngineLog log;
    SC controller;
};

TEST_F(Transport, StopSendsNoTimeAndFreezesUnheld)
{
    std::vector<qint32> times;
    std::vector<bool> states;
    QObject::connect(&controller, &SC::simulationTimeChanged, [&](qint32 t) { times.push_back(t); });
    QObject::connect(&controller, &SC::stateChanged, [&](bool s) { states.push_back(s); });
    controller.toggleStartPause(); // no IO module runtime: a logged skip, not an abort
    EXPECT_TRUE(controller.isRunning());
    EXPECT_FALSE(log.frozen);
    EXPECT_TRUE(controller.isTickTimerActive());
    EXPECT_EQ(controller.simulateStartAction()->text(), "Pause");
    controller.toggleStartPause();
    EXPECT_TRUE(controller.isPaused() && controller.isRunning());
    EXPECT_EQ(controller.simulateStartAction()->text(), "Start");

    controller.reset();
    EXPECT_EQ(times.back(), SC::NoTime);
    EXPECT_TRUE(log.frozen);
    EXPECT_EQ(log.calls.back(), "freeze");
    EXPECT_EQ(log.count("reset wait"), 1);
    EXPECT_EQ(states, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(controller.currentTime(), SC::NoTime);
}

TEST_F(Transport, HeldStopNeitherFreezesNorWaits)
{
    controller.setEngineHeld(true);
    EXPECT_FALSE(log.frozen);
    EXPECT_TRUE(controller.isEngineReleased());
    controller.toggleStartPause();
    EXPECT_EQ(log.count("unfreeze"), 1); // only the hold's
    const int waits = log.waits;
    controller.reset();
    EXPECT_FALSE(log.frozen);
    EXPECT_EQ(log.count("reset"), 1);
    EXPECT_EQ(log.waits, waits);
    controller.setEngineHeld(false);
    EXPECT_TRUE(log.frozen);
    EXPECT_FALSE(controller.isEngineReleased());
}

TEST_F(Transport, AnEndedTimelineStopsThenFreezesOnceStill)
{
    controller.selectTimeline(3);
    controller.simulateTimeline();
    controller.toggleStartPause();
    EXPECT_EQ(log.count("startTimeline 3 " + std::to_string(0x7FFFFFFF)), 1);
    log.calls.clear();
    log.playbackRunning = false;
    controller.tick(); // the 100 ms tick notices the end
    EXPECT_FALSE(controller.isRunning());
    EXPECT_TRUE(controller.isFreezeTimerActive());
    EXPECT_FALSE(log.frozen);
    log.finished = true;
    controller.freezeCheck(); // output still changing: keep waiting
    EXPECT_FALSE(log.frozen);
    log.outputChanging = false;
    controller.freezeCheck();
    EXPECT_TRUE(log.frozen);
    EXPECT_FALSE(controller.isFreezeTimerActive());
    EXPECT_EQ(log.count("freeze"), 1);
}

TEST_F(Transport, TimelineModeWithoutTimelineDoesNothing)
{
    controller.simulateTimeline();
    log.calls.clear();
    controller.toggleStartPause();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(controller.isRunning());
}

TEST_F(Transport, ModeSwitchWhileRunningStopsFirst)
{
    std::vector<bool> modes;
    QObject::connect(&controller, &SC::simulatingProject, [&](bool p) { modes.push_back(p); });
    controller.selectTimeline(4);
    controller.toggleStartPause();
    ASSERT_TRUE(controller.isRunning());
    controller.simulateTimeline();
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(modes, std::vector<bool>{false});
    // The reset comes before the engine hears of the mode.
    const auto reset = std::find(log.calls.begin(), log.calls.end(), "reset wait");
    const auto mode = std::find(log.calls.begin(), log.calls.end(), "project mode");
    EXPECT_LT(reset, mode);
    controller.simulateTimeline(); // unchanged: nothing
    EXPECT_EQ(modes.size(), 1u);
}

TEST_F(Transport, RateAndMetronome)
{
    controller.setRate(1.5f);
    EXPECT_EQ(log.rate, 98304);
    controller.setRate(1.5f);
    EXPECT_EQ(log.rate, 98304);
    controller.setRate(1.0f);
    EXPECT_EQ(log.rate, 65536);
    // No music timeline: the metronome action is off and the metronome never runs.
    controller.toggleStartPause();
    EXPECT_FALSE(controller.metronomeAction()->isEnabled());
    EXPECT_FALSE(controller.metronome().isRunning());
    controller.tick(); // syncs with a real time, never with "no time"
    controller.reset();
    controller.tick();
    EXPECT_FALSE(controller.metronome().isRunning());
}

TEST_F(Transport, ViewerPauseOfAUserPauseIsNotMarked)
{
    controller.toggleStartPause();
    controller.toggleStartPause(); // the user paused
    controller.setViewerPaused(true);
    EXPECT_FALSE(controller.isViewerPaused());
    controller.setViewerPaused(false);
    controller.toggleStartPause();
    controller.setViewerPaused(true);
    EXPECT_TRUE(controller.isViewerPaused());
}

class AudioSwitch : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        add(0, ProjectProperties(), 0);
        add(0, GuiFeatures(), 2);
        features.connectToProject();
    }
    void TearDown() override
    {
        UndoController::instance().stack().clear();
        features.disconnectFromProject();
        UsageDatabase::TearDown();
    }
    static bool stored()
    {
        return Archive::ConstObjectPtr<ProjectProperties>(Archive::getObject(0, 0))->isSimulationAudioEnabled();
    }
    GuiFeaturesManager features;
};

TEST_F(AudioSwitch, CommandCountsOneUseOfTimelineAudio)
{
    SetSimulationAudioEnabledCommand same(false);
    EXPECT_FALSE(same.prepare());
    auto* command = new SetSimulationAudioEnabledCommand(true);
    ASSERT_TRUE(UndoController::instance().push(command));
    EXPECT_TRUE(stored());
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(GuiFeature::TimelineAudio));
    EXPECT_TRUE(features.isInUse(GuiFeature::TimelineAudio));
    UndoController::instance().stack().undo();
    EXPECT_FALSE(stored());
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(GuiFeature::TimelineAudio));
    UndoController::instance().stack().redo();
    EXPECT_TRUE(stored());
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(GuiFeature::TimelineAudio));
}

TEST_F(AudioSwitch, TheActionFollowsFeatureAndProperties)
{
    EngineLog log;
    SC controller(features, log.engine());
    edit([] { Archive::editObject(0, 2).as<GuiFeatures>()->setFeatureState(GuiFeature::TimelineAudio, GuiFeatures::Disabled); });
    EXPECT_FALSE(controller.simulationAudioAction()->isVisible());
    edit([] { Archive::editObject(0, 2).as<GuiFeatures>()->setFeatureState(GuiFeature::TimelineAudio, GuiFeatures::Enabled); });
    EXPECT_TRUE(controller.simulationAudioAction()->isVisible());
    EXPECT_TRUE(controller.muteAudioAction()->isVisible());

    // Toggling pushes the command; the project's flag follows.
    controller.simulationAudioAction()->setChecked(true);
    EXPECT_TRUE(stored());
    controller.onTimelineUsageChanged();
    EXPECT_TRUE(controller.simulationAudioAction()->isEnabled());
}

TEST_F(AudioSwitch, DisabledWhileATimelineUsesTheAudioTarget)
{
    EngineLog log;
    SC controller(features, log.engine());
    const quint64 simulationAudio = quint64(19) | quint64(40) << 16; // audio output 40
    edit([&] { UsageTracker::updateTargetUse(simulationAudio, 3, 7, true); });
    controller.onTimelineUsageChanged();
    EXPECT_FALSE(controller.simulationAudioAction()->isEnabled());
    edit([&] { UsageTracker::updateTargetUse(simulationAudio, 3, 7, false); });
    controller.onTimelineUsageChanged();
    EXPECT_TRUE(controller.simulationAudioAction()->isEnabled());
}

TEST_F(AudioSwitch, MetronomeRunsOnAMusicTimelineAtRateOne)
{
    Timeline music;
    music.options().flags |= TimelineOptions::MusicEnabled;
    music.options().tempo = 90;
    add(Timeline::ArrayId, music, 5);
    EngineLog log;
    SC controller(features, log.engine());
    controller.selectTimeline(5);
    controller.simulateTimeline();
    ASSERT_TRUE(controller.metronomeAction()->isEnabled());
    EXPECT_EQ(controller.metronome().tempo(), 90);
    controller.metronomeAction()->setChecked(true);
    controller.toggleStartPause();
    EXPECT_TRUE(controller.metronome().isRunning());
    controller.setRate(1.5f);
    EXPECT_FALSE(controller.metronome().isRunning());
    controller.setRate(1.0f);
    EXPECT_TRUE(controller.metronome().isRunning());
    controller.toggleStartPause();
    EXPECT_FALSE(controller.metronome().isRunning());
    controller.reset();
}

TEST_F(AudioSwitch, TheLoopFollowsModeTimelineAndItsTimeSource)
{
    Timeline timecode;
    timecode.options().timeSource = 103; // a timecode bus
    add(Timeline::ArrayId, timecode, 6);
    EngineLog log;
    SC controller(features, log.engine());
    EXPECT_TRUE(controller.abLoop().isLoopDisabled()); // simulating the project
    controller.selectTimeline(6);
    controller.simulateTimeline();
    EXPECT_FALSE(controller.abLoop().isLoopDisabled());
    controller.abLoop().action()->setChecked(true);
    controller.onTimeSourceStateChanged(103, true); // the default clock: the bus does not matter
    EXPECT_FALSE(controller.abLoop().isLoopDisabled());
    controller.setTimeSourceMode(1);
    controller.onTimeSourceStateChanged(104, true); // another bus
    EXPECT_FALSE(controller.abLoop().isLoopDisabled());
    controller.onTimeSourceStateChanged(103, true);
    EXPECT_TRUE(controller.abLoop().isLoopDisabled());
    EXPECT_FALSE(controller.abLoop().action()->isChecked());
    controller.onTimeSourceStateChanged(103, false);
    EXPECT_FALSE(controller.abLoop().isLoopDisabled());
    controller.simulateProject();
    EXPECT_TRUE(controller.abLoop().isLoopDisabled());
}

} // namespace

#include "../../playback/tests/EngineProjectSupport.h"

namespace {

// The process engine's own thread, stepping one tick per frame.
class EngineTransport : public EngineTest::EngineProjectTest {
protected:
    EngineTransport() : EngineTest::EngineProjectTest(true) {}
    void SetUp() override
    {
        EngineTest::EngineProjectTest::SetUp();
        engine.activate(QStringLiteral("/p"));
        ASSERT_TRUE(engine.start());
    }
};

TEST_F(EngineTransport, RewindClampsRatePostsStopFreezes)
{
    GuiFeaturesManager features;
    SC controller(features);
    controller.toggleStartPause();
    EXPECT_FALSE(engine.isHalted());
    controller.toggleStartPause(); // paused: the clock stands
    controller.jumpForward();
    EXPECT_GE(controller.currentTime(), 10000);
    controller.jumpBackward();
    controller.jumpBackward(); // past the start: lands on 0, not below
    EXPECT_EQ(controller.currentTime(), 0);

    controller.setRate(1.5f);
    PlaybackAPI::sync();
    EXPECT_EQ(engine.savedRate(), 98304); // paused: the rate applies on resume
    controller.setRate(1.0f);

    std::vector<qint32> times;
    QObject::connect(&controller, &SC::simulationTimeChanged, [&](qint32 t) { times.push_back(t); });
    controller.reset();
    EXPECT_TRUE(engine.isHalted());
    EXPECT_EQ(times, std::vector<qint32>{SC::NoTime});
    engine.setHalted(false);
}

} // namespace
