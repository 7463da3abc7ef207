// A check pass over 2,000 queued objects (40 controllers in two replications, 1,000 triggers and
// 1,000 actions, every trigger and action on a shared serial port or digital output, so each
// carries a conflict line) with its publication: goal under 200 ms. The issues model rebuilt
// over 5,000 issues: goal under 20 ms.
#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/ObjectArray.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "programming/Trigger.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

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
quint32 add(quint32 arrayId, T* object)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(arrayId, id, p);
    return id;
}

class PassProject {
public:
    PassProject(NodeStatusSource& nodes)
    {
        m_db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        add(ProjectReplication::ArrayId, new ProjectReplication);
        add(ProjectReplication::ArrayId, new ProjectReplication);
        for (int i = 0; i < 40; ++i) {
            auto* c = new Controller(ControllerTypes::Qmz);
            c->setUserNumber(i + 1);
            for (quint32 r = 0; r < 2; ++r) {
                const QString serial = QStringLiteral("S%1-%2").arg(i).arg(r);
                c->setSerialNumber(serial, r);
                NodeStatus s;
                s.present = true;
                s.address = QHostAddress(QStringLiteral("127.0.0.1"));
                s.mismatch = NodeStatus::WrongFirmware;
                nodes.setNodeStatus(NodeKey::controller(ControllerTypes::Qmz, serial), s);
            }
            controllers.push_back(add(Controller::ArrayId, c));
        }
        for (int i = 0; i < 1000; ++i) {
            auto* trigger = new Trigger;
            TriggerData data;
            data.setType(TriggerData::SerialInput);
            data.device.type = RemoteDevice::Ext;
            data.device.number = quint8(1 + i % 8);
            trigger->setTriggerData(data);
            triggers.push_back(add(Trigger::ArrayId, trigger));

            auto* action = new TriggerAction;
            TriggerActionData a;
            a.setType(TriggerActionData::OutputDigital);
            a.device.type = RemoteDevice::Ext;
            a.device.number = quint8(1 + i % 8);
            a.parameters.output.output = quint8(i % 4);
            action->setActionData(a);
            actions.push_back(add(TriggerAction::ArrayId, action));
        }
        t.commit();
    }
    ~PassProject()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    std::vector<quint32> controllers, triggers, actions;

private:
    int m_db = -1;
};

void BM_PassOver2000QueuedObjects(benchmark::State& state)
{
    NodeStatusSource nodes;
    PassProject project(nodes);
    IssueTrackerServices services;
    services.nodes = &nodes;
    IssueTracker tracker(services);
    tracker.activateProject();
    tracker.runBatch();
    for (auto _ : state) {
        state.PauseTiming();
        for (quint32 id : project.controllers)
            tracker.markPending(issueTag(Controller::ArrayId, id));
        for (quint32 id : project.triggers)
            tracker.markPending(issueTag(Trigger::ArrayId, id));
        for (quint32 id : project.actions)
            tracker.markPending(issueTag(TriggerAction::ArrayId, id));
        state.ResumeTiming();
        tracker.runBatch();
    }
    state.counters["issues"] = double(tracker.issues().size());
    tracker.deactivateProject();
}
BENCHMARK(BM_PassOver2000QueuedObjects)->Unit(benchmark::kMillisecond);

void BM_ModelRefreshWith5000Issues(benchmark::State& state)
{
    IssueMap issues;
    for (quint32 id = 0; id < 5000; ++id) {
        ObjectIssues issue;
        issue.title = QStringLiteral("Object %1").arg(id);
        issue.messages << QStringLiteral("A problem");
        issues.emplace(issueTag(16 + id % 3, id), issue);
    }
    IssuesModel model(&issues);
    for (auto _ : state)
        model.refresh();
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_ModelRefreshWith5000Issues)->Unit(benchmark::kMillisecond);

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
