// The lookups by number and the device, controller and playback group classes, in Debian's Lua
// with the sandbox against a real project database and the process's playback engine.

#include "script/tests/ScriptTestSupport.h"

#include "io/tests/LogCapture.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"
#include "playback/tests/EngineProjectSupport.h"

using namespace EngineTest;
using ScriptTest::contains;
using ScriptTest::Script;

namespace {

class ScriptLookupsTest : public EngineProjectTest {
protected:
    ScriptLookupsTest()
        : EngineProjectTest(true)
    {
    }
    void TearDown() override
    {
        LuaController::instance().reset();
        EngineProjectTest::TearDown();
    }
    quint32 addPlaybackGroup(qint32 number, const QString& name)
    {
        ::PlaybackGroup g;
        g.userObjectId = UserObjectId(number, name);
        return add(::PlaybackGroup::ArrayId, g);
    }
    quint32 addRemoteDevice(quint8 type, quint8 number)
    {
        RDKey key;
        key.type = type;
        key.number = number;
        return add(20, RemoteDevice(key));
    }
    LogCapture log;
};

TEST_F(ScriptLookupsTest, ScenesTimelinesGroupsAndOverridesByNumber)
{
    const quint32 scene = addScene(3);
    const quint32 timeline = addTimeline(12, "Show");
    addGroupOf(0, {}); // group id 0 is the project's "all fixtures" group
    const quint32 group = addGroupOf(5, {});
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 fixture = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, fixture, [](Fixture& x) { x.setUserNumber(7); });
    const quint32 playbackGroup = addPlaybackGroup(2, "Lobby");
    addPlaybackGroup(9, "Stage");
    engine.activate(QStringLiteral("/p"));

    Script lua(12);
    EXPECT_EQ(lua.eval("get_scene(3).name"), "Scene 3");
    EXPECT_EQ(lua.eval("get_timeline(12).name"), "Show");
    EXPECT_EQ(lua.eval("get_scene(99)"), "nil");
    EXPECT_TRUE(log.has("Script API: Could not match argument to a scene in get_scene. [99]")) << log.all();
    EXPECT_EQ(lua.eval("get_timeline(99)"), "nil");
    EXPECT_TRUE(log.has("Script API: Could not match argument to a timeline in get_timeline. [99]")) << log.all();
    // A timeline number is not a scene, whatever ids the two arrays share.
    EXPECT_EQ(lua.eval("get_scene(12)"), "nil");

    // A real number truncates; a text that only looks like a number raises.
    lua.run("g = get_group(5.7)");
    ASSERT_TRUE(contains(lua.eval("tostring(g)"), "Group")) << lua.eval("tostring(g)") << log.all();
    EXPECT_EQ(lua.eval("g.name"), "Group 5");
    EXPECT_TRUE(contains(lua.run("get_group('5')"), "Script API: Can't convert string to integer"));
    EXPECT_EQ(lua.eval("get_group(6)"), "nil");
    EXPECT_TRUE(log.has("Script API: No group found for user number 6")) << log.all();

    log.clear();
    EXPECT_EQ(lua.run("get_fixture_override(7):set_intensity(0.5)"), "");
    EXPECT_TRUE(log.has("override on fixture 7")) << log.all();
    EXPECT_EQ(lua.run("get_group_override(5):clear()"), "");
    EXPECT_EQ(lua.eval("get_fixture_override(8)"), "nil");
    EXPECT_TRUE(log.has("Script API: No fixture found for user number 8")) << log.all();

    EXPECT_EQ(lua.eval("get_playback_group(2).name"), "Lobby");
    EXPECT_EQ(lua.eval("get_playback_group(3)"), "nil");
    EXPECT_TRUE(log.has("Script API: No playback group found for user number 3")) << log.all();
    EXPECT_EQ(lua.eval("table.concat(get_playback_groups(), ',')"), "2,9");
    EXPECT_EQ(lua.eval("get_content_target(1, 1)"), "nil");
    EXPECT_EQ(lua.eval("get_adjustment(1)"), "nil");
    (void)scene;
    (void)timeline;
    (void)group;
    (void)playbackGroup;
}

TEST_F(ScriptLookupsTest, UniversesByProtocolAndNumber)
{
    LuaController& controller = LuaController::instance();
    controller.setUniverseIndex(1, 0, 0, 40);
    controller.setUniverseIndex(4, 0, 0, 41);
    controller.setUniverseIndex(16, 0, 0, 42);
    controller.setUniverseIndex(2, 4, 0, 43);
    controller.setKinetSupplyUniverseNumber(3, 300);
    controller.setUniverseIndex(8, 300, 1, 44);
    Script lua(12);
    const struct {
        const char* call;
        const char* logged; // empty when found
    } cases[] = {
        {"get_dmx_universe(1)", ""},
        {"get_artnet_universe(0)", ""},
        {"get_sacn_universe(1)", ""},
        {"get_trellnet_universe(5)", ""},
        {"get_kinet_universe(3, 2)", ""},
        {"get_dmx_universe(2)", "Script API: Could not match index to a universe [2]."},
        {"get_artnet_universe(1)", "Script API: Could not match index to a universe [1]."},
        {"get_dmx_universe(-2147483648)", "Script API: Could not match index to a universe [-2147483648]."},
        {"get_kinet_universe(3, 1)", "Script API: Could not match arguments to a KiNET universe [3/1]."},
        {"get_kinet_universe(4, 2)", "Script API: Could not match arguments to a KiNET universe [4/2]."},
    };
    for (const auto& c : cases) {
        log.clear();
        const std::string result = lua.eval(std::string("tostring(") + c.call + ")");
        if (*c.logged) {
            EXPECT_EQ(result, "nil") << c.call;
            EXPECT_TRUE(log.has(c.logged)) << c.call << log.all();
        } else {
            EXPECT_TRUE(contains(result, "Universe")) << c.call << " " << result;
        }
    }
    EXPECT_TRUE(ScriptApi::universeForProtocolNumber(1, 1).has_value());
    EXPECT_EQ(ScriptApi::universeForProtocolNumber(1, 1)->index, 40);
    EXPECT_EQ(ScriptApi::universeForProtocolNumber(4, 0)->index, 41);
    EXPECT_FALSE(ScriptApi::universeForProtocolNumber(4, 1).has_value());
}

TEST_F(ScriptLookupsTest, FovNodePorts)
{
    const quint32 node = addRemoteDevice(109, 2);
    LuaController::instance().setRemoteDeviceId(109, 2, qint32(node));
    LuaController::instance().setUniverseIndex(128, node, 3, 50);
    Script lua(12);
    const struct {
        const char* call;
        const char* logged;
    } cases[] = {
        {"get_fov_universe(111, 2, 1)", "Script API: Invalid FOV type [111]."},
        {"get_fov_universe(109, 3, 1)", "Script API: Invalid FOV number [3]."},
        {"get_fov_universe(109, 2, 0)", "Script API: Invalid FOV port [0]."},
        {"get_fov_universe(109, 2, 21)", "Script API: Invalid FOV port [21]."},
        {"get_fov_universe(109, 2, 1)", "Script API: Could not match arguments to an FOV universe [2/1]."},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(lua.eval(c.call), "nil") << c.call;
        EXPECT_TRUE(log.has(c.logged)) << c.call << log.all();
    }
    EXPECT_TRUE(contains(lua.eval("tostring(get_fov_universe(109 + 256, 2, 4))"), "Universe"));
    EXPECT_TRUE(contains(lua.run("get_fov_universe('x', 2, 4)"), "Script API: Can't convert string to integer"));
}

TEST_F(ScriptLookupsTest, DevicesAnswerFixedValuesAndReadTheProject)
{
    const quint32 unit = addRemoteDevice(102, 1);
    LuaController::instance().setRemoteDeviceId(102, 1, qint32(unit));
    const quint16 inputs = RemoteDevice::ioPortCount(102);
    ASSERT_GT(inputs, 0);

    Script v0(0);
    EXPECT_EQ(v0.eval("get_zek(101, 1):get_input(1)"), "false");
    EXPECT_EQ(v0.eval("get_zek(101, 1).set_output"), "nil");
    Script v2(2);
    EXPECT_NE(v2.eval("get_zek(101, 1).set_output"), "nil");
    EXPECT_EQ(v2.eval("get_zek(101, 1).get_output"), "nil");

    Script lua(12);
    EXPECT_EQ(lua.eval("get_huy(3):get_state(8)"), "3");
    lua.run("h = get_huy(259)");
    EXPECT_EQ(lua.eval("h:get_state(9)"), "0");
    EXPECT_TRUE(log.has("Script API: Out of range button for HUY [9].")) << log.all();
    EXPECT_TRUE(contains(lua.run("get_huy(3):get_state('a')"), "Script API: Can't convert string to integer"));
    log.clear();
    EXPECT_EQ(lua.run("get_huy(3):set_led(1, 10)"), "");
    EXPECT_TRUE(log.has("Script API: Invalid value for LED effect.")) << log.all();
    log.clear();
    EXPECT_EQ(lua.run("get_huy(3):set_led(0, 10)"), "");
    EXPECT_TRUE(log.has("Out of range button for HUY [0].")) << log.all();
    EXPECT_FALSE(log.has("LED effect")) << log.all();
    log.clear();
    EXPECT_EQ(lua.run("get_huy(3):set_led(1, 2)"), "");
    EXPECT_EQ(log.all(), "");

    EXPECT_EQ(lua.eval("get_zek(102, 1):get_input_count()"), std::to_string(inputs));
    EXPECT_EQ(lua.eval("get_zek(102, 1):get_input_type(1)"), "2");
    EXPECT_EQ(lua.eval("get_zek(102, 1):get_input_threshold(1).high"), "5.0");
    EXPECT_EQ(lua.eval("get_zek(102, 257):get_input_type(1)"), "2"); // the number's low byte
    log.clear();
    EXPECT_EQ(lua.eval("get_zek(102, 1):get_input_type(" + std::to_string(inputs + 1) + ")"), "nil");
    EXPECT_TRUE(log.has("has fewer than [" + std::to_string(inputs + 1) + "] inputs")) << log.all();
    EXPECT_EQ(lua.eval("get_zek(102, 1):get_input_threshold(0)"), "nil");
    EXPECT_EQ(lua.eval("get_zek(101, 4):get_input_type(1)"), "nil");
    EXPECT_TRUE(log.has("Script API: ZEK is not present on this controller [4].")) << log.all();
    EXPECT_TRUE(contains(lua.run("get_zek(102, 1):get_input_type()"), "bad argument"));
    EXPECT_TRUE(contains(lua.eval("tostring(get_touch_device(116, 1))"), "TouchDevice"));
}

TEST_F(ScriptLookupsTest, Controllers)
{
    const quint32 first = addController(1);
    edit<::Controller>(::Controller::ArrayId, first, [](::Controller& c) { c.setUserNumber(4); });
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr properties(new ProjectProperties());
        properties.as<ProjectProperties>()->setNetworkPrimaryId(first);
        Archive::ObjectId id = 0;
        Archive::addObject(0, id, properties);
        t.commit();
    }
    Script v0(0);
    EXPECT_EQ(v0.eval("get_current_controller().vlan_tag"), "nil");
    Script lua(12);
    ScriptApi::push(lua.state(), 12, ScriptApi::Controller(qint32(first)));
    lua_setglobal(lua.state(), "c");
    EXPECT_EQ(lua.eval("c.number"), "4");
    EXPECT_EQ(lua.eval("c.name"), "Controller 4");
    EXPECT_EQ(lua.eval("c.is_network_primary"), "true");
    EXPECT_EQ(lua.eval("c.online"), "false");
    ScriptApi::push(lua.state(), 12, ScriptApi::Controller(-1));
    lua_setglobal(lua.state(), "w");
    EXPECT_EQ(lua.eval("w.number .. '|' .. w.name .. '|' .. w.vlan_tag .. '|' .. tostring(w.online)"),
              "0||None|false");
    EXPECT_EQ(lua.eval("w.is_network_primary"), "false");

    const quint32 second = addController(1);
    edit<::Controller>(::Controller::ArrayId, second, [](::Controller& c) { c.setUserNumber(6); });
    EXPECT_EQ(lua.eval("get_controllers()[4].number"), "4");
    EXPECT_EQ(lua.eval("get_controllers()[6].number"), "6");
    EXPECT_EQ(lua.eval("get_network_primary().number"), "0");
}

TEST_F(ScriptLookupsTest, RemoteDevicesByType)
{
    Script lua(12);
    EXPECT_EQ(lua.eval("next(get_remote_devices())"), "nil");
    EXPECT_EQ(lua.eval("next(get_controllers())"), "nil");
    addRemoteDevice(104, 1);
    addRemoteDevice(101, 2);
    addRemoteDevice(104, 3);
    EXPECT_EQ(lua.eval("table.concat(get_remote_devices()[104], ',')"), "1,3");
    EXPECT_EQ(lua.eval("table.concat(get_remote_devices()[101], ',')"), "2");
}

} // namespace
