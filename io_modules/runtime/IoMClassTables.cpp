#include "io_modules/runtime/IoMClassTables.h"

#include "script/LuaBind.h"

IoMClassTable::IoMClassTable(lua_State* L, const char* nameSpace, const char* name)
    : m_state(L), m_nameSpace(nameSpace), m_name(name)
{
    LuaBind::pushPropertyTable(L);
    m_table = lua_gettop(L);
}

IoMClassTable& IoMClassTable::constant(const char* name, long long value)
{
    LuaBind::setConstant(m_state, m_table, name, lua_Integer(value));
    return *this;
}

IoMClassTable& IoMClassTable::function(const char* name, lua_CFunction function)
{
    LuaBind::setFunction(m_state, m_table, name, function, 0);
    return *this;
}

void IoMClassTable::end()
{
    LuaBind::pushTarget(m_state, m_nameSpace);
    lua_pushvalue(m_state, m_table);
    lua_setfield(m_state, -2, m_name);
    lua_settop(m_state, m_table - 1);
}
