#pragma once
// A node controller and a controller emulator talking over loopback: discovery, node groups and
// the broadcast destination all point at 127/8 addresses, the controller sees one interface
// (index 1, 127.0.0.1/8), and its clock can be driven by the test.

#include "common/comms/DiscoveryController.h"
#include "common/comms/NodeController.h"
#include "common/comms/NodeEntry.h"
#include "common/comms/NodeNetworkSettings.h"
#include "common/comms/PasswordDigest.h"
#include "nimbet_core/net/Socket.h"
#include "testsupport/controller_emulator/ControllerEmulator.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <functional>
#include <memory>

namespace NodeTest {

constexpr uint32_t Loopback = 0x7F000001;
constexpr int LoopbackIndex = 1;

inline uint16_t freeUdpPort()
{
    Socket s;
    s.create(false);
    s.bind(SocketAddress(Loopback, 0));
    const uint16_t port = s.localAddress().port();
    s.close();
    return port;
}

// Runs the event loop until the condition holds; false when a generous guard passes first, so a
// broken exchange fails the test instead of hanging it.
inline bool waitUntil(const std::function<bool()>& condition, int guardMs = 10000)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

inline QList<NetworkInterfaceMonitor::InterfaceInfo> loopbackOnly()
{
    NetworkInterfaceMonitor::InterfaceInfo info;
    info.index = LoopbackIndex;
    info.upAndMulticast = false; // never reported as a new interface; used for subnet checks
    info.entries.append({QHostAddress(Loopback), 8});
    return {info};
}

inline DigestSalts testSalts()
{
    DigestSalts s;
    s.leading = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f");
    s.trailing = QByteArray::fromHex("f0e0d0c0b0a090807060504030201f");
    return s;
}

// Counts the emissions of a signal.
template <typename Sender, typename Signal>
std::shared_ptr<int> countSignal(Sender* sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return count;
}

class LoopbackNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedNetwork = NodeNetworkSettings::current();
        m_savedSalts = digestSalts();
        NodeNetworkSettings s;
        s.discoveryGroup = 0x7F000002;
        s.discoveryPort = freeUdpPort();
        s.nodeGroup = Loopback;
        s.broadcastAddress = Loopback;
        NodeNetworkSettings::setCurrent(s);
        setDigestSalts(testSalts());

        emulator = std::make_unique<Emulator::ControllerEmulator>();
        ASSERT_TRUE(emulator->startDiscovery());
        controller = std::make_unique<NodeController>(nullptr, &loopbackOnly);
        controller->setTimeSource([this] { return clock; });
        controller->start();
        ASSERT_TRUE(controller->onInterfaceChanged(NetworkInterfaceMonitor::Added, LoopbackIndex, QHostAddress(Loopback), 8));
    }

    void TearDown() override
    {
        controller.reset();
        emulator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NodeNetworkSettings::setCurrent(m_savedNetwork);
        setDigestSalts(m_savedSalts);
    }

    static NodeKey keyOf(const Emulator::EmulatedNode* node)
    {
        return NodeKey::controller(uint8_t(node->config().model), node->config().serial);
    }

    Emulator::EmulatedNode* addNode(int model, const QString& serial, const SoftwareVersion& firmware = {2, 16, 5, 0})
    {
        Emulator::NodeConfig config;
        config.model = model;
        config.serial = serial;
        config.firmware = firmware;
        Emulator::EmulatedNode* node = emulator->addNode(config);
        EXPECT_TRUE(node->isListening());
        return node;
    }

    // Discovers the node and waits for its session.
    bool discoverReady(Emulator::EmulatedNode* node)
    {
        controller->discovery()->sendQuery();
        const NodeKey key = keyOf(node);
        if (waitUntil([&] { return controller->getNodeState(key).isReady(); }))
            return true;
        ADD_FAILURE() << "queries heard " << emulator->queryCount() << ", node known " << controller->hasNode(key)
                      << ", flags " << controller->getNodeState(key).flags << ", connections " << node->connectionCount() << ", port " << controller->getNodeState(key).sessionPort << "/"
                      << node->port() << ", address " << controller->getNodeState(key).reachableAddress.ip().toString().toStdString();
        return false;
    }

    NodeEntry* entryOf(const Emulator::EmulatedNode* node) const { return controller->session(keyOf(node)); }

    int64_t clock = 1'000'000;
    std::unique_ptr<Emulator::ControllerEmulator> emulator;
    std::unique_ptr<NodeController> controller;

private:
    NodeNetworkSettings m_savedNetwork;
    DigestSalts m_savedSalts;
};

} // namespace NodeTest
