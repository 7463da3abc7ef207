// hash_string and hash_table: message digests of a Lua string or of a list of byte values, by
// method number 0 to 22 (the algorithm numbers of Qt's cryptographic hash service).

#include "script/ScriptApiRegistration.h"

#include "script/LuaController.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

namespace ScriptApi {

int hashDigestLength(lua_Integer method)
{
    if (method < 0 || method > lua_Integer(QCryptographicHash::Blake2s_256))
        return 0;
    return QCryptographicHash::hashLength(QCryptographicHash::Algorithm(method));
}

QByteArray hashBytes(const char* data, std::size_t size, int method)
{
    return QCryptographicHash::hash(QByteArrayView(data, qsizetype(size)), QCryptographicHash::Algorithm(method));
}

namespace {

using LuaBind::guarded;

int checkedMethod(lua_State* state)
{
    const lua_Integer method = luaL_checkinteger(state, 2);
    if (hashDigestLength(method) == 0)
        luaL_error(state, "Invalid hash method");
    return int(method);
}

int hashString(lua_State* state)
{
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const int method = checkedMethod(state);
    const QByteArray digest = hashBytes(text, size, method);
    lua_pushlstring(state, digest.constData(), std::size_t(digest.size()));
    return 1;
}

// The elements 1, 2, ... of the table while they are numbers, as their low 8 bits. A list longer
// than the script memory cap in bytes is refused: the buffer lives outside the script's memory.
QByteArray tableBytes(lua_State* state)
{
    const std::size_t limit = std::size_t(LuaController::memoryLimitKB()) * 1024;
    QByteArray bytes;
    for (lua_Integer i = 1;; ++i) {
        const int type = lua_rawgeti(state, 1, i);
        if (type != LUA_TNUMBER) {
            lua_pop(state, 1);
            break;
        }
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(state, -1, &isInteger);
        lua_pop(state, 1);
        if (!isInteger)
            throw LuaBind::Error("number has no integer representation");
        if (std::size_t(bytes.size()) >= limit)
            throw LuaBind::Error("Argument #1 holds more bytes than a script may use");
        bytes.append(char(quint8(value)));
    }
    return bytes;
}

int hashTableDigest(lua_State* state)
{
    const int method = int(lua_tointeger(state, 2));
    const QByteArray digest = [&] {
        const QByteArray bytes = tableBytes(state);
        return hashBytes(bytes.constData(), std::size_t(bytes.size()), method);
    }();
    lua_createtable(state, int(digest.size()), 0);
    for (qsizetype i = 0; i < digest.size(); ++i) {
        lua_pushinteger(state, quint8(digest[i]));
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
    return 1;
}

// The method is tested before the first argument; the checks raise before anything is held.
int hashTable(lua_State* state)
{
    checkedMethod(state);
    if (!lua_istable(state, 1))
        luaL_error(state, "Argument #1 not a table");
    return guarded<hashTableDigest>(state);
}

} // namespace

namespace Registration {

void registerHashFunctions(lua_State* state, int version, int target)
{
    LuaBind::setFunction(state, target, "hash_string", hashString, version);
    LuaBind::setFunction(state, target, "hash_table", hashTable, version);
}

} // namespace Registration

} // namespace ScriptApi
