// The IO module runtime's Lua side on a real Lua 5.3 sandbox state and a real project database:
// the handler call, property flags and values, condition and action handlers with the
// captured-variable rule, trigger fire/test/clear, and require/package.
#include "archive/project/IoMVariable.h"
#include "io/TriggerManager.h"
#include "io/tests/LogCapture.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaUtils.h"
#include "io_modules/runtime/IoMRuntimeProperty.h"
#include "io_modules/runtime/IoMRuntimePropertyLua.h"
#include "io_modules/runtime/IoMRuntimeTca.h"
#include "io_modules/runtime/IoModuleRequire.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_core/ScrambledFile.h"
#include "script/LuaSandbox.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr quint16 TriggerType = 7;
constexpr quint16 ConditionType = 5;
constexpr quint16 ActionType = 9;

class Runtime : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        sandbox.setMemoryCap(16u * 1024 * 1024);
        sandbox.setInstructionBudget(2'000'000);
        ASSERT_TRUE(sandbox.create());
        L = sandbox.state();
        ASSERT_TRUE(openScriptLibraries(L));
        IoM::setReady(true);
        IoM::setCurrentTime(123456);
        IoM::setTriggerEventPoster([this](TriggerEventPtr event) {
            posted.push_back(*event);
            return TriggerEventPtr();
        });
    }
    void TearDown() override
    {
        IoM::setTriggerEventPoster(nullptr);
        IoM::setReady(false);
        ModelTest::ProjectDatabase::TearDown();
    }

    // A module "Lamp Bridge" with one trigger, condition and action template and one instance.
    quint32 addModuleAndInstance()
    {
        IoModule module;
        module.package().name = QStringLiteral("Lamp Bridge");
        auto make = [](const char* name, quint8 type) {
            IoMTriggerConditionActionTemplate t;
            t.name = QString::fromLatin1(name);
            t.type = type;
            return t;
        };
        module.configuration().setTemplates(16, {make("Packet In", IoMTriggerConditionActionTemplate::Trigger)});
        module.configuration().setTemplates(17, {make("Is Warm", IoMTriggerConditionActionTemplate::Condition)});
        module.configuration().setTemplates(18, {make("Send", IoMTriggerConditionActionTemplate::Action)});
        module.setTemplateIndexOfType({16, TriggerType}, 0);
        module.setTemplateIndexOfType({17, ConditionType}, 0);
        module.setTemplateIndexOfType({18, ActionType}, 0);
        module.setPropertyValue(QStringLiteral("Host"), QStringLiteral("10.0.0.9"));
        moduleId = add(IoModule::ArrayId, module);
        IoMInstance instance;
        instance.setModuleNumber(moduleId);
        instance.setPropertyValue(QStringLiteral("Port"), QStringLiteral("5000"));
        return add(IoMInstance::ArrayId, instance);
    }

    // Runs Lua code in the state's globals; the error text, empty on success.
    std::string run(const char* code)
    {
        if (luaL_loadstring(L, code) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return error;
        }
        return {};
    }
    LuaRef global(const char* name)
    {
        lua_getglobal(L, name);
        return LuaRef::pop(L);
    }
    long long globalInteger(const char* name)
    {
        lua_getglobal(L, name);
        const long long v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string globalText(const char* name)
    {
        lua_getglobal(L, name);
        const char* t = lua_tostring(L, -1);
        std::string v = t ? t : "<nil>";
        lua_pop(L, 1);
        return v;
    }

    LuaSandbox sandbox;
    lua_State* L = nullptr;
    quint32 moduleId = 0;
    std::vector<TriggerEvent> posted;
};

QVariant boundTo(int zeroBased)
{
    return QVariant::fromValue(IoMVariable{qint16(zeroBased), 0});
}

// ---- The handler call

TEST_F(Runtime, HandlerCallNeverRaisesAndLogsEachFailure)
{
    LogCapture log;
    ASSERT_EQ(run("answer = function(a, b) return a + b end; boom = function() error('broken wire') end; "
                  "spin = function() while true do end end; hog = function() local t = {} for i = 1, 1e9 do "
                  "t[i] = string.rep('x', 4096) .. i end end; count = 3"),
              "");
    const int top = lua_gettop(L);

    EXPECT_TRUE(callLuaHandler(LuaRef(L), QStringLiteral("Nil handler")).isNil());
    EXPECT_TRUE(log.lines().empty()) << log.all();

    EXPECT_TRUE(callLuaHandler(global("count"), QStringLiteral("Count handler")).isNil());
    EXPECT_TRUE(log.has("Count handler must be a function.")) << log.all();

    EXPECT_TRUE(callLuaHandler(global("boom"), QStringLiteral("Boom %s handler")).isNil());
    EXPECT_TRUE(log.has("Error calling Boom %s handler: ")) << log.all();
    EXPECT_TRUE(log.has("broken wire")) << log.all();

    // Runaway handlers are stopped by the budget and the memory cap and answer nil.
    EXPECT_TRUE(callLuaHandler(global("spin"), QStringLiteral("Spin handler")).isNil());
    EXPECT_TRUE(log.has("Error calling Spin handler: ")) << log.all();
    EXPECT_TRUE(callLuaHandler(global("hog"), QStringLiteral("Hog handler")).isNil());
    EXPECT_TRUE(log.has("Error calling Hog handler: ")) << log.all();

    // The state still works afterwards, and arguments arrive in order.
    lua_pushinteger(L, 40);
    const LuaRef a = LuaRef::pop(L);
    lua_pushinteger(L, 2);
    const LuaRef b = LuaRef::pop(L);
    const LuaRef sum = callLuaHandler(global("answer"), QStringLiteral("Sum"), {a, b});
    sum.push();
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), top);
}

// ---- Runtime properties

TEST_F(Runtime, PropertyFlagsAreTrueUnlessAHandlerReturnsFalse)
{
    LogCapture log;
    IoMRuntimeProperty<IoMInstance> property(L, 1, QStringLiteral("Port"));
    EXPECT_TRUE(property.callIsEnabledHandler());
    EXPECT_TRUE(property.callIsVisibleHandler());

    struct Case {
        const char* body;
        bool expected;
    };
    const Case cases[] = {{"return false", false}, {"return true", true}, {"return nil", true},     {"return 0", true},
                          {"return 'no'", true},   {"return {}", true},   {"", true}};
    for (const Case& c : cases) {
        ASSERT_EQ(run((std::string("h = function() ") + c.body + " end").c_str()), "");
        property.setIsVisibleHandler(global("h"));
        EXPECT_EQ(property.callIsVisibleHandler(), c.expected) << c.body;
    }
    EXPECT_TRUE(log.lines().empty()) << log.all();

    ASSERT_EQ(run("n = 5; bad = function() error('no flag') end"), "");
    property.setIsEnabledHandler(global("n"));
    EXPECT_TRUE(property.callIsEnabledHandler());
    EXPECT_TRUE(property.callIsEnabledHandler());
    EXPECT_EQ(log.count("Property is enabled handler must be a function."), 2) << log.all();
    property.setIsVisibleHandler(global("bad"));
    EXPECT_TRUE(property.callIsVisibleHandler());
    EXPECT_EQ(log.count("Error calling Property is visible handler: "), 1) << log.all();
}

TEST_F(Runtime, PropertyValuesAreReadFromTheProjectEachTime)
{
    const quint32 instanceId = addModuleAndInstance();
    IoMRuntimeProperty<IoMInstance> port(L, instanceId, QStringLiteral("Port"));
    IoMRuntimeProperty<IoModule> host(L, moduleId, QStringLiteral("Host"));
    host.getPropertyValue().push();
    EXPECT_STREQ(lua_tostring(L, -1), "10.0.0.9");
    lua_pop(L, 1);
    port.getPropertyValue().push();
    EXPECT_STREQ(lua_tostring(L, -1), "5000");
    lua_pop(L, 1);

    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p = Archive::editObject(IoMInstance::ArrayId, instanceId);
        p.as<IoMInstance>()->setPropertyValue(QStringLiteral("Port"), QStringLiteral("6000"));
        t.commit();
    }
    port.getPropertyValue().push();
    EXPECT_STREQ(lua_tostring(L, -1), "6000");
    lua_pop(L, 1);

    // The Lua view: value reads through, handlers are set from the script, value is read only.
    pushIoMRuntimeProperty(L, &port);
    lua_setglobal(L, "port");
    ASSERT_EQ(run("seen = port.value; port.is_enabled = function() return port.value ~= '6000' end"), "");
    EXPECT_EQ(globalText("seen"), "6000");
    EXPECT_FALSE(port.callIsEnabledHandler());
    EXPECT_TRUE(port.callIsVisibleHandler());
    EXPECT_NE(run("port.value = 1").find("no writable member 'value'"), std::string::npos);

    LogCapture log;
    EXPECT_TRUE(IoMRuntimeProperty<IoMInstance>(L, instanceId, QStringLiteral("Nope")).getPropertyValue().isNil());
    EXPECT_TRUE(log.has("qVariantToLuaValue() for type id")) << log.all();
    {
        Archive::EditTransaction t;
        Archive::removeObject(IoMInstance::ArrayId, Archive::editObject(IoMInstance::ArrayId, instanceId));
        t.commit();
    }
    EXPECT_TRUE(port.getPropertyValue().isNil());
}

// ---- Conditions and actions

class Conditions : public Runtime {
protected:
    bool evaluate(const char* handler, VariantList& variables, const IoMPropertyValues& properties = {})
    {
        EXPECT_EQ(run((std::string("h = ") + handler).c_str()), "");
        condition->setConditionHandler(global("h"));
        return condition->evaluate(properties, variables);
    }
    void SetUp() override
    {
        Runtime::SetUp();
        instanceId = addModuleAndInstance();
        condition = std::make_unique<IoMRuntimeCondition>(L, instanceId, ConditionType);
    }
    void TearDown() override
    {
        condition.reset();
        Runtime::TearDown();
    }
    std::unique_ptr<IoMRuntimeCondition> condition;
    quint32 instanceId = 0;
};

VariantList threeVariables()
{
    return {Variant::integer(7, 255), Variant::string("door"), Variant::real(3 << 16)};
}

TEST_F(Conditions, OnlyNilAndFalseAreFalse)
{
    struct Case {
        const char* handler;
        bool expected;
    };
    const Case cases[] = {{"function() return 0 end", true},      {"function() return '' end", true},
                          {"function() return {} end", true},     {"function() return nil end", false},
                          {"function() return false end", false}, {"function() end", false},
                          {"nil", false},                         {"17", false}};
    for (const Case& c : cases) {
        VariantList variables = threeVariables();
        EXPECT_EQ(evaluate(c.handler, variables), c.expected) << c.handler;
        EXPECT_EQ(variables, threeVariables()) << c.handler;
    }
}

TEST_F(Conditions, HandlersMayAppendButNotChangeCapturedVariables)
{
    LogCapture log;
    VariantList variables = threeVariables();
    EXPECT_TRUE(evaluate("function(p, v) v[#v + 1] = 99; return true end", variables));
    ASSERT_EQ(variables.size(), 4u);
    EXPECT_EQ(variables[3], Variant::integer(99));
    EXPECT_EQ(variables[0], Variant::integer(7, 255));

    variables = threeVariables();
    EXPECT_FALSE(evaluate("function(p, v) v[#v + 1] = 99; return false end", variables));
    EXPECT_EQ(variables, threeVariables());
    EXPECT_TRUE(log.lines().empty()) << log.all();

    variables = threeVariables();
    EXPECT_TRUE(evaluate("function(p, v) v[1] = 'changed'; v[4] = 1; return true end", variables));
    EXPECT_EQ(variables, threeVariables());
    EXPECT_TRUE(log.has("Handler for condition Is Warm of IO module Lamp Bridge: When updating captured variables, "
                        "existing captured variables may not be modified."))
        << log.all();

    // A 64-bit integer does not fit a trigger variable: skipped with a warning, and what follows
    // it no longer continues the array.
    log.clear();
    variables = threeVariables();
    EXPECT_TRUE(evaluate("function(p, v) v[4] = 1 << 40; v[5] = 2.5; return true end", variables));
    EXPECT_EQ(variables, threeVariables());
    EXPECT_TRUE(log.has("Value at index 4 is not valid.")) << log.all();
    EXPECT_TRUE(log.has("Invalid key detected and ignored.")) << log.all();
}

TEST_F(Conditions, BoundPropertiesTakeTheirVariablesOrSkipTheHandler)
{
    LogCapture log;
    VariantList variables = threeVariables();
    const IoMPropertyValues properties{{QStringLiteral("Room"), boundTo(1)},
                                       {QStringLiteral("Level"), QVariant(12)},
                                       {QStringLiteral("Scale"), boundTo(2)}};
    EXPECT_TRUE(evaluate("function(p, v) seen = p.Room .. ':' .. p.Level .. ':' .. p.Scale; return true end", variables,
                         properties));
    EXPECT_EQ(globalText("seen"), "door:12:3.0");

    ASSERT_EQ(run("called = false"), "");
    const IoMPropertyValues outOfRange{{QStringLiteral("Room"), boundTo(3)}};
    EXPECT_FALSE(evaluate("function() called = true; return true end", variables, outOfRange));
    lua_getglobal(L, "called");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_TRUE(log.has("Handler for condition Is Warm of IO module Lamp Bridge: Variable assigned to Room out of range."))
        << log.all();
    EXPECT_TRUE(log.has("Handler for condition Is Warm of IO module Lamp Bridge: Condition not evaluated due to invalid variables"))
        << log.all();

    log.clear();
    EXPECT_FALSE(evaluate("function(p) p.Level = 3; return true end", variables, properties));
    EXPECT_TRUE(log.has("Attempt to modify read only table \"condition properties\"")) << log.all();
    EXPECT_TRUE(log.has("Error calling Handler for condition Is Warm")) << log.all();
}

TEST_F(Conditions, ActionsGetACopyAndSkipOnInvalidVariables)
{
    LogCapture log;
    IoMRuntimeAction action(L, instanceId, ActionType);
    ASSERT_EQ(run("sent = nil; h = function(p, v) sent = p.Message .. '/' .. #v; v[1] = 'x'; v[9] = 1 end"), "");
    action.setDoActionHandler(global("h"));
    const VariantList variables = threeVariables();
    action.doAction({{QStringLiteral("Message"), boundTo(1)}}, variables);
    EXPECT_EQ(globalText("sent"), "door/3");

    ASSERT_EQ(run("sent = nil"), "");
    action.doAction({{QStringLiteral("Message"), boundTo(3)}}, variables);
    EXPECT_EQ(globalText("sent"), "<nil>");
    EXPECT_TRUE(log.has("Handler for action Send of IO module Lamp Bridge: Action not executed due to invalid variables"))
        << log.all();

    // Assigning to the properties fails the call and names the table.
    log.clear();
    ASSERT_EQ(run("sent = nil; h = function(p) p.Message = 'x'; sent = 'assigned' end"), "");
    action.setDoActionHandler(global("h"));
    action.doAction({{QStringLiteral("Message"), QVariant(QStringLiteral("hi"))}}, variables);
    EXPECT_EQ(globalText("sent"), "<nil>");
    EXPECT_TRUE(log.has("Attempt to modify read only table \"action properties\"")) << log.all();
    EXPECT_TRUE(log.has("Error calling Handler for action Send of IO module Lamp Bridge")) << log.all();

    // A handler name never fails, even with the module gone.
    IoMRuntimeAction orphan(L, 4242, ActionType);
    EXPECT_EQ(orphan.handlerName(), QStringLiteral("Handler for action #9 of IO module ?"));
}

// ---- Read-only property tables, descriptions and issues

TEST_F(Conditions, PropertyTablesAreReadOnlyViews)
{
    TriggerConditionData data;
    data.setType(TriggerConditionData::IoModule);
    data.ioModuleRecord()->typeIndex = ConditionType;
    data.ioModuleRecord()->values = {{QStringLiteral("Room"), boundTo(2)}, {QStringLiteral("Level"), QVariant(12)}};
    TriggerCondition configured;
    configured.setConditionData(data);
    configured.setNegated(true);
    const quint32 id = add(TriggerCondition::ArrayId, configured);

    ASSERT_EQ(run("describe = function(p, negated) local n = 0; for _ in pairs(p) do n = n + 1 end; "
                  "return p.Room .. ' ' .. p.Level .. ' ' .. tostring(negated) .. ' ' .. n end; "
                  "issues = function(p, extra) return {'first', 7, 'second', extra == nil and 'one argument' or 'two'} end; "
                  "assign = function(p) p.Level = 1 end; number = function() return 5 end"),
              "");
    condition->setDescriptionHandler(global("describe"));
    EXPECT_EQ(condition->callDescriptionHandler(id), QStringLiteral("<variable 3> 12 true 0"));
    condition->setIssuesHandler(global("issues"));
    EXPECT_EQ(condition->callIssuesHandler(id), (QStringList{"first", "second", "one argument"}));
    // A single text is a one-entry list; nil, a number or a failed call give none.
    struct IssuesCase {
        const char* handler;
        QStringList expected;
    };
    const IssuesCase issuesCases[] = {{"function() return 'lonely' end", {"lonely"}},
                                      {"function() return nil end", {}},
                                      {"function() return 12 end", {}},
                                      {"function() return {k = 'keyed'} end", {"keyed"}},
                                      {"function() error('no list') end", {}}};
    for (const IssuesCase& c : issuesCases) {
        ASSERT_EQ(run((std::string("h = ") + c.handler).c_str()), "");
        condition->setIssuesHandler(global("h"));
        EXPECT_EQ(condition->callIssuesHandler(id), c.expected) << c.handler;
    }

    LogCapture log;
    condition->setDescriptionHandler(global("assign"));
    EXPECT_EQ(condition->callDescriptionHandler(id), QString());
    EXPECT_TRUE(log.has("Error calling Condition description handler: ")) << log.all();
    EXPECT_TRUE(log.has("Attempt to modify read only table \"Condition properties\"")) << log.all();
    condition->setDescriptionHandler(global("number"));
    EXPECT_EQ(condition->callDescriptionHandler(id), QString());
    // No such object: nothing is called.
    log.clear();
    condition->setDescriptionHandler(global("assign"));
    EXPECT_EQ(condition->callDescriptionHandler(id + 100), QString());
    EXPECT_TRUE(condition->callIssuesHandler(id + 100).isEmpty());
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// ---- Trigger fire, test and clear

class Triggers : public Runtime {
protected:
    void SetUp() override
    {
        Runtime::SetUp();
        instanceId = addModuleAndInstance();
        trigger = std::make_unique<IoMRuntimeTrigger<IoMInstance>>(L, instanceId, TriggerType);
        pushIoMRuntimeTrigger(L, trigger.get());
        lua_setglobal(L, "trigger");
    }
    void TearDown() override
    {
        trigger.reset();
        Runtime::TearDown();
    }
    quint32 matchIdOf(const TriggerEvent& event) { return event.payloadWord(4); }

    quint32 instanceId = 0;
    std::unique_ptr<IoMRuntimeTrigger<IoMInstance>> trigger;
};

TEST_F(Triggers, FireNeedsAReadyRuntime)
{
    IoM::setReady(false);
    EXPECT_NE(run("trigger:fire({})").find("Ignoring trigger:fire while IO module manager is not ready"), std::string::npos);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(trigger->pendingMatchCount(), 0u);
}

TEST_F(Triggers, FirePostsAnIoModuleEventWithItsOwnMatchData)
{
    LogCapture log;
    ASSERT_EQ(run("trigger.test = function(match, p, v) seen = tostring(match and (type(match) == 'table' and match.code or match)) "
                  ".. ' ' .. tostring(p.Pattern); v[#v + 1] = 'extra'; return 1 end; "
                  "source = {code = 'A'}; trigger:fire(source); trigger:fire('B'); trigger:fire(true); trigger:fire()"),
              "");
    EXPECT_TRUE(log.has("Unsupported value passed to Trigger:fire. The match value must be of type table, string, number or nil"))
        << log.all();
    ASSERT_EQ(posted.size(), 4u);
    for (const TriggerEvent& event : posted) {
        EXPECT_EQ(event.type, 33);
        EXPECT_EQ(event.source, TriggerType);
        EXPECT_EQ(event.payloadWord(0), instanceId);
        EXPECT_EQ(event.time, 123456);
        EXPECT_TRUE(event.propagates());
        EXPECT_FALSE(event.isTargeted());
    }
    EXPECT_NE(matchIdOf(posted[0]), matchIdOf(posted[1]));
    EXPECT_NE(matchIdOf(posted[0]), 0u);

    // Changes to the table before the test are seen; each fire sees its own data.
    ASSERT_EQ(run("source.code = 'A2'"), "");
    const IoMPropertyValues properties{{QStringLiteral("Pattern"), QStringLiteral("x*")}};
    VariantList variables{Variant::integer(1)};
    EXPECT_TRUE(trigger->callTestHandler(matchIdOf(posted[0]), properties, variables));
    EXPECT_EQ(globalText("seen"), "A2 x*");
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[1], Variant::string("extra"));
    variables = {};
    EXPECT_TRUE(trigger->callTestHandler(matchIdOf(posted[1]), properties, variables));
    EXPECT_EQ(globalText("seen"), "B x*");
    EXPECT_TRUE(trigger->callTestHandler(matchIdOf(posted[2]), properties, variables));
    EXPECT_EQ(globalText("seen"), "nil x*");

    // The match view is read-only for the handler.
    ASSERT_EQ(run("trigger.test = function(match) match.code = 'no' return true end"), "");
    EXPECT_FALSE(trigger->callTestHandler(matchIdOf(posted[0]), properties, variables));
    EXPECT_TRUE(log.has("Attempt to modify read only table \"trigger match properties\"")) << log.all();

    // Clearing frees the id and drops the data; a second clear does nothing.
    EXPECT_EQ(trigger->pendingMatchCount(), 4u);
    trigger->clearMatchData(matchIdOf(posted[0]));
    trigger->clearMatchData(matchIdOf(posted[0]));
    trigger->clearMatchData(777);
    EXPECT_EQ(trigger->pendingMatchCount(), 3u);
    log.clear();
    ASSERT_EQ(run("trigger.test = function(match) return match == nil end"), "");
    EXPECT_TRUE(trigger->callTestHandler(matchIdOf(posted[0]), properties, variables));
    EXPECT_TRUE(log.has("Test handler for trigger Packet In of IO module Lamp Bridge: Internal error. Match Properties lost."))
        << log.all();
}

TEST_F(Triggers, TestOutcomesFollowLuaTruth)
{
    const IoMPropertyValues none;
    VariantList variables;
    EXPECT_TRUE(trigger->callTestHandler(1, none, variables)); // no handler: every trigger matches
    ASSERT_EQ(run("trigger:fire(3)"), "");
    const quint32 id = matchIdOf(posted.at(0));
    struct Case {
        const char* handler;
        bool expected;
    };
    const Case cases[] = {{"function() return 0 end", true},     {"function() return 'x' end", true},
                          {"function() return {} end", true},    {"function() end", false},
                          {"function() return false end", false}, {"function() error('x') end", false},
                          {"42", false}};
    for (const Case& c : cases) {
        ASSERT_EQ(run((std::string("trigger.test = ") + c.handler).c_str()), "");
        VariantList v{Variant::integer(1)};
        EXPECT_EQ(trigger->callTestHandler(id, none, v), c.expected) << c.handler;
        EXPECT_EQ(v, VariantList{Variant::integer(1)});
    }
}

TEST_F(Triggers, TestHandlersMayAppendButNotChangeCapturedVariables)
{
    LogCapture log;
    ASSERT_EQ(run("trigger:fire('m')"), "");
    const quint32 id = matchIdOf(posted.at(0));
    const VariantList before{Variant::integer(1), Variant::string("two")};
    struct Case {
        const char* handler;
        bool matches;
        VariantList after;
        const char* logged; // empty: nothing logged
    };
    const Case cases[] = {
        {"function(m, p, v) v[#v + 1] = m; return true end", true,
         {Variant::integer(1), Variant::string("two"), Variant::string("m")}, ""},
        {"function(m, p, v) v[#v + 1] = m; return false end", false, before, ""},
        {"function(m, p, v) v[1] = 5; v[3] = 6; return true end", true, before,
         "Test handler for trigger Packet In of IO module Lamp Bridge: When updating captured variables, existing "
         "captured variables may not be modified."},
        {"function(m, p, v) v[2] = nil; return 'yes' end", true, before, "may not be modified"},
        {"function(m, p) p.Pattern = 1; return true end", false, before, "\"trigger properties\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        log.clear();
        ASSERT_EQ(run((std::string("trigger.test = ") + c.handler).c_str()), "");
        VariantList variables = before;
        EXPECT_EQ(trigger->callTestHandler(id, {{QStringLiteral("Pattern"), QStringLiteral("x")}}, variables), c.matches);
        EXPECT_EQ(variables, c.after);
        if (*c.logged)
            EXPECT_TRUE(log.has(c.logged)) << log.all();
        else
            EXPECT_TRUE(log.lines().empty()) << log.all();
    }
}

TEST_F(Triggers, FiresGoToTheEngineQueueAndExhaustedIdsDropTheFire)
{
    IoM::setTriggerEventPoster(nullptr);
    TriggerManager::instance().deactivate();
    const std::size_t before = TriggerManager::instance().queuedCount();
    ASSERT_EQ(run("trigger:fire('x')"), "");
    EXPECT_EQ(TriggerManager::instance().queuedCount(), before + 1);
    TriggerManager::instance().deactivate();

    // Every id in use: the fire is dropped with a line, never posted under id 0.
    IoM::setTriggerEventPoster([](TriggerEventPtr) { return TriggerEventPtr(); });
    LuaRef nil(L);
    for (quint32 i = 1; i < IoMRuntimeTrigger<IoMInstance>::MatchIdCapacity; ++i)
        ASSERT_TRUE(trigger->fire(nil, L).isEmpty());
    EXPECT_EQ(trigger->pendingMatchCount(), 99999u);
    LogCapture log;
    IoM::setTriggerEventPoster([this](TriggerEventPtr event) {
        posted.push_back(*event);
        return TriggerEventPtr();
    });
    EXPECT_TRUE(trigger->fire(nil, L).isEmpty());
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(log.has("fire dropped")) << log.all();
    trigger->clearMatchData(500);
    EXPECT_TRUE(trigger->fire(nil, L).isEmpty());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(matchIdOf(posted[0]), 500u);
}

// ---- require and package

class Require : public Runtime {
protected:
    void SetUp() override
    {
        Runtime::SetUp();
        package.sources = {QStringLiteral("main.lua"), QStringLiteral("lib/util.lua")};
        dir.write(QStringLiteral("main.lua"), "return 1");
        dir.mkdir(QStringLiteral("lib"));
        environment = QUuid::createUuid();
        const QByteArray name = environment.toString(QUuid::WithBraces).toUtf8();
        lua_newtable(L);
        lua_getglobal(L, "tostring");
        lua_setfield(L, -2, "tostring");
        lua_getglobal(L, "error");
        lua_setfield(L, -2, "error");
        pushIoModuleRequire(L, dir.path(), environment);
        lua_setfield(L, -2, "require");
        pushIoModulePackageTable(L, package, environment);
        lua_setfield(L, -2, "package");
        lua_setglobal(L, name.constData());
    }
    // Runs code with the environment as its globals; the error text, empty on success.
    std::string inEnvironment(const char* code)
    {
        if (luaL_loadstring(L, code) != LUA_OK)
            return lua_tostring(L, -1);
        lua_getglobal(L, environment.toString(QUuid::WithBraces).toUtf8().constData());
        lua_setupvalue(L, -2, 1);
        sandbox.startRun();
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return error;
        }
        return {};
    }
    std::string envText(const char* name)
    {
        lua_getglobal(L, environment.toString(QUuid::WithBraces).toUtf8().constData());
        lua_getfield(L, -1, name);
        const char* t = lua_tostring(L, -1);
        std::string v = t ? t : "<nil>";
        lua_pop(L, 2);
        return v;
    }
    TestSupport::TempDir dir;
    IoMPackage package;
    QUuid environment;
};

TEST_F(Require, PackagePathComesFromTheSources)
{
    EXPECT_EQ(ioModulePackagePath(package), QStringLiteral("?;?.lua;lib/?;lib/?.lua"));
    ASSERT_EQ(inEnvironment("p = package.path"), "");
    EXPECT_EQ(envText("p"), "?;?.lua;lib/?;lib/?.lua");
    IoMPackage other;
    other.sources = {QStringLiteral("b/a.b.lua"), QStringLiteral("Z.lua")};
    EXPECT_EQ(ioModulePackagePath(other), QStringLiteral("?;?.lua;b/?;b/?.b.lua"));
}

TEST_F(Require, FindsCachesAndReportsMisses)
{
    const std::string miss = inEnvironment("require('util')");
    EXPECT_NE(miss.find("require \"util\": Module not found: \r\n\tno file util\r\n\tno file util.lua\r\n\tno file "
                        "lib/util\r\n\tno file lib/util.lua"),
              std::string::npos)
        << miss;

    dir.write(QStringLiteral("lib/util.lua"), "runs = (runs or 0) + 1; return {twice = function(x) return 2 * x end}");
    ASSERT_EQ(inEnvironment("u = require('util'); v = require('util'); r = tostring(u.twice(21)) .. ' ' .. tostring(u == v)"), "");
    EXPECT_EQ(envText("r"), "42 true");
    EXPECT_EQ(envText("runs"), "1");
    ASSERT_EQ(inEnvironment("require('lib.util'); require('util.LUA')"), "");
    EXPECT_EQ(envText("runs"), "3");

    // Nothing returned caches true; false is not cached, so the file runs again.
    dir.write(QStringLiteral("quiet.lua"), "quiet = (quiet or 0) + 1");
    dir.write(QStringLiteral("no.lua"), "no = (no or 0) + 1; return false");
    ASSERT_EQ(inEnvironment("q = tostring(require('quiet')); require('quiet'); require('no'); require('no')"), "");
    EXPECT_EQ(envText("q"), "true");
    EXPECT_EQ(envText("quiet"), "1");
    EXPECT_EQ(envText("no"), "2");

    // A scrambled file is found through ".dat".
    {
        QFile file(dir.filePath(QStringLiteral("secret.lua.dat")));
        BasicScrambledFile writer(&file);
        ASSERT_TRUE(writer.openForWriting());
        writer.write("return 'hidden'");
        writer.close();
    }
    ASSERT_EQ(inEnvironment("s = require('secret')"), "");
    EXPECT_EQ(envText("s"), "hidden");

    // A file found through the bare "?" template is refused by the loader.
    dir.write(QStringLiteral("plain"), "return 1");
    const std::string plain = inEnvironment("require('plain')");
    EXPECT_NE(plain.find("require \"plain\": The module could not be compiled ["), std::string::npos) << plain;

    // Replacing package.loaded does not change the cache require uses.
    ASSERT_EQ(inEnvironment("package.loaded = {}; require('quiet')"), "");
    EXPECT_EQ(envText("quiet"), "1");

    // Errors of the file and of compiling it, and a path that is not a string.
    dir.write(QStringLiteral("broken.lua"), "return (");
    dir.write(QStringLiteral("raises.lua"), "error('bad file')");
    EXPECT_NE(inEnvironment("require('broken')").find("require \"broken\": The module could not be compiled ["), std::string::npos);
    EXPECT_NE(inEnvironment("require('raises')").find("require \"raises\": Error while running compiled Lua code ["),
              std::string::npos);
    EXPECT_NE(inEnvironment("package.path = 5; require('util2')").find("package.path not found or not a string"),
              std::string::npos);
}

TEST_F(Require, NeverReadsOutsideTheModuleFolder)
{
    TestSupport::TempDir outside;
    outside.write(QStringLiteral("evil.lua"), "escaped = true; return 1");
    const QByteArray setPath = ("package.path = '" + outside.path() + "/?.lua;?.lua;../" +
                                QFileInfo(outside.path()).fileName() + "/?.lua;link/?.lua'")
                                   .toUtf8();
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(QStringLiteral("link"))));
    ASSERT_EQ(inEnvironment(setPath.constData()), "");
    const std::string error = inEnvironment("require('evil')");
    EXPECT_NE(error.find("Module not found"), std::string::npos) << error;
    EXPECT_EQ(envText("escaped"), "<nil>");
    // A leading "." turns into "/": an absolute name is a miss too.
    dir.write(QStringLiteral("x.lua"), "return 1");
    EXPECT_NE(inEnvironment("package.path = '?'; require('.tmp')").find("Module not found"), std::string::npos);

    // Recursive require ends with an error instead of running forever.
    dir.write(QStringLiteral("loop.lua"), "return require('loop')");
    const std::string loop = inEnvironment("package.path = '?.lua'; require('loop')");
    EXPECT_NE(loop.find("require \"loop\""), std::string::npos) << loop.substr(0, 300);
}

} // namespace
