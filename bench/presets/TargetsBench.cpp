// Resolving the targets of elements over 10,000 fixture elements in a project of 1,000 groups
// (goal: under 200 ms): an element on all 1,000 manual groups, and one on a space group whose
// number ranks it among 1,000 space groups of its space.

#include "programming/presets/ElementTargets.h"
#include "programming/presets/LookTargets.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"

#include <benchmark/benchmark.h>

namespace {

class Project {
public:
    Project()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin benchmarks");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);

        FixtureModel model;
        for (quint16 i = 0; i < 10; ++i) {
            FixtureModelElement e;
            e.index = i;
            e.patchPoints.push_back({0, 3});
            model.elements.push_back(e);
        }
        const quint32 modelId = add(FixtureModel::ArrayId, model);

        Group list;
        list.setInternal();
        std::vector<quint32> fixtures;
        {
            Archive::EditTransaction t;
            for (int f = 0; f < 1000; ++f) {
                Archive::ObjectPtr p(new Fixture());
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(Fixture::ArrayId, id, p);
                p.as<Fixture>()->createElementsFromModel(modelId);
                fixtures.push_back(id);
            }
            t.commit();
        }
        {
            Archive::EditTransaction t;
            for (quint32 g = 0; g < 1000; ++g) {
                Group group;
                group.setManual();
                group.insertKey(FixOrGroupKey::fixture(quint16(fixtures[g])));
                Archive::ObjectPtr p(new Group(group));
                Archive::ObjectId id = 10 + g;
                Archive::addObject(Group::ArrayId, id, p);
                list.insertKey(FixOrGroupKey::group(quint16(id)));
                manual.linkedRows.insert(FixOrGroupKey::group(quint16(id)));
            }
            for (quint32 g = 0; g < 1000; ++g) {
                Group group;
                group.setSpaceNumber(1);
                group.setUserNumber(qint32(1000 - g));
                Archive::ObjectPtr p(new Group(group));
                Archive::ObjectId id = 2000 + g;
                Archive::addObject(Group::ArrayId, id, p);
            }
            Archive::ObjectPtr p(new Group(list));
            Archive::ObjectId id = 0;
            Archive::addObject(Group::ArrayId, id, p);
            t.commit();
        }
        manual.setType(6);
        spaceGroup.setType(6);
        spaceGroup.linkedRows.insert(FixOrGroupKey::group(2500));
    }
    ~Project()
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    template <class T>
    quint32 add(quint32 arrayId, const T& object)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new T(object));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, p);
        t.commit();
        return id;
    }

    TimelineEl manual;
    TimelineEl spaceGroup;

private:
    int m_db = -1;
};

void BM_ResolveTenThousandElements(benchmark::State& state)
{
    Project project;
    for (auto _ : state) {
        const ElementTargets targets(project.manual);
        benchmark::DoNotOptimize(targets.elements().size());
        if (targets.elements().size() != 10000)
            state.SkipWithError("not every element resolved");
    }
}
BENCHMARK(BM_ResolveTenThousandElements)->Unit(benchmark::kMillisecond);

void BM_SpaceGroupNumberAmongThousand(benchmark::State& state)
{
    Project project;
    for (auto _ : state)
        benchmark::DoNotOptimize(LookTargets::groupNumber(2500));
}
BENCHMARK(BM_SpaceGroupNumberAmongThousand)->Unit(benchmark::kMillisecond);

} // namespace
