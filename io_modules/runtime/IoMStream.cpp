#include "io_modules/runtime/IoMStream.h"

#include "io_modules/runtime/IoMLuaUtils.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QString>

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMStream>>::tag{"Stream"};
const ClassTag Bound<IoMStreamLua::View>::tag{"Stream"};
} // namespace LuaBind

IoMStream::IoMStream(lua_State* L)
    : m_readyReadHandler(L), m_bytesWrittenHandler(L), m_aboutToCloseHandler(L), m_state(L)
{
}

IoMStream::~IoMStream() = default;

void IoMStream::setDevice(QIODevice* device)
{
    if (QIODevice* old = m_device.data()) {
        detachDevice(old);
        QObject::disconnect(old, nullptr, this, nullptr);
        m_device.clear();
    }
    if (!device)
        return;
    attachDevice(device);
    connect(device, &QIODevice::readyRead, this, [this] { readyReadSlot(); });
    connect(device, &QIODevice::bytesWritten, this, [this](qint64 count) {
        bytesWrittenSlot(int(std::clamp<qint64>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    });
    connect(device, &QIODevice::aboutToClose, this, [this] { aboutToCloseSlot(); });
    m_device = device;
}

void IoMStream::pushLuaObject(lua_State* L)
{
    IoMLuaObjects::push(L, shared_from_this());
}

void IoMStream::attachDevice(QIODevice*) {}
void IoMStream::detachDevice(QIODevice*) {}

void IoMStream::readyReadSlot()
{
    callHandler(m_readyReadHandler, "Stream ready read handler");
}

void IoMStream::bytesWrittenSlot(int count)
{
    lua_pushinteger(m_state, count);
    const LuaRef value = LuaRef::pop(m_state);
    callHandler(m_bytesWrittenHandler, "Stream bytes written handler", &value);
}

void IoMStream::aboutToCloseSlot()
{
    callHandler(m_aboutToCloseHandler, "Stream about to close handler");
}

void IoMStream::callHandler(const LuaRef& handler, const char* name, const LuaRef* extra)
{
    if (handler.isNil())
        return;
    // Held for the call, so a handler that drops the last Lua reference cannot free it.
    const std::shared_ptr<IoMStream> held = weak_from_this().lock();
    std::vector<LuaRef> arguments;
    if (held) {
        pushLuaObject(m_state);
        arguments.push_back(LuaRef::pop(m_state));
    } else {
        arguments.emplace_back(m_state);
    }
    if (extra)
        arguments.push_back(*extra);
    const LuaRef copy = handler;
    callLuaHandler(copy, QString::fromLatin1(name), arguments);
}

namespace IoMStreamLua {

namespace {

// A count or position argument: an integer (the binding's error for anything else), as the
// 32-bit value the stream works with.
qint64 countArgument(lua_State* L, int index)
{
    const lua_Integer value = luaL_checkinteger(L, index);
    return qint64(std::clamp<lua_Integer>(value, 0, std::numeric_limits<qint32>::max()));
}

void pushBytes(lua_State* L, const QByteArray& bytes)
{
    lua_createtable(L, int(bytes.size()), 0);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        lua_pushinteger(L, lua_Integer(quint8(bytes[i])));
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
}

// The bytes as UTF-8 text (invalid sequences become replacement characters) up to its first NUL.
void pushText(lua_State* L, const QByteArray& bytes)
{
    const QByteArray text = QString::fromUtf8(bytes).toUtf8();
    const qsizetype nul = text.indexOf('\0');
    lua_pushlstring(L, text.constData(), std::size_t(nul < 0 ? text.size() : nul));
}

void pushCount(lua_State* L, qint64 value)
{
    lua_pushinteger(L, lua_Integer(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                                      std::numeric_limits<qint32>::max())));
}

QByteArray readLine(QIODevice& device, qint64 limit)
{
    // QIODevice::readLine(n) keeps one byte of n for a terminating zero.
    return limit > 0 ? device.readLine(limit + 1) : device.readLine();
}

} // namespace

void readBytes(lua_State* L, IoMStream& stream, int first)
{
    const qint64 n = countArgument(L, first);
    pushBytes(L, stream.device() ? stream.device()->read(n) : QByteArray());
}

void readString(lua_State* L, IoMStream& stream, int first)
{
    const qint64 n = countArgument(L, first);
    pushText(L, stream.device() ? stream.device()->read(n) : QByteArray());
}

void readLineBytes(lua_State* L, IoMStream& stream, int first)
{
    const qint64 n = countArgument(L, first);
    pushBytes(L, stream.device() ? readLine(*stream.device(), n) : QByteArray());
}

void readLineString(lua_State* L, IoMStream& stream, int first)
{
    const qint64 n = countArgument(L, first);
    pushText(L, stream.device() ? readLine(*stream.device(), n) : QByteArray());
}

void readAllBytes(lua_State* L, IoMStream& stream, int)
{
    pushBytes(L, stream.device() ? stream.device()->readAll() : QByteArray());
}

void readAllString(lua_State* L, IoMStream& stream, int)
{
    pushText(L, stream.device() ? stream.device()->readAll() : QByteArray());
}

void peekBytes(lua_State* L, IoMStream& stream, int first)
{
    const qint64 n = countArgument(L, first);
    pushBytes(L, stream.device() ? stream.device()->peek(n) : QByteArray());
}

void peekString(lua_State* L, IoMStream& stream, int first)
{
    const qint64 n = countArgument(L, first);
    pushText(L, stream.device() ? stream.device()->peek(n) : QByteArray());
}

void writeString(lua_State* L, IoMStream& stream, int first)
{
    const char* text = luaL_checkstring(L, first);
    if (!stream.device()) {
        lua_pushinteger(L, 0);
        return;
    }
    const QByteArray bytes = QString::fromUtf8(text, qsizetype(std::strlen(text))).toUtf8();
    pushCount(L, stream.device()->write(bytes));
}

void writeBytes(lua_State* L, IoMStream& stream, int first)
{
    if (!stream.device() || !lua_istable(L, first)) {
        lua_pushinteger(L, 0);
        return;
    }
    // The bytes are gathered in a Lua buffer: a number without an integer value raises, and no
    // C++ object may be alive then.
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (lua_Integer i = 1;; ++i) {
        if (lua_geti(L, first, i) != LUA_TNUMBER) {
            lua_pop(L, 1);
            break;
        }
        int isInteger = 0;
        const lua_Integer byte = lua_tointegerx(L, -1, &isInteger);
        lua_pop(L, 1);
        if (!isInteger)
            luaL_error(L, "number has no integer representation");
        luaL_addchar(&buffer, char(byte & 0xFF));
    }
    luaL_pushresult(&buffer);
    std::size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    const qint64 written = stream.device()->write(bytes, qint64(length));
    lua_pop(L, 1);
    pushCount(L, written);
}

void seek(lua_State* L, IoMStream& stream, int first)
{
    const lua_Integer position = luaL_checkinteger(L, first);
    lua_pushboolean(L, stream.device() && stream.device()->seek(std::clamp<lua_Integer>(position, 0, std::numeric_limits<qint32>::max())));
}

void reset(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, stream.device() && stream.device()->reset());
}

void open(lua_State* L, IoMStream& stream, int first)
{
    const lua_Integer mode = luaL_checkinteger(L, first);
    lua_pushboolean(L, stream.device() && stream.device()->open(QIODevice::OpenMode(int(mode & 0xFFFF))));
}

void close(lua_State*, IoMStream& stream)
{
    if (stream.device())
        stream.device()->close();
}

void openMode(lua_State* L, IoMStream& stream, int)
{
    lua_pushinteger(L, stream.device() ? lua_Integer(int(stream.device()->openMode())) : 0);
}

void bytesAvailable(lua_State* L, IoMStream& stream, int)
{
    pushCount(L, stream.device() ? stream.device()->bytesAvailable() : 0);
}

void bytesToWrite(lua_State* L, IoMStream& stream, int)
{
    pushCount(L, stream.device() ? stream.device()->bytesToWrite() : 0);
}

void atEnd(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, !stream.device() || stream.device()->atEnd());
}

void pos(lua_State* L, IoMStream& stream, int)
{
    pushCount(L, stream.device() ? stream.device()->pos() : 0);
}

void readable(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, stream.device() && stream.device()->isReadable());
}

void writeable(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, stream.device() && stream.device()->isWritable());
}

void sequential(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, stream.device() && stream.device()->isSequential());
}

void canReadLine(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, stream.device() && stream.device()->canReadLine());
}

void errorString(lua_State* L, IoMStream& stream, int)
{
    const QByteArray text = stream.device() ? stream.device()->errorString().toUtf8() : QByteArray();
    lua_pushlstring(L, text.constData(), std::size_t(text.size()));
}

void isOpen(lua_State* L, IoMStream& stream, int)
{
    lua_pushboolean(L, stream.device() && stream.device()->isOpen());
}

void pushHandler(lua_State* L, const LuaRef& handler)
{
    IoMLuaObjects::pushRef(L, handler);
}

LuaRef takeHandler(lua_State* L, int index)
{
    return IoMLuaObjects::keep(L, index);
}

void pushView(lua_State* L, std::shared_ptr<IoMStream> stream)
{
    LuaBind::push<View>(L, 0, View{std::move(stream)});
}

void callBack(lua_State* L, const std::shared_ptr<IoMStream>& stream, bool toView, int callback, const char* name)
{
    lua_State* main = stream->luaState();
    const LuaRef result = IoMLuaObjects::keep(L, -1);
    lua_pop(L, 1);
    const LuaRef handler = IoMLuaObjects::keep(L, callback);
    if (toView)
        pushView(main, stream);
    else
        stream->pushLuaObject(main);
    const LuaRef self = LuaRef::pop(main);
    callLuaHandler(handler, QString::fromLatin1(name), {self, result});
}

} // namespace IoMStreamLua

void registerIoMStreamClass(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMStream>> stream(L, 0);
    IoMStreamLua::addMembers(stream);
    stream.end();
    LuaBind::ClassBuilder<IoMStreamLua::View> view(L, 0);
    IoMStreamLua::addMembers(view);
    view.end();
    IoMLuaObjects::registerClassTable(L, nullptr, "Stream", nullptr,
                                      {{"NOT_OPEN_MODE", 0},
                                       {"READ_ONLY_MODE", 1},
                                       {"WRITE_ONLY_MODE", 2},
                                       {"READ_WRITE_MODE", 3},
                                       {"APPEND_MODE", 4},
                                       {"TRUNCATE_MODE", 8}});
}
