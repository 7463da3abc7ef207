// What a script may ask about the controller it runs on, the project and its replication.
//
// The workstation runs scripts in simulation, not on controller hardware: the "system" table
// (the "hardware" table of version 0), "protocol_interface", "web_server" and the input, log,
// syslog and NTP functions answer fixed values that say unknown, none or off. What is read comes
// from the project: its location, identity, file and replications.

#include "script/ScriptApiRegistration.h"

#include "nimbet_core/net/NetworkInterfaces.h"

#include "model/LocationData.h"
#include "model/ProjectProperties.h"
#include "nimbet_core/SoftwareVersion.h"
#include "nimbet_core/SystemDateTime.h"
#include "output/ProjectReplication.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

#include <QtCore/QUuid>

namespace LuaBind {
template <>
struct Bound<ScriptApi::Project> {
    static const ClassTag tag;
};
template <>
struct Bound<ScriptApi::Replication> {
    static const ClassTag tag;
};
const ClassTag Bound<ScriptApi::Project>::tag{"Project"};
const ClassTag Bound<ScriptApi::Replication>::tag{"Replication"};
} // namespace LuaBind

namespace ScriptApi {

void push(lua_State* state, int version, const Project& project)
{
    LuaBind::push<Project>(state, version, project);
}

void push(lua_State* state, int version, const Replication& replication)
{
    LuaBind::push<Replication>(state, version, replication);
}

namespace {

using LuaBind::guarded;

constexpr quint32 PropertiesArray = 0;
constexpr quint32 PropertiesObject = 0;

Archive::ConstObjectPtr<ProjectProperties> currentProperties()
{
    if (!Archive::databaseExists())
        return {};
    return Archive::ConstObjectPtr<ProjectProperties>(Archive::getObject(PropertiesArray, PropertiesObject));
}

void pushText(lua_State* state, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(state, bytes.constData(), std::size_t(bytes.size()));
}

// ---- Fixed answers

int unknown(lua_State* state)
{
    lua_pushliteral(state, "Unknown");
    return 1;
}

int emptyText(lua_State* state)
{
    lua_pushliteral(state, "");
    return 1;
}

int zero(lua_State* state)
{
    lua_pushinteger(state, 0);
    return 1;
}

int no(lua_State* state)
{
    lua_pushboolean(state, 0);
    return 1;
}

int nil(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

int nilForInput(lua_State* state)
{
    luaL_checkinteger(state, 1);
    lua_pushnil(state);
    return 1;
}

int logLevel(lua_State* state)
{
    lua_pushinteger(state, 5);
    return 1;
}

int setLogLevel(lua_State* state)
{
    luaL_checkinteger(state, 1);
    return 0;
}

int firmwareVersion(lua_State* state)
{
    pushText(state, SoftwareVersion(2, 16, 5).toString());
    return 1;
}

int lastBootTime(lua_State* state)
{
    push(state, LuaBind::registeredVersion(state), SystemDateTime());
    return 1;
}

int dnsServers(lua_State* state)
{
    // The workstation keeps no DNS server list of its own.
    lua_newtable(state);
    return 1;
}

// The addresses of the interface that carries the default route (the controller's own interface
// when the script runs on one); an unknown interface reads 0, its broadcast address all ones.
quint32 interfaceAddress()
{
    return NetworkInterfaces::ipAddress(NetworkInterfaces::defaultIndex());
}
quint32 interfaceMask()
{
    return NetworkInterfaces::netmask(NetworkInterfaces::defaultIndex());
}

void pushDotted(lua_State* state, quint32 address)
{
    lua_pushfstring(state, "%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 0xFF), int((address >> 8) & 0xFF),
                    int(address & 0xFF));
}

int ipAddress(lua_State* state)
{
    pushDotted(state, interfaceAddress());
    return 1;
}

int subnetMask(lua_State* state)
{
    pushDotted(state, interfaceMask());
    return 1;
}

int gateway(lua_State* state)
{
    pushDotted(state, NetworkInterfaces::gateway(NetworkInterfaces::defaultIndex()));
    return 1;
}

int broadcastAddress(lua_State* state)
{
    const int index = NetworkInterfaces::defaultIndex();
    pushDotted(state, NetworkInterfaces::ipAddress(index) | ~NetworkInterfaces::netmask(index));
    return 1;
}

// ---- Location

double degrees(const GeoCoord& coordinate)
{
    const double value = coordinate.degrees + coordinate.minutes / 60.0 + coordinate.seconds / 3600.0;
    return coordinate.flag != 0 ? -value : value;
}

// {lat = ..., long = ...} of the project's location; nil without a project.
int location(lua_State* state)
{
    const Archive::ConstObjectPtr<ProjectProperties> properties = currentProperties();
    if (!properties) {
        lua_pushnil(state);
        return 1;
    }
    const LocationData data = properties->getLocation();
    lua_createtable(state, 0, 2);
    lua_pushnumber(state, lua_Number(float(degrees(data.latitude))));
    lua_setfield(state, -2, "lat");
    lua_pushnumber(state, lua_Number(float(degrees(data.longitude))));
    lua_setfield(state, -2, "long");
    return 1;
}

// ---- Project

int currentProject(lua_State* state)
{
    if (!currentProperties())
        lua_pushnil(state);
    else
        push(state, LuaBind::registeredVersion(state), Project{qint32(PropertiesObject)});
    return 1;
}

// The properties of the current database for a member of the Project at index 1.
Archive::ConstObjectPtr<ProjectProperties> projectOf(lua_State* state)
{
    LuaBind::self<Project>(state);
    return currentProperties();
}

template <const QString& (ProjectProperties::*Field)() const>
int projectText(lua_State* state)
{
    const Archive::ConstObjectPtr<ProjectProperties> properties = projectOf(state);
    pushText(state, properties ? ((*properties).*Field)() : QString());
    return 1;
}

int projectUniqueId(lua_State* state)
{
    LuaBind::self<Project>(state);
    const QUuid uuid = Archive::databaseExists() ? Archive::databaseUuid() : QUuid();
    pushText(state, uuid.isNull() ? QStringLiteral("No Project Loaded") : uuid.toString(QUuid::WithBraces));
    return 1;
}

int projectUploadDate(lua_State* state)
{
    if (LuaBind::registeredVersion(state) < 11)
        throw LuaBind::Error("Project:getProjectUploadDate() requires API version 11 or newer");
    if (lua_isnoneornil(state, 1))
        throw LuaBind::Error("Invalid Project");
    const Project& project = LuaBind::self<Project>(state);
    if (project.objectId == -1 || !Archive::databaseExists())
        throw LuaBind::Error("Invalid Project");
    const qint64 seconds = Archive::databaseModificationTime();
    // A file time outside the representable range gives an unset value, never a wrapped one.
    const SystemDateTime value = seconds < SystemDateTime::minimumTime() || seconds > SystemDateTime::maximumTime()
                                     ? SystemDateTime()
                                     : SystemDateTime::fromTimeT(time_t(seconds));
    push(state, LuaBind::registeredVersion(state), value);
    return 1;
}

// ---- Replication

int currentReplication(lua_State* state)
{
    // No replication is current on the workstation.
    lua_pushnil(state);
    return 1;
}

int replicationName(lua_State* state)
{
    pushText(state, replicationDisplayName(LuaBind::self<Replication>(state).id));
    return 1;
}

int replicationUniqueId(lua_State* state)
{
    const quint32 id = LuaBind::self<Replication>(state).id;
    const Archive::ConstObjectPtr<ProjectReplication> replication(
        Archive::databaseExists() ? Archive::getObject(ProjectReplication::ArrayId, id) : Archive::ConstObjectPtr<>());
    pushText(state, replication ? replication->getUuid().toString(QUuid::WithBraces) : QString());
    return 1;
}

void property(lua_State* state, int table, const char* name, lua_CFunction getter, int version)
{
    LuaBind::setProperty(state, table, name, getter, nullptr, version);
}

void add(lua_State* state, int target, const char* name, lua_CFunction function, int version)
{
    LuaBind::setFunction(state, target, name, function, version);
}

// The table of that name in the target, made when missing; left on the stack.
int namedTable(lua_State* state, int target, const char* name)
{
    lua_pushstring(state, name);
    if (lua_rawget(state, target) != LUA_TTABLE) {
        lua_pop(state, 1);
        Registration::pushNamedTable(state, target, name);
    }
    return lua_gettop(state);
}

} // namespace

namespace Registration {

void registerSystemTables(lua_State* state, int version, int target)
{
    target = lua_absindex(state, target);
    if (version >= 1) {
        const int system = namedTable(state, target, "system");
        if (version >= 11) {
            property(state, system, "lua_memory_used", unknown, version);
            property(state, system, "lua_memory_allowed", unknown, version);
        }
        if (version >= 5)
            property(state, system, "dns_servers", dnsServers, version);
        if (version >= 3)
            property(state, system, "broadcast_address", broadcastAddress, version);
        property(state, system, "hardware_type", unknown, version);
        property(state, system, "channel_capacity", zero, version);
        property(state, system, "serial_number", emptyText, version);
        property(state, system, "memory_total", unknown, version);
        property(state, system, "memory_used", unknown, version);
        property(state, system, version >= 5 ? "memory_available" : "memory_free", unknown, version);
        property(state, system, "storage_size", unknown, version);
        property(state, system, "bootloader_version", unknown, version);
        property(state, system, "firmware_version", guarded<firmwareVersion>, version);
        property(state, system, "reset_reason", unknown, version);
        property(state, system, "last_boot_time", guarded<lastBootTime>, version);
        property(state, system, "ip_address", ipAddress, version);
        property(state, system, "subnet_mask", subnetMask, version);
        property(state, system, "default_gateway", gateway, version);
        lua_pop(state, 1);
    } else {
        const int hardware = namedTable(state, target, "hardware");
        property(state, hardware, "type", unknown, version);
        property(state, hardware, "channel_capacity", zero, version);
        property(state, hardware, "serial_number", emptyText, version);
        property(state, hardware, "memory_total", unknown, version);
        property(state, hardware, "memory_used", unknown, version);
        property(state, hardware, "memory_free", unknown, version);
        property(state, hardware, "memory_card_size", unknown, version);
        property(state, hardware, "bootloader_version", unknown, version);
        property(state, hardware, "firmware_version", guarded<firmwareVersion>, version);
        property(state, hardware, "reset_reason", unknown, version);
        property(state, hardware, "ip_address", ipAddress, version);
        property(state, hardware, "subnet_mask", subnetMask, version);
        property(state, hardware, "default_gateway", gateway, version);
        add(state, hardware, "get_last_power_on", guarded<lastBootTime>, version);
        lua_pop(state, 1);
    }
    if (version >= 3) {
        const int interface = namedTable(state, target, "protocol_interface");
        property(state, interface, "has_interface", no, version);
        property(state, interface, "is_up", no, version);
        property(state, interface, "ip_address", ipAddress, version);
        property(state, interface, "subnet_mask", subnetMask, version);
        property(state, interface, "gateway", gateway, version);
        property(state, interface, "broadcast_address", broadcastAddress, version);
        lua_pop(state, 1);
    }
    if (version >= 7) {
        const int web = namedTable(state, target, "web_server");
        property(state, web, "is_enabled", no, version);
        property(state, web, "http_port", zero, version);
        property(state, web, "https_port", zero, version);
        lua_pop(state, 1);
    }
}

void registerProjectClasses(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<Project>(state, version)
        .property("filename", guarded<projectText<&ProjectProperties::getFileName>>)
        .property("name", guarded<projectText<&ProjectProperties::getUserName>>)
        .property("author", guarded<projectText<&ProjectProperties::getAuthor>>)
        .property("unique_id", guarded<projectUniqueId>)
        .method("upload_date", guarded<projectUploadDate>)
        .end();
    pushNamedTable(state, target, "Project");
    lua_pop(state, 1);
    if (version >= 1) {
        LuaBind::ClassBuilder<Replication>(state, version)
            .property("name", guarded<replicationName>)
            .property("unique_id", guarded<replicationUniqueId>)
            .end();
        pushNamedTable(state, target, "Replication");
        lua_pop(state, 1);
        add(state, target, "get_current_replication", currentReplication, version);
    }
    add(state, target, "get_current_project", guarded<currentProject>, version);
}

void registerSystemFunctionsAdded(lua_State* state, int group, int version, int target)
{
    switch (group) {
    case 7:
        add(state, target, "get_input_count", zero, version);
        add(state, target, "get_output_count", zero, version);
        add(state, target, "get_input_type", nilForInput, version);
        add(state, target, "get_input_threshold", nilForInput, version);
        break;
    case 4:
        add(state, target, "get_log_level", logLevel, version);
        add(state, target, "set_log_level", setLogLevel, version);
        add(state, target, "get_syslog_enabled", no, version);
        add(state, target, "get_syslog_ip_address", emptyText, version);
        add(state, target, "get_ntp_enabled", no, version);
        add(state, target, "get_ntp_ip_address", emptyText, version);
        break;
    case 3:
        add(state, target, "get_location", guarded<location>, version);
        break;
    case 1:
        add(state, target, "get_fan_speed", nil, version);
        break;
    case 0:
        add(state, target, "get_resource_path", unknown, version);
        break;
    default:
        break;
    }
}

} // namespace Registration

} // namespace ScriptApi
