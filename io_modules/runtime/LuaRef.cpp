#include "io_modules/runtime/LuaRef.h"

#include <lua.hpp>

LuaRef::LuaRef(const LuaRef& other) : m_state(other.m_state)
{
    if (m_state && other.m_ref != LUA_REFNIL && other.m_ref != LUA_NOREF) {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, other.m_ref);
        m_ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
}

LuaRef::LuaRef(LuaRef&& other) noexcept : m_state(other.m_state), m_ref(other.m_ref)
{
    other.m_ref = LUA_REFNIL;
}

LuaRef& LuaRef::operator=(const LuaRef& other)
{
    if (this != &other) {
        LuaRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept
{
    if (this != &other) {
        release();
        m_state = other.m_state;
        m_ref = other.m_ref;
        other.m_ref = LUA_REFNIL;
    }
    return *this;
}

LuaRef::~LuaRef()
{
    release();
}

void LuaRef::release()
{
    if (m_state && m_ref != LUA_REFNIL && m_ref != LUA_NOREF)
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
    m_ref = LUA_REFNIL;
}

LuaRef LuaRef::fromStack(lua_State* state, int index)
{
    lua_pushvalue(state, index);
    return pop(state);
}

LuaRef LuaRef::pop(lua_State* state)
{
    LuaRef ref(state);
    // luaL_ref answers LUA_REFNIL for a nil value and pops it either way.
    ref.m_ref = luaL_ref(state, LUA_REGISTRYINDEX);
    return ref;
}

void LuaRef::push() const
{
    if (m_ref == LUA_REFNIL || m_ref == LUA_NOREF)
        lua_pushnil(m_state);
    else
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_ref);
}

int LuaRef::type() const
{
    if (!m_state || m_ref == LUA_REFNIL || m_ref == LUA_NOREF)
        return LUA_TNIL;
    push();
    const int t = lua_type(m_state, -1);
    lua_pop(m_state, 1);
    return t;
}

bool LuaRef::isNil() const { return type() == LUA_TNIL; }
bool LuaRef::isFunction() const { return type() == LUA_TFUNCTION; }
bool LuaRef::isTable() const { return type() == LUA_TTABLE; }
bool LuaRef::isString() const { return type() == LUA_TSTRING; }

bool LuaRef::isTrue() const
{
    if (!m_state || m_ref == LUA_REFNIL || m_ref == LUA_NOREF)
        return false;
    push();
    const bool truth = lua_toboolean(m_state, -1);
    lua_pop(m_state, 1);
    return truth;
}
