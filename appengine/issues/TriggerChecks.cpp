// The checks of triggers and trigger conditions, and the device-capability helpers they share
// with the action checks.

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"

#include "appengine/usage_tracker/UsageRecords.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "model/RemoteDevice.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "programming/Trigger.h"
#include "script/LuaController.h"

using IssueText::tr;

namespace {

constexpr quint8 LocalInputs = 100;
constexpr quint8 AnyInput = 255;
constexpr quint8 ExpansionModel = 108;
constexpr quint8 AnalogPort = 0;

bool isRemoteModel(quint8 type)
{
    return type >= RemoteDevice::Zek80 && type <= RemoteDevice::Zek84;
}

// A WNF with the expansion module, or a KVD: the controllers with IO ports of their own.
bool hasOwnIoPorts(const Controller& controller)
{
    return controller.getType() == ControllerTypes::Kvd
           || (controller.getType() == ControllerTypes::Wnf && controller.hasExt());
}

// The port's type, or nothing for a port the controller does not have.
std::optional<quint8> controllerPortType(const Controller& controller, quint8 input)
{
    if (input >= controller.ioPortCount())
        return std::nullopt;
    return controller.getIoPort(input).type;
}

std::optional<quint8> devicePortType(const RemoteDevice& device, quint8 input)
{
    if (input >= RemoteDevice::ioPortCount(device.getType()))
        return std::nullopt;
    return device.getPortType(input);
}

Archive::ConstObjectPtr<RemoteDevice> deviceOfReference(const RDKey& device)
{
    const qint32 id = UsageTracker::remoteDeviceByTypeNumber({device.type, device.number});
    if (id < 0)
        return {};
    return Archive::ConstObjectPtr<RemoteDevice>(Archive::getObject(20, quint32(id)));
}

bool isRemoteSource(const TriggerData& data)
{
    const qint32 type = data.type();
    const quint8 model = data.device.type;
    switch (type) {
    case 9: case 10: case 11: case 13: case 14:
        return model != LocalInputs;
    case 22: case 23: case 24: case 25: case 26: case 27: case 28:
        return model != LocalInputs && model != AnyInput;
    case 15: case 19: case 20: case 21:
        return true;
    default:
        return false;
    }
}

QString expansionName()
{
    return productModelName(ExpansionModel, runningEdition(), false);
}

} // namespace

// The controller a reference resolves to: -4 and -7 the Network Primary, -5 none, -3 the
// owner of the referenced remote device. The id to name, and the controller when it exists.
struct ResolvedController {
    qint32 id = -1;
    Archive::ConstObjectPtr<Controller> controller;
    const Controller* get() const { return controller.get(); }
};

static ResolvedController resolveController(qint32 reference, const RDKey& device, qint32 networkPrimary)
{
    ResolvedController result;
    switch (reference) {
    case ControllerRef::NetworkPrimary:
    case ControllerRef::IoModulePrimary:
        result.id = networkPrimary;
        break;
    case ControllerRef::DaliInterfaceOwner:
        result.id = -1;
        break;
    case ControllerRef::DeviceOwner:
        if (Archive::ConstObjectPtr<RemoteDevice> remote = deviceOfReference(device))
            result.id = qint32(remote->getControllerId());
        else
            result.id = -1;
        break;
    default:
        result.id = reference;
        break;
    }
    if (result.id >= 0)
        result.controller = Archive::ConstObjectPtr<Controller>(Archive::getObject(Controller::ArrayId, quint32(result.id)));
    return result;
}

bool IssueTracker::checkSerialPort(const Controller* controller, quint8 port, ObjectIssues& record) const
{
    if (!controller)
        return true;
    const QString name = controllerDisplayName(controller->objectId);
    switch (controller->getType()) {
    case ControllerTypes::Kvd:
        if (port <= 1 && controller->getSerialMode() == 4)
            record.messages << tr("The serial port of %1 must be set to RS232 or RS485").arg(name);
        else if (port >= 2)
            record.messages << tr("There is only 1 serial port on %1").arg(name);
        return true;
    case ControllerTypes::KvdX:
        if (port >= 2)
            record.messages << tr("Check that %1 has 2 serial ports").arg(name);
        return true;
    case ControllerTypes::Wnf:
        if (!controller->hasExt())
            record.messages << tr("%1 must be configured to have an %2").arg(name, expansionName());
        else if (port >= 2)
            record.messages << tr("There is only 1 serial port on %1").arg(name);
        return true;
    case ControllerTypes::Qmz:
    case ControllerTypes::QmzPlus:
        if (port >= 2)
            record.messages << tr("There is only 1 serial port on %1").arg(name);
        return true;
    default:
        return false;
    }
}

void IssueTracker::checkDigitalInputTimings(const Controller* controller, qint32 kind, ObjectIssues& record) const
{
    if (!controller)
        return;
    const QString name = controllerDisplayName(controller->objectId);
    if (kind == 3 && controller->getGpioRepeatInterval() == 0)
        record.messages << tr("%1 must be configured to have a repeat interval for digital inputs").arg(name);
    else if (kind == 2 && controller->getGpioHeldTimeout() == 0)
        record.messages << tr("%1 must be configured to have a held timeout for digital inputs").arg(name);
}

void IssueTracker::checkDigitalWordInputs(const Controller* controller, ObjectIssues& record) const
{
    if (!controller)
        return;
    for (int port = 0; port < 8 && port < controller->ioPortCount(); ++port) {
        if (controller->getIoPort(port).type == AnalogPort) {
            record.messages << tr("All inputs on %1 should be configured as either digital inputs or contact closures")
                                   .arg(controllerDisplayName(controller->objectId));
            return;
        }
    }
}

void IssueTracker::checkControllerDmxInput(const Controller* controller, ObjectIssues& record) const
{
    if (!controller)
        return;
    const QString name = controllerDisplayName(controller->objectId);
    const quint8 source = controller->getDmxInSource();
    switch (controller->getType()) {
    case ControllerTypes::Wnf:
    case ControllerTypes::Qmz:
    case ControllerTypes::QmzPlus:
        if (source == 0)
            record.messages << tr("%1 isn't configured to receive DMX Input").arg(name);
        break;
    case ControllerTypes::KvdX:
        if (source == 0) {
            record.messages << tr("%1 isn't configured to receive DMX Input").arg(name);
        } else if (source == 1 && Archive::findArray(ProjectReplication::ArrayId)) {
            for (Archive::ArrayPtr array = Archive::getArray(ProjectReplication::ArrayId); array.next();) {
                const QString serial = controller->getSerialNumber(array.currentId());
                if (serial.isEmpty())
                    continue;
                const NodeStatus state = m_services.nodes
                                             ? m_services.nodes->getNodeState(NodeKey::controller(controller->getType(), serial))
                                             : NodeStatus{};
                const bool seen = !state.address.isNull() || !state.identity.isNull();
                if (seen && state.dmxInputCapability != 1)
                    record.messages << tr("%1 %2 doesn't support DMX Input").arg(name, serial);
            }
        }
        break;
    case ControllerTypes::Kvd:
        if (source == 0)
            record.messages << tr("%1 isn't configured to receive DMX Input").arg(name);
        else if (source == 1 && controller->getSerialMode() != 4)
            record.messages << tr("The serial port of %1 must be set to DMX Input").arg(name);
        break;
    default:
        record.messages << tr("%1 doesn't support DMX Input").arg(name);
        break;
    }
}

void IssueTracker::checkRemoteDmxInput(const RDKey& device, ObjectIssues& record) const
{
    if (device.type != RemoteDevice::Zek84)
        return;
    Archive::ConstObjectPtr<RemoteDevice> remote = deviceOfReference(device);
    if (remote && remote->getSerialMode() != 4)
        record.messages << tr("The serial port of %1 must be set to DMX Input").arg(IssueText::remoteDeviceTypeName(device));
}

void IssueTracker::checkDaliPowerReporting(qint32 interfaceId, ObjectIssues& record) const
{
    const DaliInterfaceOwner owner = UsageTracker::daliInterfaceOwner(interfaceId);
    if (owner.arrayId != 20)
        return;
    Archive::ConstObjectPtr<RemoteDevice> device(Archive::getObject(20, quint32(owner.objectId)));
    if (device && device->getType() == RemoteDevice::ZekD4)
        record.messages << tr("The remote device associated with %1 cannot report incorrect DALI power")
                               .arg(IssueText::daliInterfaceDisplayName(interfaceId));
}

void IssueTracker::checkDali2Support(qint32 interfaceId, ObjectIssues& record) const
{
    const DaliInterfaceOwner owner = UsageTracker::daliInterfaceOwner(interfaceId);
    if (owner.arrayId == qint32(Controller::ArrayId)) {
        Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(owner.objectId)));
        if (controller && controller->getType() == ControllerTypes::Wnf)
            record.messages << tr("The controller associated with %1 does not support DALI2")
                                   .arg(IssueText::daliInterfaceDisplayName(interfaceId));
    } else if (owner.arrayId == 20) {
        Archive::ConstObjectPtr<RemoteDevice> device(Archive::getObject(20, quint32(owner.objectId)));
        if (device && device->getType() == RemoteDevice::ZekD)
            record.messages << tr("The remote device associated with %1 does not support DALI2")
                                   .arg(IssueText::daliInterfaceDisplayName(interfaceId));
    }
}

void IssueTracker::checkEdmxPassThrough(qint32 controllerReference, const Controller* controller, quint32 bus,
                                        ObjectIssues& record) const
{
    if (controllerReference == ControllerRef::Any) {
        if (!Archive::findArray(Controller::ArrayId))
            return;
        bool any = false, allQmz = true, someLack = false;
        for (Archive::ArrayPtr array = Archive::getArray(Controller::ArrayId); array.next();) {
            Archive::ConstObjectPtr<Controller> c(array.current());
            if (!c)
                continue;
            any = true;
            allQmz &= c->getType() == ControllerTypes::Qmz || c->getType() == ControllerTypes::QmzPlus;
            if (bus != 0 && !c->hasEdmxPassThroughBusNumber(qint32(bus)))
                someLack = true;
        }
        if (any && allQmz)
            record.messages << tr("eDMX pass-through is not supported on QMZ family controllers");
        else if (someLack)
            record.messages << tr("Not all controllers support this output bus.");
        return;
    }
    if (!controller)
        return;
    const quint8 type = controller->getType();
    if (type == ControllerTypes::Kvd || type == ControllerTypes::KvdX || type == ControllerTypes::Wnf) {
        const QString name = controllerDisplayName(controller->objectId);
        if (bus != 0 && !controller->hasEdmxPassThroughBusNumber(qint32(bus)))
            record.messages << tr("%1 does not support this bus.").arg(name);
        if (type == ControllerTypes::Wnf && !controller->hasExt())
            record.messages << tr("eDMX pass-through requires %1 to be configured with an %2").arg(name, expansionName());
    } else {
        record.messages << tr("eDMX pass-through is not supported on QMZ family controllers");
    }
}

ObjectIssues IssueTracker::checkTrigger(quint32 triggerId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, triggerId));
    if (!trigger)
        return record;
    const TriggerData& data = trigger->triggerData();
    const ResolvedController resolved = resolveController(data.controller(), data.device, m_networkPrimary);
    const Controller* controller = resolved.get();
    const auto controllerName = [&] { return IssueText::controllerReferenceName(resolved.id); };
    const bool remote = isRemoteSource(data);
    const quint8 input = data.parameters.input.number;
    QStringList& m = record.messages;

    switch (data.type()) {
    case TriggerData::Astronomical:
        if (!m_locationSet) {
            m << tr("Location hasn't been set in Project Properties");
            record.target = Archive::ObjectTag(0, 0, 0);
        }
        break;
    case TriggerData::DigitalInput:
        if (!remote) {
            if (!controller)
                break;
            if (hasOwnIoPorts(*controller)) {
                if (input != 255 && controllerPortType(*controller, input) == AnalogPort)
                    m << tr("Input %1 must be configured as a digital input or contact closure").arg(input + 1);
                checkDigitalInputTimings(controller, data.parameters.input.state, record);
            } else if (controller->getType() == ControllerTypes::Wnf) {
                m << tr("%1 must be configured to have an %2").arg(controllerName(), expansionName());
            } else {
                m << tr("%1 doesn't support Digital Input").arg(controllerName());
            }
        } else if (checkDeviceReference(data.device, record, true)) {
            if (Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device)) {
                const QString name = IssueText::remoteDeviceDisplayName(device->objectId);
                if (input != 255 && devicePortType(*device, input) == AnalogPort)
                    m << tr("Input %1 of %2 must be configured as a digital input or contact closure").arg(input + 1).arg(name);
                if (data.parameters.input.state == 2 && device->getHeldTimeout() == 0)
                    m << tr("%1 must be configured to have a held timeout for digital inputs").arg(name);
                if (data.parameters.input.state == 3 && device->getRepeatInterval() == 0)
                    m << tr("%1 must be configured to have a repeat interval for digital inputs").arg(name);
            }
        }
        break;
    case TriggerData::AnalogInput:
        if (!remote) {
            if (!controller)
                break;
            if (hasOwnIoPorts(*controller)) {
                const auto port = controllerPortType(*controller, input);
                if (input != 255 && port && *port != AnalogPort)
                    m << tr("Input %1 must be configured as an analog input").arg(input + 1);
            } else if (controller->getType() == ControllerTypes::Wnf) {
                m << tr("%1 must be configured to have an %2").arg(controllerName(), expansionName());
            } else {
                m << tr("%1 doesn't support Analog Input").arg(controllerName());
            }
        } else if (checkDeviceReference(data.device, record, true)) {
            if (Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device)) {
                const auto port = devicePortType(*device, input);
                if (input != 255 && port && *port != AnalogPort)
                    m << tr("Input %1 of %2 must be configured as an analog input")
                             .arg(input + 1)
                             .arg(IssueText::remoteDeviceDisplayName(device->objectId));
            }
        }
        break;
    case TriggerData::SerialInput:
        if (!remote) {
            if (!checkSerialPort(controller, data.device.number, record))
                m << tr("%1 doesn't support Serial Input").arg(controllerName());
        } else if (checkDeviceReference(data.device, record, true)) {
            Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device);
            if (device && device->getSerialMode() == 3)
                m << tr("The serial port of %1 is set to DMX Out").arg(IssueText::remoteDeviceDisplayName(device->objectId));
        }
        if (data.matchString.isEmpty())
            m << tr("Not set to match any data");
        break;
    case TriggerData::EthernetInput:
        if (data.parameters.serial.bus == 0xFFFF)
            m << tr("Source is not set");
        if (data.matchString.isEmpty())
            m << tr("Not set to match any data");
        break;
    case TriggerData::DmxInput:
        if (remote) {
            if (checkDeviceReference(data.device, record, true))
                checkRemoteDmxInput(data.device, record);
        } else {
            checkControllerDmxInput(controller, record);
        }
        break;
    case TriggerData::MidiInput:
        if (remote)
            checkDeviceReference(data.device, record, true);
        else if (controller && controller->getType() != ControllerTypes::Kvd)
            m << tr("%1 doesn't support MIDI In").arg(controllerName());
        if (data.midiMessages.empty()) {
            m << tr("Not set to match any data");
        } else {
            for (const MidiMessage& message : data.midiMessages) {
                if (message.kind == Midi::NoteOn && message.data.size() == 2 && message.data[1] == 0)
                    m << tr("Note On with zero velocity will never match");
            }
        }
        break;
    case TriggerData::AudioInput:
        if (checkDeviceReference(data.device, record, true) && data.device.number != 0) {
            if (Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device)) {
                const QString name = IssueText::remoteDeviceDisplayName(device->objectId);
                if (!device->isZekaAudioEnabled())
                    m << tr("%1 must be configured as an Audio input device").arg(name);
                else if (data.parameters.input.band > device->getZekaBandsOrChannel())
                    m << tr("%1 doesn't provide frequency band %2").arg(name).arg(data.parameters.input.band);
            }
        }
        break;
    case TriggerData::DaliInput:
        if (data.getDaliInterfaceId() == -1)
            m << tr("No DALI interface is selected");
        break;
    case TriggerData::DaliBusPower:
        if (data.getDaliInterfaceId() == -1)
            m << tr("No DALI interface is selected");
        else if (data.parameters.dali.first == 1)
            checkDaliPowerReporting(data.getDaliInterfaceId(), record);
        break;
    case TriggerData::DaliBallastErrors:
        if (data.getDaliInterfaceId() == -1)
            m << tr("No DALI interface is selected");
        if (data.parameters.dali.first == 0)
            m << tr("No error has been selected to check");
        break;
    case TriggerData::RemoteDeviceOnline:
    case TriggerData::RemoteDeviceOffline:
    case TriggerData::ButtonEvent:
        checkDeviceReference(data.device, record, true);
        break;
    case TriggerData::TouchButtonEvent:
    case TriggerData::TouchSliderMove:
    case TriggerData::TouchColourChange:
    case TriggerData::TouchPageChange:
    case TriggerData::TouchKeypadCode:
    case TriggerData::Temperature:
    case TriggerData::TouchActivity:
        checkTouchDeviceSelection(data.device, controller, record, tr("trigger"), 0xFFFF);
        switch (data.type()) {
        case TriggerData::TouchButtonEvent:
            checkTouchControlKey(controller, data.device, data.matchString, 1, Trigger::ArrayId, record);
            break;
        case TriggerData::TouchSliderMove:
            checkTouchControlKey(controller, data.device, data.matchString, 2, Trigger::ArrayId, record);
            break;
        case TriggerData::TouchColourChange:
            checkTouchControlKey(controller, data.device, data.matchString, 3, Trigger::ArrayId, record);
            break;
        case TriggerData::TouchKeypadCode:
            checkTouchControlKey(controller, data.device, data.matchString, 4, Trigger::ArrayId, record);
            break;
        case TriggerData::TouchPageChange:
            checkTouchPageName(controller, data.device, data.matchString, record);
            break;
        default:
            break;
        }
        break;
    case TriggerData::VereziziIndicator:
        if (!m_vereziziSet)
            m << tr("Verezizi processor IP address has not been set");
        break;
    case TriggerData::IoModule: {
        const IoModuleRecord* io = data.ioModuleRecord();
        if (!io || io->instanceNumber == IoModuleRecord::NoInstance)
            m << tr("A module instance hasn't been set");
        else
            m += IoM::getTriggerConditionActionIssues(Archive::ObjectTag(0, Trigger::ArrayId, triggerId));
        break;
    }
    case TriggerData::DmxInputState:
        checkControllerDmxInput(controller, record);
        break;
    case TriggerData::ControllerOnline:
    case TriggerData::ControllerOffline: {
        int controllers = 0;
        qint32 numbered = -1;
        const quint32 number = data.parameters.touch.controller;
        if (Archive::findArray(Controller::ArrayId)) {
            for (Archive::ArrayPtr array = Archive::getArray(Controller::ArrayId); array.next();) {
                ++controllers;
                Archive::ConstObjectPtr<Controller> c(array.current());
                if (c && number >= 1 && c->getUserNumber() == qint32(number))
                    numbered = qint32(array.currentId());
            }
        }
        if (controllers == 1) {
            m << tr("Project only contains a single controller");
        } else if (number >= 1 && number <= 99999) {
            if (numbered >= 0 && numbered == resolved.id)
                m << tr("Trigger only evaluated on target device");
            else if (numbered < 0)
                m << tr("%1 not found in project").arg(tr("Controller %1").arg(number));
        }
        break;
    }
    case TriggerData::DaliButtonEvent:
    case TriggerData::DaliOccupancyEvent:
    case TriggerData::DaliIlluminanceEvent:
        if (data.getDaliInterfaceId() == -1)
            m << tr("No DALI interface is selected");
        else
            checkDali2Support(data.getDaliInterfaceId(), record);
        break;
    case TriggerData::RdmPollFinished:
        if (controller && (controller->getType() == ControllerTypes::Qmz || controller->getType() == ControllerTypes::QmzPlus))
            m << tr("RDM polling is not supported on %1").arg(productModelName(controller->getType(), runningEdition(), false));
        break;
    default:
        break;
    }
    return record;
}

ObjectIssues IssueTracker::checkTriggerCondition(quint32 conditionId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<TriggerCondition> condition(Archive::getObject(TriggerCondition::ArrayId, conditionId));
    if (!condition)
        return record;
    const TriggerConditionData& data = condition->conditionData();
    Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, condition->triggerId()));
    qint32 reference = ControllerRef::None;
    if (trigger) {
        reference = trigger->triggerData().conditionController();
        if (reference == ControllerRef::Local)
            reference = trigger->triggerData().controller();
        if (reference == ControllerRef::NetworkPrimary)
            reference = m_networkPrimary;
    }
    Archive::ConstObjectPtr<Controller> controllerPtr;
    if (reference >= 0)
        controllerPtr = Archive::ConstObjectPtr<Controller>(Archive::getObject(Controller::ArrayId, quint32(reference)));
    const Controller* controller = controllerPtr.get();
    const auto controllerName = [&] { return IssueText::controllerReferenceName(reference); };
    const bool local = data.device.type == LocalInputs;
    const quint8 input = data.parameters.input.number;
    QStringList& m = record.messages;

    switch (data.type()) {
    case TriggerConditionData::TimelineRunning:
    case TriggerConditionData::TimelineOnstage:
    case TriggerConditionData::SceneOnstage:
        if (data.parameters.object.id == -1 && data.parameters.object.playbackGroup == -1)
            m << tr("A playback group hasn't been set");
        break;
    case TriggerConditionData::Astronomical:
        if (!m_locationSet) {
            m << tr("Location hasn't been set in Project Properties");
            record.target = Archive::ObjectTag(0, 0, 0);
        }
        break;
    case TriggerConditionData::Script:
        if (data.parameters.object.id == -1) {
            if (data.text.isEmpty())
                m << tr("No script has been specified");
            else if (!LuaController::instance().hasCompiled(TriggerCondition::ArrayId, conditionId))
                m << tr("The script has not compiled. %1")
                         .arg(LuaController::instance().compileErrorText(TriggerCondition::ArrayId, conditionId));
        }
        break;
    case TriggerConditionData::DigitalInput:
    case TriggerConditionData::AnalogInput: {
        const bool digital = data.type() == TriggerConditionData::DigitalInput;
        if (input == 255)
            m << tr("Input number hasn't been set");
        if (!local) {
            if (checkDeviceReference(data.device, record, false) && input != 255) {
                if (Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device)) {
                    const auto port = devicePortType(*device, input);
                    const QString name = IssueText::remoteDeviceDisplayName(device->objectId);
                    if (digital && port == AnalogPort)
                        m << tr("Input %1 of %2 must be configured as a digital input or contact closure").arg(input + 1).arg(name);
                    else if (!digital && port && *port != AnalogPort)
                        m << tr("Input %1 of %2 must be configured as an analog input").arg(input + 1).arg(name);
                }
            }
        } else if (controller) {
            if (hasOwnIoPorts(*controller)) {
                const auto port = input != 255 ? controllerPortType(*controller, input) : std::nullopt;
                if (digital && port == AnalogPort)
                    m << tr("Input %1 must be configured as a digital input or contact closure").arg(input + 1);
                else if (!digital && port && *port != AnalogPort)
                    m << tr("Input %1 must be configured as an analog input").arg(input + 1);
            } else if (controller->getType() == ControllerTypes::Wnf) {
                m << tr("%1 must be configured to have an %2").arg(controllerName(), expansionName());
            } else {
                m << (digital ? tr("%1 doesn't support Digital Input") : tr("%1 doesn't support Analog Input")).arg(controllerName());
            }
        }
        break;
    }
    case TriggerConditionData::DigitalWord:
        if (local) {
            if (!controller)
                break;
            if (hasOwnIoPorts(*controller))
                checkDigitalWordInputs(controller, record);
            else if (controller->getType() == ControllerTypes::Wnf)
                m << tr("%1 must be configured to have an %2").arg(controllerName(), expansionName());
            else
                m << tr("%1 doesn't support Digital Input").arg(controllerName());
        } else if (checkDeviceReference(data.device, record, false)) {
            if (Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device)) {
                const QString name = IssueText::remoteDeviceDisplayName(device->objectId);
                const quint16 ports = RemoteDevice::ioPortCount(device->getType());
                if (ports == 0) {
                    m << tr("Digital Word is not supported on %1").arg(name);
                } else {
                    for (quint16 port = 0; port < ports; ++port) {
                        const quint8 type = device->getPortType(port);
                        if (type != 1 && type != 2) {
                            m << tr("All inputs on %1 should be configured as either digital inputs or contact closures").arg(name);
                            break;
                        }
                    }
                }
            }
        }
        break;
    case TriggerConditionData::DmxInput:
        if (!local) {
            if (checkDeviceReference(data.device, record, true))
                checkRemoteDmxInput(data.device, record);
        } else if (controller) {
            const quint8 source = controller->getDmxInSource();
            switch (controller->getType()) {
            case ControllerTypes::KvdX:
            case ControllerTypes::Wnf:
                if (source == 0)
                    m << tr("%1 isn't configured to receive DMX Input").arg(controllerName());
                break;
            case ControllerTypes::Kvd:
                if (source == 0)
                    m << tr("%1 isn't configured to receive DMX Input").arg(controllerName());
                else if (source == 1 && controller->getSerialMode() != 4)
                    m << tr("The serial port of %1 must be set to DMX Input").arg(controllerName());
                break;
            default:
                m << tr("%1 doesn't support DMX Input").arg(controllerName());
                break;
            }
        }
        break;
    case TriggerConditionData::RemoteDeviceOnline:
        checkDeviceReference(data.device, record, false);
        break;
    case TriggerConditionData::Button:
        checkDeviceReference(data.device, record, false);
        if (input == 0)
            m << tr("Button number hasn't been set");
        break;
    case TriggerConditionData::EdmxPassThroughDetected:
        checkEdmxPassThrough(reference, controller, data.parameters.object.bus, record);
        break;
    case TriggerConditionData::DaliBusPower:
        if (data.getDaliInterfaceId() == -1)
            m << tr("No DALI interface is selected");
        else if (data.parameters.dali.powerState == 1)
            checkDaliPowerReporting(data.getDaliInterfaceId(), record);
        break;
    case TriggerConditionData::DaliBallastErrors:
        if (data.getDaliInterfaceId() == -1)
            m << tr("No DALI interface is selected");
        break;
    case TriggerConditionData::IoModule: {
        const IoModuleRecord* io = data.ioModuleRecord();
        if (!io || io->instanceNumber == IoModuleRecord::NoInstance)
            m << tr("A module instance hasn't been set");
        else
            m += IoM::getTriggerConditionActionIssues(Archive::ObjectTag(0, TriggerCondition::ArrayId, conditionId));
        break;
    }
    case TriggerConditionData::OutputEnabled:
        if (data.parameters.outputProtocol == 0)
            m << tr("A protocol hasn't been selected");
        break;
    case TriggerConditionData::DmxInputDetected:
        checkControllerDmxInput(controller, record);
        break;
    case TriggerConditionData::TouchButtonPressed:
        checkTouchDeviceSelection(data.device, controller, record, tr("condition"), 0xFFFF);
        if (isRemoteModel(data.device.type) && controller) {
            Archive::ConstObjectPtr<RemoteDevice> device = deviceOfReference(data.device);
            if (device && qint32(device->getControllerId()) != reference)
                m << tr("%1 must be a child of %2.").arg(IssueText::remoteDeviceTypeName(data.device), controllerName());
        }
        checkTouchControlKey(controller, data.device, data.matchString, 1, TriggerCondition::ArrayId, record);
        break;
    case TriggerConditionData::ControllerOnline: {
        const qint32 number = data.parameters.object.id;
        if (number == 0) {
            m << tr("Controller number hasn't been set");
        } else if (UsageTracker::controllerWithNumber(quint32(number)) < 0) {
            bool found = false;
            if (Archive::findArray(Controller::ArrayId)) {
                for (Archive::ArrayPtr array = Archive::getArray(Controller::ArrayId); array.next() && !found;) {
                    Archive::ConstObjectPtr<Controller> c(array.current());
                    found = c && c->getUserNumber() == number;
                }
            }
            if (!found)
                m << tr("%1 not found in project").arg(tr("Controller %1").arg(number));
        }
        break;
    }
    default:
        break;
    }
    return record;
}
