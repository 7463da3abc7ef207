// The "Scene" and "Timeline" classes: actions through the user API, state read from the engine
// at the moment of the call, names and groups read from the committed project.

#include "script/ScriptApiRegistration.h"

#include "io/UserApi.h"
#include "model/CustomProperties.h"
#include "playback/PlaybackAPI.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "util/EngineDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

#include <climits>
#include <cmath>

namespace LuaBind {
const ClassTag Bound<ScriptApi::StaticScene>::tag{"Scene"};
const ClassTag Bound<ScriptApi::Timeline>::tag{"Timeline"};
} // namespace LuaBind

namespace ScriptApi {

StaticScene::StaticScene(quint32 sceneId, lua_State* s)
    : id(sceneId)
    , userName(sceneDisplayName(qint32(sceneId), false))
    , state(s)
{
}

Timeline::Timeline(quint32 timelineId, lua_State* s)
    : id(timelineId)
    , userName(timelineDisplayName(qint32(timelineId), false))
    , state(s)
{
}

void push(lua_State* state, int version, const StaticScene& scene)
{
    LuaBind::push<StaticScene>(state, version, scene);
}

void push(lua_State* state, int version, const Timeline& timeline)
{
    LuaBind::push<Timeline>(state, version, timeline);
}

std::optional<UserApi::GroupSelection> resolvePlaybackGroup(const ::Variant& value, int version)
{
    if (version < 8 || value.kind() != ::Variant::Integer) {
        const QByteArray name = Variant::toTextOr(value);
        return UserApi::parseGroupName(name.isNull() ? nullptr : name.constData(), scriptCaller());
    }
    const qint32 number = Variant::toIntegerOr(value, 0);
    const qint32 group = PlaybackAPI::playbackGroupIndex(number);
    if (group == -1) {
        Registration::logApi("Invalid group number specified [%d]", number);
        return std::nullopt;
    }
    return UserApi::GroupSelection{group, false};
}

namespace {

using LuaBind::guarded;
using Registration::logApi;

constexpr quint32 CustomPropertiesArray = 10;
constexpr quint32 NoGroup = 0xFFFFFFFFu;

// The playback group id stored in the scene or timeline; none when the object has gone.
std::optional<quint32> storedGroup(quint32 arrayId, quint32 id)
{
    if (!Archive::databaseExists())
        return std::nullopt;
    if (arrayId == ::StaticScene::ArrayId) {
        const Archive::ConstObjectPtr<::StaticScene> scene(Archive::getObject(arrayId, id));
        if (scene)
            return scene->playbackGroup;
    } else {
        const Archive::ConstObjectPtr<::Timeline> timeline(Archive::getObject(arrayId, id));
        if (timeline)
            return timeline->getPlaybackGroup();
    }
    return std::nullopt;
}

void pushGroupName(lua_State* state, quint32 arrayId, quint32 id)
{
    const std::optional<quint32> group = storedGroup(arrayId, id);
    const QByteArray name =
        group && *group != NoGroup ? playbackGroupDisplayName(qint32(*group), false).toUtf8() : QByteArray();
    lua_pushlstring(state, name.constData(), std::size_t(name.size()));
}

void pushGroupNumber(lua_State* state, quint32 arrayId, quint32 id)
{
    const std::optional<quint32> group = storedGroup(arrayId, id);
    if (group && *group != NoGroup) {
        const Archive::ConstObjectPtr<::PlaybackGroup> object(Archive::getObject(::PlaybackGroup::ArrayId, *group));
        if (object) {
            lua_pushinteger(state, object->userObjectId.getUserNumber());
            return;
        }
    }
    lua_pushnil(state);
}

// A new table of the object's custom property values, name to value.
void pushCustomProperties(lua_State* state, quint32 arrayId, quint32 id)
{
    CustomProperties::NameValues values;
    if (Archive::databaseExists()) {
        const Archive::ConstObjectPtr<CustomProperties> properties(Archive::getObject(CustomPropertiesArray, 0));
        if (properties)
            values = properties->getObjectValues(arrayId, id);
    }
    lua_createtable(state, 0, int(values.size()));
    for (const auto& [name, value] : values) {
        const QByteArray n = name.toUtf8();
        const QByteArray v = value.toUtf8();
        lua_pushlstring(state, n.constData(), std::size_t(n.size()));
        lua_pushlstring(state, v.constData(), std::size_t(v.size()));
        lua_rawset(state, -3);
    }
}

void pushName(lua_State* state, const QString& name)
{
    const QByteArray text = name.toUtf8();
    lua_pushlstring(state, text.constData(), std::size_t(text.size()));
}

::Variant argument(lua_State* state, int index)
{
    return Variant::fromStack(state, index);
}

// start_release_others(group, fade, use_own_group) for the scene (scenes) or timeline.
void startReleasingOthers(lua_State* state, quint32 arrayId, quint32 id, bool scene)
{
    const ::Variant groupArgument = argument(state, 2);
    const qint32 fade = Variant::toTicks(argument(state, 3), INT_MAX);
    const bool ownGroup = Variant::toFlag(argument(state, 4), false);
    UserApi::GroupSelection selection;
    if (ownGroup && groupArgument.isNone()) {
        const std::optional<quint32> group = storedGroup(arrayId, id);
        selection.group = group && *group != NoGroup ? qint32(*group) : -1;
    } else if (const auto resolved = resolvePlaybackGroup(groupArgument, LuaBind::registeredVersion(state))) {
        selection = *resolved;
    }
    const qint64 time = actionTime();
    UserApi::releaseAll(time, fade, !scene, scene, selection.group, selection.notInGroup, scriptCaller());
    if (scene)
        UserApi::startScene(qint32(id), time, scriptCaller());
    else
        UserApi::startTimeline(qint32(id), time, scriptCaller());
}

// ---- Scene

StaticScene& scene(lua_State* state)
{
    return LuaBind::self<StaticScene>(state);
}

int sceneStart(lua_State* state)
{
    UserApi::startScene(qint32(scene(state).id), actionTime(), scriptCaller());
    return 0;
}

int sceneRelease(lua_State* state)
{
    const qint32 id = qint32(scene(state).id);
    UserApi::releaseScene(id, Variant::toTicks(argument(state, 2), INT_MAX), actionTime(), scriptCaller());
    return 0;
}

int sceneToggle(lua_State* state)
{
    const qint32 id = qint32(scene(state).id);
    UserApi::toggleScene(id, Variant::toTicks(argument(state, 2), INT_MAX), actionTime(), scriptCaller());
    return 0;
}

int sceneStartReleaseOthers(lua_State* state)
{
    const quint32 id = scene(state).id;
    startReleasingOthers(state, ::StaticScene::ArrayId, id, true);
    return 0;
}

int sceneName(lua_State* state)
{
    pushName(state, scene(state).userName);
    return 1;
}

int sceneState(lua_State* state)
{
    const qint32 id = qint32(scene(state).id);
    int value = StaticScene::NONE;
    if (PlaybackAPI::isSceneActive(id))
        value = StaticScene::STARTED;
    else if (PlaybackAPI::isSceneReleased(id))
        value = StaticScene::RELEASED;
    lua_pushinteger(state, value);
    return 1;
}

int sceneOnstage(lua_State* state)
{
    lua_pushboolean(state, PlaybackAPI::isSceneOnstage(qint32(scene(state).id)));
    return 1;
}

int sceneCustomProperties(lua_State* state)
{
    pushCustomProperties(state, ::StaticScene::ArrayId, scene(state).id);
    return 1;
}

int sceneGroup(lua_State* state)
{
    pushGroupName(state, ::StaticScene::ArrayId, scene(state).id);
    return 1;
}

int sceneGroupNumber(lua_State* state)
{
    pushGroupNumber(state, ::StaticScene::ArrayId, scene(state).id);
    return 1;
}

// ---- Timeline

Timeline& timeline(lua_State* state)
{
    return LuaBind::self<Timeline>(state);
}

qint32 timelineId(lua_State* state)
{
    return qint32(timeline(state).id);
}

int timelineStart(lua_State* state)
{
    UserApi::startTimeline(timelineId(state), actionTime(), scriptCaller());
    return 0;
}

int timelinePause(lua_State* state)
{
    UserApi::pauseTimeline(timelineId(state), actionTime(), scriptCaller());
    return 0;
}

int timelineResume(lua_State* state)
{
    UserApi::resumeTimeline(timelineId(state), actionTime(), scriptCaller());
    return 0;
}

int timelineRelease(lua_State* state)
{
    const qint32 id = timelineId(state);
    UserApi::releaseTimeline(id, Variant::toTicks(argument(state, 2), INT_MAX), actionTime(), scriptCaller());
    return 0;
}

int timelineToggle(lua_State* state)
{
    const qint32 id = timelineId(state);
    UserApi::toggleTimeline(id, Variant::toTicks(argument(state, 2), INT_MAX), actionTime(), scriptCaller());
    return 0;
}

int timelineSetRate(lua_State* state)
{
    const qint32 id = timelineId(state);
    const qint32 rate = Variant::checkedFraction(argument(state, 2));
    UserApi::setTimelineRate(id, quint32(rate < 1 ? 0 : rate), actionTime(), scriptCaller());
    return 0;
}

// Flag jumps belong to the user API, which does not offer them yet: the request is logged and
// the timeline keeps its position.
void jumpToFlag(qint32 id, const QString& flag)
{
    UserApi::jumpToTimelineFlag(id, flag, actionTime(), scriptCaller());
}

void setRelativePosition(lua_State* state, qint32 id, int index)
{
    qint32 fraction = Variant::checkedFraction(argument(state, index));
    fraction = fraction < 0 ? 0 : fraction > 65536 ? 65536 : fraction;
    UserApi::setTimelinePositionFraction(id, quint32(fraction), actionTime(), scriptCaller());
}

// The raw stack: (self, fraction) always; (self, kind, value) from version 9.
int timelineSetPosition(lua_State* state)
{
    const qint32 id = timelineId(state);
    const int count = lua_gettop(state);
    if (LuaBind::registeredVersion(state) >= 9) {
        if (count == 3) {
            if (lua_type(state, 2) != LUA_TNUMBER)
                throw LuaBind::Error("Unexpected reference type");
            const lua_Integer kind = lua_isinteger(state, 2) ? lua_tointeger(state, 2) : -1;
            if (kind == Timeline::FLAG) {
                std::size_t length = 0;
                const char* text = lua_type(state, 3) == LUA_TSTRING || lua_type(state, 3) == LUA_TNUMBER
                                       ? lua_tolstring(state, 3, &length)
                                       : "";
                const QString flag = QString::fromUtf8(text, qsizetype(length));
                jumpToFlag(id, flag);
                return 0;
            }
            if (kind == Timeline::ABSOLUTE) {
                const double seconds = lua_type(state, 3) == LUA_TNUMBER ? lua_tonumber(state, 3) : 0.0;
                const double ticks = std::trunc(seconds * 100.0);
                // Negative and NaN positions are the start; beyond 32 bits the end.
                const quint32 position = !(ticks > 0) ? 0u : ticks >= 4294967295.0 ? 0xFFFFFFFFu : quint32(ticks);
                UserApi::setTimelinePosition(id, position, actionTime(), scriptCaller());
                return 0;
            }
            if (kind == Timeline::RELATIVE) {
                setRelativePosition(state, id, 3);
                return 0;
            }
            throw LuaBind::Error("Unexpected reference type");
        }
        if (count != 2)
            throw LuaBind::Error("Invalid argument count");
    }
    setRelativePosition(state, id, 2);
    return 0;
}

int timelineSetDefaultSource(lua_State* state)
{
    UserApi::setTimelineTimeSource(timelineId(state), 0, scriptCaller());
    return 0;
}

int timelineSetTimecodeSource(lua_State* state)
{
    const qint32 id = timelineId(state);
    const qint32 bus = Variant::checkedInteger(argument(state, 2));
    const qint32 offset = Variant::toIntegerOr(argument(state, 3), 0);
    if (bus == 0) {
        logApi("Invalid timecode bus passed to set_timecode_bus [%d]", 0);
        return 0;
    }
    UserApi::setTimelineTimecodeSource(id, bus & 0xFF, offset / 10, scriptCaller());
    return 0;
}

int timelineSetAudioSource(lua_State* state)
{
    const qint32 id = timelineId(state);
    const qint32 bus = Variant::checkedInteger(argument(state, 2));
    const qint32 band = Variant::checkedInteger(argument(state, 3));
    const qint32 channel = Variant::checkedInteger(argument(state, 4));
    const bool peak = Variant::toFlag(argument(state, 5), false);
    if (bus == 0) {
        logApi("Invalid audio bus passed to set_audio_bus [%d]", 0);
        return 0;
    }
    if (quint32(channel) >= 3) {
        logApi("Invalid channel passed to set_audio_bus [%d]", channel);
        return 0;
    }
    UserApi::setTimelineAudioSource(id, bus, quint16(band), quint16(channel), peak ? 1 : 0, scriptCaller());
    return 0;
}

int timelineStateOf(qint32 id)
{
    quint8 status = 0;
    qint32 position = 0;
    quint8 source = 0;
    if (!PlaybackAPI::timelineStatus(id, status, position, source))
        return Timeline::NONE;
    if (!(status & 1))
        return (status & 16) ? Timeline::RELEASED : Timeline::NONE;
    if (status & 2)
        return Timeline::PAUSED;
    return (status & 4) ? Timeline::RUNNING : Timeline::HOLDING_AT_END;
}

int timelineState(lua_State* state)
{
    lua_pushinteger(state, timelineStateOf(timelineId(state)));
    return 1;
}

int timelineOnstage(lua_State* state)
{
    lua_pushboolean(state, PlaybackAPI::isTimelineOnstage(timelineId(state)));
    return 1;
}
int timelineIsActive(lua_State* state)
{
    lua_pushboolean(state, PlaybackAPI::isTimelineActive(timelineId(state)));
    return 1;
}
int timelineIsRunning(lua_State* state)
{
    lua_pushboolean(state, PlaybackAPI::isTimelineRunning(timelineId(state)));
    return 1;
}
int timelineIsReleased(lua_State* state)
{
    lua_pushboolean(state, PlaybackAPI::isTimelineReleased(timelineId(state)));
    return 1;
}
int timelineIsHalted(lua_State* state)
{
    lua_pushboolean(state, timelineStateOf(timelineId(state)) == Timeline::HOLDING_AT_END);
    return 1;
}
int timelinePosition(lua_State* state)
{
    lua_pushinteger(state, PlaybackAPI::timelinePosition(timelineId(state)));
    return 1;
}
int timelineLength(lua_State* state)
{
    lua_pushinteger(state, lua_Integer(PlaybackAPI::timelineLength(timelineId(state))) * 10);
    return 1;
}
int timelineTimeOffset(lua_State* state)
{
    lua_pushinteger(state, lua_Integer(PlaybackAPI::timelineTimeOffset(timelineId(state))) * 10);
    return 1;
}
int timelineSourceBus(lua_State* state)
{
    lua_pushinteger(state, PlaybackAPI::timelineSource(timelineId(state)) & 0xFF);
    return 1;
}
int timelineAudioBand(lua_State* state)
{
    lua_pushinteger(state, PlaybackAPI::timelineAudioBand(timelineId(state)) & 0xFFFF);
    return 1;
}
int timelineAudioChannel(lua_State* state)
{
    lua_pushinteger(state, PlaybackAPI::timelineAudioChannel(timelineId(state)) & 0xFFFF);
    return 1;
}
int timelineAudioPeak(lua_State* state)
{
    lua_pushboolean(state, PlaybackAPI::timelineAudioPeak(timelineId(state)));
    return 1;
}
int timelineTimecodeFormat(lua_State* state)
{
    timeline(state);
    lua_pushliteral(state, "Unknown");
    return 1;
}
int timelinePriority(lua_State* state)
{
    const quint32 id = timeline(state).id;
    qint32 priority = 0;
    if (Archive::databaseExists()) {
        const Archive::ConstObjectPtr<::Timeline> object(Archive::getObject(::Timeline::ArrayId, id));
        if (object)
            priority = object->options().priority;
    }
    lua_pushinteger(state, priority);
    return 1;
}
int timelineName(lua_State* state)
{
    pushName(state, timeline(state).userName);
    return 1;
}
int timelineGroup(lua_State* state)
{
    pushGroupName(state, ::Timeline::ArrayId, timeline(state).id);
    return 1;
}
int timelineGroupNumber(lua_State* state)
{
    pushGroupNumber(state, ::Timeline::ArrayId, timeline(state).id);
    return 1;
}
int timelineCustomProperties(lua_State* state)
{
    pushCustomProperties(state, ::Timeline::ArrayId, timeline(state).id);
    return 1;
}
int timelineStartReleaseOthers(lua_State* state)
{
    const quint32 id = timeline(state).id;
    startReleasingOthers(state, ::Timeline::ArrayId, id, false);
    return 0;
}

} // namespace

namespace Registration {

void registerScene(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<StaticScene> c(state, version);
    c.method("start", guarded<sceneStart>).method("toggle", guarded<sceneToggle>);
    if (version == 0)
        c.method("stop", guarded<sceneRelease>).property("is_onstage", sceneOnstage);
    if (version >= 1)
        c.method("release", guarded<sceneRelease>)
            .property("name", guarded<sceneName>)
            .property("state", sceneState)
            .property("onstage", sceneOnstage);
    if (version >= 4)
        c.property("custom_properties", guarded<sceneCustomProperties>).property("group", guarded<sceneGroup>);
    if (version >= 9)
        c.method("start_release_others", guarded<sceneStartReleaseOthers>);
    if (version >= 11)
        c.property("group_num", guarded<sceneGroupNumber>);
    c.end();

    pushNamedTable(state, target, "Scene");
    if (version >= 1) {
        LuaBind::setConstant(state, -1, "NONE", StaticScene::NONE);
        LuaBind::setConstant(state, -1, "STARTED", StaticScene::STARTED);
        LuaBind::setConstant(state, -1, "RELEASED", StaticScene::RELEASED);
    }
    lua_pop(state, 1);
}

void registerTimeline(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<Timeline> c(state, version);
    c.method("start", guarded<timelineStart>)
        .method("pause", guarded<timelinePause>)
        .method("resume", guarded<timelineResume>)
        .method("set_default_source", guarded<timelineSetDefaultSource>)
        .method("set_timecode_source", guarded<timelineSetTimecodeSource>)
        .method("set_audio_source", guarded<timelineSetAudioSource>)
        .property("name", guarded<timelineName>)
        .property("length", timelineLength)
        .property("time_offset", timelineTimeOffset)
        .property("position", timelinePosition)
        .property("priority", guarded<timelinePriority>)
        .property("source_bus", timelineSourceBus)
        .property("audio_band", timelineAudioBand)
        .property("audio_channel", timelineAudioChannel)
        .property("audio_peak", timelineAudioPeak)
        .property("timecode_format", timelineTimecodeFormat);
    if (version == 0)
        c.method("stop", guarded<timelineRelease>)
            .property("is_active", timelineIsActive)
            .property("is_running", timelineIsRunning)
            .property("is_onstage", timelineOnstage)
            .property("is_released", timelineIsReleased)
            .property("is_halted", timelineIsHalted);
    if (version >= 1)
        c.method("release", guarded<timelineRelease>)
            .method("toggle", guarded<timelineToggle>)
            .method("set_rate", guarded<timelineSetRate>)
            .method("set_position", guarded<timelineSetPosition>)
            .property("state", timelineState)
            .property("onstage", timelineOnstage)
            .property("group", guarded<timelineGroup>);
    if (version >= 4)
        c.property("custom_properties", guarded<timelineCustomProperties>);
    if (version >= 9)
        c.method("start_release_others", guarded<timelineStartReleaseOthers>);
    if (version >= 11)
        c.property("group_num", guarded<timelineGroupNumber>);
    c.end();

    pushNamedTable(state, target, "Timeline");
    if (version >= 1) {
        LuaBind::setConstant(state, -1, "NONE", Timeline::NONE);
        LuaBind::setConstant(state, -1, "RUNNING", Timeline::RUNNING);
        LuaBind::setConstant(state, -1, "PAUSED", Timeline::PAUSED);
        LuaBind::setConstant(state, -1, "HOLDING_AT_END", Timeline::HOLDING_AT_END);
        LuaBind::setConstant(state, -1, "RELEASED", Timeline::RELEASED);
    }
    if (version >= 9) {
        LuaBind::setConstant(state, -1, "RELATIVE", Timeline::RELATIVE);
        LuaBind::setConstant(state, -1, "ABSOLUTE", Timeline::ABSOLUTE);
        LuaBind::setConstant(state, -1, "FLAG", Timeline::FLAG);
    }
    lua_pop(state, 1);
}

} // namespace Registration

} // namespace ScriptApi
