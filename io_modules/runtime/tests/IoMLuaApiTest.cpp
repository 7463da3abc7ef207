// The IO module Lua API as module code sees it, on a module's real Lua 5.3 state built as the
// runtime builds it: the versioned API tables and the sandbox of each script, read-only views,
// the value conversions between Lua and the runtime, the RDM values and the byte streams.
#include "archive/project/IoMVariable.h"
#include "io/tests/LogCapture.h"
#include "io_modules/IoModuleApiVersions.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaApi.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMLuaUtils.h"
#include "io_modules/runtime/IoMRdmValues.h"
#include "io_modules/runtime/IoMSandbox.h"
#include "io_modules/runtime/IoMStatusPublisher.h"
#include "io_modules/runtime/IoMStream.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

class LuaApi : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        sandbox.setMemoryCap(64u * 1024 * 1024);
        sandbox.setInstructionBudget(20'000'000);
        ASSERT_TRUE(sandbox.create());
        L = sandbox.state();
        ASSERT_TRUE(openScriptLibraries(L));
        for (int version = 1; version <= ScriptApi::LatestVersion; ++version) {
            const QByteArray name = "controllerV" + QByteArray::number(version);
            ScriptApi::registerFunctions(L, version, name.constData());
        }
        registerIoModuleApi(L);
        IoM::setRuntimeServices(services.get());
    }
    void TearDown() override
    {
        streams.clear();
        sandbox.close();
        IoM::setRuntimeServices(nullptr);
        ModelTest::ProjectDatabase::TearDown();
    }

    // A script environment of the API version with mark(...) added, as the runtime adds its own.
    QUuid environment(const SoftwareVersion& version)
    {
        const QUuid env = createSandboxEnvironment(L, version, 12);
        pushSandboxEnvironment(L, env);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &LuaApi::mark, 1);
        lua_setfield(L, -2, "mark");
        lua_pop(L, 1);
        return env;
    }
    // Sets a global of the environment to the value on the top of the stack (popped).
    void setInEnvironment(const QUuid& env, const char* name)
    {
        pushSandboxEnvironment(L, env);
        lua_insert(L, -2);
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
    }
    // Runs the chunk in the environment; the Lua error text, or empty.
    std::string run(const QUuid& env, const std::string& code)
    {
        if (luaL_loadbuffer(L, code.data(), code.size(), "test") != LUA_OK)
            return pop();
        pushEnvironmentProxy(L, env);
        lua_setupvalue(L, -2, 1);
        LuaSandbox::startRunOf(L);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK)
            return pop();
        return std::string();
    }
    std::string pop()
    {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return error;
    }
    static int mark(lua_State* state)
    {
        auto* self = static_cast<LuaApi*>(lua_touserdata(state, lua_upvalueindex(1)));
        std::string line;
        for (int i = 1; i <= lua_gettop(state); ++i) {
            line += (i > 1 ? " " : "");
            line += luaL_tolstring(state, i, nullptr);
            lua_pop(state, 1);
        }
        self->marks.push_back(line);
        return 0;
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(marks);
        return out;
    }
    // A stream over a buffer holding the bytes, known to the environment as `s`.
    QBuffer& streamOver(const QUuid& env, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::ReadWrite)
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(mode);
        auto stream = std::make_shared<IoMStream>(L);
        stream->setDevice(buffer.get());
        IoMLuaObjects::push(L, stream);
        setInEnvironment(env, "s");
        QBuffer& device = *buffer;
        buffers.push_back(std::move(buffer));
        streams.push_back(stream);
        return device;
    }

    LuaSandbox sandbox;
    lua_State* L = nullptr;
    std::unique_ptr<IoMRuntimeServices> services = std::make_unique<IoMRuntimeServices>();
    std::vector<std::string> marks;
    std::vector<std::unique_ptr<QBuffer>> buffers;
    std::vector<std::shared_ptr<IoMStream>> streams;
};

// ---- Versioned tables and sandboxes

TEST_F(LuaApi, EachVersionSeesExactlyItsOwnApi)
{
    struct Member {
        const char* expression;
        SoftwareVersion since;
    };
    const SoftwareVersion never(99, 0, 0);
    const std::vector<Member> members{
        {"iomodules.Timer", {1, 0, 0}},
        {"iomodules.Trigger", {1, 0, 0}},
        {"iomodules.Condition", {1, 0, 0}},
        {"iomodules.Action", {1, 0, 0}},
        {"iomodules.Mailgun", {1, 0, 0}},
        {"iomodules.Stream", {1, 0, 0}},
        {"iomodules.Payload", {1, 0, 0}},
        {"iomodules.http", {1, 0, 0}},
        {"iomodules.http.del == iomodules.http.delete or nil", {1, 0, 0}},
        {"iomodules.net.TcpSocket.CONNECTED_STATE == 3 or nil", {1, 0, 0}},
        {"iomodules.net.SslServer", {1, 0, 0}},
        {"iomodules.Alarm", {2, 0, 0}},
        {"iomodules.Serial", {2, 0, 0}},
        {"iomodules.Stopwatch", {2, 0, 0}},
        {"iomodules.DigitalOutput", {2, 0, 0}},
        {"iomodules.SerialInterface", {2, 0, 0}},
        {"iomodules.gpio", {2, 0, 0}},
        {"iomodules.net.SslCertificate", {2, 1, 0}},
        {"iomodules.net.SslEncoding", {2, 1, 0}},
        {"iomodules.net.SslSocket.VERIFY_PEER", {2, 2, 1}},
        {"iomodules.rdm", {2, 3, 0}},
        {"(iomodules.rdm or {}).UniverseKey", {2, 3, 0}},
        {"iomodules.cloud", {2, 3, 0}},
        {"io", {2, 4, 0}},
        {"utf8", {2, 4, 0}},
        {"iomodules.InstanceProperty", {2, 5, 0}},
        {"iomodules.ModuleProperty", {2, 5, 0}},
        {"iomodules.ModuleTrigger", {2, 6, 0}},
        // Never visible to module code.
        {"os", never},
        {"load", never},
        {"loadfile", never},
        {"dofile", never},
        {"require", never},
        {"package", never},
        {"debug", never},
        {"coroutine", never},
        {"rawequal", never},
        {"rawlen", never},
        {"_G", never},
        {"iomodulesV281", never},
        {"controllerV12", never},
        {"v1", never},
        {"v2", never},
    };
    ASSERT_EQ(ioModuleApiVersions().size(), 12u);
    for (const SoftwareVersion& version : ioModuleApiVersions()) {
        const QUuid env = environment(version);
        for (const Member& member : members) {
            ASSERT_EQ(run(env, std::string("mark(") + member.expression + " ~= nil)"), "");
            const std::string expected = version < member.since ? "false" : "true";
            EXPECT_EQ(take(), std::vector<std::string>{expected}) << version.toStdString() << " " << member.expression;
        }
        // ICMP belongs to 2.4.0 on: never below it.
        ASSERT_EQ(run(env, "mark(iomodules.net.ICMP ~= nil)"), "");
        const std::vector<std::string> icmp = take();
        if (version < SoftwareVersion(2, 4, 0)) {
            EXPECT_EQ(icmp, std::vector<std::string>{"false"}) << version.toStdString();
        }
        // The basics every script has.
        ASSERT_EQ(run(env, "mark(type(math.floor), type(string.format), type(table.insert), type(pcall), "
                           "type(setmetatable), _VERSION ~= nil, type(controller))"),
                  "");
        EXPECT_EQ(take(), std::vector<std::string>{"function function function function function true table"});
    }
    for (const char* global : {"iomodulesV100", "iomodulesV221", "iomodulesV281", "v1", "v2"}) {
        EXPECT_EQ(lua_getglobal(L, global), LUA_TTABLE) << global;
        lua_pop(L, 1);
    }
    // The registrations leave nothing else among the state's globals.
    for (const char* global : {"Timer", "net", "rdm", "Stream", "Mailgun"}) {
        EXPECT_EQ(lua_getglobal(L, global), LUA_TNIL) << global;
        lua_pop(L, 1);
    }
}

TEST_F(LuaApi, ObjectsCarryTheNewestMembersWhileClassTablesFollowTheVersion)
{
    const QUuid v200 = environment(SoftwareVersion(2, 0, 0));
    ASSERT_EQ(run(v200, "local s = iomodules.net.SslSocket.new() "
                        "mark(iomodules.net.SslSocket.VERIFY_PEER, iomodules.net.SslCertificate, s.peer_verify_mode)"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"nil nil 0"});
    const QUuid v230 = environment(SoftwareVersion(2, 3, 0));
    ASSERT_EQ(run(v230, "local k = iomodules.rdm.UniverseKey.new_dmx(0) mark(type(k.universe))"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"nil"}); // a 2.7.0 member, answered (no such universe here)
    // Constants are read-only; class tables are the version's own copies.
    EXPECT_NE(run(v230, "iomodules.Stream.READ_ONLY_MODE = 5").find("'READ_ONLY_MODE' is read-only"), std::string::npos);
    ASSERT_EQ(run(v230, "mark(iomodules.Stream.READ_ONLY_MODE, iomodules.net.SslSocket.VERIFY_PEER)"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"1 2"});
    // Calling what the version lacks is the ordinary error of calling nil.
    const QUuid v100 = environment(SoftwareVersion(1, 0, 0));
    EXPECT_NE(run(v100, "iomodules.Alarm.new()").find("attempt to index a nil value"), std::string::npos);
}

TEST_F(LuaApi, SandboxesFollowTheApiVersionAndKeepScriptsApart)
{
    // A pre-release of 2.4.0 ranks below it: no io, no utf8, and the API of 2.3.0.
    const QUuid pre = environment(SoftwareVersion(2, 4, 0, SoftwareVersion::ReleaseCandidate | 1));
    ASSERT_EQ(run(pre, "mark(io, utf8, iomodules.rdm ~= nil)"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"nil nil true"});
    const QUuid release = environment(SoftwareVersion(2, 4, 0));
    ASSERT_EQ(run(release, "mark(type(io), type(utf8))"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"table table"});

    const QUuid first = environment(SoftwareVersion(2, 8, 0));
    const QUuid second = environment(SoftwareVersion(2, 8, 0));
    ASSERT_EQ(run(first, "x = 1 function f() return x end"), "");
    ASSERT_EQ(run(second, "mark(x, f)"), "");
    ASSERT_EQ(run(first, "mark(x, f())"), "");
    EXPECT_EQ(take(), (std::vector<std::string>{"nil nil", "1 1"}));
    EXPECT_EQ(lua_getglobal(L, "x"), LUA_TNIL);
    lua_pop(L, 1);
    // A removed environment is gone from the state.
    removeSandboxEnvironment(L, first);
    pushSandboxEnvironment(L, first);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaApi, ReadOnlyViewsReadThroughAndNameThemselvesWhenWritten)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    ASSERT_EQ(run(env, "source = {10, 20, 30, name = 'x'}"), "");
    pushSandboxEnvironment(L, env);
    lua_getfield(L, -1, "source");
    const LuaRef source = LuaRef::pop(L);
    lua_pop(L, 1);
    IoMLuaUtils::makeReadOnlyTable(L, source, QStringLiteral("action properties")).push();
    setInEnvironment(env, "view");
    ASSERT_EQ(run(env, "local n, m = 0, 0 for _ in pairs(view) do n = n + 1 end for _ in ipairs(view) do m = m + 1 end "
                       "mark(n, m, #view, view[2], view.name)"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"0 3 3 20 x"});
    EXPECT_NE(run(env, "view.name = 'y'").find("Attempt to modify read only table \"action properties\""), std::string::npos);
    ASSERT_EQ(run(env, "mark(source.name)"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"x"});
}

// ---- Conversions

TEST_F(LuaApi, DisplayTablesShowVariablesAndKeepTheirDescriptors)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    const IoMPropertyValues properties{{QStringLiteral("room"), QVariant::fromValue(IoMVariable{2, 4})},
                                       {QStringLiteral("level"), QVariant(12)},
                                       {QStringLiteral("names"), QVariant(QStringList{"a", "b"})}};
    IoMLuaUtils::createPropertyTable(L, properties).push();
    setInEnvironment(env, "p");
    ASSERT_EQ(run(env, "local d = getmetatable(p) "
                       "mark(p.room, p.level, p.names[2], d.room.is_variable, d.room.value_or_variable, tostring(d.room), "
                       "tostring(d.level), d.level.is_variable)"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"<variable 3> 12 b true 3 <variable 3> 12 false"});
}

TEST_F(LuaApi, BoundVariablesAreConvertedToTheTypeTheirPropertyExpects)
{
    enum Expected { Integer = 1, Real = 2, Ip = 3, Text = 4, Boolean = 5 };
    struct Case {
        Variant variable;
        int expected;
        const char* result; // tostring of the Lua value; null for a type mismatch
    };
    const char* realText = nullptr;
    ASSERT_TRUE(Variant::real(3 * 32768).toString(realText));
    const std::string realAsText = realText;
    const std::vector<Case> cases{
        {Variant::string("12"), Integer, "12"},
        {Variant::string("12.5"), Integer, nullptr},
        {Variant::string("12.5"), Real, "12.5"},
        {Variant::string("99999999999"), Integer, nullptr},
        {Variant::string("door"), Text, "door"},
        {Variant::string("1"), Boolean, nullptr},
        {Variant::integer(7), Integer, "7"},
        {Variant::integer(7), Real, "7"},
        {Variant::integer(7), Text, "7"},
        {Variant::integer(0), Boolean, "false"},
        {Variant::integer(2), Boolean, "true"},
        {Variant::integer(7), Ip, nullptr},
        {Variant::real(3 * 32768), Real, "1.5"},
        {Variant::real(3 * 32768), Text, realAsText.c_str()},
        {Variant::real(3 * 32768), Integer, nullptr},
        {Variant::real(3 * 32768), Boolean, nullptr},
        {Variant::ipAddress(0x0A000105), Ip, "10.0.1.5"},
        {Variant::ipAddress(0x0A000105), Text, "10.0.1.5"},
        {Variant::ipAddress(0x0A000105), Integer, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        bool ok = false;
        const IoMPropertyValues properties{{QStringLiteral("p"), QVariant::fromValue(IoMVariable{0, c.expected})}};
        const LuaRef table = IoMLuaUtils::createResolvedPropertyTable(L, properties, {c.variable}, QStringLiteral("Ctx"), ok);
        table.push();
        lua_getfield(L, -1, "p");
        const std::string value = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 3);
        const char* variableText = nullptr;
        c.variable.toString(variableText);
        const std::string label = std::string(variableText ? variableText : "?") + " as " + std::to_string(c.expected);
        EXPECT_EQ(ok, c.result != nullptr) << label;
        if (c.result)
            EXPECT_EQ(value, c.result) << label;
        else
            EXPECT_TRUE(log.has("Ctx: Type mismatch in variable assigned to p.")) << label << log.all();
    }
    // Variables count from 0: index 3 of three is out of range, and the other entries still come.
    LogCapture log;
    bool ok = true;
    const IoMPropertyValues properties{{QStringLiteral("a"), QVariant::fromValue(IoMVariable{3, Integer})},
                                       {QStringLiteral("b"), QVariant(4.5)}};
    const LuaRef table = IoMLuaUtils::createResolvedPropertyTable(
        L, properties, {Variant::integer(1), Variant::integer(2), Variant::integer(3)}, QStringLiteral("Ctx"), ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.has("Ctx: Variable assigned to a out of range.")) << log.all();
    table.push();
    EXPECT_EQ(lua_getfield(L, -1, "a"), LUA_TNIL);
    EXPECT_EQ(lua_getfield(L, -2, "b"), LUA_TNUMBER);
    lua_pop(L, 3);
}

TEST_F(LuaApi, PropertyMapsKeepWhatTheMaskAllows)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    const auto map = [&](const std::string& expression, quint8 mask, bool ignore = false) {
        EXPECT_EQ(run(env, "value = " + expression), "");
        pushSandboxEnvironment(L, env);
        lua_getfield(L, -1, "value");
        const LuaRef value = LuaRef::pop(L);
        lua_pop(L, 1);
        return IoMLuaUtils::createPropertyMap(value, mask, QStringLiteral("P: "), ignore);
    };
    using namespace IoMLuaUtils;
    {
        LogCapture log;
        const IoMPropertyValues m = map("{a = 'x', b = 2}", StringValue);
        EXPECT_EQ(m, (IoMPropertyValues{{QStringLiteral("a"), QVariant(QStringLiteral("x"))}}));
        EXPECT_TRUE(log.has("P: Unsupported value set for key b in property table. Number values are not permitted in this case."))
            << log.all();
    }
    {
        // A text that reads as a number counts as a number.
        LogCapture log;
        EXPECT_TRUE(map("{a = '42'}", StringValue).empty());
        EXPECT_TRUE(log.has("key a in property table. Number values")) << log.all();
        EXPECT_EQ(map("{a = '42'}", NumberValue), (IoMPropertyValues{{QStringLiteral("a"), QVariant(42.0)}}));
    }
    {
        LogCapture log;
        EXPECT_TRUE(map("{true}", 0xFF).empty());
        EXPECT_TRUE(log.has("P: Only string keys are allowed in a property table.")) << log.all();
        EXPECT_TRUE(map("'text'", 0xFF).empty());
        EXPECT_TRUE(log.has("P: A property table is expected but the value passed in is not a table.")) << log.all();
    }
    {
        LogCapture log;
        const IoMPropertyValues m = map("{on = true, n = 3, t = {x = 'y'}}", BooleanValue | NumberValue | StringValue | TableValue);
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m.at(QStringLiteral("on")), QVariant(true));
        EXPECT_EQ(m.at(QStringLiteral("n")), QVariant(3.0));
        EXPECT_EQ(m.at(QStringLiteral("t")).value<IoMPropertyValues>(),
                  (IoMPropertyValues{{QStringLiteral("x"), QVariant(QStringLiteral("y"))}}));
        EXPECT_TRUE(map("{f = print}", 0xFF, true).empty());
        EXPECT_EQ(log.count("Invalid value set"), 0) << log.all();
        EXPECT_TRUE(map("{f = print}", 0xFF, false).empty());
        EXPECT_TRUE(log.has("P: Invalid value set for key f in property table. Each value must be of type boolean, number, "
                            "string, table or nil."))
            << log.all();
    }
    {
        // A table that holds itself, or nests past the limit, is refused instead of recursing on.
        LogCapture log;
        const IoMPropertyValues loop = map("(function() local t = {a = 1} t.me = t return t end)()", 0xFF);
        EXPECT_EQ(loop, (IoMPropertyValues{{QStringLiteral("a"), QVariant(1.0)}}));
        EXPECT_TRUE(log.has("P: The table set for key me in property table contains itself.")) << log.all();
        const IoMPropertyValues deep =
            map("(function() local t = {} local top = t for i = 1, 5000 do t.d = {} t = t.d end return top end)()", 0xFF);
        EXPECT_EQ(deep.size(), 1u);
        EXPECT_TRUE(log.has("is nested too deeply")) << log.all();
    }
}

TEST_F(LuaApi, CapturedVariableArraysNeedConsecutiveKeysAndValidValues)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    const auto read = [&](const std::string& expression) {
        EXPECT_EQ(run(env, "value = " + expression), "");
        pushSandboxEnvironment(L, env);
        lua_getfield(L, -1, "value");
        const LuaRef value = LuaRef::pop(L);
        lua_pop(L, 1);
        return IoMLuaUtils::readVariablesTable(value, QStringLiteral("Vars"));
    };
    LogCapture log;
    EXPECT_EQ(read("{10, 20, 30}"), (VariantList{Variant::integer(10), Variant::integer(20), Variant::integer(30)}));
    EXPECT_EQ(read("{[1] = 10, [3] = 30}"), (VariantList{Variant::integer(10)}));
    EXPECT_TRUE(log.has("Vars: Invalid key detected and ignored. A variables array expects integer keys 1, 2, 3, etc."))
        << log.all();
    log.clear();
    EXPECT_EQ(read("{10, {}, 30}"), (VariantList{Variant::integer(10)}));
    EXPECT_TRUE(log.has("Vars: Value at index 2 is not valid.")) << log.all();
    log.clear();
    EXPECT_TRUE(read("'not a table'").empty());
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// ---- RDM values

TEST_F(LuaApi, UniverseKeysPrintCompareAndKeepTheirPort)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    ASSERT_EQ(run(env, "local K = iomodules.rdm.UniverseKey "
                       "local d = K.new_dmx(0) mark(tostring(d), d.port) "
                       "mark(tostring(K.new_artnet(5))) "
                       "local f = K.new_fov20(3, 0) mark(tostring(f)) f.port = 2 mark(tostring(f), f.port) "
                       "f.port = 300 mark(f.port) "
                       "mark(K.new_dmx(1) == K.new_dmx(1), K.new_dmx(1) == K.new_artnet(1), K.new_dmx(7) < K.new_artnet(0)) "
                       "mark(K.new_fov10(4, 1) < K.new_fov10(4, 2), K.new_fov10(4, 2) < K.new_fov10(4, 1)) "
                       "mark(tostring(K.new_fov10(2, 0)), tostring(K.new_zekg4(1, 1)))"),
              "");
    EXPECT_EQ(take(), (std::vector<std::string>{"DMX output 1 0", "Art-Net universe 5", "FOV 20 number 3, output 1",
                                                "FOV 20 number 3, output 3 2", "44", "true false true", "true false",
                                                "FOV 10 number 2, output 1 FOV 4 number 1, output 2"}));
    // Keys from property values are the same class.
    qVariantToLuaValue(L, QVariant::fromValue(Rdm::UniverseKey::artNet(9)));
    setInEnvironment(env, "fromProperty");
    ASSERT_EQ(run(env, "mark(tostring(fromProperty), fromProperty == iomodules.rdm.UniverseKey.new_artnet(9))"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"Art-Net universe 9 true"});
}

TEST_F(LuaApi, DeviceIdsAndDeviceInfoReadAsRdmGivesThem)
{
    const QUuid env = environment(SoftwareVersion(2, 3, 0));
    ASSERT_EQ(run(env, "local D = iomodules.rdm.DeviceId "
                       "local whole, parts = D.new_whole(2^32 + 2), D.new_in_parts(1, 2, 3) "
                       "mark(tostring(whole), tostring(parts), whole == parts, whole < parts, whole.broadcast) "
                       "parts:set_broadcast(5) mark(tostring(parts), parts.broadcast) "
                       "parts:set_id_whole(0x4d5000012345) mark(tostring(parts)) "
                       "parts:set_id_parts(0xffff, 1, 0) mark(parts.broadcast)"),
              "");
    EXPECT_EQ(take(), (std::vector<std::string>{"0001:00000002 0001:00000002:3 false true false", "0005:ffffffff:3 true",
                                                "4d50:00012345", "true"}));
    EXPECT_NE(run(env, "iomodules.rdm.DeviceId.new_whole(1.5)").find("number has no integer representation"),
              std::string::npos);

    Rdm::FixtureDeviceInfo info;
    info.universe = Rdm::UniverseKey::fov(110, 2, 3);
    info.info.id = Rdm::DeviceId{0x4d50, 0, 0x12345};
    info.info.modelId = 77;
    info.info.footprint = 12;
    info.info.startAddress = 101;
    info.info.personality = 2;
    info.info.personalityCount = 4;
    info.fixtureNumber = 31;
    IoMRdmValues::pushDeviceInfo(L, info);
    setInEnvironment(env, "info");
    ASSERT_EQ(run(env, "mark(info.fixture_number, info.output_device, info.port, tostring(info.rdm_uid), info.model_id, "
                       "info.footprint, info.address, info.current_personality, info.personality_count)"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"31 FOV 10 number 2, output 4 3 4d50:00012345 77 12 101 2 4"});
    EXPECT_NE(run(env, "info.address = 5").find("read-only"), std::string::npos);
    ASSERT_EQ(run(env, "mark(iomodules.rdm.DMX_START_ADDRESS, iomodules.rdm.LANGUAGE_CAPABILITES, iomodules.rdm.TIMEOUT)"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"240 160 1"});
}

// ---- Streams

TEST_F(LuaApi, StreamsReadAndPeekByteTablesAndTexts)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    streamOver(env, QByteArray("\x00\x7F\x80\xFF", 4));
    ASSERT_EQ(run(env, "mark(table.concat(s:peek_bytes(4), ',')) mark(s.bytes_available, s.pos) "
                       "mark(table.concat(s:read_bytes(4), ','), s.at_end, #s:read_bytes(4))"),
              "");
    EXPECT_EQ(take(), (std::vector<std::string>{"0,127,128,255", "4 0", "0,127,128,255 true 0"}));
    EXPECT_NE(run(env, "s:read_bytes(1.5)").find("number has no integer representation"), std::string::npos);

    // A count ending inside a multi-byte character gives a replacement character; lines.
    streamOver(env, QByteArray("h\xC3\xA9"));
    ASSERT_EQ(run(env, "mark(s:read_string(2) == 'h\\u{FFFD}')"), "");
    streamOver(env, QByteArray("ab\nnext\nlast"));
    ASSERT_EQ(run(env, "mark(s.can_read_line, s:read_line_string(0) == 'ab\\n', table.concat(s:read_line_bytes(3), ',')) "
                       "mark(s:read_all_string())"),
              "");
    EXPECT_EQ(take(), (std::vector<std::string>{"true", "true true 110,101,120", "t\nlast"}));

    // A stream without a device.
    auto bare = std::make_shared<IoMStream>(L);
    streams.push_back(bare);
    IoMLuaObjects::push(L, bare);
    setInEnvironment(env, "bare");
    ASSERT_EQ(run(env, "mark(bare.at_end, bare.is_open, bare.readable, bare.pos, bare.bytes_available, bare.open_mode, "
                       "'[' .. bare.error_string .. ']', #bare:read_all_bytes(), bare:write_string('x'), bare:seek(0), "
                       "bare:open(iomodules.Stream.READ_ONLY_MODE))"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"true false false 0 0 0 [] 0 0 false false"});
}

TEST_F(LuaApi, StreamWritesStopAtTheFirstNonNumberOrNul)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    QBuffer& device = streamOver(env, QByteArray());
    ASSERT_EQ(run(env, "mark(s:write_bytes({72, 105, 'x', 33}), s:write_bytes({321}), s:write_bytes('Hi'), "
                       "s:write_string('ok\\0hidden'))"),
              "");
    EXPECT_EQ(take(), std::vector<std::string>{"2 1 0 2"});
    EXPECT_EQ(device.data(), QByteArray("HiAok"));
    EXPECT_NE(run(env, "s:write_bytes({1.5})").find("number has no integer representation"), std::string::npos);
    EXPECT_EQ(device.data(), QByteArray("HiAok"));
    ASSERT_EQ(run(env, "mark(s:seek(1), s:read_string(2), s:reset(), s.pos)"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"true iA true 0"});
    // A device refusing writes answers -1.
    streamOver(env, QByteArray("r"), QIODevice::ReadOnly);
    LogCapture quiet;
    ASSERT_EQ(run(env, "mark(s:write_string('x'), s.writeable, s.readable)"), "");
    EXPECT_EQ(take(), std::vector<std::string>{"-1 false true"});
}

TEST_F(LuaApi, StreamCallbacksRunBeforeTheCallReturns)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    streamOver(env, QByteArray("abcdef"));
    LogCapture log;
    ASSERT_EQ(run(env, "s:read_bytes_async(2, function(st, bytes) mark('cb', bytes[1], bytes[2]) end) mark('after') "
                       "s:read_bytes_async(1, 5) s:read_bytes_async(1, nil) "
                       "s:peek_string_async(1, function() error('boom') end) "
                       "s:pos_async(function(st, p) mark('pos', p) end)"),
              "");
    EXPECT_EQ(take(), (std::vector<std::string>{"cb 97 98", "after", "pos 4"}));
    EXPECT_TRUE(log.has("read_bytes_async callback must be a function.")) << log.all();
    EXPECT_TRUE(log.has("Error calling peek_string_async callback: ")) << log.all();
    EXPECT_TRUE(log.has("boom")) << log.all();

    // Read callbacks get the read-only view; write callbacks the stream itself.
    log.clear();
    ASSERT_EQ(run(env, "s:read_all_string_async(function(view, text) mark('read', text, view.pos) view:write_string('x') end) "
                       "s:write_string_async('!', function(st, n) mark('wrote', n, st == s) st:write_string('?') end) "
                       "s:reset_async(function(st, ok) mark('reset', ok) end)"),
              "");
    EXPECT_EQ(take(), (std::vector<std::string>{"read ef 6", "wrote 1 true", "reset true"}));
    EXPECT_TRUE(log.has("Error calling read_all_string_async callback: ")) << log.all();
    ASSERT_EQ(run(env, "s:is_open_async(function(view) view.ready_read_handler = print end)"), "");
    EXPECT_TRUE(log.has("Error calling is_open_async callback: ")) << log.all();
    EXPECT_EQ(buffers.back()->data(), QByteArray("abcdef!?"));
}

TEST_F(LuaApi, StreamHandlersHearTheirDevice)
{
    const QUuid env = environment(SoftwareVersion(2, 8, 0));
    QBuffer& device = streamOver(env, QByteArray("x"));
    LogCapture log;
    ASSERT_EQ(run(env, "s.about_to_close_handler = function(st) mark('closing', st == s) end "
                       "s.bytes_written_handler = 7 mark(type(s.about_to_close_handler), s.bytes_written_handler)"),
              "");
    emit device.bytesWritten(3);
    ASSERT_EQ(run(env, "s:close() mark(s.is_open)"), "");
    EXPECT_EQ(take(), (std::vector<std::string>{"function 7", "closing true", "false"}));
    EXPECT_TRUE(log.has("Stream bytes written handler must be a function.")) << log.all();
    // A detached device no longer reaches the handlers.
    streams.back()->setDevice(nullptr);
    device.open(QIODevice::ReadOnly);
    device.close();
    EXPECT_TRUE(take().empty());
}

} // namespace

namespace {

TEST(StatusPublisher, PublishesOnlyRealChangesOncePerStep)
{
    IoMStatusPublisher publisher;
    publisher.setStatus(8, QStringLiteral("level"), QStringLiteral("5"));
    publisher.setStatus(9, QStringLiteral("mode"), QStringLiteral("on"));
    // A snapshot between a change and its publication already holds it.
    EXPECT_EQ(publisher.snapshot().at(8).at(QStringLiteral("level")), QStringLiteral("5"));
    EXPECT_TRUE(publisher.publish());
    EXPECT_FALSE(publisher.publish());
    // The published value again, or a change set back within the step: nothing to publish.
    publisher.setStatus(8, QStringLiteral("level"), QStringLiteral("5"));
    publisher.setStatus(9, QStringLiteral("mode"), QStringLiteral("off"));
    publisher.setStatus(9, QStringLiteral("mode"), QStringLiteral("on"));
    EXPECT_FALSE(publisher.publish());
    const IoMInstanceStatusMap expected{{8, {{QStringLiteral("level"), QStringLiteral("5")}}},
                                        {9, {{QStringLiteral("mode"), QStringLiteral("on")}}}};
    EXPECT_EQ(publisher.snapshot(), expected);
}

} // namespace
