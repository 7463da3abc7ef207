// The frame-array files on disk, through real files and real memory maps: names, header bytes,
// frame lookup, damaged files, replacing an array while it is read (on another thread), slot
// filtering, deletion and its undo.

#include "playback/FrameArrayStore.h"

#include "programming/FrameArray.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <atomic>
#include <thread>

namespace {

using FrameArrayStore::Reference;

const QUuid IdA(QStringLiteral("{0b6d1e7a-2c44-4f1e-9a0e-5d3c2b1a0f01}"));
const QUuid IdB(QStringLiteral("{9f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a02}"));
const QUuid IdC(QStringLiteral("{1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c03}"));

class FrameArrayStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FrameArrayStore::clear();
        ASSERT_TRUE(dir.isValid());
        folder = dir.mkdir(QStringLiteral("work/framearrays")) + "/";
    }
    void TearDown() override { FrameArrayStore::clear(); }

    QString path(const QUuid& id, const char* extension) const
    {
        return folder + id.toString(QUuid::WithBraces) + QString::fromLatin1(extension);
    }
    bool exists(const QUuid& id, const char* extension) const { return QFileInfo::exists(path(id, extension)); }

    // Builds a main array: frame f, byte b holds base + f * width + b.
    void build(quint32 number, const QUuid& id, quint32 width, quint32 frames, quint8 base = 0)
    {
        Reference ref;
        ASSERT_EQ(FrameArrayStore::create(number, folder, id, width, frames, ref), 1);
        std::vector<quint8> frame(width);
        for (quint32 f = 0; f < frames; ++f) {
            for (quint32 b = 0; b < width; ++b)
                frame[b] = quint8(base + f * width + b);
            FrameArrayStore::writeBytes(ref, f, 0, width, frame.data());
        }
        FrameArrayStore::completeWrite(ref);
    }

    // A file written directly: magic (little-endian), width and count (big-endian), the bytes.
    QString writeRaw(const QUuid& id, quint32 magic, quint32 width, quint32 frames, const QByteArray& data)
    {
        QByteArray bytes(12, '\0');
        qToLittleEndian<quint32>(magic, bytes.data());
        qToBigEndian<quint32>(width, bytes.data() + 4);
        qToBigEndian<quint32>(frames, bytes.data() + 8);
        return dir.write(QStringLiteral("work/framearrays/") + id.toString(QUuid::WithBraces) + ".fa", bytes + data);
    }

    TestSupport::TempDir dir;
    QString folder;
};

TEST_F(FrameArrayStoreTest, FileNamesHeaderAndCompletion)
{
    EXPECT_EQ(FrameArrayStore::filePath("/w/framearrays/", IdA, false),
              "/w/framearrays/{0b6d1e7a-2c44-4f1e-9a0e-5d3c2b1a0f01}.fa");
    EXPECT_EQ(FrameArrayStore::filePath("/w/framearrays/", IdA, true),
              "/w/framearrays/{0b6d1e7a-2c44-4f1e-9a0e-5d3c2b1a0f01}.ffa");

    Reference ref;
    ASSERT_EQ(FrameArrayStore::create(7, folder, IdA, 6, 3, ref), 1);
    ASSERT_TRUE(ref);
    FrameArrayStore::writePixel(ref, 1, 2, 0xAA, 0xBB, 0xCC);
    FrameArrayStore::writePixel(ref, 2, 0, 1, 1, 1); // past the stride: ignored
    // Until the build completes, the array has no file under its name.
    EXPECT_FALSE(exists(IdA, ".fa"));
    EXPECT_TRUE(FrameArrayStore::openForPlayback(7, folder) == nullptr);
    FrameArrayStore::completeWrite(ref);
    ref.reset();

    const QByteArray bytes = TestSupport::readAll(path(IdA, ".fa"));
    QByteArray expected = TestSupport::hexBytes("9B668155 00000006 00000003");
    expected += QByteArray(15, '\0') + TestSupport::hexBytes("AABBCC");
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(QFileInfo::exists(path(IdA, ".fa.part")));

    const Reference read = FrameArrayStore::openForPlayback(7, folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->file()->frameStride(), 6u);
    EXPECT_EQ(read->file()->frameCount(), 3u);
    EXPECT_EQ(FrameArrayStore::readChannel(read, 5, 0x10000), 0xCC);
}

TEST_F(FrameArrayStoreTest, InterruptedBuildIsNeverTakenAsBuilt)
{
    {
        Reference ref;
        ASSERT_EQ(FrameArrayStore::create(3, folder, IdA, 4, 2, ref), 1);
        // A second build of the number while the first still writes fails and changes nothing.
        Reference second;
        EXPECT_EQ(FrameArrayStore::create(3, folder, IdB, 4, 2, second), -1);
        EXPECT_FALSE(second);
        EXPECT_EQ(FrameArrayStore::entry(3)->main, IdA);
        // Dropped without completing: cancelled.
    }
    EXPECT_FALSE(exists(IdA, ".fa"));
    EXPECT_FALSE(QFileInfo::exists(path(IdA, ".fa.part")));
    // The same identifier is built again rather than reported as done.
    Reference again;
    EXPECT_EQ(FrameArrayStore::create(3, folder, IdA, 4, 2, again), 1);
    FrameArrayStore::completeWrite(again);
    again.reset();
    EXPECT_TRUE(exists(IdA, ".fa"));

    // A half-written temporary left by a crash is neither read nor taken as built.
    dir.write(QStringLiteral("work/framearrays/") + IdB.toString(QUuid::WithBraces) + ".fa.part", QByteArray(20, 'x'));
    FrameArrayStore::clear();
    Reference fresh;
    EXPECT_EQ(FrameArrayStore::create(4, folder, IdB, 4, 2, fresh), 1);
}

TEST_F(FrameArrayStoreTest, CreateOfABuiltArrayDoesNothing)
{
    build(1, IdA, 2, 2);
    Reference ref;
    EXPECT_EQ(FrameArrayStore::create(1, folder, IdA, 2, 2, ref), 0);
    EXPECT_FALSE(ref);

    // An unregistered number whose file exists is registered, unopened.
    FrameArrayStore::clear();
    EXPECT_EQ(FrameArrayStore::create(9, folder, IdA, 2, 2, ref), 0);
    const auto entry = FrameArrayStore::entry(9);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->main, IdA);
    EXPECT_EQ(entry->file->openCount(), 0);
    EXPECT_FALSE(entry->file->isOpen());

    // A null identifier names no file.
    EXPECT_EQ(FrameArrayStore::create(10, folder, QUuid(), 2, 2, ref), -1);
    EXPECT_EQ(FrameArrayStore::entry(10), nullptr);
}

TEST_F(FrameArrayStoreTest, FrameLookupByPosition)
{
    struct Case {
        quint32 frames;
        qint32 position;
        quint32 channel;
        int expected; // frame number, or -1 for a read of 0
    };
    const Case cases[] = {
        {3, 0, 0, 0},          {3, 0x8000, 0, 1},  {3, 0x10000, 0, 2}, {3, 0x14000, 0, -1},
        {3, 0x7FFFFFFF, 1, -1}, {3, -1, 0, -1},    {3, -0x10000, 0, -1}, {2, 0x8000, 1, 1},
        {2, 0x7FFF, 0, 0},     {1, 0, 2, 0},       {1, 0x10000, 2, 0}, {1, 0x30000, 0, 0},
        {3, 0, 3, -1}, // the channel equal to the stride
    };
    quint32 number = 20;
    for (const Case& c : cases) {
        const QUuid id = QUuid::createUuidV5(IdA, QString::number(number));
        build(number, id, 3, c.frames, 1);
        const Reference ref = FrameArrayStore::openForPlayback(number, folder, -1, -1);
        ASSERT_TRUE(ref) << number;
        const int expected = c.expected < 0 ? 0 : 1 + c.expected * 3 + int(c.channel);
        EXPECT_EQ(FrameArrayStore::readChannel(ref, c.channel, c.position), expected)
            << c.frames << " frames, position " << c.position << ", channel " << c.channel;
        ++number;
    }
    EXPECT_EQ(FrameArrayStore::readChannel(Reference(), 0, 0), 0);
}

TEST_F(FrameArrayStoreTest, DamagedFilesAreRefusedOrReadAsZero)
{
    // Wrong magic: refused and left on disk.
    const QString wrong = writeRaw(IdA, 0x12345678, 1, 1, "\x05");
    EXPECT_FALSE(FrameArrayStore::openByIdentifier(folder, IdA));
    EXPECT_TRUE(QFileInfo::exists(wrong));

    // Shorter than the header.
    dir.write(QStringLiteral("work/framearrays/") + IdB.toString(QUuid::WithBraces) + ".fa",
              TestSupport::hexBytes("9B668155 0000"));
    EXPECT_FALSE(FrameArrayStore::openByIdentifier(folder, IdB));

    // A header promising more frames than the file holds: only the bytes present are read.
    writeRaw(IdC, 0x5581669B, 4, 1000, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    Reference ref = FrameArrayStore::openByIdentifier(folder, IdC);
    ASSERT_TRUE(ref);
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 3, 0), 4);
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 0, 0x41), 5); // frame 1
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 0, 0x10000), 0);
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 0xFFFFFFFF, 0), 0);
    // Whole frames: the present bytes only, never past the map.
    EXPECT_EQ(FrameArrayStore::frameAt(ref->file(), 0x41).size(), 4u);
    EXPECT_EQ(FrameArrayStore::frameAt(ref->file(), 0x41)[0], 5);
    EXPECT_TRUE(FrameArrayStore::frameAt(ref->file(), 0x81).empty());
    EXPECT_TRUE(FrameArrayStore::frameAt(ref->file(), -5).empty());
    ref.reset();

    // Header-only files (width 0 or frame count 0) open and read 0.
    const QUuid empty1 = QUuid::createUuidV5(IdA, QStringLiteral("w0"));
    const QUuid empty2 = QUuid::createUuidV5(IdA, QStringLiteral("f0"));
    writeRaw(empty1, 0x5581669B, 0, 5, {});
    writeRaw(empty2, 0x5581669B, 5, 0, {});
    for (const QUuid& id : {empty1, empty2}) {
        ref = FrameArrayStore::openByIdentifier(folder, id);
        ASSERT_TRUE(ref);
        EXPECT_EQ(FrameArrayStore::readChannel(ref, 0, 0), 0);
        EXPECT_EQ(FrameArrayStore::readChannel(ref, 0, 0x10000), 0);
    }

    // The pixel magic counts the width in 3-byte pixels.
    const QUuid pixels = QUuid::createUuidV5(IdA, QStringLiteral("px"));
    QByteArray frames(24, '\0');
    frames[12] = 0x42;
    writeRaw(pixels, 0x6669555A, 4, 2, frames);
    ref = FrameArrayStore::openByIdentifier(folder, pixels);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->file()->frameStride(), 12u);
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 0, 0x10000), 0x42);
    ref.reset();

    // Sizes whose product passes 64 bits (3-byte pixels, both at their largest) are refused, not
    // wrapped; the largest product that fits opens and reads what the file holds.
    const QUuid huge = QUuid::createUuidV5(IdA, QStringLiteral("huge"));
    writeRaw(huge, 0x6669555A, 0xFFFFFFFF, 0xFFFFFFFF, QByteArray(6, '\x07'));
    EXPECT_FALSE(FrameArrayStore::openByIdentifier(folder, huge));
    const QUuid largest = QUuid::createUuidV5(IdA, QStringLiteral("largest"));
    writeRaw(largest, 0x5581669B, 0xFFFFFFFF, 0xFFFFFFFF, QByteArray(6, '\x07'));
    ref = FrameArrayStore::openByIdentifier(folder, largest);
    ASSERT_TRUE(ref);
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 5, 0), 7);
    EXPECT_EQ(FrameArrayStore::readChannel(ref, 0, 0x40000000), 0);
}

TEST_F(FrameArrayStoreTest, SizeIsCappedAndWritesPastTheEndAreIgnored)
{
    Reference ref;
    ASSERT_EQ(FrameArrayStore::create(1, folder, IdA, 100000, 100000, ref), 1);
    const MappedFile* file = ref->file();
    EXPECT_EQ(file->dataSize(), 0x73333333 - 12);
    EXPECT_EQ(file->width(), 100000u);
    EXPECT_EQ(file->frameCount(), 100000u);
    const quint8 bytes[4] = {1, 2, 3, 4};
    FrameArrayStore::writeBytes(ref, 99999, 0, 4, bytes);          // past the cap
    FrameArrayStore::writeBytes(ref, 100000, 0, 4, bytes);         // past the frame count
    FrameArrayStore::writeBytes(ref, 0, 100000, 1, bytes);         // offset at the stride
    FrameArrayStore::writePixel(ref, 33333, 0, 1, 2, 3);           // 3 bytes past the stride
    FrameArrayStore::writeBytes(ref, 0, 99998, 2, bytes);          // the last two bytes of frame 0
    FrameArrayStore::completeWrite(ref);
    ref.reset();
    EXPECT_EQ(QFileInfo(path(IdA, ".fa")).size(), 0x73333333);
    const QByteArray head = TestSupport::readAll(path(IdA, ".fa")).left(12);
    EXPECT_EQ(head, TestSupport::hexBytes("9B668155 000186A0 000186A0"));
    QFile::remove(path(IdA, ".fa"));
}

// A new identifier while a reader is open: the reader keeps its frames; the old file goes when it
// lets go. The reader runs on its own thread while the builder fills the new file.
TEST_F(FrameArrayStoreTest, NewIdentifierWhileAReaderIsOpen)
{
    build(5, IdA, 16, 64, 0);
    Reference reader = FrameArrayStore::openForPlayback(5, folder);
    ASSERT_TRUE(reader);

    std::atomic<bool> building{true};
    std::atomic<int> wrongReads{0};
    std::thread playback([&] {
        Reference mine = std::move(reader);
        do {
            for (qint32 position = 0; position <= 0x10000; position += 0x400) {
                const quint32 frame = quint32((63ull * quint32(position) + 0x8000) >> 16);
                if (FrameArrayStore::readChannel(mine, 7, position) != quint8(frame * 16 + 7))
                    ++wrongReads;
            }
        } while (building.load());
    });

    Reference writer;
    ASSERT_EQ(FrameArrayStore::create(5, folder, IdB, 16, 64, writer), 1);
    std::vector<quint8> frame(16, 0xEE);
    for (quint32 f = 0; f < 64; ++f)
        FrameArrayStore::writeBytes(writer, f, 0, 16, frame.data());
    FrameArrayStore::completeWrite(writer);
    writer.reset();
    EXPECT_TRUE(exists(IdA, ".fa")); // still read
    building = false;
    playback.join();
    EXPECT_EQ(wrongReads.load(), 0);
    // The reader's reference went with its thread: the old file is gone.
    EXPECT_FALSE(exists(IdA, ".fa"));
    EXPECT_TRUE(exists(IdB, ".fa"));

    const Reference later = FrameArrayStore::openForPlayback(5, folder);
    ASSERT_TRUE(later);
    EXPECT_EQ(FrameArrayStore::readChannel(later, 7, 0), 0xEE);

    // Without readers, a new identifier deletes the old file at once.
    Reference none = FrameArrayStore::openForPlayback(5, folder);
    none.reset();
    const_cast<Reference&>(later).reset();
    Reference third;
    ASSERT_EQ(FrameArrayStore::create(5, folder, IdC, 1, 1, third), 1);
    EXPECT_FALSE(exists(IdB, ".fa"));
}

TEST_F(FrameArrayStoreTest, CopiesShareOneOpen)
{
    build(2, IdA, 1, 1, 9);
    Reference a = FrameArrayStore::openForPlayback(2, folder);
    Reference b = FrameArrayStore::openForPlayback(2, folder);
    const auto file = FrameArrayStore::entry(2)->file;
    EXPECT_EQ(file->openCount(), 2);
    Reference copy = a;
    EXPECT_EQ(file->openCount(), 2);
    a.reset();
    EXPECT_EQ(file->openCount(), 2);
    copy.reset();
    EXPECT_EQ(file->openCount(), 1);
    b.reset();
    EXPECT_EQ(file->openCount(), 0);
    EXPECT_FALSE(file->isOpen());
}

TEST_F(FrameArrayStoreTest, FilterBySelectionCopiesTheControllersPixels)
{
    // Six pixels of 3 bytes, two frames; fixtures 1 and 4 belong to the slot's controller.
    build(8, IdA, 18, 2, 0);
    const std::vector<std::vector<quint32>> pixels = {{1}, {2, 4}, {4}, {3}, {7}, {1, 9}};
    boost::dynamic_bitset<> fixtures(5);
    fixtures.set(1);
    fixtures.set(4);
    quint32 width = 0;
    const auto ranges = FrameArrayStore::selectionRanges(pixels, fixtures, width);
    EXPECT_EQ(ranges, (std::map<quint32, quint32>{{0, 9}, {15, 3}}));
    EXPECT_EQ(width, 12u);

    ASSERT_TRUE(FrameArrayStore::filterBySelection(8, folder, IdB, 3, pixels, fixtures));
    EXPECT_EQ(FrameArrayStore::entry(8)->slotIds[3], IdB);
    QByteArray expected = TestSupport::hexBytes("9B668155 0000000C 00000002");
    for (int f = 0; f < 2; ++f) {
        for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17})
            expected.append(char(f * 18 + b));
    }
    EXPECT_EQ(TestSupport::readAll(path(IdB, ".ffa")), expected);
    // The main file's read open was given back.
    EXPECT_EQ(FrameArrayStore::entry(8)->file->openCount(), 0);

    // Nothing selected: a header-only file with the main array's frame count.
    boost::dynamic_bitset<> none(2);
    ASSERT_TRUE(FrameArrayStore::filterBySelection(8, folder, IdC, 4, pixels, none));
    EXPECT_EQ(TestSupport::readAll(path(IdC, ".ffa")), TestSupport::hexBytes("9B668155 00000000 00000002"));
}

TEST_F(FrameArrayStoreTest, FilterByRangesKeepsExistingAndReplacesOld)
{
    build(8, IdA, 6, 1, 0);
    const std::map<quint32, quint32> ranges{{2, 2}};
    ASSERT_TRUE(FrameArrayStore::filterByRanges(8, folder, IdB, 0, 2, ranges));
    EXPECT_EQ(TestSupport::readAll(path(IdB, ".ffa")).mid(12), TestSupport::hexBytes("0203"));

    // A slot whose file exists only records the identifier.
    FrameArrayStore::removeFiltered(8, folder, 0);
    EXPECT_FALSE(exists(IdB, ".ffa"));
    dir.write(QStringLiteral("work/framearrays/") + IdB.toString(QUuid::WithBraces) + ".ffa", "kept");
    ASSERT_TRUE(FrameArrayStore::filterByRanges(8, folder, IdB, 0, 2, ranges));
    EXPECT_EQ(TestSupport::readAll(path(IdB, ".ffa")), QByteArray("kept"));
    EXPECT_EQ(FrameArrayStore::entry(8)->slotIds[0], IdB);

    // Another identifier for the slot deletes the old file first.
    ASSERT_TRUE(FrameArrayStore::filterByRanges(8, folder, IdC, 0, 1, {{5, 1}}));
    EXPECT_FALSE(exists(IdB, ".ffa"));
    EXPECT_EQ(TestSupport::readAll(path(IdC, ".ffa")).mid(12), TestSupport::hexBytes("05"));

    // Refused: unknown number, slotIds outside 0..39, ranges outside a frame or not adding up.
    const QUuid other = QUuid::createUuidV5(IdA, QStringLiteral("other"));
    EXPECT_FALSE(FrameArrayStore::filterByRanges(99, folder, other, 0, 2, ranges));
    EXPECT_FALSE(FrameArrayStore::filterByRanges(8, folder, other, 40, 2, ranges));
    EXPECT_FALSE(FrameArrayStore::filterByRanges(8, folder, other, -1, 2, ranges));
    EXPECT_FALSE(FrameArrayStore::filterByRanges(8, folder, other, 1, 2, {{5, 2}}));
    EXPECT_FALSE(FrameArrayStore::filterByRanges(8, folder, other, 1, 3, ranges));
    EXPECT_FALSE(exists(other, ".ffa"));
    EXPECT_EQ(FrameArrayStore::entry(8)->file->openCount(), 0);
}

TEST_F(FrameArrayStoreTest, MarkDeletedAndRestore)
{
    // A folder whose own name holds ".fa" is left alone.
    const QString odd = dir.mkdir(QStringLiteral("my.fa.project/framearrays")) + "/";
    for (const QString& base : {folder, odd}) {
        FrameArrayStore::clear();
        Reference ref;
        ASSERT_EQ(FrameArrayStore::create(4, base, IdA, 3, 1, ref), 1);
        FrameArrayStore::completeWrite(ref);
        ref.reset();
        ASSERT_TRUE(FrameArrayStore::filterByRanges(4, base, IdB, 2, 1, {{0, 1}}));
        const QStringList before = QDir(base).entryList(QDir::Files, QDir::Name);

        FrameArrayStore::markDeleted(4, base);
        EXPECT_EQ(QDir(base).entryList(QDir::Files, QDir::Name),
                  QStringList({IdA.toString(QUuid::WithBraces) + ".dfa", IdB.toString(QUuid::WithBraces) + ".dffa"}));
        FrameArrayStore::restoreDeleted(4, base);
        EXPECT_EQ(QDir(base).entryList(QDir::Files, QDir::Name), before);
        EXPECT_TRUE(QFileInfo::exists(odd));
    }
    // Unknown numbers: nothing happens.
    FrameArrayStore::markDeleted(77, folder);
}

class FrameArrayStoreArchiveTest : public FrameArrayStoreTest {
protected:
    void SetUp() override
    {
        FrameArrayStoreTest::SetUp();
        static const Archive::ArrayDefinition table[] = {
            {9, Archive::STORAGE_BINARY, QStringLiteral("framearray"), 1000},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.singleFile = false;
        config.binaryStreams = true;
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, table);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(db);
        FrameArrayStoreTest::TearDown();
    }
    quint32 add(Archive::ObjectBase* object)
    {
        quint32 id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr p(object);
        Archive::addObject(FrameArray::ArrayId, id, p, db);
        edit.commit();
        return id;
    }
    int db = -1;
};

TEST_F(FrameArrayStoreArchiveTest, OpenForPlaybackFindsTheArrayInTheProject)
{
    auto* array = new FrameArray();
    const QUuid id = array->getUuid(-1);
    const quint32 number = add(array);
    auto* unbuilt = new FrameArray();
    const quint32 unbuiltNumber = add(unbuilt);
    auto* cleared = new FrameArray();
    cleared->clearUuid(-1);
    const quint32 clearedNumber = add(cleared);

    {
        // Built outside the registry (by an earlier session).
        Reference ref;
        ASSERT_EQ(FrameArrayStore::create(number, folder, id, 2, 1, ref), 1);
        FrameArrayStore::completeWrite(ref);
    }
    FrameArrayStore::clear();

    const Reference ref = FrameArrayStore::openForPlayback(number, folder, -1, db);
    ASSERT_TRUE(ref);
    EXPECT_EQ(FrameArrayStore::entry(number)->main, id);
    EXPECT_FALSE(FrameArrayStore::openForPlayback(unbuiltNumber, folder, -1, db));
    EXPECT_EQ(FrameArrayStore::entry(unbuiltNumber), nullptr);
    EXPECT_FALSE(FrameArrayStore::openForPlayback(clearedNumber, folder, -1, db));
    EXPECT_FALSE(FrameArrayStore::openForPlayback(555, folder, -1, db));
    EXPECT_FALSE(FrameArrayStore::openForPlayback(number, folder, 40, db));
}

} // namespace
