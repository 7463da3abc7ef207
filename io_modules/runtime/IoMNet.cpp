#include "io_modules/runtime/IoMNet.h"

#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMLuaUtils.h"

#include <QtNetwork/QSslSocket>

#include <lua.hpp>

#include <cstring>

IOM_LUA_SHARED_CLASS(IoMNetTcpSocket)
IOM_LUA_SHARED_CLASS(IoMNetSslSocket)
IOM_LUA_SHARED_CLASS(IoMNetUdpSocket)
IOM_LUA_SHARED_CLASS(IoMNetServer)
IOM_LUA_SHARED_CLASS(IoMNetSslServer)
IOM_LUA_SHARED_CLASS(IoMNetSslCertificate)
IOM_LUA_SHARED_CLASS(IoMNetSslKey)
IOM_LUA_SHARED_CLASS(IoMNetSslConfiguration)
IOM_LUA_SHARED_CLASS(IoMPayload)

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMNetTcpSocket>>::tag{"TcpSocket"};
const ClassTag Bound<std::shared_ptr<IoMNetSslSocket>>::tag{"SslSocket"};
const ClassTag Bound<std::shared_ptr<IoMNetUdpSocket>>::tag{"UdpSocket"};
const ClassTag Bound<std::shared_ptr<IoMNetServer>>::tag{"TcpServer"};
const ClassTag Bound<std::shared_ptr<IoMNetSslServer>>::tag{"SslServer"};
const ClassTag Bound<std::shared_ptr<IoMNetSslCertificate>>::tag{"SslCertificate"};
const ClassTag Bound<std::shared_ptr<IoMNetSslKey>>::tag{"SslKey"};
const ClassTag Bound<std::shared_ptr<IoMNetSslConfiguration>>::tag{"SslConfiguration"};
const ClassTag Bound<std::shared_ptr<IoMPayload>>::tag{"Payload"};
} // namespace LuaBind

IoMNetSslCertificate::IoMNetSslCertificate(const QByteArray& data, qint64 encoding)
    : certificate(data, encoding == 0 ? QSsl::Pem : QSsl::Der)
{
}

IoMNetSslKey::IoMNetSslKey(const QByteArray& data, qint64 algorithm, qint64 encoding, qint64 type,
                           const QByteArray& passPhrase)
    : key(data, algorithm == 0 ? QSsl::Rsa : algorithm == 1 ? QSsl::Dsa : QSsl::Ec,
          encoding == 0 ? QSsl::Pem : QSsl::Der, type == 0 ? QSsl::PrivateKey : QSsl::PublicKey, passPhrase)
{
}

namespace {

using IoMLuaObjects::self;

// ---- Shared pieces

// The data argument of the TLS constructors: the text up to its first zero byte (nil: empty).
QByteArray zeroTerminated(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        return QByteArray();
    const char* text = luaL_checkstring(L, index);
    return QByteArray(text, qsizetype(std::strlen(text)));
}

// An optional numeric argument: read as an integer when it is a number, else 0. A number without
// an integer value raises Lua's standard error.
qint64 optionalNumber(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0;
    return qint64(luaL_checkinteger(L, index));
}

// The socket of a TcpSocket or SslSocket method call.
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

template <class T, int Slot>
int getHandler(lua_State* L)
{
    if constexpr (std::is_same_v<T, IoMNetTcpSocket>)
        IoMLuaObjects::pushRef(L, tcpSelf(L).handlers[Slot]);
    else if constexpr (std::is_same_v<T, IoMNetServer>)
        IoMLuaObjects::pushRef(L, serverSelf(L).handlers[Slot]);
    else
        IoMLuaObjects::pushRef(L, self<T>(L).handlers[Slot]);
    return 1;
}

template <class T, int Slot>
int setHandler(lua_State* L)
{
    T* object = nullptr;
    if constexpr (std::is_same_v<T, IoMNetTcpSocket>)
        object = &tcpSelf(L);
    else if constexpr (std::is_same_v<T, IoMNetServer>)
        object = &serverSelf(L);
    else
        object = &self<T>(L);
    object->handlers[Slot] = IoMLuaObjects::keep(L, 2);
    return 0;
}

int nothing(lua_State*)
{
    return 0;
}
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
int answerTrue(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}
int answerInvalidDatagram(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "valid");
    return 1;
}

// An "_async" operation: the synchronous answer, handed at once to the callback (argument
// CallbackIndex) with the object; nothing is returned.
template <lua_CFunction Answer, int CallbackIndex>
int callBack(lua_State* L, const char* name)
{
    lua_settop(L, CallbackIndex);
    const LuaRef callback = LuaRef::fromStack(L, CallbackIndex);
    const LuaRef object = LuaRef::fromStack(L, 1);
    Answer(L);
    const LuaRef result = LuaRef::pop(L);
    callLuaHandler(callback, QString::fromLatin1(name), {object, result});
    return 0;
}

#define IOM_ASYNC(function, answer, index, name)                                                                       \
    int function(lua_State* L) { return callBack<answer, index>(L, name); }

IOM_ASYNC(bindAsync, answerFalse, 3, "bind_async callback")
IOM_ASYNC(listenAsync, answerFalse, 3, "listen_async callback")
IOM_ASYNC(nextPendingAsync, answerNil, 2, "next_pending_connection_async callback")
IOM_ASYNC(nextPendingSecureAsync, answerNil, 2, "next_pending_secure_connection_async callback")
IOM_ASYNC(readBytesAsync, answerInvalidDatagram, 2, "read_datagram_bytes_async callback")
IOM_ASYNC(readStringAsync, answerInvalidDatagram, 2, "read_datagram_string_async callback")
IOM_ASYNC(writeBytesAsync, answerMinusOne, 5, "write_datagram_bytes_async callback")
IOM_ASYNC(writeStringAsync, answerMinusOne, 5, "write_datagram_string_async callback")
IOM_ASYNC(joinAsync, answerFalse, 3, "join_multicast_group_async callback")
IOM_ASYNC(leaveAsync, answerFalse, 3, "leave_multicast_group_async callback")

#undef IOM_ASYNC

// ---- Constructors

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
int certificateNew(lua_State* L)
{
    const qint64 encoding = optionalNumber(L, 2);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslCertificate>(zeroTerminated(L, 1), encoding));
    return 1;
}
int keyNew(lua_State* L)
{
    const qint64 algorithm = optionalNumber(L, 2);
    const qint64 encoding = optionalNumber(L, 3);
    const qint64 type = optionalNumber(L, 4);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslKey>(zeroTerminated(L, 1), algorithm, encoding, type));
    return 1;
}
int configurationNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslConfiguration>(IoMLuaObjects::mainState(L)));
    return 1;
}
int payloadNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMPayload>(IoMLuaObjects::mainState(L)));
    return 1;
}

// ---- TLS values

int certificateNull(lua_State* L)
{
    lua_pushboolean(L, self<IoMNetSslCertificate>(L).certificate.isNull());
    return 1;
}
int keyNull(lua_State* L)
{
    lua_pushboolean(L, self<IoMNetSslKey>(L).key.isNull());
    return 1;
}
int keyType(lua_State* L)
{
    lua_pushinteger(L, self<IoMNetSslKey>(L).key.type() == QSsl::PublicKey ? 1 : 0);
    return 1;
}
int keyAlgorithm(lua_State* L)
{
    const QSsl::KeyAlgorithm algorithm = self<IoMNetSslKey>(L).key.algorithm();
    lua_pushinteger(L, algorithm == QSsl::Rsa ? 0 : algorithm == QSsl::Dsa ? 1 : 2);
    return 1;
}

int configurationCertificate(lua_State* L)
{
    const IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslCertificate>(configuration.configuration.localCertificate()));
    return 1;
}
int configurationSetCertificate(lua_State* L)
{
    IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    auto* certificate = LuaBind::test<std::shared_ptr<IoMNetSslCertificate>>(L, 2);
    if (!certificate)
        return luaL_error(L, "bad argument #1 (SslCertificate expected, got %s)", luaL_typename(L, 2));
    configuration.configuration.setLocalCertificate((*certificate)->certificate);
    return 0;
}
int configurationKey(lua_State* L)
{
    const IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslKey>(configuration.configuration.privateKey()));
    return 1;
}
int configurationSetKey(lua_State* L)
{
    IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    auto* key = LuaBind::test<std::shared_ptr<IoMNetSslKey>>(L, 2);
    if (!key)
        return luaL_error(L, "bad argument #1 (SslKey expected, got %s)", luaL_typename(L, 2));
    configuration.configuration.setPrivateKey((*key)->key);
    return 0;
}
int configurationVerifyMode(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(self<IoMNetSslConfiguration>(L).configuration.peerVerifyMode()));
    return 1;
}
int configurationSetVerifyMode(lua_State* L)
{
    IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    const lua_Integer mode = luaL_checkinteger(L, 2);
    configuration.configuration.setPeerVerifyMode(QSslSocket::PeerVerifyMode(int(mode)));
    return 0;
}
int configurationChain(lua_State* L)
{
    const IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    const QList<QSslCertificate> chain = configuration.configuration.localCertificateChain();
    lua_createtable(L, int(chain.size()), 0);
    lua_Integer index = 1;
    for (const QSslCertificate& certificate : chain) {
        IoMLuaObjects::push(L, std::make_shared<IoMNetSslCertificate>(certificate));
        lua_rawseti(L, -2, index++);
    }
    return 1;
}
int configurationSetChain(lua_State* L)
{
    IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    if (!lua_istable(L, 2))
        return 0;
    const lua_Integer length = lua_Integer(luaL_len(L, 2));
    // The certificates are checked before any C++ list is made: a wrong object raises.
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_geti(L, 2, i);
        if (lua_type(L, -1) == LUA_TUSERDATA && !LuaBind::test<std::shared_ptr<IoMNetSslCertificate>>(L, -1))
            return luaL_error(L, "SslCertificate expected, got %s", LuaBind::typeName(L, -1));
        lua_pop(L, 1);
    }
    QList<QSslCertificate> chain;
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_geti(L, 2, i);
        if (auto* certificate = LuaBind::test<std::shared_ptr<IoMNetSslCertificate>>(L, -1))
            if (!(*certificate)->certificate.isNull())
                chain.append((*certificate)->certificate);
        lua_pop(L, 1);
    }
    configuration.configuration.setLocalCertificateChain(chain);
    return 0;
}
int configurationAddCa(lua_State* L)
{
    IoMNetSslConfiguration& configuration = self<IoMNetSslConfiguration>(L);
    auto* certificate = LuaBind::test<std::shared_ptr<IoMNetSslCertificate>>(L, 2);
    if (!certificate)
        return luaL_error(L, "bad argument #1 to 'add_ca_certificate' (SslCertificate expected, got %s)",
                          luaL_typename(L, 2));
    configuration.configuration.addCaCertificate((*certificate)->certificate);
    return 0;
}

// ---- SslSocket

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
        return luaL_error(L, "bad argument #1 (SslConfiguration expected, got %s)", luaL_typename(L, 2));
    socket.configuration = (*configuration)->configuration;
    return 0;
}

template <class T>
void addTcpMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    builder.method("connect", nothing)
        .method("disconnect", nothing)
        .method("abort", nothing)
        .method("bind", answerFalse)
        .method("bind_async", bindAsync)
        .property("error", answerMinusOne)
        .property("state", answerZero)
        .property("valid", answerFalse)
        .property("local_address", answerEmptyText)
        .property("remote_address", answerEmptyText)
        .property("local_port", answerZero)
        .property("remote_port", answerZero)
        // As a stream without a device.
        .property("is_open", answerFalse)
        .property("bytes_available", answerZero)
        .property("bytes_to_write", answerZero)
        .property("at_end", answerTrue)
        .method("write_string", answerZero)
        .method("read_string", answerEmptyText)
        .property("connected_handler", getHandler<IoMNetTcpSocket, 0>, setHandler<IoMNetTcpSocket, 0>)
        .property("disconnected_handler", getHandler<IoMNetTcpSocket, 1>, setHandler<IoMNetTcpSocket, 1>)
        .property("host_found_handler", getHandler<IoMNetTcpSocket, 2>, setHandler<IoMNetTcpSocket, 2>)
        .property("error_handler", getHandler<IoMNetTcpSocket, 3>, setHandler<IoMNetTcpSocket, 3>)
        .property("state_changed_handler", getHandler<IoMNetTcpSocket, 4>, setHandler<IoMNetTcpSocket, 4>);
}

template <class T>
void addServerMembers(LuaBind::ClassBuilder<std::shared_ptr<T>>& builder)
{
    builder.method("listen", answerFalse)
        .method("pause_accepting", nothing)
        .method("resume_accepting", nothing)
        .method("close", nothing)
        .method("next_pending_connection", answerNil)
        .method("listen_async", listenAsync)
        .method("next_pending_connection_async", nextPendingAsync)
        .property("listening", answerFalse)
        .property("port", answerZero)
        .property("max_pending_connections", answerZero, nothing)
        .property("has_pending_connections", answerFalse)
        .property("error_string", answerEmptyText)
        .property("accept_error_handler", getHandler<IoMNetServer, 0>, setHandler<IoMNetServer, 0>)
        .property("new_connection_handler", getHandler<IoMNetServer, 1>, setHandler<IoMNetServer, 1>);
}

const std::vector<std::pair<const char*, lua_Integer>> socketErrors = {
    {"CONNECTION_REFUSED_ERROR", 0}, {"REMOTE_HOST_CLOSED_ERROR", 1}, {"HOST_NOT_FOUND_ERROR", 2},
    {"SOCKET_RESOURCE_ERROR", 4},   {"SOCKET_TIMEOUT_ERROR", 5},     {"DATAGRAM_TOO_LARGE_ERROR", 6},
    {"NETWORK_ERROR", 7},           {"UNSUPPORTED_SOCKET_OPERATION_ERROR", 10},
    {"UNFINISHED_SOCKET_OPERATION_ERROR", 11}, {"OPERATION_ERROR", 19}, {"TEMPORARY_ERROR", 22},
    {"UNKNOWN_ERROR", -1},          {"UNCONNECTED_STATE", 0},        {"HOST_LOOKUP_STATE", 1},
    {"CONNECTING_STATE", 2},        {"CONNECTED_STATE", 3},          {"BOUND_STATE", 4},
    {"CLOSING_STATE", 6}};

} // namespace

void registerIoMNetClasses(lua_State* L)
{
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetTcpSocket>> tcp(L, 0);
        addTcpMembers(tcp);
        tcp.end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslSocket>> ssl(L, 0);
        addTcpMembers(ssl);
        ssl.property("configuration", sslConfiguration, sslSetConfiguration)
            .method("connect_encrypted", nothing)
            .method("start_client_encryption", nothing)
            .property("encrypted", answerFalse)
            .property("mode", answerZero)
            .property("peer_verify_mode", answerZero, nothing)
            .property("encrypted_handler", getHandler<IoMNetTcpSocket, 5>, setHandler<IoMNetTcpSocket, 5>)
            .property("mode_changed_handler", getHandler<IoMNetTcpSocket, 6>, setHandler<IoMNetTcpSocket, 6>)
            .end();
    }
    LuaBind::ClassBuilder<std::shared_ptr<IoMNetUdpSocket>>(L, 0)
        .method("bind", answerFalse)
        .method("close", nothing)
        .method("read_datagram_bytes", answerInvalidDatagram)
        .method("read_datagram_string", answerInvalidDatagram)
        .method("write_datagram_bytes", answerMinusOne)
        .method("write_datagram_string", answerMinusOne)
        .method("join_multicast_group", answerFalse)
        .method("leave_multicast_group", answerFalse)
        .method("bind_async", bindAsync)
        .method("read_datagram_bytes_async", readBytesAsync)
        .method("read_datagram_string_async", readStringAsync)
        .method("write_datagram_bytes_async", writeBytesAsync)
        .method("write_datagram_string_async", writeStringAsync)
        .method("join_multicast_group_async", joinAsync)
        .method("leave_multicast_group_async", leaveAsync)
        .property("error", answerMinusOne)
        .property("error_string", answerEmptyText)
        .property("state", answerZero)
        .property("local_address", answerEmptyText)
        .property("local_port", answerZero)
        .property("ready_read_handler", getHandler<IoMNetUdpSocket, 0>, setHandler<IoMNetUdpSocket, 0>)
        .property("bytes_written_handler", getHandler<IoMNetUdpSocket, 1>, setHandler<IoMNetUdpSocket, 1>)
        .property("error_handler", getHandler<IoMNetUdpSocket, 2>, setHandler<IoMNetUdpSocket, 2>)
        .property("state_changed_handler", getHandler<IoMNetUdpSocket, 3>, setHandler<IoMNetUdpSocket, 3>)
        .end();
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetServer>> server(L, 0);
        addServerMembers(server);
        server.end();
    }
    {
        LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslServer>> server(L, 0);
        addServerMembers(server);
        server.method("next_pending_secure_connection", answerNil)
            .method("next_pending_secure_connection_async", nextPendingSecureAsync)
            .end();
    }
    LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslCertificate>>(L, 0).property("null", certificateNull).end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslKey>>(L, 0)
        .property("null", keyNull)
        .property("type", keyType)
        .property("algorithm", keyAlgorithm)
        .end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMNetSslConfiguration>>(L, 0)
        .property("local_certificate", configurationCertificate, configurationSetCertificate)
        .property("private_key", configurationKey, configurationSetKey)
        .property("peer_verify_mode", configurationVerifyMode, configurationSetVerifyMode)
        .property("local_certificate_chain", configurationChain, configurationSetChain)
        .method("add_ca_certificate", configurationAddCa)
        .end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMPayload>>(L, 0).end();

    IoMLuaObjects::registerClassTable(L, "net", "TcpSocket", tcpSocketNew, socketErrors);
    std::vector<std::pair<const char*, lua_Integer>> sslConstants(socketErrors);
    sslConstants.insert(sslConstants.end(), {{"UNENCRYPTED_MODE", 0},
                                             {"SSL_CLIENT_MODE", 1},
                                             {"SSL_SERVER_MODE", 2},
                                             {"VERIFY_NONE", 0},
                                             {"QUERY_PEER", 1},
                                             {"VERIFY_PEER", 2},
                                             {"AUTO_VERIFY_PEER", 3}});
    IoMLuaObjects::registerClassTable(L, "net", "SslSocket", sslSocketNew, sslConstants);
    IoMLuaObjects::registerClassTable(L, "net", "UdpSocket", udpSocketNew,
                                      {{"SOCKET_RESOURCE_ERROR", 4},
                                       {"SOCKET_TIMEOUT_ERROR", 5},
                                       {"DATAGRAM_TOO_LARGE_ERROR", 6},
                                       {"NETWORK_ERROR", 7},
                                       {"UNSUPPORTED_SOCKET_OPERATION_ERROR", 10},
                                       {"UNFINISHED_SOCKET_OPERATION_ERROR", 11},
                                       {"OPERATION_ERROR", 19},
                                       {"UNKNOWN_ERROR", -1},
                                       {"SSL_HANDSHAKE_FAILED_ERROR", 13},
                                       {"SSL_INTERNAL_ERROR", 20},
                                       {"SSL_INVALID_USERDATA_ERROR", 21},
                                       {"UNBOUND_STATE", 0},
                                       {"BOUND_STATE", 4}});
    IoMLuaObjects::registerClassTable(L, "net", "TcpServer", tcpServerNew);
    IoMLuaObjects::registerClassTable(L, "net", "SslServer", sslServerNew);
    IoMLuaObjects::registerClassTable(L, "net", "SslCertificate", certificateNew);
    IoMLuaObjects::registerClassTable(L, "net", "SslKey", keyNew);
    IoMLuaObjects::registerClassTable(L, "net", "SslConfiguration", configurationNew);
    IoMLuaObjects::registerClassTable(L, "net", "SslEncoding", nullptr, {{"PEM", 0}, {"DER", 1}});
    IoMLuaObjects::registerClassTable(L, nullptr, "Payload", payloadNew);
}
