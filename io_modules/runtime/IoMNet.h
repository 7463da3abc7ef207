#pragma once
// The network classes of IO module scripts (table "net"). The sockets and servers are inert in
// this system: no operating-system socket or listening server is ever made. Creating them always
// works, handler properties keep what is assigned, every action does nothing or reports failure,
// every query answers as for a socket that was never opened, and no handler of theirs is ever
// called; an "_async" variant calls its callback at once with the synchronous result. The TLS
// values (certificate, key, configuration) are thin wrappers around Qt's, for scripts that build
// a configuration. "Payload" is the body of an HTTP request, which this system does not send.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/LuaRef.h"

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

#include <array>
#include <memory>

struct lua_State;

// Handler references that are stored and read back but never called.
template <int Count>
struct IoMNetHandlers {
    explicit IoMNetHandlers(lua_State* L)
    {
        for (LuaRef& handler : handlers)
            handler = LuaRef(L);
    }
    std::array<LuaRef, Count> handlers;
};

// connected, disconnected, host found, error, state changed; then (TLS) encrypted, mode changed.
class IoMNetTcpSocket : public IoMNetHandlers<7> {
public:
    explicit IoMNetTcpSocket(lua_State* L) : IoMNetHandlers(L) {}
    virtual ~IoMNetTcpSocket() = default;
};

class IoMNetSslSocket : public IoMNetTcpSocket {
public:
    using IoMNetTcpSocket::IoMNetTcpSocket;
    QSslConfiguration configuration;
};

// ready read, bytes written, error, state changed.
class IoMNetUdpSocket : public IoMNetHandlers<4> {
public:
    explicit IoMNetUdpSocket(lua_State* L) : IoMNetHandlers(L) {}
};

// accept error, new connection.
class IoMNetServer : public IoMNetHandlers<2> {
public:
    explicit IoMNetServer(lua_State* L) : IoMNetHandlers(L) {}
    virtual ~IoMNetServer() = default;
};

// Given the runtime's certificate and key files, which it does not open.
class IoMNetSslServer : public IoMNetServer {
public:
    IoMNetSslServer(lua_State* L, const QString& certificateFile, const QString& keyFile)
        : IoMNetServer(L), m_certificateFile(certificateFile), m_keyFile(keyFile)
    {
    }

private:
    QString m_certificateFile;
    QString m_keyFile;
};

class IoMNetSslCertificate {
public:
    IoMNetSslCertificate() = default;
    // Encoding 0 PEM, any other DER; malformed data gives a null certificate.
    IoMNetSslCertificate(const QByteArray& data, qint64 encoding);
    explicit IoMNetSslCertificate(QSslCertificate certificate) : certificate(std::move(certificate)) {}
    QSslCertificate certificate;
};

class IoMNetSslKey {
public:
    enum KeyType { PRIVATE = 0, PUBLIC = 1 };
    enum Algorithm { RSA = 0, DSA = 1, EC = 2 };

    IoMNetSslKey() = default;
    // Algorithm 0 RSA, 1 DSA, other elliptic curve; encoding 0 PEM, other DER; type 0 private,
    // other public. An encrypted private key (no pass phrase is given) is null.
    IoMNetSslKey(const QByteArray& data, qint64 algorithm, qint64 encoding, qint64 type,
                 const QByteArray& passPhrase = QByteArray());
    explicit IoMNetSslKey(QSslKey key) : key(std::move(key)) {}
    QSslKey key;
};

class IoMNetSslConfiguration {
public:
    explicit IoMNetSslConfiguration(lua_State* L) : luaState(L) {}
    IoMNetSslConfiguration(lua_State* L, QSslConfiguration configuration)
        : configuration(std::move(configuration)), luaState(L)
    {
    }
    QSslConfiguration configuration;
    lua_State* luaState;
};

class IoMPayload {
public:
    explicit IoMPayload(lua_State* L) : luaState(L) {}
    lua_State* luaState;
};
