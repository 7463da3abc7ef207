// The device, controller and playback group classes ("ZEK", "HUY", "TouchDevice", "Controller",
// "PlaybackGroup") and the mapping classes ("ContentTarget", "Adjustment", "PatchPoint").
//
// On the workstation the devices are described, not driven: inputs, outputs, buttons and LEDs
// answer fixed values; what is read comes from the project at the moment of the call.

#include "script/ScriptApiRegistration.h"

#include "script/LuaController.h"

#include "io/UserApi.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "playback/PlaybackAPI.h"
#include "programming/StaticScene.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "nimbet_core/ProductCatalogue.h"

#include <climits>

namespace LuaBind {
const ClassTag Bound<ScriptApi::ZEK>::tag{"ZEK"};
const ClassTag Bound<ScriptApi::HUY>::tag{"HUY"};
const ClassTag Bound<ScriptApi::TouchDevice>::tag{"TouchDevice"};
const ClassTag Bound<ScriptApi::Controller>::tag{"Controller"};
const ClassTag Bound<ScriptApi::PlaybackGroup>::tag{"PlaybackGroup"};
const ClassTag Bound<ScriptApi::ContentTarget>::tag{"ContentTarget"};
const ClassTag Bound<ScriptApi::Adjustment>::tag{"Adjustment"};
const ClassTag Bound<ScriptApi::PatchPoint>::tag{"PatchPoint"};
} // namespace LuaBind

namespace ScriptApi {

void push(lua_State* state, int version, const ZEK& device)
{
    LuaBind::push<ZEK>(state, version, device);
}
void push(lua_State* state, int version, const HUY& device)
{
    LuaBind::push<HUY>(state, version, device);
}
void push(lua_State* state, int version, const TouchDevice& device)
{
    LuaBind::push<TouchDevice>(state, version, device);
}
void push(lua_State* state, int version, const Controller& controller)
{
    LuaBind::push<Controller>(state, version, controller);
}
void push(lua_State* state, int version, const PlaybackGroup& group)
{
    LuaBind::push<PlaybackGroup>(state, version, group);
}
void push(lua_State* state, int version, const ContentTarget& target)
{
    LuaBind::push<ContentTarget>(state, version, target);
}
void push(lua_State* state, int version, const Adjustment& adjustment)
{
    LuaBind::push<Adjustment>(state, version, adjustment);
}
void push(lua_State* state, int version, const PatchPoint& point)
{
    LuaBind::push<PatchPoint>(state, version, point);
}

namespace {

using LuaBind::guarded;
using Registration::logApi;

constexpr quint32 RemoteDeviceArray = 20;
constexpr int ButtonCount = 8;
constexpr int LedEffectCount = 10;

::Variant argument(lua_State* state, int index)
{
    return Variant::fromStack(state, index);
}

void pushText(lua_State* state, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(state, bytes.constData(), std::size_t(bytes.size()));
}

int pushFalse(lua_State* state)
{
    lua_pushboolean(state, 0);
    return 1;
}

int nothing(lua_State*)
{
    return 0;
}

// ---- ZEK

int zekInputCount(lua_State* state)
{
    lua_pushinteger(state, RemoteDevice::ioPortCount(LuaBind::self<ZEK>(state).type));
    return 1;
}

int zekOutputCount(lua_State* state)
{
    lua_pushinteger(state, RemoteDevice::triggerInputCount(LuaBind::self<ZEK>(state).type));
    return 1;
}

// The input's settings of the device the key names, read at the call; nothing (and a log line)
// when the device or the input does not exist.
std::optional<RemoteDevice::IoPort> zekInput(const ZEK& zek, lua_Integer index, const char* member)
{
    const qint32 id = LuaController::instance().remoteDeviceId(zek.type, zek.number);
    const Archive::ConstObjectPtr<RemoteDevice> device(
        id < 0 ? Archive::ConstObjectPtr<>() : Archive::getObject(RemoteDeviceArray, quint32(id)));
    if (!device) {
        logApi("ZEK is not present on this controller [%d].", int(zek.number));
        return std::nullopt;
    }
    const std::vector<RemoteDevice::IoPort>& ports = device->ioPorts();
    if (index < 1 || std::size_t(index) > ports.size()) {
        const QByteArray model = productModelName(device->getType(), 0, false).toUtf8();
        logApi("(ZEK:%s) %s has fewer than [%lld] inputs", member, model.constData(), static_cast<long long>(index));
        return std::nullopt;
    }
    return ports[std::size_t(index - 1)];
}

int zekInputType(lua_State* state)
{
    const ZEK& zek = LuaBind::self<ZEK>(state);
    const lua_Integer index = luaL_checkinteger(state, 2);
    const std::optional<RemoteDevice::IoPort> port = zekInput(zek, index, "get_input_type");
    if (!port)
        lua_pushnil(state);
    else
        lua_pushinteger(state, port->portType);
    return 1;
}

int zekInputThreshold(lua_State* state)
{
    const ZEK& zek = LuaBind::self<ZEK>(state);
    const lua_Integer index = luaL_checkinteger(state, 2);
    const std::optional<RemoteDevice::IoPort> port = zekInput(zek, index, "get_input_threshold");
    if (!port) {
        lua_pushnil(state);
        return 1;
    }
    lua_createtable(state, 0, 2);
    lua_pushnumber(state, port->lowThreshold / 10.0);
    lua_setfield(state, -2, "low");
    lua_pushnumber(state, port->highThreshold / 10.0);
    lua_setfield(state, -2, "high");
    return 1;
}

// ---- HUY

bool buttonInRange(qint32 button)
{
    if (button >= 1 && button <= ButtonCount)
        return true;
    logApi("Out of range button for HUY [%d].", button);
    return false;
}

int huyState(lua_State* state)
{
    LuaBind::self<HUY>(state);
    const qint32 button = Variant::checkedInteger(argument(state, 2));
    lua_pushinteger(state, buttonInRange(button) ? 3 : 0);
    return 1;
}

int huySetLed(lua_State* state)
{
    LuaBind::self<HUY>(state);
    const qint32 button = Variant::checkedInteger(argument(state, 2));
    const qint32 effect = Variant::checkedInteger(argument(state, 3));
    if (!buttonInRange(button))
        return 0;
    if (effect < 0 || effect >= LedEffectCount)
        logApi("Invalid value for LED effect.");
    return 0;
}

// ---- Controller

int controllerNumber(lua_State* state)
{
    const qint32 id = LuaBind::self<Controller>(state).id;
    const Archive::ConstObjectPtr<::Controller> controller(
        id < 0 ? Archive::ConstObjectPtr<>() : Archive::getObject(::Controller::ArrayId, quint32(id)));
    lua_pushinteger(state, controller ? lua_Integer(quint32(controller->getUserNumber())) : 0);
    return 1;
}

int controllerName(lua_State* state)
{
    const qint32 id = LuaBind::self<Controller>(state).id;
    // Type style 6: the name alone, without the model in brackets.
    pushText(state, id < 0 ? QString() : controllerDisplayName(quint32(id), false, 6));
    return 1;
}

int controllerVlanTag(lua_State* state)
{
    LuaBind::self<Controller>(state);
    lua_pushliteral(state, "None");
    return 1;
}

int controllerIsNetworkPrimary(lua_State* state)
{
    const qint32 id = LuaBind::self<Controller>(state).id;
    const Archive::ConstObjectPtr<ProjectProperties> properties(
        Archive::databaseExists() ? Archive::getObject(0, 0) : Archive::ConstObjectPtr<>());
    lua_pushboolean(state, properties && properties->getNetworkPrimaryId() == quint32(id));
    return 1;
}

int controllerOnline(lua_State* state)
{
    LuaBind::self<Controller>(state);
    lua_pushboolean(state, 0);
    return 1;
}

// ---- PlaybackGroup

int playbackGroupName(lua_State* state)
{
    pushText(state, playbackGroupDisplayName(qint32(LuaBind::self<PlaybackGroup>(state).id), false));
    return 1;
}

// ---- PatchPoint

int patchPointUniverse(lua_State* state)
{
    const PatchPoint point = LuaBind::self<PatchPoint>(state);
    ScriptApi::push(state, LuaBind::registeredVersion(state), point.universe);
    return 1;
}

int patchPointStartAddress(lua_State* state)
{
    lua_pushinteger(state, LuaBind::self<PatchPoint>(state).startAddress);
    return 1;
}

} // namespace

namespace Registration {

void registerDeviceClasses(lua_State* state, int version, int target)
{
    {
        LuaBind::ClassBuilder<ZEK> c(state, version);
        c.method("get_input", pushFalse);
        if (version >= 2)
            c.method("set_output", nothing);
        if (version >= 3)
            c.method("get_output", pushFalse);
        if (version >= 7)
            c.method("get_input_count", guarded<zekInputCount>)
                .method("get_output_count", guarded<zekOutputCount>)
                .method("get_input_type", guarded<zekInputType>)
                .method("get_input_threshold", guarded<zekInputThreshold>);
        c.end();
        pushNamedTable(state, target, "ZEK");
        lua_pop(state, 1);
    }
    LuaBind::ClassBuilder<HUY>(state, version)
        .method("get_state", guarded<huyState>)
        .method("set_led", guarded<huySetLed>)
        .end();
    pushNamedTable(state, target, "HUY");
    lua_pop(state, 1);
    LuaBind::ClassBuilder<TouchDevice>(state, version).end();
    pushNamedTable(state, target, "TouchDevice");
    lua_pop(state, 1);
    {
        LuaBind::ClassBuilder<Controller> c(state, version);
        c.property("number", guarded<controllerNumber>).property("name", guarded<controllerName>);
        if (version >= 5)
            c.property("vlan_tag", guarded<controllerVlanTag>)
                .property("is_network_primary", guarded<controllerIsNetworkPrimary>);
        if (version >= 9)
            c.property("online", guarded<controllerOnline>);
        c.end();
        pushNamedTable(state, target, "Controller");
        lua_pop(state, 1);
    }
    if (version >= 10) {
        LuaBind::ClassBuilder<PlaybackGroup>(state, version).property("name", guarded<playbackGroupName>).end();
        pushNamedTable(state, target, "PlaybackGroup");
        lua_pop(state, 1);
    }
}

void registerMappingClasses(lua_State* state, int version, int target)
{
    if (version >= 12) {
        LuaBind::ClassBuilder<PatchPoint>(state, version)
            .property("universe", guarded<patchPointUniverse>)
            .property("start_address", guarded<patchPointStartAddress>)
            .end();
        pushNamedTable(state, target, "PatchPoint");
        lua_pop(state, 1);
    }
    registerContentTarget(state, version, target);
    if (version >= 3)
        registerAdjustment(state, version, target);
}

} // namespace Registration

} // namespace ScriptApi
