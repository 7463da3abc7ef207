#pragma once
// The stream face of the I/O objects that never get a device in this system (the TCP and TLS
// sockets, HTTP responses): every read gives no data, every write 0, every query the answer of a
// stream without a device (at_end true, everything else false, 0 or ""), and the three stream
// handler properties keep what is assigned.

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/LuaRef.h"

namespace IoMDevicelessStream {

int emptyBytes(lua_State* L);
int emptyText(lua_State* L);
int zero(lua_State* L);
int isFalse(lua_State* L);
int isTrue(lua_State* L);
int nothing(lua_State* L);
// The plain and line reads, peeks, seek and open: the count, position or mode argument must be
// an integer.
int countedEmptyBytes(lua_State* L);
int countedEmptyText(lua_State* L);
int countedFalse(lua_State* L);
int writeString(lua_State* L);
int writeBytes(lua_State* L);

template <class T, class Owner, LuaRef Owner::*Handler>
int getHandler(lua_State* L)
{
    IoMLuaObjects::pushRef(L, IoMLuaObjects::self<T>(L).*Handler);
    return 1;
}

template <class T, class Owner, LuaRef Owner::*Handler>
int setHandler(lua_State* L)
{
    T& object = IoMLuaObjects::self<T>(L);
    object.*Handler = IoMLuaObjects::keep(L, 2);
    return 0;
}

// Adds the stream members to a class whose objects keep the three handlers in Owner.
template <class T, class Owner, LuaRef Owner::*ReadyRead, LuaRef Owner::*BytesWritten, LuaRef Owner::*AboutToClose>
void addMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    builder.method("read_bytes", countedEmptyBytes)
        .method("read_string", countedEmptyText)
        .method("read_line_bytes", countedEmptyBytes)
        .method("read_line_string", countedEmptyText)
        .method("read_all_bytes", emptyBytes)
        .method("read_all_string", emptyText)
        .method("peek_bytes", countedEmptyBytes)
        .method("peek_string", countedEmptyText)
        .method("write_string", writeString)
        .method("write_bytes", writeBytes)
        .method("seek", countedFalse)
        .method("reset", isFalse)
        .method("open", countedFalse)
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
        .property("ready_read_handler", getHandler<T, Owner, ReadyRead>, setHandler<T, Owner, ReadyRead>)
        .property("bytes_written_handler", getHandler<T, Owner, BytesWritten>, setHandler<T, Owner, BytesWritten>)
        .property("about_to_close_handler", getHandler<T, Owner, AboutToClose>, setHandler<T, Owner, AboutToClose>);
}

} // namespace IoMDevicelessStream
