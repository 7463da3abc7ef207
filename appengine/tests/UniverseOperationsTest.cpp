// The universes a new controller starts with, and adding a universe inside an edit: the object
// with its defaults, and its entry in the usage index.

#include "appengine/UniverseOperations.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/Universe.h"

#include <gtest/gtest.h>

using Keys = std::vector<Patch::UniverseKey>;

TEST(UniverseOperations, DefaultUniversesOfANewController)
{
    const Patch::UniverseKey first{Patch::ProtocolDmx, 0, 0};
    const Patch::UniverseKey second{Patch::ProtocolDmx, 1, 0};
    const struct {
        quint8 type;
        quint32 capacity;
        Keys keys;
    } cases[] = {
        {1, 512, {first}},          {1, 513, {first, second}}, {1, 1024, {first, second}},
        {1, 0, {first}},            {2, 10240, {}},            {3, 512, {}},
        {4, 256000, {}},            {5, 256000, {}},           {0, 1024, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrevixOperations::defaultControllerUniverses(c.type, c.capacity), c.keys)
            << int(c.type) << " " << c.capacity;
}

class UniverseOperationsEdit : public ModelTest::ProjectDatabase {};

TEST_F(UniverseOperationsEdit, AddedUniversesAreIndexedByControllerAndKey)
{
    {
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
    }
    const Patch::UniverseKey dmx{Patch::ProtocolDmx, 1, 0};
    const Patch::UniverseKey sacn{Patch::ProtocolSacn, 7, 0};
    quint32 dmxId = 0;
    quint32 sacnId = 0;
    {
        Archive::EditTransaction t;
        dmxId = BrevixOperations::addUniverse(3, dmx);
        sacnId = BrevixOperations::addUniverse(3, sacn);
        t.commit();
    }
    EXPECT_NE(dmxId, sacnId);
    EXPECT_EQ(UsageTracker::findUniverse(3, dmx), qint32(dmxId));
    EXPECT_EQ(UsageTracker::findUniverse(3, sacn), qint32(sacnId));
    EXPECT_EQ(UsageTracker::findUniverse(4, dmx), -1);
    const auto u = get<Universe>(Universe::ArrayId, sacnId);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->getControllerId(), 3);
    EXPECT_EQ(u->getSacnUniversePriority(), 100);

    // Outside an edit nothing is added.
    EXPECT_ANY_THROW(BrevixOperations::addUniverse(3, {Patch::ProtocolDmx, 2, 0}));
}
