#pragma once
// The digests that stand in for controller passwords on the wire. The two 15-byte salts are
// shared with the controllers; they come from the settings, never from the program, and neither
// they nor a digest are ever logged.

#include "common/comms/NodeMessageCodec.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QSettings;

struct DigestSalts {
    static constexpr int Size = 15;
    QByteArray leading;
    QByteArray trailing;

    bool isValid() const { return leading.size() == Size && trailing.size() == Size; }
    // "Controllers/PasswordSaltLeading" and "Controllers/PasswordSaltTrailing", each 15 bytes as
    // 30 hexadecimal digits. A missing or malformed value leaves that salt empty.
    static DigestSalts fromSettings(const QSettings& settings);
};

// The salts the digests use (process-wide).
void setDigestSalts(const DigestSalts& salts);
DigestSalts digestSalts();

// SHA-256 over the leading salt, the password's UTF-8 bytes and the trailing salt.
NodeMessages::Digest passwordDigest(const QString& password);
// SHA-256 over the trailing salt, passwordDigest(password), the decimal text of number (the
// session key, or the announced multicast key) and the leading salt.
NodeMessages::Digest loginDigest(const QString& password, uint32_t number);
// The same from a password digest that was kept in place of the password.
NodeMessages::Digest loginDigestFromPasswordDigest(const NodeMessages::Digest& digest, uint32_t number);
