// The versioned IO module API tables of a module's Lua state.
//
// Every class registration (registerIoMLuaApi) runs once into a staging table that stands in for
// the state's globals while it runs. Each API version's table is then a filtered copy of that
// staging table: a class, table or static member is copied when the version reaches the first
// version that offers it. The copies share the functions of the staging table, and the objects'
// metatables are registered once, so objects always carry every member of the newest version
// while the class tables a module looks up follow its own version.
#include "io_modules/runtime/IoMLuaApi.h"

#include "io_modules/IoModuleApiVersions.h"
#include "script/LuaBind.h"

#include <QtCore/QByteArray>

#include <lua.hpp>

#include <cstring>
#include <iterator>

namespace {

struct FirstVersion {
    const char* path;
    SoftwareVersion since;
};

constexpr SoftwareVersion V100(1, 0, 0);
constexpr SoftwareVersion V200(2, 0, 0);
constexpr SoftwareVersion V210(2, 1, 0);
constexpr SoftwareVersion V221(2, 2, 1);
constexpr SoftwareVersion V230(2, 3, 0);
constexpr SoftwareVersion V240(2, 4, 0);
constexpr SoftwareVersion V250(2, 5, 0);
constexpr SoftwareVersion V260(2, 6, 0);

// The classes and tables of the API with the version that first offers them, and the static
// members that came later than their class. A name not listed here has the version of the class
// or table that holds it (a top-level name not listed: the first version). Instance members are
// not listed: objects carry the members of the newest version.
const FirstVersion firstVersions[] = {
    {"Trigger", V100},
    {"Condition", V100},
    {"Action", V100},
    {"Mailgun", V100},
    {"Stream", V100},
    {"Timer", V100},
    {"Payload", V100},
    {"http", V100},
    {"net", V100},
    {"net.TcpSocket", V100},
    {"net.UdpSocket", V100},
    {"net.TcpServer", V100},
    {"net.SslSocket", V100},
    {"net.SslServer", V100},
    {"Alarm", V200},
    {"Serial", V200},
    {"Stopwatch", V200},
    {"AnalogInput", V200},
    {"DigitalInput", V200},
    {"DigitalOutput", V200},
    {"SerialInterface", V200},
    {"gpio", V200},
    {"net.SslCertificate", V210},
    {"net.SslConfiguration", V210},
    {"net.SslEncoding", V210},
    {"net.SslKey", V210},
    {"net.SslSocket.VERIFY_NONE", V221},
    {"net.SslSocket.QUERY_PEER", V221},
    {"net.SslSocket.VERIFY_PEER", V221},
    {"net.SslSocket.AUTO_VERIFY_PEER", V221},
    {"rdm", V230},
    {"cloud", V230},
    {"net.ICMP", V240},
    {"net.SslConfiguration.add_ca_certificate", V240},
    {"InstanceProperty", V250},
    {"ModuleProperty", V250},
    {"ModuleTrigger", V260},
};

// The classes without static members that every table reaching their version holds.
const char* const memberlessClasses[] = {"Trigger", "Condition", "Action", "InstanceProperty", "ModuleProperty",
                                         "ModuleTrigger"};

SoftwareVersion firstVersionOf(const QByteArray& path, const SoftwareVersion& holder)
{
    for (const FirstVersion& entry : firstVersions) {
        if (path == entry.path)
            return entry.since;
    }
    return holder;
}

// Copies the entries of the table at `from` whose first version `version` reaches into the table
// at `to`; tables among them are copied the same way, deeper down.
void copyEntries(lua_State* L, int from, int to, const QByteArray& path, const SoftwareVersion& since,
                 const SoftwareVersion& version);

// Pushes a new table holding what `version` has of the table at `from` (a class table or a
// nested table such as "net"), with its constants and static properties when it is a property
// table.
void pushVersionedCopy(lua_State* L, int from, const QByteArray& path, const SoftwareVersion& since,
                       const SoftwareVersion& version)
{
    from = lua_absindex(L, from);
    luaL_checkstack(L, 12, nullptr);
    lua_newtable(L);
    const int to = lua_gettop(L);
    if (LuaBind::pushPropertyTableParts(L, from)) { // constants, getters, setters of the source
        LuaBind::makePropertyTable(L, to);
        LuaBind::pushPropertyTableParts(L, to);     // ... and of the copy
        const int parts = lua_gettop(L) - 5;
        for (int i = 0; i < 3; ++i)
            copyEntries(L, parts + i, parts + 3 + i, path, since, version);
        lua_pop(L, 6);
    }
    copyEntries(L, from, to, path, since, version);
}

// Whether the list names anything inside the table of that path (the top level: always).
bool holdsListedEntries(const QByteArray& path)
{
    if (path.isEmpty())
        return true;
    const QByteArray prefix = path + '.';
    for (const FirstVersion& entry : firstVersions) {
        if (std::strncmp(entry.path, prefix.constData(), std::size_t(prefix.size())) == 0)
            return true;
    }
    return false;
}

void copyEntries(lua_State* L, int from, int to, const QByteArray& path, const SoftwareVersion& since,
                 const SoftwareVersion& version)
{
    // Most tables hold nothing listed: their members take the table's version unlooked.
    const bool listed = holdsListedEntries(path);
    lua_pushnil(L);
    while (lua_next(L, from) != 0) {
        if (lua_type(L, -2) != LUA_TSTRING) {
            lua_pop(L, 1);
            continue;
        }
        const bool nested = lua_type(L, -1) == LUA_TTABLE;
        const QByteArray memberPath = !listed && !nested ? QByteArray()
                                      : path.isEmpty()    ? QByteArray(lua_tostring(L, -2))
                                                          : path + '.' + lua_tostring(L, -2);
        const SoftwareVersion memberSince = listed ? firstVersionOf(memberPath, since) : since;
        if (version < memberSince) {
            lua_pop(L, 1);
            continue;
        }
        if (nested) {
            pushVersionedCopy(L, -1, memberPath, memberSince, version);
            lua_remove(L, -2);
        }
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

QByteArray tableName(const SoftwareVersion& version)
{
    return "iomodulesV" + QByteArray::number(version.major()) + QByteArray::number(version.minor())
           + QByteArray::number(version.patch());
}

// The table "iomodulesV<major><minor><patch>" of the version, copied from the staging table.
void registerIoModuleApiVersion(lua_State* L, int staging, const SoftwareVersion& version)
{
    pushVersionedCopy(L, staging, QByteArray(), V100, version);
    for (const char* name : memberlessClasses) {
        if (version < firstVersionOf(name, V100))
            continue;
        if (lua_getfield(L, -1, name) != LUA_TTABLE) {
            LuaBind::pushPropertyTable(L);
            lua_setfield(L, -3, name);
        }
        lua_pop(L, 1);
    }
    lua_setglobal(L, tableName(version).constData());
}

// A class of the table (created when missing) named `name`. The members of the module and
// instance objects live on their handles' metatables; these class tables stand for them.
void registerClass(lua_State* L, const char* table, const char* name)
{
    LuaBind::pushTarget(L, table);
    LuaBind::pushPropertyTable(L);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void registerInstanceClass(lua_State* L, const char* table, const char* name)
{
    registerClass(L, table, name);
}

} // namespace

void registerIoModuleApi(lua_State* L)
{
    luaL_checkstack(L, 8, nullptr);
    // Stage every class into a table of its own: the registrations write into "the globals",
    // which are that table while they run.
    lua_newtable(L);
    const int staging = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int globals = lua_gettop(L);
    lua_pushvalue(L, staging);
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    registerIoMLuaApi(L);
    lua_pushvalue(L, globals);
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);

    for (const SoftwareVersion& version : ioModuleApiVersions())
        registerIoModuleApiVersion(L, staging, version);
    lua_settop(L, staging - 1);

    registerInstanceClass(L, "v1", "Module");
    registerClass(L, "v2", "Module");
    registerClass(L, "v2", "InstanceEnvModule");
    registerInstanceClass(L, "v2", "Instance");
}

QByteArray ioModuleApiTableName(const SoftwareVersion& version)
{
    // The newest table the version reaches: a pre-release, or a version between two supported
    // ones, sees the API of the supported version below it.
    const std::set<SoftwareVersion>& versions = ioModuleApiVersions();
    SoftwareVersion chosen = versions.empty() ? V100 : *versions.begin();
    for (const SoftwareVersion& supported : versions) {
        if (!(version < supported))
            chosen = supported;
    }
    return tableName(chosen);
}
