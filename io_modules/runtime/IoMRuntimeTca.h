#pragma once
// The runtime objects of an IO module's trigger, condition and action types. Each holds the Lua
// handlers its module's script installs: a description and an issues handler for every kind, the
// condition handler, the action handler, and for triggers the test handler with the store of
// match values between a fire and the engine's clear request.
//
// T is the archive class of the configured objects (Trigger, TriggerCondition, TriggerAction);
// N the array of the owner of the Lua code (40 IoModule, 41 IoMInstance). Everything runs on the
// thread that owns the Lua state; only the trigger event of a fire crosses to the engine.

#include "io/Variant.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoMLuaHandle.h"
#include "io_modules/runtime/LuaRef.h"
#include "model/FreeUserNumbers.h"
#include "programming/Trigger.h"

#include "archive/ObjectPtr.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>

struct lua_State;

template <class T>
struct IoMTcaKind;
template <>
struct IoMTcaKind<Trigger> {
    static constexpr const char* word = "Trigger";
    static constexpr quint32 arrayId = 16;
};
template <>
struct IoMTcaKind<TriggerCondition> {
    static constexpr const char* word = "Condition";
    static constexpr quint32 arrayId = 17;
};
template <>
struct IoMTcaKind<TriggerAction> {
    static constexpr const char* word = "Action";
    static constexpr quint32 arrayId = 18;
};

template <class T, unsigned int N>
class IoMRuntimeTcaBase {
public:
    IoMRuntimeTcaBase(lua_State* L, unsigned int objectId) : m_luaState(L), m_objectId(objectId), m_descriptionHandler(L) {}

    // The description of the configured object; empty when it or the handler is missing.
    virtual QString callDescriptionHandler(unsigned int objectId);
    virtual LuaRef getDescriptionHandler() const { return m_descriptionHandler; }
    virtual void setDescriptionHandler(LuaRef handler) { m_descriptionHandler = std::move(handler); }
    virtual ~IoMRuntimeTcaBase() = default;
    virtual Archive::ConstObjectPtr<IoModule> getModule() const = 0;

    // A read-only view of the configured object's property values ("<variable N>" for bound
    // ones), named "<Kind> properties"; nil when the object or its IO-module data is missing.
    LuaRef getReadOnlyPropertyTable(unsigned int objectId) const;
    lua_State* getLuaState() const { return m_luaState; }
    unsigned int getObjectId() const { return m_objectId; }
    // The serial under which Lua holds this type.
    const IoMLuaHandle& luaHandle() const { return m_luaHandle; }

protected:
    // The name of the type's template, or "#<type number>" when the module or the template is
    // gone (the runtime is reloaded on such changes; a call in between still gets a name).
    QString typeName(quint16 typeNumber) const;
    // The module's name, or "?" when it is gone.
    QString moduleName() const;

    lua_State* m_luaState;
    unsigned int m_objectId;
    LuaRef m_descriptionHandler;
    IoMLuaHandle m_luaHandle;
};

template <class T, unsigned int N>
class IoMRuntimeTca;

template <class T>
class IoMRuntimeTca<T, 41> : public IoMRuntimeTcaBase<T, 41> {
public:
    IoMRuntimeTca(lua_State* L, unsigned int objectId) : IoMRuntimeTcaBase<T, 41>(L, objectId), m_issuesHandler(L) {}
    Archive::ConstObjectPtr<IoModule> getModule() const override;
    // The issue texts of the configured object; empty when it or the handler is missing.
    virtual QStringList callIssuesHandler(unsigned int objectId);
    virtual LuaRef getIssuesHandler() const { return m_issuesHandler; }
    virtual void setIssuesHandler(LuaRef handler) { m_issuesHandler = std::move(handler); }
    Archive::ConstObjectPtr<IoMInstance> getInstance() const;

protected:
    LuaRef m_issuesHandler;
};

template <class T>
class IoMRuntimeTca<T, 40> : public IoMRuntimeTcaBase<T, 40> {
public:
    using IoMRuntimeTcaBase<T, 40>::IoMRuntimeTcaBase;
    Archive::ConstObjectPtr<IoModule> getModule() const override;
};

class IoMRuntimeCondition : public IoMRuntimeTca<TriggerCondition, 41> {
public:
    IoMRuntimeCondition(lua_State* L, unsigned int objectId, quint16 typeNumber);
    ~IoMRuntimeCondition() override;

    quint16 typeNumber() const { return m_typeNumber; }
    LuaRef getConditionHandler() const { return m_conditionHandler; }
    void setConditionHandler(LuaRef handler) { m_conditionHandler = std::move(handler); }
    // Runs the handler on the condition's properties and the event's variables. A handler that
    // answers true may append variables; changing the earlier ones is logged and undone.
    bool evaluate(const IoMPropertyValues& properties, VariantList& variables);
    QString handlerName() const;

private:
    quint16 m_typeNumber;
    LuaRef m_conditionHandler;
};

class IoMRuntimeAction : public IoMRuntimeTca<TriggerAction, 41> {
public:
    IoMRuntimeAction(lua_State* L, unsigned int objectId, quint16 typeNumber);
    ~IoMRuntimeAction() override;

    quint16 typeNumber() const { return m_typeNumber; }
    LuaRef getDoActionHandler() const { return m_doActionHandler; }
    void setDoActionHandler(LuaRef handler) { m_doActionHandler = std::move(handler); }
    // Runs the handler on the action's properties and a copy of the event's variables.
    void doAction(const IoMPropertyValues& properties, const VariantList& variables);
    QString handlerName() const;

private:
    quint16 m_typeNumber;
    LuaRef m_doActionHandler;
};

template <class Owner>
class IoMRuntimeTrigger;

template <>
class IoMRuntimeTrigger<IoMInstance> : public IoMRuntimeTca<Trigger, 41> {
public:
    static constexpr quint32 MatchIdCapacity = 100000;

    IoMRuntimeTrigger(lua_State* L, unsigned int objectId, quint16 typeNumber);
    ~IoMRuntimeTrigger() override;

    quint16 typeNumber() const { return m_typeNumber; }
    LuaRef getTestHandler() const { return m_testHandler; }
    void setTestHandler(LuaRef handler) { m_testHandler = std::move(handler); }

    // Stores the match value under a new match id and posts the IO Module event to the engine.
    // Answers the text of the Lua error to raise (empty when the fire went on): the caller, a
    // Lua C function, raises it once nothing of C++ is left on its stack.
    QString fire(const LuaRef& match, lua_State* L);
    bool callTestHandler(quint32 matchId, const IoMPropertyValues& properties, VariantList& variables);
    void clearMatchData(quint32 matchId);
    QString testHandlerName() const;

    // For diagnostics and tests.
    std::size_t pendingMatchCount() const { return m_matchProperties.size(); }

private:
    quint16 m_typeNumber;
    std::map<quint32, LuaRef> m_matchProperties;
    FreeUserNumbers m_matchIds{MatchIdCapacity};
    LuaRef m_testHandler;
};

// A trigger type that the module itself declares: only a description handler; the module's
// Lua view hands it out through "trigger".
template <>
class IoMRuntimeTrigger<IoModule> : public IoMRuntimeTca<Trigger, 40> {
public:
    IoMRuntimeTrigger(lua_State* L, unsigned int objectId, quint16 typeNumber)
        : IoMRuntimeTca<Trigger, 40>(L, objectId), m_typeNumber(typeNumber)
    {
    }
    quint16 typeNumber() const { return m_typeNumber; }

private:
    quint16 m_typeNumber;
};

// Pushes a Lua view of the trigger type (borrowed: the runtime keeps the object alive while its
// script runs): method "fire", fields "test", "description_handler" and "issues_handler".
void pushIoMRuntimeTrigger(lua_State* L, IoMRuntimeTrigger<IoMInstance>* trigger);
// Lua views of condition and action types: fields "handler", "description_handler", "issues_handler".
void pushIoMRuntimeCondition(lua_State* L, IoMRuntimeCondition* condition);
void pushIoMRuntimeAction(lua_State* L, IoMRuntimeAction* action);
// The view of a module-level trigger type: field "description_handler".
void pushIoMRuntimeTrigger(lua_State* L, IoMRuntimeTrigger<IoModule>* trigger);

extern template class IoMRuntimeTcaBase<Trigger, 41>;
extern template class IoMRuntimeTcaBase<TriggerCondition, 41>;
extern template class IoMRuntimeTcaBase<TriggerAction, 41>;
extern template class IoMRuntimeTcaBase<Trigger, 40>;
extern template class IoMRuntimeTca<Trigger, 41>;
extern template class IoMRuntimeTca<TriggerCondition, 41>;
extern template class IoMRuntimeTca<TriggerAction, 41>;
extern template class IoMRuntimeTca<Trigger, 40>;
