#pragma once
// The echo (ping) object of IO module scripts ("net.ICMP", from API 2.4.0). It is inert in this
// system: an object can be made, its handlers stored and read back, and send_ping accepted, but no
// echo request is sent, no handler is ever called, and its error stays 0 with an empty text.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QByteArray>

struct lua_State;

class IoMNetIcmp {
public:
    enum Error { HOST_NOT_FOUND = 1, UNKNOWN_ERROR = 2 };

    explicit IoMNetIcmp(lua_State* L) : m_echoReplyHandler(L), m_echoReplyTimeoutHandler(L), m_errorHandler(L) {}

    const LuaRef& getEchoReplyHandler() const { return m_echoReplyHandler; }
    void setEchoReplyHandler(LuaRef handler) { m_echoReplyHandler = std::move(handler); }
    const LuaRef& getEchoReplyTimeoutHandler() const { return m_echoReplyTimeoutHandler; }
    void setEchoReplyTimeoutHandler(LuaRef handler) { m_echoReplyTimeoutHandler = std::move(handler); }
    const LuaRef& getErrorHandler() const { return m_errorHandler; }
    void setErrorHandler(LuaRef handler) { m_errorHandler = std::move(handler); }

    // Accepted and dropped: this system sends no echo request.
    void sendPing(const QByteArray& host, qint64 sequence);
    int getErrorCode() const { return m_errorCode; }
    const QByteArray& getErrorString() const { return m_errorString; }

private:
    qint32 m_errorCode = 0;
    QByteArray m_errorString;
    LuaRef m_echoReplyHandler;
    LuaRef m_echoReplyTimeoutHandler;
    LuaRef m_errorHandler;
};

IOM_LUA_SHARED_CLASS(IoMNetIcmp)

// "net.ICMP" (API 2.4.0 on).
void registerIoMIcmpClasses(lua_State* L);
