#include "common/comms/PasswordDigest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QMutex>
#include <QtCore/QSettings>

#include <cstring>

namespace {

QMutex& saltMutex()
{
    static QMutex m;
    return m;
}

DigestSalts& storedSalts()
{
    static DigestSalts s;
    return s;
}

QByteArray saltFrom(const QSettings& settings, const char* key)
{
    const QString text = settings.value(QLatin1String(key)).toString().trimmed();
    if (text.size() != 2 * DigestSalts::Size)
        return {};
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return {};
    }
    return QByteArray::fromHex(text.toLatin1());
}

NodeMessages::Digest toDigest(const QByteArray& hash)
{
    NodeMessages::Digest d{};
    std::memcpy(d.data(), hash.constData(), std::min<size_t>(d.size(), size_t(hash.size())));
    return d;
}

} // namespace

DigestSalts DigestSalts::fromSettings(const QSettings& settings)
{
    return {saltFrom(settings, "Controllers/PasswordSaltLeading"), saltFrom(settings, "Controllers/PasswordSaltTrailing")};
}

void setDigestSalts(const DigestSalts& salts)
{
    QMutexLocker lock(&saltMutex());
    storedSalts() = salts;
}

DigestSalts digestSalts()
{
    QMutexLocker lock(&saltMutex());
    return storedSalts();
}

NodeMessages::Digest passwordDigest(const QString& password)
{
    const DigestSalts salts = digestSalts();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salts.leading);
    hash.addData(password.toUtf8());
    hash.addData(salts.trailing);
    return toDigest(hash.result());
}

NodeMessages::Digest loginDigest(const QString& password, uint32_t number)
{
    return loginDigestFromPasswordDigest(passwordDigest(password), number);
}

NodeMessages::Digest loginDigestFromPasswordDigest(const NodeMessages::Digest& inner, uint32_t number)
{
    const DigestSalts salts = digestSalts();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salts.trailing);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(inner.data()), qsizetype(inner.size())));
    hash.addData(QByteArray::number(number));
    hash.addData(salts.leading);
    return toDigest(hash.result());
}
