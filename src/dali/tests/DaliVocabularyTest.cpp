#include "dali/DaliVocabulary.h"

#include <gtest/gtest.h>

namespace {

TEST(DaliVocabulary, Names)
{
    struct Case { QString (*name)(quint8); int value; const char* text; };
    const Case cases[] = {
        {daliTxCommandName, 0, "Direct Level"}, {daliTxCommandName, 7, "Set XY Colour"},
        {daliTxCommandName, 9, "Set RGBWA Colour"}, {daliTxCommandName, 10, "Timing"},
        {daliTxCommandName, 11, "Unknown"}, {daliTxCommandName, 255, "Unknown"},
        {daliStandardCommandName, 0, "Off"}, {daliStandardCommandName, 8, "Step up and on"},
        {daliStandardCommandName, 9, "Unknown"},
        {daliLightSensorCommandName, 112, "Set light regulation point"},
        {daliLightSensorCommandName, 114, "Unknown"},
        {daliLightSensorCommandName, 118, "Send luminance values (disable)"},
        {daliMotionCommandName, 101, "Off"}, {daliMotionCommandName, 107, "unused"},
        {daliMotionCommandName, 108, "Motion Detected"}, {daliMotionCommandName, 100, "Unknown"},
        {daliMotionSensorCommandName, 119, "Send motion events (enable)"},
        {daliMotionSensorCommandName, 120, "Send motion events (disable)"},
        {daliMotionSensorCommandName, 121, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name(quint8(c.value)), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(daliDimmingCurveName(0), QStringLiteral("DALI Native"));
    EXPECT_EQ(daliDimmingCurveName(1), QStringLiteral("Linear"));
    EXPECT_EQ(daliDimmingCurveName(-1), QStringLiteral("Unknown"));
}

TEST(DaliVocabulary, FadeTables)
{
    struct Case { int centiseconds; int code; };
    const Case codes[] = {{69, 0}, {70, 1}, {99, 1}, {100, 2}, {559, 6}, {560, 7}, {9049, 14},
                          {9050, 15}, {1000000, 15}, {-5, 0}, {0, 0}};
    for (const Case& c : codes)
        EXPECT_EQ(daliFadeTimeCode(c.centiseconds), c.code) << c.centiseconds;
    EXPECT_EQ(daliFadeTimeSeconds(0), 0.0f);
    EXPECT_EQ(daliFadeTimeSeconds(16), 0.0f);
    EXPECT_EQ(daliFadeTimeSeconds(15), 90.5f);
    EXPECT_EQ(daliFadeTimeSeconds(1), 0.7f);
    EXPECT_EQ(daliFadeRate(1), 357.8f);
    EXPECT_EQ(daliFadeRate(15), 2.8f);
    EXPECT_EQ(daliFadeRate(-1), 0.0f);
    // Each code's fade time lands on that code.
    for (int code = 1; code <= 15; ++code)
        EXPECT_EQ(daliFadeTimeCode(int(std::lround(daliFadeTimeSeconds(code) * 100))), code);
}

TEST(DaliVocabulary, AddressTexts)
{
    struct Case { int address; quint16 variable; const char* text; };
    const Case cases[] = {
        {0x40, Dali::NoVariable, "address 1"}, {0x45, Dali::NoVariable, "address 6"},
        {0x7F, Dali::NoVariable, "address 64"}, {0x8F, Dali::NoVariable, "group 15"},
        {0x80, Dali::NoVariable, "group 0"}, {0xC0, Dali::NoVariable, "all ballasts"},
        {0x40 | Dali::AnyFlag, Dali::NoVariable, "any address"},
        {0x80 | Dali::AnyFlag, 3, "any group"}, {0x83, 4, "group from variable 5"},
        {0x41, 0, "address from variable 1"}, {0x05, Dali::NoVariable, "%1"},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("%1");
        EXPECT_EQ(daliAddressText(text, c.address, c.variable), QString::fromLatin1(c.text)) << c.address;
    }
    QString sentence = QStringLiteral("%1 receives %2 for %3").arg(QStringLiteral("Lobby"), QStringLiteral("50%"));
    daliAddressText(sentence, 0x45, Dali::NoVariable);
    EXPECT_EQ(sentence, QStringLiteral("Lobby receives 50% for address 6"));
}

TEST(DaliVocabulary, LevelsAndQueue)
{
    struct Case { int level; int curve; int arc; };
    const Case cases[] = {{0, 1, 0}, {1, 1, 51}, {2, 1, 77}, {127, 1, 229}, {254, 1, 254},
                          {255, 1, 254}, {200, 0, 200}, {255, 0, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(daliApplyDimmingCurve(quint8(c.level), c.curve), c.arc) << c.level << "/" << c.curve;

    testing::internal::CaptureStderr();
    EXPECT_EQ(daliApplyDimmingCurve(10, 2), 0);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Unhandled DimmingCurve conversion"), std::string::npos);
    EXPECT_NE(reported.find("in file dali"), std::string::npos);

    EXPECT_EQ(daliPackFadeByte(255, true), 0x50);
    EXPECT_EQ(daliPackFadeByte(7, false), 0x07);
    EXPECT_EQ(daliPackFadeByte(0, true), 0x40);
    quint8 value = 0;
    bool flag = false;
    EXPECT_EQ(daliUnpackFadeByte(0x50, value, flag), 16);
    EXPECT_EQ(value, 255);
    EXPECT_TRUE(flag);
    daliUnpackFadeByte(0x07, value, flag);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(flag);

    EXPECT_EQ(daliCommandSendTime({0, 0, Dali::DirectLevel}), 30);
    EXPECT_EQ(daliCommandSendTime({0, 0, Dali::NoCommand}), 30);
    EXPECT_EQ(daliCommandSendTime({0, 0, Dali::SetXyColour}), 320);
    EXPECT_EQ(daliCommandSendTime({0, 0, Dali::SetColourTemperature}), 220);
    EXPECT_EQ(daliCommandSendTime({0, 0, Dali::SetRgbwaColour}), 360);
    EXPECT_TRUE((DaliQueueKey{-1, 9, 9} < DaliQueueKey{0, 0, 0}));
    EXPECT_TRUE((DaliQueueKey{0, 1, 9} < DaliQueueKey{0, 2, 0}));
    EXPECT_TRUE((DaliQueueKey{0, 200, 1} < DaliQueueKey{0, 200, 2}));
    EXPECT_FALSE((DaliQueueKey{0, 200, 2} < DaliQueueKey{0, 200, 2}));
}

} // namespace
