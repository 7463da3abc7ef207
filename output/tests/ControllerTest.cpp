// Controllers: the type change with what carries over, the per-type limits and accessors, the
// stored record in its current form and as older versions wrote it.

#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"

#include "model/LegacyStreamedData.h"
#include "model/ObjectLookup.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <QtCore/QDebug>

#include <gtest/gtest.h>

namespace {

using namespace ControllerTypes;
using ModelTest::Form;
using ModelTest::Stored;

const Controller::IoPort ContactClosure{2, 0, 50};

bool allPortsAre(const Controller& c, const Controller::IoPort& port)
{
    for (int i = 0; i < Controller::IoPortCount; ++i)
        if (!(c.getIoPort(i) == port))
            return false;
    return true;
}

QByteArray bytesOf(const Controller& c)
{
    return ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { c.write(out); });
}

// ---- Type change ----------------------------------------------------------------------------

TEST(ControllerTypeChange, ANewWnfGetsItsDefaults)
{
    Controller c;
    EXPECT_EQ(c.getType(), None);
    c.setType(Wnf);
    EXPECT_TRUE(allPortsAre(c, ContactClosure));
    EXPECT_EQ(c.getPatchCapacity(), 512u);
    EXPECT_EQ(c.getScreenNormalBrightness(), 50);
    EXPECT_EQ(c.getScreenInactiveBrightness(), 25);
    EXPECT_EQ(c.getScreenInactiveTimeout(), 1u);
    EXPECT_EQ(c.getScreenOffTimeout(), 3u);
    EXPECT_TRUE(c.isScreenAutoBrightness());
    EXPECT_TRUE(c.isScreenWakeOnProximity());
    EXPECT_EQ(c.getScreenObjectId(), 0xFFFFFFFFu);
    EXPECT_EQ(c.getDaliInterfaceId(), 0xFFFFFFFFu);
    EXPECT_EQ(c.getDmxInSource(), 0);
    EXPECT_EQ(c.getDmxInUniverse(), 0xFFFF);
    EXPECT_EQ(c.getDmxRefreshRate(), 1);
}

TEST(ControllerTypeChange, KvdAliasBecomesTheKvdXProtocolPort)
{
    Controller aliased(Kvd);
    aliased.setIpAliasEnabled(true);
    aliased.setNetwork2Address(0x0A000005);
    aliased.setNetwork2Netmask(0xFF000000);
    aliased.setType(KvdX);
    EXPECT_FALSE(aliased.isNetwork2Dhcp());
    EXPECT_EQ(aliased.getNetwork2Address(), 0x0A000005u);
    EXPECT_EQ(aliased.getNetwork2Netmask(), 0xFF000000u);
    EXPECT_EQ(aliased.getPatchCapacity(), 10240u);
    EXPECT_EQ(aliased.getAudioVolume(), 100);
    EXPECT_EQ(aliased.getVideoInputWidth(), 1920);

    Controller plain(Kvd);
    plain.setNetwork2Address(0x0A000005);
    plain.setType(KvdX);
    EXPECT_TRUE(plain.isNetwork2Dhcp());
    EXPECT_EQ(plain.getNetwork2Address(), 0u);
}

TEST(ControllerTypeChange, DmxInputAndIoPortsCarryOverBetweenRelatedModels)
{
    Controller x(KvdX);
    x.setDmxInSource(2);
    x.setDmxInUniverse(0x123);
    x.setIoPortType(0, 1); // a KVD X rewrites the ports when it becomes a KVD
    x.setType(Kvd);
    EXPECT_EQ(x.getDmxInSource(), 2);
    EXPECT_EQ(x.getDmxInUniverse(), 0x123);
    EXPECT_TRUE(allPortsAre(x, ContactClosure));
    EXPECT_EQ(x.getPatchCapacity(), 1024u);
    EXPECT_EQ(x.getSerialMode(), 1u);

    Controller wnf(Wnf);
    wnf.setIoPortType(3, 0);
    wnf.setIoPortHighThreshold(3, 77);
    wnf.setGpioHeldTimeout(1500);
    wnf.setType(Kvd);
    EXPECT_EQ(wnf.getIoPort(3), (Controller::IoPort{0, 0, 77}));
    EXPECT_EQ(wnf.getGpioHeldTimeout(), 1500u);

    // A WNF has no DMX input port: a DMX source is dropped, an Art-Net one kept.
    struct Case {
        quint8 source;
        quint8 expectedSource;
        quint16 expectedUniverse;
    };
    for (const Case& k : {Case{1, 0, 0xFFFF}, Case{2, 2, 7}}) {
        Controller kvd(Kvd);
        kvd.setDmxInSource(k.source);
        kvd.setDmxInUniverse(7);
        kvd.setType(Wnf);
        EXPECT_EQ(kvd.getDmxInSource(), k.expectedSource) << int(k.source);
        EXPECT_EQ(kvd.getDmxInUniverse(), k.expectedUniverse) << int(k.source);
    }
}

TEST(ControllerTypeChange, QmzModelsKeepTheirBlock)
{
    Controller plus(QmzPlus);
    plus.setDviEnabled(true);
    plus.setDviXPosition(40);
    plus.setDviLayoutId(3);
    plus.setAudioInputMode(2);
    plus.setLeftTimecodeBus(1);
    plus.setRightTimecodeBus(2);
    plus.setType(Qmz);
    EXPECT_EQ(plus.getAudioInputMode(), 0);
    EXPECT_EQ(plus.getLeftTimecodeBus(), 0);
    EXPECT_EQ(plus.getRightTimecodeBus(), 0);
    EXPECT_TRUE(plus.isDviEnabled());
    EXPECT_EQ(plus.getDviXPosition(), 40);
    EXPECT_EQ(plus.getDviLayoutId(), 3);

    Controller qmz(Qmz);
    qmz.setAudioInputMode(2);
    qmz.setLeftTimecodeBus(4);
    qmz.setDviMultiplier(3);
    qmz.setIoPortType(0, 1);
    qmz.setType(QmzPlus);
    EXPECT_EQ(qmz.getAudioInputMode(), 2);
    EXPECT_EQ(qmz.getLeftTimecodeBus(), 4);
    EXPECT_EQ(qmz.getDviMultiplier(), 3);
    EXPECT_TRUE(allPortsAre(qmz, ContactClosure)); // the ports are still rewritten
}

TEST(ControllerTypeChange, VlanTagsLastOnlyAmongModelsThatHaveThem)
{
    for (const auto& [to, kept] : {std::pair{Kvd, true}, std::pair{KvdX, false}}) {
        Controller jgm(Jgm);
        jgm.setVlanTag(12, 0);
        jgm.setVlanTag(14, 3);
        jgm.setType(to);
        jgm.setType(Jgm); // read the map back through a type that answers
        EXPECT_EQ(jgm.getVlanTag(0), kept ? 12 : 0) << int(to);
        EXPECT_EQ(jgm.getVlanTag(3), kept ? 14 : 0) << int(to);
    }
}

TEST(ControllerTypeChange, CanChangeTypeTo)
{
    struct Case {
        quint8 from;
        quint8 to;
        bool allowed;
    };
    const Case cases[] = {
        {Kvd, Jgm, true},    {Kvd, Qmz, false},     {Jgm, Kdmx3, true},  {Kdmx3, Jgm, false},
        {None, Qmz, true},   {Kvd, None, false},    {Wnf, KvdX, true},   {KvdX, QmzPlus, false},
        {Qmz, QmzPlus, true}, {QmzPlus, Kvd, false}, {Jgm, Kvd, false},  {Wnq, Kvd, false},
    };
    for (const Case& k : cases) {
        Controller c;
        c.setType(k.from);
        EXPECT_EQ(c.canChangeTypeTo(k.to), k.allowed) << int(k.from) << " -> " << int(k.to);
    }
}

TEST(ControllerLimits, PerTypeLimits)
{
    EXPECT_EQ(controllerTypeMaxDaliInterfaces(Kvd, 512), 16u);
    EXPECT_EQ(controllerTypeMaxDaliInterfaces(Kvd, 1024), 32u);
    EXPECT_EQ(controllerTypeMaxDaliInterfaces(Kvd, 2048), 64u);
    EXPECT_EQ(controllerTypeMaxDaliInterfaces(Jgm, 512), 0u);
    EXPECT_EQ(capacityMaxEdmxPassThroughBuses(512), 2u);
    EXPECT_EQ(capacityMaxEdmxPassThroughBuses(768), 2u); // two buses per full universe only
    EXPECT_EQ(capacityMaxEdmxPassThroughBuses(10240), 40u);
    EXPECT_EQ(capacityMaxEdmxPassThroughBuses(51200), 200u);
    EXPECT_EQ(capacityMaxEdmxPassThroughBuses(0xFFFFFFFFu), 200u);
    EXPECT_EQ(controllerTypeMaxCapacity(KvdX), 51200u);
    EXPECT_EQ(controllerTypeMaxCapacity(Qmz), 768000u);
    EXPECT_EQ(controllerTypeMaxCapacity(QmzPlus), 1536000u);
    EXPECT_EQ(controllerTypeMaxCapacity(Kvd), 2048u);
    EXPECT_TRUE(controllerCapacityOptions(Kvd).empty());
    EXPECT_EQ(controllerTypeCapacity(Qmz), 256000u);
    EXPECT_EQ(controllerTypeMaxRemoteDevices(Wnf), 64u);

    Controller kvd(Kvd);
    kvd.setPatchCapacity(2048);
    EXPECT_EQ(kvd.getMaxDaliInterfaces(), 64u);
    EXPECT_EQ(kvd.getMaxEdmxPassThroughBuses(), 8u);
    EXPECT_EQ(kvd.getMaxRemoteDevices(), 64u);
}

// ---- Accessors of one model -----------------------------------------------------------------

TEST(ControllerAccessors, SettingsOfOneModelAreRefusedOnOthers)
{
    Controller wnf(Wnf);
    wnf.setSerial2Enabled(true);
    wnf.setSerial2BaudRate(9600);
    wnf.setVideoInputScaled(true);
    wnf.setVideoInputWidth(640);
    wnf.setDviPixelMatrixId(4);
    wnf.setAudioVolume(30);
    EXPECT_FALSE(wnf.isSerial2Enabled());
    EXPECT_EQ(wnf.getSerial2BaudRate(), 0u);
    EXPECT_FALSE(wnf.isVideoInputScaled());
    EXPECT_EQ(wnf.getVideoInputWidth(), 0);
    EXPECT_EQ(wnf.getDviPixelMatrixId(), -1);
    EXPECT_EQ(wnf.getAudioVolume(), 0);
    EXPECT_FALSE(wnf.getSerialPort(1).enabled);
    // Switching the model on shows the defaults, not the refused values.
    wnf.setType(KvdX);
    EXPECT_FALSE(wnf.isSerial2Enabled());
    EXPECT_EQ(wnf.getSerial2BaudRate(), 38400u);
    EXPECT_EQ(wnf.getVideoInputWidth(), 1920);
    EXPECT_EQ(wnf.getSerialPort(1).baudRate, 38400u);

    Controller x(KvdX);
    x.setVlanTag(9, 0);
    EXPECT_EQ(x.getVlanTag(0), 0);
    EXPECT_EQ(x.getDmxRefreshRate(), 1);
    x.setScreenNormalBrightness(99);
    EXPECT_EQ(x.getScreenSettings(), Controller::ScreenSettings());
    EXPECT_EQ(x.getSerialMode(), 0u);
    EXPECT_TRUE(x.hasDmxPort2());

    Controller none;
    EXPECT_EQ(none.getDmxRefreshRate(), 255);
    EXPECT_EQ(none.getDviMultiplier(), 1);
}

TEST(ControllerAccessors, IoPortIndexesOutsideTheModelChangeNothing)
{
    for (const quint8 type : {Kvd, KvdX, Wnf, Qmz, Jgm, Kdmx3}) {
        Controller c(type);
        const Controller before = c;
        c.setIoPortType(2, 1);
        c.setIoPortLowThreshold(-1, 9);
        c.setIoPortHighThreshold(8, 9);
        EXPECT_EQ(c.getIoPort(2).type, type == Jgm ? 2 : 1) << int(type);
        c.setIoPortType(2, 2);
        EXPECT_TRUE(c == before) << int(type);
        EXPECT_EQ(c.getIoPort(8), Controller::IoPort()) << int(type);
        EXPECT_EQ(c.getIoPort(-3), Controller::IoPort()) << int(type);
    }
}

TEST(ControllerAccessors, DmxMirrorOfAKvdNeedsASingleUniverse)
{
    Controller kvd(Kvd);
    EXPECT_FALSE(kvd.isDmxMirrorEnabled());
    kvd.setPatchCapacity(512);
    EXPECT_TRUE(kvd.isDmxMirrorEnabled());
    kvd.setPatchCapacity(1024);
    EXPECT_FALSE(kvd.isDmxMirrorEnabled());
    Controller wnf(Wnf);
    wnf.setDmxMirrorEnabled(true);
    EXPECT_FALSE(wnf.isDmxMirrorEnabled());
    EXPECT_FALSE(wnf.hasDmxPort2());
    wnf.setExt(true);
    EXPECT_TRUE(wnf.hasDmxPort2());
}

TEST(ControllerAccessors, ReplicationsKeepSerialsAndVlanTags)
{
    Controller c(Kvd);
    c.clearSerialNumbers();
    ASSERT_EQ(c.getReplications().size(), 1u);
    c.setSerialNumber(QStringLiteral("A1"), 0);
    c.setSerialNumber(QStringLiteral("B2"), 4);
    c.setSerialNumber(QStringLiteral("A1"), 2);
    c.setVlanTag(7, 5); // creates the entry
    EXPECT_EQ(c.getSerialNumber(5), QString());
    EXPECT_EQ(c.getVlanTag(5), 7);
    EXPECT_EQ(c.findReplicationWithSerial(Kvd, QStringLiteral("A1")), 0u);
    EXPECT_EQ(c.findReplicationWithSerial(Wnf, QStringLiteral("A1")), 0xFFFFFFFFu);
    EXPECT_EQ(c.findReplicationWithSerial(Kvd, QStringLiteral("a1")), 0xFFFFFFFFu);
    c.setSerialNumbers({{4, QStringLiteral("C3")}, {9, QStringLiteral("X")}});
    EXPECT_EQ(c.getSerialNumbers(), (std::map<quint32, QString>{{0, {}}, {2, {}}, {4, QStringLiteral("C3")}, {5, {}}}));
    c.removeReplication(4);
    c.setSerialNumber(QStringLiteral("D"), 0);
    c.removeReplication(0);
    EXPECT_EQ(c.getSerialNumbers(), (std::map<quint32, QString>{{0, {}}, {2, {}}, {5, {}}}));
}

TEST(ControllerAccessors, DebugFormShowsTheIdentityOnly)
{
    Controller c(Kvd);
    c.setUserName(QStringLiteral("Lobby"));
    c.setSerialNumber(QStringLiteral("SER-1"));
    QString text;
    QDebug(&text) << c;
    EXPECT_EQ(text.trimmed(), QStringLiteral("Controller(type 1, 0 \"Lobby\")"));
}

// ---- Stored record --------------------------------------------------------------------------

Controller filledController(quint8 type)
{
    Controller c(type);
    c.setUserNumber(4);
    c.setUserName(QStringLiteral("North"));
    c.setSerialNumber(QStringLiteral("S-0"), 0);
    c.setSerialNumber(QStringLiteral("S-3"), 3);
    c.setVlanTag(11, 3);
    c.setResourceTypeMask(0x1F2);
    c.setSerialBaudRate(115200);
    c.setDoStartupRealtimeFrom(3600);
    c.setIoPortLowThreshold(1, 12);
    c.setDmxRefreshRate(3);
    c.setNetwork2Address(0xC0A80102);
    c.setDmxInSource(2);
    c.setGpioRepeatInterval(250);
    c.setDviResolution(2);
    c.setAudioVolume(80);
    c.setScreenOffTimeout(9);
    c.setDaliInterfaceId(2);
    c.setProxyWnf(1);
    c.setSerial2Enabled(true);
    c.setEdmxPassThroughBus(3, true);
    c.setEdmxPassThroughBus(7999, true);
    c.setArtnetPollDisabled(true);
    c.setKinetSync(true);
    c.setSacnSyncAddress(77);
    return c;
}

TEST(ControllerRecord, CurrentRecordsRoundTripByteIdentical)
{
    for (const quint8 type : {None, Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}) {
        for (const Form form : ModelTest::BothForms) {
            SCOPED_TRACE(int(type));
            SCOPED_TRACE(ModelTest::formName(form));
            const Controller original = filledController(type);
            const auto read = ModelTest::roundTrip(original, form);
            ASSERT_TRUE(read);
            EXPECT_EQ(bytesOf(*read), bytesOf(original));
            EXPECT_EQ(read->getSerialNumber(3), QStringLiteral("S-3"));
            EXPECT_TRUE(read->hasEdmxPassThroughBus(7999));
        }
    }
    // A new controller already holds replication 0, as a read one does.
    EXPECT_EQ(Controller().getReplications().count(0), 1u);
}

TEST(ControllerRecord, GoldenBytesOfTheCommonFields)
{
    Controller c;
    c.setUserNumber(1);
    c.setUserName(QStringLiteral("A"));
    c.clearSerialNumbers();
    const QByteArray bytes = bytesOf(c);
    const QByteArray head = TestSupport::hexBytes(
        "00 00000200"                           // type 0, capacity 512
        "01B9 00000001 00000002 0041"           // identity
        "0008 00000001 00000000 0197 FFFFFFFF 0000" // replication 0: no serial, VLAN 0
        "00000182"                              // resource mask
        "00009600 08 01 00"                     // serial port 1
        "FFFFFFFF");                            // no start-up realtime
    EXPECT_BYTES_EQ(bytes.left(head.size()), head);
    // The 24 port bytes, the bus bit set (tag 24, 8000 bits, 1000 bytes) and five flags.
    EXPECT_EQ(bytes.size(), head.size() + 24 + 2 + 4 + 1000 + 4 + 2);
}

// A record of an older version with no type block (type 0), with the fields given.
struct OldCommon {
    quint8 type = 0;
    quint32 capacity = 512;
    quint32 mask = 0x82;
    std::function<void(OutStream&)> block;
};

void writeOld(OutStream& out, const OldCommon& c)
{
    const quint16 v = out.version();
    out << c.type << c.capacity;
    if (v < 135) {
        out << quint16(3) << QStringLiteral("Old\nname");
    } else if (v < 300) {
        out << quint32(0xABCD) << quint16(3) << QStringLiteral("Old\nname");
    } else {
        if (v < 618)
            out << quint32(0xABCD);
        UserObjectId(3, QStringLiteral("Old")).writeInOwner(out);
    }
    if (v < 138) {
        out << QStringLiteral("SER");
    } else if (v < 186) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << qint32(0) << QStringLiteral("dropped");
        out.closeTag(ClassCode::Map);
    } else {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint32(2);
        out.openTag(407, true);
        out << QStringLiteral("R2") << quint16(5);
        out.closeTag(407);
        out.closeTag(ClassCode::Map);
    }
    if (v >= 81)
        out << c.mask;
    out << quint32(19200) << quint8(7) << quint8(2) << quint8(1) << quint32(60);
    for (int i = 0; i < 24; ++i)
        out << quint8(i);
    if (c.block)
        c.block(out);
    if (v >= 700) {
        boost::dynamic_bitset<unsigned long> bits(8000);
        bits.set(5);
        out << bits;
    } else if (v >= 691) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << qint32(1);
        out.openTag(710, true);
        EdmxPassThroughBus().write(out);
        out.closeTag(710);
        out.closeTag(ClassCode::Map);
        if (v <= 696)
            out << quint16(0);
    }
    out << true;
    if (v >= 257)
        out << true;
    if (v >= 78)
        out << true << false;
    if (v >= 302)
        out << quint16(9);
}

Controller readOld(quint16 version, const OldCommon& c, const QList<QVariant>& context = {})
{
    const Stored stored(Form::Binary, version, [&](OutStream& out) { writeOld(out, c); });
    return stored.readFields<Controller>(context);
}

TEST(ControllerRecord, ResourceMasksOfOlderVersionsAreWidened)
{
    struct Case {
        quint16 version;
        quint32 stored;
        quint32 read;
    };
    const Case cases[] = {
        {600, 0xFF, 0xFFFF}, {600, 0x82, 0x182}, {700, 0x82, 0x182}, {713, 0xFF, 0x1FF},
        {714, 0x82, 0x82},   {780, 0xFF, 0xFF},  {80, 0x82, 0x182},  // before 81: the default
    };
    for (const Case& k : cases)
        EXPECT_EQ(readOld(k.version, {0, 512, k.stored, {}}).getResourceTypeMask(), k.read) << k.version;
}

TEST(ControllerRecord, IdentityAndReplicationsOfEveryOlderForm)
{
    for (const quint16 v : {77, 134, 137, 185, 299, 617, 618, 780}) {
        SCOPED_TRACE(v);
        const Controller c = readOld(v, {});
        EXPECT_EQ(c.getUserNumber(), 3);
        EXPECT_EQ(c.getUserName(), v < 300 ? QStringLiteral("Old name") : QStringLiteral("Old"));
        // Replication 0 is always there; the old single serial is its serial.
        ASSERT_EQ(c.getReplications().count(0), 1u);
        EXPECT_EQ(c.getSerialNumber(0), v < 138 ? QStringLiteral("SER") : QString());
        EXPECT_EQ(c.getSerialNumber(2), v >= 186 ? QStringLiteral("R2") : QString());
        EXPECT_EQ(c.getSerialBaudRate(), 19200u);
        EXPECT_EQ(c.getDoStartupRealtimeFrom(), 60u);
        EXPECT_EQ(c.getIoPort(7), (Controller::IoPort{21, 22, 23}));
        EXPECT_EQ(c.getEdmxPassThroughBuses().count(), v >= 700 ? 1u : 0u);
        EXPECT_TRUE(c.getArtnetUnicastOnly());
        EXPECT_EQ(c.getArtnetPollDisabled(), v >= 257);
        EXPECT_EQ(c.getArtnetSync(), v >= 78);
        EXPECT_EQ(c.getSacnSyncAddress(), v >= 302 ? 9 : 0);
    }
}

// The KVD block as a version writes it.
std::function<void(OutStream&)> oldKvdBlock(quint8 serialMode, bool mirror, quint16 vlan = 0)
{
    return [=](OutStream& out) {
        const quint16 v = out.version();
        out << quint8(3) << quint8(1);
        if (v >= 104)
            out << quint16(100) << quint16(200);
        out << true;
        if (v >= 126)
            out << false;
        out << true << quint32(0x0A000001) << quint32(0xFF000000);
        if (v < 112 || (v >= 120 && v <= 124))
            out << quint32(0xDEAD);
        if (v >= 153 && v <= 185)
            out << vlan;
        out << quint32(2);
        if (v <= 690)
            out << quint8(2) << quint16(0x11) << quint8(3) << quint16(0x22) << quint16(30);
        out << quint8(3) << quint16(0x44) << serialMode;
        if (v >= 713)
            out << mirror;
    };
}

TEST(ControllerRecord, KvdBlocksOfOlderVersions)
{
    // DMX mirror before 713 follows the capacity; a serial mode of 3 before 766 is DMX input.
    struct Case {
        quint16 version;
        quint32 capacity;
        quint8 storedMode;
        bool mirror;
        quint32 mode;
    };
    const Case cases[] = {
        {712, 512, 3, true, 4}, {712, 1024, 2, false, 2}, {765, 512, 3, false, 4},
        {766, 512, 3, true, 3}, {780, 512, 1, true, 1},   {100, 512, 1, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        const Controller c = readOld(k.version, {Kvd, k.capacity, 0x182, oldKvdBlock(k.storedMode, k.mirror)});
        EXPECT_EQ(c.isDmxMirrorEnabled(), k.mirror);
        EXPECT_EQ(c.getSerialMode(), k.mode);
        EXPECT_EQ(c.getNetwork2Address(), 0x0A000001u);
        EXPECT_EQ(c.getProxyWnf(), 2);
        EXPECT_EQ(c.getDmxInUniverse(), 0x44);
        EXPECT_EQ(c.getGpioHeldTimeout(), k.version >= 104 ? 100u : 0u);
        EXPECT_EQ(c.isGpioConfiguredIndividually(), k.version < 126);
    }
    // The block of 153-185 carries replication 0's VLAN tag.
    const Controller vlan = readOld(160, {Kvd, 512, 0x182, oldKvdBlock(1, false, 42)});
    EXPECT_EQ(vlan.getVlanTag(0), 42);
}

TEST(ControllerRecord, LegacyBusesAndStationsGoToTheLoadContext)
{
    auto legacy = std::make_shared<LegacyStreamedData>();
    const QList<QVariant> context{QVariant(6u), QVariant(), legacyStreamedDataValue(legacy)};
    readOld(690, {Kvd, 512, 0x182, oldKvdBlock(1, false)}, context);
    ASSERT_EQ(legacy->controllerEdmxBuses.size(), 2u);
    const auto* one = dynamic_cast<const EdmxPassThroughBus*>(legacy->controllerEdmxBuses.at({6, 1}).get());
    const auto* two = dynamic_cast<const EdmxPassThroughBus*>(legacy->controllerEdmxBuses.at({6, 2}).get());
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->getSourceProtocol(), 2);
    EXPECT_EQ(one->getSourceUniverse(), 0x11);
    EXPECT_EQ(two->getSourceProtocol(), 3);
    EXPECT_EQ(two->getSourceUniverse(), 0x22);
    EXPECT_EQ(two->getLossTimeout(), 30);

    // An old touch station stored as a controller: its identity value and block are handed on.
    const auto stationBlock = [](OutStream& out) {
        out << quint8(1) << quint8(2) << quint32(3) << quint32(4) << quint8(5) << quint8(6) << quint32(7);
    };
    const Controller station = readOld(500, {Wnq5, 512, 0x182, stationBlock}, context);
    EXPECT_EQ(station.getType(), Wnq5);
    EXPECT_EQ(legacy->touchStationControllers.at(6),
              (LegacyStreamedData::TouchStationController{0xABCD, 1, 2, 3, 4, 5, 6, 7}));
    // It writes back what it read.
    const auto again = ModelTest::roundTrip(station, Form::Binary);
    ASSERT_TRUE(again);
    EXPECT_EQ(bytesOf(*again), bytesOf(station));
}

TEST(ControllerRecord, TruncatedOrDamagedRecordsFailAsStreamErrors)
{
    const QByteArray whole = bytesOf(filledController(Kvd));
    for (const qsizetype cut : std::initializer_list<qsizetype>{1, 5, 40, 100, whole.size() - 600, whole.size() - 1}) {
        const QByteArray part = whole.left(cut);
        const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { out.writeRawData(part.constData(), part.size()); });
        EXPECT_NE(ModelTest::failureText([&] { stored.readFields<Controller>(); }), "no exception") << cut;
    }
    // Legacy QMZ records of an unknown layout are refused rather than skipped blindly.
    const Stored qmz(Form::Binary, 100, [](OutStream& out) {
        writeOld(out, {Qmz, 512, 0x82, [](OutStream& o) {
                           o << quint8(1) << quint32(0) << quint32(0) << quint32(0) << false;
                           o << quint8(0) << quint16(0) << quint32(0xFFFFFFFF);
                           o.openTag(ClassCode::Map, true);
                           o << quint32(1) << quint8(4);
                           o.openTag(258, true);
                           o << quint32(1);
                           o.closeTag(258);
                           o.closeTag(ClassCode::Map);
                       }});
    });
    EXPECT_EQ(ModelTest::failureText([&] { qmz.readFields<Controller>(); }),
              "No class is built for id 258 (LegacyStreamedData)");
}

// ---- In a project ---------------------------------------------------------------------------

class ControllerProject : public ModelTest::ProjectDatabase {};

TEST_F(ControllerProject, DisplayNamesAndBusesAreLookedUp)
{
    Controller named(Kvd);
    named.setUserNumber(2);
    named.setUserName(QStringLiteral("Stage"));
    const quint32 a = add(Controller::ArrayId, named);
    Controller unnamed(Qmz);
    unnamed.setUserNumber(5);
    EdmxPassThroughBus bus;
    bus.setUserNumber(12);
    const quint32 busId = add(EdmxPassThroughBus::ArrayId, bus);
    unnamed.setEdmxPassThroughBus(busId, true);
    unnamed.setEdmxPassThroughBus(busId + 1, true); // names no bus
    const quint32 b = add(Controller::ArrayId, unnamed);

    bool isDefault = true;
    EXPECT_EQ(controllerDisplayName(a, true, 6, &isDefault), QStringLiteral("2: Stage"));
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(controllerDisplayName(b, false, 6, &isDefault), QStringLiteral("Controller 5"));
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(controllerDisplayName(b, false, 0).startsWith(QStringLiteral("Controller 5 (")));
    isDefault = false;
    EXPECT_EQ(controllerDisplayName(33, false, 0, &isDefault), QString());
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(projectHasQmzController());

    const auto stored = Model::findObjectOf<Controller>(Controller::ArrayId, b);
    EXPECT_TRUE(stored->hasEdmxPassThroughBusNumber(12));
    EXPECT_FALSE(stored->hasEdmxPassThroughBusNumber(13));
    EXPECT_FALSE(stored->hasActiveEdmxPassThroughBus());
}

} // namespace
