// The steps of the load fix-up pass that upgrade show content: fixture sub-unit keys of groups
// and timeline elements, and the ownership of trigger conditions and actions.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"

#include "model/Group.h"
#include "model/LegacyStreamedData.h"
#include "fixtures/Function.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "programming/Timeline.h"
#include "programming/StaticScene.h"
#include "programming/Cuelist.h"
#include "programming/Trigger.h"
#include "programming/TriggerData.h"
#include "model/Composition.h"
#include "model/GuiFeatures.h"
#include "programming/FrameArray.h"

#include <algorithm>
#include <set>
#include <vector>

namespace LoadFixupSteps {

namespace {

constexpr quint8 NoSubUnit = 255;
constexpr quint8 ContentTargetKind = 13;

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

    // Looks of static scenes and cues: a look that holds any kind-7 key is rewritten with every
    // such key in its current form, also when none of them changes.
    const auto holdsSubUnitKey = [](const Look& look) {
        return std::any_of(look.fragments.begin(), look.fragments.end(), [](const LookFragment& f) {
            return std::any_of(f.element.linkedRows.begin(), f.element.linkedRows.end(),
                               [](FixOrGroupKey k) { return k.kind() == FixOrGroupKey::DaliFixture; });
        });
    };
    const auto rewrite = [&c](Look& look) {
        for (LookFragment& fragment : look.fragments) {
            std::set<FixOrGroupKey> rows;
            for (const FixOrGroupKey key : fragment.element.linkedRows)
                rows.insert(key.kind() == FixOrGroupKey::DaliFixture ? currentSubUnitKey(key, c) : key);
            fragment.element.linkedRows = std::move(rows);
        }
    };
    for (const quint32 id : idsOf(StaticScene::ArrayId, c)) {
        const Archive::ConstObjectPtr<StaticScene> current = lookup<StaticScene>(StaticScene::ArrayId, id, c);
        if (!current || !holdsSubUnitKey(current->look))
            continue;
        Archive::ObjectPtr holder;
        if (StaticScene* scene = edit<StaticScene>(StaticScene::ArrayId, id, c, holder))
            rewrite(scene->look);
    }
    for (const quint32 id : idsOf(Cuelist::ArrayId, c)) {
        const Archive::ConstObjectPtr<Cuelist> current = lookup<Cuelist>(Cuelist::ArrayId, id, c);
        if (!current || std::none_of(current->cues().begin(), current->cues().end(),
                                     [&](const Cue& cue) { return holdsSubUnitKey(cue.look); }))
            continue;
        Archive::ObjectPtr holder;
        if (Cuelist* cuelist = edit<Cuelist>(Cuelist::ArrayId, id, c, holder))
            for (Cue& cue : cuelist->cues())
                if (holdsSubUnitKey(cue.look))
                    rewrite(cue.look);
    }
}

// ---- Step 34: fixture sub-unit keys of timeline elements' linked rows

void timelineElementRows(LoadFixupContext& c)
{
    if (!c.below(200))
        return;
    for (const quint32 id : idsOf(Timeline::ArrayId, c)) {
        const Archive::ConstObjectPtr<Timeline> current = lookup<Timeline>(Timeline::ArrayId, id, c);
        if (!current)
            continue;
        std::vector<std::pair<quint32, FixOrGroupKey>> stale;
        for (const TimelineFragment& fragment : current->elements())
            for (const FixOrGroupKey key : fragment.getTimelineEl().linkedRows) {
                if (key.kind() == ContentTargetKind && key.byte(3) >= 2 && key.byte(3) <= 7)
                    c.found.contentTargetFeature = true;
                if (c.below(150) && isStaleSubUnitKey(key, c))
                    stale.emplace_back(fragment.getId(), key);
            }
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

// ---- Step 39: trigger numbers, old DALI input kinds, owners of conditions and actions

void triggerNumbersAndOwners(LoadFixupContext& c)
{
    if (!c.below(533))
        return;
    for (const quint32 id : idsOf(Trigger::ArrayId, c)) {
        const Archive::ConstObjectPtr<Trigger> current = lookup<Trigger>(Trigger::ArrayId, id, c);
        if (!current)
            continue;
        // A later trigger of the same number replaces an earlier one.
        c.found.triggerByNumber[quint16(current->userObjectId().getUserNumber())] = id;
        if (c.below(156) && current->triggerData().type() == TriggerData::DaliInput) {
            const quint8 kind = current->triggerData().parameters.dali.commandKind;
            if (kind == 3 || kind == 4)
                c.found.dviStationFeature = true;
        }
        if (!c.below(154))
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

// Intensity and colour actions on a content target, and content-target actions, that name one of
// the content targets 2 to 7.
bool addressesContentTargetTwoToSeven(const TriggerActionData& data)
{
    const auto twoToSeven = [](qint64 n) { return n >= 2 && n <= 7; };
    const qint32 type = data.type();
    const auto& intensity = data.parameters.intensity;
    if (type >= TriggerActionData::MasterIntensity && type <= TriggerActionData::ClearRgb)
        return intensity.targetKind == 4 && twoToSeven(intensity.target);
    if (type == TriggerActionData::TransitionTarget || type == TriggerActionData::SetContentTargetBlur)
        return twoToSeven(data.parameters.contentTarget.number);
    return false;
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
        } else if (type == TriggerActionData::EnqueueTrigger) {
            if (c.below(533) && c.legacy) {
                const auto reference = c.legacy->actionTriggerReferences.find(id);
                if (reference != c.legacy->actionTriggerReferences.end()) {
                    const auto trigger = c.found.triggerByNumber.find(quint16(reference->second));
                    if (trigger != c.found.triggerByNumber.end() && data.parameters.object.id != qint32(trigger->second)) {
                        data.parameters.object.id = qint32(trigger->second);
                        changed = true;
                    }
                }
            }
        } else if (type == TriggerActionData::SendDaliCommand) {
            DaliActionData& command = data.parameters.dali.command;
            if (c.below(156) && (command.kind == 3 || command.kind == 4))
                c.found.dviStationFeature = true;
            if (c.below(265) && command.kind == 10 && command.fade == 255) {
                command.fade = 0;
                changed = true;
            }
            const quint8 standard = command.payload[0];
            const bool keepsFade = standard == 1 || standard == 2 || standard == 10 || (standard >= 16 && standard <= 30);
            if (c.below(709) && command.kind == 2 && command.fade != 255 && !keepsFade) {
                command.fade = 255;
                changed = true;
            }
        } else if (isRemoteDeviceActionType(type) && clearDeviceNumbers) {
            quint16* number = data.remoteDeviceNumberVariable();
            if (number && *number != 0xFFFF && !isTouchStationModel(data.device.type)) {
                *number = 0xFFFF;
                changed = true;
            }
        }
        if (c.below(200) && addressesContentTargetTwoToSeven(data))
            c.found.contentTargetFeature = true;
        if (!changed)
            continue;
        Archive::ObjectPtr holder;
        if (TriggerAction* action = edit<TriggerAction>(TriggerAction::ArrayId, id, c, holder))
            action->setActionData(data);
    }
}

// ---- Step 37: frame arrays of old formats

void frameArrayMarks(LoadFixupContext& c)
{
    if (!(c.below(112) || (c.version >= 120 && c.version <= 124)))
        return;
    // The frames these versions wrote are in a format the engine no longer reads: a fresh name
    // for the whole array makes the build queue render it again.
    std::set<quint32> arrays;
    for (auto timelines = iterate<Timeline>(Timeline::ArrayId, c); timelines.next();)
        for (const TimelineFragment& fragment : timelines.current()->elements())
            if (fragment.getFrameArray() != TimelineFragment::NoFrameArray)
                arrays.insert(fragment.getFrameArray());
    for (const quint32 id : arrays) {
        if (!lookup<FrameArray>(FrameArray::ArrayId, id, c))
            continue;
        Archive::ObjectPtr holder;
        if (FrameArray* array = edit<FrameArray>(FrameArray::ArrayId, id, c, holder))
            array->renewUuid(-1);
    }
}

// ---- Step 38: content targets 2 to 7 of compositions

void compositionContentTargets(LoadFixupContext& c)
{
    if (!c.below(200))
        return;
    constexpr quint32 CompositionArray = 36;
    for (auto compositions = iterate<Composition>(CompositionArray, c); compositions.next();)
        for (const auto& entry : compositions.current()->contentTargets())
            if (entry.first >= 2 && entry.first <= 7)
                c.found.contentTargetFeature = true;
}

// ---- Step 41: GUI feature states

void guiFeatureStates(LoadFixupContext& c)
{
    constexpr quint32 GuiFeaturesObject = 2;
    constexpr qint32 DviStationFeature = 34, ContentTargetFeature = 35;
    const Archive::ConstObjectPtr<GuiFeatures> current = lookup<GuiFeatures>(0, GuiFeaturesObject, c);
    if (!current)
        return;
    GuiFeatures features = *current;
    if (c.found.dviStationFeature)
        features.setFeatureState(DviStationFeature, GuiFeatures::Enabled);
    if (c.found.contentTargetFeature)
        features.setFeatureState(ContentTargetFeature, GuiFeatures::Enabled);
    if (c.below(190) && features.getFeatureState(32) == GuiFeatures::Disabled)
        features.setFeatureState(32, GuiFeatures::Auto);
    if (c.below(259)) {
        features.setFeatureState(37, GuiFeatures::Auto);
        features.setFeatureState(49, GuiFeatures::Enabled);
    } else if (c.below(605)) {
        features.setFeatureState(49, GuiFeatures::Enabled);
    }
    if (features == *current)
        return;
    Archive::ObjectPtr holder;
    if (GuiFeatures* edited = edit<GuiFeatures>(0, GuiFeaturesObject, c, holder))
        *edited = features;
}

// ---- Step 27: DALI entries that old scenes kept per fixture

void oldSceneData(LoadFixupContext& c)
{
    if (!c.below(502) || !c.legacy)
        return;
    for (const auto& [sceneId, entries] : c.legacy->sceneDaliElements) {
        if (entries.empty() || !lookup<StaticScene>(StaticScene::ArrayId, sceneId, c))
            continue;
        // Keyed now by the fixture's first element; only sub-unit fixtures still have one.
        std::vector<std::pair<quint32, DaliEl>> merged;
        for (const auto& [fixtureId, entry] : entries) {
            if (fixtureId >= c.found.subUnitFixtures.size() || !c.found.subUnitFixtures[fixtureId])
                continue;
            const Archive::ConstObjectPtr<Fixture> fixture = lookup<Fixture>(Fixture::ArrayId, fixtureId, c);
            if (fixture && !fixture->getElementIds().empty())
                merged.emplace_back(fixture->getElementIds().front(), entry);
        }
        if (merged.empty())
            continue;
        Archive::ObjectPtr holder;
        if (StaticScene* scene = edit<StaticScene>(StaticScene::ArrayId, sceneId, c, holder))
            for (const auto& [element, entry] : merged)
                scene->look.setDaliElement(element, entry);
    }
}

// ---- Step 26: scene entries of emitter functions

void sceneFunctionFlags(LoadFixupContext& c)
{
    if (!c.below(262))
        return;
    constexpr quint32 EmitterKind = 128;
    constexpr quint8 EmitterFlag = 0x10;
    const auto refersToElement = [](const Lkel& entry) {
        const quint8 type = entry.getType();
        return type != LKEL_REFERENCE && type != LKEL_FRAME_REF && type != LKEL_SEQUENCE_REF;
    };
    for (const quint32 id : idsOf(StaticScene::ArrayId, c)) {
        const Archive::ConstObjectPtr<StaticScene> current = lookup<StaticScene>(StaticScene::ArrayId, id, c);
        if (!current)
            continue;
        bool changed = false;
        Look rebuilt = current->look;
        rebuilt.entries.clear();
        for (Lkel entry : current->look.entries) {
            if (refersToElement(entry)) {
                if (!lookup<FixtureElement>(FixtureElement::ArrayId, entry.getElementIndex(), c)) {
                    changed = true; // the entry of a deleted element is dropped
                    continue;
                }
                const auto function = lookup<Function>(Function::ArrayId, entry.getParameterIndex(), c);
                if (function && (function->kind & EmitterKind) && !(entry.getFlags() & EmitterFlag)) {
                    entry.setFlags(quint8(entry.getFlags() | EmitterFlag));
                    changed = true;
                }
            }
            rebuilt.entries.push_back(entry);
        }
        if (!changed)
            continue;
        Archive::ObjectPtr holder;
        if (StaticScene* scene = edit<StaticScene>(StaticScene::ArrayId, id, c, holder))
            scene->look = std::move(rebuilt);
    }
}

} // namespace LoadFixupSteps
