#pragma once
// HTTP for IO module scripts: the table "http" with its request functions, the request body
// "Payload" and the response "http.Response". No transfer takes place in this system: `request`
// checks the options and builds the request, but nothing is sent and no network reply is ever
// attached, so a response stays pending with its empty values (status 0, message "", error 0,
// headers nil) and its handlers are never called. get, put, post, del and delete give nil.
//
// The responses pending for a module are kept with its Lua state; since none ever completes,
// at most `IoMHttp::MaxPendingReplies` are kept and the oldest is dropped, with a warning, to make
// room for a new one.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMStream.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include <deque>
#include <functional>
#include <memory>

struct lua_State;

// A request body: a text or a byte table, as its type says; setting one clears the other.
class IoMPayload {
public:
    enum Type : quint8 { STRING = 0, BYTE_TABLE = 1 };

    explicit IoMPayload(lua_State* L) : m_bytes(L), m_luaState(L) {}

    Type type() const { return m_type; }
    const QString& getString() const { return m_string; }
    void setString(const QString& text);
    // Nil unless the payload holds a byte table.
    const LuaRef& getBytes() const { return m_bytes; }
    // A table is kept (type BYTE_TABLE); any other value leaves the payload cleared (an empty
    // text).
    void setBytes(const LuaRef& value);

    // The body's bytes in a buffer, built on first use from the content (a byte table is read
    // once, in L, from key 1 up to the first value that is not a number, each number's low 8
    // bits) and kept until the content changes. Throws LuaBind::Error for a number without an
    // integer value.
    QBuffer* device(lua_State* L);
    // Ends the reading of a response that held the body.
    void closeDevice();

private:
    void clear();

    Type m_type = STRING;
    std::unique_ptr<QBuffer> m_device;
    QString m_string;
    LuaRef m_bytes;
    lua_State* m_luaState;
};

// A response of `request`: a stream that is pending for good in this system (no network reply is
// ever attached as its device).
class IoMHttpReply : public IoMStream {
public:
    explicit IoMHttpReply(lua_State* L);
    ~IoMHttpReply() override;
    void pushLuaObject(lua_State* L) override;

    // Values of a response without a network reply.
    int statusCode() const { return 0; }
    QString statusMessage() const { return QString(); }
    int error() const { return 0; }

    LuaRef finishedHandler;
    LuaRef errorHandler;
    LuaRef downloadProgressHandler;
    LuaRef uploadProgressHandler;
    LuaRef callback;
    // Removes the response from the pending ones; discarded, not run, when the response goes.
    std::function<void(const IoMHttpReply*)> cleanup;
    bool cleanupDone = false;
    // The body being sent, open for reading while the response holds it.
    std::shared_ptr<IoMPayload> payload;
};

struct IoMHttpBuiltRequest {
    bool ok = false;
    QNetworkRequest request;
    QByteArray method;
};

// The HTTP side of one module's Lua state (made on first use, gone with the state).
class IoMHttp {
public:
    static constexpr std::size_t MaxPendingReplies = 256;

    explicit IoMHttp(lua_State* L);
    ~IoMHttp();
    IoMHttp(const IoMHttp&) = delete;
    IoMHttp& operator=(const IoMHttp&) = delete;

    // The one of the state (its main thread's).
    static IoMHttp& of(lua_State* L);

    // Checks the options (the value at `options`) and builds the request; logs what it refuses
    // with the prefix. Throws LuaBind::Error when "ssl_configuration" holds something else than
    // an SslConfiguration.
    IoMHttpBuiltRequest buildRequest(lua_State* L, int options, const QString& prefix) const;
    // The Lua function `request` (options, payload or nil, callback): a new pending response, or
    // nothing when the options or the payload are refused.
    std::shared_ptr<IoMHttpReply> request(lua_State* L, int options, std::shared_ptr<IoMPayload> payload,
                                          int callback);
    // Forgets every pending response made in the state.
    void dropPendingReplies(lua_State* L);
    std::size_t pendingCount() const;

private:
    struct Pending;
    std::shared_ptr<Pending> m_pending;
};

IOM_LUA_SHARED_CLASS(IoMPayload)
IOM_LUA_SHARED_CLASS(IoMHttpReply)

// "Payload", "http.Response" and the "http" functions (API 1.0.0 on).
void registerIoMHttpClasses(lua_State* L);
