#include "io_modules/runtime/IoMRdmRequests.h"

#include "io_modules/runtime/IoMInertMembers.h"
#include "io_modules/runtime/IoMStateService.h"

#include <lua.hpp>

#include <cstring>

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

// Raises the binding's argument error unless the value at the index is an object of the value
// class of that name (the rdm value classes name their objects' metatables so).
void checkValueClass(lua_State* L, int index, const char* className, const char* function)
{
    bool matches = false;
    if (lua_type(L, index) == LUA_TUSERDATA && luaL_getmetafield(L, index, "__name") != LUA_TNIL) {
        matches = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), className) == 0;
        lua_pop(L, 1);
    }
    if (!matches)
        luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", index, function, className,
                   LuaBind::typeName(L, index));
}

IoMRdm& rdm(lua_State* L)
{
    return ioMStateService<IoMRdm>(IoMLuaObjects::mainState(L));
}

int rdmDiscover(lua_State* L)
{
    luaL_checkstring(L, 1);
    checkValueClass(L, 2, "UniverseKey", "discover");
    IoMLuaObjects::push(L, rdm(L).discover());
    return 1;
}

// (DeviceId, UniverseKey, parameter id, data)
void checkParameterRequest(lua_State* L, const char* function)
{
    checkValueClass(L, 1, "DeviceId", function);
    checkValueClass(L, 2, "UniverseKey", function);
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
    checkValueClass(L, 2, "UniverseKey", "device_info");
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

struct Constant {
    const char* name;
    lua_Integer value;
};

// Result codes and status types, then the ANSI E1.20 parameter ids in registration order. The
// misspelt LANGUAGE_CAPABILITES is the name scripts use for LANGUAGE_CAPABILITIES.
constexpr Constant rdmConstants[] = {
    {"USER_CANCELLED", 4},
    {"TIMEOUT", 1},
    {"COLLISION", 2},
    {"INTERNAL_ERROR", 3},
    {"LENGTH_INVALID", 5},
    {"CHECKSUM_INVALID", 6},
    {"STATUS_NONE", 0},
    {"STATUS_GET_LAST_MESSAGE", 1},
    {"STATUS_ADVISORY", 2},
    {"STATUS_WARNING", 3},
    {"STATUS_ERROR", 4},
    {"DISC_UNIQUE_BRANCH", 0x0001},
    {"DISC_MUTE", 0x0002},
    {"DISC_UN_MUTE", 0x0003},
    {"PROXIED_DEVICES", 0x0010},
    {"PROXIED_DEVICE_COUNT", 0x0011},
    {"QUEUED_MESSAGE", 0x0020},
    {"STATUS_MESSAGES", 0x0030},
    {"STATUS_ID_DESCRIPTION", 0x0031},
    {"CLEAR_STATUS_ID", 0x0032},
    {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", 0x0033},
    {"SUPPORTED_PARAMETERS", 0x0050},
    {"PARAMETER_DESCRIPTION", 0x0051},
    {"DEVICE_INFO", 0x0060},
    {"PRODUCT_DETAIL_ID_LIST", 0x0070},
    {"DEVICE_MODEL_DESCRIPTION", 0x0080},
    {"MANUFACTURER_LABEL", 0x0081},
    {"DEVICE_LABEL", 0x0082},
    {"FACTORY_DEFAULTS", 0x0090},
    {"LANGUAGE_CAPABILITES", 0x00A0},
    {"LANGUAGE", 0x00B0},
    {"SOFTWARE_VERSION_LABEL", 0x00C0},
    {"BOOT_SOFTWARE_VERSION_ID", 0x00C1},
    {"BOOT_SOFTWARE_VERSION_LABEL", 0x00C2},
    {"DMX_PERSONALITY", 0x00E0},
    {"DMX_PERSONALITY_DESCRIPTION", 0x00E1},
    {"DMX_START_ADDRESS", 0x00F0},
    {"SLOT_INFO", 0x0120},
    {"SLOT_DESCRIPTION", 0x0121},
    {"DEFAULT_SLOT_VALUE", 0x0122},
    {"SENSOR_DEFINITION", 0x0200},
    {"SENSOR_VALUE", 0x0201},
    {"RECORD_SENSORS", 0x0202},
    {"DEVICE_HOURS", 0x0400},
    {"LAMP_HOURS", 0x0401},
    {"LAMP_STRIKES", 0x0402},
    {"LAMP_STATE", 0x0403},
    {"LAMP_ON_MODE", 0x0404},
    {"DEVICE_POWER_CYCLES", 0x0405},
    {"DISPLAY_INVERT", 0x0500},
    {"DISPLAY_LEVEL", 0x0501},
    {"PAN_INVERT", 0x0600},
    {"TILT_INVERT", 0x0601},
    {"PAN_TILT_SWAP", 0x0602},
    {"REAL_TIME_CLOCK", 0x0603},
    {"IDENTIFY_DEVICE", 0x1000},
    {"RESET_DEVICE", 0x1001},
    {"POWER_STATE", 0x1010},
    {"PERFORM_SELFTEST", 0x1020},
    {"SELF_TEST_DESCRIPTION", 0x1021},
    {"CAPTURE_PRESET", 0x1030},
    {"PRESET_PLAYBACK", 0x1031},
};

} // namespace

void registerIoMRdmRequestApi(const IoMApiTarget& target)
{
    if (!target.reaches({2, 3, 0}))
        return;
    lua_State* L = target.L;
    if (!ioMObjectClassRegistered(L, &LuaBind::Bound<std::shared_ptr<IoMRdmResponse>>::tag)) {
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
    }
    IoMClassTable(target, "rdm", "DiscoveryResponse").end();
    IoMClassTable(target, "rdm", "Response").end();

    pushIoMApiNamespace(target, "rdm");
    const int table = lua_gettop(L);
    LuaBind::setFunction(L, table, "discover", rdmDiscover, target.bindVersion());
    LuaBind::setFunction(L, table, "get", rdmGet, target.bindVersion());
    LuaBind::setFunction(L, table, "set", rdmSet, target.bindVersion());
    LuaBind::setFunction(L, table, "device_info", rdmDeviceInfo, target.bindVersion());
    LuaBind::makePropertyTable(L, table);
    for (const Constant& constant : rdmConstants)
        LuaBind::setConstant(L, table, constant.name, constant.value);
    lua_pop(L, 1);
}

void registerIoMRdmRequestClasses(lua_State* L)
{
    registerIoMRdmRequestApi(IoMApiTarget::globals(L));
}
