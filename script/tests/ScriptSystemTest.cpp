// The system, hardware, protocol_interface and web_server answers, the location and the Project
// and Replication classes, in Debian's Lua with the sandbox against a real project database.

#include "script/tests/ScriptTestSupport.h"

#include "model/ProjectProperties.h"
#include "nimbet_core/net/Ipv4.h"
#include "nimbet_core/net/NetworkInterfaces.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include "playback/tests/EngineProjectSupport.h"

#include <QtCore/QUuid>

using namespace EngineTest;
using ScriptTest::contains;
using ScriptTest::Script;

namespace {

TEST(ScriptSystem, TablesByVersion)
{
    // No default route: the addresses read as those of an unknown interface.
    NetworkInterfaces::setRouteTablePath("/nonexistent/route");
    Script v4(4);
    EXPECT_EQ(v4.eval("system.broadcast_address"), "255.255.255.255");
    EXPECT_EQ(v4.eval("system.memory_free"), "Unknown");
    EXPECT_EQ(v4.eval("system.dns_servers"), "nil");
    EXPECT_EQ(v4.eval("system.memory_available"), "nil");
    EXPECT_EQ(v4.eval("system.lua_memory_used"), "nil");
    Script v5(5);
    EXPECT_EQ(v5.eval("system.memory_available"), "Unknown");
    EXPECT_EQ(v5.eval("system.memory_free"), "nil");
    EXPECT_EQ(v5.eval("#system.dns_servers"), "0");
    Script v11(11);
    EXPECT_EQ(v11.eval("system.lua_memory_used .. system.lua_memory_allowed"), "UnknownUnknown");
    EXPECT_EQ(v11.eval("system.firmware_version"), "2.16.5");
    EXPECT_EQ(v11.eval("system.ip_address .. ' ' .. system.subnet_mask .. ' ' .. system.default_gateway"),
              "0.0.0.0 0.0.0.0 0.0.0.0");
    EXPECT_EQ(v11.eval("system.last_boot_time.year"), "2255");
    EXPECT_EQ(v11.eval("system.channel_capacity .. '|' .. system.serial_number .. '|' .. system.hardware_type"),
              "0||Unknown");
    EXPECT_TRUE(contains(v11.run("system.ip_address = '1.2.3.4'"), "read-only"));
    EXPECT_EQ(v11.eval("system.ip_address"), "0.0.0.0");
    EXPECT_EQ(v11.eval("tostring(protocol_interface.has_interface) .. tostring(protocol_interface.is_up)"),
              "falsefalse");
    EXPECT_EQ(v11.eval("protocol_interface.broadcast_address"), "255.255.255.255");
    EXPECT_EQ(v11.eval("tostring(web_server.is_enabled) .. web_server.http_port .. web_server.https_port"), "false00");
    EXPECT_EQ(v11.eval("get_log_level()"), "5");
    EXPECT_EQ(v11.run("set_log_level(1) reset()"), "");
    EXPECT_TRUE(contains(v11.run("set_log_level('x')"), "bad argument"));
    EXPECT_EQ(v11.eval("get_input_count() + get_output_count()"), "0");
    EXPECT_EQ(v11.eval("get_input_type(1)"), "nil");
    EXPECT_EQ(v11.eval("get_resource_path({})"), "Unknown");
    EXPECT_EQ(v11.eval("get_fan_speed()"), "nil");
    EXPECT_EQ(v11.eval("get_current_replication()"), "nil");

    Script v0(0);
    EXPECT_EQ(v0.eval("system"), "nil");
    EXPECT_EQ(v0.eval("hardware.type .. hardware.memory_card_size"), "UnknownUnknown");
    EXPECT_EQ(v0.eval("hardware.get_last_power_on().weekday"), "7");
    EXPECT_EQ(v0.eval("protocol_interface"), "nil");
    EXPECT_EQ(v0.eval("get_current_replication"), "nil");
    NetworkInterfaces::setRouteTablePath({});
}

TEST(ScriptSystem, AddressesAreThoseOfTheDefaultRoutesInterface)
{
    ASSERT_TRUE(NetworkInterfaces::refresh(false));
    const std::vector<int> indexes = NetworkInterfaces::interfaceIndexes();
    if (indexes.empty())
        GTEST_SKIP() << "no IPv4 interface besides loopback";
    const int known = indexes.front();
    TestSupport::TempDir dir;
    QFile file(dir.filePath("route"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n" +
               NetworkInterfaces::name(known) + "\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    file.close();
    NetworkInterfaces::setRouteTablePath(QFile::encodeName(file.fileName()));
    Script lua(11);
    const quint32 address = NetworkInterfaces::ipAddress(known);
    const quint32 mask = NetworkInterfaces::netmask(known);
    EXPECT_EQ(lua.eval("system.ip_address"), ipv4ToString(address).toStdString());
    EXPECT_EQ(lua.eval("system.subnet_mask"), ipv4ToString(mask).toStdString());
    EXPECT_EQ(lua.eval("system.default_gateway .. ' ' .. protocol_interface.gateway"), "192.168.1.1 192.168.1.1");
    EXPECT_EQ(lua.eval("protocol_interface.broadcast_address"), ipv4ToString(address | ~mask).toStdString());
    NetworkInterfaces::setRouteTablePath({});
}

class ScriptProjectTest : public EngineProjectTest {
protected:
    void setProperties(const std::function<void(ProjectProperties&)>& change)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr properties(new ProjectProperties());
        change(*properties.as<ProjectProperties>());
        Archive::ObjectId id = 0;
        Archive::addObject(0, id, properties);
        t.commit();
    }
};

TEST_F(ScriptProjectTest, LocationAndProject)
{
    Script lua(12);
    EXPECT_EQ(lua.eval("get_current_project()"), "nil");
    EXPECT_EQ(lua.eval("get_location()"), "nil");
    EXPECT_EQ(lua.eval("time.gmt_offset"), "0");
    setProperties([](ProjectProperties& p) {
        LocationData location = p.getLocation();
        location.latitude = GeoCoord::fromParts(true, 51, 30, 0);
        location.longitude = GeoCoord::fromParts(false, 0, 7, 30);
        location.utcOffset = -300;
        p.setLocation(location);
        p.setUserName(QStringLiteral("Atrium"));
    });
    EXPECT_EQ(lua.eval("get_location().lat"), "-51.5");
    EXPECT_EQ(lua.eval("get_location().long"), "0.125");
    EXPECT_EQ(lua.eval("time.gmt_offset"), "-300");
    EXPECT_EQ(lua.eval("get_current_project().name"), "Atrium");
    const QUuid uuid = QUuid::createUuid();
    Archive::setDatabaseUuid(uuid);
    EXPECT_EQ(lua.eval("get_current_project().unique_id"), uuid.toString(QUuid::WithBraces).toStdString());
    Archive::setDatabaseUuid(QUuid());
    EXPECT_EQ(lua.eval("get_current_project().unique_id"), "No Project Loaded");

    EXPECT_TRUE(contains(lua.run("get_current_project().upload_date(nil)"), "Invalid Project"));
    EXPECT_TRUE(contains(lua.run("get_current_project().upload_date(1)"), "bad argument #1"));
    ScriptApi::push(lua.state(), 12, ScriptApi::Project{-1});
    lua_setglobal(lua.state(), "none");
    EXPECT_TRUE(contains(lua.run("none:upload_date()"), "Invalid Project"));
    EXPECT_EQ(lua.eval("type(get_current_project():upload_date())"), "userdata");
    Script v10(10);
    EXPECT_TRUE(contains(v10.run("get_current_project():upload_date()"),
                         "Project:getProjectUploadDate() requires API version 11 or newer"));
}

} // namespace
