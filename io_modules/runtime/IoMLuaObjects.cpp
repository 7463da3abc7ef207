#include "io_modules/runtime/IoMLuaObjects.h"

#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMGpio.h"
#include "io_modules/runtime/IoMSerial.h"
#include "io_modules/runtime/IoMTimers.h"

#include <lua.hpp>

#include <atomic>

namespace LuaBind {
const ClassTag Bound<SerialResource>::tag{"SerialInterface"};
const ClassTag Bound<DigitalInputResource>::tag{"DigitalInputInterface"};
const ClassTag Bound<DigitalOutputResource>::tag{"DigitalOutputInterface"};
const ClassTag Bound<AnalogInputResource>::tag{"AnalogInputInterface"};
} // namespace LuaBind

namespace {

// The registry key of the weak table from object address to its userdata.
const char knownObjectsKey = 0;

void pushKnownObjects(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &knownObjectsKey) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &knownObjectsKey);
}

std::atomic<IoMRuntimeServices*> g_services{nullptr};

template <class R>
void registerResourceClass(lua_State* L)
{
    LuaBind::ClassBuilder<R>(L, 0).end();
}

} // namespace

IoMRuntimeServices::IoMRuntimeServices()
    : alarms(std::make_unique<IoMAlarmService>())
    , gpio(std::make_unique<IoMGpioRegistry>())
    , serial(std::make_unique<IoMSerialManager>())
    , stopwatches(std::make_unique<IoMStopwatchService>())
    , timers(std::make_unique<IoMTimerService>())
{
}

IoMRuntimeServices::~IoMRuntimeServices() = default;

void IoMRuntimeServices::refresh(qint64 engineTime)
{
    gpio->refresh();
    serial->discardOutput();
    refreshAlarms(*alarms);
    refreshStopwatches(*stopwatches, engineTime);
    refreshTimers(*timers, engineTime);
}

namespace IoM {

void setRuntimeServices(IoMRuntimeServices* services) { g_services.store(services); }
IoMAlarmService* alarmService()
{
    IoMRuntimeServices* s = g_services.load();
    return s ? s->alarms.get() : nullptr;
}
IoMGpioRegistry* ioService()
{
    IoMRuntimeServices* s = g_services.load();
    return s ? s->gpio.get() : nullptr;
}
IoMSerialManager* serialService()
{
    IoMRuntimeServices* s = g_services.load();
    return s ? s->serial.get() : nullptr;
}
IoMStopwatchService* stopwatchService()
{
    IoMRuntimeServices* s = g_services.load();
    return s ? s->stopwatches.get() : nullptr;
}
IoMTimerService* timerService()
{
    IoMRuntimeServices* s = g_services.load();
    return s ? s->timers.get() : nullptr;
}

} // namespace IoM

namespace IoMLuaObjects {

lua_State* mainState(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

void pushRef(lua_State* L, const LuaRef& ref)
{
    lua_State* owner = ref.state();
    if (!owner || ref.isNil()) {
        lua_pushnil(L);
        return;
    }
    ref.push();
    if (owner != L)
        lua_xmove(owner, L, 1);
}

LuaRef keep(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    lua_State* main = mainState(L);
    lua_pushvalue(L, index);
    if (main != L)
        lua_xmove(L, main, 1);
    return LuaRef::pop(main);
}

bool pushKnown(lua_State* L, const void* object)
{
    pushKnownObjects(L);
    if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

void remember(lua_State* L, const void* object)
{
    pushKnownObjects(L);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, object);
    lua_pop(L, 1);
}

void registerClassTable(lua_State* L, const char* nameSpace, const char* name, lua_CFunction constructor,
                        const std::vector<std::pair<const char*, lua_Integer>>& constants)
{
    LuaBind::pushTarget(L, nameSpace);
    // A property table, so the constants are read-only: assigning one raises an error.
    LuaBind::pushPropertyTable(L);
    if (constructor) {
        lua_pushcfunction(L, constructor);
        lua_setfield(L, -2, "new");
    }
    for (const auto& [constant, value] : constants)
        LuaBind::setConstant(L, -1, constant, value);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

bool pushIoResource(lua_State* L, const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<SerialResource>())
        LuaBind::push<SerialResource>(L, 0, value.value<SerialResource>());
    else if (type == QMetaType::fromType<DigitalInputResource>())
        LuaBind::push<DigitalInputResource>(L, 0, value.value<DigitalInputResource>());
    else if (type == QMetaType::fromType<DigitalOutputResource>())
        LuaBind::push<DigitalOutputResource>(L, 0, value.value<DigitalOutputResource>());
    else if (type == QMetaType::fromType<AnalogInputResource>())
        LuaBind::push<AnalogInputResource>(L, 0, value.value<AnalogInputResource>());
    else
        return false;
    return true;
}

} // namespace IoMLuaObjects

void registerIoMResourceClasses(lua_State* L)
{
    registerResourceClass<SerialResource>(L);
    registerResourceClass<DigitalInputResource>(L);
    registerResourceClass<DigitalOutputResource>(L);
    registerResourceClass<AnalogInputResource>(L);
    // Their class tables have no members: the values come only from properties.
    IoMLuaObjects::registerClassTable(L, nullptr, "SerialInterface", nullptr);
    IoMLuaObjects::registerClassTable(L, "gpio", "DigitalInputInterface", nullptr);
    IoMLuaObjects::registerClassTable(L, "gpio", "DigitalOutputInterface", nullptr);
    IoMLuaObjects::registerClassTable(L, "gpio", "AnalogInputInterface", nullptr);
}
