// The "DateTime" class and the "time" table: local dates and times built from numbers or a count
// of seconds, the script clock, the sun and moon events of a date and the daylight-saving and
// time-zone settings.
//
// Every conversion stays inside the range a DateTime can hold (2000-01-01 00:00:00 UTC to
// 2254-01-01 23:59:59 UTC): numbers far outside it are refused before they reach mktime or
// localtime, whose field arithmetic would overflow.

#include "script/ScriptApiRegistration.h"

#include "script/LuaController.h"

#include "model/LocationData.h"
#include "model/ProjectProperties.h"
#include "nimbet_core/SystemDateTime.h"
#include "scheduling/Lunar.h"
#include "scheduling/SunTimes.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace LuaBind {
template <>
struct Bound<SystemDateTime> {
    static const ClassTag tag;
};
const ClassTag Bound<SystemDateTime>::tag{"DateTime"};
} // namespace LuaBind

namespace ScriptApi {

void push(lua_State* state, int version, const SystemDateTime& value)
{
    LuaBind::push<SystemDateTime>(state, version, value);
}

std::optional<SystemDateTime> dateTimeFromNumbers(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                                  qint64 second)
{
    using Registration::logApi;
    if (quint64(second) > 59 || quint64(minute) > 59 || quint64(hour) > 23) {
        logApi("Input invalid");
        return std::nullopt;
    }
    const int monthByte = int(quint8(month));
    const int dayByte = int(quint8(day));
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (monthByte < 1 || monthByte > 12 || dayByte < 1 ||
        dayByte > lengths[monthByte - 1] + (monthByte == 2 && leap ? 1 : 0)) {
        logApi("Input invalid");
        return std::nullopt;
    }
    // Local time differs from UTC by less than a day, so only the years next to the range can
    // name a representable instant; the others never reach mktime.
    const qint64 first = 1999;
    const qint64 last = 2254;
    time_t instant = time_t(-1);
    if (year >= first && year <= last) {
        tm fields{};
        fields.tm_year = int(year - 1900);
        fields.tm_mon = monthByte - 1;
        fields.tm_mday = dayByte;
        fields.tm_hour = int(hour);
        fields.tm_min = int(minute);
        fields.tm_sec = int(second);
        fields.tm_isdst = -1;
        instant = std::mktime(&fields);
    }
    if (year < first || year > last || instant == time_t(-1) || instant < SystemDateTime::minimumTime() ||
        instant > SystemDateTime::maximumTime()) {
        logApi("DateTime can not represent this time point");
        return std::nullopt;
    }
    // Rebuilt from the instant, so a local time that does not exist (skipped when the clocks go
    // forward) comes back as mktime normalised it.
    const SystemDateTime value = SystemDateTime::fromTimeT(instant);
    if (!value.isValid()) {
        logApi("Invalid date time");
        return std::nullopt;
    }
    return value;
}

namespace {

using LuaBind::guarded;
using Registration::logApi;

const SystemDateTime& self(lua_State* state)
{
    return LuaBind::self<SystemDateTime>(state);
}

template <int Field>
int field(lua_State* state)
{
    const SystemDateTime& value = self(state);
    switch (Field) {
    case 0:
        lua_pushinteger(state, value.year + 2000);
        break;
    case 1:
        lua_pushinteger(state, value.month + 1);
        break;
    case 2:
        lua_pushinteger(state, value.day + 1);
        break;
    case 3:
        lua_pushinteger(state, value.hour);
        break;
    case 4:
        lua_pushinteger(state, value.minute);
        break;
    case 5:
        lua_pushinteger(state, value.second);
        break;
    default:
        lua_pushinteger(state, value.weekday);
        break;
    }
    return 1;
}

std::string timeString(const SystemDateTime& value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", value.hour, value.minute, value.second);
    return text;
}

int timeStringOf(lua_State* state)
{
    const std::string text = timeString(self(state));
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int dateStringOf(lua_State* state)
{
    const std::string text = self(state).dateText();
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int utcTimestamp(lua_State* state)
{
    // An unset value has no instant: -1, as mktime reports a time it cannot represent.
    lua_pushinteger(state, lua_Integer(self(state).toTimeT()));
    return 1;
}

int toString(lua_State* state)
{
    if (LuaBind::registeredVersion(state) < 11)
        throw LuaBind::Error("DateTime metamethod tostring() requires API version 11 or newer");
    const SystemDateTime& value = self(state);
    const std::string text = timeString(value) + " " + value.dateText();
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// DateTime.new(seconds) or (year, month, day [, hour, minute [, second]]).
int newDateTime(lua_State* state)
{
    if (LuaBind::registeredVersion(state) < 9)
        throw LuaBind::Error("DateTime.new() requires API version 9 or newer");
    const int count = lua_gettop(state);
    if (count == 1) {
        const lua_Integer seconds = luaL_checkinteger(state, 1);
        if (seconds < SystemDateTime::minimumTime() || seconds > SystemDateTime::maximumTime()) {
            logApi("DateTime can not represent this time point");
            lua_pushnil(state);
            return 1;
        }
        const SystemDateTime value = SystemDateTime::fromTimeT(time_t(seconds));
        if (!value.isValid()) {
            logApi("Invalid date time");
            lua_pushnil(state);
            return 1;
        }
        push(state, LuaBind::registeredVersion(state), value);
        return 1;
    }
    if (count != 3 && count != 5 && count != 6)
        throw LuaBind::Error("Invalid argument count");
    lua_Integer n[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < count; ++i)
        n[i] = luaL_checkinteger(state, i + 1);
    const std::optional<SystemDateTime> value = dateTimeFromNumbers(n[0], n[1], n[2], n[3], n[4], n[5]);
    if (!value)
        lua_pushnil(state);
    else
        push(state, LuaBind::registeredVersion(state), *value);
    return 1;
}

// The date of a sun or moon question: now without an argument, else the one DateTime given.
SystemDateTime dateArgument(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count >= 2)
        throw LuaBind::Error("Invalid argument count");
    if (count == 0) {
        SystemDateTime now;
        now.clear();
        now = SystemDateTime::now();
        return now;
    }
    const SystemDateTime* value = LuaBind::test<SystemDateTime>(state, 1);
    if (!value)
        throw LuaBind::Error("Invalid DateTime");
    return *value;
}

template <SystemDateTime (*Event)(const SystemDateTime&)>
int sunEvent(lua_State* state)
{
    const SystemDateTime result = Event(dateArgument(state));
    push(state, LuaBind::registeredVersion(state), result);
    return 1;
}

template <int Kind>
int moonEvent(lua_State* state)
{
    if (Kind == 4 && LuaBind::registeredVersion(state) < 11)
        throw LuaBind::Error("Time.get_moonrise() requires API version 11 or newer");
    if (Kind == 5 && LuaBind::registeredVersion(state) < 11)
        throw LuaBind::Error("Time.get_moonset() requires API version 11 or newer");
    const SystemDateTime result = Lunar::nextEvent(Kind, dateArgument(state));
    push(state, LuaBind::registeredVersion(state), result);
    return 1;
}

int currentTime(lua_State* state)
{
    push(state, LuaBind::registeredVersion(state), scriptClockNow());
    return 1;
}

int isDst(lua_State* state)
{
    lua_pushboolean(state, isDaylightSavingTimeNow());
    return 1;
}

int gmtOffset(lua_State* state)
{
    const Archive::ConstObjectPtr<ProjectProperties> properties(
        Archive::databaseExists() ? Archive::getObject(0, 0) : Archive::ConstObjectPtr<>());
    lua_pushinteger(state, properties ? properties->getLocation().utcOffset : 0);
    return 1;
}

} // namespace

namespace Registration {

void registerDateTime(lua_State* state, int version, int target)
{
    LuaBind::ClassBuilder<SystemDateTime>(state, version)
        .property("year", guarded<field<0>>)
        .property("month", guarded<field<1>>)
        .property("monthday", guarded<field<2>>)
        .property("hour", guarded<field<3>>)
        .property("minute", guarded<field<4>>)
        .property("second", guarded<field<5>>)
        .property("weekday", guarded<field<6>>)
        .property("time_string", guarded<timeStringOf>)
        .property("date_string", guarded<dateStringOf>)
        .property("utc_timestamp", guarded<utcTimestamp>)
        .metamethod("__tostring", guarded<toString>)
        .end();
    pushNamedTable(state, target, "DateTime");
    LuaBind::setFunction(state, -1, "new", guarded<newDateTime>, version);
    lua_pop(state, 1);
}

void registerTimeTable(lua_State* state, int version, int target)
{
    pushNamedTable(state, target, "time");
    const int table = lua_gettop(state);
    const struct {
        const char* name;
        lua_CFunction function;
    } functions[] = {
        {"get_current_time", guarded<currentTime>},
        {"get_sunrise", guarded<sunEvent<Astro::sunriseTime>>},
        {"get_sunset", guarded<sunEvent<Astro::sunsetTime>>},
        {"get_civil_dawn", guarded<sunEvent<Astro::civilDawnTime>>},
        {"get_civil_dusk", guarded<sunEvent<Astro::civilDuskTime>>},
        {"get_nautical_dawn", guarded<sunEvent<Astro::nauticalDawnTime>>},
        {"get_nautical_dusk", guarded<sunEvent<Astro::nauticalDuskTime>>},
        {"get_new_moon", guarded<moonEvent<0>>},
        {"get_first_quarter", guarded<moonEvent<1>>},
        {"get_full_moon", guarded<moonEvent<2>>},
        {"get_third_quarter", guarded<moonEvent<3>>},
        {"get_moonrise", guarded<moonEvent<4>>},
        {"get_moonset", guarded<moonEvent<5>>},
    };
    for (const auto& f : functions)
        LuaBind::setFunction(state, table, f.name, f.function, version);
    LuaBind::setProperty(state, table, "is_dst", guarded<isDst>, nullptr, version);
    LuaBind::setProperty(state, table, "gmt_offset", guarded<gmtOffset>, nullptr, version);
    lua_pop(state, 1);
}

} // namespace Registration

} // namespace ScriptApi
