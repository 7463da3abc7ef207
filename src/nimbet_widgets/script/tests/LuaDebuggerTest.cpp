// The debugger against real Lua 5.3 states that run on a thread of their own, driven the way
// a debugging view drives them. Every wait has a time limit.

#include "nimbet_widgets/script/LuaDebugger.h"

#include "nimbet_core/tests/StderrCapture.h"
#include "testsupport/QtPrinters.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto Timeout = 20s;

// A view stand-in: counts pauses and keeps what the script printed. The notifications run on
// the script thread; the test thread waits on them.
class RecordingDebugger : public LuaDebugger {
public:
    void debugPrint(const QString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_printed.append(text);
        m_changed.notify_all();
    }

    bool waitForPauses(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, Timeout, [&] { return m_pauses >= count; });
    }

    bool waitForPrinted(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, Timeout, [&] { return m_printed.size() >= count; });
    }

    QStringList printed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_printed;
    }

    int breakpointNotifications = 0;

protected:
    void stateChanged(State, State newState) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (newState == Paused)
            ++m_pauses;
        m_changed.notify_all();
    }

    void breakpointsChanged() override { ++breakpointNotifications; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pauses = 0;
    QStringList m_printed;
};

int printToDebugger(lua_State* state)
{
    QString text;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        std::size_t length = 0;
        const char* piece = luaL_tolstring(state, i, &length);
        if (i > 1)
            text += QLatin1Char('\t');
        text += QString::fromUtf8(piece, qsizetype(length));
        lua_pop(state, 1);
    }
    if (LuaDebugger* debugger = LuaDebugger::debuggerFor(state))
        debugger->debugPrint(text);
    return 0;
}

// A budget in the way the sandbox keeps one: a count hook that ends the run.
struct Budget {
    long long left = 0;
};

void budgetHook(lua_State* state, lua_Debug*)
{
    auto* budget = *static_cast<Budget**>(lua_getextraspace(state));
    budget->left -= 100;
    if (budget->left < 0)
        luaL_error(state, "instruction budget used up");
}

// The script runner: one thread, one state, registered with the debugger (when there is one)
// and hooked the way the scripting subsystem's runner does it.
class ScriptRun {
public:
    ScriptRun(LuaDebugger* debugger, QByteArray source, long long budget = 0)
        : m_source(std::move(source))
        , m_debugger(debugger)
    {
        m_budget.left = budget;
        m_thread = std::thread([this, debugger, budget] { run(debugger, budget > 0); });
    }

    ~ScriptRun()
    {
        // A test that failed half-way may leave the script paused or looping: stop it.
        if (m_debugger && !isDone())
            m_debugger->setState(LuaDebugger::Terminate);
        if (m_thread.joinable())
            m_thread.join();
    }

    bool waitFinished()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_finished.wait_for(lock, Timeout, [&] { return m_done; });
    }

    bool isDone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

    int status() const { return m_status; }
    QString error() const { return m_error; }

private:
    void run(LuaDebugger* debugger, bool withBudget)
    {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        lua_register(state, "print", &printToDebugger);
        if (withBudget) {
            *static_cast<Budget**>(lua_getextraspace(state)) = &m_budget;
            lua_sethook(state, &budgetHook, LUA_MASKCOUNT, 100);
        }
        if (debugger) {
            LuaDebugger::registerState(state, debugger);
            LuaDebugger::installHook(state);
        } else {
            // Hooked, but with no debugger registered for the state.
            lua_sethook(state, &LuaDebugger::hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
        }
        int status = luaL_loadbuffer(state, m_source.constData(), std::size_t(m_source.size()), "=script");
        if (status == LUA_OK)
            status = lua_pcall(state, 0, 0, 0);
        QString error;
        if (status != LUA_OK)
            error = QString::fromUtf8(lua_tostring(state, -1));
        LuaDebugger::unregisterState(state);
        lua_close(state);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = status;
        m_error = error;
        m_done = true;
        m_finished.notify_all();
    }

    QByteArray m_source;
    LuaDebugger* m_debugger = nullptr;
    Budget m_budget;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    int m_status = -1;
    QString m_error;
};

int lineCountOf(const QByteArray& source)
{
    return int(source.count('\n')) + (source.endsWith('\n') ? 0 : 1);
}

// Starts a run with breakpoints on the given lines (counted from 1, as the script shows them).
void prepare(LuaDebugger& debugger, const QByteArray& source, std::initializer_list<int> breakpointLines)
{
    debugger.setLineCount(lineCountOf(source));
    for (int line : breakpointLines)
        debugger.toggleBreakpoint(line - 1);
    debugger.setState(LuaDebugger::Running);
}

const LuaDebugger::Variable* find(const QList<LuaDebugger::Variable>& list, const QString& name)
{
    for (const auto& variable : list) {
        if (variable.name == name)
            return &variable;
    }
    return nullptr;
}

} // namespace

TEST(LuaDebugger, BreakpointOnTheFirstLinePausesBeforeItRuns)
{
    RecordingDebugger debugger;
    const QByteArray source = "print('one')\nprint('two')\n";
    debugger.setLineCount(lineCountOf(source));
    debugger.toggleBreakpoint(-1); // not paused: no current line
    EXPECT_FALSE(debugger.isBreakpoint(0));
    EXPECT_EQ(debugger.breakpointNotifications, 0);
    prepare(debugger, source, {1});
    EXPECT_EQ(debugger.breakpointNotifications, 1);

    ScriptRun run(&debugger, source);
    ASSERT_TRUE(debugger.waitForPauses(1));
    EXPECT_EQ(debugger.state(), LuaDebugger::Paused);
    EXPECT_EQ(debugger.currentLine(), 0);
    EXPECT_TRUE(debugger.printed().isEmpty());

    // -1 is the paused line while paused.
    debugger.toggleBreakpoint(-1);
    EXPECT_FALSE(debugger.isBreakpoint(0));
    debugger.toggleBreakpoint(-1);
    EXPECT_TRUE(debugger.isBreakpoint(0));

    debugger.setState(LuaDebugger::Running);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.status(), LUA_OK) << run.error().toStdString();
    EXPECT_EQ(debugger.printed(), QStringList({"one", "two"}));
    EXPECT_EQ(debugger.currentLine(), -1);
    debugger.setState(LuaDebugger::Idle);
}

TEST(LuaDebugger, StepOverAndStepOut)
{
    const QByteArray source = "local function leaf()\n"   // 1
                              "  local v = 1\n"           // 2
                              "  return v\n"              // 3
                              "end\n"                     // 4
                              "local function middle()\n" // 5
                              "  local w = leaf()\n"      // 6
                              "  return w\n"              // 7
                              "end\n"                     // 8
                              "local function top()\n"    // 9
                              "  local x = middle()\n"    // 10
                              "  local y = x + 1\n"       // 11
                              "  return y\n"              // 12
                              "end\n"                     // 13
                              "local r = top()\n"         // 14
                              "print(r)\n";               // 15

    struct Case {
        const char* name;
        std::initializer_list<int> breakpoints;
        LuaDebugger::State step;
        int expectedLine; // from 1
    };
    const Case cases[] = {
        // Over a call without breakpoints: the next line of the same function.
        {"over", {10}, LuaDebugger::StepOver, 11},
        // Over a call with a breakpoint inside: stops there.
        {"over into breakpoint", {10, 2}, LuaDebugger::StepOver, 2},
        // Out of leaf, three calls deep: the caller's next line.
        {"out", {2}, LuaDebugger::StepOut, 7},
        // Out of middle while it calls further: the caller's next line.
        {"out deep", {6}, LuaDebugger::StepOut, 11},
        // Into the called function.
        {"into", {10}, LuaDebugger::StepInto, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDebugger debugger;
        prepare(debugger, source, c.breakpoints);
        ScriptRun run(&debugger, source);
        ASSERT_TRUE(debugger.waitForPauses(1));
        debugger.setState(c.step);
        ASSERT_TRUE(debugger.waitForPauses(2));
        EXPECT_EQ(debugger.currentLine(), c.expectedLine - 1);
        // Clear the breakpoints so the run goes to its end.
        for (int line : c.breakpoints)
            debugger.toggleBreakpoint(line - 1);
        debugger.setState(LuaDebugger::Running);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(run.status(), LUA_OK) << run.error().toStdString();
        EXPECT_EQ(debugger.printed(), QStringList({"2"}));
    }
}

TEST(LuaDebugger, StepOutThroughATailCallStopsInTheCaller)
{
    const QByteArray source = "local function g()\n"     // 1
                              "  return 5\n"             // 2
                              "end\n"                    // 3
                              "local function f()\n"     // 4
                              "  local a = 1\n"          // 5
                              "  return g()\n"           // 6
                              "end\n"                    // 7
                              "local r = f()\n"          // 8
                              "print(r)\n";              // 9
    for (LuaDebugger::State step : {LuaDebugger::StepOut, LuaDebugger::StepOver}) {
        RecordingDebugger debugger;
        prepare(debugger, source, {step == LuaDebugger::StepOut ? 5 : 6});
        ScriptRun run(&debugger, source);
        ASSERT_TRUE(debugger.waitForPauses(1));
        debugger.setState(step);
        ASSERT_TRUE(debugger.waitForPauses(2));
        EXPECT_EQ(debugger.currentLine(), 8); // line 9, after f (replaced by g) returned
        debugger.setState(LuaDebugger::Running);
        ASSERT_TRUE(run.waitFinished());
    }
}

TEST(LuaDebugger, StopEndsTheRunWithTerminatedByUser)
{
    {
        SCOPED_TRACE("paused");
        RecordingDebugger debugger;
        const QByteArray source = "print('a')\nprint('b')\nprint('c')\n";
        prepare(debugger, source, {2});
        ScriptRun run(&debugger, source);
        ASSERT_TRUE(debugger.waitForPauses(1));
        debugger.setState(LuaDebugger::Terminate);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(run.status(), LUA_ERRRUN);
        EXPECT_EQ(run.error(), QStringLiteral("Terminated by user"));
        EXPECT_EQ(debugger.printed(), QStringList({"a"}));
        EXPECT_EQ(debugger.currentLine(), -1);
        EXPECT_EQ(debugger.state(), LuaDebugger::Terminate);
        EXPECT_TRUE(debugger.isBreakpoint(1)); // breakpoints are kept
    }
    {
        SCOPED_TRACE("running");
        RecordingDebugger debugger;
        // A loop that never ends by itself, and catches errors: the stop is raised again at
        // the next line.
        const QByteArray source = "print('started')\n"
                                  "local n = 0\n"
                                  "while true do\n"
                                  "  pcall(function() n = n + 1 end)\n"
                                  "end\n";
        prepare(debugger, source, {});
        ScriptRun run(&debugger, source);
        ASSERT_TRUE(debugger.waitForPrinted(1));
        debugger.setState(LuaDebugger::Terminate);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(run.status(), LUA_ERRRUN);
        EXPECT_TRUE(run.error().endsWith(QStringLiteral("Terminated by user"))) << run.error().toStdString();
    }
    {
        SCOPED_TRACE("breakpoint met first");
        RecordingDebugger debugger;
        // Every line event of the loop is on line 2.
        const QByteArray source = "print('started')\n"
                                  "while true do local z = 1 end\n";
        prepare(debugger, source, {});
        ScriptRun run(&debugger, source);
        ASSERT_TRUE(debugger.waitForPrinted(1));
        debugger.toggleBreakpoint(1);
        debugger.setState(LuaDebugger::Terminate);
        // The breakpoint pauses the script whether the stop came before or after it.
        ASSERT_TRUE(debugger.waitForPauses(1));
        if (debugger.state() == LuaDebugger::Paused) {
            EXPECT_EQ(debugger.currentLine(), 1);
            debugger.setState(LuaDebugger::Terminate);
        }
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(run.error(), QStringLiteral("Terminated by user"));
    }
}

TEST(LuaDebugger, BreakingInPausesARunningScript)
{
    RecordingDebugger debugger;
    const QByteArray source = "print('started')\n"
                              "local n = 0\n"
                              "while true do\n"
                              "  n = n + 1\n"
                              "end\n";
    prepare(debugger, source, {});
    ScriptRun run(&debugger, source);
    ASSERT_TRUE(debugger.waitForPrinted(1));
    debugger.setState(LuaDebugger::StepOver); // the view's "break"
    ASSERT_TRUE(debugger.waitForPauses(1));
    const int line = debugger.currentLine(); // wherever the script was: line 2, 3 or 4
    EXPECT_TRUE(line >= 1 && line <= 3) << line;
    debugger.setState(LuaDebugger::Terminate);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.error(), QStringLiteral("Terminated by user"));
}

TEST(LuaDebugger, DumpShowsLocalsAndUpvaluesWithTheirTables)
{
    const QByteArray source = "local t = {}\n"               // 1
                              "t.self = t\n"                 // 2
                              "local up = 7\n"               // 3
                              "local function f(flag)\n"     // 4
                              "  for i = 1, 1 do\n"          // 5
                              "    print(up, t, i, flag)\n"  // 6
                              "  end\n"                      // 7
                              "end\n"                        // 8
                              "f(true)\n";                   // 9
    RecordingDebugger debugger;
    prepare(debugger, source, {6});
    ScriptRun run(&debugger, source);
    ASSERT_TRUE(debugger.waitForPauses(1));
    const QList<LuaDebugger::Variable> variables = debugger.variables();

    QStringList names;
    for (const auto& variable : variables) {
        names.append(variable.name);
        EXPECT_FALSE(variable.name.startsWith(QLatin1Char('(')));
        EXPECT_NE(variable.name, QStringLiteral("_ENV"));
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"flag", "i", "t", "up"}));

    const LuaDebugger::Variable* flag = find(variables, "flag");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->scope, LuaDebugger::Variable::Local);
    EXPECT_EQ(flag->type, LUA_TBOOLEAN);
    EXPECT_TRUE(flag->boolean);
    const LuaDebugger::Variable* up = find(variables, "up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->scope, LuaDebugger::Variable::Upvalue);
    EXPECT_EQ(up->typeName, QStringLiteral("number"));
    EXPECT_EQ(up->number, 7.0);

    const LuaDebugger::Variable* t = find(variables, "t");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, LUA_TTABLE);
    ASSERT_EQ(t->children.size(), 1);
    const LuaDebugger::Variable& self = t->children.first();
    EXPECT_EQ(self.scope, LuaDebugger::Variable::Field);
    EXPECT_EQ(self.name, QStringLiteral("self"));
    EXPECT_EQ(self.type, LUA_TTABLE);
    EXPECT_EQ(self.pointer, t->pointer);
    EXPECT_TRUE(self.children.isEmpty());
    EXPECT_FALSE(self.truncated);

    debugger.setState(LuaDebugger::Running);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.status(), LUA_OK) << run.error().toStdString();
}

TEST(LuaDebugger, DumpIsBounded)
{
    // A table shared along 2^40 paths, a chain 5000 tables deep, a 4 MB string with a zero byte
    // in a short one, and keys of several types.
    const QByteArray source = "local shared = {}\n"
                              "for i = 1, 40 do shared = {a = shared, b = shared} end\n"
                              "local chain = {}\n"
                              "for i = 1, 5000 do chain = {next = chain} end\n"
                              "local huge = string.rep('x', 4 * 1024 * 1024)\n"
                              "local zero = 'ab\\0cd'\n"
                              "local keys = {[1] = 'one', [2.5] = 'f', [3.0] = 'g', [true] = 'b'}\n"
                              "print('dump here')\n";
    RecordingDebugger debugger;
    prepare(debugger, source, {8});
    ScriptRun run(&debugger, source);
    ASSERT_TRUE(debugger.waitForPauses(1));
    const QList<LuaDebugger::Variable> variables = debugger.variables();

    std::function<int(const LuaDebugger::Variable&)> count = [&](const LuaDebugger::Variable& v) {
        int n = 1;
        for (const auto& child : v.children)
            n += count(child);
        return n;
    };
    std::function<int(const LuaDebugger::Variable&)> depth = [&](const LuaDebugger::Variable& v) {
        int deepest = 0;
        for (const auto& child : v.children)
            deepest = std::max(deepest, depth(child));
        return deepest + 1;
    };
    int total = 0;
    for (const auto& variable : variables)
        total += count(variable);
    EXPECT_LE(total, LuaDebugger::MaxDumpEntries + variables.size());
    const auto* shared = find(variables, "shared");
    ASSERT_TRUE(shared);
    EXPECT_LE(count(*shared), LuaDebugger::MaxDumpEntriesPerVariable + 1);

    const auto* chain = find(variables, "chain");
    ASSERT_TRUE(chain);
    EXPECT_LE(depth(*chain), LuaDebugger::MaxDumpDepth + 1);
    const auto* huge = find(variables, "huge");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->string.size(), LuaDebugger::MaxDumpStringBytes);
    EXPECT_TRUE(huge->truncated);
    const auto* zero = find(variables, "zero");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->string, QByteArray("ab"));
    const auto* keys = find(variables, "keys");
    ASSERT_TRUE(keys);
    QStringList keyNames;
    for (const auto& child : keys->children)
        keyNames.append(child.name);
    keyNames.sort();
    EXPECT_EQ(keyNames, QStringList({"", "1", "2.5", "3"})); // 3.0 is stored as the integer 3

    debugger.setState(LuaDebugger::Running);
    ASSERT_TRUE(run.waitFinished());
}

TEST(LuaDebugger, LineCountKeepsTheBreakpointsOfRemainingLines)
{
    RecordingDebugger debugger;
    debugger.setLineCount(130);
    for (int line : {3, 64, 127, 129})
        debugger.toggleBreakpoint(line);
    debugger.toggleBreakpoint(130); // past the end: nothing
    debugger.toggleBreakpoint(-5);
    EXPECT_EQ(debugger.breakpointNotifications, 4);
    debugger.setLineCount(65);
    EXPECT_TRUE(debugger.isBreakpoint(3));
    EXPECT_TRUE(debugger.isBreakpoint(64));
    debugger.setLineCount(64);
    debugger.setLineCount(130);
    EXPECT_TRUE(debugger.isBreakpoint(3));
    for (int line : {64, 127, 129})
        EXPECT_FALSE(debugger.isBreakpoint(line)) << line;
    EXPECT_FALSE(debugger.isBreakpoint(-1));
    EXPECT_FALSE(debugger.isBreakpoint(1000));
}

TEST(LuaDebugger, ManyPauseContinueCyclesNeverHang)
{
    constexpr int Cycles = 10000;
    const QByteArray source = "local sum = 0\n"
                              "for i = 1, 10000 do\n"
                              "  sum = sum + i\n"
                              "end\n"
                              "print(sum)\n";
    RecordingDebugger debugger;
    prepare(debugger, source, {3});
    ScriptRun run(&debugger, source);
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        ASSERT_TRUE(debugger.waitForPauses(cycle)) << cycle;
        ASSERT_EQ(debugger.currentLine(), 2);
        debugger.setState(LuaDebugger::Running);
    }
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(debugger.printed(), QStringList({"50005000"}));
}

TEST(LuaDebugger, TwoScriptsOnTwoThreadsAtOnce)
{
    const QByteArray first = "local a = 'first'\nprint(a)\n";
    const QByteArray second = "local b = 'second'\nlocal c = 2\nprint(b)\n";
    RecordingDebugger one;
    RecordingDebugger two;
    prepare(one, first, {2});
    prepare(two, second, {3});
    ScriptRun runOne(&one, first);
    ScriptRun runTwo(&two, second);
    ASSERT_TRUE(one.waitForPauses(1));
    ASSERT_TRUE(two.waitForPauses(1));
    EXPECT_EQ(one.currentLine(), 1);
    EXPECT_EQ(two.currentLine(), 2);
    EXPECT_TRUE(find(one.variables(), "a"));
    EXPECT_FALSE(find(one.variables(), "b"));
    EXPECT_TRUE(find(two.variables(), "c"));
    one.setState(LuaDebugger::Running);
    two.setState(LuaDebugger::Running);
    ASSERT_TRUE(runOne.waitFinished());
    ASSERT_TRUE(runTwo.waitFinished());
    EXPECT_EQ(one.printed(), QStringList({"first"}));
    EXPECT_EQ(two.printed(), QStringList({"second"}));
}

TEST(LuaDebugger, CoroutinesAndTheInstructionBudget)
{
    {
        SCOPED_TRACE("a breakpoint inside a coroutine");
        const QByteArray source = "local co = coroutine.create(function(x)\n" // 1
                                  "  local inside = x\n"                      // 2
                                  "  coroutine.yield(inside)\n"               // 3
                                  "end)\n"                                    // 4
                                  "local ok, v = coroutine.resume(co, 9)\n"   // 5
                                  "print(v)\n";                               // 6
        RecordingDebugger debugger;
        prepare(debugger, source, {3});
        ScriptRun run(&debugger, source, 1'000'000);
        ASSERT_TRUE(debugger.waitForPauses(1));
        EXPECT_EQ(debugger.currentLine(), 2);
        const auto* inside = find(debugger.variables(), "inside");
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->number, 9.0);
        debugger.setState(LuaDebugger::Running);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(debugger.printed(), QStringList({"9"}));
    }
    {
        SCOPED_TRACE("a breakpoint set while a coroutine runs");
        // Running without breakpoints, the state goes without line events; the coroutine,
        // created then, must take them up again when a breakpoint is set.
        const QByteArray source = "print('ready')\n"                        // 1
                                  "local co = coroutine.wrap(function()\n"  // 2
                                  "  while true do\n"                       // 3
                                  "    local v = 1\n"                       // 4
                                  "    coroutine.yield(v)\n"                // 5
                                  "  end\n"                                 // 6
                                  "end)\n"                                  // 7
                                  "while true do co() end\n";               // 8
        RecordingDebugger debugger;
        prepare(debugger, source, {});
        ScriptRun run(&debugger, source, 1'000'000'000);
        ASSERT_TRUE(debugger.waitForPrinted(1));
        debugger.toggleBreakpoint(3);
        ASSERT_TRUE(debugger.waitForPauses(1));
        EXPECT_EQ(debugger.currentLine(), 3);
        debugger.setState(LuaDebugger::Terminate);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_TRUE(run.error().endsWith(QStringLiteral("Terminated by user"))) << run.error().toStdString();
    }
    {
        SCOPED_TRACE("the budget still ends a runaway script");
        RecordingDebugger debugger;
        const QByteArray source = "while true do end\n";
        prepare(debugger, source, {});
        ScriptRun run(&debugger, source, 100'000);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_TRUE(run.error().contains(QStringLiteral("instruction budget used up"))) << run.error().toStdString();
    }
    {
        SCOPED_TRACE("a state without a debugger runs through");
        const QByteArray source = "print('x')\nprint('y')\n";
        RecordingDebugger debugger;
        prepare(debugger, source, {1});
        ScriptRun run(nullptr, source);
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(run.status(), LUA_OK);
        EXPECT_EQ(debugger.state(), LuaDebugger::Running);
    }
}

TEST(LuaDebugger, DumpStackPrintsEverySlot)
{
    lua_State* state = luaL_newstate();
    lua_pushboolean(state, 1);
    lua_pushnumber(state, 1.5);
    lua_pushstring(state, "text");
    lua_newtable(state);
    StderrCapture capture;
    LuaDebugger::dumpStack(state);
    EXPECT_EQ(capture.text(), QByteArray("true '1.5' 'text' 'table' \n"));
    lua_close(state);
}

TEST(LuaDebugger, OneHookPerStateKeepsTheBudgetAndAsksForLinesOnlyWhenNeeded)
{
    lua_State* state = luaL_newstate();
    Budget budget;
    *static_cast<Budget**>(lua_getextraspace(state)) = &budget;
    lua_sethook(state, &budgetHook, LUA_MASKCOUNT, 100);

    // Not registered: the state keeps its hook.
    LuaDebugger::installHook(state);
    EXPECT_EQ(lua_gethook(state), &budgetHook);

    RecordingDebugger debugger;
    debugger.setLineCount(10);
    LuaDebugger::registerState(state, &debugger);
    EXPECT_EQ(LuaDebugger::debuggerFor(state), &debugger);
    LuaDebugger::installHook(state);
    EXPECT_EQ(lua_gethook(state), &LuaDebugger::hook);
    EXPECT_EQ(lua_gethookcount(state), 100);
    const auto mask = [&] { return lua_gethookmask(state); };
    EXPECT_EQ(mask(), LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT); // Idle: no line events

    debugger.setState(LuaDebugger::Running);
    EXPECT_FALSE(mask() & LUA_MASKLINE);
    debugger.toggleBreakpoint(4);
    EXPECT_TRUE(mask() & LUA_MASKLINE);
    debugger.toggleBreakpoint(4);
    EXPECT_FALSE(mask() & LUA_MASKLINE);
    debugger.setState(LuaDebugger::Terminate);
    EXPECT_TRUE(mask() & LUA_MASKLINE);
    EXPECT_TRUE(mask() & LUA_MASKCOUNT);
    EXPECT_EQ(lua_gethookcount(state), 100);

    LuaDebugger::unregisterState(state);
    EXPECT_EQ(LuaDebugger::debuggerFor(state), nullptr);
    debugger.setState(LuaDebugger::Running); // no longer touches the state
    EXPECT_TRUE(mask() & LUA_MASKLINE);
    lua_close(state);
}
