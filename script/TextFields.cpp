#include "script/TextFields.h"

#include <algorithm>
#include <cstring>

size_t utf8CutAtCharacter(const char* utf8, size_t size, size_t limit)
{
    if (size <= limit)
        return size;
    size_t cut = limit;
    // A continuation byte at the cut means the character there started before it.
    while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

void writeUtf8Field(const QString& text, uint8_t* field, size_t size)
{
    const size_t n = writeUtf8Prefix(text, field, size);
    std::memset(field + n, 0, size - n);
}

size_t writeUtf8Prefix(const QByteArray& utf8, uint8_t* destination, size_t room)
{
    const size_t n = utf8CutAtCharacter(utf8.constData(), size_t(utf8.size()), room);
    if (n > 0)
        std::memcpy(destination, utf8.constData(), n);
    return n;
}

size_t writeUtf8Prefix(const QString& text, uint8_t* destination, size_t room)
{
    return writeUtf8Prefix(text.toUtf8(), destination, room);
}

QString readFixedText(const uint8_t* field, size_t size)
{
    if (size == 0)
        return {};
    size_t n = size;
    if (field[size - 1] == 0)
        n = size_t(std::find(field, field + size, uint8_t(0)) - field);
    return QString::fromUtf8(reinterpret_cast<const char*>(field), qsizetype(n));
}

void writeCString(const QString& text, uint8_t* field, size_t size)
{
    if (size == 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    const size_t n = std::min(size_t(utf8.size()), size - 1);
    if (n > 0)
        std::memcpy(field, utf8.constData(), n);
    std::memset(field + n, 0, size - n);
}

QByteArray truncatedUtf8(const QString& text, size_t size)
{
    QByteArray bytes = text.toUtf8();
    bytes.truncate(qsizetype(utf8CutAtCharacter(bytes.constData(), size_t(bytes.size()), size)));
    return bytes;
}
