// Costs of the show-control scripts and trigger actions on the playback thread:
// - compiling 1,000 scripts (trigger scripts and Quick Scripts) when a project is activated (goal: under 1 s);
// - one run of a Quick Script condition "return true", bytecode load included (goal: under 50 µs);
// - the 50 Start Timeline actions of one trigger (goal: under 1 ms);
// - 10,000 Timeline member calls from one script (goal: under 50 ms);
// - registering the version-12 API into a fresh state (goal: under 5 ms; the IO-module runtime
//   registers one table per version it supports);
// - hash_string of 1 MB with SHA-256 from a script (goal: under 10 ms);
// - get_fixtures() on 10,000 fixtures (goal: under 5 ms) and get_fixture(n) in a project with
//   1,000 groups (goal: under 1 ms).

#include "script/LuaController.h"
#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include "io/TriggerManager.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "playback/PlaybackAPI.h"
#include "playback/PlaybackEngine.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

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

void BM_TenThousandTimelineMemberCalls(benchmark::State& state)
{
    Project project;
    Archive::ObjectId timeline = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Timeline());
        p.as<Timeline>()->setUserObjectId(UserObjectId(1, QStringLiteral("Show")));
        Archive::addObject(Timeline::ArrayId, timeline, p);
        t.commit();
    }
    PlaybackEngine& engine = PlaybackEngine::get();
    engine.setTestOptions(false, 0, true, true);
    engine.activate(QStringLiteral("/bench"));
    LuaSandbox sandbox;
    sandbox.create();
    openScriptLibraries(sandbox.state());
    lua_State* lua = sandbox.state();
    ScriptApi::registerFunctions(lua, 12, nullptr);
    ScriptApi::push(lua, 12, ScriptApi::Timeline(timeline, lua));
    lua_setglobal(lua, "t");
    // Reads of the engine's state and one action that the user API logs.
    const char* script = "local n = 0\n"
                         "for i = 1, 2500 do\n"
                         "  n = n + t.state + t.position\n"
                         "  if t.onstage then n = n + 1 end\n"
                         "  t:pause()\n"
                         "end\n"
                         "return n\n";
    QString message;
    for (auto _ : state) {
        luaL_loadbufferx(lua, script, std::strlen(script), "bench", "t");
        if (sandbox.protectedCall(1, message) != LUA_OK)
            state.SkipWithError("script failed");
        lua_settop(lua, 0);
    }
    engine.deactivate();
}
BENCHMARK(BM_TenThousandTimelineMemberCalls)->Unit(benchmark::kMillisecond);

void BM_RegisterLatestApi(benchmark::State& state)
{
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        ScriptApi::registerFunctions(lua, 12, nullptr);
        benchmark::DoNotOptimize(lua);
        lua_close(lua);
    }
}
BENCHMARK(BM_RegisterLatestApi)->Unit(benchmark::kMicrosecond);

void BM_HashStringMegabyteSha256(benchmark::State& state)
{
    LuaSandbox sandbox;
    sandbox.setMemoryCap(64u << 20);
    sandbox.create();
    openScriptLibraries(sandbox.state());
    ScriptApi::registerFunctions(sandbox.state(), 12, nullptr);
    lua_State* lua = sandbox.state();
    luaL_dostring(lua, "data = string.rep('x', 1 << 20)");
    luaL_loadstring(lua, "return hash_string(data, HASH_SHA256)");
    const int chunk = lua_gettop(lua);
    for (auto _ : state) {
        lua_pushvalue(lua, chunk);
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK)
            state.SkipWithError("hash_string failed");
        benchmark::DoNotOptimize(lua_tostring(lua, -1));
        lua_pop(lua, 1);
    }
}
BENCHMARK(BM_HashStringMegabyteSha256)->Unit(benchmark::kMillisecond);

void BM_RegisterEveryVersionIntoNamespaces(benchmark::State& state)
{
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        for (int version = 0; version <= 12; ++version) {
            const std::string name = "controllerV" + std::to_string(version);
            ScriptApi::registerFunctions(lua, version, name.c_str());
        }
        lua_close(lua);
    }
}
BENCHMARK(BM_RegisterEveryVersionIntoNamespaces)->Unit(benchmark::kMicrosecond);

// 10,000 fixtures of one model and 1,000 manual groups of ten fixtures each, with the engine
// active so that fixture numbers resolve.
struct FixtureProject : Project {
    FixtureProject()
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr model(new FixtureModel());
        model.as<FixtureModel>()->spec.name = QStringLiteral("Bar");
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureModel::ArrayId, modelId, model);
        for (int i = 0; i < 10000; ++i) {
            Archive::ObjectPtr p(new Fixture(UserObjectId(i + 1, QString())));
            p.as<Fixture>()->setFixtureModelId(modelId);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, p);
        }
        for (int g = 0; g < 1000; ++g) {
            Archive::ObjectPtr p(new Group());
            p.as<Group>()->setUserNumber(g + 1);
            for (int k = 0; k < 10; ++k)
                p.as<Group>()->insertKey(FixOrGroupKey::fixture(quint16(g * 10 + k)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Group::ArrayId, id, p);
        }
        t.commit();
        engine.setTestOptions(false, 0, true, true);
        engine.activate(QStringLiteral("/bench"));
        sandbox.create();
        openScriptLibraries(sandbox.state());
        ScriptApi::registerFunctions(sandbox.state(), 12, nullptr);
    }
    ~FixtureProject() { engine.deactivate(); }
    void run(benchmark::State& state, const char* script)
    {
        lua_State* lua = sandbox.state();
        QString message;
        for (auto _ : state) {
            luaL_loadbufferx(lua, script, std::strlen(script), "bench", "t");
            if (sandbox.protectedCall(1, message) != LUA_OK)
                state.SkipWithError("script failed");
            lua_settop(lua, 0);
        }
    }
    PlaybackEngine& engine = PlaybackEngine::get();
    LuaSandbox sandbox;
};

void BM_GetFixturesOfTenThousand(benchmark::State& state)
{
    FixtureProject project;
    project.run(state, "return #get_fixtures()");
}
BENCHMARK(BM_GetFixturesOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_GetFixtureWithThousandGroups(benchmark::State& state)
{
    FixtureProject project;
    project.run(state, "return get_fixture(5005)");
}
BENCHMARK(BM_GetFixtureWithThousandGroups)->Unit(benchmark::kMicrosecond);

} // namespace
