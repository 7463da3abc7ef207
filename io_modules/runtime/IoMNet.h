#pragma once
// The sockets and servers of IO module scripts (table "net": "TcpSocket", "SslSocket",
// "UdpSocket", "TcpServer", "SslServer"). They are inert in this system: no operating-system
// socket or listening server is ever made. Creating them always works, handler properties keep
// what is assigned, every action does nothing or reports failure, every query answers as for a
// socket that was never opened, and no handler of theirs is ever called; an "_async" variant
// calls its callback at once, before it returns, with the synchronous result.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMStream.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

struct lua_State;

// What the TCP and UDP sockets share: the error and state-changed handlers, the socket's name in
// messages, its last error (-1, unknown) and its state (0, unconnected or unbound).
template <class Socket>
class IoMNetSocketBase {
public:
    IoMNetSocketBase(lua_State* L, Socket* socket, const char* name)
        : errorHandler(L), stateChangedHandler(L), m_socket(socket), m_name(QString::fromLatin1(name))
    {
    }
    Socket* socket() const { return m_socket; }
    const QString& name() const { return m_name; }
    int error() const { return m_error; }
    int state() const { return m_state; }

    LuaRef errorHandler;
    LuaRef stateChangedHandler;

private:
    Socket* m_socket;
    QString m_name;
    int m_error = -1;
    int m_state = 0;
};

// A TCP socket: a stream that never receives a device, so its stream members answer as a stream
// without one.
class IoMNetTcpSocket : public IoMStream {
public:
    explicit IoMNetTcpSocket(lua_State* L, const char* name = "TcpSocket")
        : IoMStream(L), connectedHandler(L), disconnectedHandler(L), hostFoundHandler(L), m_base(L, this, name)
    {
    }

    IoMNetSocketBase<IoMNetTcpSocket>& base() { return m_base; }
    const IoMNetSocketBase<IoMNetTcpSocket>& base() const { return m_base; }
    void pushLuaObject(lua_State* L) override;

    LuaRef connectedHandler;
    LuaRef disconnectedHandler;
    LuaRef hostFoundHandler;

private:
    IoMNetSocketBase<IoMNetTcpSocket> m_base;
};

class IoMNetSslSocket : public IoMNetTcpSocket {
public:
    explicit IoMNetSslSocket(lua_State* L) : IoMNetTcpSocket(L, "SslSocket"), encryptedHandler(L), modeChangedHandler(L)
    {
    }
    bool encrypted() const { return m_encrypted; }
    int mode() const { return m_mode; }
    void pushLuaObject(lua_State* L) override;

    // The settings an SslConfiguration copies in and out; never used for a connection.
    QSslConfiguration configuration;
    LuaRef encryptedHandler;
    LuaRef modeChangedHandler;

private:
    bool m_encrypted = false;
    int m_mode = 0;
};

class IoMNetUdpSocket {
public:
    explicit IoMNetUdpSocket(lua_State* L)
        : readyReadHandler(L), bytesWrittenHandler(L), luaState(L), m_base(L, this, "UdpSocket")
    {
    }
    IoMNetUdpSocket(const IoMNetUdpSocket&) = delete;
    IoMNetUdpSocket& operator=(const IoMNetUdpSocket&) = delete;

    IoMNetSocketBase<IoMNetUdpSocket>& base() { return m_base; }
    const IoMNetSocketBase<IoMNetUdpSocket>& base() const { return m_base; }

    LuaRef readyReadHandler;
    LuaRef bytesWrittenHandler;
    lua_State* luaState;

private:
    IoMNetSocketBase<IoMNetUdpSocket> m_base;
};

class IoMNetServer {
public:
    explicit IoMNetServer(lua_State* L) : acceptErrorHandler(L), newConnectionHandler(L), luaState(L) {}
    virtual ~IoMNetServer() = default;
    const QString& errorString() const { return m_errorString; }

    LuaRef acceptErrorHandler;
    LuaRef newConnectionHandler;
    lua_State* luaState;

private:
    QString m_errorString;
};

// Given the runtime's certificate and key files, which it neither opens nor logs.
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

IOM_LUA_SHARED_CLASS(IoMNetTcpSocket)
IOM_LUA_SHARED_CLASS(IoMNetSslSocket)
IOM_LUA_SHARED_CLASS(IoMNetUdpSocket)
IOM_LUA_SHARED_CLASS(IoMNetServer)
IOM_LUA_SHARED_CLASS(IoMNetSslServer)

// An "_async" operation of an inert object: the synchronous answer (pushed by `answer`) handed at
// once to the callback at `callbackIndex` with the object (argument 1), reported under `name`.
// Returns nothing to Lua.
int ioMNetCallBack(lua_State* L, lua_CFunction answer, int callbackIndex, const char* name);

// The socket and server classes are registered by registerIoMNetClasses (IoMLuaObjects.h), with
// the TLS values of IoMSsl.h.
