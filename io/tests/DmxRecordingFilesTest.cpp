// DMX recording files: the header, the metadata document, the frame files read back by time,
// the writing side, and unpacking real ".vqrec" files (written by us and by bsdtar) into the
// recordings folder of a temporary working folder.

#include "io/DmxRecordingFiles.h"
#include "io/tests/DmxRecordingTestSupport.h"

#include "nimbet_core/io/FileArchive.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace DmxRecordingFormat;
using namespace DmxRecordingTest;

QByteArray headerBytes(qint32 magic, qint16 version, const QUuid& uuid)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version;
    const QByteArray raw = uuid.toRfc4122();
    out.writeRawData(raw.constData(), raw.size());
    return bytes;
}

int readHeader(const QByteArray& bytes, QString* error, DmxRecordProjectHeader* header = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    DmxRecordProjectHeader h;
    const int r = h.read(&buffer, error);
    if (header)
        *header = h;
    return r;
}

class DmxRecordingFolderTest : public ::testing::Test {
protected:
    void SetUp() override { setDmxRecordingsBaseFolder(work.path()); }
    void TearDown() override { clearDmxRecordingsBaseFolder(); }
    TestSupport::TempDir work;
    TestSupport::TempDir files;
};

TEST(DmxRecordingHeader, ReadsWhatItWritesAndRefusesOtherFiles)
{
    DmxRecordProjectHeader written;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    written.version = 5; // always written as 0
    ASSERT_TRUE(written.write(&buffer));
    ASSERT_EQ(buffer.data().size(), HeaderSize);
    EXPECT_EQ(buffer.data().left(6), QByteArray("Cage\0\0", 6));
    QString error;
    DmxRecordProjectHeader read;
    EXPECT_EQ(readHeader(buffer.data(), &error, &read), 22);
    EXPECT_EQ(read.uuid, written.uuid);
    EXPECT_EQ(read.version, 0);

    const QUuid id = QUuid::createUuid();
    struct Case {
        QByteArray bytes;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {headerBytes(0x43616766, 0, id), -1, "Unrecognised file format"},
        {headerBytes(0x43616765, 1, id), -1, "File format is too new"},
        {headerBytes(0x43616765, -1, id), -1, "File format is too new"},
        {headerBytes(0x43616765, 0, id).left(10), -2, ""},
        {headerBytes(0x43616765, 0, id).left(3), -2, ""},
        {headerBytes(0x43616765, 0, id).left(5), -2, ""},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(readHeader(c.bytes, &message), c.result) << c.message;
        EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
}

TEST(DmxRecordingMetadata, ProtocolNamesAndUniverseTexts)
{
    for (const char* text : {"Art-Net", "ARTNET", "art net", "artnet"})
        EXPECT_EQ(parseDmxRecordingProtocol(QString::fromLatin1(text)), 4) << text;
    EXPECT_EQ(parseDmxRecordingProtocol(QStringLiteral("sACN ")), 16);
    EXPECT_EQ(parseDmxRecordingProtocol(QStringLiteral("Random")), 0xffff);
    EXPECT_EQ(parseDmxRecordingProtocol(QString()), 0xffff);
    EXPECT_EQ(dmxRecordingProtocolName(16), QStringLiteral("sACN"));
    EXPECT_EQ(dmxRecordingProtocolName(7), QString());

    DmxRecordingMetadata m;
    EXPECT_FALSE(m.hasProtocol());
    m.protocol = ProtocolSacn;
    m.universes = universeSet({0, 1, 2, 5});
    EXPECT_EQ(m.universesText(), QStringLiteral("sACN 1-3, 6"));
    m.protocol = ProtocolArtNet;
    m.universes = universeSet({0x123});
    EXPECT_EQ(m.universesText(), QStringLiteral("Art-Net 1/2/3"));
    m.universes = universeSet({1, 16});
    EXPECT_EQ(m.universesText(), QStringLiteral("Art-Net 0/0/1, 0/1/0"));
    m.protocol = ProtocolRandom;
    m.universes = universeSet({});
    EXPECT_EQ(m.universesText(), QStringLiteral("Random "));
}

TEST(DmxRecordingMetadata, LoadsUniversesSkippingNumbersOutsideTheRange)
{
    TestSupport::TempDir dir;
    QJsonArray universes;
    universes.append(QJsonObject{{"number", 3}, {"frame_rate", 40.0}});
    universes.append(QJsonObject{{"number", 3}, {"frame_rate", 10.0}}); // keeps the first rate
    universes.append(QJsonObject{{"number", 7}});                       // rate 0
    universes.append(QJsonObject{{"number", -1}, {"frame_rate", 5.0}});
    universes.append(QJsonObject{{"number", 65535}, {"frame_rate", 5.0}});
    universes.append(QJsonObject{{"number", 70000}, {"frame_rate", 5.0}});
    universes.append(QJsonValue(12)); // a bare number reads as universe 0 with rate 0
    const QJsonObject root{{"description", "Foyer"},
                           {"start_timestamp", 1700000000},
                           {"duration", 2500},
                           {"protocol", "Art-Net"},
                           {"universes", universes}};
    const QString path = dir.write(QStringLiteral("metadata"), QJsonDocument(root).toJson());
    DmxRecordingMetadata m;
    ASSERT_TRUE(m.load(path));
    EXPECT_EQ(m.description, QStringLiteral("Foyer"));
    EXPECT_EQ(m.startTime.toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(m.duration, 2500);
    EXPECT_EQ(m.protocol, 4);
    EXPECT_EQ(m.universes, universeSet({0, 3, 7}));
    EXPECT_EQ(m.frameRate(3), 40.0);
    EXPECT_EQ(m.frameRate(7), 0.0);
    EXPECT_EQ(m.maxFrameRate(), 40.0);
    EXPECT_EQ(m.frameRates.size(), 3u);

    // Written and read again.
    const QString again = dir.write(QStringLiteral("again"), m.toJson());
    DmxRecordingMetadata r;
    ASSERT_TRUE(r.load(again));
    EXPECT_EQ(r.universes, m.universes);
    EXPECT_EQ(r.frameRate(3), 40.0);
    EXPECT_EQ(r.description, m.description);

    // Not JSON: false; JSON that is not an object: true with a cleared record.
    EXPECT_FALSE(r.load(dir.write(QStringLiteral("bad"), "{not json")));
    EXPECT_TRUE(r.load(dir.write(QStringLiteral("list"), "[1, 2]")));
    EXPECT_EQ(r.protocol, 0xffff);
    EXPECT_TRUE(r.universes.none());
}

TEST(DmxRecordingFileSet, ReadsFramesByTime)
{
    TestSupport::TempDir dir;
    {
        DmxRecordingFileSet set(dir.mkdir(QStringLiteral("rec")), universeSet({1}), 0);
        ASSERT_TRUE(set.open(true));
        const auto a = frameOf(0x11), b = frameOf(0xAB);
        set.writeFrame(1, a.data(), 512, 40000000);
        set.writeFrame(1, b.data(), 512, 80000000);
        set.writeFrame(1, b.data(), 512, 100000000); // unchanged: no record
        EXPECT_EQ(set.duration(), 100);
        // Read back at once from the set being written.
        std::array<quint8, 512> out{};
        EXPECT_TRUE(set.readFrame(1, 60, out.data()));
        EXPECT_EQ(out[0], 0x11);
        set.flush();
    }
    DmxRecordingFileSet set(dir.filePath(QStringLiteral("rec")), universeSet({1, 4}), 100);
    ASSERT_FALSE(set.open(false)); // universe 4 has no file
    DmxRecordingFileSet one(dir.filePath(QStringLiteral("rec")), universeSet({1}), 100);
    ASSERT_TRUE(one.open(false));
    struct Case {
        qint64 timeMs;
        bool ok;
        quint8 value;
    };
    const Case cases[] = {{0, true, 0x11}, {40, true, 0x11}, {79, true, 0x11}, {80, true, 0xAB},
                          {100, true, 0xAB}, {101, false, 0}};
    for (const Case& c : cases) {
        std::array<quint8, 512> out{};
        EXPECT_EQ(one.readFrame(1, c.timeMs, out.data()), c.ok) << c.timeMs;
        if (c.ok) {
            EXPECT_EQ(out[0], c.value) << c.timeMs;
            EXPECT_EQ(out[511], c.value) << c.timeMs;
        }
    }
    std::array<quint8, 512> out{};
    EXPECT_FALSE(one.readFrame(2, 50, out.data()));
    // Two records only.
    QFile f(dir.filePath(QStringLiteral("rec/1")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), qint64(9 + 1025 + 9 + 1025));
}

TEST(DmxRecordingFileSet, DamagedFramesReadAsUnavailable)
{
    TestSupport::TempDir dir;
    const QByteArray good = QByteArray(1024, 'F') + '\n';
    QByteArray bad = good;
    bad[7] = 'g';
    const QByteArray shortLine = QByteArray(100, '0') + '\n';
    dir.write(QStringLiteral("r/0"), "0\n" + good + "10000000\n" + bad + "20000000\n" + shortLine);
    // Upper-case digits read; a broken timestamp line stops indexing there.
    dir.write(QStringLiteral("r/1"), "0\n" + good + "x\n" + good + "30000000\n" + good);
    DmxRecordingFileSet set(dir.filePath(QStringLiteral("r")), universeSet({0, 1, 3}), 1000);
    dir.write(QStringLiteral("r/3"), "0\n" + good);
    ASSERT_TRUE(set.open(false));
    std::array<quint8, 512> out{};
    EXPECT_TRUE(set.readFrame(0, 5, out.data()));
    EXPECT_EQ(out[200], 0xFF);
    EXPECT_FALSE(set.readFrame(0, 15, out.data()));
    EXPECT_FALSE(set.readFrame(0, 25, out.data()));
    EXPECT_TRUE(set.readFrame(1, 40, out.data())); // only the first record is indexed
    EXPECT_FALSE(set.readFrame(3, 0, out.data())); // indexing stopped before it
    EXPECT_EQ(set.recordedUniverses(), universeSet({0, 1}));
}

TEST(DmxRecordingFileSet, FrameRateFromTheSmallestFourIntervalAverage)
{
    TestSupport::TempDir dir;
    DmxRecordingFileSet set(dir.mkdir(QStringLiteral("w")), universeSet({0, 1}), 0);
    ASSERT_TRUE(set.open(true));
    const auto f = frameOf(1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(set.frameRate(0), 1e-9) << i;
        set.writeFrame(0, f.data(), 512, qint64(i) * 25000000);
    }
    EXPECT_DOUBLE_EQ(set.frameRate(0), 40.0);
    for (int i = 0; i < 20; ++i)
        set.writeFrame(1, f.data(), 512, qint64(i) * 2000000);
    EXPECT_LT(set.frameRate(1), 1e-9);
    EXPECT_EQ(set.frameRate(9), 0.0);

    // The writer keeps 512 channels: short frames are padded, long ones cut.
    const std::array<quint8, 3> shortFrame{1, 2, 3};
    set.writeFrame(0, shortFrame.data(), 3, 200000000);
    std::vector<quint8> longFrame(600, 7);
    set.writeFrame(0, longFrame.data(), 600, 300000000);
    set.flush();
    std::array<quint8, 512> out{};
    ASSERT_TRUE(set.readFrame(0, 200, out.data()));
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0);
    ASSERT_TRUE(set.readFrame(0, 300, out.data()));
    EXPECT_EQ(out[511], 7);
}

TEST_F(DmxRecordingFolderTest, WrittenRecordingUnpacksAndReadsBack)
{
    const Recording r = writeRecordingFolder(files, QStringLiteral("src"));
    const QString vqrec = files.filePath(QStringLiteral("show.vqrec"));
    ASSERT_TRUE(writeDmxRecordingFile(vqrec, r.uuid, r.folder));

    EXPECT_EQ(probeDmxRecordingFile(vqrec), r.uuid);
    EXPECT_FALSE(QDir(dmxRecordingFolder(r.uuid)).exists()); // the probe leaves nothing behind

    ASSERT_EQ(extractDmxRecordingFile(vqrec), r.uuid);
    const QString folder = dmxRecordingFolder(r.uuid);
    EXPECT_EQ(folder, work.path() + QLatin1String("/dmx_recordings/") + r.uuid.toString().toLower());
    const DmxRecordingMetadata m = readDmxRecordingMetadata(r.uuid);
    EXPECT_EQ(m.description, QStringLiteral("Show"));
    EXPECT_EQ(m.protocol, ProtocolSacn);
    EXPECT_EQ(m.universes, universeSet({0, 2}));
    EXPECT_DOUBLE_EQ(m.frameRate(0), 40.0);
    EXPECT_EQ(m.duration, 265);

    DmxRecordingFileSet set = loadDmxRecording(r.uuid);
    ASSERT_EQ(set.universeCount(), 2);
    std::array<quint8, 512> out{};
    ASSERT_TRUE(set.readFrame(0, 90, out.data()));
    EXPECT_EQ(out[0], 2);
    ASSERT_TRUE(set.readFrame(2, 265, out.data()));
    EXPECT_EQ(out[0], 104);
    EXPECT_FALSE(set.readFrame(2, 266, out.data()));

    EXPECT_TRUE(removeDmxRecordingFolder(r.uuid));
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(DmxRecordingFolderTest, FileMadeWithBsdtarReads)
{
    const Recording r = writeRecordingFolder(files, QStringLiteral("src"));
    const QString tgz = files.filePath(QStringLiteral("payload.tgz"));
    QProcess tar;
    tar.setWorkingDirectory(r.folder);
    tar.start(QStringLiteral("bsdtar"), {QStringLiteral("-czf"), tgz, QStringLiteral("metadata"), QStringLiteral("recording")});
    if (!tar.waitForStarted())
        GTEST_SKIP() << "bsdtar is not installed";
    ASSERT_TRUE(tar.waitForFinished());
    ASSERT_EQ(tar.exitCode(), 0);
    QFile payload(tgz);
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    const QString vqrec =
        files.write(QStringLiteral("bsd.vqrec"), headerBytes(0x43616765, 0, r.uuid) + payload.readAll());
    ASSERT_EQ(extractDmxRecordingFile(vqrec), r.uuid);
    DmxRecordingFileSet set = loadDmxRecording(r.uuid);
    ASSERT_EQ(set.universeCount(), 2);
    std::array<quint8, 512> out{};
    EXPECT_TRUE(set.readFrame(0, 0, out.data()));
    EXPECT_EQ(out[0], 0);
}

TEST_F(DmxRecordingFolderTest, BadFilesNeverReplaceAnUnpackedRecording)
{
    const Recording r = writeRecordingFolder(files, QStringLiteral("src"));
    const QString vqrec = files.filePath(QStringLiteral("show.vqrec"));
    ASSERT_TRUE(writeDmxRecordingFile(vqrec, r.uuid, r.folder));
    ASSERT_EQ(extractDmxRecordingFile(vqrec), r.uuid);
    const QString folder = dmxRecordingFolder(r.uuid);

    QFile original(vqrec);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    // A truncated payload with the same UUID fails with a reason and keeps the good copy.
    const QString cut = files.write(QStringLiteral("cut.vqrec"), bytes.left(bytes.size() / 2));
    QString error;
    EXPECT_TRUE(extractDmxRecordingFile(cut, &error).isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("The recording's data is damaged"))) << error.toStdString();
    error.clear();
    EXPECT_TRUE(probeDmxRecordingFile(cut, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(extractDmxRecordingFile(files.write(QStringLiteral("other.vqrec"), "PK\3\4 not ours"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("Unrecognised file format"));
    EXPECT_TRUE(extractDmxRecordingFile(files.write(QStringLiteral("short.vqrec"), "Cage"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("The file ends inside its header"));
    EXPECT_EQ(loadDmxRecording(r.uuid).universeCount(), 2);

    // The probe of a good copy of the same recording does not touch the imported folder.
    EXPECT_EQ(probeDmxRecordingFile(vqrec), r.uuid);
    EXPECT_TRUE(QFile::exists(folder + QLatin1String("/metadata")));

    // Garbage after a good header, a header alone, a missing file, a null UUID.
    EXPECT_TRUE(extractDmxRecordingFile(files.write(QStringLiteral("junk.vqrec"),
                                                    bytes.left(HeaderSize) + QByteArray(500, 'x')))
                    .isNull());
    EXPECT_TRUE(extractDmxRecordingFile(files.write(QStringLiteral("head.vqrec"), bytes.left(HeaderSize))).isNull());
    EXPECT_TRUE(extractDmxRecordingFile(files.filePath(QStringLiteral("none.vqrec"))).isNull());
    EXPECT_TRUE(extractDmxRecordingFile(files.write(QStringLiteral("null.vqrec"),
                                                    headerBytes(0x43616765, 0, QUuid()) + bytes.mid(HeaderSize)))
                    .isNull());
    EXPECT_EQ(loadDmxRecording(r.uuid).universeCount(), 2);
    // Nothing left over besides the recording's folder.
    EXPECT_EQ(QDir(work.filePath(QStringLiteral("dmx_recordings"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

TEST_F(DmxRecordingFolderTest, ArchivesLeavingTheFolderOrTooLargeAreRefused)
{
    // An entry climbing out of the recording's folder.
    QByteArray payload;
    {
        QBuffer buffer(&payload);
        buffer.open(QIODevice::WriteOnly);
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
        ASSERT_TRUE(archive.addData("{}", QStringLiteral("metadata")));
        ASSERT_TRUE(archive.addData("evil", QStringLiteral("../../escaped")));
        archive.close();
    }
    const QUuid id = QUuid::createUuid();
    const QString evil = files.write(QStringLiteral("evil.vqrec"), headerBytes(0x43616765, 0, id) + payload);
    EXPECT_TRUE(extractDmxRecordingFile(evil).isNull());
    EXPECT_TRUE(probeDmxRecordingFile(evil).isNull());
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("escaped"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("dmx_recordings/escaped"))));

    // Bounded size.
    const Recording r = writeRecordingFolder(files, QStringLiteral("src"));
    const QString vqrec = files.filePath(QStringLiteral("show.vqrec"));
    ASSERT_TRUE(writeDmxRecordingFile(vqrec, r.uuid, r.folder));
    const DmxRecordingExtractLimits saved = dmxRecordingExtractLimits();
    DmxRecordingExtractLimits tight;
    tight.maxTotalBytes = 2000;
    setDmxRecordingExtractLimits(tight);
    EXPECT_TRUE(extractDmxRecordingFile(vqrec).isNull());
    setDmxRecordingExtractLimits(saved);
    EXPECT_EQ(extractDmxRecordingFile(vqrec), r.uuid);
}

TEST(DmxRecordingFolders, NoFolderOperationWithoutABaseFolder)
{
    clearDmxRecordingsBaseFolder();
    const QUuid id = QUuid::createUuid();
    EXPECT_TRUE(dmxRecordingFolder(id).isEmpty());
    EXPECT_FALSE(removeDmxRecordingFolder(id));
    EXPECT_TRUE(loadDmxRecording(id).isEmpty());
    TestSupport::TempDir files;
    const Recording r = writeRecordingFolder(files, QStringLiteral("src"));
    const QString vqrec = files.filePath(QStringLiteral("show.vqrec"));
    ASSERT_TRUE(writeDmxRecordingFile(vqrec, r.uuid, r.folder));
    EXPECT_TRUE(extractDmxRecordingFile(vqrec).isNull());
    EXPECT_FALSE(QDir(QStringLiteral("/dmx_recordings")).exists());
    // Probing needs no base folder.
    EXPECT_EQ(probeDmxRecordingFile(vqrec), r.uuid);
}

} // namespace
