#include "io_modules/runtime/IoMRuntimeInstance.h"

#include "io/TriggerManager.h"
#include "io_modules/IoModuleLuaFile.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaUtils.h"
#include "io_modules/runtime/IoMRuntimeModule.h"
#include "io_modules/runtime/IoMRuntimePropertyLua.h"
#include "io_modules/runtime/IoMSandbox.h"
#include "io_modules/runtime/IoModuleRequire.h"
#include "script/LuaSandbox.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include <cstring>

namespace {

constexpr const char* InstanceMeta = "IoMRuntimeInstance";
constexpr qint32 IoModuleEventType = 33;
constexpr quint16 BroadcastTypeNumber = 0xFFFE;

QString tr(const char* text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

IoMRuntimeInstance* self(lua_State* L)
{
    return static_cast<IoMRuntimeInstance*>(checkIoMHandle(L, 1, InstanceMeta, "Instance"));
}

int raiseGate(lua_State* L, const char* text)
{
    lua_pushstring(L, text);
    return lua_error(L);
}

bool older(IoMRuntimeInstance* instance, int major, int minor)
{
    return ioModuleApiOlderThan(instance->apiVersion(), major, minor);
}

void pushText(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(L, bytes.constData(), std::size_t(bytes.size()));
}

int instanceProperty(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* name = luaL_checkstring(L, 2);
    IoMRuntimeProperty<IoMInstance>* property = instance->propertyObject(QString::fromUtf8(name));
    if (!property) {
        lua_pushstring(L, "Missing property: ");
        lua_pushstring(L, name);
        lua_concat(L, 2);
        return lua_error(L);
    }
    property->getPropertyValue().push();
    return 1;
}

int instancePropertyObject(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* name = luaL_checkstring(L, 2);
    if (!lua_toboolean(L, 3) && older(instance, 2, 5))
        return raiseGate(L, "property_object requires API version 2.5 or newer");
    if (IoMRuntimeProperty<IoMInstance>* property = instance->propertyObject(QString::fromUtf8(name)))
        pushIoMRuntimeProperty(L, property);
    else
        lua_pushnil(L);
    return 1;
}

int instanceTrigger(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* name = luaL_checkstring(L, 2);
    if (auto* trigger = instance->trigger(QString::fromUtf8(name)))
        pushIoMRuntimeTrigger(L, trigger);
    else
        lua_pushnil(L);
    return 1;
}

int instanceCondition(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* name = luaL_checkstring(L, 2);
    if (auto* condition = instance->condition(QString::fromUtf8(name)))
        pushIoMRuntimeCondition(L, condition);
    else
        lua_pushnil(L);
    return 1;
}

int instanceAction(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* name = luaL_checkstring(L, 2);
    if (auto* action = instance->action(QString::fromUtf8(name)))
        pushIoMRuntimeAction(L, action);
    else
        lua_pushnil(L);
    return 1;
}

int instanceBroadcast(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    instance->broadcast(LuaRef::fromStack(L, 2));
    return 0;
}

int instanceGetStatus(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    if (older(instance, 2, 2))
        return raiseGate(L, "get_status requires API version 2.2 or newer");
    const char* key = luaL_checkstring(L, 2);
    const QString name = QString::fromUtf8(key);
    if (instance->hasStatusKey(name)) {
        pushText(L, instance->statusValue(name));
    } else {
        logIoMText(2, tr("instance:get_status called on %1 with invalid key %2").arg(instance->displayName(), name));
        lua_pushnil(L);
    }
    return 1;
}

int instanceSetStatus(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    if (older(instance, 2, 2))
        return raiseGate(L, "set_status requires API version 2.2 or newer");
    const char* key = luaL_checkstring(L, 2);
    const char* value = luaL_checkstring(L, 3);
    const QString name = QString::fromUtf8(key);
    if (instance->hasStatusKey(name))
        instance->setStatusValue(name, QString::fromUtf8(value));
    else
        logIoMText(2, tr("instance:set_status called on %1 with invalid key %2").arg(instance->displayName(), name));
    return 0;
}

int handlerOf(const char* key)
{
    if (std::strcmp(key, "initialise") == 0 || std::strcmp(key, "initialize") == 0)
        return IoMRuntimeInstance::Initialise;
    if (std::strcmp(key, "cleanup") == 0)
        return IoMRuntimeInstance::Cleanup;
    if (std::strcmp(key, "net_up") == 0)
        return IoMRuntimeInstance::NetUp;
    if (std::strcmp(key, "net_down") == 0)
        return IoMRuntimeInstance::NetDown;
    if (std::strcmp(key, "time_change") == 0)
        return IoMRuntimeInstance::TimeChange;
    if (std::strcmp(key, "broadcast_event") == 0)
        return IoMRuntimeInstance::BroadcastEvent;
    return -1;
}

struct Method {
    const char* name;
    lua_CFunction function;
};
constexpr Method Methods[] = {
    {"property", &instanceProperty},   {"property_object", &instancePropertyObject},
    {"trigger", &instanceTrigger},     {"condition", &instanceCondition},
    {"action", &instanceAction},       {"broadcast", &instanceBroadcast},
    {"get_status", &instanceGetStatus}, {"set_status", &instanceSetStatus},
};

int instanceIndex(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* key = luaL_checkstring(L, 2);
    for (const Method& method : Methods) {
        if (std::strcmp(key, method.name) == 0) {
            lua_pushcfunction(L, method.function);
            return 1;
        }
    }
    if (std::strcmp(key, "name") == 0) {
        pushText(L, instance->displayName());
        return 1;
    }
    const int slot = handlerOf(key);
    if (slot < 0) {
        lua_pushnil(L);
        return 1;
    }
    if (slot == IoMRuntimeInstance::TimeChange && older(instance, 2, 1))
        return raiseGate(L, "time_change requires API version 2.1 or newer");
    instance->handler(slot).push();
    return 1;
}

int instanceNewIndex(lua_State* L)
{
    IoMRuntimeInstance* instance = self(L);
    const char* key = luaL_checkstring(L, 2);
    const int slot = handlerOf(key);
    if (slot < 0)
        return luaL_error(L, "no writable member '%s' in Instance", key);
    if (slot == IoMRuntimeInstance::TimeChange && older(instance, 2, 1))
        return raiseGate(L, "time_change requires API version 2.1 or newer");
    instance->handler(slot) = LuaRef::fromStack(L, 3);
    return 0;
}

LuaRef trueRef(lua_State* L)
{
    lua_pushboolean(L, 1);
    return LuaRef::pop(L);
}

} // namespace

QString ioModuleInstanceDisplayName(const IoMInstance* instance, const IoModule* module)
{
    if (!instance)
        return QString();
    const QString& name = instance->userObjectId().getUserName();
    if (!name.isEmpty())
        return name;
    return (module ? module->package().name : QString()) + QLatin1Char(' ')
           + QString::number(instance->userObjectId().getUserNumber());
}

IoMRuntimeInstance::IoMRuntimeInstance(lua_State* L, unsigned int instanceId, const QString& moduleFolder,
                                       IoMStatusPublisher& publisher)
    : m_instance(Archive::getObject(IoMInstance::ArrayId, instanceId)), m_luaState(L), m_instanceId(instanceId),
      m_moduleFolder(moduleFolder), m_statusPublisher(publisher)
{
    if (m_instance)
        m_module = Archive::ConstObjectPtr<IoModule>(Archive::getObject(IoModule::ArrayId, m_instance->moduleNumber()));
    for (LuaRef& handler : m_handlers)
        handler = LuaRef(L);
    if (!m_module)
        return;
    for (const quint32 kind : {16u, 17u, 18u}) {
        const IoMTemplateList& templates = m_module->findTemplates(kind);
        for (std::size_t p = 0; p < templates.size(); ++p) {
            const quint16 number = m_module->typeNumber(kind, quint16(p));
            const QString& name = templates[p].name;
            if (kind == 16)
                m_triggers[name] = std::make_unique<IoMRuntimeTrigger<IoMInstance>>(L, instanceId, number);
            else if (kind == 17)
                m_conditions[name] = std::make_unique<IoMRuntimeCondition>(L, instanceId, number);
            else
                m_actions[name] = std::make_unique<IoMRuntimeAction>(L, instanceId, number);
            m_typeNames[IoMTypeKey{kind, number}] = name;
        }
    }
    for (const IoMPropertyTemplate& property : m_module->configuration().instanceProperties())
        m_properties[property.name] = std::make_unique<IoMRuntimeProperty<IoMInstance>>(L, instanceId, property.name);
    for (const IoMInstanceStatusVariable& variable : m_module->configuration().instanceStatusVariables())
        m_status[variable.key()] = QString();
}

IoMRuntimeInstance::~IoMRuntimeInstance()
{
    callCleanupHandler();
    removeSandboxEnvironment(m_luaState, m_environment);
    lua_gc(m_luaState, LUA_GCCOLLECT, 0);
    lua_gc(m_luaState, LUA_GCCOLLECT, 0);
    for (LuaRef& handler : m_handlers)
        handler = LuaRef();
    m_triggers.clear();
    m_properties.clear();
    m_conditions.clear();
    m_actions.clear();
}

QString IoMRuntimeInstance::displayName() const
{
    return ioModuleInstanceDisplayName(m_instance.get(), m_module.get());
}

SoftwareVersion IoMRuntimeInstance::apiVersion() const
{
    return m_module ? m_module->package().ioModuleApiVersion : SoftwareVersion();
}

void IoMRuntimeInstance::runScript(const QByteArray& source, bool scrambled, IoMRuntimeModule* module)
{
    if (!m_module)
        return;
    lua_State* L = m_luaState;
    const IoMPackage& package = m_module->package();
    m_environment = createSandboxEnvironment(L, package.ioModuleApiVersion, package.controllerApiVersion);
    pushSandboxEnvironment(L, m_environment);
    if (ioModuleApiOlderThan(package.ioModuleApiVersion, 2, 0)) {
        pushLuaObject(L);
        lua_setfield(L, -2, "module");
    } else {
        if (module)
            module->pushInstanceEnvModule(L);
        else
            lua_pushnil(L);
        lua_setfield(L, -2, "module");
        pushLuaObject(L);
        lua_setfield(L, -2, "instance");
    }
    pushIoModuleRequire(L, m_moduleFolder, m_environment);
    lua_setfield(L, -2, "require");
    pushIoModulePackageTable(L, package, m_environment);
    lua_setfield(L, -2, "package");
    lua_pop(L, 1);

    if (loadIoModuleLuaChunk(L, source, scrambled, package.name) != LUA_OK) {
        lua_pop(L, 1);
        return;
    }
    pushEnvironmentProxy(L, m_environment);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    LuaSandbox::startRunOf(L);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const QString error = luaMessage(L, -1);
        lua_pop(L, 1);
        logIoMText(2, tr("Error while running instance Lua script for IO module %1 [%2]").arg(package.name, error));
    }
}

void IoMRuntimeInstance::callInitialiseHandler()
{
    callLuaHandler(m_handlers[Initialise], QStringLiteral("Module initialise handler"));
    logIoMText(4, QStringLiteral("Initialised IO module instance: %1, module memory usage %2 KiB\n")
                      .arg(displayName(), ioMMemoryText(luaMemoryInUse(m_luaState))));
}

void IoMRuntimeInstance::callCleanupHandler()
{
    callLuaHandler(m_handlers[Cleanup], QStringLiteral("Module cleanup handler"));
}

void IoMRuntimeInstance::callTimeChangeHandler()
{
    callLuaHandler(m_handlers[TimeChange], QStringLiteral("Module time_change handler"));
}

void IoMRuntimeInstance::callNetUpHandler(bool flag)
{
    if (flag)
        callLuaHandler(m_handlers[NetUp], QStringLiteral("Module net_up handler"), {trueRef(m_luaState)});
}

void IoMRuntimeInstance::callNetDownHandler(bool flag)
{
    if (flag)
        callLuaHandler(m_handlers[NetDown], QStringLiteral("Module net_down handler"), {trueRef(m_luaState)});
}

void IoMRuntimeInstance::callBroadcastEventHandler(const VariantList& variables)
{
    if (m_handlers[BroadcastEvent].isNil())
        return;
    const LuaRef table = IoMLuaUtils::createVariablesTable(m_luaState, variables, 1);
    callLuaHandler(m_handlers[BroadcastEvent], QStringLiteral("Module broadcast_event handler"), {table});
}

bool IoMRuntimeInstance::testTrigger(quint32 matchId, const IoMTriggerData& data, VariantList& variables)
{
    const auto name = m_typeNames.find(IoMTypeKey{16, data.typeIndex});
    const auto trigger = name == m_typeNames.end() ? m_triggers.end() : m_triggers.find(name->second);
    if (trigger == m_triggers.end()) {
        logIoMText(1, tr("Unable to find a trigger matching the type fired."));
        return false;
    }
    return trigger->second->callTestHandler(matchId, data.values, variables);
}

void IoMRuntimeInstance::clearTriggerMatchData(quint16 typeNumber, quint32 matchId)
{
    const auto name = m_typeNames.find(IoMTypeKey{16, typeNumber});
    if (name == m_typeNames.end())
        return;
    const auto trigger = m_triggers.find(name->second);
    if (trigger != m_triggers.end())
        trigger->second->clearMatchData(matchId);
}

bool IoMRuntimeInstance::evaluateCondition(const IoMTriggerData& data, VariantList& variables)
{
    const auto name = m_typeNames.find(IoMTypeKey{17, data.typeIndex});
    const auto condition = name == m_typeNames.end() ? m_conditions.end() : m_conditions.find(name->second);
    if (condition == m_conditions.end()) {
        logIoMText(1, tr("Unable to find a condition."));
        return false;
    }
    return condition->second->evaluate(data.values, variables);
}

void IoMRuntimeInstance::doAction(const IoMTriggerData& data, const VariantList& variables)
{
    const auto name = m_typeNames.find(IoMTypeKey{18, data.typeIndex});
    const auto action = name == m_typeNames.end() ? m_actions.end() : m_actions.find(name->second);
    if (action == m_actions.end()) {
        logIoMText(1, tr("Unable to find action."));
        return;
    }
    action->second->doAction(data.values, variables);
}

QString IoMRuntimeInstance::getDescription(const IoMTypeKey& key, quint32 objectId)
{
    const auto name = m_typeNames.find(key);
    if (name == m_typeNames.end())
        return QString();
    switch (key.kind) {
    case 16:
        if (auto* t = trigger(name->second))
            return t->callDescriptionHandler(objectId);
        break;
    case 17:
        if (auto* c = condition(name->second))
            return c->callDescriptionHandler(objectId);
        break;
    case 18:
        if (auto* a = action(name->second))
            return a->callDescriptionHandler(objectId);
        break;
    default:
        break;
    }
    return QString();
}

QStringList IoMRuntimeInstance::getIssues(const IoMTypeKey& key, quint32 objectId)
{
    const auto name = m_typeNames.find(key);
    if (name == m_typeNames.end())
        return {};
    switch (key.kind) {
    case 16:
        if (auto* t = trigger(name->second))
            return t->callIssuesHandler(objectId);
        break;
    case 17:
        if (auto* c = condition(name->second))
            return c->callIssuesHandler(objectId);
        break;
    case 18:
        if (auto* a = action(name->second))
            return a->callIssuesHandler(objectId);
        break;
    default:
        break;
    }
    return {};
}

namespace {
template <class Map>
auto findIn(const Map& map, const QString& name) -> decltype(map.begin()->second.get())
{
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}
} // namespace

IoMRuntimeProperty<IoMInstance>* IoMRuntimeInstance::propertyObject(const QString& name) const { return findIn(m_properties, name); }
IoMRuntimeTrigger<IoMInstance>* IoMRuntimeInstance::trigger(const QString& name) const { return findIn(m_triggers, name); }
IoMRuntimeCondition* IoMRuntimeInstance::condition(const QString& name) const { return findIn(m_conditions, name); }
IoMRuntimeAction* IoMRuntimeInstance::action(const QString& name) const { return findIn(m_actions, name); }

QString IoMRuntimeInstance::statusValue(const QString& key) const
{
    const auto it = m_status.find(key);
    return it == m_status.end() ? QString() : it->second;
}

void IoMRuntimeInstance::setStatusValue(const QString& key, const QString& value)
{
    m_status[key] = value;
    m_statusPublisher.setStatus(m_instanceId, key, value);
}

void IoMRuntimeInstance::broadcast(const LuaRef& variables)
{
    VariantList list;
    if (!variables.isNil())
        list = IoMLuaUtils::readVariablesTable(variables, [this] {
            return tr("Broadcast from IO module instance %1: ").arg(displayName());
        });
    list.push_back(Variant::integer(qint32(m_instanceId)));
    TriggerEventPtr event = TriggerManager::newEvent(IoModuleEventType);
    if (!event) {
        logIoMText(2, tr("Broadcast from IO module instance %1: no trigger event free; broadcast dropped").arg(displayName()));
        return;
    }
    event->time = IoM::currentTime();
    event->source = BroadcastTypeNumber;
    event->setPayloadWord(0, 0xFFFFFFFFu);
    event->setPayloadWord(4, 0xFFFFFFFFu);
    event->capturedVariables = std::move(list);
    if (IoM::postTriggerEvent(std::move(event)))
        logIoMText(2, tr("Broadcast from IO module instance %1: the trigger queue is full; broadcast dropped").arg(displayName()));
}

void IoMRuntimeInstance::pushLuaObject(lua_State* L)
{
    if (luaL_newmetatable(L, InstanceMeta)) {
        lua_pushcfunction(L, &instanceIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &instanceNewIndex);
        lua_setfield(L, -2, "__newindex");
    }
    lua_pop(L, 1);
    pushIoMHandle(L, m_luaHandle, this, InstanceMeta);
}
