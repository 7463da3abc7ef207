#pragma once
// The control facade of the playback engine: every other part of the system starts, releases,
// pauses and positions timelines and scenes, sets overrides and group faders, drives the
// simulation clock and reads the engine's state through these functions, which act on
// PlaybackEngine::get().
//
// Commands called off the playback thread while it runs are posted (they take effect at the end
// of the next pass and return nothing useful); called on the playback thread (trigger actions,
// scripts) or while no thread runs, they act at once. Readers take the engine mutex; lookups
// take the index lock. All times are engine ticks of 10 ms; levels, rates and fractions 16.16.

#include "playback/GroupFader.h"

#include "output/ChannelSource.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTime>

#include <boost/dynamic_bitset.hpp>

#include <climits>
#include <map>

class Look;
struct FunctionState;
struct TransitionRecord;
namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

namespace UserApi {
// An override: selectors are 16.16 fractions of a function's range, -1 leaves the property,
// -2 holds the value output now (snapshot), -3 takes the function's default level. Red, green
// and blue drive cyan, magenta and yellow with the complement.
struct OverrideData {
    static constexpr qint32 Unchanged = -1;
    static constexpr qint32 Snapshot = -2;
    static constexpr qint32 Default = -3;

    qint32 intensity = Unchanged;
    qint32 red = Unchanged;
    qint32 green = Unchanged;
    qint32 blue = Unchanged;
    qint32 temperature = Unchanged;
    qint32 fade = INT_MAX; // INT_MAX: none given (applied as 0)
    qint32 path = -1;      // -1: the parameter's default path
};
} // namespace UserApi

namespace PlaybackAPI {

// The command kinds the facade adds to the engine's own.
namespace Kind {
enum : quint32 {
    FixtureOverride = 12,
    FixturesOverride = 13,
    GroupOverride = 14,
    ContentTargetColour = 15,
    ClearFixtureOverride = 16,
    ClearGroupOverride = 17,
    ClearContentTargetColour = 18,
    ReleaseAllInGroup = 19,
    ReleaseAll = 20,
    SetGroupFader = 23,
    IncreaseGroupFader = 24,
    DecreaseGroupFader = 25,
    ContentTargetTransition = 26,
    AdjustmentTransition = 27,
    AudioVolume = 29,
    SetGroupFaderAlias = 36,
    SetDate = 108,
    AudioMute = 109,
};
}

// ---- Forwards
void activate(const QString& projectFolder, int unused = -1, bool keepFaders = false);
void deactivate(bool keepFrameArrays = false);
void setProjectFolder(const QString& projectFolder);
bool start();
void stop();
bool isRunning();
void onArrayChanged(const Archive::ArrayChangeSignal& signal);
void onObjectChanged(const Archive::ObjectChangeSignal& signal);
void releaseChanges();

// ---- Timelines and scenes
void startTimeline(qint32 timelineId, qint64 time);
void releaseTimeline(qint32 timelineId, qint32 fade, qint64 time);
// The direct form answers whether it started the timeline.
bool toggleTimeline(qint32 timelineId, qint32 fade, qint64 time);
void pauseTimeline(qint32 timelineId, qint64 time);
void resumeTimeline(qint32 timelineId, qint64 time);
void setTimelineRate(qint32 timelineId, qint64 time, qint32 rate);
void setTimelinePositionFraction(qint32 timelineId, qint64 time, qint32 fraction);
void setTimelinePosition(qint32 timelineId, qint64 time, qint32 position);
// The time of the last cue of the timeline's cue list; 0 when missing or empty.
qint32 timelineLength(qint32 timelineId);
void startTimelineAndWait(qint32 timelineId, qint32 fade);
void releaseTimelineAndWait(qint32 timelineId);
void startScene(qint32 sceneId, qint64 time);
void releaseScene(qint32 sceneId, qint32 fade, qint64 time);
bool toggleScene(qint32 sceneId, qint64 time, qint32 fade);
void releaseAllInGroup(qint64 time, qint32 fade, qint32 playbackGroup, bool invert, bool timelines, bool scenes);
// With both timelines and scenes, every override is released too.
void releaseAll(qint64 time, qint32 fade, bool timelines, bool scenes);
void pauseAllTimelines(qint64 time);
void resumeAllTimelines(qint64 time);

// ---- Timeline time sources (direct, under the engine mutex)
void setTimelineSource(qint32 timelineId, qint32 source);
void setTimelineTimecodeSource(qint32 timelineId, qint32 source, qint32 offset);
void setTimelineAudioSource(qint32 timelineId, qint32 source, quint16 band, quint16 channel, bool peak);

// ---- Readers
qint64 currentTime();
bool isClockPaused();
qint32 timelinePosition(qint32 timelineId); // milliseconds
bool isTimelineActive(qint32 timelineId);   // running
bool isTimelinePaused(qint32 timelineId);
bool isTimelineRunning(qint32 timelineId);  // active (cue stepping armed)
bool isTimelineOnstage(qint32 timelineId);
bool isTimelineRunningOrActive(qint32 timelineId);
bool isTimelineReleased(qint32 timelineId);
// Status bits: 1 running, 2 paused, 4 active, 8 on stage, 16 released, 32 rate not 1.0.
bool timelineStatus(qint32 timelineId, quint8& status, qint32& positionMs, quint8& source);
qint32 timelineSource(qint32 timelineId);
qint32 timelineTimeOffset(qint32 timelineId);
qint32 timelineAudioBand(qint32 timelineId);
qint32 timelineAudioChannel(qint32 timelineId);
bool timelineAudioPeak(qint32 timelineId);
bool anyTimelinePaused(qint32 playbackGroup);
bool anyTimelineRunning(qint32 playbackGroup);
bool anyTimelineRunningOrActive(qint32 playbackGroup);
bool anyTimelineOnstage(qint32 playbackGroup);
bool isSceneActive(qint32 sceneId);
bool isSceneOnstage(qint32 sceneId);
bool isSceneReleased(qint32 sceneId);
bool anySceneOnstage(qint32 playbackGroup);
bool sceneStatus(qint32 sceneId, quint8& status);

// ---- Overrides (posted; 1 when the target is missing and nothing was posted, else 0)
int setFixtureOverride(qint32 fixtureId, const UserApi::OverrideData& data);
int setFixturesOverride(boost::dynamic_bitset<> fixtures, const UserApi::OverrideData& data);
int setGroupOverride(qint32 groupId, const UserApi::OverrideData& data);
int setContentTargetColour(qint32 elementIndex, qint32 compositionId, quint8 contentTarget, qint32 red, qint32 green,
                           qint32 blue, qint32 fade);
int clearFixtureOverride(qint32 fixtureId, qint32 fade);
int clearGroupOverride(qint32 groupId, qint32 fade);
int clearContentTargetColour(qint32 elementIndex, qint32 compositionId, quint8 contentTarget, qint32 fade);
void clearAllOverrides(qint32 fade);
// "RGB: (255, 0, Snapshot), Temperature: -, Intensity: 255" and the like; empty without parts.
QString overrideText(const UserApi::OverrideData& data);

// ---- Live looks
void setEditorLook(const Look& look, bool immediate);
void releaseEditorLook();
void setDaliLook(const Look& look);
void releaseDaliLook();

// ---- Live editor and plan readouts (under the engine mutex)
// One parameter of a fixture element as the live editor shows it, read from the parameter's
// published state (never from its play elements, which the playback thread frees at will).
struct ElementParameterState {
    quint16 level = 0;      // the combined level before offset, curve and inversion
    quint16 found = 0;      // 1 when the element has the parameter
    quint32 path = 0;       // crossfade path of the element that settled the level, 0 none
    // The effect of that element when it is a level element running one; a table of 0 and the
    // rest untouched otherwise.
    quint32 fxTable = 0;
    quint32 fxSize = 0;     // the amplitude now, shifted left by 8
    qint32 fxPeriod = 0;
    qint32 fxOffset = 0;
    qint32 fxActive = 0;    // the active time per period
    quint16 fxStyle = 0;
    quint16 reserved = 0;
    quint8 fxMirror = 0;
    quint8 fxReverse = 0;
};
// Fills the state of the element's parameter; false, with the state untouched, for an unknown
// element or parameter.
bool elementParameterState(qint32 elementId, quint32 parameter, ElementParameterState& state);
// The parameter's level with bit 32 set as the found flag; 0 for an unknown element or parameter.
quint64 elementParameterValue(qint32 elementId, quint32 parameter);
// The display state of one function; an unknown element empties the state.
void fixtureParameterReadout(qint32 elementId, quint32 kind, FunctionState& state);

// ---- Output (under the engine mutex)
qint64 channelValues(quint32 universeId, qint64 a, qint64 b);
qint32 parkChannel(quint32 universeId, qint32 channel, quint8 value);
void unparkChannel(quint32 universeId, qint32 channel);
// A copy of the universe's channel sources as the output driver holds them; false when the
// universe has no output.
bool channelSources(quint32 universeId, std::vector<ChannelSource>& copy);
// The value one channel (0-based) of the universe outputs now, read under the engine mutex; 0
// when the universe has no output or no record for the channel.
quint8 channelValue(quint32 universeId, qint32 channel);
void setProtocolOutputDisabled(quint16 protocol, bool disabled);
bool isProtocolOutputDisabled(quint16 protocol);

// ---- Compositions
void startContentTargetTransition(qint32 elementIndex, qint32 property, qint32 compositionId, quint8 contentTarget,
                                  qint64 time, const TransitionRecord& transition);
void startAdjustmentTransition(qint32 elementIndex, qint32 property, qint32 adjustmentId, qint64 time,
                               const TransitionRecord& transition);
// The current rotation, x or y of a content target or adjustment; 0 off the playback thread
// while it runs, and for unknown objects.
float contentTargetOffset(qint32 property, qint32 compositionId, quint8 contentTarget);
float adjustmentOffset(qint32 property, qint32 adjustmentId);

// ---- Group faders
void setGroupFader(GroupFaderKey key, qint64 startTime, qint32 level, qint32 fade, qint32 delay);
void increaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay);
void decreaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay);
quint16 groupFaderPercent(GroupFaderKey key);
// Runs the operation for every key a wildcard content-target key stands for; true when the key
// is not a wildcard and the caller goes on with it.
bool expandFaderKey(GroupFaderKey key, const std::function<void(GroupFaderKey)>& operation);
// The composition element byte of a content-target key, -2 for every element, -1 for other kinds.
qint32 faderComposition(GroupFaderKey key);

// ---- Audio and transport
void setAudioVolume(quint8 percent);
void setAudioMuted(bool muted);
void startSimulation();
// Posts the simulation's date (its day number) and time of day (milliseconds, 0 for an invalid
// time). The engine keeps no date of its own yet: the simulation runs on the wall clock's date.
void setDate(const QDate& date, const QTime& time);
void setClockPaused(bool paused);
void resetSimulation(bool wait);
void jumpClock(qint32 timelineId, qint32 deltaTicks);
void setClockRate(qint32 rate);
void setTimeSourceMode(qint32 mode);
void sync();
void halt();
void unhalt();
bool isHalted();
void setSingleTimelineMode(bool on);
void setAbLoopEnabled(bool on);
void setTestOptions(bool dumpToFile, bool singleStep, bool noWaits, quint32 dumpLength);

// ---- Lookups (user number -> object id; -1 when unknown)
qint32 fixtureIndex(qint32 number);
qint32 groupIndex(qint32 number);
qint32 timelineIndex(qint32 number);
qint32 sceneIndex(qint32 number);
qint32 compositionIndex(qint32 elementIndex, qint32 number);
qint32 adjustmentIndex(qint32 elementIndex, qint32 number);
std::map<qint32, quint32> compositions(qint32 elementIndex);
qint32 playbackGroupIndex(qint32 number);
// The playback group's number, -1 when no group has the name.
qint32 playbackGroupByName(const char* name);

} // namespace PlaybackAPI
