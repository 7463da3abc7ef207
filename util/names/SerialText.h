#pragma once
// The one-line text form of a serial, Ethernet or text payload with wildcards, both ways.
//
// Formats: 0 characters, one byte each (U+0000-U+00FF; others read as 0); 1 hexadecimal digit
// pairs without separator; 2 decimal byte values joined by "."; 3 characters as their UTF-8
// bytes. In every format a wildcard is written as its token (see util/import_export/
// WildcardToken.h) in place of its placeholder bytes; in formats 0 and 3 "\n", "\t", "\r", "\\",
// "\<" and "\>" are escapes.

#include <QtCore/QString>
#include <QtCore/QStringList>

class SerialString;

// Payloads hold at most this many bytes, so that every wildcard position fits 16 bits.
inline constexpr int MaxSerialStringBytes = 0xFFFF;

// Reads the text into `result` (cleared first; it keeps whatever could be read). `output` is true
// for action payloads: wildcards then take a variable prefix and a string wildcard of any length
// may be followed by others. Returns one message per problem, in the order found; reading stops
// only at an unterminated wildcard or when the bytes would pass MaxSerialStringBytes.
QStringList textToSerialString(const QString& text, int format, SerialString& result, bool output);

// The text of the payload. With `escape` (the editors) the text reads back to the same value;
// without it (descriptions and lookups by text) "<", ">" and "\" stand for themselves. A
// wildcard whose position lies behind the text already written, or past the end, is left out.
QString serialStringToText(const SerialString& value, int format, bool escape);
