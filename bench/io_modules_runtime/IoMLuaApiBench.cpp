// Building one IO module's Lua state as the runtime does: the libraries, the twelve show-control
// script API tables and the IO module API with its twelve versioned tables and v1/v2 (goal:
// under 30 ms and under 4 MB per state; 100 states in under 3 s).
#include "io_modules/runtime/IoMLuaApi.h"
#include "io_modules/runtime/IoMRuntimeModule.h"
#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<LuaSandbox> moduleState()
{
    auto sandbox = std::make_unique<LuaSandbox>();
    sandbox->setMemoryCap(IoMRuntimeModule::MemoryCap);
    if (!sandbox->create() || !openScriptLibraries(sandbox->state()))
        return nullptr;
    lua_State* L = sandbox->state();
    for (int version = 1; version <= ScriptApi::LatestVersion; ++version) {
        const QByteArray name = "controllerV" + QByteArray::number(version);
        ScriptApi::registerFunctions(L, version, name.constData());
    }
    registerIoModuleApi(L);
    return sandbox;
}

void BM_ModuleState(benchmark::State& state)
{
    double bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<LuaSandbox> sandbox = moduleState();
        if (!sandbox) {
            state.SkipWithError("no Lua state");
            return;
        }
        lua_gc(sandbox->state(), LUA_GCCOLLECT, 0);
        bytes = double(luaMemoryInUse(sandbox->state()));
    }
    state.counters["state_MB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_ModuleState)->Iterations(30)->Unit(benchmark::kMillisecond);

// The IO module API alone, on a state that holds the rest already.
void BM_IoModuleApiOnly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        LuaSandbox sandbox;
        sandbox.setMemoryCap(IoMRuntimeModule::MemoryCap);
        if (!sandbox.create() || !openScriptLibraries(sandbox.state())) {
            state.SkipWithError("no Lua state");
            return;
        }
        state.ResumeTiming();
        registerIoModuleApi(sandbox.state());
        state.PauseTiming();
        sandbox.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IoModuleApiOnly)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_HundredModuleStates(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<LuaSandbox>> states;
        states.reserve(100);
        for (int i = 0; i < 100; ++i)
            states.push_back(moduleState());
        benchmark::DoNotOptimize(states.data());
    }
}
BENCHMARK(BM_HundredModuleStates)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
