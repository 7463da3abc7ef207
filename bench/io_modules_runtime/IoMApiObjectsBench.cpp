// The I/O classes of IO module scripts: registering them into a module's Lua state, once as the
// runtime does and once per supported API version into a table each (the classes' part of the
// goal for a whole module state: under 30 ms and 4 MB), and the HTTP request check a script runs
// for every request it makes.
#include "io_modules/runtime/IoMGpio.h"
#include "io_modules/runtime/IoMHttp.h"
#include "io_modules/runtime/IoMIcmp.h"
#include "io_modules/runtime/IoMLuaApi.h"
#include "io_modules/runtime/IoMNet.h"
#include "io_modules/runtime/IoMRdmRequests.h"
#include "io_modules/runtime/IoMSerial.h"
#include "io_modules/runtime/IoMSsl.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace {

double memoryKiB(lua_State* L)
{
    return double(lua_gc(L, LUA_GCCOUNT, 0)) + double(lua_gc(L, LUA_GCCOUNTB, 0)) / 1024.0;
}

void registerAllVersions(lua_State* L)
{
    for (const SoftwareVersion& version : ioModuleApiVersions()) {
        lua_newtable(L);
        const IoMApiTarget target{L, lua_gettop(L), version};
        registerIoMHttpApi(target);
        registerIoMNetApi(target);
        registerIoMSslApi(target);
        registerIoMIcmpApi(target);
        registerIoMSerialApi(target);
        registerIoMGpioApi(target);
        registerIoMRdmRequestApi(target);
        lua_pop(L, 1);
    }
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

void BM_RegisterEveryVersion(benchmark::State& state)
{
    double kib = 0;
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        const double before = memoryKiB(L);
        registerAllVersions(L);
        kib = memoryKiB(L) - before;
        lua_close(L);
    }
    state.counters["KiB"] = kib;
}
BENCHMARK(BM_RegisterEveryVersion)->Unit(benchmark::kMicrosecond);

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
