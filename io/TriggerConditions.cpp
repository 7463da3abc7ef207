// Conditions of a trigger: tested in list order on the playback thread after the trigger matched.
// The engine tests what it can observe itself (timelines, scenes, scripts, IO modules); the
// conditions on controller and device inputs always hold here.

#include "io/EngineStatus.h"
#include "io/IoModuleRuntime.h"
#include "io/LogMessage.h"
#include "io/ScriptHost.h"
#include "io/TriggerManager.h"

#include "programming/Trigger.h"
#include "util/EngineDisplayNames.h"

#include "archive/ArchiveAccess.h"

namespace {

constexpr const char* ScriptLabel = "CONDITION Script";

// " or paused or holding at end", " or paused", " or holding at end" or "".
const char* includeSuffix(bool paused, bool holding)
{
    if (paused && holding)
        return " or paused or holding at end";
    if (paused)
        return " or paused";
    if (holding)
        return " or holding at end";
    return "";
}

QByteArray timelineName(qint32 id)
{
    return timelineDisplayName(id, false).toUtf8();
}

QByteArray groupName(qint32 number)
{
    return playbackGroupNumberDisplayName(number, false).toUtf8();
}

bool timelineRunning(const TriggerConditionData::Parameters::Object& o, bool negated)
{
    if (o.id == -1 && o.playbackGroup == -1)
        return true;
    bool state = false;
    if (o.id != -1) {
        state = o.includePaused ? EngineStatus::isRunningOrPaused(o.id) : EngineStatus::isPlaybackRunning(o.id);
        if (!state && o.includeHoldingAtEnd)
            state = EngineStatus::isHoldingAtEnd(o.id);
    } else {
        state = o.includePaused ? EngineStatus::isGroupRunningOrPaused(o.playbackGroup)
                                : EngineStatus::isGroupRunning(o.playbackGroup);
        if (!state && o.includeHoldingAtEnd)
            state = EngineStatus::isGroupHoldingAtEnd(o.playbackGroup);
    }
    if (state != negated)
        return true;
    const char* suffix = includeSuffix(o.includePaused, o.includeHoldingAtEnd);
    if (o.id != -1)
        logMessage(5, 2, "CONDITION Timeline Running: %s is %srunning%s", timelineName(o.id).constData(),
                   negated ? "" : "not ", suffix);
    else
        logMessage(5, 2, "CONDITION Timeline Running: %s timeline in group %s is running%s", negated ? "a" : "no",
                   groupName(o.playbackGroup).constData(), suffix);
    return false;
}

bool timelineOnstage(const TriggerConditionData::Parameters::Object& o, bool negated)
{
    if (o.id == -1 && o.playbackGroup == -1)
        return true;
    const bool state = o.id != -1 ? EngineStatus::isOnstage(o.id) : EngineStatus::isGroupOnstage(o.playbackGroup);
    if (state != negated)
        return true;
    if (o.id != -1)
        logMessage(5, 2, "CONDITION Timeline Onstage: %s is %sonstage", timelineName(o.id).constData(),
                   negated ? "" : "not ");
    else
        logMessage(5, 2, "CONDITION Timeline Onstage: %s timeline in group %s is onstage", negated ? "a" : "no",
                   groupName(o.playbackGroup).constData());
    return false;
}

bool sceneOnstage(const TriggerConditionData::Parameters::Object& o, bool negated)
{
    if (o.id == -1 && o.playbackGroup == -1)
        return true;
    const bool state =
        o.id != -1 ? EngineStatus::isSceneOnstage(o.id) : EngineStatus::isSceneGroupOnstage(o.playbackGroup);
    if (state != negated)
        return true;
    if (o.id != -1)
        logMessage(5, 2, "CONDITION Scene Onstage: %s is %sonstage", sceneDisplayName(o.id, false).toUtf8().constData(),
                   negated ? "" : "not ");
    else
        logMessage(5, 2, "CONDITION Scene Onstage: %s scene in group %s is onstage", negated ? "a" : "no",
                   groupName(o.playbackGroup).constData());
    return false;
}

} // namespace

bool TriggerManager::testConditions(const Trigger& trigger, TriggerEvent& event)
{
    const qint32 number = trigger.userObjectId().getUserNumber();
    for (const quint32 id : trigger.getConditionIds()) {
        const Archive::ConstObjectPtr<TriggerCondition> condition(Archive::getObject(TriggerCondition::ArrayId, id));
        if (!condition)
            continue; // the model keeps the list consistent; a stale id tests nothing
        if (!testCondition(condition->conditionData(), id, condition->isNegated(), event, number)) {
            logMessage(5, 2, "Trigger %d rejected - conditions were not satisfied", number);
            return false;
        }
    }
    return true;
}

bool TriggerManager::testCondition(const TriggerConditionData& data, quint32 conditionId, bool negated,
                                   TriggerEvent& event, qint32 triggerNumber)
{
    switch (data.type()) {
    case TriggerConditionData::TimelineRunning:
        return timelineRunning(data.parameters.object, negated);
    case TriggerConditionData::TimelineOnstage:
        return timelineOnstage(data.parameters.object, negated);
    case TriggerConditionData::SceneOnstage:
        return sceneOnstage(data.parameters.object, negated);
    case TriggerConditionData::Script: {
        const qint32 scriptId = data.parameters.object.id;
        if (scriptId == -1 && data.text.isEmpty())
            return true;
        const bool state = scriptId == -1
                               ? ScriptHosting::runScript(TriggerCondition::ArrayId, conditionId, &event, triggerNumber,
                                                          ScriptLabel)
                               : ScriptHosting::runScript(TriggerScript::ArrayId, quint32(scriptId), &event,
                                                          triggerNumber, ScriptLabel);
        if (state != negated)
            return true;
        logMessage(5, 2, "%s: script returned %s", ScriptLabel, state ? "true" : "false");
        return false;
    }
    case TriggerConditionData::IoModule: {
        IoModuleRuntime* runtime = m_ioRuntime.load();
        if (!runtime) {
            logMessage(5, 2, "CONDITION IO Module: no IO module runtime - condition not satisfied");
            return false;
        }
        ScriptHosting::setCurrentEvent(&event);
        return runtime->testCondition(data, event, negated);
    }
    default:
        // Controller and device inputs: not observed by this engine; they hold.
        return true;
    }
}
