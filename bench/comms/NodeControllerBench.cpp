// The node controller's work on the GUI thread against emulated controllers on loopback: one
// check tick with the announcements of 40 controllers and 200 remote devices (goal: under 5 ms),
// and a 50 MB upload to an emulated controller (goal: under 5 s).

#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/NodeController.h"
#include "common/comms/NodeNetworkSettings.h"
#include "testsupport/controller_emulator/ControllerEmulator.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t Loopback = 0x7F000001;

QList<NetworkInterfaceMonitor::InterfaceInfo> loopbackOnly()
{
    NetworkInterfaceMonitor::InterfaceInfo info;
    info.index = 1;
    info.entries.append({QHostAddress(Loopback), 8});
    return {info};
}

bool waitUntil(const std::function<bool()>& condition, int guardMs = 30000)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

struct Setup {
    Setup()
    {
        NodeNetworkSettings s;
        s.discoveryGroup = 0x7F000002;
        s.discoveryPort = 0;
        s.nodeGroup = Loopback;
        s.broadcastAddress = Loopback;
        NodeNetworkSettings::setCurrent(s);
        controller = std::make_unique<NodeController>(nullptr, &loopbackOnly);
        controller->start();
        controller->onInterfaceChanged(NetworkInterfaceMonitor::Added, 1, QHostAddress(Loopback), 8);
    }
    std::unique_ptr<Emulator::ControllerEmulator> emulator = std::make_unique<Emulator::ControllerEmulator>();
    std::unique_ptr<NodeController> controller;
};

void CheckTickWithAnnouncements(benchmark::State& state)
{
    Setup setup;
    std::vector<Discovery::Announcement> announcements;
    for (int i = 0; i < 240; ++i) {
        Emulator::NodeConfig config;
        config.model = i < 40 ? 1 : 101;
        config.serial = QString::number(700000 + i);
        config.wheel = i % 200;
        Emulator::EmulatedNode* node = setup.emulator->addNode(config);
        announcements.push_back(Discovery::parseAnnouncement(QString::fromUtf8(node->announcement())));
    }
    for (const auto& a : announcements)
        setup.controller->onAnnouncement(a, QHostAddress(Loopback), 38007, 1);
    // Every controller's session is open before timing starts.
    const bool ready = waitUntil([&] {
        int n = 0;
        for (const auto& [key, s] : setup.controller->getNodeStates())
            n += s.isReady();
        return n == 40;
    });
    if (!ready) {
        state.SkipWithError("emulated controllers did not open their sessions");
        return;
    }
    for (auto _ : state) {
        for (const auto& a : announcements)
            setup.controller->onAnnouncement(a, QHostAddress(Loopback), 38007, 1);
        setup.controller->checkNodes();
        setup.controller->checkDirectNodes();
        state.PauseTiming();
        QCoreApplication::processEvents(); // the emulators answer the status requests
        state.ResumeTiming();
    }
    state.counters["nodes"] = setup.controller->nodeCount();
}
BENCHMARK(CheckTickWithAnnouncements)->Unit(benchmark::kMillisecond);

void Upload50MB(benchmark::State& state)
{
    Setup setup;
    Emulator::NodeConfig config;
    config.model = 1;
    config.serial = QStringLiteral("800001");
    Emulator::EmulatedNode* node = setup.emulator->addNode(config);
    const QByteArray file(50 * 1024 * 1024, 'x');
    const NodeKey key = NodeKey::controller(1, config.serial);
    setup.controller->setDirectNodes({node->hostText()});
    if (!waitUntil([&] { return setup.controller->getNodeState(key).isReady(); })) {
        state.SkipWithError("emulated controller did not open its session");
        return;
    }
    int result = -1;
    QObject::connect(setup.controller.get(), &NodeController::nodeUploadResult, setup.controller.get(),
                     [&result](const NodeKey&, int r) { result = r; });
    for (auto _ : state) {
        result = -1;
        auto device = QSharedPointer<QBuffer>::create();
        device->setData(file);
        device->open(QIODevice::ReadOnly);
        setup.controller->uploadProject(key, device);
        if (!waitUntil([&] { return result != -1; }, 60000) || result != 0) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.size());
}
BENCHMARK(Upload50MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
