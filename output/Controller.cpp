#include "output/Controller.h"

#include "output/EdmxPassThroughBus.h"

#include "archive/ArchiveAccess.h"
#include "model/LegacyStreamedData.h"
#include "model/ObjectLookup.h"
#include "model/StreamSupport.h"
#include "nimbet_core/ProductCatalogue.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <tuple>

using namespace ControllerTypes;

namespace {

// Stream versions at which the stored record changed.
constexpr quint16 IdentityLegacyValueSince = 135;
constexpr quint16 IdentityFramedSince = 300;
constexpr quint16 IdentityAloneSince = 618;
constexpr quint16 ReplicationMapDroppedSince = 138;
constexpr quint16 ReplicationMapSince = 186;
constexpr quint16 ResourceMaskSince = 81;
constexpr quint16 ResourceMaskWidenedUpTo = 693;
constexpr quint16 ResourceMaskPlainSince = 714;
constexpr quint16 EdmxMapSince = 691;
constexpr quint16 EdmxMapTrailerUpTo = 696;
constexpr quint16 EdmxBitsSince = 700;
constexpr quint16 LegacyEdmxUpTo = 690;
constexpr quint16 ArtnetPollSince = 257;
constexpr quint16 SyncFlagsSince = 78;
constexpr quint16 SacnSyncSince = 302;

// Records whose network settings hold one more uint32 after the netmask.
bool hasDroppedNetworkValue(quint16 v)
{
    return v < 112 || (v >= 120 && v <= 124);
}

// KVD and WNF records of these versions keep the VLAN tag of replication 0 in their block.
bool hasBlockVlanTag(quint16 v)
{
    return v >= 153 && v <= 185;
}

bool isOneOf(quint8 type, std::initializer_list<quint8> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

const Controller::SerialPort& neutralSerialPort()
{
    static const Controller::SerialPort port{false, 0, 0, 0, 0};
    return port;
}

void readSerialPort(InStream& in, Controller::SerialPort& port)
{
    quint8 parity = 0;
    in >> port.baudRate >> port.dataBits >> port.stopBits >> parity;
    port.parity = parity;
}

void writeSerialPort(OutStream& out, const Controller::SerialPort& port)
{
    out << port.baudRate << port.dataBits << port.stopBits << quint8(port.parity);
}

bool readBoolByte(InStream& in)
{
    quint8 v = 0;
    in >> v;
    return v != 0;
}

} // namespace

MODEL_REGISTER_CLASS(Controller)

Controller::Controller()
    : m_edmxBuses(EdmxBusBits)
{
    ensureDefaultReplication();
}

Controller::Controller(quint8 type)
    : Controller()
{
    setType(type);
}

bool Controller::operator==(const Controller& o) const
{
    const auto fields = [](const Controller& c) {
        return std::tie(c.m_type, c.m_patchCapacity, c.m_identity, c.m_replications, c.m_resourceTypeMask,
                        c.m_serial1, c.m_startupRealtimeFrom, c.m_ioPorts, c.m_dmxRefreshRate, c.m_midiTimecodeBus,
                        c.m_gpioHeldTimeout, c.m_gpioRepeatInterval, c.m_gpioCheckAtStartup, c.m_gpioIndividually,
                        c.m_ipAliasEnabled, c.m_network2Address, c.m_network2Netmask, c.m_network2Dhcp,
                        c.m_proxyWnf, c.m_dmxInSource, c.m_dmxInUniverse, c.m_serialMode, c.m_dmxMirror,
                        c.m_serial2, c.m_dviPixelMatrix, c.m_dviEnabled, c.m_dviX, c.m_dviY, c.m_dviMultiplier,
                        c.m_dviResolution, c.m_audioVolume, c.m_videoInputScaled, c.m_videoInputWidth,
                        c.m_videoInputHeight, c.m_audioInputMode, c.m_leftTimecodeBus, c.m_rightTimecodeBus,
                        c.m_screen, c.m_ext, c.m_daliInterface, c.m_screenObject, c.m_dviLayout, c.m_stationBlock, c.m_edmxBuses,
                        c.m_artnetUnicastOnly, c.m_artnetPollDisabled, c.m_artnetSync, c.m_kinetSync,
                        c.m_sacnSyncAddress);
    };
    return fields(*this) == fields(o);
}

// ---- Stored record --------------------------------------------------------------------------

void Controller::read(InStream& in)
{
    const quint16 v = in.version();
    in >> m_type >> m_patchCapacity;

    quint32 legacyIdentityValue = 0;
    if (v < IdentityLegacyValueSince) {
        quint16 number = 0;
        QString name;
        in >> number >> name;
        m_identity = UserObjectId(number, name);
    } else if (v < IdentityFramedSince) {
        quint16 number = 0;
        QString name;
        in >> legacyIdentityValue >> number >> name;
        m_identity = UserObjectId(number, name);
    } else {
        if (v < IdentityAloneSince)
            in >> legacyIdentityValue;
        Model::readRecord(in, m_identity);
    }

    m_replications.clear();
    if (v < ReplicationMapDroppedSince) {
        QString serial;
        in >> serial;
        m_replications[0].serialNumber = serial;
    } else if (v < ReplicationMapSince) {
        std::map<qint32, QString> dropped;
        Model::readMap(in, dropped);
    } else {
        Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
            quint32 id = 0;
            Replication entry;
            i >> id;
            i.openTag(int(ReplicationTypeId));
            i >> entry.serialNumber >> entry.vlanTag;
            i.closeTag(int(ReplicationTypeId));
            m_replications.insert_or_assign(id, entry);
        });
    }
    ensureDefaultReplication();

    if (v >= ResourceMaskSince) {
        quint32 mask = 0;
        in >> mask;
        if (v <= ResourceMaskWidenedUpTo)
            mask = mask == 0xFF ? 0xFFFF : mask | 0x100;
        else if (v < ResourceMaskPlainSince)
            mask |= 0x100;
        m_resourceTypeMask = mask;
    }

    readSerialPort(in, m_serial1);
    m_serial1.enabled = true;
    in >> m_startupRealtimeFrom;
    for (IoPort& port : m_ioPorts)
        in >> port.type >> port.lowThreshold >> port.highThreshold;
    in.checkRead();

    readTypeBlock(in, legacyIdentityValue);

    m_edmxBuses.clear();
    m_edmxBuses.resize(EdmxBusBits);
    if (v >= EdmxBitsSince) {
        boost::dynamic_bitset<unsigned long> bits;
        in >> bits;
        // Bits beyond the bus array name no bus.
        for (std::size_t i = bits.find_first(); i != bits.npos && i < EdmxBusBits; i = bits.find_next(i))
            m_edmxBuses.set(i);
    } else if (v >= EdmxMapSince) {
        // Buses of these versions are rebuilt by the load fix-ups; the stored ones are dropped.
        Model::readCounted(in, ClassCode::Map, [](InStream& i) {
            qint32 key = 0;
            EdmxPassThroughBus bus;
            i >> key;
            Model::readRecord(i, bus);
        });
        if (v <= EdmxMapTrailerUpTo) {
            quint16 dropped = 0;
            in >> dropped;
        }
    }

    in >> m_artnetUnicastOnly;
    m_artnetPollDisabled = false;
    if (v >= ArtnetPollSince)
        in >> m_artnetPollDisabled;
    m_artnetSync = false;
    m_kinetSync = false;
    if (v >= SyncFlagsSince)
        in >> m_artnetSync >> m_kinetSync;
    m_sacnSyncAddress = 0;
    if (v >= SacnSyncSince)
        in >> m_sacnSyncAddress;
    in.checkRead();
}

void Controller::write(OutStream& out) const
{
    out << m_type << m_patchCapacity;
    Model::writeRecord(out, m_identity);
    Model::writeCounted(out, ClassCode::Map, m_replications, [](OutStream& o, const auto& entry) {
        o << entry.first;
        o.openTag(int(ReplicationTypeId), true);
        o << entry.second.serialNumber << entry.second.vlanTag;
        o.closeTag(int(ReplicationTypeId));
    });
    out << m_resourceTypeMask;
    writeSerialPort(out, m_serial1);
    out << m_startupRealtimeFrom;
    for (const IoPort& port : m_ioPorts)
        out << port.type << port.lowThreshold << port.highThreshold;
    writeTypeBlock(out);
    out << m_edmxBuses;
    out << m_artnetUnicastOnly << m_artnetPollDisabled << m_artnetSync << m_kinetSync << m_sacnSyncAddress;
}

void Controller::readLegacyEdmxBuses(InStream& in)
{
    const quint16 v = in.version();
    struct Settings {
        quint8 protocol = 0;
        quint16 universe = 0xFFFF;
        quint16 lossTimeout = 0;
    };
    std::vector<Settings> buses;
    if (m_type == Kvd) {
        Settings one;
        Settings two;
        in >> one.protocol >> one.universe >> two.protocol >> two.universe >> one.lossTimeout;
        two.lossTimeout = one.lossTimeout;
        buses = {one, two};
    } else {
        Settings one;
        if (v >= 10)
            in >> one.protocol >> one.universe >> one.lossTimeout;
        buses = {one};
    }
    const auto legacy = legacyStreamedData(in);
    if (!legacy)
        return;
    const quint32 id = streamObjectId(in);
    for (std::size_t i = 0; i < buses.size(); ++i) {
        auto bus = std::make_shared<EdmxPassThroughBus>();
        bus->setSourceProtocol(buses[i].protocol);
        bus->setSourceUniverse(buses[i].universe);
        bus->setLossTimeout(buses[i].lossTimeout);
        legacy->controllerEdmxBuses[{id, quint8(i + 1)}] = bus;
    }
}

void Controller::readTypeBlock(InStream& in, quint32 legacyIdentityValue)
{
    const quint16 v = in.version();
    const auto readNetworkTail = [&] {
        if (hasDroppedNetworkValue(v)) {
            quint32 dropped = 0;
            in >> dropped;
        }
    };
    const auto readBlockVlan = [&] {
        if (hasBlockVlanTag(v)) {
            quint16 vlan = 0;
            in >> vlan;
            m_replications[0].vlanTag = vlan;
        }
    };

    switch (m_type) {
    case Kvd: {
        in >> m_dmxRefreshRate >> m_midiTimecodeBus;
        m_gpioHeldTimeout = 0;
        m_gpioRepeatInterval = 0;
        if (v >= 104)
            in >> m_gpioHeldTimeout >> m_gpioRepeatInterval;
        in >> m_gpioCheckAtStartup;
        m_gpioIndividually = true;
        if (v >= 126)
            in >> m_gpioIndividually;
        in >> m_ipAliasEnabled >> m_network2Address >> m_network2Netmask;
        readNetworkTail();
        readBlockVlan();
        in >> m_proxyWnf;
        if (v <= LegacyEdmxUpTo)
            readLegacyEdmxBuses(in);
        in >> m_dmxInSource >> m_dmxInUniverse;
        quint8 mode = 0;
        in >> mode;
        // The former code of DMX input.
        if (v < 766 && mode == 3)
            mode = 4;
        m_serialMode = mode;
        if (v >= 713)
            in >> m_dmxMirror;
        else
            m_dmxMirror = m_patchCapacity == 512;
        break;
    }
    case KvdX: {
        in >> m_dmxRefreshRate;
        m_serial2.enabled = true;
        if (v >= 56 && v != 62)
            in >> m_serial2.enabled;
        readSerialPort(in, m_serial2);
        in >> m_network2Address >> m_network2Netmask;
        readNetworkTail();
        in >> m_network2Dhcp;
        in >> m_dviPixelMatrix >> m_dviX >> m_dviY >> m_dviMultiplier;
        m_dviResolution = 0;
        if (v >= 134)
            in >> m_dviResolution;
        in >> m_dmxInSource >> m_dmxInUniverse;
        m_audioVolume = 100;
        if (v >= 192)
            in >> m_audioVolume;
        m_videoInputScaled = false;
        m_videoInputWidth = 1920;
        m_videoInputHeight = 1080;
        if (v >= 69)
            in >> m_videoInputScaled >> m_videoInputWidth >> m_videoInputHeight;
        m_audioInputMode = 0;
        m_leftTimecodeBus = 0;
        m_rightTimecodeBus = 0;
        if (v >= 483)
            in >> m_audioInputMode >> m_leftTimecodeBus >> m_rightTimecodeBus;
        break;
    }
    case Wnf: {
        in >> m_dmxRefreshRate >> m_ipAliasEnabled >> m_network2Address >> m_network2Netmask;
        readNetworkTail();
        readBlockVlan();
        in >> m_dmxInSource >> m_dmxInUniverse;
        if (v <= LegacyEdmxUpTo)
            readLegacyEdmxBuses(in);
        in >> m_screen.normalBrightness >> m_screen.inactiveBrightness >> m_screen.inactiveTimeout
            >> m_screen.offTimeout;
        m_screen.autoBrightness = readBoolByte(in);
        m_screen.wakeOnProximity = readBoolByte(in);
        in >> m_ext >> m_daliInterface;
        m_gpioHeldTimeout = 0;
        m_gpioRepeatInterval = 0;
        if (v >= 104)
            in >> m_gpioHeldTimeout >> m_gpioRepeatInterval;
        in >> m_gpioCheckAtStartup;
        m_gpioIndividually = true;
        if (v >= 129)
            in >> m_gpioIndividually;
        in >> m_screenObject;
        break;
    }
    case Qmz:
    case QmzPlus: {
        m_dmxRefreshRate = 1;
        m_network2Address = 0;
        m_network2Netmask = 0;
        m_network2Dhcp = true;
        if (v >= 66)
            in >> m_dmxRefreshRate >> m_network2Address >> m_network2Netmask;
        readNetworkTail();
        if (v >= 66)
            in >> m_network2Dhcp;
        m_dviEnabled = false;
        m_dviX = 0;
        m_dviY = 0;
        m_dviMultiplier = 1;
        m_dviResolution = 0;
        if (v >= 124)
            in >> m_dviEnabled >> m_dviX >> m_dviY >> m_dviMultiplier >> m_dviResolution;
        m_dmxInSource = 0;
        m_dmxInUniverse = 0xFFFF;
        if (v >= 66)
            in >> m_dmxInSource >> m_dmxInUniverse;
        m_audioVolume = 100;
        if (v >= 192)
            in >> m_audioVolume;
        m_audioInputMode = 0;
        m_leftTimecodeBus = 0;
        m_rightTimecodeBus = 0;
        if (v >= 582)
            in >> m_audioInputMode >> m_leftTimecodeBus >> m_rightTimecodeBus;
        in >> m_dviLayout;
        if (v >= 62 && v <= 171) {
            const auto legacy = legacyStreamedData(in);
            const quint32 id = streamObjectId(in);
            Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
                quint8 key = 0;
                i >> key;
                // Made by the registry: a record whose class is not built fails the read with
                // the registry's error rather than being skipped blindly.
                constexpr int LegacyQmzRecordId = 258;
                std::shared_ptr<Archive::ObjectBase> record(Archive::createObject(LegacyQmzRecordId));
                i.openTag(LegacyQmzRecordId);
                record->read(i);
                i.closeTag(LegacyQmzRecordId);
                if (legacy)
                    legacy->controllerQmzRecords[{id, key}] = std::move(record);
            });
        }
        break;
    }
    case Jgm:
    case Kdmx3: {
        in >> m_dmxRefreshRate;
        m_dmxMirror = false;
        if (v >= 400)
            in >> m_dmxMirror;
        in >> m_ipAliasEnabled >> m_network2Address >> m_network2Netmask >> m_daliInterface;
        m_gpioHeldTimeout = 0;
        m_gpioRepeatInterval = 0;
        m_gpioCheckAtStartup = false;
        m_gpioIndividually = false;
        if (v >= 366)
            in >> m_gpioHeldTimeout >> m_gpioRepeatInterval >> m_gpioCheckAtStartup >> m_gpioIndividually;
        break;
    }
    case Wnq:
    case Wnq5:
    case Wnq8: {
        StationBlock& block = m_stationBlock;
        in >> block.a >> block.b >> block.c >> block.d >> block.e >> block.f >> block.g;
        in.checkRead();
        const LegacyStreamedData::TouchStationController station{legacyIdentityValue, block.a, block.b, block.c,
                                                                 block.d, block.e, block.f, block.g};
        if (const auto legacy = legacyStreamedData(in))
            legacy->touchStationControllers[streamObjectId(in)] = station;
        break;
    }
    default:
        break;
    }
}

void Controller::writeTypeBlock(OutStream& out) const
{
    switch (m_type) {
    case Kvd:
        out << m_dmxRefreshRate << m_midiTimecodeBus << m_gpioHeldTimeout << m_gpioRepeatInterval
            << m_gpioCheckAtStartup << m_gpioIndividually << m_ipAliasEnabled << m_network2Address
            << m_network2Netmask << m_proxyWnf << m_dmxInSource << m_dmxInUniverse << quint8(m_serialMode)
            << m_dmxMirror;
        break;
    case KvdX:
        out << m_dmxRefreshRate << m_serial2.enabled;
        writeSerialPort(out, m_serial2);
        out << m_network2Address << m_network2Netmask << m_network2Dhcp << m_dviPixelMatrix << m_dviX << m_dviY
            << m_dviMultiplier << m_dviResolution << m_dmxInSource << m_dmxInUniverse << m_audioVolume
            << m_videoInputScaled << m_videoInputWidth << m_videoInputHeight << m_audioInputMode
            << m_leftTimecodeBus << m_rightTimecodeBus;
        break;
    case Wnf:
        out << m_dmxRefreshRate << m_ipAliasEnabled << m_network2Address << m_network2Netmask << m_dmxInSource
            << m_dmxInUniverse << m_screen.normalBrightness << m_screen.inactiveBrightness
            << m_screen.inactiveTimeout << m_screen.offTimeout << quint8(m_screen.autoBrightness)
            << quint8(m_screen.wakeOnProximity) << m_ext << m_daliInterface << m_gpioHeldTimeout
            << m_gpioRepeatInterval << m_gpioCheckAtStartup << m_gpioIndividually << m_screenObject;
        break;
    case Qmz:
    case QmzPlus:
        out << m_dmxRefreshRate << m_network2Address << m_network2Netmask << m_network2Dhcp << m_dviEnabled
            << m_dviX << m_dviY << m_dviMultiplier << m_dviResolution << m_dmxInSource << m_dmxInUniverse
            << m_audioVolume << m_audioInputMode << m_leftTimecodeBus << m_rightTimecodeBus << m_dviLayout;
        break;
    case Jgm:
    case Kdmx3:
        out << m_dmxRefreshRate << m_dmxMirror << m_ipAliasEnabled << m_network2Address << m_network2Netmask
            << m_daliInterface << m_gpioHeldTimeout << m_gpioRepeatInterval << m_gpioCheckAtStartup
            << m_gpioIndividually;
        break;
    case Wnq:
    case Wnq5:
    case Wnq8:
        out << m_stationBlock.a << m_stationBlock.b << m_stationBlock.c << m_stationBlock.d << m_stationBlock.e
            << m_stationBlock.f << m_stationBlock.g;
        break;
    default:
        break;
    }
}

// ---- Replications ---------------------------------------------------------------------------

void Controller::ensureDefaultReplication()
{
    m_replications.try_emplace(0);
}

QString Controller::getSerialNumber(quint32 replicationId) const
{
    const auto found = m_replications.find(replicationId);
    return found == m_replications.end() ? QString() : found->second.serialNumber;
}

std::map<quint32, QString> Controller::getSerialNumbers() const
{
    std::map<quint32, QString> serials;
    for (const auto& [id, entry] : m_replications)
        serials.emplace(id, entry.serialNumber);
    return serials;
}

void Controller::setSerialNumber(const QString& serial, quint32 replicationId)
{
    m_replications[replicationId].serialNumber = serial;
}

void Controller::setSerialNumbers(const std::map<quint32, QString>& serials)
{
    for (auto& [id, entry] : m_replications) {
        const auto found = serials.find(id);
        entry.serialNumber = found == serials.end() ? QString() : found->second;
    }
}

void Controller::clearSerialNumbers()
{
    m_replications.clear();
    ensureDefaultReplication();
}

void Controller::removeReplication(quint32 replicationId)
{
    if (replicationId == 0)
        m_replications[0].serialNumber.clear();
    else
        m_replications.erase(replicationId);
}

quint32 Controller::findReplicationWithSerial(quint8 type, const QString& serial) const
{
    if (type != m_type)
        return NoId;
    for (const auto& [id, entry] : m_replications)
        if (entry.serialNumber == serial)
            return id;
    return NoId;
}

quint16 Controller::getVlanTag(quint32 replicationId) const
{
    if (!isOneOf(m_type, {Kvd, Wnf, Jgm, Kdmx3}))
        return 0;
    const auto found = m_replications.find(replicationId);
    return found == m_replications.end() ? 0 : found->second.vlanTag;
}

void Controller::setVlanTag(quint16 tag, quint32 replicationId)
{
    if (isOneOf(m_type, {Kvd, Wnf, Jgm, Kdmx3}))
        m_replications[replicationId].vlanTag = tag;
}

// ---- Type-bound settings --------------------------------------------------------------------

void Controller::setPatchCapacity(quint32 channels)
{
    m_patchCapacity = channels;
    if (m_type == Kvd && channels == 512)
        m_dmxMirror = true;
}

const Controller::SerialPort& Controller::getSerialPort(int index) const
{
    if (index == 0)
        return m_serial1;
    return isKvdX() ? m_serial2 : neutralSerialPort();
}

quint32 Controller::getSerialMode() const
{
    return m_type == Kvd ? m_serialMode : 0;
}

void Controller::setSerialMode(quint32 mode)
{
    if (m_type == Kvd)
        m_serialMode = mode;
}

quint8 Controller::getDmxRefreshRate() const
{
    return isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}) ? m_dmxRefreshRate : 255;
}

void Controller::setDmxRefreshRate(quint8 code)
{
    if (isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}))
        m_dmxRefreshRate = code;
}

quint8 Controller::getMidiTimecodeBus() const
{
    return m_type == Kvd ? m_midiTimecodeBus : 0;
}

void Controller::setMidiTimecodeBus(quint8 bus)
{
    if (m_type == Kvd)
        m_midiTimecodeBus = bus;
}

bool Controller::isIpAliasEnabled() const
{
    return isOneOf(m_type, {Kvd, Wnf, Jgm, Kdmx3}) && m_ipAliasEnabled;
}

void Controller::setIpAliasEnabled(bool on)
{
    if (isOneOf(m_type, {Kvd, Wnf, Jgm, Kdmx3}))
        m_ipAliasEnabled = on;
}

bool Controller::isNetwork2Dhcp() const
{
    return hasVideoAndAudio() && m_network2Dhcp;
}

void Controller::setNetwork2Dhcp(bool on)
{
    if (hasVideoAndAudio())
        m_network2Dhcp = on;
}

quint32 Controller::getNetwork2Address() const
{
    return isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}) ? m_network2Address : 0;
}

void Controller::setNetwork2Address(quint32 address)
{
    if (isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}))
        m_network2Address = address;
}

quint32 Controller::getNetwork2Netmask() const
{
    return isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}) ? m_network2Netmask : 0;
}

void Controller::setNetwork2Netmask(quint32 netmask)
{
    if (isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus, Jgm, Kdmx3}))
        m_network2Netmask = netmask;
}

bool Controller::isDmxMirrorEnabled() const
{
    if (m_type == Kvd)
        return m_patchCapacity == 512 && m_dmxMirror;
    return isOneOf(m_type, {Jgm, Kdmx3}) && m_dmxMirror;
}

void Controller::setDmxMirrorEnabled(bool on)
{
    if (isOneOf(m_type, {Kvd, Jgm, Kdmx3}))
        m_dmxMirror = on;
}

bool Controller::hasDmxPort2() const
{
    if (m_type == Kvd || m_type == KvdX)
        return true;
    return isWnf() && m_ext;
}

quint32 Controller::getGpioHeldTimeout() const
{
    return isOneOf(m_type, {Kvd, Wnf, Jgm}) ? m_gpioHeldTimeout : 0;
}

void Controller::setGpioHeldTimeout(quint16 ms)
{
    if (isOneOf(m_type, {Kvd, Wnf, Jgm}))
        m_gpioHeldTimeout = ms;
}

quint32 Controller::getGpioRepeatInterval() const
{
    return isOneOf(m_type, {Kvd, Wnf, Jgm}) ? m_gpioRepeatInterval : 0;
}

void Controller::setGpioRepeatInterval(quint16 ms)
{
    if (isOneOf(m_type, {Kvd, Wnf, Jgm}))
        m_gpioRepeatInterval = ms;
}

bool Controller::isGpioCheckAtStartup() const
{
    return isOneOf(m_type, {Kvd, Wnf, Jgm}) && m_gpioCheckAtStartup;
}

void Controller::setGpioCheckAtStartup(bool on)
{
    if (isOneOf(m_type, {Kvd, Wnf, Jgm}))
        m_gpioCheckAtStartup = on;
}

bool Controller::isGpioConfiguredIndividually() const
{
    return isOneOf(m_type, {Kvd, Wnf, Jgm}) && m_gpioIndividually;
}

void Controller::setGpioConfiguredIndividually(bool on)
{
    if (isOneOf(m_type, {Kvd, Wnf, Jgm}))
        m_gpioIndividually = on;
}

int Controller::ioPortCount() const
{
    return m_type == Jgm ? 2 : IoPortCount;
}

const Controller::IoPort& Controller::getIoPort(int index) const
{
    static const IoPort neutral;
    return index >= 0 && index < IoPortCount ? m_ioPorts[std::size_t(index)] : neutral;
}

void Controller::setIoPortType(int index, quint8 type)
{
    if (index >= 0 && index < ioPortCount())
        m_ioPorts[std::size_t(index)].type = type;
}

void Controller::setIoPortLowThreshold(int index, quint8 value)
{
    if (index >= 0 && index < ioPortCount())
        m_ioPorts[std::size_t(index)].lowThreshold = value;
}

void Controller::setIoPortHighThreshold(int index, quint8 value)
{
    if (index >= 0 && index < ioPortCount())
        m_ioPorts[std::size_t(index)].highThreshold = value;
}

quint8 Controller::getDmxInSource() const
{
    return isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus}) ? m_dmxInSource : 0;
}

void Controller::setDmxInSource(quint8 source)
{
    if (isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus}))
        m_dmxInSource = source;
}

quint16 Controller::getDmxInUniverse() const
{
    return isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus}) ? m_dmxInUniverse : 0;
}

void Controller::setDmxInUniverse(quint16 universe)
{
    if (isOneOf(m_type, {Kvd, KvdX, Wnf, Qmz, QmzPlus}))
        m_dmxInUniverse = universe;
}

bool Controller::hasVideoAndAudio() const
{
    return isOneOf(m_type, {KvdX, Qmz, QmzPlus});
}

void Controller::setDviPixelMatrixId(quint32 id)
{
    if (isKvdX())
        m_dviPixelMatrix = id;
}

void Controller::setDviEnabled(bool on)
{
    if (isQmzType())
        m_dviEnabled = on;
}

qint32 Controller::getDviXPosition() const
{
    return hasVideoAndAudio() ? m_dviX : 0;
}

void Controller::setDviXPosition(qint32 x)
{
    if (hasVideoAndAudio())
        m_dviX = x;
}

qint32 Controller::getDviYPosition() const
{
    return hasVideoAndAudio() ? m_dviY : 0;
}

void Controller::setDviYPosition(qint32 y)
{
    if (hasVideoAndAudio())
        m_dviY = y;
}

quint16 Controller::getDviMultiplier() const
{
    return hasVideoAndAudio() ? m_dviMultiplier : 1;
}

void Controller::setDviMultiplier(quint16 m)
{
    if (hasVideoAndAudio())
        m_dviMultiplier = m;
}

quint8 Controller::getDviResolution() const
{
    return hasVideoAndAudio() ? m_dviResolution : 0;
}

void Controller::setDviResolution(quint8 r)
{
    if (hasVideoAndAudio())
        m_dviResolution = r;
}

void Controller::setDviLayoutId(quint32 id)
{
    if (isQmzType())
        m_dviLayout = id;
}

quint8 Controller::getAudioVolume() const
{
    return hasVideoAndAudio() ? m_audioVolume : 0;
}

void Controller::setAudioVolume(quint8 v)
{
    if (hasVideoAndAudio())
        m_audioVolume = v;
}

quint8 Controller::getAudioInputMode() const
{
    return hasVideoAndAudio() ? m_audioInputMode : 0;
}

void Controller::setAudioInputMode(quint8 mode)
{
    if (hasVideoAndAudio())
        m_audioInputMode = mode;
}

quint8 Controller::getLeftTimecodeBus() const
{
    return hasVideoAndAudio() ? m_leftTimecodeBus : 0;
}

void Controller::setLeftTimecodeBus(quint8 bus)
{
    if (hasVideoAndAudio())
        m_leftTimecodeBus = bus;
}

quint8 Controller::getRightTimecodeBus() const
{
    return hasVideoAndAudio() ? m_rightTimecodeBus : 0;
}

void Controller::setRightTimecodeBus(quint8 bus)
{
    if (hasVideoAndAudio())
        m_rightTimecodeBus = bus;
}

const Controller::ScreenSettings& Controller::getScreenSettings() const
{
    static const ScreenSettings neutral;
    return isWnf() ? m_screen : neutral;
}

qint32 Controller::getScreenResolution() const
{
    const auto [width, height] = touchScreenResolution(m_type);
    if (width < 0 || height < 0)
        return -1;
    return qint32((quint32(width) << 16) | quint32(height));
}

quint32 Controller::getDaliInterfaceId() const
{
    return isOneOf(m_type, {Wnf, Jgm}) ? m_daliInterface : NoId;
}

void Controller::setDaliInterfaceId(quint32 id)
{
    if (isOneOf(m_type, {Wnf, Jgm}))
        m_daliInterface = id;
}

void Controller::setProxyWnf(quint32 controllerId)
{
    if (m_type == Kvd)
        m_proxyWnf = controllerId;
}

// ---- eDMX pass-through buses ----------------------------------------------------------------

void Controller::setEdmxPassThroughBus(quint32 busId, bool member)
{
    if (busId < EdmxBusBits)
        m_edmxBuses.set(busId, member);
}

bool Controller::hasEdmxPassThroughBus(quint32 busId) const
{
    return busId < EdmxBusBits && m_edmxBuses.test(busId);
}

namespace {

template <class Match>
bool anyBus(const boost::dynamic_bitset<unsigned long>& bits, int databaseId, Match match)
{
    for (std::size_t i = bits.find_first(); i != bits.npos; i = bits.find_next(i)) {
        const auto bus = Model::findObjectOf<EdmxPassThroughBus>(EdmxPassThroughBus::ArrayId, quint32(i), databaseId);
        if (bus && match(*bus))
            return true;
    }
    return false;
}

} // namespace

bool Controller::hasEdmxPassThroughBusNumber(qint32 userNumber, int databaseId) const
{
    return anyBus(m_edmxBuses, databaseId,
                  [&](const EdmxPassThroughBus& bus) { return bus.getUserNumber() == userNumber; });
}

bool Controller::hasActiveEdmxPassThroughBus(int databaseId) const
{
    return anyBus(m_edmxBuses, databaseId,
                  [](const EdmxPassThroughBus& bus) { return bus.getSourceProtocol() != 0; });
}

QDebug operator<<(QDebug debug, const Controller& controller)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Controller(type " << int(controller.getType()) << ", " << controller.getUserNumber() << ' '
                    << controller.getUserName() << ')';
    return debug;
}
