// The program's open road runs the required objects, the new-project defaults and the load
// fix-ups in its one transaction: a new project saved by the program holds them on disk.

#include "orchelin/tests/ProgramSupport.h"

#include "appengine/BrevixOrchelinProject.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/ProjectProperties.h"

#include <gtest/gtest.h>

using namespace ProgramTest;

namespace {

TEST(ProgramFixups, ANewProjectIsSavedWithItsRequiredObjectsAndDefaults)
{
    Home home;
    const QString path = home.filePath(QStringLiteral("Defaults.vq2"));
    const Result r = run(home, {QStringLiteral("-d"), QStringLiteral("--nosplash")},
                         {QStringLiteral("new"), QStringLiteral("save ") + path, QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command new: ok"))) << qPrintable(r.log);

    // Expand the saved file into a private data folder and read its database.
    TestSupport::TempDir data;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    BrevixOrchelinProject project(true);
    ASSERT_EQ(project.expand(path, nullptr), 0) << qPrintable(project.errorString());
    const int db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647),
                                           Archive::projectArrayTable(), -1);
    Archive::DatabaseLoadRequest request;
    request.path = project.folderPath() + QStringLiteral("/archive.molt");
    request.expectedVersion = CurrentStreamVersion;
    request.openExisting = true;
    Archive::loadDatabase(request, db);

    EXPECT_EQ(Archive::objectCount(1, db), 28u);  // built-in functions
    EXPECT_EQ(Archive::objectCount(54, db), 8u);  // playback groups
    EXPECT_EQ(Archive::objectCount(59, db), 6u);  // colour tags
    EXPECT_EQ(Archive::objectCount(5, db), 3u);   // the built-in groups
    EXPECT_EQ(Archive::objectCount(28, db), 4u);  // object folders
    const Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObject(0, 0, db));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->getUserApiVersion(), 12);
    Archive::deleteDatabase(db);
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}

} // namespace
