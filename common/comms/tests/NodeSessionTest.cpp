// Node sessions and login against the controller emulator over loopback.

#include "NodeTestFixture.h"

#include <QtCore/QTimer>

using namespace NodeTest;

namespace {

class NodeSession : public LoopbackNodes {};

TEST_F(NodeSession, DiscoveredControllerBecomesReadyOnAuthSessionAndReportsStatus)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100001"));
    node->setClock(1262304000 + 3600, 60);
    auto found = countSignal(controller.get(), &NodeController::nodeFound);
    auto connected = countSignal(controller.get(), &NodeController::nodeConnected);
    auto clockChanged = countSignal(controller.get(), &NodeController::nodeClockChanged);
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    EXPECT_EQ(*found, 1);
    EXPECT_EQ(*connected, 1);
    // The session start asks for the status; the reply fills the status block.
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).statusTime != 0; }));
    const NodeState state = controller->getNodeState(key);
    EXPECT_EQ(state.status.clock, 1262304000 + 3600);
    EXPECT_EQ(state.status.utcOffsetMinutes, 60);
    EXPECT_EQ(state.interfaceIndex, LoopbackIndex);
    EXPECT_EQ(state.sessionPort, node->port());
    EXPECT_EQ(state.flags & NodeState::MismatchBits, 0u);
    ASSERT_GE(*clockChanged, 1);
    // Security off: the session grants every group and the node counts as authenticated.
    EXPECT_TRUE(controller->isAuthenticated(key));
    EXPECT_TRUE(controller->isSecurityOff(key));
}

TEST_F(NodeSession, ManagedControllerWaitsForAuthSessionAndDropsEarlierMessages)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100002"));
    node->faults().noAuthSession = true;
    node->setClock(1262304000 + 7200, 0);
    // The node's first message is its status, before any AUTH_SESSION.
    QObject::connect(node, &Emulator::EmulatedNode::sessionOpened, node, [node] { node->sendNodeStatus(); });
    const NodeKey key = keyOf(node);
    int64_t statusTimeWhenReady = -1;
    QObject::connect(controller.get(), &NodeController::nodeConnected, controller.get(),
            [&] { statusTimeWhenReady = controller->getNodeState(key).statusTime; });
    controller->discovery()->sendQuery();
    ASSERT_TRUE(waitUntil([&] { return node->openSessionCount() == 1; }));
    EXPECT_FALSE(controller->getNodeState(key).isSessionReady());

    node->sendAuthSession(7);
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).isReady(); }));
    EXPECT_EQ(statusTimeWhenReady, 0) << "the status sent before AUTH_SESSION was dropped";
    EXPECT_EQ(entryOf(node)->grantedGroups(), 7u);
}

TEST_F(NodeSession, MissingAuthSessionResetsTheConnectionAfterTwoSeconds)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100003"));
    node->faults().noAuthSession = true;
    controller->discovery()->sendQuery();
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return node->openSessionCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return node->openSessionCount() == 0; }, 6000));
    const NodeState state = controller->getNodeState(key);
    EXPECT_EQ(state.flags & (NodeState::Connecting | NodeState::SessionReady), 0u);
    EXPECT_TRUE(controller->hasNode(key)); // the node stays listed and is retried later
}

TEST_F(NodeSession, LoginUsesTheLayoutOfTheFirmwareAndRemembersCredentials)
{
    // Controllers on other firmware get no session (firmware mismatch): their login goes by
    // datagram with the multicast key. The expected firmware logs in over its session.
    struct Case {
        SoftwareVersion firmware;
        bool legacy;
        bool overSession;
    };
    const Case cases[] = {
        {{2, 8, 3, 0}, true, false},
        {{2, 9, 0, SoftwareVersion::Beta | 2}, true, false},
        {{2, 9, 0, 0}, false, false},
        {{2, 16, 5, 0}, false, true},
    };
    int serial = 200000;
    for (const Case& c : cases) {
        Emulator::EmulatedNode* node = addNode(1, QString::number(++serial), c.firmware);
        node->config().multicastKey = 0x5151;
        node->setUser(QStringLiteral("admin"), QStringLiteral("secret"), 7);
        node->setUser(QStringLiteral("operator"), QStringLiteral("op"), 3);
        const NodeKey key = keyOf(node);
        controller->discovery()->sendQuery();
        if (c.overSession)
            ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).isReady(); }));
        else
            ASSERT_TRUE(waitUntil([&] { return controller->hasNode(key); }));
        EXPECT_FALSE(controller->isAuthenticated(key)) << "a secured node without login is locked";

        auto authenticated = countSignal(controller.get(), &NodeController::nodeAuthenticated);
        if (!c.legacy) {
            EXPECT_EQ(controller->login(key, QStringLiteral("operator"), QStringLiteral("op")), NodeController::NotAdmin);
            EXPECT_EQ(node->lastLoginUser(), QStringLiteral("operator"));
            EXPECT_EQ(*authenticated, 0) << "Status and Control without Admin do not authenticate";
        }
        EXPECT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("wrong")), NodeController::NoGroups);
        EXPECT_FALSE(controller->hasStoredCredentials(key));
        EXPECT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret")), NodeController::Admin);
        EXPECT_EQ(node->lastLoginLegacy(), c.legacy) << c.firmware.toStdString();
        EXPECT_EQ(*authenticated, 1);
        EXPECT_TRUE(controller->isAuthenticated(key));
        EXPECT_TRUE(controller->isLoggedInUser(key, QStringLiteral("admin")));
        if (c.overSession) {
            // Already Admin over the session: nothing is sent.
            const int logins = node->receivedCount(NetMessage::AUTHENTICATION);
            EXPECT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret")), NodeController::NotAttempted);
            EXPECT_EQ(node->receivedCount(NetMessage::AUTHENTICATION), logins);
        }
    }
}

TEST_F(NodeSession, GuestMaskAtReconnectKeepsTheStoredLoginAndLogsInAgain)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100010"));
    node->config().multicastKey = 0x77;
    node->config().guestGroups = 1;
    node->setUser(QStringLiteral("admin"), QStringLiteral("pw"), 7);
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    ASSERT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("pw")), NodeController::Admin);

    // The node restarts its session with only the guest group.
    auto authenticated = countSignal(controller.get(), &NodeController::nodeAuthenticated);
    const int loginsBefore = node->receivedCount(NetMessage::AUTHENTICATION);
    node->dropSessions();
    ASSERT_TRUE(waitUntil([&] { return !controller->getNodeState(key).isSessionReady(); }));
    controller->discovery()->sendQuery(); // the next announcement reconnects
    ASSERT_TRUE(waitUntil([&] { return *authenticated == 1; }));
    EXPECT_TRUE(controller->hasStoredCredentials(key));
    EXPECT_EQ(node->receivedCount(NetMessage::AUTHENTICATION), loginsBefore + 1);
    EXPECT_TRUE(controller->isAuthenticated(key));
}

TEST_F(NodeSession, MulticastLoginReachesANodeWithoutSession)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100011"));
    node->config().multicastKey = 0x4242;
    node->setUser(QStringLiteral("admin"), QStringLiteral("pw"), 7);
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    node->faults().dropConnections = true;
    node->dropSessions();
    ASSERT_TRUE(waitUntil([&] { return !controller->getNodeState(key).isSessionReady(); }));
    EXPECT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("pw")), NodeController::Admin);
    EXPECT_TRUE(controller->hasStoredCredentials(key));
}

TEST_F(NodeSession, InitialiseSecurityKeepsCredentialsOnlyWhenTheNodeTakesThem)
{
    Emulator::EmulatedNode* initialised = addNode(1, QStringLiteral("100020"));
    Emulator::EmulatedNode* fresh = addNode(1, QStringLiteral("100021"));
    fresh->config().uninitialised = true;
    ASSERT_TRUE(discoverReady(initialised));
    ASSERT_TRUE(discoverReady(fresh));
    EXPECT_TRUE(controller->isSecurityUninitialised(keyOf(fresh)));

    EXPECT_EQ(controller->initialiseSecurity(keyOf(initialised), QStringLiteral("admin"), QStringLiteral("pw")), 3);
    EXPECT_FALSE(controller->hasStoredCredentials(keyOf(initialised)));
    EXPECT_EQ(controller->initialiseSecurity(keyOf(fresh), QStringLiteral("admin"), QStringLiteral("pw")), 0);
    EXPECT_TRUE(controller->hasStoredCredentials(keyOf(fresh)));
    ASSERT_TRUE(fresh->users().count(QStringLiteral("admin")));
    EXPECT_EQ(fresh->users().at(QStringLiteral("admin")).digest, fresh->passwordDigest(QStringLiteral("pw")));
}

TEST_F(NodeSession, UserAccountsAreKeptByTheNode)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100030"));
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    EXPECT_EQ(controller->addUser(key, QStringLiteral("tech"), 3, QStringLiteral("t1")), 0);
    EXPECT_EQ(controller->storedUserName(key), QStringLiteral("tech"));
    EXPECT_EQ(controller->addUser(key, QStringLiteral("tech"), 3, QStringLiteral("t1")), 2) << "the node's refusal";
    EXPECT_EQ(controller->modifyUser(key, QStringLiteral("tech"), QStringLiteral("tech2"), 7u, std::nullopt), 0);
    ASSERT_TRUE(node->users().count(QStringLiteral("tech2")));
    EXPECT_EQ(node->users().at(QStringLiteral("tech2")).groups, 7u);
    EXPECT_EQ(controller->deleteUser(key, QStringLiteral("tech2")), 0);
    EXPECT_TRUE(node->users().empty());
    EXPECT_EQ(controller->setGuestGroups(key, 1), 0);
    EXPECT_EQ(controller->deleteUser(NodeKey::controller(1, QStringLiteral("nobody")), QStringLiteral("x")), 1);
}

TEST_F(NodeSession, LogStreamBeaconAndOnDemandMessagesReachTheirSignals)
{
    Emulator::EmulatedNode* a = addNode(1, QStringLiteral("100040"));
    Emulator::EmulatedNode* b = addNode(3, QStringLiteral("100041"));
    ASSERT_TRUE(discoverReady(a));
    ASSERT_TRUE(discoverReady(b));
    controller->setLogNode(keyOf(a), true);
    ASSERT_TRUE(waitUntil([&] { return a->logStreaming(); }));
    controller->setLogNode(keyOf(b), true);
    ASSERT_TRUE(waitUntil([&] { return !a->logStreaming() && b->logStreaming(); }));
    EXPECT_EQ(controller->logNode(), keyOf(b));

    QList<QByteArray> log;
    QObject::connect(controller.get(), &NodeController::nodeLogMessage, controller.get(),
            [&log](const NodeKey&, const QByteArray& text) { log.append(text); });
    auto poll = countSignal(controller.get(), &NodeController::requestCloudPoll);
    auto rdm = countSignal(controller.get(), &NodeController::rdmDeviceFound);
    b->sendLogText("line one");
    b->sendCloudStatus(3);
    Rdm::DeviceInfo info;
    b->sendRdmDeviceFound(Rdm::UniverseKey(), info);
    ASSERT_TRUE(waitUntil([&] { return log.size() == 1 && *poll == 1 && *rdm == 1; }));
    EXPECT_EQ(log.value(0), QByteArray("line one"));
    EXPECT_EQ(controller->getNodeState(keyOf(b)).remoteSiteState, 3);
    EXPECT_EQ(controller->getNodeState(keyOf(b)).remoteSiteFlags(), 4 | 8);

    controller->setSelectedNode(keyOf(a));
    controller->setBeacon(true);
    ASSERT_TRUE(waitUntil([&] { return a->beaconOn(); }));
    controller->setBeacon(false);
    ASSERT_TRUE(waitUntil([&] { return !a->beaconOn(); }));
}

TEST_F(NodeSession, ResultEndsAWaitOnlyFromTheNodeAskedAndOneWaitAtATime)
{
    Emulator::EmulatedNode* asked = addNode(1, QStringLiteral("100050"));
    Emulator::EmulatedNode* other = addNode(1, QStringLiteral("100051"));
    ASSERT_TRUE(discoverReady(asked));
    ASSERT_TRUE(discoverReady(other));
    asked->faults().silent = true; // answers only when the test says so

    int second = -1;
    bool stillWaiting = false;
    QTimer::singleShot(0, controller.get(), [&] {
        // A second blocking request while the first waits fails at once, sending nothing.
        second = controller->setNetworkConfiguration(keyOf(other), NodeMessages::NetworkConfig());
        // A RESULT for the awaited type from another node does not end the wait. The log line
        // behind it on the same stream shows that the RESULT has been handled.
        auto lines = countSignal(controller.get(), &NodeController::nodeLogMessage);
        other->sendResult(uint32_t(NetMessage::SET_CLOCK), 0);
        other->sendLogText("after the result");
        waitUntil([&] { return *lines == 1; });
        stillWaiting = controller->isWaiting();
        asked->sendResult(uint32_t(NetMessage::SET_CLOCK), 0);
    });
    EXPECT_TRUE(controller->setClock(keyOf(asked), QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58), Qt::UTC)));
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(other->receivedCount(NetMessage::NETWORK_CONFIG), 0);
    const QByteArray sent = asked->lastReceived(NetMessage::SET_CLOCK);
    ASSERT_EQ(sent.size(), 19);
    EXPECT_EQ(uint8_t(sent[16]), 30); // day of month - 1
    EXPECT_EQ(uint8_t(sent[17]), 11); // month - 1
    EXPECT_EQ(uint8_t(sent[18]), 9);  // year - 2000
}

TEST_F(NodeSession, NodeLostDuringAWaitIsNotUsedAfterwards)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100060"));
    node->config().multicastKey = 0x99;
    node->setUser(QStringLiteral("admin"), QStringLiteral("pw"), 7);
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    node->faults().silent = true;
    auto lost = countSignal(controller.get(), &NodeController::nodeLost);
    QTimer::singleShot(0, controller.get(), [&] {
        clock += 20000; // silent for 20 s: the check drops the node while the login waits
        controller->checkNodes();
        node->faults().silent = false;
    });
    EXPECT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("pw")), NodeController::NoAnswer);
    EXPECT_EQ(*lost, 1);
    EXPECT_FALSE(controller->hasNode(key));
    EXPECT_FALSE(controller->hasStoredCredentials(key));
}

} // namespace

namespace {

class NodeRequests : public LoopbackNodes {};

TEST_F(NodeRequests, NetworkSettingsGoByDatagramWhenNoSessionCarriesThem)
{
    // A controller on other firmware has no session: its settings travel by datagram to the node
    // group and, with its security on, need a remembered login.
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("600001"), SoftwareVersion(2, 15, 0));
    node->config().multicastKey = 0x1234;
    node->setUser(QStringLiteral("admin"), QStringLiteral("pw"), 7);
    controller->discovery()->sendQuery();
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return controller->hasNode(key); }));
    NodeMessages::NetworkConfig settings;
    settings.address = 0x7F000009;
    EXPECT_EQ(controller->setNetworkConfiguration(key, settings), 3) << "no stored credentials";
    EXPECT_EQ(node->receivedCount(NetMessage::NETWORK_CONFIG_BY_KEY), 0);
    ASSERT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("pw")), NodeController::Admin);
    EXPECT_EQ(controller->setNetworkConfiguration(key, settings), 0);
    EXPECT_EQ(node->receivedCount(NetMessage::NETWORK_CONFIG_BY_KEY), 1);
    settings.flags = 1u << 18;
    EXPECT_EQ(controller->setNetworkConfiguration(key, settings), 2);

    // A touch station on firmware before 2.14.0 is addressed by its older model number.
    Emulator::EmulatedNode* station = addNode(117, QStringLiteral("600002"), SoftwareVersion(2, 13, 0));
    controller->discovery()->sendQuery();
    const NodeKey stationKey = keyOf(station);
    ASSERT_TRUE(waitUntil([&] { return controller->hasNode(stationKey); }));
    EXPECT_TRUE(controller->getNodeState(stationKey).flags & NodeState::RemoteDevice);
    EXPECT_EQ(controller->setNetworkConfiguration(stationKey, NodeMessages::NetworkConfig()), 0);
    const QByteArray sent = station->lastReceived(NetMessage::NETWORK_CONFIG_BY_KEY);
    ASSERT_GE(sent.size(), 14);
    EXPECT_EQ(uint8_t(sent[12]) << 8 | uint8_t(sent[13]), 8);

    NodeMessages::DeviceSettings deviceSettings;
    deviceSettings.a = 5;
    EXPECT_EQ(controller->setDeviceSettings(stationKey, deviceSettings), 0);
    EXPECT_EQ(controller->getNodeState(stationKey).deviceSettings, deviceSettings);
}

TEST_F(NodeRequests, OverrideDiscardAndIdentifierListing)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("600010"));
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    QList<int> discards;
    QObject::connect(controller.get(), &NodeController::discardOverridesResult, controller.get(),
                     [&](const NodeKey&, DiscardOverridesResult r) { discards.append(int(r)); });
    ASSERT_TRUE(controller->discardOverrides(key));
    EXPECT_FALSE(controller->discardOverrides(key)) << "one discard at a time";
    ASSERT_TRUE(waitUntil([&] { return discards.size() == 1; }));
    EXPECT_EQ(discards.value(0), 0);

    // Unconfirmed: after the time-out the result is 1, both pending bits are clear, and a late
    // confirmation changes nothing.
    node->faults().silent = true;
    ASSERT_TRUE(controller->discardOverrides(key));
    EXPECT_EQ(controller->getNodeState(key).flags & NodeState::DiscardPending, uint32_t(NodeState::DiscardPending));
    ASSERT_TRUE(waitUntil([&] { return discards.size() == 2; }));
    EXPECT_EQ(discards.value(1), 1);
    EXPECT_EQ(controller->getNodeState(key).flags & NodeState::DiscardPending, 0u);
    NodeMessages::Buffer late;
    node->sendToSessions(late, NodeMessages::buildHeaderOnly(late, NetMessage::DISCARD_OVERRIDES_DONE));
    // A request answered after it on the same connection: once its answer is in, so is the
    // confirmation.
    node->faults().silent = false;
    EXPECT_TRUE(controller->setClock(key, QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(discards.size(), 2);

    QList<QUuid> ids;
    for (int i = 0; i < 70; ++i)
        ids.append(QUuid::createUuid());
    node->setUuids(ids);
    auto set = std::make_shared<QSet<QUuid>>();
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    ASSERT_TRUE(controller->requestUuidList(key, set, promise));
    EXPECT_FALSE(controller->requestUuidList(key, std::make_shared<QSet<QUuid>>(), std::make_shared<std::promise<void>>()));
    ASSERT_TRUE(waitUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(set->size(), 70);

    // A reset during a listing ends it with what arrived so far.
    node->faults().silent = true;
    auto partial = std::make_shared<QSet<QUuid>>();
    auto promise2 = std::make_shared<std::promise<void>>();
    std::future<void> done2 = promise2->get_future();
    ASSERT_TRUE(controller->requestUuidList(key, partial, promise2));
    controller->session(key)->resetSession();
    EXPECT_EQ(done2.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(partial->isEmpty());
}

} // namespace

namespace {

class NodeFaults : public LoopbackNodes {};

TEST_F(NodeFaults, GarbageBeforeTheFirstMessageIsSkipped)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("610001"));
    node->faults().garbageOnConnect = true;
    ASSERT_TRUE(discoverReady(node));
    EXPECT_EQ(entryOf(node)->grantedGroups(), 7u);
}

TEST_F(NodeFaults, BeaconOffOnAnIdleSessionDoesNotConnect)
{
    Emulator::EmulatedNode* node = addNode(101, QStringLiteral("610002")); // a remote device: no session of its own
    controller->discovery()->sendQuery();
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return controller->hasNode(key); }));
    controller->setBeaconNode(key);
    ASSERT_TRUE(waitUntil([&] { return node->beaconOn(); })) << "switching on connects and sends at session start";
    controller->session(key)->resetSession();
    const int connections = node->connectionCount();
    controller->setBeaconNode(NodeKey());
    QCoreApplication::processEvents();
    EXPECT_EQ(node->connectionCount(), connections);
    EXPECT_EQ(controller->getNodeState(key).flags & NodeState::Connecting, 0u);
}

} // namespace

namespace {

class NodeDispatch : public LoopbackNodes {};

TEST_F(NodeDispatch, StatusClockChangesAloneAndDaliFramesReachTheirHandlers)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("620001"));
    node->setClock(1262304000, 0);
    ASSERT_TRUE(discoverReady(node));
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).statusTime != 0; }));

    auto changed = countSignal(controller.get(), &NodeController::nodeConfigChanged);
    QList<QDateTime> clocks;
    QObject::connect(controller.get(), &NodeController::nodeClockChanged, controller.get(),
                     [&](const NodeKey&, const QDateTime& t) { clocks.append(t); });
    node->setClock(1262304000 + 60, 120);
    node->sendNodeStatus();
    ASSERT_TRUE(waitUntil([&] { return clocks.size() == 1; }));
    EXPECT_EQ(*changed, 0) << "only the clock moved";
    EXPECT_EQ(controller->getNodeState(key).status.utcOffsetMinutes, 120);
    // Shown as the node's wall clock: UTC plus the node's offset.
    EXPECT_EQ(clocks[0].toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2010-01-01 02:01:00"));

    node->setUser(QStringLiteral("new"), QStringLiteral("x"), 1);
    node->sendNodeStatus();
    ASSERT_TRUE(waitUntil([&] { return *changed == 1; }));
    EXPECT_TRUE(controller->userExists(key, QStringLiteral("new")));

    QList<uint32_t> frames;
    controller->setDaliEventHandler([&](uint32_t word, uint8_t, bool) { frames.append(word); });
    node->sendDaliFrameEvent(0xFF00, 3, false);
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 1; }));
    EXPECT_EQ(frames[0], 0xFF00u);
}

} // namespace

namespace {

// The open project as the node controller asks about it.
class OpenProject : public NodeProjectLookups {
public:
    explicit OpenProject(QUuid id) : m_id(id) {}
    bool isProjectOpen() const override { return true; }
    QUuid projectDatabaseUuid() const override { return m_id; }
    bool projectHasController(const NodeKey&) const override { return false; }
    std::optional<NodeKey> controllerOfRemoteDevice(const NodeKey&) const override { return std::nullopt; }

private:
    QUuid m_id;
};

TEST_F(NodeDispatch, LiveInputsReachTheEngineOnlyForTheOpenProjectAndValidBuses)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("620002"));
    ASSERT_TRUE(discoverReady(node));
    const QUuid open = QUuid::createUuid();
    controller->setProjectLookups(std::make_shared<OpenProject>(open));
    QList<std::pair<int, int>> inputs;
    controller->setLiveInputHandler([&](NetMessage type, int bus, QByteArrayView) { inputs.append({int(type), bus}); });

    NodeMessages::Buffer buffer;
    const std::array<uint8_t, 4> timecode{1, 2, 3, 4};
    const std::array<uint8_t, 124> audio{};
    node->sendToSessions(buffer, NodeMessages::buildTimecodeInput(buffer, QUuid::createUuid(), 0, 1, timecode)); // other project
    node->sendToSessions(buffer, NodeMessages::buildTimecodeInput(buffer, open, 0, 12, timecode));               // no such bus
    node->sendToSessions(buffer, NodeMessages::buildAudioInput(buffer, open, 0, 4, audio));                      // no such bus
    node->sendToSessions(buffer, NodeMessages::buildTimecodeInput(buffer, open, 0, 11, timecode));
    node->sendToSessions(buffer, NodeMessages::buildAudioInput(buffer, open, 0, 3, audio));
    ASSERT_TRUE(waitUntil([&] { return inputs.size() == 2; }));
    EXPECT_EQ(inputs, (QList<std::pair<int, int>>{{44, 11}, {45, 3}}));
}

} // namespace
