// ScriptApi::Variant: the conversions of script values and the "Variant" class of Lua.

#include "script/ScriptApiRegistration.h"

#include "script/LuaController.h"

#include "io/LogMessage.h"
#include "io/TriggerEvent.h"
#include "playback/PlaybackAPI.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

namespace LuaBind {
const ClassTag Bound<ScriptApi::Variant>::tag{"Variant"};
}

namespace ScriptApi {

namespace {

constexpr qint32 IntMin = std::numeric_limits<qint32>::min();
constexpr qint32 IntMax = std::numeric_limits<qint32>::max();

[[noreturn]] void raise(const char* error)
{
    throw LuaBind::Error(std::string(messagePrefix().constData()) + (error ? error : ""));
}

qint32 saturate(lua_Integer value)
{
    return value < IntMin ? IntMin : value > IntMax ? IntMax : qint32(value);
}

} // namespace

const UserApi::Caller& scriptCaller()
{
    static const UserApi::Caller caller = UserApi::ScriptApiCaller{};
    return caller;
}

const QByteArray& messagePrefix()
{
    static const QByteArray prefix = UserApi::callerPrefix(scriptCaller());
    return prefix;
}

qint64 actionTime()
{
    const TriggerEvent* event = LuaController::instance().currentEvent();
    if (event && event->time != std::numeric_limits<qint64>::max())
        return event->time;
    return PlaybackAPI::currentTime();
}

namespace Registration {

void logApi(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    logMessage(6, 2, "%s%s", messagePrefix().constData(), text);
}

} // namespace Registration

// ---- Conversions

qint32 Variant::toFixed(double value)
{
    if (std::isnan(value))
        return 0;
    const double scaled = std::trunc(value * 65536.0);
    if (scaled <= double(IntMin))
        return IntMin;
    if (scaled >= double(IntMax))
        return IntMax;
    return qint32(scaled);
}

::Variant Variant::fromStack(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
        return ::Variant::integer(lua_toboolean(state, index) ? 1 : 0, -1);
    case LUA_TNUMBER:
        if (lua_isinteger(state, index)) {
            const lua_Integer value = lua_tointeger(state, index);
            // Scripts were written for 32-bit integers: a larger one is never cut to its low
            // bits, it arrives as the nearest real.
            if (value < IntMin || value > IntMax)
                return ::Variant::real(value < 0 ? IntMin : IntMax);
            return ::Variant::integer(qint32(value), 255);
        }
        return ::Variant::real(toFixed(lua_tonumber(state, index)));
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return ::Variant::string(text, int(std::min<std::size_t>(length, std::size_t(IntMax))));
    }
    case LUA_TUSERDATA:
        if (const auto* value = LuaBind::test<Variant>(state, index))
            return *value;
        return {};
    default:
        return {};
    }
}

qint32 Variant::checkedInteger(const ::Variant& value)
{
    qint32 result = 0;
    const char* error = nullptr;
    if (!value.toInteger(result, &error))
        raise(error);
    return result;
}

qint32 Variant::checkedFraction(const ::Variant& value)
{
    qint32 result = 0;
    const char* error = nullptr;
    if (!value.toFraction(result, &error))
        raise(error);
    return result;
}

float Variant::checkedReal(const ::Variant& value)
{
    qint32 result = 0;
    const char* error = nullptr;
    if (!value.toReal(result, &error))
        raise(error);
    return float(result) / 65536.0f;
}

QByteArray Variant::checkedText(const ::Variant& value)
{
    const char* text = nullptr;
    const char* error = nullptr;
    if (!value.toString(text, &error))
        raise(error);
    return text ? QByteArray(text) : QByteArray();
}

quint32 Variant::checkedIpAddress(const ::Variant& value)
{
    quint32 result = 0;
    const char* error = nullptr;
    if (!value.toIpAddress(result, &error))
        raise(error);
    return result;
}

bool Variant::checkedFlag(const ::Variant& value)
{
    return checkedInteger(value) != 0;
}

qint32 Variant::checkedLevel(const ::Variant& value)
{
    const qint32 level = checkedFraction(value);
    return level < 0 ? 0 : level > 65536 ? 65536 : level;
}

qint32 Variant::toTicks(const ::Variant& value, qint32 fallback)
{
    qint32 real = 0;
    if (!value.toReal(real))
        return fallback;
    return qint32(std::trunc(double(real) / 65536.0 * 100.0));
}

bool Variant::toFlag(const ::Variant& value, bool fallback)
{
    qint32 result = 0;
    return value.toInteger(result) ? result != 0 : fallback;
}

qint32 Variant::toIntegerOr(const ::Variant& value, qint32 fallback)
{
    qint32 result = 0;
    return value.toInteger(result) ? result : fallback;
}

float Variant::toFloatOr(const ::Variant& value, float fallback)
{
    qint32 result = 0;
    return value.toReal(result) ? float(result) / 65536.0f : fallback;
}

float Variant::toFractionOr(const ::Variant& value, float fallback)
{
    qint32 result = 0;
    return value.toFraction(result) ? float(result) / 65536.0f : fallback;
}

QByteArray Variant::toTextOr(const ::Variant& value)
{
    const char* text = nullptr;
    if (!value.toString(text) || !text)
        return QByteArray();
    return QByteArray(text);
}

quint32 Variant::toIpAddressOr(const ::Variant& value, quint32 fallback)
{
    quint32 result = 0;
    return value.toIpAddress(result) ? result : fallback;
}

void push(lua_State* state, int version, const Variant& value)
{
    LuaBind::push<Variant>(state, version, value);
}

// ---- The "Variant" class

namespace {

using Registration::logApi;

Variant& self(lua_State* state)
{
    return LuaBind::self<Variant>(state);
}

// Variant(value, range)
int create(lua_State* state)
{
    const int version = LuaBind::registeredVersion(state);
    const int valueType = lua_type(state, 2);
    if (valueType == LUA_TNUMBER && lua_type(state, 3) == LUA_TNUMBER) {
        const lua_Integer value = luaL_checkinteger(state, 2);
        const lua_Integer range = luaL_checkinteger(state, 3);
        push(state, version, ::Variant::integer(saturate(value), saturate(range)));
    } else if (valueType == LUA_TNUMBER) {
        push(state, version, ::Variant::real(Variant::toFixed(lua_tonumber(state, 2))));
    } else if (valueType == LUA_TSTRING) {
        push(state, version, Variant::fromStack(state, 2));
    } else {
        push(state, version, Variant());
    }
    return 1;
}

int isInt(lua_State* state)
{
    lua_pushboolean(state, self(state).kind() == ::Variant::Integer);
    return 1;
}
int isReal(lua_State* state)
{
    lua_pushboolean(state, self(state).kind() == ::Variant::Real);
    return 1;
}
int isString(lua_State* state)
{
    lua_pushboolean(state, self(state).kind() == ::Variant::String);
    return 1;
}
int isIpAddress(lua_State* state)
{
    lua_pushboolean(state, self(state).kind() == ::Variant::IpAddress);
    return 1;
}

int getInteger(lua_State* state)
{
    qint32 value = 0;
    const char* error = nullptr;
    if (!self(state).toInteger(value, &error))
        logApi("%s", error);
    lua_pushinteger(state, value);
    return 1;
}

int getReal(lua_State* state)
{
    qint32 value = 0;
    const char* error = nullptr;
    if (!self(state).toReal(value, &error))
        logApi("%s", error);
    lua_pushnumber(state, lua_Number(float(value) / 65536.0f));
    return 1;
}

int getString(lua_State* state)
{
    const char* text = nullptr;
    const char* error = nullptr;
    if (!self(state).toString(text, &error)) {
        logApi("%s", error);
        lua_pushnil(state);
    } else if (!text) {
        lua_pushnil(state);
    } else {
        lua_pushstring(state, text);
    }
    return 1;
}

int getIpAddress(lua_State* state)
{
    quint32 value = 0;
    const char* error = nullptr;
    if (!self(state).toIpAddress(value, &error))
        logApi("%s", error);
    lua_pushinteger(state, lua_Integer(value));
    return 1;
}

int getFraction(lua_State* state)
{
    qint32 value = 0;
    const char* error = nullptr;
    if (!self(state).toFraction(value, &error))
        logApi("%s", error);
    lua_pushnumber(state, lua_Number(float(value) / 65536.0f));
    return 1;
}

int getRange(lua_State* state)
{
    lua_pushinteger(state, self(state).bound());
    return 1;
}

int setInt(lua_State* state)
{
    Variant& v = self(state);
    const lua_Integer value = luaL_checkinteger(state, 2);
    v.setInteger(saturate(value), v.bound());
    return 0;
}

int setReal(lua_State* state)
{
    Variant& v = self(state);
    const lua_Number value = luaL_checknumber(state, 2);
    v.setReal(Variant::toFixed(value));
    return 0;
}

int setString(lua_State* state)
{
    Variant& v = self(state);
    v.setString(luaL_checkstring(state, 2));
    return 0;
}

int setRange(lua_State* state)
{
    Variant& v = self(state);
    const lua_Integer range = luaL_checkinteger(state, 2);
    qint32 value = 0;
    if (!v.toInteger(value))
        value = 0;
    v.setInteger(value, saturate(range));
    return 0;
}

// "a.b.c.d", each part a base-10 number 0..255.
bool parseAddress(const char* text, std::size_t length, quint32& address)
{
    quint32 result = 0;
    int parts = 0;
    std::size_t i = 0;
    for (;;) {
        std::size_t digits = 0;
        quint32 part = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            part = part * 10 + quint32(text[i] - '0');
            if (part > 255)
                return false;
            ++i;
            ++digits;
        }
        if (digits == 0)
            return false;
        result = (result << 8) | part;
        ++parts;
        if (i == length)
            break;
        if (text[i] != '.' || parts == 4)
            return false;
        ++i;
    }
    if (parts != 4)
        return false;
    address = result;
    return true;
}

int setIpAddressFromLua(lua_State* state)
{
    Variant& v = self(state);
    if (lua_type(state, 2) == LUA_TNUMBER) {
        const lua_Integer value = luaL_checkinteger(state, 2);
        if (value >= IntMin && value <= lua_Integer(0xFFFFFFFFu)) {
            v.setIpAddress(quint32(value));
            return 0;
        }
        logApi("Cannot set IP address from string %lld", static_cast<long long>(value));
        return 0;
    }
    std::size_t length = 0;
    const char* text = luaL_tolstring(state, 2, &length);
    quint32 address = 0;
    if (parseAddress(text, length, address))
        v.setIpAddress(address);
    else
        logApi("Cannot set IP address from string %s", text);
    return 0;
}

// The operand as a number for the real arithmetic: its real value, 0 when it has none.
double realOperand(const ::Variant& value)
{
    qint32 real = 0;
    return value.toReal(real) ? double(real) / 65536.0 : 0.0;
}

qint32 integerOperand(const ::Variant& value)
{
    qint32 result = 0;
    return value.toInteger(result) ? result : 0;
}

enum class Operation { Add, Subtract, Multiply, Divide };

int arithmetic(lua_State* state, Operation operation)
{
    const ::Variant a = Variant::fromStack(state, 1);
    const ::Variant b = Variant::fromStack(state, 2);
    if (a.kind() == ::Variant::Real || b.kind() == ::Variant::Real) {
        const double x = realOperand(a);
        const double y = realOperand(b);
        switch (operation) {
        case Operation::Add:
            lua_pushnumber(state, std::trunc(x + y));
            break;
        case Operation::Subtract:
            lua_pushnumber(state, std::trunc(x - y));
            break;
        case Operation::Multiply:
            lua_pushnumber(state, x * y);
            break;
        case Operation::Divide:
            lua_pushnumber(state, x / y);
            break;
        }
        return 1;
    }
    const qint32 x = integerOperand(a);
    // 32-bit results wrap as the scripts' integers do, computed without signed overflow.
    switch (operation) {
    case Operation::Add:
        lua_pushinteger(state, qint32(quint32(x) + quint32(integerOperand(b))));
        return 1;
    case Operation::Subtract:
        lua_pushinteger(state, qint32(quint32(x) - quint32(integerOperand(b))));
        return 1;
    case Operation::Multiply:
        lua_pushinteger(state, qint32(quint32(x) * quint32(integerOperand(b))));
        return 1;
    case Operation::Divide: {
        const qint32 y = Variant::checkedInteger(b);
        if (y == 0)
            throw LuaBind::Error(std::string(messagePrefix().constData()) + "Integer division by zero");
        if (x == IntMin && y == -1)
            throw LuaBind::Error(std::string(messagePrefix().constData()) + "Integer division overflows");
        lua_pushinteger(state, x / y);
        return 1;
    }
    }
    return 0;
}

int add(lua_State* state)
{
    return arithmetic(state, Operation::Add);
}
int subtract(lua_State* state)
{
    return arithmetic(state, Operation::Subtract);
}
int multiply(lua_State* state)
{
    return arithmetic(state, Operation::Multiply);
}
int divide(lua_State* state)
{
    return arithmetic(state, Operation::Divide);
}

int concat(lua_State* state)
{
    std::string text;
    for (int i = 1; i <= 2; ++i) {
        // Each text is copied before the next conversion reuses the thread's buffer.
        const ::Variant value = Variant::fromStack(state, i);
        const char* part = nullptr;
        if (value.toString(part) && part)
            text += part;
    }
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int toText(lua_State* state)
{
    const char* text = nullptr;
    if (self(state).toString(text) && text)
        lua_pushstring(state, text);
    else
        lua_pushnil(state);
    return 1;
}

} // namespace

namespace Registration {

void registerVariant(lua_State* state, int version, int target)
{
    using LuaBind::guarded;
    LuaBind::ClassBuilder<Variant>(state, version)
        .method("is_integer", isInt)
        .method("is_real", isReal)
        .method("is_string", isString)
        .method("is_ip_address", isIpAddress)
        .property("integer", getInteger, setInt)
        .property("real", getReal, setReal)
        .property("string", getString, setString)
        .property("ip_address", getIpAddress, setIpAddressFromLua)
        .property("fraction", getFraction)
        .property("range", getRange, setRange)
        .metamethod("__add", guarded<add>)
        .metamethod("__sub", guarded<subtract>)
        .metamethod("__mul", guarded<multiply>)
        .metamethod("__div", guarded<divide>)
        .metamethod("__concat", guarded<concat>)
        .metamethod("__tostring", toText)
        .end();
    pushNamedTable(state, target, "Variant");
    LuaBind::setCallHandler(state, -1, guarded<create>, version);
    lua_pop(state, 1);
}

} // namespace Registration

} // namespace ScriptApi
