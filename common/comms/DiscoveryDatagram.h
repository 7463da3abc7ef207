#pragma once
// The discovery datagram: protocol byte 1, kind (1 query, 2 reply), a big-endian length of
// 5 + the text's bytes with its zero, the UTF-8 text with its terminating zero, and a check byte
// that makes the 8-bit sum of the whole datagram 0. Replies carry an announcement text of
// parenthesised key=value pairs separated by commas.

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>

namespace Discovery {

constexpr int MaxTextBytes = 1015;    // before the zero
constexpr int MaxDatagramSize = 1021; // also the receive buffer
enum Kind : uint8_t { Query = 1, Reply = 2 };

using Announcement = QMap<QString, QString>;

// The six bytes 01 01 00 06 00 F8.
QByteArray queryDatagram();
// A reply carrying the text (cut to 1015 bytes).
QByteArray replyDatagram(const QByteArray& text);

// At least 5 bytes, protocol byte 1, not shorter than its length field (which must cover the
// header and check byte), 8-bit sum 0.
bool isValidDatagram(const uint8_t* data, qsizetype size);
uint8_t datagramKind(const uint8_t* data);
// The text of a valid datagram: up to its zero byte, or up to its length when the zero is
// missing (never into the check byte or past the datagram).
QByteArray datagramText(const uint8_t* data, qsizetype size);
// The byte that makes the sum of data[0, size) plus itself 0.
uint8_t checkByte(const uint8_t* data, qsizetype size);

// Pairs "(key=value)" at the start of the text or right after a comma; the first value of a
// key wins.
Announcement parseAnnouncement(const QString& text);

} // namespace Discovery
