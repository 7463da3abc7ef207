// Override databases downloaded from the controller emulator: unpacked, opened and applied, or
// refused with nothing left registered.

#include "../../../common/comms/tests/NodeTestFixture.h"

#include "appengine/nodes/OverrideDatabaseStorage.h"
#include "archive/ArrayTable.h"
#include "archive/Database.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <climits>

using namespace NodeTest;

namespace {

// Applies by remembering what it saw of the opened database.
class RecordingStorage : public OverrideDatabaseStorage {
public:
    QUuid seenUuid;
    int applied = 0;

protected:
    bool applyDatabase() override
    {
        ++applied;
        seenUuid = Archive::databaseUuid(databaseId());
        return Archive::databaseExists(databaseId());
    }
};

// The registered databases, found by probing the ids a test can reach.
int registeredCount()
{
    int n = 0;
    for (int id = 1; id < 64; ++id)
        n += Archive::databaseExists(id) ? 1 : 0;
    return n;
}

// A saved project database "archive.molt" (at the given stream version) packed as a gzip tar.
QByteArray packedDatabase(QUuid* uuid, quint16 version = CurrentStreamVersion)
{
    QTemporaryDir dir;
    const int db = Archive::createDatabase(makeBrevixDatabaseConfig(INT_MAX, INT_MAX), Archive::projectArrayTable(), -1);
    Archive::DatabaseLoadRequest r;
    r.path = dir.filePath(QStringLiteral("made.molt"));
    r.expectedVersion = CurrentStreamVersion;
    r.openExisting = false;
    Archive::loadDatabase(r, db);
    const QString saved = dir.filePath(QStringLiteral("archive.molt"));
    Archive::saveDatabaseAs(saved, version, 1, 2, nullptr, db);
    if (uuid)
        *uuid = Archive::databaseUuid(db);
    Archive::deleteDatabase(db);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FileArchive archive;
    EXPECT_TRUE(archive.open(FileArchive::Write, &out, FileArchive::TarGzip));
    EXPECT_TRUE(archive.addPath(saved, QStringLiteral("archive.molt")));
    EXPECT_TRUE(archive.close());
    return out.data();
}

// A gzip tar with one entry of the given path (and, for a link, its target).
QByteArray hostileArchive(const char* path, const char* linkTarget = nullptr)
{
    QByteArray bytes(1 << 16, '\0');
    size_t used = 0;
    struct archive* a = archive_write_new();
    archive_write_set_format_gnutar(a);
    archive_write_add_filter_gzip(a);
    archive_write_open_memory(a, bytes.data(), size_t(bytes.size()), &used);
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, path);
    const QByteArray data("payload");
    if (linkTarget) {
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, linkTarget);
        archive_entry_set_size(e, 0);
    } else {
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, data.size());
    }
    archive_entry_set_perm(e, 0644);
    archive_write_header(a, e);
    if (!linkTarget)
        archive_write_data(a, data.constData(), size_t(data.size()));
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    bytes.truncate(qsizetype(used));
    return bytes;
}

class OverrideDownload : public LoopbackNodes {
protected:
    // Downloads the bytes from an emulated controller into the storage; the result code.
    int download(const QByteArray& served, OverrideDatabaseStorage& storage)
    {
        Emulator::EmulatedNode* node = addNode(1, QStringLiteral("4000%1").arg(++m_serial));
        if (!discoverReady(node))
            return -1;
        node->setDownloadData(served);
        int result = -1;
        QObject::connect(controller.get(), qOverload<const NodeKey&, int>(&NodeController::nodeDownloadResult), controller.get(),
                         [&](const NodeKey&, int r) { result = r; });
        if (!controller->downloadOverrideDatabase(keyOf(node), storage.device()))
            return -2;
        if (!waitUntil([&] { return result != -1; }))
            return -3;
        return result;
    }

private:
    int m_serial = 0;
};

TEST_F(OverrideDownload, DownloadedDatabaseOpensAndApplies)
{
    QUuid uuid;
    const QByteArray packed = packedDatabase(&uuid);
    // The open project stays the current database.
    const int project = Archive::createDatabase(makeBrevixDatabaseConfig(INT_MAX, INT_MAX), Archive::projectArrayTable(), -1);
    Archive::setCurrentDatabase(project);
    const int before = registeredCount();
    QString folder;
    {
        RecordingStorage storage;
        ASSERT_TRUE(storage.isValid());
        folder = storage.folder();
        EXPECT_TRUE(storage.fileName().endsWith(QStringLiteral("/archive.molt.temp")));
        ASSERT_EQ(download(packed, storage), 0);
        EXPECT_EQ(storage.databaseId(), -1);
        EXPECT_TRUE(storage.processDownload());
        EXPECT_EQ(storage.applied, 1);
        EXPECT_EQ(storage.seenUuid, uuid);
        EXPECT_NE(storage.databaseId(), -1);
        EXPECT_NE(storage.databaseId(), Archive::currentDatabaseId()) << "never the current database";
        EXPECT_EQ(registeredCount(), before + 1);
    }
    EXPECT_EQ(registeredCount(), before) << "the storage closes its database";
    EXPECT_FALSE(QDir(folder).exists()) << "and removes its folder";
    EXPECT_EQ(Archive::currentDatabaseId(), project);
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(project);
}

TEST_F(OverrideDownload, BadDownloadsAreRefusedWithNothingRegistered)
{
    const int before = registeredCount();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("this is not an archive at all, only text")},
        {"newer version", packedDatabase(nullptr, CurrentStreamVersion + 1)},
        {"damaged database", hostileArchive("archive.molt")},
        {"climbing entry", hostileArchive("../outside.molt")},
        {"absolute entry", hostileArchive("/tmp/orchelin-absolute-entry.molt")},
        {"link out", hostileArchive("archive.molt", "/etc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStorage storage;
        ASSERT_EQ(download(c.bytes, storage), 0);
        EXPECT_FALSE(storage.processDownload());
        EXPECT_EQ(storage.applied, 0);
        EXPECT_EQ(storage.databaseId(), -1);
        EXPECT_EQ(registeredCount(), before);
        EXPECT_FALSE(QFileInfo::exists(QDir(storage.folder()).filePath(QStringLiteral("../outside.molt"))));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/orchelin-absolute-entry.molt")));
}

} // namespace
