// Loading the compute library: the canary that detects a crash inside the drivers, the fallback
// engine, and the one factory of media players.

#include "playback/KernelManager.h"
#include "playback/KernelManagerInitEvent.h"
#include "playback/media/MediaPlayers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> gLog;
void logLine(const char* text) { gLog.emplace_back(text); }

class EngineLoading : public ::testing::Test {
protected:
    // CTest runs each test in a process of its own, in parallel: every test keeps its canary under
    // a home folder of its own, so one test's canary never turns OpenCL off for another.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QStandardPaths::setTestModeEnabled(true);
        releaseKernelManager();
        // The canary's folder may not exist yet: the loader makes it.
        QDir(QFileInfo(openClCanaryPath()).absolutePath()).removeRecursively();
    }
    void TearDown() override
    {
        releaseKernelManager();
        QFile::remove(openClCanaryPath());
        qputenv("HOME", m_previousHome);
    }
    static void plantCanary()
    {
        QDir().mkpath(QFileInfo(openClCanaryPath()).absolutePath());
        QFile canary(openClCanaryPath());
        ASSERT_TRUE(canary.open(QIODevice::WriteOnly));
    }

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
};

} // namespace

TEST_F(EngineLoading, ALibraryThatLoadsInstallsItsEngineAndLeavesNoCanary)
{
    EXPECT_TRUE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_OK)));
    ASSERT_TRUE(getKernelManager());
    EXPECT_TRUE(getKernelManager()->openClLoaded());
    EXPECT_FALSE(QFile::exists(openClCanaryPath()));
    EXPECT_TRUE(QFileInfo(openClCanaryPath()).absoluteDir().exists());

    // A second load changes nothing.
    KernelManager* first = getKernelManager();
    EXPECT_TRUE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_OK)));
    EXPECT_EQ(getKernelManager(), first);
}

TEST_F(EngineLoading, ACanaryFromThePreviousStartTurnsOpenClOffWithoutTouchingTheLibrary)
{
    plantCanary();
    EXPECT_FALSE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_ABORT)));
    EXPECT_FALSE(QFile::exists(openClCanaryPath()));
    ASSERT_TRUE(getKernelManager());
    EXPECT_FALSE(getKernelManager()->openClLoaded());
    EXPECT_FALSE(getKernelManager()->openClDisabledByUser());

    // The next start finds no canary and loads again.
    releaseKernelManager();
    EXPECT_TRUE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_OK)));
    EXPECT_TRUE(getKernelManager()->openClLoaded());
}

TEST_F(EngineLoading, ACrashInsideTheLibraryLeavesTheCanaryForTheNextStart)
{
    // The child process dies inside the entry point; the canary it made stays on disk.
    EXPECT_DEATH(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_ABORT)), "");
    EXPECT_TRUE(QFile::exists(openClCanaryPath()));
    EXPECT_FALSE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_ABORT)));
    EXPECT_FALSE(QFile::exists(openClCanaryPath()));
}

TEST_F(EngineLoading, AMissingOrRelativeLibraryGivesTheFallbackEngineAndTrue)
{
    for (const QString& path : {QStringLiteral("/nonexistent/lib/libtesserine.so"), QStringLiteral("lib/libtesserine.so")}) {
        releaseKernelManager();
        EXPECT_TRUE(loadOpenClEngine(&logLine, path));
        ASSERT_TRUE(getKernelManager());
        EXPECT_FALSE(getKernelManager()->openClLoaded());
        EXPECT_FALSE(getKernelManager()->openClDisabledByUser());
        EXPECT_FALSE(QFile::exists(openClCanaryPath()));
    }
}

TEST_F(EngineLoading, DisablingNeverTouchesTheCanaryAndKeepsAnInstalledEngine)
{
    plantCanary();
    disableOpenClEngine();
    EXPECT_TRUE(QFile::exists(openClCanaryPath()));
    ASSERT_TRUE(getKernelManager());
    EXPECT_TRUE(getKernelManager()->openClDisabledByUser());
    // Loading afterwards finds the engine installed and leaves everything alone.
    EXPECT_TRUE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_OK)));
    EXPECT_TRUE(getKernelManager()->openClDisabledByUser());
    EXPECT_TRUE(QFile::exists(openClCanaryPath()));

    releaseKernelManager();
    QFile::remove(openClCanaryPath());
    EXPECT_TRUE(loadOpenClEngine(&logLine, QStringLiteral(ENGINE_LIBRARY_OK)));
    disableOpenClEngine();
    EXPECT_TRUE(getKernelManager()->openClLoaded());
}

TEST(MediaPlayerFactory, TheFallbackEngineGivesProgramPlayersOnBaseInternalsAndNoEffectPlayers)
{
    const DummyKernelManager engine(false);
    const VideoMediaPlayerInitParams video;
    const LiveVideoMediaPlayerInitParams live;
    const TextMediaPlayerInitParams text;
    auto v = createMediaPlayer(engine, video);
    auto l = createMediaPlayer(engine, live);
    auto t = createMediaPlayer(engine, text);
    ASSERT_TRUE(dynamic_cast<VideoMediaPlayer*>(v.get()));
    ASSERT_TRUE(dynamic_cast<LiveVideoMediaPlayer*>(l.get()));
    ASSERT_TRUE(dynamic_cast<TextMediaPlayer*>(t.get()));
    // The base internals never initialise, so none of them ever yields an image.
    t->initPlayer();
    EXPECT_EQ(t->state, MediaPlayer::InitialisationFailed);
    int marker = 0;
    void* image = &marker;
    EXPECT_FALSE(t->getImageRef(image));
    EXPECT_EQ(image, nullptr);
    v->initPlayer(); // no file: the state stays
    EXPECT_EQ(v->state, MediaPlayer::Created);
    EXPECT_FALSE(v->getImageRef(image));

    EXPECT_FALSE(createMediaPlayer(engine, FixedColourMediaPlayerInitParams()));
    EXPECT_FALSE(createMediaPlayer(engine, RippleMediaPlayerInitParams()));
    EXPECT_FALSE(createMediaPlayer(engine, StrobeMediaPlayerInitParams()));
}

TEST(KernelManagerInit, TheEventTypeIsRegisteredOnceAndCarriesTheDevice)
{
    ComputeDeviceInfo device;
    device.platformIndex = 1;
    device.deviceIndex = 2;
    const KernelManagerInitEvent event(true, false, device);
    EXPECT_EQ(event.type(), KernelManagerInitEvent::eventType());
    EXPECT_EQ(KernelManagerInitEvent::eventType(), KernelManagerInitEvent(false, true, {}).type());
    EXPECT_GE(int(event.type()), int(QEvent::User));
    EXPECT_TRUE(event.succeeded());
    EXPECT_FALSE(event.autoDetected());
    EXPECT_EQ(event.device().deviceIndex, 2);

    class NamedDevice : public ComputeDevice {
    public:
        QString getDeviceName() const override { return QStringLiteral("cpu"); }
        QString getVendorName() const override { return QStringLiteral("Acme"); }
        QString getPlatformName() const override { return QStringLiteral("Portable"); }
        QString getTypeString() const override { return QStringLiteral("CPU"); }
    };
    EXPECT_EQ(computeDeviceDisplayName(NamedDevice()), QStringLiteral("Acme Portable - cpu (CPU)"));
}

#include "playback/PlaybackEngine.h"
#include "playback/media/ComputeEngineReinit.h"

namespace {

class CountingEngine : public DummyKernelManager {
public:
    CountingEngine() : DummyKernelManager(false) {}
    bool initialise(int platform, int device) override
    {
        asked.emplace_back(platform, device);
        return platform == 0;
    }
    mutable std::vector<std::pair<int, int>> asked;
};

class InitReceiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != KernelManagerInitEvent::eventType())
            return QObject::event(e);
        const auto* init = static_cast<KernelManagerInitEvent*>(e);
        results.push_back({init->succeeded(), init->autoDetected(), init->device().deviceIndex});
        return true;
    }
    struct Result {
        bool succeeded;
        bool autoDetected;
        int device;
        friend bool operator==(const Result&, const Result&) = default;
    };
    std::vector<Result> results;
};

} // namespace

TEST(ComputeEngineReinit, ReportsTheDeviceInUseAfterTheAttempt)
{
    PlaybackEngine engine;
    CountingEngine manager;
    InitReceiver receiver;
    ComputeDeviceInfo good, bad, previous;
    good.platformIndex = 0;
    good.deviceIndex = 1;
    bad.platformIndex = 1;
    bad.deviceIndex = 2;
    previous.platformIndex = 0;
    previous.deviceIndex = 9;
    EXPECT_TRUE(reinitialiseComputeEngine(engine, manager, good, previous, true, &receiver));
    EXPECT_FALSE(reinitialiseComputeEngine(engine, manager, bad, previous, false, &receiver));
    EXPECT_TRUE(reinitialiseComputeEngine(engine, manager, ComputeDeviceInfo(), previous, false, &receiver));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.results, (std::vector<InitReceiver::Result>{{true, true, 1}, {false, false, 9}, {true, false, -1}}));
    EXPECT_EQ(manager.asked, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    EXPECT_FALSE(engine.isRunning());
}
