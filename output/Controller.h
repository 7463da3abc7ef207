#pragma once
// One playback controller of the project (array 19): a networked device that stores the project,
// outputs the patched universes and runs the show.
//
// Most settings are common to every type (hardware model). A block of further settings exists
// only for some types; the type decides which of them are stored and which accessors answer.
// A getter of a setting the controller's type lacks returns a fixed neutral value, and its
// setter does nothing. setType rebuilds the block and carries over what related models share.

#include "archive/ObjectBase.h"
#include "model/UserObjectId.h"
#include "model/fixtures/PatchRecords.h"

#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <map>
#include <vector>

class QDebug;

namespace ControllerTypes {
enum Code : quint8 {
    None = 0,
    Kvd = 1,
    KvdX = 2,
    Wnf = 3,
    Qmz = 4,
    QmzPlus = 5,
    Wnq = 6, // touch station, read only from older projects
    Jgm = 7,
    Wnq5 = 8, // touch station, read only from older projects
    Wnq8 = 9, // touch station, read only from older projects
    Kdmx3 = 10,
};
}

// Default channel capacity of a new or re-typed controller of the type; 0 for other types.
quint32 controllerTypeCapacity(quint8 type);
quint32 controllerTypeMaxRemoteDevices(quint8 type);
quint32 controllerTypeMaxDaliInterfaces(quint8 type, quint32 capacity);
quint32 controllerTypeMaxCapacity(quint8 type);
// The capacities a user may pick, in universes of 512 channels; empty for fixed-capacity types.
const std::vector<quint32>& controllerCapacityOptions(quint8 type);
// Two buses per full universe, at most 200.
quint32 capacityMaxEdmxPassThroughBuses(quint32 capacity);

class Controller : public Archive::ObjectBase, public Patch::ControllerView {
public:
    static constexpr quint32 ArchiveTypeId = 111;
    static constexpr quint32 ReplicationTypeId = 407;
    static constexpr quint32 ArrayId = Patch::ControllerArrayId;
    static constexpr quint32 Capacity = Patch::ControllerCapacity;
    static constexpr std::size_t EdmxBusBits = 8000;
    static constexpr int IoPortCount = 8;
    static constexpr quint32 NoId = 0xFFFFFFFFu;
    static constexpr quint32 StartupRealtimeOff = 0xFFFFFFFFu;

    struct SerialPort {
        bool enabled = true;
        quint32 baudRate = 38400;
        quint8 dataBits = 8;
        quint8 stopBits = 1;
        quint32 parity = 0; // SerialPort::Parity
        friend bool operator==(const SerialPort&, const SerialPort&) = default;
    };

    // One digital/analog input: type (0 analog, 1 digital, 2 contact closure) and the low and
    // high thresholds in tenths of a volt.
    struct IoPort {
        quint8 type = 0;
        quint8 lowThreshold = 0;
        quint8 highThreshold = 0;
        friend bool operator==(const IoPort&, const IoPort&) = default;
    };

    struct ScreenSettings {
        quint8 normalBrightness = 0;
        quint8 inactiveBrightness = 0;
        quint32 inactiveTimeout = 0;
        quint32 offTimeout = 0;
        bool autoBrightness = false;
        bool wakeOnProximity = false;
        friend bool operator==(const ScreenSettings&, const ScreenSettings&) = default;
    };

    // What a controller keeps per project replication (stored as the nested record 407).
    struct Replication {
        QString serialNumber;
        quint16 vlanTag = 0; // 0 = none
        friend bool operator==(const Replication&, const Replication&) = default;
    };
    using ReplicationMap = std::map<quint32, Replication>;

    // A new controller has type 0 (no type yet); the constructor with a type gives it that type
    // as setType does.
    Controller();
    explicit Controller(quint8 type);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Controller* clone() const override { return new Controller(*this); }

    // Type and type change.
    quint8 getType() const { return m_type; }
    // Rebuilds the type block, keeping what carries over from the old type. Does not check
    // canChangeTypeTo; the commands do.
    void setType(quint8 type);
    bool canChangeTypeTo(quint8 type) const;

    quint32 getPatchCapacity() const { return m_patchCapacity; }
    // For a KVD set to 512 channels this also switches DMX mirror on.
    void setPatchCapacity(quint32 channels);
    quint32 getMaxEdmxPassThroughBuses() const { return capacityMaxEdmxPassThroughBuses(m_patchCapacity); }
    quint32 getMaxRemoteDevices() const { return controllerTypeMaxRemoteDevices(m_type); }
    quint32 getMaxDaliInterfaces() const { return controllerTypeMaxDaliInterfaces(m_type, m_patchCapacity); }

    const UserObjectId& getIdentity() const { return m_identity; }
    qint32 getUserNumber() const { return m_identity.getUserNumber(); }
    void setUserNumber(qint32 n) { m_identity.setUserNumber(n); }
    const QString& getUserName() const { return m_identity.getUserName(); }
    void setUserName(const QString& name) { m_identity.setUserName(name); }

    // Replications: serial numbers and VLAN tags.
    const ReplicationMap& getReplications() const { return m_replications; }
    QString getSerialNumber(quint32 replicationId = 0) const;
    std::map<quint32, QString> getSerialNumbers() const;
    // Inserts the entry (VLAN tag 0) when missing.
    void setSerialNumber(const QString& serial, quint32 replicationId = 0);
    // Every existing entry takes the map's serial for its id, or an empty one; none is added.
    void setSerialNumbers(const std::map<quint32, QString>& serials);
    // Leaves one entry: replication 0 with an empty serial number.
    void clearSerialNumbers();
    // Replication 0: empties its serial number; any other: erases the entry.
    void removeReplication(quint32 replicationId);
    // The lowest replication whose serial is exactly the text, when the type matches; NoId else.
    quint32 findReplicationWithSerial(quint8 type, const QString& serial) const;
    // Types 1, 3, 7 and 10 only (0 and ignored otherwise); the setter creates a missing entry.
    quint16 getVlanTag(quint32 replicationId = 0) const;
    void setVlanTag(quint16 tag, quint32 replicationId = 0);

    quint32 getResourceTypeMask() const { return m_resourceTypeMask; }
    void setResourceTypeMask(quint32 mask) { m_resourceTypeMask = mask; }

    // Serial port 1 (always enabled).
    quint32 getSerialBaudRate() const { return m_serial1.baudRate; }
    void setSerialBaudRate(quint32 v) { m_serial1.baudRate = v; }
    quint8 getSerialDataBits() const { return m_serial1.dataBits; }
    void setSerialDataBits(quint8 v) { m_serial1.dataBits = v; }
    quint8 getSerialStopBits() const { return m_serial1.stopBits; }
    void setSerialStopBits(quint8 v) { m_serial1.stopBits = v; }
    quint32 getSerialParity() const { return m_serial1.parity; }
    void setSerialParity(quint32 v) { m_serial1.parity = v; }
    // Index 0: port 1; any other index: the KVD X's port 2 (a disabled neutral port on other
    // types).
    const SerialPort& getSerialPort(int index) const;

    // Serial port 2 and the video input: KVD X only.
    bool isSerial2Enabled() const { return isKvdX() && m_serial2.enabled; }
    void setSerial2Enabled(bool on) { if (isKvdX()) m_serial2.enabled = on; }
    quint32 getSerial2BaudRate() const { return isKvdX() ? m_serial2.baudRate : 0; }
    void setSerial2BaudRate(quint32 v) { if (isKvdX()) m_serial2.baudRate = v; }
    quint8 getSerial2DataBits() const { return isKvdX() ? m_serial2.dataBits : 0; }
    void setSerial2DataBits(quint8 v) { if (isKvdX()) m_serial2.dataBits = v; }
    quint8 getSerial2StopBits() const { return isKvdX() ? m_serial2.stopBits : 0; }
    void setSerial2StopBits(quint8 v) { if (isKvdX()) m_serial2.stopBits = v; }
    quint32 getSerial2Parity() const { return isKvdX() ? m_serial2.parity : 0; }
    void setSerial2Parity(quint32 v) { if (isKvdX()) m_serial2.parity = v; }
    bool isVideoInputScaled() const { return isKvdX() && m_videoInputScaled; }
    void setVideoInputScaled(bool on) { if (isKvdX()) m_videoInputScaled = on; }
    quint16 getVideoInputWidth() const { return isKvdX() ? m_videoInputWidth : 0; }
    void setVideoInputWidth(quint16 v) { if (isKvdX()) m_videoInputWidth = v; }
    quint16 getVideoInputHeight() const { return isKvdX() ? m_videoInputHeight : 0; }
    void setVideoInputHeight(quint16 v) { if (isKvdX()) m_videoInputHeight = v; }

    // Seconds after midnight from which time triggers run at start-up; StartupRealtimeOff = off.
    quint32 getDoStartupRealtimeFrom() const { return m_startupRealtimeFrom; }
    void setDoStartupRealtimeFrom(quint32 s) { m_startupRealtimeFrom = s; }

    // Serial mode of port 1 (KVD): 1 RS232, 2 RS485, 4 DMX input.
    quint32 getSerialMode() const;
    void setSerialMode(quint32 mode);
    quint8 getDmxRefreshRate() const;
    void setDmxRefreshRate(quint8 code);
    quint8 getMidiTimecodeBus() const;
    void setMidiTimecodeBus(quint8 bus);
    bool isIpAliasEnabled() const;
    void setIpAliasEnabled(bool on);
    bool isNetwork2Dhcp() const;
    void setNetwork2Dhcp(bool on);
    // The alias address for types 1, 3, 7 and 10; the protocol port for 2, 4 and 5.
    quint32 getNetwork2Address() const;
    void setNetwork2Address(quint32 address);
    quint32 getNetwork2Netmask() const;
    void setNetwork2Netmask(quint32 netmask);
    // KVD (only while the capacity is 512), JGM and KDMX-3.
    bool isDmxMirrorEnabled() const;
    void setDmxMirrorEnabled(bool on);
    bool hasDmxPort2() const;

    quint32 getGpioHeldTimeout() const;
    void setGpioHeldTimeout(quint16 ms);
    quint32 getGpioRepeatInterval() const;
    void setGpioRepeatInterval(quint16 ms);
    bool isGpioCheckAtStartup() const;
    void setGpioCheckAtStartup(bool on);
    bool isGpioConfiguredIndividually() const;
    void setGpioConfiguredIndividually(bool on);

    // A neutral port for an index of 8 or more.
    const IoPort& getIoPort(int index) const;
    // Ignored unless the index is below the type's port count (2 for JGM, 8 otherwise).
    void setIoPortType(int index, quint8 type);
    void setIoPortLowThreshold(int index, quint8 value);
    void setIoPortHighThreshold(int index, quint8 value);
    int ioPortCount() const;

    quint8 getDmxInSource() const;
    void setDmxInSource(quint8 source);
    quint16 getDmxInUniverse() const;
    void setDmxInUniverse(quint16 universe);

    // The pixel matrix a KVD X sends to DVI; the layout a QMZ sends to DVI.
    quint32 dviPixelMatrixId() const { return isKvdX() ? m_dviPixelMatrix : NoId; }
    void setDviPixelMatrixId(quint32 id);
    bool isDviEnabled() const override { return isQmzType() && m_dviEnabled; }
    void setDviEnabled(bool on);
    qint32 getDviXPosition() const;
    void setDviXPosition(qint32 x);
    qint32 getDviYPosition() const;
    void setDviYPosition(qint32 y);
    quint16 getDviMultiplier() const;
    void setDviMultiplier(quint16 m);
    quint8 getDviResolution() const;
    void setDviResolution(quint8 r);
    quint32 dviLayoutId() const { return isQmzType() ? m_dviLayout : NoId; }
    void setDviLayoutId(quint32 id);

    quint8 getAudioVolume() const;
    void setAudioVolume(quint8 v);
    quint8 getAudioInputMode() const;
    void setAudioInputMode(quint8 mode);
    quint8 getLeftTimecodeBus() const;
    void setLeftTimecodeBus(quint8 bus);
    quint8 getRightTimecodeBus() const;
    void setRightTimecodeBus(quint8 bus);

    // WNF screen.
    const ScreenSettings& getScreenSettings() const;
    quint8 getScreenNormalBrightness() const { return getScreenSettings().normalBrightness; }
    void setScreenNormalBrightness(quint8 v) { if (isWnf()) m_screen.normalBrightness = v; }
    quint8 getScreenInactiveBrightness() const { return getScreenSettings().inactiveBrightness; }
    void setScreenInactiveBrightness(quint8 v) { if (isWnf()) m_screen.inactiveBrightness = v; }
    quint32 getScreenInactiveTimeout() const { return getScreenSettings().inactiveTimeout; }
    void setScreenInactiveTimeout(quint32 v) { if (isWnf()) m_screen.inactiveTimeout = v; }
    quint32 getScreenOffTimeout() const { return getScreenSettings().offTimeout; }
    void setScreenOffTimeout(quint32 v) { if (isWnf()) m_screen.offTimeout = v; }
    bool isScreenAutoBrightness() const { return getScreenSettings().autoBrightness; }
    void setScreenAutoBrightness(bool on) { if (isWnf()) m_screen.autoBrightness = on; }
    bool isScreenWakeOnProximity() const { return getScreenSettings().wakeOnProximity; }
    void setScreenWakeOnProximity(bool on) { if (isWnf()) m_screen.wakeOnProximity = on; }
    bool hasExt() const override { return isWnf() && m_ext; }
    void setExt(bool on) { if (isWnf()) m_ext = on; }
    quint32 getScreenObjectId() const { return isWnf() ? m_screenObject : NoId; }
    void setScreenObjectId(quint32 id) { if (isWnf()) m_screenObject = id; }
    bool hasScreenObject() const { return getScreenObjectId() != NoId; }
    // The packed touch-screen resolution of the type (width << 16 | height), -1 when none.
    qint32 getScreenResolution() const;

    quint32 getDaliInterfaceId() const;
    void setDaliInterfaceId(quint32 id);

    quint32 proxyWnf() const { return m_type == ControllerTypes::Kvd ? m_proxyWnf : NoId; }
    void setProxyWnf(quint32 controllerId);

    // eDMX pass-through buses: object ids of array 57.
    const boost::dynamic_bitset<unsigned long>& getEdmxPassThroughBuses() const { return m_edmxBuses; }
    void setEdmxPassThroughBus(quint32 busId, bool member);
    bool hasEdmxPassThroughBus(quint32 busId) const;
    bool hasEdmxPassThroughBusNumber(qint32 userNumber, int databaseId = 0) const;
    bool hasActiveEdmxPassThroughBus(int databaseId = 0) const;

    bool getArtnetUnicastOnly() const { return m_artnetUnicastOnly; }
    void setArtnetUnicastOnly(bool on) { m_artnetUnicastOnly = on; }
    bool getArtnetPollDisabled() const { return m_artnetPollDisabled; }
    void setArtnetPollDisabled(bool on) { m_artnetPollDisabled = on; }
    bool getArtnetSync() const { return m_artnetSync; }
    void setArtnetSync(bool on) { m_artnetSync = on; }
    bool getKinetSync() const { return m_kinetSync; }
    void setKinetSync(bool on) { m_kinetSync = on; }
    quint16 getSacnSyncAddress() const { return m_sacnSyncAddress; }
    void setSacnSyncAddress(quint16 u) { m_sacnSyncAddress = u; }

    // What the patch code reads (-1 for none).
    quint8 controllerType() const override { return m_type; }
    qint32 getDviPixelMatrixId() const override { return qint32(dviPixelMatrixId()); }
    qint32 getProxyWnf() const override { return qint32(proxyWnf()); }
    qint32 getDviLayoutId() const override { return qint32(dviLayoutId()); }

    bool operator==(const Controller& other) const;

private:
    bool isKvdX() const { return m_type == ControllerTypes::KvdX; }
    bool isWnf() const { return m_type == ControllerTypes::Wnf; }
    bool isQmzType() const { return Patch::isQmz(m_type); }
    // The models with a video output, an audio input and timecode buses.
    bool hasVideoAndAudio() const;

    void readTypeBlock(InStream& in, quint32 legacyIdentityValue);
    void writeTypeBlock(OutStream& out) const;
    void readLegacyEdmxBuses(InStream& in);
    void ensureDefaultReplication();

    quint8 m_type = ControllerTypes::None;
    quint32 m_patchCapacity = 512;
    UserObjectId m_identity;
    ReplicationMap m_replications;
    quint32 m_resourceTypeMask = 0x182;
    SerialPort m_serial1;
    quint32 m_startupRealtimeFrom = StartupRealtimeOff;
    std::array<IoPort, IoPortCount> m_ioPorts{};

    // The type block: the union of the fields of every type; the type picks the stored ones.
    quint8 m_dmxRefreshRate = 0;
    quint8 m_midiTimecodeBus = 0;
    quint16 m_gpioHeldTimeout = 0;
    quint16 m_gpioRepeatInterval = 0;
    bool m_gpioCheckAtStartup = false;
    bool m_gpioIndividually = false;
    bool m_ipAliasEnabled = false;
    quint32 m_network2Address = 0;
    quint32 m_network2Netmask = 0;
    bool m_network2Dhcp = false;
    quint32 m_proxyWnf = NoId;
    quint8 m_dmxInSource = 0;
    quint16 m_dmxInUniverse = 0;
    quint32 m_serialMode = 0;
    bool m_dmxMirror = false;
    SerialPort m_serial2{false, 0, 0, 0, 0};
    quint32 m_dviPixelMatrix = NoId;
    bool m_dviEnabled = false;
    qint32 m_dviX = 0;
    qint32 m_dviY = 0;
    quint16 m_dviMultiplier = 0;
    quint8 m_dviResolution = 0;
    quint8 m_audioVolume = 0;
    bool m_videoInputScaled = false;
    quint16 m_videoInputWidth = 0;
    quint16 m_videoInputHeight = 0;
    quint8 m_audioInputMode = 0;
    quint8 m_leftTimecodeBus = 0;
    quint8 m_rightTimecodeBus = 0;
    ScreenSettings m_screen;
    bool m_ext = false;
    quint32 m_daliInterface = NoId;
    quint32 m_screenObject = NoId;
    quint32 m_dviLayout = NoId;

    // The block of the old touch-station types (6, 8, 9), kept so that such a record writes
    // back as it was read until the load fix-ups replace the controller.
    struct StationBlock {
        quint8 a = 0;
        quint8 b = 0;
        quint32 c = 0;
        quint32 d = 0;
        quint8 e = 0;
        quint8 f = 0;
        quint32 g = 0;
        friend bool operator==(const StationBlock&, const StationBlock&) = default;
    };
    StationBlock m_stationBlock;

    boost::dynamic_bitset<unsigned long> m_edmxBuses;
    bool m_artnetUnicastOnly = false;
    bool m_artnetPollDisabled = false;
    bool m_artnetSync = false;
    bool m_kinetSync = false;
    quint16 m_sacnSyncAddress = 0;
};

// The name a controller is shown by: its own name, else "Controller N" (isDefault tells which);
// with the user number in front ("N: ") when asked, and the model name in brackets unless the
// type style is 6. Empty when the controller does not exist.
QString controllerDisplayName(quint32 controllerId, bool withNumber = false, quint8 typeStyle = 0,
                              bool* isDefault = nullptr, int databaseId = 0);
// Whether a controller of the current project is a QMZ or QMZ+.
bool projectHasQmzController(int databaseId = 0);

// The controller's type, number and name; the serial numbers are identities, not secrets, and a
// controller keeps no password (node passwords live in the password store, masked there).
QDebug operator<<(QDebug debug, const Controller& controller);
