#pragma once
// The registration routines of the script API's parts, called by ScriptApi::registerFunctions in
// its version cascade. Each takes the version and the stack index of the table its names go into
// (the global table or the namespace table).

#include "script/LuaBind.h"
#include "script/ScriptApi.h"

namespace LuaBind {
template <>
struct Bound<ScriptApi::Variant> {
    static const ClassTag tag;
};
template <>
struct Bound<ScriptApi::StaticScene> {
    static const ClassTag tag;
};
template <>
struct Bound<ScriptApi::Timeline> {
    static const ClassTag tag;
};
template <>
struct Bound<ScriptApi::Group> {
    static const ClassTag tag;
};
template <>
struct Bound<ScriptApi::Override> {
    static const ClassTag tag;
};
template <>
struct Bound<ScriptApi::Universe> {
    static const ClassTag tag;
};
#define SCRIPTAPI_BOUND(T)                                                                                  \
    template <>                                                                                                \
    struct Bound<ScriptApi::T> {                                                                               \
        static const ClassTag tag;                                                                             \
    };
SCRIPTAPI_BOUND(ZEK)
SCRIPTAPI_BOUND(HUY)
SCRIPTAPI_BOUND(TouchDevice)
SCRIPTAPI_BOUND(Controller)
SCRIPTAPI_BOUND(PlaybackGroup)
SCRIPTAPI_BOUND(ContentTarget)
SCRIPTAPI_BOUND(Adjustment)
SCRIPTAPI_BOUND(PatchPoint)
#undef SCRIPTAPI_BOUND
} // namespace LuaBind

namespace ScriptApi::Registration {

// Pushes a new property table and stores it in the target under the name: a class table (its
// read-only constants, maybe callable) or a table of properties. It stays on the stack.
void pushNamedTable(lua_State* state, int target, const char* name);

void registerVariant(lua_State* state, int version, int target);
void registerScene(lua_State* state, int version, int target);
void registerTimeline(lua_State* state, int version, int target);
void registerGroup(lua_State* state, int version, int target);
void registerOverride(lua_State* state, int version, int target);
void registerUniverse(lua_State* state, int version, int target);
// The device, controller and playback group classes (ZEK, HUY and TouchDevice, Controller,
// PlaybackGroup from 10) and the mapping classes (ContentTarget, Adjustment from 3, PatchPoint
// from 12).
void registerDeviceClasses(lua_State* state, int version, int target);
void registerMappingClasses(lua_State* state, int version, int target);
void registerContentTarget(lua_State* state, int version, int target);
void registerAdjustment(lua_State* state, int version, int target);
// The "DateTime" class and the "time" table of every version.
void registerDateTime(lua_State* state, int version, int target);
void registerTimeTable(lua_State* state, int version, int target);
// The "system" table (version 1 on) or "hardware" (version 0), "protocol_interface" (3 on),
// "web_server" (7 on); the "Project" and "Replication" (1 on) classes with their getters; the
// fixed-answer functions of the controller's inputs, log, syslog, NTP and location by version
// group.
void registerSystemTables(lua_State* state, int version, int target);
void registerProjectClasses(lua_State* state, int version, int target);
void registerSystemFunctionsAdded(lua_State* state, int group, int version, int target);
// hash_string and hash_table (version 7 on).
void registerHashFunctions(lua_State* state, int version, int target);
// "DeviceId", get_fixture and get_fixtures (version 12 on).
void registerFixtureStatus(lua_State* state, int version, int target);
// The lookups by number that the version group added.
void registerLookupsAdded(lua_State* state, int group, int version, int target);

// The "output" table of every version.
void registerOutputTable(lua_State* state, int version, int target);
// The global functions of one version group (the names that version added), and the functions of
// every version; global selects global mode.
void registerFunctionsAdded(lua_State* state, int group, int version, int target, bool global);

// Logs "Script API: <text>" at facility 6, level 2.
void logApi(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ScriptApi::Registration
