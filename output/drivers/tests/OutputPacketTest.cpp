// The packets the protocol drivers post to the Output Live receiver: kind, channel mask, head and
// values of every protocol, FOV chunks, and the universe keys each driver takes.

#include "output/drivers/tests/DriverTestSupport.h"

#include <QtCore/QDir>

using namespace DriverTest;

namespace {

class OutputPackets : public DriverProject {
protected:
    // One pass of the group with channel 0 parked at 11 and channel 511 at 22.
    std::vector<Posted> onePass(quint32 controller, quint32 universeId)
    {
        OutputDriverGroup group{qint32(controller)};
        const auto u = universe(universeId);
        group.addUniverse(*u, false);
        EXPECT_EQ(group.parkChannel(*u, 0, 11), 1);
        EXPECT_EQ(group.parkChannel(*u, 511, 22), 1);
        RecordingReceiver receiver;
        group.outputFrames();
        return receiver.deliver();
    }
};

} // namespace

TEST_F(OutputPackets, EveryKindPlacesItsHeadAndValues)
{
    KinetPowerSupply supply;
    supply.setSupplyType({QStringLiteral("PDS"), 16, 0x21, true});
    supply.setAddress(0x0A000102);
    add(KinetPowerSupply::ArrayId, supply, 3);
    const quint32 c = addController();

    struct Case {
        const char* name;
        Patch::UniverseKey key;
        int valueOffset;
        std::vector<std::pair<int, int>> head; // offset, byte
    };
    const std::vector<Case> cases = {
        {"DMX", {1, 0, 0}, 68, {{66, 0}, {67, 0}}},
        {"Trellnet", {2, 5, 0}, 68, {{66, 0}, {67, 5}}},
        {"Art-Net", {4, 300, 0}, 68, {{66, 0x01}, {67, 0x2C}}},
        {"sACN", {16, 63998, 0}, 68, {{66, 0xF9}, {67, 0xFE}}},
        {"ZEK DMX", {64, 0x10007, 0}, 68, {{66, 0x00}, {67, 0x07}}},
        {"KiNET", {8, 3, 2}, 75, {{66, 0x21}, {67, 1}, {68, 2}, {69, 0}, {70, 3}, {71, 10}, {72, 0}, {73, 1}, {74, 2}}},
        {"FOV DMX", {128, 9, 4}, 72, {{66, 0}, {67, 9}, {68, 0}, {69, 4}, {70, 0}, {71, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<Posted> posted = onePass(c, addUniverse(qint32(c), k.key));
        ASSERT_EQ(posted.size(), 1u);
        const Posted& p = posted.front();
        EXPECT_EQ(p.controller, qint32(c));
        EXPECT_EQ(p.kind(), k.key.type);
        for (int channel : {0, 100, 511})
            EXPECT_TRUE(p.maskBit(channel)) << channel;
        for (const auto& [offset, byte] : k.head)
            EXPECT_EQ(p.at(offset), byte) << "offset " << offset;
        EXPECT_EQ(p.at(k.valueOffset), 11);
        EXPECT_EQ(p.at(k.valueOffset + 1), 0);
        EXPECT_EQ(p.at(k.valueOffset + 511), 22);
        for (int i = k.valueOffset + 512; i < OutputLive::PacketSize; ++i)
            ASSERT_EQ(p.at(i), 0) << "past the values at " << i;
    }
}

// An FOV SDI universe of 1536 channels goes out as three packets, each with its 512 values and
// the 512 mask bits from its first channel on.
TEST_F(OutputPackets, AnFovSdiUniverseGoesOutInThreeChunks)
{
    const quint32 c = addController();
    const auto u = universe(addUniverse(qint32(c), {256, 0x0102, 7}));
    OutputDriverGroup group{qint32(c)};
    group.addUniverse(*u, false);
    auto* driver = static_cast<UniverseBasedOutputDriver*>(group.driver(256));
    ASSERT_TRUE(driver);
    UniverseOutput& output = *driver->universes().begin()->second;
    ASSERT_EQ(output.sources.size(), 1536u);
    ASSERT_EQ(output.mask.size(), 24u);
    // Channel 0, 513 and 1026 free to drive, nothing else.
    std::fill(output.mask.begin(), output.mask.end(), 0);
    output.mask[0] = 1;
    output.mask[8] = 2;
    output.mask[16] = 4;
    for (int chunk = 0; chunk < 3; ++chunk)
        group.parkChannel(*u, chunk * 512, quint8(chunk + 1));
    group.parkChannel(*u, 1535, 99);

    RecordingReceiver receiver;
    group.outputFrames();
    const std::vector<Posted>& posted = receiver.deliver();
    ASSERT_EQ(posted.size(), 3u);
    for (int chunk = 0; chunk < 3; ++chunk) {
        SCOPED_TRACE(chunk);
        const Posted& p = posted[std::size_t(chunk)];
        EXPECT_EQ(p.kind(), 256);
        EXPECT_EQ(p.be16(66), 0x0102);
        EXPECT_EQ(p.be16(68), 7);
        EXPECT_EQ(p.at(70), chunk);
        EXPECT_EQ(p.at(71), 0);
        EXPECT_EQ(p.at(72), chunk + 1);
        for (int bit = 0; bit < 512; ++bit)
            ASSERT_EQ(p.maskBit(bit), bit == chunk) << bit;
    }
    EXPECT_EQ(posted[2].at(72 + 511), 99);
}

TEST_F(OutputPackets, EachDriverTakesOnlyItsKeys)
{
    const quint32 c = addController();
    struct Case {
        Patch::UniverseKey key;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {{16, 63998, 0}, true},  {{16, 63999, 0}, false},  // sACN
        {{4, 32767, 0}, true},   {{4, 32768, 0}, false},   // Art-Net
        {{2, 63, 0}, true},      {{2, 64, 0}, false},      // Trellnet
        {{8, 10499, 3}, true},   {{8, 10500, 3}, false},   // KiNET supply id
        {{8, 12, 0xFFFF}, false},                          // KiNET port
        {{128, 0xFFFFFF, 0xFF}, false},                    // FOV: the key with all bits set
        {{128, 0xFFFFFF, 0xFE}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.key.type << " " << k.key.number << " " << k.key.port);
        std::unique_ptr<OutputDriver> made = createOutputDriver(k.key.type, qint32(c));
        auto* driver = dynamic_cast<UniverseBasedOutputDriver*>(made.get());
        ASSERT_TRUE(driver);
        const auto u = universe(addUniverse(qint32(c), k.key));
        driver->addUniverse(*u, false);
        EXPECT_EQ(driver->universeCount(), k.accepted ? 1u : 0u);
        // A refused universe has no output: every later operation finds nothing.
        EXPECT_EQ(driver->parkChannel(*u, 0, 1), k.accepted);
        ChannelSourceArray copy;
        EXPECT_EQ(driver->getChannelSources(*u, copy), k.accepted);
    }
    // DVI has its own driver, which keeps no universe outputs.
    const std::unique_ptr<OutputDriver> dvi = createOutputDriver(32, qint32(c));
    ASSERT_TRUE(dvi);
    EXPECT_EQ(dvi->driverType(), OutputDriverType::Dvi);
    EXPECT_FALSE(dynamic_cast<UniverseBasedOutputDriver*>(dvi.get()));
    EXPECT_FALSE(createOutputDriver(512, qint32(c)));
    EXPECT_FALSE(createOutputDriver(1024, qint32(c)));
}

// A universe on a port above the universe count is output too, and a port below the count
// without a universe goes out as zeros with no channel free to drive.
TEST_F(OutputPackets, DmxPortsRunToTheHighestUniverse)
{
    const quint32 c = addController();
    OutputDriverGroup group{qint32(c)};
    for (quint32 port : {0u, 3u}) {
        const auto u = universe(addUniverse(qint32(c), {1, port, 0}));
        group.addUniverse(*u, false);
        group.parkChannel(*u, 0, quint8(port + 1));
    }
    RecordingReceiver receiver;
    group.outputFrames();
    const std::vector<Posted>& posted = receiver.deliver();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].be16(66), 0);
    EXPECT_EQ(posted[0].at(68), 1);
    EXPECT_EQ(posted[1].be16(66), 1);
    EXPECT_EQ(posted[1].at(68), 0);
    EXPECT_FALSE(posted[1].maskBit(0));
    EXPECT_EQ(posted[2].be16(66), 3);
    EXPECT_EQ(posted[2].at(68), 4);
}

TEST_F(OutputPackets, FillPacketHeaderWritesTheHeadOfTheUniverse)
{
    KinetPowerSupply supply;
    supply.setSupplyType({QStringLiteral("PDS"), 16, 0x05, false});
    supply.setAddress(0xC0A80001);
    add(KinetPowerSupply::ArrayId, supply, 12);
    const qint32 dmx = qint32(addUniverse(-1, {1, 4, 0}));
    const qint32 kinet = qint32(addUniverse(-1, {8, 12, 9}));
    const qint32 fov = qint32(addUniverse(-1, {256, 0x33, 2}));

    OutputLive::Packet p;
    OutputLive::initPacket(p, 1, 0xFF);
    ASSERT_TRUE(OutputLive::fillPacketHeader(p, dmx, 0));
    EXPECT_EQ(p.bytes[66], 0);
    EXPECT_EQ(p.bytes[67], 4);

    OutputLive::initPacket(p, 8, 0);
    ASSERT_TRUE(OutputLive::fillPacketHeader(p, kinet, 0));
    const std::vector<quint8> kinetHead(p.bytes.begin() + 66, p.bytes.begin() + 75);
    EXPECT_EQ(kinetHead, (std::vector<quint8>{0x05, 0, 9, 0, 12, 0xC0, 0xA8, 0, 1}));

    OutputLive::initPacket(p, 256, 0);
    ASSERT_TRUE(OutputLive::fillPacketHeader(p, fov, 2));
    const std::vector<quint8> fovHead(p.bytes.begin() + 66, p.bytes.begin() + 72);
    EXPECT_EQ(fovHead, (std::vector<quint8>{0, 0x33, 0, 2, 2, 0}));

    EXPECT_FALSE(OutputLive::fillPacketHeader(p, 999, 0));
    EXPECT_FALSE(OutputLive::fillPacketHeader(p, -1, 0));
}

TEST_F(OutputPackets, InitPacketClearsTheValuesOfEveryKind)
{
    for (quint16 kind : {1, 2, 4, 8, 16, 32, 64, 128, 256, 1024}) {
        SCOPED_TRACE(kind);
        OutputLive::Packet p;
        p.bytes.fill(0xAA);
        OutputLive::initPacket(p, kind, 0xFF);
        EXPECT_EQ(p.bytes[0] << 8 | p.bytes[1], kind);
        for (int i = 2; i < 66; ++i)
            ASSERT_EQ(p.bytes[std::size_t(i)], 0xFF);
        const int offset = OutputLive::valueOffset(kind);
        const int length = OutputLive::valueLength(kind);
        ASSERT_GE(offset, 66);
        ASSERT_LE(offset + length, OutputLive::PacketSize);
        for (int i = offset; i < offset + length; ++i)
            ASSERT_EQ(p.bytes[std::size_t(i)], 0);
    }
}

// A KiNET universe whose supply no longer exists is skipped every pass; its neighbours go out.
TEST_F(OutputPackets, AKinetUniverseWithoutItsSupplyIsSkipped)
{
    KinetPowerSupply supply;
    add(KinetPowerSupply::ArrayId, supply, 4);
    const quint32 c = addController();
    OutputDriverGroup group{qint32(c)};
    for (quint32 id : {4u, 5u})
        group.addUniverse(*universe(addUniverse(qint32(c), {8, id, 1})), false);
    RecordingReceiver receiver;
    group.outputFrames();
    const std::vector<Posted>& posted = receiver.deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].be16(69), 4);
    EXPECT_EQ(posted[0].at(68), 1);
}
