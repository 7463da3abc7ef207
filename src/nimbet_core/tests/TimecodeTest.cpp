#include "nimbet_core/Timecode.h"

#include <gtest/gtest.h>

namespace {

TEST(Timecode, Texts)
{
    struct Case { int ms; unsigned format; const char* text; };
    const Case cases[] = {
        {0, 0, "00:00:00.00"}, {0, 1, "00:00:00.00"}, {0, 3, "00:00:00.00"},
        {1, 1, "00:00:00.01"}, {40, 1, "00:00:00.01"}, {41, 1, "00:00:00.02"},
        {999, 0, "00:00:01.00"}, {3723500, 2, "01:02:03.15"}, {3723500, 9, "01:02:03.15"},
        {921600000, 1, "00:00:00.00"}, {59999, 1, "00:01:00.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timecodeText(c.ms, c.format), QString::fromLatin1(c.text)) << c.ms;

    TimecodeRecord record;
    timecodeFromMilliseconds(record, 3723500, 2);
    EXPECT_EQ(record.hours, 1);
    EXPECT_EQ(record.frames, 15);
    record.frames = 0xC5;
    EXPECT_EQ(timecodeRecordText(record), QStringLiteral("01:02:03.05"));
    clearTimecode(record);
    EXPECT_EQ(timecodeRecordText(record), QStringLiteral("00:00:00.00"));
}

TEST(Timecode, NamesAndRates)
{
    struct Case { int format; const char* name; int rate; };
    const Case cases[] = {{0, "Film24", 24}, {1, "EBU25", 25}, {2, "NTSC30", 30},
                          {3, "SMPTE30", 30}, {4, "Unknown", 30}, {5, "Unknown", 0},
                          {7, "Unknown", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(timecodeFormatName(unsigned(c.format)), QString::fromLatin1(c.name));
        EXPECT_EQ(timecodeFrameRate(c.format), c.rate);
    }
    EXPECT_EQ(timecodeFrameRate(-1), 0);

    EXPECT_EQ(serialParityName(SerialPort::NoParity), QStringLiteral("None"));
    EXPECT_EQ(serialParityName(SerialPort::OddParity), QStringLiteral("Odd"));
    EXPECT_EQ(serialParityName(SerialPort::EvenParity), QStringLiteral("Even"));
    EXPECT_EQ(serialParityName(3), QString());
}

} // namespace
