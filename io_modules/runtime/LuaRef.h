#pragma once
// A Lua value held in the registry of its state: the handle through which the IO module runtime
// keeps handlers, match values and tables across calls. Copying takes a second reference;
// destroying releases it. A default or nil reference holds no registry slot.
//
// Only the thread that owns the Lua state may create, copy, push or destroy references.

struct lua_State;

class LuaRef {
public:
    LuaRef() = default;
    // A nil reference in the state.
    explicit LuaRef(lua_State* state) : m_state(state) {}
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(const LuaRef& other);
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef();

    // A reference to the value at the stack index (the stack is left as it was).
    static LuaRef fromStack(lua_State* state, int index);
    // Pops the top value into a new reference.
    static LuaRef pop(lua_State* state);

    lua_State* state() const { return m_state; }
    // Pushes the value (nil for a nil or stateless reference); the state must not be null.
    void push() const;
    // The Lua type (LUA_TNIL for a nil reference).
    int type() const;
    bool isNil() const;
    bool isFunction() const;
    bool isTable() const;
    bool isString() const;
    // Lua's truth: false for nil and false only.
    bool isTrue() const;

private:
    void release();

    lua_State* m_state = nullptr;
    int m_ref = -1; // LUA_REFNIL / LUA_NOREF
};
