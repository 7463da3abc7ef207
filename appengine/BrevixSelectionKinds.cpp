// The selection operations of the kinds outside the fixture family, with the rules that keep
// related kinds apart: triggers, conditions and actions; interface pages, page switchers and
// controls; controllers, remote devices and devices of other makers; compositions with their
// content-target instances and adjustments.

#include "appengine/BrevixSelectionManager.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/Composition.h"
#include "programming/Trigger.h"

#include <exception>

namespace {

using Flags = SelectionManager::Flags;

constexpr quint32 NoObject = Archive::INVALID_OBJECT;

template <class T>
Archive::ConstObjectPtr<T> lookup(quint32 arrayId, quint32 objectId)
{
    if (objectId == NoObject)
        return {};
    try {
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId));
    } catch (const std::exception&) {
        return {};
    }
}

// Marks "no such object" apart from "no owner" for the owner walk.
constexpr quint32 Missing = Archive::INVALID_OBJECT - 1;

quint32 ownerOf(quint32 kind, quint32 id)
{
    if (kind == BrevixSelectionManager::TriggerConditions) {
        const auto condition = lookup<TriggerCondition>(TriggerCondition::ArrayId, id);
        return condition ? condition->triggerId() : Missing;
    }
    const auto action = lookup<TriggerAction>(TriggerAction::ArrayId, id);
    return action ? action->triggerId() : Missing;
}

} // namespace

// --- Exclusive kinds ------------------------------------------------------------------------

void BrevixSelectionManager::selectExclusive(quint32 kind, std::initializer_list<quint32> others, const IdBitset* ids,
                                             quint32 id, Flags flags, bool clearOnEmptySet)
{
    if (!ids && id >= capacity(kind))
        return; // no room for it: the other kinds stay as they are
    lock();
    if (flags.testFlag(Select) && (!ids || clearOnEmptySet || ids->any()))
        for (quint32 other : others)
            clear(other);
    if (ids)
        select(kind, *ids, flags);
    else
        selectOne(kind, id, flags);
    unlock();
}

void BrevixSelectionManager::selectInterfacePage(quint32 id, Flags flags)
{
    selectExclusive(InterfacePages, {InterfacePageSwitchers, InterfaceControls}, nullptr, id, flags, true);
}

void BrevixSelectionManager::selectInterfacePages(const IdBitset& ids, Flags flags)
{
    selectExclusive(InterfacePages, {InterfacePageSwitchers, InterfaceControls}, &ids, 0, flags, true);
}

void BrevixSelectionManager::selectInterfacePageSwitcher(quint32 id, Flags flags)
{
    selectExclusive(InterfacePageSwitchers, {InterfacePages, InterfaceControls}, nullptr, id, flags, true);
}

void BrevixSelectionManager::selectInterfacePageSwitchers(const IdBitset& ids, Flags flags)
{
    selectExclusive(InterfacePageSwitchers, {InterfacePages, InterfaceControls}, &ids, 0, flags, true);
}

void BrevixSelectionManager::selectInterfaceControl(quint32 id, Flags flags)
{
    selectExclusive(InterfaceControls, {InterfacePages, InterfacePageSwitchers}, nullptr, id, flags, true);
}

void BrevixSelectionManager::selectInterfaceControls(const IdBitset& ids, Flags flags)
{
    selectExclusive(InterfaceControls, {InterfacePages, InterfacePageSwitchers}, &ids, 0, flags, true);
}

void BrevixSelectionManager::selectController(quint32 id, Flags flags)
{
    selectExclusive(Controllers, {RemoteDevices, ThirdPartyDevices, KinetPowerSupplies}, nullptr, id, flags, false);
}

void BrevixSelectionManager::selectControllers(const IdBitset& ids, Flags flags)
{
    selectExclusive(Controllers, {RemoteDevices, ThirdPartyDevices, KinetPowerSupplies}, &ids, 0, flags, false);
}

void BrevixSelectionManager::selectRemoteDevice(quint32 id, Flags flags)
{
    selectExclusive(RemoteDevices, {Controllers, ThirdPartyDevices}, nullptr, id, flags, false);
}

void BrevixSelectionManager::selectRemoteDevices(const IdBitset& ids, Flags flags)
{
    selectExclusive(RemoteDevices, {Controllers, ThirdPartyDevices}, &ids, 0, flags, false);
}

void BrevixSelectionManager::selectThirdPartyDevice(quint32 id, Flags flags)
{
    selectExclusive(ThirdPartyDevices, {Controllers, RemoteDevices}, nullptr, id, flags, false);
}

void BrevixSelectionManager::selectThirdPartyDevices(const IdBitset& ids, Flags flags)
{
    selectExclusive(ThirdPartyDevices, {Controllers, RemoteDevices}, &ids, 0, flags, false);
}

// --- Triggers -------------------------------------------------------------------------------

void BrevixSelectionManager::selectTrigger(quint32 id, Flags flags)
{
    selectExclusive(Triggers, {TriggerConditions, TriggerActions}, nullptr, id, flags, true);
}

void BrevixSelectionManager::selectTriggers(const IdBitset& ids, Flags flags)
{
    selectExclusive(Triggers, {TriggerConditions, TriggerActions}, &ids, 0, flags, true);
}

quint32 BrevixSelectionManager::commonOwner(quint32 kind) const
{
    const IdBitset& selected = selection(kind);
    quint32 common = NoObject;
    bool first = true;
    for (auto i = selected.find_first(); i != IdBitset::npos; i = selected.find_next(i)) {
        const quint32 owner = ownerOf(kind, quint32(i));
        if (owner == Missing)
            continue; // deleted meanwhile: no say in the owner
        if (owner == NoObject)
            return NoObject;
        if (first) {
            common = owner;
            first = false;
        } else if (owner != common) {
            return NoObject;
        }
    }
    return common;
}

void BrevixSelectionManager::selectTriggerItems(quint32 kind, const IdBitset* ids, quint32 id, Flags flags)
{
    const quint32 other = kind == TriggerConditions ? TriggerActions : TriggerConditions;
    if (!ids && id >= capacity(kind))
        return;
    if (flags.testFlag(Select)) {
        selectExclusive(kind, {Triggers, other}, ids, id, flags, true);
        return;
    }
    lock();
    const quint32 owner = commonOwner(kind);
    if (ids)
        select(kind, *ids, flags);
    else
        selectOne(kind, id, flags);
    // The last selected item of one trigger hands the selection up to it.
    if (!isSelected(kind, AnyObject) && owner != NoObject)
        selectOne(Triggers, owner, Select);
    unlock();
}

void BrevixSelectionManager::selectTriggerCondition(quint32 id, Flags flags)
{
    selectTriggerItems(TriggerConditions, nullptr, id, flags);
}

void BrevixSelectionManager::selectTriggerConditions(const IdBitset& ids, Flags flags)
{
    selectTriggerItems(TriggerConditions, &ids, 0, flags);
}

void BrevixSelectionManager::selectTriggerAction(quint32 id, Flags flags)
{
    selectTriggerItems(TriggerActions, nullptr, id, flags);
}

void BrevixSelectionManager::selectTriggerActions(const IdBitset& ids, Flags flags)
{
    selectTriggerItems(TriggerActions, &ids, 0, flags);
}

void BrevixSelectionManager::selectAllConditionsOfTrigger(quint32 triggerId)
{
    IdBitset conditions(capacity(TriggerConditions));
    if (const auto trigger = lookup<Trigger>(Trigger::ArrayId, triggerId))
        for (quint32 c : trigger->getConditionIds())
            if (c < conditions.size())
                conditions.set(c);
    lock();
    clear(Triggers);
    clear(TriggerActions);
    select(TriggerConditions, conditions, Select | ClearFirst);
    unlock();
}

void BrevixSelectionManager::selectAllActionsOfTrigger(quint32 triggerId)
{
    IdBitset actions(capacity(TriggerActions));
    if (const auto trigger = lookup<Trigger>(Trigger::ArrayId, triggerId))
        for (quint32 a : trigger->getActionIds())
            if (a < actions.size())
                actions.set(a);
    lock();
    clear(Triggers);
    clear(TriggerConditions);
    select(TriggerActions, actions, Select | ClearFirst);
    unlock();
}

// --- Compositions, content-target instances, adjustments ------------------------------------

void BrevixSelectionManager::selectComposition(quint32 compositionId)
{
    if (compositionId >= capacity(Compositions))
        return;
    lock();
    if (!isSelected(Compositions, compositionId)) {
        clear(ContentTargetInstances);
        selectOne(Compositions, compositionId, Select | ClearFirst);
    }
    unlock();
}

void BrevixSelectionManager::deselectComposition(quint32 compositionId)
{
    lock();
    clear(ContentTargetInstances);
    selectOne(Compositions, compositionId, Deselect);
    unlock();
}

void BrevixSelectionManager::deselectCompositions(const IdBitset& compositionIds)
{
    lock();
    clear(ContentTargetInstances);
    select(Compositions, compositionIds, Deselect);
    unlock();
}

void BrevixSelectionManager::selectContentTargetInstance(quint32 key, Flags flags)
{
    const quint32 composition = key >> 8;
    if (key >= capacity(ContentTargetInstances))
        return;
    lock();
    if (flags.testFlag(ClearFirst)) {
        clear(ContentTargetInstances);
        clear(Adjustments);
        selectOne(ContentTargetInstances, key, flags);
        if (flags.testFlag(Select))
            selectOne(Compositions, composition, Select);
    } else if (flags.testFlag(Select)) {
        if (isSelected(Compositions, AnyObject) && !isSelected(Compositions, composition)) {
            clear(ContentTargetInstances);
            clear(Compositions);
        }
        clear(Adjustments);
        selectOne(ContentTargetInstances, key, flags);
        selectOne(Compositions, composition, Select);
    } else if (flags.testFlag(Deselect)) {
        if (isSelected(Compositions, composition)) {
            clear(Adjustments);
            selectOne(ContentTargetInstances, key, flags);
        }
    } else {
        clear(Adjustments);
        selectOne(ContentTargetInstances, key, flags);
    }
    unlock();
}

void BrevixSelectionManager::selectAdjustment(quint32 adjustmentId, Flags flags)
{
    if (adjustmentId >= capacity(Adjustments))
        return;
    quint32 controller = NoObject;
    if (const auto adjustment = lookup<Adjustment>(Adjustments, adjustmentId))
        controller = adjustment->getControllerNumber();
    const auto compositions =
        controller == NoObject ? UsageView<Usage::IdSet>() : UsageTracker::controllerCompositions(controller);

    lock();
    if (flags.testFlag(ClearFirst)) {
        clear(Adjustments);
    } else if (flags.testFlag(Select) && isSelected(Compositions, AnyObject)) {
        // Adjustments are selected together only while every selected composition belongs to
        // the adjustment's controller.
        bool foreign = compositions.empty();
        const IdBitset& selected = selection(Compositions);
        for (auto c = selected.find_first(); !foreign && c != IdBitset::npos; c = selected.find_next(c))
            foreign = compositions->find(quint32(c)) == compositions->end();
        if (foreign)
            clear(Adjustments);
    }
    clear(ContentTargetInstances);
    selectOne(Adjustments, adjustmentId, flags);
    unlock();
}
