#include "io_modules/runtime/IoMNet.h"

#include "io_modules/runtime/IoMClassTables.h"

#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMInertMembers.h"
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
    // The answer checks its arguments (and may raise) before any C++ object lives in this frame.
    answer(L);
    const LuaRef result = IoMLuaObjects::keep(L, -1);
    lua_pop(L, 1);
    const LuaRef callback = IoMLuaObjects::keep(L, callbackIndex);
    const LuaRef object = IoMLuaObjects::keep(L, 1);
    callLuaHandler(callback, QString::fromLatin1(name), {object, result});
    return 0;
}

void IoMNetTcpSocket::pushLuaObject(lua_State* L)
{
    IoMLuaObjects::push(L, std::static_pointer_cast<IoMNetTcpSocket>(shared_from_this()));
}

void IoMNetSslSocket::pushLuaObject(lua_State* L)
{
    IoMLuaObjects::push(L, std::static_pointer_cast<IoMNetSslSocket>(shared_from_this()));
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

using IoMInert::getHandler;
using IoMInert::on;
using IoMInert::setHandler;

// ---- Object checks (each raises the binding's argument error for another value)

void isTcp(lua_State* L) { tcpSelf(L); }
void isSsl(lua_State* L) { self<IoMNetSslSocket>(L); }
void isUdp(lua_State* L) { self<IoMNetUdpSocket>(L); }
void isServer(lua_State* L) { serverSelf(L); }
void isSslServer(lua_State* L) { self<IoMNetSslServer>(L); }

// ---- Answers with argument checks as the binding makes them

// The datagram table of a read: only "valid" = false, since nothing is ever received.
int invalidDatagram(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "valid");
    return 1;
}
// (host, port, open mode): nothing.
int connectArguments(lua_State* L)
{
    luaL_checkstring(L, 2);
    luaL_checkinteger(L, 3);
    luaL_checkinteger(L, 4);
    return 0;
}
// (port or count): false.
int falseForInteger(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return IoMInert::isFalse(L);
}
// (address): false.
int falseForText(lua_State* L)
{
    luaL_checkstring(L, 2);
    return IoMInert::isFalse(L);
}
// (integer): nothing.
int integerIgnored(lua_State* L)
{
    luaL_checkinteger(L, 2);
    return 0;
}
// (bytes or text, address, port): -1.
int datagramWritten(lua_State* L)
{
    luaL_checkany(L, 2);
    luaL_checkstring(L, 3);
    luaL_checkinteger(L, 4);
    return IoMInert::minusOne(L);
}
int textDatagramWritten(lua_State* L)
{
    luaL_checkstring(L, 2);
    return datagramWritten(L);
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
int serverErrorString(lua_State* L)
{
    const QByteArray text = serverSelf(L).errorString().toUtf8();
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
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

// ---- "_async" twins: the plain operation's checks and answer, handed to the callback

template <IoMInert::Check Of, lua_CFunction Plain, int CallbackIndex, const char* Name>
int async(lua_State* L)
{
    Of(L);
    return ioMNetCallBack(L, Plain, CallbackIndex, Name);
}

constexpr char bindName[] = "bind_async callback";
constexpr char listenName[] = "listen_async callback";
constexpr char nextPendingName[] = "next_pending_connection_async callback";
constexpr char nextSecureName[] = "next_pending_secure_connection_async callback";
constexpr char readBytesName[] = "read_datagram_bytes_async callback";
constexpr char readStringName[] = "read_datagram_string_async callback";
constexpr char writeBytesName[] = "write_datagram_bytes_async callback";
constexpr char writeStringName[] = "write_datagram_string_async callback";
constexpr char joinName[] = "join_multicast_group_async callback";
constexpr char leaveName[] = "leave_multicast_group_async callback";

constexpr lua_CFunction tcpBindAsync = async<isTcp, falseForInteger, 3, bindName>;
constexpr lua_CFunction udpBindAsync = async<isUdp, falseForInteger, 3, bindName>;
constexpr lua_CFunction udpReadBytesAsync = async<isUdp, invalidDatagram, 2, readBytesName>;
constexpr lua_CFunction udpReadStringAsync = async<isUdp, invalidDatagram, 2, readStringName>;
constexpr lua_CFunction udpWriteBytesAsync = async<isUdp, datagramWritten, 5, writeBytesName>;
constexpr lua_CFunction udpWriteStringAsync = async<isUdp, textDatagramWritten, 5, writeStringName>;
constexpr lua_CFunction udpJoinAsync = async<isUdp, falseForText, 3, joinName>;
constexpr lua_CFunction udpLeaveAsync = async<isUdp, falseForText, 3, leaveName>;
constexpr lua_CFunction serverListenAsync = async<isServer, falseForInteger, 3, listenName>;
constexpr lua_CFunction serverNextPendingAsync = async<isServer, IoMInert::nil, 2, nextPendingName>;
constexpr lua_CFunction sslServerNextSecureAsync = async<isSslServer, IoMInert::nil, 2, nextSecureName>;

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

// The methods of each class: on its objects and, callable with the object first, in its class
// table.
struct Method {
    const char* name;
    lua_CFunction function;
};

const Method tcpMethods[] = {
    {"connect", on<isTcp, connectArguments>},   {"disconnect", on<isTcp, IoMInert::nothing>},
    {"abort", on<isTcp, IoMInert::nothing>},    {"bind", on<isTcp, falseForInteger>},
    {"bind_async", tcpBindAsync},
};
const Method sslMethods[] = {
    {"connect_encrypted", on<isSsl, connectArguments>},
    {"start_client_encryption", on<isSsl, IoMInert::nothing>},
};
const Method udpMethods[] = {
    {"bind", on<isUdp, falseForInteger>},
    {"close", on<isUdp, IoMInert::nothing>},
    {"read_datagram_bytes", on<isUdp, invalidDatagram>},
    {"read_datagram_string", on<isUdp, invalidDatagram>},
    {"write_datagram_bytes", on<isUdp, datagramWritten>},
    {"write_datagram_string", on<isUdp, textDatagramWritten>},
    {"join_multicast_group", on<isUdp, falseForText>},
    {"leave_multicast_group", on<isUdp, falseForText>},
    {"bind_async", udpBindAsync},
    {"read_datagram_bytes_async", udpReadBytesAsync},
    {"read_datagram_string_async", udpReadStringAsync},
    {"write_datagram_bytes_async", udpWriteBytesAsync},
    {"write_datagram_string_async", udpWriteStringAsync},
    {"join_multicast_group_async", udpJoinAsync},
    {"leave_multicast_group_async", udpLeaveAsync},
};
const Method serverMethods[] = {
    {"listen", on<isServer, falseForInteger>},
    {"pause_accepting", on<isServer, IoMInert::nothing>},
    {"resume_accepting", on<isServer, IoMInert::nothing>},
    {"next_pending_connection", on<isServer, IoMInert::nil>},
    {"close", on<isServer, IoMInert::nothing>},
    {"listen_async", serverListenAsync},
    {"next_pending_connection_async", serverNextPendingAsync},
};
const Method sslServerMethods[] = {
    {"next_pending_secure_connection", on<isSslServer, IoMInert::nil>},
    {"next_pending_secure_connection_async", sslServerNextSecureAsync},
};

template <class T, std::size_t N>
void addMethods(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder, const Method (&methods)[N])
{
    for (const Method& method : methods)
        builder.method(method.name, method.function);
}

template <std::size_t N>
void addFunctions(IoMClassTable& table, const Method (&methods)[N])
{
    for (const Method& method : methods)
        table.function(method.name, method.function);
}

template <class T>
void addTcpMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    addIoMStreamMembers(builder);
    addMethods(builder, tcpMethods);
    builder.property("error", tcpErrorCode)
        .property("state", tcpState)
        .property("valid", on<isTcp, IoMInert::isFalse>)
        .property("local_address", on<isTcp, IoMInert::emptyText>)
        .property("remote_address", on<isTcp, IoMInert::emptyText>)
        .property("local_port", on<isTcp, IoMInert::zero>)
        .property("remote_port", on<isTcp, IoMInert::zero>)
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
        .property("listening", on<isServer, IoMInert::isFalse>)
        .property("port", on<isServer, IoMInert::zero>)
        // Setting it is checked as an integer and has no effect.
        .property("max_pending_connections", on<isServer, IoMInert::zero>, on<isServer, integerIgnored>)
        .property("has_pending_connections", on<isServer, IoMInert::isFalse>)
        .property("error_string", serverErrorString);
    addMethods(builder, serverMethods);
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
        addMethods(ssl, sslMethods);
        ssl.property("encrypted_handler", getHandler<sslEncryptedSlot>, setHandler<sslEncryptedSlot>)
            .property("mode_changed_handler", getHandler<sslModeChangedSlot>, setHandler<sslModeChangedSlot>)
            .property("configuration", sslConfiguration, sslSetConfiguration)
            .property("encrypted", sslEncryptedFlag)
            .property("mode", sslMode)
            // Reads VERIFY_NONE; an assigned mode is checked as an integer and has no effect.
            .property("peer_verify_mode", on<isSsl, IoMInert::zero>, on<isSsl, integerIgnored>)
            .end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetUdpSocket>> udp(L, 0);
        addMethods(udp, udpMethods);
        udp.property("bytes_written_handler", getHandler<udpBytesWrittenSlot>, setHandler<udpBytesWrittenSlot>)
            .property("error_handler", getHandler<udpErrorSlot>, setHandler<udpErrorSlot>)
            .property("ready_read_handler", getHandler<udpReadyReadSlot>, setHandler<udpReadyReadSlot>)
            .property("state_changed_handler", getHandler<udpStateChangedSlot>, setHandler<udpStateChangedSlot>)
            .property("error", udpErrorCode)
            .property("error_string", on<isUdp, IoMInert::emptyText>)
            .property("state", udpState)
            .property("local_address", on<isUdp, IoMInert::emptyText>)
            .property("local_port", on<isUdp, IoMInert::zero>)
            .end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetServer>> server(L, 0);
        addServerMembers(server);
        server.end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslServer>> server(L, 0);
        addServerMembers(server);
        addMethods(server, sslServerMethods);
        server.end();
    }
}

// The QAbstractSocket error codes both socket classes offer.
void addSocketErrors(IoMClassTable& table)
{
    table.constant("SOCKET_RESOURCE_ERROR", 4)
        .constant("SOCKET_TIMEOUT_ERROR", 5)
        .constant("DATAGRAM_TOO_LARGE_ERROR", 6)
        .constant("NETWORK_ERROR", 7)
        .constant("UNSUPPORTED_SOCKET_OPERATION_ERROR", 10)
        .constant("UNFINISHED_SOCKET_OPERATION_ERROR", 11)
        .constant("OPERATION_ERROR", 19)
        .constant("UNKNOWN_ERROR", -1);
}

// The TcpSocket (and SslSocket) codes: the socket errors, the connection errors and the states.
void addTcpConstants(IoMClassTable& table)
{
    addSocketErrors(table);
    table.constant("CONNECTION_REFUSED_ERROR", 0)
        .constant("REMOTE_HOST_CLOSED_ERROR", 1)
        .constant("HOST_NOT_FOUND_ERROR", 2)
        .constant("TEMPORARY_ERROR", 22)
        .constant("UNCONNECTED_STATE", 0)
        .constant("HOST_LOOKUP_STATE", 1)
        .constant("CONNECTING_STATE", 2)
        .constant("CONNECTED_STATE", 3)
        .constant("BOUND_STATE", 4)
        .constant("CLOSING_STATE", 6);
}

} // namespace

void registerIoMNetClasses(lua_State* L)
{
    registerObjectClasses(L);

    IoMClassTable tcp(L, "net", "TcpSocket");
    tcp.function("new", tcpSocketNew);
    addTcpConstants(tcp);
    addFunctions(tcp, tcpMethods);
    tcp.end();

    IoMClassTable udp(L, "net", "UdpSocket");
    udp.function("new", udpSocketNew);
    addSocketErrors(udp);
    udp.constant("SSL_HANDSHAKE_FAILED_ERROR", 13)
        .constant("SSL_INTERNAL_ERROR", 20)
        .constant("SSL_INVALID_USERDATA_ERROR", 21)
        .constant("UNBOUND_STATE", 0)
        .constant("BOUND_STATE", 4);
    addFunctions(udp, udpMethods);
    udp.end();

    IoMClassTable server(L, "net", "TcpServer");
    server.function("new", tcpServerNew);
    addFunctions(server, serverMethods);
    server.end();

    // SslSocket holds the TcpSocket constants and functions as well: it derives from it.
    IoMClassTable ssl(L, "net", "SslSocket");
    ssl.function("new", sslSocketNew);
    addTcpConstants(ssl);
    addFunctions(ssl, tcpMethods);
    addFunctions(ssl, sslMethods);
    ssl.constant("UNENCRYPTED_MODE", 0)
        .constant("SSL_CLIENT_MODE", 1)
        .constant("SSL_SERVER_MODE", 2)
        .constant("VERIFY_NONE", 0)
        .constant("QUERY_PEER", 1)
        .constant("VERIFY_PEER", 2)
        .constant("AUTO_VERIFY_PEER", 3)
        .end();

    IoMClassTable sslServer(L, "net", "SslServer");
    sslServer.function("new", sslServerNew);
    addFunctions(sslServer, serverMethods);
    addFunctions(sslServer, sslServerMethods);
    sslServer.end();

    // The TLS values belong to "net" as well.
    registerIoMSslClasses(L);
}
