#include "script/LuaBind.h"

namespace LuaBind {

namespace {

// Keys of the hidden fields of metatables (their addresses are unique).
const char methodsKey = 0;
const char gettersKey = 0;
const char settersKey = 0;
const char constantsKey = 0;
const char tagKey = 0;

void pushClosure(lua_State* state, lua_CFunction function, int version)
{
    lua_pushinteger(state, version);
    lua_pushcclosure(state, function, 1);
}

// Reads the hidden table of the metatable at the index onto the stack.
void pushHidden(lua_State* state, int metatable, const char* key)
{
    lua_rawgetp(state, metatable, key);
}

const char* keyText(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TSTRING ? lua_tostring(state, index) : luaL_typename(state, index);
}

// __index of objects and property tables. Upvalues: the table of plain values (methods or
// constants), the getters, and whether a getter takes the object (objects) or nothing (tables).
int memberIndex(lua_State* state)
{
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL)
        return 1;
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        const bool withSelf = lua_toboolean(state, lua_upvalueindex(3));
        if (withSelf)
            lua_pushvalue(state, 1);
        lua_call(state, withSelf ? 1 : 0, 1);
        return 1;
    }
    lua_pushnil(state);
    return 1;
}

void pushMemberIndex(lua_State* state, int values, int getters, bool withSelf)
{
    lua_pushvalue(state, values);
    lua_pushvalue(state, getters);
    lua_pushboolean(state, withSelf);
    lua_pushcclosure(state, memberIndex, 3);
}

// Creates an empty table stored in the metatable under the key and leaves it on the stack;
// answers its index.
int addHiddenTable(lua_State* state, int metatable, const char* key)
{
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_rawsetp(state, metatable, key);
    return lua_gettop(state);
}

// Upvalues getters, setters.
int objectNewIndex(lua_State* state)
{
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(state, 1);
        lua_pushvalue(state, 3);
        lua_call(state, 2, 0);
        return 0;
    }
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL)
        return luaL_error(state, "'%s' is read-only", keyText(state, 2));
    return luaL_error(state, "no writable member '%s'", keyText(state, 2));
}

// Upvalue: the destroy function as a light userdata.
int objectCollect(lua_State* state)
{
    auto destroy = reinterpret_cast<void (*)(void*)>(lua_touserdata(state, lua_upvalueindex(1)));
    if (void* block = lua_touserdata(state, 1); block && destroy)
        destroy(block);
    return 0;
}

// Upvalues constants, getters, setters.
int tableNewIndex(lua_State* state)
{
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(3)) == LUA_TFUNCTION) {
        lua_pushvalue(state, 3);
        lua_call(state, 1, 0);
        return 0;
    }
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    const bool constant = lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL;
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    const bool property = lua_rawget(state, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(state, 1);
    if (constant || property)
        return luaL_error(state, "'%s' is read-only", keyText(state, 2));
    lua_settop(state, 3);
    lua_rawset(state, 1);
    return 0;
}

} // namespace

int registeredVersion(lua_State* state)
{
    return int(lua_tointeger(state, lua_upvalueindex(1)));
}

void pushTarget(lua_State* state, const char* nameSpace)
{
    lua_pushglobaltable(state);
    if (!nameSpace)
        return;
    if (lua_getfield(state, -1, nameSpace) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, -3, nameSpace);
    }
    lua_remove(state, -2);
    makePropertyTable(state, lua_gettop(state));
}

void setFunction(lua_State* state, int table, const char* name, lua_CFunction function, int version)
{
    table = lua_absindex(state, table);
    lua_pushstring(state, name);
    pushClosure(state, function, version);
    lua_rawset(state, table);
}

void pushPropertyTable(lua_State* state)
{
    lua_newtable(state);
    makePropertyTable(state, lua_gettop(state));
}

void makePropertyTable(lua_State* state, int table)
{
    table = lua_absindex(state, table);
    if (lua_getmetatable(state, table)) {
        const bool isOne = lua_rawgetp(state, -1, &constantsKey) == LUA_TTABLE;
        lua_pop(state, 2);
        if (isOne)
            return;
    }
    lua_newtable(state); // metatable
    const int meta = lua_gettop(state);
    const int constants = addHiddenTable(state, meta, &constantsKey);
    const int getters = addHiddenTable(state, meta, &gettersKey);
    const int setters = addHiddenTable(state, meta, &settersKey);

    pushMemberIndex(state, constants, getters, false);
    lua_setfield(state, meta, "__index");
    lua_pushvalue(state, constants);
    lua_pushvalue(state, getters);
    lua_pushvalue(state, setters);
    lua_pushcclosure(state, tableNewIndex, 3);
    lua_setfield(state, meta, "__newindex");
    lua_pushboolean(state, 0);
    lua_setfield(state, meta, "__metatable");

    lua_settop(state, meta);
    lua_setmetatable(state, table);
}

bool pushPropertyTableParts(lua_State* state, int table)
{
    table = lua_absindex(state, table);
    if (lua_type(state, table) != LUA_TTABLE || !lua_getmetatable(state, table))
        return false;
    const int meta = lua_gettop(state);
    if (lua_rawgetp(state, meta, &constantsKey) != LUA_TTABLE) {
        lua_pop(state, 2);
        return false;
    }
    pushHidden(state, meta, &gettersKey);
    pushHidden(state, meta, &settersKey);
    lua_remove(state, meta);
    return true;
}

void setConstant(lua_State* state, int table, const char* name, lua_Integer value)
{
    table = lua_absindex(state, table);
    lua_getmetatable(state, table);
    pushHidden(state, lua_gettop(state), &constantsKey);
    lua_pushinteger(state, value);
    lua_setfield(state, -2, name);
    lua_pop(state, 2);
}

void setProperty(lua_State* state, int table, const char* name, lua_CFunction getter, lua_CFunction setter,
                 int version)
{
    table = lua_absindex(state, table);
    lua_getmetatable(state, table);
    const int meta = lua_gettop(state);
    pushHidden(state, meta, &gettersKey);
    pushClosure(state, getter, version);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
    if (setter) {
        pushHidden(state, meta, &settersKey);
        pushClosure(state, setter, version);
        lua_setfield(state, -2, name);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

void setCallHandler(lua_State* state, int table, lua_CFunction function, int version)
{
    table = lua_absindex(state, table);
    lua_getmetatable(state, table);
    pushClosure(state, function, version);
    lua_setfield(state, -2, "__call");
    lua_pop(state, 1);
}

bool pushClassMetatable(lua_State* state, const ClassTag& tag, int version, void (*destroy)(void*))
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &tag) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &tag);
    }
    const int versions = lua_gettop(state);
    if (lua_rawgeti(state, versions, version) == LUA_TTABLE) {
        lua_remove(state, versions);
        return false;
    }
    lua_pop(state, 1);

    lua_newtable(state);
    const int meta = lua_gettop(state);
    const int methods = addHiddenTable(state, meta, &methodsKey);
    const int getters = addHiddenTable(state, meta, &gettersKey);
    const int setters = addHiddenTable(state, meta, &settersKey);
    lua_pushlightuserdata(state, const_cast<ClassTag*>(&tag));
    lua_rawsetp(state, meta, &tagKey);

    pushMemberIndex(state, methods, getters, true);
    lua_setfield(state, meta, "__index");
    lua_pushvalue(state, getters);
    lua_pushvalue(state, setters);
    lua_pushcclosure(state, objectNewIndex, 2);
    lua_setfield(state, meta, "__newindex");
    lua_pushboolean(state, 0);
    lua_setfield(state, meta, "__metatable");
    lua_pushstring(state, tag.name);
    lua_setfield(state, meta, "__name");
    if (destroy) {
        lua_pushlightuserdata(state, reinterpret_cast<void*>(destroy));
        lua_pushcclosure(state, objectCollect, 1);
        lua_setfield(state, meta, "__gc");
    }
    lua_settop(state, meta);
    lua_pushvalue(state, meta);
    lua_rawseti(state, versions, version);
    lua_remove(state, versions);
    return true;
}

void addMethod(lua_State* state, int metatable, const char* name, lua_CFunction function, int version)
{
    metatable = lua_absindex(state, metatable);
    pushHidden(state, metatable, &methodsKey);
    pushClosure(state, function, version);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

void addMemberProperty(lua_State* state, int metatable, const char* name, lua_CFunction getter, lua_CFunction setter,
                       int version)
{
    metatable = lua_absindex(state, metatable);
    pushHidden(state, metatable, &gettersKey);
    pushClosure(state, getter, version);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
    if (setter) {
        pushHidden(state, metatable, &settersKey);
        pushClosure(state, setter, version);
        lua_setfield(state, -2, name);
        lua_pop(state, 1);
    }
}

void addMetamethod(lua_State* state, int metatable, const char* name, lua_CFunction function, int version)
{
    metatable = lua_absindex(state, metatable);
    pushClosure(state, function, version);
    lua_setfield(state, metatable, name);
}

void* testObject(lua_State* state, int index, const ClassTag& tag)
{
    if (lua_type(state, index) != LUA_TUSERDATA)
        return nullptr;
    void* block = lua_touserdata(state, index);
    if (!lua_getmetatable(state, index))
        return nullptr;
    lua_rawgetp(state, -1, &tagKey);
    const bool same = lua_touserdata(state, -1) == &tag;
    lua_pop(state, 2);
    return same ? block : nullptr;
}

const char* typeName(lua_State* state, int index)
{
    if (luaL_getmetafield(state, index, "__name") == LUA_TSTRING)
        return lua_tostring(state, -1);
    return luaL_typename(state, index);
}

void* newObject(lua_State* state, std::size_t size, const ClassTag& tag, int version)
{
    void* block = lua_newuserdata(state, size);
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &tag) != LUA_TTABLE)
        luaL_error(state, "class %s is not registered", tag.name);
    if (lua_rawgeti(state, -1, version) != LUA_TTABLE) {
        // Not registered for this version: any registered version serves.
        lua_pop(state, 1);
        lua_pushnil(state);
        if (!lua_next(state, -2))
            luaL_error(state, "class %s is not registered", tag.name);
        lua_remove(state, -2);
    }
    lua_setmetatable(state, -3);
    lua_pop(state, 1);
    return block;
}

} // namespace LuaBind
