// The compute boundary without an engine: the dummy engine's answers and the base objects it
// hands out, which a caller must be able to run on.

#include "playback/KernelManager.h"
#include "playback/MediaPlayerInitParams.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <gtest/gtest.h>

TEST(ComputeBoundary, TheDummyEngineAnswersWithHarmlessObjects)
{
    for (bool byUser : {false, true}) {
        DummyKernelManager engine(byUser);
        EXPECT_FALSE(engine.openClLoaded());
        EXPECT_TRUE(engine.isDummy());
        EXPECT_EQ(engine.openClDisabledByUser(), byUser);
        EXPECT_TRUE(engine.getComputeDevices().empty());
        EXPECT_FALSE(engine.initialise(0, 0));
        EXPECT_FALSE(engine.isInitialised());
        EXPECT_EQ(engine.getCurrentPlatformIndex(), -1);
        EXPECT_EQ(engine.getCurrentDeviceIndex(), -1);
        EXPECT_TRUE(engine.getCurrentPlatformName().isEmpty());
        EXPECT_TRUE(engine.getCurrentDeviceName().isEmpty());
    }
    DummyKernelManager engine(false);

    // A compositor that takes no pixels and never has output; a caller runs every pass on it.
    std::unique_ptr<Compositor> compositor = engine.createCompositor();
    ASSERT_TRUE(compositor);
    EXPECT_EQ(compositor->bounds, (CompositorBounds{0, 0, -1, -1}));
    EXPECT_FALSE(compositor->startMemoryInitialise(100));
    EXPECT_TRUE(compositor->finishMemoryInitialise());
    EXPECT_EQ(compositor->getPixelCount(), 0u);
    for (unsigned int n = 0; n < 4; ++n) {
        compositor->resetComposition();
        compositor->endComposition(0x10000);
        compositor->requestOutput(n + 1);
        const auto [colour, calculated] = compositor->getOutput(n + 1);
        EXPECT_EQ(colour, nullptr);
        EXPECT_EQ(calculated, nullptr);
        EXPECT_EQ(compositor->getOnstageCount(n + 1, 0), 0u);
        EXPECT_EQ(compositor->getOnstageCount(n + 1, 256), 0u);
        compositor->releaseOutput(n);
    }
    EXPECT_FALSE(compositor->getImageSize().isValid());
    EXPECT_EQ(compositor->getImageSize(), QSize(-1, -1));
    EXPECT_TRUE(compositor->getImage(1).isNull());

    // No engine player for any type, the program's own types (14 to 17) included.
    const FixedColourMediaPlayerInitParams fixed;
    const TextMediaPlayerInitParams text;
    const RippleMediaPlayerInitParams ripple;
    EXPECT_FALSE(engine.createMediaPlayerInternal(fixed));
    EXPECT_FALSE(engine.createMediaPlayerInternal(text));
    EXPECT_FALSE(engine.createMediaPlayerInternal(ripple));

    std::unique_ptr<VideoMediaInternals> video = engine.createVideoMediaInternals();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->getAcceptedFormat(3), 0u);
    EXPECT_FALSE(video->initialise(QSize(4, 4), QRect(0, 0, 4, 4), Image::FormatRgb32));
    Image frame(4, 4, Image::FormatRgb32);
    EXPECT_FALSE(video->transferImage(frame, 1.0f, nullptr, false));
    void* handle = &frame;
    EXPECT_FALSE(video->getImageRef(handle));
    EXPECT_EQ(handle, nullptr);

    std::unique_ptr<TextMediaInternals> textInternals = engine.createTextMediaInternals();
    ASSERT_TRUE(textInternals);
    EXPECT_FALSE(textInternals->initialise(8, 8));
    EXPECT_FALSE(textInternals->updateBuffer(QSize(1, 1), nullptr, 0));
    textInternals->runKernel(0, text);
    EXPECT_FALSE(textInternals->getImageRef(handle));
}

TEST(ComputeBoundary, ABasePlayerFailsToInitialiseAndCleans)
{
    MediaPlayer player;
    EXPECT_EQ(player.state, MediaPlayer::Created);
    player.initPlayer();
    EXPECT_EQ(player.state, MediaPlayer::InitialisationFailed);
    player.generateFrame(MediaPlayerFrameParams{5});
    player.cleanPlayer();
    EXPECT_EQ(player.state, MediaPlayer::Cleaned);
    void* image = &player;
    EXPECT_FALSE(player.getImageRef(image));
    EXPECT_EQ(image, nullptr);

    ComputeDevice device;
    ComputeDeviceInfo info{QStringLiteral("x"), 3, QStringLiteral("y"), 4};
    device.getInfo(info);
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(device.calculateScore(), 0);
    EXPECT_FALSE(device.isAvailable());
    EXPECT_EQ(device.getTypeString(), QStringLiteral("Unknown"));
}

// Text, int32, text, int32; valid only with both indexes set.
TEST(ComputeBoundary, DeviceInfoStreamsItsFourFields)
{
    const ComputeDeviceInfo info{QStringLiteral("Portable Computing Language"), 0, QStringLiteral("cpu"), 2};
    EXPECT_TRUE(info.isValid());
    EXPECT_FALSE((ComputeDeviceInfo{QStringLiteral("p"), -1, QStringLiteral("d"), 0}).isValid());
    EXPECT_FALSE((ComputeDeviceInfo{QStringLiteral("p"), 0, QStringLiteral("d"), -1}).isValid());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << info.platformName << qint32(0) << info.deviceName << qint32(2);
    }
    EXPECT_EQ(bytes, expected);
    ComputeDeviceInfo back;
    QDataStream in(bytes);
    in >> back;
    EXPECT_EQ(back, info);
    // A short stream leaves the record as it was.
    ComputeDeviceInfo untouched = info;
    QDataStream shortIn(bytes.left(6));
    shortIn >> untouched;
    EXPECT_EQ(untouched, info);
}
