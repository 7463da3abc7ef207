#include "programming/TriggerDefaults.h"

#include "archive/ArchiveAccess.h"

#include <atomic>
#include <exception>

namespace {

constexpr quint32 StaticScenesArray = 6;
constexpr quint32 DaliInterfacesArray = 12;
constexpr quint32 TimelinesArray = 14;

std::atomic<qint32> g_lastSerialFormat{0};
std::atomic<qint32> g_temperatureUnit{0};

bool isTouchStation(quint8 type)
{
    return type >= 116 && type <= 118;
}

// Hands out the variable indexes of one application of the defaults.
class Variables {
public:
    explicit Variables(bool fromVariables) : m_on(fromVariables) {}
    quint16 next() { return m_on ? m_next++ : NoVariable; }
    bool on() const { return m_on; }

private:
    bool m_on;
    quint16 m_next = 0;
};

} // namespace

qint32 lastSerialFormat() { return g_lastSerialFormat; }
void setLastSerialFormat(qint32 format) { g_lastSerialFormat = format; }
qint32 defaultTemperatureUnit() { return g_temperatureUnit; }
void setDefaultTemperatureUnit(qint32 unit) { g_temperatureUnit = unit; }

qint32 onlyObjectId(quint32 arrayId)
{
    try {
        if (Archive::findArray(arrayId) == nullptr)
            return -1;
        Archive::ArrayPtr objects = Archive::getArrayInContext(arrayId);
        qint32 found = -1;
        int count = 0;
        while (objects.next()) {
            if (++count > 1)
                return -1;
            found = qint32(objects.currentId());
        }
        return found;
    } catch (const std::exception&) {
        return -1;
    }
}

bool deviceSupportsFeature(quint8 deviceType, quint8 features)
{
    quint8 has = 0;
    switch (deviceType) {
    case 100: has = 0x1D; break;
    case 101: has = 0x0D; break;
    case 102: case 119: has = 0x0F; break;
    case 103: has = 0x0A; break;
    case 105: has = 0x30; break;
    default: break;
    }
    return (has & features) != 0;
}

// ---- Triggers ----

void applyTriggerTypeDefaults(TriggerData& data, qint32 newType)
{
    using T = TriggerData;
    const qint32 oldType = data.type();
    const RDKey oldDevice = data.device;
    data.setType(newType);
    if (T::hasMatchString(oldType) && !T::hasMatchString(newType))
        data.matchString.clear();
    if (oldType == T::MidiInput && newType != T::MidiInput)
        data.midiMessages.clear();
    if (oldType != newType)
        data.keypadCode.clear();

    T::Parameters& p = data.parameters;
    const bool sameFamily = T::isSameFamily(oldType, newType);
    auto deviceUnlessOneOf = [&](std::initializer_list<quint8> kept, RDKey replacement) {
        for (quint8 type : kept)
            if (data.device.type == type)
                return;
        data.device = replacement;
    };
    auto daliInterface = [] { return onlyObjectId(DaliInterfacesArray); };

    switch (newType) {
    case T::TimelineStarted: case T::TimelineEnded: case T::TimelineFlag: case T::TimelineReleased:
        if (!sameFamily) {
            p.playback.object = -1;
            p.playback.playbackGroup = -1;
            p.playback.ignoreLoops = false;
        }
        if (newType == T::TimelineFlag) {
            p.playback.flag = -1;
            p.playback.ignoreLoops = false;
        }
        break;
    case T::RealTime:
        data.dateTimeMask.setTime(-1, 0, 0);
        data.dateTimeMask.setDate(-1, -1, -1);
        data.dateTimeMask.setWeekday(7, true, true);
        break;
    case T::Astronomical: case T::Lunar: p.astro = {0, 0}; break;
    case T::DigitalInput:
        p.input.number = 255;
        p.input.state = 0;
        deviceUnlessOneOf({100, 101, 102, 119}, {100, 0});
        break;
    case T::AnalogInput:
        p.input.number = 255;
        p.input.minimum = 0;
        p.input.maximum = 100;
        p.input.behaviour = 0;
        deviceUnlessOneOf({100, 101, 102, 119}, {100, 0});
        break;
    case T::SerialInput:
        if (!sameFamily)
            p.serial.format = lastSerialFormat();
        deviceUnlessOneOf({100, 101, 102, 103, 119}, {100, 0});
        break;
    case T::EthernetInput:
        if (!sameFamily)
            p.serial.format = lastSerialFormat();
        p.serial.bus = 0xFFFF;
        break;
    case T::DmxInput:
        p.input.channel = 0;
        p.input.minimum = 0;
        p.input.maximum = 255;
        p.input.behaviour = 0;
        p.input.port = 0;
        data.device = {100, 0};
        break;
    case T::MidiInput:
        if (data.device.type != 105 && data.device.type != 100)
            data.device.type = 100;
        data.device.number = 0;
        break;
    case T::AudioInput:
        p.input.band = 0;
        p.input.audioChannel = 2;
        p.input.peak = false;
        p.input.minimum = 0;
        p.input.maximum = 255;
        p.input.behaviour = 0;
        deviceUnlessOneOf({105}, {105, 0});
        break;
    case T::DaliInput:
        p.dali.interface = daliInterface();
        p.dali.commandKind = 0;
        p.dali.address = 192;
        p.dali.first = 0;
        p.dali.second = 254;
        break;
    case T::DaliBusPower:
        p.dali.interface = daliInterface();
        p.dali.first = 0;
        break;
    case T::DaliBallastErrors:
        p.dali.interface = daliInterface();
        p.dali.address = 320;
        p.dali.first = 0;
        p.dali.second = 1;
        break;
    case T::ButtonEvent:
        p.input.number = 0;
        p.input.state = 0;
        deviceUnlessOneOf({104, 107}, {104, 0});
        break;
    case T::TouchButtonEvent: case T::TouchSliderMove: case T::TouchColourChange: case T::TouchPageChange:
    case T::TouchKeypadCode: case T::Temperature: case T::TouchActivity:
        if (!isTouchStation(data.device.type)
            || (newType == T::Temperature && (data.device.type == 117 || data.device.type == 118)))
            data.device = {255, 0};
        if (newType == T::TouchButtonEvent)
            p.touch.event = 4;
        else if (newType == T::TouchPageChange)
            p.touch.flag = true;
        else if (newType == T::TouchActivity)
            p.touch.flag = false;
        else if (newType == T::Temperature) {
            p.temperature.unit = defaultTemperatureUnit();
            const bool fahrenheit = p.temperature.unit == 1;
            p.temperature.minimum = fahrenheit ? 32 : 0;
            p.temperature.maximum = fahrenheit ? 212 : 100;
            p.temperature.behaviour = 1;
        }
        break;
    case T::VereziziIndicator: p.verezizi = T::Parameters::Verezizi(); break;
    case T::SceneStarted: case T::SceneReleased:
        if (!sameFamily) {
            p.playback.object = -1;
            p.playback.playbackGroup = -1;
        }
        break;
    case T::LiveVideoSignal: p.touch.event = 0; break;
    case T::ControllerOnline: case T::ControllerOffline: p.touch.controller = 0; break;
    case T::DmxInputState: case T::RemoteSiteConnectionState: p.touch.flag = false; break;
    case T::DaliButtonEvent: case T::DaliOccupancyEvent: case T::DaliIlluminanceEvent:
        p.dali2.interface = daliInterface();
        p.dali2.source = {};
        p.dali2.first = newType == T::DaliIlluminanceEvent ? 0 : 0xFFFF;
        p.dali2.second = newType == T::DaliIlluminanceEvent ? 1024 : 0xFFFF;
        break;
    default: break;
    }

    auto special = [](qint32 type, const RDKey& device) {
        return T::usesRemoteDevice(type, device) || T::isDaliType(type) || T::runsOnNetworkPrimary(type)
               || T::isIoModuleType(type);
    };
    if (T::usesRemoteDevice(newType, data.device))
        data.setController(ControllerRef::DeviceOwner);
    else if (T::isDaliType(newType))
        data.setController(ControllerRef::DaliInterfaceOwner);
    else if (T::runsOnNetworkPrimary(newType))
        data.setController(ControllerRef::NetworkPrimary);
    else if (T::isIoModuleType(newType))
        data.setController(ControllerRef::IoModulePrimary);
    else if (special(oldType, oldDevice))
        data.setController(ControllerRef::Any);
}

// ---- Actions ----

void applyActionTypeDefaults(TriggerActionData& data, qint32 newType, bool fromVariables)
{
    using A = TriggerActionData;
    const qint32 oldType = data.type();
    const RDKey oldDevice = data.device;
    const std::optional<quint16> oldDeviceVariable = data.getRemoteDeviceRef();
    Variables var(fromVariables);

    data.setType(newType);
    if (A::hasMatchString(oldType) && !A::hasMatchString(newType))
        data.matchString.clear();
    if (oldType == A::OutputMidi && newType != A::OutputMidi)
        data.midiMessages.clear();
    if (oldType != newType)
        data.text.clear();

    A::Parameters& p = data.parameters;
    A::Parameters::Object& o = p.object;
    A::Parameters::Intensity& li = p.intensity;
    A::Parameters::Output& po = p.output;
    A::Parameters::Device& pd = p.device;
    A::Parameters::Dali& pdali = p.dali;
    const bool sameFamily = A::isSameFamily(oldType, newType);
    const bool fromVariablesOn = var.on();

    switch (newType) {
    case A::StartTimeline: case A::ReleaseTimeline: case A::ToggleTimeline: case A::PauseTimeline:
    case A::ResumeTimeline: case A::SetTimelineRate: case A::SetTimelinePosition:
        if (!sameFamily) {
            o.id = onlyObjectId(TimelinesArray);
            o.variable = NoVariable;
        }
        if (newType == A::StartTimeline) {
            o.release = A::ReleaseParameters{200, 0x11, -1};
            o.releaseOthers = false;
        } else if (newType == A::ReleaseTimeline && oldType != A::ToggleTimeline) {
            o.release.fade = 200;
        } else if (newType == A::ToggleTimeline && oldType != A::ReleaseTimeline) {
            o.release.fade = 200;
        } else if (newType == A::SetTimelineRate) {
            o.rate = 0x10000;
            o.rateVariable = NoVariable;
        } else if (newType == A::SetTimelinePosition) {
            o.position = A::TimelinePosition::constant(A::TimelinePosition::Relative, 0);
        }
        break;
    case A::ReleaseAll: o.release = A::ReleaseParameters{200, 3, -1}; break;
    case A::EnqueueTrigger:
        o.id = -1;
        o.variable = NoVariable;
        o.flags[0] = o.flags[1] = o.flags[2] = o.flags[3] = false;
        break;
    case A::RunScript: o.id = -1; break;
    case A::MasterIntensity: case A::IncreaseIntensity: case A::DecreaseIntensity:
        // Within the family nothing changes at all, the controller neither.
        if (oldType >= A::MasterIntensity && oldType <= A::DecreaseIntensity)
            return;
        li.targetKind = 3;
        li.target = 1;
        li.targetVariable = NoVariable;
        if (newType == A::MasterIntensity) {
            li.level = fromVariablesOn ? 255 : 100;
            li.levelVariable = var.next();
        } else {
            li.level = 10;
            li.levelVariable = NoVariable;
        }
        li.fade = 0;
        li.fadeVariable = NoVariable;
        li.delay = 0;
        li.delayVariable = NoVariable;
        break;
    case A::SetRgb:
        if (!sameFamily) {
            li.composition = 0;
            li.compositionVariable = NoVariable;
            li.targetKind = 3;
            li.target = -1;
            li.targetVariable = NoVariable;
            li.fade = 0;
            li.fadeVariable = NoVariable;
        }
        li.path = 0;
        li.intensity = 255;
        li.rgb[0] = li.rgb[1] = li.rgb[2] = 0;
        li.temperature = 128;
        for (quint16& v : li.rgbVariables)
            v = var.next();
        li.intensityVariable = NoVariable;
        li.temperatureVariable = NoVariable;
        li.componentMask = 0x0F;
        if (oldType == A::SetRgb || oldType == A::ClearRgb)
            return;
        break;
    case A::ClearRgb:
        if (oldType == A::SetRgb || oldType == A::ClearRgb) {
            li.intensityVariable = li.temperatureVariable = NoVariable;
            li.rgbVariables[0] = li.rgbVariables[1] = li.rgbVariables[2] = NoVariable;
            return;
        }
        li.composition = 0;
        li.compositionVariable = NoVariable;
        li.targetKind = 3;
        li.target = -1;
        li.targetVariable = NoVariable;
        li.fade = 0;
        li.fadeVariable = NoVariable;
        li.rgbVariables[0] = li.rgbVariables[1] = li.rgbVariables[2] = NoVariable;
        li.intensityVariable = li.temperatureVariable = NoVariable;
        break;
    case A::SetTextSlot:
        po.nameVariable = var.next();
        po.valueVariable = NoVariable;
        break;
    case A::SetTimecode:
        po.timeSource = 112;
        po.timecodeFormat = 4;
        po.time = 0;
        break;
    case A::OutputSerial:
        if (!sameFamily)
            po.format = quint8(lastSerialFormat());
        if (!deviceSupportsFeature(data.device.type, DeviceFeature::SerialOutput))
            data.device = {100, 0};
        break;
    case A::OutputEthernet:
        if (!sameFamily)
            po.format = quint8(lastSerialFormat());
        po.address = 0;
        po.port = 0;
        po.addressVariable = var.next();
        po.portVariable = var.next();
        po.protocol = 0;
        po.persistBus = 255;
        break;
    case A::OutputMidi:
        data.device.number = 1;
        if (!deviceSupportsFeature(data.device.type, DeviceFeature::MidiOutput))
            data.device.type = 100;
        break;
    case A::OutputDigital:
        if (!deviceSupportsFeature(data.device.type, DeviceFeature::DigitalOutput))
            data.device = {255, quint8(fromVariablesOn ? 0 : 1)};
        pd.deviceVariable = var.next();
        po.output = fromVariablesOn ? 255 : 0;
        po.outputVariable = var.next();
        po.state = 0;
        po.stateVariable = var.next();
        break;
    case A::SetDaliOutput: case A::RecallDaliScene: case A::SendDaliCommand: case A::StartDaliEmergencyTest:
    case A::StopDaliEmergencyTest: case A::MarkDaliBallastFixed: {
        DaliActionData& command = pdali.command;
        if (!sameFamily) {
            command.interface = qint16(onlyObjectId(DaliInterfacesArray));
            command.address = 0xC0;
            command.fade = 255;
            pdali.addressVariable = NoVariable;
        } else if (newType == A::SetDaliOutput || newType == A::RecallDaliScene) {
            if (oldType == A::SendDaliCommand || oldType == A::StartDaliEmergencyTest
                || oldType == A::StopDaliEmergencyTest || oldType == A::MarkDaliBallastFixed)
                command.fade = 255;
        } else if ((command.address & 0xC0) == 0x80) {
            // Tests and ballast marks address single ballasts or all, not groups.
            command.address = 0xC0;
            pdali.addressVariable = NoVariable;
        }
        pdali.variables = A::DaliDataVariables();
        pdali.fadeVariable = NoVariable;
        switch (newType) {
        case A::SetDaliOutput:
            command.kind = 0;
            command.setLevel(254);
            for (quint16& v : pdali.variables.values)
                v = var.next();
            pdali.levelMask = 8;
            break;
        case A::RecallDaliScene:
            command.kind = 1;
            command.payload[0] = 0;
            pdali.variables.values[0] = var.next();
            break;
        case A::SendDaliCommand: command.kind = 2; command.payload[0] = 0; break;
        case A::StartDaliEmergencyTest: command.kind = 5; command.payload[0] = 0; break;
        case A::StopDaliEmergencyTest: command.kind = 6; break;
        default: break;
        }
        break;
    }
    case A::ToggleAudio:
        po.enabled = false;
        if (!deviceSupportsFeature(data.device.type, DeviceFeature::Audio))
            data.device = {105, 0};
        break;
    case A::SetButtonLed:
        if (data.device.type != 104 && data.device.type != 107)
            data.device = {104, quint8(fromVariablesOn ? 0 : 1)};
        pd.deviceVariable = var.next();
        pd.button = fromVariablesOn ? 0 : 1;
        pd.buttonVariable = var.next();
        pd.level = 255;
        pd.levelVariable = NoVariable;
        pd.effect = 1;
        pd.levelChange = 255;
        pd.otherButtonsToDefaults = false;
        break;
    case A::SetTouchControlValue: case A::SetTouchControlState: case A::SetTouchControlCaption:
    case A::SetTouchPage: case A::DisableTouchDevice: case A::SetScreenBrightness: case A::LockTouchDevice:
    case A::SetTouchButtonPressed:
        if (!isTouchStation(data.device.type)) {
            data.device = {255, 0};
            pd.deviceVariable = NoVariable;
        } else {
            pd.deviceVariable = oldDeviceVariable.value_or(NoVariable);
        }
        switch (newType) {
        case A::SetTouchControlValue:
            pd.valueIndex = 0;
            pd.valueIndexVariable = NoVariable;
            pd.value = fromVariablesOn ? 0x7FFFFFFF : 0;
            pd.valueVariable = var.next();
            pd.executeChangeTriggers = false;
            break;
        case A::SetTouchControlState: case A::SetTouchControlCaption: pd.valueVariable = NoVariable; break;
        case A::SetTouchPage:
            pd.page = 0;
            pd.pageVariable = var.next();
            pd.transition = 0;
            break;
        case A::DisableTouchDevice: case A::SetTouchButtonPressed: po.enabled = false; break;
        case A::SetScreenBrightness:
            if (fromVariablesOn) {
                pd.level = 255;
                pd.levelVariable = var.next();
                pd.fade = 0xFFFF;
                pd.fadeVariable = var.next();
            } else {
                pd.level = 100;
                pd.levelVariable = NoVariable;
                pd.fade = 2000;
                pd.fadeVariable = NoVariable;
            }
            break;
        case A::LockTouchDevice: po.enabled = true; break;
        default: break;
        }
        break;
    case A::ToggleEdmxPassThrough:
        po.enabled = true;
        p.bus.bus = 0;
        p.bus.busVariable = NoVariable;
        break;
    case A::SendVereziziAction:
        p.bus.command = 0x8000;
        for (int i = 0; i < 4; ++i) {
            p.bus.values[i] = 0;
            p.bus.variables[i] = var.next();
        }
        break;
    case A::StartScene: case A::ReleaseScene: case A::ToggleScene:
        if (!sameFamily) {
            o.id = onlyObjectId(StaticScenesArray);
            o.variable = NoVariable;
        }
        if (newType == A::StartScene) {
            o.release = A::ReleaseParameters{200, 0x12, -1};
            o.releaseOthers = false;
        } else if (newType == A::ReleaseScene && oldType != A::ToggleScene) {
            o.release.fade = 200;
        } else if (newType == A::ToggleScene && oldType != A::ReleaseScene) {
            o.release.fade = 200;
        }
        break;
    case A::TransitionTarget: case A::SetContentTargetBlur: {
        A::Parameters::ContentTarget& ct = p.contentTarget;
        if (!sameFamily) {
            ct.number = 0;
            ct.numberVariable = NoVariable;
            ct.targetType = 0xFF;
        }
        if (newType == A::TransitionTarget) {
            ct.transition = A::Transition();
        } else {
            ct.radius = 0;
            ct.radiusVariable = NoVariable;
            ct.fade = 0;
            ct.fadeVariable = NoVariable;
            ct.delay = 0;
            ct.delayVariable = NoVariable;
        }
        break;
    }
    case A::DisableOutput:
        po.protocolId = 0;
        po.enabled = false;
        break;
    case A::SetVolume:
        pd.level = fromVariablesOn ? 255 : 100;
        pd.levelVariable = var.next();
        break;
    case A::LogMessage:
        po.nameVariable = var.next();
        po.level = 4;
        break;
    case A::RemoteSiteNotification:
        po.level = 0;
        po.nameVariable = var.next();
        break;
    case A::SetDaliFeedbackState: {
        A::Parameters::DaliFeedback& f = p.daliFeedback;
        f.interface = onlyObjectId(DaliInterfacesArray);
        f.addressType = 3;
        f.address = 0;
        f.instanceType = 0xFD;
        f.instance = 0;
        f.operation = 0x10;
        // Address and instance take the same variable.
        f.addressVariable = f.instanceVariable = var.next();
        break;
    }
    case A::DisableButtonPanel:
        if (data.device.type != 104 && data.device.type != 107)
            data.device = {255, 0};
        po.enabled = false;
        pd.deviceVariable = var.next();
        break;
    case A::SetSacnUniversePriority: p.sacn = A::Parameters::SetSacnPriorityParameters(); break;
    default: break;
    }

    auto special = [](qint32 type, const RDKey& device) {
        return A::usesRemoteDevice(type, device) || A::isDaliType(type) || A::runsOnNetworkPrimary(type)
               || A::runsOnLocalController(type) || A::isIoModuleType(type);
    };
    if (A::usesRemoteDevice(newType, data.device))
        data.setController(ControllerRef::DeviceOwner);
    else if (A::isDaliType(newType))
        data.setController(ControllerRef::DaliInterfaceOwner);
    else if (A::runsOnNetworkPrimary(newType))
        data.setController(ControllerRef::NetworkPrimary);
    else if (A::runsOnLocalController(newType))
        data.setController(ControllerRef::Local);
    else if (A::isIoModuleType(newType))
        data.setController(ControllerRef::IoModulePrimary);
    else if (special(oldType, oldDevice) || A::defaultsToAnyController(newType))
        data.setController(ControllerRef::Any);
}

// ---- Conditions ----

void applyConditionTypeDefaults(TriggerConditionData& data, qint32 newType)
{
    using C = TriggerConditionData;
    const qint32 oldType = data.type();
    data.setType(newType);
    if (oldType == C::TouchButtonPressed && newType != C::TouchButtonPressed)
        data.matchString.clear();

    C::Parameters& p = data.parameters;
    auto inputDevice = [&] {
        const quint8 t = data.device.type;
        if (t != 100 && t != 101 && t != 102 && t != 119)
            data.device = {100, 1};
    };
    switch (newType) {
    case C::TimelineRunning: case C::TimelineOnstage:
        if (!C::isSameFamily(oldType, newType)) {
            p.object.id = onlyObjectId(TimelinesArray);
            p.object.playbackGroup = -1;
        }
        p.object.includeHoldingAtEnd = p.object.includePaused = false;
        break;
    case C::RealTime:
        p.time.realTimeOperator = 1;
        data.dateTimeMask.setTime(12, 0, 0);
        data.dateTimeMask.setDate(-1, -1, -1);
        data.dateTimeMask.setWeekday(7, true, true);
        break;
    case C::Astronomical:
        p.time.fromEvent = 0;
        p.time.toEvent = 1;
        p.time.offset[0] = p.time.offset[1] = 0;
        break;
    case C::Lunar:
        p.time.fromEvent = 0;
        p.time.toEvent = 2;
        break;
    case C::Script: p.object.id = -1; break;
    case C::DigitalInput:
        p.input.number = 255;
        p.input.state = 0;
        inputDevice();
        break;
    case C::DigitalWord:
        p.input.bits = 0;
        p.input.anyMask = 0xFF;
        p.input.captureMask = 0xFF;
        inputDevice();
        break;
    case C::AnalogInput:
        p.input.number = 255;
        p.input.minimum = 0;
        p.input.maximum = 100;
        inputDevice();
        break;
    case C::DmxInput:
        if (data.device.type == 255)
            data.device = {100, 1};
        p.input.channel = 0;
        p.input.minimum = 0;
        p.input.maximum = 255;
        p.input.port = 0;
        break;
    case C::Button:
        p.input.number = 0;
        p.input.state = 0;
        if (data.device.type != 104 && data.device.type != 107)
            data.device = {104, 0};
        break;
    case C::EdmxPassThroughDetected:
        p.object.bus = 0;
        p.object.busVariable = 0xFFFF;
        break;
    case C::DaliBusPower:
        p.dali.interface = onlyObjectId(DaliInterfacesArray);
        p.dali.powerState = 2;
        break;
    case C::DaliBallastErrors:
        p.dali.address.interface = qint16(onlyObjectId(DaliInterfacesArray));
        p.dali.address.address = 0xC0;
        p.dali.addressVariable = 0xFFFF;
        p.dali.errors = 0;
        p.dali.emergency = true;
        break;
    case C::SceneOnstage:
        p.object.id = onlyObjectId(StaticScenesArray);
        p.object.playbackGroup = -1;
        break;
    case C::OutputEnabled: p.outputProtocol = 1; break;
    case C::TouchButtonPressed:
        if (!isTouchStation(data.device.type))
            data.device = {255, 0};
        break;
    case C::ControllerOnline: p.object.id = 0; break;
    default: break;
    }
}
