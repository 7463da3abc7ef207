#pragma once
// Members of the I/O objects whose actions never reach outside equipment in this system (sockets,
// servers, HTTP responses, RDM responses): constant answers, handler properties that only keep
// what is assigned, and the stream face of an object that never gets a device (every read gives
// no data, every write 0, every query the answer of a stream without a device: at_end true,
// everything else false, 0 or "").

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/LuaRef.h"

namespace IoMInert {

// Constant answers (each pushes one value, except nothing).
int nothing(lua_State* L);
int nil(lua_State* L);
int isFalse(lua_State* L);
int isTrue(lua_State* L);
int zero(lua_State* L);
int minusOne(lua_State* L);
int emptyText(lua_State* L);
int emptyTable(lua_State* L);

// A member that checks its object (a function that raises the binding's argument error for
// anything else) and then answers.
using Check = void (*)(lua_State*);
template <Check Of, lua_CFunction Answer>
int on(lua_State* L)
{
    Of(L);
    return Answer(L);
}

// A handler property: the slot of the call's object (found by a function that raises the
// binding's argument error for anything else), read back and assigned as any Lua value.
using Slot = LuaRef& (*)(lua_State*);
template <Slot Of>
int getHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, Of(L));
    return 1;
}
template <Slot Of>
int setHandler(lua_State* L)
{
    LuaRef& handler = Of(L);
    handler = IoMLuaObjects::keep(L, 2);
    return 0;
}

// The stream members without a device. The count, position and mode arguments must be integers
// and a written text a text, as on a stream with a device.
int streamCountedBytes(lua_State* L);
int streamCountedText(lua_State* L);
int streamCountedFalse(lua_State* L);
int streamWriteString(lua_State* L);
int streamWriteBytes(lua_State* L);

template <class T, class Owner, LuaRef Owner::*Handler>
LuaRef& streamHandler(lua_State* L)
{
    return IoMLuaObjects::self<T>(L).*Handler;
}

// Adds the stream members to a class whose objects keep the three stream handlers in Owner.
template <class T, class Owner, LuaRef Owner::*ReadyRead, LuaRef Owner::*BytesWritten, LuaRef Owner::*AboutToClose>
void addDevicelessStream(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    constexpr Slot readyRead = streamHandler<T, Owner, ReadyRead>;
    constexpr Slot bytesWritten = streamHandler<T, Owner, BytesWritten>;
    constexpr Slot aboutToClose = streamHandler<T, Owner, AboutToClose>;
    builder.method("read_bytes", streamCountedBytes)
        .method("read_string", streamCountedText)
        .method("read_line_bytes", streamCountedBytes)
        .method("read_line_string", streamCountedText)
        .method("read_all_bytes", emptyTable)
        .method("read_all_string", emptyText)
        .method("peek_bytes", streamCountedBytes)
        .method("peek_string", streamCountedText)
        .method("write_string", streamWriteString)
        .method("write_bytes", streamWriteBytes)
        .method("seek", streamCountedFalse)
        .method("reset", isFalse)
        .method("open", streamCountedFalse)
        .method("close", nothing)
        .property("open_mode", zero)
        .property("bytes_available", zero)
        .property("bytes_to_write", zero)
        .property("at_end", isTrue)
        .property("pos", zero)
        .property("readable", isFalse)
        .property("writeable", isFalse)
        .property("sequential", isFalse)
        .property("can_read_line", isFalse)
        .property("error_string", emptyText)
        .property("is_open", isFalse)
        .property("ready_read_handler", getHandler<readyRead>, setHandler<readyRead>)
        .property("bytes_written_handler", getHandler<bytesWritten>, setHandler<bytesWritten>)
        .property("about_to_close_handler", getHandler<aboutToClose>, setHandler<aboutToClose>);
}

} // namespace IoMInert
