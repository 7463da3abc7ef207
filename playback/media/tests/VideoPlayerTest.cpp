// The video player over a clip made with FFmpeg: initialisation, the frame of the media time, and
// a decode thread that cannot start.

#include "media/tests/ClipWriter.h"
#include "playback/media/MediaPlayers.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <system_error>

namespace {

class RecordingInternals : public VideoMediaInternals {
public:
    unsigned int getAcceptedFormat(unsigned int native) override
    {
        nativeFormat = int(native);
        return Image::FormatArgb32;
    }
    bool initialise(const QSize& size, const QRect& crop, Image::Format format) override
    {
        lastSize = size;
        lastCrop = crop;
        lastFormat = format;
        return true;
    }
    void clean() override { ++cleans; }
    bool transferImage(Image& image, float level, const int* coefficients, bool) override
    {
        const uchar* p = image.bits() + 3 * image.bytesPerLine() + 4 * 4;
        lastColour = {p[2], p[1], p[0]};
        lastLevel = level;
        hadCoefficients = coefficients != nullptr;
        ++transfers;
        return true;
    }
    bool getImageRef(void*& image) override
    {
        image = this;
        return transfers > 0;
    }
    int nativeFormat = -2;
    QSize lastSize;
    QRect lastCrop;
    Image::Format lastFormat = Image::FormatNone;
    std::array<int, 3> lastColour{};
    float lastLevel = 0;
    bool hadCoefficients = false;
    int transfers = 0;
    int cleans = 0;
};

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        params.filePath = dir.filePath(QStringLiteral("clip.mkv"));
        ASSERT_TRUE(cliptest::writeClip(params.filePath, 16, 8, 10, 10));
        params.playLength = 1000;
        params.clipWindow[0] = 0;
        params.clipWindow[1] = 1000;
        params.level = 0.75f;
        params.crop[3] = 2; // bottom
    }
    TestSupport::TempDir dir;
    VideoMediaPlayerInitParams params;
};

} // namespace

TEST_F(VideoPlayerTest, DecodesTheFrameOfTheMediaTimeAndHandsItToTheInternals)
{
    auto internals = std::make_unique<RecordingInternals>();
    RecordingInternals* seen = internals.get();
    VideoMediaPlayer player(std::move(internals), params);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    EXPECT_EQ(player.frameSize(), QSize(16, 8));
    EXPECT_GE(seen->nativeFormat, 0);
    EXPECT_EQ(seen->lastFormat, Image::FormatArgb32);
    EXPECT_EQ(seen->lastCrop, QRect(QPoint(0, 0), QPoint(15, 5)));

    player.generateFrame({50}); // 500 ms
    void* image = nullptr;
    EXPECT_TRUE(player.getImageRef(image));
    EXPECT_EQ(image, seen);
    EXPECT_EQ(player.lastPosition(), 500);
    EXPECT_EQ(seen->lastColour, cliptest::colourOf(5));
    EXPECT_EQ(seen->lastLevel, 0.75f);
    EXPECT_TRUE(seen->hadCoefficients);
    player.generateFrame({130}); // loops: 300 ms
    EXPECT_TRUE(player.getImageRef(image));
    EXPECT_EQ(seen->lastColour, cliptest::colourOf(3));

    player.cleanPlayer();
    EXPECT_EQ(player.state, MediaPlayer::Cleaned);
    EXPECT_EQ(player.frameSize(), QSize(-1, -1));
    player.generateFrame({10}); // nothing while cleaned
    EXPECT_EQ(seen->transfers, 2);
    player.initPlayer(); // resumed by the pool
    EXPECT_EQ(player.state, MediaPlayer::Ready);
}

TEST_F(VideoPlayerTest, ADecodeThreadThatCannotStartFailsThePlayerNotThePass)
{
    VideoMediaPlayer player(std::make_unique<RecordingInternals>(), params);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    player.setDecodeLauncher([](std::function<void()>) -> std::future<void> {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread constructor failed");
    });
    EXPECT_NO_THROW(player.generateFrame({5}));
    EXPECT_EQ(player.state, MediaPlayer::InitialisationFailed);
    void* image = nullptr;
    EXPECT_FALSE(player.getImageRef(image));
}

TEST_F(VideoPlayerTest, AFileThatDoesNotOpenLeavesTheStateAlone)
{
    params.filePath = dir.filePath(QStringLiteral("missing.mkv"));
    VideoMediaPlayer player(std::make_unique<RecordingInternals>(), params);
    player.initPlayer();
    EXPECT_EQ(player.state, MediaPlayer::Created);
    player.generateFrame({1});
    EXPECT_EQ(player.lastPosition(), -1);
}
