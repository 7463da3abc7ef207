// The global functions of the script API that act: firing triggers, the running trigger's
// variables, the log, raw data texts, pushes to the web interface, pausing, resuming and
// releasing playbacks, overrides, text slots, the volume, input state words, and the small
// functions whose answers are fixed in this system.

#include "script/ScriptApiRegistration.h"

#include "script/LuaController.h"

#include "io/LogMessage.h"
#include "io/TriggerEvent.h"
#include "io/TriggerManager.h"
#include "io/UserApi.h"
#include "playback/PlaybackAPI.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

#include <QtCore/QCoreApplication>

#include <climits>
#include <cmath>
#include <vector>

namespace ScriptApi {

namespace {

using LuaBind::guarded;
using Registration::logApi;

::Variant argument(lua_State* state, int index)
{
    return Variant::fromStack(state, index);
}

// ---- Triggers

// (trigger number, variables...): the one routine behind the enqueue and force functions.
template <bool TestConditions, bool Propagate>
int enqueueTrigger(lua_State* state)
{
    if (!lua_isnumber(state, 1)) {
        const char* text = luaL_tolstring(state, 1, nullptr);
        logApi("Invalid trigger number passed to enqueue trigger [%s].", text);
        return 0;
    }
    const double value = std::trunc(lua_tonumber(state, 1));
    const qint32 number = std::isnan(value)          ? 0
                          : value >= double(INT_MAX) ? INT_MAX
                          : value <= double(INT_MIN) ? INT_MIN
                                                     : qint32(value);
    TriggerManager& triggers = TriggerManager::instance();
    const qint32 id = triggers.triggerIdForNumber(number);
    if (id == -1)
        return 0;
    const int count = lua_gettop(state);
    if (count <= 1) {
        triggers.enqueueTrigger(id, TestConditions, Propagate);
        logApi("Enqueue trigger %d", number);
        return 0;
    }
    VariantList variables;
    variables.reserve(std::size_t(count - 1));
    for (int i = 2; i <= count; ++i)
        variables.push_back(Variant::fromStack(state, i));
    triggers.enqueueTrigger(id, TestConditions, Propagate, std::move(variables));
    logApi("Enqueue trigger %d with %d variables", number, count - 1);
    return 0;
}

int getTriggerVariable(lua_State* state)
{
    const ::Variant index = argument(state, 1);
    if (index.kind() != ::Variant::Integer) {
        logApi("Invalid data requested from variable.");
        lua_pushnil(state);
        return 1;
    }
    const qint32 n = Variant::toIntegerOr(index, 0);
    const TriggerEvent* event = LuaController::instance().currentEvent();
    const std::size_t count = event ? event->capturedVariables.size() : 0;
    if (n < 1 || std::size_t(n) > count) {
        logApi("Out of range variable index [%d].", n);
        lua_pushnil(state);
        return 1;
    }
    push(state, LuaBind::registeredVersion(state), Variant(event->capturedVariables[std::size_t(n - 1)]));
    return 1;
}

int getTriggerNumber(lua_State* state)
{
    const qint32 number = LuaController::instance().currentTriggerNumber();
    if (number == -1)
        lua_pushnil(state);
    else
        lua_pushinteger(state, number);
    return 1;
}

// ---- Log and texts

// log(text) or log(level, text).
int log(lua_State* state)
{
    const int count = lua_gettop(state);
    int level = 2;
    int textIndex = 1;
    if (count == 2) {
        if (!lua_isnumber(state, 1)) {
            const char* text = luaL_tolstring(state, 1, nullptr);
            logApi("Invalid log level [%s].", text);
            return 0;
        }
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(state, 1, &isInteger);
        // The log has the levels 0 to 7; a level beyond them is the nearest one.
        level = !isInteger ? 0 : value < 0 ? 0 : value > 7 ? 7 : int(value);
        textIndex = 2;
    }
    if (count == 0)
        lua_pushnil(state);
    std::size_t length = 0;
    const char* text = luaL_tolstring(state, textIndex, &length);
    logMessage(6, level, "%s", length == 0 ? "\n" : text);
    return 0;
}

int formatRawData(lua_State* state)
{
    std::size_t length = 0;
    const char* data = luaL_checklstring(state, 1, &length);
    std::size_t separatorLength = 0;
    const char* separator = lua_gettop(state) >= 2 ? luaL_checklstring(state, 2, &separatorLength) : "";
    static const char digits[] = "0123456789abcdef";
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            luaL_addlstring(&buffer, separator, separatorLength);
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        luaL_addchar(&buffer, digits[byte >> 4]);
        luaL_addchar(&buffer, digits[byte & 0xF]);
    }
    luaL_pushresult(&buffer);
    return 1;
}

int pushToWeb(lua_State* state)
{
    const QByteArray key = Variant::checkedText(argument(state, 1));
    const QByteArray value = Variant::checkedText(argument(state, 2));
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new LuaController::LuaPushRequestEvent(QString::fromUtf8(key),
                                                                                        QString::fromUtf8(value)));
    return 0;
}

int digitalInputToString(lua_State* state)
{
    switch (Variant::checkedInteger(argument(state, 1))) {
    case 0:
        lua_pushliteral(state, "low");
        break;
    case 1:
        lua_pushliteral(state, "high");
        break;
    default:
        lua_pushliteral(state, "");
        break;
    }
    return 1;
}

int buttonStateToString(lua_State* state)
{
    static const char* const names[] = {"press", "held", "repeat", "release"};
    const qint32 value = Variant::checkedInteger(argument(state, 1));
    lua_pushstring(state, value >= 0 && value < 4 ? names[value] : "");
    return 1;
}

// ---- Playback control

int pauseAll(lua_State*)
{
    UserApi::pauseAll(actionTime(), scriptCaller());
    return 0;
}

int resumeAll(lua_State*)
{
    UserApi::resumeAll(actionTime(), scriptCaller());
    return 0;
}

template <bool Timelines, bool Scenes>
int releaseAll(lua_State* state)
{
    const qint32 fade = Variant::toTicks(argument(state, 1), INT_MAX);
    const std::optional<UserApi::GroupSelection> group =
        resolvePlaybackGroup(argument(state, 2), LuaBind::registeredVersion(state));
    if (!group)
        return 0;
    UserApi::releaseAll(actionTime(), fade, Timelines, Scenes, group->group, group->notInGroup, scriptCaller());
    return 0;
}

int clearAllOverrides(lua_State* state)
{
    UserApi::clearAllOverrides(Variant::toTicks(argument(state, 1), INT_MAX), scriptCaller());
    return 0;
}

int getTextSlot(lua_State* state)
{
    const QByteArray name = Variant::checkedText(argument(state, 1));
    QString error;
    const std::optional<QString> value = UserApi::getTextSlot(QString::fromUtf8(name), error);
    if (!value) {
        logApi("(get_text_slot) %s [%s]", error.toUtf8().constData(), name.constData());
        lua_pushliteral(state, "");
        return 1;
    }
    const QByteArray text = value->toUtf8();
    lua_pushlstring(state, text.constData(), std::size_t(text.size()));
    return 1;
}

int setTextSlot(lua_State* state)
{
    const QByteArray name = Variant::checkedText(argument(state, 1));
    const QByteArray value = Variant::checkedText(argument(state, 2));
    UserApi::setTextSlot(QString::fromUtf8(name), QString::fromUtf8(value), scriptCaller());
    return 0;
}

int setVolume(lua_State* state)
{
    const qint32 level = Variant::checkedInteger(argument(state, 1));
    // Limited to 0..100 before it is narrowed to the engine's byte.
    PlaybackAPI::setAudioVolume(quint8(level < 0 ? 0 : level > 100 ? 100 : level));
    return 0;
}

// enable_output(protocol) / disable_output(protocol): switches an output protocol of the
// controller the script runs on.
template <bool Disable>
int setOutputEnabled(lua_State* state)
{
    const qint32 protocol = Variant::checkedInteger(argument(state, 1));
    UserApi::setOutputEnabled(quint16(protocol), Disable, scriptCaller());
    return 0;
}

// ---- Lists

// The user numbers, in array order, of the timelines or scenes of the playback group given by
// number or display name (every object without a filter).
template <class T>
std::vector<qint32> numbersInGroup(const ::Variant& filter)
{
    std::vector<qint32> numbers;
    if (!Archive::databaseExists() || !Archive::findArray(T::ArrayId))
        return numbers;
    const bool byName = filter.kind() == ::Variant::String;
    const QByteArray name = byName ? Variant::toTextOr(filter) : QByteArray();
    const qint32 number = byName ? 0 : Variant::toIntegerOr(filter, 0);
    Archive::ObjectIterator<T> it(Archive::getArray(T::ArrayId));
    while (it.next()) {
        const Archive::ConstObjectPtr<T> object = it.current();
        quint32 groupId = 0;
        qint32 userNumber = 0;
        if constexpr (std::is_same_v<T, ::Timeline>) {
            groupId = object->getPlaybackGroup();
            userNumber = object->userObjectId().getUserNumber();
        } else {
            groupId = object->playbackGroup;
            userNumber = object->userObjectId.getUserNumber();
        }
        bool keep = filter.isNone();
        if (!keep && groupId != 0xFFFFFFFFu) {
            const Archive::ConstObjectPtr<::PlaybackGroup> group(Archive::getObject(::PlaybackGroup::ArrayId, groupId));
            if (group && byName)
                keep = !name.isEmpty() && playbackGroupDisplayName(qint32(groupId), false).toUtf8() == name;
            else if (group)
                keep = group->userObjectId.getUserNumber() == number;
        }
        if (keep)
            numbers.push_back(userNumber);
    }
    return numbers;
}

// get_timelines(group), get_scenes(group). The project is read completely before the table is
// made, so that no archive reference is held while Lua may raise a memory error.
template <class T>
int numbersInPlaybackGroup(lua_State* state)
{
    const std::vector<qint32> numbers = numbersInGroup<T>(argument(state, 1));
    lua_createtable(state, int(numbers.size()), 0);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        lua_pushinteger(state, numbers[i]);
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    return 1;
}

// ---- Fixed answers

int nothing(lua_State*)
{
    return 0;
}

int pushNil(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

int pushZero(lua_State* state)
{
    lua_pushinteger(state, 0);
    return 1;
}

// get_input(input): inputs are read on controllers only; anything but a number is logged.
int getInput(lua_State* state)
{
    if (!lua_isnumber(state, 1)) {
        const char* text = luaL_tolstring(state, 1, nullptr);
        logApi("Invalid data requested from input [%s].", text);
    }
    return 0;
}

int isControllerOnline(lua_State* state)
{
    Variant::checkedInteger(argument(state, 1));
    lua_pushboolean(state, 0);
    return 1;
}

void add(lua_State* state, int target, const char* name, lua_CFunction function, int version)
{
    LuaBind::setFunction(state, target, name, function, version);
}

} // namespace

namespace Registration {

void registerOutputTable(lua_State* state, int version, int target)
{
    pushNamedTable(state, target, "output");
    LuaBind::setFunction(state, -1, "force_sacn_output", nothing, version);
    lua_pop(state, 1);
}

void registerFunctionsAdded(lua_State* state, int group, int version, int target, bool global)
{
    switch (group) {
    case 10:
        add(state, target, "get_timelines", guarded<numbersInPlaybackGroup<::Timeline>>, version);
        add(state, target, "get_scenes", guarded<numbersInPlaybackGroup<::StaticScene>>, version);
        break;
    case 7:
        add(state, target, "reset", nothing, version);
        break;
    case 5:
        add(state, target, "get_trigger_number", getTriggerNumber, version);
        add(state, target, "enqueue_local_trigger", guarded<enqueueTrigger<true, false>>, version);
        add(state, target, "force_local_trigger", guarded<enqueueTrigger<false, false>>, version);
        break;
    case 4:
        add(state, target, "get_dmx_input", pushNil, version);
        add(state, target, "force_trigger", guarded<enqueueTrigger<false, true>>, version);
        add(state, target, "format_raw_data", formatRawData, version);
        break;
    case 3:
        add(state, target, "set_volume", guarded<setVolume>, version);
        break;
    case 2:
        add(state, target, "get_temperature", pushNil, version);
        break;
    case 1:
        add(state, target, "digital_input_to_string", guarded<digitalInputToString>, version);
        add(state, target, "button_state_to_string", guarded<buttonStateToString>, version);
        add(state, target, "get_input", getInput, version);
        add(state, target, "enable_output", guarded<setOutputEnabled<false>>, version);
        add(state, target, "disable_output", guarded<setOutputEnabled<true>>, version);
        add(state, target, "pause_all", guarded<pauseAll>, version);
        add(state, target, "resume_all", guarded<resumeAll>, version);
        add(state, target, "release_all", guarded<releaseAll<true, true>>, version);
        add(state, target, "release_all_timelines", guarded<releaseAll<true, false>>, version);
        add(state, target, "release_all_scenes", guarded<releaseAll<false, true>>, version);
        break;
    case 0:
        // Names that version 1 renamed or replaced.
        if (version < 4)
            add(state, target, "get_dmx_input", pushZero, version);
        if (version < 2)
            add(state, target, "get_temperature", pushNil, version);
        if (version == 0) {
            add(state, target, "get_input", getInput, version);
            add(state, target, "stop_all", guarded<releaseAll<true, true>>, version);
            add(state, target, "stop_all_timelines", guarded<releaseAll<true, false>>, version);
            add(state, target, "stop_all_scenes", guarded<releaseAll<false, true>>, version);
            add(state, target, "inject_trigger", guarded<enqueueTrigger<true, true>>, version);
        }
        // Every version.
        add(state, target, "log", log, version);
        add(state, target, "enqueue_trigger", guarded<enqueueTrigger<true, true>>, version);
        add(state, target, "push_to_web", guarded<pushToWeb>, version);
        add(state, target, "is_controller_online", guarded<isControllerOnline>, version);
        add(state, target, "get_text_slot", guarded<getTextSlot>, version);
        add(state, target, "set_text_slot", guarded<setTextSlot>, version);
        add(state, target, "set_timecode_bus_enabled", nothing, version);
        add(state, target, "clear_all_overrides", guarded<clearAllOverrides>, version);
        if (global)
            add(state, target, "get_trigger_variable", guarded<getTriggerVariable>, version);
        break;
    default:
        break;
    }
}

} // namespace Registration

} // namespace ScriptApi
