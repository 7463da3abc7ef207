// ScriptApi::registerFunctions: the version cascade of classes, tables, functions and
// constants. A project written for an older API sees the names it was written for: each version
// group holds what that version added, and a version runs its own group and every older one.

#include "script/ScriptApiRegistration.h"

namespace ScriptApi {

namespace {

constexpr int Every = 0;

struct Constant {
    const char* name;
    int value;
    int from; // the first version that has it
    int upTo; // the last version that has it (LatestVersion: still there)
};

// In the order they are registered.
constexpr Constant constants[] = {
    {"STATUS_ALL", 255, 12, LatestVersion},
    {"STATUS_ONLINE", 4, 12, LatestVersion},
    {"STATUS_PARTIALLY_OFFLINE", 3, 12, LatestVersion},
    {"STATUS_OFFLINE", 2, 12, LatestVersion},
    {"STATUS_LOADING", 1, 12, LatestVersion},
    {"STATUS_UNKNOWN", 0, 12, LatestVersion},
    {"ISSUE_ADDRESS_MISMATCH", 1, 12, LatestVersion},
    {"ISSUE_OUTPUT_MISMATCH", 2, 12, LatestVersion},
    {"PROTOCOL_DMX", 1, 12, LatestVersion},
    {"PROTOCOL_DALI", 512, 12, LatestVersion},
    {"WNQ", 116, 10, LatestVersion},
    {"WNQ5", 117, 10, LatestVersion},
    {"WNQ8", 118, 10, LatestVersion},
    {"ZEKG4", 114, 9, LatestVersion},
    {"ZEKD4", 115, 9, LatestVersion},
    {"ANALOG", 0, 7, LatestVersion},
    {"DIGITAL", 1, 7, LatestVersion},
    {"CONTACT_CLOSURE", 2, 7, LatestVersion},
    {"HUY", 104, 7, LatestVersion},
    {"ZEKA", 105, 7, LatestVersion},
    {"ZEKD", 106, 7, LatestVersion},
    {"HUJ", 107, 7, LatestVersion},
    {"EXT", 108, 7, LatestVersion},
    {"FOV20", 109, 4, LatestVersion},
    {"FOV10", 110, 4, LatestVersion},
    {"JGL5", 111, 7, LatestVersion},
    {"JGL8", 112, 7, LatestVersion},
    {"JGLA", 113, 7, LatestVersion},
    {"HASH_MD4", 0, 7, LatestVersion},
    {"HASH_MD5", 1, 7, LatestVersion},
    {"HASH_SHA1", 2, 7, LatestVersion},
    {"HASH_SHA224", 3, 7, LatestVersion},
    {"HASH_SHA256", 4, 7, LatestVersion},
    {"HASH_SHA384", 5, 7, LatestVersion},
    {"HASH_SHA512", 6, 7, LatestVersion},
    {"FOV", 128, 4, 4},
    {"FOV_DMX", 128, 4, LatestVersion},
    {"FOV_SPI", 256, 4, LatestVersion},
    {"TARGET_3", 2, 3, LatestVersion},
    {"TARGET_4", 3, 3, LatestVersion},
    {"TARGET_5", 4, 3, LatestVersion},
    {"TARGET_6", 5, 3, LatestVersion},
    {"TARGET_7", 6, 3, LatestVersion},
    {"TARGET_8", 7, 3, LatestVersion},
    {"OVERLAY_3", 4, 2, 2},
    {"OVERLAY_4", 5, 2, 2},
    {"SNAP", 0, 2, LatestVersion},
    {"PAN_LEFT", 1, 2, LatestVersion},
    {"PAN_RIGHT", 2, 2, LatestVersion},
    {"LOG_DEBUG", 5, 1, LatestVersion},
    {"LOG_TERSE", 1, 1, LatestVersion},
    {"LOG_NORMAL", 2, 1, LatestVersion},
    {"LOG_EXTENDED", 3, 1, LatestVersion},
    {"LOG_VERBOSE", 4, 1, LatestVersion},
    {"LOG_CRITICAL", 0, 1, LatestVersion},
    {"HIGH", 1, 1, LatestVersion},
    {"LOW", 0, 1, LatestVersion},
    {"REAL_TIME", 1, 1, LatestVersion},
    {"DMX", 1, 1, LatestVersion},
    {"TRELLNET", 2, 1, LatestVersion},
    {"ARTNET", 4, 1, LatestVersion},
    {"KINET", 8, 1, LatestVersion},
    {"SACN", 16, 1, LatestVersion},
    {"DVI", 32, 1, LatestVersion},
    {"ZEK_DMX", 64, 1, LatestVersion},
    {"ZEK84", 119, Every, LatestVersion},
    {"ZEK80", 101, Every, LatestVersion},
    {"ZEK44", 102, Every, LatestVersion},
    {"ZEK08", 103, Every, LatestVersion},
    {"RELEASED", 3, Every, LatestVersion},
    {"PRESSED", 0, Every, LatestVersion},
    {"HELD", 1, Every, LatestVersion},
    {"REPEAT", 2, Every, LatestVersion},
    {"OFF", 0, Every, LatestVersion},
    {"ON", 1, Every, LatestVersion},
    {"SLOW_FLASH", 2, Every, LatestVersion},
    {"FAST_FLASH", 3, Every, LatestVersion},
    {"DOUBLE_FLASH", 4, Every, LatestVersion},
    {"BLINK", 5, Every, LatestVersion},
    {"PULSE", 6, Every, LatestVersion},
    {"SINGLE", 7, Every, LatestVersion},
    {"RAMP_ON", 8, Every, LatestVersion},
    {"RAMP_OFF", 9, Every, LatestVersion},
    {"DEFAULT", 0, Every, LatestVersion},
    {"TCODE_1", 100, Every, LatestVersion},
    {"TCODE_2", 101, Every, LatestVersion},
    {"TCODE_3", 102, Every, LatestVersion},
    {"TCODE_4", 103, Every, LatestVersion},
    {"TCODE_5", 104, Every, LatestVersion},
    {"TCODE_6", 105, Every, LatestVersion},
    {"AUDIO_1", 200, Every, LatestVersion},
    {"AUDIO_2", 201, Every, LatestVersion},
    {"AUDIO_3", 202, Every, LatestVersion},
    {"AUDIO_4", 203, Every, LatestVersion},
    {"VOLUME", 0, Every, LatestVersion},
    {"LEFT", 0, Every, LatestVersion},
    {"RIGHT", 1, Every, LatestVersion},
    {"COMBINED", 2, Every, LatestVersion},
    {"HIGH_PRIORITY", 10, Every, LatestVersion},
    {"ABOVE_NORMAL_PRIORITY", 5, Every, LatestVersion},
    {"NORMAL_PRIORITY", 0, Every, LatestVersion},
    {"BELOW_NORMAL_PRIORITY", -5, Every, LatestVersion},
    {"LOW_PRIORITY", -10, Every, LatestVersion},
    {"PRIMARY", 0, Every, LatestVersion},
    {"SECONDARY", 1, Every, LatestVersion},
    {"OVERLAY_1", 2, Every, 2},
    {"OVERLAY_2", 3, Every, 2},
};

// The version groups of the global functions, newest first.
constexpr int functionGroups[] = {12, 10, 9, 7, 5, 4, 3, 2, 1, 0};

} // namespace

namespace Registration {

void pushNamedTable(lua_State* state, int target, const char* name)
{
    target = lua_absindex(state, target);
    LuaBind::pushPropertyTable(state);
    lua_pushstring(state, name);
    lua_pushvalue(state, -2);
    lua_rawset(state, target);
}

} // namespace Registration

void registerFunctions(lua_State* state, int apiVersion, const char* nameSpace)
{
    using namespace Registration;
    const int version = apiVersion < 0 ? 0 : apiVersion > LatestVersion ? LatestVersion : apiVersion;
    const bool global = nameSpace == nullptr;
    const int top = lua_gettop(state);
    LuaBind::pushTarget(state, nameSpace);
    const int target = lua_gettop(state);

    // Classes and tables. The system table (version 1 on) and the hardware table it replaced
    // (version 0) receive their properties with the system information.
    if (version >= 1) {
        pushNamedTable(state, target, "system");
        lua_pop(state, 1);
    }
    registerVariant(state, version, target);
    registerScene(state, version, target);
    registerTimeline(state, version, target);
    registerGroup(state, version, target);
    registerOverride(state, version, target);
    registerUniverse(state, version, target);
    registerDeviceClasses(state, version, target);
    registerMappingClasses(state, version, target);
    registerDateTime(state, version, target);
    registerTimeTable(state, version, target);
    registerSystemTables(state, version, target);
    registerProjectClasses(state, version, target);
    registerOutputTable(state, version, target);

    // Global functions.
    for (int group : functionGroups)
        if (version >= group)
            registerFunctionsAdded(state, group, version, target, global);
    for (int group : functionGroups)
        if (version >= group)
            registerLookupsAdded(state, group, version, target);
    for (int group : functionGroups)
        if (version >= group)
            registerSystemFunctionsAdded(state, group, version, target);
    if (version >= 7)
        registerHashFunctions(state, version, target);
    registerFixtureStatus(state, version, target);

    // Constants: ordinary globals that scripts may overwrite, or read-only in a namespace.
    for (const Constant& c : constants) {
        if (version < c.from || version > c.upTo)
            continue;
        if (global) {
            lua_pushinteger(state, c.value);
            lua_setfield(state, target, c.name);
        } else {
            LuaBind::setConstant(state, target, c.name, c.value);
        }
    }
    lua_settop(state, top);
}

} // namespace ScriptApi
