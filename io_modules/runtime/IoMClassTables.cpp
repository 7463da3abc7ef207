#include "io_modules/runtime/IoMClassTables.h"

#include "script/LuaBind.h"

void pushIoMApiNamespace(const IoMApiTarget& target, const char* nameSpace)
{
    lua_State* L = target.L;
    if (target.table == 0)
        lua_pushglobaltable(L);
    else
        lua_pushvalue(L, target.table);
    if (!nameSpace)
        return;
    if (lua_getfield(L, -1, nameSpace) != LUA_TTABLE) {
        lua_pop(L, 1);
        LuaBind::pushPropertyTable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, nameSpace);
    }
    lua_remove(L, -2);
}

IoMClassTable::IoMClassTable(const IoMApiTarget& target, const char* nameSpace, const char* name)
    : m_target(target), m_nameSpace(nameSpace), m_name(name)
{
    LuaBind::pushPropertyTable(target.L);
    m_table = lua_gettop(target.L);
}

IoMClassTable& IoMClassTable::constant(const char* name, lua_Integer value, const SoftwareVersion& from)
{
    if (m_target.reaches(from))
        LuaBind::setConstant(m_target.L, m_table, name, value);
    return *this;
}

IoMClassTable& IoMClassTable::function(const char* name, lua_CFunction function, const SoftwareVersion& from)
{
    if (m_target.reaches(from))
        LuaBind::setFunction(m_target.L, m_table, name, function, m_target.bindVersion());
    return *this;
}

void IoMClassTable::end()
{
    lua_State* L = m_target.L;
    pushIoMApiNamespace(m_target, m_nameSpace);
    lua_pushvalue(L, m_table);
    lua_setfield(L, -2, m_name);
    lua_settop(L, m_table - 1);
}

bool ioMObjectClassRegistered(lua_State* L, const void* tag)
{
    const bool registered = lua_rawgetp(L, LUA_REGISTRYINDEX, tag) == LUA_TTABLE;
    lua_pop(L, 1);
    return registered;
}
