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

} // namespace IoMInert
