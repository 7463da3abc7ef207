// RDM discovery through the node controller against an emulated controller over loopback.

#include "NodeTestFixture.h"

#include "common/comms/NodeControllerRdmLink.h"
#include "common/comms/NodeMessageCodec.h"
#include "output/RdmDeviceDiscovery.h"

using namespace NodeTest;

namespace {

class RdmOverNodeSession : public LoopbackNodes {};

TEST_F(RdmOverNodeSession, DiscoveryRunsThroughTheControllerAndDescriptionsArrive)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("100070"));
    ASSERT_TRUE(discoverReady(node));
    NodeControllerRdmLink link(controller.get());
    auto comms = std::make_shared<RdmUniverseCommsInterface>(&link);
    const Rdm::UniverseKey universe = Rdm::UniverseKey::dmx(1);
    comms->setUniverseKey(universe);
    comms->setNodeKey(keyOf(node));
    EXPECT_TRUE(link.nodeState(keyOf(node)).known);
    EXPECT_FALSE(link.nodeState(NodeKey::controller(1, QStringLiteral("999999"))).known);

    RdmDeviceDiscovery discovery;
    discovery.setInterface(comms);
    ASSERT_EQ(discovery.status(), RdmDeviceDiscovery::Ready);
    discovery.startDiscovery();
    ASSERT_EQ(discovery.status(), RdmDeviceDiscovery::Discovering);

    std::vector<Rdm::DeviceInfo> found;
    QObject::connect(&discovery, &RdmDeviceDiscovery::deviceDiscovered, &discovery,
                     [&found](const Rdm::DeviceInfo& info) { found.push_back(info); });
    Rdm::DeviceInfo info;
    info.id = {0x4D50, 0, 0x12345};
    info.modelId = 7;
    info.footprint = 16;
    info.startAddress = 1;
    node->sendRdmDeviceFound(Rdm::UniverseKey::dmx(2), info); // another universe: not ours
    node->sendRdmDeviceFound(universe, info);
    ASSERT_TRUE(waitUntil([&] { return found.size() == 1; }));
    EXPECT_EQ(found.front(), info);

    auto model = countSignal(comms.get(), &RdmUniverseCommsInterface::deviceModelDescriptionChanged);
    NodeMessages::Buffer buffer;
    const uint16_t length = NodeMessages::buildRdmDescription(buffer, info.id, 128, false, 0, "Wash 16");
    node->sendToSessions(buffer, length);
    ASSERT_TRUE(waitUntil([&] { return *model == 1; }));
    EXPECT_EQ(comms->modelDescription(Rdm::DeviceVariant(info)), QStringLiteral("Wash 16"));

    Rdm::DeviceInfo end;
    end.id = {0xFFFF, 0, 0xFFFFFFFF};
    node->sendRdmDeviceFound(universe, end);
    ASSERT_TRUE(waitUntil([&] { return discovery.status() == RdmDeviceDiscovery::Ready; }));
    EXPECT_EQ(found.size(), 1u);
}

} // namespace
