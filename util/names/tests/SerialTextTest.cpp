// The text form of serial payloads both ways: the bytes and wildcards each text reads to, the
// texts they are written as, the messages, and round trips.

#include "util/names/SerialText.h"

#include "programming/SerialString.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

QByteArray bytesOf(const SerialString& s)
{
    return s.toByteArray();
}

TriggerWildcard wildcard(quint8 kind, quint16 position, quint16 length, quint16 variable = TriggerWildcard::NoVariable,
                         quint32 range = 0)
{
    TriggerWildcard w;
    w.kind = kind;
    w.position = position;
    w.length = length;
    w.variable = variable;
    w.extra = range;
    return w;
}

struct ReadCase {
    const char* text;
    int format;
    bool output;
    QByteArray bytes;
    std::vector<TriggerWildcard> wildcards;
    int messages;
};

TEST(SerialText, ReadsEachFormat)
{
    const ReadCase cases[] = {
        {"A\\<B\\n", 0, false, QByteArray("A<B\n"), {}, 0},
        {"tab\\tcr\\r\\\\\\>", 0, false, QByteArray("tab\tcr\r\\>"), {}, 0},
        {"end\\", 0, false, QByteArray("end\\"), {}, 0},
        {"\xC3\xA9\xE2\x82\xAC", 0, false, QByteArray("\xE9\x00", 2), {}, 0}, // é, and € above U+00FF
        {"4", 1, false, QByteArray("\x04"), {}, 0},
        {"414", 1, false, QByteArray("\x41\x04"), {}, 0},
        {"4<d>2", 1, false, QByteArray("\x04\x00\x02", 3), {wildcard(1, 1, 1)}, 0},
        {"4,1", 1, false, QByteArray("\x41"), {}, 1},
        {"4g", 1, false, QByteArray("\x40"), {}, 1}, // a stray character reads as 0, with a message
        {"1..300", 2, false, QByteArray("\x01\x00\xFF", 3), {}, 0},
        {"", 2, false, QByteArray("\x00", 1), {}, 0},
        {"65.<d>.-3.x", 2, false, QByteArray("\x41\x00\x00\x00", 4), {wildcard(1, 1, 1)}, 0},
        {"\xC3\xA9<d>", 3, false, QByteArray("\xC3\xA9\x00", 3), {wildcard(1, 2, 1)}, 0},
        {"\xF0\x9F\x92\xA1", 3, false, QByteArray("\xF0\x9F\x92\xA1"), {}, 0},
        {"<s><d>", 0, false, QByteArray("\x00", 1), {wildcard(3, 0, 0xFFFF)}, 0},
        {"<s><d>", 0, true, QByteArray("\x00\x00", 2), {wildcard(3, 0, 0xFFFF), wildcard(1, 1, 1)}, 0},
        {"<s>a<d>", 0, false, QByteArray("\x00" "a\x00", 3), {wildcard(3, 0, 0xFFFF), wildcard(1, 2, 1)}, 0},
        {"<1,3d:100>", 0, true, QByteArray(3, '\0'), {wildcard(1, 0, 3, 0, 100)}, 0},
        {"<1,3d:100>", 0, false, QByteArray(3, '\0'), {wildcard(1, 0, 3, TriggerWildcard::NoVariable, 100)}, 0},
        {"<12d>", 0, false, QByteArray(10, '\0'), {wildcard(1, 0, 10)}, 0},
        {"a<0d>b", 0, false, QByteArray("ab"), {wildcard(1, 1, 0)}, 0},
        {"<d:5><s>", 0, true, QByteArray(2, '\0'), {wildcard(1, 0, 1, 0xFFFF, 5), wildcard(3, 1, 0xFFFF)}, 0},
        {"a<q>b<d", 0, false, QByteArray("ab"), {}, 2}, // a bad token, then an unterminated one
    };
    for (const ReadCase& c : cases) {
        SerialString s;
        s.bytes = {1, 2, 3};
        const QStringList messages = textToSerialString(QString::fromUtf8(c.text), c.format, s, c.output);
        EXPECT_EQ(bytesOf(s).toHex(' '), c.bytes.toHex(' ')) << c.text << " format " << c.format;
        EXPECT_EQ(s.wildcards, c.wildcards) << c.text << " format " << c.format;
        EXPECT_EQ(messages.size(), c.messages) << c.text << ": " << messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST(SerialText, MessagesSayWhatIsWrong)
{
    SerialString s;
    EXPECT_EQ(textToSerialString(QStringLiteral("4,1"), 1, s, false),
              QStringList{QStringLiteral("\",\" is not a valid hex character")});
    EXPECT_EQ(textToSerialString(QStringLiteral("ab<dcd"), 0, s, false),
              QStringList{QStringLiteral("\"<dcd\" is an unterminated wildcard")});
    EXPECT_EQ(bytesOf(s), QByteArray("ab"));
    EXPECT_EQ(textToSerialString(QStringLiteral("1<0,d>"), 0, s, true),
              QStringList{QStringLiteral("\"0\" from \"<0,d>\" is an invalid variable index")});
    EXPECT_EQ(textToSerialString(QStringLiteral("1"), 4, s, false), QStringList{QStringLiteral("Invalid serial format")});
    EXPECT_TRUE(s.isEmpty());
}

TEST(SerialText, WritesTokensAndBytes)
{
    SerialString s;
    s.bytes = {'A', '<', 'B', '\n'};
    EXPECT_EQ(serialStringToText(s, 0, true), QStringLiteral("A\\<B\\n"));
    EXPECT_EQ(serialStringToText(s, 0, false), QStringLiteral("A<B\\n"));
    EXPECT_EQ(serialStringToText(s, 1, true), QStringLiteral("413C420A"));
    EXPECT_EQ(serialStringToText(s, 2, true), QStringLiteral("65.60.66.10"));

    SerialString w;
    w.bytes = {0, 0, 0, 0, 0, 0, 0};
    w.wildcards = {wildcard(3, 0, 0xFFFF), wildcard(3, 1, 5), wildcard(1, 6, 1)};
    EXPECT_EQ(serialStringToText(w, 0, true), QStringLiteral("<s><5s><d>"));
    EXPECT_EQ(serialStringToText(w, 2, true), QStringLiteral("<s>.<5s>.<d>"));
    w.bytes = {0, 0, 0};
    w.wildcards = {wildcard(1, 0, 3, 0, 100)};
    EXPECT_EQ(serialStringToText(w, 0, true), QStringLiteral("<1,3d:100>"));
    w.wildcards = {wildcard(4, 0, 1), wildcard(2, 1, 2)};
    EXPECT_EQ(serialStringToText(w, 1, true), QStringLiteral("<X><2x>"));
    EXPECT_EQ(serialStringToText(SerialString(), 2, true), QString());
    EXPECT_EQ(serialStringToText(s, 7, true), QString());

    SerialString utf8;
    utf8.bytes = {0xC3, 0xA9, 0};
    utf8.wildcards = {wildcard(1, 2, 1)};
    EXPECT_EQ(serialStringToText(utf8, 3, true), QStringLiteral("\u00E9<d>"));
    EXPECT_EQ(serialStringToText(utf8, 0, true), QStringLiteral("\u00C3\u00A9<d>"));
}

TEST(SerialText, DamagedWildcardsAreLeftOut)
{
    SerialString s;
    s.bytes = {'a', 0, 0, 0, 'b', 'c'};
    // Overlapping, out of order, past the end; the one of no bytes at the end is kept.
    s.wildcards = {wildcard(1, 1, 3), wildcard(1, 2, 1), wildcard(1, 5, 1), wildcard(1, 4, 1), wildcard(1, 6, 0),
                   wildcard(1, 9, 1)};
    EXPECT_EQ(serialStringToText(s, 0, true), QStringLiteral("a<3d>b<d><0d>"));
}

TEST(SerialText, EditorTextsReadBackToTheSameValue)
{
    const struct {
        const char* text;
        int format;
        bool output;
    } cases[] = {
        {"A\\<B\\n", 0, false},
        {"back\\\\slash \\> \\t", 0, false},
        {"pre<4c>mid<s>", 0, false},
        {"<2,s>x<3,5X:9>", 0, true},
        {"value <d>", 0, false},
        {"end<0d>", 0, false},
        {"<0d>", 0, true},
        {"0A<2x>FF", 1, false},
        {"1.2.<d>.255", 2, false},
        {"<d>", 2, false},
        {"gr\xC3\xBC\xC3\x9F <s>", 3, false},
    };
    for (const auto& c : cases) {
        SerialString first;
        EXPECT_TRUE(textToSerialString(QString::fromUtf8(c.text), c.format, first, c.output).isEmpty()) << c.text;
        const QString written = serialStringToText(first, c.format, true);
        SerialString second;
        EXPECT_TRUE(textToSerialString(written, c.format, second, c.output).isEmpty()) << written.toStdString();
        EXPECT_EQ(second, first) << c.text << " -> " << written.toStdString();
        EXPECT_EQ(serialStringToText(second, c.format, true), written);
    }
}

TEST(SerialText, LongTextsStopAtTheLargestPayload)
{
    SerialString s;
    const QStringList messages = textToSerialString(QString(70000, QLatin1Char('a')), 0, s, false);
    EXPECT_EQ(s.bytes.size(), std::size_t(MaxSerialStringBytes));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QLatin1String("65535")));

    // A wildcard whose placeholders would pass the end is refused with the same message.
    const QStringList full = textToSerialString(QString(65530, QLatin1Char('a')) + QLatin1String("<10d>b"), 0, s, false);
    EXPECT_EQ(s.bytes.size(), 65530u);
    EXPECT_TRUE(s.wildcards.empty());
    EXPECT_EQ(full.size(), 1);

    // A wildcard of no bytes still fits at the very end, at position 65535.
    textToSerialString(QString(65535, QLatin1Char('a')) + QLatin1String("<0d>"), 0, s, false);
    ASSERT_EQ(s.wildcards.size(), 1u);
    EXPECT_EQ(s.wildcards.front().position, 65535);
}

TEST(SerialText, HostileTextsCostLinearTimeAndFewMessages)
{
    const qsizetype size = 1 << 20;
    const QString texts[] = {
        QString(size, QLatin1Char('x')),                    // a message per character in hex
        QString(size, QLatin1Char('<')) + QLatin1Char('>'), // one token of a megabyte
        QString(size, QLatin1Char('.')),                    // empty decimal parts
        QStringLiteral("<q>").repeated(size / 3),           // a bad token after another
        QString(size, QLatin1Char('<')),                    // unterminated at once
    };
    for (const QString& text : texts) {
        for (int format = 0; format < 4; ++format) {
            SerialString s;
            const QStringList messages = textToSerialString(text, format, s, format == 3);
            EXPECT_LE(messages.size(), 101);
            EXPECT_LE(s.bytes.size(), std::size_t(MaxSerialStringBytes));
            qsizetype total = 0;
            for (const QString& m : messages)
                total += m.size();
            EXPECT_LE(total, 4 * size) << "format " << format;
        }
    }
}

} // namespace
