// The fixture status functions of the script API (version 12 on): get_fixture describes one
// fixture as a table (identity, model, groups, custom properties, RDM devices, protocol, status
// and issues), get_fixtures lists fixture numbers by device status, and the "DeviceId" class
// holds an RDM device id. No device status source feeds the program yet, so every fixture reports
// the unknown status, no issues and the earliest update time; the table keeps its full layout so
// that a status source can fill it without changing what scripts see.

#include "script/ScriptApiRegistration.h"

#include "io/LogMessage.h"
#include "model/CustomProperties.h"
#include "model/FixOrGroupKey.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "output/FixtureOverrides.h"
#include "output/RdmDevice.h"
#include "playback/PlaybackAPI.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace LuaBind {
template <>
struct Bound<Rdm::DeviceId> {
    static const ClassTag tag;
};
const ClassTag Bound<Rdm::DeviceId>::tag{"DeviceId"};
} // namespace LuaBind

namespace ScriptApi {

namespace {

using LuaBind::guarded;

constexpr quint32 FixtureArray = 2;
constexpr quint32 GroupArray = 5;
constexpr quint32 FixtureModelArray = 34;
constexpr quint32 CustomPropertiesArray = 0;
constexpr quint32 CustomPropertiesObject = 10;
constexpr quint32 FixtureOverridesArray = 0;
constexpr quint32 FixtureOverridesObject = 0;
constexpr int RdmUidOverrideDatabase = 2;
constexpr int NotDmxOrDaliModelClass = 11;

enum FixtureDeviceStatus : quint8 { Unknown = 0, Loading = 1, Offline = 2, PartiallyOffline = 3, Online = 4, All = 255 };
enum FixtureDeviceIssue : quint32 { AddressMismatch = 1, OutputMismatch = 2 };
enum OutputDriverType : int { ProtocolDmx = 1, ProtocolDali = 512 };

// What a status source reports about one fixture; empty while there is none.
struct FixtureDeviceStatusRecord {
    QDateTime updated;
    quint8 status = Unknown;
    quint32 issues = 0;
};

// Everything get_fixture puts into its table, read from the project before any Lua value is made
// so that no archive reference is held when the interpreter raises.
struct FixtureDescription {
    std::vector<std::pair<QByteArray, QByteArray>> customProperties;
    std::vector<quint32> groups;
    QByteArray manufacturer;
    QByteArray name;
    QByteArray type;
    bool dali = false;
    std::vector<quint64> rdmDevices;
};

// A fixture is a whole member of a group under its plain key; a DALI fixture is also one under the
// key of its device kind, the form groups of DALI fixtures hold.
bool groupHoldsFixture(const ::Group& group, quint32 fixtureId, const Fixture& fixture)
{
    if (!group.isManual() || group.members().empty())
        return false;
    if (group.containsKey(FixOrGroupKey::fixture(quint16(fixtureId))))
        return true;
    return fixture.isDali() &&
           group.containsKey(FixOrGroupKey::daliFixture(quint16(fixtureId), fixture.getDaliDeviceKind()));
}

enum class ReadResult { Found, Missing, NotDmxOrDali };

ReadResult readFixture(quint32 fixtureId, FixtureDescription& out)
{
    if (!Archive::databaseExists())
        return ReadResult::Missing;
    const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(FixtureArray, fixtureId));
    if (!fixture)
        return ReadResult::Missing;
    const Archive::ConstObjectPtr<FixtureModel> model(
        Archive::getObject(FixtureModelArray, fixture->getFixtureModelId()));
    if (!model)
        return ReadResult::Missing;
    out.dali = fixture->isDali();
    if (!out.dali && model->modelClass() == NotDmxOrDaliModelClass)
        return ReadResult::NotDmxOrDali;

    if (const Archive::ConstObjectPtr<CustomProperties> properties{
            Archive::getObject(CustomPropertiesArray, CustomPropertiesObject)}) {
        for (const auto& [name, value] : properties->getObjectValues(FixtureArray, fixtureId))
            out.customProperties.emplace_back(name.toUtf8(), value.toUtf8());
    }
    {
        Archive::ObjectIterator<::Group> it(Archive::getArray(GroupArray));
        while (it.next())
            if (groupHoldsFixture(*it.current(), fixtureId, *fixture))
                out.groups.push_back(it.currentId());
    }
    out.manufacturer = model->extraText.toUtf8();
    out.name = fixture->getUserName().toUtf8();
    out.type = model->spec.name.toUtf8();

    const FixtureOverrides* overrides = nullptr;
    Archive::ConstObjectPtr<FixtureOverrides> overridesHolder;
    if (Archive::databaseExists(RdmUidOverrideDatabase)) {
        overridesHolder = Archive::ConstObjectPtr<FixtureOverrides>(
            Archive::getObject(FixtureOverridesArray, FixtureOverridesObject, RdmUidOverrideDatabase));
        overrides = overridesHolder.get();
    }
    out.rdmDevices = rdmUidsForFixture(fixtureId, *fixture, overrides);
    return ReadResult::Found;
}

void setString(lua_State* state, const char* key, const QByteArray& value)
{
    lua_pushlstring(state, value.constData(), std::size_t(value.size()));
    lua_setfield(state, -2, key);
}

void setInteger(lua_State* state, const char* key, lua_Integer value)
{
    lua_pushinteger(state, value);
    lua_setfield(state, -2, key);
}

// The record's time in the range a DateTime holds; a record never filled reads as its lower bound.
SystemDateTime updateTime(const FixtureDeviceStatusRecord& record)
{
    const qint64 seconds = record.updated.isValid() ? record.updated.toSecsSinceEpoch() : 0;
    return SystemDateTime::fromTimeT(
        time_t(std::clamp<qint64>(seconds, SystemDateTime::minimumTime(), SystemDateTime::maximumTime())));
}

int getFixture(lua_State* state)
{
    const quint32 number = quint32(luaL_checkinteger(state, 1));
    const int version = LuaBind::registeredVersion(state);
    const qint32 fixtureId = PlaybackAPI::fixtureIndex(qint32(number));
    if (fixtureId == -1) {
        logMessage(6, 2, "%sInvalid fixture number [%u]", messagePrefix().constData(), number);
        lua_pushnil(state);
        return 1;
    }
    FixtureDescription fixture;
    const FixtureDeviceStatusRecord record;
    switch (readFixture(quint32(fixtureId), fixture)) {
    case ReadResult::Missing:
        throw LuaBind::Error("Internal error looking up fixture");
    case ReadResult::NotDmxOrDali:
        logMessage(6, 2, "%sFixture is not DMX or DALI [%u]", messagePrefix().constData(), number);
        lua_pushnil(state);
        return 1;
    case ReadResult::Found:
        break;
    }

    // From here on Lua may raise a memory error, which skips the destructors of this frame: the
    // description is plain memory and no archive reference is held any more.
    lua_createtable(state, 0, 12);
    lua_createtable(state, 0, int(fixture.customProperties.size()));
    for (const auto& [name, value] : fixture.customProperties) {
        lua_pushlstring(state, name.constData(), std::size_t(name.size()));
        lua_pushlstring(state, value.constData(), std::size_t(value.size()));
        lua_rawset(state, -3);
    }
    lua_setfield(state, -2, "custom_properties");

    lua_createtable(state, int(fixture.groups.size()), 0);
    for (std::size_t i = 0; i < fixture.groups.size(); ++i) {
        push(state, version, Group(fixture.groups[i]));
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    lua_setfield(state, -2, "groups");

    lua_createtable(state, 2, 0);
    lua_Integer issueCount = 0;
    for (const quint32 issue : {AddressMismatch, OutputMismatch}) {
        if (record.issues & issue) {
            lua_pushinteger(state, issue);
            lua_rawseti(state, -2, ++issueCount);
        }
    }
    lua_setfield(state, -2, "issues");

    setString(state, "manufacturer", fixture.manufacturer);
    setString(state, "name", fixture.name);
    setInteger(state, "number", lua_Integer(number));
    lua_newtable(state);
    lua_setfield(state, -2, "patch");
    setInteger(state, "protocol", fixture.dali ? ProtocolDali : ProtocolDmx);

    lua_createtable(state, int(fixture.rdmDevices.size()), 0);
    for (std::size_t i = 0; i < fixture.rdmDevices.size(); ++i) {
        LuaBind::push(state, version, Rdm::DeviceId::fromPacked(fixture.rdmDevices[i]));
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    lua_setfield(state, -2, "rdm_devices");

    setInteger(state, "status", record.status);
    setString(state, "type", fixture.type);
    push(state, version, updateTime(record));
    lua_setfield(state, -2, "updated_at");
    return 1;
}

int getFixtures(lua_State* state)
{
    // The request and every fixture's (unknown) status compare in the form status + 1 in 8 bits:
    // "all" (255) and "unknown" (0) then both select every fixture.
    quint8 request = 0;
    if (lua_gettop(state) >= 1 && !lua_isnone(state, 1)) {
        lua_Integer value = 0;
        if (lua_isinteger(state, 1))
            value = lua_tointeger(state, 1);
        else if (lua_type(state, 1) == LUA_TNUMBER)
            value = lua_Integer(lua_tonumber(state, 1));
        request = quint8((quint64(value) + 1) & 0xFF);
    }
    std::vector<qint32> numbers;
    if ((request == 0 || request == quint8(Unknown + 1)) && Archive::databaseExists()) {
        Archive::ObjectIterator<Fixture> it(Archive::getArray(FixtureArray));
        while (it.next())
            numbers.push_back(it.current()->getUserNumber());
    }
    lua_createtable(state, int(numbers.size()), 0);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        lua_pushinteger(state, numbers[i]);
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    return 1;
}

// ---- DeviceId

int deviceIdText(lua_State* state)
{
    const QByteArray text = LuaBind::self<Rdm::DeviceId>(state).toString().toLatin1();
    lua_pushlstring(state, text.constData(), std::size_t(text.size()));
    return 1;
}

int deviceIdEqual(lua_State* state)
{
    const Rdm::DeviceId* a = LuaBind::test<Rdm::DeviceId>(state, 1);
    const Rdm::DeviceId* b = LuaBind::test<Rdm::DeviceId>(state, 2);
    lua_pushboolean(state, a && b && *a == *b);
    return 1;
}

int deviceIdLess(lua_State* state)
{
    const Rdm::DeviceId* a = LuaBind::test<Rdm::DeviceId>(state, 1);
    const Rdm::DeviceId* b = LuaBind::test<Rdm::DeviceId>(state, 2);
    if (!a || !b)
        return luaL_error(state, "attempt to compare %s with %s", LuaBind::typeName(state, 1),
                          LuaBind::typeName(state, 2));
    lua_pushboolean(state, *a < *b);
    return 1;
}

} // namespace

namespace Registration {

void registerFixtureStatus(lua_State* state, int version, int target)
{
    if (version < 12)
        return;
    LuaBind::ClassBuilder<Rdm::DeviceId>(state, version)
        .metamethod("__tostring", deviceIdText)
        .metamethod("__eq", deviceIdEqual)
        .metamethod("__lt", deviceIdLess)
        .end();
    pushNamedTable(state, target, "DeviceId");
    lua_pop(state, 1);
    LuaBind::setFunction(state, target, "get_fixture", guarded<getFixture>, version);
    LuaBind::setFunction(state, target, "get_fixtures", guarded<getFixtures>, version);
}

} // namespace Registration

} // namespace ScriptApi
