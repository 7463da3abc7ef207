// Live output through the node controller against emulated controllers on loopback: engine
// frames as OUTPUT_LIVE messages, the release at the stop, and the pacing of DALI commands.

#include "LoopbackProject.h"

#include "output/OutputLivePacket.h"

#include <QtCore/QCoreApplication>

namespace {

using namespace NodeTest;

class LiveOutput : public LoopbackProject {
protected:
    static std::unique_ptr<OutputLive::Packet> packetWith(uint8_t value)
    {
        auto packet = std::make_unique<OutputLive::Packet>();
        OutputLive::initPacket(*packet, 1, 0xFF);
        packet->bytes[OutputLive::valueOffset(1)] = value;
        return packet;
    }
};

TEST_F(LiveOutput, EngineFrameReachesItsControllerAndTheStopReleasesEveryReadyNode)
{
    Emulator::EmulatedNode* first = addNode(1, QStringLiteral("KVD-1"));
    Emulator::EmulatedNode* second = addNode(1, QStringLiteral("KVD-2"));
    ASSERT_TRUE(discoverReady(first));
    ASSERT_TRUE(discoverReady(second));
    const quint32 id = addController(1, QStringLiteral("KVD-1"));

    QCoreApplication::postEvent(controller.get(), new OutputLive::DmxOutputEvent(int32_t(id), packetWith(0x5A)));
    ASSERT_TRUE(waitUntil([&] { return first->outputLive().size() == 1; }));
    const QByteArray frame = first->outputLive().first();
    ASSERT_EQ(frame.size(), 615);
    EXPECT_EQ(QUuid::fromRfc4122(frame.mid(12, 16)), project);
    EXPECT_EQ(uint8_t(frame[28 + OutputLive::valueOffset(1)]), 0x5A);
    EXPECT_TRUE(second->outputLive().isEmpty()) << "only the controller that outputs the frame gets it";

    // A frame of an unknown controller is dropped; one posted before the stop never arrives.
    QCoreApplication::postEvent(controller.get(), new OutputLive::DmxOutputEvent(9999, packetWith(1)));
    QCoreApplication::postEvent(controller.get(), new OutputLive::DmxOutputEvent(int32_t(id), packetWith(2)));
    controller->stopOutputLive();
    ASSERT_TRUE(waitUntil([&] { return first->outputLive().size() == 2 && second->outputLive().size() == 1; }));
    for (Emulator::EmulatedNode* node : {first, second}) {
        const QByteArray release = node->outputLive().last();
        EXPECT_EQ(release.size(), 30);
        EXPECT_EQ(QUuid::fromRfc4122(release.mid(12, 16)), project);
    }
    // Round trip through the first node so anything still on its way would have arrived.
    NodeMessages::Buffer b;
    controller->sendMessage(keyOf(first), b, NodeMessages::buildHeaderOnly(b, NetMessage::BEACON));
    ASSERT_TRUE(waitUntil([&] { return first->receivedCount(NetMessage::BEACON) > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(first->outputLive().size(), 2) << "no frame posted before the stop arrives after the release";
}

TEST_F(LiveOutput, DaliCommandsAreCoalescedPerTargetAndPacedByTheirDuration)
{
    Emulator::EmulatedNode* node = addNode(3, QStringLiteral("WNF-1"));
    ASSERT_TRUE(discoverReady(node));
    const quint32 id = addController(3, QStringLiteral("WNF-1"));
    controller->setDaliOwnerLookup([id](uint16_t key) -> std::optional<NodeController::DaliOwner> {
        if (key != 7)
            return std::nullopt;
        return NodeController::DaliOwner{false, qint32(id), 1};
    });
    const NodeController::DaliInterface resolved =
        controller->resolveDaliInterface(NodeController::DaliOwner{false, qint32(id), 1});
    EXPECT_EQ(resolved.code, 108) << "a WNF drives its own line with interface code 108";
    EXPECT_EQ(resolved.key, keyOf(node));

    const auto post = [&](uint8_t address, uint8_t command, uint8_t kind, uint16_t interfaceKey = 7) {
        auto* event = new OutputLive::DaliOutputEvent;
        event->interfaceKey = interfaceKey;
        event->address = address;
        event->command = command;
        event->data[5] = kind;
        QCoreApplication::postEvent(controller.get(), event);
    };
    // The first command goes out at once and keeps the line busy; what comes meanwhile waits and
    // leaves as one burst of data kinds 7, 8 and 1, busy 320 + 220 + 30 ms.
    post(0x41, 1, 1);
    post(0x41, 10, 7);
    post(0x82, 11, 8);
    post(0xFF, 12, 1);
    post(0x00, 13, 1);      // no address: nothing
    post(0x41, 14, 1, 99);  // an interface nobody owns: nothing
    QCoreApplication::sendPostedEvents(controller.get());
    EXPECT_EQ(controller->daliQueueBusyMs(keyOf(node), 108, 1), 30);
    ASSERT_TRUE(waitUntil([&] { return node->daliCommands().size() == 4; }));
    EXPECT_EQ(controller->daliQueueBusyMs(keyOf(node), 108, 1), 570);
    const auto& records = node->daliCommands();
    const QByteArray broadcast = records[3].message;
    ASSERT_GE(broadcast.size(), 28);
    EXPECT_EQ(uint8_t(broadcast[14]), 6);
    EXPECT_EQ(uint8_t(broadcast[15]), 1) << "line";
    EXPECT_EQ(uint8_t(broadcast[16]), 3) << "broadcast";
    EXPECT_EQ(uint8_t(broadcast[17]), 0) << "a broadcast is queued with address 0";
    EXPECT_EQ(uint8_t(broadcast[19]), 16) << "no fade given becomes 16";
    EXPECT_EQ(uint8_t(records[1].message[16]), 1) << "short address";
    EXPECT_EQ(uint8_t(records[2].message[16]), 2) << "group";
    EXPECT_EQ(uint8_t(records[2].message[17]), 2);

    // Two commands for one target inside a busy period: only the second goes out.
    post(0x41, 20, 1);
    QCoreApplication::sendPostedEvents(controller.get());
    auto* event = new OutputLive::DaliOutputEvent;
    event->interfaceKey = 7;
    event->address = 0x41;
    event->command = 20;
    event->data[0] = 0xAB;
    QCoreApplication::postEvent(controller.get(), event);
    QCoreApplication::sendPostedEvents(controller.get());
    ASSERT_TRUE(waitUntil([&] { return node->daliCommands().size() == 5; }));
    EXPECT_EQ(uint8_t(node->daliCommands()[4].message[20]), 0xAB);
    ASSERT_TRUE(waitUntil([&] { return controller->daliQueueCount() == 0; }));
    EXPECT_EQ(node->daliCommands().size(), 5u);
}

TEST_F(LiveOutput, DaliOfAControllerWithoutItsOwnLineGoesNowhere)
{
    const quint32 id = addController(1, QStringLiteral("KVD-9"));
    EXPECT_EQ(controller->resolveDaliInterface(NodeController::DaliOwner{false, qint32(id), 0}).code & 0xFF, 0xFF);
    EXPECT_TRUE(controller->resolveDaliInterface(std::nullopt).key.isNull());
    EXPECT_EQ(NodeController::daliCommandDurationMs({0, 0, 0, 0, 0, 9, 0, 0}), 360);
}

} // namespace
