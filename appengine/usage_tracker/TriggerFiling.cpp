// What every trigger, condition and action files at activation: the objects it uses, its
// controller assignment, the remote device it names and the project features it needs.

#include "appengine/usage_tracker/UsageInternal.h"

#include "io_modules/IoMTypeTracker.h"
#include "programming/Trigger.h"

using namespace UsageInternal;

namespace {

constexpr quint32 TriggerArray = 16;
constexpr quint32 ConditionArray = 17;
constexpr quint32 ActionArray = 18;
constexpr quint32 NoId = 0xFFFFFFFFu;

void use(qint32 feature) { UsageTracker::addGuiFeatureUse(feature); }

void fileUse(quint32 usedArray, qint32 usedId, quint32 userArray, quint32 userId)
{
    if (usedId >= 0)
        UsageTracker::addUse(usedArray, quint32(usedId), userArray, userId);
}

// The IO module that defines the type index of the kind (16, 17 or 18); -1 when none.
qint32 ioModuleOfType(quint32 kind, quint16 typeIndex)
{
    const auto tracker = contextObject<IoMTypeTracker>(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId);
    if (!tracker)
        return -1;
    const quint32 module = tracker->findType(IoMTypeKey{kind, typeIndex});
    return module == IoMTypeTracker::NoModule ? -1 : qint32(module);
}

void fileIoModule(quint32 kind, const IoModuleRecord* record, quint32 userId)
{
    if (!record)
        return;
    fileUse(40, ioModuleOfType(kind, record->typeIndex), kind, userId);
    if (record->instanceNumber != IoModuleRecord::NoInstance) {
        fileUse(41, qint32(record->instanceNumber), kind, userId);
        use(27);
    }
}

void fileRemoteDevice(const RDKey& device, quint32 kind, quint32 userId)
{
    UsageTracker::addRemoteDeviceReference({device.type, device.number}, qint32(kind), qint32(userId));
}

// Content target ids 0 and above 7 count 25; 1 counts 25 and 26; 2 to 7 count 35, 25 and 26.
void countContentTarget(qint32 target)
{
    UsageTracker::updateContentTargetTypeFeatures(target >= 0 && target <= 7 ? quint8(target) : quint8(0), true);
}

void fileTrigger(const Trigger& t)
{
    const quint32 id = t.objectId;
    const TriggerData& d = t.triggerData();
    UsageTracker::claimNumber(16, quint32(t.userObjectId().getUserNumber()), true, NoId);
    UsageTracker::assignController(d.controller(), TriggerArray, id);
    UsageTracker::assignConditionController(d.conditionController(), id);
    if (t.getRateLimit() != Trigger::Unlimited)
        use(50);
    using T = TriggerData;
    switch (d.type()) {
    case T::TimelineStarted:
    case T::TimelineEnded:
    case T::TimelineFlag:
    case T::TimelineReleased:
        fileUse(14, d.parameters.playback.object, TriggerArray, id);
        fileUse(54, d.parameters.playback.playbackGroup, TriggerArray, id);
        break;
    case T::DigitalInput:
    case T::AnalogInput: use(9); break;
    case T::SerialInput: use(10); break;
    case T::EthernetInput: use(14); break;
    case T::DmxInput:
    case T::DmxInputState: use(15); break;
    case T::MidiInput: use(11); break;
    case T::AudioInput: use(13); break;
    case T::DaliInput:
        use(5);
        if (d.parameters.dali.commandKind == 3 || d.parameters.dali.commandKind == 4)
            use(34);
        break;
    case T::DaliBusPower:
    case T::DaliBallastErrors:
    case T::DaliButtonEvent:
    case T::DaliOccupancyEvent:
    case T::DaliIlluminanceEvent: use(5); break;
    case T::RemoteDeviceOnline:
    case T::RemoteDeviceOffline: use(17); break;
    case T::ButtonEvent: use(16); break;
    case T::TouchButtonEvent:
    case T::TouchSliderMove:
    case T::TouchColourChange:
    case T::TouchPageChange:
    case T::TouchKeypadCode:
    case T::Temperature:
    case T::TouchActivity:
        fileRemoteDevice(d.device, TriggerArray, id);
        use(8);
        break;
    case T::VereziziIndicator: use(23); break;
    case T::SceneStarted:
    case T::SceneReleased:
        fileUse(6, d.parameters.playback.object, TriggerArray, id);
        fileUse(54, d.parameters.playback.playbackGroup, TriggerArray, id);
        use(6);
        break;
    case T::IoModule: fileIoModule(TriggerArray, d.ioModuleRecord(), id); break;
    case T::LiveVideoSignal: use(29); break;
    case T::RemoteSiteConnectionState: use(37); break;
    case T::ControllerOnline:
    case T::ControllerOffline: use(48); break;
    default: break;
    }
    fileUse(12, d.getDaliInterfaceId(), TriggerArray, id);
}

void fileCondition(const TriggerCondition& c)
{
    const quint32 id = c.objectId;
    const TriggerConditionData& d = c.conditionData();
    using C = TriggerConditionData;
    switch (d.type()) {
    case C::TimelineRunning:
    case C::TimelineOnstage:
        fileUse(14, d.parameters.object.id, ConditionArray, id);
        fileUse(54, d.parameters.object.playbackGroup, ConditionArray, id);
        break;
    case C::Script:
        fileUse(29, d.parameters.object.id, ConditionArray, id);
        use(19);
        break;
    case C::DigitalInput:
    case C::DigitalWord:
    case C::AnalogInput: use(9); break;
    case C::DmxInput:
    case C::DmxInputDetected: use(15); break;
    case C::RemoteDeviceOnline:
        fileRemoteDevice(d.device, ConditionArray, id);
        use(17);
        break;
    case C::Button:
        fileRemoteDevice(d.device, ConditionArray, id);
        use(16);
        break;
    case C::TouchButtonPressed:
        fileRemoteDevice(d.device, ConditionArray, id);
        use(8);
        break;
    case C::EdmxPassThroughDetected: use(21); break;
    case C::DaliBusPower:
    case C::DaliBallastErrors:
        fileUse(12, d.getDaliInterfaceId(), ConditionArray, id);
        use(5);
        break;
    case C::SceneOnstage:
        fileUse(6, d.parameters.object.id, ConditionArray, id);
        fileUse(54, d.parameters.object.playbackGroup, ConditionArray, id);
        use(6);
        break;
    case C::IoModule: fileIoModule(ConditionArray, d.ioModuleRecord(), id); break;
    case C::LiveVideoSignal: use(29); break;
    case C::OutputEnabled: UsageTracker::addProtocolFeatureUse(d.parameters.outputProtocol); break;
    case C::RemoteSiteDisconnected: use(37); break;
    case C::ControllerOnline: use(48); break;
    default: break;
    }
}

// The trigger-variable indexes that the action's type reads its parameters from.
std::vector<quint16> variablesOf(const TriggerActionData& d)
{
    using A = TriggerActionData;
    const auto& p = d.parameters;
    switch (d.type()) {
    case A::StartTimeline:
    case A::ReleaseTimeline:
    case A::ToggleTimeline:
    case A::PauseTimeline:
    case A::ResumeTimeline:
    case A::EnqueueTrigger:
    case A::RunScript:
    case A::StartScene:
    case A::ReleaseScene:
    case A::ToggleScene: return {p.object.variable};
    case A::SetTimelineRate: return {p.object.variable, p.object.rateVariable};
    case A::SetTimelinePosition: return {p.object.variable, p.object.position.variable};
    case A::MasterIntensity:
    case A::IncreaseIntensity:
    case A::DecreaseIntensity:
        return {p.intensity.targetVariable, p.intensity.levelVariable, p.intensity.fadeVariable,
                p.intensity.delayVariable};
    case A::SetRgb:
        return {p.intensity.compositionVariable, p.intensity.targetVariable, p.intensity.fadeVariable,
                p.intensity.rgbVariables[0], p.intensity.rgbVariables[1], p.intensity.rgbVariables[2],
                p.intensity.intensityVariable, p.intensity.temperatureVariable};
    case A::ClearRgb: return {p.intensity.compositionVariable, p.intensity.targetVariable, p.intensity.fadeVariable};
    case A::SetTextSlot: return {p.output.nameVariable, p.output.valueVariable};
    case A::OutputEthernet: return {p.output.addressVariable, p.output.portVariable};
    case A::OutputDigital: return {p.output.outputVariable, p.output.stateVariable};
    case A::LogMessage:
    case A::RemoteSiteNotification: return {p.output.nameVariable};
    case A::SetDaliOutput:
    case A::RecallDaliScene:
    case A::SendDaliCommand:
    case A::StartDaliEmergencyTest:
    case A::StopDaliEmergencyTest:
    case A::MarkDaliBallastFixed: {
        std::vector<quint16> v{p.dali.addressVariable, p.dali.fadeVariable};
        v.insert(v.end(), p.dali.variables.values.begin(), p.dali.variables.values.end());
        return v;
    }
    case A::SetButtonLed: return {p.device.deviceVariable, p.device.buttonVariable, p.device.levelVariable};
    case A::SetTouchControlValue: return {p.device.deviceVariable, p.device.valueIndexVariable, p.device.valueVariable};
    case A::SetTouchControlState:
    case A::SetTouchControlCaption: return {p.device.deviceVariable, p.device.valueVariable};
    case A::SetTouchPage: return {p.device.deviceVariable, p.device.pageVariable};
    case A::SetScreenBrightness: return {p.device.deviceVariable, p.device.levelVariable, p.device.fadeVariable};
    case A::DisableTouchDevice:
    case A::LockTouchDevice:
    case A::SetTouchButtonPressed:
    case A::DisableButtonPanel: return {p.device.deviceVariable};
    case A::SetVolume: return {p.device.levelVariable};
    case A::ToggleEdmxPassThrough: return {p.bus.busVariable};
    case A::SendVereziziAction: return {p.bus.variables[0], p.bus.variables[1], p.bus.variables[2], p.bus.variables[3]};
    case A::TransitionTarget: {
        const auto& t = p.contentTarget.transition;
        return {p.contentTarget.numberVariable, t.positionVariable, t.angleVariable, t.countVariable,
                t.periodVariable, t.delayVariable, p.contentTarget.fadeVariable, p.contentTarget.delayVariable};
    }
    case A::SetContentTargetBlur:
        return {p.contentTarget.numberVariable, p.contentTarget.radiusVariable, p.contentTarget.fadeVariable,
                p.contentTarget.delayVariable};
    case A::SetDaliFeedbackState: return {p.daliFeedback.addressVariable, p.daliFeedback.instanceVariable};
    case A::SetSacnUniversePriority: return {p.sacn.universeVarIdx, p.sacn.priorityVarIdx, p.sacn.offsetVarIdx};
    default: return {};
    }
}

void fileAction(const TriggerAction& a)
{
    const quint32 id = a.objectId;
    const TriggerActionData& d = a.actionData();
    UsageTracker::assignController(d.controller(), ActionArray, id);
    using A = TriggerActionData;
    const auto& p = d.parameters;
    const auto releaseGroup = [&d] {
        const auto* release = d.getReleaseParameters();
        return release ? release->group : -1;
    };
    switch (d.type()) {
    case A::StartTimeline:
        fileUse(14, p.object.id, ActionArray, id);
        fileUse(54, releaseGroup(), ActionArray, id);
        break;
    case A::ReleaseTimeline:
    case A::ToggleTimeline:
    case A::PauseTimeline:
    case A::ResumeTimeline:
    case A::SetTimelineRate:
    case A::SetTimelinePosition: fileUse(14, p.object.id, ActionArray, id); break;
    case A::ReleaseAll: fileUse(54, releaseGroup(), ActionArray, id); break;
    case A::EnqueueTrigger: fileUse(16, p.object.id, ActionArray, id); break;
    case A::RunScript:
        fileUse(29, p.object.id, ActionArray, id);
        use(19);
        break;
    case A::MasterIntensity:
    case A::IncreaseIntensity:
    case A::DecreaseIntensity:
    case A::SetRgb:
    case A::ClearRgb:
        if (p.intensity.targetKind == 3)
            fileUse(5, p.intensity.target, ActionArray, id);
        else if (p.intensity.targetKind == 4)
            countContentTarget(p.intensity.target);
        break;
    case A::SetTimecode: use(12); break;
    case A::OutputSerial: use(10); break;
    case A::OutputEthernet: use(14); break;
    case A::OutputMidi: use(11); break;
    case A::OutputDigital: use(9); break;
    case A::SetDaliOutput:
    case A::RecallDaliScene:
    case A::SendDaliCommand:
    case A::StartDaliEmergencyTest:
    case A::StopDaliEmergencyTest:
    case A::MarkDaliBallastFixed:
    case A::SetDaliFeedbackState:
        fileUse(12, d.getDaliInterfaceId(), ActionArray, id);
        use(5);
        if (d.type() == A::SendDaliCommand && (p.dali.command.kind == 3 || p.dali.command.kind == 4))
            use(34);
        break;
    case A::ToggleAudio: use(13); break;
    case A::SetButtonLed: use(16); break;
    case A::SetTouchControlValue:
    case A::SetTouchControlState:
    case A::SetTouchControlCaption:
    case A::SetTouchPage:
    case A::DisableTouchDevice:
    case A::SetScreenBrightness:
    case A::LockTouchDevice:
    case A::SetTouchButtonPressed:
        fileRemoteDevice(d.device, ActionArray, id);
        use(8);
        break;
    case A::ToggleEdmxPassThrough: use(21); break;
    case A::SendVereziziAction: use(23); break;
    case A::StartScene:
        fileUse(6, p.object.id, ActionArray, id);
        fileUse(54, releaseGroup(), ActionArray, id);
        use(6);
        break;
    case A::ReleaseScene:
    case A::ToggleScene:
        fileUse(6, p.object.id, ActionArray, id);
        use(6);
        break;
    case A::TransitionTarget:
    case A::SetContentTargetBlur: countContentTarget(p.contentTarget.number); break;
    case A::IoModule: fileIoModule(ActionArray, d.ioModuleRecord(), id); break;
    case A::DisableOutput: UsageTracker::addProtocolFeatureUse(p.output.protocolId); break;
    case A::SetVolume: use(32); break;
    case A::RemoteSiteNotification:
    case A::RunRemoteSiteTask:
    case A::RerunRemoteSiteEvent: use(37); break;
    case A::DisableButtonPanel:
        fileRemoteDevice(d.device, ActionArray, id);
        use(16);
        break;
    case A::SetSacnUniversePriority: use(3); break;
    default: break;
    }
    for (const quint16 variable : variablesOf(d))
        UsageTracker::setTriggerVariableFeatureUse(variable, true);
}

} // namespace

namespace {

template <class T, class F>
void walk(quint32 arrayId, F&& file)
{
    if (!Archive::findArray(arrayId))
        return;
    Archive::ObjectIterator<T> it(Archive::getArrayInContext(arrayId));
    while (it.next())
        file(*it.current());
}

} // namespace

void UsageTracker::fileTriggerArrays()
{
    if (TriggerUsage* r = editRecord<TriggerUsage>())
        r->numbers = FreeUserNumbers(100000);
    walk<Trigger>(TriggerArray, fileTrigger);
    walk<TriggerCondition>(ConditionArray, [](const TriggerCondition& c) {
        // Types above 22 file nothing.
        if (c.conditionData().type() >= 0 && c.conditionData().type() <= TriggerConditionData::ControllerOnline)
            fileCondition(c);
    });
    walk<TriggerAction>(ActionArray, fileAction);
}
