#pragma once
// The IoM Lua API of an IO module's Lua state.
//
// registerIoMLuaApi is the one place where every class of the API registers itself: the request
// tables "http" and "rdm", "cloud.connected", and the classes a script creates with "new"
// ("Mailgun", "Timer", "Alarm", "Stopwatch", "Serial", "AnalogInput", "DigitalInput",
// "DigitalOutput", "Payload", "Stream" and, in "net", the sockets, servers and TLS values). Each
// class has its own registration function, called from there, which writes its class table into
// the state's globals (or a nested table of them).
//
// registerIoModuleApi builds what module code sees from those registrations: one table per
// supported API version, "iomodulesV<major><minor><patch>" (iomodulesV100 ... iomodulesV281),
// holding the classes, tables and static members that version offers, and the tables "v1"
// (class "Module") and "v2" ("Module", "InstanceEnvModule", "Instance") of the module and
// instance objects. The registrations themselves leave no global behind. Run once per module
// state, before any script runs; each script's sandbox then holds only its version's table as
// "iomodules".

#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QByteArray>

struct lua_State;

void registerIoMLuaApi(lua_State* L);
void registerIoModuleApi(lua_State* L);

// The global name of the API table a module of that API version sees: the newest supported
// version the module's version reaches (a pre-release sees the one below its release).
QByteArray ioModuleApiTableName(const SoftwareVersion& version);
