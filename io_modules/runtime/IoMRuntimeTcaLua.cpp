// Lua views of the runtime trigger, condition and action types: a userdata holding a borrowed
// pointer, whose metatable answers the handler fields and the trigger's "fire".
#include "io_modules/runtime/IoMRuntimeTca.h"
#include "io_modules/runtime/IoMLuaHandle.h"

#include <lua.hpp>

#include <cstring>

namespace {

constexpr const char* TriggerMeta = "IoMRuntimeTrigger";
constexpr const char* ConditionMeta = "IoMRuntimeCondition";
constexpr const char* ActionMeta = "IoMRuntimeAction";

constexpr const char* ModuleTriggerMeta = "IoMRuntimeModuleTrigger";

template <class C>
C* self(lua_State* L, const char* meta)
{
    return static_cast<C*>(checkIoMHandle(L, 1, meta, "Trigger, condition or action type"));
}

int triggerFire(lua_State* L)
{
    auto* trigger = self<IoMRuntimeTrigger<IoMInstance>>(L, TriggerMeta);
    bool failed = false;
    {
        const LuaRef match = LuaRef::fromStack(L, 2);
        const QString error = trigger->fire(match, L);
        if (!error.isEmpty()) {
            const QByteArray text = error.toUtf8();
            lua_pushlstring(L, text.constData(), std::size_t(text.size()));
            failed = true;
        }
    }
    // Raised only once no C++ object is left in this frame.
    if (failed)
        return lua_error(L);
    return 0;
}

// Pushes the handler field of a type, or answers false for another key.
template <class C>
bool pushCommonField(lua_State*, C* object, const char* key)
{
    if (std::strcmp(key, "description_handler") == 0) {
        object->getDescriptionHandler().push();
        return true;
    }
    if (std::strcmp(key, "issues_handler") == 0) {
        object->getIssuesHandler().push();
        return true;
    }
    return false;
}

template <class C>
bool setCommonField(lua_State* L, C* object, const char* key)
{
    if (std::strcmp(key, "description_handler") == 0) {
        object->setDescriptionHandler(LuaRef::fromStack(L, 3));
        return true;
    }
    if (std::strcmp(key, "issues_handler") == 0) {
        object->setIssuesHandler(LuaRef::fromStack(L, 3));
        return true;
    }
    return false;
}

int triggerIndex(lua_State* L)
{
    auto* trigger = self<IoMRuntimeTrigger<IoMInstance>>(L, TriggerMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "fire") == 0)
        lua_pushcfunction(L, &triggerFire);
    else if (std::strcmp(key, "test") == 0)
        trigger->getTestHandler().push();
    else if (!pushCommonField(L, trigger, key))
        lua_pushnil(L);
    return 1;
}

int triggerNewIndex(lua_State* L)
{
    auto* trigger = self<IoMRuntimeTrigger<IoMInstance>>(L, TriggerMeta);
    const char* key = luaL_checkstring(L, 2);
    bool known = true;
    if (std::strcmp(key, "test") == 0)
        trigger->setTestHandler(LuaRef::fromStack(L, 3));
    else
        known = setCommonField(L, trigger, key);
    if (!known)
        return luaL_error(L, "no writable member '%s' in Trigger", key);
    return 0;
}

template <class C>
int handlerIndex(lua_State* L, const char* meta, LuaRef (C::*get)() const)
{
    auto* object = self<C>(L, meta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "handler") == 0)
        (object->*get)().push();
    else if (!pushCommonField(L, object, key))
        lua_pushnil(L);
    return 1;
}

template <class C>
int handlerNewIndex(lua_State* L, const char* meta, const char* className, void (C::*set)(LuaRef))
{
    auto* object = self<C>(L, meta);
    const char* key = luaL_checkstring(L, 2);
    bool known = true;
    if (std::strcmp(key, "handler") == 0)
        (object->*set)(LuaRef::fromStack(L, 3));
    else
        known = setCommonField(L, object, key);
    if (!known)
        return luaL_error(L, "no writable member '%s' in %s", key, className);
    return 0;
}

int conditionIndex(lua_State* L) { return handlerIndex<IoMRuntimeCondition>(L, ConditionMeta, &IoMRuntimeCondition::getConditionHandler); }
int conditionNewIndex(lua_State* L)
{
    return handlerNewIndex<IoMRuntimeCondition>(L, ConditionMeta, "Condition", &IoMRuntimeCondition::setConditionHandler);
}
int actionIndex(lua_State* L) { return handlerIndex<IoMRuntimeAction>(L, ActionMeta, &IoMRuntimeAction::getDoActionHandler); }
int actionNewIndex(lua_State* L)
{
    return handlerNewIndex<IoMRuntimeAction>(L, ActionMeta, "Action", &IoMRuntimeAction::setDoActionHandler);
}

int moduleTriggerIndex(lua_State* L)
{
    auto* trigger = self<IoMRuntimeTrigger<IoModule>>(L, ModuleTriggerMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "description_handler") == 0)
        trigger->getDescriptionHandler().push();
    else
        lua_pushnil(L);
    return 1;
}

int moduleTriggerNewIndex(lua_State* L)
{
    auto* trigger = self<IoMRuntimeTrigger<IoModule>>(L, ModuleTriggerMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "description_handler") != 0)
        return luaL_error(L, "no writable member '%s' in Trigger", key);
    trigger->setDescriptionHandler(LuaRef::fromStack(L, 3));
    return 0;
}

template <class C>
void pushView(lua_State* L, C* object, const char* meta, lua_CFunction index, lua_CFunction newIndex)
{
    if (luaL_newmetatable(L, meta)) {
        lua_pushcfunction(L, index);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, newIndex);
        lua_setfield(L, -2, "__newindex");
    }
    lua_pop(L, 1);
    pushIoMHandle(L, object->luaHandle(), object, meta);
}

} // namespace

void pushIoMRuntimeTrigger(lua_State* L, IoMRuntimeTrigger<IoMInstance>* trigger)
{
    pushView(L, trigger, TriggerMeta, &triggerIndex, &triggerNewIndex);
}

void pushIoMRuntimeCondition(lua_State* L, IoMRuntimeCondition* condition)
{
    pushView(L, condition, ConditionMeta, &conditionIndex, &conditionNewIndex);
}

void pushIoMRuntimeAction(lua_State* L, IoMRuntimeAction* action)
{
    pushView(L, action, ActionMeta, &actionIndex, &actionNewIndex);
}

void pushIoMRuntimeTrigger(lua_State* L, IoMRuntimeTrigger<IoModule>* trigger)
{
    pushView(L, trigger, ModuleTriggerMeta, &moduleTriggerIndex, &moduleTriggerNewIndex);
}
