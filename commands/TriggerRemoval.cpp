#include "commands/TriggerRemoval.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "io_modules/IoMTypeTracker.h"
#include "programming/TriggerDirectory.h"

#include <stdexcept>

namespace BrevixOperations {

namespace {

constexpr quint32 TriggerArray = 16;
constexpr quint32 ConditionArray = 17;
constexpr quint32 ActionArray = 18;
constexpr quint32 NoId = 0xFFFFFFFFu;

quint32 ownerTriggerOf(quint32 arrayId, const Archive::ConstObjectPtr<>& object)
{
    if (arrayId == ConditionArray)
        if (const auto c = Archive::ConstObjectPtr<TriggerCondition>(object))
            return c->triggerId();
    if (arrayId == ActionArray)
        if (const auto a = Archive::ConstObjectPtr<TriggerAction>(object))
            return a->triggerId();
    return NoId;
}

Trigger* editTrigger(quint32 id)
{
    Archive::ObjectPtr object = Archive::editObject(TriggerArray, id);
    return object.as<Trigger>();
}

TriggerDirectory* editDirectory()
{
    Archive::ObjectPtr object = Archive::editObject(TriggerDirectoryArray, TriggerDirectoryObject);
    return object.as<TriggerDirectory>();
}

void removeMember(quint32 arrayId, SavedTriggerMember& record, quint32 id, bool detach)
{
    const Archive::ConstObjectPtr<> object = Archive::getObjectInContext(arrayId, id);
    if (!object)
        throw Archive::archive_exception(26, id, arrayId, 0);
    record.id = id;
    record.object = object;
    record.position = -1;
    if (detach) {
        const quint32 owner = ownerTriggerOf(arrayId, object);
        if (owner != NoId)
            if (Trigger* trigger = editTrigger(owner))
                record.position = arrayId == ConditionArray ? trigger->removeConditionId(id) : trigger->removeActionId(id);
    }
    updateIoModuleUses(arrayId, id, object, false);
    Archive::removeObject(arrayId, object);
}

void restoreMember(quint32 arrayId, SavedTriggerMember& record, bool attach)
{
    if (!record.object)
        throw Archive::archive_exception(23, record.id, arrayId, 0);
    Archive::restoreObject(arrayId, record.object, 0xFFFFFFFFu);
    if (attach && record.position >= 0) {
        const quint32 owner = ownerTriggerOf(arrayId, record.object);
        if (owner != NoId)
            if (Trigger* trigger = editTrigger(owner)) {
                if (arrayId == ConditionArray)
                    trigger->insertConditionId(record.id, record.position);
                else
                    trigger->insertActionId(record.id, record.position);
            }
    }
    updateIoModuleUses(arrayId, record.id, record.object, true);
    record.object = {};
}

} // namespace

const IoModuleRecord* ioModuleRecordOf(quint32 arrayId, const Archive::ConstObjectPtr<>& object)
{
    switch (arrayId) {
    case TriggerArray:
        if (const auto t = Archive::ConstObjectPtr<Trigger>(object))
            return t->triggerData().ioModuleRecord();
        break;
    case ConditionArray:
        if (const auto c = Archive::ConstObjectPtr<TriggerCondition>(object))
            return c->conditionData().ioModuleRecord();
        break;
    case ActionArray:
        if (const auto a = Archive::ConstObjectPtr<TriggerAction>(object))
            return a->actionData().ioModuleRecord();
        break;
    default: break;
    }
    return nullptr;
}

void updateIoModuleUses(quint32 arrayId, quint32 objectId, const Archive::ConstObjectPtr<>& object, bool add)
{
    const IoModuleRecord* record = ioModuleRecordOf(arrayId, object);
    if (!record)
        return;
    auto file = [&](quint32 usedArray, quint32 usedId) {
        if (add)
            UsageTracker::addUse(usedArray, usedId, arrayId, objectId);
        else
            UsageTracker::removeUse(usedArray, usedId, arrayId, objectId);
    };
    // The module that defines the type as the edit sees it; an edit that already released the
    // type (a module swapped or removed before its dependants) finds it in the committed state.
    const IoMTypeKey key{arrayId, record->typeIndex};
    quint32 module = IoMTypeTracker::NoModule;
    for (const bool inContext : {true, false}) {
        const auto tracker = Archive::ConstObjectPtr<IoMTypeTracker>(
            inContext ? Archive::getObjectInContext(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId)
                      : Archive::getObject(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId));
        if (tracker && (module = tracker->findType(key)) != IoMTypeTracker::NoModule)
            break;
    }
    if (module != IoMTypeTracker::NoModule)
        file(40, module);
    if (record->instanceNumber != IoModuleRecord::NoInstance)
        file(41, record->instanceNumber);
}

void removeTriggerCondition(SavedTriggerMember& record, quint32 conditionId, bool detach)
{
    removeMember(ConditionArray, record, conditionId, detach);
}

void restoreTriggerCondition(SavedTriggerMember& record, bool attach)
{
    restoreMember(ConditionArray, record, attach);
}

void removeTriggerAction(SavedTriggerMember& record, quint32 actionId, bool detach)
{
    removeMember(ActionArray, record, actionId, detach);
}

void restoreTriggerAction(SavedTriggerMember& record, bool attach)
{
    restoreMember(ActionArray, record, attach);
}

void removeTriggers(const std::set<quint32>& triggers, SavedTriggers& store, const std::map<quint32, double>& orderKeys)
{
    for (quint32 id : triggers) {
        SavedTrigger saved;
        saved.id = id;
        saved.orderKey = orderKeys.at(id);
        const Archive::ConstObjectPtr<Trigger> trigger(Archive::getObjectInContext(TriggerArray, id));
        if (!trigger)
            throw Archive::archive_exception(26, id, TriggerArray, 0);
        // The members first, in list order, so the restore puts them back the same way.
        for (quint32 condition : trigger->getConditionIds()) {
            SavedTriggerMember member;
            removeMember(ConditionArray, member, condition, false);
            saved.conditions.push_back(std::move(member));
        }
        for (quint32 action : trigger->getActionIds()) {
            SavedTriggerMember member;
            removeMember(ActionArray, member, action, false);
            saved.actions.push_back(std::move(member));
        }
        if (TriggerDirectory* directory = editDirectory())
            directory->release(id);
        UsageTracker::releaseNumber(TriggerArray, quint32(trigger->userObjectId().getUserNumber()), NoId);
        updateIoModuleUses(TriggerArray, id, trigger, false);
        saved.trigger = Archive::ConstObjectPtr<>(trigger);
        Archive::removeObject(TriggerArray, trigger);
        store.push_back(std::move(saved));
    }
}

void restoreTriggers(SavedTriggers& store)
{
    for (SavedTrigger& saved : store) {
        const Archive::ConstObjectPtr<Trigger> trigger(saved.trigger);
        if (!trigger)
            throw Archive::archive_exception(23, saved.id, TriggerArray, 0);
        Archive::restoreObject(TriggerArray, trigger, 0xFFFFFFFFu);
        if (TriggerDirectory* directory = editDirectory())
            directory->assign(saved.id, saved.orderKey);
        UsageTracker::claimNumber(TriggerArray, quint32(trigger->userObjectId().getUserNumber()), false, NoId);
        updateIoModuleUses(TriggerArray, saved.id, trigger, true);
        for (SavedTriggerMember& member : saved.conditions)
            restoreMember(ConditionArray, member, false);
        for (SavedTriggerMember& member : saved.actions)
            restoreMember(ActionArray, member, false);
    }
    store.clear();
}

} // namespace BrevixOperations
