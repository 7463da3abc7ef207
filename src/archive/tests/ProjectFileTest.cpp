#include "archive/project/ArchiveProject.h"
#include "archive/project/ModelInterfaces.h"
#include "archive/project/ProjectFileHeader.h"

#include "ArchiveTestSupport.h"
#include "archive/ArrayTable.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/io/FileArchive.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace {

using TestSupport::TempDir;

int readHeaderFrom(const QByteArray& bytes, ProjectFileHeader& header, QString& error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return header.read(&buffer, error);
}

QByteArray headerBytes(qint16 version, const QByteArray& rest = QByteArray())
{
    QByteArray bytes = QByteArray("Molt");
    bytes.append(char(quint16(version) >> 8)).append(char(version & 0xFF));
    bytes.append(QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    return bytes + rest;
}

TEST(ProjectFileHeader, WritesTheTwentyNineBytes)
{
    ProjectFileHeader header(1, 0);
    header.identity = QUuid("{00112233-4455-6677-8899-aabbccddeeff}");
    header.origin = 1;
    header.provenanceNumber = 0x01020304;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(header.write(&buffer));
    EXPECT_BYTES_EQ(buffer.data(), TestSupport::hexBytes("4D 6F 6C 74 00 04 00 11 22 33 44 55 66 77 88 99 AA BB CC DD "
                                                         "EE FF 01 01 02 03 04 01 00"));

    ProjectFileHeader back;
    QString error = "untouched";
    EXPECT_EQ(readHeaderFrom(buffer.data() + "archive", back, error), 29);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(back.formatVersion, 4);
    EXPECT_EQ(back.identity, header.identity);
    EXPECT_EQ(back.origin, 1);
    EXPECT_EQ(back.provenanceNumber, 0x01020304);
    EXPECT_EQ(back.productKind, 1);
    EXPECT_EQ(back.productFlag, 0);
}

TEST(ProjectFileHeader, ReadsOlderFormatsAndRefusesOthers)
{
    struct Case {
        QByteArray bytes;
        int result;
        const char* error;
        qint8 kind;
        qint8 flag;
    };
    const Case cases[] = {
        {"Mol", -2, "untouched", 0, 0},
        {"Molt\x00", -2, "untouched", 0, 0},
        {headerBytes(4).left(15), -2, "untouched", 0, 0},
        {"XXXX\x00\x04", -1, "Unrecognised file format", 0, 0},
        {headerBytes(5, QByteArray(7, 0)), -1, "File format is too new", 0, 0},
        {headerBytes(-1, QByteArray(7, 0)), -1, "File format is too new", 0, 0},
        {headerBytes(0, "trailing"), 22, "untouched", 1, 0},
        {headerBytes(1, "\x04"), 23, "untouched", 1, 0},
        {headerBytes(2, QByteArray::fromHex("0100000007ffff")), 27, "untouched", 1, 0},
        {headerBytes(3, QByteArray::fromHex("010000000702")), 28, "untouched", 2, 1},
        {headerBytes(3, QByteArray::fromHex("010000000701")), 28, "untouched", 1, 0},
        {headerBytes(4, QByteArray::fromHex("0100000007")), -2, "untouched", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        ProjectFileHeader header;
        QString error = "untouched";
        EXPECT_EQ(readHeaderFrom(c.bytes, header, error), c.result);
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        if (c.result >= 0) {
            EXPECT_EQ(header.productKind, c.kind);
            EXPECT_EQ(header.productFlag, c.flag);
            EXPECT_EQ(header.identity, QUuid("{00112233-4455-6677-8899-aabbccddeeff}"));
        }
    }
}

TEST(BuildInfo, RecordsOfEveryVersion)
{
    QByteArray target;
    BuildInfo::write(target);
    const BuildInfo info = BuildInfo::read(target);
    EXPECT_EQ(info.recordVersion, 2);
    EXPECT_EQ(info.version, SoftwareVersion::currentVersion());
    EXPECT_EQ(info.commit, BuildInfo::current().commit);
    EXPECT_FALSE(info.commit.isEmpty());
    // The build date reads back with the English form the version check of the open road uses.
    EXPECT_TRUE(QLocale(QLocale::English).toDate(info.buildDate, "MMM d yyyy").isValid()) << info.buildDate.toStdString();

    BuildInfo old;
    old.recordVersion = 0;
    old.version = SoftwareVersion(2, 16, 5);
    old.commit = "not written";
    const BuildInfo back = BuildInfo::read(old.toBytes());
    EXPECT_EQ(back.version, SoftwareVersion(2, 16, 5));
    EXPECT_TRUE(back.commit.isEmpty());
    EXPECT_TRUE(back.buildDate.isEmpty());
    EXPECT_BYTES_EQ(old.toBytes(), TestSupport::hexBytes("00 00 00 00 00 00 00 04 02 10 05 00"));

    const BuildInfo cut = BuildInfo::read(target.left(target.size() - 3));
    EXPECT_EQ(cut.version, SoftwareVersion::currentVersion());
    EXPECT_TRUE(cut.buildDate.isEmpty());
    EXPECT_EQ(BuildInfo::read(QByteArray("\x00\x00", 2)).recordVersion, 0);
}

TEST(BuildInfo, DatabaseConfigurations)
{
    const Archive::DatabaseConfig brevix = makeBrevixDatabaseConfig(5000, 60000);
    EXPECT_EQ(brevix.applicationName, "Brevix");
    EXPECT_EQ(brevix.headerFileName, ".brevix_project");
    EXPECT_EQ(brevix.binaryFileExtension, "molt");
    EXPECT_EQ(brevix.textFileExtension, "moltt");
    EXPECT_EQ(brevix.streamVersion, 781);
    EXPECT_FALSE(brevix.singleFile);
    EXPECT_TRUE(brevix.binaryStreams);
    EXPECT_EQ(brevix.autoSaveInterval, 5000);
    EXPECT_EQ(brevix.secondAutoSaveInterval, 60000);
    const Archive::DatabaseConfig vask = makeVaskDatabaseConfig(2147483647, 2147483647);
    EXPECT_EQ(vask.applicationName, "Vask");
    EXPECT_EQ(vask.headerFileName, ".vask_project");
    EXPECT_EQ(vask.autoSaveInterval, 2147483647);
}

// The editor project as the main program saves it: the database folder and the resources as
// gzip-compressed tar behind the header.
class TestProject : public BrevixEditorProject {
public:
    TestProject(QString root, bool keep)
        : BrevixEditorProject(1, 0, keep), m_root(std::move(root))
    {
        header().origin = ProjectFileHeader::EditorOrigin;
    }
    QString rootFolder() const override { return m_root; }
    bool writeContents(QIODevice* device, int64_t& estimate, ProgressHandler*) override
    {
        FileArchive archive;
        if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip))
            return false;
        for (const char* name : {ProjectFolderNames::Database, ProjectFolderNames::Resources}) {
            const QString path = folderPath() + u'/' + QLatin1String(name);
            if (QFileInfo::exists(path) && !archive.addPath(path))
                return false;
        }
        if (!archive.close())
            return false;
        estimate = archive.blockBytes();
        return true;
    }

private:
    QString m_root;
};

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int runBsdtar(const QStringList& arguments, const QString& workingDirectory, QByteArray* output = nullptr)
{
    QProcess tar;
    tar.setWorkingDirectory(workingDirectory);
    tar.start(QStandardPaths::findExecutable("bsdtar"), arguments);
    if (!tar.waitForFinished())
        return -1;
    if (output)
        *output = tar.readAllStandardOutput();
    return tar.exitCode();
}

TEST(ProjectFile, SavedFilesAreHeaderPlusPlainTarGzip)
{
    if (QStandardPaths::findExecutable("bsdtar").isEmpty())
        GTEST_SKIP() << "bsdtar is not installed";
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QString file = dir.filePath("show.molt");
    QByteArray headerOnDisk;
    {
        TestProject project(root, false);
        project.setUuid(QUuid::createUuid());
        ASSERT_TRUE(project.createFolder(project.uuid(), QString(), nullptr));
        writeFile(project.folderPath() + "/archive.molt/.brevix_project", "header");
        writeFile(project.folderPath() + "/archive.molt/misc.molt", QByteArray(70000, 'm'));
        writeFile(project.folderPath() + "/resources/{0f0f0f0f-0000-0000-0000-000000000001}.png", "png");
        ASSERT_TRUE(project.save(file, nullptr)) << project.errorString().toStdString();
    }
    const QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 29);
    EXPECT_TRUE(bytes.startsWith("Molt\x00\x04"));
    writeFile(dir.filePath("payload.tgz"), bytes.mid(29));

    QByteArray listing;
    ASSERT_EQ(runBsdtar({"-tzf", dir.filePath("payload.tgz")}, dir.path(), &listing), 0);
    EXPECT_TRUE(listing.contains("archive.molt/misc.molt"));
    EXPECT_TRUE(listing.contains("resources/{0f0f0f0f-0000-0000-0000-000000000001}.png"));
    const QString out = dir.mkdir("bsd");
    ASSERT_EQ(runBsdtar({"-xzf", dir.filePath("payload.tgz")}, out), 0);
    EXPECT_EQ(readAll(out + "/archive.molt/misc.molt"), QByteArray(70000, 'm'));
    EXPECT_EQ(readAll(out + "/resources/{0f0f0f0f-0000-0000-0000-000000000001}.png"), "png");

    // And the other way: a tar.gz made by bsdtar behind a valid header opens.
    writeFile(out + "/archive.molt/extra.molt", "from bsdtar");
    ASSERT_EQ(runBsdtar({"-czf", dir.filePath("bsd.tgz"), "archive.molt", "resources"}, out), 0);
    const QString rebuilt = dir.filePath("rebuilt.molt");
    writeFile(rebuilt, bytes.left(29) + readAll(dir.filePath("bsd.tgz")));
    TestProject opened(root, false);
    ASSERT_EQ(opened.expand(rebuilt, nullptr), WorkingFolder::Expanded) << opened.errorString().toStdString();
    EXPECT_EQ(readAll(opened.folderPath() + "/archive.molt/extra.molt"), "from bsdtar");
    EXPECT_EQ(readAll(opened.folderPath() + "/archive.molt/misc.molt"), QByteArray(70000, 'm'));
    EXPECT_EQ(opened.header().origin, 1);
    EXPECT_EQ(opened.uuid(), QUuid::fromRfc4122(bytes.mid(6, 16)));
}

TEST(ProjectFile, RefusesProjectFilesWithHostileEntries)
{
    if (QStandardPaths::findExecutable("bsdtar").isEmpty())
        GTEST_SKIP() << "bsdtar is not installed";
    TempDir dir;
    const QString work = dir.mkdir("work/a/b");
    writeFile(dir.filePath("work/a/escape.txt"), "escaped");
    // bsdtar keeps ".." only when told to (-P).
    ASSERT_EQ(runBsdtar({"-czPf", dir.filePath("evil.tgz"), "../escape.txt"}, work), 0);
    ProjectFileHeader header(1, 0);
    header.identity = QUuid::createUuid();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    header.write(&buffer);
    writeFile(dir.filePath("evil.molt"), buffer.data() + readAll(dir.filePath("evil.tgz")));

    const QString root = dir.filePath("projects/");
    TestProject project(root, false);
    EXPECT_EQ(project.expand(dir.filePath("evil.molt"), nullptr), WorkingFolder::ExpandFailed);
    EXPECT_FALSE(project.errorString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "escape.txt"));
    EXPECT_FALSE(project.isLocked());
}

TEST(ProjectClasses, RenamesArrayFilesOfOlderReleases)
{
    for (qint16 version : {2, 4}) {
        SCOPED_TRACE(version);
        TempDir dir;
        TestProject project(dir.filePath("projects/"), false);
        project.header().formatVersion = version;
        const QString base = dir.filePath("f/archive.molt");
        writeFile(base + "/palette.molt", "palette");
        writeFile(base + "/scene.molt", "scene");
        EXPECT_TRUE(project.afterExpand(dir.filePath("f")));
        EXPECT_EQ(readAll(base + "/static_scene.molt"), "palette");
        EXPECT_EQ(readAll(base + "/scene.molt"), "scene");
    }
    TempDir dir;
    TestProject project(dir.filePath("projects/"), false);
    project.header().formatVersion = 2;
    writeFile(dir.filePath("g/archive.molt/scene.molt"), "scene");
    project.afterExpand(dir.filePath("g"));
    EXPECT_EQ(readAll(dir.filePath("g/archive.molt/static_scene.molt")), "scene");
    project.header().formatVersion = 4;
    writeFile(dir.filePath("h/archive.molt/scene.molt"), "scene");
    project.afterExpand(dir.filePath("h"));
    EXPECT_EQ(readAll(dir.filePath("h/archive.molt/scene.molt")), "scene");
}

class CountingProject : public TestProject {
public:
    using TestProject::TestProject;
    void uuidChanged(const QUuid& uuid) override
    {
        ++uuidChanges;
        TestProject::uuidChanged(uuid);
    }
    void modifiedChanged(bool) override { ++modifiedChanges; }
    int uuidChanges = 0;
    int modifiedChanges = 0;
};

TEST(ProjectClasses, IdentityModifiedFlagAndLegacyData)
{
    TempDir dir;
    CountingProject project(dir.filePath("projects/"), false);
    EXPECT_EQ(project.databaseId(), -1);
    EXPECT_EQ(project.header().productKind, 1);
    const QUuid id = QUuid::createUuid();
    project.setUuid(id);
    project.setUuid(id);
    EXPECT_EQ(project.uuidChanges, 1);
    EXPECT_EQ(project.uuid(), id);
    EXPECT_EQ(project.header().identity, id);
    project.setModified(true);
    project.setModified(true);
    project.setModified(false);
    EXPECT_EQ(project.modifiedChanges, 2);

    Archive::DatabaseLoadRequest request;
    project.prepareLoad(request, true);
    EXPECT_FALSE(project.legacyData());
    EXPECT_FALSE(request.context.isValid());
    project.prepareLoad(request, false);
    ASSERT_TRUE(project.legacyData());
    EXPECT_EQ(legacyStreamedData(request.context), project.legacyData());
    EXPECT_EQ(QString(request.context.metaType().name()), "std::shared_ptr<LegacyStreamedDataBase>");
    EXPECT_FALSE(legacyStreamedData(QVariant(5)));
    project.releaseLegacyData();
    EXPECT_FALSE(project.legacyData());

    project.setPostLoadData(std::make_unique<PostLoadHandover>());
    EXPECT_TRUE(project.postLoadData());
    EXPECT_TRUE(project.takePostLoadData());
    EXPECT_FALSE(project.postLoadData());

    EXPECT_TRUE(project.lastModified(dir.filePath("nothing")).isNull());
    writeFile(dir.filePath("p/archive.molt/.brevix_project"), "x");
    EXPECT_FALSE(project.lastModified(dir.filePath("p")).isNull());
}

TEST(ProjectClasses, RemovesCacheFolders)
{
    TempDir dir;
    writeFile(dir.filePath("w/framearrays/a.ffa"), "x");
    writeFile(dir.filePath("w/keep/b"), "x");
    QString error;
    EXPECT_EQ(removeCacheFolders(dir.filePath("w"), {"framearrays", "absent"}, error), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("w/framearrays")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("w/keep/b")));
    EXPECT_TRUE(error.isEmpty());
}

TEST(ProjectClasses, MigrationManifest)
{
    const QByteArray bytes = MigrationManifest::write({7, 9});
    EXPECT_BYTES_EQ(bytes, TestSupport::hexBytes("46 79 72 6C 00 01 00 00 00 07 00 00 00 09"));
    const MigrationManifest m = MigrationManifest::read(bytes);
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.controllerId, 7u);
    EXPECT_EQ(m.value, 9u);
    const MigrationManifest v0 = MigrationManifest::read(TestSupport::hexBytes("46 79 72 6C 00 00 00 00 00 03"));
    EXPECT_TRUE(v0.valid);
    EXPECT_EQ(v0.controllerId, 3u);
    EXPECT_EQ(v0.value, 0u);
    EXPECT_FALSE(MigrationManifest::read(TestSupport::hexBytes("46 79 72 6C 00 02 00 00 00 07 00 00 00 09")).valid);
    EXPECT_FALSE(MigrationManifest::read(TestSupport::hexBytes("46 79 72 6D 00 01 00 00 00 07 00 00 00 09")).valid);
    EXPECT_FALSE(MigrationManifest::read(TestSupport::hexBytes("46 79 72 6C 00 01 00 00 00 07")).valid);
}

// Model stand-ins: a controller with a product model and a frame array with a uuid per
// controller.
class TestController : public Archive::ObjectBase, public ProjectModel::ControllerModel {
public:
    explicit TestController(quint8 m = 1) : model(m) {}
    ObjectBase* clone() const override { return new TestController(*this); }
    quint8 productModelId() const override { return model; }
    quint8 model;
};

class TestFrameArray : public Archive::ObjectBase, public ProjectModel::FrameArrayUuids {
public:
    ObjectBase* clone() const override { return new TestFrameArray(*this); }
    QUuid getUuid(int index) const override
    {
        const auto it = uuids.find(index);
        return it == uuids.end() ? QUuid() : it->second;
    }
    std::map<int, QUuid> uuids;
};

class MatrixEffects : public ArchiveTest::DatabaseFixture {};

TEST_F(MatrixEffects, WritesTheControllersFrameArrays)
{
    TempDir dir;
    TestProject project(dir.filePath("projects/"), false);
    project.setUuid(QUuid::createUuid());
    ASSERT_TRUE(project.createFolder(project.uuid(), QString(), nullptr));
    const int db = makeDatabase(-1, [] {
        std::vector<Archive::ArrayDefinition> table;
        for (const Archive::ArrayDefinition* d = Archive::projectArrayTable(); d->arrayId != -1; ++d)
            table.push_back(*d);
        table.push_back({-1, 0, QString(), 0});
        return table;
    }());
    project.setDatabaseId(db);
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    {
        Archive::EditTransaction t(db);
        for (auto [id, model] : {std::pair<Archive::ObjectId, quint8>{3, 2}, {4, 4}}) {
            Archive::ObjectPtr p(new TestController(model));
            Archive::addObject(ProjectArrays::Controller, id, p, db);
        }
        for (const QUuid& u : {a, b, c}) {
            auto* frames = new TestFrameArray;
            frames->uuids[3] = u;
            frames->uuids[4] = QUuid::createUuid();
            Archive::ObjectPtr p(frames);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(ProjectArrays::FrameArray, id, p, db);
        }
        t.commit();
    }
    writeFile(project.folderPath() + "/framearrays/" + a.toString() + ".ffa", "frames a");
    writeFile(project.folderPath() + "/framearrays/" + b.toString() + ".ffa", "frames b");

    const auto entries = [&](qint32 controller, ProgressHandler* progress, bool* result) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        FileArchive archive;
        archive.open(FileArchive::Write, &buffer, FileArchive::Tar);
        *result = writeMatrixEffects(project, archive, controller, {b}, progress);
        writeMigrationManifest(project, archive, {controller, 0});
        archive.close();
        buffer.seek(0);
        FileArchive reader;
        reader.open(FileArchive::Read, &buffer, FileArchive::Tar);
        QStringList names;
        reader.listEntries(names);
        return names;
    };
    bool ok = false;
    EXPECT_EQ(entries(3, nullptr, &ok),
              QStringList({"framearrays/" + a.toString() + ".fa", "framearrays/" + b.toString() + ".fa", ".migration"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(entries(4, nullptr, &ok), QStringList({".migration"})) << "model 4 plays no frame arrays";
    EXPECT_TRUE(ok);
    EXPECT_EQ(entries(9, nullptr, &ok), QStringList({".migration"})) << "no such controller";
    EXPECT_TRUE(ok);

    ProgressHandler progress([](uint64_t, uint64_t, void*) {}, nullptr, nullptr);
    progress.setCancelFlag(std::make_shared<std::atomic<bool>>(true));
    EXPECT_EQ(entries(3, &progress, &ok).size(), 2);
    EXPECT_FALSE(ok);
    EXPECT_EQ(progress.depth(), 0);
}

} // namespace
