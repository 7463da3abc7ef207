#include "nimbet_core/ResourceManager.h"

#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/io/FileArchive.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

using TestSupport::TempDir;

constexpr uint32_t Background = 2;
constexpr uint32_t Media = 4;
constexpr uint32_t Font = 8;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList archiveEntries(const QByteArray& tar)
{
    QBuffer buffer;
    buffer.setData(tar);
    buffer.open(QIODevice::ReadOnly);
    FileArchive reader;
    QStringList names;
    if (reader.open(FileArchive::Read, &buffer, FileArchive::Tar))
        reader.listEntries(names);
    return names;
}

TEST(ResourceManager, FingerprintCoversTheFirstMebibyteAndTheSize)
{
    TempDir dir;
    QByteArray big(1024 * 1024 + 10, 'a');
    const QString a = dir.write("a", big);
    big[1024 * 1024 + 5] = 'b';
    const QString b = dir.write("b", big);
    EXPECT_EQ(ResourceManager::contentHash(a), ResourceManager::contentHash(b));
    EXPECT_EQ(ResourceManager::contentHash(a), ResourceManager::contentHash(readAll(a)));
    EXPECT_NE(ResourceManager::contentHash(a), ResourceManager::contentHash(dir.write("c", big + "x")));
    EXPECT_EQ(ResourceManager::contentHash(dir.filePath("missing")), QByteArray());
    EXPECT_EQ(ResourceManager::contentHash(dir.path()), QByteArray());
}

TEST(ResourceManager, EqualFingerprintsAreComparedInFullBeforeReuse)
{
    TempDir dir;
    QByteArray big(1024 * 1024 + 10, 'a');
    const QString a = dir.write("a.png", big);
    const QString a2 = dir.write("copy.png", big);
    big[1024 * 1024 + 5] = 'b';
    const QString b = dir.write("b.png", big);
    ResourceManager manager;
    const QUuid ka = manager.addFile(a);
    EXPECT_EQ(manager.addFile(a2), ka) << "equal content is stored once";
    const QUuid kb = manager.addFile(b);
    EXPECT_NE(kb, ka) << "same fingerprint, different content";
    EXPECT_EQ(manager.findUuidByFile(b), kb);
    EXPECT_EQ(manager.findUuidByFile(a2), ka);
    EXPECT_EQ(manager.resourcePath(kb), b);

    const QUuid data = manager.addData(dir.mkdir("store"), QByteArray("bytes"));
    EXPECT_EQ(manager.addData(dir.filePath("store"), QByteArray("bytes")), data);
    EXPECT_EQ(readAll(dir.filePath("store/" + data.toString())), "bytes");
    EXPECT_TRUE(manager.addData(dir.filePath("no/such/folder"), QByteArray("other")).isNull());
}

TEST(ResourceManager, UseCountsAndTypeBits)
{
    TempDir dir;
    ResourceManager manager;
    const QUuid key = manager.addFile(dir.write("m.mov", "movie"));
    manager.updateUse(key, Media, false);
    EXPECT_EQ(manager.record(key)->typeMask, 0u);
    manager.updateUse(key, Media, true);
    manager.updateUse(key, Media, true);
    manager.updateUse(key, Media, false);
    EXPECT_EQ(manager.record(key)->typeMask, Media);
    EXPECT_TRUE(manager.isUsed(key, Media | Font));
    EXPECT_FALSE(manager.isUsed(key, Font));
    manager.updateUse(key, Media, false);
    EXPECT_EQ(manager.record(key)->typeMask, 0u);
    EXPECT_FALSE(manager.isUsed(key, Media));
    manager.updateUse(QUuid::createUuid(), Media, true); // no record: nothing
    EXPECT_EQ(manager.size(), 1u);
}

TEST(ResourceManager, CheckResourceStatuses)
{
    TempDir dir;
    ResourceManager manager;
    const QString path = dir.write("bg.png", "one");
    EXPECT_EQ(manager.checkResource(Background, QUuid(), path).second, ResourceManager::Unchanged);
    EXPECT_EQ(manager.size(), 0u);
    const QUuid key = QUuid::createUuid();
    EXPECT_EQ(manager.checkResource(Background, key, dir.filePath("missing")).second, ResourceManager::SourceUnreadable);
    EXPECT_EQ(manager.checkResource(Background, key, path).second, ResourceManager::NewlyRecorded);
    EXPECT_EQ(manager.record(key)->typeMask, Background);
    EXPECT_EQ(manager.checkResource(Media, key, path).second, ResourceManager::Unchanged);
    EXPECT_EQ(manager.record(key)->typeMask, Background | Media);
    dir.write("bg.png", "two");
    EXPECT_EQ(manager.checkResource(Background, key, path), std::make_pair(key, int(ResourceManager::SourceChanged)));
    EXPECT_FALSE(manager.matchesFile(path, key));
}

TEST(ResourceManager, StoresUsedResourcesUnderTheirKeys)
{
    TempDir dir;
    ResourceManager manager;
    const QUuid withSuffix = manager.addFile(dir.write("a.tar.gz", "archive"));
    const QUuid noSuffix = manager.addFile(dir.write("plain", "plain"));
    const QUuid question = manager.addFile(dir.write("q.p?ng", "question"));
    const QUuid unused = manager.addFile(dir.write("unused.png", "unused"));
    const QUuid otherType = manager.addFile(dir.write("font.ttf", "font"));
    for (const QUuid& k : {withSuffix, noSuffix, question})
        manager.updateUse(k, Media, true);
    manager.updateUse(otherType, Font, true);

    const QString store = dir.filePath("project/resources");
    EXPECT_TRUE(manager.storeResources(store, Media | Background).isEmpty());
    EXPECT_EQ(readAll(store + "/" + withSuffix.toString() + ".tar.gz"), "archive");
    EXPECT_EQ(readAll(store + "/" + noSuffix.toString()), "plain");
    EXPECT_EQ(readAll(store + "/" + question.toString() + ".png"), "question");
    EXPECT_FALSE(QFileInfo::exists(store + "/" + unused.toString() + ".png"));
    EXPECT_TRUE(manager.record(withSuffix)->sourcePath.isEmpty());
    EXPECT_EQ(manager.resourcePath(withSuffix), store + "/" + withSuffix.toString() + ".tar.gz");
    EXPECT_EQ(manager.storedUuids(), (std::set<QUuid>{withSuffix, noSuffix, question}));
    EXPECT_TRUE(manager.hasStoredResources(Media));
    EXPECT_FALSE(manager.hasStoredResources(Font));

    // Dropping the type from the mask unmarks the copies; clearing deletes them.
    manager.storeResources(store, Font);
    EXPECT_TRUE(manager.storedUuids().count(otherType));
    EXPECT_FALSE(manager.storedUuids().count(withSuffix));
    manager.clear();
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_FALSE(QFileInfo::exists(store + "/" + withSuffix.toString() + ".tar.gz"));
    EXPECT_TRUE(QFileInfo::exists(store + "/" + otherType.toString() + ".ttf"));

    ResourceManager loaded;
    loaded.loadFolder(store);
    dir.write("project/resources/not-a-key.txt", "x");
    EXPECT_EQ(loaded.storedUuids(), std::set<QUuid>{otherType});
    EXPECT_EQ(loaded.resourcePath(otherType), store + "/" + otherType.toString() + ".ttf");
}

TEST(ResourceManager, AFolderThatCannotBeMadeStoresNothing)
{
    TempDir dir;
    ResourceManager manager;
    const QUuid key = manager.addFile(dir.write("a.png", "a"));
    manager.updateUse(key, Media, true);
    dir.write("blocker", "a file where the folder should be");
    const QStringList notStored = manager.storeResources(dir.filePath("blocker/resources"), Media);
    EXPECT_EQ(notStored, QStringList{dir.filePath("a.png")});
    EXPECT_EQ(manager.record(key)->sourcePath, dir.filePath("a.png"));
    EXPECT_TRUE(manager.record(key)->storedPath.isEmpty());
}

TEST(ResourceManager, PathsNamedByAProjectAreNotReadIntoTheProject)
{
    TempDir dir;
    ResourceManager manager;
    const QString secret = dir.write("home/.ssh/id_rsa", "private key");
    const QUuid key = QUuid::createUuid();
    ASSERT_EQ(manager.checkResource(Media, key, secret).second, ResourceManager::NewlyRecorded);
    manager.updateUse(key, Media, true);
    EXPECT_FALSE(manager.isSourceTrusted(key));

    EXPECT_EQ(manager.storeResources(dir.filePath("p/resources"), Media), QStringList{secret});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("p/resources/" + key.toString())));
    QByteArray tar;
    QStringList skipped;
    {
        FileArchive archive;
        ASSERT_TRUE(archive.openWriter(
            [&](const void* d, int64_t n) {
                tar.append(static_cast<const char*>(d), n);
                return n;
            },
            FileArchive::Tar));
        EXPECT_TRUE(manager.writeToArchive(archive, "resources", Media, {}, {}, nullptr, &skipped));
        archive.close();
    }
    EXPECT_EQ(skipped, QStringList{secret});
    EXPECT_FALSE(tar.contains("private key"));

    // Once the user has chosen the file, it is stored.
    manager.setSourceTrusted(key);
    EXPECT_TRUE(manager.storeResources(dir.filePath("p/resources"), Media).isEmpty());
    EXPECT_EQ(readAll(dir.filePath("p/resources/" + key.toString())), "private key");
}

TEST(ResourceManager, WritesIntoArchivesAndReportsWhatItPassesOver)
{
    TempDir dir;
    ResourceManager manager;
    const QUuid a = manager.addFile(dir.write("a.png", "content of a"));
    const QUuid b = manager.addFile(dir.write("b.png", "content of b"));
    const QUuid gone = manager.addFile(dir.write("gone.png", "content of gone"));
    const QUuid unused = manager.addFile(dir.write("unused.png", "content of unused"));
    for (const QUuid& k : {a, b, gone})
        manager.updateUse(k, Background, true);
    QFile::remove(dir.filePath("gone.png"));

    QByteArray tar;
    QStringList skipped;
    FileArchive archive;
    ASSERT_TRUE(archive.openWriter(
        [&](const void* d, int64_t n) {
            tar.append(static_cast<const char*>(d), n);
            return n;
        },
        FileArchive::Tar));
    ProgressHandler progress([](uint64_t, uint64_t, void*) {}, nullptr, nullptr);
    EXPECT_TRUE(manager.writeToArchive(archive, "resources", Background, {unused}, {b, unused}, &progress, &skipped));
    ASSERT_TRUE(archive.close());
    EXPECT_EQ(progress.depth(), 0);
    EXPECT_EQ(skipped, QStringList{dir.filePath("gone.png")});
    EXPECT_EQ(archiveEntries(tar), QStringList({"resources/" + b.toString() + ".png",
                                                "resources/" + unused.toString() + ".png",
                                                "resources/" + a.toString() + ".png"}));
    // Contents are looked for by text that cannot occur in a key's hex digits.
    EXPECT_TRUE(tar.contains("content of a"));
    EXPECT_FALSE(tar.contains("content of b"));
    EXPECT_FALSE(tar.contains("content of unused"));
}

TEST(ResourceManager, ExportAndRelocate)
{
    TempDir dir;
    ResourceManager manager;
    const QUuid key = manager.addFile(dir.write("src/photo.jpg", "photo"));
    manager.updateUse(key, Background, true);
    manager.storeResources(dir.filePath("old/resources"), Background);
    const QString out = dir.mkdir("out");
    const QString first = manager.exportResource(out, key, QString());
    EXPECT_EQ(first, out + "/" + key.toString() + ".jpg");
    QFile::remove(dir.filePath("old/resources/" + key.toString() + ".jpg"));
    EXPECT_EQ(manager.exportResource(out, key, QString()), first) << "an existing copy is reused";
    dir.write("old/resources/" + key.toString() + ".jpg", "photo");
    EXPECT_EQ(manager.exportResource(out, key, "/somewhere/photo.jpg"), out + "/photo.jpg");
    EXPECT_EQ(manager.exportResource(out, key, "/elsewhere/photo.jpg"), out + "/photo(1).jpg");
    EXPECT_EQ(manager.exportResource(out, QUuid(), QString()), QString());
    EXPECT_EQ(manager.exportResource(out, manager.addFile(dir.write("x", "x")), QString()), QString()) << "not stored";

    ResourceManager copy = manager;
    copy.relocate(dir.filePath("old"), dir.filePath("new"));
    EXPECT_EQ(copy.resourcePath(key), dir.filePath("new/resources/" + key.toString() + ".jpg"));
    EXPECT_EQ(manager.resourcePath(key), dir.filePath("old/resources/" + key.toString() + ".jpg"));
    copy.relocate(dir.filePath("ne"), dir.filePath("zzz"));
    EXPECT_EQ(copy.resourcePath(key), dir.filePath("new/resources/" + key.toString() + ".jpg"));
}

} // namespace
