#pragma once
// Debugging support for a Lua 5.3 script that runs on a thread of its own.
//
// A view derives from LuaDebugger and overrides its notifications. The script's runner, on the
// script thread, registers the script's state with registerState and then calls installHook
// (after anything else that sets a hook on the state, such as the sandbox's instruction budget,
// whose count hook the debugger keeps calling). From then on every line, call and return event
// passes through hook(), which stops the script at breakpoints and steps, holds the thread there
// until the view continues, collects the stopped function's locals and upvalues for display, and
// ends the run with the error "Terminated by user" when the view stops it. Before closing the
// state the runner calls unregisterState.
//
// Threads: commands and breakpoint changes come from the view's thread, the hook runs on the
// script thread. One recursive state lock guards the state, the breakpoints, the current line,
// the step depth and the dump; the notifications run with it held, on the thread that made the
// change (an override that touches widgets hands the work to the GUI thread). Readers get
// copies taken under that lock, so a view may read while the script moves on.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct lua_Debug;
struct lua_State;

class LuaDebugger {
public:
    enum State : qint32 {
        Idle = 0,      // no script runs under the debugger
        Running = 1,   // stops only at breakpoints
        Paused = 2,    // the script thread waits at a line
        StepInto = 3,  // stops at the next line event
        StepOver = 4,  // stops at the next line event of the same function
        StepOut = 5,   // stops after the running function has returned
        Terminate = 6, // the next line event without a breakpoint ends the run
    };

    struct Variable {
        enum Scope : qint32 { Local = 0, Global = 1, Upvalue = 2, Field = 3 };

        Scope scope = Local;
        QString name;        // local or upvalue name, or a table key as text
        qint32 type = -1;    // lua_type code
        QString typeName;
        bool boolean = false;        // booleans
        double number = 0;           // numbers, widened
        QByteArray string;           // strings, up to the first zero byte (and the dump's limit)
        const void* pointer = nullptr; // tables: identity, for display and cycles only
        QList<Variable> children;    // tables: one Field per key
        // The dump's limits cut this entry: its string is shortened or its table not (fully)
        // expanded although it is not a repetition.
        bool truncated = false;
    };

    // Bounds of one dump, so that tables shared along many paths, deep chains and huge strings
    // cannot exhaust memory or the C stack while the script is stopped.
    static constexpr int MaxDumpDepth = 32;
    static constexpr int MaxDumpEntries = 50000;            // table entries in one dump
    static constexpr int MaxDumpEntriesPerVariable = 5000;  // so one big table starves no other
    static constexpr int MaxDumpStringBytes = 4096;

    LuaDebugger();
    virtual ~LuaDebugger();
    LuaDebugger(const LuaDebugger&) = delete;
    LuaDebugger& operator=(const LuaDebugger&) = delete;

    State state() const;
    // Stores the state, notifies and, unless it is Paused, lets a paused script thread go on.
    void setState(State state);

    // Resizes the breakpoint bit set to the text's line count; lines past the end lose theirs.
    void setLineCount(int lines);
    int lineCount() const;
    // Flips the breakpoint of a line (from 0); -1 stands for the line the script is paused at.
    void toggleBreakpoint(int line);
    bool isBreakpoint(int line) const;

    // The line (from 0) the script is paused at, -1 when it is not paused.
    int currentLine() const;
    // A copy of the dump of the last pause.
    QList<Variable> variables() const;

    // Text printed by the running script (called by the script's print function).
    virtual void debugPrint(const QString& text);

    // The registry of debugged states (process-wide, locked). A coroutine finds the debugger of
    // the state it was created from.
    static void registerState(lua_State* state, LuaDebugger* debugger);
    static void unregisterState(lua_State* state);
    static LuaDebugger* debuggerFor(lua_State* state);

    // Installs hook() on a registered state for line, call and return events. A count hook
    // already on the state (an instruction budget) keeps its count and is called from hook() on
    // count events. Call it after the state's own hook is (re)installed. A state that has no
    // debugger registered keeps its hook.
    static void installHook(lua_State* state);
    // The lua_Hook of debugged states.
    static void hook(lua_State* state, lua_Debug* record);
    // Prints the state's stack through the debug print, one item per slot.
    static void dumpStack(lua_State* state);

protected:
    // Called after every change of the state, with the state lock held.
    virtual void stateChanged(State oldState, State newState);
    // Called after a breakpoint flag was flipped, with the state lock held.
    virtual void breakpointsChanged();

private:
    using ChainedHook = void (*)(lua_State*, lua_Debug*);
    enum class HookResult { Return, Raise, Chain };

    // The hook's work, with every C++ object and lock ended when it returns.
    static HookResult dispatch(lua_State* state, lua_Debug* record, ChainedHook& chained) noexcept;
    void callStep(bool tailCall);
    void returnStep();
    // True when the run must end with "Terminated by user".
    bool lineStep(lua_State* state, lua_Debug* record, int line);
    void changeStateLocked(State state);
    void countBreakpointsLocked();
    // False when line (from 1) has no breakpoint, read without the lock (true may be stale).
    bool mayBreakAt(int line) const;
    // The hook's event mask: line events only while they can stop the script (an interpreter
    // with line events on runs several times slower, whatever the hook does).
    int wantedMask(bool counting) const;
    // Gives the debugger's registered states the wanted mask; with the state lock held.
    void applyMaskLocked();
    // Gives one (coroutine) thread the wanted mask, from its own thread.
    void syncMask(lua_State* state, bool counting, int count);
    bool hasBreakpointLocked(int line) const;
    void collectVariables(lua_State* state, lua_Debug* record);

    mutable std::recursive_mutex m_stateMutex;
    State m_state = Idle;
    std::atomic<int> m_publishedState{Idle}; // the state as the waiting script thread reads it
    std::vector<quint64> m_breakpoints;
    int m_breakpointCount = 0;
    std::atomic<int> m_setBreakpoints{0}; // bits set, for the hook's path without the lock
    // A copy of the bit set the hook reads without the lock. Its arrays only grow and are kept
    // until the debugger goes, so a reader never meets a freed one.
    std::atomic<std::atomic<quint64>*> m_liveWords{nullptr};
    std::atomic<int> m_liveBits{0};
    std::size_t m_liveCapacity = 0;
    std::vector<std::unique_ptr<std::atomic<quint64>[]>> m_liveArrays;
    int m_currentLine = -1;
    int m_stepDepth = 0;
    QList<Variable> m_variables;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCondition;
};
