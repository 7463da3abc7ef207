// The FFmpeg decoders over clips made here: frame positions, sizes, ranges, the "file"-only
// protocol, and the PCM stream's drift rule.

#include "ClipWriter.h"

#include "media/AudioStream.h"
#include "media/MediaDecoder.h"

#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

std::array<int, 3> rgbAt(const Image& image, int x, int y)
{
    const uchar* p = image.bits() + y * image.bytesPerLine() + x * 4;
    return {p[2], p[1], p[0]};
}

class MediaDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clip = dir.filePath(QStringLiteral("clip.mkv"));
        ASSERT_TRUE(cliptest::writeClip(clip, 32, 16, 10, 10));
    }
    TestSupport::TempDir dir;
    QString clip;
};

} // namespace

TEST_F(MediaDecoderTest, OpensAClipAndDecodesTheFrameShownAtEachPosition)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(clip));
    EXPECT_EQ(decoder.frameSize(), QSize(32, 16));
    EXPECT_DOUBLE_EQ(decoder.frameRate(), 10.0);
    EXPECT_NEAR(double(decoder.durationMs()), 1000.0, 100.0);
    Image image;
    for (const auto& [position, frame] : std::vector<std::pair<qint64, int>>{
             {0, 0}, {450, 4}, {500, 5}, {520, 5}, {100, 1}, {950, 9}, {5000, 9}, {300, 3}}) {
        ASSERT_TRUE(decoder.decodeAt(position, image)) << position;
        EXPECT_EQ(image.width(), 32);
        EXPECT_EQ(rgbAt(image, 7, 9), cliptest::colourOf(frame)) << "position " << position;
    }
    decoder.close();
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_FALSE(decoder.decodeAt(0, image));
    EXPECT_EQ(decoder.frameSize(), QSize(-1, -1));
}

TEST_F(MediaDecoderTest, ARangeIsDecodedAtTheTargetSizeAndCanBeCancelled)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(clip));
    std::vector<std::array<int, 3>> colours;
    ASSERT_TRUE(decoder.decodeRange(200, 500, 8, 4, [&](const Image& frame) {
        EXPECT_EQ(frame.width(), 8);
        EXPECT_EQ(frame.height(), 4);
        colours.push_back(rgbAt(frame, 1, 1));
    }));
    EXPECT_EQ(colours, (std::vector<std::array<int, 3>>{cliptest::colourOf(2), cliptest::colourOf(3),
                                                       cliptest::colourOf(4), cliptest::colourOf(5)}));
    std::atomic<bool> cancel{false};
    int frames = 0;
    ASSERT_TRUE(decoder.decodeRange(0, 1000, 8, 4, [&](const Image&) { cancel = ++frames == 2; }, &cancel));
    EXPECT_EQ(frames, 2);
    MediaDecoder closed;
    EXPECT_FALSE(closed.decodeRange(0, 100, 8, 4, {}));
}

TEST_F(MediaDecoderTest, OnlyLocalFilesOpen)
{
    MediaDecoder decoder;
    for (const QString& name : {dir.filePath(QStringLiteral("missing.mkv")), QStringLiteral("http://127.0.0.1:9/clip.mkv"),
                                QStringLiteral("concat:") + clip + QStringLiteral("|") + clip,
                                QStringLiteral("subfile,,start,0,end,0,,:") + clip}) {
        EXPECT_FALSE(decoder.open(name)) << name.toStdString();
        EXPECT_FALSE(decoder.isOpen());
    }
    QFile junk(dir.filePath(QStringLiteral("junk.mkv")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5a'));
    junk.close();
    EXPECT_FALSE(decoder.open(junk.fileName()));
    EXPECT_TRUE(decoder.open(QStringLiteral("file:") + clip));
}

TEST(AudioStream, DecodesToPcmAndCorrectsDriftAfterTheWindowFills)
{
    TestSupport::TempDir dir;
    AudioStream stream;
    stream.setFile(cliptest::writeWav(dir.filePath(QStringLiteral("a.wav")), 1000, 4000));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(stream.sampleRate(), 1000);
    EXPECT_EQ(stream.channelCount(), 2);
    EXPECT_EQ(stream.durationMs(), 4000);
    QByteArray head = stream.read(8);
    ASSERT_EQ(head.size(), 8);
    EXPECT_EQ(qint16(quint8(head[4]) | quint8(head[5]) << 8), 1); // sample 1, left

    // A jump of more than 199 ms seeks at once (applied by the next read).
    stream.followPosition(1000);
    EXPECT_EQ(stream.positionMs(), 1000);
    stream.read(4 * 10); // now at 1010 ms
    EXPECT_EQ(stream.positionMs(), 1010);
    // Small differences join the window; an average beyond 100 ms seeks once it is full.
    for (int i = 0; i < 9; ++i) {
        stream.followPosition(1010 + 150);
        EXPECT_EQ(stream.positionMs(), 1010) << i;
    }
    stream.followPosition(1010 + 150);
    EXPECT_EQ(stream.positionMs(), 1160);
    stream.seekTo(50);
    stream.followPosition(70); // replaces the pending target
    EXPECT_EQ(stream.positionMs(), 70);

    AudioStream missing;
    missing.setFile(dir.filePath(QStringLiteral("none.wav")));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
}
