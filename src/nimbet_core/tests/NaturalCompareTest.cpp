#include "nimbet_core/NaturalCompare.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(NaturalCompare, Comparisons)
{
    struct Case { const char* a; const char* b; int mode; int result; };
    const Case cases[] = {
        {"file9", "file10", 1, -1}, {"file10", "file9", 1, 1}, {"file10", "file10", 1, 0},
        {"File", "file", 1, -1}, {"File", "file", 0, 0}, {"File", "file", 2, -1},
        {"file", "File", 2, 1}, {"File", "file", 7, -1},
        {"a2", "a10", 1, -1}, {"a02", "a1", 1, -1}, {"a1", "a02", 1, 1}, {"a01", "a010", 1, -1},
        {"a  b", "a b", 1, 1}, {"a b", "a  b", 1, -1}, {"a1b", "a1", 1, 1}, {"a1", "a1b", 1, -1},
        {"x 10", "x 9", 1, 1}, {"", "", 1, 0}, {"", "a", 1, -1}, {"abc", "abd", 0, -1},
        {"ABC", "abd", 0, -1}, {"007", "7", 1, -1}, {"12a", "012a", 1, 1},
        {"item\u0662", "item\u0661", 1, 1}, // Arabic-Indic digits count as digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(naturalCompareWithMode(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.mode), c.result)
            << c.a << " / " << c.b << " mode " << c.mode;
    EXPECT_EQ(naturalCompare(QStringLiteral("File"), QStringLiteral("file")), -1);
    EXPECT_EQ(naturalCompareNoCase(QStringLiteral("File"), QStringLiteral("file")), 0);
    EXPECT_EQ(naturalCompareNoCaseFirst(QStringLiteral("File"), QStringLiteral("file")), -1);
}

TEST(NaturalCompare, SortsMixedList)
{
    QStringList names = {QStringLiteral("Fixture 10"), QStringLiteral("fixture 2"),
                         QStringLiteral("Fixture 1"), QStringLiteral("Fixture 02"),
                         QStringLiteral("Bar"), QStringLiteral("Fixture 9b"),
                         QStringLiteral("Fixture 9a")};
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return naturalCompareNoCase(a, b) < 0;
    });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bar"), QStringLiteral("Fixture 02"),
                                  QStringLiteral("Fixture 1"), QStringLiteral("fixture 2"),
                                  QStringLiteral("Fixture 9a"), QStringLiteral("Fixture 9b"),
                                  QStringLiteral("Fixture 10")}));
}

TEST(NumberRanges, ParseAndPrint)
{
    struct Parse { const char* text; bool ok; NumberRangeList ranges; };
    const Parse parses[] = {
        {"5-2", true, {{2, 5}}}, {"1--3", true, {{1, 3}}}, {"-5", false, {}}, {"5-", false, {}},
        {"70000", false, {}}, {"x-5", false, {}}, {"1,,2", true, {{1, 1}, {2, 2}}},
        {"", true, {}}, {"1-5, 7", true, {{1, 5}, {7, 7}}}, {"3, 9-x, 4", false, {{3, 3}}},
        {"1-2-3", false, {}}, {"65535", true, {{65535, 65535}}}, {"0-70000", false, {}},
    };
    for (const Parse& p : parses) {
        bool ok = !p.ok;
        EXPECT_EQ(parseNumberRanges(QString::fromLatin1(p.text), &ok), p.ranges) << p.text;
        EXPECT_EQ(ok, p.ok) << p.text;
    }

    struct Print { NumberSet numbers; const char* text; };
    const Print prints[] = {
        {{1, 2, 3, 4, 5, 7}, "1-5, 7"}, {{3}, "3"}, {{1, 3, 4}, "1, 3-4"}, {{}, ""},
        {{0, 65535}, "0, 65535"}, {{8, 9, 10, 20, 21}, "8-10, 20-21"},
    };
    for (const Print& p : prints)
        EXPECT_EQ(numberRangesText(p.numbers), QString::fromLatin1(p.text));

    EXPECT_EQ(expandNumberRanges({{1, 3}, {2, 5}, {9, 9}}), (NumberSet{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(expandNumberRanges({{65534, 65535}}), (NumberSet{65534, 65535}));
    bool ok = false;
    EXPECT_EQ(numberRangesText(expandNumberRanges(parseNumberRanges(QStringLiteral("7, 1-5"), &ok))),
              QStringLiteral("1-5, 7"));
}

} // namespace
