// get_fixture, get_fixtures and the "DeviceId" class, in Debian's Lua with the sandbox against a
// real project database and the process's playback engine.

#include "script/tests/ScriptTestSupport.h"

#include "io/tests/LogCapture.h"
#include "model/CustomProperties.h"
#include "output/RdmDevice.h"
#include "playback/tests/EngineProjectSupport.h"

using namespace EngineTest;
using ScriptTest::contains;
using ScriptTest::Script;

namespace {

class ScriptFixtureStatusTest : public EngineProjectTest {
protected:
    ScriptFixtureStatusTest()
        : EngineProjectTest(true)
    {
    }
    void TearDown() override
    {
        LuaController::instance().reset();
        EngineProjectTest::TearDown();
    }
    quint32 numberedFixture(quint32 model, qint32 number, const QString& name = QString())
    {
        const quint32 fixture = addFixture(model);
        edit<Fixture>(Fixture::ArrayId, fixture, [&](Fixture& x) {
            x.setUserNumber(number);
            x.setUserName(name);
        });
        return fixture;
    }
    LogCapture log;
};

TEST_F(ScriptFixtureStatusTest, AFixtureTableDescribesItsIdentityModelGroupsAndDevices)
{
    FixtureModel bar = ModelTest::barModel(1, 3, QStringLiteral("Bar RGB"));
    bar.extraText = QStringLiteral("Lumen Works");
    const quint32 model = addModel(bar);
    const quint32 fixture = numberedFixture(model, 7, QStringLiteral("Foyer left"));
    const quint32 dali = numberedFixture(model, 8);
    edit<Fixture>(Fixture::ArrayId, fixture, [](Fixture& x) {
        x.addRdmUid(Rdm::DeviceId{0x4d50, 0, 0x12345}.packed());
        x.addRdmUid(Rdm::DeviceId{0x4d50, 0, 0x12346}.packed());
    });
    edit<Fixture>(Fixture::ArrayId, dali, [](Fixture& x) { x.setDaliDeviceKind(6); });
    addGroupOf(0, {});
    const quint32 first = addGroupOf(3, {fixture});
    const quint32 second = addGroupOf(4, {dali, fixture});
    const quint32 ruled = addGroupOf(5, {fixture});
    edit<Group>(Group::ArrayId, ruled, [](Group& g) { g.setInternal(); });
    const quint32 daliGroup = addGroupOf(6, {});
    edit<Group>(Group::ArrayId, daliGroup, [&](Group& g) { g.insertKey(FixOrGroupKey::daliFixture(quint16(dali), 6)); });
    {
        CustomProperties properties;
        properties.addPropertyName(Fixture::ArrayId, QStringLiteral("Zone"));
        CustomProperties::ObjectSet objects(fixture + 1);
        objects.set(fixture);
        properties.setValues(Fixture::ArrayId, QStringLiteral("Zone"), objects, QStringLiteral("Foyer"));
        Archive::EditTransaction t;
        Archive::ObjectId id = 10;
        Archive::ObjectPtr object(new CustomProperties(properties));
        Archive::addObject(0, id, object);
        t.commit();
    }
    engine.activate(QStringLiteral("/p"));

    Script lua(12);
    ASSERT_EQ(lua.run("f = get_fixture(7)"), "");
    EXPECT_EQ(lua.eval("f.name"), "Foyer left");
    EXPECT_EQ(lua.eval("f.number"), "7");
    EXPECT_EQ(lua.eval("f.type"), "Bar RGB");
    EXPECT_EQ(lua.eval("f.manufacturer"), "Lumen Works");
    EXPECT_EQ(lua.eval("f.protocol == PROTOCOL_DMX and f.status == STATUS_UNKNOWN"), "true");
    EXPECT_EQ(lua.eval("#f.issues .. '/' .. #f.rdm_devices .. '/' .. tostring(next(f.patch))"), "0/2/nil");
    EXPECT_EQ(lua.eval("f.custom_properties.Zone"), "Foyer");
    EXPECT_EQ(lua.eval("tostring(f.rdm_devices[1]) .. ' ' .. tostring(f.rdm_devices[2])"), "4d50:00012345 4d50:00012346");
    EXPECT_EQ(lua.eval("f.rdm_devices[1] < f.rdm_devices[2]"), "true");
    EXPECT_EQ(lua.eval("f.rdm_devices[1] == get_fixture(7).rdm_devices[1]"), "true");
    // Two manual groups hold the fixture; the rule-based one does not count.
    EXPECT_EQ(lua.eval("#f.groups"), "2");
    EXPECT_EQ(lua.eval("f.groups[1].name .. ',' .. f.groups[2].name"), "Group 3,Group 4");
    // The unknown status reads as the earliest time a DateTime holds.
    EXPECT_EQ(lua.eval("f.updated_at.year"), "2000");

    ASSERT_EQ(lua.run("d = get_fixture(8)"), "");
    EXPECT_EQ(lua.eval("d.protocol"), "512");
    EXPECT_EQ(lua.eval("d.name"), "");
    // A DALI fixture is a member under the key of its device kind too.
    EXPECT_EQ(lua.eval("#d.groups"), "2");
    (void)first;
    (void)second;
}

TEST_F(ScriptFixtureStatusTest, UnknownNumbersAndModelsThatAreNeitherDmxNorDali)
{
    FixtureModel other = ModelTest::barModel(1);
    other.spec.modelClass = 11;
    const quint32 model = addModel(other);
    numberedFixture(model, 9);
    const quint32 dali = numberedFixture(model, 10);
    edit<Fixture>(Fixture::ArrayId, dali, [](Fixture& x) { x.setDaliDeviceKind(0); });
    engine.activate(QStringLiteral("/p"));

    Script lua(12);
    EXPECT_EQ(lua.eval("get_fixture(99)"), "nil");
    EXPECT_TRUE(log.has("Script API: Invalid fixture number [99]")) << log.all();
    EXPECT_EQ(lua.eval("get_fixture(9)"), "nil");
    EXPECT_TRUE(log.has("Script API: Fixture is not DMX or DALI [9]")) << log.all();
    EXPECT_EQ(lua.eval("get_fixture(10).protocol"), "512");
    // The number must be an integer.
    EXPECT_TRUE(contains(lua.run("get_fixture(9.5)"), "number has no integer representation"));
    EXPECT_TRUE(contains(lua.run("get_fixture('x')"), "bad argument #1"));
}

TEST_F(ScriptFixtureStatusTest, TheStatusFilterAndTheVersionsThatHaveTheFunctions)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    numberedFixture(model, 4);
    numberedFixture(model, 2);
    numberedFixture(model, 11);
    engine.activate(QStringLiteral("/p"));

    Script lua(12);
    for (const char* call : {"get_fixtures()", "get_fixtures(STATUS_ALL)", "get_fixtures(STATUS_UNKNOWN)"})
        EXPECT_EQ(lua.eval(std::string("table.concat(") + call + ", ',')"), "4,2,11") << call;
    for (const char* call : {"get_fixtures(STATUS_ONLINE)", "get_fixtures(STATUS_OFFLINE)", "get_fixtures(7)"})
        EXPECT_EQ(lua.eval(std::string("#") + call), "0") << call;

    Script namespaced(12, "api");
    EXPECT_EQ(namespaced.eval("#api.get_fixtures(api.STATUS_ALL)"), "3");
    EXPECT_TRUE(contains(namespaced.run("api.STATUS_ALL = 1"), "read-only")) << namespaced.run("api.STATUS_ALL = 1");

    Script older(11);
    for (const char* name : {"get_fixture", "get_fixtures", "DeviceId", "STATUS_ALL", "ISSUE_OUTPUT_MISMATCH",
                             "PROTOCOL_DALI"})
        EXPECT_EQ(older.eval(name), "nil") << name;
}

} // namespace
