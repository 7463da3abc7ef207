#pragma once
// The one door through which scripts, web clients, the remote site, touch panels, the simple
// Ethernet API and the mobile app reach the playback engine. Every operation tells the engine
// what to do, then writes one log line that begins with the caller's prefix: the installation's
// audit trail. Texts from projects and callers are always inserted as arguments, never used as
// a format.

#include "playback/PlaybackAPI.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <optional>
#include <variant>

namespace UserApi {

struct ScriptApiCaller {};
struct WebApiCaller {
    QByteArray name;
};
struct RemoteSiteCaller {};
struct TouchscreenCaller {};
struct SimpleEthernetApiCaller {};
struct MobileAppCaller {};
using Caller = std::variant<ScriptApiCaller, WebApiCaller, RemoteSiteCaller, TouchscreenCaller,
                            SimpleEthernetApiCaller, MobileAppCaller>;

QByteArray callerPrefix(const Caller& caller);
QByteArray markedCallerPrefix(const Caller& caller);

// " in 2.50s after 1.00s delay" and the like; empty for no fade and no delay.
QByteArray formatFadeDelay(qint32 fade, qint32 delay);

// ---- Scenes and timelines (fades and delays in 10 ms, INT_MAX the object's default time)
void startScene(qint32 scene, qint64 time, const Caller& caller);
void releaseScene(qint32 scene, qint32 fade, qint64 time, const Caller& caller);
void toggleScene(qint32 scene, qint32 fade, qint64 time, const Caller& caller);
void startTimeline(qint32 timeline, qint64 time, const Caller& caller);
void releaseTimeline(qint32 timeline, qint32 fade, qint64 time, const Caller& caller);
void toggleTimeline(qint32 timeline, qint32 fade, qint64 time, const Caller& caller);
void pauseTimeline(qint32 timeline, qint64 time, const Caller& caller);
void resumeTimeline(qint32 timeline, qint64 time, const Caller& caller);
// Rate and fraction 16.16 (65536 = 100 %).
void setTimelineRate(qint32 timeline, quint32 rate, qint64 time, const Caller& caller);
void setTimelinePositionFraction(qint32 timeline, quint32 fraction, qint64 time, const Caller& caller);
// Position in 10 ms ticks.
void setTimelinePosition(qint32 timeline, quint32 position, qint64 time, const Caller& caller);
void pauseAll(qint64 time, const Caller& caller);
void resumeAll(qint64 time, const Caller& caller);
// group: the engine's playback group id, -1 for none.
void releaseAll(qint64 time, qint32 fade, bool timelines, bool scenes, qint32 group, bool notInGroup,
                const Caller& caller);

struct GroupSelection {
    qint32 group = -1;
    bool notInGroup = false;
};
// A playback group by name, "!" in front for "not in the group"; no name means no group.
std::optional<GroupSelection> parseGroupName(const char* name, const Caller& caller);

// ---- Time sources and buses
void setTimelineTimeSource(qint32 timeline, qint32 source, const Caller& caller);
void setTimelineTimecodeSource(qint32 timeline, qint32 source, qint32 offset, const Caller& caller);
void setTimelineAudioSource(qint32 timeline, qint32 source, quint16 band, quint16 channel, quint8 flag,
                            const Caller& caller);
bool setTimecodeBusEnabled(qint32 bus, std::optional<bool> enable, const Caller& caller);

// ---- Group faders and overrides
void setGroupFaderLevel(GroupFaderKey key, qint64 time, quint32 level, qint32 fade, qint32 delay,
                        const Caller& caller);

enum class OverrideKind : quint8 { Fixture = 0, Group = 1, Space = 2 };
enum OverrideResult : int { Applied = 0, NoFixturesLocallyPatched = 1, UnsupportedTargetKind = 2 };

// A caller's override request: five encoded levels (intensity, red, green, blue, temperature).
// Negative leaves the component alone, bit 29 gives it back to the show, bit 30 marks a 16-bit
// level in bits 0-15, otherwise an 8-bit level in bits 0-7.
struct OverrideRequest {
    static constexpr qint32 Unset = INT_MIN;
    static constexpr qint32 ReleaseFlag = 1 << 29;
    static constexpr qint32 SixteenBitFlag = 1 << 30;
    qint32 intensity = Unset;
    qint32 red = Unset;
    qint32 green = Unset;
    qint32 blue = Unset;
    qint32 temperature = Unset;
};
// The engine's value of an encoded level: -1 unset, -2 released, else 0-65536.
qint32 decodeLevel(qint32 encoded);

// "fixture 12", "group 3", "spaces" (number 0 stands for all of the kind).
QByteArray describeOverrideTarget(OverrideKind kind, quint32 number);
// The outcome line's "Set RGB override on fixture 12 to 255, 0, 128 in 1.00s" part, after the prefix.
QByteArray describeOverride(OverrideKind kind, quint32 number, const OverrideData& record);

// The number is the target's user number, for the log only; the path name (may be null) picks a
// crossfade path by name, ignoring case.
OverrideResult setOverride(quint32 target, OverrideKind kind, quint32 number, const OverrideRequest& data,
                           qint32 fade, const char* pathName, const Caller& caller);
OverrideResult setOverride(boost::dynamic_bitset<> fixtures, OverrideKind kind, quint32 number,
                           const OverrideRequest& data, qint32 fade, const char* pathName, const Caller& caller);
void clearOverride(qint32 target, OverrideKind kind, quint32 number, qint32 fade, const Caller& caller);
void clearAllOverrides(qint32 fade, const Caller& caller);

// ---- Text slots
std::optional<QString> getTextSlot(const QString& name, QString& error);
bool setTextSlot(const QString& name, const QString& value, const Caller& caller);

// ---- Outputs, timeline flags and group fader names

// "DMX", "Art-Net", "KiNET", "sACN", ... for a universe protocol bit; "Unknown" otherwise.
QString outputProtocolName(quint16 protocol);
// Logs "Disable DMX" and the like. The engine has no per-protocol output switch, so nothing
// else changes.
void setOutputEnabled(quint16 protocol, bool disable, const Caller& caller);
// Moves the timeline to the earliest flag with exactly that name; nothing for a missing
// timeline, a "Failed to find flag" line for a missing flag.
void jumpToTimelineFlag(qint32 timeline, const QString& flag, qint64 time, const Caller& caller);
// The group, content target or space a fader key names; "Invalid GroupFaderKey" for another kind.
QString groupFaderKeyDisplayName(GroupFaderKey key);

} // namespace UserApi
