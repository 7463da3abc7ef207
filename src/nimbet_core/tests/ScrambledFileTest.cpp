#include "nimbet_core/ScrambledFile.h"

#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

QByteArray scrambledInPieces(const QByteArray& plain, const std::vector<int>& pieces)
{
    QByteArray stored;
    QBuffer buffer(&stored);
    BasicScrambledFile file(&buffer);
    EXPECT_TRUE(file.openForWriting());
    int at = 0;
    for (int size : pieces) {
        EXPECT_EQ(file.write(plain.mid(at, size)), qint64(plain.mid(at, size).size()));
        at += size;
    }
    EXPECT_EQ(file.write(plain.mid(at)), plain.size() - at);
    EXPECT_TRUE(file.close());
    return stored;
}

TEST(ScrambledFile, RoundTripsInAnyPieces)
{
    const QByteArray plain = QByteArrayLiteral("Lobby scene 12: fade to amber over 3s\n\0\xff tail");
    const QByteArray whole = scrambledInPieces(plain, {});
    EXPECT_EQ(whole.size(), plain.size());
    EXPECT_NE(whole, plain);
    const std::vector<std::vector<int>> splits = {{1}, {5, 5, 5}, {0, 7, 1, 20}, {int(plain.size())}};
    for (const auto& split : splits)
        EXPECT_BYTES_EQ(scrambledInPieces(plain, split), whole);

    TestSupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.bin"));
    {
        QFile out(path);
        BasicScrambledFile file(&out);
        ASSERT_TRUE(file.openForWriting());
        EXPECT_EQ(file.write(plain), plain.size());
    } // the destructor closes the device
    QFile in(path);
    BasicScrambledFile reader(&in);
    ASSERT_TRUE(reader.openForReading());
    EXPECT_BYTES_EQ(reader.readAll(), plain);
    EXPECT_TRUE(reader.close());
    ASSERT_TRUE(reader.openForReading()); // opening again starts over
    const QByteArray head = reader.read(8);
    EXPECT_BYTES_EQ(head + reader.read(1000), plain);
}

TEST(ScrambledFile, DeviceStates)
{
    QByteArray stored;
    QBuffer buffer(&stored);
    BasicScrambledFile file(&buffer);
    EXPECT_EQ(file.write("x"), -1);
    EXPECT_TRUE(file.read(4).isEmpty());
    EXPECT_FALSE(file.close());
    ASSERT_TRUE(file.openForWriting());
    EXPECT_FALSE(file.openForWriting());
    EXPECT_FALSE(file.openForReading());
    EXPECT_TRUE(file.read(4).isEmpty()); // write-only
    EXPECT_EQ(file.write("first"), 5);
    EXPECT_TRUE(file.close());
    const QByteArray firstTime = stored;
    stored.clear();
    ASSERT_TRUE(file.openForWriting()); // restarts from the seed
    EXPECT_EQ(file.write("first"), 5);
    file.close();
    EXPECT_BYTES_EQ(stored, firstTime);
    EXPECT_EQ(file.format(), 1);
}

TEST(ScrambledFile, ByteFunctions)
{
    quint32 state = BasicScrambledFile::kSeed;
    scrambleBytes(0, nullptr, nullptr, &state);
    EXPECT_EQ(state, BasicScrambledFile::kSeed);

    // Shared first bytes scramble alike; from the first difference on, the registers differ.
    const QByteArray a = "controller password";
    const QByteArray b = "controller passw0rd";
    QByteArray sa(a.size(), 0), sb(b.size(), 0);
    quint32 ra = BasicScrambledFile::kSeed, rb = BasicScrambledFile::kSeed;
    scrambleBytes(a.size(), reinterpret_cast<const uchar*>(a.data()), reinterpret_cast<uchar*>(sa.data()), &ra);
    scrambleBytes(b.size(), reinterpret_cast<const uchar*>(b.data()), reinterpret_cast<uchar*>(sb.data()), &rb);
    EXPECT_EQ(sa.left(16), sb.left(16));
    EXPECT_NE(sa[16], sb[16]);
    EXPECT_NE(ra, rb);

    // In place, and with the built-in default register.
    QByteArray data = a;
    scrambleBytes(data.size(), reinterpret_cast<const uchar*>(data.data()), reinterpret_cast<uchar*>(data.data()), nullptr);
    EXPECT_NE(data, a);
    unscrambleBytes(data.size(), reinterpret_cast<const uchar*>(data.data()), reinterpret_cast<uchar*>(data.data()), nullptr);
    EXPECT_EQ(data, a);
}

} // namespace
