#pragma once
// Checking and compiling the Lua scripts of an IO module package: plain ".lua" files, or files
// scrambled through BasicScrambledFile and named with ".dat" after ".lua". Only source text is
// compiled: a precompiled chunk is refused, because Lua does not verify bytecode.

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct lua_State;

// Checks that the file exists and has the expected suffix ("lua", or "lua.dat" when scrambled),
// reads it and compiles it once. On success bytes holds the file as stored (still scrambled) and
// message is left alone; on failure bytes is empty and message says why. The Lua stack is the
// same on return as on entry. Never throws.
bool loadIoModuleLuaFile(const QString& path, bool scrambled, lua_State* lua, QByteArray& bytes, QString& message,
                         const QString& chunkName);

// Compiles a script's bytes (unscrambled first when scrambled) as a text chunk named chunkName.
// Returns Lua's load status and, like lua_load, leaves the compiled function or the error
// message on top of the stack.
int loadIoModuleLuaChunk(lua_State* lua, const QByteArray& bytes, bool scrambled, const QString& chunkName);
