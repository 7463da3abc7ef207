#include "io_modules/runtime/IoMHttp.h"

#include "io_modules/runtime/IoMClassTables.h"

#include "io/LogMessage.h"
#include "io_modules/runtime/IoMInertMembers.h"
#include "io_modules/runtime/IoMSsl.h"
#include "io_modules/runtime/IoMStateService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <lua.hpp>

#include <algorithm>

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMPayload>>::tag{"Payload"};
const ClassTag Bound<std::shared_ptr<IoMHttpReply>>::tag{"Response"};
} // namespace LuaBind

namespace {

void logText(int level, const QString& text)
{
    logMessage(5, level, "%s", text.toUtf8().constData());
}

QString requestPrefix()
{
    return QCoreApplication::translate("IoMHttp", "IO module HTTP request: ");
}

} // namespace

// ---- Payload

void IoMPayload::clear()
{
    m_type = STRING;
    m_string.clear();
    m_bytes = LuaRef(m_luaState);
    m_device.reset();
}

void IoMPayload::setString(const QString& text)
{
    clear();
    m_string = text;
}

void IoMPayload::setBytes(const LuaRef& value)
{
    clear();
    if (!value.isTable())
        return;
    m_bytes = value;
    m_type = BYTE_TABLE;
}

void IoMPayload::closeDevice()
{
    if (m_device)
        m_device->close();
}

QBuffer* IoMPayload::device(lua_State* L)
{
    if (m_device)
        return m_device.get();
    QByteArray data;
    if (m_type == STRING) {
        data = m_string.toUtf8();
    } else if (m_type == BYTE_TABLE) {
        IoMLuaObjects::pushRef(L, m_bytes);
        const int table = lua_gettop(L);
        for (lua_Integer key = 1;; ++key) {
            if (lua_rawgeti(L, table, key) != LUA_TNUMBER) {
                lua_pop(L, 1);
                break;
            }
            int integral = 0;
            const lua_Integer value = lua_tointegerx(L, -1, &integral);
            lua_pop(L, 1);
            if (!integral) {
                lua_pop(L, 1);
                throw LuaBind::Error("number has no integer representation");
            }
            data.append(char(value & 0xFF));
        }
        lua_pop(L, 1);
    } else {
        return nullptr;
    }
    m_device = std::make_unique<QBuffer>();
    m_device->setData(data);
    return m_device.get();
}

// ---- Response

IoMHttpReply::IoMHttpReply(lua_State* L)
    : IoMStream(L), finishedHandler(L), errorHandler(L), downloadProgressHandler(L), uploadProgressHandler(L),
      callback(L)
{
}

void IoMHttpReply::pushLuaObject(lua_State* L)
{
    IoMLuaObjects::push(L, std::static_pointer_cast<IoMHttpReply>(shared_from_this()));
}

IoMHttpReply::~IoMHttpReply()
{
    // The body is free for another request once no response reads it; the clean-up is not run.
    if (payload)
        payload->closeDevice();
}

// ---- Requests

struct IoMHttp::Pending {
    std::deque<std::shared_ptr<IoMHttpReply>> replies;

    void erase(const IoMHttpReply* reply)
    {
        const auto it = std::find_if(replies.begin(), replies.end(),
                                     [reply](const std::shared_ptr<IoMHttpReply>& held) { return held.get() == reply; });
        if (it != replies.end())
            replies.erase(it);
    }
};

IoMHttp::IoMHttp(lua_State*) : m_pending(std::make_shared<Pending>()) {}

IoMHttp::~IoMHttp() = default;

IoMHttp& IoMHttp::of(lua_State* L)
{
    return ioMStateService<IoMHttp>(IoMLuaObjects::mainState(L));
}

std::size_t IoMHttp::pendingCount() const
{
    return m_pending->replies.size();
}

void IoMHttp::dropPendingReplies(lua_State*)
{
    // Out of the list before the responses go, so nothing they release can reach it half-cleared.
    std::deque<std::shared_ptr<IoMHttpReply>> dropped;
    dropped.swap(m_pending->replies);
}

namespace {

// The option values a request reads: numbers, texts and tables; any other value counts as absent.
struct Option {
    int type = LUA_TNIL;
    QString text;   // the text of a number or a text
    bool integral = false;
    lua_Integer integer = 0;
};

Option readOption(lua_State* L, int options, const char* key)
{
    Option option;
    if (!lua_istable(L, options))
        return option;
    lua_pushstring(L, key);
    const int type = lua_rawget(L, options);
    if (type == LUA_TNUMBER) {
        option.type = type;
        if (lua_isinteger(L, -1)) {
            option.integral = true;
            option.integer = lua_tointeger(L, -1);
            option.text = QString::number(option.integer);
        } else {
            int integral = 0;
            option.integer = lua_tointegerx(L, -1, &integral);
            option.integral = integral != 0;
            option.text = QString::number(lua_tonumber(L, -1), 'g', QLocale::FloatingPointShortest);
        }
    } else if (type == LUA_TSTRING) {
        option.type = type;
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        option.text = QString::fromUtf8(text, qsizetype(length));
        bool ok = false;
        option.integer = option.text.trimmed().toLongLong(&ok);
        option.integral = ok;
    } else if (type == LUA_TTABLE) {
        option.type = type;
    }
    lua_pop(L, 1);
    return option;
}

// The headers table: name to the value's text, in name order; values without a text form (tables)
// give an empty value, values of other types are left out.
QMap<QString, QString> readHeaders(lua_State* L, int options)
{
    QMap<QString, QString> headers;
    lua_pushliteral(L, "headers");
    if (lua_rawget(L, options) != LUA_TTABLE) {
        lua_pop(L, 1);
        return headers;
    }
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        const int valueType = lua_type(L, -1);
        if (lua_type(L, -2) == LUA_TSTRING
            && (valueType == LUA_TNUMBER || valueType == LUA_TSTRING || valueType == LUA_TTABLE)) {
            const QString name = QString::fromUtf8(lua_tostring(L, -2));
            QString value;
            if (valueType == LUA_TNUMBER)
                value = lua_isinteger(L, -1) ? QString::number(lua_tointeger(L, -1))
                                             : QString::number(lua_tonumber(L, -1), 'g', QLocale::FloatingPointShortest);
            else if (valueType == LUA_TSTRING)
                value = QString::fromUtf8(lua_tostring(L, -1));
            headers.insert(name, value);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return headers;
}

} // namespace

IoMHttpBuiltRequest IoMHttp::buildRequest(lua_State* L, int options, const QString& prefix) const
{
    IoMHttpBuiltRequest built;
    options = lua_absindex(L, options);
    if (!lua_istable(L, options))
        logText(2, prefix + QStringLiteral("A property table is expected but the value passed in is not a table."));

    QUrl url;
    const Option host = readOption(L, options, "hostname");
    if (host.type == LUA_TNIL) {
        logText(2, prefix + QStringLiteral("No host specified for HTTP request"));
        return built;
    }
    url.setHost(host.text, QUrl::StrictMode);

    const Option protocol = readOption(L, options, "protocol");
    if (protocol.type == LUA_TNIL) {
        url.setScheme(QStringLiteral("http"));
    } else {
        static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+$"));
        if (!letters.match(protocol.text).hasMatch()) {
            logText(2, prefix + QStringLiteral("Invalid protocol: ") + protocol.text);
            return built;
        }
        url.setScheme(protocol.text.toLower());
    }
    if (const Option path = readOption(L, options, "path"); path.type != LUA_TNIL)
        url.setPath(path.text, QUrl::StrictMode);
    if (const Option query = readOption(L, options, "query"); query.type != LUA_TNIL)
        url.setQuery(query.text, QUrl::StrictMode);
    if (const Option port = readOption(L, options, "port"); port.type != LUA_TNIL) {
        // A port outside 0..65535 (or no number at all) leaves the URL invalid.
        url.setPort(port.integral && port.integer >= 0 && port.integer <= 65535 ? int(port.integer) : 65536);
    }
    if (!url.isValid()) {
        logText(2, prefix + QStringLiteral("Invalid url: ") + url.toString());
        return built;
    }

    built.request.setUrl(url);
    const Option method = readOption(L, options, "method");
    built.method = method.type == LUA_TNIL ? QByteArrayLiteral("GET") : method.text.toUtf8();
    const QMap<QString, QString> headers = readHeaders(L, options);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        built.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    lua_pushliteral(L, "ssl_configuration");
    lua_rawget(L, options);
    if (!lua_isnil(L, -1)) {
        auto* configuration = LuaBind::test<std::shared_ptr<IoMNetSslConfiguration>>(L, -1);
        if (!configuration) {
            const std::string message = std::string("SslConfiguration expected, got ") + LuaBind::typeName(L, -1);
            lua_settop(L, options);
            throw LuaBind::Error(message);
        }
        built.request.setSslConfiguration((*configuration)->configuration);
    }
    lua_pop(L, 1);
    built.ok = true;
    return built;
}

std::shared_ptr<IoMHttpReply> IoMHttp::request(lua_State* L, int options, std::shared_ptr<IoMPayload> payload,
                                               int callback)
{
    const QString prefix = requestPrefix();
    if (!buildRequest(L, options, prefix).ok)
        return nullptr;
    auto reply = std::make_shared<IoMHttpReply>(IoMLuaObjects::mainState(L));
    if (payload) {
        QBuffer* device = payload->device(L);
        // A body another pending response reads is not opened a second time.
        if (!device || device->isOpen() || !device->open(QIODevice::ReadOnly)) {
            logText(1, prefix + QStringLiteral("Failed to read the payload (this shouldn't happen)\n"));
            return nullptr;
        }
        reply->payload = std::move(payload);
    }
    reply->callback = IoMLuaObjects::keep(L, callback);
    reply->cleanup = [pending = std::weak_ptr<Pending>(m_pending)](const IoMHttpReply* done) {
        if (const auto held = pending.lock())
            held->erase(done);
    };
    if (m_pending->replies.size() >= MaxPendingReplies) {
        logText(2, prefix + QStringLiteral("More than %1 responses are pending; the oldest is dropped.")
                                .arg(MaxPendingReplies));
        const std::shared_ptr<IoMHttpReply> oldest = std::move(m_pending->replies.front());
        m_pending->replies.pop_front();
    }
    m_pending->replies.push_back(reply);
    return reply;
}

// ---- Lua

namespace {

using IoMLuaObjects::self;

// The payload argument: nil or a Payload; anything else raises the argument error.
std::shared_ptr<IoMPayload> payloadArgument(lua_State* L, int index, const char* function)
{
    if (lua_isnoneornil(L, index))
        return nullptr;
    auto* payload = LuaBind::test<std::shared_ptr<IoMPayload>>(L, index);
    if (!payload)
        throw LuaBind::Error(std::string("bad argument #") + std::to_string(index) + " to '" + function
                             + "' (Payload expected, got " + LuaBind::typeName(L, index) + ")");
    return *payload;
}

int httpRequest(lua_State* L)
{
    lua_settop(L, 3);
    std::shared_ptr<IoMPayload> payload = payloadArgument(L, 2, "request");
    IoMLuaObjects::push(L, IoMHttp::of(L).request(L, 1, std::move(payload), 3));
    return 1;
}

// put and post: the payload is checked as for request; nil.
int httpPut(lua_State* L)
{
    payloadArgument(L, 2, "put");
    lua_pushnil(L);
    return 1;
}

int httpPost(lua_State* L)
{
    payloadArgument(L, 2, "post");
    lua_pushnil(L);
    return 1;
}

int payloadNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMPayload>(IoMLuaObjects::mainState(L)));
    return 1;
}

int payloadType(lua_State* L)
{
    lua_pushinteger(L, self<IoMPayload>(L).type());
    return 1;
}

int payloadString(lua_State* L)
{
    const QByteArray text = self<IoMPayload>(L).getString().toUtf8();
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
}

int payloadSetString(lua_State* L)
{
    IoMPayload& payload = self<IoMPayload>(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    payload.setString(QString::fromUtf8(text, qsizetype(length)));
    return 0;
}

int payloadBytes(lua_State* L)
{
    IoMLuaObjects::pushRef(L, self<IoMPayload>(L).getBytes());
    return 1;
}

int payloadSetBytes(lua_State* L)
{
    IoMPayload& payload = self<IoMPayload>(L);
    payload.setBytes(IoMLuaObjects::keep(L, 2));
    return 0;
}

using IoMInert::getHandler;
using IoMInert::setHandler;

LuaRef& replyFinished(lua_State* L) { return self<IoMHttpReply>(L).finishedHandler; }
LuaRef& replyErrorSlot(lua_State* L) { return self<IoMHttpReply>(L).errorHandler; }
LuaRef& replyDownload(lua_State* L) { return self<IoMHttpReply>(L).downloadProgressHandler; }
LuaRef& replyUpload(lua_State* L) { return self<IoMHttpReply>(L).uploadProgressHandler; }

int replyStatusCode(lua_State* L)
{
    lua_pushinteger(L, self<IoMHttpReply>(L).statusCode());
    return 1;
}

int replyStatusMessage(lua_State* L)
{
    const QByteArray text = self<IoMHttpReply>(L).statusMessage().toUtf8();
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
}

int replyError(lua_State* L)
{
    lua_pushinteger(L, self<IoMHttpReply>(L).error());
    return 1;
}

// Nil: there is no network reply whose headers could be read.
int replyHeaders(lua_State* L)
{
    self<IoMHttpReply>(L);
    lua_pushnil(L);
    return 1;
}

struct Constant {
    const char* name;
    lua_Integer value;
};

// The QNetworkReply::NetworkError codes scripts may compare with; CONTENT_ACCESS_DENIED has no
// _ERROR suffix.
constexpr Constant replyErrors[] = {
    {"NO_ERROR", 0},
    {"CONNECTION_REFUSED_ERROR", 1},
    {"REMOTE_HOST_CLOSED_ERROR", 2},
    {"HOST_NOT_FOUND_ERROR", 3},
    {"TIMEOUT_ERROR", 4},
    {"OPERATION_CANCELLED_ERROR", 5},
    {"SSL_HANDSHAKE_FAILED_ERROR", 6},
    {"TEMPORARY_NETWORK_FAILURE_ERROR", 7},
    {"NETWORK_SESSION_FAILED_ERROR", 8},
    {"TOO_MANY_REDIRECTS_ERROR", 10},
    {"INSECURE_REDIRECT_ERROR", 11},
    {"UNKNOWN_NETWORK_ERROR", 99},
    {"CONTENT_ACCESS_DENIED", 201},
    {"CONTENT_OPERATION_NOT_PERMITTED_ERROR", 202},
    {"CONTENT_NOT_FOUND_ERROR", 203},
    {"AUTHENTICATION_REQUIRED_ERROR", 204},
    {"CONTENT_RE_SEND_ERROR", 205},
    {"CONTENT_CONFLICT_ERROR", 206},
    {"CONTENT_GONE_ERROR", 207},
    {"UNKNOWN_CONTENT_ERROR", 299},
    {"PROTOCOL_UNKNOWN_ERROR", 301},
    {"PROTOCOL_INVALID_OPERATION_ERROR", 302},
    {"PROTOCOL_FAILURE", 399},
    {"INTERNAL_SERVER_ERROR", 401},
    {"OPERATION_NOT_IMPLEMENTED_ERROR", 402},
    {"SERVICE_UNAVAILABLE_ERROR", 403},
    {"UNKNOWN_SERVER_ERROR", 499},
};

void registerObjectClasses(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMPayload>>(L, 0)
        .property("type", payloadType)
        .property("string", payloadString, payloadSetString)
        .property("bytes", payloadBytes, payloadSetBytes)
        .end();
    LuaBind::ClassBuilder<std::shared_ptr<IoMHttpReply>> reply(L, 0);
    addIoMStreamMembers(reply);
    reply.property("download_progress_handler", getHandler<replyDownload>, setHandler<replyDownload>)
        .property("upload_progress_handler", getHandler<replyUpload>, setHandler<replyUpload>)
        .property("finished_handler", getHandler<replyFinished>, setHandler<replyFinished>)
        .property("error_handler", getHandler<replyErrorSlot>, setHandler<replyErrorSlot>)
        .property("status_code", replyStatusCode)
        .property("status_message", replyStatusMessage)
        .property("error", replyError)
        .property("headers", replyHeaders)
        .end();
}

} // namespace

void registerIoMHttpClasses(lua_State* L)
{
    registerObjectClasses(L);

    IoMClassTable(L, nullptr, "Payload")
        .function("new", payloadNew)
        .constant("STRING", IoMPayload::STRING)
        .constant("BYTE_TABLE", IoMPayload::BYTE_TABLE)
        .end();

    IoMClassTable response(L, "http", "Response");
    for (const Constant& constant : replyErrors)
        response.constant(constant.name, constant.value);
    response.end();

    LuaBind::pushTarget(L, "http");
    const int table = lua_gettop(L);
    const int version = 0;
    LuaBind::setFunction(L, table, "request", LuaBind::guarded<httpRequest>, version);
    // get, del and delete: accepted, nothing is sent, nil.
    LuaBind::setFunction(L, table, "get", IoMInert::nil, version);
    LuaBind::setFunction(L, table, "put", LuaBind::guarded<httpPut>, version);
    LuaBind::setFunction(L, table, "post", LuaBind::guarded<httpPost>, version);
    // del and delete are one function.
    LuaBind::setFunction(L, table, "del", IoMInert::nil, version);
    lua_getfield(L, table, "del");
    lua_setfield(L, table, "delete");
    lua_pop(L, 1);
}
