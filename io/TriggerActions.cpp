// The actions of a trigger, run on the playback thread once it matched and its conditions
// passed: the dispatch by action type, and the handlers of the timeline and scene, intensity and
// colour, content-target transition and DALI actions. The engine operations called here act at
// once because they run on the playback thread. Every step writes its log line; a failure ends
// that one action.

#include "io/ActionResolvers.h"
#include "io/EngineStatus.h"
#include "io/IoModuleRuntime.h"
#include "io/LogMessage.h"
#include "io/ScriptHost.h"
#include "io/TriggerManager.h"

#include "model/fixtures/Fixture.h"
#include "output/Controller.h"
#include "playback/EngineObjects.h"
#include "playback/PlaybackAPI.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "util/EngineDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "dali/DaliActionData.h"
#include "dali/DaliVocabulary.h"
#include "nimbet_core/DurationText.h"
#include "nimbet_core/Timecode.h"

#include <climits>
#include <cstdio>
#include <functional>

namespace {

constexpr quint16 Constant = 0xFFFF;
constexpr const char* RunScriptLabel = "ACTION Run Script";
constexpr quint32 TimelineFlagNone = 0xFFFFFFFFu;
// A playback group id that no playback has: the release of an unknown group number.
constexpr qint32 NoSuchPlaybackGroup = -3;
constexpr quint8 QmzPlusController = 5;
constexpr quint8 AdjustmentTargetKind = 0xFD; // -3

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

const char* errorText(const char* error)
{
    return error ? error : "";
}

const char* daliActionName(qint32 type)
{
    switch (type) {
    case TriggerActionData::SetDaliOutput: return "Set Level";
    case TriggerActionData::RecallDaliScene: return "Recall Scene";
    case TriggerActionData::SendDaliCommand: return "Command";
    case TriggerActionData::StartDaliEmergencyTest: return "Start Emergency Test";
    case TriggerActionData::StopDaliEmergencyTest: return "Stop Emergency Test";
    case TriggerActionData::SetDaliFeedbackState: return "Dali2 Set Feedback";
    default: return "";
    }
}

// ---- Timeline and scene selection

// The timeline (or scene) of the action: the stored id, or the object whose user number the
// variable holds. False (with its line) when there is none.
bool selectObject(const TriggerEvent& event, qint32 storedId, quint16 index, const char* logName, bool scene,
                  qint32& id)
{
    const char* what = scene ? "scene" : "timeline";
    if (index == Constant) {
        id = storedId;
        return id != -1;
    }
    if (index >= event.capturedVariables.size()) {
        logMessage(5, 2, "ACTION %s: Couldn't select %s - insufficient captured variables", logName, what);
        return false;
    }
    qint32 number = 0;
    const char* error = nullptr;
    if (!event.capturedVariables[index].toInteger(number, &error)) {
        logMessage(5, 2, "ACTION %s: Variable type unsuitable for %s selection (%s)", logName, what, errorText(error));
        return false;
    }
    id = scene ? PlaybackAPI::sceneIndex(number) : PlaybackAPI::timelineIndex(number);
    if (id == -1) {
        logMessage(5, 2, "ACTION %s: Captured variable (%d) does not correspond to a %s number", logName, number, what);
        return false;
    }
    return true;
}

Archive::ConstObjectPtr<Timeline> readTimeline(qint32 id)
{
    if (id < 0 || !Archive::databaseExists() || !Archive::findArray(Timeline::ArrayId))
        return {};
    return Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, quint32(id)));
}

Archive::ConstObjectPtr<StaticScene> readScene(qint32 id)
{
    if (id < 0 || !Archive::databaseExists() || !Archive::findArray(StaticScene::ArrayId))
        return {};
    return Archive::ConstObjectPtr<StaticScene>(Archive::getObject(StaticScene::ArrayId, quint32(id)));
}

void setTimelinePositionTime(const TriggerEvent& event, qint32 id, const QByteArray& name, qint32 count)
{
    const Archive::ConstObjectPtr<Timeline> timeline = readTimeline(id);
    if (!timeline)
        return;
    const qint32 lengthUnits = timeline->getLength() / 10;
    if (count > lengthUnits) {
        if (lengthUnits <= 0)
            count = 0;
        else
            count = timeline->isLooping() ? count % lengthUnits : lengthUnits;
    }
    PlaybackAPI::setTimelinePosition(id, event.time, count);
    logMessage(5, 3, "ACTION Set Timeline Position: %s to %s", name.constData(),
               utf8(Time::millisecsToText(int(qint64(count) * 10 > INT_MAX ? INT_MAX : count * 10), 2, false, false))
                   .constData());
}

void setTimelinePositionPercent(const TriggerEvent& event, qint32 id, const QByteArray& name, qint32 fraction)
{
    PlaybackAPI::setTimelinePositionFraction(id, event.time, fraction);
    logMessage(5, 3, "ACTION Set Timeline Position: %s to %lld%%", name.constData(),
               static_cast<long long>((qint64(fraction) * 100 + 32768) >> 16));
}

void setTimelinePositionFlag(const TriggerEvent& event, qint32 id, const QByteArray& name, quint32 flagId)
{
    const Archive::ConstObjectPtr<Timeline> timeline = readTimeline(id);
    const qint32 flagTime = timeline ? timeline->getFlagTime(flagId) : INT_MAX;
    if (flagTime == INT_MAX) {
        logMessage(5, 2, "ACTION Set Timeline Position: Flag does not exist for timeline (%s)",
                   utf8(timelineDisplayName(id, true)).constData());
        return;
    }
    PlaybackAPI::setTimelinePosition(id, event.time, flagTime / 10);
    logMessage(5, 3, "ACTION Set Timeline Position: %s to %s", name.constData(),
               utf8(Time::millisecsToText(flagTime, 2, false, false)).constData());
}

// The engine's id of a playback group number; an unknown number names no playback.
qint32 playbackGroupId(qint32 number)
{
    if (number == -1)
        return -1;
    const qint32 id = PlaybackAPI::playbackGroupIndex(number);
    return id == -1 ? NoSuchPlaybackGroup : id;
}

// ---- Transitions

struct TransitionParameters {
    qint32 value = 0;
    qint16 count = 1;
    qint32 period = 0;
    qint32 delay = 0;
    quint8 direction = 0;
    qint32 rangeMinimum = 0;
    qint32 rangeMaximum = 0;

    TransitionRecord record() const
    {
        TransitionRecord r;
        r.target = value;
        r.timing[0] = count;
        r.timing[1] = period;
        r.timing[2] = delay;
        r.wrap = direction;
        r.wrapMinimum = rangeMinimum;
        r.wrapMaximum = rangeMaximum;
        return r;
    }
};

bool resolveTransition(const TriggerEvent& event, const TriggerActionData::Transition& t, TransitionParameters& out,
                       const char*& propertyName, int& decimals, double& logValue, const char* actionName)
{
    const VariantList& captured = event.capturedVariables;
    const char* error = nullptr;
    switch (t.property) {
    case 1: {
        propertyName = "Transition Rotation";
        decimals = 2;
        qint32 value = t.angle;
        if (t.angleVariable != Constant) {
            if (t.angleVariable >= captured.size()) {
                logMessage(5, 2, "ACTION %s: Couldn't find %s - insufficient captured variables", actionName, "rotation");
                return false;
            }
            qint32 fraction = 0;
            if (!captured[t.angleVariable].toFraction(fraction, &error)) {
                logMessage(5, 2, "ACTION %s: Variable type unsuitable for %s (%s)", actionName, "rotation",
                           errorText(error));
                return false;
            }
            value = qBound(0, fraction, 65536) * 360;
        }
        out.value = value;
        out.direction = t.shortestPath ? 1 : 0;
        out.rangeMinimum = 0;
        out.rangeMaximum = 360 * 65536;
        logValue = double(value) / 65536.0;
        break;
    }
    case 2:
    case 3: {
        propertyName = t.property == 2 ? "Transition X Position" : "Transition Y Position";
        decimals = 0;
        qint32 position = t.position;
        if (t.positionVariable != Constant) {
            if (t.positionVariable >= captured.size()) {
                logMessage(5, 2, "ACTION %s: Couldn't find position - insufficient captured variables", actionName);
                return false;
            }
            if (!captured[t.positionVariable].toInteger(position, &error)) {
                logMessage(5, 2, "ACTION %s: Variable type unsuitable for position (%s)", actionName, errorText(error));
                return false;
            }
            // A 16.16 value holds positions of 16 bits.
            position = qBound(-32768, position, 32767);
        }
        out.value = position * 65536;
        out.direction = 0;
        logValue = position;
        break;
    }
    default:
        return false;
    }
    qint32 count = t.count;
    if (t.countVariable != Constant) {
        if (t.countVariable >= captured.size()) {
            logMessage(5, 2, "ACTION %s: Couldn't find count - insufficient captured variables", actionName);
            return false;
        }
        if (!captured[t.countVariable].toInteger(count, &error)) {
            logMessage(5, 2, "ACTION %s: Variable type unsuitable for count (%s)", actionName, errorText(error));
            return false;
        }
    }
    out.count = qint16(count & 0xFFFF);
    return resolveTimeOrConstant(event, t.period, t.periodVariable, "period", actionName, out.period)
           && resolveTimeOrConstant(event, t.delay, t.delayVariable, "delay", actionName, out.delay);
}

// A QMZ+ controller of the project (transitions act only there).
bool isTransitionController(qint32 controllerId)
{
    if (controllerId < 0 || !Archive::databaseExists() || !Archive::findArray(Controller::ArrayId))
        return false;
    const Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(controllerId)));
    return controller && controller->getType() == QmzPlusController;
}

// A fixture whose key carries a sub-unit byte (its DALI device kind) takes no colour override.
bool isSubUnit(qint32 fixtureId)
{
    if (fixtureId < 0 || !Archive::databaseExists() || !Archive::findArray(Fixture::ArrayId))
        return false;
    const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, quint32(fixtureId)));
    return fixture && fixture->getDaliDeviceKind() != Fixture::NotDali;
}

// ---- DALI

// One DALI value that a variable may set: checked against its range before it is applied.
bool applyDaliValue(const TriggerEvent& event, quint16 index, const char* actionName, const char* valueName,
                    qint64 minimum, qint64 maximum, const std::function<void(qint32)>& set)
{
    if (index == Constant)
        return true;
    if (index >= event.capturedVariables.size()) {
        logMessage(5, 2, "ACTION DALI %s: Insufficient captured variables to set value", actionName);
        return false;
    }
    qint32 value = 0;
    const char* error = nullptr;
    if (!event.capturedVariables[index].toInteger(value, &error)) {
        logMessage(5, 2, "ACTION DALI %s: Variable type unsuitable for %s (%s)", actionName, valueName,
                   errorText(error));
        return false;
    }
    if (value < minimum || value > maximum) {
        logMessage(5, 2, "ACTION DALI %s: Captured variable (%d) is not a valid %s", actionName, value, valueName);
        return false;
    }
    set(value);
    return true;
}

// 255 leaves a DALI level unchanged: a variable never asks for that.
quint8 daliByte(qint32 value)
{
    return value == 255 ? 254 : quint8(value);
}

} // namespace

void daliXyFromRgb(quint8 red, quint8 green, quint8 blue, quint16& x, quint16& y)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const float cx = float(0.4124 * r + 0.3576 * g + 0.1805 * b);
    const float cy = float(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const float cz = float(0.0193 * r + 0.1192 * g + 0.9505 * b);
    const float sum = cx + cy + cz;
    if (sum == 0.0f) {
        x = y = 0;
        return;
    }
    x = quint16(qint32(cx * 65535.0f / sum));
    y = quint16(qint32(cy * 65535.0f / sum));
}

// ---- Dispatch

void TriggerManager::runActions(const Trigger& trigger, TriggerEvent& event, bool startupReplay)
{
    const qint32 number = trigger.userObjectId().getUserNumber();
    for (const quint32 actionId : trigger.getActionIds()) {
        const Archive::ConstObjectPtr<TriggerAction> action(Archive::getObject(TriggerAction::ArrayId, actionId));
        if (!action)
            continue;
        const TriggerActionData& a = action->actionData();
        const qint32 type = a.type();
        if (startupReplay) {
            switch (type) {
            case TriggerActionData::RunScript:
                logMessage(5, 5, "%s: Script execution is blocked when running time triggers at startup", RunScriptLabel);
                continue;
            case TriggerActionData::HardwareReset:
                logMessage(5, 5, "ACTION Hardware Reset: Hardware Reset is blocked when running time triggers at startup");
                continue;
            case TriggerActionData::OutputSerial:
                logMessage(5, 5, "ACTION %sSerial Output: Output is blocked when running time triggers at startup",
                           a.device.type == 100 ? "" : "ZEK ");
                continue;
            case TriggerActionData::OutputMidi:
                logMessage(5, 5, "ACTION %sMIDI Output: Output is blocked when running time triggers at startup",
                           a.device.type == 100 ? "" : "ZEK ");
                continue;
            case TriggerActionData::OutputEthernet:
                logMessage(5, 5, "ACTION Ethernet Output: Output is blocked when running time triggers at startup");
                continue;
            case TriggerActionData::OutputDigital:
                logMessage(5, 5, "ACTION Digital Output: Output is blocked when running time triggers at startup");
                continue;
            case TriggerActionData::SetDaliOutput:
            case TriggerActionData::RecallDaliScene:
            case TriggerActionData::SendDaliCommand:
            case TriggerActionData::StartDaliEmergencyTest:
            case TriggerActionData::StopDaliEmergencyTest:
            case TriggerActionData::SetDaliFeedbackState:
                logMessage(5, 5, "ACTION DALI %s: Output is blocked when running time triggers at startup",
                           daliActionName(type));
                continue;
            case TriggerActionData::ToggleAudio:
                logMessage(5, 5, "ACTION Toggle Audio: Output is blocked when running time triggers at startup");
                continue;
            default:
                break;
            }
        }
        switch (type) {
        case TriggerActionData::StartTimeline: doStartTimeline(event, a); break;
        case TriggerActionData::ReleaseTimeline: doReleaseTimeline(event, a); break;
        case TriggerActionData::ToggleTimeline: doToggleTimeline(event, a); break;
        case TriggerActionData::ReleaseAll: {
            const TriggerActionData::ReleaseParameters& r = a.parameters.object.release;
            doReleaseAll(event, qint32(r.fade), r.flags, r.group);
            break;
        }
        case TriggerActionData::PauseTimeline: doPauseTimeline(event, a); break;
        case TriggerActionData::ResumeTimeline: doResumeTimeline(event, a); break;
        case TriggerActionData::PauseAll:
            PlaybackAPI::pauseAllTimelines(event.time);
            logMessage(5, 2, "ACTION Pause All");
            break;
        case TriggerActionData::ResumeAll:
            PlaybackAPI::resumeAllTimelines(event.time);
            logMessage(5, 2, "ACTION Resume All");
            break;
        case TriggerActionData::SetTimelineRate: doSetTimelineRate(event, a); break;
        case TriggerActionData::SetTimelinePosition: doSetTimelinePosition(event, a); break;
        case TriggerActionData::RunScript: {
            const qint32 scriptId = a.parameters.object.id;
            if (scriptId == -1) {
                if (a.text.isEmpty())
                    break;
                logMessage(5, 3, "%s: Running quick script", RunScriptLabel);
                ScriptHosting::runScript(TriggerAction::ArrayId, actionId, &event, number, RunScriptLabel);
            } else {
                logMessage(5, 3, "%s: Running script %s", RunScriptLabel,
                           utf8(triggerScriptDisplayName(scriptId)).constData());
                ScriptHosting::runScript(TriggerScript::ArrayId, quint32(scriptId), &event, number, RunScriptLabel);
            }
            break;
        }
        case TriggerActionData::MasterIntensity:
        case TriggerActionData::IncreaseIntensity:
        case TriggerActionData::DecreaseIntensity: doIntensity(event, a, type); break;
        case TriggerActionData::SetRgb: doSetRgb(event, a); break;
        case TriggerActionData::ClearRgb: doClearRgb(event, a); break;
        case TriggerActionData::SetTimecode: doSetTimecode(event, a); break;
        case TriggerActionData::SetDaliOutput:
        case TriggerActionData::RecallDaliScene:
        case TriggerActionData::SendDaliCommand:
        case TriggerActionData::StartDaliEmergencyTest:
        case TriggerActionData::StopDaliEmergencyTest: doDaliAction(event, type, a); break;
        case TriggerActionData::StartScene: doStartScene(event, a); break;
        case TriggerActionData::ReleaseScene: doReleaseScene(event, a); break;
        case TriggerActionData::ToggleScene: doToggleScene(event, a); break;
        case TriggerActionData::TransitionTarget:
            if (a.parameters.contentTarget.targetType == AdjustmentTargetKind)
                doTransitionAdjustment(event, a);
            else
                doTransitionContentTarget(event, a);
            break;
        case TriggerActionData::SetContentTargetBlur: doSetContentTargetBlur(event, a); break;
        case TriggerActionData::SetTextSlot: doSetTextSlot(event, a); break;
        case TriggerActionData::SetVolume: doSetVolume(event, a); break;
        case TriggerActionData::LogMessage: doLogMessage(event, a); break;
        case TriggerActionData::EnqueueTrigger: doEnqueueTrigger(trigger, event, a); break;
        case TriggerActionData::RemoteSiteNotification: doRemoteSiteNotification(event, a); break;
        case TriggerActionData::RunRemoteSiteTask: doRunRemoteSiteTask(event, a); break;
        case TriggerActionData::RerunRemoteSiteEvent: doRerunRemoteSiteEvent(event, a); break;
        case TriggerActionData::IoModule: {
            ScriptHosting::setCurrentEvent(&event);
            IoModuleRuntime* runtime = m_ioRuntime.load();
            if (runtime)
                runtime->runTriggerAction(a, event);
            else
                logMessage(5, 2, "ACTION IO Module: no IO module runtime - action not run");
            break;
        }
        default:
            // Types the engine of this system carries out nothing for.
            break;
        }
    }
}

// ---- Timelines and scenes

void TriggerManager::doStartTimeline(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Start Timeline", false, id))
        return;
    if (o.releaseOthers) {
        qint32 group = o.release.group;
        if (o.release.flags & 0x10) {
            const Archive::ConstObjectPtr<Timeline> timeline = readTimeline(id);
            group = timeline ? EngineStatus::playbackGroupNumber(timeline->getPlaybackGroup()) : -1;
        }
        doReleaseAll(event, qint32(o.release.fade), o.release.flags, group);
    }
    PlaybackAPI::startTimeline(id, event.time);
    logMessage(5, 2, "ACTION Start Timeline %s", utf8(timelineDisplayName(id, false)).constData());
}

void TriggerManager::doStartScene(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Start Scene", true, id))
        return;
    if (o.releaseOthers) {
        qint32 group = o.release.group;
        if (o.release.flags & 0x10) {
            const Archive::ConstObjectPtr<StaticScene> scene = readScene(id);
            group = scene ? EngineStatus::playbackGroupNumber(scene->playbackGroup) : -1;
        }
        doReleaseAll(event, qint32(o.release.fade), o.release.flags, group);
    }
    PlaybackAPI::startScene(id, event.time);
    logMessage(5, 2, "ACTION Start Scene %s", utf8(sceneDisplayName(id, false)).constData());
}

void TriggerManager::doReleaseTimeline(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Release Timeline", false, id))
        return;
    PlaybackAPI::releaseTimeline(id, qint32(o.release.fade), event.time);
    logMessage(5, 2, "ACTION Release Timeline %s", utf8(timelineDisplayName(id, false)).constData());
}

void TriggerManager::doReleaseScene(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Release Scene", true, id))
        return;
    PlaybackAPI::releaseScene(id, qint32(o.release.fade), event.time);
    logMessage(5, 2, "ACTION Release Scene %s", utf8(sceneDisplayName(id, false)).constData());
}

void TriggerManager::doToggleTimeline(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Toggle Timeline", false, id))
        return;
    const bool started = PlaybackAPI::toggleTimeline(id, qint32(o.release.fade), event.time);
    logMessage(5, 2, started ? "ACTION Start Timeline %s" : "ACTION Release Timeline %s",
               utf8(timelineDisplayName(id, false)).constData());
}

void TriggerManager::doToggleScene(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Toggle Scene", true, id))
        return;
    const bool started = PlaybackAPI::toggleScene(id, event.time, qint32(o.release.fade));
    logMessage(5, 2, started ? "ACTION Start Scene %s" : "ACTION Release Scene %s",
               utf8(sceneDisplayName(id, false)).constData());
}

void TriggerManager::doPauseTimeline(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Pause Timeline", false, id))
        return;
    PlaybackAPI::pauseTimeline(id, event.time);
    logMessage(5, 2, "ACTION Pause Timeline %s", utf8(timelineDisplayName(id, false)).constData());
}

void TriggerManager::doResumeTimeline(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Resume Timeline", false, id))
        return;
    PlaybackAPI::resumeTimeline(id, event.time);
    logMessage(5, 2, "ACTION Resume Timeline %s", utf8(timelineDisplayName(id, false)).constData());
}

void TriggerManager::doReleaseAll(const TriggerEvent& event, qint32 releaseTime, quint8 flags, qint32 groupNumber)
{
    if ((flags & 0x10) && groupNumber == -1)
        return;
    const bool timelines = flags & 0x01;
    const bool scenes = flags & 0x02;
    const char* kind = timelines && scenes ? "Timelines and Scenes" : timelines ? "Timelines" : scenes ? "Scenes" : "";
    if (flags & 0x1C) {
        const bool notInGroup = flags & 0x08;
        PlaybackAPI::releaseAllInGroup(event.time, releaseTime, playbackGroupId(groupNumber), notInGroup, timelines,
                                       scenes);
        logMessage(5, 2, "ACTION Release All %s %sin group %s", kind, notInGroup ? "not " : "",
                   utf8(playbackGroupNumberDisplayName(groupNumber, false)).constData());
    } else {
        PlaybackAPI::releaseAll(event.time, releaseTime, timelines, scenes);
        logMessage(5, 2, "ACTION Release All %s", kind);
    }
}

void TriggerManager::doSetTimelineRate(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Set Timeline Rate", false, id))
        return;
    qint32 rate = qint32(qMin<quint32>(o.rate, quint32(INT_MAX)));
    if (o.rateVariable != Constant) {
        if (o.rateVariable >= event.capturedVariables.size()) {
            logMessage(5, 2, "ACTION Set Timeline Rate: Insufficient captured variables to set rate");
            return;
        }
        const char* error = nullptr;
        if (!event.capturedVariables[o.rateVariable].toFraction(rate, &error)) {
            logMessage(5, 2, "ACTION Set Timeline Rate: Variable type unsuitable for setting rate (%s)",
                       errorText(error));
            return;
        }
        if (rate < 1)
            rate = 0;
    }
    PlaybackAPI::setTimelineRate(id, event.time, rate);
    logMessage(5, 3, "ACTION Set Timeline Rate: %s to %lld%%", utf8(timelineDisplayName(id, false)).constData(),
               static_cast<long long>((qint64(rate) * 100 + 32768) >> 16));
}

void TriggerManager::doSetTimelinePosition(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& o = a.parameters.object;
    qint32 id = -1;
    if (!selectObject(event, o.id, o.variable, "Set Timeline Position", false, id))
        return;
    const QByteArray name = utf8(timelineDisplayName(id, false));
    const TriggerActionData::TimelinePosition& p = o.position;
    if (p.variable == Constant) {
        switch (p.kind) {
        case TriggerActionData::TimelinePosition::Time: setTimelinePositionTime(event, id, name, p.value); break;
        case TriggerActionData::TimelinePosition::Relative: setTimelinePositionPercent(event, id, name, p.value); break;
        case TriggerActionData::TimelinePosition::Flag: setTimelinePositionFlag(event, id, name, quint32(p.value)); break;
        default:
            logMessage(5, 2, "ACTION Set Timeline Position: No suitable position for to set timeline position");
            break;
        }
        return;
    }
    if (p.variable >= event.capturedVariables.size()) {
        logMessage(5, 2, "ACTION Set Timeline Position: Insufficient captured variables to set position");
        return;
    }
    const Variant& v = event.capturedVariables[p.variable];
    const char* error = nullptr;
    switch (p.kind) {
    case TriggerActionData::TimelinePosition::Time: {
        // Seconds, read as every other time from a variable is.
        qint32 ticks = 0;
        if (resolveTime(event, p.variable, "position", "Set Timeline Position", ticks))
            setTimelinePositionTime(event, id, name, ticks);
        break;
    }
    case TriggerActionData::TimelinePosition::Relative: {
        qint32 fraction = 0;
        if (!v.toFraction(fraction, &error)) {
            logMessage(5, 2, "ACTION Set Timeline Position: Variable type unsuitable for setting position (%s)",
                       errorText(error));
            break;
        }
        setTimelinePositionPercent(event, id, name, qBound(0, fraction, 65536));
        break;
    }
    case TriggerActionData::TimelinePosition::Flag: {
        qint32 number = 0;
        if (!v.toInteger(number, &error)) {
            logMessage(5, 2, "ACTION Set Timeline Position: Variable type unsuitable for flag selection (%s)",
                       errorText(error));
            break;
        }
        const Archive::ConstObjectPtr<Timeline> timeline = readTimeline(id);
        const quint32 flagId =
            timeline && number >= 0 ? timeline->findFlagByUserNumber(quint32(number)) : TimelineFlagNone;
        if (flagId == TimelineFlagNone) {
            logMessage(5, 2, "ACTION Set Timeline Position: Captured variable (%d) does not correspond to a flag number",
                       number);
            break;
        }
        setTimelinePositionFlag(event, id, name, flagId);
        break;
    }
    default:
        break;
    }
}

void TriggerManager::doSetTimecode(const TriggerEvent&, const TriggerActionData& a)
{
    const auto& o = a.parameters.output;
    if (o.timeSource == 112)
        return;
    const qint64 ms = qMax<qint64>(0, o.time);
    const int rate = o.timecodeFormat == 0 ? 24 : o.timecodeFormat == 1 ? 25 : 30;
    qint64 seconds = ms / 1000;
    qint64 frames = ((ms % 1000) * rate + 999) / 1000;
    if (frames == rate) {
        frames = 0;
        ++seconds;
    }
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds % 60),
                  static_cast<long long>(frames & 0x3F));
    logMessage(5, 2, "ACTION Set Timecode set bus %d to %s (%s)", int(o.timeSource) - 99, text,
               utf8(timecodeFormatName(o.timecodeFormat)).constData());
}

// ---- Intensity and colour

void TriggerManager::doMasterIntensity(const TriggerEvent& event, const TriggerActionData& a)
{
    doIntensity(event, a, TriggerActionData::MasterIntensity);
}

void TriggerManager::doIncreaseIntensity(const TriggerEvent& event, const TriggerActionData& a)
{
    doIntensity(event, a, TriggerActionData::IncreaseIntensity);
}

void TriggerManager::doDecreaseIntensity(const TriggerEvent& event, const TriggerActionData& a)
{
    doIntensity(event, a, TriggerActionData::DecreaseIntensity);
}

void TriggerManager::doIntensity(const TriggerEvent& event, const TriggerActionData& a, qint32 type)
{
    const char* name = type == TriggerActionData::MasterIntensity     ? "Master Intensity"
                       : type == TriggerActionData::IncreaseIntensity ? "Increase Intensity"
                                                                      : "Decrease Intensity";
    const auto& p = a.parameters.intensity;
    const TargetSelection target = resolveTarget(p.targetVariable, event.capturedVariables, p.targetKind, p.target, name);
    if (target.isEmpty())
        return;
    qint32 level = 0;
    quint8 level8 = 0;
    if (!resolveLevel(event, p.level, p.levelVariable, name, level, level8))
        return;
    if (type == TriggerActionData::MasterIntensity)
        level = qBound(0, level, 65536);
    qint32 fade = 0;
    qint32 delay = 0;
    if (!resolveTimeOrConstant(event, p.fade, p.fadeVariable, "fade", name, fade)
        || !resolveTimeOrConstant(event, p.delay, p.delayVariable, "delay", name, delay))
        return;
    const int percent = int((quint32(level8) * 3289700u + 4210816u) >> 23);
    const QByteArray targetName = utf8(target.name);
    if (type == TriggerActionData::MasterIntensity)
        logMessage(5, 4, "ACTION Master Intensity of %s to %d%% (0x%02x)", targetName.constData(), percent, level8);
    else if (type == TriggerActionData::IncreaseIntensity)
        logMessage(5, 3, "ACTION Increase Intensity of %s by %d%% (0x%02x)", targetName.constData(), percent, level8);
    else
        logMessage(5, 3, "ACTION Decrease Intensity of %s by %d%% (0x%02x)", targetName.constData(), percent, level8);
    GroupFaderKey key;
    if (target.kind == TargetSelection::Group)
        key.value = (quint32(target.value) << 16) + 1;
    else if (target.kind == TargetSelection::ContentTarget)
        key.value = (quint32(target.value & 0xFF) << 24) + ((quint32(a.controller()) & 0xFF) << 16) + 2;
    if (type == TriggerActionData::MasterIntensity)
        PlaybackAPI::setGroupFader(key, event.time, level, fade, delay);
    else if (type == TriggerActionData::IncreaseIntensity)
        PlaybackAPI::increaseGroupFader(key, event.time, level, fade, delay);
    else
        PlaybackAPI::decreaseGroupFader(key, event.time, level, fade, delay);
}

namespace {

// The logged name of a content target: with its composition's name when one composition was chosen.
QString contentTargetLogName(const TargetSelection& target, qint32 compositionId)
{
    if (compositionId >= 0 && compositionId < 100)
        return compositionDisplayName(compositionId, false) + QLatin1Char(' ') + target.name;
    return target.name;
}

quint8 to8Bits(qint32 value)
{
    return quint8(((qint64(value) * 255 + 32768) >> 16) & 255);
}

} // namespace

void TriggerManager::doSetRgb(const TriggerEvent& event, const TriggerActionData& a)
{
    const char* name = "Set RGB";
    const auto& p = a.parameters.intensity;
    const TargetSelection target = resolveTarget(p.targetVariable, event.capturedVariables, p.targetKind, p.target, name);
    if (target.isEmpty())
        return;
    struct Component {
        quint8 bit;
        const char* name;
        quint8 constant;
        quint16 variable;
        qint32* value;
    };
    UserApi::OverrideData data;
    data.intensity = data.red = data.green = data.blue = data.temperature = -1;
    const Component components[] = {
        {0x08, "intensity", p.intensity, p.intensityVariable, &data.intensity},
        {0x01, "red", p.rgb[0], p.rgbVariables[0], &data.red},
        {0x02, "green", p.rgb[1], p.rgbVariables[1], &data.green},
        {0x04, "blue", p.rgb[2], p.rgbVariables[2], &data.blue},
        {0x10, "temperature", p.temperature, p.temperatureVariable, &data.temperature},
    };
    QByteArray description;
    bool first = true;
    for (const Component& c : components) {
        if (!first)
            description += ',';
        first = false;
        if (!(p.componentMask & c.bit)) {
            description += '-';
            continue;
        }
        if (c.variable == Constant) {
            *c.value = (qint32(c.constant) * 65536 + 127) / 255;
            description += QByteArray::number(c.constant);
            continue;
        }
        if (c.variable >= event.capturedVariables.size()) {
            logMessage(5, 2, "ACTION Set RGB: Couldn't set colour - insufficient captured variables");
            continue;
        }
        qint32 value = 0;
        const char* error = nullptr;
        if (!event.capturedVariables[c.variable].toFraction(value, &error)) {
            logMessage(5, 2, "ACTION Set RGB: Variable type unsuitable for setting %s level (%s)", c.name,
                       errorText(error));
            continue;
        }
        *c.value = qBound(0, value, 65536);
        description += QByteArray::number(qint32((qint64(*c.value) * 255 + 32768) / 65536));
    }
    qint32 fade = 0;
    if (!resolveTimeOrConstant(event, p.fade, p.fadeVariable, "fade", name, fade))
        return;
    data.fade = fade;
    data.path = p.path;
    const double seconds = fade / 100.0;
    switch (target.kind) {
    case TargetSelection::ContentTarget: {
        qint32 composition = -2;
        if (!resolveComposition(a.controller(), p.composition, p.compositionVariable, event.capturedVariables, name,
                                composition))
            return;
        PlaybackAPI::setContentTargetColour(a.controller(), composition, quint8(target.value), to8Bits(data.red),
                                            to8Bits(data.green), to8Bits(data.blue), fade);
        logMessage(5, 3, "ACTION Set RGB set %s to (%s) in %.2f seconds",
                   utf8(contentTargetLogName(target, composition)).constData(), description.constData(), seconds);
        break;
    }
    case TargetSelection::Group: {
        const int result = PlaybackAPI::setGroupOverride(target.value, data);
        if (result == 1)
            logMessage(5, 2, "ACTION Set RGB: No fixtures locally for %s", utf8(target.name).constData());
        else if (result == 0)
            logMessage(5, 3, "ACTION Set RGB set %s to (%s) in %.2f seconds", utf8(target.name).constData(),
                       description.constData(), seconds);
        break;
    }
    case TargetSelection::Fixture: {
        if (isSubUnit(target.value)) {
            logMessage(5, 2, "ACTION Set RGB: %s is not a valid target", utf8(target.name).constData());
            return;
        }
        const int result = PlaybackAPI::setFixtureOverride(target.value, data);
        if (result == 1)
            logMessage(5, 2, "ACTION Set RGB: No fixtures locally for %s", utf8(target.name).constData());
        else if (result == 0)
            logMessage(5, 3, "ACTION Set RGB set %s to (%s) in %.2f seconds", utf8(target.name).constData(),
                       description.constData(), seconds);
        break;
    }
    default:
        break;
    }
}

void TriggerManager::doClearRgb(const TriggerEvent& event, const TriggerActionData& a)
{
    const char* name = "Clear RGB";
    const auto& p = a.parameters.intensity;
    const TargetSelection target = resolveTarget(p.targetVariable, event.capturedVariables, p.targetKind, p.target, name);
    if (target.isEmpty())
        return;
    qint32 fade = 0;
    if (!resolveTimeOrConstant(event, p.fade, p.fadeVariable, "fade", name, fade))
        return;
    const double seconds = fade / 100.0;
    switch (target.kind) {
    case TargetSelection::ContentTarget: {
        qint32 composition = -2;
        if (!resolveComposition(a.controller(), p.composition, p.compositionVariable, event.capturedVariables, name,
                                composition))
            return;
        PlaybackAPI::clearContentTargetColour(a.controller(), composition, quint8(target.value), fade);
        logMessage(5, 3, "ACTION Clear RGB cleared %s in %.2f seconds",
                   utf8(contentTargetLogName(target, composition)).constData(), seconds);
        break;
    }
    case TargetSelection::Group: {
        const int result = PlaybackAPI::clearGroupOverride(target.value, fade);
        if (result == 1)
            logMessage(5, 2, "ACTION Clear RGB: No group contents locally for %s",
                       utf8(groupDisplayName(target.value, false)).constData());
        else if (result == 0)
            logMessage(5, 3, "ACTION Clear RGB cleared %s in %.2f seconds", utf8(target.name).constData(), seconds);
        break;
    }
    case TargetSelection::Fixture: {
        if (isSubUnit(target.value)) {
            logMessage(5, 2, "ACTION Clear RGB: %s is not a valid target", utf8(target.name).constData());
            return;
        }
        const int result = PlaybackAPI::clearFixtureOverride(target.value, fade);
        if (result == 1)
            logMessage(5, 2, "ACTION Clear RGB: No fixtures locally for %s",
                       utf8(fixtureDisplayName(target.value, false)).constData());
        else if (result == 0)
            logMessage(5, 3, "ACTION Clear RGB cleared %s in %.2f seconds", utf8(target.name).constData(), seconds);
        break;
    }
    default:
        break;
    }
}

// ---- Content targets and adjustments

void TriggerManager::doTransitionContentTarget(const TriggerEvent& event, const TriggerActionData& a)
{
    const char* name = "Transition Content Target";
    const auto& ct = a.parameters.contentTarget;
    const qint32 controller = a.controller();
    if (controller == -2 || !isTransitionController(controller))
        return;
    qint32 composition = -2;
    if (!resolveComposition(controller, ct.number, ct.numberVariable, event.capturedVariables, name, composition))
        return;
    TransitionParameters parameters;
    const char* property = "";
    int decimals = 0;
    double value = 0;
    if (!resolveTransition(event, ct.transition, parameters, property, decimals, value, name))
        return;
    const QByteArray target = composition == -2 ? QByteArray("all compositions")
                                                : utf8(compositionDisplayName(composition, false));
    logMessage(5, 4, "ACTION %s of %s to %.*f", property, target.constData(), decimals, value);
    PlaybackAPI::startContentTargetTransition(controller, ct.transition.property, composition, ct.targetType,
                                              event.time, parameters.record());
}

void TriggerManager::doTransitionAdjustment(const TriggerEvent& event, const TriggerActionData& a)
{
    const char* name = "Transition Adjustment";
    const auto& ct = a.parameters.contentTarget;
    const qint32 controller = a.controller();
    if (controller == -2 || !isTransitionController(controller))
        return;
    qint32 number = ct.number;
    if (ct.numberVariable != Constant) {
        if (ct.numberVariable >= event.capturedVariables.size()) {
            logMessage(5, 2, "ACTION Transition Adjustment: Couldn't select mask - insufficient captured variables");
            return;
        }
        const char* error = nullptr;
        if (!event.capturedVariables[ct.numberVariable].toInteger(number, &error)) {
            logMessage(5, 2, "ACTION Transition Adjustment: Variable type unsuitable for mask selection (%s)",
                       errorText(error));
            return;
        }
    }
    qint32 adjustment = -2;
    if (number != 0) {
        adjustment = PlaybackAPI::adjustmentIndex(controller, number);
        if (adjustment == -1) {
            logMessage(5, 2, "ACTION Transition Adjustment: Adjustment with number %d does not exist on this controller",
                       number);
            return;
        }
    }
    TransitionParameters parameters;
    const char* property = "";
    int decimals = 0;
    double value = 0;
    if (!resolveTransition(event, ct.transition, parameters, property, decimals, value, name))
        return;
    const QByteArray target = adjustment == -2 ? QByteArray("all adjustments")
                                               : utf8(adjustmentDisplayName(adjustment, false));
    logMessage(5, 4, "ACTION %s of %s to %.*f", property, target.constData(), decimals, value);
    PlaybackAPI::startAdjustmentTransition(controller, ct.transition.property, adjustment, event.time,
                                           parameters.record());
}

void TriggerManager::doSetContentTargetBlur(const TriggerEvent& event, const TriggerActionData& a)
{
    const char* name = "Set Content Target Blur";
    const auto& ct = a.parameters.contentTarget;
    const qint32 controller = a.controller();
    if (controller == -2)
        return;
    qint32 composition = -2;
    if (!resolveComposition(controller, ct.number, ct.numberVariable, event.capturedVariables, name, composition))
        return;
    qint32 radius = ct.radius;
    if (ct.radiusVariable != Constant) {
        if (ct.radiusVariable >= event.capturedVariables.size()) {
            logMessage(5, 2, "ACTION Set Content Target Blur: Couldn't find blur radius - insufficient captured variables");
            return;
        }
        const char* error = nullptr;
        if (!event.capturedVariables[ct.radiusVariable].toInteger(radius, &error)) {
            logMessage(5, 2, "ACTION Set Content Target Blur: Variable type unsuitable for blur radius (%s)",
                       errorText(error));
            return;
        }
    }
    const qint16 radius16 = qint16(radius & 0xFFFF);
    TransitionParameters parameters;
    parameters.value = qint32(radius16) * 65536;
    parameters.count = 1;
    if (!resolveTimeOrConstant(event, ct.fade, ct.fadeVariable, "fade", name, parameters.period)
        || !resolveTimeOrConstant(event, ct.delay, ct.delayVariable, "delay", name, parameters.delay))
        return;
    const QByteArray target = composition == -2 ? QByteArray("all compositions")
                                                : utf8(compositionDisplayName(composition, false));
    logMessage(5, 4, "ACTION Set blur of %s to %d", target.constData(), int(radius16));
    PlaybackAPI::startContentTargetTransition(controller, 4, composition, ct.targetType, event.time,
                                              parameters.record());
}

// ---- DALI

void TriggerManager::doDaliAction(const TriggerEvent& event, qint32 type, const TriggerActionData& a)
{
    const char* name = daliActionName(type);
    const auto& d = a.parameters.dali;
    DaliActionData command = d.command;
    const VariantList& captured = event.capturedVariables;
    const char* error = nullptr;

    const quint8 addressKind = command.address & 0xC0;
    if (d.addressVariable != Constant && (addressKind == 0x40 || addressKind == 0x80)) {
        const bool ballast = addressKind == 0x40;
        const char* what = ballast ? "ballast" : "group";
        if (d.addressVariable >= captured.size()) {
            logMessage(5, 2, "ACTION DALI %s: Couldn't select %s - insufficient captured variables", name, what);
            return;
        }
        qint32 value = 0;
        if (!captured[d.addressVariable].toInteger(value, &error)) {
            logMessage(5, 2, "ACTION DALI %s: Variable type unsuitable for %s (%s)", name, what, errorText(error));
            return;
        }
        if (ballast ? (value < 1 || value > 64) : (value < 0 || value > 15)) {
            logMessage(5, 2, "ACTION DALI %s: Captured variable (%d) is not a valid DALI %s", name, value, what);
            return;
        }
        command.address = ballast ? quint8(0x40 + value - 1) : quint8(0x80 + value);
    }

    const quint8 mask = d.levelMask;
    const auto& v = d.variables.values;
    auto colour = [&](quint8 bit, quint16 index, const char* valueName, const std::function<void(quint8)>& set) {
        if (!(mask & bit)) {
            set(255);
            return true;
        }
        return applyDaliValue(event, index, name, valueName, 0, 255, [&](qint32 x) { set(daliByte(x)); });
    };

    switch (type) {
    case TriggerActionData::SetDaliOutput: {
        if (mask & 0x08) {
            if (!applyDaliValue(event, v[0], name, "intensity", 0, 255,
                                [&](qint32 x) { command.setLevel(daliByte(x)); }))
                return;
        } else {
            command.setLevel(255);
        }
        if (command.curve() != 0)
            command.setLevel(daliApplyDimmingCurve(command.level(), command.curve()));
        if (command.kind == 9) {
            if (!colour(0x01, v[1], "red colour", [&](quint8 x) { command.setRed(x); })
                || !colour(0x02, v[2], "green colour", [&](quint8 x) { command.setGreen(x); })
                || !colour(0x04, v[3], "blue colour", [&](quint8 x) { command.setBlue(x); })
                || !colour(0x20, v[4], "white colour", [&](quint8 x) { command.setWhite(x); })
                || !colour(0x40, v[5], "amber colour", [&](quint8 x) { command.setAmber(x); }))
                return;
        } else if (command.kind == 8) {
            if (command.temperatureWidth() == 1) {
                if (mask & 0x10) {
                    if (!applyDaliValue(event, v[1], name, "temperature", 15, 1000000,
                                        [&](qint32 x) { command.setTemperature32(quint32(x)); }))
                        return;
                } else {
                    command.setTemperature32(1000001);
                }
            } else if (command.temperatureWidth() == 0) {
                if (mask & 0x10) {
                    if (!applyDaliValue(event, v[1], name, "temperature", 0, 255,
                                        [&](qint32 x) { command.setTemperature8(daliByte(x)); }))
                        return;
                } else {
                    command.setTemperature8(255);
                }
            }
        } else if (command.kind == 7) {
            if (mask & 0x07) {
                if (!applyDaliValue(event, v[1], name, "red colour", 0, 255, [&](qint32 x) { command.setRed(quint8(x)); })
                    || !applyDaliValue(event, v[2], name, "green colour", 0, 255,
                                       [&](qint32 x) { command.setGreen(quint8(x)); })
                    || !applyDaliValue(event, v[3], name, "blue colour", 0, 255,
                                       [&](qint32 x) { command.setBlue(quint8(x)); }))
                    return;
                quint16 x = 0;
                quint16 y = 0;
                daliXyFromRgb(command.red(), command.green(), command.blue(), x, y);
                command.setXy(x, y);
            } else if (mask & 0x80) {
                if (!applyDaliValue(event, v[6], name, "X value", 0, 65535,
                                    [&](qint32 x) { command.setXy(quint16(x), command.y()); })
                    || !applyDaliValue(event, v[7], name, "Y value", 0, 65535,
                                       [&](qint32 y) { command.setXy(command.x(), quint16(y)); }))
                    return;
            } else {
                command.setXy(255, 255);
            }
        }
        break;
    }
    case TriggerActionData::RecallDaliScene:
        if (!applyDaliValue(event, v[0], name, "scene", 0, 15, [&](qint32 scene) {
                command.kind = 1;
                command.payload[0] = quint8(scene);
            }))
            return;
        break;
    default:
        break;
    }
    if (!applyDaliValue(event, d.fadeVariable, name, "fade time", 0, 15,
                        [&](qint32 fade) { command.fade = quint8(fade); }))
        return;
    forwardDaliToOutputLive(command);
}
