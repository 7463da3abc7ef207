#include "nimbet_core/DurationText.h"

#include <gtest/gtest.h>

namespace {

TEST(DurationText, ClockForm)
{
    struct Case { int ms; unsigned precision; bool frames; bool compact; const char* text; };
    const Case cases[] = {
        {3723456, 2, false, false, "01:02:03.45"},
        {5000, 2, false, true, "5.00"},
        {65000, 3, false, true, "1:05.000"},
        {3605000, 0, false, true, "1:00:05"},
        {36000000, 0, false, false, "10:00:00"},
        {1234, 25, true, false, "00:00:01.06"},
        {999, 25, true, false, "00:00:00.25"},
        {1999, 1, false, true, "1.9"},
        {0, 0, false, false, "00:00:00"},
        {0, 0, false, true, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Time::millisecsToText(c.ms, c.precision, c.frames, c.compact), QString::fromLatin1(c.text))
            << c.ms << " " << c.precision;
}

TEST(DurationText, UnitForm)
{
    struct Case { int ms; unsigned precision; const char* text; };
    const Case cases[] = {
        {3725678, 2, "1h 2m 5.68s"},
        {60000, 2, "1m"},
        {1500, 0, "2s"},
        {0, 0, ""},
        {5600, 2, "5.6s"},
        {5080, 2, "5.08s"},
        {90061000, 0, "1d 1h 1m 1s"},
        {450, 1, "0.5s"},
        {2147483647, 0, "24d 20h 31m 24s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Time::millisecsToExactText(c.ms, c.precision), QString::fromLatin1(c.text)) << c.ms;
}

TEST(DurationText, Centiseconds)
{
    EXPECT_EQ(_hMSDToCentisecs(1, 2, 3, 4), 372340);
    unsigned h = 9, m = 9, s = 9, d = 9;
    _centisecsToHMSD(372345, h, m, s, d);
    EXPECT_EQ((std::vector<unsigned>{h, m, s, d}), (std::vector<unsigned>{1, 2, 3, 4}));

    struct Case { int cs; const char* text; };
    const Case texts[] = {{105, "1.05s"}, {150, "1.5s"}, {6000, "1m"}, {0, "0s"},
                          {372300, "1h 2m 3s"}, {6050, "1m 0.5s"}};
    for (const Case& c : texts)
        EXPECT_EQ(_centisecsToString(c.cs), QString::fromLatin1(c.text)) << c.cs;

    struct Parse { const char* text; int cs; };
    const Parse parses[] = {
        {"1h 2m 3", 372300}, {"90", 9000}, {"30h", 0}, {"25h 0m 0", 8640000},
        {"garbage", 0}, {"99999999999", 0}, {"2m", 0}, {"", 0},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(_stringToCentisecs(QString::fromLatin1(p.text)), p.cs) << p.text;
}

} // namespace
