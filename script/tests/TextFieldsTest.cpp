#include "script/TextFields.h"

#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <array>

namespace {

QByteArray field(const uint8_t* f, size_t n) { return QByteArray(reinterpret_cast<const char*>(f), qsizetype(n)); }

} // namespace

TEST(TextFields, Utf8FieldDropsACutCharacterWholeAndZeroFills)
{
    struct Row {
        QString text;
        size_t size;
        QByteArray want;
    };
    const QString euro(QChar(0x20AC)); // 3 bytes
    const std::vector<Row> rows{
        {QStringLiteral("abc"), 6, QByteArray("abc\0\0\0", 6)},
        {QStringLiteral("abcdef"), 6, QByteArray("abcdef")},          // exactly full: no zero
        {QStringLiteral("abcde") + euro, 6, QByteArray("abcde\0", 6)}, // character dropped whole
        {QStringLiteral("ab") + euro + QChar(0x00E9), 6, QByteArray("ab\xE2\x82\xAC\0", 6)},
        {QString(), 3, QByteArray(3, '\0')},
    };
    for (const Row& r : rows) {
        std::array<uint8_t, 8> f;
        f.fill(0xEE);
        writeUtf8Field(r.text, f.data(), r.size);
        EXPECT_EQ(field(f.data(), r.size), r.want) << r.text.toStdString();
        EXPECT_EQ(f[r.size], 0xEE); // nothing past the field
    }
}

TEST(TextFields, CStringFieldKeepsItsLastByteZero)
{
    std::array<uint8_t, 6> f;
    f.fill(0xEE);
    writeCString(QStringLiteral("abcdefgh"), f.data(), 4);
    EXPECT_EQ(field(f.data(), 5), QByteArray("abc\0\xEE", 5));
    // The cut may split a character.
    writeCString(QStringLiteral("a") + QChar(0x20AC), f.data(), 4);
    EXPECT_EQ(field(f.data(), 4), QByteArray("a\xE2\x82\0", 4));
    writeCString(QStringLiteral("x"), f.data(), 0); // no room at all: nothing written
    EXPECT_EQ(f[0], 'a');
}

TEST(TextFields, AppendReturnsTheBytesWritten)
{
    std::array<uint8_t, 8> d{};
    EXPECT_EQ(writeUtf8Prefix(QStringLiteral("hello"), d.data(), 8), 5u);
    EXPECT_EQ(writeUtf8Prefix(QStringLiteral("ab") + QChar(0x00E9), d.data(), 3), 2u);
    EXPECT_EQ(writeUtf8Prefix(QStringLiteral("ab") + QChar(0x00E9), d.data(), 4), 4u);
    EXPECT_EQ(writeUtf8Prefix(QString(QChar(0x20AC)), d.data(), 0), 0u);
}

TEST(TextFields, ReadStopsAtTheFirstZeroOnlyWhenTheLastByteIsZero)
{
    const uint8_t terminated[6] = {'a', 'b', 0, 'c', 0, 0};
    EXPECT_EQ(readFixedText(terminated, 6), QStringLiteral("ab"));
    const uint8_t full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(readFixedText(full, 4), QStringLiteral("wxyz"));
    const uint8_t inner[4] = {'w', 0, 'y', 'z'}; // last byte not zero: all bytes
    EXPECT_EQ(readFixedText(inner, 4).size(), 4);
    const uint8_t utf8[4] = {0xC3, 0xA9, 0, 0};
    EXPECT_EQ(readFixedText(utf8, 4), QString(QChar(0x00E9)));
    EXPECT_TRUE(readFixedText(utf8, 0).isEmpty());
}
