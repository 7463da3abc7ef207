// Describing a trigger tree on the GUI thread. Goal: 1,000 triggers, 2,000 conditions and 5,000
// actions of every type (IO-module rows left out) under 150 ms in all.

#include "util/names/Descriptions.h"

#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 Triggers = 1000;
constexpr quint32 Conditions = 2000;
constexpr quint32 Actions = 5000;
// A project holds at most 4,096 actions: the last 904 rows describe actions a second time.
constexpr quint32 StoredActions = 4096;
constexpr quint32 TimelineCount = 50;

void add(quint32 arrayId, quint32 id, Archive::ObjectBase* object)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId objectId = id;
    Archive::addObject(arrayId, objectId, p);
}

// The type codes in turn, skipping the IO-module type.
qint32 typeOf(quint32 index, qint32 count, qint32 ioModule)
{
    qint32 type = qint32(index % quint32(count));
    return type == ioModule ? 0 : type;
}

class Project {
public:
    Project()
    {
        m_db = Archive::createDatabase(ModelTest::projectConfig(), Archive::projectArrayTable(), -1);
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        for (quint32 i = 0; i < TimelineCount; ++i) {
            auto* timeline = new Timeline;
            if (i % 2)
                timeline->setUserName(QStringLiteral("Show %1").arg(i));
            add(Timeline::ArrayId, i, timeline);
        }
        for (quint32 i = 0; i < Triggers; ++i) {
            TriggerData data;
            data.setType(typeOf(i, 43, TriggerData::IoModule));
            data.parameters.playback.object = qint32(i % TimelineCount);
            auto* trigger = new Trigger;
            trigger->setTriggerData(data);
            add(Trigger::ArrayId, i, trigger);
        }
        for (quint32 i = 0; i < Conditions; ++i) {
            TriggerConditionData data;
            data.setType(typeOf(i, 23, TriggerConditionData::IoModule));
            data.parameters.object.id = qint32(i % TimelineCount);
            auto* condition = new TriggerCondition;
            condition->setTriggerId(i % Triggers);
            condition->setNegated(i % 2);
            condition->setConditionData(data);
            add(TriggerCondition::ArrayId, i, condition);
        }
        for (quint32 i = 0; i < StoredActions; ++i) {
            TriggerActionData data;
            qint32 type = typeOf(i, 59, TriggerActionData::IoModule);
            data.setType(type == 48 ? 0 : type);
            data.parameters.object.id = qint32(i % TimelineCount);
            auto* action = new TriggerAction;
            action->setTriggerId(i % Triggers);
            action->setActionData(data);
            add(TriggerAction::ArrayId, i, action);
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

void DescribeTriggerTree(benchmark::State& state)
{
    Project project;
    for (auto _ : state) {
        qsizetype total = 0;
        for (quint32 i = 0; i < Triggers; ++i)
            total += triggerDescription(i, 6).size();
        for (quint32 i = 0; i < Conditions; ++i)
            total += conditionDescription(i, 6).size();
        for (quint32 i = 0; i < Actions; ++i)
            total += actionDescription(i % StoredActions, 6).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(DescribeTriggerTree)->Unit(benchmark::kMillisecond);

} // namespace
