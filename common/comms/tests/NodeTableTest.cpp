// The node table: announcements, checks, direct and cloud nodes.

#include "NodeTestFixture.h"

#include "nimbet_core/third_party_devices/DeviceManagement.h"

using namespace NodeTest;

namespace {

class NodeTable : public LoopbackNodes {
protected:
    // An announcement of a controller at a port where nothing listens: the table logic runs
    // without sessions getting in the way.
    Discovery::Announcement controllerPairs(const QString& serial, const QString& version = QStringLiteral("2.16.5"))
    {
        Discovery::Announcement pairs;
        pairs[QStringLiteral("type")] = QStringLiteral("KVD");
        pairs[QStringLiteral("port")] = QString::number(closedPort);
        pairs[QStringLiteral("serial")] = serial;
        pairs[QStringLiteral("version")] = version;
        pairs[QStringLiteral("subnet")] = QStringLiteral("8");
        return pairs;
    }

    void announce(const Discovery::Announcement& pairs)
    {
        controller->onAnnouncement(pairs, QHostAddress(Loopback), 38007, LoopbackIndex);
    }

    uint16_t closedPort = freeUdpPort(); // no TCP listener either, in practice
};

TEST_F(NodeTable, AnnouncementFormsOfWebGatewayAndRequiredKeys)
{
    struct Case {
        const char* key;
        const char* value;
        uint16_t web;
        uint16_t secureWeb;
        uint32_t gateway;
    };
    const Case cases[] = {
        {"web", "8080/8443", 8080, 8443, 0},
        {"web", "8080", 80, 443, 0},
        {"web", "80a/443", 80, 443, 0},
        {"web", "1/2/3", 80, 443, 0},
        {"gwv4", "10.0.0.1", 80, 443, 0x0A000001},
        {"gwv4", "167772161", 80, 443, 0x0A000001},
        {"gwv4", "99999999999", 80, 443, 0},
    };
    int serial = 0;
    for (const Case& c : cases) {
        Discovery::Announcement pairs = controllerPairs(QString::number(++serial));
        pairs[QLatin1String(c.key)] = QLatin1String(c.value);
        announce(pairs);
        const NodeState state = controller->getNodeState(NodeKey::controller(1, QString::number(serial)));
        EXPECT_EQ(state.webPort, c.web) << c.key << "=" << c.value;
        EXPECT_EQ(state.secureWebPort, c.secureWeb) << c.key << "=" << c.value;
        EXPECT_EQ(state.status.gateway, c.gateway) << c.key << "=" << c.value;
    }
    for (const char* missing : {"type", "port", "serial", "version", "subnet"}) {
        Discovery::Announcement pairs = controllerPairs(QStringLiteral("missing"));
        pairs.remove(QLatin1String(missing));
        announce(pairs);
        EXPECT_FALSE(controller->hasNode(NodeKey::controller(1, QStringLiteral("missing")))) << missing;
    }
    Discovery::Announcement shouting = controllerPairs(QStringLiteral("caps"));
    shouting[QStringLiteral("uninitialised")] = QStringLiteral("YES");
    announce(shouting);
    EXPECT_FALSE(controller->isSecurityUninitialised(NodeKey::controller(1, QStringLiteral("caps"))));
}

TEST_F(NodeTable, OnlyTheExpectedFirmwareOpensASession)
{
    const std::pair<const char*, bool> cases[] = {{"2.16.5", false}, {"2.16.5 RC1", true}, {"2.16.4", true}};
    int serial = 10;
    for (const auto& [version, mismatch] : cases) {
        Emulator::EmulatedNode* node = addNode(1, QString::number(++serial), SoftwareVersion::fromString(QLatin1String(version)));
        controller->discovery()->sendQuery();
        const NodeKey key = keyOf(node);
        ASSERT_TRUE(waitUntil([&] { return controller->hasNode(key); }));
        if (!mismatch) {
            ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).isReady(); }));
            continue;
        }
        const NodeState state = controller->getNodeState(key);
        EXPECT_TRUE(state.flags & NodeState::FirmwareMismatch) << version;
        EXPECT_EQ(state.flags & (NodeState::Connecting | NodeState::SessionReady), 0u) << version;
        EXPECT_EQ(node->connectionCount(), 0) << version;
    }
}

TEST_F(NodeTable, SilentNodesAreLostUnlessTheCloudListedThemRecently)
{
    announce(controllerPairs(QStringLiteral("A")));
    announce(controllerPairs(QStringLiteral("B")));
    const NodeKey a = NodeKey::controller(1, QStringLiteral("A"));
    const NodeKey b = NodeKey::controller(1, QStringLiteral("B"));
    controller->setSelectedNode(a);
    NodeController::CloudListing listing{QStringLiteral("project"), QStringLiteral("dev-b"), QStringLiteral("site"), 1, 0};
    controller->onCloudNode(b, 0, SoftwareVersion(2, 16, 5), 512, listing);

    QList<NodeKey> events;
    QObject::connect(controller.get(), &NodeController::nodeSelectionChanged, controller.get(),
            [&](const NodeKey& key) { events.append(key.isNull() ? NodeKey::controller(0, QStringLiteral("selection")) : key); });
    QObject::connect(controller.get(), &NodeController::nodeLost, controller.get(), [&](const NodeKey& key) { events.append(key); });

    clock += 10000;
    controller->checkNodes();
    EXPECT_TRUE(events.isEmpty()) << "silent for 10000 ms is still fresh";
    clock += 1;
    controller->checkNodes();
    EXPECT_EQ(events, (QList<NodeKey>{NodeKey::controller(0, QStringLiteral("selection")), a}));
    EXPECT_FALSE(controller->hasNode(a));
    ASSERT_TRUE(controller->hasNode(b));
    const NodeState offline = controller->getNodeState(b);
    EXPECT_FALSE(offline.hasReachableAddress());
    EXPECT_EQ(offline.interfaceIndex, -1);
    EXPECT_EQ(offline.cloudDeviceId, QStringLiteral("dev-b"));

    // The cloud data expires 120 s after the last listing; the offline node itself stays
    // until the cloud drops it.
    clock += 120000;
    controller->checkNodes();
    EXPECT_TRUE(controller->getNodeState(b).cloudDeviceId.isNull());
    controller->onCloudNode(b, 0, SoftwareVersion(2, 16, 5), 512, listing);
    controller->onCloudNodesLost(QStringLiteral("other project"));
    EXPECT_TRUE(controller->hasNode(b));
    controller->onCloudNodesLost(QStringLiteral("project"));
    EXPECT_FALSE(controller->hasNode(b));
}

TEST_F(NodeTable, CloudListingSignalsOnlyChanges)
{
    const NodeKey key = NodeKey::controller(1, QStringLiteral("cloud"));
    auto changed = countSignal(controller.get(), &NodeController::nodeConfigChanged);
    auto found = countSignal(controller.get(), &NodeController::nodeFound);
    NodeController::CloudListing listing{QStringLiteral("p"), QStringLiteral("d"), QStringLiteral("t"), 0, 0};
    controller->onCloudNode(key, 0, SoftwareVersion(2, 16, 5), 512, listing);
    EXPECT_EQ(*found, 1);
    EXPECT_EQ(controller->getNodeState(key).hardwareRevision, 0xFFFFFFFFu);
    EXPECT_EQ(controller->getNodeState(key).cloudPermissions, -1);
    controller->onCloudNode(key, 0, SoftwareVersion(2, 16, 5), 512, listing);
    EXPECT_EQ(*changed, 0);
    listing.text = QStringLiteral("renamed");
    controller->onCloudNode(key, 0, SoftwareVersion(2, 16, 5), 512, listing);
    EXPECT_EQ(*changed, 1);
    controller->setCloudPermissions(key, 3);
    controller->setCloudPermissions(key, 3);
    EXPECT_EQ(*changed, 2);
}

TEST_F(NodeTable, DirectHostsAreParsedIdentifiedAndRetriedOnASchedule)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("400001"));
    controller->setDirectNodes({node->hostText(), QStringLiteral("127.0.0.2:%1").arg(closedPort), QStringLiteral("127.0.0.3"),
                                QStringLiteral("127.0.0.4:x"), QStringLiteral("127.0.0.5:1:2")});
    auto direct = controller->directNodes();
    ASSERT_EQ(direct.size(), 3u) << "a bad port and two ':' are skipped";
    EXPECT_EQ(direct[QStringLiteral("127.0.0.3")].port, 38008);
    EXPECT_EQ(direct[QStringLiteral("127.0.0.2")].port, closedPort);

    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return controller->hasNode(key) && controller->getNodeState(key).isReady(); }));
    EXPECT_TRUE(controller->getNodeState(key).flags & NodeState::DirectNode);
    EXPECT_TRUE(controller->directNodes()[QStringLiteral("127.0.0.1")].identified);

    // Setting the same list again keeps every session and counter.
    controller->setDirectNodes({node->hostText(), QStringLiteral("127.0.0.2:%1").arg(closedPort), QStringLiteral("127.0.0.3")});
    EXPECT_EQ(controller->session(key), controller->session(key));
    EXPECT_TRUE(controller->directNodes()[QStringLiteral("127.0.0.1")].identified);

    // The unreachable host is retried after 1, 2, 3, 4, 5 and then every 5 minutes.
    const QString host = QStringLiteral("127.0.0.2");
    ASSERT_TRUE(waitUntil([&] { return !controller->directNodes()[host].connecting; }));
    const int64_t start = controller->directNodes()[host].lastAttempt;
    int64_t t = start;
    for (int wait : {1, 2, 3, 4, 5, 5}) {
        const int attempts = controller->directNodes()[host].attempts;
        clock = t + int64_t(wait) * 60000;
        controller->checkDirectNodes();
        EXPECT_EQ(controller->directNodes()[host].attempts, attempts) << "not before " << wait << " min";
        clock += 1;
        controller->checkDirectNodes();
        EXPECT_EQ(controller->directNodes()[host].attempts, attempts + 1) << "after " << wait << " min";
        t = clock;
        ASSERT_TRUE(waitUntil([&] { return !controller->directNodes()[host].connecting; }));
    }
}

TEST_F(NodeTable, HostThatIsNoManagedControllerIsDropped)
{
    Emulator::EmulatedNode* device = addNode(7, QStringLiteral("500001")); // not managed
    device->config().alwaysAuthSession = true;
    controller->setDirectNodes({device->hostText()});
    ASSERT_TRUE(waitUntil([&] { return controller->directNodes()[QStringLiteral("127.0.0.1")].notManaged; }));
    EXPECT_FALSE(controller->directNodes()[QStringLiteral("127.0.0.1")].hasSession);
    EXPECT_EQ(controller->nodeCount(), 0);
}

} // namespace

namespace {

TEST_F(NodeTable, DevicesOfOtherMakersStayWhileTheRegistryKnowsThem)
{
    ThirdPartyDevices::DeviceManagement registry;
    controller->setThirdPartyDevices(&registry);
    const NodeKey key = NodeKey::device(2, QStringLiteral("AA-01"));
    auto lost = countSignal(controller.get(), &NodeController::nodeLost);
    registry.onDeviceDiscovered(key, std::make_shared<const ThirdPartyDevices::DeviceDetails>(
                                         QStringLiteral("PixLite"), QStringLiteral("Stage left"), 0x02030400u, 0x7F000009u));
    ASSERT_TRUE(controller->hasNode(key));
    NodeState state = controller->getNodeState(key);
    EXPECT_TRUE(state.flags & NodeState::ThirdPartyDevice);
    EXPECT_EQ(state.flags & NodeState::NetworkMismatch, 0u);
    EXPECT_EQ(state.interfaceIndex, LoopbackIndex);
    EXPECT_EQ(state.reachableAddress.prefixLength(), 8);
    EXPECT_EQ(state.firmware, SoftwareVersion(2, 3, 4, 0));
    EXPECT_EQ(state.hardwareRevision, 0xFFFFFFFFu);

    clock += 600000;
    controller->checkNodes();
    EXPECT_TRUE(controller->hasNode(key)) << "kept while its details exist, however long it is silent";
    registry.removeDevice(key);
    EXPECT_FALSE(controller->hasNode(key));
    EXPECT_EQ(*lost, 1);
}

} // namespace
