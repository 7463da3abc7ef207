// The "Group", "Override" and "Universe" classes: group masters and overrides through the user
// API, parking and reading single output channels through the engine.

#include "script/ScriptApiRegistration.h"

#include "io/UserApi.h"
#include "playback/PlaybackAPI.h"
#include "util/EngineDisplayNames.h"

#include <climits>

namespace LuaBind {
const ClassTag Bound<ScriptApi::Group>::tag{"Group"};
const ClassTag Bound<ScriptApi::Override>::tag{"Override"};
const ClassTag Bound<ScriptApi::Universe>::tag{"Universe"};
} // namespace LuaBind

namespace ScriptApi {

void push(lua_State* state, int version, const Group& group)
{
    LuaBind::push<Group>(state, version, group);
}

void push(lua_State* state, int version, const Override& override)
{
    LuaBind::push<Override>(state, version, override);
}

void push(lua_State* state, int version, const Universe& universe)
{
    LuaBind::push<Universe>(state, version, universe);
}

namespace {

using LuaBind::guarded;
using Registration::logApi;

::Variant argument(lua_State* state, int index)
{
    return Variant::fromStack(state, index);
}

// ---- Group

GroupFaderKey faderKey(const Group& group)
{
    return GroupFaderKey::group(quint16(group.id));
}

int groupName(lua_State* state)
{
    const QByteArray name = groupDisplayName(qint32(LuaBind::self<Group>(state).id), false).toUtf8();
    lua_pushlstring(state, name.constData(), std::size_t(name.size()));
    return 1;
}

int groupSetMasterIntensity(lua_State* state)
{
    const GroupFaderKey key = faderKey(LuaBind::self<Group>(state));
    const qint32 level = Variant::checkedLevel(argument(state, 2));
    const qint32 fade = Variant::toTicks(argument(state, 3), 0);
    const qint32 delay = Variant::toTicks(argument(state, 4), 0);
    UserApi::setGroupFaderLevel(key, actionTime(), quint32(level), fade, delay, scriptCaller());
    return 0;
}

int groupMasterIntensityLevel(lua_State* state)
{
    const GroupFaderKey key = faderKey(LuaBind::self<Group>(state));
    push(state, LuaBind::registeredVersion(state), Variant(::Variant::integer(PlaybackAPI::groupFaderPercent(key), 100)));
    return 1;
}

// ---- Override

// The components given, in the order intensity, red, green, blue, temperature (-1: not given).
enum Component { Intensity, Red, Green, Blue, Temperature };

int applyOverride(lua_State* state, std::initializer_list<Component> components)
{
    const Override target = LuaBind::self<Override>(state);
    UserApi::OverrideRequest request;
    int index = 2;
    for (Component c : components) {
        const qint32 level = Variant::checkedInteger(argument(state, index++));
        switch (c) {
        case Intensity:
            request.intensity = level;
            break;
        case Red:
            request.red = level;
            break;
        case Green:
            request.green = level;
            break;
        case Blue:
            request.blue = level;
            break;
        case Temperature:
            request.temperature = level;
            break;
        }
    }
    const qint32 fade = Variant::toTicks(argument(state, index), INT_MAX);
    const QByteArray path = Variant::toTextOr(argument(state, index + 1));
    UserApi::setOverride(target.targetId, target.kind, target.userNumber, request, fade,
                         path.isNull() ? nullptr : path.constData(), scriptCaller());
    return 0;
}

int overrideSetIrgb(lua_State* state)
{
    return applyOverride(state, {Intensity, Red, Green, Blue});
}
int overrideSetIntensity(lua_State* state)
{
    return applyOverride(state, {Intensity});
}
int overrideSetRed(lua_State* state)
{
    return applyOverride(state, {Red});
}
int overrideSetGreen(lua_State* state)
{
    return applyOverride(state, {Green});
}
int overrideSetBlue(lua_State* state)
{
    return applyOverride(state, {Blue});
}
int overrideSetTemperature(lua_State* state)
{
    return applyOverride(state, {Temperature});
}

int overrideClear(lua_State* state)
{
    const Override target = LuaBind::self<Override>(state);
    const qint32 fade = Variant::toTicks(argument(state, 2), INT_MAX);
    UserApi::clearOverride(qint32(target.targetId), target.kind, target.userNumber, fade, scriptCaller());
    return 0;
}

// ---- Universe

int universePark(lua_State* state)
{
    const qint32 index = LuaBind::self<Universe>(state).index;
    const qint32 channel = Variant::checkedInteger(argument(state, 2));
    const qint32 value = Variant::checkedInteger(argument(state, 3));
    if (channel < 1 || channel > 512) {
        logApi("Out of range channel number for park [%d].", channel);
        return 0;
    }
    if (value < 0 || value > 255) {
        logApi("Out of range channel value for park [%d].", value);
        return 0;
    }
    PlaybackAPI::parkChannel(quint32(index), channel - 1, quint8(value));
    return 0;
}

int universeUnpark(lua_State* state)
{
    const qint32 index = LuaBind::self<Universe>(state).index;
    const qint32 channel = Variant::checkedInteger(argument(state, 2));
    if (channel < 1 || channel > 512) {
        logApi("Out of range channel number for unpark [%d].", channel);
        return 0;
    }
    PlaybackAPI::unparkChannel(quint32(index), channel - 1);
    return 0;
}

int universeChannelValue(lua_State* state)
{
    const qint32 index = LuaBind::self<Universe>(state).index;
    const qint32 channel = Variant::checkedInteger(argument(state, 2));
    if (channel < 1 || channel > 512) {
        logApi("Out of range channel number for get_channel [%d].", channel);
        lua_pushinteger(state, 0);
        return 1;
    }
    lua_pushinteger(state, PlaybackAPI::channelValue(quint32(index), channel - 1));
    return 1;
}

} // namespace

namespace Registration {

void registerGroup(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<Group> c(state, version);
    c.method("set_master_intensity", guarded<groupSetMasterIntensity>)
        .property("master_intensity_level", guarded<groupMasterIntensityLevel>);
    if (version >= 1)
        c.property("name", guarded<groupName>);
    c.end();
    pushNamedTable(state, target, "Group");
    lua_pop(state, 1);
}

void registerOverride(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<Override> c(state, version);
    c.method("set_irgb", guarded<overrideSetIrgb>)
        .method("set_intensity", guarded<overrideSetIntensity>)
        .method("set_red", guarded<overrideSetRed>)
        .method("set_green", guarded<overrideSetGreen>)
        .method("set_blue", guarded<overrideSetBlue>)
        .method("clear", guarded<overrideClear>);
    if (version >= 1)
        c.method("set_temperature", guarded<overrideSetTemperature>);
    c.end();
    pushNamedTable(state, target, "Override");
    lua_pop(state, 1);
}

void registerUniverse(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<Universe>(state, version)
        .method("park", guarded<universePark>)
        .method("unpark", guarded<universeUnpark>)
        .method("get_channel_value", guarded<universeChannelValue>)
        .end();
    pushNamedTable(state, target, "Universe");
    lua_pop(state, 1);
}

} // namespace Registration

} // namespace ScriptApi
