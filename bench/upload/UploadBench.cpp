// Goals: Output Live of 512 universes at 44 Hz to 40 emulated controllers takes the node
// controller under 25% of one core (counter core_percent_at_44Hz); a Highlight rebuild for 10,000
// selected fixtures takes under 50 ms; one node change refreshes a 200-row upload table in under
// 1 ms.

#include "appengine/upload/OutputLiveManager.h"
#include "appengine/upload/UploadManager.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/NodeController.h"
#include "common/comms/NodeNetworkSettings.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/OutputLivePacket.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"
#include "selection/SelectionManager.h"
#include "testsupport/controller_emulator/ControllerEmulator.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QApplication>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr uint32_t Loopback = 0x7F000001;

// CPU time of the calling thread: the share of a core the node controller takes.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

// A project database, a node controller on loopback and emulated controllers of type 1 that run
// the project.
struct Setup {
    Setup()
    {
        NodeNetworkSettings s;
        s.discoveryGroup = 0x7F000002;
        s.discoveryPort = 0;
        s.nodeGroup = Loopback;
        s.broadcastAddress = Loopback;
        NodeNetworkSettings::setCurrent(s);
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        project = QUuid::createUuid();
        Archive::setDatabaseUuid(project);
        controller = std::make_unique<NodeController>(nullptr, &loopbackOnly);
        controller->start();
        controller->onInterfaceChanged(NetworkInterfaceMonitor::Added, 1, QHostAddress(Loopback), 8);
    }
    ~Setup()
    {
        controller.reset();
        emulator.reset();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }

    template <class T>
    quint32 add(quint32 array, T* object)
    {
        Archive::ObjectPtr p(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, p);
        return id;
    }

    // Controllers 0 to count-1 in the project and, when wanted, on the network; true when every
    // emulated one has its session.
    bool addControllers(int count, bool emulated, int replications = 1)
    {
        std::vector<Discovery::Announcement> announcements;
        {
            Archive::EditTransaction t;
            for (int r = 0; r < replications; ++r)
                add(ProjectReplication::ArrayId, new ProjectReplication);
            for (int i = 0; i < count; ++i) {
                const QString serial = QString::number(900000 + i);
                auto* c = new Controller(1);
                for (int r = 0; r < replications; ++r)
                    c->setSerialNumber(r == 0 ? serial : serial + u'-' + QString::number(r), quint32(r));
                ids.push_back(add(Controller::ArrayId, c));
                if (emulated) {
                    Emulator::NodeConfig config;
                    config.model = 1;
                    config.serial = serial;
                    Emulator::EmulatedNode* node = emulator->addNode(config);
                    node->setRunningProject(project);
                    announcements.push_back(Discovery::parseAnnouncement(QString::fromUtf8(node->announcement())));
                }
            }
            t.commit();
        }
        for (const auto& a : announcements)
            controller->onAnnouncement(a, QHostAddress(Loopback), 38007, 1);
        if (!waitUntil([&] {
                int n = 0;
                for (const auto& [key, s] : controller->getNodeStates())
                    n += s.isReady();
                return n == int(announcements.size());
            }))
            return false;
        for (Emulator::EmulatedNode* node : emulator->nodes())
            node->sendNodeStatus();
        return waitUntil([&] {
            int n = 0;
            for (const auto& [key, s] : controller->getNodeStates())
                n += s.status.project == project;
            return n == int(announcements.size());
        });
    }

    int db = -1;
    QUuid project;
    std::vector<quint32> ids;
    std::unique_ptr<Emulator::ControllerEmulator> emulator = std::make_unique<Emulator::ControllerEmulator>();
    std::unique_ptr<NodeController> controller;
};

void OutputLive512UniversesTo40Controllers(benchmark::State& state)
{
    Setup setup;
    if (!setup.addControllers(40, true)) {
        state.SkipWithError("emulated controllers did not open their sessions");
        return;
    }
    OutputLive::Packet packet;
    OutputLive::initPacket(packet, 1, 0xFF);
    double handledSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int u = 0; u < 512; ++u) {
            auto copy = std::make_unique<OutputLive::Packet>(packet);
            OutputLive::putBigEndian16(*copy, OutputLive::AddressingOffset, quint16(u));
            QCoreApplication::postEvent(setup.controller.get(),
                                        new OutputLive::DmxOutputEvent(qint32(setup.ids[size_t(u % 40)]), std::move(copy)));
        }
        state.ResumeTiming();
        const double start = threadCpuSeconds();
        QCoreApplication::sendPostedEvents(setup.controller.get());
        handledSeconds += threadCpuSeconds() - start;
        ++frames;
        state.PauseTiming();
        QCoreApplication::processEvents(); // the emulators read what was sent
        state.ResumeTiming();
    }
    state.counters["core_percent_at_44Hz"] = frames ? 100.0 * 44.0 * handledSeconds / double(frames) : 0;
}
BENCHMARK(OutputLive512UniversesTo40Controllers)->Unit(benchmark::kMillisecond);

void HighlightRebuild10000Fixtures(benchmark::State& state)
{
    Setup setup;
    if (!setup.addControllers(1, true)) {
        state.SkipWithError("emulated controller did not open its session");
        return;
    }
    constexpr int Fixtures = 10000;
    constexpr int PerUniverse = 170;
    SelectionManager selection({{2u, 16384u}, {98u, 16u}});
    {
        Archive::EditTransaction t;
        auto* model = new FixtureModel;
        FixtureModelElement element;
        element.index = 0;
        element.patchPoints.push_back({0, 3});
        for (quint16 i = 0; i < 3; ++i) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = i;
            p.highlightValue = 255;
            element.parameters[quint32(i + 1)] = p;
        }
        model->elements.push_back(element);
        const quint32 modelId = setup.add(FixtureModel::ArrayId, model);
        std::vector<qint32> elements;
        for (int f = 0; f < Fixtures; ++f) {
            Archive::ObjectPtr p(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(modelId);
            elements.push_back(qint32(p.as<Fixture>()->getElementIds().front()));
        }
        for (int u = 0; u * PerUniverse < Fixtures; ++u) {
            Patch::FixtureRecordSet records;
            for (int f = u * PerUniverse; f < std::min(Fixtures, (u + 1) * PerUniverse); ++f)
                records.insert(Patch::FixtureRecord{elements[size_t(f)], 0, quint16((f % PerUniverse) * 3), 3});
            auto* universe = new Universe(quint32(u + 1), Patch::UniverseKey{Patch::ProtocolDmx, quint32(u), 0},
                                          qint32(setup.ids.front()));
            universe->setPatchRecords(records);
            setup.add(Universe::ArrayId, universe);
        }
        t.commit();
    }
    PatchCache::instance().rebuild();
    for (int f = 0; f < Fixtures; ++f)
        selection.selectOne(2, quint32(f), SelectionManager::Select);
    OutputLiveManager manager(setup.controller.get());
    manager.setSelectionManager(&selection);
    manager.activateProject();
    manager.highlightAction()->setChecked(true);
    if (!manager.isHighlight()) {
        state.SkipWithError("Highlight did not start");
        return;
    }
    for (auto _ : state) {
        manager.rebuildHighlight();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["universes"] = double(manager.universeRecords().size());
    manager.highlightAction()->setChecked(false);
    PatchCache::instance().clear();
}
BENCHMARK(HighlightRebuild10000Fixtures)->Unit(benchmark::kMillisecond);

void NodeChangeRefreshesA200RowTable(benchmark::State& state)
{
    Setup setup;
    setup.addControllers(40, false, 5); // the most controllers a project holds, in five replications
    UploadManager manager(setup.controller.get());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(manager.model());
    proxy.setSortRole(ProjectUploadModel::SortRole);
    proxy.sort(2);
    const NodeKey key = NodeKey::controller(1, QString::number(900000 + 20));
    for (auto _ : state)
        manager.onNodeChanged(key);
    state.counters["rows"] = manager.model()->rowCount();
}
BENCHMARK(NodeChangeRefreshesA200RowTable)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
