#include "io_modules/runtime/IoMRuntimeProperty.h"

#include "io_modules/runtime/IoMLuaUtils.h"

#include "archive/ArchiveAccess.h"

#include <lua.hpp>

namespace {

// The handler's boolean, or true for anything else (nil of a missing or failed call included).
bool flagOf(const LuaRef& handler, const char* name)
{
    const LuaRef result = callLuaHandler(handler, QString::fromLatin1(name));
    if (result.type() != LUA_TBOOLEAN)
        return true;
    return result.isTrue();
}

} // namespace

template <class T>
IoMRuntimeProperty<T>::IoMRuntimeProperty(lua_State* L, unsigned int objectId, const QString& name)
    : m_objectId(objectId), m_name(name), m_luaState(L), m_isEnabledHandler(L), m_isVisibleHandler(L)
{
}

template <class T>
LuaRef IoMRuntimeProperty<T>::getPropertyValue() const
{
    QVariant value;
    bool found = false;
    try {
        const Archive::ConstObjectPtr<T> owner(Archive::getObject(T::ArrayId, m_objectId));
        if (owner) {
            value = owner->propertyValue(m_name);
            found = true;
        }
    } catch (const std::exception&) {
        // No project open: the owner is gone as far as the script can tell.
    }
    if (!found)
        return LuaRef(m_luaState);
    qVariantToLuaValue(m_luaState, value);
    return LuaRef::pop(m_luaState);
}

template <class T>
bool IoMRuntimeProperty<T>::callIsEnabledHandler() const
{
    return flagOf(m_isEnabledHandler, "Property is enabled handler");
}

template <class T>
bool IoMRuntimeProperty<T>::callIsVisibleHandler() const
{
    return flagOf(m_isVisibleHandler, "Property is visible handler");
}

template class IoMRuntimeProperty<IoModule>;
template class IoMRuntimeProperty<IoMInstance>;
