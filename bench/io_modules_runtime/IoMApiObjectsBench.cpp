// The IO module API of a module's Lua state: registering the classes once, and a whole module state
// with every versioned API table (goal: under 30 ms and 4 MB each; 100 states under 3 s); and the
// HTTP request check a script runs for every request it makes.
#include "io_modules/runtime/IoMHttp.h"
#include "io_modules/runtime/IoMLuaApi.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace {

double memoryKiB(lua_State* L)
{
    return double(lua_gc(L, LUA_GCCOUNT, 0)) + double(lua_gc(L, LUA_GCCOUNTB, 0)) / 1024.0;
}

void BM_RegisterOnce(benchmark::State& state)
{
    double kib = 0;
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        const double before = memoryKiB(L);
        registerIoMLuaApi(L);
        kib = memoryKiB(L) - before;
        lua_close(L);
    }
    state.counters["KiB"] = kib;
}
BENCHMARK(BM_RegisterOnce)->Unit(benchmark::kMicrosecond);

// A module state with its libraries and every API table (twelve versions, v1 and v2): goal under
// 30 ms and 4 MB; 100 of them (one project's modules) under 3 s.
void BM_ModuleState(benchmark::State& state)
{
    const int count = int(state.range(0));
    double kib = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            lua_State* L = luaL_newstate();
            luaL_openlibs(L);
            registerIoModuleApi(L);
            kib = memoryKiB(L);
            lua_close(L);
        }
    }
    state.counters["KiB"] = kib;
}
BENCHMARK(BM_ModuleState)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_HttpRequest(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    registerIoMLuaApi(L);
    luaL_loadstring(L, "return http.request({hostname = 'example.org', protocol = 'https', port = 8443, "
                       "path = '/api/v1/scene', query = 'id=4', method = 'POST', "
                       "headers = {['Content-Type'] = 'application/json', Accept = '*/*'}})");
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // Nothing ever completes a response: drop it, as removing the instance would.
        IoMHttp::of(L).dropPendingReplies(L);
    }
    lua_close(L);
}
BENCHMARK(BM_HttpRequest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
