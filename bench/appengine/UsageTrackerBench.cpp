// The usage index of a large project (1,000 timelines of 100 elements): the first edit of the
// timeline record in a transaction (which copies the record), one element edit with 50 target
// keys, and number-pool operations on a pool of 100,000 numbers. Then the look-ups of an indexed
// project: fixtures of a space tree, users of a timeline, a controller by serial, and a cached
// channel count.
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Trigger.h"
#include "programming/ContentRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineEl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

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

// A project of 64 spaces (a root, eight children, each with seven children of their own) holding
// 60,000 fixtures, one instance each, 40 controllers with serials in 10 replications, and 100
// timelines with 20 action users each.
class IndexedProject {
public:
    IndexedProject()
    {
        m_db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        for (quint32 s = 0; s < 64; ++s) {
            Space space;
            space.setLocation(SpaceLocation{s == 0 ? 0xFFFFFFFFu : s < 9 ? 0u : 1 + (s - 9) / 7, {}});
            Archive::ObjectPtr p(new Space(space));
            Archive::ObjectId id = s;
            Archive::addObject(45, id, p);
            UsageTracker::addSpace(*p.as<Space>());
        }
        for (quint32 f = 0; f < 60000; ++f) {
            FixtureInstance instance;
            instance.objectId = f;
            instance.setFixtureId(f);
            instance.setLocation(SpaceLocation{f % 64, {}});
            UsageTracker::addInstanceToSpace(instance);
        }
        for (quint32 c = 0; c < 40; ++c)
            for (qint32 r = 0; r < 10; ++r)
                UsageTracker::recordControllerSerial(qint32(c), r, 3, QStringLiteral("SN-%1-%2").arg(c).arg(r));
        for (quint32 tl = 0; tl < 100; ++tl)
            for (quint32 a = 0; a < 20; ++a)
                UsageTracker::addUse(14, tl, 18, tl * 20 + a);
        Archive::ObjectPtr controller(new Controller(ControllerTypes::Kvd));
        Archive::ObjectId id = 0;
        Archive::addObject(Controller::ArrayId, id, controller);
        t.commit();
        UsageTracker::controllerChannelCount(0); // cached outside an edit
    }
    ~IndexedProject()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

void BM_FixturesInSpaceDepth2(benchmark::State& state)
{
    IndexedProject project;
    for (auto _ : state) {
        const Usage::Bits fixtures = UsageTracker::fixturesInSpace(0, 2);
        benchmark::DoNotOptimize(fixtures.size());
    }
}
BENCHMARK(BM_FixturesInSpaceDepth2)->Unit(benchmark::kMillisecond);

void BM_UsersOf(benchmark::State& state)
{
    IndexedProject project;
    quint32 t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UsageTracker::usersOf(14, t, 18).size());
        t = (t + 37) % 100;
    }
}
BENCHMARK(BM_UsersOf)->Unit(benchmark::kNanosecond);

void BM_ControllerWithSerial(benchmark::State& state)
{
    IndexedProject project;
    const QString serial = QStringLiteral("SN-17-4");
    for (auto _ : state)
        benchmark::DoNotOptimize(UsageTracker::controllerWithSerial(3, serial));
}
BENCHMARK(BM_ControllerWithSerial)->Unit(benchmark::kNanosecond);

void BM_CachedChannelCount(benchmark::State& state)
{
    IndexedProject project;
    for (auto _ : state)
        benchmark::DoNotOptimize(UsageTracker::controllerChannelCount(0));
}
BENCHMARK(BM_CachedChannelCount)->Unit(benchmark::kNanosecond);

// A project at the arrays' limits: 60,000 fixtures, 10,500 universes on 40 controllers, 1,000
// timelines of 100 elements, 1,024 triggers, 4,096 conditions and 4,096 actions; nothing indexed.
class FullProject {
public:
    FullProject()
    {
        m_db = Archive::createDatabase(config(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        const auto add = [](quint32 arrayId, Archive::ObjectBase* object) {
            Archive::ObjectPtr p(object);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(arrayId, id, p);
        };
        for (quint32 c = 0; c < 40; ++c) {
            auto* controller = new Controller(ControllerTypes::Kvd);
            controller->setUserNumber(qint32(c + 1));
            add(Controller::ArrayId, controller);
        }
        for (quint32 f = 0; f < 60000; ++f) {
            auto* fixture = new Fixture();
            fixture->setUserNumber(qint32(f + 1));
            fixture->setFixtureModelId(0);
            add(Fixture::ArrayId, fixture);
        }
        for (quint32 u = 0; u < 10500; ++u) {
            const quint16 type = u % 2 ? Patch::ProtocolArtNet : Patch::ProtocolSacn;
            add(Universe::ArrayId, new Universe(u + 1, Patch::UniverseKey{type, u, 0}, qint32(u % 40)));
        }
        Timeline timeline;
        timeline.setLength(Timeline::MaxLength);
        timeline.addRow();
        ChangeKeys keys;
        for (quint32 i = 0; i < ElementsPerTimeline; ++i)
            timeline.addElement(mediaElement(i % 50, quint16(i % 20)), int(i) * 1000, int(i) * 1000 + 500, 0, 0,
                                0xFFFFFFFF, 0xFFFFFFFF, keys);
        for (quint32 id = 0; id < TimelineCount; ++id) {
            timeline.setUserObjectId(UserObjectId(qint32(id + 1), QString()));
            add(Timeline::ArrayId, new Timeline(timeline));
        }
        for (quint32 i = 0; i < 1024; ++i) {
            auto* trigger = new Trigger();
            TriggerData data;
            data.setType(TriggerData::TimelineStarted);
            data.setController(qint32(i % 40));
            data.parameters.playback.object = qint32(i % TimelineCount);
            trigger->setTriggerData(data);
            trigger->setUserObjectId(UserObjectId(qint32(i + 1), QString()));
            add(Trigger::ArrayId, trigger);
        }
        for (quint32 i = 0; i < 4096; ++i) {
            auto* condition = new TriggerCondition();
            TriggerConditionData data;
            data.setType(TriggerConditionData::TimelineRunning);
            data.parameters.object.id = qint32(i % TimelineCount);
            condition->setConditionData(data);
            add(TriggerCondition::ArrayId, condition);
            auto* action = new TriggerAction();
            TriggerActionData actionData;
            actionData.setType(TriggerActionData::SetRgb);
            actionData.setController(qint32(i % 40));
            actionData.parameters.intensity.targetKind = 4;
            actionData.parameters.intensity.target = qint32(i % 8);
            action->setActionData(actionData);
            add(TriggerAction::ArrayId, action);
        }
        t.commit();
    }
    ~FullProject()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

// Resident memory in bytes, from the process's own statistics.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 : 0;
}

// The whole activation pass, rolled back after each run; the counter is the memory the records
// of one pass hold at its end.
void BM_ActivateFullProject(benchmark::State& state)
{
    FullProject project;
    double recordBytes = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        Archive::EditTransaction t; // rolled back at the end of the pass
        UsageTracker::activateProject();
        recordBytes = std::max(recordBytes, residentBytes() - before);
    }
    state.counters["record_MB"] = recordBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_ActivateFullProject)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
