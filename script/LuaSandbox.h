#pragma once
// The Lua states in which project scripts run: a state whose allocator stops at a memory cap and
// whose runs end after an instruction budget, with the library set scripts may use. Scripts come
// inside project files, so they are untrusted: sources load in text mode only (binary chunks
// could break the interpreter), and nothing reaches the file system, other programs or native
// code: no io, os, debug or coroutine libraries, no loadfile/dofile, no C loaders, no disk
// searchers for require.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstddef>

struct lua_Debug;
struct lua_State;

class LuaSandbox {
public:
    static constexpr std::size_t DefaultMemoryCap = std::size_t(64) * 1024 * 1024;
    static constexpr quint64 DefaultInstructionBudget = 50'000'000;

    LuaSandbox();
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // Creates the state (false when the system has no memory for it). The state is closed by
    // close() or the destructor.
    bool create();
    void close();
    lua_State* state() const { return m_state; }

    // Allocations beyond the cap fail (the script gets Lua's memory error).
    void setMemoryCap(std::size_t bytes) { m_cap = bytes; }
    std::size_t memoryCap() const { return m_cap; }
    std::size_t bytesInUse() const { return m_used; }
    // Instructions one run may execute before it is ended with an error.
    void setInstructionBudget(quint64 instructions) { m_budget = instructions; }
    quint64 instructionBudget() const { return m_budget; }
    // Starts a new budget; called before every run.
    void startRun();
    // Starts a new budget for the sandbox that made the state; nothing for another state.
    static void startRunOf(lua_State* state);

    // Compiles the source (text only) under the chunk name and writes its bytecode (debug
    // information kept). On failure answers the load status and sets the message.
    int compile(const QByteArray& source, const QByteArray& chunkName, QByteArray& bytecode, QString& message);
    // Calls the function on the stack top protected with no arguments and nresults results,
    // with the budget restarted; answers the status and sets the message on failure.
    int protectedCall(int nresults, QString& message);

private:
    static void* allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void countHook(lua_State* state, lua_Debug* debug);
    static int panic(lua_State* state);

    lua_State* m_state = nullptr;
    std::size_t m_cap = DefaultMemoryCap;
    std::size_t m_used = 0;
    quint64 m_budget = DefaultInstructionBudget;
    quint64 m_executed = 0;
};

// Opens the libraries of a script state: the base library (without loadfile and dofile, with a
// text-only load), package (require reaches preloaded modules only), table, string, math, utf8,
// the restricted io library (RestrictedIo.h), the system's own sudo table and a print that
// writes to the log. Protected: false (with the message) when the state ran out of memory.
bool openScriptLibraries(lua_State* state, QString* message = nullptr);

// The message at the stack index as text ("(error object is not a string)" for other values).
QString luaMessage(lua_State* state, int index);
