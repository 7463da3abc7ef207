// Creating and loading IO modules with their first instance: the refusals of prepare with the
// user's messages, and create / undo / redo from the snapshot after the source is gone.

#include "appengine/io_module_commands/CreateIoModuleCommands.h"
#include "appengine/io_module_commands/tests/IoModuleCommandTestSupport.h"
#include "io_modules/IoModulePackage.h"
#include "object_models/ControllerApiVersion.h"
#include "os/FileUtils.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace IoModuleCommandTest;

namespace {

class CreateCommands : public Project {
protected:
    void TearDown() override
    {
        setCurrentControllerApiVersion(LatestControllerApiVersion);
        Project::TearDown();
    }
    QString moduleFolder() const { return working + QStringLiteral("/io_modules/") + IoModuleLibrary::folderName(RelayUuid); }
    // Whether the module folder holds a valid package (its files may be stored scrambled).
    bool moduleFilesPresent() const
    {
        IoModulePackage package(moduleFolder());
        package.load();
        return package.isValid();
    }
};

TEST_F(CreateCommands, PrepareRefusesWithTheRightMessage)
{
    struct Case {
        const char* name;
        std::function<void(PackageSpec&)> change;
        quint16 projectApi;
        QString message;
    };
    const std::vector<Case> cases = {
        {"errors, API 0", [](PackageSpec& s) {
             s.ioModuleApiVersion = QString();
             s.instanceProperties = QJsonArray{QJsonObject{{"name", "x"}, {"type", "int"}}};
         },
         12, QStringLiteral("This module has errors. Please contact the module author.")},
        {"API not supported", [](PackageSpec& s) { s.ioModuleApiVersion = QStringLiteral("9.1"); }, 12,
         QStringLiteral("This module uses IO modules API version 9.1.0, which is not supported.\nA later version of "
                        "Orchelin is required to use this module.")},
        {"controller API too new", [](PackageSpec& s) { s.controllerApiVersion = 12; }, 11,
         QStringLiteral("Relay requires a controller API version of 12.0 (latest) or later.\nThe current version is 11.0.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        setCurrentControllerApiVersion(c.projectApi);
        PackageSpec spec;
        c.change(spec);
        const QString folder = dir.filePath(QLatin1String(c.name));
        writePackage(folder, spec);
        CreateIoModuleCommand command(folder, &library);
        EXPECT_FALSE(command.prepare());
        EXPECT_EQ(command.sourceKind(), 0);
        EXPECT_EQ(prompts.texts(), QStringList{c.message});
    }
    setCurrentControllerApiVersion(LatestControllerApiVersion);

    // A UUID the project holds is refused even when the package also has errors.
    addModule();
    prompts.shown.clear();
    PackageSpec broken;
    broken.instanceProperties = QJsonArray{QJsonObject{{"name", "x"}, {"type", "int"}}};
    const QString folder = dir.filePath(QStringLiteral("again"));
    writePackage(folder, broken);
    CreateIoModuleCommand again(folder, &library);
    EXPECT_FALSE(again.prepare());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("A module with this UUID already exists in the project.")});

    // An unreadable ".iom" refuses silently.
    prompts.shown.clear();
    const QString junk = dir.write(QStringLiteral("junk.iom"), "not a module");
    CreateIoModuleCommand fromJunk(junk, &library);
    EXPECT_FALSE(fromJunk.prepare());
    EXPECT_EQ(fromJunk.sourceKind(), 1);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CreateCommands, CreateUndoDeleteSourceRedoGivesTheSameIdsFromTheSnapshot)
{
    const QString iom = dir.filePath(QStringLiteral("relay.iom"));
    ASSERT_TRUE(writeIom(iom, {}));
    CreateIoModuleCommand command(iom, &library);
    ASSERT_TRUE(command.prepare());
    EXPECT_EQ(command.sourceKind(), 1);
    command.redo();
    ASSERT_TRUE(command.isOk());
    const qint32 moduleId = command.moduleId();
    const qint32 instanceId = command.instanceId();
    ASSERT_TRUE(module(moduleId));
    ASSERT_TRUE(instance(instanceId));
    EXPECT_EQ(instance(instanceId)->moduleNumber(), quint32(moduleId));
    EXPECT_EQ(module(moduleId)->propertyValue(QStringLiteral("retries")).toInt(), 3);
    EXPECT_EQ(instance(instanceId)->propertyValue(QStringLiteral("host")).toString(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(module(moduleId)->sourcePath(), QString()); // "<file>.iom/package.json" does not exist
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_TRUE(moduleFilesPresent());

    command.undo();
    EXPECT_FALSE(module(moduleId));
    EXPECT_FALSE(instance(instanceId));
    EXPECT_FALSE(library.contains(RelayUuid));
    EXPECT_FALSE(QFileInfo::exists(moduleFolder()));
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(RelayUuid), -1);

    ASSERT_TRUE(QFile::remove(iom));
    command.redo();
    EXPECT_EQ(command.moduleId(), moduleId);
    ASSERT_TRUE(module(moduleId));
    ASSERT_TRUE(instance(instanceId));
    EXPECT_EQ(instance(instanceId)->userObjectId().getUserNumber(), 1);
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_TRUE(moduleFilesPresent());
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(RelayUuid), moduleId);
}

TEST_F(CreateCommands, UndoingACreateOfAUserFolderModuleOffersTheUserModuleAgain)
{
    PackageSpec older;
    older.version = QStringLiteral("1.0.0");
    ASSERT_TRUE(writeIom(user + QStringLiteral("/relay.iom"), older));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(working, progress);
    ASSERT_EQ(library.location(RelayUuid), 1);

    const QString folder = dir.filePath(QStringLiteral("pkg"));
    writePackage(folder, {});
    CreateIoModuleCommand command(folder, &library);
    ASSERT_TRUE(command.prepare());
    command.redo();
    ASSERT_TRUE(command.isOk());
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_EQ(module(command.moduleId())->sourcePath(), folder + QStringLiteral("/package.json"));
    command.undo();
    EXPECT_EQ(library.location(RelayUuid), 1);
    EXPECT_EQ(library.findEntry(RelayUuid)->module.package().version.toString(true), QStringLiteral("1.0.0"));
    command.redo();
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_EQ(library.findEntry(RelayUuid)->module.package().version.toString(true), QStringLiteral("1.2.0"));
}

TEST_F(CreateCommands, AFailedImportIsReportedAndLeavesNothing)
{
    const QString folder = dir.filePath(QStringLiteral("pkg"));
    writePackage(folder, {});
    CreateIoModuleCommand command(folder, &library);
    ASSERT_TRUE(command.prepare());
    // Something takes the module's folder between prepare and the run.
    QDir().mkpath(moduleFolder());
    command.redo();
    EXPECT_FALSE(command.isOk());
    EXPECT_TRUE(command.hasFailed());
    EXPECT_EQ(Archive::objectCount(40), 0u);
    EXPECT_EQ(Archive::objectCount(41), 0u);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_TRUE(prompts.shown.back().text.contains(QStringLiteral("already exists in the project")));
}

TEST_F(CreateCommands, LoadAndCreateGivesTheEntryItsOldLocationOnUndo)
{
    ASSERT_TRUE(writeIom(dir.filePath(QStringLiteral("downloaded/relay.iom")), {}));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(working, progress);
    ASSERT_EQ(library.location(RelayUuid), 2);
    const IoModuleLibraryEntry entry = *library.findEntry(RelayUuid);
    LoadIoModuleAndCreateInstanceCommand command(entry, &library, {{QStringLiteral("host"), QStringLiteral("10.1.1.1")}});
    ASSERT_TRUE(command.prepare());
    EXPECT_EQ(command.savedLocation(), 2);
    command.redo();
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_EQ(instance(command.instanceId())->propertyValue(QStringLiteral("host")).toString(), QStringLiteral("10.1.1.1"));
    command.undo();
    EXPECT_EQ(library.location(RelayUuid), 2);
    EXPECT_FALSE(module(command.moduleId()));
    command.redo();
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_TRUE(module(command.moduleId()));
}

TEST_F(CreateCommands, AnEditThatRollsBackTakesTheImportedFilesWithIt)
{
    const QString folder = dir.filePath(QStringLiteral("pkg"));
    writePackage(folder, {});
    CreateIoModuleCommand command(folder, &library);
    ASSERT_TRUE(command.prepare());
    // Without the type tracker the module cannot take its type numbers: the edit fails.
    edit([] { Archive::removeObject(0, Archive::getObject(0, IoMTypeTracker::ObjectId)); });
    command.redo();
    EXPECT_TRUE(command.hasFailed());
    EXPECT_EQ(Archive::objectCount(40), 0u);
    EXPECT_FALSE(library.contains(RelayUuid));
    EXPECT_FALSE(QFileInfo::exists(moduleFolder()));
    EXPECT_EQ(editErrors.size(), 1u);
}

} // namespace
