// The wildcard token reader: what each form stores, and the one message of each kind of fault.

#include "util/import_export/WildcardToken.h"

#include "programming/SerialString.h"

#include <gtest/gtest.h>

namespace {

struct TokenCase {
    const char* token;
    bool output;
    quint8 kind;
    quint16 length;
    quint32 range;
    quint16 variable;
};

TEST(WildcardToken, ReadsEveryForm)
{
    constexpr quint16 Open = TriggerWildcard::OpenLength;
    constexpr quint16 NoVar = TriggerWildcard::NoVariable;
    const TokenCase cases[] = {
        {"<s>", true, 3, Open, 0, NoVar},
        {"<S>", false, 3, Open, 0, NoVar},
        {"<5s>", false, 3, 5, 0, NoVar},
        {"<c>", false, 0, 1, 0, NoVar},
        {"<4C>", false, 0, 4, 0, NoVar},
        {"<9c>", false, 0, 4, 0, NoVar}, // limited to the largest count
        {"<d>", false, 1, 1, 0, NoVar},
        {"<12d>", false, 1, 10, 0, NoVar},
        {"<0d>", false, 1, 0, 0, NoVar},
        {"<65537d>", false, 1, 1, 0, NoVar}, // low 16 bits first, then the limit
        {"<x>", false, 2, 1, 0, NoVar},
        {"<X>", false, 2, 1, 0, NoVar},
        {"<X>", true, 4, 1, 0, NoVar},
        {"<1,3d:100>", true, 1, 3, 100, 0},
        {"<1,3d:100>", false, 1, 3, 100, NoVar}, // a trigger ignores the prefix
        {"<7,d>", true, 1, 1, 0, 6},
        {"<d:4294967295>", false, 1, 1, 4294967295u, NoVar},
    };
    for (const TokenCase& c : cases) {
        TriggerWildcard w;
        w.position = 77;
        const std::optional<QString> message = parseWildcard(QString::fromLatin1(c.token), w, c.output);
        EXPECT_FALSE(message) << c.token << ": " << message->toStdString();
        EXPECT_EQ(w.kind, c.kind) << c.token;
        EXPECT_EQ(w.length, c.length) << c.token;
        EXPECT_EQ(w.extra, c.range) << c.token;
        EXPECT_EQ(w.variable, c.variable) << c.token;
        EXPECT_EQ(w.position, 77) << c.token << ": the caller places the wildcard";
    }
}

TEST(WildcardToken, EachFaultHasItsMessage)
{
    const struct {
        const char* token;
        bool output;
        const char* message;
    } cases[] = {
        {"<0,d>", true, "\"0\" from \"<0,d>\" is an invalid variable index"},
        {"<4294967297,d>", true, "\"4294967297\" from \"<4294967297,d>\" is an invalid variable index"},
        {"<d:0>", false, "\"0\" is an invalid range value"},
        {"<d:4294967296>", false, "\"4294967296\" is an invalid range value"},
        {"<3q>", false, "\"q\" from \"<3q>\" not a valid wildcard type [cCdDxXsS]"},
        {"<5>", false, "\"5\" from \"<5>\" not a valid wildcard type [cCdDxXsS]"},
        {"<dx>", false, "\"<dx>\" contains extra wildcard types"},
        {"<ab!>", false, "\"ab!\" from \"<ab!>\" not a valid wildcard character"},
        {"<1,,d>", false, "\"<1,,d>\" is an incorrectly formatted wildcard"},
        {"<,d>", false, "\"<,d>\" is an incorrectly formatted wildcard"},
        {"<d:>", false, "\"<d:>\" is an incorrectly formatted wildcard"},
    };
    for (const auto& c : cases) {
        TriggerWildcard w;
        w.kind = 9;
        const std::optional<QString> message = parseWildcard(QString::fromLatin1(c.token), w, c.output);
        ASSERT_TRUE(message) << c.token;
        EXPECT_EQ(*message, QString::fromLatin1(c.message));
        EXPECT_EQ(w.kind, 9) << c.token << ": a refused token stores nothing";
    }
}

TEST(WildcardToken, HugeTokensReadInOnePass)
{
    // A megabyte of digits: the count keeps its low 16 bits, a variable or range fails cleanly.
    const QString digits(1 << 20, QLatin1Char('9'));
    TriggerWildcard w;
    EXPECT_FALSE(parseWildcard(QLatin1Char('<') + digits + QLatin1String("d>"), w, false));
    EXPECT_EQ(w.length, 10);
    EXPECT_TRUE(parseWildcard(QLatin1Char('<') + digits + QLatin1String(",d>"), w, true));
    EXPECT_TRUE(parseWildcard(QLatin1String("<d:") + digits + QLatin1Char('>'), w, true));
    const QString letters = QLatin1Char('<') + QString(1 << 20, QLatin1Char('q')) + QLatin1Char('>');
    const std::optional<QString> message = parseWildcard(letters, w, false);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->endsWith(QLatin1String("not a valid wildcard character")));
}

} // namespace
