#include "io_modules/runtime/IoMInertMembers.h"

#include <lua.hpp>

namespace IoMInert {

int nothing(lua_State*)
{
    return 0;
}

int nil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int isFalse(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

int isTrue(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}

int zero(lua_State* L)
{
    lua_pushinteger(L, 0);
    return 1;
}

int minusOne(lua_State* L)
{
    lua_pushinteger(L, -1);
    return 1;
}

int emptyText(lua_State* L)
{
    lua_pushliteral(L, "");
    return 1;
}

int emptyTable(lua_State* L)
{
    lua_newtable(L);
    return 1;
}

int streamCountedBytes(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return emptyTable(L);
}

int streamCountedText(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return emptyText(L);
}

int streamCountedFalse(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return isFalse(L);
}

int streamWriteString(lua_State* L)
{
    luaL_checkstring(L, 2);
    return zero(L);
}

int streamWriteBytes(lua_State* L)
{
    // Without a device nothing is collected: whatever is given, 0 bytes are written.
    luaL_checkany(L, 2);
    return zero(L);
}

} // namespace IoMInert
