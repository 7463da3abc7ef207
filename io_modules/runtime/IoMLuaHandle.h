#pragma once
// Lua holds the runtime's instances, modules, properties and types only as handles: a userdata
// that names its object by a serial number that is never reused. When an object is destroyed
// (its instance or module was unloaded while a script still keeps the userdata, for example in
// the module's shared table) the serial no longer resolves and the use raises a Lua error
// instead of reaching freed memory.

#include <QtCore/QtGlobal>

struct lua_State;

// The serial of one runtime object; registered while the object lives.
class IoMLuaHandle {
public:
    IoMLuaHandle();
    ~IoMLuaHandle();
    // A copied object is a different object: it gets its own serial.
    IoMLuaHandle(const IoMLuaHandle&);
    IoMLuaHandle& operator=(const IoMLuaHandle&) { return *this; }

    quint64 serial() const { return m_serial; }

private:
    quint64 m_serial;
};

// Pushes a userdata for the object under the handle's serial with the metatable of that name
// (which the caller has made with luaL_newmetatable). The object pointer given is what
// checkIoMHandle hands back for that metatable.
void pushIoMHandle(lua_State* L, const IoMLuaHandle& handle, void* object, const char* metatable);

// The object of the handle at the index, checked against the metatable's name. Raises a Lua
// error (a longjmp: call it before any C++ object with a destructor lives in the frame) for
// another value, and "<what> is no longer loaded" for an object that was destroyed.
void* checkIoMHandle(lua_State* L, int index, const char* metatable, const char* what);
// The same without raising: null for another value or a destroyed object.
void* testIoMHandle(lua_State* L, int index, const char* metatable);
