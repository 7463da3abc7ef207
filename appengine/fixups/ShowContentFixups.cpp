// The steps of the load fix-up pass that upgrade show content: fixture sub-unit keys of groups
// and timeline elements, and the ownership of trigger conditions and actions.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"

#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "programming/Timeline.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

#include <algorithm>
#include <vector>

namespace LoadFixupSteps {

namespace {

constexpr quint8 NoSubUnit = 255;

// The current form of a fixture sub-unit key: the fixture id with the sub-unit byte the fixture
// holds now (255 when it no longer exists), bytes 4 to 7 zero.
FixOrGroupKey currentSubUnitKey(FixOrGroupKey key, const LoadFixupContext& c)
{
    const quint16 fixtureId = key.number();
    const Archive::ConstObjectPtr<Fixture> fixture = lookup<Fixture>(Fixture::ArrayId, fixtureId, c);
    return FixOrGroupKey::daliFixture(fixtureId, fixture ? fixture->getDaliDeviceKind() : NoSubUnit);
}

bool isStaleSubUnitKey(FixOrGroupKey key, const LoadFixupContext& c)
{
    return key.kind() == FixOrGroupKey::DaliFixture && key != currentSubUnitKey(key, c);
}

} // namespace

// ---- Step 33: fixture sub-unit keys of groups

void fixtureSubUnitKeys(LoadFixupContext& c)
{
    if (!c.below(150))
        return;
    for (const quint32 id : idsOf(Group::ArrayId, c)) {
        const Archive::ConstObjectPtr<Group> current = lookup<Group>(Group::ArrayId, id, c);
        if (!current)
            continue;
        const auto& members = current->members();
        if (std::none_of(members.begin(), members.end(), [&c](FixOrGroupKey k) { return isStaleSubUnitKey(k, c); }))
            continue;
        Archive::ObjectPtr holder;
        Group* group = edit<Group>(Group::ArrayId, id, c, holder);
        if (!group)
            continue;
        const std::vector<FixOrGroupKey> before = group->members();
        for (std::size_t position = 0; position < before.size(); ++position) {
            const FixOrGroupKey key = before[position];
            if (!isStaleSubUnitKey(key, c))
                continue;
            // In place: the old key out, the new one where it stood.
            group->removeKeysIf([&](FixOrGroupKey k) { return k == key; });
            group->insertKey(currentSubUnitKey(key, c), qint32(position));
        }
    }
}

// ---- Step 34: fixture sub-unit keys of timeline elements' linked rows

void timelineElementRows(LoadFixupContext& c)
{
    if (!c.below(150))
        return;
    for (const quint32 id : idsOf(Timeline::ArrayId, c)) {
        const Archive::ConstObjectPtr<Timeline> current = lookup<Timeline>(Timeline::ArrayId, id, c);
        if (!current)
            continue;
        std::vector<std::pair<quint32, FixOrGroupKey>> stale;
        for (const TimelineFragment& fragment : current->elements())
            for (const FixOrGroupKey key : fragment.getTimelineEl().linkedRows)
                if (isStaleSubUnitKey(key, c))
                    stale.emplace_back(fragment.getId(), key);
        if (stale.empty())
            continue;
        Archive::ObjectPtr holder;
        Timeline* timeline = edit<Timeline>(Timeline::ArrayId, id, c, holder);
        if (!timeline)
            continue;
        ChangeKeys keys;
        for (const auto& [index, key] : stale) {
            timeline->removeElementLinkedRow(index, key, keys);
            timeline->addElementLinkedRow(index, currentSubUnitKey(key, c), keys);
        }
        if (c.log) {
            TimelineIssueMap& entry = c.log->linkedRowChanges[id];
            for (const quint32 key : keys)
                entry[key];
        }
    }
}

// ---- Step 39: owners of trigger conditions and actions

void triggerNumbersAndOwners(LoadFixupContext& c)
{
    if (!c.below(154))
        return;
    for (const quint32 id : idsOf(Trigger::ArrayId, c)) {
        const Archive::ConstObjectPtr<Trigger> current = lookup<Trigger>(Trigger::ArrayId, id, c);
        if (!current)
            continue;
        std::vector<quint32> missingConditions, missingActions;
        for (const quint32 conditionId : current->getConditionIds()) {
            const auto condition = lookup<TriggerCondition>(TriggerCondition::ArrayId, conditionId, c);
            if (!condition)
                missingConditions.push_back(conditionId);
            else if (condition->triggerId() != id) {
                Archive::ObjectPtr holder;
                if (auto* edited = edit<TriggerCondition>(TriggerCondition::ArrayId, conditionId, c, holder))
                    edited->setTriggerId(id);
            }
        }
        for (const quint32 actionId : current->getActionIds()) {
            const auto action = lookup<TriggerAction>(TriggerAction::ArrayId, actionId, c);
            if (!action)
                missingActions.push_back(actionId);
            else if (action->triggerId() != id) {
                Archive::ObjectPtr holder;
                if (auto* edited = edit<TriggerAction>(TriggerAction::ArrayId, actionId, c, holder))
                    edited->setTriggerId(id);
            }
        }
        if (missingConditions.empty() && missingActions.empty())
            continue;
        Archive::ObjectPtr holder;
        if (Trigger* trigger = edit<Trigger>(Trigger::ArrayId, id, c, holder)) {
            for (const quint32 conditionId : missingConditions)
                trigger->removeConditionId(conditionId);
            for (const quint32 actionId : missingActions)
                trigger->removeActionId(actionId);
        }
    }
}

// ---- Step 40: trigger action repairs

namespace {

constexpr quint8 ModeMask = 0x03;
constexpr quint8 KindMask = 0x1C;
constexpr quint8 SameGroupKind = 0x10;

bool isRemoteDeviceActionType(qint32 type) { return (type >= 31 && type <= 37) || type == 53; }
bool isTouchStationModel(quint8 type) { return type >= 116 && type <= 118; }

// The release flags of actions of types 0 and 41 in today's form: a mode is always set, and an
// unknown kind becomes "same group".
quint8 repairedReleaseFlags(qint32 type, quint8 flags)
{
    quint8 mode = flags & ModeMask;
    if (mode == 0) {
        mode = type == 41 ? 2 : 1;
        flags = quint8((flags & KindMask) | mode);
    }
    const quint8 kind = quint8((flags & KindMask) >> 2);
    if (kind != 0 && kind != 1 && kind != 2 && kind != 4)
        flags = quint8(SameGroupKind | mode);
    return flags;
}

} // namespace

void triggerActionRepairs(LoadFixupContext& c)
{
    const bool clearDeviceNumbers = c.below(623) || (c.version >= 650 && c.version <= 659)
                                    || (c.version >= 680 && c.version <= 686);
    for (const quint32 id : idsOf(TriggerAction::ArrayId, c)) {
        const Archive::ConstObjectPtr<TriggerAction> current = lookup<TriggerAction>(TriggerAction::ArrayId, id, c);
        if (!current)
            continue;
        TriggerActionData data = current->actionData();
        const qint32 type = data.type();
        bool changed = false;
        if (type == 0 || type == 41) {
            if (TriggerActionData::ReleaseParameters* release = data.getReleaseParameters()) {
                const quint8 flags = repairedReleaseFlags(type, release->flags);
                changed = flags != release->flags;
                release->flags = flags;
                if (release->group != -1 && !lookup<PlaybackGroup>(PlaybackGroup::ArrayId, quint32(release->group), c)) {
                    release->group = -1;
                    changed = true;
                }
            }
        } else if (isRemoteDeviceActionType(type) && clearDeviceNumbers) {
            quint16* number = data.remoteDeviceNumberVariable();
            if (number && *number != 0xFFFF && !isTouchStationModel(data.device.type)) {
                *number = 0xFFFF;
                changed = true;
            }
        }
        if (!changed)
            continue;
        Archive::ObjectPtr holder;
        if (TriggerAction* action = edit<TriggerAction>(TriggerAction::ArrayId, id, c, holder))
            action->setActionData(data);
    }
}

} // namespace LoadFixupSteps
