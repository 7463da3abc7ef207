#include "io_modules/runtime/IoMRuntimeModule.h"

#include "io/LogMessage.h"
#include "io_modules/IoModuleLuaFile.h"
#include "io_modules/runtime/IoMLuaApi.h"
#include "io_modules/runtime/IoMLuaUtils.h"
#include "io_modules/runtime/IoMRuntimePropertyLua.h"
#include "io_modules/runtime/IoMSandbox.h"
#include "io_modules/runtime/IoModuleRequire.h"
#include "script/ScriptApi.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include <cstring>

namespace {

constexpr const char* ModuleMeta = "IoMRuntimeModule";
constexpr const char* EnvModuleMeta = "IoMInstanceEnvModule";

QString tr(const char* text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

IoMRuntimeModule* self(lua_State* L, const char* meta = ModuleMeta)
{
    return static_cast<IoMRuntimeModule*>(checkIoMHandle(L, 1, meta, "Module"));
}

// Raises the text as a Lua error, the text itself the message (never a format).
int raise(lua_State* L, const char* text)
{
    lua_pushstring(L, text);
    return lua_error(L);
}

bool older(IoMRuntimeModule* module, int major, int minor)
{
    return ioModuleApiOlderThan(module->apiVersion(), major, minor);
}

void pushText(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(L, bytes.constData(), std::size_t(bytes.size()));
}

int moduleProperty(lua_State* L)
{
    IoMRuntimeModule* module = self(L, lua_toboolean(L, lua_upvalueindex(1)) ? EnvModuleMeta : ModuleMeta);
    const char* name = luaL_checkstring(L, 2);
    IoMRuntimeProperty<IoModule>* property = module->propertyObject(QString::fromUtf8(name));
    if (!property) {
        lua_pushstring(L, "Missing property: ");
        lua_pushstring(L, name);
        lua_concat(L, 2);
        return lua_error(L);
    }
    property->getPropertyValue().push();
    return 1;
}

int modulePropertyObject(lua_State* L)
{
    IoMRuntimeModule* module = self(L, lua_toboolean(L, lua_upvalueindex(1)) ? EnvModuleMeta : ModuleMeta);
    const char* name = luaL_checkstring(L, 2);
    const bool internal = lua_toboolean(L, 3) != 0;
    if (!internal && older(module, 2, 5))
        return raise(L, "property_object requires API version 2.5 or newer");
    IoMRuntimeProperty<IoModule>* property = module->propertyObject(QString::fromUtf8(name));
    if (property)
        pushIoMRuntimeProperty(L, property);
    else
        lua_pushnil(L);
    return 1;
}

int moduleTrigger(lua_State* L)
{
    IoMRuntimeModule* module = self(L, lua_toboolean(L, lua_upvalueindex(1)) ? EnvModuleMeta : ModuleMeta);
    const char* name = luaL_checkstring(L, 2);
    IoMRuntimeTrigger<IoModule>* trigger = module->trigger(QString::fromUtf8(name));
    if (trigger)
        pushIoMRuntimeTrigger(L, trigger);
    else
        lua_pushnil(L);
    return 1;
}

// The handler slot of a field name, or -1.
int handlerOf(const char* key)
{
    if (std::strcmp(key, "initialise") == 0 || std::strcmp(key, "initialize") == 0)
        return IoMRuntimeModule::Initialise;
    if (std::strcmp(key, "cleanup") == 0)
        return IoMRuntimeModule::Cleanup;
    if (std::strcmp(key, "net_up") == 0)
        return IoMRuntimeModule::NetUp;
    if (std::strcmp(key, "net_down") == 0)
        return IoMRuntimeModule::NetDown;
    if (std::strcmp(key, "time_change") == 0)
        return IoMRuntimeModule::TimeChange;
    return -1;
}

// The members both views share; false for another key.
bool pushCommon(lua_State* L, IoMRuntimeModule* module, const char* key, bool envView)
{
    const auto method = [&](lua_CFunction f) {
        lua_pushboolean(L, envView);
        lua_pushcclosure(L, f, 1);
    };
    if (std::strcmp(key, "property") == 0)
        method(&moduleProperty);
    else if (std::strcmp(key, "property_object") == 0)
        method(&modulePropertyObject);
    else if (std::strcmp(key, "trigger") == 0)
        method(&moduleTrigger);
    else if (std::strcmp(key, "shared_table") == 0)
        module->sharedTable().push();
    else if (std::strcmp(key, "name") == 0 || std::strcmp(key, "version") == 0 || std::strcmp(key, "api_version") == 0) {
        if (older(module, 2, 2)) {
            lua_pushstring(L, key);
            lua_pushstring(L, " requires API version 2.2 or newer");
            lua_concat(L, 2);
            lua_error(L);
        }
        const Archive::ConstObjectPtr<IoModule>& object = module->module();
        if (!object)
            lua_pushnil(L);
        else if (key[0] == 'n')
            pushText(L, object->package().name);
        else if (key[0] == 'v')
            pushText(L, object->package().version.toString());
        else
            pushText(L, object->package().ioModuleApiVersion.toString());
    } else {
        return false;
    }
    return true;
}

int moduleIndex(lua_State* L)
{
    IoMRuntimeModule* module = self(L);
    const char* key = luaL_checkstring(L, 2);
    if (pushCommon(L, module, key, false))
        return 1;
    const int slot = handlerOf(key);
    if (slot < 0) {
        lua_pushnil(L);
        return 1;
    }
    if (slot == IoMRuntimeModule::TimeChange && older(module, 2, 1))
        return raise(L, "time_change requires API version 2.1 or newer");
    module->handler(slot).push();
    return 1;
}

int moduleNewIndex(lua_State* L)
{
    IoMRuntimeModule* module = self(L);
    const char* key = luaL_checkstring(L, 2);
    const int slot = handlerOf(key);
    if (slot < 0)
        return luaL_error(L, "no writable member '%s' in Module", key);
    if (slot == IoMRuntimeModule::TimeChange && older(module, 2, 1))
        return raise(L, "time_change requires API version 2.1 or newer");
    module->handler(slot) = LuaRef::fromStack(L, 3);
    return 0;
}

int envModuleIndex(lua_State* L)
{
    IoMRuntimeModule* module = self(L, EnvModuleMeta);
    const char* key = luaL_checkstring(L, 2);
    if (!pushCommon(L, module, key, true))
        lua_pushnil(L);
    return 1;
}

int envModuleNewIndex(lua_State* L)
{
    return luaL_error(L, "no writable member '%s' in InstanceEnvModule", luaL_checkstring(L, 2));
}

void makeMetatable(lua_State* L, const char* meta, lua_CFunction index, lua_CFunction newIndex)
{
    if (luaL_newmetatable(L, meta)) {
        lua_pushcfunction(L, index);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, newIndex);
        lua_setfield(L, -2, "__newindex");
    }
    lua_pop(L, 1);
}

} // namespace

void logIoMText(int level, const QString& text)
{
    logMessage(5, level, "%s", text.toUtf8().constData());
}

QString ioMMemoryText(quint64 bytes)
{
    return QStringLiteral("%1.%2").arg(bytes / 1024).arg((bytes % 1024) * 100 / 1024, 2, 10, QLatin1Char('0'));
}

quint64 luaMemoryInUse(lua_State* L)
{
    return quint64(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + quint64(lua_gc(L, LUA_GCCOUNTB, 0));
}

IoMRuntimeModule::IoMRuntimeModule(unsigned int moduleId, const QString& folder)
    : m_moduleId(moduleId), m_module(Archive::getObject(IoModule::ArrayId, moduleId)), m_folder(folder)
{
    m_sandbox.setMemoryCap(MemoryCap);
    m_sandbox.setInstructionBudget(InstructionBudget);
    if (!m_sandbox.create() || !openScriptLibraries(m_sandbox.state())) {
        m_sandbox.close();
        return;
    }
    m_state = m_sandbox.state();
    for (int version = 1; version <= ScriptApi::LatestVersion; ++version) {
        const QByteArray name = "controllerV" + QByteArray::number(version);
        ScriptApi::registerFunctions(m_state, version, name.constData());
    }
    registerIoModuleApi(m_state);
    makeMetatable(m_state, ModuleMeta, &moduleIndex, &moduleNewIndex);
    makeMetatable(m_state, EnvModuleMeta, &envModuleIndex, &envModuleNewIndex);

    lua_newtable(m_state);
    m_sharedTable = LuaRef::pop(m_state);
    for (LuaRef& handler : m_handlers)
        handler = LuaRef(m_state);
    if (!m_module)
        return;

    const IoMTemplateList& triggers = m_module->findTemplates(16);
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        const quint16 number = m_module->typeNumber(16, quint16(i));
        m_triggers[triggers[i].name] = std::make_unique<IoMRuntimeTrigger<IoModule>>(m_state, moduleId, number);
        m_typeNames[IoMTypeKey{16, number}] = triggers[i].name;
    }
    for (const auto& [name, value] : m_module->propertyValues())
        m_properties[name] = std::make_unique<IoMRuntimeProperty<IoModule>>(m_state, moduleId, name);
}

IoMRuntimeModule::~IoMRuntimeModule()
{
    if (!m_state)
        return;
    callCleanupHandler();
    m_triggers.clear();
    m_properties.clear();
    m_typeNames.clear();
    for (LuaRef& handler : m_handlers)
        handler = LuaRef();
    m_sharedTable = LuaRef();
    removeSandboxEnvironment(m_state, m_sandboxKey);
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    m_sandbox.close();
    m_state = nullptr;
}

QString IoMRuntimeModule::name() const
{
    return m_module ? m_module->package().name : QString();
}

SoftwareVersion IoMRuntimeModule::apiVersion() const
{
    return m_module ? m_module->package().ioModuleApiVersion : SoftwareVersion();
}

void IoMRuntimeModule::runScript(const QByteArray& source, bool scrambled)
{
    if (!m_state || !m_module)
        return;
    lua_State* L = m_state;
    const IoMPackage& package = m_module->package();
    m_sandboxKey = createSandboxEnvironment(L, package.ioModuleApiVersion, package.controllerApiVersion);
    lua_newtable(L);
    m_sharedTable = LuaRef::pop(L);

    pushSandboxEnvironment(L, m_sandboxKey);
    pushLuaObject(L);
    lua_setfield(L, -2, "module");
    pushIoModuleRequire(L, m_folder, m_sandboxKey);
    lua_setfield(L, -2, "require");
    pushIoModulePackageTable(L, package, m_sandboxKey);
    lua_setfield(L, -2, "package");
    lua_pop(L, 1);

    const QString chunkName = tr("%1 module script").arg(package.name);
    if (loadIoModuleLuaChunk(L, source, scrambled, chunkName) != LUA_OK) {
        lua_pop(L, 1);
        return;
    }
    pushEnvironmentProxy(L, m_sandboxKey);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    LuaSandbox::startRunOf(L);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const QString error = luaMessage(L, -1);
        lua_pop(L, 1);
        logIoMText(2, tr("Error while running module Lua script for IO module %1 [%2]").arg(package.name, error));
    }
}

namespace {
LuaRef trueRef(lua_State* L)
{
    lua_pushboolean(L, 1);
    return LuaRef::pop(L);
}
} // namespace

void IoMRuntimeModule::callInitialiseHandler()
{
    if (!m_state)
        return;
    callLuaHandler(m_handlers[Initialise], QStringLiteral("Module initialise handler"));
    logIoMText(4, QStringLiteral("Initialised IO module: %1, module memory usage %2 KiB\n")
                      .arg(name(), ioMMemoryText(luaMemoryInUse(m_state))));
}

void IoMRuntimeModule::callCleanupHandler()
{
    if (m_state)
        callLuaHandler(m_handlers[Cleanup], QStringLiteral("Module cleanup handler"));
}

void IoMRuntimeModule::callTimeChangeHandler()
{
    if (m_state)
        callLuaHandler(m_handlers[TimeChange], QStringLiteral("Module time_change handler"));
}

void IoMRuntimeModule::callNetUpHandler(bool flag)
{
    if (m_state && flag)
        callLuaHandler(m_handlers[NetUp], QStringLiteral("Module net_up handler"), {trueRef(m_state)});
}

void IoMRuntimeModule::callNetDownHandler(bool flag)
{
    if (m_state && flag)
        callLuaHandler(m_handlers[NetDown], QStringLiteral("Module net_down handler"), {trueRef(m_state)});
}

void IoMRuntimeModule::collectGarbageStep()
{
    if (m_state)
        lua_gc(m_state, LUA_GCSTEP, 0);
}

QString IoMRuntimeModule::getTriggerDescription(quint32 arrayId, quint16 typeNumber, quint32 objectId, bool& found)
{
    found = false;
    if (arrayId != 16)
        return {};
    const auto name = m_typeNames.find(IoMTypeKey{arrayId, typeNumber});
    if (name == m_typeNames.end())
        return {};
    const auto trigger = m_triggers.find(name->second);
    if (trigger == m_triggers.end())
        return {};
    found = true;
    return trigger->second->callDescriptionHandler(objectId);
}

IoMRuntimeProperty<IoModule>* IoMRuntimeModule::propertyObject(const QString& name) const
{
    const auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second.get();
}

IoMRuntimeTrigger<IoModule>* IoMRuntimeModule::trigger(const QString& name) const
{
    const auto it = m_triggers.find(name);
    return it == m_triggers.end() ? nullptr : it->second.get();
}

void IoMRuntimeModule::pushLuaObject(lua_State* L)
{
    pushIoMHandle(L, m_luaHandle, this, ModuleMeta);
}

void IoMRuntimeModule::pushInstanceEnvModule(lua_State* L)
{
    pushIoMHandle(L, m_luaHandle, this, EnvModuleMeta);
}
