// The "ContentTarget" and "Adjustment" classes: master intensity through the user API's group
// faders, transitions of rotation and position straight to the engine (no log line, no caller).
// No getter of this program hands one out; the members act all the same when an object exists.

#include "script/ScriptApiRegistration.h"

#include "io/UserApi.h"
#include "model/Composition.h"
#include "playback/EngineObjects.h"
#include "playback/GroupFader.h"
#include "playback/PlaybackAPI.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

namespace ScriptApi {

namespace {

using LuaBind::guarded;

constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;
constexpr qint32 FullTurn = 360 * 65536;

enum Property { Rotation = 1, XPosition = 2, YPosition = 3 };

::Variant argument(lua_State* state, int index)
{
    return Variant::fromStack(state, index);
}

// The controller stored in the composition or adjustment; nothing when it has gone.
template <class T>
std::optional<quint32> storedController(quint32 arrayId, quint32 id)
{
    if (!Archive::databaseExists())
        return std::nullopt;
    const Archive::ConstObjectPtr<T> object(Archive::getObject(arrayId, id));
    if (!object)
        return std::nullopt;
    return object->getControllerNumber();
}

// value, count, period, delay and (rotation only) direction, from argument 2 on; nothing raises.
TransitionRecord transition(lua_State* state, Property property)
{
    TransitionRecord record;
    record.target = Variant::toFixed(double(Variant::toFloatOr(argument(state, 2), 0.0f)));
    record.timing[0] = Variant::toIntegerOr(argument(state, 3), 0);
    record.timing[1] = Variant::toTicks(argument(state, 4), 0);
    record.timing[2] = Variant::toTicks(argument(state, 5), 0);
    record.wrap = property == Rotation && Variant::toFlag(argument(state, 6), false) ? 1 : 0;
    record.wrapMinimum = 0;
    record.wrapMaximum = property == Rotation ? FullTurn : 0;
    return record;
}

GroupFaderKey contentTargetKey(const ContentTarget& target, quint32 controller)
{
    return GroupFaderKey::contentTarget(quint8(controller), quint8(target.kind));
}

template <Property P>
int contentTargetTransition(lua_State* state)
{
    const ContentTarget target = LuaBind::self<ContentTarget>(state);
    const TransitionRecord record = transition(state, P);
    // A composition that has gone takes no transition.
    if (const std::optional<quint32> controller = storedController<Composition>(CompositionArray, target.compositionId))
        PlaybackAPI::startContentTargetTransition(qint32(*controller), P, qint32(target.compositionId),
                                                  quint8(target.kind), actionTime(), record);
    return 0;
}

template <Property P>
int contentTargetOffset(lua_State* state)
{
    const ContentTarget target = LuaBind::self<ContentTarget>(state);
    lua_pushnumber(state, PlaybackAPI::contentTargetOffset(P, qint32(target.compositionId), quint8(target.kind)));
    return 1;
}

int contentTargetLevel(lua_State* state)
{
    const ContentTarget target = LuaBind::self<ContentTarget>(state);
    const quint32 controller = storedController<Composition>(CompositionArray, target.compositionId).value_or(0);
    const quint16 percent = PlaybackAPI::groupFaderPercent(contentTargetKey(target, controller));
    push(state, LuaBind::registeredVersion(state), Variant(::Variant::integer(percent, 100)));
    return 1;
}

int contentTargetSetLevel(lua_State* state)
{
    const ContentTarget target = LuaBind::self<ContentTarget>(state);
    const qint32 level = Variant::checkedLevel(argument(state, 2));
    const qint32 fade = Variant::toTicks(argument(state, 3), 0);
    const qint32 delay = Variant::toTicks(argument(state, 4), 0);
    const std::optional<quint32> controller = storedController<Composition>(CompositionArray, target.compositionId);
    if (!controller)
        return 0;
    UserApi::setGroupFaderLevel(contentTargetKey(target, *controller), actionTime(), quint32(level), fade, delay,
                                scriptCaller());
    return 0;
}

template <Property P>
int adjustmentTransition(lua_State* state)
{
    const Adjustment adjustment = LuaBind::self<Adjustment>(state);
    const TransitionRecord record = transition(state, P);
    if (const std::optional<quint32> controller = storedController<::Adjustment>(AdjustmentArray, adjustment.id))
        PlaybackAPI::startAdjustmentTransition(qint32(*controller), P, qint32(adjustment.id), actionTime(), record);
    return 0;
}

template <Property P>
int adjustmentOffset(lua_State* state)
{
    lua_pushnumber(state, PlaybackAPI::adjustmentOffset(P, qint32(LuaBind::self<Adjustment>(state).id)));
    return 1;
}

} // namespace

namespace Registration {

void registerContentTarget(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<ContentTarget> c(state, version);
    if (version >= 1)
        c.property("master_intensity_level", guarded<contentTargetLevel>)
            .method("set_master_intensity", guarded<contentTargetSetLevel>);
    c.method("transition_rotation", guarded<contentTargetTransition<Rotation>>)
        .method("transition_x_position", guarded<contentTargetTransition<XPosition>>)
        .method("transition_y_position", guarded<contentTargetTransition<YPosition>>)
        .property("rotation_offset", guarded<contentTargetOffset<Rotation>>)
        .property("x_position_offset", guarded<contentTargetOffset<XPosition>>)
        .property("y_position_offset", guarded<contentTargetOffset<YPosition>>)
        .end();
    pushNamedTable(state, target, "ContentTarget");
    lua_pop(state, 1);
}

void registerAdjustment(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<::ScriptApi::Adjustment>(state, version)
        .method("transition_rotation", guarded<adjustmentTransition<Rotation>>)
        .method("transition_x_position", guarded<adjustmentTransition<XPosition>>)
        .method("transition_y_position", guarded<adjustmentTransition<YPosition>>)
        .property("rotation_offset", guarded<adjustmentOffset<Rotation>>)
        .property("x_position_offset", guarded<adjustmentOffset<XPosition>>)
        .property("y_position_offset", guarded<adjustmentOffset<YPosition>>)
        .end();
    pushNamedTable(state, target, "Adjustment");
    lua_pop(state, 1);
}

} // namespace Registration

} // namespace ScriptApi
