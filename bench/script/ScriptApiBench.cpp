// Costs of the script API:
// - 10,000 Timeline member calls from one script (goal: under 50 ms);
// - registering the version-12 API into a fresh state (goal: under 5 ms; the IO-module runtime
//   registers one table per version it supports).

#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include "playback/PlaybackEngine.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <lua.hpp>

#include <benchmark/benchmark.h>

namespace {

struct TimelineProject {
    TimelineProject()
    {
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin bench");
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Timeline());
        p.as<Timeline>()->setUserObjectId(UserObjectId(1, QStringLiteral("Show")));
        Archive::addObject(Timeline::ArrayId, timeline, p);
        t.commit();
    }
    ~TimelineProject()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
    Archive::ObjectId timeline = Archive::INVALID_OBJECT;
};

void BM_TenThousandTimelineMemberCalls(benchmark::State& state)
{
    TimelineProject project;
    PlaybackEngine& engine = PlaybackEngine::get();
    engine.setTestOptions(false, 0, true, true);
    engine.activate(QStringLiteral("/bench"));
    LuaSandbox sandbox;
    sandbox.create();
    openScriptLibraries(sandbox.state());
    lua_State* lua = sandbox.state();
    ScriptApi::registerFunctions(lua, 12, nullptr);
    ScriptApi::push(lua, 12, ScriptApi::Timeline(project.timeline, lua));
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

} // namespace
