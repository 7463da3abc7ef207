// The restricted io library. Lua's own library is opened and then narrowed:
// - open, close, flush, tmpfile, and lines, input and output given a file name, answer nil, the
//   system's text for EPERM and 1, and touch no file;
// - popen is gone;
// - reading standard input (io.read, io.lines without a name, and the read and lines methods of
//   io.stdin) answers nil at once instead of blocking the thread that runs the script.
// Everything else (write, type, the standard streams, input and output given a stream) is Lua's.

#include "script/RestrictedIo.h"

#include <lua.hpp>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The default input stream's registry key in Lua 5.3's io library.
constexpr const char* DefaultInputKey = "_IO_input";

int refuse(lua_State* state)
{
    static const std::string text = std::strerror(EPERM);
    lua_pushnil(state);
    lua_pushlstring(state, text.data(), text.size());
    lua_pushinteger(state, EPERM);
    return 3;
}

int noInput(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

// Whether the value at the index is the standard input handle (upvalue 2 of the wrappers).
bool isStandardInput(lua_State* state, int index)
{
    return lua_rawequal(state, index, lua_upvalueindex(2)) != 0;
}

bool defaultInputIsStandardInput(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, DefaultInputKey);
    const bool result = isStandardInput(state, -1);
    lua_pop(state, 1);
    return result;
}

// Calls the original function (upvalue 1) with every argument and returns what it returns.
int callOriginal(lua_State* state)
{
    const int arguments = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state);
}

// io.input and io.output: a file name is refused, a stream or nothing goes through.
int streamOnly(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TSTRING)
        return refuse(state);
    return callOriginal(state);
}

int read(lua_State* state)
{
    if (defaultInputIsStandardInput(state))
        return noInput(state);
    return callOriginal(state);
}

int lines(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TSTRING)
        return refuse(state);
    if (defaultInputIsStandardInput(state)) {
        lua_pushcfunction(state, noInput);
        return 1;
    }
    return callOriginal(state);
}

// file:read and file:lines.
int fileRead(lua_State* state)
{
    if (isStandardInput(state, 1))
        return noInput(state);
    return callOriginal(state);
}

int fileLines(lua_State* state)
{
    if (isStandardInput(state, 1)) {
        lua_pushcfunction(state, noInput);
        return 1;
    }
    return callOriginal(state);
}

// Replaces table[name] (table at the index) by the wrapper with the original and stdin as upvalues.
void wrap(lua_State* state, int table, const char* name, lua_CFunction wrapper, int standardInput)
{
    lua_getfield(state, table, name);
    lua_pushvalue(state, standardInput);
    lua_pushcclosure(state, wrapper, 2);
    lua_setfield(state, table, name);
}

} // namespace

int openRestrictedIoLibrary(lua_State* state)
{
    luaopen_io(state);
    const int io = lua_gettop(state);
    for (const char* name : {"close", "flush", "open", "tmpfile"}) {
        lua_pushcfunction(state, refuse);
        lua_setfield(state, io, name);
    }
    lua_pushnil(state);
    lua_setfield(state, io, "popen");

    lua_getfield(state, io, "stdin");
    const int standardInput = lua_gettop(state);
    wrap(state, io, "input", streamOnly, standardInput);
    wrap(state, io, "output", streamOnly, standardInput);
    wrap(state, io, "read", read, standardInput);
    wrap(state, io, "lines", lines, standardInput);
    // The methods of every file handle live in the handle metatable.
    luaL_getmetatable(state, LUA_FILEHANDLE);
    const int methods = lua_gettop(state);
    if (lua_getfield(state, methods, "__index") == LUA_TTABLE) {
        const int index = lua_gettop(state);
        wrap(state, index, "read", fileRead, standardInput);
        wrap(state, index, "lines", fileLines, standardInput);
    }
    lua_settop(state, io);
    return 1;
}
