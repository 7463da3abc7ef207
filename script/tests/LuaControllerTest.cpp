// The Lua controller on a real project database with Debian's Lua: scripts compiled at
// activation and on edits, runs and their verdicts, the sandbox, the memory limit, the log lines,
// and trigger conditions and actions that run scripts.

#include "script/LuaController.h"

#include "io/IoModuleRuntime.h"
#include "io/TriggerManager.h"
#include "io/tests/LogCapture.h"

#include "archive/Transponders.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/Trigger.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace {

class LuaControllerTest : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        lua.reset();
    }
    void TearDown() override
    {
        listeners.clear();
        lua.reset();
        lua.setInstructionBudget(50'000'000);
        lua.setMemoryCap(std::size_t(64) * 1024 * 1024);
        ProjectDatabase::TearDown();
    }

    // The controller follows the script, condition and action arrays as the application wires it.
    void listen()
    {
        LuaController* controller = &lua;
        auto follow = [this, controller](quint32 array, void (LuaController::*slot)(const Archive::ArrayChangeSignal&)) {
            auto t = std::make_unique<Archive::ArrayTransponder>(array);
            t->callback = [controller, slot](const Archive::ArrayChangeSignal& s) { (controller->*slot)(s); };
            listeners.push_back(std::move(t));
        };
        follow(TriggerScript::ArrayId, &LuaController::onScriptsChanged);
        follow(TriggerCondition::ArrayId, &LuaController::onConditionsChanged);
        follow(TriggerAction::ArrayId, &LuaController::onActionsChanged);
    }

    quint32 addScript(qint32 number, const QString& source, const QString& name = QString())
    {
        TriggerScript s;
        s.setUserObjectId(UserObjectId(number, name));
        s.setSource(source);
        return add(TriggerScript::ArrayId, s);
    }
    quint32 addQuickAction(const QString& source, qint32 scriptId = -1)
    {
        TriggerAction a;
        TriggerActionData d;
        d.setType(TriggerActionData::RunScript);
        d.parameters.object.id = scriptId;
        d.text = source;
        a.setActionData(d);
        return add(TriggerAction::ArrayId, a);
    }
    quint32 addScriptCondition(const QString& source, bool negated = false, qint32 scriptId = -1)
    {
        TriggerCondition c;
        TriggerConditionData d;
        d.setType(TriggerConditionData::Script);
        d.parameters.object.id = scriptId;
        d.text = source;
        c.setConditionData(d);
        c.setNegated(negated);
        return add(TriggerCondition::ArrayId, c);
    }
    quint32 addTrigger(qint32 number, const std::vector<quint32>& actions, const std::vector<quint32>& conditions = {})
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(number, QString()));
        for (quint32 a : actions)
            t.insertActionId(a, -1);
        for (quint32 c : conditions)
            t.insertConditionId(c, -1);
        return add(Trigger::ArrayId, t);
    }
    Archive::ConstObjectPtr<Trigger> trigger(quint32 id)
    {
        return Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, id));
    }
    // Runs a source as the quick script of a new Run Script action.
    bool runQuick(const QString& source)
    {
        const quint32 id = addQuickAction(source);
        lua.compile(LuaController::ActionArray, id, source);
        return lua.runScript(LuaController::ActionArray, id, nullptr, 1, "ACTION Run Script");
    }
    template <class T>
    void edit(quint32 arrayId, quint32 id, const std::function<void(T&)>& change)
    {
        Archive::EditTransaction t;
        change(*Archive::editObject(arrayId, id).template as<T>());
        t.commit();
    }

    LuaController& lua = LuaController::instance();
    LogCapture log;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> listeners;
};

} // namespace

TEST_F(LuaControllerTest, VerdictIsTheTruthOfTheFirstResult)
{
    lua.initialise();
    struct Case {
        const char* source;
        bool verdict;
    };
    const Case cases[] = {
        {"return true", true}, {"return 0", true},      {"return ''", true}, {"", false},
        {"return nil", false}, {"return false", false}, {"local x = 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runQuick(QString::fromUtf8(c.source)), c.verdict) << c.source;
    EXPECT_TRUE(log.has("ACTION Run Script: Quick Script executed successfully in ")) << log.all();
    EXPECT_TRUE(log.has("(mem in use = "));
}

TEST_F(LuaControllerTest, SyntaxErrorsAreLoggedAtActivationAndLeaveNoCode)
{
    const quint32 script = addScript(7, QStringLiteral("return )"), QStringLiteral("Lobby"));
    addQuickAction(QStringLiteral("if then"));
    lua.initialise();
    ASSERT_TRUE(log.has("SCRIPT: Failed to compile script 7 [Syntax Error: [Lobby]:1:")) << log.all();
    EXPECT_TRUE(log.has("SCRIPT: Failed to compile action Quick Script for trigger -1 [Syntax Error: [Quick Script]:1:"))
        << log.all();
    EXPECT_FALSE(lua.isCompiled(29, script));
    EXPECT_TRUE(lua.compileError(29, script).startsWith(QStringLiteral("Syntax Error: [Lobby]:1:")));
    EXPECT_TRUE(lua.compileError(29, 999).isNull());

    const quint32 runner = addTrigger(3, {addQuickAction(QString(), qint32(script))});
    TriggerManager manager;
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    manager.runActions(*trigger(runner), *event, false);
    EXPECT_TRUE(log.has("ACTION Run Script: Running script Lobby"));
    EXPECT_TRUE(log.has("ACTION Run Script: Script contains no code"));
    EXPECT_FALSE(lua.runScript(29, 12345, nullptr, 3, "ACTION Run Script"));
    EXPECT_TRUE(log.has("ACTION Run Script: Script does not exist"));
}

TEST_F(LuaControllerTest, GlobalsPersistUntilReset)
{
    const QString counter = QStringLiteral("count = (count or 0) + 1 return count == 2");
    lua.initialise();
    EXPECT_FALSE(runQuick(counter));
    EXPECT_TRUE(runQuick(counter));
    lua.reset();
    EXPECT_FALSE(lua.runScript(LuaController::ActionArray, 0, nullptr, 1, "ACTION Run Script"));
    lua.initialise();
    EXPECT_FALSE(runQuick(counter));
}

TEST_F(LuaControllerTest, SudoExecuteAndPrint)
{
    lua.initialise();
    const QString script = QStringLiteral("local a, b, c = sudo.execute('rm -rf /', 1) "
                                          "return a == nil and b == '%1' and c == 22 and math.type(c) == 'integer'")
                               .arg(QString::fromUtf8(std::strerror(EINVAL)));
    EXPECT_TRUE(runQuick(script));
    EXPECT_FALSE(runQuick(QStringLiteral("print('a', 1, nil) print()")));
    EXPECT_TRUE(log.has("a\t1\tnil")) << log.all();
}

TEST_F(LuaControllerTest, TheSandboxKeepsScriptsAwayFromFilesProgramsAndNativeCode)
{
    lua.initialise();
    const char* const closed[] = {
        "return io.open('/tmp/x', 'w') == nil and io.popen == nil and io.tmpfile() == nil",
        "return os == nil",
        "return debug == nil and coroutine == nil",
        "return loadfile == nil and dofile == nil",
        "return package.loadlib == nil and package.searchpath == nil",
        "return #package.searchers == 1 and package.cpath == '' and package.path == ''",
        "return load(string.dump(function() return 1 end)) == nil",
        "local f, e = load(string.dump(function() return 1 end), 'x', 'b') return f == nil and e:find('binary') ~= nil",
        "return require('io') == io and io.lines('/etc/passwd') == nil",
        "return not pcall(require, 'lfs')",
        "return load('return 40 + 2')() == 42",
        "return _G[''] == _G",
    };
    for (const char* source : closed)
        EXPECT_TRUE(runQuick(QString::fromUtf8(source))) << source;
}

TEST_F(LuaControllerTest, RunawayScriptsEndWithALogLineAndTheStateStaysUsable)
{
    lua.setInstructionBudget(200'000);
    lua.setMemoryCap(std::size_t(4) * 1024 * 1024);
    lua.initialise();
    EXPECT_FALSE(runQuick(QStringLiteral("while true do end")));
    EXPECT_TRUE(log.has("ACTION Run Script: Failed to run script")) << log.all();
    EXPECT_TRUE(log.has("ran too long"));
    // Catching the stop does not keep a script going.
    EXPECT_FALSE(runQuick(QStringLiteral("while true do pcall(function() while true do end end) end")));
    log.clear();
    EXPECT_FALSE(runQuick(QStringLiteral("local t = {} for i = 1, 1e7 do t[i] = ('x'):rep(1024) .. i end return true")));
    EXPECT_TRUE(log.has("not enough memory")) << log.all();
    EXPECT_TRUE(runQuick(QStringLiteral("return 1")));
}

TEST_F(LuaControllerTest, KeepingMoreThanTheLimitBlocksLaterRuns)
{
    lua.initialise();
    EXPECT_FALSE(runQuick(QStringLiteral("big = string.rep('x', 9 * 1024 * 1024)")));
    unsigned kb = 0;
    EXPECT_TRUE(lua.isOverMemoryLimit(&kb));
    EXPECT_GT(kb, 8192u);
    EXPECT_FALSE(runQuick(QStringLiteral("return true")));
    EXPECT_TRUE(log.has("ACTION Run Script: Already exceeded script memory limits [")) << log.all();
    QString error;
    EXPECT_FALSE(lua.runCommandLine(QStringLiteral("big = nil"), error));
    EXPECT_EQ(error, QStringLiteral("Out of memory"));
    lua.reset();
    lua.initialise();
    EXPECT_TRUE(runQuick(QStringLiteral("return true")));
}

TEST_F(LuaControllerTest, EditsRecompileAndTypeChangesDropEntries)
{
    lua.initialise();
    listen();
    const quint32 action = addQuickAction(QStringLiteral("return 1"));
    EXPECT_TRUE(lua.isCompiled(18, action));
    edit<TriggerAction>(TriggerAction::ArrayId, action, [](TriggerAction& a) {
        TriggerActionData d = a.actionData();
        d.setType(TriggerActionData::PauseAll);
        a.setActionData(d);
    });
    EXPECT_TRUE(lua.compileError(18, action).isNull());
    EXPECT_FALSE(lua.isCompiled(18, action));
    edit<TriggerAction>(TriggerAction::ArrayId, action, [](TriggerAction& a) {
        TriggerActionData d = a.actionData();
        d.setType(TriggerActionData::RunScript);
        d.text = QStringLiteral("return (");
        a.setActionData(d);
    });
    EXPECT_TRUE(lua.compileError(18, action).startsWith(QStringLiteral("Syntax Error: [Quick Script]")));
    // Failures found on edits are left to the issue checker: no log line.
    EXPECT_FALSE(log.has("SCRIPT: Failed to compile"));

    const quint32 script = addScript(2, QStringLiteral("return true"));
    EXPECT_TRUE(lua.isCompiled(29, script));
    edit<TriggerScript>(TriggerScript::ArrayId, script, [](TriggerScript& s) { s.setSource(QStringLiteral("x =")); });
    EXPECT_TRUE(lua.compileError(29, script).contains(QStringLiteral("[Trigger Script 2]")));
    Archive::EditTransaction t;
    Archive::removeObject(TriggerScript::ArrayId, Archive::getObjectInContext(TriggerScript::ArrayId, script));
    t.commit();
    EXPECT_TRUE(lua.compileError(29, script).isNull());
}

// A commit that changes a script while another script runs must not wait for that run (which
// may itself wait for the database): the recompile happens when the run lets the state go.
TEST_F(LuaControllerTest, EditsDuringARunAreCompiledWhenTheRunEnds)
{
    lua.initialise();
    listen();
    const quint32 script = addScript(1, QStringLiteral("return 1"));
    const quint32 runner = addQuickAction(QStringLiteral("print('hold') return true"));
    lua.compile(18, runner, QStringLiteral("print('hold') return true"));

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool committed = false;
    struct Hold {
        std::mutex* mutex;
        std::condition_variable* changed;
        bool* holding;
        bool* committed;
    } hold{&mutex, &changed, &holding, &committed};
    auto stop = [](unsigned int, long, const char* text, void* self) {
        auto* h = static_cast<Hold*>(self);
        if (std::strcmp(text, "hold") != 0 && std::strcmp(text, "hold\n") != 0)
            return;
        std::unique_lock<std::mutex> lock(*h->mutex);
        *h->holding = true;
        h->changed->notify_all();
        h->changed->wait(lock, [h] { return *h->committed; });
    };
    Logging::installLogCallback(stop, &hold);
    bool verdict = false;
    std::thread run([&] { verdict = lua.runScript(18, runner, nullptr, 1, "ACTION Run Script"); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    edit<TriggerScript>(TriggerScript::ArrayId, script, [](TriggerScript& s) { s.setSource(QStringLiteral("x =")); });
    EXPECT_TRUE(lua.isCompiled(29, script)); // not yet: the run holds the state
    {
        std::lock_guard<std::mutex> lock(mutex);
        committed = true;
    }
    changed.notify_all();
    run.join();
    Logging::removeLogCallback(stop, &hold);
    EXPECT_TRUE(verdict);
    EXPECT_FALSE(lua.isCompiled(29, script));
}

TEST_F(LuaControllerTest, CommandLineAndLineParser)
{
    QString error;
    EXPECT_FALSE(lua.runCommandLine(QStringLiteral("x = 1"), error));
    EXPECT_TRUE(log.has("COMMANDLINE: Failed to run script - no project loaded"));
    lua.initialise();
    EXPECT_TRUE(lua.runCommandLine(QStringLiteral("shared = 'from the console 100%'"), error));
    EXPECT_TRUE(log.has("COMMANDLINE: shared = 'from the console 100%'")) << log.all();
    EXPECT_TRUE(runQuick(QStringLiteral("return shared == 'from the console 100%'")));
    EXPECT_FALSE(lua.runCommandLine(QStringLiteral("error('boom')"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("boom")));
    EXPECT_FALSE(lua.runCommandLine(QStringLiteral("error(42)"), error));
    EXPECT_EQ(error, QStringLiteral("42"));
    EXPECT_FALSE(lua.runCommandLine(QStringLiteral("error()"), error));
    EXPECT_EQ(error, QStringLiteral("Unknown error"));
    EXPECT_FALSE(lua.runCommandLine(QStringLiteral("x ="), error));
    EXPECT_EQ(error, QStringLiteral("Script failed to load"));

    EXPECT_FALSE(lua.runLineParser(QStringLiteral("y = 2"), QStringLiteral("line"), error));
    EXPECT_EQ(error, QStringLiteral("No parse() function"));
    // The first parser stays loaded until the next reset.
    EXPECT_FALSE(lua.runLineParser(QStringLiteral("function parse(l) last = l end"), QStringLiteral("line"), error));
    lua.reset();
    lua.initialise();
    EXPECT_TRUE(lua.runLineParser(QStringLiteral("function parse(l) last = l end"), QStringLiteral("go 1"), error));
    EXPECT_TRUE(runQuick(QStringLiteral("return last == 'go 1'")));
}

// ---- Script conditions and Run Script actions through the trigger manager

TEST_F(LuaControllerTest, ScriptConditionsAndRunScriptActions)
{
    const quint32 pass = addScriptCondition(QStringLiteral("seen = (seen or 0) + 1 return true"));
    const quint32 fail = addScriptCondition(QStringLiteral("return false"));
    const quint32 never = addScriptCondition(QStringLiteral("print('second condition ran') return true"));
    const quint32 act = addQuickAction(QStringLiteral("acted = true"));
    const quint32 gated = addTrigger(5, {act}, {pass, fail, never});
    const quint32 open = addTrigger(6, {act}, {pass, addScriptCondition(QStringLiteral("return false"), true)});
    lua.initialise();
    TriggerManager manager;

    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    EXPECT_FALSE(manager.testConditions(*trigger(gated), *event));
    EXPECT_EQ(log.count("CONDITION Script: script returned false"), 1);
    EXPECT_EQ(log.count("Trigger 5 rejected - conditions were not satisfied"), 1);
    EXPECT_FALSE(log.has("second condition ran"));

    EXPECT_TRUE(manager.testConditions(*trigger(open), *event));
    manager.runActions(*trigger(open), *event, false);
    EXPECT_TRUE(log.has("ACTION Run Script: Running quick script"));
    EXPECT_TRUE(runQuick(QStringLiteral("return acted == true and seen == 2")));
}

// IO Module conditions and actions go to the IO-module runtime, with the event made the one that
// script calls from IO modules read.
TEST_F(LuaControllerTest, IoModuleConditionsAndActionsReachTheRuntime)
{
    struct Runtime : IoModuleRuntime {
        bool allowsAnyInstance(quint32) override { return true; }
        bool matchTrigger(quint32, quint32, const TriggerData&, VariantList&) override { return false; }
        void clearMatchData(quint32, quint32, quint16) override {}
        void broadcast(const VariantList&) override {}
        bool testCondition(const TriggerConditionData&, const TriggerEvent& e, bool negated) override
        {
            seenByCondition = LuaController::instance().currentEvent() == &e;
            return !negated;
        }
        void runTriggerAction(const TriggerActionData&, const TriggerEvent& e) override
        {
            seenByAction = LuaController::instance().currentEvent() == &e;
            ++actions;
        }
        bool seenByCondition = false;
        bool seenByAction = false;
        int actions = 0;
    } runtime;
    TriggerCondition c;
    TriggerConditionData cd;
    cd.setType(TriggerConditionData::IoModule);
    c.setConditionData(cd);
    c.setNegated(true);
    TriggerAction a;
    TriggerActionData ad;
    ad.setType(TriggerActionData::IoModule);
    a.setActionData(ad);
    const quint32 t = addTrigger(4, {add(TriggerAction::ArrayId, a)}, {add(TriggerCondition::ArrayId, c)});
    TriggerManager manager;
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);

    // Without a runtime the condition does not hold and the action only logs.
    EXPECT_FALSE(manager.testConditions(*trigger(t), *event));
    manager.runActions(*trigger(t), *event, false);
    EXPECT_TRUE(log.has("ACTION IO Module: no IO module runtime - action not run"));

    manager.setIoModuleRuntime(&runtime);
    EXPECT_FALSE(manager.testConditions(*trigger(t), *event));
    EXPECT_TRUE(runtime.seenByCondition);
    manager.runActions(*trigger(t), *event, false);
    EXPECT_EQ(runtime.actions, 1);
    EXPECT_TRUE(runtime.seenByAction);
    manager.setIoModuleRuntime(nullptr);
    lua.setCurrentEvent(nullptr);
}
