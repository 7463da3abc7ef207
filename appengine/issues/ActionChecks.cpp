// The checks of trigger actions.

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "io_modules/runtime/IoM.h"
#include "model/RemoteDevice.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "script/LuaController.h"
#include "util/TriggerTypeNames.h"

using IssueText::tr;

namespace {

constexpr quint8 LocalDevice = 100;
constexpr quint8 IncomingDevice = 253;
constexpr quint8 AnyTouchDevice = 255;
constexpr quint8 AllContentTargets = 255;

bool isRemoteDeviceAction(const TriggerActionData& data)
{
    const qint32 type = data.type();
    const quint8 model = data.device.type;
    if ((type >= 31 && type <= 37) || type == 53)
        return model != LocalDevice && model != AnyTouchDevice;
    if (type == 23 || type == 29 || type == 30)
        return true;
    if (type == 20 || type == 22)
        return model != LocalDevice;
    return false;
}

QString contentTargetText(quint8 index)
{
    return contentTargetName(index == AllContentTargets ? -1 : int(index));
}

Archive::ConstObjectPtr<RemoteDevice> deviceOf(const RDKey& device)
{
    const qint32 id = UsageTracker::remoteDeviceByTypeNumber({device.type, device.number});
    return id < 0 ? Archive::ConstObjectPtr<RemoteDevice>()
                  : Archive::ConstObjectPtr<RemoteDevice>(Archive::getObject(20, quint32(id)));
}

} // namespace

ObjectIssues IssueTracker::checkTriggerAction(quint32 actionId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<TriggerAction> action(Archive::getObject(TriggerAction::ArrayId, actionId));
    if (!action)
        return record;
    const TriggerActionData& data = action->actionData();
    const auto& p = data.parameters;

    qint32 reference = data.controller();
    if (reference == ControllerRef::NetworkPrimary || reference == ControllerRef::IoModulePrimary)
        reference = m_networkPrimary;
    else if (reference == ControllerRef::DaliInterfaceOwner)
        reference = ControllerRef::None;
    else if (reference == ControllerRef::DeviceOwner) {
        Archive::ConstObjectPtr<RemoteDevice> device = deviceOf(data.device);
        reference = !device ? ControllerRef::Any
                    : device->getControllerId() == RemoteDevice::None ? ControllerRef::None
                                                                      : qint32(device->getControllerId());
    }
    Archive::ConstObjectPtr<Controller> controllerPtr;
    if (reference >= 0)
        controllerPtr = Archive::ConstObjectPtr<Controller>(Archive::getObject(Controller::ArrayId, quint32(reference)));
    const Controller* controller = controllerPtr.get();
    const auto controllerName = [&] { return IssueText::controllerReferenceName(reference); };
    const bool remote = isRemoteDeviceAction(data);
    const quint8 type = controller ? controller->getType() : 0;
    QStringList& m = record.messages;

    const auto intensityTargets = [&](bool skipAll) {
        const quint8 kind = p.intensity.targetKind;
        if (kind == 3 && p.intensity.target == -1 && p.intensity.targetVariable == NoVariable) {
            m << tr("A group hasn't been set");
        } else if (kind == 4) {
            if (p.intensity.target == -1 && p.intensity.targetVariable == NoVariable) {
                m << tr("A content target hasn't been set");
            } else if (controller && type != ControllerTypes::QmzPlus && p.intensity.targetVariable == NoVariable) {
                const quint8 index = quint8(p.intensity.target);
                if (index != 0 && !(skipAll && index == AllContentTargets))
                    m << tr("%1 does not support %2 Content Targets").arg(controllerName(), contentTargetText(index));
            }
        }
    };

    switch (data.type()) {
    case TriggerActionData::StartTimeline:
    case TriggerActionData::ReleaseTimeline:
    case TriggerActionData::ToggleTimeline:
    case TriggerActionData::PauseTimeline:
    case TriggerActionData::ResumeTimeline:
    case TriggerActionData::SetTimelineRate:
    case TriggerActionData::SetTimelinePosition:
        if (p.object.variable == NoVariable && p.object.id == -1) {
            m << tr("A timeline hasn't been set");
        } else if (data.type() == TriggerActionData::SetTimelinePosition && p.object.variable == NoVariable) {
            const TriggerActionData::TimelinePosition& position = p.object.position;
            if (position.kind == TriggerActionData::TimelinePosition::Time && position.variable == NoVariable) {
                Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, quint32(p.object.id)));
                if (timeline && position.getTime() > timeline->getLength())
                    m << tr("The absolute position is beyond the end of the selected timeline");
            } else if (position.kind == TriggerActionData::TimelinePosition::Flag && position.variable == NoVariable
                       && position.value < 0) {
                m << tr("A flag has not been selected");
            }
        }
        break;
    case TriggerActionData::ReleaseAll: {
        const quint8 flags = p.object.release.flags;
        if ((flags & 0x03) == 0)
            m << tr("No targets have been set to release");
        else if ((flags & 0x0C) != 0 && p.object.release.group == -1)
            m << tr("No group has been set to release");
        break;
    }
    case TriggerActionData::EnqueueTrigger:
        if (p.object.id == -1 && p.object.variable == NoVariable)
            m << tr("A trigger hasn't been set");
        else if (p.object.variable == NoVariable && p.object.id >= 0 && quint32(p.object.id) == action->triggerId())
            m << tr("A trigger cannot enqueue itself");
        break;
    case TriggerActionData::RunScript:
        if (p.object.id == -1) {
            if (data.text.isEmpty())
                m << tr("No script has been specified");
            else if (!LuaController::instance().hasCompiled(TriggerAction::ArrayId, actionId))
                m << tr("The script has not compiled. %1")
                         .arg(LuaController::instance().compileErrorText(TriggerAction::ArrayId, actionId));
        }
        break;
    case TriggerActionData::MasterIntensity:
    case TriggerActionData::IncreaseIntensity:
    case TriggerActionData::DecreaseIntensity:
        intensityTargets(false);
        break;
    case TriggerActionData::SetRgb:
        intensityTargets(true);
        if ((p.intensity.componentMask & 0x0F) == 0)
            m << tr("No colours have been enabled");
        break;
    case TriggerActionData::ClearRgb:
        intensityTargets(true);
        break;
    case TriggerActionData::SetTextSlot:
        if (p.output.nameVariable == NoVariable && data.text.isEmpty())
            m << tr("The slot name has not been set");
        else if (p.output.nameVariable != NoVariable && p.output.nameVariable == p.output.valueVariable)
            m << tr("The same variable is used to select the slot name and set the slot value");
        break;
    case TriggerActionData::OutputSerial:
        if (remote) {
            if (checkDeviceReference(data.device, record, false)) {
                Archive::ConstObjectPtr<RemoteDevice> device = deviceOf(data.device);
                if (device && device->getSerialMode() == 3)
                    m << tr("The serial port of %1 is set to DMX Out").arg(IssueText::remoteDeviceDisplayName(device->objectId));
            }
        } else if (!checkSerialPort(controller, data.device.number, record)) {
            m << tr("%1 doesn't support Serial Output").arg(controllerName());
        }
        if (data.matchString.isEmpty())
            m << tr("Not set to send any data");
        break;
    case TriggerActionData::OutputEthernet:
        if (p.output.addressVariable != NoVariable && p.output.addressVariable == p.output.portVariable)
            m << tr("The same variable is used to select the IP address and the port");
        if (data.matchString.isEmpty())
            m << tr("Not set to send any data");
        break;
    case TriggerActionData::OutputMidi:
        if (remote)
            checkDeviceReference(data.device, record, false);
        else if (controller && type != ControllerTypes::Kvd)
            m << tr("Controller doesn't have a MIDI Out port");
        if (data.midiMessages.empty())
            m << tr("Not set to send any data");
        break;
    case TriggerActionData::OutputDigital: {
        const quint16 device = p.device.deviceVariable;
        if (device == NoVariable) {
            checkDeviceReference(data.device, record, false);
        } else if (device == p.output.outputVariable || device == p.output.stateVariable
                   || (p.output.outputVariable != NoVariable && p.output.outputVariable == p.output.stateVariable)) {
            m << tr("The same variable is used to select multiple parameters");
        }
        break;
    }
    case TriggerActionData::SetDaliOutput:
    case TriggerActionData::RecallDaliScene:
    case TriggerActionData::SendDaliCommand:
    case TriggerActionData::StartDaliEmergencyTest:
    case TriggerActionData::StopDaliEmergencyTest:
    case TriggerActionData::MarkDaliBallastFixed:
    case TriggerActionData::SetDaliFeedbackState:
        if (data.getDaliInterfaceId() == -1 || data.getDaliInterfaceId() == 0xFFFF) {
            m << tr("No DALI interface is selected");
        } else if (data.type() == TriggerActionData::SetDaliFeedbackState) {
            checkDali2Support(data.getDaliInterfaceId(), record);
        }
        break;
    case TriggerActionData::ToggleAudio:
        checkDeviceReference(data.device, record, false);
        break;
    case TriggerActionData::SetButtonLed:
        if (p.device.deviceVariable == NoVariable)
            checkDeviceReference(data.device, record, false);
        else if (p.device.deviceVariable == p.device.buttonVariable)
            m << tr("The same variable is used to select the %1 number and the button number")
                     .arg(productModelName(data.device.type, runningEdition(), false));
        break;
    case TriggerActionData::SetTouchControlValue:
    case TriggerActionData::SetTouchControlState:
    case TriggerActionData::SetTouchControlCaption:
    case TriggerActionData::SetTouchPage:
    case TriggerActionData::DisableTouchDevice:
    case TriggerActionData::SetScreenBrightness:
    case TriggerActionData::LockTouchDevice:
    case TriggerActionData::SetTouchButtonPressed: {
        checkTouchDeviceSelection(data.device, controller, record, tr("action"), p.device.deviceVariable);
        if (data.device.type == IncomingDevice) {
            Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, action->triggerId()));
            bool fromTouch = false;
            if (trigger) {
                const TriggerData& t = trigger->triggerData();
                fromTouch = TriggerData::isTouchType(t.type())
                            || ((t.type() == TriggerData::RemoteDeviceOnline || t.type() == TriggerData::RemoteDeviceOffline)
                                && t.device.type >= RemoteDevice::Wnq && t.device.type <= RemoteDevice::Wnq8);
            }
            if (!fromTouch)
                m << tr("'Incoming Device' can only be used with triggers from a touch device");
        }
        switch (data.type()) {
        case TriggerActionData::SetTouchControlValue:
        case TriggerActionData::SetTouchControlState:
        case TriggerActionData::SetTouchControlCaption:
            checkTouchControlKey(controller, data.device, data.matchString, 0, TriggerAction::ArrayId, record);
            break;
        case TriggerActionData::SetTouchButtonPressed:
            checkTouchControlKey(controller, data.device, data.matchString, 1, TriggerAction::ArrayId, record);
            break;
        case TriggerActionData::SetTouchPage:
            checkTouchPageNumber(p.device.page, p.device.pageVariable, data.device, reference, record);
            break;
        default:
            break;
        }
        break;
    }
    case TriggerActionData::ToggleEdmxPassThrough:
        checkEdmxPassThrough(reference, controller, p.bus.bus, record);
        break;
    case TriggerActionData::SendVereziziAction:
        if (!m_vereziziSet)
            m << tr("Verezizi processor IP address has not been set");
        break;
    case TriggerActionData::StartScene:
    case TriggerActionData::ReleaseScene:
    case TriggerActionData::ToggleScene:
        if (p.object.variable == NoVariable && p.object.id == -1)
            m << tr("A scene hasn't been set");
        break;
    case TriggerActionData::TransitionTarget:
        if (p.contentTarget.transition.property == 0)
            m << tr("A property hasn't been set");
        if (controller && type != ControllerTypes::QmzPlus)
            m << tr("Target transitions are only supported on %1")
                     .arg(productModelName(ControllerTypes::QmzPlus, runningEdition(), false));
        break;
    case TriggerActionData::SetContentTargetBlur: {
        const quint16 index = p.contentTarget.number;
        if (controller && type != ControllerTypes::QmzPlus && p.contentTarget.numberVariable == NoVariable && index != 0
            && index != AllContentTargets)
            m << tr("%1 does not support %2 Content Targets").arg(controllerName(), contentTargetText(quint8(qMin<quint16>(index, 254))));
        break;
    }
    case TriggerActionData::IoModule: {
        const IoModuleRecord* io = data.ioModuleRecord();
        if (!io || io->instanceNumber == IoModuleRecord::NoInstance)
            m << tr("A module instance hasn't been set");
        else
            m += IoM::getTriggerConditionActionIssues(Archive::ObjectTag(0, TriggerAction::ArrayId, actionId));
        break;
    }
    case TriggerActionData::DisableOutput:
        if (p.output.protocolId == 0)
            m << tr("A protocol hasn't been selected");
        break;
    case TriggerActionData::LogMessage:
        if (p.output.nameVariable == NoVariable && data.text.isEmpty())
            m << tr("No message has been set");
        break;
    case TriggerActionData::StartRdmPoll:
        if (controller && (type == ControllerTypes::Qmz || type == ControllerTypes::QmzPlus))
            m << tr("RDM polling is not supported on %1").arg(productModelName(type, runningEdition(), false));
        break;
    default:
        break;
    }
    return record;
}
