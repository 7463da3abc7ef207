// Devices of other makers through the node controller: logins, the configuration jobs on their
// own threads, the check of a stored login and the interface callback. The device family's
// protocol is not part of this library, so a manager that answers as a device would (and can
// hold an answer back until it is cancelled) stands in for it.

#include "NodeTestFixture.h"

#include "nimbet_core/third_party_devices/DeviceManagement.h"

#include <QtCore/QThread>

#include <condition_variable>

using namespace NodeTest;

namespace {

class AnsweringDevice : public ThirdPartyDevices::DeviceManagement {
public:
    // Answers; nothing in an optional means "no answer".
    std::optional<uint32_t> loginGroups = 7u;
    std::optional<uint32_t> checkGroups = 7u;
    std::optional<bool> uploadAnswer = true;
    ThirdPartyDevices::DownloadResult downloadAnswer = ThirdPartyDevices::DownloadError::Refused;
    // While set, configuration requests wait until released or cancelled.
    bool holdRequests = false;

    std::optional<uint32_t> login(const NodeKey&, const QString& userName, int seconds, const QString& password) override
    {
        std::lock_guard lock(m_mutex);
        lastLogin = {userName, password};
        loginSeconds = seconds;
        return loginGroups;
    }
    std::optional<uint32_t> validateCredentials(const NodeKey&, const ThirdPartyDevices::Credentials& credentials,
                                                int seconds) override
    {
        std::lock_guard lock(m_mutex);
        checked.push_back(credentials);
        checkSeconds = seconds;
        checkThread = QThread::currentThread();
        return checkGroups;
    }
    std::optional<bool> uploadDeviceConfig(const NodeKey&, const ThirdPartyDevices::Credentials& credentials,
                                           const ThirdPartyDevices::DeviceConfig& config, int seconds) override
    {
        std::unique_lock lock(m_mutex);
        uploaded.push_back(config);
        uploadCredentials = credentials;
        uploadSeconds = seconds;
        jobThread = QThread::currentThread();
        if (!waitWhileHeld(lock))
            return std::nullopt;
        return uploadAnswer;
    }
    ThirdPartyDevices::DownloadResult downloadDeviceConfig(const NodeKey&, const ThirdPartyDevices::Credentials&,
                                                           int seconds) override
    {
        std::unique_lock lock(m_mutex);
        downloadSeconds = seconds;
        jobThread = QThread::currentThread();
        if (!waitWhileHeld(lock))
            return ThirdPartyDevices::DownloadError::NoAnswer;
        return downloadAnswer;
    }
    void cancelRequests(const NodeKey&) override
    {
        std::lock_guard lock(m_mutex);
        ++cancels;
        m_cancelled = true;
        m_changed.notify_all();
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        holdRequests = false;
        m_changed.notify_all();
    }
    std::size_t checkCount() const
    {
        std::lock_guard lock(m_mutex);
        return checked.size();
    }
    bool waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    ThirdPartyDevices::Credentials lastLogin;
    ThirdPartyDevices::Credentials uploadCredentials;
    std::vector<ThirdPartyDevices::Credentials> checked;
    std::vector<ThirdPartyDevices::DeviceConfig> uploaded;
    int loginSeconds = 0, checkSeconds = 0, uploadSeconds = 0, downloadSeconds = 0, cancels = 0;
    QThread* jobThread = nullptr;
    QThread* checkThread = nullptr;

private:
    // False when the request was cancelled.
    bool waitWhileHeld(std::unique_lock<std::mutex>& lock)
    {
        m_cancelled = false;
        m_waiting = true;
        m_changed.wait(lock, [this] { return !holdRequests || m_cancelled; });
        m_waiting = false;
        return !m_cancelled;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    bool m_waiting = false;
};

ThirdPartyDevices::DeviceConfig pixLite(const QString& name)
{
    ThirdPartyDevices::AdvatekConfig config;
    config.deviceType = 2;
    config.name = name;
    return config;
}

class ThirdPartyDevicesTest : public LoopbackNodes {
protected:
    void SetUp() override
    {
        LoopbackNodes::SetUp();
        device.setInterfaceExists([](int index) { return index == LoopbackIndex; });
        controller->setThirdPartyDevices(&device);
        discover(QStringLiteral("Stage left"), true);
        ASSERT_TRUE(controller->hasNode(key));
    }
    void TearDown() override
    {
        controller.reset(); // sessions wait for their jobs before the device goes
        LoopbackNodes::TearDown();
    }
    void discover(const QString& name, bool secured)
    {
        auto details = std::make_shared<ThirdPartyDevices::DeviceDetails>(QStringLiteral("PixLite"), name, 0x02030400u,
                                                                          0x7F000009u);
        details->securityEnabled = secured;
        device.onDeviceDiscovered(key, details);
    }

    AnsweringDevice device;
    const NodeKey key = NodeKey::device(2, QStringLiteral("AA-01"));
};

TEST_F(ThirdPartyDevicesTest, LoginGoesThroughTheDeviceAndKeepsAnAdminLogin)
{
    EXPECT_FALSE(controller->isSecurityOff(key));
    EXPECT_FALSE(controller->isAuthenticated(key));
    struct Case {
        std::optional<uint32_t> groups;
        int result;
    };
    const Case cases[] = {{std::nullopt, 1}, {0u, 2}, {3u, 3}, {7u, 4}};
    for (const Case& c : cases) {
        device.loginGroups = c.groups;
        EXPECT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret1")), c.result);
    }
    EXPECT_EQ(device.loginSeconds, 2);
    EXPECT_TRUE(controller->isAuthenticated(key));
    EXPECT_TRUE(controller->isLoggedInUser(key, QStringLiteral("admin")));
    EXPECT_EQ(controller->deviceCredentials(key).password, QStringLiteral("secret1"));

    discover(QStringLiteral("Stage left"), false);
    EXPECT_TRUE(controller->isSecurityOff(key));
    EXPECT_EQ(controller->login(NodeKey::device(2, QStringLiteral("unknown")), QString(), QString()), 0);
}

TEST_F(ThirdPartyDevicesTest, ConfigurationUploadMapsTheAnswer)
{
    device.loginGroups = 7u;
    ASSERT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret1")), 4);
    QList<int> results;
    QObject::connect(controller.get(), &NodeController::nodeUploadResult, controller.get(),
                     [&](const NodeKey& k, int r) { if (k == key) results.append(r); });
    struct Case {
        std::optional<bool> answer;
        int result;
    };
    const Case cases[] = {{true, 0}, {false, 6}, {std::nullopt, 1}};
    for (const Case& c : cases) {
        device.uploadAnswer = c.answer;
        const int before = results.size();
        ASSERT_TRUE(controller->uploadThirdPartyConfig(key, pixLite(QStringLiteral("Bar %1").arg(before))));
        EXPECT_TRUE(controller->getNodeState(key).flags & NodeState::UploadRunning);
        EXPECT_FALSE(controller->downloadThirdPartyConfig(key)) << "one transfer at a time";
        ASSERT_TRUE(waitUntil([&] { return results.size() == before + 1; }));
        EXPECT_EQ(results.last(), c.result);
        EXPECT_FALSE(controller->getNodeState(key).flags & NodeState::TransferBits);
    }
    ASSERT_EQ(device.uploaded.size(), 3u);
    EXPECT_EQ(ThirdPartyDevices::name(device.uploaded[2]), QStringLiteral("Bar 2"));
    EXPECT_EQ(device.uploadCredentials.userName, QStringLiteral("admin"));
    EXPECT_EQ(device.uploadCredentials.password, QStringLiteral("secret1"));
    EXPECT_EQ(device.uploadSeconds, 10);
    EXPECT_NE(device.jobThread, QThread::currentThread());

    // Only devices of other makers with details take configurations.
    EXPECT_FALSE(controller->uploadThirdPartyConfig(NodeKey::controller(1, QStringLiteral("1")), pixLite(QStringLiteral("x"))));
}

TEST_F(ThirdPartyDevicesTest, ConfigurationDownloadReportsProgressThenTheConfiguration)
{
    QList<std::pair<int, int>> progress;
    QList<ThirdPartyDevices::DownloadResult> results;
    QObject::connect(controller.get(), &NodeController::nodeDownloadProgress, controller.get(),
                     [&](const NodeKey&, int done, int total) { progress.append({done, total}); });
    QObject::connect(controller.get(),
                     qOverload<const NodeKey&, const ThirdPartyDevices::DownloadResult&>(&NodeController::nodeDownloadResult),
                     controller.get(), [&](const NodeKey&, const ThirdPartyDevices::DownloadResult& r) { results.append(r); });

    device.downloadAnswer = pixLite(QStringLiteral("From the device"));
    ASSERT_TRUE(controller->downloadThirdPartyConfig(key));
    EXPECT_TRUE(controller->getNodeState(key).flags & NodeState::DownloadRunning);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0], std::make_pair(1, 2));
    const auto* config = std::get_if<ThirdPartyDevices::DeviceConfig>(&results[0]);
    ASSERT_TRUE(config);
    EXPECT_EQ(ThirdPartyDevices::name(*config), QStringLiteral("From the device"));
    EXPECT_FALSE(controller->getNodeState(key).flags & NodeState::DownloadRunning);
    EXPECT_EQ(device.downloadSeconds, 10);

    device.downloadAnswer = ThirdPartyDevices::DownloadError::Refused;
    ASSERT_TRUE(controller->downloadThirdPartyConfig(key));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(std::get<ThirdPartyDevices::DownloadError>(results[1]), ThirdPartyDevices::DownloadError::Refused);
}

TEST_F(ThirdPartyDevicesTest, CancelStopsTheDeviceRequestAndALateAnswerCountsForNothing)
{
    QList<int> results;
    QObject::connect(controller.get(), &NodeController::nodeUploadResult, controller.get(),
                     [&](const NodeKey&, int r) { results.append(r); });
    device.holdRequests = true;
    ASSERT_TRUE(controller->uploadThirdPartyConfig(key, pixLite(QStringLiteral("held"))));
    ASSERT_TRUE(waitUntil([&] { return device.waiting(); }));
    ASSERT_TRUE(controller->cancelUpload(key));
    EXPECT_EQ(device.cancels, 1);
    ASSERT_EQ(results, QList<int>{5});
    // The job's own (cancelled) answer was queued; it must not end anything again.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(results, QList<int>{5});
    EXPECT_FALSE(controller->getNodeState(key).flags & NodeState::TransferBits);

    // Cancelling an idle device does nothing.
    controller->cancelUpload(key);
    EXPECT_EQ(device.cancels, 1);
}

TEST_F(ThirdPartyDevicesTest, ClosingStopsARunningDeviceRequest)
{
    device.holdRequests = true;
    ASSERT_TRUE(controller->downloadThirdPartyConfig(key));
    ASSERT_TRUE(waitUntil([&] { return device.waiting(); }));
    controller.reset(); // would hang until the device's hold ended, were the request not stopped
    EXPECT_EQ(device.cancels, 1);
}

TEST_F(ThirdPartyDevicesTest, StoredLoginIsCheckedWhenTheDetailsChange)
{
    auto unauthenticated = countSignal(controller.get(), &NodeController::nodeUnauthenticated);
    ASSERT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret1")), 4);

    // Still Admin: the login stays.
    device.checkGroups = 7u;
    discover(QStringLiteral("renamed"), true);
    ASSERT_TRUE(waitUntil([&] { return device.checkCount() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->isAuthenticated(key));
    EXPECT_EQ(device.checked[0].password, QStringLiteral("secret1"));
    EXPECT_EQ(device.checkSeconds, 10);
    EXPECT_NE(device.checkThread, QThread::currentThread());

    // Only Status and Control now: logged out and forgotten.
    device.checkGroups = 3u;
    discover(QStringLiteral("renamed again"), true);
    ASSERT_TRUE(waitUntil([&] { return *unauthenticated == 1; }));
    EXPECT_FALSE(controller->isAuthenticated(key));
    EXPECT_FALSE(controller->hasStoredCredentials(key));

    // No answer counts as a lost login too.
    ASSERT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret1")), 4);
    device.checkGroups = std::nullopt;
    discover(QStringLiteral("third name"), true);
    ASSERT_TRUE(waitUntil([&] { return *unauthenticated == 2; }));
    EXPECT_FALSE(controller->hasStoredCredentials(key));
}

TEST_F(ThirdPartyDevicesTest, InterfaceChangesReachTheDeviceDiscoveryAfterTheNodeSockets)
{
    using State = NetworkInterfaceMonitor::InterfaceState;
    EXPECT_FALSE(controller->handleInterfaceChange(State::Added, -1, QHostAddress(Loopback), 8))
        << "the node sockets refuse the default index, so the devices never see it";
    EXPECT_TRUE(device.discoveryInterfaces().empty());

    EXPECT_TRUE(controller->handleInterfaceChange(State::Added, LoopbackIndex, QHostAddress(Loopback), 8));
    EXPECT_EQ(device.discoveryInterfaces().count(LoopbackIndex), 1u);
    EXPECT_TRUE(controller->handleInterfaceChange(State::Changed, LoopbackIndex, QHostAddress(Loopback), 8));
    EXPECT_EQ(device.discoveryInterfaces().count(LoopbackIndex), 1u);
    EXPECT_TRUE(controller->handleInterfaceChange(State::Removed, LoopbackIndex, QHostAddress(Loopback), 8));
    EXPECT_TRUE(device.discoveryInterfaces().empty());

    // An index the device discovery does not know.
    device.setInterfaceExists([](int) { return false; });
    EXPECT_FALSE(controller->handleInterfaceChange(State::Added, LoopbackIndex, QHostAddress(Loopback), 8));

    // Without a device registry only the node sockets answer.
    NodeController alone(nullptr, &loopbackOnly);
    EXPECT_TRUE(alone.handleInterfaceChange(State::Added, LoopbackIndex, QHostAddress(Loopback), 8));
}

} // namespace
