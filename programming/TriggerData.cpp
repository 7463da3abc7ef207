#include "programming/TriggerData.h"

#include "programming/TriggerRecords.h"

#include "dali/DaliActionData.h"
#include "model/CueMacro.h"
#include "model/StreamSupport.h"

#include <QtCore/QCoreApplication>

using TriggerRecords::readAs;
using TriggerRecords::readDevice;
using TriggerRecords::writeDevice;

void TriggerData::setType(qint32 type)
{
    // The IO-module record belongs to one choice of the type: choosing IoModule again (even over
    // IoModule) starts from a fresh record.
    m_ioModule.reset();
    m_type = type;
    if (type == IoModule)
        m_ioModule.emplace();
}

qint32 TriggerData::getDaliInterfaceId() const
{
    switch (m_type) {
    case DaliInput: case DaliBusPower: case DaliBallastErrors: return parameters.dali.interface;
    case DaliButtonEvent: case DaliOccupancyEvent: case DaliIlluminanceEvent: return parameters.dali2.interface;
    default: return -1;
    }
}

void TriggerData::setDaliInterfaceId(qint32 id)
{
    switch (m_type) {
    case DaliInput: case DaliBusPower: case DaliBallastErrors: parameters.dali.interface = id; break;
    case DaliButtonEvent: case DaliOccupancyEvent: case DaliIlluminanceEvent: parameters.dali2.interface = id; break;
    default: break;
    }
}

quint16 TriggerData::getDaliAddress() const
{
    return m_type == DaliInput || m_type == DaliBallastErrors ? parameters.dali.address : quint16(0xFFFF);
}

void TriggerData::setDaliAddress(quint16 address)
{
    if (m_type == DaliInput || m_type == DaliBallastErrors)
        parameters.dali.address = address;
}

qint32 TriggerData::getPlaybackGroup() const
{
    const bool hasGroup = (m_type >= TimelineStarted && m_type <= TimelineReleased) || m_type == SceneStarted
                          || m_type == SceneReleased;
    return hasGroup ? parameters.playback.playbackGroup : -1;
}

void TriggerData::setPlaybackGroup(qint32 group)
{
    if ((m_type >= TimelineStarted && m_type <= TimelineReleased) || m_type == SceneStarted || m_type == SceneReleased)
        parameters.playback.playbackGroup = group;
}

bool TriggerData::usesRemoteDevice(qint32 type, const RDKey& device)
{
    switch (type) {
    case TouchButtonEvent: case TouchSliderMove: case TouchColourChange: case TouchPageChange:
    case TouchKeypadCode: case Temperature: case TouchActivity:
        return device.type != DeviceKind::OwnInputs && device.type != DeviceKind::NoDevice;
    case DigitalInput: case AnalogInput: case SerialInput: case DmxInput: case MidiInput:
        return device.type != DeviceKind::OwnInputs;
    case AudioInput: case RemoteDeviceOnline: case RemoteDeviceOffline: case ButtonEvent:
        return true;
    default:
        return false;
    }
}

bool TriggerData::isDaliType(qint32 type)
{
    switch (type) {
    case DaliInput: case DaliBusPower: case DaliBallastErrors: case DaliButtonEvent: case DaliOccupancyEvent:
    case DaliIlluminanceEvent:
        return true;
    default:
        return false;
    }
}

bool TriggerData::runsOnNetworkPrimary(qint32 type)
{
    return type == RealTime || type == Astronomical || type == Lunar || type == EthernetInput
           || type == VereziziIndicator;
}

bool TriggerData::hasMatchString(qint32 type)
{
    switch (type) {
    case SerialInput: case EthernetInput: case TouchButtonEvent: case TouchSliderMove: case TouchColourChange:
    case TouchKeypadCode:
        return true;
    default:
        return false;
    }
}

bool TriggerData::isSameFamily(qint32 oldType, qint32 newType)
{
    auto within = [](qint32 t, qint32 low, qint32 high) { return t >= low && t <= high; };
    return (within(oldType, 2, 5) && within(newType, 2, 5)) || (within(oldType, 11, 12) && within(newType, 11, 12))
           || (within(oldType, 31, 32) && within(newType, 31, 32));
}

bool TriggerData::supportsRateLimit(qint32 type, std::optional<bool> ioModuleTemplateRateLimit)
{
    if (type == IoModule)
        return ioModuleTemplateRateLimit.value_or(false);
    return (type >= DigitalInput && type <= DmxInput) || type == TouchSliderMove || type == TouchColourChange;
}

void TriggerData::readBallastErrors(InStream& in)
{
    const quint16 v = in.version();
    auto Interface16 = [](qint16 stored) { return quint16(stored) == 0xFFFF ? qint32(-1) : qint32(quint16(stored)); };
    Parameters::Dali& d = parameters.dali;
    if (v <= 254) {
        DaliActionData packed;
        if (v <= 119) {
            quint32 word = 0;
            in >> word;
            packed = DaliActionData::fromLayoutA(word);
        } else if (v <= 176) {
            quint64 word = 0;
            in >> word;
            packed = DaliActionData::fromLayoutB(word);
        } else {
            quint32 word = 0;
            quint64 value = 0;
            in >> word >> value;
            packed = DaliActionData::fromLayoutC(word, value);
        }
        d.interface = Interface16(packed.interface);
        d.address = packed.address;
    } else if (v <= 443) {
        DaliActionData macro;
        Model::readRecord(in, macro);
        d.interface = Interface16(macro.interface);
        d.address = macro.address;
    } else if (v <= 777) {
        quint8 storedInterface = 0;
        in >> storedInterface >> d.address;
        // 255 was the one-byte form of "no interface".
        d.interface = storedInterface == 255 ? -1 : qint32(storedInterface);
    } else {
        readAs<quint32>(in, d.interface);
        in >> d.address;
    }
    if (v <= 444 && (d.address & 0xC0) == 0xC0)
        d.address = 320;
    in >> d.first;
    bool emergency = false;
    in >> emergency;
    d.second = emergency ? 1 : 0;
}

void TriggerData::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 100) {
        quint8 storedType = 0;
        in >> storedType;
        setType(storedType);
    }
    readAs<quint32>(in, m_controller);
    if (v >= 140)
        readAs<quint32>(in, m_conditionController);
    else
        m_conditionController = ControllerRef::Local;

    Parameters& p = parameters;
    const bool touchDeviceStored = v >= 618;
    switch (m_type) {
    case TimelineStarted: case TimelineEnded: case TimelineFlag: case TimelineReleased:
        readAs<quint32>(in, p.playback.object);
        p.playback.playbackGroup = -1;
        if (v >= 603)
            readAs<quint32>(in, p.playback.playbackGroup);
        readAs<quint32>(in, p.playback.flag);
        p.playback.ignoreLoops = false;
        if (v >= 692)
            in >> p.playback.ignoreLoops;
        break;
    case RealTime: Model::readRecord(in, dateTimeMask); break;
    case Astronomical: case Lunar:
        readAs<quint8>(in, p.astro.event);
        in >> p.astro.offset;
        break;
    case DigitalInput: case ButtonEvent:
        readDevice(in, device);
        in >> p.input.number;
        readAs<quint8>(in, p.input.state);
        break;
    case AnalogInput:
        readDevice(in, device);
        in >> p.input.number >> p.input.minimum >> p.input.maximum;
        readAs<quint8>(in, p.input.behaviour);
        break;
    case SerialInput:
        readDevice(in, device);
        readAs<quint8>(in, p.serial.format);
        Model::readRecord(in, matchString);
        break;
    case EthernetInput:
        readAs<quint8>(in, p.serial.format);
        Model::readRecord(in, matchString);
        in >> p.serial.bus;
        break;
    case DmxInput:
        if (v >= 774)
            readDevice(in, device);
        else
            device = RDKey{DeviceKind::OwnInputs, 0};
        in >> p.input.channel >> p.input.minimum >> p.input.maximum;
        readAs<quint8>(in, p.input.behaviour);
        p.input.port = 0;
        if (v >= 780)
            in >> p.input.port;
        break;
    case MidiInput:
        readDevice(in, device);
        TriggerRecords::readMidiMessages(in, midiMessages);
        break;
    case AudioInput:
        readDevice(in, device);
        in >> p.input.band >> p.input.audioChannel >> p.input.peak >> p.input.minimum >> p.input.maximum;
        readAs<quint8>(in, p.input.behaviour);
        break;
    case DaliInput:
        readAs<quint32>(in, p.dali.interface);
        in >> p.dali.commandKind;
        if (v <= 443)
            readAs<quint8>(in, p.dali.address);
        else
            in >> p.dali.address;
        if (p.dali.commandKind == 0 || p.dali.commandKind == 3)
            in >> p.dali.first >> p.dali.second;
        else if (p.dali.commandKind == 1 || p.dali.commandKind == 2 || p.dali.commandKind == 4)
            in >> p.dali.first;
        break;
    case DaliBusPower:
        readAs<quint32>(in, p.dali.interface);
        in >> p.dali.first;
        break;
    case DaliBallastErrors: readBallastErrors(in); break;
    case RemoteDeviceOnline: case RemoteDeviceOffline: readDevice(in, device); break;
    case TouchButtonEvent:
        Model::readRecord(in, matchString);
        readAs<quint8>(in, p.touch.event);
        if (touchDeviceStored)
            readDevice(in, device);
        break;
    case TouchSliderMove: case TouchColourChange:
        Model::readRecord(in, matchString);
        if (touchDeviceStored)
            readDevice(in, device);
        break;
    case TouchPageChange:
        Model::readRecord(in, matchString);
        in >> p.touch.flag;
        if (touchDeviceStored)
            readDevice(in, device);
        break;
    case TouchKeypadCode:
        Model::readRecord(in, matchString);
        in >> keypadCode;
        if (touchDeviceStored)
            readDevice(in, device);
        break;
    case Temperature:
        readAs<quint8>(in, p.temperature.unit);
        in >> p.temperature.minimum >> p.temperature.maximum;
        readAs<quint8>(in, p.temperature.behaviour);
        if (v >= 621)
            readDevice(in, device);
        break;
    case TouchActivity:
        in >> p.touch.flag;
        if (touchDeviceStored)
            readDevice(in, device);
        break;
    case VereziziIndicator: {
        in >> p.verezizi.command;
        const int count = p.verezizi.command == 0x4000 ? 3
                          : (p.verezizi.command >= 0x4001 && p.verezizi.command <= 0x4005) ? 2 : 0;
        for (int i = 0; i < count; ++i)
            in >> p.verezizi.values[i];
        break;
    }
    case SceneStarted: case SceneReleased:
        readAs<quint32>(in, p.playback.object);
        p.playback.playbackGroup = -1;
        if (v >= 620 && !(v >= 650 && v <= 653))
            readAs<quint32>(in, p.playback.playbackGroup);
        break;
    case IoModule: m_ioModule->read(in); break;
    case LiveVideoSignal: readAs<quint8>(in, p.touch.event); break;
    case DmxInputState: case RemoteSiteConnectionState: in >> p.touch.flag; break;
    case ControllerOnline: case ControllerOffline:
        if (v <= 580)
            readAs<quint16>(in, p.touch.controller);
        else
            in >> p.touch.controller;
        break;
    case DaliButtonEvent: case DaliOccupancyEvent: case DaliIlluminanceEvent:
        readAs<quint32>(in, p.dali2.interface);
        in >> p.dali2.source.kind >> p.dali2.source.address >> p.dali2.source.instance >> p.dali2.first;
        if (m_type != DaliButtonEvent)
            in >> p.dali2.second;
        break;
    default: break; // no parameters (also for codes beyond the table)
    }

    if (m_type == DaliInput || m_type == DaliBusPower || m_type == DaliBallastErrors)
        m_controller = ControllerRef::DaliInterfaceOwner;
    if (m_type == IoModule && v <= 141)
        m_controller = ControllerRef::IoModulePrimary;
}

void TriggerData::write(OutStream& out) const
{
    out << quint8(m_type) << quint32(m_controller) << quint32(m_conditionController);
    const Parameters& p = parameters;
    switch (m_type) {
    case TimelineStarted: case TimelineEnded: case TimelineFlag: case TimelineReleased:
        out << quint32(p.playback.object) << quint32(p.playback.playbackGroup) << quint32(p.playback.flag)
            << p.playback.ignoreLoops;
        break;
    case RealTime: Model::writeRecord(out, dateTimeMask); break;
    case Astronomical: case Lunar: out << quint8(p.astro.event) << p.astro.offset; break;
    case DigitalInput: case ButtonEvent:
        writeDevice(out, device);
        out << p.input.number << quint8(p.input.state);
        break;
    case AnalogInput:
        writeDevice(out, device);
        out << p.input.number << p.input.minimum << p.input.maximum << quint8(p.input.behaviour);
        break;
    case SerialInput:
        writeDevice(out, device);
        out << quint8(p.serial.format);
        Model::writeRecord(out, matchString);
        break;
    case EthernetInput:
        out << quint8(p.serial.format);
        Model::writeRecord(out, matchString);
        out << p.serial.bus;
        break;
    case DmxInput:
        writeDevice(out, device);
        out << p.input.channel << p.input.minimum << p.input.maximum << quint8(p.input.behaviour) << p.input.port;
        break;
    case MidiInput:
        writeDevice(out, device);
        TriggerRecords::writeMidiMessages(out, midiMessages);
        break;
    case AudioInput:
        writeDevice(out, device);
        out << p.input.band << p.input.audioChannel << p.input.peak << p.input.minimum << p.input.maximum
            << quint8(p.input.behaviour);
        break;
    case DaliInput:
        out << quint32(p.dali.interface) << p.dali.commandKind << p.dali.address;
        if (p.dali.commandKind == 0 || p.dali.commandKind == 3)
            out << p.dali.first << p.dali.second;
        else if (p.dali.commandKind == 1 || p.dali.commandKind == 2 || p.dali.commandKind == 4)
            out << p.dali.first;
        break;
    case DaliBusPower: out << quint32(p.dali.interface) << p.dali.first; break;
    case DaliBallastErrors:
        out << quint32(p.dali.interface) << p.dali.address << p.dali.first << bool(p.dali.second != 0);
        break;
    case RemoteDeviceOnline: case RemoteDeviceOffline: writeDevice(out, device); break;
    case TouchButtonEvent:
        Model::writeRecord(out, matchString);
        out << quint8(p.touch.event);
        writeDevice(out, device);
        break;
    case TouchSliderMove: case TouchColourChange:
        Model::writeRecord(out, matchString);
        writeDevice(out, device);
        break;
    case TouchPageChange:
        Model::writeRecord(out, matchString);
        out << p.touch.flag;
        writeDevice(out, device);
        break;
    case TouchKeypadCode:
        Model::writeRecord(out, matchString);
        out << keypadCode;
        writeDevice(out, device);
        break;
    case Temperature:
        out << quint8(p.temperature.unit) << p.temperature.minimum << p.temperature.maximum
            << quint8(p.temperature.behaviour);
        writeDevice(out, device);
        break;
    case TouchActivity:
        out << p.touch.flag;
        writeDevice(out, device);
        break;
    case VereziziIndicator: {
        out << p.verezizi.command;
        const int count = p.verezizi.command == 0x4000 ? 3
                          : (p.verezizi.command >= 0x4001 && p.verezizi.command <= 0x4005) ? 2 : 0;
        for (int i = 0; i < count; ++i)
            out << p.verezizi.values[i];
        break;
    }
    case SceneStarted: case SceneReleased:
        out << quint32(p.playback.object) << quint32(p.playback.playbackGroup);
        break;
    case IoModule: m_ioModule->write(out); break;
    case LiveVideoSignal: out << quint8(p.touch.event); break;
    case DmxInputState: case RemoteSiteConnectionState: out << p.touch.flag; break;
    case ControllerOnline: case ControllerOffline: out << p.touch.controller; break;
    case DaliButtonEvent: case DaliOccupancyEvent: case DaliIlluminanceEvent:
        out << quint32(p.dali2.interface) << p.dali2.source.kind << p.dali2.source.address
            << p.dali2.source.instance << p.dali2.first;
        if (m_type != DaliButtonEvent)
            out << p.dali2.second;
        break;
    default: break;
    }
}

QString controllerNumberText(quint32 number)
{
    if (number == 0)
        return QCoreApplication::translate("Triggers", "Any controller");
    return QCoreApplication::translate("Triggers", "Controller %1").arg(number);
}
