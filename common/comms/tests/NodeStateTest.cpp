// The node state helpers and the displayed transfer progress.

#include "common/comms/NodeController.h"
#include "common/comms/NodeState.h"
#include "util/TransferProgress.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeStateHelpers, WebAddressRemoteSiteFlagsAndInitialisation)
{
    NodeState s;
    s.address.setIp(QHostAddress(QStringLiteral("10.1.2.3")));
    EXPECT_TRUE(s.webInterfaceUrl().isEmpty());
    s.secureWebPort = 443;
    EXPECT_EQ(s.webInterfaceUrl(), QStringLiteral("https://10.1.2.3:443/default/"));
    s.webPort = 8080;
    EXPECT_EQ(s.webInterfaceUrl(), QStringLiteral("http://10.1.2.3:8080/default/"));
    s.flags |= NodeState::DirectNode;
    EXPECT_EQ(s.webInterfaceUrl(QStringLiteral("site.example")), QStringLiteral("http://site.example:8080/default/"));

    EXPECT_EQ(s.remoteSiteFlags(), 0);
    s.cloudDeviceId = QStringLiteral("");
    s.cloudFlag = 1;
    s.remoteSiteState = 3;
    EXPECT_EQ(s.remoteSiteFlags(), 1 | 2 | 4 | 8);
    s.clearRemoteSite();
    EXPECT_EQ(s.remoteSiteFlags(), 4 | 8) << "the remote-site state stays";

    EXPECT_TRUE(s.setInitialised(false));
    EXPECT_FALSE(s.setInitialised(false));
    EXPECT_TRUE(s.flags & NodeState::SecurityUninitialised);
    EXPECT_TRUE(s.setInitialised(true));
}

TEST(NodeStateHelpers, TransferProgressInKilobytesAndTheSecondHalfForLaterPhases)
{
    const NodeKey controller = NodeKey::controller(1, QStringLiteral("1"));
    const NodeKey fov = NodeKey::controller(109, QStringLiteral("2"));
    EXPECT_EQ(uploadProgressKiB(2048, 10240, controller, false), std::make_pair(int64_t(2), int64_t(10)));
    EXPECT_EQ(uploadProgressKiB(0, 10240, fov, true), std::make_pair(int64_t(0), int64_t(20)));
    EXPECT_EQ(uploadProgressKiB(0, 10240, fov, false), std::make_pair(int64_t(10), int64_t(20)));
    EXPECT_EQ(uploadProgressKiB(10240, 10240, fov, false), std::make_pair(int64_t(20), int64_t(20)));
}

TEST(NodeStateHelpers, UnknownNodesAnswerWithTheirFailureValues)
{
    NodeController controller(nullptr, [] { return QList<NetworkInterfaceMonitor::InterfaceInfo>(); });
    const NodeKey key = NodeKey::controller(1, QStringLiteral("absent"));
    EXPECT_TRUE(controller.isAuthenticated(key));
    EXPECT_FALSE(controller.isSessionReady(key));
    EXPECT_EQ(controller.login(key, QStringLiteral("admin"), QStringLiteral("x")), NodeController::NotAttempted);
    EXPECT_EQ(controller.setNetworkConfiguration(key, {}), 1);
    EXPECT_FALSE(controller.setClock(key, QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(controller.formatMemoryCard(key));
    EXPECT_FALSE(controller.cancelUpload(key));
    EXPECT_EQ(controller.getNodeState(key).interfaceIndex, -1);
    EXPECT_EQ(controller.getNodeState(key).status.logLevel, 2);
    controller.setBeacon(true); // no selected node: nothing happens
    EXPECT_TRUE(controller.beaconNode().isNull());
}

} // namespace
