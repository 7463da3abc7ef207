#pragma once
// The "io" library of show-control scripts and IO modules: the standard streams stay usable for
// writing, nothing can open, create, close or flush a file or start a program, and nothing
// waits for standard input (the scripts run on the playback thread).

struct lua_State;

// The library opener: leaves the io table on the stack and returns 1, as Lua's own opener does.
int openRestrictedIoLibrary(lua_State* state);
