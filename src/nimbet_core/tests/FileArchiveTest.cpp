#include "nimbet_core/io/FileArchive.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <archive.h>
#include <archive_entry.h>

namespace {

using TestSupport::TempDir;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A small project-like folder: nested folders, a hidden file, an empty file.
void makeTree(const TempDir& dir)
{
    dir.write(QStringLiteral("src/a.txt"), "alpha");
    dir.write(QStringLiteral("src/sub/b.bin"), QByteArray(5000, 'b'));
    dir.write(QStringLiteral("src/.hidden"), "h");
    dir.write(QStringLiteral("src/empty"), QByteArray());
}

void expectTree(const QString& root)
{
    EXPECT_EQ(readAll(root + "/a.txt"), "alpha");
    EXPECT_EQ(readAll(root + "/sub/b.bin"), QByteArray(5000, 'b'));
    EXPECT_EQ(readAll(root + "/.hidden"), "h");
    EXPECT_TRUE(QFileInfo(root + "/empty").isFile());
    EXPECT_EQ(QFileInfo(root + "/empty").size(), 0);
}

TEST(FileArchive, TarGzipAfterAHeaderRoundTripsThroughTheSameDevice)
{
    TempDir dir;
    makeTree(dir);
    const QString path = dir.filePath("file.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(29, 'H'));
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::TarGzip));
        ASSERT_TRUE(archive.addPath(dir.filePath("src"), QStringLiteral("tree")));
        ASSERT_TRUE(archive.addData("in memory", QStringLiteral("data.txt")));
        ASSERT_TRUE(archive.addEmptyFile(QStringLiteral("placeholder.fa")));
        EXPECT_EQ(archive.totalBytes(), 5 + 5000 + 1 + 0 + 9);
        EXPECT_EQ(archive.blockBytes(), 4096 * 5);
        ASSERT_TRUE(archive.close());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(29), QByteArray(29, 'H'));
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Read, &file, FileArchive::TarGzip));
    const QString out = dir.filePath("out");
    ASSERT_TRUE(archive.extractAll(out));
    expectTree(out + "/tree");
    EXPECT_EQ(readAll(out + "/data.txt"), "in memory");
    EXPECT_EQ(QFileInfo(out + "/placeholder.fa").size(), 0);
}

TEST(FileArchive, EveryFormatRoundTrips)
{
    for (int format : {FileArchive::TarGzip, FileArchive::Tar, FileArchive::Zip, FileArchive::SevenZip}) {
        SCOPED_TRACE(format);
        TempDir dir;
        makeTree(dir);
        const QString path = dir.filePath("archive");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            FileArchive archive;
            ASSERT_TRUE(archive.open(FileArchive::Write, &file, format));
            ASSERT_TRUE(archive.addPath(dir.filePath("src")));
            ASSERT_TRUE(archive.close());
        }
        ASSERT_TRUE(FileArchive::extractAll(path, dir.filePath("out"), format)) << FileArchive::lastError();
        expectTree(dir.filePath("out/src"));
    }
}

TEST(FileArchive, CountsBlocksPerEntry)
{
    TempDir dir;
    dir.write("f4097", QByteArray(4097, 'x'));
    dir.write("empty", QByteArray());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar));
    ASSERT_TRUE(archive.addPath(dir.filePath("empty")));
    EXPECT_EQ(archive.totalBytes(), 0);
    EXPECT_EQ(archive.blockBytes(), 0);
    ASSERT_TRUE(archive.addPath(dir.filePath("f4097")));
    EXPECT_EQ(archive.totalBytes(), 4097);
    EXPECT_EQ(archive.blockBytes(), 8192);
    ASSERT_TRUE(archive.close());
}

TEST(FileArchive, StateAndArgumentErrors)
{
    TempDir dir;
    FileArchive closed;
    EXPECT_TRUE(closed.close());
    EXPECT_FALSE(closed.addPath(dir.filePath("x")));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongState);
    EXPECT_FALSE(closed.addData("x", "x"));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongState);

    QByteArray sink;
    FileArchive writer;
    const auto collect = [&](const void* data, int64_t length) {
        sink.append(static_cast<const char*>(data), length);
        return length;
    };
    EXPECT_FALSE(writer.openWriter(collect, FileArchive::Tar, FileArchive::StoredGzip));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::BadArgument);
    EXPECT_FALSE(writer.openWriter(collect, 4));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::BadArgument);

    ASSERT_TRUE(writer.openWriter(collect, FileArchive::Tar));
    EXPECT_FALSE(writer.openWriter(collect, FileArchive::Tar));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongState);
    EXPECT_FALSE(writer.addPath(dir.filePath("missing")));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::BadPath);
    EXPECT_TRUE(writer.addData("still usable", "a.txt"));
    EXPECT_TRUE(writer.close());
    EXPECT_TRUE(sink.contains("still usable"));
}

TEST(FileArchive, StoredGzipKeepsTheBytesUncompressed)
{
    QByteArray sink;
    FileArchive writer;
    ASSERT_TRUE(writer.openWriter(
        [&](const void* data, int64_t length) {
            sink.append(static_cast<const char*>(data), length);
            return length;
        },
        FileArchive::TarGzip, FileArchive::StoredGzip));
    const QByteArray payload(3000, 'z');
    ASSERT_TRUE(writer.addData(payload, "z.txt"));
    ASSERT_TRUE(writer.close());
    EXPECT_TRUE(sink.startsWith("\x1f\x8b"));
    EXPECT_TRUE(sink.contains(payload));

    TempDir dir;
    qint64 offset = 0;
    ASSERT_TRUE(FileArchive::extractAll(
        [&](const void** buffer) -> int64_t {
            *buffer = sink.constData() + offset;
            const int64_t n = std::min<int64_t>(100, sink.size() - offset);
            offset += n;
            return n;
        },
        dir.path(), FileArchive::TarGzip));
    EXPECT_EQ(readAll(dir.filePath("z.txt")), payload);
}

TEST(FileArchive, ListsAndExtractsOneFile)
{
    TempDir dir;
    makeTree(dir);
    const QString path = dir.filePath("a.tgz");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::TarGzip));
        ASSERT_TRUE(archive.addFolderUnder(dir.filePath("src"), "top"));
        ASSERT_TRUE(archive.close());
    }
    QStringList names{"stale"};
    ASSERT_TRUE(FileArchive::listEntries(path, names));
    EXPECT_TRUE(names.contains("top/src/a.txt"));
    EXPECT_TRUE(names.contains("top/src/sub/b.bin"));
    EXPECT_FALSE(names.contains("stale"));

    ASSERT_TRUE(FileArchive::extractFile(path, "top/src/sub/b.bin", dir.filePath("one")));
    EXPECT_EQ(readAll(dir.filePath("one/top/src/sub/b.bin")), QByteArray(5000, 'b'));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("one/top/src/a.txt")));
    EXPECT_FALSE(FileArchive::extractFile(path, "top/src/sub", dir.filePath("two")));
    EXPECT_FALSE(FileArchive::extractFile(path, "absent", dir.filePath("two")));

    EXPECT_FALSE(FileArchive::listEntries(dir.filePath("src/a.txt"), names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(FileArchive::lastError(), FileArchive::OpenFailed);
}

// Writes an archive with raw libarchive calls, so that it can hold what FileArchive never writes.
struct RawEntry {
    const char* path;
    mode_t type;
    const char* data = "";
    const char* symlink = nullptr;
    const char* hardlink = nullptr;
};

QString writeRawArchive(const TempDir& dir, const char* name, int format, const std::vector<RawEntry>& entries)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    archive* a = archive_write_new();
    switch (format) {
    case FileArchive::TarGzip:
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
        break;
    case FileArchive::Zip: archive_write_set_format_zip(a); break;
    default: archive_write_set_format_7zip(a); break;
    }
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const RawEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path);
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (e.symlink)
            archive_entry_set_symlink(entry, e.symlink);
        if (e.hardlink)
            archive_entry_set_hardlink(entry, e.hardlink);
        const size_t size = e.type == AE_IFREG && !e.hardlink ? strlen(e.data) : 0;
        archive_entry_set_size(entry, la_int64_t(size));
        archive_write_header(a, entry);
        if (size)
            archive_write_data(a, e.data, size);
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return path;
}

TEST(FileArchive, RefusesEntriesThatLeaveTheTargetFolder)
{
    const std::vector<std::vector<RawEntry>> hostile = {
        {{"ok.txt", AE_IFREG, "fine"}, {"../evil", AE_IFREG, "x"}},
        {{"/tmp/../evil", AE_IFREG, "x"}},
        {{"a/../../evil", AE_IFREG, "x"}},
        {{"link", AE_IFLNK, "", "/etc"}},
        {{"d/link", AE_IFLNK, "", "../../evil"}},
        {{"d/link", AE_IFLNK, "", "/etc/passwd"}}, // absolute, below the top level
        {{"d/e/link", AE_IFLNK, "", "/d/e"}},
        {{"hard", AE_IFREG, "", nullptr, "../evil"}},
    };
    for (int format : {FileArchive::TarGzip, FileArchive::Zip, FileArchive::SevenZip}) {
        for (size_t i = 0; i < hostile.size(); ++i) {
            if (format != FileArchive::TarGzip && hostile[i].front().hardlink)
                continue; // only tar carries hard links
            SCOPED_TRACE(testing::Message() << "format " << format << " case " << i);
            TempDir dir;
            const QString archivePath = writeRawArchive(dir, "hostile", format, hostile[i]);
            const QString target = dir.mkdir("inner/target");
            EXPECT_FALSE(FileArchive::extractAll(archivePath, target, format));
            EXPECT_EQ(FileArchive::lastError(), FileArchive::UnsafeEntry);
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("inner/evil")));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("evil")));
            EXPECT_FALSE(QFileInfo(target + "/link").isSymLink());
        }
    }
}

TEST(FileArchive, DoesNotWriteThroughALinkInTheTargetFolder)
{
    TempDir dir;
    const QString outside = dir.mkdir("outside");
    const QString target = dir.mkdir("target");
    ASSERT_TRUE(QFile::link(outside, target + "/inner"));
    const QString archivePath = writeRawArchive(dir, "a.tgz", FileArchive::TarGzip, {{"inner/file", AE_IFREG, "x"}});
    EXPECT_FALSE(FileArchive::extractAll(archivePath, target, FileArchive::TarGzip));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::UnsafeEntry);
    EXPECT_FALSE(QFileInfo::exists(outside + "/file"));
}

TEST(FileArchive, InsideLinksAreSkippedNotCreated)
{
    TempDir dir;
    const QString archivePath = writeRawArchive(
        dir, "a.tgz", FileArchive::TarGzip, {{"a.txt", AE_IFREG, "a"}, {"sub/link", AE_IFLNK, "", "../a.txt"}});
    ASSERT_TRUE(FileArchive::extractAll(archivePath, dir.filePath("t"), FileArchive::TarGzip));
    EXPECT_EQ(readAll(dir.filePath("t/a.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("t/sub/link")));
}

// A regular file that cannot be opened for reading, even by an administrator; empty when the
// system offers none.
QString unreadableFile(const TempDir& dir)
{
    const QString path = dir.write("locked.bin", "secret");
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return path;
    const QString sysfs = QStringLiteral("/sys/bus/pci/rescan");
    QFile sys(sysfs);
    if (QFileInfo(sysfs).isFile() && !sys.open(QIODevice::ReadOnly))
        return sysfs;
    return QString();
}

TEST(FileArchive, ASourceThatCannotBeOpenedLeavesNoEntry)
{
    TempDir dir;
    const QString unreadable = unreadableFile(dir);
    if (unreadable.isEmpty())
        GTEST_SKIP() << "no unreadable file can be made here";
    const QString path = dir.filePath("a.tar");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::Tar));
        ASSERT_TRUE(archive.addData("before", "before.txt"));
        EXPECT_FALSE(archive.addPath(unreadable, "unreadable.bin"));
        EXPECT_EQ(FileArchive::lastError(), FileArchive::OpenFailed);
        EXPECT_FALSE(archive.errorString().isEmpty());
        ASSERT_TRUE(archive.addData("after", "after.txt"));
        ASSERT_TRUE(archive.close());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    FileArchive reader;
    ASSERT_TRUE(reader.open(FileArchive::Read, &file, FileArchive::Tar));
    QStringList names;
    ASSERT_TRUE(reader.listEntries(names));
    EXPECT_EQ(names, QStringList({"before.txt", "after.txt"}));
}

TEST(FileArchive, OutputReadsWithBsdtar)
{
    const QString bsdtar = QStandardPaths::findExecutable("bsdtar");
    if (bsdtar.isEmpty())
        GTEST_SKIP() << "bsdtar is not installed";
    TempDir dir;
    makeTree(dir);
    const QString path = dir.filePath("a.tgz");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::TarGzip));
        ASSERT_TRUE(archive.addPath(dir.filePath("src")));
        ASSERT_TRUE(archive.close());
    }
    dir.mkdir("bsd");
    QProcess tar;
    tar.setWorkingDirectory(dir.filePath("bsd"));
    tar.start(bsdtar, {"-xzf", path});
    ASSERT_TRUE(tar.waitForFinished());
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().constData();
    expectTree(dir.filePath("bsd/src"));
}

// A compressed archive of a few hundred KiB that unpacks to 256 MiB of zeros, made by the
// system's tar with gzip.
QString writeZeroBomb(const TempDir& dir)
{
    const QString source = dir.mkdir("bomb_source");
    {
        QFile big(source + "/zeros");
        if (!big.open(QIODevice::WriteOnly) || !big.resize(qint64(256) << 20))
            return QString();
    }
    const QString archivePath = dir.filePath("bomb.tgz");
    QProcess tar;
    tar.start(QStringLiteral("tar"), {"-czf", archivePath, "-C", source, "zeros"});
    if (!tar.waitForFinished(60000) || tar.exitCode() != 0)
        return QString();
    QFile::remove(source + "/zeros");
    return archivePath;
}

TEST(FileArchive, LimitsStopAnEntryThatIsTooLarge)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tar")).isEmpty())
        GTEST_SKIP() << "no tar on this system";
    TempDir dir;
    const QString bomb = writeZeroBomb(dir);
    ASSERT_FALSE(bomb.isEmpty());
    ASSERT_LT(QFileInfo(bomb).size(), qint64(2) << 20);

    FileArchive::Limits limits;
    limits.maxEntryBytes = 1 << 20;
    QStringList names;
    EXPECT_FALSE(FileArchive::listEntries(bomb, names, limits));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::LimitExceeded);
    EXPECT_TRUE(names.isEmpty());
    const QString target = dir.mkdir("target");
    EXPECT_FALSE(FileArchive::extractFile(bomb, QStringLiteral("zeros"), target, limits));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::LimitExceeded);
    EXPECT_FALSE(QFileInfo::exists(target + "/zeros"));

    // The total counts every entry met, also those passed over on the way to another.
    FileArchive::Limits total;
    total.maxTotalBytes = 1 << 20;
    EXPECT_FALSE(FileArchive::extractFile(bomb, QStringLiteral("other"), target, total));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::LimitExceeded);
}

TEST(FileArchive, LimitsCountEntriesAndLetSmallArchivesThrough)
{
    TempDir dir;
    std::vector<RawEntry> entries;
    std::vector<QByteArray> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(QByteArray("file") + QByteArray::number(i));
    for (const QByteArray& name : names)
        entries.push_back({name.constData(), AE_IFREG, "12345"});
    const QString archivePath = writeRawArchive(dir, "five.tgz", FileArchive::TarGzip, entries);

    struct Case {
        FileArchive::Limits limits;
        bool ok;
    };
    const Case cases[] = {
        {{5, 5, 25}, true},
        {{4, -1, -1}, false},
        {{-1, 4, -1}, false},
        {{-1, -1, 24}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limits.maxEntries << " " << c.limits.maxEntryBytes << " "
                                        << c.limits.maxTotalBytes);
        QStringList listed;
        EXPECT_EQ(FileArchive::listEntries(archivePath, listed, c.limits), c.ok);
        EXPECT_EQ(listed.size(), c.ok ? 5 : 0);
        const QString target = dir.mkdir(QStringLiteral("t%1").arg(qint64(&c - cases)));
        EXPECT_EQ(FileArchive::extractFile(archivePath, QStringLiteral("file4"), target, c.limits), c.ok);
        EXPECT_EQ(QFileInfo::exists(target + "/file4"), c.ok);
        if (c.ok) {
            EXPECT_EQ(readAll(target + "/file4"), "12345");
        }
    }
}

} // namespace
