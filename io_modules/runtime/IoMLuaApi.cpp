#include "io_modules/runtime/IoMLuaApi.h"

#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMHttp.h"
#include "io_modules/runtime/IoMIcmp.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMMailgun.h"
#include "io_modules/runtime/IoMRdmRequests.h"
#include "io_modules/runtime/IoMRdmValues.h"
#include "io_modules/runtime/IoMStream.h"

#include <lua.hpp>

#include <cstring>
#include <new>

namespace {

constexpr const char* MailgunMeta = "Mailgun";

// Requests that this system does not send: the arguments are accepted, the answer is nil.
int noRequest(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int cloudConnected(lua_State* L)
{
    lua_pushboolean(L, IoM::isCloudConnected());
    return 1;
}

IoMMailgun* mailgun(lua_State* L)
{
    return *static_cast<IoMMailgun**>(luaL_checkudata(L, 1, MailgunMeta));
}

int mailgunNew(lua_State* L)
{
    // The domain and key are checked as texts and dropped: a credential is never kept.
    luaL_optstring(L, 1, "");
    luaL_optstring(L, 2, "");
    auto** slot = static_cast<IoMMailgun**>(lua_newuserdata(L, sizeof(IoMMailgun*)));
    *slot = nullptr;
    luaL_setmetatable(L, MailgunMeta);
    *slot = new (std::nothrow) IoMMailgun(L);
    if (!*slot)
        return luaL_error(L, "not enough memory");
    return 1;
}

int mailgunGc(lua_State* L)
{
    auto** slot = static_cast<IoMMailgun**>(luaL_checkudata(L, 1, MailgunMeta));
    delete *slot;
    *slot = nullptr;
    return 0;
}

int mailgunSend(lua_State* L)
{
    mailgun(L);
    return 0;
}

int mailgunIndex(lua_State* L)
{
    IoMMailgun* object = mailgun(L);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "send_mail") == 0)
        lua_pushcfunction(L, &mailgunSend);
    else if (std::strcmp(key, "reply_handler") == 0 && object)
        object->getReplyHandler().push();
    else
        lua_pushnil(L);
    return 1;
}

int mailgunNewIndex(lua_State* L)
{
    IoMMailgun* object = mailgun(L);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "reply_handler") != 0 || !object)
        return luaL_error(L, "no writable member '%s' in Mailgun", key);
    object->setReplyHandler(LuaRef::fromStack(L, 3));
    return 0;
}

void setFunctions(lua_State* L, const char* table, std::initializer_list<const char*> names, lua_CFunction f)
{
    lua_newtable(L);
    for (const char* name : names) {
        lua_pushcfunction(L, f);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, table);
}

} // namespace

void registerIoMLuaApi(lua_State* L)
{
    setFunctions(L, "http", {"request", "get", "put", "post", "del", "delete"}, &noRequest);
    setFunctions(L, "rdm", {"discover", "get", "set", "device_info"}, &noRequest);
    setFunctions(L, "cloud", {"connected"}, &cloudConnected);

    if (luaL_newmetatable(L, MailgunMeta)) {
        lua_pushcfunction(L, &mailgunIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &mailgunNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pushcfunction(L, &mailgunGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    setFunctions(L, "Mailgun", {"new"}, &mailgunNew);

    registerIoMResourceClasses(L);
    registerIoMTimerClasses(L);
    registerIoMSerialClasses(L);
    registerIoMGpioClasses(L);
    registerIoMNetClasses(L);
    registerIoMRdmValueClasses(L);
    registerIoMStreamClass(L);
    registerIoMIcmpClasses(L);
    registerIoMHttpClasses(L);
    registerIoMRdmRequestClasses(L);
}
