// One compute device switch on the PoCL device with a project of 10,000 fixtures: the engine
// stopped and emptied, the device initialised, the engine loaded and started again (goal under
// 5 s).
#include "widgets/ComputeDeviceSwitch.h"

#include "../widgets/BenchApplication.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "playback/ComputeDevice.h"
#include "playback/KernelManager.h"
#include "playback/PlaybackEngine.h"

#include <benchmark/benchmark.h>

#include <QtCore/QResource>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <future>

namespace {

ComputeDeviceInfo poclDevice()
{
    KernelManager* manager = getKernelManager();
    if (manager)
        for (const auto& device : manager->getComputeDevices()) {
            ComputeDeviceInfo info;
            device->getInfo(info);
            if (info.platformName.contains(QStringLiteral("Portable"), Qt::CaseInsensitive)
                || info.platformName.contains(QStringLiteral("pocl"), Qt::CaseInsensitive))
                return info;
        }
    return ComputeDeviceInfo();
}

void computeSwitch(benchmark::State& state)
{
    benchApplication();
    QResource::registerResource(QStringLiteral(OPENCL_TEST_KERNELS));
    QStandardPaths::setTestModeEnabled(true);
    loadOpenClEngine(nullptr, QStringLiteral(TESSERINE_LIBRARY));
    const ComputeDeviceInfo pocl = poclDevice();
    if (!pocl.isValid()) {
        state.SkipWithError("no PoCL device");
        return;
    }
    const int db = Archive::createDatabase(ModelTest::projectConfig(), Archive::projectArrayTable());
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr model(new FixtureModel(ModelTest::barModel(4)));
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureModel::ArrayId, modelId, model);
        t.commit();
        Archive::EditTransaction f;
        for (int i = 0; i < 10000; ++i) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(modelId);
        }
        f.commit();
    }
    QTemporaryDir dir;
    PlaybackEngine engine;
    engine.activate(dir.path());
    engine.start();
    ComputeEngineSteps steps = ComputeEngineSteps::playbackEngine();
    steps.stopEngine = [&engine] { engine.stop(); };
    steps.clearEngine = [&engine] { engine.deactivate(true); };
    steps.loadEngine = [&engine](const QString& folder) { engine.activate(folder); };
    steps.startEngine = [&engine] { return engine.start(); };
    ComputeEngineSwitch engineSwitch(steps);
    for (auto _ : state) {
        std::promise<bool> done;
        auto result = done.get_future();
        engineSwitch.begin(pocl, dir.path(), [&done](bool ok) { done.set_value(ok); });
        if (!result.get())
            state.SkipWithError("switch failed");
        engineSwitch.wait();
    }
    engine.stop();
    engine.deactivate();
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
    destroyKernelManager();
    QResource::unregisterResource(QStringLiteral(OPENCL_TEST_KERNELS));
}
BENCHMARK(computeSwitch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
