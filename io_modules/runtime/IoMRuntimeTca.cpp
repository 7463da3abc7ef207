#include "io_modules/runtime/IoMRuntimeTca.h"

#include "io/LogMessage.h"
#include "io/TriggerManager.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaUtils.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include <functional>
#include <type_traits>

namespace {

constexpr qint32 IoModuleEventType = 33;

void logText(int level, const QString& text)
{
    logMessage(5, level, "%s", text.toUtf8().constData());
}

QString tr(const char* text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

const IoModuleRecord* recordOf(const Trigger& object) { return object.triggerData().ioModuleRecord(); }
const IoModuleRecord* recordOf(const TriggerCondition& object) { return object.conditionData().ioModuleRecord(); }
const IoModuleRecord* recordOf(const TriggerAction& object) { return object.actionData().ioModuleRecord(); }

template <class T>
Archive::ConstObjectPtr<T> lookUp(quint32 arrayId, quint32 objectId)
{
    try {
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId));
    } catch (const std::exception&) {
        // No project open: nothing to find.
        return {};
    }
}

// The captured-variable rule of condition and test handlers: on success the handler may append
// variables but not change the earlier ones.
void takeUpdatedVariables(const LuaRef& table, const std::function<QString()>& name, VariantList& variables)
{
    VariantList updated = IoMLuaUtils::readVariablesTable(table, name);
    if (IoMLuaUtils::keepsCapturedVariables(updated, variables))
        variables = std::move(updated);
    else
        logText(2, name() + QStringLiteral(": ")
                       + tr("When updating captured variables, existing captured variables may not be modified."));
}

LuaRef booleanRef(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return LuaRef::pop(L);
}

} // namespace

// ---- Bases

template <class T, unsigned int N>
LuaRef IoMRuntimeTcaBase<T, N>::getReadOnlyPropertyTable(unsigned int objectId) const
{
    const Archive::ConstObjectPtr<T> object = lookUp<T>(IoMTcaKind<T>::arrayId, objectId);
    const IoModuleRecord* record = object ? recordOf(*object) : nullptr;
    if (!record)
        return LuaRef(m_luaState);
    const LuaRef table = IoMLuaUtils::createPropertyTable(m_luaState, record->values);
    return IoMLuaUtils::makeReadOnlyTable(m_luaState, table,
                                          QString::fromLatin1(IoMTcaKind<T>::word) + QStringLiteral(" properties"));
}

template <class T, unsigned int N>
QString IoMRuntimeTcaBase<T, N>::callDescriptionHandler(unsigned int objectId)
{
    const LuaRef properties = getReadOnlyPropertyTable(objectId);
    if (!properties.isTable())
        return QString();
    std::vector<LuaRef> arguments{properties};
    if constexpr (std::is_same_v<T, TriggerCondition>) {
        const Archive::ConstObjectPtr<TriggerCondition> condition = lookUp<TriggerCondition>(17, objectId);
        if (!condition)
            return QString();
        arguments.push_back(booleanRef(m_luaState, condition->isNegated()));
    }
    const LuaRef result = callLuaHandler(
        m_descriptionHandler, QString::fromLatin1(IoMTcaKind<T>::word) + QStringLiteral(" description handler"), arguments);
    if (!result.isString())
        return QString();
    result.push();
    std::size_t length = 0;
    const char* text = lua_tolstring(m_luaState, -1, &length);
    const QString description = QString::fromUtf8(text, qsizetype(length));
    lua_pop(m_luaState, 1);
    return description;
}

template <class T, unsigned int N>
QString IoMRuntimeTcaBase<T, N>::typeName(quint16 typeNumber) const
{
    try {
        const Archive::ConstObjectPtr<IoModule> module = getModule();
        const IoMTypeKey key{IoMTcaKind<T>::arrayId, typeNumber};
        if (module && module->templateIndexOfType(key) != IoModule::NoIndex)
            return module->getTemplate(key).name;
    } catch (const std::exception&) {
    }
    return QStringLiteral("#%1").arg(typeNumber);
}

template <class T, unsigned int N>
QString IoMRuntimeTcaBase<T, N>::moduleName() const
{
    const Archive::ConstObjectPtr<IoModule> module = getModule();
    return module ? module->package().name : QStringLiteral("?");
}

template <class T>
Archive::ConstObjectPtr<IoMInstance> IoMRuntimeTca<T, 41>::getInstance() const
{
    return lookUp<IoMInstance>(IoMInstance::ArrayId, this->m_objectId);
}

template <class T>
Archive::ConstObjectPtr<IoModule> IoMRuntimeTca<T, 41>::getModule() const
{
    const Archive::ConstObjectPtr<IoMInstance> instance = getInstance();
    if (!instance)
        return {};
    return lookUp<IoModule>(IoModule::ArrayId, instance->moduleNumber());
}

template <class T>
QStringList IoMRuntimeTca<T, 41>::callIssuesHandler(unsigned int objectId)
{
    QStringList issues;
    const LuaRef properties = this->getReadOnlyPropertyTable(objectId);
    if (!properties.isTable())
        return issues;
    const LuaRef result = callLuaHandler(
        m_issuesHandler, QString::fromLatin1(IoMTcaKind<T>::word) + QStringLiteral(" issues handler"), {properties});
    lua_State* L = this->m_luaState;
    if (result.isString()) {
        result.push();
        issues << QString::fromUtf8(lua_tostring(L, -1));
        lua_pop(L, 1);
    } else if (result.isTable()) {
        result.push();
        const int table = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (lua_type(L, -1) == LUA_TSTRING) {
                std::size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                issues << QString::fromUtf8(text, qsizetype(length));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return issues;
}

template <class T>
Archive::ConstObjectPtr<IoModule> IoMRuntimeTca<T, 40>::getModule() const
{
    return lookUp<IoModule>(IoModule::ArrayId, this->m_objectId);
}

template class IoMRuntimeTcaBase<Trigger, 41>;
template class IoMRuntimeTcaBase<TriggerCondition, 41>;
template class IoMRuntimeTcaBase<TriggerAction, 41>;
template class IoMRuntimeTcaBase<Trigger, 40>;
template class IoMRuntimeTca<Trigger, 41>;
template class IoMRuntimeTca<TriggerCondition, 41>;
template class IoMRuntimeTca<TriggerAction, 41>;
template class IoMRuntimeTca<Trigger, 40>;

// ---- Conditions

IoMRuntimeCondition::IoMRuntimeCondition(lua_State* L, unsigned int objectId, quint16 typeNumber)
    : IoMRuntimeTca<TriggerCondition, 41>(L, objectId), m_typeNumber(typeNumber), m_conditionHandler(L)
{
}

IoMRuntimeCondition::~IoMRuntimeCondition()
{
    m_conditionHandler = LuaRef();
    m_issuesHandler = LuaRef();
    m_descriptionHandler = LuaRef();
}

QString IoMRuntimeCondition::handlerName() const
{
    return tr("Handler for condition %1 of IO module %2").arg(typeName(m_typeNumber), moduleName());
}

bool IoMRuntimeCondition::evaluate(const IoMPropertyValues& properties, VariantList& variables)
{
    const QString name = handlerName();
    bool ok = true;
    const LuaRef resolved = IoMLuaUtils::createResolvedPropertyTable(m_luaState, properties, variables, name, ok);
    if (!ok) {
        logText(2, name + QStringLiteral(": Condition not evaluated due to invalid variables"));
        return false;
    }
    const LuaRef readOnly = IoMLuaUtils::makeReadOnlyTable(m_luaState, resolved, QStringLiteral("condition properties"));
    const LuaRef variablesTable = IoMLuaUtils::createVariablesTable(m_luaState, variables);
    const LuaRef result = callLuaHandler(m_conditionHandler, name, {readOnly, variablesTable});
    if (!result.isTrue())
        return false;
    takeUpdatedVariables(variablesTable, [&name] { return name; }, variables);
    return true;
}

// ---- Actions

IoMRuntimeAction::IoMRuntimeAction(lua_State* L, unsigned int objectId, quint16 typeNumber)
    : IoMRuntimeTca<TriggerAction, 41>(L, objectId), m_typeNumber(typeNumber), m_doActionHandler(L)
{
}

IoMRuntimeAction::~IoMRuntimeAction()
{
    m_doActionHandler = LuaRef();
    m_issuesHandler = LuaRef();
    m_descriptionHandler = LuaRef();
}

QString IoMRuntimeAction::handlerName() const
{
    return tr("Handler for action %1 of IO module %2").arg(typeName(m_typeNumber), moduleName());
}

void IoMRuntimeAction::doAction(const IoMPropertyValues& properties, const VariantList& variables)
{
    const QString name = handlerName();
    bool ok = true;
    const LuaRef resolved = IoMLuaUtils::createResolvedPropertyTable(m_luaState, properties, variables, name, ok);
    if (!ok) {
        logText(2, name + QStringLiteral(": Action not executed due to invalid variables"));
        return;
    }
    const LuaRef readOnly = IoMLuaUtils::makeReadOnlyTable(m_luaState, resolved, QStringLiteral("action properties"));
    const LuaRef variablesTable = IoMLuaUtils::createVariablesTable(m_luaState, variables);
    callLuaHandler(m_doActionHandler, name, {readOnly, variablesTable});
}

// ---- Triggers

IoMRuntimeTrigger<IoMInstance>::IoMRuntimeTrigger(lua_State* L, unsigned int objectId, quint16 typeNumber)
    : IoMRuntimeTca<Trigger, 41>(L, objectId), m_typeNumber(typeNumber), m_testHandler(L)
{
}

IoMRuntimeTrigger<IoMInstance>::~IoMRuntimeTrigger()
{
    m_testHandler = LuaRef();
    m_matchProperties.clear();
    m_issuesHandler = LuaRef();
    m_descriptionHandler = LuaRef();
}

QString IoMRuntimeTrigger<IoMInstance>::testHandlerName() const
{
    return tr("Test handler for trigger %1 of IO module %2").arg(typeName(m_typeNumber), moduleName());
}

QString IoMRuntimeTrigger<IoMInstance>::fire(const LuaRef& match, lua_State* L)
{
    if (!IoM::isReady())
        return QStringLiteral("Ignoring trigger:fire while IO module manager is not ready");
    LuaRef value(L);
    switch (match.type()) {
    case LUA_TTABLE:
        value = IoMLuaUtils::makeReadOnlyTable(L, match, QStringLiteral("trigger match properties"));
        break;
    case LUA_TNIL:
    case LUA_TNUMBER:
    case LUA_TSTRING:
        value = match;
        break;
    default:
        logText(2, tr("Unsupported value passed to Trigger:fire. The match value must be of type table, string, number or nil"));
        break;
    }
    const quint32 matchId = m_matchIds.allocate();
    if (matchId == 0) {
        // Posting under id 0 would hand this fire another fire's match value (or none).
        logText(2, testHandlerName() + QStringLiteral(": every match id is in use; fire dropped"));
        return QString();
    }
    m_matchProperties.emplace(matchId, std::move(value));
    TriggerEventPtr event = TriggerManager::newEvent(IoModuleEventType);
    if (!event) {
        logText(2, testHandlerName() + QStringLiteral(": no trigger event free; fire dropped"));
        clearMatchData(matchId);
        return QString();
    }
    event->time = IoM::currentTime();
    event->source = m_typeNumber;
    // The instance that fired. Should the instance have left the project while its runtime still
    // runs, the runtime's own object id (the same number) still names it.
    event->setPayloadWord(0, m_objectId);
    event->setPayloadWord(4, matchId);
    if (IoM::postTriggerEvent(std::move(event))) {
        logText(2, testHandlerName() + QStringLiteral(": the trigger queue is full; fire dropped"));
        clearMatchData(matchId);
    }
    return QString();
}

bool IoMRuntimeTrigger<IoMInstance>::callTestHandler(quint32 matchId, const IoMPropertyValues& properties, VariantList& variables)
{
    if (m_testHandler.isNil())
        return true;
    // The name needs the module and its template: formed only for a log line.
    const std::function<QString()> name = [this] { return testHandlerName(); };
    LuaRef matchData(m_luaState);
    if (const auto found = m_matchProperties.find(matchId); found != m_matchProperties.end())
        matchData = found->second;
    else
        logText(1, name() + QStringLiteral(": ")
                       + tr("Internal error. Match Properties lost. Calling test handler with nil match properties"));
    const LuaRef variablesTable = IoMLuaUtils::createVariablesTable(m_luaState, variables);
    const LuaRef values = IoMLuaUtils::createValueTable(m_luaState, properties);
    std::vector<LuaRef> arguments;
    arguments.reserve(3);
    arguments.push_back(std::move(matchData));
    arguments.push_back(IoMLuaUtils::makeReadOnlyTable(m_luaState, values, QStringLiteral("trigger properties")));
    arguments.push_back(variablesTable);
    const LuaRef result = callLuaHandler(m_testHandler, name, arguments);
    if (!result.isTrue())
        return false;
    takeUpdatedVariables(variablesTable, name, variables);
    return true;
}

void IoMRuntimeTrigger<IoMInstance>::clearMatchData(quint32 matchId)
{
    const auto found = m_matchProperties.find(matchId);
    if (found == m_matchProperties.end())
        return;
    m_matchIds.release(matchId);
    m_matchProperties.erase(found);
}
