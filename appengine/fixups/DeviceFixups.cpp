// The steps of the load fix-up pass that repair and upgrade network devices, the patch and the
// project settings. Each reads through committed or in-edit views first and edits an object only
// when a repair applies, so a sound project is left untouched.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"
#include "appengine/fixups/ProjectObjects.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "model/Composition.h"
#include "model/FreeUserNumbers.h"
#include "model/Layout.h"
#include "model/fixtures/Fixture.h"
#include "model/LegacyStreamedData.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace LoadFixupSteps {

namespace {

constexpr quint32 MiscArray = 0;
constexpr quint32 DaliInterfaceArray = 12;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint32 LayoutArray = 23;
constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;
constexpr quint32 BackgroundArray = 51;

// Device selectors: (type byte, index).
constexpr RDKey UnsetSelector{DeviceKind::NoDevice, 1};   // 511
constexpr RDKey OwnInputsSelector{DeviceKind::OwnInputs, 1}; // 356

constexpr quint32 ControllerFlagBit = 0x80;

bool isRemoteDeviceAction(qint32 type) { return (type >= 31 && type <= 37) || type == 53; }
bool isRemoteDeviceTrigger(qint32 type) { return type >= 22 && type <= 28; }

} // namespace

// ---- Step 3: touch stations that old versions stored as controllers

void touchStationControllers(LoadFixupContext& c)
{
    if (!c.below(618) || !c.legacy || c.legacy->touchStationControllers.empty())
        return;

    struct Converted {
        quint32 deviceId = 0;
        quint8 number = 0;
        RDKey key;
    };
    std::map<quint32, Converted> byControllerId;
    std::map<qint32, Converted> byControllerNumber;

    for (const auto& [controllerId, station] : c.legacy->touchStationControllers) {
        if (station.identityValue == 0xFFFFFFFFu)
            continue;
        const Archive::ConstObjectPtr<> slot = Archive::getObjectInContext(Controller::ArrayId, controllerId, c.databaseId);
        if (!slot)
            throw Archive::archive_exception(12, controllerId, Controller::ArrayId, c.databaseId);
        const Archive::ConstObjectPtr<Controller> controller(slot);
        if (!controller)
            continue;
        quint8 letter = 0;
        switch (controller->getType()) {
        case ControllerTypes::Wnq: letter = RemoteDevice::Wnq; break;
        case ControllerTypes::Wnq5: letter = RemoteDevice::Wnq5; break;
        case ControllerTypes::Wnq8: letter = RemoteDevice::Wnq8; break;
        default: continue;
        }
        if (station.identityValue > 255) {
            note(c, QStringLiteral("Touch station controller %1 kept: its device number %2 is out of range")
                        .arg(controllerId)
                        .arg(station.identityValue));
            continue;
        }
        const quint8 number = quint8(station.identityValue);
        auto* device = new RemoteDevice(RDKey{letter, number});
        device->setNormalBrightness(station.a);
        device->setInactiveBrightness(station.b);
        device->setInactiveTimeout(station.c);
        device->setScreenOffTimeout(station.d);
        device->setAutoBrightness(station.e != 0);
        device->setWakeOnProximity(station.f != 0);
        device->setInterfaceConfigurationId(station.g);
        const QString serial = controller->getSerialNumber(0);
        if (!serial.isEmpty())
            device->setSerialNumber(serial, 0);
        device->setUserName(controller->getUserName());
        Archive::ObjectPtr object(device);
        Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
        Archive::addObject(RemoteDeviceArray, deviceId, object, c.databaseId);
        const Converted converted{deviceId, number, device->key()};
        byControllerId[controllerId] = converted;
        byControllerNumber[controller->getUserNumber()] = converted;
        Archive::removeObject(Controller::ArrayId, slot, c.databaseId);
    }

    // Triggers, their type-21 conditions and their actions follow the new devices.
    auto triggers = iterate<Trigger>(Trigger::ArrayId, c);
    while (triggers.next()) {
        const Trigger& trigger = *triggers.current();
        const quint32 triggerId = triggers.currentId();
        RDKey selector = UnsetSelector;
        TriggerData data = trigger.triggerData();
        bool changed = false;
        if (!byControllerNumber.empty()) {
            if (auto it = byControllerNumber.find(data.controller()); it != byControllerNumber.end()) {
                data.setController(it->second.number);
                changed = true;
            }
            if (auto it = byControllerNumber.find(data.conditionController()); it != byControllerNumber.end()) {
                data.setConditionController(it->second.number);
                selector = it->second.key;
                changed = true;
            }
        }
        if (changed) {
            Archive::ObjectPtr holder;
            if (Trigger* edited = edit<Trigger>(Trigger::ArrayId, triggerId, c, holder))
                edited->setTriggerData(data);
        }
        for (const quint32 conditionId : trigger.getConditionIds()) {
            const auto condition = lookup<TriggerCondition>(TriggerCondition::ArrayId, conditionId, c);
            if (!condition || condition->conditionData().type() != 21 || condition->conditionData().device == selector)
                continue;
            Archive::ObjectPtr holder;
            if (TriggerCondition* edited = edit<TriggerCondition>(TriggerCondition::ArrayId, conditionId, c, holder)) {
                TriggerConditionData conditionData = edited->conditionData();
                conditionData.device = selector;
                edited->setConditionData(conditionData);
            }
        }
        if (byControllerNumber.empty())
            continue;
        for (const quint32 actionId : trigger.getActionIds()) {
            const auto action = lookup<TriggerAction>(TriggerAction::ArrayId, actionId, c);
            if (!action)
                continue;
            const auto it = byControllerNumber.find(action->actionData().controller());
            if (it == byControllerNumber.end())
                continue;
            Archive::ObjectPtr holder;
            TriggerAction* edited = edit<TriggerAction>(TriggerAction::ArrayId, actionId, c, holder);
            if (!edited)
                continue;
            TriggerActionData actionData = edited->actionData();
            actionData.setController(it->second.number);
            if (isRemoteDeviceAction(actionData.type())) {
                actionData.device = it->second.key;
                actionData.setController(ControllerRef::DeviceOwner);
            }
            edited->setActionData(actionData);
        }
    }

    if (byControllerId.empty())
        return;

    // Other uses of a converted controller cannot be carried over: the project is refused.
    ConcatenatingMessageHandler areas;
    auto usedBy = [&](quint32 arrayId, auto member) {
        Archive::ArrayPtr array = Archive::getArrayInContext(arrayId, c.databaseId);
        while (array.next()) {
            if (const auto id = member(array.current()); id && byControllerId.count(*id))
                return true;
        }
        return false;
    };
    if (usedBy(AdjustmentArray, [](const Archive::ConstObjectPtr<>& o) -> std::optional<quint32> {
            if (const auto a = Archive::ConstObjectPtr<Adjustment>(o))
                return a->getControllerNumber();
            return std::nullopt;
        }))
        areas.handleStringMessage(QStringLiteral("Adjustment\n"));
    if (usedBy(CompositionArray, [](const Archive::ConstObjectPtr<>& o) -> std::optional<quint32> {
            if (const auto a = Archive::ConstObjectPtr<Composition>(o))
                return a->getControllerNumber();
            return std::nullopt;
        }))
        areas.handleStringMessage(QStringLiteral("Composition\n"));
    if (usedBy(Universe::ArrayId, [](const Archive::ConstObjectPtr<>& o) -> std::optional<quint32> {
            if (const auto u = Archive::ConstObjectPtr<Universe>(o))
                return quint32(u->getControllerId());
            return std::nullopt;
        }))
        areas.handleStringMessage(QStringLiteral("Universe\n"));
    if (areas.texts().isEmpty())
        return;
    c.critical(text("Unsupported controller assignment"),
               text("This project contains WNQ devices that have been set as controllers in the following areas: \n\n")
                   + areas.joined()
                   + text("\nPlease contact support if you need to continue using this project."));
    throw Archive::archive_exception(9, quint32(-1), quint32(-1), c.databaseId);
}

// ---- Steps 4 and 5: device selectors of remote-device triggers, conditions and actions

namespace {

// Sets a trigger's selector from its controller reference: unset (511) for "any controller",
// the controller's own inputs (356) otherwise. Answers the changed data, or none.
std::optional<TriggerData> withOwnSelector(const TriggerData& data)
{
    TriggerData changed = data;
    changed.device = data.controller() == ControllerRef::Any ? UnsetSelector : OwnInputsSelector;
    if (changed.device == data.device)
        return std::nullopt;
    return changed;
}

} // namespace

void remoteDeviceSelectors618(LoadFixupContext& c)
{
    if (c.version < 618 || c.version > 620)
        return;
    auto triggers = iterate<Trigger>(Trigger::ArrayId, c);
    while (triggers.next()) {
        const TriggerData& current = triggers.current()->triggerData();
        if (current.type() != 27)
            continue;
        TriggerData data = withOwnSelector(current).value_or(current);
        if (data.conditionController() == ControllerRef::DeviceOwner)
            data.setConditionController(ControllerRef::Local);
        if (data.device == current.device && data.conditionController() == current.conditionController())
            continue;
        Archive::ObjectPtr holder;
        if (Trigger* edited = edit<Trigger>(Trigger::ArrayId, triggers.currentId(), c, holder))
            edited->setTriggerData(data);
    }
    auto actions = iterate<TriggerAction>(TriggerAction::ArrayId, c);
    while (actions.next()) {
        const TriggerActionData& data = actions.current()->actionData();
        if (!isRemoteDeviceAction(data.type()) || data.device.type == DeviceKind::OwnInputs
            || data.device.type == DeviceKind::NoDevice || data.controller() == ControllerRef::DeviceOwner)
            continue;
        Archive::ObjectPtr holder;
        if (TriggerAction* edited = edit<TriggerAction>(TriggerAction::ArrayId, actions.currentId(), c, holder)) {
            TriggerActionData changed = data;
            changed.setController(ControllerRef::DeviceOwner);
            edited->setActionData(changed);
        }
    }
}

void unsetDeviceSelectors(LoadFixupContext& c)
{
    if (!c.below(618))
        return;
    auto triggers = iterate<Trigger>(Trigger::ArrayId, c);
    while (triggers.next()) {
        const Trigger& trigger = *triggers.current();
        const TriggerData& current = trigger.triggerData();
        if (!isRemoteDeviceTrigger(current.type()))
            continue;
        if (const auto changed = withOwnSelector(current)) {
            Archive::ObjectPtr holder;
            if (Trigger* edited = edit<Trigger>(Trigger::ArrayId, triggers.currentId(), c, holder))
                edited->setTriggerData(*changed);
        }
        if (current.conditionController() == ControllerRef::Local)
            continue;
        for (const quint32 conditionId : trigger.getConditionIds()) {
            const auto condition = lookup<TriggerCondition>(TriggerCondition::ArrayId, conditionId, c);
            if (!condition || condition->conditionData().type() != 21
                || condition->conditionData().device.type != DeviceKind::NoDevice)
                continue;
            Archive::ObjectPtr holder;
            if (TriggerCondition* edited = edit<TriggerCondition>(TriggerCondition::ArrayId, conditionId, c, holder)) {
                TriggerConditionData data = edited->conditionData();
                data.device.type = DeviceKind::OwnInputs;
                edited->setConditionData(data);
            }
        }
    }
    auto actions = iterate<TriggerAction>(TriggerAction::ArrayId, c);
    while (actions.next()) {
        const TriggerActionData& data = actions.current()->actionData();
        if (!isRemoteDeviceAction(data.type()) || data.controller() == ControllerRef::Any
            || data.device.type != DeviceKind::NoDevice)
            continue;
        Archive::ObjectPtr holder;
        if (TriggerAction* edited = edit<TriggerAction>(TriggerAction::ArrayId, actions.currentId(), c, holder)) {
            TriggerActionData changed = data;
            changed.device.type = DeviceKind::OwnInputs;
            edited->setActionData(changed);
        }
    }
}

// ---- Step 6: eDMX pass-through buses that old controllers kept themselves

void edmxPassThroughBuses(LoadFixupContext& c)
{
    if (!c.legacy || c.legacy->controllerEdmxBuses.empty())
        return;
    // Old buses per controller, in bus-number order (the map's order).
    std::map<quint32, std::vector<std::pair<quint8, const EdmxPassThroughBus*>>> buses;
    for (const auto& [slot, object] : c.legacy->controllerEdmxBuses)
        if (const auto* bus = dynamic_cast<const EdmxPassThroughBus*>(object.get()))
            buses[slot.first].emplace_back(slot.second, bus);

    for (const auto& [controllerId, list] : buses) {
        const auto controller = lookup<Controller>(Controller::ArrayId, controllerId, c);
        if (!controller)
            continue;
        // The controller's DMX universes: a KVD's numbers 0 and 1 are its two ports, a WNF's one
        // DMX universe is its first port.
        qint64 ports[2] = {-1, -1};
        auto universes = iterate<Universe>(Universe::ArrayId, c);
        while (universes.next()) {
            const Universe& u = *universes.current();
            if (u.getKey().type != Patch::ProtocolDmx || u.getControllerId() != qint32(controllerId))
                continue;
            if (controller->getType() == ControllerTypes::Kvd && u.getKey().number < 2)
                ports[u.getKey().number] = universes.currentId();
            else if (controller->getType() == ControllerTypes::Wnf && ports[0] == -1)
                ports[0] = universes.currentId();
        }
        boost::dynamic_bitset<unsigned long> members(Controller::EdmxBusBits);
        for (const auto& [number, old] : list) {
            auto* bus = new EdmxPassThroughBus(*old);
            bus->setUserNumber(number);
            const qint64 output = ports[number == 1 ? 0 : 1];
            if (output != -1)
                bus->addOutputUniverse(quint32(output));
            Archive::ObjectPtr object(bus);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(EdmxPassThroughBus::ArrayId, id, object, c.databaseId);
            if (id < Controller::EdmxBusBits)
                members.set(id);
        }
        Archive::ObjectPtr holder;
        if (Controller* edited = edit<Controller>(Controller::ArrayId, controllerId, c, holder)) {
            const auto previous = edited->getEdmxPassThroughBuses();
            for (auto bit = previous.find_first(); bit != previous.npos; bit = previous.find_next(bit))
                edited->setEdmxPassThroughBus(quint32(bit), false);
            for (auto bit = members.find_first(); bit != members.npos; bit = members.find_next(bit))
                edited->setEdmxPassThroughBus(quint32(bit), true);
        }
    }
}

// ---- Step 7: KiNET power supplies

namespace {

struct LegacyKinetType {
    const char* name;
    quint32 ports;
    quint8 version;
    bool chromasic;
};

constexpr LegacyKinetType LegacyKinetSupplyTypes[] = {
    {"pds150e", 1, 1, false},
    {"pds500e", 1, 1, false},
    {"pds6024vethernet", 1, 1, false},
    {"pds6024vdmx/ethernet", 1, 2, false},
    {"pds60ca12vdmxethernet", 2, 2, true},
    {"pds60ca75vethernet", 2, 2, true},
    {"pds60ca75vdmx/ethernet", 2, 2, true},
    {"pds70mr24vethernet", 1, 1, false},
    {"spds60ca24vdmxethernet", 2, 2, true},
    {"spds480ca75v", 16, 2, true},
    {"spds480ca12v", 8, 2, true},
    {"spds480ca24v", 8, 2, true},
    {"dataenablerethernet", 1, 1, false},
    {"icoloraccentdataenablereo", 1, 2, false},
    {"pds60ca24vethernet", 2, 2, true},
    {"dataenablerpro", 1, 2, false},
    {"colorblazetrx", 1, 2, false},
    {"multiprotocolconverter", 1, 2, false},
    {"vayatubecontroller", 2, 2, true},
    {"intellipowerinterface", 1, 2, true},
};
constexpr quint32 LegacyKinetTypeCount = sizeof(LegacyKinetSupplyTypes) / sizeof(LegacyKinetSupplyTypes[0]);
constexpr quint32 CustomKinetTypeIndex = 800;
constexpr quint32 KinetNumberPool = 100000;

} // namespace

void kinetPowerSupplies(LoadFixupContext& c)
{
    if (!c.below(101))
        return;
    if (c.below(34)) {
        FreeUserNumbers pool(KinetNumberPool);
        std::vector<quint32> unnumbered;
        auto supplies = iterate<KinetPowerSupply>(KinetPowerSupply::ArrayId, c);
        while (supplies.next()) {
            const qint32 number = supplies.current()->getUserNumber();
            if (number == 0)
                unnumbered.push_back(supplies.currentId());
            else if (number > 0 && quint32(number) < KinetNumberPool)
                pool.take(quint32(number), false);
        }
        for (const quint32 id : unnumbered) {
            Archive::ObjectPtr holder;
            if (KinetPowerSupply* edited = edit<KinetPowerSupply>(KinetPowerSupply::ArrayId, id, c, holder))
                edited->setUserNumber(qint32(pool.allocate()));
        }
    }
    if (!c.legacy)
        return;
    for (const auto& [supplyId, index] : c.legacy->kinetSupplyTypes) {
        if (!lookup<KinetPowerSupply>(KinetPowerSupply::ArrayId, supplyId, c))
            continue;
        Archive::ObjectPtr holder;
        KinetPowerSupply* supply = nullptr;
        if (index >= CustomKinetTypeIndex) {
            supply = edit<KinetPowerSupply>(KinetPowerSupply::ArrayId, supplyId, c, holder);
            KinetPowerSupply::SupplyType type = supply->getSupplyType();
            type.portCount = 0;
            type.typeByte = 2;
            type.flag = false;
            supply->setSupplyType(type);
            continue;
        }
        if (index >= LegacyKinetTypeCount) {
            // No known type: the supply keeps the type it has.
            note(c, QStringLiteral("KiNET power supply %1: unknown old type %2 kept as it was").arg(supplyId).arg(index));
            continue;
        }
        const LegacyKinetType& row = LegacyKinetSupplyTypes[index];
        supply = edit<KinetPowerSupply>(KinetPowerSupply::ArrayId, supplyId, c, holder);
        KinetPowerSupply::SupplyType type = supply->getSupplyType();
        const QString normalised = normalisedKinetTypeName(QString::fromLatin1(row.name));
        if (c.libraries && c.libraries->kinetSupplyDisplayName)
            if (const auto name = c.libraries->kinetSupplyDisplayName(normalised))
                type.name = *name;
        type.portCount = row.ports;
        type.typeByte = row.version;
        type.flag = row.chromasic;
        supply->setSupplyType(type);
    }
}

// ---- Step 19: DALI universes and the old patch

void daliUniverses(LoadFixupContext& c)
{
    if (!c.below(393))
        return;
    // Owners of DALI interfaces: WNF controllers (by controller id) and the port-0 interface of
    // DALI interface units (by device number).
    std::map<quint32, qint32> owners;
    auto controllers = iterate<Controller>(Controller::ArrayId, c);
    while (controllers.next()) {
        const Controller& controller = *controllers.current();
        if (controller.getType() == ControllerTypes::Wnf && controller.getDaliInterfaceId() != Controller::NoId)
            owners[controller.getDaliInterfaceId()] = qint32(controllers.currentId());
    }
    auto devices = iterate<RemoteDevice>(RemoteDeviceArray, c);
    while (devices.next()) {
        const RemoteDevice& device = *devices.current();
        if (device.getType() == RemoteDevice::ZekD && device.getDaliInterfaceId(0) != RemoteDevice::None)
            owners.emplace(device.getDaliInterfaceId(0), qint32(device.getNumber()));
    }
    std::set<quint32> interfaces;
    Archive::ArrayPtr stored = Archive::getArrayInContext(DaliInterfaceArray, c.databaseId);
    while (stored.next())
        interfaces.insert(stored.currentId());
    for (const auto& owner : owners)
        interfaces.insert(owner.first);

    std::map<quint32, quint32> universeOfInterface;
    quint32 nextNumber = 1;
    auto universes = iterate<Universe>(Universe::ArrayId, c);
    while (universes.next()) {
        const Universe& u = *universes.current();
        nextNumber = std::max(nextNumber, u.getUserNumber() + 1);
        if (u.getKey().type == Patch::ProtocolDali)
            universeOfInterface.emplace(u.getKey().number, universes.currentId());
    }
    for (const quint32 interfaceId : interfaces) {
        if (universeOfInterface.count(interfaceId))
            continue;
        const auto owner = owners.find(interfaceId);
        Patch::UniverseKey key;
        key.type = Patch::ProtocolDali;
        key.number = interfaceId;
        Archive::ObjectPtr object(new Universe(nextNumber++, key, owner == owners.end() ? -1 : owner->second));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Universe::ArrayId, id, object, c.databaseId);
        universeOfInterface[interfaceId] = id;
    }
    if (!c.legacy)
        return;
    for (const auto& [interfaceId, entries] : c.legacy->daliInterfacePatches) {
        const auto universe = universeOfInterface.find(interfaceId);
        if (universe == universeOfInterface.end())
            continue;
        Archive::ObjectPtr holder;
        Universe* edited = edit<Universe>(Universe::ArrayId, universe->second, c, holder);
        if (!edited)
            continue;
        for (std::size_t position = 0; position < entries.size() && position < 0x10000; ++position) {
            const auto& [fixtureId, address] = entries[position];
            if (fixtureId < 0)
                continue;
            const auto fixture = lookup<Fixture>(Fixture::ArrayId, quint32(fixtureId), c);
            if (!fixture || fixture->getElementIds().empty())
                continue;
            Patch::FixtureRecord record;
            record.elementId = qint32(fixture->getElementIds().front());
            record.patchPoint = address;
            record.startAddress = quint16(position);
            record.channelCount = 1;
            edited->addPatchRecord(record);
        }
    }
    if (!c.below(362))
        return;
    for (const auto& [universeId, records] : c.legacy->universePatchRecords) {
        if (!lookup<Universe>(Universe::ArrayId, universeId, c))
            continue;
        Archive::ObjectPtr holder;
        Universe* edited = edit<Universe>(Universe::ArrayId, universeId, c, holder);
        for (const auto& old : records) {
            Patch::FixtureRecord record;
            record.elementId = qint32(old.key);
            record.startAddress = quint16(std::min<quint32>(old.start, 0xFFFF));
            record.channelCount = quint16(std::min<quint32>(old.count, 0xFFFF));
            edited->addPatchRecord(record);
        }
    }
}

// ---- Step 20: universe patch repair

namespace {

// Walks records in key order: a record past the universe's end is dropped without reserving
// anything, a record on channels already taken is dropped, the rest take their channels.
template <class Set>
bool repairPatchSet(const Set& records, int channels, Set& kept)
{
    std::bitset<2048> taken;
    bool dropped = false;
    for (const auto& record : records) {
        const quint32 start = record.startAddress;
        const quint32 end = start + quint32(record.channelCount);
        if (end > quint32(channels)) {
            dropped = true;
            continue;
        }
        bool overlaps = false;
        for (quint32 ch = start; ch < end && !overlaps; ++ch)
            overlaps = taken.test(ch);
        if (overlaps) {
            dropped = true;
            continue;
        }
        for (quint32 ch = start; ch < end; ++ch)
            taken.set(ch);
        kept.insert(kept.end(), record);
    }
    return dropped;
}

} // namespace

void universePatchRepair(LoadFixupContext& c)
{
    const bool normaliseDali = c.below(390) || c.version == 400 || c.version == 401;
    auto universes = iterate<Universe>(Universe::ArrayId, c);
    while (universes.next()) {
        const Universe& u = *universes.current();
        const Patch::FixtureRecordSet* fixtures = &u.fixtureRecords();
        Patch::FixtureRecordSet normalised;
        bool changed = false;
        if (normaliseDali && u.getKey().type == Patch::ProtocolDali) {
            for (Patch::FixtureRecord record : *fixtures) {
                if (record.channelCount != 1) {
                    record.channelCount = 1;
                    changed = true;
                }
                normalised.insert(record);
            }
            fixtures = &normalised;
        }
        const int channels = universeChannelCount(u.getKey().type);
        Patch::FixtureRecordSet keptFixtures;
        Patch::PixtureRecordSet keptPixtures;
        changed |= repairPatchSet(*fixtures, channels, keptFixtures);
        changed |= repairPatchSet(u.pixtureRecords(), channels, keptPixtures);
        if (!changed)
            continue;
        Archive::ObjectPtr holder;
        if (Universe* edited = edit<Universe>(Universe::ArrayId, universes.currentId(), c, holder)) {
            edited->setPatchRecords(std::move(keptFixtures));
            edited->setQmzPatchRecords(std::move(keptPixtures));
        }
    }
}

// ---- Step 22: the project's controller

void projectController(LoadFixupContext& c)
{
    const auto properties = lookup<ProjectProperties>(MiscArray, 0, c);
    if (!properties)
        return;
    const quint32 current = properties->getNetworkPrimaryId();
    if (current != Controller::NoId && lookup<Controller>(Controller::ArrayId, current, c))
        return;
    quint32 first = Controller::NoId;
    auto controllers = iterate<Controller>(Controller::ArrayId, c);
    if (controllers.next())
        first = controllers.currentId();
    if (first == current)
        return;
    Archive::ObjectPtr holder;
    if (ProjectProperties* edited = edit<ProjectProperties>(MiscArray, 0, c, holder))
        edited->setNetworkPrimaryId(first);
}

// ---- Step 23: project properties by version

void projectPropertiesUpgrade(LoadFixupContext& c)
{
    const auto properties = lookup<ProjectProperties>(MiscArray, 0, c);
    if (!properties)
        return;
    const bool hosts = c.below(271);
    const bool tenths = c.below(304);
    const bool api = properties->getUserApiVersion() == 0;
    const bool flag = c.below(608) && !(properties->getResourceTypeMask() & ControllerFlagBit);
    const bool random = c.below(654);
    if (!hosts && !tenths && !api && !flag && !random)
        return;
    Archive::ObjectPtr holder;
    ProjectProperties* edited = edit<ProjectProperties>(MiscArray, 0, c, holder);
    if (hosts) {
        edited->setCloudProviderOrigin(ProjectObjects::defaultCloudServiceHost());
        edited->setCloudProviderApiDomain(ProjectObjects::defaultMonitoringHost());
    }
    if (tenths) {
        LayoutProperties layout = edited->getDefaultLayoutProperties();
        const auto scaled = [](qint64 v) {
            return int(std::clamp<qint64>(v * 10, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        };
        layout.size = QSize(scaled(layout.size.width()), scaled(layout.size.height()));
        layout.gridSpacing = QPoint(scaled(layout.gridSpacing.x()), scaled(layout.gridSpacing.y()));
        edited->setDefaultLayoutProperties(layout);
    }
    if (api)
        edited->setUserApiVersion(1);
    if (flag)
        edited->setResourceTypeMask(edited->getResourceTypeMask() | ControllerFlagBit);
    if (random)
        edited->setSecurePasswordKey(std::random_device()());
}

// ---- Step 42: DVI universes of video controllers, and old backgrounds

void dviUniversesAndBackgrounds(LoadFixupContext& c)
{
    if (c.below(272)) {
        // Controller ids with a DVI universe, whatever their size.
        std::set<std::pair<quint32, quint16>> dvi;
        quint32 nextNumber = 1;
        auto universes = iterate<Universe>(Universe::ArrayId, c);
        while (universes.next()) {
            const Universe& u = *universes.current();
            nextNumber = std::max(nextNumber, u.getUserNumber() + 1);
            if (u.getKey().type == Patch::ProtocolDvi)
                dvi.emplace(u.getKey().number, u.getKey().port);
        }
        if (c.below(153)) {
            const auto hasDvi = [&](quint32 id) {
                const auto it = dvi.lower_bound({id, 0});
                return it != dvi.end() && it->first == id;
            };
            std::vector<std::pair<quint32, quint16>> wanted;
            auto controllers = iterate<Controller>(Controller::ArrayId, c);
            while (controllers.next()) {
                const Controller& controller = *controllers.current();
                const quint32 id = controllers.currentId();
                if (controller.getType() == ControllerTypes::KvdX && controller.dviPixelMatrixId() != Controller::NoId
                    && !hasDvi(id))
                    wanted.emplace_back(id, 0);
                else if (controller.getType() == ControllerTypes::QmzPlus && controller.isDviEnabled() && !hasDvi(id))
                    wanted.emplace_back(id, 1);
            }
            for (const auto& [controllerId, port] : wanted) {
                Patch::UniverseKey key;
                key.type = Patch::ProtocolDvi;
                key.number = controllerId;
                key.port = port;
                Archive::ObjectPtr object(new Universe(nextNumber++, key, qint32(controllerId)));
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(Universe::ArrayId, id, object, c.databaseId);
            }
        }
    }
    if (!c.legacy || c.legacy->oldBackgroundElements.empty())
        return;
    for (const auto& [owner, element] : c.legacy->oldBackgroundElements) {
        const bool project = owner.first == MiscArray;
        if (!project && owner.first != LayoutArray)
            continue;
        const Archive::ConstObjectPtr<> target =
            Archive::getObjectInContext(owner.first, owner.second, c.databaseId);
        if (!dynamic_cast<const ProjectModel::BackgroundList*>(target.get()))
            continue;
        Archive::ObjectPtr object(new BackgroundElement(*element));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(BackgroundArray, id, object, c.databaseId);
        Archive::ObjectPtr holder = Archive::editObject(owner.first, owner.second, c.databaseId);
        if (auto* list = dynamic_cast<ProjectModel::BackgroundList*>(holder.get()))
            list->appendBackgroundId(id);
    }
}

// ---- Step 45: web user accounts of old versions

void webUserAccounts(LoadFixupContext& c)
{
    if (!c.legacy || !c.legacy->webInterface)
        return;
    c.critical(text("Unsupported web user accounts"),
               text("This project contains user accounts created in an earlier version of Orchelin for custom web "
                    "interface access control. These user accounts are no longer supported - user accounts are now "
                    "created directly on controllers. Please see the Help for more information."));
    c.legacy->webInterface = false;
}

// ---- Step 46: the settings flag of every controller

void controllerSettingsFlag(LoadFixupContext& c)
{
    if (!c.below(608))
        return;
    auto controllers = iterate<Controller>(Controller::ArrayId, c);
    while (controllers.next()) {
        if (controllers.current()->getResourceTypeMask() & ControllerFlagBit)
            continue;
        Archive::ObjectPtr holder;
        if (Controller* edited = edit<Controller>(Controller::ArrayId, controllers.currentId(), c, holder))
            edited->setResourceTypeMask(edited->getResourceTypeMask() | ControllerFlagBit);
    }
}

} // namespace LoadFixupSteps
