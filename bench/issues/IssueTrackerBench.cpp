// The issue tracker on a project of 20,000 touch controls: one batch whose checks file empty
// records for every pending control, with its publication (goal: under 200 ms), and the generic handler
// marking 10,000 objects from one array change (goal: under 10 ms).
#include "appengine/issues/IssueTracker.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/ObjectArray.h"
#include "interface/InterfaceControl.h"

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

class ControlProject {
public:
    explicit ControlProject(quint32 count)
    {
        m_db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        for (quint32 i = 0; i < count; ++i) {
            Archive::ObjectPtr p(new InterfaceButton);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(InterfaceControlArrayId, id, p);
        }
        t.commit();
    }
    ~ControlProject()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

void BM_BatchOf20000EmptyChecks(benchmark::State& state)
{
    constexpr quint32 Count = 20000;
    ControlProject project(Count);
    IssueTracker tracker{IssueTrackerServices{}};
    tracker.activateProject();
    for (auto _ : state) {
        state.PauseTiming();
        for (quint32 id = 0; id < Count; ++id)
            tracker.markPending(issueTag(InterfaceControlArrayId, id));
        state.ResumeTiming();
        tracker.runBatch();
    }
    tracker.deactivateProject();
}
BENCHMARK(BM_BatchOf20000EmptyChecks)->Unit(benchmark::kMillisecond);

void BM_MarkArrayChangeOf10000(benchmark::State& state)
{
    constexpr quint32 Count = 10000;
    ControlProject project(Count);
    IssueTracker tracker{IssueTrackerServices{}};
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    for (quint32 id = 0; id < Count; ++id) {
        Archive::ArrayObjectChange change;
        change.objectId = id;
        change.newSlot = Archive::ObjectSlot(std::make_shared<InterfaceButton>(), 1, 1);
        change.oldSlot = Archive::ObjectSlot(std::make_shared<InterfaceButton>(), 0, 0);
        changes->insert(change);
    }
    const Archive::ArrayChangeSignal signal(0, InterfaceControlArrayId, changes);
    for (auto _ : state) {
        tracker.onArrayChanged(signal, true);
        state.PauseTiming();
        for (quint32 id = 0; id < Count; ++id)
            tracker.markPending(issueTag(InterfaceControlArrayId, id), false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkArrayChangeOf10000)->Unit(benchmark::kMillisecond);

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
