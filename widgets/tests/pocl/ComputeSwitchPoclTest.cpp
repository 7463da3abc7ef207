// The compute device switch with the real compute library on the PoCL (CPU) device and the real
// playback engine with a project of 1,000 fixtures: the engine is stopped, the device initialised
// and the engine running again before the one result arrives.

#include "widgets/ComputeDeviceSwitch.h"

#include "playback/ComputeDevice.h"
#include "playback/KernelManager.h"
#include "playback/tests/EngineProjectSupport.h"

#include <QtCore/QResource>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <future>

namespace {

ComputeDeviceInfo poclDevice()
{
    ComputeDeviceInfo found;
    KernelManager* manager = getKernelManager();
    if (!manager)
        return found;
    for (const auto& device : manager->getComputeDevices()) {
        ComputeDeviceInfo info;
        device->getInfo(info);
        if (info.platformName.contains(QStringLiteral("Portable"), Qt::CaseInsensitive)
            || info.platformName.contains(QStringLiteral("pocl"), Qt::CaseInsensitive))
            return info;
    }
    return found;
}

class ComputeSwitchOnPocl : public EngineTest::EngineProjectTest {
protected:
    static void SetUpTestSuite()
    {
        QResource::registerResource(QStringLiteral(OPENCL_TEST_KERNELS));
        QStandardPaths::setTestModeEnabled(true);
        loadOpenClEngine(nullptr, QStringLiteral(TESSERINE_LIBRARY));
    }
    static void TearDownTestSuite()
    {
        destroyKernelManager();
        QResource::unregisterResource(QStringLiteral(OPENCL_TEST_KERNELS));
    }
};

} // namespace

TEST_F(ComputeSwitchOnPocl, EngineRunsAgainBeforeTheSingleResult)
{
    const ComputeDeviceInfo pocl = poclDevice();
    if (!pocl.isValid())
        GTEST_SKIP() << "no PoCL device";
    const quint32 model = addModel(ModelTest::barModel(4));
    for (int i = 0; i < 1000; ++i)
        addFixture(model);
    QTemporaryDir dir;
    engine.activate(dir.path());
    ASSERT_TRUE(engine.start());

    ComputeEngineSteps steps = ComputeEngineSteps::playbackEngine();
    steps.stopEngine = [this] { engine.stop(); };
    steps.clearEngine = [this] { engine.deactivate(true); };
    steps.loadEngine = [this](const QString& folder) { engine.activate(folder); };
    steps.startEngine = [this] { return engine.start(); };
    ComputeEngineSwitch engineSwitch(steps);

    std::promise<std::pair<bool, bool>> result;
    auto future = result.get_future();
    std::atomic<int> results{0};
    ASSERT_TRUE(engineSwitch.begin(pocl, dir.path(), [&](bool ok) {
        if (++results == 1)
            result.set_value({ok, engine.isRunning()});
    }));
    ASSERT_EQ(future.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    engineSwitch.wait();
    EXPECT_EQ(future.get(), std::make_pair(true, true));
    EXPECT_EQ(results.load(), 1);
    EXPECT_TRUE(getKernelManager()->isInitialised());
    EXPECT_EQ(getKernelManager()->getCurrentPlatformIndex(), pocl.platformIndex);
    EXPECT_EQ(getKernelManager()->getCurrentDeviceIndex(), pocl.deviceIndex);
}
