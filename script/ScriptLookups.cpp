// The global getters that turn the numbers users see into script objects: scenes, timelines,
// groups, overrides, playback groups, universes of every protocol, FOV node ports and the device
// keys. A number that names nothing is logged and answered with nil.

#include "script/ScriptApiRegistration.h"

#include "script/LuaController.h"

#include "io/UserApi.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "playback/PlaybackAPI.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "nimbet_core/ProductCatalogue.h"
#include "io/LogMessage.h"

#include <cstdio>
#include <vector>

namespace ScriptApi {

namespace {

using LuaBind::guarded;
using Registration::logApi;

constexpr quint32 RemoteDeviceArray = 20;

enum Protocol : quint16 { Dmx = 1, Trellnet = 2, ArtNet = 4, Kinet = 8, Sacn = 16, FovDmx = 128, FovSpi = 256 };

::Variant argument(lua_State* state, int index)
{
    return Variant::fromStack(state, index);
}

qint32 number(lua_State* state, int index)
{
    return Variant::checkedInteger(argument(state, index));
}

// Logs "Script API: <text>" at facility 6 and the level.
void logAt(int level, const char* format, qint64 a, qint64 b = 0)
{
    char text[160];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, int(a), int(b));
#pragma GCC diagnostic pop
    logMessage(6, level, "%s%s", messagePrefix().constData(), text);
}

template <class T>
bool isObjectOf(quint32 arrayId, qint32 id)
{
    if (id < 0 || !Archive::databaseExists())
        return false;
    return bool(Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, quint32(id))));
}

int getScene(lua_State* state)
{
    const qint32 n = number(state, 1);
    const qint32 id = PlaybackAPI::sceneIndex(n);
    if (!isObjectOf<::StaticScene>(::StaticScene::ArrayId, id)) {
        logAt(2, "Could not match argument to a scene in get_scene. [%d]", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), StaticScene(quint32(id), state));
    return 1;
}

int getTimeline(lua_State* state)
{
    const qint32 n = number(state, 1);
    const qint32 id = PlaybackAPI::timelineIndex(n);
    if (!isObjectOf<::Timeline>(::Timeline::ArrayId, id)) {
        logAt(2, "Could not match argument to a timeline in get_timeline. [%d]", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Timeline(quint32(id), state));
    return 1;
}

int getGroup(lua_State* state)
{
    const qint32 n = number(state, 1);
    const qint32 id = PlaybackAPI::groupIndex(n);
    if (id == -1) {
        logAt(4, "No group found for user number %d", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Group(quint32(id)));
    return 1;
}

int getFixtureOverride(lua_State* state)
{
    const qint32 n = number(state, 1);
    const qint32 id = PlaybackAPI::fixtureIndex(n);
    if (id == -1) {
        logAt(4, "No fixture found for user number %d", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Override(quint32(id), quint32(n), UserApi::OverrideKind::Fixture));
    return 1;
}

int getGroupOverride(lua_State* state)
{
    const qint32 n = number(state, 1);
    const qint32 id = PlaybackAPI::groupIndex(n);
    if (id == -1) {
        logAt(4, "No group found for user number %d", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Override(quint32(id), quint32(n), UserApi::OverrideKind::Group));
    return 1;
}

int getPlaybackGroup(lua_State* state)
{
    const qint32 n = number(state, 1);
    const qint32 id = PlaybackAPI::playbackGroupIndex(n);
    if (id == -1) {
        logAt(4, "No playback group found for user number %d", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), PlaybackGroup(quint32(id)));
    return 1;
}

// The user numbers of every playback group in array order, read before Lua may raise.
int getPlaybackGroups(lua_State* state)
{
    std::vector<qint32> numbers;
    if (Archive::databaseExists() && Archive::findArray(::PlaybackGroup::ArrayId)) {
        numbers.reserve(Archive::objectCount(::PlaybackGroup::ArrayId));
        Archive::ObjectIterator<::PlaybackGroup> it(Archive::getArray(::PlaybackGroup::ArrayId));
        while (it.next())
            numbers.push_back(it.current()->userObjectId.getUserNumber());
    }
    lua_createtable(state, int(numbers.size()), 0);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        lua_pushinteger(state, numbers[i]);
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    return 1;
}

int pushNil(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

// The universe of the key, pushed, or nil after the log line for the number.
int pushUniverse(lua_State* state, quint16 protocol, quint32 key, qint32 loggedNumber)
{
    const qint32 index = LuaController::instance().universeIndex(protocol, key, 0);
    if (index == -1) {
        logAt(2, "Could not match index to a universe [%d].", loggedNumber);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Universe(index));
    return 1;
}

template <Protocol P, int Lowered>
int getUniverse(lua_State* state)
{
    const qint32 n = number(state, 1);
    return pushUniverse(state, P, quint32(qint64(n) - Lowered), n);
}

int getKinetUniverse(lua_State* state)
{
    const qint32 supply = number(state, 1);
    const qint32 port = number(state, 2);
    const qint32 supplyUniverse = LuaController::instance().kinetSupplyUniverseNumber(supply);
    const qint32 index = LuaController::instance().universeIndex(Kinet, quint32(supplyUniverse), quint16(qint64(port) - 1));
    if (supplyUniverse == -1 || index == -1) {
        logAt(2, "Could not match arguments to a KiNET universe [%d/%d].", supply, port);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Universe(index));
    return 1;
}

int getFovUniverse(lua_State* state)
{
    const qint32 type = number(state, 1);
    const qint32 node = number(state, 2);
    const qint32 port = number(state, 3);
    const std::optional<Universe> universe = fovUniverse(type, node, port);
    if (!universe)
        lua_pushnil(state);
    else
        push(state, LuaBind::registeredVersion(state), *universe);
    return 1;
}

int getZek(lua_State* state)
{
    const qint32 type = number(state, 1);
    const qint32 n = number(state, 2);
    push(state, LuaBind::registeredVersion(state), ZEK(quint8(type), quint8(n)));
    return 1;
}

int getHuy(lua_State* state)
{
    push(state, LuaBind::registeredVersion(state), HUY(quint8(number(state, 1))));
    return 1;
}

int getTouchDevice(lua_State* state)
{
    const qint32 type = number(state, 1);
    const qint32 n = number(state, 2);
    push(state, LuaBind::registeredVersion(state), TouchDevice(quint8(type), quint8(n)));
    return 1;
}

// ---- Controllers and remote devices of the project

int getCurrentController(lua_State* state)
{
    // The workstation is no controller of the project.
    push(state, LuaBind::registeredVersion(state), Controller(-1));
    return 1;
}

// user number -> controller id, in array order (a later one with the same number wins).
int getControllers(lua_State* state)
{
    std::vector<std::pair<qint32, qint32>> controllers;
    if (Archive::databaseExists() && Archive::findArray(::Controller::ArrayId)) {
        Archive::ObjectIterator<::Controller> it(Archive::getArray(::Controller::ArrayId));
        while (it.next())
            controllers.emplace_back(it.current()->getUserNumber(), qint32(it.currentId()));
    }
    const int version = LuaBind::registeredVersion(state);
    lua_createtable(state, 0, int(controllers.size()));
    for (const auto& [number, id] : controllers) {
        lua_pushinteger(state, number);
        push(state, version, Controller(id));
        lua_rawset(state, -3);
    }
    return 1;
}

// type code -> list of device numbers, in array order.
int getRemoteDevices(lua_State* state)
{
    std::vector<std::pair<quint8, quint8>> devices;
    if (Archive::databaseExists() && Archive::findArray(RemoteDeviceArray)) {
        Archive::ObjectIterator<RemoteDevice> it(Archive::getArray(RemoteDeviceArray));
        while (it.next())
            devices.emplace_back(it.current()->getType(), it.current()->getNumber());
    }
    lua_newtable(state);
    for (const auto& [type, n] : devices) {
        if (lua_rawgeti(state, -1, type) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushvalue(state, -1);
            lua_rawseti(state, -3, type);
        }
        lua_pushinteger(state, n);
        lua_rawseti(state, -2, lua_Integer(lua_rawlen(state, -2) + 1));
        lua_pop(state, 1);
    }
    return 1;
}

void add(lua_State* state, int target, const char* name, lua_CFunction function, int version)
{
    LuaBind::setFunction(state, target, name, function, version);
}

} // namespace

std::optional<Universe> universeForProtocolNumber(quint16 protocolType, qint32 number)
{
    const bool lowered = protocolType == Dmx || protocolType == Trellnet || protocolType == Sacn;
    const qint32 index =
        LuaController::instance().universeIndex(protocolType, quint32(lowered ? qint64(number) - 1 : number), 0);
    if (index == -1) {
        logAt(2, "Could not match index to a universe [%d].", number);
        return std::nullopt;
    }
    return Universe(index);
}

std::optional<Universe> fovUniverse(qint32 type, qint32 nodeNumber, qint32 port)
{
    const quint8 model = quint8(type);
    if (model != RemoteDevice::Fov20 && model != RemoteDevice::Fov10 && model != RemoteDevice::ZekG4) {
        logAt(2, "Invalid FOV type [%d].", model);
        return std::nullopt;
    }
    const qint32 deviceId = LuaController::instance().remoteDeviceId(model, quint8(nodeNumber));
    if (deviceId == -1) {
        logAt(2, "Invalid FOV number [%d].", nodeNumber);
        return std::nullopt;
    }
    if (port < 1 || port > qint32(deviceDmxPortCount(model))) {
        logAt(2, "Invalid FOV port [%d].", port);
        return std::nullopt;
    }
    const Archive::ConstObjectPtr<RemoteDevice> device(
        Archive::databaseExists() ? Archive::getObject(RemoteDeviceArray, quint32(deviceId)) : Archive::ConstObjectPtr<>());
    const quint16 protocol = device && device->getOutputProtocol() == 1 ? FovSpi : FovDmx;
    const qint32 index = LuaController::instance().universeIndex(protocol, quint32(deviceId), quint16(port - 1));
    if (index == -1) {
        logAt(2, "Could not match arguments to an FOV universe [%d/%d].", nodeNumber, port);
        return std::nullopt;
    }
    return Universe(index);
}

namespace Registration {

void registerLookupsAdded(lua_State* state, int group, int version, int target)
{
    switch (group) {
    case 10:
        add(state, target, "get_playback_groups", guarded<getPlaybackGroups>, version);
        add(state, target, "get_playback_group", guarded<getPlaybackGroup>, version);
        add(state, target, "get_touch_device", guarded<getTouchDevice>, version);
        break;
    case 9:
        add(state, target, "get_controllers", guarded<getControllers>, version);
        break;
    case 7:
        add(state, target, "get_remote_devices", guarded<getRemoteDevices>, version);
        break;
    case 4:
        add(state, target, "get_network_primary", guarded<getCurrentController>, version);
        add(state, target, "get_fov_universe", guarded<getFovUniverse>, version);
        break;
    case 3:
        add(state, target, "get_adjustment", pushNil, version);
        break;
    case 0:
        add(state, target, "get_timeline", guarded<getTimeline>, version);
        add(state, target, "get_scene", guarded<getScene>, version);
        add(state, target, "get_group", guarded<getGroup>, version);
        add(state, target, "get_fixture_override", guarded<getFixtureOverride>, version);
        add(state, target, "get_group_override", guarded<getGroupOverride>, version);
        add(state, target, "get_dmx_universe", guarded<getUniverse<Dmx, 1>>, version);
        add(state, target, "get_artnet_universe", guarded<getUniverse<ArtNet, 0>>, version);
        add(state, target, "get_trellnet_universe", guarded<getUniverse<Trellnet, 1>>, version);
        add(state, target, "get_sacn_universe", guarded<getUniverse<Sacn, 1>>, version);
        add(state, target, "get_kinet_universe", guarded<getKinetUniverse>, version);
        add(state, target, "get_content_target", pushNil, version);
        add(state, target, "get_zek", guarded<getZek>, version);
        add(state, target, "get_huy", guarded<getHuy>, version);
        add(state, target, "get_current_controller", guarded<getCurrentController>, version);
        break;
    default:
        break;
    }
}

} // namespace Registration

} // namespace ScriptApi
