// Universes by controller and key, KiNET supplies and their ports, remote devices and devices of
// other makers, in a real project database with committed edits.

#include "UsageTestSupport.h"

#include "archive/project/DmxRecordingIdentity.h"
#include "interface/InterfaceConfiguration.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "third_party_devices/ThirdPartyDevice.h"

#include <gtest/gtest.h>

namespace {

using UsageTest::UsageDatabase;
using Key = Patch::UniverseKey;

qint32 featureUses(qint32 feature)
{
    return UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(feature);
}

class UniverseIndex : public UsageDatabase {
protected:
    // Adds a universe and files it in one edit, as the add-universe operation does.
    quint32 addUniverse(const Key& key, qint32 controller)
    {
        quint32 id = 0;
        edit([&] {
            Archive::ObjectPtr p(new Universe(1, key, controller));
            Archive::ObjectId wanted = Archive::INVALID_OBJECT;
            Archive::addObject(Universe::ArrayId, wanted, p);
            id = wanted;
            UsageTracker::recordUniverse(*universe(id));
        });
        return id;
    }
    static Archive::ConstObjectPtr<Universe> universe(quint32 id)
    {
        return Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id));
    }
    void forget(quint32 id)
    {
        edit([&] { UsageTracker::forgetUniverse(*universe(id)); });
    }
};

TEST_F(UniverseIndex, KeysNumbersAndControllers)
{
    const quint32 a = addUniverse(Key{Patch::ProtocolArtNet, 7, 0}, 3);
    // Only the port differs: the same key, which replaces the first in the key map.
    const quint32 b = addUniverse(Key{Patch::ProtocolArtNet, 7, 2}, 3);
    const quint32 none = addUniverse(Key{Patch::ProtocolSacn, 0x10005, 0}, -1);

    EXPECT_EQ(UsageTracker::findUniverse(3, Key{Patch::ProtocolArtNet, 7, 9}), qint32(b));
    EXPECT_EQ(*UsageTracker::universeUsers(3), (Usage::IdSet{a, b}));
    EXPECT_TRUE(UsageTracker::isUniverseKeyUsed(3, Key{Patch::ProtocolArtNet, 7, 0}));
    EXPECT_FALSE(UsageTracker::isUniverseKeyUsed(4, Key{Patch::ProtocolArtNet, 7, 0}));
    EXPECT_EQ(featureUses(1), 2);
    // A universe without a controller: found under -1, numbered by its low 16 bits, in no set.
    EXPECT_EQ(UsageTracker::findUniverse(-1, Key{Patch::ProtocolSacn, 5, 0}), qint32(none));
    EXPECT_TRUE(UsageTracker::isUniverseKeyUsed(-1, Key{Patch::ProtocolSacn, 5, 0}));
    EXPECT_TRUE(UsageTracker::universeUsers(-1).empty());
    EXPECT_TRUE(UsageTracker::universeUsers(99).empty());

    // Forgetting either of the two erases the shared key entry and their shared bit.
    forget(a);
    EXPECT_EQ(UsageTracker::findUniverse(3, Key{Patch::ProtocolArtNet, 7, 0}), -1);
    EXPECT_FALSE(UsageTracker::isUniverseKeyUsed(3, Key{Patch::ProtocolArtNet, 7, 0}));
    EXPECT_EQ(*UsageTracker::universeUsers(3), (Usage::IdSet{b}));
    forget(b);
    EXPECT_TRUE(UsageTracker::universeUsers(3).empty());
    EXPECT_EQ(featureUses(1), 0);
}

TEST_F(UniverseIndex, NumberSixtyFiveThousandFiveHundredThirtyFiveIsNeverUsed)
{
    for (const quint16 type : {Patch::ProtocolDmx, Patch::ProtocolTrellnet, Patch::ProtocolArtNet,
                               Patch::ProtocolSacn, Patch::ProtocolNlight}) {
        addUniverse(Key{type, 65535, 0}, 1);
        addUniverse(Key{type, 0x2FFFF, 0}, 1);
        EXPECT_FALSE(UsageTracker::isUniverseKeyUsed(1, Key{type, 65535, 0})) << type;
        EXPECT_FALSE(UsageTracker::isUniverseKeyUsed(1, Key{type, 65534, 0})) << type;
        const auto r = UsageTracker::committedRecord<UniverseUsage>();
        EXPECT_EQ(r->numbersInUse.at(1).at(type).size(), UniverseUsage::NumberBits);
        EXPECT_FALSE(r->numbersInUse.at(1).at(type).any());
    }
}

TEST_F(UniverseIndex, DeviceUniversesAndFovSets)
{
    const quint32 zek = addUniverse(Key{Patch::ProtocolZekDmx, 12, 0}, 1);
    const quint32 dali = addUniverse(Key{Patch::ProtocolDali, 4, 0}, 2);
    const quint32 dvi = addUniverse(Key{Patch::ProtocolDvi, 0, 0}, 2);
    const quint32 fov1 = addUniverse(Key{Patch::ProtocolFovDmx, 20, 0}, 1);
    const quint32 fov2 = addUniverse(Key{Patch::ProtocolFovDmx, 20, 1}, 1);
    EXPECT_EQ(UsageTracker::zekDmxUniverse(12), qint32(zek));
    EXPECT_EQ(UsageTracker::universeOfKey(4), qint32(dali));
    EXPECT_EQ(UsageTracker::dviUniverse(2), qint32(dvi));
    EXPECT_TRUE(UsageTracker::isUniverseKeyUsed(7, Key{Patch::ProtocolZekDmx, 12, 0})); // any controller
    EXPECT_TRUE(UsageTracker::isUniverseKeyUsed(2, Key{Patch::ProtocolDvi, 99, 0}));     // any key
    EXPECT_FALSE(UsageTracker::isUniverseKeyUsed(1, Key{Patch::ProtocolFovDmx, 20, 0}));
    EXPECT_TRUE(UsageTracker::hasFovDmxUniverses());
    EXPECT_FALSE(UsageTracker::hasFovSdiUniverses());
    // FOV universes share their node's number and survive each other.
    forget(fov1);
    EXPECT_EQ(*UsageTracker::fovUniverses(20, false), (Usage::IdSet{fov2}));
    forget(fov2);
    EXPECT_FALSE(UsageTracker::hasFovDmxUniverses());
    EXPECT_EQ(featureUses(36), 0);
    EXPECT_EQ(featureUses(4), 1);
    EXPECT_EQ(featureUses(24), 1);
}

// A DMX recording as the index reads it.
class Recording : public Archive::ObjectBase, public ProjectModel::DmxRecordingIdentity {
public:
    Recording* clone() const override { return new Recording(*this); }
    QUuid recordingUuid() const override { return uuid; }
    Usage::Bits outputUniverses() const override { return outputs; }
    QUuid uuid;
    Usage::Bits outputs{Universe::Capacity};
};

TEST_F(UniverseIndex, FirstFreeRecordingOutputUniverse)
{
    const quint32 a = addUniverse(Key{Patch::ProtocolDmx, 0, 0}, 2);
    const quint32 b = addUniverse(Key{Patch::ProtocolDmx, 1, 0}, 2);
    const quint32 c = addUniverse(Key{Patch::ProtocolSacn, 0, 0}, 2);
    Recording recording;
    recording.outputs.set(a);
    const quint32 r = add(55, recording);
    EXPECT_EQ(UsageTracker::firstFreeRecordingOutputUniverse(qint32(r), 2, Patch::ProtocolDmx), qint32(b));
    EXPECT_EQ(UsageTracker::firstFreeRecordingOutputUniverse(qint32(r), -1, Patch::ProtocolSacn), qint32(c));
    EXPECT_EQ(UsageTracker::firstFreeRecordingOutputUniverse(qint32(r), 5, 0), -1);
    EXPECT_EQ(UsageTracker::firstFreeRecordingOutputUniverse(qint32(r) + 1, 2, 0), -1); // no recording
}

class KinetIndex : public UniverseIndex {};

TEST_F(KinetIndex, NumbersAddressesAndPorts)
{
    edit([] {
        UsageTracker::setPowerSupplyAddress(0x0A000001, 1, true);
        UsageTracker::setPowerSupplyAddress(0x0A000001, 2, true); // taken: the first stays
        UsageTracker::setPowerSupplyAddress(0, 3, true);
        UsageTracker::setPowerSupplyNumber(0, 4, true); // commands may enter 0
    });
    EXPECT_EQ(UsageTracker::findPowerSupply(0x0A000001), 1);
    EXPECT_EQ(UsageTracker::findPowerSupply(0), -1);
    EXPECT_FALSE(UsageTracker::isPowerSupplyAddressUsed(0));
    EXPECT_EQ(UsageTracker::powerSupplyWithNumber(0), 4);
    edit([] { UsageTracker::setPowerSupplyAddress(0x0A000001, 2, false); });
    EXPECT_EQ(UsageTracker::findPowerSupply(0x0A000001), -1);

    KinetPowerSupply supply;
    supply.setSupplyType({QStringLiteral("PDS"), 2, 1, false});
    const quint32 s = add(KinetPowerSupply::ArrayId, supply);
    const quint32 first = addUniverse(Key{Patch::ProtocolKinet, s, 1}, 1);
    const quint32 second = addUniverse(Key{Patch::ProtocolKinet, s, 1}, 2); // the port has one already
    EXPECT_EQ(UsageTracker::universeOfPowerSupplyPort(s, 1), qint32(first));
    forget(second);
    EXPECT_EQ(UsageTracker::universeOfPowerSupplyPort(s, 1), qint32(first));
    Usage::Bits supplies(8);
    supplies.set(s);
    supplies.set(7); // no such supply
    Usage::Bits expected(Universe::Capacity);
    expected.set(first);
    EXPECT_EQ(UsageTracker::universesOfPowerSupplies(supplies), expected);
    forget(first);
    EXPECT_EQ(UsageTracker::universeOfPowerSupplyPort(s, 1), -1);
    EXPECT_FALSE(UsageTracker::universesOfPowerSupplies(supplies).any());
    EXPECT_FALSE(UsageTracker::isUniverseKeyUsed(1, Key{Patch::ProtocolKinet, s, 1}));
}

class DeviceIndex : public UniverseIndex {};

TEST_F(DeviceIndex, RemoteDevicesByNumberSerialAndController)
{
    RemoteDevice zek(RDKey{RemoteDevice::Zek80, 3});
    zek.setControllerId(1);
    zek.setSerialNumber(QStringLiteral("S-1"), 0);
    zek.setSerialNumber(QStringLiteral("S-2"), 1);
    RemoteDevice twin(RDKey{RemoteDevice::Zek44, 3});
    twin.setSerialNumber(QStringLiteral("S-1"), 0);
    const quint32 z = add(20, zek);
    zek.objectId = z;
    const quint32 t = add(20, twin);
    twin.objectId = t;
    edit([&] {
        UsageTracker::recordRemoteDevice(zek);
        UsageTracker::recordRemoteDevice(twin);
        UsageTracker::recordRemoteDeviceSerial(t, 1, RemoteDevice::Zek80, QStringLiteral("S-1")); // taken
        UsageTracker::recordRemoteDeviceSerial(t, 1, RemoteDevice::Zek80, QString());            // never
    });
    EXPECT_EQ(UsageTracker::remoteDeviceByTypeNumber({RemoteDevice::Zek80, 3}), qint32(z));
    EXPECT_TRUE(UsageTracker::isRemoteDeviceNumberUsed({RemoteDevice::Zek44, 3}));
    EXPECT_EQ(UsageTracker::remoteDeviceWithSerial(RemoteDevice::Zek80, QStringLiteral("S-2")), qint32(z));
    EXPECT_EQ(UsageTracker::remoteDeviceWithSerial(RemoteDevice::Zek80, QStringLiteral("S-1")), qint32(z));
    EXPECT_EQ(UsageTracker::remoteDeviceWithSerial(RemoteDevice::Zek44, QStringLiteral("S-1")), qint32(t));
    EXPECT_EQ(UsageTracker::remoteDeviceCountOfController(1), 1);
    EXPECT_EQ(UsageTracker::remoteDeviceCountOfController(-1), 0);
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->hintCount(17), 2);

    edit([&] { UsageTracker::forgetRemoteDevice(zek); });
    // The serial is gone although the twin's entry of another type remains; the controller's
    // set stays, empty.
    EXPECT_EQ(UsageTracker::remoteDeviceWithSerial(RemoteDevice::Zek80, QStringLiteral("S-1")), -1);
    EXPECT_EQ(UsageTracker::remoteDeviceCountOfController(1), 0);
    EXPECT_TRUE(UsageTracker::committedRecord<RemoteDeviceUsage>()->controllerDevices.contains(1));
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->hintCount(4), 1);

    edit([] {
        UsageTracker::addRemoteDeviceReference({RemoteDevice::Wnq, 1}, 16, 5);
        UsageTracker::addRemoteDeviceReference({RemoteDevice::Wnq, 1}, 16, 6);
        UsageTracker::removeRemoteDeviceReference({RemoteDevice::Wnq, 1}, 16, 5);
    });
    EXPECT_EQ(*UsageTracker::remoteDeviceReferrers({RemoteDevice::Wnq, 1}, 16), (Usage::IdSet{6}));
    edit([] { UsageTracker::removeRemoteDeviceReference({RemoteDevice::Wnq, 1}, 16, 6); });
    EXPECT_TRUE(UsageTracker::committedRecord<RemoteDeviceUsage>()->references.empty());
}

TEST_F(DeviceIndex, UniversesOfRemoteDevices)
{
    RemoteDevice fov(RDKey{RemoteDevice::Fov20, 1});
    const quint32 f = add(20, fov);
    RemoteDevice d4(RDKey{RemoteDevice::ZekD4, 1});
    d4.setDaliInterfaceId(0, 7);
    d4.setDaliInterfaceId(2, 8);
    const quint32 d = add(20, d4);
    const quint32 dmx0 = addUniverse(Key{Patch::ProtocolFovDmx, f, 0}, 1);
    const quint32 dmx1 = addUniverse(Key{Patch::ProtocolFovDmx, f, 1}, 1);
    addUniverse(Key{Patch::ProtocolFovSdi, f, 0}, 2);
    const quint32 dali7 = addUniverse(Key{Patch::ProtocolDali, 7, 0}, 3);
    const quint32 dali8 = addUniverse(Key{Patch::ProtocolDali, 8, 0}, 1);

    Usage::Bits expected(Universe::Capacity);
    expected.set(dmx0);
    expected.set(dmx1);
    EXPECT_EQ(UsageTracker::universesOfRemoteDevice(qint32(f)), expected); // DMX output: the DMX set
    EXPECT_TRUE(UsageTracker::remoteDeviceUniverseOnController(qint32(f), 1));
    EXPECT_FALSE(UsageTracker::remoteDeviceUniverseOnController(qint32(f), 2));
    // The first bound port with a universe decides, even when a later one is on the controller.
    EXPECT_FALSE(UsageTracker::remoteDeviceUniverseOnController(qint32(d), 1));
    EXPECT_TRUE(UsageTracker::remoteDeviceUniverseOnController(qint32(d), 3));
    Usage::IdSet both{f, d};
    expected.set(dali7);
    expected.set(dali8);
    EXPECT_EQ(UsageTracker::universesOfRemoteDevices(both), expected);
    EXPECT_FALSE(UsageTracker::remoteDeviceHasUniverse(99));
}

TEST_F(DeviceIndex, PixLitePortsReportUniversesTheControllerLacks)
{
    ThirdPartyDevice device;
    device.controllerId = 2;
    device.serialNumbers = {{0, QStringLiteral("P-1")}};
    Advatek::PixLiteConfig config;
    config.modelCode = Advatek::PixLite4;
    config.expandedMode = 1; // 8 ports
    config.outputProtocol = 0;
    config.portSpans = {{1, 3}, {5, 4}, {10, 10}};
    device.configuration = config;
    const quint32 id = add(ThirdPartyDevice::ArrayId, device);
    device.objectId = id;
    edit([&] { UsageTracker::recordThirdPartyDevice(device); });
    addUniverse(Key{Patch::ProtocolSacn, 2, 0}, 2);
    addUniverse(Key{Patch::ProtocolArtNet, 3, 0}, 2); // another protocol clears nothing
    addUniverse(Key{Patch::ProtocolSacn, 10, 0}, 3);  // another controller

    const auto ports = UsageTracker::unavailablePortUniverses(qint32(id));
    ASSERT_EQ(ports.size(), 8u);
    EXPECT_EQ(ports[0], (std::pair<quint16, std::set<quint16>>{Patch::ProtocolSacn, {1, 3}}));
    EXPECT_TRUE(ports[1].second.empty()); // last below first
    EXPECT_EQ(ports[2].second, (std::set<quint16>{10}));
    EXPECT_EQ(ports[7].second, (std::set<quint16>{0})); // beyond the configured ports: span (0, 0)
    EXPECT_EQ(UsageTracker::thirdPartyDeviceWithSerial(1, QStringLiteral("P-1")), qint32(id));
    EXPECT_EQ(*UsageTracker::thirdPartyDevicesOfController(2), (Usage::IdSet{id}));
    EXPECT_TRUE(UsageTracker::isThirdPartyDeviceNumberUsed({1, 0}));
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->hintCount(51), 1);

    // The largest configuration stays bounded: 64 ports of the full 16-bit span.
    ThirdPartyDevice big;
    Advatek::PixLiteConfig wide;
    wide.modelCode = Advatek::PixLiteT32;
    wide.expandedMode = 1;
    wide.portSpans.assign(64, {0, 65535});
    big.configuration = wide;
    big.type = 6; // indexed, but no PixLite hint
    const quint32 b = add(ThirdPartyDevice::ArrayId, big);
    big.objectId = b;
    edit([&] { UsageTracker::recordThirdPartyDevice(big); });
    const auto all = UsageTracker::unavailablePortUniverses(qint32(b));
    ASSERT_EQ(all.size(), 64u);
    EXPECT_EQ(all[63].second.size(), 65536u);
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->hintCount(51), 1);
    EXPECT_TRUE(UsageTracker::unavailablePortUniverses(999).empty());

    edit([&] { UsageTracker::forgetThirdPartyDevice(device); });
    EXPECT_EQ(UsageTracker::thirdPartyDeviceWithSerial(1, QStringLiteral("P-1")), -1);
    EXPECT_TRUE(UsageTracker::thirdPartyDevicesOfController(2).empty());
}

} // namespace
