#pragma once
// What the Lua-visible I/O objects of IO module scripts share: the runtime's services they are
// created on (timers, alarms, stopwatches, serial ports, inputs and outputs), and the way Lua
// holds them. Lua owns each object through a shared pointer kept in its userdata; the runtime's
// passes take their own references while they call handlers, so a handler that drops the last
// Lua reference of an object (or of another one) never frees an object still being visited.
//
// Everything here lives on the "IoM Thread".

#include "io_modules/runtime/LuaRef.h"

#include "script/LuaBind.h"

#include <QtCore/QVariant>
#include <QtCore/QtGlobal>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "archive/project/IoResources.h"

struct lua_State;
class IoMAlarmService;
class IoMGpioRegistry;
class IoMSerialManager;
class IoMStopwatchService;
class IoMTimerService;

// The services of a running runtime, created with its data in this order and destroyed with it.
struct IoMRuntimeServices {
    IoMRuntimeServices();
    ~IoMRuntimeServices();
    IoMRuntimeServices(const IoMRuntimeServices&) = delete;
    IoMRuntimeServices& operator=(const IoMRuntimeServices&) = delete;

    std::unique_ptr<IoMAlarmService> alarms;
    std::unique_ptr<IoMGpioRegistry> gpio;
    std::unique_ptr<IoMSerialManager> serial;
    std::unique_ptr<IoMStopwatchService> stopwatches;
    std::unique_ptr<IoMTimerService> timers;

    // One refresh step's passes, in the runtime's order: inputs and outputs, the serial output
    // discard, alarms, stopwatches, timers.
    void refresh(qint64 engineTime);
};

// Declares the Lua class of objects held by shared pointer; the tag (its Lua name) is defined
// beside the class's members.
#define IOM_LUA_SHARED_CLASS(Type)                                                                                     \
    namespace LuaBind {                                                                                                \
    template <>                                                                                                        \
    struct Bound<std::shared_ptr<Type>> {                                                                              \
        static const ClassTag tag;                                                                                     \
    };                                                                                                                 \
    }

// The IO resource values scripts pass to "bind".
namespace LuaBind {
template <>
struct Bound<SerialResource> {
    static const ClassTag tag;
};
template <>
struct Bound<DigitalInputResource> {
    static const ClassTag tag;
};
template <>
struct Bound<DigitalOutputResource> {
    static const ClassTag tag;
};
template <>
struct Bound<AnalogInputResource> {
    static const ClassTag tag;
};
} // namespace LuaBind

namespace IoMLuaObjects {

// The one userdata of an object while Lua still holds it (so a handler's argument is the very
// value the script keeps); false when there is none.
bool pushKnown(lua_State* L, const void* object);
// Records the userdata on the top of the stack as the object's.
void remember(lua_State* L, const void* object);

// The state's main thread (the state that references and objects are kept in).
lua_State* mainState(lua_State* L);
// Pushes the referenced value onto L's stack (nil for a nil reference).
void pushRef(lua_State* L, const LuaRef& ref);

// A reference to the value at the index kept in the state's main thread, so a handler assigned
// from inside a coroutine outlives the coroutine.
LuaRef keep(lua_State* L, int index);

// Pushes the object as a userdata of its bound class (nil for a null pointer).
template <class T>
void push(lua_State* L, std::shared_ptr<T> object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const void* key = object.get();
    if (pushKnown(L, key))
        return;
    LuaBind::push<std::shared_ptr<T>>(L, 0, std::move(object));
    remember(L, key);
}

// The object of a method call (index 1); raises the binding's argument error for another value.
// Call it before any C++ object with a destructor lives in the calling frame.
template <class T>
T& self(lua_State* L)
{
    return *LuaBind::self<std::shared_ptr<T>>(L);
}

// The object at the index or null.
template <class T>
std::shared_ptr<T> test(lua_State* L, int index)
{
    auto* slot = LuaBind::test<std::shared_ptr<T>>(L, index);
    return slot ? *slot : std::shared_ptr<T>();
}

// A class table of the global table (or of a namespace table inside it) holding "new" (unless
// the constructor is null) and the given integer constants.
void registerClassTable(lua_State* L, const char* nameSpace, const char* name, lua_CFunction constructor,
                        const std::vector<std::pair<const char*, lua_Integer>>& constants = {});

// The userdata of an IO resource value given to a "bind" method; null for another value.
template <class R>
const R* resource(lua_State* L, int index)
{
    return LuaBind::test<R>(L, index);
}

// Pushes the Lua value of an IO resource ("SerialInterface", "gpio.DigitalInputInterface",
// "gpio.DigitalOutputInterface", "gpio.AnalogInputInterface"); false when the variant holds none
// of them.
bool pushIoResource(lua_State* L, const QVariant& value);

} // namespace IoMLuaObjects

// The registrations of the I/O classes into a module's Lua state (IoMLuaApi calls them).
void registerIoMResourceClasses(lua_State* L);
void registerIoMTimerClasses(lua_State* L);
void registerIoMSerialClasses(lua_State* L);
void registerIoMGpioClasses(lua_State* L);
void registerIoMNetClasses(lua_State* L);
