// The usage index of a large project (1,000 timelines of 100 elements): the first edit of the
// timeline record in a transaction (which copies the record), one element edit with 50 target
// keys, and number-pool operations on a pool of 100,000 numbers.
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "programming/ContentRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineEl.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 TimelineCount = 1000;
constexpr quint32 ElementsPerTimeline = 100;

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

// A media element on a group, a fixture and a content target, placed on a composition.
TimelineEl mediaElement(quint32 clip, quint16 group)
{
    TimelineEl e;
    e.setType(200);
    e.parameters.record<MediaParameters>()->mediaClip = clip;
    e.linkedRows = {makeRowKey(RowKind::Group, group), makeRowKey(RowKind::Fixture, quint16(group + 1)),
                    makeRowKey(RowKind::ContentTarget, 1, 0)};
    e.controllerTarget = qint32(group % 7);
    return e;
}

// The current database holds the usage records, filed with every element of every timeline.
class LargeProject {
public:
    LargeProject()
    {
        m_db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        Timeline timeline;
        timeline.setLength(Timeline::MaxLength);
        timeline.addRow();
        ChangeKeys keys;
        for (quint32 i = 0; i < ElementsPerTimeline; ++i)
            timeline.addElement(mediaElement(i % 50, quint16(i % 20)), int(i) * 1000, int(i) * 1000 + 500, 0, 0,
                                0xFFFFFFFF, 0xFFFFFFFF, keys);
        for (quint32 id = 0; id < TimelineCount; ++id) {
            timeline.objectId = id;
            UsageTracker::fileTimelineElements(timeline);
            UsageTracker::claimNumber(14, id + 1, true, 0xFFFFFFFF);
        }
        t.commit();
    }
    ~LargeProject()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

void BM_FirstTimelineEditInTransaction(benchmark::State& state)
{
    LargeProject project;
    const quint64 key = makeRowKey(RowKind::Group, 3).value;
    for (auto _ : state) {
        Archive::EditTransaction t; // rolled back at the end of the pass
        UsageTracker::updateTargetUse(key, 5, 100000, true);
    }
}
BENCHMARK(BM_FirstTimelineEditInTransaction)->Unit(benchmark::kMillisecond);

void BM_ElementListUpdate50Keys(benchmark::State& state)
{
    LargeProject project;
    TimelineEl a = mediaElement(3, 1);
    TimelineEl b = mediaElement(4, 2);
    a.linkedRows.clear();
    b.linkedRows.clear();
    for (quint16 i = 0; i < 50; ++i) {
        a.linkedRows.insert(makeRowKey(i % 2 ? RowKind::ContentTarget : RowKind::AudioOutput, i, quint8(i % 8)));
        b.linkedRows.insert(makeRowKey(i % 2 ? RowKind::ContentTarget : RowKind::AudioOutput, quint16(i + 1), quint8(i % 8)));
    }
    Archive::EditTransaction t;
    UsageTracker::updateElementListUsage(7, 12, nullptr, &a); // the records are copied once here
    bool forward = true;
    for (auto _ : state) {
        UsageTracker::updateElementListUsage(7, 12, forward ? &a : &b, forward ? &b : &a);
        forward = !forward;
    }
}
BENCHMARK(BM_ElementListUpdate50Keys)->Unit(benchmark::kMicrosecond);

void BM_PoolAllocateAndRelease(benchmark::State& state)
{
    LargeProject project;
    Archive::EditTransaction t;
    for (quint32 n = 1; n < 100000; n += 2)
        UsageTracker::claimNumber(2, n, true, n);
    for (auto _ : state) {
        const quint32 n = UsageTracker::allocateNumber(2, 0x7FFFFFFF);
        UsageTracker::releaseNumber(2, n, 0x7FFFFFFF);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PoolAllocateAndRelease)->Unit(benchmark::kNanosecond);

void BM_PoolQueries(benchmark::State& state)
{
    LargeProject project;
    Archive::EditTransaction t;
    for (quint32 n = 1; n < 100000; n += 2)
        UsageTracker::claimNumber(14, n, false, 0xFFFFFFFF);
    quint32 start = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UsageTracker::isNumberFree(14, start, 0xFFFFFFFF));
        benchmark::DoNotOptimize(UsageTracker::findFreeNumber(14, start, true, 0xFFFFFFFF));
        benchmark::DoNotOptimize(UsageTracker::peekNextNumber(14, 0xFFFFFFFF));
        start = start * 7919 % 99991 + 1;
    }
}
BENCHMARK(BM_PoolQueries)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
