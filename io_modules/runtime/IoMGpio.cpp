#include "io_modules/runtime/IoMGpio.h"

#include "io_modules/runtime/IoMClassTables.h"

#include "io/LogMessage.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMLuaUtils.h"

#include <lua.hpp>

IOM_LUA_SHARED_CLASS(IoMAnalogInput)
IOM_LUA_SHARED_CLASS(IoMDigitalInput)
IOM_LUA_SHARED_CLASS(IoMDigitalOutput)

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMAnalogInput>>::tag{"AnalogInput"};
const ClassTag Bound<std::shared_ptr<IoMDigitalInput>>::tag{"DigitalInput"};
const ClassTag Bound<std::shared_ptr<IoMDigitalOutput>>::tag{"DigitalOutput"};
} // namespace LuaBind

// ---- Registry

bool IoMGpioRegistry::bindAnalogInput(const AnalogInputResource& resource, LevelCallback levelChanged)
{
    if (m_levels.count(resource))
        return false;
    m_levels[resource] = 0;
    m_levelCallbacks[resource] = std::move(levelChanged);
    return true;
}

void IoMGpioRegistry::unbindAnalogInput(const AnalogInputResource& resource)
{
    m_levels.erase(resource);
    m_levelCallbacks.erase(resource);
}

bool IoMGpioRegistry::analogLevel(const AnalogInputResource& resource, quint8& level) const
{
    const auto it = m_levels.find(resource);
    if (it == m_levels.end())
        return false;
    level = it->second;
    return true;
}

void IoMGpioRegistry::setAnalogLevel(const AnalogInputResource& resource, quint8 level)
{
    const auto it = m_levels.find(resource);
    if (it == m_levels.end())
        return;
    it->second = level;
    // A copy: the callback may unbind the resource (and so destroy the stored one) while it runs.
    const LevelCallback callback = m_levelCallbacks[resource];
    if (callback)
        callback(level);
}

bool IoMGpioRegistry::bindDigitalInput(const DigitalInputResource& resource, StateCallback stateChanged,
                                       StateCallback held, StateCallback repeat)
{
    if (m_inputStates.count(resource))
        return false;
    m_inputStates[resource] = 0;
    m_digitalCallbacks[resource] = {std::move(stateChanged), std::move(held), std::move(repeat)};
    return true;
}

void IoMGpioRegistry::unbindDigitalInput(const DigitalInputResource& resource)
{
    m_inputStates.erase(resource);
    m_digitalCallbacks.erase(resource);
}

bool IoMGpioRegistry::digitalInputState(const DigitalInputResource& resource, bool& state, bool& held) const
{
    const auto it = m_inputStates.find(resource);
    if (it == m_inputStates.end())
        return false;
    state = it->second == 1;
    held = it->second == 2 || it->second == 3;
    return true;
}

bool IoMGpioRegistry::bindDigitalOutput(const DigitalOutputResource& resource)
{
    if (m_outputs.count(resource))
        return false;
    m_outputs[resource] = false;
    return true;
}

void IoMGpioRegistry::unbindDigitalOutput(const DigitalOutputResource& resource)
{
    m_outputs.erase(resource);
}

void IoMGpioRegistry::setDigitalOutputState(const DigitalOutputResource& resource, bool state)
{
    if (const auto it = m_outputs.find(resource); it != m_outputs.end())
        it->second = state;
}

bool IoMGpioRegistry::digitalOutputState(const DigitalOutputResource& resource, bool& state) const
{
    const auto it = m_outputs.find(resource);
    if (it == m_outputs.end())
        return false;
    state = it->second;
    return true;
}

// ---- Objects

namespace {

// A callback the registry keeps for an object: it reaches the object only while the object
// lives, so a callback of a destroyed object is never run.
template <class T, class Value>
std::function<void(Value)> callbackTo(const std::shared_ptr<T>& object, LuaRef T::*handler, const char* name)
{
    std::weak_ptr<T> weak = object;
    return [weak, handler, name](Value value) {
        const auto held = weak.lock();
        if (!held || (held.get()->*handler).isNil())
            return;
        lua_State* L = (held.get()->*handler).state();
        IoMLuaObjects::push(L, held);
        std::vector<LuaRef> arguments{LuaRef::pop(L)};
        if constexpr (std::is_same_v<Value, bool>)
            lua_pushboolean(L, value);
        else
            lua_pushinteger(L, lua_Integer(value));
        arguments.push_back(LuaRef::pop(L));
        callLuaHandler(held.get()->*handler, QString::fromLatin1(name), arguments);
    };
}

} // namespace

bool IoMAnalogInput::bind(const AnalogInputResource& resource)
{
    if (!m_registry->bindAnalogInput(
            resource, callbackTo<IoMAnalogInput, quint8>(shared_from_this(), &IoMAnalogInput::levelChangedHandler,
                                                         "AnalogInput level_changed_handler")))
        return false;
    m_resource = resource;
    m_bound = true;
    return true;
}

void IoMAnalogInput::close()
{
    if (m_bound)
        m_registry->unbindAnalogInput(m_resource);
    m_bound = false;
}

bool IoMAnalogInput::level(quint8& level) const
{
    return m_bound && m_registry->analogLevel(m_resource, level);
}

bool IoMDigitalInput::bind(const DigitalInputResource& resource)
{
    const auto self = shared_from_this();
    if (!m_registry->bindDigitalInput(
            resource,
            callbackTo<IoMDigitalInput, bool>(self, &IoMDigitalInput::stateChangedHandler,
                                              "DigitalInput state_changed_handler"),
            callbackTo<IoMDigitalInput, bool>(self, &IoMDigitalInput::heldHandler, "DigitalInput held_handler"),
            callbackTo<IoMDigitalInput, bool>(self, &IoMDigitalInput::repeatHandler, "DigitalInput repeat_handler")))
        return false;
    m_resource = resource;
    m_bound = true;
    return true;
}

void IoMDigitalInput::close()
{
    if (m_bound)
        m_registry->unbindDigitalInput(m_resource);
    m_bound = false;
}

bool IoMDigitalInput::state() const
{
    bool state = false;
    bool held = false;
    if (!m_bound || !m_registry->digitalInputState(m_resource, state, held))
        logMessage(5, 2, "%s", "Queried state of unbound DigitalInput\n");
    return state;
}

bool IoMDigitalInput::held() const
{
    bool state = false;
    bool held = false;
    if (!m_bound || !m_registry->digitalInputState(m_resource, state, held))
        logMessage(5, 2, "%s", "Queried state of unbound DigitalInput\n");
    return held;
}

bool IoMDigitalOutput::bind(const DigitalOutputResource& resource)
{
    if (!m_registry->bindDigitalOutput(resource))
        return false;
    m_resource = resource;
    m_bound = true;
    return true;
}

void IoMDigitalOutput::close()
{
    if (m_bound)
        m_registry->unbindDigitalOutput(m_resource);
    m_bound = false;
}

bool IoMDigitalOutput::state() const
{
    bool state = false;
    if (!m_bound || !m_registry->digitalOutputState(m_resource, state))
        logMessage(5, 2, "%s", "Queried state of unbound DigitalOutput\n");
    return state;
}

void IoMDigitalOutput::setState(bool state)
{
    if (m_bound)
        m_registry->setDigitalOutputState(m_resource, state);
}

// ---- Lua classes

namespace {

using IoMLuaObjects::self;

template <class T>
int gpioNew(lua_State* L)
{
    IoMGpioRegistry* registry = IoM::ioService();
    if (!registry) {
        lua_pushnil(L);
        return 1;
    }
    if constexpr (std::is_same_v<T, IoMDigitalOutput>)
        IoMLuaObjects::push(L, std::make_shared<T>(registry));
    else
        IoMLuaObjects::push(L, std::make_shared<T>(IoMLuaObjects::mainState(L), registry));
    return 1;
}

template <class T, class R>
int gpioBind(lua_State* L)
{
    T& object = self<T>(L);
    const R* resource = IoMLuaObjects::resource<R>(L, 2);
    if (!resource)
        return luaL_error(L, "bad argument #1 to 'bind' (%s expected, got %s)", LuaBind::Bound<R>::tag.name,
                          luaL_typename(L, 2));
    lua_pushboolean(L, object.bind(*resource));
    return 1;
}

template <class T>
int gpioClose(lua_State* L)
{
    self<T>(L).close();
    return 0;
}

template <class T, LuaRef T::*Handler>
int getHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, self<T>(L).*Handler);
    return 1;
}

template <class T, LuaRef T::*Handler>
int setHandler(lua_State* L)
{
    T& object = self<T>(L);
    object.*Handler = IoMLuaObjects::keep(L, 2);
    return 0;
}

int analogLevel(lua_State* L)
{
    quint8 level = 0;
    if (self<IoMAnalogInput>(L).level(level))
        lua_pushinteger(L, level);
    else
        lua_pushnil(L);
    return 1;
}

int digitalInputState(lua_State* L)
{
    lua_pushboolean(L, self<IoMDigitalInput>(L).state());
    return 1;
}

int digitalInputHeld(lua_State* L)
{
    lua_pushboolean(L, self<IoMDigitalInput>(L).held());
    return 1;
}

int digitalOutputState(lua_State* L)
{
    lua_pushboolean(L, self<IoMDigitalOutput>(L).state());
    return 1;
}

int digitalOutputSetState(lua_State* L)
{
    IoMDigitalOutput& output = self<IoMDigitalOutput>(L);
    output.setState(lua_toboolean(L, 2));
    return 0;
}

void registerObjectClasses(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMAnalogInput>>(L, 0)
        .method("bind", gpioBind<IoMAnalogInput, AnalogInputResource>)
        .method("close", gpioClose<IoMAnalogInput>)
        .property("level", analogLevel)
        .property("level_changed_handler", getHandler<IoMAnalogInput, &IoMAnalogInput::levelChangedHandler>,
                  setHandler<IoMAnalogInput, &IoMAnalogInput::levelChangedHandler>)
        .end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMDigitalInput>>(L, 0)
        .method("bind", gpioBind<IoMDigitalInput, DigitalInputResource>)
        .method("close", gpioClose<IoMDigitalInput>)
        .property("state", digitalInputState)
        .property("held", digitalInputHeld)
        .property("state_changed_handler", getHandler<IoMDigitalInput, &IoMDigitalInput::stateChangedHandler>,
                  setHandler<IoMDigitalInput, &IoMDigitalInput::stateChangedHandler>)
        .property("held_handler", getHandler<IoMDigitalInput, &IoMDigitalInput::heldHandler>,
                  setHandler<IoMDigitalInput, &IoMDigitalInput::heldHandler>)
        .property("repeat_handler", getHandler<IoMDigitalInput, &IoMDigitalInput::repeatHandler>,
                  setHandler<IoMDigitalInput, &IoMDigitalInput::repeatHandler>)
        .end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMDigitalOutput>>(L, 0)
        .method("bind", gpioBind<IoMDigitalOutput, DigitalOutputResource>)
        .method("close", gpioClose<IoMDigitalOutput>)
        .property("state", digitalOutputState, digitalOutputSetState)
        .end();
}

} // namespace

void registerIoMGpioClasses(lua_State* L)
{
    registerObjectClasses(L);
    IoMClassTable(L, nullptr, "AnalogInput")
        .function("new", gpioNew<IoMAnalogInput>)
        .function("bind", gpioBind<IoMAnalogInput, AnalogInputResource>)
        .function("close", gpioClose<IoMAnalogInput>)
        .end();
    IoMClassTable(L, nullptr, "DigitalInput")
        .function("new", gpioNew<IoMDigitalInput>)
        .function("bind", gpioBind<IoMDigitalInput, DigitalInputResource>)
        .function("close", gpioClose<IoMDigitalInput>)
        .end();
    IoMClassTable(L, nullptr, "DigitalOutput")
        .function("new", gpioNew<IoMDigitalOutput>)
        .function("bind", gpioBind<IoMDigitalOutput, DigitalOutputResource>)
        .function("close", gpioClose<IoMDigitalOutput>)
        .end();
}
