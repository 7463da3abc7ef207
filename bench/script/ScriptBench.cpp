// Costs of the show-control scripts and trigger actions on the playback thread:
// - compiling 1,000 scripts (trigger scripts and Quick Scripts) when a project is activated (goal: under 1 s);
// - one run of a Quick Script condition "return true", bytecode load included (goal: under 50 µs);
// - the 50 Start Timeline actions of one trigger (goal: under 1 ms).

#include "script/LuaController.h"

#include "io/TriggerManager.h"
#include "playback/PlaybackAPI.h"
#include "playback/PlaybackEngine.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <benchmark/benchmark.h>

namespace {

struct Project {
    Project()
    {
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin bench");
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
    }
    ~Project()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
};

void BM_CompileThousandTriggerScripts(benchmark::State& state)
{
    // A project holds at most 256 trigger scripts: the other 744 are Quick Scripts of Run Script
    // actions, compiled the same way.
    Project project;
    auto source = [](int i) {
        return QStringLiteral("local level = %1\nfor i = 1, 10 do level = level + i end\n"
                              "if level > 100 then return true else return false end\n")
            .arg(i);
    };
    {
        Archive::EditTransaction t;
        for (int i = 0; i < 1000; ++i) {
            if (i < 256) {
                Archive::ObjectPtr p(new TriggerScript());
                p.as<TriggerScript>()->setUserObjectId(UserObjectId(i + 1, QString()));
                p.as<TriggerScript>()->setSource(source(i));
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(TriggerScript::ArrayId, id, p);
            } else {
                Archive::ObjectPtr p(new TriggerAction());
                TriggerActionData data;
                data.setType(TriggerActionData::RunScript);
                data.text = source(i);
                p.as<TriggerAction>()->setActionData(data);
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(TriggerAction::ArrayId, id, p);
            }
        }
        t.commit();
    }
    LuaController& lua = LuaController::instance();
    for (auto _ : state) {
        lua.reset();
        lua.initialise();
    }
    if (lua.compiledCount() != 1000)
        state.SkipWithError("not every script compiled");
    lua.reset();
}
BENCHMARK(BM_CompileThousandTriggerScripts)->Unit(benchmark::kMillisecond);

void BM_QuickScriptConditionRun(benchmark::State& state)
{
    Project project;
    LuaController& lua = LuaController::instance();
    lua.initialise();
    lua.compile(LuaController::ConditionArray, 1, QStringLiteral("return true"));
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    bool all = true;
    for (auto _ : state)
        all &= lua.runScript(LuaController::ConditionArray, 1, event.get(), 1, "CONDITION Script");
    if (!all)
        state.SkipWithError("the script did not answer true");
    lua.reset();
}
BENCHMARK(BM_QuickScriptConditionRun)->Unit(benchmark::kMicrosecond);

void BM_FiftyTimelineActions(benchmark::State& state)
{
    Project project;
    Archive::ObjectPtr trigger(new Trigger());
    Archive::ObjectId triggerId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction t;
        for (int i = 0; i < 50; ++i) {
            Archive::ObjectPtr timeline(new Timeline());
            timeline.as<Timeline>()->setUserObjectId(UserObjectId(i + 1, QString()));
            Archive::ObjectId timelineId = Archive::INVALID_OBJECT;
            Archive::addObject(Timeline::ArrayId, timelineId, timeline);
            Archive::ObjectPtr action(new TriggerAction());
            TriggerActionData data;
            data.setType(TriggerActionData::StartTimeline);
            data.parameters.object.id = qint32(timelineId);
            action.as<TriggerAction>()->setActionData(data);
            Archive::ObjectId actionId = Archive::INVALID_OBJECT;
            Archive::addObject(TriggerAction::ArrayId, actionId, action);
            trigger.as<Trigger>()->insertActionId(actionId, -1);
        }
        Archive::addObject(Trigger::ArrayId, triggerId, trigger);
        t.commit();
    }
    PlaybackEngine& engine = PlaybackEngine::get();
    engine.setTestOptions(false, 0, true, true);
    engine.activate(QStringLiteral("/bench"));
    TriggerManager manager;
    const Archive::ConstObjectPtr<Trigger> stored(Archive::getObject(Trigger::ArrayId, triggerId));
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    event->time = 0;
    for (auto _ : state)
        manager.runActions(*stored, *event, false);
    engine.deactivate();
}
BENCHMARK(BM_FiftyTimelineActions)->Unit(benchmark::kMicrosecond);

} // namespace
