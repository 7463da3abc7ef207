#pragma once
// The Lua-side handle on one property of an IO module (T = IoModule) or of a module instance
// (T = IoMInstance): the script reads the property's current value from the project and
// installs the handlers that decide whether its editor is enabled and visible.
//
// The property never holds the value: every read goes to the committed project. The owning
// runtime keeps the object; Lua only borrows it.

#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoMLuaHandle.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QString>

struct lua_State;

template <class T>
class IoMRuntimeProperty {
public:
    IoMRuntimeProperty(lua_State* L, unsigned int objectId, const QString& name);

    unsigned int objectId() const { return m_objectId; }
    const QString& name() const { return m_name; }
    lua_State* luaState() const { return m_luaState; }
    // The serial under which Lua holds this property.
    const IoMLuaHandle& luaHandle() const { return m_luaHandle; }

    // The owner's current value as a Lua value; nil when the owner is gone or holds no such name.
    LuaRef getPropertyValue() const;

    LuaRef getIsEnabledHandler() const { return m_isEnabledHandler; }
    LuaRef getIsVisibleHandler() const { return m_isVisibleHandler; }
    void setIsEnabledHandler(LuaRef handler) { m_isEnabledHandler = std::move(handler); }
    void setIsVisibleHandler(LuaRef handler) { m_isVisibleHandler = std::move(handler); }

    // True unless the handler returns the boolean false.
    bool callIsEnabledHandler() const;
    bool callIsVisibleHandler() const;

private:
    unsigned int m_objectId;
    QString m_name;
    lua_State* m_luaState;
    LuaRef m_isEnabledHandler;
    LuaRef m_isVisibleHandler;
    IoMLuaHandle m_luaHandle;
};

extern template class IoMRuntimeProperty<IoModule>;
extern template class IoMRuntimeProperty<IoMInstance>;
