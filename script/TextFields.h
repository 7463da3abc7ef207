#pragma once
// Text in fixed binary fields: the UTF-8 forms that scripts and the node protocol share. Every
// writer stays inside the room it is given; readers never read past the field.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

// The number of leading bytes of utf8 (size bytes) that fit in limit bytes without splitting a
// multi-byte character: a sequence that would be cut is dropped whole.
size_t utf8CutAtCharacter(const char* utf8, size_t size, size_t limit);
// The UTF-8 bytes of the text cut to at most size bytes without splitting a character.
QByteArray truncatedUtf8(const QString& text, size_t size);

// The text's UTF-8 bytes, cut at a character boundary to at most size bytes, the rest of the
// field zero-filled. A text of exactly size bytes has no terminating zero.
void writeUtf8Field(const QString& text, uint8_t* field, size_t size);

// The text's UTF-8 bytes, cut at a character boundary to at most room bytes, without padding.
// Returns the number of bytes written.
size_t writeUtf8Prefix(const QString& text, uint8_t* destination, size_t room);
size_t writeUtf8Prefix(const QByteArray& utf8, uint8_t* destination, size_t room);

// Up to the first zero byte when the field's last byte is zero, otherwise all size bytes.
QString readFixedText(const uint8_t* field, size_t size);

// At most size - 1 UTF-8 bytes (the cut may split a character), zero-padded, the last byte
// always zero. Nothing is written for a field of size 0.
void writeCString(const QString& text, uint8_t* field, size_t size);
