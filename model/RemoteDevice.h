#pragma once
// Remote devices: the units that hang off a controller (input/output units, button panels, the
// audio and timecode unit, DALI interface units, Ethernet-DMX nodes, touch panels and touch
// stations). One class for every type: a common head and a per-type record chosen by the type.

#include "model/ArchiveTypes.h"

#include <QtCore/QString>

#include <map>
#include <vector>

// The network identity of a remote device: its type (product model id 101-119, 255 not set) and
// its device number.
class RDKey {
public:
    static constexpr quint32 ArchiveTypeId = 162;
    // The older nested record that held the type.
    static constexpr int OldTypeRecord = 730;

    quint8 type = 255;
    quint8 number = 0;

    // Unframed: uint8 type (or the older nested record), uint8 number.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const RDKey&, const RDKey&) = default;
};

class RemoteDevice : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 166;
    static constexpr quint32 None = 0xFFFFFFFF;

    enum Type : quint8 {
        Zek80 = 101,
        Zek44 = 102,
        Zek08 = 103,
        Huy = 104,
        ZekA = 105,
        ZekD = 106,
        Huj = 107,
        Ext = 108,
        Fov20 = 109,
        Fov10 = 110,
        Jgl5 = 111,
        Jgl8 = 112,
        JglA = 113,
        ZekG4 = 114,
        ZekD4 = 115,
        Wnq = 116,
        Wnq5 = 117,
        Wnq8 = 118,
        Zek84 = 119,
    };

    struct IoPort {
        quint8 portType = 2;
        quint8 lowThreshold = 0;
        quint8 highThreshold = 50;
        friend bool operator==(const IoPort&, const IoPort&) = default;
    };
    struct ButtonConfig {
        quint8 effect = 0;
        quint8 intensity = 255;
        friend bool operator==(const ButtonConfig&, const ButtonConfig&) = default;
    };

    // The registry's device: no type and no per-type record (a read fills both).
    RemoteDevice() = default;
    // A device of the key's type with that type's defaults.
    explicit RemoteDevice(const RDKey& key);

    // Port and number limits of a type.
    static quint16 ioPortCount(quint8 type);
    static quint16 triggerInputCount(quint8 type);
    static quint16 nodePortCount(quint8 type);
    static quint16 daliBusCount(quint8 type);
    static quint16 buttonCount(quint8 type);
    static quint8 getMaxDeviceNumber(quint8 type);

    bool isIoUnit() const;
    bool isButtonPanel() const { return m_key.type == Huy || m_key.type == Huj; }
    bool isZekA() const { return m_key.type == ZekA; }
    bool isDaliUnit() const { return m_key.type == ZekD || m_key.type == ZekD4; }
    bool isFovNode() const { return m_key.type == Fov20 || m_key.type == Fov10 || m_key.type == ZekG4; }
    bool isJglTouchPanel() const { return m_key.type >= Jgl5 && m_key.type <= JglA; }
    bool isTouchStation() const { return m_key.type >= Wnq && m_key.type <= Wnq8; }
    bool hasTouchScreen() const { return isJglTouchPanel() || isTouchStation(); }
    bool isNumberUnbounded() const;
    bool isIoPort(quint16 port) const;
    // The catalogue's touch screen of the type, (-1, -1) without one.
    std::pair<int, int> getTouchScreenResolution() const;

    const RDKey& key() const { return m_key; }
    quint8 getType() const { return m_key.type; }
    quint8 getNumber() const { return m_key.number; }
    void setNumber(quint8 number) { m_key.number = number; }
    // Between touch-station types only; anything else changes nothing.
    void setTouchStationType(quint8 type);

    quint32 getControllerId() const { return m_controllerId; }
    void setControllerId(quint32 id) { m_controllerId = id; }
    const QString& getUserName() const { return m_name; }
    void setUserName(const QString& name);

    QString getSerialNumber(qint32 index) const;
    void setSerialNumber(const QString& serial, qint32 index);
    void clearSerialNumber(qint32 index);
    void clearSerialNumbers();
    const std::map<qint32, QString>& serialNumbers() const { return m_serialNumbers; }

    // I/O units.
    quint8 getPortType(quint16 port) const;
    void setPortType(quint16 port, quint8 value);
    quint8 getSerialMode() const { return m_serialMode; }
    void setSerialMode(quint8 mode) { m_serialMode = mode; }
    quint32 getBaudRate() const { return m_baudRate; }
    void setBaudRate(quint32 rate) { m_baudRate = rate; }
    const std::vector<IoPort>& ioPorts() const { return m_ioPorts; }
    quint16 getHeldTimeout() const;
    void setHeldTimeout(quint16 ms);
    quint16 getRepeatInterval() const;
    void setRepeatInterval(quint16 ms);
    bool isCheckStateAtStartup() const { return isIoUnit() && m_checkStateAtStartup; }
    void setCheckStateAtStartup(bool on);
    bool isMaintainStateOnDeviceLoss() const { return isIoUnit() && m_maintainState; }
    void setMaintainStateOnDeviceLoss(bool on);
    bool isConfigureInputsIndividually() const { return isIoUnit() && m_configureInputs; }
    void setConfigureInputsIndividually(bool on);
    bool isConfigureOutputsIndividually() const { return isIoUnit() && m_configureOutputs; }
    void setConfigureOutputsIndividually(bool on);

    // Button panels.
    const ButtonConfig& getButtonConfig(int index) const;
    void setButtonConfig(int index, const ButtonConfig& config);
    quint8 getMinLedIntensity() const { return m_minLedIntensity; }
    void setMinLedIntensity(quint8 value) { m_minLedIntensity = value; }

    // The audio and timecode unit; mode and midiBus are read and written by the commands.
    quint8 zekaMode = 1;
    quint8 zekaMidiBus = 0;
    quint8 getZekaBandsOrChannel() const { return isZekA() ? m_bandsOrChannel : 0; }
    void setZekaBandsOrChannel(quint8 v);
    quint8 getZekaGain() const { return isZekA() ? m_gain : 0; }
    void setZekaGain(quint8 v);
    quint8 getZekaPeakDecay() const { return isZekA() ? m_peakDecay : 0; }
    void setZekaPeakDecay(quint8 v);
    bool isZekaAudioEnabled() const { return isZekA() && m_audioEnabled; }
    void setZekaAudioEnabled(bool on);
    quint8 getZekaBus() const { return isZekA() ? m_bus : 0; }
    void setZekaBus(quint8 v);

    // DALI interface units.
    quint32 getDaliInterfaceId(int bus) const;
    void setDaliInterfaceId(int bus, quint32 id);
    bool usesDaliInterface(quint32 id) const;

    // Ethernet-DMX nodes.
    bool getFovHoldLastLookEnabled() const { return isFovNode() && m_holdLastLook; }
    void setFovHoldLastLookEnabled(bool on);
    bool isPortsIndividually() const { return m_portsIndividually; }
    void setPortsIndividually(bool on) { m_portsIndividually = on; }
    bool getFovPortMode(int port) const;
    void setFovPortMode(int port, bool on);
    quint8 getSdiMode() const { return m_sdiMode; }
    void setSdiMode(quint8 mode) { m_sdiMode = mode; }
    quint8 getOutputProtocol() const { return m_outputProtocol; }
    void setOutputProtocol(quint8 protocol) { m_outputProtocol = protocol; }

    // JGL touch panels.
    quint32 getLinkedControllerId() const { return isJglTouchPanel() ? m_linkedControllerId : None; }
    void setLinkedControllerId(quint32 id);

    // Touch stations.
    quint8 getNormalBrightness() const { return isTouchStation() ? m_normalBrightness : 0; }
    void setNormalBrightness(quint8 v);
    quint8 getInactiveBrightness() const { return isTouchStation() ? m_inactiveBrightness : 0; }
    void setInactiveBrightness(quint8 v);
    quint32 getInactiveTimeout() const { return isTouchStation() ? m_inactiveTimeout : 0; }
    void setInactiveTimeout(quint32 v);
    quint32 getScreenOffTimeout() const { return isTouchStation() ? m_screenOffTimeout : 0; }
    void setScreenOffTimeout(quint32 v);
    bool isAutoBrightness() const { return isTouchStation() && m_autoBrightness; }
    void setAutoBrightness(bool on);
    bool isWakeOnProximity() const { return isTouchStation() && m_wakeOnProximity; }
    void setWakeOnProximity(bool on);
    quint32 getInterfaceConfigurationId() const;
    void setInterfaceConfigurationId(quint32 id);
    bool hasInterfaceConfiguration() const { return isTouchStation() && getInterfaceConfigurationId() != None; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    RemoteDevice* clone() const override { return new RemoteDevice(*this); }

    // The head and the record of the device's type (what the device stores).
    friend bool operator==(const RemoteDevice&, const RemoteDevice&);

private:
    void applyTypeDefaults();

    RDKey m_key;
    quint32 m_controllerId = None;
    QString m_name;
    std::map<qint32, QString> m_serialNumbers;

    // I/O unit
    quint8 m_serialMode = 1;
    quint32 m_baudRate = 9600;
    quint8 m_dataBits = 8;
    quint8 m_stopBits = 1;
    quint8 m_parity = 0;
    std::vector<IoPort> m_ioPorts;
    std::vector<quint8> m_inputTypes;
    quint16 m_heldTimeout = 0; // also the button panels'
    quint16 m_repeatInterval = 0;
    bool m_checkStateAtStartup = false;
    bool m_maintainState = false;
    bool m_configureInputs = false;
    bool m_configureOutputs = false;
    // Button panel
    quint8 m_minLedIntensity = 0;
    std::vector<ButtonConfig> m_buttons;
    // Audio and timecode unit
    quint8 m_bandsOrChannel = 5;
    quint8 m_gain = 255;
    quint8 m_peakDecay = 5;
    bool m_audioEnabled = true;
    quint8 m_bus = 0;
    // DALI interface unit
    std::vector<quint32> m_daliInterfaceIds;
    // Ethernet-DMX node
    quint8 m_sdiMode = 0;
    quint8 m_outputProtocol = 0;
    bool m_holdLastLook = false;
    bool m_portsIndividually = false;
    quint32 m_portModesHeld = 0; // four bytes reversed
    // JGL touch panel
    quint32 m_linkedControllerId = None;
    // Touch station
    quint32 m_interfaceConfigurationHeld = None; // four bytes reversed
    quint8 m_normalBrightness = 50;
    quint8 m_inactiveBrightness = 25;
    quint32 m_inactiveTimeout = 1;
    quint32 m_screenOffTimeout = 3;
    bool m_autoBrightness = true;
    bool m_wakeOnProximity = true;
};
