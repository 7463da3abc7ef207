#include "programming/TriggerActionData.h"

#include "programming/TriggerRecords.h"

#include "model/CueMacro.h"
#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

#include <algorithm>
#include <utility>

using TriggerRecords::readAs;
using TriggerRecords::readDevice;
using TriggerRecords::writeDevice;

namespace {

const int kActionDataMetaType = qRegisterMetaType<TriggerActionData>("TriggerActionData");
const int kSacnOperationMetaType =
    qRegisterMetaType<TriggerActionData::SetSacnPriorityOperation>("TriggerActionData::SetSacnPriorityOperation");

// Hands an old reference to the load fix-ups, keyed by the object being read.
void keepLegacyReference(const InStream& in, std::map<quint32, quint32> LegacyStreamedData::*field, quint32 reference)
{
    if (auto legacy = legacyStreamedData(in))
        ((*legacy).*field)[streamObjectId(in)] = reference;
}

template <class Int>
void readValueAndVariable(InStream& in, Int& value, quint16& variable)
{
    in >> value >> variable;
}

} // namespace

// ---- TimelinePosition ----

TriggerActionData::TimelinePosition TriggerActionData::TimelinePosition::constant(Kind kind, qint32 value)
{
    TimelinePosition p;
    p.kind = kind;
    p.value = value;
    return p;
}

TriggerActionData::TimelinePosition TriggerActionData::TimelinePosition::fromVariable(Kind kind, quint16 variable)
{
    TimelinePosition p;
    p.kind = kind;
    p.variable = variable;
    p.value = kind == Time ? 0x7FFFFFFF : kind == Relative ? 0xFFFF : -1;
    return p;
}

qint32 TriggerActionData::TimelinePosition::getTime() const
{
    return kind == Time && variable == NoVariable ? value : 0x7FFFFFFF;
}

qint32 TriggerActionData::TimelinePosition::getRelative() const
{
    return kind == Relative && variable == NoVariable ? value : 0xFFFF;
}

bool TriggerActionData::TimelinePosition::operator==(const TimelinePosition& other) const
{
    if (kind != other.kind || variable != other.variable)
        return false;
    if (variable != NoVariable)
        return true;
    return kind > Flag || value == other.value;
}

// ---- DaliDataVariables ----

bool TriggerActionData::DaliDataVariables::anyColourVariable() const
{
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != NoVariable)
            return true;
    return false;
}

bool TriggerActionData::DaliDataVariables::sameColourVariables(const DaliDataVariables& other) const
{
    return std::equal(values.begin() + 1, values.end(), other.values.begin() + 1);
}

// ---- TriggerActionData ----

void TriggerActionData::setType(qint32 type)
{
    m_type = type;
    if (type == IoModule) {
        if (!m_ioModule)
            m_ioModule.emplace();
    } else {
        m_ioModule.reset();
    }
}

TriggerActionData::ReleaseParameters* TriggerActionData::getReleaseParameters()
{
    return const_cast<ReleaseParameters*>(std::as_const(*this).getReleaseParameters());
}

const TriggerActionData::ReleaseParameters* TriggerActionData::getReleaseParameters() const
{
    return m_type == StartTimeline || m_type == ReleaseAll || m_type == StartScene ? &parameters.object.release
                                                                                    : nullptr;
}

qint32 TriggerActionData::getDaliInterfaceId() const
{
    if (m_type == SetDaliFeedbackState)
        return parameters.daliFeedback.interface;
    if (isDaliType(m_type))
        return quint16(parameters.dali.command.interface) == 0xFFFF ? -1 : qint32(quint16(parameters.dali.command.interface));
    return -1;
}

void TriggerActionData::setDaliInterfaceId(qint32 id)
{
    if (m_type == SetDaliFeedbackState)
        parameters.daliFeedback.interface = id;
    else if (isDaliType(m_type))
        parameters.dali.command.interface = qint16(id);
}

quint16* TriggerActionData::remoteDeviceNumberVariable()
{
    switch (m_type) {
    case OutputDigital: case SetButtonLed: case SetTouchControlValue: case SetTouchControlState:
    case SetTouchControlCaption: case SetTouchPage: case DisableTouchDevice: case SetScreenBrightness:
    case LockTouchDevice: case SetTouchButtonPressed: case DisableButtonPanel:
        return &parameters.device.deviceVariable;
    default:
        return nullptr;
    }
}

std::optional<quint16> TriggerActionData::getRemoteDeviceRef() const
{
    if (const quint16* variable = const_cast<TriggerActionData*>(this)->remoteDeviceNumberVariable())
        return *variable;
    return std::nullopt;
}

bool TriggerActionData::usesRemoteDevice(qint32 type, const RDKey& device)
{
    if (isTouchType(type))
        return device.type != DeviceKind::OwnInputs && device.type != DeviceKind::NoDevice;
    if (type == OutputDigital || type == ToggleAudio || type == SetButtonLed)
        return true;
    if (type == OutputSerial || type == OutputMidi)
        return device.type != DeviceKind::OwnInputs;
    return false;
}

bool TriggerActionData::isDaliType(qint32 type)
{
    return (type >= SetDaliOutput && type <= StopDaliEmergencyTest) || type == MarkDaliBallastFixed
           || type == SetDaliFeedbackState;
}

bool TriggerActionData::defaultsToAnyController(qint32 type)
{
    return (type >= 0 && type <= 9) || type == 11 || (type >= 13 && type <= 19) || (type >= 24 && type <= 28)
           || (type >= 40 && type <= 44) || type == 46 || type == 50 || type == 56;
}

bool TriggerActionData::hasMatchString(qint32 type)
{
    return type == OutputSerial || type == OutputEthernet || type == SetTouchControlValue
           || type == SetTouchControlState || type == SetTouchControlCaption || type == SetTouchButtonPressed;
}

bool TriggerActionData::supportsVariables(qint32 type)
{
    switch (type) {
    case 0: case 1: case 2: case 4: case 5: case 8: case 9: case 10: case 21: case 49: case 50: case 51: case 53:
    case 56: case 57: case 58:
        return true;
    default:
        return (type >= 13 && type <= 18) || (type >= 23 && type <= 28) || (type >= 30 && type <= 46);
    }
}

bool TriggerActionData::isSameFamily(qint32 oldType, qint32 newType)
{
    auto timeline = [](qint32 t) { return t == 0 || t == 1 || t == 2 || t == 4 || t == 5 || t == 8 || t == 9; };
    auto within = [](qint32 t, qint32 low, qint32 high) { return t >= low && t <= high; };
    auto dali = [&](qint32 t) { return within(t, 24, 28) || t == 40; };
    return (timeline(oldType) && timeline(newType)) || (within(oldType, 13, 15) && within(newType, 13, 15))
           || (within(oldType, 16, 17) && within(newType, 16, 17)) || (within(oldType, 20, 21) && within(newType, 20, 21))
           || (dali(oldType) && dali(newType)) || (within(oldType, 41, 43) && within(newType, 41, 43))
           || (within(oldType, 44, 45) && within(newType, 44, 45));
}

void TriggerActionData::readDaliBlock(InStream& in)
{
    const quint16 v = in.version();
    Parameters::Dali& d = parameters.dali;
    // The packed layouts of the oldest streams are unframed; the DALI action reads them by version.
    if (v <= 254)
        d.command.read(in);
    else
        Model::readRecord(in, d.command);
    in >> d.addressVariable;
    d.variables = DaliDataVariables();
    const std::size_t stored = v < 252 ? 1 : v < 659 ? 6 : 8;
    for (std::size_t i = 0; i < stored; ++i)
        in >> d.variables.values[i];
    d.levelMask = 8;
    if (v >= 253)
        in >> d.levelMask;
    d.fadeVariable = NoVariable;
    if (v >= 258)
        in >> d.fadeVariable;
}

void TriggerActionData::writeDaliBlock(OutStream& out) const
{
    const Parameters::Dali& d = parameters.dali;
    Model::writeRecord(out, d.command);
    out << d.addressVariable;
    for (quint16 variable : d.variables.values)
        out << variable;
    out << d.levelMask << d.fadeVariable;
}

void TriggerActionData::readDeviceAndVariable(InStream& in, bool stored)
{
    if (stored) {
        readDevice(in, device);
        in >> parameters.device.deviceVariable;
    } else {
        parameters.device.deviceVariable = NoVariable;
    }
}

void TriggerActionData::read(InStream& in)
{
    const quint16 v = in.version();
    quint8 storedType = 0;
    in >> storedType;
    setType(storedType);
    readAs<quint32>(in, m_controller);

    Parameters& p = parameters;
    Parameters::Object& o = p.object;
    Parameters::Intensity& li = p.intensity;
    Parameters::Output& po = p.output;
    Parameters::Device& pd = p.device;
    Parameters::ContentTarget& ct = p.contentTarget;
    const bool touchDeviceStored = v >= 618;

    auto readLegacyContentTarget = [&] {
        if (v < 85) {
            quint32 reference = 0;
            in >> reference;
            keepLegacyReference(in, &LegacyStreamedData::actionContentTargetReferences, reference);
            ct.number = 0;
        } else {
            in >> ct.number;
        }
        in >> ct.numberVariable >> ct.targetType;
    };
    auto readTransition = [&] {
        Transition& t = ct.transition;
        in >> t.property;
        if (t.property == 2 || t.property == 3)
            in >> t.position >> t.positionVariable;
        else if (t.property == 1)
            in >> t.angle >> t.angleVariable;
        if (v >= 65 && v <= 99) {
            quint16 skipped[2] = {};
            in >> skipped[0] >> skipped[1];
        }
        t.count = 1;
        t.countVariable = NoVariable;
        if (v >= 71)
            in >> t.count >> t.countVariable;
        in >> t.period >> t.periodVariable >> t.delay >> t.delayVariable >> t.shortestPath;
    };
    auto readRelease = [&](quint8 defaultFlags, bool olderHoldsWord) {
        if (v >= 461) {
            in >> o.release.fade >> o.release.flags;
            readAs<quint32>(in, o.release.group);
            in >> o.releaseOthers;
        } else {
            if (olderHoldsWord) {
                quint32 skipped = 0;
                in >> skipped;
            }
            o.release = ReleaseParameters{200, defaultFlags, -1};
            o.releaseOthers = false;
        }
    };

    switch (m_type) {
    case StartTimeline:
        readAs<quint32>(in, o.id);
        in >> o.variable;
        readRelease(0x11, false);
        break;
    case ReleaseTimeline: case ToggleTimeline: case ReleaseScene: case ToggleScene:
        readAs<quint32>(in, o.id);
        in >> o.variable >> o.release.fade;
        break;
    case ReleaseAll:
        in >> o.release.fade;
        o.release.flags = 1;
        if (v >= 9)
            in >> o.release.flags;
        if (v <= 130 && (o.release.flags & 0x0C) != 0)
            o.release.flags |= 0x03;
        o.release.group = -1;
        if (v >= 11)
            readAs<quint32>(in, o.release.group);
        break;
    case PauseTimeline: case ResumeTimeline:
        readAs<quint32>(in, o.id);
        in >> o.variable;
        break;
    case SetTimelineRate:
        readAs<quint32>(in, o.id);
        in >> o.variable >> o.rate >> o.rateVariable;
        break;
    case SetTimelinePosition:
        readAs<quint32>(in, o.id);
        in >> o.variable;
        if (v < 585) {
            o.position.kind = TimelinePosition::Relative;
            readAs<quint32>(in, o.position.value);
            in >> o.position.variable;
        } else {
            in >> o.position.kind >> o.position.variable;
            readAs<quint32>(in, o.position.value);
        }
        break;
    case EnqueueTrigger:
        if (v < 533) {
            quint16 reference = 0;
            in >> reference;
            keepLegacyReference(in, &LegacyStreamedData::actionTriggerReferences, reference);
            o.id = -1;
        } else {
            readAs<quint32>(in, o.id);
        }
        in >> o.variable >> o.flags[0];
        o.flags[1] = o.flags[2] = o.flags[3] = false;
        if (v >= 693)
            in >> o.flags[1] >> o.flags[2] >> o.flags[3];
        break;
    case RunScript:
        readAs<quint32>(in, o.id);
        text.clear();
        if (v >= 526)
            in >> text;
        break;
    case MasterIntensity: case IncreaseIntensity: case DecreaseIntensity:
        if (v >= 197 && v <= 262) {
            quint16 skipped[2] = {};
            in >> skipped[0] >> skipped[1];
            m_controller = ControllerRef::Any;
        }
        in >> li.targetKind;
        readAs<quint32>(in, li.target);
        in >> li.targetVariable >> li.level >> li.levelVariable >> li.fade >> li.fadeVariable >> li.delay
            >> li.delayVariable;
        break;
    case SetRgb: case ClearRgb:
        li.composition = 0;
        li.compositionVariable = NoVariable;
        if (v >= 188)
            in >> li.composition >> li.compositionVariable;
        in >> li.targetKind;
        readAs<quint32>(in, li.target);
        in >> li.targetVariable >> li.fade >> li.fadeVariable;
        li.path = 0;
        if (v >= 16)
            in >> li.path;
        in >> li.rgb[0] >> li.rgb[1] >> li.rgb[2] >> li.rgbVariables[0] >> li.rgbVariables[1] >> li.rgbVariables[2];
        li.intensity = 0;
        li.intensityVariable = NoVariable;
        if (v >= 9)
            in >> li.intensity >> li.intensityVariable;
        li.temperature = 0;
        li.temperatureVariable = NoVariable;
        if (v >= 100)
            in >> li.temperature >> li.temperatureVariable;
        in >> li.componentMask;
        break;
    case SetTextSlot:
        Model::readRecord(in, matchString);
        in >> po.nameVariable >> po.valueVariable >> text;
        break;
    case SetTimecode: in >> po.timeSource >> po.timecodeFormat >> po.time; break;
    case OutputSerial:
        readDevice(in, device);
        in >> po.format;
        Model::readRecord(in, matchString);
        break;
    case OutputEthernet:
        in >> po.format;
        Model::readRecord(in, matchString);
        in >> po.address;
        text.clear();
        if (v >= 20)
            in >> text;
        in >> po.port >> po.addressVariable >> po.portVariable >> po.protocol >> po.persistBus;
        break;
    case OutputMidi:
        readDevice(in, device);
        TriggerRecords::readMidiMessages(in, midiMessages);
        break;
    case OutputDigital:
        readDevice(in, device);
        in >> po.output;
        if (v < 256) {
            bool state = false;
            in >> state;
            po.state = state ? 1 : 0;
        } else {
            in >> po.state;
        }
        if (v >= 157) {
            in >> pd.deviceVariable >> po.outputVariable >> po.stateVariable;
        } else {
            pd.deviceVariable = po.outputVariable = po.stateVariable = NoVariable;
            if (device.number == 0)
                device.number = 1;
        }
        break;
    case SetDaliOutput: case RecallDaliScene: case SendDaliCommand: case StartDaliEmergencyTest:
    case StopDaliEmergencyTest: case MarkDaliBallastFixed:
        readDaliBlock(in);
        break;
    case ToggleAudio: in >> po.audioDevice >> po.enabled; break;
    case SetButtonLed:
        readDevice(in, device);
        in >> pd.deviceVariable >> pd.button >> pd.buttonVariable >> pd.level >> pd.levelVariable >> pd.effect
            >> pd.levelChange >> pd.otherButtonsToDefaults;
        break;
    case SetTouchControlValue:
        Model::readRecord(in, matchString);
        in >> pd.valueIndex >> pd.valueIndexVariable >> pd.value >> pd.valueVariable;
        pd.executeChangeTriggers = false;
        if (v >= 52)
            in >> pd.executeChangeTriggers;
        readDeviceAndVariable(in, touchDeviceStored);
        break;
    case SetTouchControlState: case SetTouchControlCaption:
        Model::readRecord(in, matchString);
        in >> text >> pd.valueVariable;
        readDeviceAndVariable(in, touchDeviceStored);
        break;
    case SetTouchPage:
        if (v < 5) {
            SerialString skipped;
            Model::readRecord(in, skipped);
            pd.page = 0;
        } else if (v < 59 || v == 62 || v == 63) {
            quint32 reference = 0;
            in >> reference;
            keepLegacyReference(in, &LegacyStreamedData::actionPageReferences, reference);
            pd.page = 0;
        } else {
            in >> pd.page;
        }
        in >> pd.pageVariable;
        pd.transition = 2;
        if (v >= 150)
            in >> pd.transition;
        readDeviceAndVariable(in, touchDeviceStored);
        break;
    case DisableTouchDevice: case LockTouchDevice: case DisableButtonPanel:
        in >> po.enabled;
        readDeviceAndVariable(in, touchDeviceStored || m_type == DisableButtonPanel);
        break;
    case SetScreenBrightness:
        in >> pd.level >> pd.levelVariable;
        readDeviceAndVariable(in, touchDeviceStored);
        pd.fade = 0;
        pd.fadeVariable = NoVariable;
        if (touchDeviceStored)
            in >> pd.fade >> pd.fadeVariable;
        break;
    case ToggleEdmxPassThrough:
        in >> po.enabled;
        if (v < 703) {
            readAs<quint8>(in, p.bus.bus);
            p.bus.busVariable = NoVariable;
        } else {
            in >> p.bus.bus >> p.bus.busVariable;
        }
        break;
    case SendVereziziAction: {
        Parameters::Bus& b = p.bus;
        in >> b.command >> b.values[0] >> b.variables[0] >> b.values[1] >> b.variables[1];
        readAs<quint8>(in, b.values[2]);
        in >> b.variables[2] >> b.values[3] >> b.variables[3];
        break;
    }
    case StartScene:
        readAs<quint32>(in, o.id);
        in >> o.variable;
        readRelease(0x12, true);
        break;
    case TransitionTarget:
        readLegacyContentTarget();
        readTransition();
        break;
    case OldTransition: {
        quint8 number = 0;
        in >> number >> ct.numberVariable;
        ct.number = number;
        ct.targetType = 0xFD;
        setType(TransitionTarget);
        readTransition();
        break;
    }
    case SetContentTargetBlur:
        readLegacyContentTarget();
        in >> ct.radius >> ct.radiusVariable >> ct.fade >> ct.fadeVariable >> ct.delay >> ct.delayVariable;
        break;
    case IoModule: m_ioModule->read(in); break;
    case DisableOutput: in >> po.protocolId >> po.enabled; break;
    case SetVolume: in >> pd.level >> pd.levelVariable; break;
    case LogMessage:
        Model::readRecord(in, matchString);
        in >> po.nameVariable >> po.level;
        if (v <= 753)
            matchString.convertLatin1ToUtf8();
        break;
    case RemoteSiteNotification:
        Model::readRecord(in, matchString);
        in >> po.level >> po.nameVariable;
        if (v <= 754)
            matchString.convertLatin1ToUtf8();
        break;
    case RunRemoteSiteTask:
        Model::readRecord(in, matchString);
        in >> text;
        break;
    case SetTouchButtonPressed:
        Model::readRecord(in, matchString);
        in >> po.enabled;
        readDeviceAndVariable(in, touchDeviceStored);
        break;
    case SetDaliFeedbackState: {
        Parameters::DaliFeedback& f = p.daliFeedback;
        readAs<quint32>(in, f.interface);
        in >> f.addressType >> f.address >> f.addressVariable >> f.instanceType >> f.instance >> f.instanceVariable
            >> f.operation;
        break;
    }
    case SetSacnUniversePriority: {
        Parameters::SetSacnPriorityParameters& s = p.sacn;
        quint8 operation = 0;
        in >> operation >> s.universeValue >> s.universeVarIdx >> s.priorityValue >> s.priorityVarIdx
            >> s.offsetValue >> s.offsetVarIdx;
        s.operation = SetSacnPriorityOperation(operation);
        break;
    }
    default: break; // no parameters (also for codes beyond the table)
    }

    if (isDaliType(m_type) && m_type != SetDaliFeedbackState)
        m_controller = ControllerRef::DaliInterfaceOwner;
    if (m_type == IoModule && v < 142)
        m_controller = ControllerRef::IoModulePrimary;
    if (m_type >= StartScene && m_type <= ToggleScene && v < 61)
        m_controller = ControllerRef::Any;
}

void TriggerActionData::write(OutStream& out) const
{
    out << quint8(m_type) << quint32(m_controller);
    const Parameters& p = parameters;
    const Parameters::Object& o = p.object;
    const Parameters::Intensity& li = p.intensity;
    const Parameters::Output& po = p.output;
    const Parameters::Device& pd = p.device;
    const Parameters::ContentTarget& ct = p.contentTarget;
    auto writeRelease = [&] {
        out << o.release.fade << o.release.flags << quint32(o.release.group);
    };
    auto writeDeviceAndVariable = [&] {
        writeDevice(out, device);
        out << pd.deviceVariable;
    };

    switch (m_type) {
    case StartTimeline: case StartScene:
        out << quint32(o.id) << o.variable;
        writeRelease();
        out << o.releaseOthers;
        break;
    case ReleaseTimeline: case ToggleTimeline: case ReleaseScene: case ToggleScene:
        out << quint32(o.id) << o.variable << o.release.fade;
        break;
    case ReleaseAll: writeRelease(); break;
    case PauseTimeline: case ResumeTimeline: out << quint32(o.id) << o.variable; break;
    case SetTimelineRate: out << quint32(o.id) << o.variable << o.rate << o.rateVariable; break;
    case SetTimelinePosition: {
        qint32 value = o.position.value;
        if (o.position.variable != NoVariable && o.position.kind == TimelinePosition::Time)
            value = 0x7FFFFFFF;
        else if (o.position.variable != NoVariable && o.position.kind == TimelinePosition::Relative)
            value = 0xFFFF;
        out << quint32(o.id) << o.variable << o.position.kind << o.position.variable << quint32(value);
        break;
    }
    case EnqueueTrigger:
        out << quint32(o.id) << o.variable << o.flags[0] << o.flags[1] << o.flags[2] << o.flags[3];
        break;
    case RunScript: out << quint32(o.id) << text; break;
    case MasterIntensity: case IncreaseIntensity: case DecreaseIntensity:
        out << li.targetKind << quint32(li.target) << li.targetVariable << li.level << li.levelVariable << li.fade
            << li.fadeVariable << li.delay << li.delayVariable;
        break;
    case SetRgb: case ClearRgb:
        out << li.composition << li.compositionVariable << li.targetKind << quint32(li.target) << li.targetVariable
            << li.fade << li.fadeVariable << li.path << li.rgb[0] << li.rgb[1] << li.rgb[2] << li.rgbVariables[0]
            << li.rgbVariables[1] << li.rgbVariables[2] << li.intensity << li.intensityVariable << li.temperature
            << li.temperatureVariable << li.componentMask;
        break;
    case SetTextSlot:
        Model::writeRecord(out, matchString);
        out << po.nameVariable << po.valueVariable << text;
        break;
    case SetTimecode: out << po.timeSource << po.timecodeFormat << po.time; break;
    case OutputSerial:
        writeDevice(out, device);
        out << po.format;
        Model::writeRecord(out, matchString);
        break;
    case OutputEthernet:
        out << po.format;
        Model::writeRecord(out, matchString);
        out << po.address << text << po.port << po.addressVariable << po.portVariable << po.protocol << po.persistBus;
        break;
    case OutputMidi:
        writeDevice(out, device);
        TriggerRecords::writeMidiMessages(out, midiMessages);
        break;
    case OutputDigital:
        writeDevice(out, device);
        out << po.output << po.state << pd.deviceVariable << po.outputVariable << po.stateVariable;
        break;
    case SetDaliOutput: case RecallDaliScene: case SendDaliCommand: case StartDaliEmergencyTest:
    case StopDaliEmergencyTest: case MarkDaliBallastFixed:
        writeDaliBlock(out);
        break;
    case ToggleAudio: out << po.audioDevice << po.enabled; break;
    case SetButtonLed:
        writeDevice(out, device);
        out << pd.deviceVariable << pd.button << pd.buttonVariable << pd.level << pd.levelVariable << pd.effect
            << pd.levelChange << pd.otherButtonsToDefaults;
        break;
    case SetTouchControlValue:
        Model::writeRecord(out, matchString);
        out << pd.valueIndex << pd.valueIndexVariable << pd.value << pd.valueVariable << pd.executeChangeTriggers;
        writeDeviceAndVariable();
        break;
    case SetTouchControlState: case SetTouchControlCaption:
        Model::writeRecord(out, matchString);
        out << text << pd.valueVariable;
        writeDeviceAndVariable();
        break;
    case SetTouchPage:
        out << pd.page << pd.pageVariable << pd.transition;
        writeDeviceAndVariable();
        break;
    case DisableTouchDevice: case LockTouchDevice: case DisableButtonPanel:
        out << po.enabled;
        writeDeviceAndVariable();
        break;
    case SetScreenBrightness:
        out << pd.level << pd.levelVariable;
        writeDeviceAndVariable();
        out << pd.fade << pd.fadeVariable;
        break;
    case ToggleEdmxPassThrough: out << po.enabled << p.bus.bus << p.bus.busVariable; break;
    case SendVereziziAction: {
        const Parameters::Bus& b = p.bus;
        out << b.command << b.values[0] << b.variables[0] << b.values[1] << b.variables[1] << quint8(b.values[2])
            << b.variables[2] << b.values[3] << b.variables[3];
        break;
    }
    case TransitionTarget: {
        const Transition& t = ct.transition;
        out << ct.number << ct.numberVariable << ct.targetType << t.property;
        if (t.property == 2 || t.property == 3)
            out << t.position << t.positionVariable;
        else if (t.property == 1)
            out << t.angle << t.angleVariable;
        out << t.count << t.countVariable << t.period << t.periodVariable << t.delay << t.delayVariable
            << t.shortestPath;
        break;
    }
    case SetContentTargetBlur:
        out << ct.number << ct.numberVariable << ct.targetType << ct.radius << ct.radiusVariable << ct.fade
            << ct.fadeVariable << ct.delay << ct.delayVariable;
        break;
    case IoModule: m_ioModule->write(out); break;
    case DisableOutput: out << po.protocolId << po.enabled; break;
    case SetVolume: out << pd.level << pd.levelVariable; break;
    case LogMessage:
        Model::writeRecord(out, matchString);
        out << po.nameVariable << po.level;
        break;
    case RemoteSiteNotification:
        Model::writeRecord(out, matchString);
        out << po.level << po.nameVariable;
        break;
    case RunRemoteSiteTask:
        Model::writeRecord(out, matchString);
        out << text;
        break;
    case SetTouchButtonPressed:
        Model::writeRecord(out, matchString);
        out << po.enabled;
        writeDeviceAndVariable();
        break;
    case SetDaliFeedbackState: {
        const Parameters::DaliFeedback& f = p.daliFeedback;
        out << quint32(f.interface) << f.addressType << f.address << f.addressVariable << f.instanceType
            << f.instance << f.instanceVariable << f.operation;
        break;
    }
    case SetSacnUniversePriority: {
        const Parameters::SetSacnPriorityParameters& s = p.sacn;
        out << quint8(s.operation) << s.universeValue << s.universeVarIdx << s.priorityValue << s.priorityVarIdx
            << s.offsetValue << s.offsetVarIdx;
        break;
    }
    default: break;
    }
}
