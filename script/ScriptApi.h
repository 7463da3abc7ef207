#pragma once
// The show-control API that scripts call: the functions, classes and constants of the project's
// controller API version (0 to 12). It is installed into the global table of the Lua
// controller's state and, per version, into a "controllerV<version>" table of IO modules.
//
// Objects that scripts hold are plain values: identifiers fixed when they were made, resolved
// again at every call. Every member that acts on the engine goes through the user API with the
// Script API caller and the time of the event the running script belongs to. Arguments arrive as
// Variants built from whatever Lua value the script passed; a value that does not convert where
// a member needs it raises a Lua error starting with "Script API: ", a value that converts but
// names nothing or lies out of range is logged and the call does nothing.

#include "io/UserApi.h"
#include "io/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <optional>

#include <lua.hpp>

struct lua_State;
struct SystemDateTime;

namespace ScriptApi {

constexpr int LatestVersion = 12;

// The caller every engine action of a script names, and its log prefix "Script API: ".
const UserApi::Caller& scriptCaller();
const QByteArray& messagePrefix();

// The time engine actions of the running script take effect: the time of the trigger event it
// belongs to, else (no event yet, or one without a time) the engine's current time.
qint64 actionTime();

// Installs the API of the version into the state: into the global table when nameSpace is null
// (constants are ordinary globals, get_trigger_variable is there), else into the global table of
// that name (constants are read-only, no get_trigger_variable). Versions above 12 get 12's API.
void registerFunctions(lua_State* state, int apiVersion, const char* nameSpace);

// The engine Variant as scripts see it ("Variant"), with the conversions the members apply to
// their arguments. Checked conversions throw LuaBind::Error with the prefix and the conversion's
// text; the others fall back to the default given.
class Variant : public ::Variant {
public:
    Variant() = default;
    Variant(const ::Variant& value)
        : ::Variant(value)
    {
    }

    // The value of the stack slot: a boolean is Integer 1 or 0 (unbound); a Lua integer an
    // Integer of bound 255, or a saturated Real when it does not fit 32 bits; a float a Real
    // (16.16, truncated toward zero, saturated); a string a String; a Variant a copy; anything
    // else None.
    static ::Variant fromStack(lua_State* state, int index);
    // A float as 16.16, truncated toward zero and saturated at the 32-bit limits (NaN gives 0).
    static qint32 toFixed(double value);

    static qint32 checkedInteger(const ::Variant& value);
    static qint32 checkedFraction(const ::Variant& value);
    static float checkedReal(const ::Variant& value);
    static QByteArray checkedText(const ::Variant& value);
    static quint32 checkedIpAddress(const ::Variant& value);
    static bool checkedFlag(const ::Variant& value);
    // A level: checkedFraction clamped to 0..65536.
    static qint32 checkedLevel(const ::Variant& value);

    // A time in seconds as 10 ms ticks, truncated toward zero.
    static qint32 toTicks(const ::Variant& value, qint32 fallback);
    static bool toFlag(const ::Variant& value, bool fallback);
    static qint32 toIntegerOr(const ::Variant& value, qint32 fallback);
    static float toFloatOr(const ::Variant& value, float fallback);
    static float toFractionOr(const ::Variant& value, float fallback);
    // The text, or a null array (the fallback) when the value has none.
    static QByteArray toTextOr(const ::Variant& value);
    static quint32 toIpAddressOr(const ::Variant& value, quint32 fallback);
};

// A static scene (archive array 6) by its archive id, with its display name when made.
class StaticScene {
public:
    enum State { NONE = 0, STARTED = 1, RELEASED = 2 };
    StaticScene(quint32 id, lua_State* state);
    quint32 id = 0;
    QString userName;
    lua_State* state = nullptr;
};

// A timeline (archive array 14) by its archive id, with its display name when made.
class Timeline {
public:
    enum State { NONE = 0, RUNNING = 1, PAUSED = 2, HOLDING_AT_END = 3, RELEASED = 4 };
    enum PositionType { RELATIVE = 0, ABSOLUTE = 1, FLAG = 2 };
    Timeline(quint32 id, lua_State* state);
    quint32 id = 0;
    QString userName;
    lua_State* state = nullptr;
};

// A fixture group (archive array 5) by its archive id: its master intensity and name.
class Group {
public:
    explicit Group(quint32 groupId)
        : id(groupId)
    {
    }
    quint32 id = 0;
};

// An override on one fixture or one group.
class Override {
public:
    Override(quint32 target, quint32 number, UserApi::OverrideKind kind)
        : targetId(target)
        , userNumber(number)
        , kind(kind)
    {
    }
    quint32 targetId = 0;
    quint32 userNumber = 0;
    UserApi::OverrideKind kind = UserApi::OverrideKind::Fixture;
};

// An output universe by the engine's universe id: parking and reading single channels.
class Universe {
public:
    explicit Universe(qint32 universeIndex)
        : index(universeIndex)
    {
    }
    qint32 index = -1;
};

// A remote unit: the remote device type code and device number the getter was given (low bytes).
class ZEK {
public:
    ZEK(quint8 deviceType, quint8 deviceNumber)
        : type(deviceType)
        , number(deviceNumber)
    {
    }
    quint8 type = 0;
    quint8 number = 0;
};

// A button panel station: always type 104 (letter h).
class HUY {
public:
    static constexpr quint8 Type = 104;
    explicit HUY(quint8 deviceNumber)
        : number(deviceNumber)
    {
    }
    quint8 type = Type;
    quint8 number = 0;
};

// A touch device key; the class has no members, so that scripts can pass the key around.
class TouchDevice {
public:
    TouchDevice(quint8 deviceType, quint8 deviceNumber)
        : type(deviceType)
        , number(deviceNumber)
    {
    }
    quint8 type = 0;
    quint8 number = 0;
};

// A controller of the project by its archive id (array 19); -1 is the workstation itself.
class Controller {
public:
    explicit Controller(qint32 controllerId)
        : id(controllerId)
    {
    }
    qint32 id = -1;
};

// A playback group (archive array 54) by its archive id.
class PlaybackGroup {
public:
    explicit PlaybackGroup(quint32 groupId)
        : id(groupId)
    {
    }
    quint32 id = 0;
};

// One content target of a composition (archive array 36). No getter hands one out in this
// program; the class and its members exist for the registered API.
class ContentTarget {
public:
    ContentTarget(quint32 composition, quint32 targetKind)
        : compositionId(composition)
        , kind(targetKind)
    {
    }
    quint32 compositionId = 0;
    quint32 kind = 0;
};

// An adjustment (archive array 43); like ContentTarget, never handed out here.
class Adjustment {
public:
    explicit Adjustment(quint32 adjustmentId)
        : id(adjustmentId)
    {
    }
    quint32 id = 0;
};

// A universe and a start address.
class PatchPoint {
public:
    PatchPoint(const Universe& u, quint16 address)
        : universe(u)
        , startAddress(address)
    {
    }
    Universe universe;
    quint16 startAddress = 0;
};

// The project scripts belong to ("Project"): every member reads the current database's project
// properties at the call, so a value never outlives what it names. Object id -1 names none.
struct Project {
    qint32 objectId = 0;
};

// A replication of the project (archive array 42) by its id.
struct Replication {
    quint32 id = 0;
};

// Pushes a copy of the object as an object of its class for the version (registered before).
void push(lua_State* state, int version, const Variant& value);
void push(lua_State* state, int version, const StaticScene& scene);
void push(lua_State* state, int version, const Timeline& timeline);
void push(lua_State* state, int version, const Group& group);
void push(lua_State* state, int version, const Override& override);
void push(lua_State* state, int version, const Universe& universe);
void push(lua_State* state, int version, const ZEK& device);
void push(lua_State* state, int version, const HUY& device);
void push(lua_State* state, int version, const TouchDevice& device);
void push(lua_State* state, int version, const Controller& controller);
void push(lua_State* state, int version, const PlaybackGroup& group);
void push(lua_State* state, int version, const ContentTarget& target);
void push(lua_State* state, int version, const Adjustment& adjustment);
void push(lua_State* state, int version, const PatchPoint& point);
void push(lua_State* state, int version, const Project& project);
void push(lua_State* state, int version, const Replication& replication);
// A local date and time as a "DateTime".
void push(lua_State* state, int version, const SystemDateTime& value);

// The digest length of a hash method (0 MD4 ... 22 BLAKE2s-256), 0 for anything else; the digest
// of the bytes by a method whose length is not 0.
int hashDigestLength(lua_Integer method);
QByteArray hashBytes(const char* data, std::size_t size, int method);

// The local date and time of the numbers (month and day by their low 8 bits), or nothing after
// the log line: "Input invalid" for fields out of range, "DateTime can not represent this time
// point" outside the representable range, "Invalid date time" when the instant gives no valid
// value.
std::optional<SystemDateTime> dateTimeFromNumbers(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                                  qint64 second);

// The universe of a protocol type and user number, as the IO-module runtime names it: the number
// is lowered by 1 for DMX (1), Trellnet (2) and sACN (16) and used as it is for the other types.
// Nothing found: logged with the number passed.
std::optional<Universe> universeForProtocolNumber(quint16 protocolType, qint32 number);
// The universe of a FOV node's port (type 109, 110 or 114; port from 1). Every failing step is
// logged and answers nothing.
std::optional<Universe> fovUniverse(qint32 type, qint32 nodeNumber, qint32 port);

// A playback group selection from a script value: before version 8, or for anything but an
// integer, a name ("!" in front for "not in the group"; nothing for every playback); else a
// playback group number. Unknown names and numbers are logged and answer nothing.
std::optional<UserApi::GroupSelection> resolvePlaybackGroup(const ::Variant& value, int version);

} // namespace ScriptApi
