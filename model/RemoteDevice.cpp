#include "model/RemoteDevice.h"

#include "archive/BinaryStream.h"
#include "model/StreamSupport.h"
#include "model/UserObjectId.h"
#include "nimbet_core/ProductCatalogue.h"

MODEL_REGISTER_RECORD(RDKey)
MODEL_REGISTER_CLASS(RemoteDevice)

namespace {

struct TypeInfo {
    quint8 ioPorts;
    quint8 triggerInputs;
    quint8 nodePorts;
    quint8 maxNumber;
    quint8 daliBuses;
    quint8 buttons;
};

// Indexed by type - 101.
constexpr TypeInfo TypeTable[] = {
    {8, 0, 0, 15, 0, 0},  // 101 ZEK 80
    {4, 4, 0, 15, 0, 0},  // 102 ZEK 44
    {0, 8, 0, 15, 0, 0},  // 103 ZEK 08
    {0, 0, 0, 15, 0, 8},  // 104 HUY
    {0, 0, 0, 15, 0, 0},  // 105 ZEK A
    {0, 0, 0, 15, 1, 0},  // 106 ZEK D
    {0, 0, 0, 15, 0, 16}, // 107 HUJ
    {8, 0, 0, 15, 0, 0},  // 108 EXT
    {0, 0, 20, 15, 0, 0}, // 109 FOV 20
    {0, 0, 10, 15, 0, 0}, // 110 FOV 10
    {0, 0, 0, 0, 0, 0},   // 111 JGL5
    {0, 0, 0, 0, 0, 0},   // 112 JGL8
    {0, 0, 0, 0, 0, 0},   // 113 JGLA
    {0, 0, 4, 4, 0, 0},   // 114 ZEK G4
    {0, 0, 0, 4, 4, 0},   // 115 ZEK D4
    {0, 0, 0, 0, 0, 0},   // 116 WNQ
    {0, 0, 0, 0, 0, 0},   // 117 WNQ 5
    {0, 0, 0, 0, 0, 0},   // 118 WNQ 8
    {8, 4, 0, 15, 0, 0},  // 119 ZEK 84
};

const TypeInfo* info(quint8 type)
{
    if (type < 101 || type > 119)
        return nullptr;
    return &TypeTable[type - 101];
}

quint32 reversed(quint32 v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

} // namespace

// ---- RDKey ----

void RDKey::read(InStream& in)
{
    // Only the binary form of old projects carries the nested record.
    if (dynamic_cast<BinaryInStream*>(&in) != nullptr && in.peekTag() == OldTypeRecord) {
        quint8 ignored = 0;
        in.openTag(OldTypeRecord);
        in >> ignored >> type;
        in.closeTag(OldTypeRecord);
    } else {
        in >> type;
    }
    in >> number;
}

void RDKey::write(OutStream& out) const
{
    out << type << number;
}

// ---- Types ----

quint16 RemoteDevice::ioPortCount(quint8 type)
{
    const TypeInfo* i = info(type);
    return i ? i->ioPorts : 0;
}

quint16 RemoteDevice::triggerInputCount(quint8 type)
{
    const TypeInfo* i = info(type);
    return i ? i->triggerInputs : 0;
}

quint16 RemoteDevice::nodePortCount(quint8 type)
{
    const TypeInfo* i = info(type);
    return i ? i->nodePorts : 0;
}

quint16 RemoteDevice::daliBusCount(quint8 type)
{
    const TypeInfo* i = info(type);
    return i ? i->daliBuses : 0;
}

quint16 RemoteDevice::buttonCount(quint8 type)
{
    const TypeInfo* i = info(type);
    return i ? i->buttons : 0;
}

quint8 RemoteDevice::getMaxDeviceNumber(quint8 type)
{
    const TypeInfo* i = info(type);
    return i ? i->maxNumber : 0;
}

RemoteDevice::RemoteDevice(const RDKey& key)
    : m_key(key)
{
    applyTypeDefaults();
}

void RemoteDevice::applyTypeDefaults()
{
    const quint8 type = m_key.type;
    m_serialMode = 1;
    m_baudRate = 9600;
    m_dataBits = 8;
    m_stopBits = 1;
    m_parity = 0;
    m_ioPorts.assign(isIoUnit() ? ioPortCount(type) : 0, IoPort());
    m_inputTypes.assign(isIoUnit() ? triggerInputCount(type) : 0, 1);
    m_checkStateAtStartup = false;
    m_maintainState = false;
    m_configureInputs = false;
    m_configureOutputs = false;
    if (isButtonPanel()) {
        m_heldTimeout = 500;
        m_repeatInterval = 200;
    } else {
        m_heldTimeout = 0;
        m_repeatInterval = 0;
    }
    m_minLedIntensity = 0;
    m_buttons.assign(buttonCount(type), ButtonConfig());
    zekaMode = 1;
    zekaMidiBus = 0;
    m_bandsOrChannel = 5;
    m_gain = 255;
    m_peakDecay = 5;
    m_audioEnabled = true;
    m_bus = 0;
    m_daliInterfaceIds.assign(daliBusCount(type), None);
    m_sdiMode = 0;
    m_outputProtocol = 0;
    m_holdLastLook = false;
    m_portsIndividually = false;
    m_portModesHeld = 0;
    m_linkedControllerId = None;
    m_interfaceConfigurationHeld = None;
    m_normalBrightness = 50;
    m_inactiveBrightness = 25;
    m_inactiveTimeout = 1;
    m_screenOffTimeout = 3;
    m_autoBrightness = true;
    m_wakeOnProximity = true;
}

bool RemoteDevice::isIoUnit() const
{
    return m_key.type == Zek80 || m_key.type == Zek44 || m_key.type == Zek08 || m_key.type == Zek84;
}

bool RemoteDevice::isNumberUnbounded() const
{
    return hasTouchScreen() || m_key.number > getMaxDeviceNumber(m_key.type);
}

bool RemoteDevice::isIoPort(quint16 port) const
{
    if (m_key.type == Zek80 || m_key.type == Zek84)
        return port < 8;
    if (m_key.type == Zek44)
        return port < 4;
    return false;
}

std::pair<int, int> RemoteDevice::getTouchScreenResolution() const
{
    return touchScreenResolution(m_key.type);
}

void RemoteDevice::setTouchStationType(quint8 type)
{
    if (isTouchStation() && type >= Wnq && type <= Wnq8)
        m_key.type = type;
}

void RemoteDevice::setUserName(const QString& name)
{
    m_name = singleLineName(name);
}

// ---- Serial numbers ----

QString RemoteDevice::getSerialNumber(qint32 index) const
{
    const auto it = m_serialNumbers.find(index);
    return it == m_serialNumbers.end() ? QString() : it->second;
}

void RemoteDevice::setSerialNumber(const QString& serial, qint32 index)
{
    m_serialNumbers[index] = serial;
}

void RemoteDevice::clearSerialNumber(qint32 index)
{
    if (index == 0)
        m_serialNumbers[0].clear();
    else
        m_serialNumbers.erase(index);
}

void RemoteDevice::clearSerialNumbers()
{
    m_serialNumbers.clear();
    m_serialNumbers[0] = QString();
}

// ---- Per-type accessors ----

quint8 RemoteDevice::getPortType(quint16 port) const
{
    if (port < m_ioPorts.size())
        return m_ioPorts[port].portType;
    const std::size_t input = port - m_ioPorts.size();
    // The caller keeps the port within the unit's ports; past them there is nothing to answer.
    return input < m_inputTypes.size() ? m_inputTypes[input] : 0;
}

void RemoteDevice::setPortType(quint16 port, quint8 value)
{
    if (port < m_ioPorts.size()) {
        m_ioPorts[port].portType = value;
        return;
    }
    const std::size_t input = port - m_ioPorts.size();
    if (input < m_inputTypes.size())
        m_inputTypes[input] = value;
}

quint16 RemoteDevice::getHeldTimeout() const
{
    return isIoUnit() || isButtonPanel() ? m_heldTimeout : 0;
}

void RemoteDevice::setHeldTimeout(quint16 ms)
{
    if (isIoUnit() || isButtonPanel())
        m_heldTimeout = ms;
}

quint16 RemoteDevice::getRepeatInterval() const
{
    return isIoUnit() || isButtonPanel() ? m_repeatInterval : 0;
}

void RemoteDevice::setRepeatInterval(quint16 ms)
{
    if (isIoUnit() || isButtonPanel())
        m_repeatInterval = ms;
}

void RemoteDevice::setCheckStateAtStartup(bool on)
{
    if (isIoUnit())
        m_checkStateAtStartup = on;
}

void RemoteDevice::setMaintainStateOnDeviceLoss(bool on)
{
    if (isIoUnit())
        m_maintainState = on;
}

void RemoteDevice::setConfigureInputsIndividually(bool on)
{
    if (isIoUnit())
        m_configureInputs = on;
}

void RemoteDevice::setConfigureOutputsIndividually(bool on)
{
    if (isIoUnit())
        m_configureOutputs = on;
}

const RemoteDevice::ButtonConfig& RemoteDevice::getButtonConfig(int index) const
{
    static const ButtonConfig none{0, 0};
    if (!isButtonPanel() || index < 0 || std::size_t(index) >= m_buttons.size())
        return none;
    return m_buttons[std::size_t(index)];
}

void RemoteDevice::setButtonConfig(int index, const ButtonConfig& config)
{
    if (isButtonPanel() && index >= 0 && std::size_t(index) < m_buttons.size())
        m_buttons[std::size_t(index)] = config;
}

void RemoteDevice::setZekaBandsOrChannel(quint8 v)
{
    if (isZekA())
        m_bandsOrChannel = v;
}

void RemoteDevice::setZekaGain(quint8 v)
{
    if (isZekA())
        m_gain = v;
}

void RemoteDevice::setZekaPeakDecay(quint8 v)
{
    if (isZekA())
        m_peakDecay = v;
}

void RemoteDevice::setZekaAudioEnabled(bool on)
{
    if (isZekA())
        m_audioEnabled = on;
}

void RemoteDevice::setZekaBus(quint8 v)
{
    if (isZekA())
        m_bus = v;
}

quint32 RemoteDevice::getDaliInterfaceId(int bus) const
{
    if (!isDaliUnit() || bus < 0 || std::size_t(bus) >= m_daliInterfaceIds.size())
        return None;
    return m_daliInterfaceIds[std::size_t(bus)];
}

void RemoteDevice::setDaliInterfaceId(int bus, quint32 id)
{
    if (isDaliUnit() && bus >= 0 && std::size_t(bus) < m_daliInterfaceIds.size())
        m_daliInterfaceIds[std::size_t(bus)] = id;
}

bool RemoteDevice::usesDaliInterface(quint32 id) const
{
    if (!isDaliUnit())
        return false;
    for (quint32 used : m_daliInterfaceIds)
        if (used == id)
            return true;
    return false;
}

void RemoteDevice::setFovHoldLastLookEnabled(bool on)
{
    if (isFovNode())
        m_holdLastLook = on;
}

bool RemoteDevice::getFovPortMode(int port) const
{
    if (port < 0 || port >= nodePortCount(m_key.type))
        return false;
    const int bit = m_portsIndividually ? port : 0;
    return (reversed(m_portModesHeld) >> bit) & 1u;
}

void RemoteDevice::setFovPortMode(int port, bool on)
{
    if (port < 0 || port >= nodePortCount(m_key.type))
        return;
    quint32 modes = reversed(m_portModesHeld);
    modes = on ? (modes | 1u << port) : (modes & ~(1u << port));
    m_portModesHeld = reversed(modes);
}

void RemoteDevice::setLinkedControllerId(quint32 id)
{
    if (isJglTouchPanel())
        m_linkedControllerId = id;
}

void RemoteDevice::setNormalBrightness(quint8 v)
{
    if (isTouchStation())
        m_normalBrightness = v;
}

void RemoteDevice::setInactiveBrightness(quint8 v)
{
    if (isTouchStation())
        m_inactiveBrightness = v;
}

void RemoteDevice::setInactiveTimeout(quint32 v)
{
    if (isTouchStation())
        m_inactiveTimeout = v;
}

void RemoteDevice::setScreenOffTimeout(quint32 v)
{
    if (isTouchStation())
        m_screenOffTimeout = v;
}

void RemoteDevice::setAutoBrightness(bool on)
{
    if (isTouchStation())
        m_autoBrightness = on;
}

void RemoteDevice::setWakeOnProximity(bool on)
{
    if (isTouchStation())
        m_wakeOnProximity = on;
}

quint32 RemoteDevice::getInterfaceConfigurationId() const
{
    return isTouchStation() ? reversed(m_interfaceConfigurationHeld) : None;
}

void RemoteDevice::setInterfaceConfigurationId(quint32 id)
{
    if (isTouchStation())
        m_interfaceConfigurationHeld = reversed(id);
}

// ---- Stored form ----

void RemoteDevice::write(OutStream& out) const
{
    Model::writeRecord(out, m_key);
    out << m_name << m_controllerId;
    Model::writeMap(out, m_serialNumbers);
    if (isIoUnit()) {
        out << m_serialMode << m_baudRate << m_dataBits << m_stopBits << m_parity;
        for (const IoPort& port : m_ioPorts)
            out << port.portType << port.lowThreshold << port.highThreshold;
        for (quint8 input : m_inputTypes)
            out << input;
        if (m_key.type != Zek08)
            out << m_heldTimeout << m_repeatInterval << m_checkStateAtStartup;
        out << m_maintainState << m_configureInputs << m_configureOutputs;
    } else if (isButtonPanel()) {
        out << m_minLedIntensity << m_heldTimeout << m_repeatInterval;
        for (const ButtonConfig& b : m_buttons)
            out << b.effect << b.intensity;
    } else if (isZekA()) {
        out << zekaMode;
        if (zekaMode == 2)
            out << m_bandsOrChannel << m_bus;
        else if (zekaMode == 1)
            out << m_bus << m_bandsOrChannel << m_gain << m_peakDecay << quint8(m_audioEnabled ? 1 : 0);
        out << zekaMidiBus;
    } else if (isDaliUnit()) {
        for (quint32 id : m_daliInterfaceIds)
            out << id;
    } else if (isFovNode()) {
        out << m_sdiMode << m_outputProtocol << quint8(m_holdLastLook ? 1 : 0) << m_portsIndividually
            << m_portModesHeld;
    } else if (isJglTouchPanel()) {
        out << m_linkedControllerId;
    } else if (isTouchStation()) {
        out << m_interfaceConfigurationHeld << m_normalBrightness << m_inactiveBrightness << m_inactiveTimeout
            << m_screenOffTimeout << quint8(m_autoBrightness ? 1 : 0) << quint8(m_wakeOnProximity ? 1 : 0);
    }
}

void RemoteDevice::read(InStream& in)
{
    const quint16 version = in.version();
    Model::readRecord(in, m_key);
    applyTypeDefaults();
    m_name.clear();
    if (version >= 300) {
        QString name;
        in >> name;
        m_name = singleLineName(name);
    }
    in >> m_controllerId;
    if (version >= 138) {
        Model::readMap(in, m_serialNumbers);
    } else {
        QString serial;
        in >> serial;
        m_serialNumbers.clear();
        m_serialNumbers[0] = serial;
    }
    m_serialNumbers.try_emplace(0);

    if (isIoUnit()) {
        in >> m_serialMode >> m_baudRate >> m_dataBits >> m_stopBits >> m_parity;
        for (IoPort& port : m_ioPorts)
            in >> port.portType >> port.lowThreshold >> port.highThreshold;
        for (quint8& input : m_inputTypes) {
            in >> input;
            if (version <= 750) {
                quint8 dropped[2];
                in >> dropped[0] >> dropped[1];
            }
        }
        if (m_key.type != Zek08) {
            if (version >= 104)
                in >> m_heldTimeout >> m_repeatInterval;
            if (version >= 93)
                in >> m_checkStateAtStartup;
            else
                m_checkStateAtStartup = true;
        }
        in >> m_maintainState;
        if (version >= 126) {
            in >> m_configureInputs >> m_configureOutputs;
        } else {
            m_configureInputs = true;
            m_configureOutputs = true;
        }
    } else if (isButtonPanel()) {
        in >> m_minLedIntensity >> m_heldTimeout >> m_repeatInterval;
        for (ButtonConfig& b : m_buttons)
            in >> b.effect >> b.intensity;
    } else if (isZekA()) {
        in >> zekaMode;
        quint8 enabled = 1;
        if (zekaMode == 2) {
            in >> m_bandsOrChannel >> m_bus;
        } else if (zekaMode == 1) {
            in >> m_bus >> m_bandsOrChannel >> m_gain >> m_peakDecay >> enabled;
            m_audioEnabled = enabled != 0;
        }
        in >> zekaMidiBus;
    } else if (isDaliUnit()) {
        for (quint32& id : m_daliInterfaceIds)
            in >> id;
    } else if (isFovNode()) {
        if (version >= 269)
            in >> m_sdiMode >> m_outputProtocol;
        if (version >= 394) {
            quint8 hold = 0;
            in >> hold;
            m_holdLastLook = hold != 0;
        }
        if (version >= 779)
            in >> m_portsIndividually >> m_portModesHeld;
    } else if (isJglTouchPanel()) {
        in >> m_linkedControllerId;
    } else if (isTouchStation()) {
        quint8 autoBrightness = 1;
        quint8 wake = 1;
        in >> m_interfaceConfigurationHeld >> m_normalBrightness >> m_inactiveBrightness >> m_inactiveTimeout
            >> m_screenOffTimeout >> autoBrightness >> wake;
        m_autoBrightness = autoBrightness != 0;
        m_wakeOnProximity = wake != 0;
    }
}

bool operator==(const RemoteDevice& a, const RemoteDevice& b)
{
    if (!(a.m_key == b.m_key) || a.m_controllerId != b.m_controllerId || a.m_name != b.m_name
        || a.m_serialNumbers != b.m_serialNumbers)
        return false;
    // Only the record of the device's type counts.
    if (a.isIoUnit())
        return a.m_serialMode == b.m_serialMode && a.m_baudRate == b.m_baudRate && a.m_dataBits == b.m_dataBits
               && a.m_stopBits == b.m_stopBits && a.m_parity == b.m_parity && a.m_ioPorts == b.m_ioPorts
               && a.m_inputTypes == b.m_inputTypes
               && (a.m_key.type == RemoteDevice::Zek08
                   || (a.m_heldTimeout == b.m_heldTimeout && a.m_repeatInterval == b.m_repeatInterval
                       && a.m_checkStateAtStartup == b.m_checkStateAtStartup))
               && a.m_maintainState == b.m_maintainState && a.m_configureInputs == b.m_configureInputs
               && a.m_configureOutputs == b.m_configureOutputs;
    if (a.isButtonPanel())
        return a.m_minLedIntensity == b.m_minLedIntensity && a.m_heldTimeout == b.m_heldTimeout
               && a.m_repeatInterval == b.m_repeatInterval && a.m_buttons == b.m_buttons;
    if (a.isZekA()) {
        if (a.zekaMode != b.zekaMode || a.zekaMidiBus != b.zekaMidiBus)
            return false;
        if (a.zekaMode == 2)
            return a.m_bandsOrChannel == b.m_bandsOrChannel && a.m_bus == b.m_bus;
        if (a.zekaMode == 1)
            return a.m_bus == b.m_bus && a.m_bandsOrChannel == b.m_bandsOrChannel && a.m_gain == b.m_gain
                   && a.m_peakDecay == b.m_peakDecay && a.m_audioEnabled == b.m_audioEnabled;
        return true;
    }
    if (a.isDaliUnit())
        return a.m_daliInterfaceIds == b.m_daliInterfaceIds;
    if (a.isFovNode())
        return a.m_sdiMode == b.m_sdiMode && a.m_outputProtocol == b.m_outputProtocol
               && a.m_holdLastLook == b.m_holdLastLook && a.m_portsIndividually == b.m_portsIndividually
               && a.m_portModesHeld == b.m_portModesHeld;
    if (a.isJglTouchPanel())
        return a.m_linkedControllerId == b.m_linkedControllerId;
    if (a.isTouchStation())
        return a.m_interfaceConfigurationHeld == b.m_interfaceConfigurationHeld
               && a.m_normalBrightness == b.m_normalBrightness && a.m_inactiveBrightness == b.m_inactiveBrightness
               && a.m_inactiveTimeout == b.m_inactiveTimeout && a.m_screenOffTimeout == b.m_screenOffTimeout
               && a.m_autoBrightness == b.m_autoBrightness && a.m_wakeOnProximity == b.m_wakeOnProximity;
    return true;
}
