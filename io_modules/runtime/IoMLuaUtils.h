#pragma once
// The Lua helpers of the IO module runtime: the one safe handler call, conversions between
// property values, trigger variables and Lua values, and read-only table views.
//
// Every function runs on the thread that owns the Lua state and leaves the stack as it found it.
// Trigger variables travel into Lua as "Variant" userdata, so that a handler that hands them
// back unchanged gives exactly the same variables (kind and bound included).

#include "io/Variant.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <vector>

struct lua_State;

// Calls the handler with the arguments and one result, protected. A nil handler gives nil and
// logs nothing; any other non-function value logs "<name> must be a function."; a Lua error
// (a runaway handler stopped by the instruction budget or the memory cap included) logs
// "Error calling <name>: <text>". Those cases give nil. Never raises, never throws.
LuaRef callLuaHandler(const LuaRef& handler, const QString& name, const std::vector<LuaRef>& arguments = {});
// The same with the name formed only when a line is logged (hot paths: forming a handler's name
// looks up its module and template).
LuaRef callLuaHandler(const LuaRef& handler, const std::function<QString()>& name, const std::vector<LuaRef>& arguments);

// The Lua value of a property value: truth values, integers, reals and texts as themselves,
// lists as array tables from 1. Any other type (an invalid variant included) logs the internal
// error "qVariantToLuaValue() for type id <id>" and pushes nil. Pushes exactly one value.
void qVariantToLuaValue(lua_State* state, const QVariant& value);

namespace IoMLuaUtils {

// Pushes a copy of the variable as "Variant" userdata.
void pushVariant(lua_State* state, const Variant& variant);
// The variable of a "Variant" userdata at the index; null for another value.
const Variant* toVariant(lua_State* state, int index);

// One entry per property: its Lua value, or "<variable N>" (N counted from 1) for a property
// bound to a trigger variable; the metatable holds per name {is_variable, value_or_variable}.
LuaRef createPropertyTable(lua_State* state, const IoMPropertyValues& values);
// The property values with every bound property replaced by its variable's value. A variable
// beyond the list or without a Lua value logs "<handler>: Variable assigned to <property> out
// of range." or "... Type mismatch ..." and clears ok.
LuaRef createResolvedPropertyTable(lua_State* state, const IoMPropertyValues& values, const VariantList& variables,
                                   const QString& handlerName, bool& ok);
// One entry per property holding qVariantToLuaValue of the value.
LuaRef createValueTable(lua_State* state, const IoMPropertyValues& values);
// An array table of the variables from index 1, leaving `leaveOff` off the end.
LuaRef createVariablesTable(lua_State* state, const VariantList& variables, int leaveOff = 0);
// The variables of an array table in traversal order. A key that is not the next index, or a
// value that is not a Variant, a number that fits, a text or a truth value, is skipped with a
// warning that begins with the name.
VariantList readVariablesTable(const LuaRef& table, const QString& name);
VariantList readVariablesTable(const LuaRef& table, const std::function<QString()>& name);
// At least as many variables as before and every earlier one unchanged.
bool keepsCapturedVariables(const VariantList& updated, const VariantList& captured);
// An empty proxy that reads through to the table, refuses every assignment with "Attempt to
// modify read only table \"<name>\"" and gives the table's raw length.
LuaRef makeReadOnlyTable(lua_State* state, const LuaRef& table, const QString& name);

} // namespace IoMLuaUtils

namespace IoMLuaUtils {

// Kinds of Lua values a property map may take (createPropertyMap's mask).
enum PropertyValueType : quint8 { NilValue = 1, BooleanValue = 2, NumberValue = 4, StringValue = 8, TableValue = 16 };
// Tables nested deeper than this in a property table are refused.
constexpr int MaxPropertyTableDepth = 32;

// The property map of a Lua table: string keys only; booleans as bool, numbers (and texts that
// read as numbers, as Lua's own number test has it) as double, texts as QString, tables as nested
// maps read the same way. Entries of a kind the mask leaves out, of another type (skipped
// silently when ignoreOtherTypes is set), with a key that is not a text, and tables that contain
// themselves or nest deeper than MaxPropertyTableDepth are logged after the prefix and skipped.
// A value that is not a table gives an empty map and a message.
IoMPropertyValues createPropertyMap(const LuaRef& value, quint8 allowedTypes, const QString& prefix,
                                    bool ignoreOtherTypes);

} // namespace IoMLuaUtils
