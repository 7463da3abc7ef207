// The network view's model at site size. Goals: a rebuild with 40 controllers, 1,024 remote
// devices and 2,000 discovered nodes under 50 ms; 1,000 nodes found one after another under
// 300 ms in all. The rebuilds are timed once the project is active (the view's switches between
// replications); the first activation is timed on its own.

#include "models/NetworkModel.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "common/comms/NodeController.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

Archive::DatabaseConfig config()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("Orchelin bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    return c;
}

QList<NetworkInterfaceMonitor::InterfaceInfo> loopbackInterface()
{
    NetworkInterfaceMonitor::InterfaceInfo info;
    info.index = 1;
    info.upAndMulticast = false;
    info.entries.append({QHostAddress(QStringLiteral("127.0.0.1")), 8});
    return {info};
}

// Remote devices and other-maker devices only: they are never contacted.
void announce(NodeController& nodes, const NodeKey& key, quint32 wheel, quint32 host)
{
    NodeAnnouncement a;
    a.nodeType = key.type();
    a.wheel = wheel;
    a.firmware = SoftwareVersion(2, 16, 5, 0);
    a.sender = QHostAddress(0x7F000000u | (host & 0xFFFFFFu));
    a.prefixLength = 8;
    a.interfaceIndex = 1;
    nodes.updateNode(key, a);
}

struct Site {
    Site()
    {
        db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        for (quint32 c = 0; c < 40; ++c) {
            Archive::ObjectPtr controller(new Controller(1));
            Archive::ObjectId id = c;
            static_cast<Controller*>(controller.get())->setUserNumber(qint32(c + 1));
            static_cast<Controller*>(controller.get())->setSerialNumber(QStringLiteral("K%1").arg(c), 0);
            Archive::addObject(Controller::ArrayId, id, controller);
        }
        for (quint32 d = 0; d < 1024; ++d) {
            auto* device = new RemoteDevice(RDKey{101, quint8(1 + d % 60)});
            device->setControllerId(d % 40);
            Archive::ObjectPtr p(device);
            Archive::ObjectId id = d;
            Archive::addObject(20, id, p);
        }
        UsageTracker::activateProject();
        t.commit();
        nodes = std::make_unique<NodeController>(nullptr, &loopbackInterface);
        for (quint32 n = 0; n < 2000; ++n)
            announce(*nodes, NodeKey::controller(102, QStringLiteral("D%1").arg(n)), 1 + n % 60, n + 2);
    }
    ~Site()
    {
        nodes.reset();
        Archive::deleteDatabase(db);
    }
    int db = -1;
    std::unique_ptr<NodeController> nodes;
};

// The first activation of a project also fills the usage tracker's channel-count cache (one
// commit per controller), which later rebuilds only read.
void BM_FirstActivation(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto site = std::make_unique<Site>();
        auto model = std::make_unique<NetworkModel>(site->nodes.get());
        state.ResumeTiming();
        model->activateProject();
        state.PauseTiming();
        model.reset();
        site.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstActivation)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RebuildWithProject(benchmark::State& state)
{
    Site site;
    NetworkModel model(site.nodes.get());
    model.activateProject();
    qint32 replication = 1;
    for (auto _ : state) {
        // Each change of replication rebuilds with the project.
        model.setProjectReplication(replication);
        replication = replication == 0 ? 1 : 0;
    }
    state.counters["rows"] = double(model.entryCount());
}
BENCHMARK(BM_RebuildWithProject)->Unit(benchmark::kMillisecond);

void BM_ThousandNodesFound(benchmark::State& state)
{
    Site site;
    NetworkModel model(site.nodes.get());
    model.activateProject();
    quint32 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const quint32 base = 100000 + round++ * 1000;
        state.ResumeTiming();
        for (quint32 n = 0; n < 1000; ++n)
            announce(*site.nodes, NodeKey::controller(101, QStringLiteral("N%1").arg(base + n)), 1 + n % 60, base + n);
    }
}
BENCHMARK(BM_ThousandNodesFound)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
