// The application's change listeners on a real project database: every committed edit reaches
// the receivers of its listener, in the table's order, and nobody else.

#include "orchelin/ChangeListeners.h"

#include "appengine/NimbetApp.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/ProjectInputs.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/FixtureElement.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Reached {
    quint32 array;
    qint32 object;
    std::string receiver;
    bool typed;
    friend bool operator==(const Reached&, const Reached&) = default;
};

class ChangeListenersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = m_dir.filePath(QStringLiteral("archive.molt"));
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        Archive::loadDatabase(request, m_db);
        Archive::setCurrentDatabase(m_db);
        receivers = std::make_shared<ChangeListeners::Receivers>();
        receivers->observer = [this](quint32 array, qint32 object, const char* receiver, bool typed) {
            reached.push_back({array, object, receiver, typed});
        };
        receivers->reportsWindowOpen = [this] { return reportsOpen; };
        // As the application base installs them after an activation.
        for (const TransponderRegistration& r : ChangeListeners::registrations(receivers)) {
            if (r.objectId < 0) {
                auto transponder = std::make_unique<Archive::ArrayTransponder>(r.arrayId, m_db);
                transponder->callback = r.arrayHandler;
                m_arrays.push_back(std::move(transponder));
            } else {
                auto transponder = std::make_unique<Archive::ObjectTransponder>(r.arrayId, quint32(r.objectId), m_db);
                transponder->callback = r.objectHandler;
                m_objects.push_back(std::move(transponder));
            }
        }
    }
    void TearDown() override
    {
        m_arrays.clear();
        m_objects.clear();
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    void add(quint32 array, quint32 id, Archive::ObjectBase* object)
    {
        Archive::EditTransaction edit(m_db);
        Archive::ObjectPtr p(object);
        Archive::ObjectId objectId = id;
        Archive::addObject(array, objectId, p, m_db);
        edit.commit();
    }

    std::vector<std::string> namesFor(quint32 array, qint32 object) const
    {
        std::vector<std::string> names;
        for (const Reached& r : reached)
            if (r.array == array && r.object == object)
                names.push_back(r.receiver);
        return names;
    }

    TestSupport::TempDir m_dir;
    int m_db = -1;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> m_objects;
    std::shared_ptr<ChangeListeners::Receivers> receivers;
    std::vector<Reached> reached;
    bool reportsOpen = false;
};

TEST(ChangeListenersTable, SeventyThreeListenersObjectsFirstEachWatchedOnce)
{
    const auto& table = ChangeListeners::table();
    ASSERT_EQ(table.size(), std::size_t(ChangeListeners::ObjectListenerCount + ChangeListeners::ArrayListenerCount));
    std::set<std::pair<quint32, qint32>> watched;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].objectId >= 0, i < std::size_t(ChangeListeners::ObjectListenerCount)) << i;
        EXPECT_TRUE(watched.insert({table[i].arrayId, table[i].objectId}).second) << i;
        EXPECT_FALSE(table[i].receivers.empty()) << i;
    }
    // The first registrations: the project properties, then the GUI feature states.
    EXPECT_EQ(table[0].arrayId, 0u);
    EXPECT_EQ(table[0].objectId, 0);
    EXPECT_EQ(table[1].objectId, 2);
    EXPECT_EQ(table[26].arrayId, 19u); // the first array: controllers
    EXPECT_EQ(table.back().arrayId, 59u);
}

TEST_F(ChangeListenersTest, ProjectPropertiesReachTheIssueCheckerBeforeTheBrowserAndTheGuiLast)
{
    add(0, 0, new ProjectProperties);
    EXPECT_EQ(namesFor(0, 0), (std::vector<std::string>{"IssueTracker", "BrowserModel", "PlaybackEngine",
                                                         "SimulationController", "PlanSceneCache", "CloudConnection",
                                                         "BrevixGUI"}));
    // Only its own listener heard it.
    EXPECT_EQ(reached.size(), 7u);
}

TEST_F(ChangeListenersTest, FixtureInstancesGiveTheTypedListToAllButTheSelectionAndTheReportsWindow)
{
    add(4, 0, new FixtureInstance);
    // The reports window is closed: nobody touches it.
    EXPECT_EQ(namesFor(4, -1),
              (std::vector<std::string>{"BrevixSelectionManager", "PlanFixtureGeometryCache", "PlanSceneCache",
                                        "OutputLiveMask", "SelectedFixturePropertyModel", "BrevixGUI"}));
    reached.clear();
    reportsOpen = true;
    add(4, 1, new FixtureInstance);
    ASSERT_EQ(reached.size(), 7u);
    EXPECT_FALSE(reached.front().typed); // the selection manager gets the signal itself
    for (std::size_t i = 1; i + 1 < reached.size(); ++i)
        EXPECT_TRUE(reached[i].typed) << reached[i].receiver;
    EXPECT_EQ(reached.back(), (Reached{4, -1, "ReportsWindow", false}));
}

TEST_F(ChangeListenersTest, AnUnwatchedObjectOfArrayZeroReachesNobody)
{
    add(0, 12, new DirectConnectAddresses);
    add(0, 1, new DirectConnectAddresses);
    EXPECT_TRUE(reached.empty());
    add(0, 13, new DirectConnectAddresses);
    EXPECT_EQ(namesFor(0, 13), (std::vector<std::string>{"NonLocalControllerAddressModel", "NodeController"}));
}

TEST_F(ChangeListenersTest, ActionsRunInTheListenersOrderWithTheUniverseDataHeldAroundTheUniverseModel)
{
    std::vector<std::string> ran;
    receivers->observer = nullptr;
    receivers->actions["PlaybackEngine"].onArray = [&](const Archive::ArrayChangeSignal& s) {
        EXPECT_EQ(s.arrayId, 30u);
        ran.push_back("engine");
    };
    receivers->actions["UniverseModel"].onArray = [&](const Archive::ArrayChangeSignal&) { ran.push_back("universes"); };
    receivers->actions["ControllerUniverseData(hold)"].onArray = [&](const Archive::ArrayChangeSignal&) {
        ran.push_back("hold");
    };
    receivers->actions["ControllerUniverseData(release)"].onArray = [&](const Archive::ArrayChangeSignal&) {
        ran.push_back("release");
    };
    receivers->actions["IssueTracker"].onArray = [&](const Archive::ArrayChangeSignal&) { ran.push_back("issues"); };
    add(30, 0, new DirectConnectAddresses);
    // The universe data's refresh is held around the universe model's update; the issue checker
    // comes after the GUI in this row.
    EXPECT_EQ(ran, (std::vector<std::string>{"engine", "hold", "universes", "release", "issues"}));
}

} // namespace
