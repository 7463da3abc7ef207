#pragma once
// The byte stream of IO module scripts (Lua class "Stream"): a thin Lua face over a QIODevice
// that a subclass supplies (HTTP responses, serial ports, TCP and TLS sockets). The stream never
// owns its device. Reads give byte tables (bytes at keys 1..n, each 0-255) or texts (the bytes
// decoded as UTF-8, cut at the first NUL); writes take a text (its UTF-8 form up to the first
// NUL) or a byte table (bytes from key 1 up to the first entry that is not a number).
//
// Every operation has an "_async" twin (close excepted) that computes the same result at once and
// then calls its callback with the stream and the result. Callbacks of reads and queries get a
// read-only view of the stream: reads, peeks and queries only, no writes, no handler changes.
//
// Lua holds streams through the runtime's shared pointers; a handler call holds the stream for
// its duration. Everything runs on the "IoM Thread".

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <type_traits>

class QIODevice;
struct lua_State;

class IoMStream : public QObject, public std::enable_shared_from_this<IoMStream> {
public:
    explicit IoMStream(lua_State* L);
    ~IoMStream() override;

    // Detaches the present device (detach hook, signals disconnected), attaches the new one
    // (attach hook, readyRead, bytesWritten and aboutToClose connected to the handler calls).
    void setDevice(QIODevice* device);
    QIODevice* device() const { return m_device.data(); }
    lua_State* luaState() const { return m_state; }

    const LuaRef& getReadyReadHandler() const { return m_readyReadHandler; }
    const LuaRef& getBytesWrittenHandler() const { return m_bytesWrittenHandler; }
    const LuaRef& getAboutToCloseHandler() const { return m_aboutToCloseHandler; }
    void setReadyReadHandler(LuaRef handler) { m_readyReadHandler = std::move(handler); }
    void setBytesWrittenHandler(LuaRef handler) { m_bytesWrittenHandler = std::move(handler); }
    void setAboutToCloseHandler(LuaRef handler) { m_aboutToCloseHandler = std::move(handler); }

    // Pushes the Lua value of this stream (the userdata of its own class; a subclass pushes its
    // own). Nil when Lua no longer holds it.
    virtual void pushLuaObject(lua_State* L);

protected:
    virtual void attachDevice(QIODevice* device);
    virtual void detachDevice(QIODevice* device);
    virtual void readyReadSlot();
    virtual void bytesWrittenSlot(int count);
    virtual void aboutToCloseSlot();

    // Calls the handler with (stream) or (stream, count) while the stream is held.
    void callHandler(const LuaRef& handler, const char* name, const LuaRef* extra = nullptr);

private:
    LuaRef m_readyReadHandler;
    LuaRef m_bytesWrittenHandler;
    LuaRef m_aboutToCloseHandler;
    QPointer<QIODevice> m_device;
    lua_State* m_state;
};

IOM_LUA_SHARED_CLASS(IoMStream)

namespace IoMStreamLua {

// The read-only view a read or query callback receives.
struct View {
    std::shared_ptr<IoMStream> stream;
};

} // namespace IoMStreamLua

namespace LuaBind {
template <>
struct Bound<IoMStreamLua::View> {
    static const ClassTag tag;
};
} // namespace LuaBind

namespace IoMStreamLua {

// One stream operation: checks its arguments from index `first` on (raising the binding's errors)
// and pushes its one result. Runs before any C++ object of the calling frame exists.
using Operation = void (*)(lua_State* L, IoMStream& stream, int first);

void readBytes(lua_State* L, IoMStream& stream, int first);
void readString(lua_State* L, IoMStream& stream, int first);
void readLineBytes(lua_State* L, IoMStream& stream, int first);
void readLineString(lua_State* L, IoMStream& stream, int first);
void readAllBytes(lua_State* L, IoMStream& stream, int first);
void readAllString(lua_State* L, IoMStream& stream, int first);
void peekBytes(lua_State* L, IoMStream& stream, int first);
void peekString(lua_State* L, IoMStream& stream, int first);
void writeString(lua_State* L, IoMStream& stream, int first);
void writeBytes(lua_State* L, IoMStream& stream, int first);
void seek(lua_State* L, IoMStream& stream, int first);
void reset(lua_State* L, IoMStream& stream, int first);
void open(lua_State* L, IoMStream& stream, int first);
void openMode(lua_State* L, IoMStream& stream, int first);
void bytesAvailable(lua_State* L, IoMStream& stream, int first);
void bytesToWrite(lua_State* L, IoMStream& stream, int first);
void atEnd(lua_State* L, IoMStream& stream, int first);
void pos(lua_State* L, IoMStream& stream, int first);
void readable(lua_State* L, IoMStream& stream, int first);
void writeable(lua_State* L, IoMStream& stream, int first);
void sequential(lua_State* L, IoMStream& stream, int first);
void canReadLine(lua_State* L, IoMStream& stream, int first);
void errorString(lua_State* L, IoMStream& stream, int first);
void isOpen(lua_State* L, IoMStream& stream, int first);
void close(lua_State* L, IoMStream& stream);
void pushHandler(lua_State* L, const LuaRef& handler);
// A handler value taken from the stack, kept in the state's main thread.
LuaRef takeHandler(lua_State* L, int index);

void pushView(lua_State* L, std::shared_ptr<IoMStream> stream);
// Calls the callback at the index with (stream or its view, the value on the top of the stack),
// under the report name, and pops that value.
void callBack(lua_State* L, const std::shared_ptr<IoMStream>& stream, bool toView, int callback, const char* name);

// How the members reach the stream of their object: the object of a stream class, or a view.
template <class Bound>
struct Access;
template <class T>
struct Access<std::shared_ptr<T>> {
    static IoMStream& get(lua_State* L) { return IoMLuaObjects::self<T>(L); }
};
template <>
struct Access<View> {
    static IoMStream& get(lua_State* L) { return *LuaBind::self<View>(L).stream; }
};

template <class Bound, Operation Op>
int plain(lua_State* L)
{
    IoMStream& stream = Access<Bound>::get(L);
    Op(L, stream, 2);
    return 1;
}

// The _async twin of an operation taking `Args` arguments; the callback follows them.
template <class Bound, Operation Op, int Args, bool ToView, const char* Name>
int async(lua_State* L)
{
    IoMStream& stream = Access<Bound>::get(L);
    Op(L, stream, 2);
    callBack(L, stream.shared_from_this(), ToView, 2 + Args, Name);
    return 0;
}

template <class Bound>
int closeStream(lua_State* L)
{
    close(L, Access<Bound>::get(L));
    return 0;
}

template <class Bound, const LuaRef& (IoMStream::*Get)() const>
int getHandler(lua_State* L)
{
    pushHandler(L, (Access<Bound>::get(L).*Get)());
    return 1;
}

template <class Bound, void (IoMStream::*Set)(LuaRef)>
int setHandler(lua_State* L)
{
    IoMStream& stream = Access<Bound>::get(L);
    (stream.*Set)(takeHandler(L, 2));
    return 0;
}

inline constexpr char readBytesName[] = "read_bytes_async callback";
inline constexpr char readStringName[] = "read_string_async callback";
inline constexpr char readLineBytesName[] = "read_line_bytes_async callback";
inline constexpr char readLineStringName[] = "read_line_string_async callback";
inline constexpr char readAllBytesName[] = "read_all_bytes_async callback";
inline constexpr char readAllStringName[] = "read_all_string_async callback";
inline constexpr char writeStringName[] = "write_string_async callback";
inline constexpr char writeBytesName[] = "write_bytes_async callback";
inline constexpr char peekBytesName[] = "peek_bytes_async callback";
inline constexpr char peekStringName[] = "peek_string_async callback";
inline constexpr char seekName[] = "seek_async callback";
inline constexpr char resetName[] = "reset_async callback";
inline constexpr char openName[] = "open_async callback";
inline constexpr char openModeName[] = "open_mode_async callback";
inline constexpr char bytesAvailableName[] = "bytes_available_async callback";
inline constexpr char bytesToWriteName[] = "bytes_to_write_async callback";
inline constexpr char atEndName[] = "at_end_async callback";
inline constexpr char posName[] = "pos_async callback";
inline constexpr char readableName[] = "readable_async callback";
inline constexpr char writeableName[] = "writeable_async callback";
inline constexpr char sequentialName[] = "sequential_async callback";
inline constexpr char canReadLineName[] = "can_read_line_async callback";
inline constexpr char errorStringName[] = "error_string_async callback";
inline constexpr char isOpenName[] = "is_open_async callback";

// The stream members of the bound class: every one on a stream object; on the read-only view
// only the reads, peeks and queries (with their twins) and the handler getters.
template <class Bound>
void addMembers(LuaBind::ClassBuilder<Bound>& b)
{
    constexpr bool full = !std::is_same_v<Bound, View>;
    b.method("read_bytes", plain<Bound, readBytes>)
        .method("read_string", plain<Bound, readString>)
        .method("read_line_bytes", plain<Bound, readLineBytes>)
        .method("read_line_string", plain<Bound, readLineString>)
        .method("read_all_bytes", plain<Bound, readAllBytes>)
        .method("read_all_string", plain<Bound, readAllString>)
        .method("peek_bytes", plain<Bound, peekBytes>)
        .method("peek_string", plain<Bound, peekString>)
        .method("read_bytes_async", async<Bound, readBytes, 1, true, readBytesName>)
        .method("read_string_async", async<Bound, readString, 1, true, readStringName>)
        .method("read_line_bytes_async", async<Bound, readLineBytes, 1, true, readLineBytesName>)
        .method("read_line_string_async", async<Bound, readLineString, 1, true, readLineStringName>)
        .method("read_all_bytes_async", async<Bound, readAllBytes, 0, true, readAllBytesName>)
        .method("read_all_string_async", async<Bound, readAllString, 0, true, readAllStringName>)
        .method("peek_bytes_async", async<Bound, peekBytes, 1, true, peekBytesName>)
        .method("peek_string_async", async<Bound, peekString, 1, true, peekStringName>)
        .property("open_mode", plain<Bound, openMode>)
        .property("bytes_available", plain<Bound, bytesAvailable>)
        .property("bytes_to_write", plain<Bound, bytesToWrite>)
        .property("at_end", plain<Bound, atEnd>)
        .property("pos", plain<Bound, pos>)
        .property("readable", plain<Bound, readable>)
        .property("writeable", plain<Bound, writeable>)
        .property("sequential", plain<Bound, sequential>)
        .property("can_read_line", plain<Bound, canReadLine>)
        .property("error_string", plain<Bound, errorString>)
        .property("is_open", plain<Bound, isOpen>)
        .method("open_mode_async", async<Bound, openMode, 0, true, openModeName>)
        .method("bytes_available_async", async<Bound, bytesAvailable, 0, true, bytesAvailableName>)
        .method("bytes_to_write_async", async<Bound, bytesToWrite, 0, true, bytesToWriteName>)
        .method("at_end_async", async<Bound, atEnd, 0, true, atEndName>)
        .method("pos_async", async<Bound, pos, 0, true, posName>)
        .method("readable_async", async<Bound, readable, 0, true, readableName>)
        .method("writeable_async", async<Bound, writeable, 0, true, writeableName>)
        .method("sequential_async", async<Bound, sequential, 0, true, sequentialName>)
        .method("can_read_line_async", async<Bound, canReadLine, 0, true, canReadLineName>)
        .method("error_string_async", async<Bound, errorString, 0, true, errorStringName>)
        .method("is_open_async", async<Bound, isOpen, 0, true, isOpenName>);
    if constexpr (full) {
        b.method("write_string", plain<Bound, writeString>)
            .method("write_bytes", plain<Bound, writeBytes>)
            .method("seek", plain<Bound, seek>)
            .method("reset", plain<Bound, reset>)
            .method("open", plain<Bound, open>)
            .method("close", closeStream<Bound>)
            .method("write_string_async", async<Bound, writeString, 1, false, writeStringName>)
            .method("write_bytes_async", async<Bound, writeBytes, 1, false, writeBytesName>)
            .method("seek_async", async<Bound, seek, 1, false, seekName>)
            .method("reset_async", async<Bound, reset, 0, false, resetName>)
            .method("open_async", async<Bound, open, 1, false, openName>)
            .property("ready_read_handler", getHandler<Bound, &IoMStream::getReadyReadHandler>,
                      setHandler<Bound, &IoMStream::setReadyReadHandler>)
            .property("bytes_written_handler", getHandler<Bound, &IoMStream::getBytesWrittenHandler>,
                      setHandler<Bound, &IoMStream::setBytesWrittenHandler>)
            .property("about_to_close_handler", getHandler<Bound, &IoMStream::getAboutToCloseHandler>,
                      setHandler<Bound, &IoMStream::setAboutToCloseHandler>);
    } else {
        b.property("ready_read_handler", getHandler<Bound, &IoMStream::getReadyReadHandler>)
            .property("bytes_written_handler", getHandler<Bound, &IoMStream::getBytesWrittenHandler>)
            .property("about_to_close_handler", getHandler<Bound, &IoMStream::getAboutToCloseHandler>);
    }
}

} // namespace IoMStreamLua

// Registers "Stream": the members of its objects and of the read-only view, and the class table
// with the open-mode constants (NOT_OPEN_MODE 0, READ_ONLY_MODE 1, WRITE_ONLY_MODE 2,
// READ_WRITE_MODE 3, APPEND_MODE 4, TRUNCATE_MODE 8); streams have no constructor.
void registerIoMStreamClass(lua_State* L);

// Adds the stream members to the class of a subclass (Serial, Response, TcpSocket ...), whose
// objects then answer the whole stream surface.
template <class T>
void addIoMStreamMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    IoMStreamLua::addMembers(builder);
}
