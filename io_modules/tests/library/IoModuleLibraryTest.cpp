// The IO module library over real folders, real ".iom" files and a real project database: the
// activation order, version choice between library files, project modules against library
// files, imports with and without check messages, icons, refused library files, export and the
// project save.

#include "io_modules/IoModuleLibrary.h"
#include "io_modules/IoModulePackage.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/tests/IoModuleTestPackages.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/ScrambledFile.h"
#include "nimbet_core/io/FileArchive.h"
#include "os/FileUtils.h"

#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using TestSupport::TempDir;
using namespace IoModuleTest;

namespace {

class Library : public ModelTest::ProjectDatabase {
protected:
    TempDir dir;
    QString working = dir.mkdir(QStringLiteral("working"));
    QString user = dir.mkdir(QStringLiteral("user"));
    QString system = dir.mkdir(QStringLiteral("system"));
    QString downloaded = dir.filePath(QStringLiteral("downloads/io_modules"));
    IoModuleLibrary library{system, user, downloaded};

    void activate()
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        library.activateProject(working, progress);
        EXPECT_EQ(progress.depth(), 0);
    }
    QString moduleFolderOf(const QUuid& uuid) const
    {
        return working + QStringLiteral("/io_modules/") + uuid.toString(QUuid::WithBraces);
    }
    static PackageSpec version(const char* v)
    {
        PackageSpec spec;
        spec.version = QLatin1String(v);
        return spec;
    }
    // A project module of the UUID in array 40, as a committed object.
    quint32 addProjectModule(const QUuid& uuid, const QString& sourcePath)
    {
        IoModule module;
        module.package().uuid = uuid;
        module.setSourcePath(sourcePath);
        return add(IoModule::ArrayId, module);
    }
    static QString packageVersionIn(const QString& folder)
    {
        IoModulePackage package(folder);
        package.load();
        return package.module().package().version.toString(true);
    }
};

TEST_F(Library, ActivationLoadsProjectThenUserDownloadedSystemAndMakesTheFolders)
{
    std::vector<int> order;
    library.setActivationObserver([&](int location) { order.push_back(location); });
    QSignalSpy changed(&library, &IoModuleLibrary::libraryChanged);
    activate();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(QFileInfo(working + QStringLiteral("/io_modules")).isDir());
    EXPECT_TRUE(QFileInfo(downloaded).isDir());
    EXPECT_EQ(library.projectModuleFolder(), working + QStringLiteral("/io_modules"));
    EXPECT_GE(changed.count(), 4);
    EXPECT_EQ(library.location(RelayUuid), 4);
    EXPECT_EQ(library.libraryFileLocation(RelayUuid), 4);

    // Missing library folders are reported in their own words.
    IoModuleLibrary missing(dir.filePath(QStringLiteral("nosystem")), dir.filePath(QStringLiteral("nouser")), QString());
    ProgressHandler progress(nullptr, nullptr, nullptr);
    missing.activateProject(working, progress);
    EXPECT_EQ(missing.libraryFolderReport(1).generalMessages,
              QStringList{QStringLiteral("Unable to find folder for user IO modules")});
    EXPECT_EQ(missing.libraryFolderReport(3).generalMessages,
              QStringList{QStringLiteral("Unable to find folder for system IO modules")});
}

TEST_F(Library, TheNewestOfTwoLibraryFilesOfOneUuidWinsInEitherOrder)
{
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst);
        removePathRecursively(user, true);
        removePathRecursively(working, true);
        // The folder listing is by name: "a" comes before "b".
        ASSERT_TRUE(writeIom(user + (newerFirst ? "/b.iom" : "/a.iom"), version("1.2.0")));
        ASSERT_TRUE(writeIom(user + (newerFirst ? "/a.iom" : "/b.iom"), version("1.3.0")));
        activate();
        const IoModuleLibraryEntry* entry = library.findEntry(RelayUuid);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->location, 1);
        EXPECT_EQ(entry->module.package().version.toString(true), QStringLiteral("1.3.0"));
        EXPECT_EQ(library.libraryFiles().at(RelayUuid).version.toString(true), QStringLiteral("1.3.0"));
        EXPECT_EQ(library.libraryFiles().at(RelayUuid).path, user + (newerFirst ? "/a.iom" : "/b.iom"));
        EXPECT_EQ(packageVersionIn(moduleFolderOf(RelayUuid)), QStringLiteral("1.3.0"));
        EXPECT_EQ(entry->sourcePath, library.libraryFiles().at(RelayUuid).path);
    }
}

TEST_F(Library, AProjectModuleStaysAtLocationZeroAndItsLibraryCopyReturnsWhenItLeaves)
{
    writePackage(moduleFolderOf(RelayUuid), version("1.0.0"));
    const quint32 moduleId = addProjectModule(RelayUuid, QStringLiteral("/imported/from/package.json"));
    ASSERT_TRUE(writeIom(user + QStringLiteral("/relay.iom"), version("1.3.0")));
    activate();

    const IoModuleLibraryEntry* entry = library.findEntry(RelayUuid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->location, 0);
    EXPECT_EQ(entry->moduleId, int(moduleId));
    EXPECT_EQ(entry->sourcePath, QStringLiteral("/imported/from/package.json"));
    EXPECT_EQ(packageVersionIn(moduleFolderOf(RelayUuid)), QStringLiteral("1.0.0"));
    EXPECT_TRUE(library.libraryFolderReport(1).generalMessages.join(u'\n').contains(
        QStringLiteral("An IO module with uuid %1 already exists in the project")
            .arg(RelayUuid.toString(QUuid::WithoutBraces))));
    EXPECT_EQ(library.libraryFileLocation(RelayUuid), 1);
    EXPECT_EQ(library.entriesAt(0).size(), 1u);

    // Taken out of the project, the user folder's module is offered again.
    library.removeProjectModule(RelayUuid);
    entry = library.findEntry(RelayUuid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->location, 1);
    EXPECT_EQ(packageVersionIn(moduleFolderOf(RelayUuid)), QStringLiteral("1.3.0"));
}

TEST_F(Library, AProjectFolderWithoutItsArchiveModuleGivesWayToANewerLibraryFile)
{
    writePackage(moduleFolderOf(RelayUuid), version("1.0.0"));
    ASSERT_TRUE(writeIom(user + QStringLiteral("/relay.iom"), version("1.3.0")));
    activate();
    const IoModuleLibraryEntry* entry = library.findEntry(RelayUuid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->location, 1);
    EXPECT_EQ(entry->moduleId, -1);
    EXPECT_EQ(packageVersionIn(moduleFolderOf(RelayUuid)), QStringLiteral("1.3.0"));
}

TEST_F(Library, APackageWithMessagesIsEnteredOnlyWithTheFlagAtTheProjectLocation)
{
    activate();
    const QString broken = dir.mkdir(QStringLiteral("broken"));
    PackageSpec spec;
    spec.instanceProperties = QJsonArray{QJsonObject{{"name", "host"}, {"type", "string"}}}; // no editor
    writePackage(broken, spec);

    IoModuleImportResult refused = library.importModuleFolder(broken, 0, QString(), 0);
    EXPECT_TRUE(refused.uuid.isNull());
    EXPECT_TRUE(refused.report.generalMessages.isEmpty());
    ASSERT_EQ(refused.report.folderMessages.count(broken), 1u);
    EXPECT_FALSE(refused.report.folderMessages.at(broken)[0].isEmpty());
    EXPECT_FALSE(library.contains(RelayUuid));

    IoModuleImportResult accepted =
        library.importModuleFolder(broken, 0, broken + QStringLiteral("/package.json"), 256);
    EXPECT_EQ(accepted.uuid, RelayUuid);
    const IoModuleLibraryEntry* entry = library.findEntry(RelayUuid);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->messages[0].isEmpty());
    EXPECT_EQ(entry->sourcePath, broken + QStringLiteral("/package.json"));

    // A second import of the same UUID finds its folder taken.
    IoModuleImportResult again = library.importModuleFolder(broken, 0, QString(), 256);
    EXPECT_TRUE(again.report.generalMessages.join(u'\n').contains(QStringLiteral("already exists in the project")));
}

TEST_F(Library, IconsComeFromPlainOrScrambledFilesElseTheDefault)
{
    activate();
    EXPECT_EQ(library.icon(RelayUuid, QStringLiteral("x.png")).cacheKey(), library.defaultIcon().cacheKey());

    const QString package = dir.mkdir(QStringLiteral("pkg"));
    writePackage(package, {});
    ASSERT_EQ(library.importModuleFolder(package, 0, QString(), 0).uuid, RelayUuid);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // Only the scrambled form of the icon exists in the module folder.
    QFile scrambled(moduleFolderOf(RelayUuid) + QStringLiteral("/press.png.dat"));
    BasicScrambledFile writer(&scrambled);
    ASSERT_TRUE(writer.openForWriting());
    writer.write(png);
    writer.close();

    const QIcon icon = library.icon(RelayUuid, QStringLiteral("press.png"));
    EXPECT_NE(icon.cacheKey(), library.defaultIcon().cacheKey());
    EXPECT_FALSE(icon.pixmap(4, 4).isNull());
    // Cached.
    EXPECT_EQ(library.icon(RelayUuid, QStringLiteral("press.png")).cacheKey(), icon.cacheKey());
    // Names in neither form, or leaving the folder, give the default each time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(library.icon(RelayUuid, QStringLiteral("absent.png")).cacheKey(), library.defaultIcon().cacheKey());
        EXPECT_EQ(library.icon(RelayUuid, QStringLiteral("../press.png")).cacheKey(), library.defaultIcon().cacheKey());
    }
}

TEST_F(Library, NonIomOversizedAndCraftedLibraryFilesAreSkippedWithAMessage)
{
    writeFile(user + QStringLiteral("/notes.txt"), "hello");
    writeFile(user + QStringLiteral("/crafted.iom"), QByteArray("IOMo") + QByteArray(200, '\x01'));
    {
        QFile big(user + QStringLiteral("/huge.iom"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Sparse: no disk is used for the hole.
        ASSERT_TRUE(big.resize(IoModuleLibrary::MaxLibraryFileBytes + 1));
    }
    ASSERT_TRUE(writeIom(user + QStringLiteral("/relay.iom"), {}));
    activate();
    EXPECT_EQ(library.location(RelayUuid), 1);
    const QStringList messages = library.libraryFolderReport(1).generalMessages;
    ASSERT_EQ(messages.size(), 3) << messages.join(u'\n').toStdString();
    for (const char* name : {"crafted.iom", "huge.iom", "notes.txt"})
        EXPECT_TRUE(messages.join(u'\n').contains(
            user + u'/' + QLatin1String(name) + QStringLiteral(": The file could not be read. The format may be invalid.")))
            << name;
    EXPECT_EQ(QDir(working + QStringLiteral("/io_modules")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(Library, ExportAndImportGiveTheSameModuleAndUnknownUuidsAreReported)
{
    activate();
    const QString package = dir.mkdir(QStringLiteral("pkg"));
    writePackage(package, version("2.0.1"));
    ASSERT_EQ(library.importModuleFolder(package, 0, QString(), 0).uuid, RelayUuid);
    const QString out = dir.filePath(QStringLiteral("out.iom"));
    EXPECT_TRUE(library.exportModule(RelayUuid, out).isEmpty());
    EXPECT_EQ(library.exportModule(QUuid::createUuid(), out).generalMessages,
              QStringList{QStringLiteral("Could not find the library file")});

    library.removeModule(RelayUuid);
    EXPECT_FALSE(QFileInfo::exists(moduleFolderOf(RelayUuid)));
    const IoModuleImportResult result = library.importModuleFile(2, out);
    EXPECT_EQ(result.uuid, RelayUuid);
    EXPECT_EQ(result.version.toString(true), QStringLiteral("2.0.1"));
    EXPECT_EQ(library.location(RelayUuid), 2);
}

TEST_F(Library, SavingWritesProjectModulesOnlyAndFollowsNoLinks)
{
    ASSERT_TRUE(writeIom(user + QStringLiteral("/library.iom"), [] {
        PackageSpec s;
        s.uuid = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        return s;
    }()));
    activate();
    const QString package = dir.mkdir(QStringLiteral("pkg"));
    writePackage(package, {});
    ASSERT_EQ(library.importModuleFolder(package, 0, QString(), 0).uuid, RelayUuid);
    const QString secret = dir.write(QStringLiteral("secret.txt"), "outside");
    ASSERT_TRUE(QFile::link(secret, moduleFolderOf(RelayUuid) + QStringLiteral("/leak.txt")));

    QBuffer device;
    device.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &device, FileArchive::Tar));
    ASSERT_TRUE(library.saveProjectModules(archive));
    archive.close();
    device.close();

    device.open(QIODevice::ReadOnly);
    FileArchive reader;
    ASSERT_TRUE(reader.open(FileArchive::Read, &device, FileArchive::Tar));
    QStringList names;
    ASSERT_TRUE(reader.listEntries(names));
    const QString prefix = QStringLiteral("io_modules/") + IoModuleLibrary::folderName(RelayUuid);
    EXPECT_TRUE(names.contains(prefix + QStringLiteral("/package.json"))) << names.join(u' ').toStdString();
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith(prefix)) << name.toStdString();
    // The link is stored as a link at most, never with the outside file's bytes.
    QByteArray all = device.data();
    EXPECT_FALSE(all.contains("outside"));
}

TEST_F(Library, TheRateLimitFlagComesFromTheParsedPackageNotTheStoredModule)
{
    PackageSpec spec;
    spec.triggers = QJsonArray{QJsonObject{{"name", "Press"}, {"rate-limit", true}}, tca("Hold")};
    writePackage(moduleFolderOf(RelayUuid), spec);
    // The module as a reopened project stores it: its type records, no flag.
    IoModule stored;
    stored.package().uuid = RelayUuid;
    stored.setTemplateIndexOfType({16, 5}, 0);
    stored.setTemplateIndexOfType({16, 6}, 1);
    const quint32 id = add(IoModule::ArrayId, stored);
    IoMTypeTracker tracker;
    tracker.initialise(64, 64, 64);
    tracker.claimTypesOf(stored, id);
    add(IoMTypeTracker::ArrayId, tracker, IoMTypeTracker::ObjectId);
    activate();
    EXPECT_EQ(library.templateRateLimit({16, 5}), std::optional<bool>(true));
    EXPECT_EQ(library.templateRateLimit({16, 6}), std::optional<bool>(false));
    EXPECT_EQ(library.templateRateLimit({16, 7}), std::nullopt);
}

} // namespace
