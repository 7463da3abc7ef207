#include "io_modules/runtime/IoMIcmp.h"

#include "io_modules/runtime/IoMClassTables.h"

#include <lua.hpp>

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMNetIcmp>>::tag{"ICMP"};
} // namespace LuaBind

void IoMNetIcmp::sendPing(const QByteArray&, qint64) {}

namespace {

using IoMLuaObjects::self;

// The number (an 8-bit identifier) is checked as an integer and not used.
int icmpNew(lua_State* L)
{
    luaL_checkinteger(L, 1);
    IoMLuaObjects::push(L, std::make_shared<IoMNetIcmp>(IoMLuaObjects::mainState(L)));
    return 1;
}

int icmpSendPing(lua_State* L)
{
    IoMNetIcmp& icmp = self<IoMNetIcmp>(L);
    size_t length = 0;
    const char* host = luaL_checklstring(L, 2, &length);
    const lua_Integer sequence = luaL_checkinteger(L, 3);
    icmp.sendPing(QByteArray(host, qsizetype(length)), sequence);
    return 0;
}

int icmpError(lua_State* L)
{
    lua_pushinteger(L, self<IoMNetIcmp>(L).getErrorCode());
    return 1;
}

int icmpErrorString(lua_State* L)
{
    const QByteArray& text = self<IoMNetIcmp>(L).getErrorString();
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
}

template <const LuaRef& (IoMNetIcmp::*Get)() const>
int getHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, (self<IoMNetIcmp>(L).*Get)());
    return 1;
}

// Any value is stored; none is tested.
template <void (IoMNetIcmp::*Set)(LuaRef)>
int setHandler(lua_State* L)
{
    IoMNetIcmp& icmp = self<IoMNetIcmp>(L);
    (icmp.*Set)(IoMLuaObjects::keep(L, 2));
    return 0;
}

} // namespace

void registerIoMIcmpClasses(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMNetIcmp>>(L, 0)
        .property("ping_reply_handler", getHandler<&IoMNetIcmp::getEchoReplyHandler>,
                  setHandler<&IoMNetIcmp::setEchoReplyHandler>)
        .property("timeout_handler", getHandler<&IoMNetIcmp::getEchoReplyTimeoutHandler>,
                  setHandler<&IoMNetIcmp::setEchoReplyTimeoutHandler>)
        .property("error_handler", getHandler<&IoMNetIcmp::getErrorHandler>,
                  setHandler<&IoMNetIcmp::setErrorHandler>)
        .method("send_ping", icmpSendPing)
        .property("error", icmpError)
        .property("error_string", icmpErrorString)
        .end();
    IoMClassTable(L, "net", "ICMP")
        .constant("HOST_NOT_FOUND", IoMNetIcmp::HOST_NOT_FOUND)
        .constant("UNKNOWN_ERROR", IoMNetIcmp::UNKNOWN_ERROR)
        .function("new", icmpNew)
        .function("send_ping", icmpSendPing)
        .end();
}
