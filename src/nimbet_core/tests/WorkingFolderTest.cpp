#include "nimbet_core/WorkingFolder.h"

#include "nimbet_core/io/FileArchive.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <QtCore/QRandomGenerator>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using TestSupport::TempDir;

// A project stand-in: an 20-byte header (magic + identity), the folder's files (without the
// lock) as gzip-compressed tar, and a "stamp" file as the project's time.
class TestFolder : public WorkingFolder {
public:
    TestFolder(QString root, bool keep = false, int maxFolders = 6)
        : WorkingFolder(keep, maxFolders), m_root(std::move(root)) {}

    QUuid id;
    bool breakLock = false;
    int breakLockAsked = 0;
    bool failContents = false;

    QUuid uuid() const override { return id; }
    QString rootFolder() const override { return m_root; }
    QDateTime lastModified(const QString& folder) const override
    {
        const QFileInfo stamp(folder + "/stamp");
        return stamp.exists() ? stamp.lastModified() : QDateTime();
    }
    bool confirmBreakLock() override
    {
        ++breakLockAsked;
        return breakLock;
    }
    bool writeHeader(QIODevice* device) override
    {
        return device->write("TEST") == 4 && device->write(id.toRfc4122()) == 16;
    }
    int readHeader(QIODevice* device, QString& error) override
    {
        const QByteArray bytes = device->read(20);
        if (bytes.size() < 20)
            return -2;
        if (!bytes.startsWith("TEST")) {
            error = "not a test file";
            return -1;
        }
        id = QUuid::fromRfc4122(bytes.mid(4));
        return 20;
    }
    bool writeContents(QIODevice* device, int64_t& estimate, ProgressHandler* progress) override
    {
        FileArchive archive;
        archive.setProgressHandler(progress);
        if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip))
            return false;
        const QFileInfoList entries =
            QDir(folderPath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName() == QLatin1String(LockFileName))
                continue;
            if (!archive.addPath(entry.filePath()))
                return false;
            if (failContents)
                return false; // a failure after part of the archive has been written
        }
        estimate = archive.blockBytes();
        return archive.close();
    }

private:
    QString m_root;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Makes a project file through a first folder that is kept afterwards (as after a crash or a
// kept expansion), and returns the identity.
QUuid makeProjectFile(const QString& root, const QString& file, bool keep)
{
    TestFolder project(root, keep);
    project.id = QUuid::createUuid();
    EXPECT_TRUE(project.createFolder(project.id, file, nullptr)) << project.errorString().toStdString();
    writeFile(project.folderPath() + "/stamp", "1");
    writeFile(project.folderPath() + "/data/content.txt", "content");
    EXPECT_TRUE(project.save(file, nullptr)) << project.errorString().toStdString();
    return project.id;
}

TEST(WorkingFolder, FolderNamesFollowIdentityAndPath)
{
    const QUuid id("{12345678-1234-1234-1234-123456789abc}");
    EXPECT_EQ(WorkingFolder::folderName(QString(), id), "{12345678-1234-1234-1234-123456789abc}");
    const QString name = WorkingFolder::folderName("/a/b.molt", id);
    EXPECT_TRUE(name.startsWith("{12345678-1234-1234-1234-123456789abc}-"));
    EXPECT_EQ(name.size(), 38 + 1 + 32);
    EXPECT_EQ(WorkingFolder::folderName("C:\\a\\b.molt", id), WorkingFolder::folderName("C:/a/b.molt", id));
    EXPECT_NE(WorkingFolder::folderName("/a/c.molt", id), name);
}

TEST(WorkingFolder, SavesExpandsAndLocks)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QString file = dir.filePath("p.test");
    const QUuid id = makeProjectFile(root, file, false);
    EXPECT_TRUE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "folder removed on close";

    TestFolder opened(root);
    ASSERT_EQ(opened.expand(file, nullptr), WorkingFolder::Expanded) << opened.errorString().toStdString();
    EXPECT_EQ(opened.id, id);
    EXPECT_EQ(opened.filePath(), file);
    EXPECT_EQ(opened.folderPath(), root + WorkingFolder::folderName(file, id));
    EXPECT_EQ(readAll(opened.folderPath() + "/data/content.txt"), "content");
    EXPECT_TRUE(opened.isLocked());
    EXPECT_TRUE(QFileInfo::exists(opened.folderPath() + "/.lock"));
}

TEST(WorkingFolder, ExpandRefusals)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    TestFolder project(root);
    EXPECT_EQ(project.expand(dir.filePath("missing"), nullptr), WorkingFolder::ExpandFailed);
    EXPECT_EQ(project.errorString(), "File doesn't exist");
    EXPECT_EQ(project.expand(dir.write("short", "TE"), nullptr), WorkingFolder::ExpandFailed);
    EXPECT_TRUE(project.errorString().isEmpty());
    EXPECT_EQ(project.expand(dir.write("other", QByteArray(40, 'x')), nullptr), WorkingFolder::ExpandFailed);
    EXPECT_EQ(project.errorString(), "not a test file");
    // A valid header followed by something that is no archive: failed, and no lock is kept.
    EXPECT_EQ(project.expand(dir.write("broken", QByteArray("TEST") + QByteArray(16, 1) + "garbage"), nullptr),
              WorkingFolder::ExpandFailed);
    EXPECT_FALSE(project.isLocked());
}

// Another process holding the lock of a folder, like a second running instance.
class LockHolder {
public:
    explicit LockHolder(const QString& lockPath)
    {
        m_process.start(QStringLiteral(ORCHELIN_LOCK_HOLDER), {lockPath});
        m_started = m_process.waitForStarted() && m_process.waitForReadyRead()
                    && m_process.readLine().trimmed() == "locked";
    }
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            m_process.waitForFinished();
        }
    }
    bool started() const { return m_started; }
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    bool m_started = false;
};

TEST(WorkingFolder, LockHeldByAnotherProcess)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QString file = dir.filePath("p.test");
    const QUuid id = makeProjectFile(root, file, true);
    const QString folder = root + WorkingFolder::folderName(file, id);
    ASSERT_TRUE(QFileInfo(folder).isDir());

    LockHolder other(folder + "/.lock");
    ASSERT_TRUE(other.started());
    {
        TestFolder declining(root);
        EXPECT_EQ(declining.expand(file, nullptr), WorkingFolder::LockDeclined);
        EXPECT_EQ(declining.breakLockAsked, 1);
        EXPECT_FALSE(declining.isLocked());
    }
    {
        TestFolder breaking(root, true);
        breaking.breakLock = true;
        EXPECT_EQ(breaking.expand(file, nullptr), WorkingFolder::ExpandFailed);
        EXPECT_EQ(breaking.errorString(), "The lock couldn't be broken.");
        EXPECT_FALSE(breaking.isLocked());
    }
    // Stale-folder removal leaves the locked folder alone.
    {
        TestFolder fresh(root, false, 1);
        ASSERT_TRUE(fresh.createFolder(QUuid::createUuid(), QString(), nullptr));
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    // Once the other instance has died, its lock is stale and the file opens.
    other.kill();
    TestFolder after(root);
    after.breakLock = true;
    EXPECT_EQ(after.expand(file, nullptr), WorkingFolder::Expanded) << after.errorString().toStdString();
    EXPECT_TRUE(after.isLocked());
    EXPECT_EQ(readAll(after.folderPath() + "/data/content.txt"), "content");
}

TEST(WorkingFolder, OldFoldersAreBounded)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-10);
    for (int i = 0; i < 7; ++i) {
        const QString stamp = root + QString("old%1/stamp").arg(i);
        writeFile(stamp, "x");
        QFile f(stamp);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(3600 * (i == 3 ? -1 : i)), QFileDevice::FileModificationTime));
    }
    writeFile(root + "undated/content", "x");
    TestFolder project(root);
    ASSERT_TRUE(project.createFolder(QUuid::createUuid(), QString(), nullptr));
    QStringList left = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    left.removeAll(QFileInfo(project.folderPath()).fileName());
    // The two oldest (old3 is dated earliest, then old0) and the undated folder went.
    EXPECT_EQ(left, QStringList({"old1", "old2", "old4", "old5", "old6"}));
}

TEST(WorkingFolder, SaveOverAProtectedFileKeepsIt)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QString file = dir.write("p.test", "previous contents");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    TestFolder project(root);
    project.id = QUuid::createUuid();
    ASSERT_TRUE(project.createFolder(project.id, file, nullptr));
    EXPECT_FALSE(project.save(file, nullptr));
    EXPECT_EQ(project.errorString(), "Failed to save file. If it already exists, it might not be writable.");
    EXPECT_EQ(readAll(file), "previous contents");
}

TEST(WorkingFolder, InterruptedSaveKeepsThePreviousFile)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QString file = dir.filePath("p.test");
    makeProjectFile(root, file, false);
    const QByteArray before = readAll(file);

    TestFolder project(root);
    ASSERT_EQ(project.expand(file, nullptr), WorkingFolder::Expanded);
    writeFile(project.folderPath() + "/data/more.bin", QByteArray(100000, 'm'));
    project.failContents = true;
    EXPECT_FALSE(project.save(file, nullptr));
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"p.test"})) << "no temporary file left";

    // The same with a failing device: the target is a folder that cannot be replaced.
    EXPECT_FALSE(project.save(dir.path(), nullptr));
    EXPECT_FALSE(project.errorString().isEmpty());
}

TEST(WorkingFolder, ANewFilePathMovesTheFolderOnClose)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QUuid id = QUuid::createUuid();
    QString target;
    {
        TestFolder project(root);
        project.id = id;
        ASSERT_TRUE(project.createFolder(id, QString(), nullptr));
        writeFile(project.folderPath() + "/stamp", "1");
        project.setFilePath(dir.filePath("saved.test"));
        target = root + WorkingFolder::folderName(dir.filePath("saved.test"), id);
        EXPECT_NE(project.folderPath(), target);
    }
    EXPECT_TRUE(QFileInfo::exists(target + "/stamp"));
    EXPECT_FALSE(QFileInfo::exists(target + "/.lock"));
    EXPECT_FALSE(QFileInfo::exists(root + WorkingFolder::folderName(QString(), id)));
}

TEST(WorkingFolder, ExpansionIsBoundedAndLeavesNothingBehind)
{
    TempDir dir;
    const QString root = dir.filePath("projects/");
    const QString file = dir.filePath("p.test");
    QUuid id;
    {
        TestFolder project(root);
        project.id = id = QUuid::createUuid();
        ASSERT_TRUE(project.createFolder(id, file, nullptr));
        writeFile(project.folderPath() + "/data/zeros.bin", QByteArray(12 << 20, '\0'));
        for (int i = 0; i < 4; ++i)
            writeFile(project.folderPath() + QString("/small%1").arg(i), "x");
        ASSERT_TRUE(project.save(file, nullptr)) << project.errorString().toStdString();
    }
    ASSERT_LT(QFileInfo(file).size(), qint64(1) << 20); // a small file that unpacks to much more
    const QString folder = root + WorkingFolder::folderName(file, id);
    ASSERT_FALSE(QFileInfo::exists(folder));

    struct Case {
        FileArchive::Limits limits;
        const char* refusal;
    };
    const Case refused[] = {
        {{-1, -1, 4 << 20}, "The file holds more than can be opened (Archive refused: the entries are too large together)"},
        {{-1, 4 << 20, -1}, "The file holds more than can be opened (Archive refused: an entry is too large)"},
        {{3, -1, -1}, "The file holds more than can be opened (Archive refused: too many entries)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.refusal);
        TestFolder project(root);
        project.setExpandLimits(c.limits);
        EXPECT_EQ(project.expand(file, nullptr), WorkingFolder::ExpandFailed);
        EXPECT_EQ(project.errorString().toStdString(), c.refusal);
        EXPECT_FALSE(project.isLocked());
        EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing of the expansion is left";
    }
    // The default bounds open it.
    TestFolder project(root);
    ASSERT_EQ(project.expand(file, nullptr), WorkingFolder::Expanded) << project.errorString().toStdString();
    EXPECT_EQ(QFileInfo(project.folderPath() + "/data/zeros.bin").size(), 12 << 20);
}

// A program that dies at any moment of a save: the project file it saves over always opens, as
// the last version saved before or the one being saved.
TEST(WorkingFolder, ASaveKilledAtAnyMomentLeavesThePreviousFileOpenable)
{
    TempDir dir;
    const QString file = dir.filePath("p.test");
    makeProjectFile(dir.filePath("first/"), file, false);
    QRandomGenerator random(20261217);
    int killedWhileSaving = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        QProcess saver;
        saver.start(QStringLiteral(ORCHELIN_PROJECT_SAVER), {dir.filePath(QString("saver%1/").arg(round)), file});
        ASSERT_TRUE(saver.waitForStarted());
        // Waits for the start of a save (the first to the third), then kills after a random
        // moment within it.
        const int saves = 1 + int(random.bounded(3));
        int started = 0;
        int lastSaved = 0;
        while (started < saves) {
            ASSERT_TRUE(saver.canReadLine() || saver.waitForReadyRead(60000)) << saver.readAllStandardError().toStdString();
            while (saver.canReadLine()) {
                const QByteArray line = saver.readLine().trimmed();
                ASSERT_FALSE(line.startsWith("failed")) << line.toStdString();
                if (line.startsWith("saving "))
                    ++started;
                else if (line.startsWith("saved "))
                    lastSaved = line.mid(6).toInt();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(150000)));
        ::kill(pid_t(saver.processId()), SIGKILL);
        saver.waitForFinished();
        while (saver.canReadLine()) {
            const QByteArray line = saver.readLine().trimmed();
            if (line.startsWith("saved "))
                lastSaved = line.mid(6).toInt();
        }
        if (lastSaved < saves)
            ++killedWhileSaving;

        TestFolder check(dir.filePath("check/"));
        ASSERT_EQ(check.expand(file, nullptr), WorkingFolder::Expanded) << check.errorString().toStdString();
        const QByteArray content = readAll(check.folderPath() + "/data/content.txt");
        EXPECT_TRUE(content == "content" || content.startsWith("version ")) << content.toStdString();
        if (content.startsWith("version ")) {
            EXPECT_GE(content.mid(8).toInt(), lastSaved);
        }
    }
    // Most kills landed inside a save, not between two.
    EXPECT_GT(killedWhileSaving, 0);
}

} // namespace
