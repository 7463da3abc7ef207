// The compute device switch over the real playback engine: the order of its steps, the result
// reported once after the engine runs again, failures that leave the engine stopped, and one
// switch at a time with the thread joined.

#include "widgets/ComputeDeviceSwitch.h"

#include "archive/ArchiveException.h"
#include "playback/tests/EngineProjectSupport.h"

#include <QtCore/QTemporaryDir>

#include <future>
#include <stdexcept>

namespace {

ComputeDeviceInfo device(int platform, int index)
{
    ComputeDeviceInfo d;
    d.platformIndex = platform;
    d.deviceIndex = index;
    return d;
}

class ComputeSwitch : public EngineTest::EngineProjectTest {
protected:
    void SetUp() override
    {
        EngineProjectTest::SetUp();
        folder = m_dir.path();
        engine.activate(folder);
        ASSERT_TRUE(engine.start());
    }

    // The program's steps, on this test's engine, with a record of the order and a device that
    // the test decides about.
    ComputeEngineSteps steps()
    {
        ComputeEngineSteps s;
        s.stopEngine = [this] {
            note("stop");
            engine.stop();
        };
        s.clearEngine = [this] {
            note("clear");
            engine.deactivate(true);
        };
        s.loadEngine = [this](const QString& path) {
            note("load");
            if (loadError >= 0)
                throw Archive::archive_exception(loadError);
            engine.activate(path);
        };
        s.startEngine = [this] {
            note("start");
            return engine.start();
        };
        s.initialiseDevice = [this](int platform, int index) {
            note("device " + std::to_string(platform) + "/" + std::to_string(index));
            if (deviceThrows)
                throw std::runtime_error("driver fault");
            if (gate)
                gate->wait();
            return platform == 0;
        };
        return s;
    }

    // Runs one switch and answers (success, engine running when the result came).
    std::pair<bool, bool> run(ComputeEngineSwitch& engineSwitch, const ComputeDeviceInfo& d, const QString& projectFolder)
    {
        std::promise<std::pair<bool, bool>> result;
        auto future = result.get_future();
        EXPECT_TRUE(engineSwitch.begin(d, projectFolder, [&](bool ok) {
            note("result");
            result.set_value({ok, engine.isRunning()});
        }));
        EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        engineSwitch.wait();
        return future.get();
    }

    void note(const std::string& step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        order.push_back(step);
    }

    QTemporaryDir m_dir;
    QString folder;
    std::vector<std::string> order;
    int loadError = -1;
    bool deviceThrows = false;
    std::shared_future<void>* gate = nullptr;
    std::mutex m_mutex;
};

} // namespace

TEST_F(ComputeSwitch, RestartsTheEngineAroundTheDeviceBeforeTheResult)
{
    ComputeEngineSwitch engineSwitch(steps());
    EXPECT_EQ(run(engineSwitch, device(0, 1), folder), std::make_pair(true, true));
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "clear", "device 0/1", "load", "start", "result"}));

    // A device that cannot be initialised fails, and the engine runs again all the same.
    order.clear();
    EXPECT_EQ(run(engineSwitch, device(1, 2), folder), std::make_pair(false, true));
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "clear", "device 1/2", "load", "start", "result"}));
}

TEST_F(ComputeSwitch, NoDeviceSucceedsAndNoProjectLeavesTheEngineAlone)
{
    ComputeEngineSwitch engineSwitch(steps());
    EXPECT_EQ(run(engineSwitch, ComputeDeviceInfo(), folder), std::make_pair(true, true))
        << "no device is a success whatever the engine answers";
    order.clear();
    EXPECT_EQ(run(engineSwitch, device(1, 0), QString()), std::make_pair(false, true));
    EXPECT_EQ(order, (std::vector<std::string>{"device 1/0", "result"}));
    order.clear();
    EXPECT_EQ(run(engineSwitch, ComputeDeviceInfo(), QString()), std::make_pair(true, true));
}

TEST_F(ComputeSwitch, FailuresLeaveTheEngineStopped)
{
    ComputeEngineSwitch engineSwitch(steps());
    // The project database went away: tolerated, the engine stays stopped.
    loadError = 3;
    EXPECT_EQ(run(engineSwitch, device(0, 0), folder), std::make_pair(true, false));
    ASSERT_TRUE(engine.start());
    // Any other archive error is a failure.
    loadError = 7;
    EXPECT_EQ(run(engineSwitch, device(0, 0), folder), std::make_pair(false, false));
    loadError = -1;
    engine.activate(folder);
    ASSERT_TRUE(engine.start());
    // An exception from the device is a failure too, never an escape from the thread.
    deviceThrows = true;
    order.clear();
    EXPECT_EQ(run(engineSwitch, device(0, 0), folder), std::make_pair(false, false));
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "clear", "device 0/0", "stop", "result"}));
}

TEST_F(ComputeSwitch, OneAtATimeAndWaitJoins)
{
    ComputeEngineSwitch engineSwitch(steps());
    std::promise<void> open;
    std::shared_future<void> latch = open.get_future().share();
    gate = &latch;
    std::promise<bool> first;
    ASSERT_TRUE(engineSwitch.begin(device(0, 0), folder, [&first](bool ok) { first.set_value(ok); }));
    EXPECT_TRUE(engineSwitch.isRunning());
    bool refusedCalled = false;
    EXPECT_FALSE(engineSwitch.begin(device(0, 1), folder, [&refusedCalled](bool) { refusedCalled = true; }));
    open.set_value();
    engineSwitch.wait();
    EXPECT_FALSE(engineSwitch.isRunning());
    EXPECT_TRUE(first.get_future().get());
    EXPECT_FALSE(refusedCalled);
    EXPECT_TRUE(engine.isRunning());
    gate = nullptr;
    EXPECT_EQ(run(engineSwitch, device(0, 1), folder), std::make_pair(true, true));
}
