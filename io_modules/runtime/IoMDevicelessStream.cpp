#include "io_modules/runtime/IoMDevicelessStream.h"

#include <lua.hpp>

namespace IoMDevicelessStream {

int emptyBytes(lua_State* L)
{
    lua_newtable(L);
    return 1;
}

int emptyText(lua_State* L)
{
    lua_pushliteral(L, "");
    return 1;
}

int zero(lua_State* L)
{
    lua_pushinteger(L, 0);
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

int nothing(lua_State*)
{
    return 0;
}

int countedEmptyBytes(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return emptyBytes(L);
}

int countedEmptyText(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return emptyText(L);
}

int countedFalse(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return isFalse(L);
}

int writeString(lua_State* L)
{
    luaL_checkstring(L, 2);
    return zero(L);
}

int writeBytes(lua_State* L)
{
    // Without a device nothing is collected: a table or anything else writes 0 bytes.
    luaL_checkany(L, 2);
    return zero(L);
}

} // namespace IoMDevicelessStream
