#include "io_modules/runtime/IoMRdmValues.h"

#include "io_modules/runtime/IoMLuaObjects.h"
#include "nimbet_core/ProductCatalogue.h"
#include "script/LuaBind.h"
#include "script/ScriptApi.h"

#include <lua.hpp>

#include <cstdio>
#include <optional>

namespace LuaBind {
template <>
struct Bound<Rdm::UniverseKey> {
    static const ClassTag tag;
};
// The show-control script API binds DeviceId as well (its tag is defined there); these objects
// are registered for version 0, which that API never uses, so each side keeps its own members.
template <>
struct Bound<Rdm::DeviceId> {
    static const ClassTag tag;
};
template <>
struct Bound<Rdm::FixtureDeviceInfo> {
    static const ClassTag tag;
};
const ClassTag Bound<Rdm::UniverseKey>::tag{"UniverseKey"};
const ClassTag Bound<Rdm::FixtureDeviceInfo>::tag{"DeviceInfo"};
} // namespace LuaBind

namespace {

using Rdm::UniverseKey;

// Hardware type codes of the FOV-style nodes a key can name.
constexpr quint16 ZekG4 = 114;
constexpr quint16 Fov10 = 110;
constexpr quint16 Fov20 = 109;

// ---- UniverseKey

int newDmx(lua_State* L)
{
    IoMRdmValues::pushUniverseKey(L, UniverseKey::dmx(quint32(luaL_checkinteger(L, 1))));
    return 1;
}

int newArtnet(lua_State* L)
{
    IoMRdmValues::pushUniverseKey(L, UniverseKey::artNet(quint32(luaL_checkinteger(L, 1))));
    return 1;
}

template <quint16 Hardware>
int newFov(lua_State* L)
{
    const auto device = quint8(luaL_checkinteger(L, 1));
    const auto output = quint8(luaL_checkinteger(L, 2));
    IoMRdmValues::pushUniverseKey(L, UniverseKey::fov(Hardware, device, output));
    return 1;
}

int keyPort(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(LuaBind::self<UniverseKey>(L).number()));
    return 1;
}

int setKeyPort(lua_State* L)
{
    UniverseKey& key = LuaBind::self<UniverseKey>(L);
    const lua_Integer port = luaL_checkinteger(L, 2);
    switch (key.type()) {
    case UniverseKey::Dmx:
    case UniverseKey::ArtNet:
        key = UniverseKey(key.type(), quint32(port));
        break;
    case UniverseKey::Fov:
        // The output is the top byte of the payload; only its low 8 bits are taken.
        key = UniverseKey(key.type(), (key.payload() & 0x00FFFFFFu) | (quint32(quint8(port)) << 24));
        break;
    default:
        break;
    }
    return 0;
}

// The key's text; a FOV key names its node type by the type's number of DMX outputs.
std::string keyText(const UniverseKey& key)
{
    if (key.type() != UniverseKey::Fov)
        return key.text();
    char text[48];
    std::snprintf(text, sizeof text, "FOV %u number %u, output %u",
                  unsigned(deviceDmxPortCount(ProductModel(key.fovHardwareCode() & 0xFF))), unsigned(key.fovNodeNumber()),
                  unsigned(quint8(key.number())) + 1u);
    return text;
}

int keyToString(lua_State* L)
{
    lua_pushstring(L, keyText(LuaBind::self<UniverseKey>(L)).c_str());
    return 1;
}

int keyEq(lua_State* L)
{
    const UniverseKey* a = IoMRdmValues::toUniverseKey(L, 1);
    const UniverseKey* b = IoMRdmValues::toUniverseKey(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}

int keyLt(lua_State* L)
{
    const UniverseKey& a = LuaBind::self<UniverseKey>(L);
    const UniverseKey* b = IoMRdmValues::toUniverseKey(L, 2);
    if (!b)
        return luaL_argerror(L, 2, "UniverseKey expected");
    lua_pushboolean(L, a < *b);
    return 1;
}

// The show-control script API's universe of the key, or nil.
int keyUniverse(lua_State* L)
{
    const UniverseKey* key = IoMRdmValues::toUniverseKey(L, 1);
    if (!key)
        return luaL_error(L, "Invalid Universe Key");
    std::optional<ScriptApi::Universe> universe;
    switch (key->type()) {
    case UniverseKey::Dmx:
        universe = ScriptApi::universeForProtocolNumber(Patch::ProtocolDmx, qint32(key->payload()) + 1);
        break;
    case UniverseKey::ArtNet:
        universe = ScriptApi::universeForProtocolNumber(Patch::ProtocolArtNet, qint32(key->payload()));
        break;
    case UniverseKey::Fov:
        universe = ScriptApi::fovUniverse(qint32(key->fovHardwareCode() & 0xFF), qint32(key->fovNodeNumber()),
                                          qint32(key->number()) + 1);
        break;
    default:
        return 0;
    }
    if (!universe)
        lua_pushnil(L);
    else
        ScriptApi::push(L, ScriptApi::LatestVersion, *universe);
    return 1;
}

// ---- DeviceId

Rdm::DeviceId idFromParts(lua_State* L, int first)
{
    Rdm::DeviceId id;
    id.manufacturer = quint16(luaL_checkinteger(L, first));
    id.device = quint32(luaL_checkinteger(L, first + 1));
    id.subDevice = quint16(luaL_checkinteger(L, first + 2));
    return id;
}

Rdm::DeviceId idFromWhole(lua_State* L, int index)
{
    const auto whole = quint64(luaL_checkinteger(L, index));
    Rdm::DeviceId id;
    id.manufacturer = quint16(whole >> 32);
    id.device = quint32(whole);
    id.subDevice = 0;
    return id;
}

int newInParts(lua_State* L)
{
    IoMRdmValues::pushDeviceId(L, idFromParts(L, 1));
    return 1;
}

int newWhole(lua_State* L)
{
    IoMRdmValues::pushDeviceId(L, idFromWhole(L, 1));
    return 1;
}

int setIdParts(lua_State* L)
{
    Rdm::DeviceId& id = LuaBind::self<Rdm::DeviceId>(L);
    id = idFromParts(L, 2);
    return 0;
}

int setIdWhole(lua_State* L)
{
    Rdm::DeviceId& id = LuaBind::self<Rdm::DeviceId>(L);
    id = idFromWhole(L, 2);
    return 0;
}

int setBroadcast(lua_State* L)
{
    Rdm::DeviceId& id = LuaBind::self<Rdm::DeviceId>(L);
    id.makeBroadcast(quint16(luaL_checkinteger(L, 2)));
    return 0;
}

int idBroadcast(lua_State* L)
{
    const Rdm::DeviceId& id = LuaBind::self<Rdm::DeviceId>(L);
    // Either half at its all-ones value addresses every device it covers.
    lua_pushboolean(L, id.manufacturer == 0xFFFF || id.device == 0xFFFFFFFFu);
    return 1;
}

int idToString(lua_State* L)
{
    const Rdm::DeviceId& id = LuaBind::self<Rdm::DeviceId>(L);
    char text[32];
    if (id.subDevice != 0)
        std::snprintf(text, sizeof text, "%04x:%08x:%d", unsigned(id.manufacturer), unsigned(id.device),
                      int(id.subDevice));
    else
        std::snprintf(text, sizeof text, "%04x:%08x", unsigned(id.manufacturer), unsigned(id.device));
    lua_pushstring(L, text);
    return 1;
}

int idEq(lua_State* L)
{
    const Rdm::DeviceId* a = IoMRdmValues::toDeviceId(L, 1);
    const Rdm::DeviceId* b = IoMRdmValues::toDeviceId(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}

int idLt(lua_State* L)
{
    const Rdm::DeviceId& a = LuaBind::self<Rdm::DeviceId>(L);
    const Rdm::DeviceId* b = IoMRdmValues::toDeviceId(L, 2);
    if (!b)
        return luaL_argerror(L, 2, "DeviceId expected");
    lua_pushboolean(L, a.packed() < b->packed());
    return 1;
}

// ---- DeviceInfo

template <class F>
int infoField(lua_State* L, F field)
{
    lua_pushinteger(L, lua_Integer(field(LuaBind::self<Rdm::FixtureDeviceInfo>(L))));
    return 1;
}

#define IOM_INFO_FIELD(name, expression)                                                                               \
    int name(lua_State* L)                                                                                             \
    {                                                                                                                  \
        return infoField(L, [](const Rdm::FixtureDeviceInfo& d) { return expression; });                               \
    }
IOM_INFO_FIELD(infoFixtureNumber, d.fixtureNumber)
IOM_INFO_FIELD(infoPort, d.universe.number())
IOM_INFO_FIELD(infoProtocolVersion, d.info.protocolVersion)
IOM_INFO_FIELD(infoModelId, d.info.modelId)
IOM_INFO_FIELD(infoProductCategory, d.info.productCategory)
IOM_INFO_FIELD(infoSoftwareVersion, d.info.softwareVersion)
IOM_INFO_FIELD(infoFootprint, d.info.footprint)
IOM_INFO_FIELD(infoAddress, d.info.startAddress)
IOM_INFO_FIELD(infoPersonality, d.info.personality)
IOM_INFO_FIELD(infoPersonalityCount, d.info.personalityCount)
IOM_INFO_FIELD(infoSubDeviceCount, d.info.subDeviceCount)
IOM_INFO_FIELD(infoSensorCount, d.info.sensorCount)
#undef IOM_INFO_FIELD

int infoOutputDevice(lua_State* L)
{
    lua_pushstring(L, keyText(LuaBind::self<Rdm::FixtureDeviceInfo>(L).universe).c_str());
    return 1;
}

int infoUid(lua_State* L)
{
    const Rdm::DeviceId id = LuaBind::self<Rdm::FixtureDeviceInfo>(L).info.id;
    IoMRdmValues::pushDeviceId(L, id);
    return 1;
}

// The ANSI E1.20 parameter ids under the names scripts use.
const std::vector<std::pair<const char*, lua_Integer>>& rdmConstants()
{
    static const std::vector<std::pair<const char*, lua_Integer>> constants{
        {"USER_CANCELLED", 4}, {"TIMEOUT", 1}, {"COLLISION", 2}, {"INTERNAL_ERROR", 3}, {"LENGTH_INVALID", 5},
        {"CHECKSUM_INVALID", 6}, {"STATUS_NONE", 0}, {"STATUS_GET_LAST_MESSAGE", 1}, {"STATUS_ADVISORY", 2},
        {"STATUS_WARNING", 3}, {"STATUS_ERROR", 4},
        {"DISC_UNIQUE_BRANCH", 0x0001}, {"DISC_MUTE", 0x0002}, {"DISC_UN_MUTE", 0x0003},
        {"PROXIED_DEVICES", 0x0010}, {"PROXIED_DEVICE_COUNT", 0x0011}, {"QUEUED_MESSAGE", 0x0020},
        {"STATUS_MESSAGES", 0x0030}, {"STATUS_ID_DESCRIPTION", 0x0031}, {"CLEAR_STATUS_ID", 0x0032},
        {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", 0x0033}, {"SUPPORTED_PARAMETERS", 0x0050},
        {"PARAMETER_DESCRIPTION", 0x0051}, {"DEVICE_INFO", 0x0060}, {"PRODUCT_DETAIL_ID_LIST", 0x0070},
        {"DEVICE_MODEL_DESCRIPTION", 0x0080}, {"MANUFACTURER_LABEL", 0x0081}, {"DEVICE_LABEL", 0x0082},
        {"FACTORY_DEFAULTS", 0x0090}, {"LANGUAGE_CAPABILITES", 0x00A0}, {"LANGUAGE", 0x00B0},
        {"SOFTWARE_VERSION_LABEL", 0x00C0}, {"BOOT_SOFTWARE_VERSION_ID", 0x00C1},
        {"BOOT_SOFTWARE_VERSION_LABEL", 0x00C2}, {"DMX_PERSONALITY", 0x00E0},
        {"DMX_PERSONALITY_DESCRIPTION", 0x00E1}, {"DMX_START_ADDRESS", 0x00F0}, {"SLOT_INFO", 0x0120},
        {"SLOT_DESCRIPTION", 0x0121}, {"DEFAULT_SLOT_VALUE", 0x0122}, {"SENSOR_DEFINITION", 0x0200},
        {"SENSOR_VALUE", 0x0201}, {"RECORD_SENSORS", 0x0202}, {"DEVICE_HOURS", 0x0400}, {"LAMP_HOURS", 0x0401},
        {"LAMP_STRIKES", 0x0402}, {"LAMP_STATE", 0x0403}, {"LAMP_ON_MODE", 0x0404},
        {"DEVICE_POWER_CYCLES", 0x0405}, {"DISPLAY_INVERT", 0x0500}, {"DISPLAY_LEVEL", 0x0501},
        {"PAN_INVERT", 0x0600}, {"TILT_INVERT", 0x0601}, {"PAN_TILT_SWAP", 0x0602}, {"REAL_TIME_CLOCK", 0x0603},
        {"IDENTIFY_DEVICE", 0x1000}, {"RESET_DEVICE", 0x1001}, {"POWER_STATE", 0x1010},
        {"PERFORM_SELFTEST", 0x1020}, {"SELF_TEST_DESCRIPTION", 0x1021}, {"CAPTURE_PRESET", 0x1030},
        {"PRESET_PLAYBACK", 0x1031},
    };
    return constants;
}

} // namespace

namespace IoMRdmValues {

void pushUniverseKey(lua_State* L, const Rdm::UniverseKey& key)
{
    LuaBind::push<Rdm::UniverseKey>(L, 0, key);
}

void pushDeviceId(lua_State* L, const Rdm::DeviceId& id)
{
    LuaBind::push<Rdm::DeviceId>(L, 0, id);
}

void pushDeviceInfo(lua_State* L, const Rdm::FixtureDeviceInfo& info)
{
    LuaBind::push<Rdm::FixtureDeviceInfo>(L, 0, info);
}

const Rdm::UniverseKey* toUniverseKey(lua_State* L, int index)
{
    return LuaBind::test<Rdm::UniverseKey>(L, index);
}

const Rdm::DeviceId* toDeviceId(lua_State* L, int index)
{
    return LuaBind::test<Rdm::DeviceId>(L, index);
}

} // namespace IoMRdmValues

void registerIoMRdmValueClasses(lua_State* L)
{
    LuaBind::ClassBuilder<Rdm::UniverseKey>(L, 0)
        .property("port", &keyPort, &setKeyPort)
        .property("universe", &keyUniverse)
        .metamethod("__tostring", &keyToString)
        .metamethod("__eq", &keyEq)
        .metamethod("__lt", &keyLt)
        .end();
    IoMLuaObjects::registerClassTable(L, "rdm", "UniverseKey", nullptr);
    LuaBind::pushTarget(L, "rdm");
    lua_getfield(L, -1, "UniverseKey");
    for (const auto& [name, function] : {std::pair<const char*, lua_CFunction>{"new_dmx", &newDmx},
                                         {"new_artnet", &newArtnet},
                                         {"new_zekg4", &newFov<ZekG4>},
                                         {"new_fov10", &newFov<Fov10>},
                                         {"new_fov20", &newFov<Fov20>}}) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);

    LuaBind::ClassBuilder<Rdm::DeviceId>(L, 0)
        .method("set_id_parts", &setIdParts)
        .method("set_id_whole", &setIdWhole)
        .method("set_broadcast", &setBroadcast)
        .property("broadcast", &idBroadcast)
        .metamethod("__tostring", &idToString)
        .metamethod("__eq", &idEq)
        .metamethod("__lt", &idLt)
        .end();
    IoMLuaObjects::registerClassTable(L, "rdm", "DeviceId", nullptr);
    lua_getfield(L, -1, "DeviceId");
    lua_pushcfunction(L, &newInParts);
    lua_setfield(L, -2, "new_in_parts");
    lua_pushcfunction(L, &newWhole);
    lua_setfield(L, -2, "new_whole");
    lua_pop(L, 1);

    LuaBind::ClassBuilder<Rdm::FixtureDeviceInfo>(L, 0)
        .property("fixture_number", &infoFixtureNumber)
        .property("output_device", &infoOutputDevice)
        .property("port", &infoPort)
        .property("rdm_uid", &infoUid)
        .property("rdm_protocol_version", &infoProtocolVersion)
        .property("model_id", &infoModelId)
        .property("product_category", &infoProductCategory)
        .property("software_version", &infoSoftwareVersion)
        .property("footprint", &infoFootprint)
        .property("address", &infoAddress)
        .property("current_personality", &infoPersonality)
        .property("personality_count", &infoPersonalityCount)
        .property("sub_device_count", &infoSubDeviceCount)
        .property("sensor_count", &infoSensorCount)
        .end();
    IoMLuaObjects::registerClassTable(L, "rdm", "DeviceInfo", nullptr);

    for (const auto& [name, value] : rdmConstants())
        LuaBind::setConstant(L, -1, name, value);
    lua_pop(L, 1);
}
