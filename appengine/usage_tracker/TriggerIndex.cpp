// Triggers, conditions and actions by the controller that runs them; trigger script numbers;
// IO modules by package UUID and the room left in their instance pools.

#include "appengine/usage_tracker/UsageInternal.h"

using namespace UsageInternal;

namespace {

constexpr quint32 TriggerKindId = 16;
constexpr quint32 ActionKindId = 18;
constexpr qint32 NetworkPrimary = -4;
constexpr qint32 TriggerControllerFeature = 31;
constexpr qint32 AdvatekFeature = 51;

// Special references are -7 to -1; of them only the network primary is filed.
bool isSpecial(qint32 reference)
{
    return quint32(reference) + 7u <= 6u;
}

std::map<quint32, Usage::IdSet>* controllerMap(TriggerUsage& r, quint32 kind)
{
    if (kind == TriggerKindId)
        return &r.triggerControllers;
    if (kind == ActionKindId)
        return &r.actionControllers;
    return nullptr;
}

void changeAssignment(qint32 reference, bool add, const std::function<std::map<quint32, Usage::IdSet>*(TriggerUsage&)>& pick,
                      quint32 objectId)
{
    if (isSpecial(reference) && reference != NetworkPrimary)
        return;
    if (!isSpecial(reference)) {
        // One use per assignment to a real controller, paired by the callers' unassignments.
        if (add)
            UsageTracker::addGuiFeatureUse(TriggerControllerFeature);
        else
            UsageTracker::removeGuiFeatureUse(TriggerControllerFeature);
    }
    TriggerUsage* r = UsageTracker::editRecord<TriggerUsage>();
    if (!r)
        return;
    std::map<quint32, Usage::IdSet>* map = pick(*r);
    if (!map)
        return;
    Usage::IdSet& set = (*map)[quint32(reference)];
    if (add)
        set.insert(objectId);
    else
        set.erase(objectId);
}

Usage::IdSet copyOf(const std::map<quint32, Usage::IdSet>& map, qint32 reference)
{
    const auto it = map.find(quint32(reference));
    return it == map.end() ? Usage::IdSet() : it->second;
}

} // namespace

void UsageTracker::assignController(qint32 controllerReference, quint32 kind, quint32 objectId)
{
    changeAssignment(controllerReference, true, [kind](TriggerUsage& r) { return controllerMap(r, kind); }, objectId);
}

void UsageTracker::unassignController(qint32 controllerReference, quint32 kind, quint32 objectId)
{
    changeAssignment(controllerReference, false, [kind](TriggerUsage& r) { return controllerMap(r, kind); }, objectId);
}

void UsageTracker::assignConditionController(qint32 controllerReference, quint32 triggerId)
{
    changeAssignment(controllerReference, true, [](TriggerUsage& r) { return &r.conditionControllers; }, triggerId);
}

void UsageTracker::unassignConditionController(qint32 controllerReference, quint32 triggerId)
{
    changeAssignment(controllerReference, false, [](TriggerUsage& r) { return &r.conditionControllers; }, triggerId);
}

Usage::IdSet UsageTracker::triggersUsing(qint32 controllerReference, quint32 kind)
{
    const auto r = contextRecord<TriggerUsage>();
    if (!r)
        return {};
    if (kind == TriggerKindId)
        return copyOf(r->triggerControllers, controllerReference);
    if (kind == ActionKindId)
        return copyOf(r->actionControllers, controllerReference);
    return {};
}

Usage::IdSet UsageTracker::triggersWithConditionsOn(qint32 controllerReference)
{
    const auto r = contextRecord<TriggerUsage>();
    return r ? copyOf(r->conditionControllers, controllerReference) : Usage::IdSet();
}

quint32 UsageTracker::nextTriggerScriptNumber()
{
    TriggerScriptUsage* r = editRecord<TriggerScriptUsage>();
    return r ? r->nextNumber.take() : 0;
}

const QUuid& UsageTracker::advatekPixLiteModule()
{
    static const QUuid uuid(QStringLiteral("{6d6fb1da-ee67-4a44-8b7c-c32cf85feae4}"));
    return uuid;
}

void UsageTracker::addIoModule(qint32 moduleId, const QUuid& uuid)
{
    if (IoModuleUsage* r = editRecord<IoModuleUsage>())
        r->modulesByUuid[uuid] = moduleId;
    if (uuid == advatekPixLiteModule())
        addGuiFeatureUse(AdvatekFeature);
}

void UsageTracker::removeIoModule(const QUuid& uuid)
{
    if (IoModuleUsage* r = editRecord<IoModuleUsage>())
        r->modulesByUuid.erase(uuid);
    if (uuid == advatekPixLiteModule())
        removeGuiFeatureUse(AdvatekFeature);
}

qint32 UsageTracker::ioModuleWithUuid(const QUuid& uuid)
{
    const auto r = contextRecord<IoModuleUsage>();
    if (!r)
        return -1;
    const auto it = r->modulesByUuid.find(uuid);
    return it == r->modulesByUuid.end() ? -1 : it->second;
}

bool UsageTracker::canAddIoModuleInstance(quint32 moduleId)
{
    const PoolView pool = numberPool(41, moduleId);
    return pool && pool->usedCount() != pool->capacity();
}
