#pragma once
// Inputs and outputs of the installation's controllers for IO module scripts ("AnalogInput",
// "DigitalInput", "DigitalOutput"). A script binds an object to a resource value from its
// properties; the runtime's one registry records which resources are bound and their last known
// values, so each resource is bound by one object at a time across all modules and instances.
// Nothing feeds input values into the registry in this system: bound inputs keep their first
// values and their handlers are not called.
//
// An object acts on its resource only while it holds the binding: after its close (or before a
// successful bind) it neither reads, sets nor releases a resource that another object bound in
// the meantime. A callback the registry keeps for an object that is gone is never run.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/LuaRef.h"

#include "archive/project/IoResources.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <map>
#include <memory>

struct lua_State;

class IoMGpioRegistry {
public:
    using LevelCallback = std::function<void(quint8)>;
    using StateCallback = std::function<void(bool)>;

    bool bindAnalogInput(const AnalogInputResource& resource, LevelCallback levelChanged);
    void unbindAnalogInput(const AnalogInputResource& resource);
    bool analogLevel(const AnalogInputResource& resource, quint8& level) const;

    bool bindDigitalInput(const DigitalInputResource& resource, StateCallback stateChanged, StateCallback held,
                          StateCallback repeat);
    void unbindDigitalInput(const DigitalInputResource& resource);
    bool digitalInputState(const DigitalInputResource& resource, bool& state, bool& held) const;

    bool bindDigitalOutput(const DigitalOutputResource& resource);
    void unbindDigitalOutput(const DigitalOutputResource& resource);
    void setDigitalOutputState(const DigitalOutputResource& resource, bool state);
    bool digitalOutputState(const DigitalOutputResource& resource, bool& state) const;

    // Once per refresh step; nothing feeds inputs in this system.
    void refresh() {}

    // The entry an input source would use: stores the level of a bound analog input and calls
    // its level-changed callback; nothing for a resource that is not bound.
    void setAnalogLevel(const AnalogInputResource& resource, quint8 level);

private:
    struct DigitalCallbacks {
        StateCallback stateChanged;
        StateCallback held;
        StateCallback repeat;
    };
    std::map<AnalogInputResource, LevelCallback> m_levelCallbacks;
    std::map<DigitalInputResource, DigitalCallbacks> m_digitalCallbacks;
    std::map<AnalogInputResource, quint8> m_levels;
    std::map<DigitalInputResource, quint8> m_inputStates;
    std::map<DigitalOutputResource, bool> m_outputs;
};

class IoMAnalogInput : public std::enable_shared_from_this<IoMAnalogInput> {
public:
    IoMAnalogInput(lua_State* L, IoMGpioRegistry* registry) : levelChangedHandler(L), m_registry(registry) {}
    bool bind(const AnalogInputResource& resource);
    void close();
    // False when the resource is not bound.
    bool level(quint8& level) const;

    LuaRef levelChangedHandler;

private:
    IoMGpioRegistry* m_registry;
    AnalogInputResource m_resource;
    bool m_bound = false;
};

class IoMDigitalInput : public std::enable_shared_from_this<IoMDigitalInput> {
public:
    IoMDigitalInput(lua_State* L, IoMGpioRegistry* registry)
        : stateChangedHandler(L), heldHandler(L), repeatHandler(L), m_registry(registry)
    {
    }
    bool bind(const DigitalInputResource& resource);
    void close();
    // Logs "Queried state of unbound DigitalInput" and gives false when not bound.
    bool state() const;
    bool held() const;

    LuaRef stateChangedHandler;
    LuaRef heldHandler;
    LuaRef repeatHandler;

private:
    IoMGpioRegistry* m_registry;
    DigitalInputResource m_resource;
    bool m_bound = false;
};

class IoMDigitalOutput : public std::enable_shared_from_this<IoMDigitalOutput> {
public:
    explicit IoMDigitalOutput(IoMGpioRegistry* registry) : m_registry(registry) {}
    bool bind(const DigitalOutputResource& resource);
    void close();
    bool state() const;
    void setState(bool state);

private:
    IoMGpioRegistry* m_registry;
    DigitalOutputResource m_resource;
    bool m_bound = false;
};
