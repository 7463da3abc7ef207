// The script API in Debian's Lua 5.3 with the sandbox's library set, against a real project
// database and the process's playback engine (not running, so every request acts at once):
// script values, the version cascade, the playback and output classes and the global functions.

#include "script/LuaController.h"
#include "script/tests/ScriptTestSupport.h"
#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include "io/TriggerManager.h"
#include "io/tests/LogCapture.h"

#include "playback/tests/EngineProjectSupport.h"
#include "model/CustomProperties.h"
#include "programming/Trigger.h"
#include "programming/TriggerActionData.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace EngineTest;
using ScriptTest::Script;
using ScriptTest::contains;

namespace {

// ---- Values

TEST(ScriptApiVariant, ConstructorsAndKinds)
{
    Script lua(12);
    EXPECT_EQ(lua.eval("Variant(5):is_real()"), "true");
    EXPECT_EQ(lua.eval("Variant(5).real"), "5.0");
    EXPECT_EQ(lua.eval("Variant(5, 10):is_integer()"), "true");
    EXPECT_EQ(lua.eval("Variant(5, 10).range"), "10");
    EXPECT_EQ(lua.eval("Variant(5, 10).fraction"), "0.5");
    EXPECT_EQ(lua.eval("Variant('x'):is_string()"), "true");
    for (const char* none : {"Variant(true)", "Variant()", "Variant({})"}) {
        const std::string v = none;
        EXPECT_EQ(lua.eval(v + ":is_integer() or " + v + ":is_real() or " + v + ":is_string() or " + v +
                           ":is_ip_address()"),
                  "false")
            << none;
    }
    const std::string error = lua.run("return Variant(2.5, 10)");
    EXPECT_TRUE(contains(error, "number has no integer representation")) << error;
    // Read-only property, unknown member.
    EXPECT_TRUE(contains(lua.run("local v = Variant(1, 2) v.fraction = 3"), "'fraction' is read-only"));
    EXPECT_EQ(lua.eval("Variant(1, 2).nothing"), "nil");
}

TEST(ScriptApiVariant, Arithmetic)
{
    Script lua(12);
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"Variant(7) / 2", "3.5"},
        {"Variant(7, 100) / 2", "3"},
        {"math.type(Variant(7, 100) / 2)", "integer"},
        {"Variant(-7, 100) / 2", "-3"},
        {"Variant(1.5) + 1.25", "2.0"},
        {"-0.5 - Variant(0.25)", "-0.0"},
        {"Variant(1.5) * 2", "3.0"},
        {"Variant(128, 255) + 1", "129"},
        {"Variant(2147483647, 0) + 1", "-2147483648"},
        {"Variant(-2147483648, 0) - 1", "2147483647"},
        {"Variant(65536, 0) * 65536", "0"},
        {"Variant('a') + 2", "2"},
        {"Variant(1) / 0", "inf"},
        {"Variant('x') .. 5", "x5"},
        {"Variant() .. 'text'", "text"},
        {"Variant(1, 2) .. Variant(3, 4)", "13"},
        {"Variant(2.5) .. Variant(0.25)", "2.50.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua.eval(c.expression), c.result) << c.expression;

    // Integer division never reaches undefined behaviour: it raises.
    EXPECT_TRUE(contains(lua.run("return Variant(7, 100) / 0"), "Script API: Integer division by zero"));
    EXPECT_TRUE(contains(lua.run("return Variant(-2147483648, 0) / -1"), "Script API: Integer division overflows"));
    EXPECT_TRUE(contains(lua.run("return Variant(7, 100) / 'x'"), "Script API: Can't convert string to integer"));
    // Without a text a Variant has no __tostring result; Debian's Lua refuses that in tostring.
    EXPECT_EQ(lua.eval("pcall(tostring, Variant())"), "false");
    EXPECT_EQ(lua.eval("tostring(Variant(3, 4))"), "3");
}

TEST(ScriptApiVariant, PropertiesAndAddresses)
{
    LogCapture log;
    Script lua(12);
    EXPECT_EQ(lua.run("v = Variant(0, 0) v.ip_address = '10.0.0.1'"), "");
    EXPECT_EQ(lua.eval("v:is_ip_address()"), "true");
    EXPECT_EQ(lua.eval("v.ip_address"), std::to_string(0x0A000001));
    EXPECT_EQ(lua.eval("tostring(v)"), "10.0.0.1");
    for (const char* bad : {"10.0.0.256", "10.0.0", "10..0.1", "10.0.0.1.", "a.b.c.d", "1.2.3.4.5"}) {
        log.clear();
        EXPECT_EQ(lua.run(std::string("v.ip_address = '") + bad + "'"), "");
        EXPECT_TRUE(log.has(std::string("Script API: Cannot set IP address from string ") + bad)) << log.all();
        EXPECT_EQ(lua.eval("tostring(v)"), "10.0.0.1") << bad;
    }
    EXPECT_EQ(lua.run("v.ip_address = 3232235777"), "");
    EXPECT_EQ(lua.eval("tostring(v)"), "192.168.1.1");

    log.clear();
    EXPECT_EQ(lua.eval("Variant('s').integer"), "0");
    EXPECT_TRUE(log.has("Script API: Can't convert string to integer")) << log.all();
    EXPECT_EQ(lua.eval("Variant().string"), "nil");
    EXPECT_TRUE(log.has("Script API: Can't convert unknown type to string")) << log.all();

    EXPECT_EQ(lua.run("r = Variant(3.7) r.range = 5"), "");
    EXPECT_EQ(lua.eval("r:is_integer()"), "true");
    EXPECT_EQ(lua.eval("r.integer"), "3");
    EXPECT_EQ(lua.eval("r.fraction"), "0.59999084472656"); // 3/5 in 16.16
    EXPECT_EQ(lua.run("r.integer = 10 r.string = 'abc'"), "");
    EXPECT_EQ(lua.eval("r.string"), "abc");
    EXPECT_EQ(lua.run("r.real = 0.25"), "");
    EXPECT_EQ(lua.eval("r.real"), "0.25");
}

TEST(ScriptApiVariant, LuaValuesConvertAtTheBoundary)
{
    Script lua(12);
    lua_State* s = lua.state();
    struct Case {
        const char* expression;
        Variant::Kind kind;
        qint32 value;
        qint32 bound;
    };
    const Case cases[] = {
        {"true", Variant::Integer, 1, -1},
        {"false", Variant::Integer, 0, -1},
        {"128", Variant::Integer, 128, 255},
        {"-2147483648", Variant::Integer, INT_MIN, 255},
        // 64-bit integers outside 32 bits are never cut to their low bits.
        {"1 << 40", Variant::Real, INT_MAX, -1},
        {"-(1 << 40)", Variant::Real, INT_MIN, -1},
        {"0.5", Variant::Real, 32768, -1},
        {"-2.75", Variant::Real, -180224, -1},
        {"1e12", Variant::Real, INT_MAX, -1},
        {"-1e12", Variant::Real, INT_MIN, -1},
        {"0/0", Variant::Real, 0, -1},
        {"nil", Variant::None, 0, -1},
        {"{}", Variant::None, 0, -1},
        {"print", Variant::None, 0, -1},
        {"Variant(9, 20)", Variant::Integer, 9, 20},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lua.run(std::string("return ") + c.expression), "") << c.expression;
        const Variant v = ScriptApi::Variant::fromStack(s, 1);
        EXPECT_EQ(v.kind(), c.kind) << c.expression;
        EXPECT_EQ(v.rawValue(), c.value) << c.expression;
        EXPECT_EQ(v.bound(), c.bound) << c.expression;
        lua_settop(s, 0);
    }
    lua_pushlstring(s, "ab\0c", 4);
    const Variant text = ScriptApi::Variant::fromStack(s, 1);
    EXPECT_STREQ(text.text(), "ab");
    lua_settop(s, 0);

    // Times: seconds to ticks, with the default for anything that is not a number.
    EXPECT_EQ(ScriptApi::Variant::toTicks(Variant::integer(2, 255), INT_MAX), 200);
    EXPECT_EQ(ScriptApi::Variant::toTicks(Variant::real(98304), INT_MAX), 150);
    EXPECT_EQ(ScriptApi::Variant::toTicks(Variant::string("2"), 7), 7);
    EXPECT_EQ(ScriptApi::Variant::toTicks(Variant(), 7), 7);
    // Levels: a Lua integer is a count of 255ths, clamped to 0..1.
    EXPECT_EQ(ScriptApi::Variant::checkedLevel(Variant::integer(255, 255)), 65536);
    EXPECT_EQ(ScriptApi::Variant::checkedLevel(Variant::integer(256, 255)), 65536);
    EXPECT_EQ(ScriptApi::Variant::checkedLevel(Variant::integer(-1, 255)), 0);
}

// ---- Versions

TEST(ScriptApiVersions, EachVersionSeesTheNamesItWasWrittenFor)
{
    const struct {
        int version;
        const char* name;
        bool exists;
    } cases[] = {
        {0, "stop_all", true},        {0, "inject_trigger", true},  {0, "hardware", true},
        {0, "OVERLAY_1", true},       {0, "OVERLAY_2", true},       {0, "release_all", false},
        {0, "system", false},         {0, "DMX", false},            {0, "LOG_NORMAL", false},
        {1, "release_all", true},     {1, "system", true},          {1, "hardware", false},
        {1, "stop_all", false},       {1, "inject_trigger", false}, {2, "OVERLAY_3", true},
        {3, "TARGET_3", true},        {3, "OVERLAY_1", false},      {3, "OVERLAY_3", false},
        {3, "set_volume", true},      {2, "set_volume", false},     {4, "force_trigger", true},
        {5, "get_trigger_number", true}, {4, "get_trigger_number", false}, {10, "get_timelines", true},
        {9, "get_timelines", false},  {12, "Variant", true},        {12, "Timeline", true},
        {12, "get_trigger_variable", true}, {13, "get_timelines", true}, {13, "stop_all", false},
    };
    for (const auto& c : cases) {
        Script lua(c.version);
        EXPECT_EQ(lua.eval(std::string("rawget(_G, '") + c.name + "') ~= nil"), c.exists ? "true" : "false")
            << "version " << c.version << " " << c.name;
    }
    Script v4(4);
    EXPECT_EQ(v4.eval("FOV"), "128");
    EXPECT_EQ(v4.eval("FOV_DMX"), "128");
    Script v5(5);
    EXPECT_EQ(v5.eval("FOV"), "nil");
    EXPECT_EQ(v5.eval("FOV_DMX"), "128");
    // get_dmx_input answers 0 before version 4 and nil from it.
    EXPECT_EQ(Script(3).eval("get_dmx_input(1)"), "0");
    EXPECT_EQ(v4.eval("get_dmx_input(1)"), "nil");
    // Global constants are ordinary variables; class constants are not.
    EXPECT_EQ(v5.run("DMX = 7"), "");
    EXPECT_EQ(v5.eval("DMX"), "7");
    EXPECT_TRUE(contains(v5.run("Timeline.RUNNING = 7"), "'RUNNING' is read-only"));
    EXPECT_EQ(v5.eval("Timeline.RUNNING"), "1");
    EXPECT_EQ(Script(0).eval("Timeline.RUNNING"), "nil");
    EXPECT_EQ(Script(8).eval("Timeline.ABSOLUTE"), "nil");
    EXPECT_EQ(Script(9).eval("Timeline.ABSOLUTE"), "1");
}

TEST(ScriptApiVersions, NamespacesHoldReadOnlyConstantsAndNoTriggerVariables)
{
    Script lua(12, "controllerV12");
    for (int version = 0; version < 12; ++version) {
        const std::string name = "controllerV" + std::to_string(version);
        ScriptApi::registerFunctions(lua.state(), version, name.c_str());
    }
    EXPECT_EQ(lua.eval("controllerV4.FOV"), "128");
    EXPECT_EQ(lua.eval("controllerV4.FOV_DMX"), "128");
    EXPECT_EQ(lua.eval("controllerV5.FOV"), "nil");
    EXPECT_EQ(lua.eval("controllerV0.stop_all ~= nil and controllerV0.release_all == nil"), "true");
    EXPECT_TRUE(contains(lua.run("controllerV4.FOV = 1"), "'FOV' is read-only"));
    EXPECT_EQ(lua.eval("controllerV4.FOV"), "128");
    EXPECT_EQ(lua.eval("controllerV12.get_trigger_variable"), "nil");
    EXPECT_EQ(lua.eval("type(controllerV12.enqueue_trigger)"), "function");
    EXPECT_EQ(lua.eval("rawget(_G, 'enqueue_trigger')"), "nil");
    // Other names may be added to a namespace.
    EXPECT_EQ(lua.run("controllerV12.mine = 5"), "");
    EXPECT_EQ(lua.eval("controllerV12.mine"), "5");
    // Objects of each version's classes work side by side.
    EXPECT_EQ(lua.eval("controllerV8.Variant(3, 6).fraction + controllerV9.Variant(1, 2).fraction"), "1.0");
}

// ---- Engine

// The priority and text (with its line end) of every log line while it lives.
class LevelCapture {
public:
    LevelCapture() { Logging::installLogCallback(&LevelCapture::collect, this); }
    ~LevelCapture() { Logging::removeLogCallback(&LevelCapture::collect, this); }
    std::vector<std::pair<unsigned, std::string>> lines;

private:
    static void collect(unsigned int priority, long, const char* text, void* self)
    {
        static_cast<LevelCapture*>(self)->lines.emplace_back(priority, text);
    }
};

class RecordingTriggerRuns {
public:
    struct Run {
        quint32 trigger;
        VariantList variables;
        bool tests;
        bool propagates;
    };
    std::vector<Run> runs;
};

// A controller's drivers holding one universe's channel records, so that parks show in them.
class ParkingDrivers : public DriverGroup {
public:
    ParkingDrivers()
        : sources(512)
    {
    }
    bool copyChannelSources(const ::Universe&, std::vector<ChannelSource>& copy) const override
    {
        copy = sources;
        return true;
    }
    qint32 parkChannel(const ::Universe&, qint32 channel, quint8 value) override
    {
        sources.at(std::size_t(channel)).park(value);
        return 1;
    }
    void unparkChannel(const ::Universe&, qint32 channel) override { sources.at(std::size_t(channel)).unpark(); }
    std::vector<ChannelSource> sources;
};

class ScriptApiEngineTest : public EngineProjectTest {
protected:
    ScriptApiEngineTest()
        : EngineProjectTest(true)
    {
    }
    void SetUp() override
    {
        EngineProjectTest::SetUp();
        TriggerManager::instance().setActionRunner([this](const Trigger&, quint32 id, TriggerEvent& e, bool) {
            runs.push_back({id, e.capturedVariables, e.testsConditions(), e.propagates()});
        });
    }
    void TearDown() override
    {
        LuaController::instance().setCurrentEvent(nullptr);
        TriggerManager::instance().deactivate();
        TriggerManager::instance().setActionRunner({});
        EngineProjectTest::TearDown();
    }
    EngineHooks hooks() override
    {
        EngineHooks h = EngineProjectTest::hooks();
        h.driverGroup = [this](const Archive::ConstObjectPtr<Controller>&, quint32) {
            auto group = std::make_unique<ParkingDrivers>();
            drivers = group.get();
            return group;
        };
        return h;
    }
    quint32 addTrigger(qint32 number)
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(number, QString()));
        TriggerData data;
        data.setType(TriggerData::Soft);
        t.setTriggerData(data);
        return add(Trigger::ArrayId, t);
    }
    quint32 addPlaybackGroup(qint32 number, const QString& name)
    {
        PlaybackGroup g;
        g.userObjectId = UserObjectId(number, name);
        return add(PlaybackGroup::ArrayId, g);
    }

    LogCapture log;
    ParkingDrivers* drivers = nullptr;
    std::vector<RecordingTriggerRuns::Run> runs;
};

TEST_F(ScriptApiEngineTest, TimelineRatesAndPositions)
{
    const quint32 id = addTimelineWithCues(1);
    edit<::Timeline>(::Timeline::ArrayId, id, [](::Timeline& t) { t.setUserObjectId(UserObjectId(1, "Show")); });
    engine.activate(QStringLiteral("/p"));
    Script v8(8);
    Script v9(9);
    v8.global("t", ScriptApi::Timeline(id, v8.state()));
    v9.global("t", ScriptApi::Timeline(id, v9.state()));

    EXPECT_EQ(v9.run("t:start() t:set_rate(2)"), "");
    ASSERT_NE(engine.timelinePlayback(id), nullptr);
    EXPECT_EQ(engine.timelinePlayback(id)->rate, 2 * 65536 / 255); // a Lua integer counts 255ths
    EXPECT_TRUE(log.has("Script API: Set timeline Show rate to 0%")) << log.all();
    EXPECT_EQ(v9.run("t:set_rate(2.0)"), "");
    EXPECT_EQ(engine.timelinePlayback(id)->rate, 2 * 65536);
    EXPECT_TRUE(log.has("Script API: Set timeline Show rate to 200%")) << log.all();
    EXPECT_EQ(v9.run("t:set_rate(-1.5)"), "");
    EXPECT_EQ(engine.timelinePlayback(id)->rate, 0);
    EXPECT_TRUE(contains(v9.run("t:set_rate('fast')"), "Script API: Can't convert string to fraction"));

    log.clear();
    EXPECT_EQ(v8.run("t:set_position(0.5, 1)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show position to 50%")) << log.all();
    EXPECT_EQ(v9.run("t:set_position(Timeline.ABSOLUTE, 12.345)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show position to 12340 milliseconds")) << log.all();
    EXPECT_EQ(v9.run("t:set_position(300)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show position to 100%")) << log.all();
    EXPECT_EQ(v9.run("t:set_position(-1)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show position to 0%")) << log.all();
    EXPECT_EQ(v9.run("t:set_position(Timeline.RELATIVE, 0.25)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show position to 25%")) << log.all();

    const std::string noArguments = v9.run("t:set_position()");
    EXPECT_TRUE(contains(noArguments, "Invalid argument count")) << noArguments;
    EXPECT_FALSE(contains(noArguments, "Script API")) << noArguments;
    EXPECT_TRUE(contains(v9.run("t:set_position(1, 2, 3)"), "Invalid argument count"));
    EXPECT_TRUE(contains(v9.run("t:set_position('a', 1)"), "Unexpected reference type"));
    EXPECT_TRUE(contains(v9.run("t:set_position(7, 1)"), "Unexpected reference type"));
    // A flag the timeline does not hold is logged and leaves the position alone.
    log.clear();
    EXPECT_EQ(v9.run("t:set_position(Timeline.FLAG, 'Intro')"), "");
    EXPECT_TRUE(log.has("Script API: Failed to find flag \"Intro\" in timeline Show")) << log.all();
    EXPECT_FALSE(log.has("position to")) << log.all();
    // Before version 9 the first argument is the fraction, whatever the count.
    EXPECT_TRUE(contains(v8.run("t:set_position()"), "Script API: Can't convert unknown type to fraction"));
    EXPECT_EQ(v8.run("t:set_position(0.75, 2, 3)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show position to 75%")) << log.all();

    // Timecode and audio sources: bad buses and channels are logged.
    log.clear();
    EXPECT_EQ(v9.run("t:set_timecode_source(0)"), "");
    EXPECT_TRUE(log.has("Script API: Invalid timecode bus passed to set_timecode_bus [0]")) << log.all();
    EXPECT_EQ(v9.run("t:set_audio_source(200, 1, 3)"), "");
    EXPECT_TRUE(log.has("Script API: Invalid channel passed to set_audio_bus [3]")) << log.all();
    EXPECT_EQ(v9.run("t:set_audio_source(0, 1, 1)"), "");
    EXPECT_TRUE(log.has("Script API: Invalid audio bus passed to set_audio_bus [0]")) << log.all();
    EXPECT_TRUE(contains(v9.run("t:set_audio_source(200, 'x', 1)"), "Script API: Can't convert string to integer"));
    EXPECT_EQ(v9.run("t:set_timecode_source(100, 1005)"), "");
    EXPECT_TRUE(log.has("Script API: Set timeline Show to timecode source 1")) << log.all();
    EXPECT_EQ(v9.eval("t.time_offset"), "1000"); // 100 ticks
    EXPECT_EQ(v9.eval("t.source_bus"), "100");
    EXPECT_EQ(v9.eval("t.timecode_format"), "Unknown");

    // Fades: nothing or anything but a number is the default time.
    log.clear();
    EXPECT_EQ(v9.run("t:start() t:release() t:start() t:release(nil) t:start() t:release('x') t:start() t:release(1)"),
              "");
    EXPECT_EQ(log.count("Script API: Release timeline Show in default time"), 3) << log.all();
    EXPECT_TRUE(log.has("Script API: Release timeline Show in 1.00s")) << log.all();
    EXPECT_EQ(v9.eval("t.length"), "5000");
}

TEST_F(ScriptApiEngineTest, PlaybackStateNamesAndGroups)
{
    const quint32 foyer = addPlaybackGroup(2, QStringLiteral("Foyer"));
    const quint32 id = addTimelineWithCues(1);
    edit<::Timeline>(::Timeline::ArrayId, id, [foyer](::Timeline& t) {
        t.setUserObjectId(UserObjectId(1, "Show"));
        t.setPlaybackGroup(foyer);
        t.options().priority = -3;
    });
    const quint32 scene = addScene(3, foyer);
    engine.activate(QStringLiteral("/p"));

    Script lua(11);
    lua.global("t", ScriptApi::Timeline(id, lua.state()));
    lua.global("s", ScriptApi::StaticScene(scene, lua.state()));
    EXPECT_EQ(lua.eval("t.state"), "0");
    EXPECT_EQ(lua.eval("s.state"), "0");
    EXPECT_EQ(lua.run("t:start() s:start()"), "");
    EXPECT_EQ(lua.eval("t.state == Timeline.RUNNING"), "true");
    EXPECT_EQ(lua.eval("s.state == Scene.STARTED"), "true");
    EXPECT_EQ(lua.run("t:pause()"), "");
    EXPECT_EQ(lua.eval("t.state == Timeline.PAUSED"), "true");
    EXPECT_EQ(lua.run("t:resume() t:release(0) s:release(0)"), "");
    EXPECT_EQ(lua.eval("t.state ~= Timeline.RUNNING and t.state ~= Timeline.PAUSED"), "true");
    EXPECT_TRUE(log.has("Script API: Release timeline Show in 0.00s")) << log.all();
    EXPECT_TRUE(log.has("Script API: Release scene Scene 3 in 0.00s")) << log.all();

    EXPECT_EQ(lua.eval("t.group"), "Foyer");
    EXPECT_EQ(lua.eval("t.group_num"), "2");
    EXPECT_EQ(lua.eval("s.group_num"), "2");
    EXPECT_EQ(lua.eval("t.priority"), "-3");
    EXPECT_EQ(lua.eval("next(t.custom_properties)"), "nil");
    {
        CustomProperties properties;
        properties.addPropertyName(::Timeline::ArrayId, QStringLiteral("Zone"));
        properties.setValue(::Timeline::ArrayId, id, QStringLiteral("Zone"), QStringLiteral("North"));
        add(10, properties, 0);
    }
    EXPECT_EQ(lua.eval("t.custom_properties.Zone"), "North");
    EXPECT_EQ(lua.eval("next(s.custom_properties)"), "nil");

    // The name is the one the object was made with.
    edit<::Timeline>(::Timeline::ArrayId, id, [](::Timeline& t) { t.setUserObjectId(UserObjectId(1, "Renamed")); });
    EXPECT_EQ(lua.eval("t.name"), "Show");
    lua.global("t2", ScriptApi::Timeline(id, lua.state()));
    EXPECT_EQ(lua.eval("t2.name"), "Renamed");
    // Properties are read-only.
    EXPECT_TRUE(contains(lua.run("t.name = 'x'"), "'name' is read-only"));

    // Version 0: the old names only.
    Script v0(0);
    v0.global("t", ScriptApi::Timeline(id, v0.state()));
    v0.global("s", ScriptApi::StaticScene(scene, v0.state()));
    EXPECT_EQ(v0.eval("s.state"), "nil");
    EXPECT_EQ(v0.eval("type(s.stop)"), "function");
    EXPECT_EQ(v0.eval("t.release"), "nil");
    EXPECT_EQ(v0.eval("t.set_rate"), "nil");
    EXPECT_EQ(v0.eval("t.is_active"), "false");
}

TEST_F(ScriptApiEngineTest, GroupsOverridesAndUniverses)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 fixture = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, fixture, [](Fixture& x) { x.setUserNumber(12); });
    const quint32 group = addGroupOf(4, {});
    const quint32 controller = addController(1);
    const quint32 universe = addUniverse(qint32(controller));
    engine.activate(QStringLiteral("/p"));
    ASSERT_NE(drivers, nullptr);

    Script lua(12);
    lua.global("g", ScriptApi::Group(group));
    lua.global("o", ScriptApi::Override(fixture, 12, UserApi::OverrideKind::Fixture));
    lua.global("og", ScriptApi::Override(group, 4, UserApi::OverrideKind::Group));
    lua.global("u", ScriptApi::Universe(qint32(universe)));

    EXPECT_EQ(lua.eval("g.master_intensity_level.integer"), "100");
    EXPECT_EQ(lua.eval("g.master_intensity_level.fraction"), "1.0");
    EXPECT_EQ(lua.run("g:set_master_intensity(0.5, 'x')"), "");
    EXPECT_TRUE(log.has("Script API: Set group Group 4 to 50%")) << log.all();
    EXPECT_FALSE(log.has("Set group Group 4 to 50% in")) << log.all(); // at once, not the default time
    engine.tickGroupFaders(PlaybackAPI::currentTime());
    EXPECT_EQ(lua.eval("g.master_intensity_level.integer"), "50");
    EXPECT_TRUE(contains(lua.run("g:set_master_intensity('full')"), "Script API: Can't convert string to fraction"));
    EXPECT_EQ(lua.run("g:set_master_intensity(255) g:set_master_intensity(0.5, 2) g:set_master_intensity(300, 0, 1)"),
              "");
    EXPECT_TRUE(log.has("Script API: Set group Group 4 to 100%")) << log.all();
    EXPECT_TRUE(log.has("Script API: Set group Group 4 to 50% in 2.00s")) << log.all();
    EXPECT_TRUE(log.has("Script API: Set group Group 4 to 100% after 1.00s delay")) << log.all();

    log.clear();
    EXPECT_EQ(lua.run("o:set_intensity(0.5)"), "");
    EXPECT_TRUE(log.has("Script API: Set Intensity override on fixture 12 to 0 in default time")) << log.all();
    EXPECT_EQ(lua.run("o:set_irgb(255, 0, 0, 0, 1, 'nothing')"), "");
    EXPECT_TRUE(log.has("override on fixture 12 to 255, 0, 0, 0 in 1.00s")) << log.all();
    EXPECT_EQ(lua.run("og:set_red(10) og:clear()"), "");
    EXPECT_TRUE(log.has("Script API: No fixtures locally patched while setting override for group 4")) << log.all();
    EXPECT_TRUE(contains(lua.run("o:set_intensity('full')"), "Script API: Can't convert string to integer"));
    log.clear();
    EXPECT_TRUE(contains(lua.run("o:set_irgb(255, 0, 0, 'x')"), "Script API: Can't convert string to integer"));
    EXPECT_FALSE(log.has("override")) << log.all();

    log.clear();
    EXPECT_EQ(lua.run("u:park(0, 10) u:park(1, 256) u:park(1, -1)"), "");
    EXPECT_TRUE(log.has("Script API: Out of range channel number for park [0].")) << log.all();
    EXPECT_TRUE(log.has("Script API: Out of range channel value for park [256].")) << log.all();
    EXPECT_TRUE(log.has("Script API: Out of range channel value for park [-1].")) << log.all();
    EXPECT_FALSE(drivers->sources[0].isParked());
    EXPECT_EQ(lua.run("u:park(512, 255)"), "");
    EXPECT_TRUE(drivers->sources[511].isParked());
    EXPECT_EQ(lua.eval("u:get_channel_value(512)"), "255");
    EXPECT_EQ(lua.eval("u:get_channel_value(511)"), "0");
    EXPECT_EQ(lua.eval("u:get_channel_value(513)"), "0");
    EXPECT_TRUE(log.has("Script API: Out of range channel number for get_channel [513].")) << log.all();
    EXPECT_EQ(lua.run("u:unpark(512)"), "");
    EXPECT_FALSE(drivers->sources[511].isParked());
    // A channel fed by a play element's level byte, and channels the universe has no record for.
    const quint8 level = 77;
    drivers->sources[2].setPointer(&level);
    EXPECT_EQ(lua.eval("u:get_channel_value(3)"), "77");
    drivers->sources.resize(10);
    EXPECT_EQ(lua.eval("u:get_channel_value(11)"), "0");
    lua.global("gone", ScriptApi::Universe(-1));
    EXPECT_EQ(lua.eval("gone:get_channel_value(1)"), "0");
    EXPECT_EQ(lua.run("gone:park(1, 1) gone:unpark(1)"), "");
}

TEST_F(ScriptApiEngineTest, TriggersAndTheirVariables)
{
    const quint32 five = addTrigger(5);
    const quint32 twelve = addTrigger(12);
    engine.activate(QStringLiteral("/p"));
    TriggerManager& manager = TriggerManager::instance();
    manager.activate(engine);

    Script lua(12);
    EXPECT_EQ(lua.run("enqueue_trigger('12') enqueue_trigger(12.9) enqueue_trigger({}) enqueue_trigger(99)"), "");
    EXPECT_EQ(log.count("Script API: Enqueue trigger 12"), 2) << log.all();
    EXPECT_TRUE(log.has("Script API: Invalid trigger number passed to enqueue trigger [table: ")) << log.all();
    EXPECT_FALSE(log.has("Enqueue trigger 99")) << log.all();
    EXPECT_EQ(lua.run("enqueue_trigger(5, 1, 'a', 2.5) force_local_trigger(5)"), "");
    EXPECT_TRUE(log.has("Script API: Enqueue trigger 5 with 3 variables")) << log.all();
    manager.tick(false);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].trigger, twelve);
    EXPECT_EQ(runs[2].trigger, five);
    ASSERT_EQ(runs[2].variables.size(), 3u);
    EXPECT_TRUE(runs[2].variables[0] == Variant::integer(1, 255));
    EXPECT_STREQ(runs[2].variables[1].text(), "a");
    EXPECT_TRUE(runs[2].variables[2] == Variant::real(0x28000));
    EXPECT_TRUE(runs[2].tests && runs[2].propagates);
    EXPECT_FALSE(runs[3].tests || runs[3].propagates);

    // The variables of the event the script runs for.
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    event->capturedVariables = runs[2].variables;
    event->time = 4321;
    LuaController::instance().setCurrentEvent(event.get());
    EXPECT_EQ(lua.eval("get_trigger_variable(2).string"), "a");
    EXPECT_EQ(lua.eval("get_trigger_variable(3).real"), "2.5");
    EXPECT_EQ(ScriptApi::actionTime(), 4321);
    log.clear();
    EXPECT_EQ(lua.eval("get_trigger_variable(1.0)"), "nil");
    EXPECT_TRUE(log.has("Script API: Invalid data requested from variable.")) << log.all();
    EXPECT_EQ(lua.eval("get_trigger_variable(4)"), "nil");
    EXPECT_TRUE(log.has("Script API: Out of range variable index [4].")) << log.all();
    EXPECT_EQ(lua.eval("get_trigger_variable(0)"), "nil");
    EXPECT_TRUE(log.has("Script API: Out of range variable index [0].")) << log.all();
    LuaController::instance().setCurrentEvent(nullptr);
    // Without an event the engine's time is the action time.
    EXPECT_EQ(ScriptApi::actionTime(), PlaybackAPI::currentTime());
}

TEST_F(ScriptApiEngineTest, LogsTextsReleasesAndVolume)
{
    addPlaybackGroup(2, QStringLiteral("Foyer"));
    engine.activate(QStringLiteral("/p"));
    Script lua(12);

    EXPECT_EQ(lua.run("release_all(2, '!Foyer')"), "");
    EXPECT_TRUE(log.has("Script API: Release all not in group Foyer in 2.00s")) << log.all();
    EXPECT_EQ(lua.run("release_all_scenes(nil, 'Nowhere')"), "");
    EXPECT_TRUE(log.has("Script API: Invalid group name specified [Nowhere]")) << log.all();
    EXPECT_FALSE(log.has("Release all scenes")) << log.all();
    EXPECT_EQ(lua.run("release_all_timelines(1, 2)"), "");
    EXPECT_TRUE(log.has("Script API: Release all timelines in group Foyer in 1.00s")) << log.all();
    EXPECT_EQ(lua.run("release_all_timelines(1, 7)"), "");
    EXPECT_TRUE(log.has("Script API: Invalid group number specified [7]")) << log.all();

    log.clear();
    EXPECT_EQ(lua.run("log('x', 'y')"), "");
    EXPECT_TRUE(log.has("Script API: Invalid log level [x].")) << log.all();
    EXPECT_FALSE(log.has("y")) << log.all();
    {
        // Levels: 130 + 8 x category 6 + level, the level limited to the log's 0..7.
        LevelCapture levels;
        EXPECT_EQ(lua.run("log(true) log(3, '') log(99, 'loud') log(-3, 'quiet') log(2.5, 'half') log('4', 'text')"),
                  "");
        const std::vector<std::pair<unsigned, std::string>> expected = {
            {180, "true\n"}, {181, "\n"}, {185, "loud\n"}, {178, "quiet\n"}, {178, "half\n"}, {182, "text\n"}};
        EXPECT_EQ(levels.lines, expected);
    }

    EXPECT_EQ(lua.eval("format_raw_data('')"), "");
    EXPECT_EQ(lua.eval("format_raw_data('\\0\\255', ':')"), "00:ff");
    EXPECT_EQ(lua.eval("format_raw_data('AB', ' ')"), "41 42");
    EXPECT_TRUE(contains(lua.run("format_raw_data({})"), "bad argument #1"));

    EXPECT_EQ(lua.eval("button_state_to_string(4) .. digital_input_to_string(2)"), "");
    EXPECT_EQ(lua.eval("button_state_to_string(3) .. digital_input_to_string(1)"), "releasehigh");
    EXPECT_TRUE(contains(lua.run("digital_input_to_string('high')"), "Script API: Can't convert string to integer"));

    log.clear();
    EXPECT_EQ(lua.eval("get_text_slot('missing')"), "");
    EXPECT_TRUE(log.has("Script API: (get_text_slot) Invalid text slot [missing]")) << log.all();

    log.clear();
    EXPECT_EQ(lua.run("disable_output(4) enable_output(4)"), ""); // Art-Net
    EXPECT_TRUE(log.has("Script API: Disable Art-Net")) << log.all();
    EXPECT_TRUE(log.has("Script API: Enable Art-Net")) << log.all();
    EXPECT_TRUE(contains(lua.run("enable_output('dmx')"), "Script API: Can't convert string to integer"));

    EXPECT_EQ(lua.eval("is_controller_online(1)"), "false");
    EXPECT_TRUE(contains(lua.run("is_controller_online('a')"), "Script API: "));
    log.clear();
    EXPECT_EQ(lua.run("get_input('x')"), "");
    EXPECT_TRUE(log.has("Script API: Invalid data requested from input [x].")) << log.all();
}

TEST_F(ScriptApiEngineTest, VolumeIsLimitedBeforeItIsNarrowed)
{
    engine.activate(QStringLiteral("/p"));
    run();
    Script lua(3);
    // 300 is full volume, not its low byte 44.
    const struct {
        const char* level;
        int volume;
    } volumes[] = {{"50", 50}, {"150", 100}, {"300", 100}, {"-1", 0}, {"100.9", 100}};
    for (const auto& v : volumes) {
        EXPECT_EQ(lua.run(std::string("set_volume(") + v.level + ")"), "");
        sync();
        EXPECT_EQ(engine.audioVolume(), v.volume) << v.level;
    }
    EXPECT_TRUE(contains(lua.run("set_volume('loud')"), "Script API: Can't convert string to integer"));
}

TEST_F(ScriptApiEngineTest, TimelineAndSceneListsByPlaybackGroup)
{
    const quint32 foyer = addPlaybackGroup(2, QStringLiteral("Foyer"));
    const quint32 hall = addPlaybackGroup(3, QString());
    addTimeline(1, QString(), foyer);
    addTimeline(4, QString(), hall);
    addTimeline(6);
    addScene(8, hall);
    Script lua(10);
    EXPECT_EQ(lua.eval("table.concat(get_timelines(), ',')"), "1,4,6");
    EXPECT_EQ(lua.eval("table.concat(get_timelines(2), ',')"), "1");
    EXPECT_EQ(lua.eval("table.concat(get_timelines('Foyer'), ',')"), "1");
    EXPECT_EQ(lua.eval("table.concat(get_timelines('foyer'), ',')"), "");
    EXPECT_EQ(lua.eval("table.concat(get_timelines('Group 3'), ',')"), "4");
    EXPECT_EQ(lua.eval("table.concat(get_timelines(''), ',')"), "");
    EXPECT_EQ(lua.eval("table.concat(get_scenes(3), ',')"), "8");
}

// Catches the push requests posted to the application object.
class PushCatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == LuaController::LuaPushRequestEvent::type()) {
            const auto* push = static_cast<LuaController::LuaPushRequestEvent*>(event);
            pushes.emplace_back(push->key, push->value);
        }
        return false;
    }
    std::vector<std::pair<QString, QString>> pushes;
};

TEST_F(ScriptApiEngineTest, PushesReachTheApplicationAsEvents)
{
    PushCatcher catcher;
    QCoreApplication::instance()->installEventFilter(&catcher);
    Script lua(12);
    EXPECT_EQ(lua.run("push_to_web('level', 5) push_to_web('ratio', 0.5)"), "");
    EXPECT_TRUE(contains(lua.run("push_to_web({}, 1)"), "Script API: Can't convert unknown type to string"));
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), LuaController::LuaPushRequestEvent::type());
    QCoreApplication::instance()->removeEventFilter(&catcher);
    ASSERT_EQ(catcher.pushes.size(), 2u);
    EXPECT_EQ(catcher.pushes[0], std::make_pair(QStringLiteral("level"), QStringLiteral("5")));
    EXPECT_EQ(catcher.pushes[1], std::make_pair(QStringLiteral("ratio"), QStringLiteral("0.5")));
}

TEST_F(ScriptApiEngineTest, StartReleasingOthers)
{
    const quint32 foyer = addPlaybackGroup(2, QStringLiteral("Foyer"));
    const quint32 scene = addScene(3, foyer);
    engine.activate(QStringLiteral("/p"));
    Script v9(9);
    Script v8(8);
    v9.global("s", ScriptApi::StaticScene(scene, v9.state()));
    v8.global("s", ScriptApi::StaticScene(scene, v8.state()));

    EXPECT_EQ(v9.run("s:start_release_others('!Foyer', 2)"), "");
    EXPECT_TRUE(log.has("Script API: Release all scenes not in group Foyer in 2.00s")) << log.all();
    EXPECT_TRUE(log.has("Script API: Start scene Scene 3")) << log.all();
    log.clear();
    EXPECT_EQ(v9.run("s:start_release_others(nil, 2, true)"), "");
    EXPECT_TRUE(log.has("Script API: Release all scenes in group Foyer in 2.00s")) << log.all();
    log.clear();
    EXPECT_EQ(v9.run("s:start_release_others(2)"), "");
    EXPECT_TRUE(log.has("Script API: Release all scenes in group Foyer in default time")) << log.all();
    log.clear();
    // Before version 8 a number is read as a group name.
    EXPECT_EQ(v8.eval("s.start_release_others"), "nil");
    EXPECT_EQ(ScriptApi::resolvePlaybackGroup(Variant::integer(2, 255), 7).has_value(), false);
    EXPECT_TRUE(log.has("Script API: Invalid group name specified [2]")) << log.all();
    log.clear();
    // An unknown group: every other scene is released, then this one starts.
    EXPECT_EQ(v9.run("s:start_release_others('Nowhere')"), "");
    EXPECT_TRUE(log.has("Script API: Invalid group name specified [Nowhere]")) << log.all();
    EXPECT_TRUE(log.has("Script API: Release all scenes in default time")) << log.all();
    EXPECT_TRUE(log.has("Script API: Start scene Scene 3")) << log.all();

    // A method called without its object.
    EXPECT_TRUE(contains(v9.run("s.start()"), "bad argument #1 (Scene expected, got no value)"));
    EXPECT_TRUE(contains(v9.run("s.start(Variant(1))"), "(Scene expected, got Variant)"));
}

TEST_F(ScriptApiEngineTest, ScriptsOfTheLuaControllerReachTheApi)
{
    const auto addQuickAction = [this](const char* source) {
        TriggerAction a;
        TriggerActionData d;
        d.setType(TriggerActionData::RunScript);
        d.text = QString::fromUtf8(source);
        a.setActionData(d);
        return add(TriggerAction::ArrayId, a);
    };
    const quint32 reads = addQuickAction(
        "return get_trigger_variable(1).integer == 7 and get_trigger_number() == 3 and RELEASED == 3");
    const quint32 fails = addQuickAction("return digital_input_to_string('high')");
    engine.activate(QStringLiteral("/p"));
    LuaController& controller = LuaController::instance();
    controller.initialise();

    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    event->capturedVariables.push_back(Variant::integer(7, 255));
    EXPECT_TRUE(controller.runScript(LuaController::ActionArray, reads, event.get(), 3, "ACTION Run Script"));
    EXPECT_FALSE(controller.runScript(LuaController::ActionArray, fails, event.get(), 3, "ACTION Run Script"));
    EXPECT_TRUE(log.has("ACTION Run Script: Failed to run script")) << log.all();
    EXPECT_TRUE(log.has("Script API: Can't convert string to integer")) << log.all();
    controller.reset();
}

TEST_F(ScriptApiEngineTest, HostileArgumentsGiveErrorsOrLogLinesOnly)
{
    const quint32 timeline = addTimelineWithCues(1);
    const quint32 scene = addScene(2);
    const quint32 group = addGroupOf(3, {});
    const quint32 controller = addController(1);
    const quint32 universe = addUniverse(qint32(controller));
    const quint32 trigger = addTrigger(4);
    engine.activate(QStringLiteral("/p"));
    TriggerManager::instance().activate(engine);
    Script lua(12);
    lua.global("t", ScriptApi::Timeline(timeline, lua.state()));
    lua.global("s", ScriptApi::StaticScene(scene, lua.state()));
    lua.global("g", ScriptApi::Group(group));
    lua.global("o", ScriptApi::Override(group, 3, UserApi::OverrideKind::Group));
    lua.global("u", ScriptApi::Universe(qint32(universe)));
    // Every member and function with values of every kind and at every limit: each call answers,
    // raises a Lua error or logs, and nothing reaches undefined behaviour (the sanitizers watch).
    const std::string script = R"(
local values = table.pack(nil, true, 0, -1, 255, 512, 2147483647, -2147483648, 1 << 40, -(1 << 40), 0/0, 1/0,
                -1/0, 1e300, 0.5, -0.5, "x", "12", "", {}, print, Variant(), Variant(-2147483648, 0),
                Variant(7, 0), Variant("!x"))
local members = {
  [t] = {"start", "pause", "resume", "release", "toggle", "set_rate", "set_position", "set_default_source",
         "set_timecode_source", "set_audio_source", "start_release_others"},
  [s] = {"start", "release", "toggle", "start_release_others"},
  [g] = {"set_master_intensity"},
  [o] = {"set_irgb", "set_intensity", "set_red", "set_green", "set_blue", "set_temperature", "clear"},
  [u] = {"park", "unpark", "get_channel_value"},
}
local functions = {enqueue_trigger, force_trigger, enqueue_local_trigger, force_local_trigger,
                   get_trigger_variable, log, format_raw_data, push_to_web, release_all, release_all_scenes,
                   clear_all_overrides, get_text_slot, set_text_slot, set_volume, digital_input_to_string,
                   button_state_to_string, get_input, is_controller_online, get_timelines, get_scenes, Variant}
local calls = 0
for i = 1, values.n + 1 do
  local a = values[i]
  for object, names in pairs(members) do
    for _, name in ipairs(names) do
      pcall(object[name], object, a, a, a, a, a)
      pcall(object[name], object, a)
      calls = calls + 2
    end
  end
  for _, f in ipairs(functions) do
    pcall(f, a, a, a)
    pcall(f, a)
    calls = calls + 2
  end
  for j = 1, values.n do
    local b = values[j]
    pcall(function() return Variant(7, 100) / b end)
    pcall(function() return a + Variant(1.5) end)
    pcall(function() return Variant(a, b) end)
    pcall(function() local v = Variant(1, 2) v.ip_address = a v.range = b v.integer = b v.real = a end)
  end
  local readers = {t.state, t.position, t.length, t.group, t.group_num, s.state, s.group,
                   g.master_intensity_level, g.name}
end
return calls
)";
    ASSERT_EQ(lua.run(script), "");
    EXPECT_EQ(lua_tointeger(lua.state(), 1), 26 * (2 * 26 + 2 * 21));
    Q_UNUSED(trigger);
}

} // namespace
