#include "io_modules/runtime/IoMSsl.h"

#include "io_modules/runtime/IoMClassTables.h"

#include <QtNetwork/QSslSocket>

#include <lua.hpp>

#include <cstring>

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMNetSslCertificate>>::tag{"SslCertificate"};
const ClassTag Bound<std::shared_ptr<IoMNetSslKey>>::tag{"SslKey"};
const ClassTag Bound<std::shared_ptr<IoMNetSslConfiguration>>::tag{"SslConfiguration"};
} // namespace LuaBind

IoMNetSslCertificate::IoMNetSslCertificate(const QByteArray& data, qint64 encoding)
    : certificate(data, encoding == 0 ? QSsl::Pem : QSsl::Der)
{
}

IoMNetSslKey::IoMNetSslKey(const QByteArray& data, qint64 algorithm, qint64 encoding, qint64 type)
    : key(data, algorithm == 0 ? QSsl::Rsa : algorithm == 1 ? QSsl::Dsa : QSsl::Ec,
          encoding == 0 ? QSsl::Pem : QSsl::Der, type == 0 ? QSsl::PrivateKey : QSsl::PublicKey)
{
}

int IoMNetSslKey::algorithm() const
{
    // Qt keeps the algorithm asked for even when the data gave no key.
    if (key.isNull())
        return EC;
    switch (key.algorithm()) {
    case QSsl::Rsa:
        return RSA;
    case QSsl::Dsa:
        return DSA;
    default:
        return EC;
    }
}

namespace {

using IoMLuaObjects::self;

// The data argument of the constructors: the text up to its first zero byte (nil: empty). Other
// values than texts and numbers raise the argument error.
QByteArray zeroTerminated(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        return QByteArray();
    const char* text = luaL_checkstring(L, index);
    return QByteArray(text, qsizetype(std::strlen(text)));
}

// An optional numeric argument: its integer when it is a number, else 0. A number without an
// integer value raises Lua's standard error.
qint64 optionalNumber(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0;
    return qint64(luaL_checkinteger(L, index));
}

// The certificate argument of a setter or method; raises the argument error for anything else.
const QSslCertificate& certificateArgument(lua_State* L, int index)
{
    auto* certificate = LuaBind::test<std::shared_ptr<IoMNetSslCertificate>>(L, index);
    if (!certificate)
        luaL_error(L, "bad argument #1 (SslCertificate expected, got %s)", LuaBind::typeName(L, index));
    return (*certificate)->certificate;
}

int certificateNew(lua_State* L)
{
    const qint64 encoding = optionalNumber(L, 2);
    const QByteArray data = zeroTerminated(L, 1);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslCertificate>(data, encoding));
    return 1;
}

int keyNew(lua_State* L)
{
    const qint64 algorithm = optionalNumber(L, 2);
    const qint64 encoding = optionalNumber(L, 3);
    const qint64 type = optionalNumber(L, 4);
    const QByteArray data = zeroTerminated(L, 1);
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslKey>(data, algorithm, encoding, type));
    return 1;
}

int configurationNew(lua_State* L)
{
    IoMLuaObjects::push(L, std::make_shared<IoMNetSslConfiguration>(IoMLuaObjects::mainState(L)));
    return 1;
}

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
    lua_pushinteger(L, self<IoMNetSslKey>(L).keyType());
    return 1;
}

int keyAlgorithm(lua_State* L)
{
    lua_pushinteger(L, self<IoMNetSslKey>(L).algorithm());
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
    configuration.configuration.setLocalCertificate(certificateArgument(L, 2));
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
        return luaL_error(L, "bad argument #1 (SslKey expected, got %s)", LuaBind::typeName(L, 2));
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
    // Every element is checked before any C++ list exists: an object of another class raises.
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
    configuration.configuration.addCaCertificate(certificateArgument(L, 2));
    return 0;
}

} // namespace

void registerIoMSslClasses(lua_State* L)
{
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
    IoMClassTable(L, "net", "SslCertificate").function("new", certificateNew).end();
    IoMClassTable(L, "net", "SslConfiguration")
        .function("new", configurationNew)
        .function("add_ca_certificate", configurationAddCa)
        .end();
    IoMClassTable(L, "net", "SslEncoding").constant("PEM", 0).constant("DER", 1).end();
    IoMClassTable(L, "net", "SslKey")
        .function("new", keyNew)
        .constant("RSA", IoMNetSslKey::RSA)
        .constant("DSA", IoMNetSslKey::DSA)
        .constant("EC", IoMNetSslKey::EC)
        .constant("PRIVATE", IoMNetSslKey::PRIVATE)
        .constant("PUBLIC", IoMNetSslKey::PUBLIC)
        .end();
}
