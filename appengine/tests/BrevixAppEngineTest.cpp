// The application engine on a real project database: what initialise builds, the activation
// and deactivation step lists as the progress handler sees them, the reports window, and an
// activation that stops at a throwing step.

#include "appengine/BrevixAppEngine.h"
#include "appengine/ControllerUniverseData.h"
#include "appengine/DiscoveredKinetPowerSupplies.h"
#include "appengine/GuiFeaturesManager.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/KinetPowerSupplyModel.h"
#include "appengine/ProjectListModels.h"
#include "astronomy/GeoLists.h"
#include "io_modules/IoModuleLibrary.h"
#include "model/ColourTag.h"
#include "model/fixtures/FixtureResourceLibrary.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_core/ProgressHandler.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "playback/DmxRecordingFolder.h"

#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QWidget>

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

using TestSupport::TempDir;

namespace {

using Report = std::pair<uint64_t, uint64_t>;

void record(uint64_t done, uint64_t total, void* user) { static_cast<std::vector<Report>*>(user)->emplace_back(done, total); }

class Engine : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        QDir().mkpath(projectFolder());
    }
    void TearDown() override
    {
        BrevixAppEngine::setReportsWindowFactory({});
        ProjectDatabase::TearDown();
    }

    BrevixAppEngine::Environment environment() const
    {
        BrevixAppEngine::Environment e;
        e.isProjectOpen = [this] { return m_db != -1; };
        e.projectFolder = [this] { return projectFolder(); };
        e.systemLibraryFolder = m_dir.filePath(QStringLiteral("system_library"));
        e.systemIoModuleFolder = m_dir.filePath(QStringLiteral("system_library/io_modules"));
        e.downloadsFolder = m_dir.filePath(QStringLiteral("data/downloads"));
        e.downloadedIoModuleFolder = m_dir.filePath(QStringLiteral("data/downloads/io_modules"));
        return e;
    }
    QString projectFolder() const { return m_dir.filePath(QStringLiteral("project")); }
    QString userFolder() const { return m_dir.filePath(QStringLiteral("user")); }

    void initialise() { engine.initialise(environment(), userFolder()); }
    std::vector<Report> activate()
    {
        std::vector<Report> reports;
        ProgressHandler progress(&record, nullptr, &reports);
        engine.activateProject(projectFolder(), progress);
        EXPECT_EQ(progress.depth(), 0);
        return reports;
    }
    std::vector<Report> deactivate()
    {
        std::vector<Report> reports;
        ProgressHandler progress(&record, nullptr, &reports);
        engine.deactivateProject(progress);
        EXPECT_EQ(progress.depth(), 0);
        return reports;
    }

    TempDir m_dir;
    BrevixAppEngine engine;
};

// The whole-list reports of one plain stage of n steps: every total is n, or n times the
// nested stage's count while that stage is open.
std::vector<uint64_t> outerSteps(const std::vector<Report>& reports, uint64_t n)
{
    std::vector<uint64_t> done;
    for (const auto& [d, t] : reports)
        if (t == n)
            done.push_back(d);
    return done;
}

} // namespace

TEST_F(Engine, InitialiseBuildsTheMembersAndTheDownloadsFolder)
{
    EXPECT_FALSE(engine.isInitialised());
    EXPECT_EQ(engine.colourTagModel(), nullptr);
    EXPECT_EQ(engine.kinetPowerSupplyLibrary(), nullptr);
    EXPECT_EQ(engine.guiFeaturesManager(), nullptr);
    EXPECT_FALSE(engine.projectOpenQuestion());

    initialise();
    EXPECT_TRUE(engine.isInitialised());
    for (const void* member :
         {static_cast<const void*>(engine.cityModel()), static_cast<const void*>(engine.colourTagModel()),
          static_cast<const void*>(engine.controllerUniverseData()), static_cast<const void*>(engine.daliPortModel()),
          static_cast<const void*>(engine.discoveredKinetPowerSupplies()),
          static_cast<const void*>(engine.guiFeaturesManager()), static_cast<const void*>(engine.ioModuleLibrary()),
          static_cast<const void*>(engine.kinetPowerSupplyModel()),
          static_cast<const void*>(engine.nonLocalControllerAddressModel()),
          static_cast<const void*>(engine.outputDriverTypeModel()), static_cast<const void*>(engine.selectedPixtures()),
          static_cast<const void*>(engine.fixtureResourceLibrary()), static_cast<const void*>(engine.timeZoneModel()),
          static_cast<const void*>(engine.universeModel()),
          static_cast<const void*>(engine.universeProtocolControllerModel())})
        EXPECT_NE(member, nullptr);
    EXPECT_EQ(engine.reportsWindow(), nullptr);
    EXPECT_EQ(engine.kinetPowerSupplyLibrary()->rowCount(), 26);
    EXPECT_EQ(engine.discoveredKinetPowerSupplies()->library(), engine.kinetPowerSupplyLibrary());
    EXPECT_GT(engine.cityModel()->rowCount(), 0);
    EXPECT_GT(engine.timeZoneModel()->rowCount(), 0);
    EXPECT_EQ(engine.controllerUniverseData()->universeListModel(), engine.universeModel());
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("data/downloads/io_modules"))).isDir());
    EXPECT_EQ(engine.ioModuleLibrary()->folder(IoModuleLibrary::User), userFolder() + QStringLiteral("/IO Modules"));
    EXPECT_TRUE(engine.selectedPixtures()->empty());
    // The node controller's project-open question follows the application.
    ASSERT_TRUE(engine.projectOpenQuestion());
    EXPECT_TRUE(engine.projectOpenQuestion()());
}

TEST_F(Engine, MissingListsAndFoldersLeaveTheirMembersEmpty)
{
    BrevixAppEngine::Environment e = environment();
    e.kinetList = m_dir.filePath(QStringLiteral("absent.txt"));
    e.geoFolder = m_dir.filePath(QStringLiteral("no-geo"));
    e.systemLibraryFolder.clear();
    e.systemIoModuleFolder.clear();
    engine.initialise(e, QString());
    EXPECT_TRUE(engine.isInitialised());
    EXPECT_EQ(engine.kinetPowerSupplyLibrary()->rowCount(), 0);
    EXPECT_EQ(engine.cityModel()->rowCount(), 0);
    EXPECT_EQ(engine.timeZoneModel()->rowCount(), 0);
    const auto reports = activate();
    EXPECT_EQ(outerSteps(reports, 35).back(), 35u);
    deactivate();
}

TEST_F(Engine, AnEmptyProjectActivatesInOneStageOf35WithTheModuleStageInsideStep9)
{
    initialise();
    const std::vector<Report> reports = activate();
    std::vector<uint64_t> outer = outerSteps(reports, 35);
    std::vector<uint64_t> expected;
    for (uint64_t i = 0; i <= 35; ++i)
        expected.push_back(i);
    EXPECT_EQ(outer, expected);
    std::vector<uint64_t> nested;
    for (const auto& [d, t] : reports)
        if (t == 35 * 4)
            nested.push_back(d);
    // Step 9's nested stage of four advances while the outer stage stands at 8.
    EXPECT_EQ(nested, (std::vector<uint64_t>{33, 34, 35, 36}));
    for (const auto& [d, t] : reports)
        EXPECT_TRUE(t == 35 || t == 140) << t;

    // No controller to select, the colour tags hold "None" only.
    EXPECT_EQ(engine.controllerUniverseData()->currentController(), -1);
    ASSERT_EQ(engine.colourTagModel()->rowCount(), 1);
    EXPECT_EQ(engine.colourTagModel()->index(0, 0).data().toString(), QStringLiteral("None"));
    EXPECT_EQ(engine.universeModel()->rowCount(), 0);
    // The project's IO module folder was made, and the recordings' base is the project folder.
    EXPECT_TRUE(QFileInfo(projectFolder() + QStringLiteral("/io_modules")).isDir());
    EXPECT_EQ(dmxRecordingFolder(), projectFolder());

    const std::vector<Report> down = deactivate();
    std::vector<uint64_t> downExpected;
    for (uint64_t i = 0; i <= 38; ++i)
        downExpected.push_back(i);
    EXPECT_EQ(outerSteps(down, 38), downExpected);
    EXPECT_EQ(down.size(), downExpected.size());
    EXPECT_EQ(engine.colourTagModel()->rowCount(), 0);
    EXPECT_TRUE(dmxRecordingFolder().isEmpty());
}

TEST_F(Engine, ActivationFollowsTheProjectsControllersUniversesAndColourTags)
{
    Controller a(1), b(1), c(1);
    a.setUserNumber(7);
    b.setUserNumber(3);
    c.setUserNumber(12);
    add(Controller::ArrayId, a);
    const quint32 lowest = add(Controller::ArrayId, b);
    add(Controller::ArrayId, c);
    add(Universe::ArrayId, Universe(1, {Patch::ProtocolSacn, 1, 0}, qint32(lowest)));
    add(Universe::ArrayId, Universe(2, {Patch::ProtocolArtNet, 2, 0}, qint32(lowest)));
    add(Universe::ArrayId, Universe(3, {Patch::ProtocolSacn, 3, 0}, -1));
    add(ColourTagModel::ArrayId, ColourTag(0x336699));

    initialise();
    QAbstractItemModelTester tagTester(engine.colourTagModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester universeTester(engine.universeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    int changed = -2;
    QObject::connect(engine.controllerUniverseData(), &ControllerUniverseData::controllerChanged,
                     [&changed](int c) { changed = c; });
    activate();
    EXPECT_EQ(engine.controllerUniverseData()->currentController(), qint32(lowest));
    EXPECT_EQ(changed, int(lowest));
    EXPECT_EQ(engine.controllerUniverseData()->entries().size(), 3u);
    EXPECT_EQ(engine.universeModel()->rowCount(), 3);
    EXPECT_EQ(engine.outputDriverTypeModel()->protocols(),
              (std::vector<quint16>{Patch::ProtocolArtNet, Patch::ProtocolSacn}));
    EXPECT_EQ(engine.universeProtocolControllerModel()->rowCount(), 3);
    ASSERT_EQ(engine.colourTagModel()->rowCount(), 2);
    EXPECT_EQ(engine.colourTagModel()->index(1, 0).data().toString(), QStringLiteral("#336699"));
    // Role 257 is the object id; the "None" row stands for no object.
    EXPECT_EQ(engine.colourTagModel()->index(0, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(engine.universeModel()->index(2, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(),
              engine.universeModel()->rows()[2].id);
    EXPECT_EQ(engine.universeModel()->index(0, 0).data(UniverseModel::ControllerRole).toInt(), qint32(lowest));

    deactivate();
    ControllerUniverseData* data = engine.controllerUniverseData();
    EXPECT_EQ(data->currentController(), -1);
    EXPECT_EQ(changed, -1);
    EXPECT_TRUE(data->entries().empty());
    EXPECT_EQ(data->universeModel()->controller(), -1);
    EXPECT_EQ(data->universeModel()->excludedProtocols(), 0xFFFFu);
    EXPECT_EQ(engine.universeModel()->rowCount(), 0);
    EXPECT_TRUE(engine.outputDriverTypeModel()->protocols().empty());
}

TEST_F(Engine, AnOpenReportsWindowIsClosedBeforeTheStepsAndNotCounted)
{
    initialise();
    int made = 0;
    BrevixAppEngine::setReportsWindowFactory([&made](BrevixAppEngine&) {
        ++made;
        return new QWidget();
    });
    engine.showReports();
    QPointer<QWidget> window = engine.reportsWindow();
    ASSERT_TRUE(window);
    engine.showReports();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(engine.reportsWindow(), window.data());

    activate();
    const std::vector<Report> down = deactivate();
    EXPECT_FALSE(window);
    EXPECT_EQ(engine.reportsWindow(), nullptr);
    EXPECT_EQ(outerSteps(down, 38).size(), 39u);
    EXPECT_EQ(down.size(), 39u);
}

TEST_F(Engine, AThrowingStepStopsTheActivationWithItsStageClosedAndDeactivationCopes)
{
    add(ColourTagModel::ArrayId, ColourTag(0x112233));
    initialise();
    engine.ioModuleLibrary()->setActivationObserver([](int) { throw std::runtime_error("module folder unreadable"); });
    std::vector<Report> reports;
    ProgressHandler progress(&record, nullptr, &reports);
    progress.beginStage(2);
    EXPECT_THROW(engine.activateProject(projectFolder(), progress), std::runtime_error);
    // The engine's stages are closed: the caller's own stage is the only one left.
    EXPECT_EQ(progress.depth(), 1);
    progress.endStage();
    // Steps after 9 did not run.
    EXPECT_EQ(engine.colourTagModel()->rowCount(), 0);
    EXPECT_NE(dmxRecordingFolder(), projectFolder());

    const auto down = deactivate();
    EXPECT_EQ(outerSteps(down, 38).back(), 38u);
    engine.ioModuleLibrary()->setActivationObserver({});
    activate();
    EXPECT_EQ(engine.colourTagModel()->rowCount(), 2);
    deactivate();
}

TEST_F(Engine, AnEngineNeverInitialisedStillDeactivates)
{
    const auto down = deactivate();
    EXPECT_EQ(outerSteps(down, 38).back(), 38u);
    const auto up = activate();
    EXPECT_EQ(outerSteps(up, 35).back(), 35u);
}
