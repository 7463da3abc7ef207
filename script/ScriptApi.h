#pragma once
// The show-control API that scripts call (functions, classes and constants of the project's
// controller API version). It is installed into the global table of the Lua controller's state
// and, per version, into a "controllerV<version>" table of IO modules. It offers nothing yet:
// scripts see the base libraries only until the API's functions are built.

struct lua_State;

namespace ScriptApi {
// Installs the API of the version into the state: into the global table when nameSpace is null,
// else into the global table of that name.
void registerFunctions(lua_State* state, int apiVersion, const char* nameSpace);
} // namespace ScriptApi
