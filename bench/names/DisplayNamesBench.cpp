// Display texts at project size. Goals: the texts of 10,000 fixtures, 2,048 groups and 1,000
// timelines together under 20 ms; the member-name check over a group of 10,000 members and the
// coverage of a ten-level group nest holding 10,000 fixtures under 10 ms each.

#include "util/names/ObjectDisplayNames.h"
#include "util/names/TargetTexts.h"

#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 Fixtures = 10000;
constexpr quint32 Groups = 2048;
constexpr quint32 Timelines = 1000;
constexpr quint32 NestLevels = 10;
// Group 0 lists every fixture; groups 1 to 10 nest, the innermost holding every fixture.
constexpr quint32 AllFixturesGroup = 0;
constexpr quint32 OutermostNestGroup = 1;

void add(quint32 arrayId, quint32 id, Archive::ObjectBase* object)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId objectId = id;
    Archive::addObject(arrayId, objectId, p);
}

class Project {
public:
    Project()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable(), -1);
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        auto* all = new Group;
        for (quint32 f = 0; f < Fixtures; ++f) {
            auto* fixture = new Fixture;
            fixture->setUserNumber(qint32(f + 1));
            if (f % 2)
                fixture->setUserName(QStringLiteral("Wash %1").arg(f));
            add(Fixture::ArrayId, f, fixture);
            all->insertKey(FixOrGroupKey::fixture(quint16(f)));
        }
        add(Group::ArrayId, AllFixturesGroup, all);
        for (quint32 level = 0; level < NestLevels; ++level) {
            auto* group = new Group;
            group->setUserNumber(qint32(level + 1));
            const quint32 id = OutermostNestGroup + level;
            if (level + 1 < NestLevels)
                group->insertKey(FixOrGroupKey::group(quint16(id + 1)));
            else
                group->insertKey(FixOrGroupKey::group(AllFixturesGroup));
            add(Group::ArrayId, id, group);
        }
        for (quint32 g = OutermostNestGroup + NestLevels; g < Groups; ++g) {
            auto* group = new Group;
            group->setUserNumber(qint32(g));
            add(Group::ArrayId, g, group);
        }
        for (quint32 tl = 0; tl < Timelines; ++tl) {
            auto* timeline = new Timeline;
            timeline->setUserObjectId(UserObjectId(qint32(tl + 1), QString()));
            add(Timeline::ArrayId, tl, timeline);
        }
        t.commit();
    }
    ~Project()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    int m_db = -1;
};

Project& project()
{
    static Project p;
    return p;
}

void BM_ListTexts(benchmark::State& state)
{
    project();
    for (auto _ : state) {
        qsizetype total = 0;
        for (quint32 f = 0; f < Fixtures; ++f)
            total += fixtureDisplayName(f, true).size();
        for (quint32 g = 0; g < Groups; ++g)
            total += groupDisplayName(g, true).size();
        for (quint32 tl = 0; tl < Timelines; ++tl)
            total += timelineDisplayName(tl, true).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ListTexts)->Unit(benchmark::kMillisecond);

void BM_MemberNameUnique(benchmark::State& state)
{
    project();
    for (auto _ : state)
        benchmark::DoNotOptimize(isMemberNameUnique(AllFixturesGroup, FixOrGroupKey(), QStringLiteral("no such name")));
}
BENCHMARK(BM_MemberNameUnique)->Unit(benchmark::kMillisecond);

void BM_NestedCoverage(benchmark::State& state)
{
    project();
    CoverageBits fixtures(60000);
    CoverageBits elements(60000);
    for (auto _ : state) {
        fixtures.reset();
        targetFixtureCoverage(FixOrGroupKey::group(OutermostNestGroup), fixtures, elements);
        benchmark::DoNotOptimize(fixtures.count());
    }
}
BENCHMARK(BM_NestedCoverage)->Unit(benchmark::kMillisecond);

} // namespace
