#include "io_modules/runtime/IoMSandbox.h"

#include "io_modules/runtime/IoMLuaApi.h"

#include <lua.hpp>

#include <QtCore/QByteArray>

namespace {

QByteArray globalName(const QUuid& environment)
{
    return environment.toString(QUuid::WithBraces).toUtf8();
}

} // namespace

QUuid createSandboxEnvironment(lua_State* L, const SoftwareVersion& ioModuleApiVersion, int controllerApiVersion)
{
    const QUuid environment = QUuid::createUuid();
    luaL_checkstack(L, 4, nullptr);
    lua_newtable(L);
    const int env = lua_gettop(L);
    // Copies the global of that name (nothing when it does not exist).
    const auto copy = [&](const char* from, const char* to) {
        lua_getglobal(L, from);
        lua_setfield(L, env, to);
    };
    for (const char* library : {"math", "string", "table"})
        copy(library, library);
    if (!ioModuleApiOlderThan(ioModuleApiVersion, 2, 4)) {
        copy("io", "io");
        copy("utf8", "utf8");
    }
    copy(ioModuleApiTableName(ioModuleApiVersion).constData(), "iomodules");
    if (controllerApiVersion >= 1) {
        const QByteArray name = "controllerV" + QByteArray::number(qMin(controllerApiVersion, 12));
        copy(name.constData(), "controller");
    }
    for (const char* entry : {"assert", "collectgarbage", "error", "ipairs", "next", "pairs", "pcall", "print",
                              "select", "tonumber", "tostring", "type", "_VERSION", "xpcall", "getmetatable",
                              "setmetatable", "rawset", "rawget"})
        copy(entry, entry);
    lua_setglobal(L, globalName(environment).constData());
    return environment;
}

void pushSandboxEnvironment(lua_State* L, const QUuid& environment)
{
    lua_getglobal(L, globalName(environment).constData());
}

void pushEnvironmentProxy(lua_State* L, const QUuid& environment)
{
    lua_newtable(L);                  // proxy
    lua_newtable(L);                  // its metatable
    pushSandboxEnvironment(L, environment);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "__index");
    lua_setfield(L, -2, "__newindex");
    lua_newtable(L);                  // the metatable's own metatable: weak values
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setmetatable(L, -2);
}

void removeSandboxEnvironment(lua_State* L, const QUuid& environment)
{
    if (environment.isNull())
        return;
    lua_pushnil(L);
    lua_setglobal(L, globalName(environment).constData());
}

bool ioModuleApiOlderThan(const SoftwareVersion& version, int major, int minor)
{
    return version < SoftwareVersion(uint8_t(major), uint8_t(minor), 0, 0);
}
