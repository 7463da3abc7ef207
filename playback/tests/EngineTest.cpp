// The engine on its real "playback" thread, in stepping mode with passes back to back. Every
// check waits on the engine's own frame counter (a post with wait), never on the wall clock.

#include "playback/PlaybackEngine.h"

#include "nimbet_core/Thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Holds the playback thread inside a pass while closed.
class Gate {
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_closed; });
        --m_waiting;
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = false;
        m_changed.notify_all();
    }
    void waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_waiting = 0;
};

struct Pass {
    qint64 tick;
    qint64 clock;
};

// An audio player is serviced in every pass (halted or not) and updated at the end of every
// advance: it sees each pass's tick and clock, and can hold the thread.
class RecordingPlayer : public PlayAudio {
public:
    explicit RecordingPlayer(PlaybackEngine& engine) : m_engine(engine) {}
    void service() override { gate.pass(); }
    void update(qint64 clock) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_passes.push_back({m_engine.tick(), clock});
    }
    std::vector<Pass> passes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passes;
    }

    Gate gate;

private:
    PlaybackEngine& m_engine;
    mutable std::mutex m_mutex;
    std::vector<Pass> m_passes;
};

class CountingDrivers : public DriverGroup {
public:
    void outputUniverses() override { ++outputs; }
    std::atomic<int> outputs{0};
};

// A block that counts its destruction.
struct Tracked {
    explicit Tracked(std::atomic<int>& c) : counter(&c) {}
    Tracked(Tracked&& o) noexcept : counter(o.counter) { o.counter = nullptr; }
    ~Tracked()
    {
        if (counter)
            ++*counter;
    }
    std::atomic<int>* counter;
};

EngineCommand trackedCommand(quint32 kind, std::atomic<int>& destroyed)
{
    EngineCommand command(kind);
    command.block = std::make_unique<CommandValue<Tracked>>(Tracked(destroyed));
    return command;
}

class SteppingEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.setTestOptions(false, 0, true, true);
        auto owned = std::make_unique<RecordingPlayer>(engine);
        player = owned.get();
        engine.audioPlayers().insert(PlaybackEngine::WorkstationAudioSlot, std::move(owned));
    }
    void TearDown() override
    {
        player->gate.open();
        engine.stop();
    }
    void sync() { engine.postCommand(EngineCommand(CommandKind::Sync), true); }
    void post(quint32 kind, CommandSlot a0 = {}) { engine.postCommand(EngineCommand(kind, a0), true); }
    // Passes until the engine has advanced to at least the tick.
    void runUntilTick(qint64 tick)
    {
        while (engine.tick() < tick)
            sync();
    }

    PlaybackEngine engine;
    RecordingPlayer* player = nullptr;
};

} // namespace

TEST_F(SteppingEngine, StepsOneTickPerPassFromOne)
{
    ASSERT_TRUE(engine.start());
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(engine.periodMs(), 10);
    runUntilTick(20);
    engine.stop();
    EXPECT_FALSE(engine.isRunning());

    const auto passes = player->passes();
    ASSERT_GE(passes.size(), 20u);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        EXPECT_EQ(passes[i].tick, qint64(i) + 1);
        EXPECT_EQ(passes[i].clock, passes[i].tick); // real-time rate, no offset
    }
}

TEST_F(SteppingEngine, OutputDriversStopAtTheStopTickAndSkipTheFirstAdvance)
{
    for (const auto& [stopTick, expected] : {std::pair<quint32, int>{5, 3}, {0, -1}}) {
        PlaybackEngine local;
        local.setTestOptions(false, stopTick, true, true);
        auto drivers = std::make_unique<CountingDrivers>();
        CountingDrivers* counted = drivers.get();
        local.driverGroups().insert(3, std::move(drivers));
        ASSERT_TRUE(local.start());
        while (local.tick() < 30)
            local.postCommand(EngineCommand(CommandKind::Sync), true);
        local.stop();
        const qint64 lastTick = local.tick();
        // With a stop tick of 5: ticks 2, 3 and 4 (the first advance never outputs).
        EXPECT_EQ(counted->outputs.load(), expected >= 0 ? expected : int(lastTick) - 1) << stopTick;
    }
}

TEST_F(SteppingEngine, HaltedEngineKeepsPassingWithoutAdvancing)
{
    engine.setHalted(true);
    ASSERT_TRUE(engine.start());
    const qint32 before = engine.frameCounter();
    for (int i = 0; i < 5; ++i)
        sync(); // returns at once while halted, but the passes go on
    while (engine.frameCounter() - before < 4)
        yieldThread();
    EXPECT_EQ(engine.tick(), 0);
    EXPECT_TRUE(player->passes().empty());
    engine.setHalted(false);
    runUntilTick(1);
    EXPECT_EQ(player->passes().front().tick, 1);
}

TEST_F(SteppingEngine, WaitingPostReturnsAfterTheCommandAndOneFurtherAdvance)
{
    ASSERT_TRUE(engine.start());
    runUntilTick(3);
    const qint32 before = engine.frameCounter();
    post(CommandKind::JumpClock, 1000);
    EXPECT_GE(engine.frameCounter() - before, 2);
    // The jump ran at the end of a pass; an advance of a later pass already carries it.
    const auto passes = player->passes();
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.back().clock - passes.back().tick, 1000);
}

TEST_F(SteppingEngine, WaitingPostReturnsAtOnceWhenHalted)
{
    ASSERT_TRUE(engine.start());
    player->gate.close();
    player->gate.waitUntilHeld(); // no pass can complete from here on
    engine.setHalted(true);
    sync();
    EXPECT_EQ(engine.queuedCommandCount(), 1u);
    player->gate.open();
}

TEST_F(SteppingEngine, StopWakesEveryWaitingPoster)
{
    ASSERT_TRUE(engine.start());
    player->gate.close();
    player->gate.waitUntilHeld();
    std::vector<std::thread> posters;
    for (int i = 0; i < 3; ++i)
        posters.emplace_back([this] { sync(); });
    while (engine.queuedCommandCount() < 3)
        yieldThread();
    // The held pass completes once (one frame, not the two the posters wait for), then the
    // thread leaves; the stop must wake all three.
    std::thread stopper([this] { engine.stop(); });
    while (!engine.isStopRequested())
        yieldThread();
    player->gate.open();
    stopper.join();
    for (auto& poster : posters)
        poster.join();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.queuedCommandCount(), 0u);
}

TEST_F(SteppingEngine, StopDestroysQueuedCommandsUnexecuted)
{
    // A thread that runs no pass at all: whatever is posted stays queued until the stop.
    engine.setThreadStarter([](Thread& thread, void (*)(void*), void*) {
        thread.start([](void*) {}, nullptr, "idle", 3);
        return true;
    });
    std::atomic<int> destroyed{0};
    std::atomic<int> executed{0};
    engine.setCommandHandler(201, [&](EngineCommand&) { ++executed; });
    ASSERT_TRUE(engine.start());
    for (int i = 0; i < 3; ++i) {
        EngineCommand command = trackedCommand(201, destroyed);
        engine.postCommand(command, false);
        EXPECT_TRUE(command.block == nullptr); // the queued copy owns the block now
    }
    EXPECT_EQ(engine.queuedCommandCount(), 3u);
    EXPECT_EQ(destroyed.load(), 0);
    engine.stop();
    EXPECT_EQ(executed.load(), 0);
    EXPECT_EQ(destroyed.load(), 3);
    EXPECT_EQ(engine.queuedCommandCount(), 0u);
}

TEST_F(SteppingEngine, ThrowingHandlerDoesNotEndTheThread)
{
    std::atomic<int> afterwards{0};
    engine.setCommandHandler(200, [](EngineCommand&) { throw std::runtime_error("handler failed"); });
    engine.setCommandHandler(201, [&](EngineCommand&) { ++afterwards; });
    ASSERT_TRUE(engine.start());
    engine.postCommand(EngineCommand(200), false);
    engine.postCommand(EngineCommand(201), false); // same drain as the failing one
    sync();
    EXPECT_EQ(afterwards.load(), 1);
    const qint32 before = engine.frameCounter();
    sync();
    EXPECT_GE(engine.frameCounter() - before, 2);
    EXPECT_TRUE(engine.isRunning());
}

TEST_F(SteppingEngine, FailedThreadStartIsReportedAndLeavesTheEngineStopped)
{
    engine.setThreadStarter([](Thread&, void (*)(void*), void*) { return false; });
    EXPECT_FALSE(engine.start());
    EXPECT_FALSE(engine.isRunning());

    // A post to the stopped engine is dropped at once; the poster's record keeps its block.
    std::atomic<int> destroyed{0};
    {
        EngineCommand command = trackedCommand(CommandKind::Sync, destroyed);
        engine.postCommand(command, true);
        EXPECT_TRUE(command.block != nullptr);
        EXPECT_EQ(destroyed.load(), 0);
    }
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(engine.queuedCommandCount(), 0u);

    engine.setThreadStarter(nullptr);
    ASSERT_TRUE(engine.start());
    runUntilTick(2);
}

TEST_F(SteppingEngine, PauseRateAndJumpKeepTheClockContinuous)
{
    ASSERT_TRUE(engine.start());
    runUntilTick(5);
    post(CommandKind::PauseClock);
    const qint64 frozen = engine.clock();
    runUntilTick(engine.tick() + 5);
    EXPECT_EQ(engine.clock(), frozen);
    // A rate change while paused only changes the saved rate.
    post(CommandKind::ClockRate, 0x20000);
    EXPECT_EQ(engine.rate(), 0);
    EXPECT_EQ(engine.savedRate(), 0x20000);
    EXPECT_EQ(engine.clock(), frozen);
    post(CommandKind::ResumeClock);
    post(CommandKind::JumpClock, 500);
    post(CommandKind::JumpClock, CommandSlot::pair(-100000000, 0));
    const qint64 atZero = engine.tick();
    runUntilTick(atZero + 5);
    engine.stop();

    // From pass to pass the clock moves by the rate (1 or 2 ticks, 0 while paused) except at
    // the two jumps; the jump below zero lands on 0.
    const auto passes = player->passes();
    int jumps = 0;
    bool sawZero = false;
    for (std::size_t i = 1; i < passes.size(); ++i) {
        const qint64 step = passes[i].clock - passes[i - 1].clock;
        if (step == 0 || step == 1 || step == 2)
            continue;
        ++jumps;
        if (step == 502)
            continue;
        EXPECT_EQ(passes[i].clock, 2) << "after the jump below zero the clock restarts from 0";
        sawZero = true;
    }
    EXPECT_EQ(jumps, 2);
    EXPECT_TRUE(sawZero);
    EXPECT_GE(frozen, 5);
}

TEST(PlaybackClock, FormulasOfPauseResumeRateAndJump)
{
    // The engine stopped, advanced by hand: each step keeps clock = round(t × rate / 65536) + offset
    // continuous.
    PlaybackEngine engine;
    engine.advance(1000);
    EXPECT_EQ(engine.clock(), 1000);
    engine.setRate(0x8000); // half speed from here
    EXPECT_EQ(engine.clock(), 1000);
    engine.advance(1100);
    EXPECT_EQ(engine.clock(), 1050);
    engine.pauseClock();
    engine.advance(5000);
    EXPECT_EQ(engine.clock(), 1050);
    engine.setRate(0x30000); // while paused: remembered only
    EXPECT_EQ(engine.savedRate(), 0x30000);
    EXPECT_EQ(engine.clock(), 1050);
    engine.resumeClock();
    EXPECT_EQ(engine.clock(), 1050);
    engine.advance(5010);
    EXPECT_EQ(engine.clock(), 1080);
    engine.jumpClock(-80);
    EXPECT_EQ(engine.clock(), 1000);
    engine.jumpClock(-5000);
    EXPECT_EQ(engine.clock(), 0);
    engine.advance(5011);
    EXPECT_EQ(engine.clock(), 3);
    // Rounding is half up: 3 ticks at 0x8000 is 1.5, which rounds to 2.
    EXPECT_EQ(PlaybackEngine::scaled(3, 0x8000), 2);
    EXPECT_EQ(PlaybackEngine::scaled(-3, 0x8000), -1);
}

TEST(PlaybackObjectTable, ReplacingAnObjectDeletesItAndKeepsItsPlace)
{
    struct Counted : DriverGroup {
        explicit Counted(int& c) : deletions(c) {}
        ~Counted() override { ++deletions; }
        int& deletions;
    };
    int deletions = 0;
    ObjectTable<DriverGroup> table(40);
    table.insert(7, std::make_unique<Counted>(deletions));
    table.insert(2, std::make_unique<Counted>(deletions));
    DriverGroup* second = table.find(2);
    auto replacement = std::make_unique<Counted>(deletions);
    DriverGroup* replaced = replacement.get();
    table.insert(7, std::move(replacement));
    EXPECT_EQ(deletions, 1);
    ASSERT_EQ(table.list().size(), 2u);
    EXPECT_EQ(table.list()[0], replaced);
    EXPECT_EQ(table.list()[1], second);
    EXPECT_EQ(table.find(40), nullptr);
    EXPECT_EQ(table.find(-1), nullptr);
    EXPECT_FALSE(table.insert(40, std::make_unique<Counted>(deletions)));
    EXPECT_EQ(deletions, 2); // refused objects are not leaked either
    table.remove(2);
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(table.find(2), nullptr);
}

TEST(PlaybackEngineSingleton, IsOneEngine)
{
    EXPECT_EQ(&PlaybackEngine::get(), &PlaybackEngine::get());
    EXPECT_FALSE(PlaybackEngine::get().isRunning());
}
