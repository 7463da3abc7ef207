#pragma once
// The sandbox environments of IO module scripts. Every module script and every instance script
// of one module runs in the module's Lua state, each in its own environment table: a table of
// the globals scripts may use, kept as a global of the state named by the braces text of a
// UUID. A script's globals are a proxy of its environment, so what one script defines stays in
// its environment and the state's real globals stay untouched.

#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QUuid>

struct lua_State;

// Creates an environment for the API versions, kept as a global of the state named by the
// braces text of a new UUID, and returns that UUID. It holds "math", "string" and "table"; from
// IO module API 2.4.0 (a pre-release of it not included) also "io" (the restricted one) and
// "utf8"; "iomodules", the API table of the module's version; "controller", the show-control
// script API of the controller API version; and the safe base functions (assert, collectgarbage,
// error, ipairs, next, pairs, pcall, print, select, tonumber, tostring, type, _VERSION, xpcall,
// getmetatable, setmetatable, rawset, rawget). Nothing else of the globals: no load, dofile,
// require, os, debug, package or coroutine, and no other API table. The runtime adds module,
// instance, require and package.
QUuid createSandboxEnvironment(lua_State* L, const SoftwareVersion& ioModuleApiVersion, int controllerApiVersion);
// Pushes the environment table (nil when it was removed).
void pushSandboxEnvironment(lua_State* L, const QUuid& environment);
// Pushes a new empty table whose reads and writes go to the environment; it serves as a main
// script's globals.
void pushEnvironmentProxy(lua_State* L, const QUuid& environment);
// Drops the environment (its global becomes nil) so the collector can free it.
void removeSandboxEnvironment(lua_State* L, const QUuid& environment);

// True when the package's IO module API version is older than major.minor: a pre-release of
// major.minor.0 counts as older.
bool ioModuleApiOlderThan(const SoftwareVersion& version, int major, int minor);
