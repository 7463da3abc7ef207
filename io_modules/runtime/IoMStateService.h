#pragma once
// A runtime object kept with one Lua state: made on first use, destroyed when the state closes.
// The I/O objects whose requests never leave this system (HTTP, RDM) keep what they hold for a
// module here, so nothing they keep can outlive the state its Lua values live in.

#include <lua.hpp>

#include <new>

template <class T>
T& ioMStateService(lua_State* L)
{
    static const char key = 0;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &key) == LUA_TUSERDATA) {
        T* service = static_cast<T*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *service;
    }
    lua_pop(L, 1);
    void* block = lua_newuserdata(L, sizeof(T));
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, [](lua_State* state) -> int {
        static_cast<T*>(lua_touserdata(state, 1))->~T();
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    // The object must exist before the collector can see its finaliser.
    T* service = new (block) T(L);
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &key);
    return *service;
}
