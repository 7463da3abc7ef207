#include "io_modules/runtime/IoMNet.h"

#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMDevicelessStream.h"
#include "io_modules/runtime/IoMLuaUtils.h"
#include "io_modules/runtime/IoMSsl.h"

#include <lua.hpp>

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMNetTcpSocket>>::tag{"TcpSocket"};
const ClassTag Bound<std::shared_ptr<IoMNetSslSocket>>::tag{"SslSocket"};
const ClassTag Bound<std::shared_ptr<IoMNetUdpSocket>>::tag{"UdpSocket"};
const ClassTag Bound<std::shared_ptr<IoMNetServer>>::tag{"TcpServer"};
const ClassTag Bound<std::shared_ptr<IoMNetSslServer>>::tag{"SslServer"};
} // namespace LuaBind

int ioMNetCallBack(lua_State* L, lua_CFunction answer, int callbackIndex, const char* name)
{
    lua_settop(L, callbackIndex);
    const LuaRef callback = IoMLuaObjects::keep(L, callbackIndex);
    const LuaRef object = IoMLuaObjects::keep(L, 1);
    answer(L);
    const LuaRef result = IoMLuaObjects::keep(L, -1);
    lua_pop(L, 1);
    callLuaHandler(callback, QString::fromLatin1(name), {object, result});
    return 0;
}

namespace {

using IoMLuaObjects::self;

// ---- The object of a call (a TcpSocket method also serves SslSocket objects; a TcpServer
// method also SslServer objects)

IoMNetTcpSocket& tcpSelf(lua_State* L)
{
    if (auto* ssl = LuaBind::test<std::shared_ptr<IoMNetSslSocket>>(L, 1))
        return **ssl;
    return self<IoMNetTcpSocket>(L);
}

IoMNetServer& serverSelf(lua_State* L)
{
    if (auto* ssl = LuaBind::test<std::shared_ptr<IoMNetSslServer>>(L, 1))
        return **ssl;
    return self<IoMNetServer>(L);
}

// ---- Handler properties: stored and read back, never called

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

LuaRef& tcpConnectedSlot(lua_State* L) { return tcpSelf(L).connectedHandler; }
LuaRef& tcpDisconnectedSlot(lua_State* L) { return tcpSelf(L).disconnectedHandler; }
LuaRef& tcpHostFoundSlot(lua_State* L) { return tcpSelf(L).hostFoundHandler; }
LuaRef& tcpErrorSlot(lua_State* L) { return tcpSelf(L).base().errorHandler; }
LuaRef& tcpStateChangedSlot(lua_State* L) { return tcpSelf(L).base().stateChangedHandler; }
LuaRef& sslEncryptedSlot(lua_State* L) { return self<IoMNetSslSocket>(L).encryptedHandler; }
LuaRef& sslModeChangedSlot(lua_State* L) { return self<IoMNetSslSocket>(L).modeChangedHandler; }
LuaRef& udpReadyReadSlot(lua_State* L) { return self<IoMNetUdpSocket>(L).readyReadHandler; }
LuaRef& udpBytesWrittenSlot(lua_State* L) { return self<IoMNetUdpSocket>(L).bytesWrittenHandler; }
LuaRef& udpErrorSlot(lua_State* L) { return self<IoMNetUdpSocket>(L).base().errorHandler; }
LuaRef& udpStateChangedSlot(lua_State* L) { return self<IoMNetUdpSocket>(L).base().stateChangedHandler; }
LuaRef& serverAcceptErrorSlot(lua_State* L) { return serverSelf(L).acceptErrorHandler; }
LuaRef& serverNewConnectionSlot(lua_State* L) { return serverSelf(L).newConnectionHandler; }

// ---- Answers

int answerFalse(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}
int answerNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}
int answerZero(lua_State* L)
{
    lua_pushinteger(L, 0);
    return 1;
}
int answerMinusOne(lua_State* L)
{
    lua_pushinteger(L, -1);
    return 1;
}
int answerEmptyText(lua_State* L)
{
    lua_pushliteral(L, "");
    return 1;
}
// The datagram table of a read: only "valid" = false, since nothing is ever received.
int answerInvalidDatagram(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "valid");
    return 1;
}

// Operations that check their arguments as the binding does and then do nothing.
int tcpConnect(lua_State* L)
{
    tcpSelf(L);
    luaL_checkstring(L, 2);
    luaL_checkinteger(L, 3);
    luaL_checkinteger(L, 4);
    return 0;
}
int tcpNothing(lua_State* L)
{
    tcpSelf(L);
    return 0;
}
int tcpBind(lua_State* L)
{
    tcpSelf(L);
    luaL_checkinteger(L, 2);
    return answerFalse(L);
}
int tcpErrorCode(lua_State* L)
{
    lua_pushinteger(L, tcpSelf(L).base().error());
    return 1;
}
int tcpState(lua_State* L)
{
    lua_pushinteger(L, tcpSelf(L).base().state());
    return 1;
}
int tcpNoAddress(lua_State* L)
{
    tcpSelf(L);
    return answerEmptyText(L);
}
int tcpNoPort(lua_State* L)
{
    tcpSelf(L);
    return answerZero(L);
}
int tcpInvalid(lua_State* L)
{
    tcpSelf(L);
    return answerFalse(L);
}
int tcpBindAsync(lua_State* L)
{
    tcpSelf(L);
    luaL_checkinteger(L, 2);
    return ioMNetCallBack(L, answerFalse, 3, "bind_async callback");
}

int sslConfiguration(lua_State* L)
{
    const IoMNetSslSocket& socket = self<IoMNetSslSocket>(L);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslConfiguration>(IoMLuaObjects::mainState(L), socket.configuration));
    return 1;
}
int sslSetConfiguration(lua_State* L)
{
    IoMNetSslSocket& socket = self<IoMNetSslSocket>(L);
    auto* configuration = LuaBind::test<std::shared_ptr<IoMNetSslConfiguration>>(L, 2);
    if (!configuration)
        return luaL_error(L, "bad argument #1 (SslConfiguration expected, got %s)", LuaBind::typeName(L, 2));
    socket.configuration = (*configuration)->configuration;
    return 0;
}
int sslConnectEncrypted(lua_State* L)
{
    self<IoMNetSslSocket>(L);
    luaL_checkstring(L, 2);
    luaL_checkinteger(L, 3);
    luaL_checkinteger(L, 4);
    return 0;
}
int sslNothing(lua_State* L)
{
    self<IoMNetSslSocket>(L);
    return 0;
}
int sslEncryptedFlag(lua_State* L)
{
    lua_pushboolean(L, self<IoMNetSslSocket>(L).encrypted());
    return 1;
}
int sslMode(lua_State* L)
{
    lua_pushinteger(L, self<IoMNetSslSocket>(L).mode());
    return 1;
}
// Reads VERIFY_NONE; an assigned mode is checked as an integer and has no effect.
int sslVerifyMode(lua_State* L)
{
    self<IoMNetSslSocket>(L);
    return answerZero(L);
}
int sslSetVerifyMode(lua_State* L)
{
    self<IoMNetSslSocket>(L);
    luaL_checkinteger(L, 2);
    return 0;
}

int udpSelfOnly(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    return 0;
}
int udpBind(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    luaL_checkinteger(L, 2);
    return answerFalse(L);
}
int udpRead(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    return answerInvalidDatagram(L);
}
// (bytes or text, address, port) -> -1.
int udpWrite(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    luaL_checkany(L, 2);
    luaL_checkstring(L, 3);
    luaL_checkinteger(L, 4);
    return answerMinusOne(L);
}
int udpWriteString(lua_State* L)
{
    luaL_checkstring(L, 2);
    return udpWrite(L);
}
int udpGroup(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    luaL_checkstring(L, 2);
    return answerFalse(L);
}
int udpErrorCode(lua_State* L)
{
    lua_pushinteger(L, self<IoMNetUdpSocket>(L).base().error());
    return 1;
}
int udpState(lua_State* L)
{
    lua_pushinteger(L, self<IoMNetUdpSocket>(L).base().state());
    return 1;
}
int udpNoText(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    return answerEmptyText(L);
}
int udpNoPort(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    return answerZero(L);
}
int udpBindAsync(lua_State* L)
{
    udpBind(L);
    lua_pop(L, 1);
    return ioMNetCallBack(L, answerFalse, 3, "bind_async callback");
}
int udpReadBytesAsync(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    return ioMNetCallBack(L, answerInvalidDatagram, 2, "read_datagram_bytes_async callback");
}
int udpReadStringAsync(lua_State* L)
{
    self<IoMNetUdpSocket>(L);
    return ioMNetCallBack(L, answerInvalidDatagram, 2, "read_datagram_string_async callback");
}
int udpWriteBytesAsync(lua_State* L)
{
    udpWrite(L);
    lua_pop(L, 1);
    return ioMNetCallBack(L, answerMinusOne, 5, "write_datagram_bytes_async callback");
}
int udpWriteStringAsync(lua_State* L)
{
    udpWriteString(L);
    lua_pop(L, 1);
    return ioMNetCallBack(L, answerMinusOne, 5, "write_datagram_string_async callback");
}
int udpJoinAsync(lua_State* L)
{
    udpGroup(L);
    lua_pop(L, 1);
    return ioMNetCallBack(L, answerFalse, 3, "join_multicast_group_async callback");
}
int udpLeaveAsync(lua_State* L)
{
    udpGroup(L);
    lua_pop(L, 1);
    return ioMNetCallBack(L, answerFalse, 3, "leave_multicast_group_async callback");
}

int serverNothing(lua_State* L)
{
    serverSelf(L);
    return 0;
}
int serverListen(lua_State* L)
{
    serverSelf(L);
    luaL_checkinteger(L, 2);
    return answerFalse(L);
}
int serverNil(lua_State* L)
{
    serverSelf(L);
    return answerNil(L);
}
int serverFalse(lua_State* L)
{
    serverSelf(L);
    return answerFalse(L);
}
int serverZero(lua_State* L)
{
    serverSelf(L);
    return answerZero(L);
}
// Setting it is checked as an integer and has no effect.
int serverSetMaxPending(lua_State* L)
{
    serverSelf(L);
    luaL_checkinteger(L, 2);
    return 0;
}
int serverErrorString(lua_State* L)
{
    const QByteArray text = serverSelf(L).errorString().toUtf8();
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
}
int serverListenAsync(lua_State* L)
{
    serverListen(L);
    lua_pop(L, 1);
    return ioMNetCallBack(L, answerFalse, 3, "listen_async callback");
}
int serverNextPendingAsync(lua_State* L)
{
    serverSelf(L);
    return ioMNetCallBack(L, answerNil, 2, "next_pending_connection_async callback");
}
int sslServerNextSecure(lua_State* L)
{
    self<IoMNetSslServer>(L);
    return answerNil(L);
}
int sslServerNextSecureAsync(lua_State* L)
{
    self<IoMNetSslServer>(L);
    return ioMNetCallBack(L, answerNil, 2, "next_pending_secure_connection_async callback");
}

// ---- Constructors: always a new object

int tcpSocketNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMNetTcpSocket>(IoMLuaObjects::mainState(L)));
    return 1;
}
int sslSocketNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslSocket>(IoMLuaObjects::mainState(L)));
    return 1;
}
int udpSocketNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMNetUdpSocket>(IoMLuaObjects::mainState(L)));
    return 1;
}
int tcpServerNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMNetServer>(IoMLuaObjects::mainState(L)));
    return 1;
}
int sslServerNew(lua_State* L)
{
    IoMLuaObjects::push(
        L, std::make_shared<IoMNetSslServer>(IoMLuaObjects::mainState(L), IoM::tlsCertificate(), IoM::tlsPrivateKey()));
    return 1;
}

template <class T>
void addTcpMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    IoMDevicelessStream::addMembers<T, IoMNetTcpSocket, &IoMNetTcpSocket::readyReadHandler,
                                    &IoMNetTcpSocket::bytesWrittenHandler, &IoMNetTcpSocket::aboutToCloseHandler>(
        builder);
    builder.method("connect", tcpConnect)
        .method("disconnect", tcpNothing)
        .method("abort", tcpNothing)
        .method("bind", tcpBind)
        .method("bind_async", tcpBindAsync)
        .property("error", tcpErrorCode)
        .property("state", tcpState)
        .property("valid", tcpInvalid)
        .property("local_address", tcpNoAddress)
        .property("remote_address", tcpNoAddress)
        .property("local_port", tcpNoPort)
        .property("remote_port", tcpNoPort)
        .property("connected_handler", getHandler<tcpConnectedSlot>, setHandler<tcpConnectedSlot>)
        .property("disconnected_handler", getHandler<tcpDisconnectedSlot>, setHandler<tcpDisconnectedSlot>)
        .property("error_handler", getHandler<tcpErrorSlot>, setHandler<tcpErrorSlot>)
        .property("state_changed_handler", getHandler<tcpStateChangedSlot>, setHandler<tcpStateChangedSlot>)
        .property("host_found_handler", getHandler<tcpHostFoundSlot>, setHandler<tcpHostFoundSlot>);
}

template <class T>
void addServerMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    builder.property("accept_error_handler", getHandler<serverAcceptErrorSlot>, setHandler<serverAcceptErrorSlot>)
        .property("new_connection_handler", getHandler<serverNewConnectionSlot>, setHandler<serverNewConnectionSlot>)
        .method("listen", serverListen)
        .method("pause_accepting", serverNothing)
        .method("resume_accepting", serverNothing)
        .method("next_pending_connection", serverNil)
        .method("close", serverNothing)
        .property("listening", serverFalse)
        .property("port", serverZero)
        .property("max_pending_connections", serverZero, serverSetMaxPending)
        .property("has_pending_connections", serverFalse)
        .property("error_string", serverErrorString)
        .method("listen_async", serverListenAsync)
        .method("next_pending_connection_async", serverNextPendingAsync);
}

void registerObjectClasses(lua_State* L)
{
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetTcpSocket>> tcp(L, 0);
        addTcpMembers(tcp);
        tcp.end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslSocket>> ssl(L, 0);
        addTcpMembers(ssl);
        ssl.property("encrypted_handler", getHandler<sslEncryptedSlot>, setHandler<sslEncryptedSlot>)
            .property("mode_changed_handler", getHandler<sslModeChangedSlot>, setHandler<sslModeChangedSlot>)
            .property("configuration", sslConfiguration, sslSetConfiguration)
            .method("connect_encrypted", sslConnectEncrypted)
            .method("start_client_encryption", sslNothing)
            .property("encrypted", sslEncryptedFlag)
            .property("mode", sslMode)
            .property("peer_verify_mode", sslVerifyMode, sslSetVerifyMode)
            .end();
    }
    LuaBind::ClassBuilder<std::shared_ptr<IoMNetUdpSocket>>(L, 0)
        .property("bytes_written_handler", getHandler<udpBytesWrittenSlot>, setHandler<udpBytesWrittenSlot>)
        .property("error_handler", getHandler<udpErrorSlot>, setHandler<udpErrorSlot>)
        .property("ready_read_handler", getHandler<udpReadyReadSlot>, setHandler<udpReadyReadSlot>)
        .property("state_changed_handler", getHandler<udpStateChangedSlot>, setHandler<udpStateChangedSlot>)
        .method("bind", udpBind)
        .method("close", udpSelfOnly)
        .method("read_datagram_bytes", udpRead)
        .method("read_datagram_string", udpRead)
        .method("write_datagram_bytes", udpWrite)
        .method("write_datagram_string", udpWriteString)
        .method("join_multicast_group", udpGroup)
        .method("leave_multicast_group", udpGroup)
        .property("error", udpErrorCode)
        .property("error_string", udpNoText)
        .property("state", udpState)
        .property("local_address", udpNoText)
        .property("local_port", udpNoPort)
        .method("bind_async", udpBindAsync)
        .method("read_datagram_bytes_async", udpReadBytesAsync)
        .method("read_datagram_string_async", udpReadStringAsync)
        .method("write_datagram_bytes_async", udpWriteBytesAsync)
        .method("write_datagram_string_async", udpWriteStringAsync)
        .method("join_multicast_group_async", udpJoinAsync)
        .method("leave_multicast_group_async", udpLeaveAsync)
        .end();
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetServer>> server(L, 0);
        addServerMembers(server);
        server.end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslServer>> server(L, 0);
        addServerMembers(server);
        server.method("next_pending_secure_connection", sslServerNextSecure)
            .method("next_pending_secure_connection_async", sslServerNextSecureAsync)
            .end();
    }
}

// The QAbstractSocket error and state codes a TcpSocket (and SslSocket) class offers.
void addTcpConstants(IoMClassTable& table)
{
    table.constant("CONNECTION_REFUSED_ERROR", 0)
        .constant("REMOTE_HOST_CLOSED_ERROR", 1)
        .constant("HOST_NOT_FOUND_ERROR", 2)
        .constant("SOCKET_RESOURCE_ERROR", 4)
        .constant("SOCKET_TIMEOUT_ERROR", 5)
        .constant("DATAGRAM_TOO_LARGE_ERROR", 6)
        .constant("NETWORK_ERROR", 7)
        .constant("UNSUPPORTED_SOCKET_OPERATION_ERROR", 10)
        .constant("UNFINISHED_SOCKET_OPERATION_ERROR", 11)
        .constant("OPERATION_ERROR", 19)
        .constant("TEMPORARY_ERROR", 22)
        .constant("UNKNOWN_ERROR", -1)
        .constant("UNCONNECTED_STATE", 0)
        .constant("HOST_LOOKUP_STATE", 1)
        .constant("CONNECTING_STATE", 2)
        .constant("CONNECTED_STATE", 3)
        .constant("BOUND_STATE", 4)
        .constant("CLOSING_STATE", 6);
}

void addTcpFunctions(IoMClassTable& table)
{
    table.function("connect", tcpConnect)
        .function("disconnect", tcpNothing)
        .function("abort", tcpNothing)
        .function("bind", tcpBind)
        .function("bind_async", tcpBindAsync);
}

void addServerFunctions(IoMClassTable& table)
{
    table.function("listen", serverListen)
        .function("pause_accepting", serverNothing)
        .function("resume_accepting", serverNothing)
        .function("next_pending_connection", serverNil)
        .function("close", serverNothing)
        .function("listen_async", serverListenAsync)
        .function("next_pending_connection_async", serverNextPendingAsync);
}

} // namespace

void registerIoMNetApi(const IoMApiTarget& target)
{
    lua_State* L = target.L;
    if (!ioMObjectClassRegistered(L, &LuaBind::Bound<std::shared_ptr<IoMNetTcpSocket>>::tag))
        registerObjectClasses(L);

    IoMClassTable tcp(target, "net", "TcpSocket");
    tcp.function("new", tcpSocketNew);
    addTcpConstants(tcp);
    addTcpFunctions(tcp);
    tcp.end();

    IoMClassTable udp(target, "net", "UdpSocket");
    udp.function("new", udpSocketNew)
        .constant("SOCKET_RESOURCE_ERROR", 4)
        .constant("SOCKET_TIMEOUT_ERROR", 5)
        .constant("DATAGRAM_TOO_LARGE_ERROR", 6)
        .constant("NETWORK_ERROR", 7)
        .constant("UNSUPPORTED_SOCKET_OPERATION_ERROR", 10)
        .constant("UNFINISHED_SOCKET_OPERATION_ERROR", 11)
        .constant("OPERATION_ERROR", 19)
        .constant("UNKNOWN_ERROR", -1)
        .constant("SSL_HANDSHAKE_FAILED_ERROR", 13)
        .constant("SSL_INTERNAL_ERROR", 20)
        .constant("SSL_INVALID_USERDATA_ERROR", 21)
        .constant("UNBOUND_STATE", 0)
        .constant("BOUND_STATE", 4)
        .function("bind", udpBind)
        .function("close", udpSelfOnly)
        .function("read_datagram_bytes", udpRead)
        .function("read_datagram_string", udpRead)
        .function("write_datagram_bytes", udpWrite)
        .function("write_datagram_string", udpWriteString)
        .function("join_multicast_group", udpGroup)
        .function("leave_multicast_group", udpGroup)
        .function("bind_async", udpBindAsync)
        .function("read_datagram_bytes_async", udpReadBytesAsync)
        .function("read_datagram_string_async", udpReadStringAsync)
        .function("write_datagram_bytes_async", udpWriteBytesAsync)
        .function("write_datagram_string_async", udpWriteStringAsync)
        .function("join_multicast_group_async", udpJoinAsync)
        .function("leave_multicast_group_async", udpLeaveAsync)
        .end();

    IoMClassTable server(target, "net", "TcpServer");
    server.function("new", tcpServerNew);
    addServerFunctions(server);
    server.end();

    // SslSocket holds the TcpSocket constants and functions as well: it derives from it.
    IoMClassTable ssl(target, "net", "SslSocket");
    ssl.function("new", sslSocketNew);
    addTcpConstants(ssl);
    addTcpFunctions(ssl);
    ssl.constant("UNENCRYPTED_MODE", 0)
        .constant("SSL_CLIENT_MODE", 1)
        .constant("SSL_SERVER_MODE", 2)
        .function("connect_encrypted", sslConnectEncrypted)
        .function("start_client_encryption", sslNothing)
        .constant("VERIFY_NONE", 0, {2, 2, 1})
        .constant("QUERY_PEER", 1, {2, 2, 1})
        .constant("VERIFY_PEER", 2, {2, 2, 1})
        .constant("AUTO_VERIFY_PEER", 3, {2, 2, 1})
        .end();

    IoMClassTable sslServer(target, "net", "SslServer");
    sslServer.function("new", sslServerNew);
    addServerFunctions(sslServer);
    sslServer.function("next_pending_secure_connection", sslServerNextSecure)
        .function("next_pending_secure_connection_async", sslServerNextSecureAsync)
        .end();
}

void registerIoMNetClasses(lua_State* L)
{
    // The TLS values belong to "net" as well.
    registerIoMNetApi(IoMApiTarget::globals(L));
    registerIoMSslClasses(L);
}
