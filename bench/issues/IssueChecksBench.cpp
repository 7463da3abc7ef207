// The issue checker's own checks on a large project: 40 controllers, 1,024 remote devices, 1,024
// triggers with 4,096 conditions and 4,096 actions, 10,500 universes and 1,000 timelines. The
// full pass at activation (goal: under 2 s) and the batch after one remote-device edit, which
// re-checks every trigger, condition and action (goal: under 500 ms).
#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/ObjectArray.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

Archive::DatabaseConfig config()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("Orchelin benchmarks");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    return c;
}

template <class T>
quint32 addObject(quint32 arrayId, T* object)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(arrayId, id, p);
    return id;
}

class LargeProject {
public:
    LargeProject()
    {
        m_db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        addObject(ProjectReplication::ArrayId, new ProjectReplication);
        std::vector<quint32> controllers;
        for (int i = 0; i < 40; ++i) {
            auto* c = new Controller(quint8(1 + i % 5));
            c->setUserNumber(i + 1);
            controllers.push_back(addObject(Controller::ArrayId, c));
        }
        for (int i = 0; i < 1024; ++i) {
            RDKey key;
            key.type = quint8(101 + i % 19);
            key.number = quint8(1 + i / 19);
            auto* d = new RemoteDevice(key);
            d->setControllerId(controllers[std::size_t(i) % controllers.size()]);
            d->setSerialNumber(QStringLiteral("S%1").arg(i), 0);
            m_devices.push_back(addObject(20, d));
        }
        for (quint32 u = 0; u < 10500; ++u) {
            Patch::UniverseKey key;
            key.type = u % 2 ? Patch::ProtocolArtNet : Patch::ProtocolSacn;
            key.number = u + 1;
            addObject(Universe::ArrayId, new Universe(u + 1, key, qint32(controllers[u % controllers.size()])));
        }
        for (int i = 0; i < 1000; ++i) {
            auto* timeline = new Timeline;
            timeline->setLength(60000);
            timeline->options().timeSource = quint8(i % 3 == 0 ? 100 + i % 12 : 0);
            addObject(Timeline::ArrayId, timeline);
        }
        // Trigger, condition and action types cycle through every type with checks of their own.
        for (int i = 0; i < 1024; ++i) {
            auto* trigger = new Trigger;
            trigger->setUserObjectId(UserObjectId(i + 1, {}));
            TriggerData data;
            data.setType(i % 43);
            data.setController(i % 4 == 0 ? ControllerRef::Any : qint32(controllers[std::size_t(i) % controllers.size()]));
            data.device.type = quint8(i % 2 ? 255 : 101 + i % 19);
            data.device.number = quint8(i % 7);
            trigger->setTriggerData(data);
            const quint32 triggerId = addObject(Trigger::ArrayId, trigger);
            std::vector<quint32> conditions, actions;
            for (int k = 0; k < 4; ++k) {
                auto* condition = new TriggerCondition;
                condition->setTriggerId(triggerId);
                TriggerConditionData c;
                c.setType((i * 4 + k) % 23);
                condition->setConditionData(c);
                conditions.push_back(addObject(TriggerCondition::ArrayId, condition));
                auto* action = new TriggerAction;
                action->setTriggerId(triggerId);
                TriggerActionData a;
                a.setType((i * 4 + k) % 59);
                a.setController(data.controller());
                a.device = data.device;
                action->setActionData(a);
                actions.push_back(addObject(TriggerAction::ArrayId, action));
            }
            auto edited = Archive::editObject(Trigger::ArrayId, triggerId);
            for (quint32 c : conditions)
                edited.as<Trigger>()->insertConditionId(c, -1);
            for (quint32 a : actions)
                edited.as<Trigger>()->insertActionId(a, -1);
        }
        t.commit();
        Archive::EditTransaction activation;
        UsageTracker::activateProject();
        activation.commit();
    }
    ~LargeProject()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    const std::vector<quint32>& devices() const { return m_devices; }

private:
    int m_db = -1;
    std::vector<quint32> m_devices;
};

// Built once in main, before the benchmarks, and dropped before the application ends.
LargeProject* g_project = nullptr;

LargeProject& project()
{
    return *g_project;
}

void BM_FullPass(benchmark::State& state)
{
    project();
    NodeStatusSource nodes;
    IssueTrackerServices services;
    services.nodes = &nodes;
    for (auto _ : state) {
        IssueTracker tracker(services);
        tracker.activateProject();
        benchmark::DoNotOptimize(tracker.issues().size());
        state.PauseTiming();
        tracker.deactivateProject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BatchAfterRemoteDeviceEdit(benchmark::State& state)
{
    const quint32 device = project().devices().front();
    NodeStatusSource nodes;
    IssueTrackerServices services;
    services.nodes = &nodes;
    IssueTracker tracker(services);
    tracker.activateProject();
    int n = 0;
    for (auto _ : state) {
        {
            Archive::EditTransaction t;
            Archive::editObject(20, device).as<RemoteDevice>()->setUserName(QStringLiteral("Device %1").arg(++n));
            t.commit();
        }
        tracker.runBatch();
    }
    state.counters["pending_after"] = double(tracker.pendingTags().size());
    tracker.deactivateProject();
}
BENCHMARK(BM_BatchAfterRemoteDeviceEdit)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto large = std::make_unique<LargeProject>();
    g_project = large.get();
    benchmark::RunSpecifiedBenchmarks();
    g_project = nullptr;
    large.reset();
    benchmark::Shutdown();
    return 0;
}
