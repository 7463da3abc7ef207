// Universe keys: numbers as the patch views show and take them, FOV protocol switching, the
// order of universes, and the RDM side's short key with its texts and clipboard form.

#include "output/KinetPowerSupply.h"
#include "output/RdmUniverseKey.h"
#include "output/Universe.h"

#include "model/RemoteDevice.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

namespace {

using namespace Patch;

TEST(UniverseKey, NewUniversesOfEveryProtocolTakeTheirDefaults)
{
    for (const quint16 type : {ProtocolDmx, ProtocolTrellnet, ProtocolArtNet, ProtocolKinet, ProtocolSacn, ProtocolDvi,
                               ProtocolZekDmx, ProtocolFovDmx, ProtocolFovSdi, ProtocolDali, ProtocolNlight}) {
        SCOPED_TRACE(type);
        const Universe u(1, {type, 2, 1});
        const bool sacn = type == ProtocolSacn;
        EXPECT_EQ(u.getSacnUniversePriority(), sacn ? 100 : 0);
        EXPECT_EQ(u.getAddressClass(), sacn ? 3 : 0);
        EXPECT_EQ(u.getChannelPriority(200), sacn ? 255 : 0);
        EXPECT_TRUE(u.getUnicastAddresses().empty());
        // The record holds options only for sACN and Art-Net: a DMX universe writes none.
        const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { u.write(out); });
        const int keyBytes = 2 + 2 + (type == ProtocolKinet || type == ProtocolFovDmx || type == ProtocolFovSdi ? 6
                                      : type == ProtocolZekDmx || type == ProtocolDali                   ? 4
                                                                                                         : 2);
        const int options = sacn ? 1 + 2 + 4 + 512 + 1 : type == ProtocolArtNet ? 1 : 0;
        // ... and ends with the controller's id (4 bytes).
        EXPECT_EQ(bytes.size(), 4 + keyBytes + options + 3 * (2 + 4) + 4) << type;
    }
    EXPECT_EQ(universeChannelCount(ProtocolFovSdi), 1536);
    EXPECT_EQ(universeChannelCount(ProtocolDali), 64);
    EXPECT_EQ(universeChannelCount(ProtocolNlight), 16);
    EXPECT_EQ(universeChannelCount(ProtocolArtNet), 512);
}

TEST(UniverseKey, GoldenBytesOfADmxUniverse)
{
    Universe u(7, {ProtocolDmx, 2, 0});
    u.addPatchRecord({12, 256, 30, 3});
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { u.write(out); }),
                    TestSupport::hexBytes("00000007 00BE 0001 0002"
                                          "0009 00000000"
                                          "0009 00000001 01FE 0000000C 00000100 001E 0003"
                                          "0009 00000000"
                                          "FFFFFFFF"));
}

TEST(UniverseKey, DisplayNumbersByProtocol)
{
    struct Case {
        UniverseKey key;
        quint16 shown;
    };
    const Case cases[] = {
        {{ProtocolDmx, 0, 0}, 1},          {{ProtocolSacn, 9, 0}, 10},       {{ProtocolTrellnet, 3, 0}, 4},
        {{ProtocolArtNet, 0x123, 0}, 0x123}, {{ProtocolKinet, 21, 4}, 5},      {{ProtocolFovSdi, 2, 0}, 1},
        {{ProtocolZekDmx, 70000, 0}, quint16(70000)}, {{ProtocolDvi, 3, 0}, 3},
    };
    for (const Case& k : cases) {
        Universe u(1, k.key);
        EXPECT_EQ(u.getDisplayNumber(), k.shown) << k.key.type;
        u.setDisplayNumber(k.shown);
        EXPECT_EQ(u.getKey(), k.key) << k.key.type;
    }
    // The types counted from 1 have no universe 0: the setter leaves them alone.
    for (const UniverseKey key : {UniverseKey{ProtocolDmx, 4, 0}, UniverseKey{ProtocolKinet, 2, 3}}) {
        Universe u(1, key);
        u.setDisplayNumber(0);
        EXPECT_EQ(u.getKey(), key) << key.type;
    }
    // Other types keep the upper half of the number.
    Universe artnet(1, {ProtocolArtNet, 0x50000, 0});
    artnet.setDisplayNumber(0);
    EXPECT_EQ(artnet.getKey().number, 0x50000u);
    EXPECT_EQ(universeKeyUniverseNumber({ProtocolArtNet, 0x50123, 0}), 0x123u);
    EXPECT_EQ(universeKeyUniverseNumber({ProtocolFovDmx, 9, 6}), 6u);
    EXPECT_EQ(universeKeyUniverseNumber({ProtocolNone, 9, 6}), 0u);
    EXPECT_EQ((UniverseKey{ProtocolDmx, 9, 6}).getPort(), 0);
    EXPECT_EQ((UniverseKey{ProtocolFovSdi, 9, 6}).getNodeNumber(), 9u);
    EXPECT_EQ((UniverseKey{ProtocolSacn, 9, 6}).getNodeNumber(), 0u);
    EXPECT_EQ(artNetAddressText(0x123), QStringLiteral("1/2/3"));
    EXPECT_EQ(artNetAddressText(0x7FFF), QStringLiteral("127/15/15"));
}

TEST(UniverseKey, FovUniversesSwitchOnlyBetweenFovProtocols)
{
    Universe fov(1, {ProtocolFovDmx, 3, 1});
    fov.setFovProtocol(ProtocolFovSdi);
    EXPECT_EQ(fov.getKey().type, ProtocolFovSdi);
    fov.setFovProtocol(ProtocolArtNet);
    EXPECT_EQ(fov.getKey().type, ProtocolFovSdi);
    Universe dmx(1, {ProtocolDmx, 3, 0});
    dmx.setFovProtocol(ProtocolFovSdi);
    EXPECT_EQ(dmx.getKey().type, ProtocolDmx);
    dmx.setNumber(8);
    EXPECT_EQ(dmx.getKey().number, 8u);
}

TEST(UniverseKey, SacnPrioritiesAreSetOnlyOnSacnUniverses)
{
    std::array<quint8, Universe::ChannelCount> priorities{};
    priorities.fill(20);
    Universe sacn(1, {ProtocolSacn, 0, 0});
    sacn.setChannelPriorities(priorities);
    sacn.setChannelPriority(512, 1);
    sacn.setChannelPriority(-1, 1);
    EXPECT_EQ(sacn.getChannelPriorities(), priorities);
    Universe artnet(1, {ProtocolArtNet, 0, 0});
    artnet.setChannelPriorities(priorities);
    artnet.setSacnUniversePriority(9);
    EXPECT_EQ(artnet.getChannelPriority(0), 0);
    EXPECT_EQ(artnet.getSacnUniversePriority(), 0);
}

TEST(UniverseKey, QmzRecordsDifferingOnlyInCountAreOneRecord)
{
    Universe u(1, {ProtocolDmx, 0, 0});
    u.addQmzPatchRecord({4, 2, 40, 3});
    u.addQmzPatchRecord({4, 2, 40, 6});
    EXPECT_EQ(u.pixtureRecords().size(), 1u);
    // Patch records order by object key, first channel, then element.
    u.addPatchRecord({5, 9, 10, 1});
    u.addPatchRecord({5, 1, 20, 1});
    EXPECT_EQ(u.fixtureRecords().begin()->patchPoint, 9u);
}

class UniverseOrder : public ModelTest::ProjectDatabase {};

TEST_F(UniverseOrder, OrderKeysComeFromTheDevicesTheyName)
{
    KinetPowerSupply supply;
    supply.setUserNumber(3);
    const quint32 supplyId = add(KinetPowerSupply::ArrayId, supply);
    EXPECT_EQ(Universe(1, {ProtocolKinet, supplyId, 5}).getOrderKey(), 3u * 65536u + 5u);
    EXPECT_EQ(Universe(1, {ProtocolKinet, supplyId + 1, 5}).getOrderKey(), 5u);
    EXPECT_EQ(Universe(1, {ProtocolArtNet, 0x321, 0}).getOrderKey(), 0x321u);
    // No DALI interfaces in this project.
    EXPECT_EQ(Universe(1, {ProtocolDali, 0, 0}).getOrderKey(), 0u);
    EXPECT_EQ(Universe(1, {ProtocolDali, 0, 0}).getDisplayNumber(), 0);
}

// ---- RDM universe key -----------------------------------------------------------------------

TEST(RdmUniverseKey, TextsAndNumbers)
{
    struct Case {
        Rdm::UniverseKey key;
        const char* text;
        quint32 number;
        bool valid;
    };
    const Case cases[] = {
        {Rdm::UniverseKey::dmx(0), "DMX output 1", 0, true},
        {Rdm::UniverseKey::artNet(17), "Art-Net universe 17", 17, true},
        {Rdm::UniverseKey::fov(0x0168, 2, 0), "FOV 8 number 2, output 1", 0, true},
        {Rdm::UniverseKey::fov(0x6B, 255, 15), "FOV 16 number 255, output 16", 15, true},
        {Rdm::UniverseKey::fov(0x12, 1, 1), "FOV 0 number 1, output 2", 1, true},
        {Rdm::UniverseKey(), "unknown universe", 0, false},
        {Rdm::UniverseKey(2, 5), "unknown universe", 0, false},
        {Rdm::UniverseKey::artNet(0xFFFFFFFFu), "Art-Net universe -1", 0xFFFFFFFFu, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.key.text(), k.text);
        EXPECT_LE(k.key.text().size(), 35u);
        EXPECT_EQ(k.key.number(), k.number) << k.text;
        EXPECT_EQ(k.key.isValid(), k.valid) << k.text;
    }
    EXPECT_TRUE(Rdm::isRdmUniverseType(128));
    EXPECT_FALSE(Rdm::isRdmUniverseType(16));
    EXPECT_LT(Rdm::UniverseKey::dmx(9), Rdm::UniverseKey::artNet(0));
    EXPECT_LT(Rdm::UniverseKey::dmx(1), Rdm::UniverseKey::dmx(0x80000000u)); // unsigned payloads
}

TEST(RdmUniverseKey, ClipboardFormAndMetaType)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Rdm::UniverseKey::fov(0x68, 3, 4);
    }
    EXPECT_BYTES_EQ(bytes, TestSupport::hexBytes("0080 04030068"));
    Rdm::UniverseKey read;
    {
        QDataStream in(bytes);
        in >> read;
    }
    EXPECT_EQ(read, Rdm::UniverseKey::fov(0x68, 3, 4));
    // A short clipboard gives an invalid key.
    QDataStream shortStream(bytes.left(3));
    shortStream >> read;
    EXPECT_FALSE(read.isValid());

    Rdm::universeKeyMetaTypeId();
    const QVariant a = QVariant::fromValue(Rdm::UniverseKey::dmx(1));
    const QVariant b = QVariant::fromValue(Rdm::UniverseKey::dmx(1));
    EXPECT_EQ(a, b);
    EXPECT_EQ(QVariant::compare(a, QVariant::fromValue(Rdm::UniverseKey::dmx(2))), QPartialOrdering::Less);
}

} // namespace
