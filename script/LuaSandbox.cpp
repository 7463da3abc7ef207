#include "script/LuaSandbox.h"

#include "script/RestrictedIo.h"

#include "io/LogMessage.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// The count hook runs after this many instructions; the budget is checked there.
constexpr int HookInterval = 1000;

struct CompileJob {
    const QByteArray* source = nullptr;
    const QByteArray* chunkName = nullptr;
    std::string bytecode;
    int status = LUA_OK;
    bool writeFailed = false;
};

int appendToBytecode(lua_State*, const void* block, size_t size, void* userData)
{
    auto* job = static_cast<CompileJob*>(userData);
    try {
        job->bytecode.append(static_cast<const char*>(block), size);
    } catch (const std::bad_alloc&) {
        job->writeFailed = true;
        return 1;
    }
    return 0;
}

// Runs inside a protected call: loads the source as text and dumps the function.
int compileInState(lua_State* state)
{
    auto* job = static_cast<CompileJob*>(lua_touserdata(state, 1));
    job->status = luaL_loadbufferx(state, job->source->constData(), std::size_t(job->source->size()),
                                   job->chunkName->constData(), "t");
    if (job->status != LUA_OK)
        return 1;
    if (lua_dump(state, appendToBytecode, job, 0) != 0 || job->writeFailed) {
        job->status = LUA_ERRMEM;
        lua_pushliteral(state, "not enough memory");
    }
    return 1;
}

// load() with the mode forced to text, whatever the script asks for.
int textOnlyLoad(lua_State* state)
{
    if (lua_gettop(state) < 3)
        lua_settop(state, 3);
    lua_pushliteral(state, "t");
    lua_replace(state, 3);
    const int arguments = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state);
}

int sudoExecute(lua_State* state)
{
    lua_pushnil(state);
    lua_pushstring(state, std::strerror(EINVAL));
    lua_pushinteger(state, EINVAL);
    return 3;
}

int openSudo(lua_State* state)
{
    lua_newtable(state);
    lua_pushcfunction(state, sudoExecute);
    lua_setfield(state, -2, "execute");
    return 1;
}

// print: the arguments as tostring gives them, separated by tabs, as one log line.
int logPrint(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count == 0)
        return 0;
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&buffer, '\t');
        luaL_tolstring(state, i, nullptr);
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    logMessage(6, 5, "%s", lua_tostring(state, -1));
    lua_settop(state, count);
    return 0;
}

void require(lua_State* state, const char* name, lua_CFunction opener)
{
    luaL_requiref(state, name, opener, 1);
    lua_pop(state, 1);
}

int openAll(lua_State* state)
{
    // The base library under the empty name: the global "" is the global table.
    require(state, "", luaopen_base);
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    lua_getglobal(state, "load");
    lua_pushcclosure(state, textOnlyLoad, 1);
    lua_setglobal(state, "load");

    require(state, LUA_LOADLIBNAME, luaopen_package);
    lua_getglobal(state, LUA_LOADLIBNAME);
    lua_pushliteral(state, "");
    lua_setfield(state, -2, "path");
    lua_pushliteral(state, "");
    lua_setfield(state, -2, "cpath");
    lua_pushnil(state);
    lua_setfield(state, -2, "loadlib");
    lua_pushnil(state);
    lua_setfield(state, -2, "searchpath");
    // Only the searcher of preloaded modules stays.
    lua_getfield(state, -1, "searchers");
    lua_createtable(state, 1, 0);
    lua_rawgeti(state, -2, 1);
    lua_rawseti(state, -2, 1);
    lua_setfield(state, -3, "searchers");
    lua_pop(state, 2);

    require(state, LUA_TABLIBNAME, luaopen_table);
    require(state, LUA_STRLIBNAME, luaopen_string);
    require(state, LUA_MATHLIBNAME, luaopen_math);
    require(state, LUA_UTF8LIBNAME, luaopen_utf8);
    require(state, LUA_IOLIBNAME, openRestrictedIoLibrary);
    require(state, "sudo", openSudo);

    lua_pushcfunction(state, logPrint);
    lua_setglobal(state, "print");
    return 0;
}

} // namespace

QString luaMessage(lua_State* state, int index)
{
    // Read without converting on the stack: a conversion allocates, outside any protection.
    switch (lua_type(state, index)) {
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }
    case LUA_TNUMBER:
        if (lua_isinteger(state, index))
            return QString::number(lua_tointeger(state, index));
        return QString::number(lua_tonumber(state, index), 'g', 14);
    case LUA_TNIL:
    case LUA_TNONE:
        return QString();
    default:
        return QStringLiteral("(error object is not a string)");
    }
}

LuaSandbox::LuaSandbox() = default;

LuaSandbox::~LuaSandbox()
{
    close();
}

void* LuaSandbox::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto* sandbox = static_cast<LuaSandbox*>(self);
    const std::size_t old = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        sandbox->m_used -= old;
        return nullptr;
    }
    // Growth beyond the cap fails; shrinking never does (Lua relies on that).
    if (newSize > old && sandbox->m_used - old + newSize > sandbox->m_cap)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (!grown) {
        if (newSize > old)
            return nullptr;
        grown = block; // a block that could not shrink still serves, at the size Lua now counts
    }
    sandbox->m_used = sandbox->m_used - old + newSize;
    return grown;
}

int LuaSandbox::panic(lua_State* state)
{
    // Every call into a script state is protected; reaching this is a fault of this program.
    logMessage(6, 0, "SCRIPT: Unprotected error in the script state [%s]", luaMessage(state, -1).toUtf8().constData());
    return 0; // Lua aborts
}

void LuaSandbox::countHook(lua_State* state, lua_Debug*)
{
    void* self = nullptr;
    lua_getallocf(state, &self);
    auto* sandbox = static_cast<LuaSandbox*>(self);
    sandbox->m_executed += HookInterval;
    if (sandbox->m_executed > sandbox->m_budget) {
        // From now on every instruction raises the stop: a script that catches it with pcall
        // meets it again at its next instruction, up to the top of the run.
        lua_sethook(state, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
        luaL_error(state, "script stopped after %d instructions (it ran too long)",
                   int(qMin<quint64>(sandbox->m_budget, 2147483647u)));
    }
}

void LuaSandbox::startRun()
{
    m_executed = 0;
    if (m_state)
        lua_sethook(m_state, &LuaSandbox::countHook, LUA_MASKCOUNT, HookInterval);
}

void LuaSandbox::startRunOf(lua_State* state)
{
    void* self = nullptr;
    if (state && lua_getallocf(state, &self) == &LuaSandbox::allocate && self)
        static_cast<LuaSandbox*>(self)->startRun();
}

bool LuaSandbox::create()
{
    if (m_state)
        return true;
    m_used = 0;
    m_state = lua_newstate(&LuaSandbox::allocate, this);
    if (!m_state)
        return false;
    lua_atpanic(m_state, &LuaSandbox::panic);
    startRun();
    return true;
}

void LuaSandbox::close()
{
    if (m_state) {
        lua_close(m_state);
        m_state = nullptr;
    }
    m_used = 0;
}

int LuaSandbox::compile(const QByteArray& source, const QByteArray& chunkName, QByteArray& bytecode, QString& message)
{
    bytecode.clear();
    message.clear();
    if (!m_state) {
        message = QStringLiteral("no script state");
        return LUA_ERRMEM;
    }
    lua_settop(m_state, 0);
    CompileJob job;
    job.source = &source;
    job.chunkName = &chunkName;
    lua_pushcfunction(m_state, compileInState);
    lua_pushlightuserdata(m_state, &job);
    startRun();
    const int called = lua_pcall(m_state, 1, 1, 0);
    const int status = called != LUA_OK ? called : job.status;
    if (status != LUA_OK) {
        message = luaMessage(m_state, -1);
        return status;
    }
    bytecode = QByteArray(job.bytecode.data(), qsizetype(job.bytecode.size()));
    return LUA_OK;
}

int LuaSandbox::protectedCall(int nresults, QString& message)
{
    startRun();
    const int status = lua_pcall(m_state, 0, nresults, 0);
    if (status != LUA_OK)
        message = luaMessage(m_state, -1);
    return status;
}

bool openScriptLibraries(lua_State* state, QString* message)
{
    lua_pushcfunction(state, openAll);
    if (lua_pcall(state, 0, 0, 0) != LUA_OK) {
        if (message)
            *message = luaMessage(state, -1);
        lua_pop(state, 1);
        return false;
    }
    return true;
}
