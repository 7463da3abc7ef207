#include "io_modules/runtime/IoMRdmRequests.h"

#include "io_modules/runtime/IoMClassTables.h"
#include "io_modules/runtime/IoMInertMembers.h"
#include "io_modules/runtime/IoMRdmValues.h"
#include "io_modules/runtime/IoMStateService.h"

#include <lua.hpp>


namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMRdmDiscoveryResponse>>::tag{"DiscoveryResponse"};
const ClassTag Bound<std::shared_ptr<IoMRdmResponse>>::tag{"Response"};
} // namespace LuaBind

IoMRdm::IoMRdm(lua_State*) {}

std::shared_ptr<IoMRdmDiscoveryResponse> IoMRdm::discover()
{
    return nullptr;
}

std::shared_ptr<IoMRdmResponse> IoMRdm::get()
{
    return nullptr;
}

std::shared_ptr<IoMRdmResponse> IoMRdm::set()
{
    return nullptr;
}

bool IoMRdm::deviceInfo()
{
    return false;
}

namespace {

using IoMLuaObjects::self;

// Raises the binding's argument error unless the value at the index is a value of the rdm class.
void checkUniverseKey(lua_State* L, int index, const char* function)
{
    if (!IoMRdmValues::toUniverseKey(L, index))
        luaL_error(L, "bad argument #%d to '%s' (UniverseKey expected, got %s)", index, function,
                   LuaBind::typeName(L, index));
}

void checkDeviceId(lua_State* L, int index, const char* function)
{
    if (!IoMRdmValues::toDeviceId(L, index))
        luaL_error(L, "bad argument #%d to '%s' (DeviceId expected, got %s)", index, function,
                   LuaBind::typeName(L, index));
}

IoMRdm& rdm(lua_State* L)
{
    return ioMStateService<IoMRdm>(IoMLuaObjects::mainState(L));
}

int rdmDiscover(lua_State* L)
{
    luaL_checkstring(L, 1);
    checkUniverseKey(L, 2, "discover");
    IoMLuaObjects::push(L, rdm(L).discover());
    return 1;
}

// (DeviceId, UniverseKey, parameter id, data)
void checkParameterRequest(lua_State* L, const char* function)
{
    checkDeviceId(L, 1, function);
    checkUniverseKey(L, 2, function);
    const lua_Integer parameter = luaL_checkinteger(L, 3);
    luaL_argcheck(L, parameter >= 0 && parameter <= 0xFFFF, 3, "parameter id out of range");
}

int rdmGet(lua_State* L)
{
    checkParameterRequest(L, "get");
    IoMLuaObjects::push(L, rdm(L).get());
    return 1;
}

int rdmSet(lua_State* L)
{
    checkParameterRequest(L, "set");
    IoMLuaObjects::push(L, rdm(L).set());
    return 1;
}

int rdmDeviceInfo(lua_State* L)
{
    checkUniverseKey(L, 2, "device_info");
    rdm(L).deviceInfo();
    return IoMInert::nil(L);
}

using IoMInert::getHandler;
using IoMInert::setHandler;

LuaRef& discoveryStarted(lua_State* L) { return self<IoMRdmDiscoveryResponse>(L).startedHandler; }
LuaRef& discoveryDeviceFound(lua_State* L) { return self<IoMRdmDiscoveryResponse>(L).deviceFoundHandler; }
LuaRef& discoveryFinished(lua_State* L) { return self<IoMRdmDiscoveryResponse>(L).finishedHandler; }
LuaRef& discoveryError(lua_State* L) { return self<IoMRdmDiscoveryResponse>(L).errorHandler; }
LuaRef& responseStarted(lua_State* L) { return self<IoMRdmResponse>(L).startedHandler; }
LuaRef& responseRx(lua_State* L) { return self<IoMRdmResponse>(L).rxHandler; }
LuaRef& responseFinished(lua_State* L) { return self<IoMRdmResponse>(L).finishedHandler; }
LuaRef& responseError(lua_State* L) { return self<IoMRdmResponse>(L).errorHandler; }

} // namespace

void registerIoMRdmRequestClasses(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMRdmDiscoveryResponse>>(L, 0)
        .property("started_handler", getHandler<discoveryStarted>, setHandler<discoveryStarted>)
        .property("device_found_handler", getHandler<discoveryDeviceFound>, setHandler<discoveryDeviceFound>)
        .property("finished_handler", getHandler<discoveryFinished>, setHandler<discoveryFinished>)
        .property("error_handler", getHandler<discoveryError>, setHandler<discoveryError>)
        .end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMRdmResponse>>(L, 0)
        .property("started_handler", getHandler<responseStarted>, setHandler<responseStarted>)
        .property("rx_handler", getHandler<responseRx>, setHandler<responseRx>)
        .property("finished_handler", getHandler<responseFinished>, setHandler<responseFinished>)
        .property("error_handler", getHandler<responseError>, setHandler<responseError>)
        .end();
    // No constructors: responses would come only from requests.
    IoMClassTable(L, "rdm", "DiscoveryResponse").end();
    IoMClassTable(L, "rdm", "Response").end();

    LuaBind::pushTarget(L, "rdm");
    const int table = lua_gettop(L);
    LuaBind::setFunction(L, table, "discover", rdmDiscover, 0);
    LuaBind::setFunction(L, table, "get", rdmGet, 0);
    LuaBind::setFunction(L, table, "set", rdmSet, 0);
    LuaBind::setFunction(L, table, "device_info", rdmDeviceInfo, 0);
    lua_pop(L, 1);
}
