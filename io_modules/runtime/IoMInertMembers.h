#pragma once
// Members of the I/O objects whose actions never reach outside equipment in this system (sockets,
// servers, HTTP responses, RDM responses): constant answers and handler properties that only keep
// what is assigned.

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/LuaRef.h"

namespace IoMInert {

// Constant answers (each pushes one value, except nothing).
int nothing(lua_State* L);
int nil(lua_State* L);
int isFalse(lua_State* L);
int isTrue(lua_State* L);
int zero(lua_State* L);
int minusOne(lua_State* L);
int emptyText(lua_State* L);

// A member that checks its object (a function that raises the binding's argument error for
// anything else) and then answers.
using Check = void (*)(lua_State*);
template <Check Of, lua_CFunction Answer>
int on(lua_State* L)
{
    Of(L);
    return Answer(L);
}

// A handler property: the slot of the call's object (found by a function that raises the
// binding's argument error for anything else), read back and assigned as any Lua value.
using Slot = LuaRef& (*)(lua_State*);
template <Slot Of>
int getHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, Of(L));
    return 1;
}
template <Slot Of>
int setHandler(lua_State* L)
{
    LuaRef& handler = Of(L);
    handler = IoMLuaObjects::keep(L, 2);
    return 0;
}

} // namespace IoMInert
