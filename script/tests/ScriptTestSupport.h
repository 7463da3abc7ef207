#pragma once
// A sandboxed Lua state with the script API of one version, for the script API's tests.

#include "script/LuaController.h"
#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>

namespace ScriptTest {

// A sandboxed state with the API of one version, in global mode or in a namespace.
class Script {
public:
    explicit Script(int version, const char* nameSpace = nullptr)
    {
        EXPECT_TRUE(sandbox.create());
        EXPECT_TRUE(openScriptLibraries(sandbox.state()));
        ScriptApi::registerFunctions(sandbox.state(), version, nameSpace);
        this->version = version;
    }
    lua_State* state() const { return sandbox.state(); }

    // Runs the code; the error message, empty on success.
    std::string run(const std::string& code)
    {
        lua_State* s = state();
        lua_settop(s, 0);
        if (luaL_loadbufferx(s, code.data(), code.size(), "test", "t") != LUA_OK || lua_pcall(s, 0, 1, 0) != LUA_OK) {
            std::string message = lua_tostring(s, -1) ? lua_tostring(s, -1) : "?";
            lua_settop(s, 0);
            return message.empty() ? "(empty error)" : message;
        }
        return {};
    }
    // The value of the expression as text (tostring rules), "ERROR: ..." when it failed.
    std::string eval(const std::string& expression)
    {
        const std::string error = run("return " + expression);
        if (!error.empty())
            return "ERROR: " + error;
        lua_State* s = state();
        const char* text = luaL_tolstring(s, 1, nullptr);
        std::string result = text ? text : "";
        lua_settop(s, 0);
        return result;
    }
    template <class T>
    void global(const char* name, const T& object)
    {
        ScriptApi::push(state(), version, object);
        lua_setglobal(state(), name);
    }

    LuaSandbox sandbox;
    int version = 0;
};

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace ScriptTest
