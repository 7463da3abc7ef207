#include "io_modules/runtime/IoMLuaUtils.h"

#include "archive/project/IoMVariable.h"
#include "io/LogMessage.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMRdmValues.h"
#include "script/LuaSandbox.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr const char* VariantMetatable = "Variant";

void logText(int level, const QString& text)
{
    logMessage(5, level, "%s", text.toUtf8().constData());
}

QString tr(const char* text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

int variantGc(lua_State* state)
{
    auto* variant = static_cast<Variant*>(luaL_checkudata(state, 1, VariantMetatable));
    variant->~Variant();
    return 0;
}

int variantToString(lua_State* state)
{
    const auto* variant = static_cast<const Variant*>(luaL_checkudata(state, 1, VariantMetatable));
    const char* text = nullptr;
    if (variant->toString(text) && text)
        lua_pushstring(state, text);
    else
        lua_pushliteral(state, "");
    return 1;
}

int variantEq(lua_State* state)
{
    const Variant* a = IoMLuaUtils::toVariant(state, 1);
    const Variant* b = IoMLuaUtils::toVariant(state, 2);
    lua_pushboolean(state, a && b && *a == *b);
    return 1;
}

int refuseAssignment(lua_State* state)
{
    lua_pushliteral(state, "Attempt to modify read only table \"");
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushliteral(state, "\"");
    lua_concat(state, 3);
    return lua_error(state);
}

int rawLength(lua_State* state)
{
    lua_pushinteger(state, lua_Integer(lua_rawlen(state, lua_upvalueindex(1))));
    return 1;
}

bool isBoundVariable(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<IoMVariable>();
}

// The Lua value of a trigger variable for a property bound to it; false when it has none.
bool pushVariableValue(lua_State* state, const Variant& variant)
{
    switch (variant.kind()) {
    case Variant::Integer:
        lua_pushinteger(state, variant.rawValue());
        return true;
    case Variant::Real:
        lua_pushnumber(state, double(variant.rawValue()) / 65536.0);
        return true;
    case Variant::String:
        if (!variant.text())
            return false;
        lua_pushstring(state, variant.text());
        return true;
    case Variant::IpAddress: {
        const char* text = nullptr;
        if (!variant.toString(text) || !text)
            return false;
        lua_pushstring(state, text);
        return true;
    }
    default:
        return false;
    }
}

// Expected types of a property bound to a variable (0: none recorded, the variable's own value).
enum ExpectedType { AnyType = 0, IntegerType = 1, RealType = 2, IpAddressType = 3, StringType = 4, BooleanType = 5 };

// The Lua value of a variable converted to the type its property expects; false for a pairing
// that has no conversion or a text that does not read as the number expected.
bool pushVariableAs(lua_State* state, const Variant& variant, int expected)
{
    if (expected == AnyType)
        return pushVariableValue(state, variant);
    switch (variant.kind()) {
    case Variant::Integer:
        switch (expected) {
        case IntegerType:
        case RealType: lua_pushinteger(state, variant.rawValue()); return true;
        case StringType: lua_pushstring(state, QByteArray::number(variant.rawValue()).constData()); return true;
        case BooleanType: lua_pushboolean(state, variant.rawValue() != 0); return true;
        default: return false;
        }
    case Variant::Real:
        if (expected == RealType) {
            lua_pushnumber(state, double(variant.rawValue()) / 65536.0);
            return true;
        }
        if (expected == StringType) {
            const char* text = nullptr;
            if (!variant.toString(text) || !text)
                return false;
            lua_pushstring(state, text);
            return true;
        }
        return false;
    case Variant::String: {
        const QByteArray text = variant.text() ? QByteArray(variant.text()) : QByteArray();
        bool ok = false;
        if (expected == IntegerType) {
            const int value = text.trimmed().toInt(&ok, 10);
            if (ok)
                lua_pushinteger(state, value);
            return ok;
        }
        if (expected == RealType) {
            const double value = text.trimmed().toDouble(&ok);
            if (ok)
                lua_pushnumber(state, value);
            return ok;
        }
        if (expected == StringType) {
            lua_pushlstring(state, text.constData(), std::size_t(text.size()));
            return true;
        }
        return false;
    }
    case Variant::IpAddress:
        return (expected == IpAddressType || expected == StringType) && pushVariableValue(state, variant);
    default:
        return false;
    }
}

// The trigger variable of a Lua value at the index; false for a value that has none.
bool variableOf(lua_State* state, int index, Variant& result)
{
    if (const Variant* variant = IoMLuaUtils::toVariant(state, index)) {
        result = *variant;
        return true;
    }
    switch (lua_type(state, index)) {
    case LUA_TNUMBER:
        if (lua_isinteger(state, index)) {
            // Lua integers are 64-bit; a trigger integer is 32-bit.
            const lua_Integer value = lua_tointeger(state, index);
            if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
                return false;
            result = Variant::integer(qint32(value));
            return true;
        } else {
            const double value = lua_tonumber(state, index);
            if (!std::isfinite(value) || value <= -32768.0 || value >= 32768.0)
                return false;
            result = Variant::real(qint32(std::lround(value * 65536.0)));
            return true;
        }
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        result = Variant::string(text, int(qMin<std::size_t>(length, std::size_t(std::numeric_limits<int>::max()))));
        return true;
    }
    case LUA_TBOOLEAN:
        result = Variant::integer(lua_toboolean(state, index) ? 1 : 0);
        return true;
    default:
        return false;
    }
}

} // namespace

LuaRef callLuaHandler(const LuaRef& handler, const QString& name, const std::vector<LuaRef>& arguments)
{
    return callLuaHandler(handler, std::function<QString()>([&name] { return name; }), arguments);
}

LuaRef callLuaHandler(const LuaRef& handler, const std::function<QString()>& name, const std::vector<LuaRef>& arguments)
{
    lua_State* state = handler.state();
    if (!state)
        return LuaRef();
    const int type = handler.type();
    if (type == LUA_TNIL)
        return LuaRef(state);
    if (type != LUA_TFUNCTION) {
        logText(2, name() + QStringLiteral(" must be a function."));
        return LuaRef(state);
    }
    if (!lua_checkstack(state, int(arguments.size()) + 2)) {
        logText(2, QStringLiteral("Error calling ") + name() + QStringLiteral(": stack overflow"));
        return LuaRef(state);
    }
    handler.push();
    for (const LuaRef& argument : arguments)
        argument.push();
    // Every call from the runtime starts a fresh instruction budget: a runaway handler is
    // stopped and reported here instead of holding the thread that waits for it.
    LuaSandbox::startRunOf(state);
    if (lua_pcall(state, int(arguments.size()), 1, 0) != LUA_OK) {
        const QString message = luaMessage(state, -1);
        lua_pop(state, 1);
        logText(2, QStringLiteral("Error calling ") + name() + QStringLiteral(": ") + message);
        return LuaRef(state);
    }
    return LuaRef::pop(state);
}

void qVariantToLuaValue(lua_State* state, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        lua_pushboolean(state, value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        lua_pushinteger(state, lua_Integer(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
        lua_pushinteger(state, lua_Integer(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        lua_pushnumber(state, value.toDouble());
        return;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QByteArray text = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
        lua_pushlstring(state, text.constData(), std::size_t(text.size()));
        return;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        lua_createtable(state, int(list.size()), 0);
        lua_Integer index = 1;
        for (const QVariant& item : list) {
            luaL_checkstack(state, 2, nullptr);
            qVariantToLuaValue(state, item);
            lua_rawseti(state, -2, index++);
        }
        return;
    }
    default:
        if (IoMLuaObjects::pushIoResource(state, value))
            return;
        if (value.metaType() == QMetaType::fromType<Rdm::UniverseKey>()) {
            IoMRdmValues::pushUniverseKey(state, value.value<Rdm::UniverseKey>());
            return;
        }
        logMessage(5, 1, "Internal error: qVariantToLuaValue() for type id %d", value.typeId());
        lua_pushnil(state);
        return;
    }
}

namespace {

// __tostring of a variable descriptor: "<variable N>" for a bound property, else its value.
int descriptorToString(lua_State* state)
{
    lua_pushliteral(state, "is_variable");
    lua_rawget(state, 1);
    const bool variable = lua_toboolean(state, -1);
    lua_pushliteral(state, "value_or_variable");
    lua_rawget(state, 1);
    if (variable) {
        const QByteArray text = tr("<variable %1>").arg(qlonglong(lua_tointeger(state, -1))).toUtf8();
        lua_pushlstring(state, text.constData(), std::size_t(text.size()));
        return 1;
    }
    luaL_tolstring(state, -1, nullptr);
    return 1;
}

void pushDescriptorMetatable(lua_State* state)
{
    if (luaL_newmetatable(state, "IoMVariableDescriptor")) {
        lua_pushcfunction(state, &descriptorToString);
        lua_setfield(state, -2, "__tostring");
    }
}

} // namespace

namespace IoMLuaUtils {

void pushVariant(lua_State* state, const Variant& variant)
{
    void* memory = lua_newuserdata(state, sizeof(Variant));
    new (memory) Variant(variant);
    if (luaL_newmetatable(state, VariantMetatable)) {
        lua_pushcfunction(state, &variantGc);
        lua_setfield(state, -2, "__gc");
        lua_pushcfunction(state, &variantToString);
        lua_setfield(state, -2, "__tostring");
        lua_pushcfunction(state, &variantEq);
        lua_setfield(state, -2, "__eq");
    }
    lua_setmetatable(state, -2);
}

const Variant* toVariant(lua_State* state, int index)
{
    return static_cast<const Variant*>(luaL_testudata(state, index, VariantMetatable));
}

LuaRef createPropertyTable(lua_State* state, const IoMPropertyValues& values)
{
    lua_createtable(state, 0, int(values.size()));
    lua_createtable(state, 0, int(values.size())); // metatable: per name {is_variable, value_or_variable}
    for (const auto& [name, value] : values) {
        const QByteArray key = name.toUtf8();
        lua_createtable(state, 0, 2);
        if (isBoundVariable(value)) {
            const int number = int(value.value<IoMVariable>().number) + 1;
            lua_pushstring(state, QStringLiteral("<variable %1>").arg(number).toUtf8().constData());
            lua_setfield(state, -4, key.constData());
            lua_pushboolean(state, 1);
            lua_setfield(state, -2, "is_variable");
            lua_pushinteger(state, number);
        } else {
            qVariantToLuaValue(state, value);
            lua_setfield(state, -4, key.constData());
            lua_pushboolean(state, 0);
            lua_setfield(state, -2, "is_variable");
            qVariantToLuaValue(state, value);
        }
        lua_setfield(state, -2, "value_or_variable");
        pushDescriptorMetatable(state);
        lua_setmetatable(state, -2);
        lua_setfield(state, -2, key.constData());
    }
    lua_setmetatable(state, -2);
    return LuaRef::pop(state);
}

LuaRef createResolvedPropertyTable(lua_State* state, const IoMPropertyValues& values, const VariantList& variables,
                                   const QString& handlerName, bool& ok)
{
    ok = true;
    lua_createtable(state, 0, int(values.size()));
    for (const auto& [name, value] : values) {
        if (!isBoundVariable(value)) {
            qVariantToLuaValue(state, value);
            lua_setfield(state, -2, name.toUtf8().constData());
            continue;
        }
        const IoMVariable variable = value.value<IoMVariable>();
        const int number = variable.number;
        if (number < 0 || std::size_t(number) >= variables.size()) {
            logText(2, handlerName + QStringLiteral(": Variable assigned to ") + name + QStringLiteral(" out of range."));
            ok = false;
            continue;
        }
        if (!pushVariableAs(state, variables[std::size_t(number)], variable.kind)) {
            logText(2, handlerName + QStringLiteral(": Type mismatch in variable assigned to ") + name + QStringLiteral("."));
            ok = false;
            continue;
        }
        lua_setfield(state, -2, name.toUtf8().constData());
    }
    return LuaRef::pop(state);
}

LuaRef createValueTable(lua_State* state, const IoMPropertyValues& values)
{
    lua_createtable(state, 0, int(values.size()));
    for (const auto& [name, value] : values) {
        qVariantToLuaValue(state, value);
        lua_setfield(state, -2, name.toUtf8().constData());
    }
    return LuaRef::pop(state);
}

LuaRef createVariablesTable(lua_State* state, const VariantList& variables, int leaveOff)
{
    const std::size_t count = variables.size() > std::size_t(qMax(leaveOff, 0)) ? variables.size() - std::size_t(qMax(leaveOff, 0)) : 0;
    lua_createtable(state, int(count), 0);
    for (std::size_t i = 0; i < count; ++i) {
        pushVariant(state, variables[i]);
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    return LuaRef::pop(state);
}

VariantList readVariablesTable(const LuaRef& table, const QString& name)
{
    return readVariablesTable(table, std::function<QString()>([&name] { return name; }));
}

VariantList readVariablesTable(const LuaRef& table, const std::function<QString()>& name)
{
    VariantList result;
    lua_State* state = table.state();
    if (!state || !table.isTable())
        return result;
    table.push();
    const int index = lua_gettop(state);
    lua_Integer expected = 1;
    lua_pushnil(state);
    while (lua_next(state, index) != 0) {
        const bool keyOk = lua_type(state, -2) == LUA_TNUMBER && lua_isinteger(state, -2) && lua_tointeger(state, -2) == expected;
        if (!keyOk) {
            logText(2, name() + QStringLiteral(": ")
                           + tr("Invalid key detected and ignored. A variables array expects integer keys 1, 2, 3, etc."));
        } else {
            // Only a value taken moves the expected index on: an array with a bad entry keeps
            // the variables before it.
            Variant variant;
            if (variableOf(state, -1, variant)) {
                result.push_back(std::move(variant));
                ++expected;
            } else {
                logText(2, name() + QStringLiteral(": ")
                               + tr("Value at index %1 is not valid. Values for an array of captured variables must be of type "
                                    "Variant, number, string or boolean.")
                                     .arg(qlonglong(expected)));
            }
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return result;
}

bool keepsCapturedVariables(const VariantList& updated, const VariantList& captured)
{
    if (updated.size() < captured.size())
        return false;
    for (std::size_t i = 0; i < captured.size(); ++i) {
        if (!(updated[i] == captured[i]))
            return false;
    }
    return true;
}

LuaRef makeReadOnlyTable(lua_State* state, const LuaRef& table, const QString& name)
{
    lua_createtable(state, 0, 0);
    lua_createtable(state, 0, 3);
    table.push();
    lua_setfield(state, -2, "__index");
    const QByteArray text = name.toUtf8();
    lua_pushlstring(state, text.constData(), std::size_t(text.size()));
    lua_pushcclosure(state, &refuseAssignment, 1);
    lua_setfield(state, -2, "__newindex");
    table.push();
    lua_pushcclosure(state, &rawLength, 1);
    lua_setfield(state, -2, "__len");
    lua_setmetatable(state, -2);
    return LuaRef::pop(state);
}

} // namespace IoMLuaUtils

namespace {

QString typeWord(int bit)
{
    switch (bit) {
    case IoMLuaUtils::BooleanValue: return tr("Boolean");
    case IoMLuaUtils::NumberValue: return tr("Number");
    case IoMLuaUtils::StringValue: return tr("String");
    case IoMLuaUtils::TableValue: return tr("Table");
    default: return tr("Nil");
    }
}

struct PropertyMapReader {
    lua_State* state;
    quint8 allowed;
    const QString& prefix;
    bool ignoreOthers;
    std::vector<const void*> open; // the tables being read, outermost first

    // Reads the table at the absolute index.
    IoMPropertyValues read(int table)
    {
        IoMPropertyValues result;
        open.push_back(lua_topointer(state, table));
        lua_pushnil(state);
        while (lua_next(state, table) != 0) {
            if (lua_type(state, -2) != LUA_TSTRING) {
                logText(2, prefix + tr("Only string keys are allowed in a property table."));
                lua_pop(state, 1);
                continue;
            }
            const QString key = QString::fromUtf8(lua_tostring(state, -2));
            readValue(result, key, lua_gettop(state));
            lua_pop(state, 1);
        }
        open.pop_back();
        return result;
    }

    void readValue(IoMPropertyValues& result, const QString& key, int index)
    {
        int bit = 0;
        const int type = lua_type(state, index);
        if (type == LUA_TBOOLEAN)
            bit = IoMLuaUtils::BooleanValue;
        else if (lua_isnumber(state, index))
            bit = IoMLuaUtils::NumberValue;
        else if (type == LUA_TSTRING)
            bit = IoMLuaUtils::StringValue;
        else if (type == LUA_TTABLE)
            bit = IoMLuaUtils::TableValue;
        else if (type == LUA_TNIL)
            bit = IoMLuaUtils::NilValue;
        if (bit == 0) {
            if (!ignoreOthers)
                logText(2, prefix
                               + tr("Invalid value set for key %1 in property table. Each value must be of type boolean, "
                                    "number, string, table or nil.")
                                     .arg(key));
            return;
        }
        if (!(allowed & bit)) {
            logText(2, prefix
                           + tr("Unsupported value set for key %1 in property table. %2 values are not permitted in "
                                "this case.")
                                 .arg(key, typeWord(bit)));
            return;
        }
        switch (bit) {
        case IoMLuaUtils::BooleanValue: result[key] = QVariant(lua_toboolean(state, index) != 0); break;
        case IoMLuaUtils::NumberValue: result[key] = QVariant(double(lua_tonumber(state, index))); break;
        case IoMLuaUtils::StringValue: result[key] = QVariant(QString::fromUtf8(lua_tostring(state, index))); break;
        case IoMLuaUtils::TableValue: {
            const void* table = lua_topointer(state, index);
            if (std::find(open.begin(), open.end(), table) != open.end()) {
                logText(2, prefix + tr("The table set for key %1 in property table contains itself.").arg(key));
                return;
            }
            if (int(open.size()) >= IoMLuaUtils::MaxPropertyTableDepth || !lua_checkstack(state, 4)) {
                logText(2, prefix + tr("The table set for key %1 in property table is nested too deeply.").arg(key));
                return;
            }
            result[key] = QVariant::fromValue(read(index));
            break;
        }
        default: result[key] = QVariant(); break;
        }
    }
};

} // namespace

namespace IoMLuaUtils {

IoMPropertyValues createPropertyMap(const LuaRef& value, quint8 allowedTypes, const QString& prefix, bool ignoreOtherTypes)
{
    lua_State* state = value.state();
    if (!state)
        return {};
    if (!value.isTable()) {
        logText(2, prefix + tr("A property table is expected but the value passed in is not a table."));
        return {};
    }
    value.push();
    PropertyMapReader reader{state, allowedTypes, prefix, ignoreOtherTypes, {}};
    IoMPropertyValues result = reader.read(lua_gettop(state));
    lua_pop(state, 1);
    return result;
}

} // namespace IoMLuaUtils
