#pragma once
// The sandbox environments of IO module scripts. Every module script and every instance script
// of one module runs in the module's Lua state, each in its own environment table: a table of
// the globals scripts may use, kept as a global of the state named by the braces text of a
// UUID. A script's globals are a proxy of its environment, so what one script defines stays in
// its environment and the state's real globals stay untouched.

#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QUuid>

struct lua_State;

// Creates an environment for the API versions: a copy of the state's globals (libraries,
// print, the controller script API namespaces and the IoM Lua API), without other environments
// and with _G naming the environment itself; the controller API of the module's version is
// also reachable as "controller". Returns the new environment's UUID.
QUuid createSandboxEnvironment(lua_State* L, const SoftwareVersion& ioModuleApiVersion, int controllerApiVersion);
// Pushes the environment table (nil when it was removed).
void pushSandboxEnvironment(lua_State* L, const QUuid& environment);
// Pushes a new empty table whose reads and writes go to the environment; it serves as a main
// script's globals.
void pushSandboxProxy(lua_State* L, const QUuid& environment);
// Drops the environment (its global becomes nil) so the collector can free it.
void removeSandboxEnvironment(lua_State* L, const QUuid& environment);

// True when the package's IO module API version is older than major.minor: a pre-release of
// major.minor.0 counts as older.
bool ioModuleApiOlderThan(const SoftwareVersion& version, int major, int minor);
