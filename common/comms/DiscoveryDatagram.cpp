#include "common/comms/DiscoveryDatagram.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstring>

namespace Discovery {

uint8_t checkByte(const uint8_t* data, qsizetype size)
{
    uint8_t sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum = uint8_t(sum + data[i]);
    return uint8_t(-sum);
}

namespace {

QByteArray datagram(Kind kind, const QByteArray& text)
{
    const int n = int(std::min<qsizetype>(text.size(), MaxTextBytes));
    const int length = 5 + n + 1;
    QByteArray d(length, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(d.data());
    p[0] = 1;
    p[1] = kind;
    p[2] = uint8_t(length >> 8);
    p[3] = uint8_t(length);
    if (n > 0)
        std::memcpy(p + 4, text.constData(), size_t(n));
    p[length - 1] = checkByte(p, length - 1);
    return d;
}

} // namespace

QByteArray queryDatagram() { return datagram(Query, QByteArray()); }

QByteArray replyDatagram(const QByteArray& text) { return datagram(Reply, text); }

bool isValidDatagram(const uint8_t* data, qsizetype size)
{
    if (!data || size < 5 || data[0] != 1)
        return false;
    const int length = data[2] << 8 | data[3];
    if (length < 5 || size < length)
        return false;
    return checkByte(data, size) == 0;
}

uint8_t datagramKind(const uint8_t* data) { return data[1]; }

QByteArray datagramText(const uint8_t* data, qsizetype size)
{
    const int length = data[2] << 8 | data[3];
    // The text lies between the header and the check byte; a text without its zero ends there.
    const qsizetype end = std::min<qsizetype>(length, size) - 1;
    if (end <= 4)
        return {};
    const uint8_t* text = data + 4;
    const uint8_t* zero = std::find(text, data + end, uint8_t(0));
    return QByteArray(reinterpret_cast<const char*>(text), zero - text);
}

Announcement parseAnnouncement(const QString& text)
{
    static const QRegularExpression pair(QStringLiteral("(?:^|,)\\((.*?)=(.*?)\\)"));
    Announcement map;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        if (!map.contains(key))
            map.insert(key, m.captured(2));
    }
    return map;
}

} // namespace Discovery
