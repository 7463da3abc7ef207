// Lua views of runtime properties: a userdata holding a borrowed pointer (the owning runtime
// keeps the property), with "value" read only and the handler fields "is_enabled" and
// "is_visible" read and write.
#include "io_modules/runtime/IoMRuntimeProperty.h"
#include "io_modules/runtime/IoMRuntimePropertyLua.h"

#include "io_modules/runtime/IoMLuaHandle.h"

#include <lua.hpp>

#include <cstring>

namespace {

template <class T>
struct PropertyMeta;
// The Lua class names under which the API registration knows the two kinds.
template <>
struct PropertyMeta<IoModule> {
    static constexpr const char* name = "InstanceProperty";
};
template <>
struct PropertyMeta<IoMInstance> {
    static constexpr const char* name = "ModuleProperty";
};

template <class T>
IoMRuntimeProperty<T>* self(lua_State* L)
{
    return static_cast<IoMRuntimeProperty<T>*>(checkIoMHandle(L, 1, PropertyMeta<T>::name, "Property"));
}

template <class T>
int propertyIndex(lua_State* L)
{
    IoMRuntimeProperty<T>* property = self<T>(L);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "value") == 0)
        property->getPropertyValue().push();
    else if (std::strcmp(key, "is_enabled") == 0)
        property->getIsEnabledHandler().push();
    else if (std::strcmp(key, "is_visible") == 0)
        property->getIsVisibleHandler().push();
    else
        lua_pushnil(L);
    return 1;
}

template <class T>
int propertyNewIndex(lua_State* L)
{
    IoMRuntimeProperty<T>* property = self<T>(L);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "is_enabled") == 0)
        property->setIsEnabledHandler(LuaRef::fromStack(L, 3));
    else if (std::strcmp(key, "is_visible") == 0)
        property->setIsVisibleHandler(LuaRef::fromStack(L, 3));
    else
        return luaL_error(L, "no writable member '%s' in %s", key, PropertyMeta<T>::name);
    return 0;
}

template <class T>
void pushView(lua_State* L, IoMRuntimeProperty<T>* property)
{
    if (luaL_newmetatable(L, PropertyMeta<T>::name)) {
        lua_pushcfunction(L, &propertyIndex<T>);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &propertyNewIndex<T>);
        lua_setfield(L, -2, "__newindex");
    }
    lua_pop(L, 1);
    pushIoMHandle(L, property->luaHandle(), property, PropertyMeta<T>::name);
}

} // namespace

void pushIoMRuntimeProperty(lua_State* L, IoMRuntimeProperty<IoModule>* property) { pushView(L, property); }
void pushIoMRuntimeProperty(lua_State* L, IoMRuntimeProperty<IoMInstance>* property) { pushView(L, property); }
