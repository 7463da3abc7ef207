#include "io_modules/runtime/IoMSandbox.h"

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
    Q_UNUSED(ioModuleApiVersion);
    const QUuid environment = QUuid::createUuid();
    lua_newtable(L);                                    // the environment
    lua_pushglobaltable(L);                             // the state's globals
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {                      // env, _G, key, value
        bool copy = lua_type(L, -2) == LUA_TSTRING;
        if (copy) {
            const char* key = lua_tostring(L, -2);
            // Other scripts' environments and require caches are named "{uuid}..."; _G is
            // replaced by the environment itself.
            copy = key[0] != '{' && qstrcmp(key, "_G") != 0;
        }
        if (copy) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);                           // env, _G, key, key, value
            lua_rawset(L, -5);                           // env, _G, key
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);                                      // env
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    if (controllerApiVersion >= 1) {
        const QByteArray name = "controllerV" + QByteArray::number(qMin(controllerApiVersion, 12));
        lua_getglobal(L, name.constData());
        lua_setfield(L, -2, "controller");
    }
    lua_setglobal(L, globalName(environment).constData());
    return environment;
}

void pushSandboxEnvironment(lua_State* L, const QUuid& environment)
{
    lua_getglobal(L, globalName(environment).constData());
}

void pushSandboxProxy(lua_State* L, const QUuid& environment)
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
