// The engine's lookups answered from the committed objects of a project.

#include "appengine/usage_tracker/EngineLookups.h"

#include "model/Group.h"
#include "output/tests/PatchCacheTestSupport.h"
#include "programming/presets/BuildLookups.h"
#include "programming/presets/ElementTargets.h"

#include <gtest/gtest.h>

namespace {

class EngineLookupsTest : public PatchTest::PatchProject {
protected:
    void TearDown() override
    {
        EngineLookups::uninstall();
        PatchTest::PatchProject::TearDown();
    }
};

TEST_F(EngineLookupsTest, AnswersFromTheProject)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 a = addFixture(model);
    const quint32 b = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, b, [](Fixture& f) { f.addRdmUid(0x1234000000aaull); });
    EXPECT_EQ(EngineLookups::fixtureWithRdmUid(0x1234000000aaull), qint32(b));
    EXPECT_EQ(EngineLookups::fixtureWithRdmUid(0x99), -1);

    Group space;
    space.setSpaceNumber(4);
    space.insertKey(FixOrGroupKey::fixture(quint16(a)));
    add(Group::ArrayId, space);
    const boost::dynamic_bitset<> fixtures = EngineLookups::spaceFixtures(4);
    ASSERT_GT(fixtures.size(), a);
    EXPECT_TRUE(fixtures.test(a));
    EXPECT_EQ(fixtures.count(), 1u);
    EXPECT_TRUE(EngineLookups::spaceFixtures(5).none());

    const quint32 dali = addUniverse(Universe(1, {Patch::ProtocolDali, 7, 0}, -1));
    addUniverse(Universe(2, {Patch::ProtocolDmx, 7, 0}, -1));
    EXPECT_EQ(EngineLookups::universeOfKey(7), qint32(dali));
    EXPECT_EQ(EngineLookups::universeOfKey(8), -1);

    addController(Controller(Patch::ControllerWnf), 2);
    Controller kvd(Patch::ControllerKvd);
    kvd.setProxyWnf(2);
    addController(kvd, 1);
    EXPECT_EQ(EngineLookups::controllerIndexLookup(1), 2);
    EXPECT_EQ(EngineLookups::controllerIndexLookup(2), -1);
    EXPECT_EQ(EngineLookups::controllerIndexLookup(30), -1);

    FixtureModel hue = ModelTest::barModel(1);
    hue.spec.key = FixtureModelKey(1, 2, 3);
    HueTable red;
    red.id = 5;
    red.name = QStringLiteral("Red");
    hue.hueTables.push_back(red);
    addModel(hue);
    EXPECT_EQ(EngineLookups::hueComponents(FixtureModelKey(1, 2, 3)), (std::map<QString, quint32>{{"Red", 5}}));
    EXPECT_TRUE(EngineLookups::hueComponents(FixtureModelKey(1, 2, 4)).empty());

    // Installed, the build asks them.
    EngineLookups::install();
    EXPECT_EQ(BuildLookups::daliInterfaceUniverse(7), qint32(dali));
    EXPECT_TRUE(ElementTargets::spaceFixtures(4).test(a));
}

} // namespace
