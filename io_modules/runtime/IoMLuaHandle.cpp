#include "io_modules/runtime/IoMLuaHandle.h"

#include <lua.hpp>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<quint64> g_nextSerial{1};
std::mutex g_mutex;
std::unordered_map<quint64, void*>& live()
{
    static std::unordered_map<quint64, void*> objects;
    return objects;
}

void* lookup(quint64 serial)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = live().find(serial);
    return it == live().end() ? nullptr : it->second;
}

} // namespace

IoMLuaHandle::IoMLuaHandle() : m_serial(g_nextSerial.fetch_add(1)) {}

IoMLuaHandle::IoMLuaHandle(const IoMLuaHandle&) : m_serial(g_nextSerial.fetch_add(1)) {}

IoMLuaHandle::~IoMLuaHandle()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    live().erase(m_serial);
}

void pushIoMHandle(lua_State* L, const IoMLuaHandle& handle, void* object, const char* metatable)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        live()[handle.serial()] = object;
    }
    *static_cast<quint64*>(lua_newuserdata(L, sizeof(quint64))) = handle.serial();
    luaL_setmetatable(L, metatable);
}

void* testIoMHandle(lua_State* L, int index, const char* metatable)
{
    auto* serial = static_cast<quint64*>(luaL_testudata(L, index, metatable));
    return serial ? lookup(*serial) : nullptr;
}

void* checkIoMHandle(lua_State* L, int index, const char* metatable, const char* what)
{
    auto* serial = static_cast<quint64*>(luaL_checkudata(L, index, metatable));
    void* object = lookup(*serial);
    if (!object)
        luaL_error(L, "%s is no longer loaded", what);
    return object;
}
