#pragma once
// A small binding of C++ values and functions into Lua 5.3 states, written over the C API.
//
// What it binds:
// - functions into the global table or into a namespace table inside it;
// - property tables: tables whose names read through getters, with read-only constants;
// - classes: a value type copied into a full userdata, with methods, properties (a getter and an
//   optional setter), metamethods and a class table under the class's Lua name that holds its
//   read-only constants (and may be called as a constructor).
//
// Every function is registered with one integer upvalue, the API version it was registered for,
// so that members that behave differently per version can ask (registeredVersion). A class can be
// registered for several versions in one state (the IO-module runtime registers one namespace per
// version); each version has its own metatable, and the class tag identifies the objects of every
// version alike.
//
// Errors: functions that must fail throw LuaBind::Error; guarded<F> turns it into a Lua error
// (with the script's position in front) after every C++ object of the call has been destroyed,
// because a Lua error long-jumps over C++ frames. Code that calls Lua functions which may raise
// (argument checks, metamethods) does so while it holds no object that needs destroying.

#include <lua.hpp>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace LuaBind {

// A failure to report to the script as a Lua error with the message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs F and turns an Error (or a failed allocation) into a Lua error raised once F's frame is
// gone.
template <int (*F)(lua_State*)>
int guarded(lua_State* state)
{
    char message[512];
    try {
        return F(state);
    } catch (const Error& e) {
        std::strncpy(message, e.what(), sizeof message - 1);
        message[sizeof message - 1] = 0;
    } catch (const std::bad_alloc&) {
        std::strcpy(message, "not enough memory");
    } catch (const std::exception& e) {
        // Nothing of C++ may unwind through the interpreter's frames.
        std::strncpy(message, e.what(), sizeof message - 1);
        message[sizeof message - 1] = 0;
    }
    return luaL_error(state, "%s", message);
}

// The API version the running function was registered for (its first upvalue).
int registeredVersion(lua_State* state);

// Identifies one bound class; one static instance per class.
struct ClassTag {
    const char* name;
};

// ---- Registration targets

// Pushes the table registrations go into: the global table, or the table of that name inside it
// (made a property table when it is created).
void pushTarget(lua_State* state, const char* nameSpace);

// A function with the version upvalue into the table at the index.
void setFunction(lua_State* state, int table, const char* name, lua_CFunction function, int version);

// Pushes a new property table.
void pushPropertyTable(lua_State* state);
// Makes the table at the index a property table (no effect when it is one already).
void makePropertyTable(lua_State* state, int table);
// Pushes the constants, getters and setters tables of the property table at the index (three
// values) and answers true; pushes nothing and answers false for another value. Lets a caller
// build a filtered copy of a property table.
bool pushPropertyTableParts(lua_State* state, int table);
// A read-only integer of the property table; assigning it raises an error.
void setConstant(lua_State* state, int table, const char* name, lua_Integer value);
// A property of the property table read by the getter (called with no arguments, returning one
// value) and written by the setter (called with the value), or read-only without one.
void setProperty(lua_State* state, int table, const char* name, lua_CFunction getter, lua_CFunction setter,
                 int version);
// The callable form of the property table: calling the table runs the function (table first).
void setCallHandler(lua_State* state, int table, lua_CFunction function, int version);

// ---- Classes

// Pushes the metatable of the class for the version, creating it when missing; answers whether
// it was created now. The metatable holds the class's members for that version.
bool pushClassMetatable(lua_State* state, const ClassTag& tag, int version, void (*destroy)(void*));
// The member tables of a class metatable at the index.
void addMethod(lua_State* state, int metatable, const char* name, lua_CFunction function, int version);
void addMemberProperty(lua_State* state, int metatable, const char* name, lua_CFunction getter, lua_CFunction setter,
                       int version);
void addMetamethod(lua_State* state, int metatable, const char* name, lua_CFunction function, int version);

// The userdata block of the class at the index, or null when the value is something else.
void* testObject(lua_State* state, int index, const ClassTag& tag);
// Allocates a userdata block of the size and gives it the class's metatable of the version
// (registered beforehand); the caller constructs the object in it. Raises Lua's memory error.
void* newObject(lua_State* state, std::size_t size, const ClassTag& tag, int version);

template <class T>
struct Bound; // specialised per class: static const ClassTag tag;

template <class T>
void destroyObject(void* block)
{
    static_cast<T*>(block)->~T();
}

// Starts (or continues) the class's registration for the version and leaves its metatable on the
// stack until end().
template <class T>
class ClassBuilder {
public:
    ClassBuilder(lua_State* state, int version)
        : m_state(state)
        , m_version(version)
    {
        pushClassMetatable(state, Bound<T>::tag, version,
                           std::is_trivially_destructible_v<T> ? nullptr : &destroyObject<T>);
        m_metatable = lua_gettop(state);
    }
    ClassBuilder& method(const char* name, lua_CFunction function)
    {
        addMethod(m_state, m_metatable, name, function, m_version);
        return *this;
    }
    ClassBuilder& property(const char* name, lua_CFunction getter, lua_CFunction setter = nullptr)
    {
        addMemberProperty(m_state, m_metatable, name, getter, setter, m_version);
        return *this;
    }
    ClassBuilder& metamethod(const char* name, lua_CFunction function)
    {
        addMetamethod(m_state, m_metatable, name, function, m_version);
        return *this;
    }
    void end() { lua_remove(m_state, m_metatable); }

private:
    lua_State* m_state;
    int m_version;
    int m_metatable;
};

// Pushes a copy of the value as an object of its class for the version.
template <class T>
void push(lua_State* state, int version, T value)
{
    void* block = newObject(state, sizeof(T), Bound<T>::tag, version);
    new (block) T(std::move(value));
}

// The class name of a bound object (its metatable's __name), else Lua's type name. May leave a
// value on the stack.
const char* typeName(lua_State* state, int index);

// The object of the class at the index, or null.
template <class T>
T* test(lua_State* state, int index)
{
    return static_cast<T*>(testObject(state, index, Bound<T>::tag));
}

// The object at index 1 of a method call; raises the Lua argument error for anything else (call
// it before making objects that need destroying).
template <class T>
T& self(lua_State* state)
{
    T* object = test<T>(state, 1);
    if (!object)
        luaL_error(state, "bad argument #1 (%s expected, got %s)", Bound<T>::tag.name, typeName(state, 1));
    return *object;
}

} // namespace LuaBind
