#pragma once
// The TLS values of IO module scripts ("net.SslCertificate", "net.SslKey",
// "net.SslConfiguration" and the constants "net.SslEncoding"): thin wrappers around Qt's, which a
// script builds for an SslSocket's configuration or an HTTP request's "ssl_configuration".
// Malformed certificate or key data never raises: the value is null. Getters that hand out a
// certificate, key or configuration hand out a new object holding a copy, so changing it never
// changes its source.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/IoMLuaObjects.h"

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

struct lua_State;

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
    // other public. No pass phrase is given: an encrypted private key is null.
    IoMNetSslKey(const QByteArray& data, qint64 algorithm, qint64 encoding, qint64 type);
    explicit IoMNetSslKey(QSslKey key) : key(std::move(key)) {}
    // 0 private, 1 public.
    int keyType() const { return key.type() == QSsl::PublicKey ? PUBLIC : PRIVATE; }
    // 0 RSA, 1 DSA, 2 any other (a null key's included).
    int algorithm() const;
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
    // The state the chain tables are built in.
    lua_State* luaState;
};

IOM_LUA_SHARED_CLASS(IoMNetSslCertificate)
IOM_LUA_SHARED_CLASS(IoMNetSslKey)
IOM_LUA_SHARED_CLASS(IoMNetSslConfiguration)

// The TLS classes and "net.SslEncoding" (API 2.1.0 on; "add_ca_certificate" of the class table
// from 2.4.0).
void registerIoMSslClasses(lua_State* L);
