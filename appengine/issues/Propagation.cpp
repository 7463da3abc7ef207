// What each archive change makes the issue checker look at again. Handlers only mark objects
// pending, drop issues that can no longer hold, set the rebuild marks and start the batch
// timer; no check runs inside a handler.

#include "appengine/issues/IssueTracker.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "archive/Transponders.h"
#include "model/ProjectInputs.h"
#include "model/ProjectProperties.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/PatchRecords.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "third_party_devices/ThirdPartyDevice.h"
#include "third_party_devices/advatek/PixLiteConfig.h"

namespace {

constexpr quint32 TriggerArray = 16;
constexpr quint32 ConditionArray = 17;
constexpr quint32 ActionArray = 18;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint32 WnfType = 3;

bool hasObjects(quint32 arrayId)
{
    if (!Archive::findArray(arrayId))
        return false;
    Archive::ArrayPtr array = Archive::getArray(arrayId);
    return array.next();
}

// Action types that can name a device, whose "Device Owner" follows the trigger's device.
bool canTargetDevice(qint32 type)
{
    return type == 20 || type == 22 || type == 23 || type == 29 || type == 30 || (type >= 31 && type <= 37)
           || type == 53;
}

} // namespace

bool IssueTracker::markWhere(quint32 arrayId, const std::function<bool(const Archive::ObjectBase&)>& filter)
{
    if (!Archive::findArray(arrayId))
        return false;
    bool any = false;
    for (Archive::ArrayPtr array = Archive::getArray(arrayId); array.next();) {
        Archive::ConstObjectPtr<> object = array.current();
        if (object && (!filter || filter(*object))) {
            markPending(issueTag(arrayId, array.currentId()));
            any = true;
        }
    }
    return any;
}

namespace {

template <class T>
std::function<bool(const Archive::ObjectBase&)> ofType(std::function<bool(const T&)> test)
{
    return [test = std::move(test)](const Archive::ObjectBase& object) {
        const T* typed = dynamic_cast<const T*>(&object);
        return typed && test(*typed);
    };
}

std::function<bool(const Archive::ObjectBase&)> triggerTypes(std::initializer_list<qint32> types)
{
    std::vector<qint32> list(types);
    return ofType<Trigger>([list](const Trigger& t) {
        return std::find(list.begin(), list.end(), t.triggerData().type()) != list.end();
    });
}

std::function<bool(const Archive::ObjectBase&)> conditionTypes(std::initializer_list<qint32> types)
{
    std::vector<qint32> list(types);
    return ofType<TriggerCondition>([list](const TriggerCondition& c) {
        return std::find(list.begin(), list.end(), c.conditionData().type()) != list.end();
    });
}

std::function<bool(const Archive::ObjectBase&)> actionTypes(std::initializer_list<qint32> types)
{
    std::vector<qint32> list(types);
    return ofType<TriggerAction>([list](const TriggerAction& a) {
        return std::find(list.begin(), list.end(), a.actionData().type()) != list.end();
    });
}

} // namespace

void IssueTracker::attachHandlers()
{
    const auto watchObject = [this](quint32 arrayId, quint32 objectId, void (IssueTracker::*handler)(const Archive::ObjectChangeSignal&)) {
        if (!Archive::findArray(arrayId))
            return;
        auto transponder = std::make_unique<Archive::ObjectTransponder>(arrayId, objectId);
        transponder->callback = [this, handler](const Archive::ObjectChangeSignal& signal) { (this->*handler)(signal); };
        m_objectTransponders.push_back(std::move(transponder));
    };
    watchObject(0, 0, &IssueTracker::onProjectPropertiesChanged);
    watchObject(0, 3, &IssueTracker::onTimecodeBusesChanged);
    watchObject(0, 4, &IssueTracker::onAudioBusesChanged);
    watchObject(0, 5, &IssueTracker::onEthernetSourcesChanged);
    watchObject(37, 22, &IssueTracker::onTimelineUsageChanged);

    const auto watchArray = [this](quint32 arrayId, std::function<void(const Archive::ArrayChangeSignal&)> handler) {
        if (!Archive::findArray(arrayId))
            return;
        auto transponder = std::make_unique<Archive::ArrayTransponder>(arrayId);
        transponder->callback = std::move(handler);
        m_transponders.push_back(std::move(transponder));
    };
    const auto generic = [this](bool hook) {
        return [this, hook](const Archive::ArrayChangeSignal& signal) { onArrayChanged(signal, hook); };
    };
    const auto member = [this](void (IssueTracker::*handler)(const Archive::ArrayChangeSignal&)) {
        return [this, handler](const Archive::ArrayChangeSignal& signal) { (this->*handler)(signal); };
    };
    watchArray(2, member(&IssueTracker::onFixturesChanged));
    watchArray(7, generic(false));
    watchArray(8, member(&IssueTracker::onPixelMatricesChanged));
    watchArray(11, member(&IssueTracker::onFontsChanged));
    watchArray(14, member(&IssueTracker::onTimelinesChanged));
    watchArray(TriggerArray, member(&IssueTracker::onTriggersChanged));
    watchArray(ConditionArray, member(&IssueTracker::onTriggerConditionsChanged));
    watchArray(ActionArray, member(&IssueTracker::onTriggerActionsChanged));
    watchArray(Controller::ArrayId, member(&IssueTracker::onControllersChanged));
    watchArray(RemoteDeviceArray, member(&IssueTracker::onRemoteDevicesChanged));
    watchArray(21, generic(false));
    watchArray(22, generic(false));
    watchArray(24, member(&IssueTracker::onInterfacePagesChanged));
    watchArray(26, member(&IssueTracker::onInterfaceControlsChanged));
    watchArray(29, generic(false));
    watchArray(Universe::ArrayId, member(&IssueTracker::onUniversesChanged));
    watchArray(36, member(&IssueTracker::onCompositionsChanged));
    watchArray(38, member(&IssueTracker::onPixtureContainersChanged));
    watchArray(39, generic(false));
    watchArray(40, [this](const Archive::ArrayChangeSignal& signal) {
        requeueModuleDependents();
        onArrayChanged(signal, false);
    });
    watchArray(41, [this](const Archive::ArrayChangeSignal& signal) {
        requeueModuleDependents();
        onArrayChanged(signal, false);
    });
    watchArray(42, member(&IssueTracker::onProjectReplicationsChanged));
    watchArray(43, generic(false));
    watchArray(54, member(&IssueTracker::onPlaybackGroupsChanged));
    watchArray(55, generic(false));
    watchArray(57, member(&IssueTracker::onEdmxPassThroughBusesChanged));
    watchArray(ThirdPartyDevice::ArrayId, generic(false));
}

void IssueTracker::onProjectPropertiesChanged(const Archive::ObjectChangeSignal& signal)
{
    Archive::ConstObjectPtr<ProjectProperties> properties(signal.newObject);
    if (!properties)
        return;
    bool queued = false;
    const LocationData& location = properties->getLocation();
    const bool locationSet = location.latitude.flag != 0xFF && location.longitude.flag != 0xFF;
    if (locationSet != m_locationSet) {
        m_locationSet = locationSet;
        queued |= markWhere(TriggerArray, triggerTypes({TriggerData::Astronomical}));
        queued |= markWhere(ConditionArray, conditionTypes({TriggerConditionData::Astronomical}));
        queued |= markWhere(Timeline::ArrayId, ofType<Timeline>([](const Timeline& t) { return !t.waypoints().empty(); }));
    }
    const bool vereziziSet = properties->getParadigmProcessorIPAddress() != 0;
    if (vereziziSet != m_vereziziSet) {
        m_vereziziSet = vereziziSet;
        queued |= markWhere(ActionArray, actionTypes({TriggerActionData::SendVereziziAction}));
        // The Verezizi Indicator trigger reads the same setting.
        queued |= markWhere(TriggerArray, triggerTypes({TriggerData::VereziziIndicator}));
    }
    const qint32 primary = qint32(properties->getNetworkPrimaryId());
    if (primary != m_networkPrimary) {
        const qint32 old = m_networkPrimary;
        // The old primary's placeholder users are found while it still is the primary.
        if (old >= 0) {
            markPending(issueTag(Controller::ArrayId, quint32(old)));
            requeueControllerDependents(quint32(old));
        }
        m_networkPrimary = primary;
        if (primary >= 0) {
            markPending(issueTag(Controller::ArrayId, quint32(primary)));
            requeueControllerDependents(quint32(primary));
        }
        startBatchTimer();
        return;
    }
    if (queued)
        startBatchTimer();
}

namespace {

template <class Buses>
std::vector<int> changedBuses(const Archive::ObjectChangeSignal& signal, int count)
{
    Archive::ConstObjectPtr<Buses> before(signal.oldObject), after(signal.newObject);
    std::vector<int> changed;
    for (int bus = 0; bus < count; ++bus) {
        const bool was = before && before->isUsed(bus);
        const bool is = after && after->isUsed(bus);
        if (was != is)
            changed.push_back(bus);
    }
    return changed;
}

} // namespace

void IssueTracker::onTimecodeBusesChanged(const Archive::ObjectChangeSignal& signal)
{
    const std::vector<int> buses = changedBuses<TimecodeBuses>(signal, TimecodeBuses::BusCount);
    for (int bus : buses) {
        const Usage::Bits timelines = UsageTracker::timelinesOfTimeSource(quint8(100 + bus));
        for (auto t = timelines.find_first(); t != Usage::Bits::npos; t = timelines.find_next(t))
            markPending(issueTag(Timeline::ArrayId, quint32(t)));
    }
    if (!buses.empty())
        startBatchTimer();
}

void IssueTracker::onAudioBusesChanged(const Archive::ObjectChangeSignal& signal)
{
    const std::vector<int> buses = changedBuses<AudioBuses>(signal, AudioBuses::BusCount);
    for (int bus : buses) {
        const Usage::Bits timelines = UsageTracker::timelinesOfTimeSource(quint8(200 + bus));
        for (auto t = timelines.find_first(); t != Usage::Bits::npos; t = timelines.find_next(t))
            markPending(issueTag(Timeline::ArrayId, quint32(t)));
    }
    if (!buses.empty())
        startBatchTimer();
}

void IssueTracker::onEthernetSourcesChanged(const Archive::ObjectChangeSignal&)
{
    if (m_networkPrimary == -1)
        return;
    markPending(issueTag(Controller::ArrayId, quint32(m_networkPrimary)));
    startBatchTimer();
}

void IssueTracker::onTimelineUsageChanged(const Archive::ObjectChangeSignal&)
{
    // The next batch rebuilds the set; this change alone starts no batch.
    markUnusedFonts();
}

void IssueTracker::onFixturesChanged(const Archive::ArrayChangeSignal& signal)
{
    onArrayChanged(signal, false);
    markUnpatched();
}

void IssueTracker::onPixtureContainersChanged(const Archive::ArrayChangeSignal& signal)
{
    onArrayChanged(signal, false);
    markUnpatched();
}

void IssueTracker::onFontsChanged(const Archive::ArrayChangeSignal& signal)
{
    onArrayChanged(signal, false);
    markUnusedFonts();
}

void IssueTracker::onPixelMatricesChanged(const Archive::ArrayChangeSignal&)
{
    const bool any = markWhere(Controller::ArrayId, ofType<Controller>([](const Controller& c) {
        return c.getDviPixelMatrixId() != -1;
    }));
    if (any)
        startBatchTimer();
}

void IssueTracker::onTimelinesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (signal.changes) {
        for (const Archive::ArrayObjectChange& change : *signal.changes) {
            Archive::ConstObjectPtr<Timeline> before(change.oldObject()), after(change.newObject());
            if (!before || !after || before->getLength() == after->getLength())
                continue;
            const quint32 timelineId = change.objectId;
            markWhere(ActionArray, ofType<TriggerAction>([timelineId](const TriggerAction& a) {
                const TriggerActionData& data = a.actionData();
                return data.type() == TriggerActionData::SetTimelinePosition
                       && data.parameters.object.id == qint32(timelineId)
                       && data.parameters.object.position.kind == TriggerActionData::TimelinePosition::Time;
            }));
        }
    }
    onArrayChanged(signal, false);
}

void IssueTracker::onTriggersChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    requeueModuleDependents();
    bool any = false;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ObjectTag tag = issueTag(TriggerArray, change.objectId);
        Archive::ConstObjectPtr<Trigger> before(change.oldObject()), after(change.newObject());
        any = true;
        if (!after) {
            clearObjectIssues(tag);
            continue;
        }
        if (before) {
            const TriggerData& was = before->triggerData();
            const TriggerData& is = after->triggerData();
            if (was.type() != is.type() || before->getIoMTypeIndex() != after->getIoMTypeIndex())
                clearObjectIssues(tag);
            if (!(was.device.type == is.device.type && was.device.number == is.device.number)) {
                for (quint32 conditionId : after->getConditionIds())
                    markPending(issueTag(ConditionArray, conditionId));
            }
            for (quint32 actionId : after->getActionIds()) {
                Archive::ConstObjectPtr<TriggerAction> action(Archive::getObject(ActionArray, actionId));
                if (action && canTargetDevice(action->actionData().type())
                    && action->actionData().controller() == ControllerRef::DeviceOwner)
                    markPending(issueTag(ActionArray, actionId));
            }
        }
        markPending(tag);
    }
    if (any)
        startBatchTimer();
}

void IssueTracker::onTriggerConditionsChanged(const Archive::ArrayChangeSignal& signal)
{
    requeueModuleDependents();
    onArrayChanged(signal, true);
}

void IssueTracker::onTriggerActionsChanged(const Archive::ArrayChangeSignal& signal)
{
    requeueModuleDependents();
    onArrayChanged(signal, true);
}

void IssueTracker::requeueModuleDependents()
{
    markResourceUse();
    markWhere(TriggerArray, triggerTypes({TriggerData::SerialInput, TriggerData::IoModule}));
    markWhere(ConditionArray, conditionTypes({TriggerConditionData::IoModule}));
    markWhere(ActionArray, actionTypes({TriggerActionData::OutputSerial, TriggerActionData::OutputDigital,
                                        TriggerActionData::IoModule}));
    markWhere(40, {});
    markWhere(41, {});
}

void IssueTracker::requeueEdmxPassThroughConditions()
{
    markWhere(ConditionArray, conditionTypes({TriggerConditionData::EdmxPassThroughDetected}));
}

void IssueTracker::requeueEdmxPassThroughActions()
{
    markWhere(ActionArray, actionTypes({TriggerActionData::ToggleEdmxPassThrough}));
}

void IssueTracker::onControllersChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    bool timer = false;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        Archive::ConstObjectPtr<Controller> before(change.oldObject()), after(change.newObject());
        if (before && after && ((before->getDmxRefreshRate() == 3) != (after->getDmxRefreshRate() == 3))) {
            for (quint32 deviceId : *UsageTracker::remoteDeviceUsers(qint32(change.objectId))) {
                markPending(issueTag(RemoteDeviceArray, deviceId));
                timer = true;
            }
        }
        const bool wnf = (before && before->getType() == WnfType) || (after && after->getType() == WnfType);
        const bool createdOrDeleted = !before || !after;
        const qint32 oldNumber = before ? before->getUserNumber() : -1;
        const qint32 newNumber = after ? after->getUserNumber() : -1;
        const auto numberMatches = [&](qint64 number) { return number == oldNumber || number == newNumber; };

        markWhere(ConditionArray, ofType<TriggerCondition>([&](const TriggerCondition& c) {
            const TriggerConditionData& data = c.conditionData();
            switch (data.type()) {
            case TriggerConditionData::EdmxPassThroughDetected:
                return true;
            case TriggerConditionData::TouchButtonPressed:
                return wnf && (data.device.type == 255 || data.device.type == 100);
            case TriggerConditionData::ControllerOnline:
                return numberMatches(data.parameters.object.id);
            default:
                return false;
            }
        }));
        markWhere(TriggerArray, ofType<Trigger>([&](const Trigger& t) {
            const TriggerData& data = t.triggerData();
            const qint32 type = data.type();
            if (type >= TriggerData::TouchButtonEvent && type <= TriggerData::TouchActivity)
                return wnf && (data.device.type == 255 || (data.device.type == 100 && data.controller() == ControllerRef::Any));
            if (type == TriggerData::ControllerOnline || type == TriggerData::ControllerOffline) {
                const quint32 number = data.parameters.touch.controller;
                return number < 1 || number > 99999 || createdOrDeleted || numberMatches(number);
            }
            return false;
        }));
        bool edmxActions = false;
        markWhere(ActionArray, ofType<TriggerAction>([&](const TriggerAction& a) {
            const TriggerActionData& data = a.actionData();
            const qint32 type = data.type();
            if ((type >= 31 && type <= 37) || type == 53)
                return wnf && (data.device.type == 255 || (data.device.type == 100 && data.controller() == ControllerRef::Any));
            if (type == TriggerActionData::ToggleEdmxPassThrough)
                edmxActions = true;
            return false;
        }));
        if (edmxActions)
            requeueEdmxPassThroughActions();
    }
    onArrayChanged(signal, true);
    if (timer)
        startBatchTimer();
}

void IssueTracker::onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal)
{
    onArrayChanged(signal, false);
    const bool any = markWhere(TriggerArray, {}) | markWhere(ConditionArray, {}) | markWhere(ActionArray, {});
    if (any)
        startBatchTimer();
}

void IssueTracker::onInterfacePagesChanged(const Archive::ArrayChangeSignal& signal)
{
    const bool any = markWhere(TriggerArray, triggerTypes({TriggerData::TouchPageChange}))
                     | markWhere(ActionArray, actionTypes({TriggerActionData::SetTouchPage}));
    if (any)
        startBatchTimer();
    onArrayChanged(signal, false);
}

void IssueTracker::onInterfaceControlsChanged(const Archive::ArrayChangeSignal& signal)
{
    const bool any =
        markWhere(TriggerArray, triggerTypes({TriggerData::TouchButtonEvent, TriggerData::TouchSliderMove,
                                              TriggerData::TouchColourChange, TriggerData::TouchKeypadCode}))
        | markWhere(ConditionArray, conditionTypes({TriggerConditionData::TouchButtonPressed}))
        | markWhere(ActionArray, actionTypes({TriggerActionData::SetTouchControlValue, TriggerActionData::SetTouchControlState,
                                              TriggerActionData::SetTouchControlCaption,
                                              TriggerActionData::SetTouchButtonPressed}));
    if (any)
        startBatchTimer();
    onArrayChanged(signal, true);
}

void IssueTracker::onCompositionsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (markWhere(Timeline::ArrayId, {}))
        startBatchTimer();
    onArrayChanged(signal, false);
}

void IssueTracker::onProjectReplicationsChanged(const Archive::ArrayChangeSignal&)
{
    const bool any = markWhere(Controller::ArrayId, {}) | markWhere(RemoteDeviceArray, {});
    if (any)
        startBatchTimer();
}

void IssueTracker::onPlaybackGroupsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (signal.changes) {
        for (const Archive::ArrayObjectChange& change : *signal.changes) {
            if (!change.newSlot.object)
                clearObjectIssues(issueTag(54, change.objectId));
        }
    }
    // Names must differ across groups, so any change can affect every group.
    if (markWhere(54, {}))
        startBatchTimer();
}

void IssueTracker::onEdmxPassThroughBusesChanged(const Archive::ArrayChangeSignal&)
{
    requeueEdmxPassThroughActions();
    requeueEdmxPassThroughConditions();
    if (hasObjects(ActionArray) || hasObjects(ConditionArray))
        startBatchTimer();
}

void IssueTracker::universeOwnerStep(const Archive::ObjectBase& object, bool& timer)
{
    const auto* universe = dynamic_cast<const Universe*>(&object);
    if (!universe || universe->getControllerId() < 0)
        return;
    Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(universe->getControllerId())));
    if (controller && controller->getType() == WnfType && controller->hasActiveEdmxPassThroughBus()) {
        markPending(issueTag(Controller::ArrayId, quint32(universe->getControllerId())));
        timer = true;
    }
}

void IssueTracker::universeAdvatekStep(const Archive::ObjectBase& object, bool& timer)
{
    const auto* universe = dynamic_cast<const Universe*>(&object);
    if (!universe || !Archive::findArray(ThirdPartyDevice::ArrayId))
        return;
    const Patch::UniverseKey& key = universe->getKey();
    for (Archive::ArrayPtr array = Archive::getArray(ThirdPartyDevice::ArrayId); array.next();) {
        Archive::ConstObjectPtr<ThirdPartyDevice> device(array.current());
        if (!device || !device->isPixLite())
            continue;
        const quint16 wanted = device->outputProtocol == 0 ? Patch::ProtocolSacn
                               : device->outputProtocol == 1 ? Patch::ProtocolArtNet
                                                             : Patch::ProtocolNone;
        if (wanted == Patch::ProtocolNone || key.type != wanted)
            continue;
        const Advatek::PixLiteConfig* config = device->pixLiteConfig();
        if (!config)
            continue;
        const quint32 ports = config->portCount();
        for (quint32 port = 0; port < ports; ++port) {
            const auto [first, last] = config->portSpan(port);
            if (key.getNumber() >= first && key.getNumber() <= last && last != 0) {
                markPending(issueTag(ThirdPartyDevice::ArrayId, array.currentId()));
                timer = true;
                break;
            }
        }
    }
}

void IssueTracker::onUniversesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    bool timer = false;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        Archive::ConstObjectPtr<Universe> before(change.oldObject()), after(change.newObject());
        const Archive::ObjectTag tag = issueTag(Universe::ArrayId, change.objectId);
        const auto patched = [](const Universe& u) { return !u.fixtureRecords().empty() || !u.pixtureRecords().empty(); };
        if (after && !before) {
            markPending(tag);
            timer = true;
            universeOwnerStep(*after, timer);
            universeAdvatekStep(*after, timer);
            if (patched(*after))
                markUnpatched();
        } else if (before && !after) {
            clearObjectIssues(tag);
            universeOwnerStep(*before, timer);
            universeAdvatekStep(*before, timer);
            if (patched(*before)) {
                markUnpatched();
                timer = true;
            }
        } else if (before && after) {
            markPending(tag);
            timer = true;
            if (before->getControllerId() != after->getControllerId()) {
                universeOwnerStep(*before, timer);
                universeAdvatekStep(*before, timer);
                universeOwnerStep(*after, timer);
                universeAdvatekStep(*after, timer);
            } else if (!(before->getKey() == after->getKey())) {
                universeOwnerStep(*after, timer);
                universeAdvatekStep(*after, timer);
            }
            if (before->fixtureRecords() != after->fixtureRecords() || before->pixtureRecords() != after->pixtureRecords())
                markUnpatched();
        }
    }
    if (timer)
        startBatchTimer();
}
