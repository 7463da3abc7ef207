// The simulated live video input: test patterns, size subscribers, and the live-video player that
// copies the frame.

#include "playback/LiveVideoInput.h"
#include "playback/media/MediaPlayers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

std::vector<Rgb> row(int width, int y = 0)
{
    LiveVideoIn& input = LiveVideoIn::get();
    LiveVideoLock hold(input);
    std::vector<Rgb> pixels;
    for (int x = 0; x < width; ++x)
        pixels.push_back({input.component(x, y, 0), input.component(x, y, 1), input.component(x, y, 2)});
    return pixels;
}

constexpr Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Yellow{255, 255, 0}, Cyan{0, 255, 255},
    Magenta{255, 0, 255}, Black{0, 0, 0}, White{255, 255, 255};

} // namespace

TEST(LiveVideoIn, ColourBarsSplitTheWidthInEightAndRepeat)
{
    LiveVideoIn& input = LiveVideoIn::get();
    input.generateTestPattern(16, 1, 0, LiveVideoIn::ColourBars, 0x10000);
    EXPECT_EQ(input.inputState(), 0);
    EXPECT_EQ(row(16), (std::vector<Rgb>{Red, Red, Green, Green, Blue, Blue, Yellow, Yellow, Cyan, Cyan, Magenta,
                                         Magenta, Black, Black, White, White}));
    input.generateTestPattern(16, 1, 0, LiveVideoIn::ColourBars, 0x20000);
    EXPECT_EQ(row(16), (std::vector<Rgb>{Red, Green, Blue, Yellow, Cyan, Magenta, Black, White, Red, Green, Blue,
                                         Yellow, Cyan, Magenta, Black, White}));

    // x × repeat × 8 passes 32 bits on a wide frame: the last column is still the last bar.
    input.generateTestPattern(40000, 1, 0, LiveVideoIn::ColourBars, 0x10000);
    LiveVideoLock hold(input);
    EXPECT_EQ(input.component(39999, 0, 0), 255);
    EXPECT_EQ(input.component(39999, 0, 1), 255);
    EXPECT_EQ(input.component(39999, 0, 2), 255);
    EXPECT_EQ(input.component(20000, 0, 1), 255); // cyan starts at the middle
    EXPECT_EQ(input.component(20000, 0, 0), 0);
}

TEST(LiveVideoIn, LinesAndGridFollowTheExponent)
{
    LiveVideoIn& input = LiveVideoIn::get();
    input.generateTestPattern(8, 8, 0, LiveVideoIn::VerticalLines, 1);
    EXPECT_EQ(row(8), (std::vector<Rgb>{Yellow, Yellow, Black, Black, Yellow, Yellow, Black, Black}));
    input.generateTestPattern(8, 8, 0, LiveVideoIn::VerticalLines, 0);
    EXPECT_EQ(row(8), std::vector<Rgb>(8, Yellow));
    input.generateTestPattern(8, 8, 0, LiveVideoIn::HorizontalLines, 1);
    EXPECT_EQ(row(8, 1), std::vector<Rgb>(8, Cyan));
    EXPECT_EQ(row(8, 2), std::vector<Rgb>(8, Black));
    input.generateTestPattern(8, 8, 0, LiveVideoIn::Grid, 1);
    EXPECT_EQ(row(8, 2), (std::vector<Rgb>{White, White, Black, Black, White, White, Black, Black}));
    EXPECT_EQ(row(8, 0), std::vector<Rgb>(8, White));
    // An unknown pattern leaves the frame as it was.
    input.generateTestPattern(8, 8, 0, 7, 1);
    EXPECT_EQ(row(8, 0), std::vector<Rgb>(8, White));
}

TEST(LiveVideoIn, ThresholdAndOutOfFrameReads)
{
    LiveVideoIn& input = LiveVideoIn::get();
    input.setPicture(1, 1, LiveVideoIn::Rgb24, QByteArray("\x64\x14\x14", 3));
    LiveVideoLock hold(input);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(input.thresholdedComponent(0, 0, c, 101), 0);
    EXPECT_EQ(input.thresholdedComponent(0, 0, 0, 100), 100);
    EXPECT_EQ(input.thresholdedComponent(0, 0, 1, 100), 20);
    EXPECT_EQ(input.component(1, 0, 0), 0);
    EXPECT_EQ(input.component(0, 1, 0), 0);
}

TEST(LiveVideoIn, OnlyASizeChangeCallsTheSubscribersAndAnUnknownFormatEmptiesTheFrame)
{
    LiveVideoIn& input = LiveVideoIn::get();
    input.generateTestPattern(4, 4, 0, LiveVideoIn::ColourBars, 0x10000);
    int calls = 0;
    const quint16 id = input.subscribe([&calls]() { ++calls; });
    ASSERT_NE(id, LiveVideoIn::NoSubscriber);
    input.generateTestPattern(4, 4, 0, LiveVideoIn::Grid, 1);
    EXPECT_EQ(calls, 0);
    input.generateTestPattern(6, 4, 0, LiveVideoIn::Grid, 1);
    EXPECT_EQ(calls, 1);
    input.setFrameFormat(6, 4, 0); // the same size and format: nothing
    EXPECT_EQ(calls, 1);
    input.setFrameFormat(6, 4, 9);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(input.frameWidth(), 0xFFFF);
    EXPECT_EQ(input.frameFormat(), 2);
    EXPECT_EQ(input.inputState(), -1);
    EXPECT_EQ(row(1), std::vector<Rgb>(1, Black));
    input.unsubscribe(id);
    input.generateTestPattern(3, 3, 0, LiveVideoIn::Grid, 1);
    EXPECT_EQ(calls, 1);
}

namespace {

// Internals that keep what they were given.
class RecordingVideoInternals : public VideoMediaInternals {
public:
    bool initialise(const QSize& size, const QRect& crop, Image::Format format) override
    {
        ++initialisations;
        lastSize = size;
        lastCrop = crop;
        lastFormat = format;
        return true;
    }
    bool transferImage(Image& image, float level, const int*, bool) override
    {
        ++transfers;
        lastLevel = level;
        first = {image.bits()[0], image.bits()[1], image.bits()[2], image.bits()[3]};
        return true;
    }
    int initialisations = 0;
    int transfers = 0;
    QSize lastSize;
    QRect lastCrop;
    Image::Format lastFormat = Image::FormatNone;
    float lastLevel = 0;
    std::array<int, 4> first{};
};

} // namespace

TEST(LiveVideoPlayer, CopiesTheFrameAsBgraAndReinitialisesOnASizeChange)
{
    LiveVideoIn& input = LiveVideoIn::get();
    input.generateTestPattern(8, 2, 0, LiveVideoIn::ColourBars, 0x10000);
    auto internals = std::make_unique<RecordingVideoInternals>();
    RecordingVideoInternals* seen = internals.get();
    LiveVideoMediaPlayerInitParams params;
    params.level = 0.5f;
    params.crop[0] = 1; // left
    LiveVideoMediaPlayer player(std::move(internals), params);
    player.initPlayer();
    EXPECT_EQ(player.state, MediaPlayer::Ready);
    {
        LiveVideoLock hold(input);
        player.generateFrame({});
    }
    EXPECT_EQ(seen->initialisations, 1);
    EXPECT_EQ(seen->lastSize, QSize(8, 2));
    EXPECT_EQ(seen->lastCrop, QRect(QPoint(1, 0), QPoint(7, 1)));
    EXPECT_EQ(seen->transfers, 1);
    EXPECT_EQ(seen->lastLevel, 0.5f);
    EXPECT_EQ(seen->first, (std::array<int, 4>{0, 0, 255, 255})); // red as b, g, r, a

    {
        LiveVideoLock hold(input);
        player.generateFrame({});
    }
    EXPECT_EQ(seen->initialisations, 1);
    EXPECT_EQ(seen->transfers, 2);

    input.generateTestPattern(16, 2, 0, LiveVideoIn::ColourBars, 0x10000);
    {
        LiveVideoLock hold(input);
        player.generateFrame({});
    }
    EXPECT_EQ(seen->initialisations, 2);
    EXPECT_EQ(seen->lastSize, QSize(16, 2));
}

TEST(VideoCrop, MarginsGiveANormalisedRectangleOfAtLeastOnePixel)
{
    const qint32 none[4] = {0, 0, 0, 0};
    EXPECT_TRUE(cropRectangle(none, QSize(10, 10)).isNull());
    const qint32 margins[4] = {2, 3, 1, 4}; // left, right, top, bottom
    EXPECT_EQ(cropRectangle(margins, QSize(10, 10)), QRect(QPoint(2, 1), QPoint(6, 5)));
    const qint32 everything[4] = {5, 5, 0, 0};
    const QRect thin = cropRectangle(everything, QSize(10, 10));
    EXPECT_EQ(thin.width(), 1);
}

TEST(LiveVideoIn, AFrameTooLargeToAllocateIsRefused)
{
    LiveVideoIn& input = LiveVideoIn::get();
    input.generateTestPattern(8, 8, 0, LiveVideoIn::Grid, 1);
    input.generateTestPattern(65535, 65535, 0, LiveVideoIn::Grid, 1);
    EXPECT_EQ(input.frameFormat(), 2);
    EXPECT_EQ(input.frameWidth(), 0xFFFF);
    EXPECT_EQ(input.inputState(), -1);
}
