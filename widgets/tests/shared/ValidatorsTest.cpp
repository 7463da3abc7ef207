// The byte-pattern and text-slot validators and the time text conversions, as a user types.

#include "widgets/SerialStringValidators.h"
#include "widgets/TimeTextConversions.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QValidator::State check(const QValidator& validator, QString text)
{
    int position = int(text.size());
    const QValidator::State state = validator.validate(text, position);
    EXPECT_EQ(position, int(text.size())) << "the position is left alone";
    return state;
}

struct Case {
    const char* text;
    QValidator::State state;
};

} // namespace

TEST(SerialStringValidators, HexadecimalForm)
{
    const HexSerialStringValidator v;
    for (const Case& c : {Case{"0A1B", QValidator::Acceptable}, Case{"0A<1,2d>FF", QValidator::Acceptable},
                          Case{"", QValidator::Acceptable}, Case{"<s>", QValidator::Acceptable},
                          Case{"0A1", QValidator::Intermediate}, Case{"0A<1,", QValidator::Intermediate},
                          Case{"<12x>", QValidator::Intermediate}, Case{"0A 1B", QValidator::Invalid},
                          Case{"0G", QValidator::Invalid}, Case{"<1:2x>", QValidator::Invalid}})
        EXPECT_EQ(check(v, QString::fromUtf8(c.text)), c.state) << c.text;
}

TEST(SerialStringValidators, DecimalForm)
{
    const DecimalSerialStringValidator v;
    for (const Case& c : {Case{"192.168.<x>.1", QValidator::Acceptable}, Case{"<2,3d>", QValidator::Acceptable},
                          Case{"255.0", QValidator::Acceptable}, Case{"256", QValidator::Intermediate},
                          Case{"10.", QValidator::Intermediate}, Case{"", QValidator::Intermediate},
                          Case{"1..2", QValidator::Intermediate}, Case{"10;20", QValidator::Invalid},
                          Case{"0A", QValidator::Invalid}})
        EXPECT_EQ(check(v, QString::fromUtf8(c.text)), c.state) << c.text;
}

TEST(TextSlotValidator, JudgesTagsEscapesAndScripts)
{
    const TextSlotValidator v;
    for (const Case& c : {Case{"Hello <name>", QValidator::Acceptable}, Case{"Hello <name", QValidator::Intermediate},
                          Case{"a > b", QValidator::Invalid}, Case{"a \\> b", QValidator::Acceptable},
                          Case{"a \\\\> b", QValidator::Invalid}, Case{"<a<b>", QValidator::Intermediate},
                          Case{"<a\\>", QValidator::Invalid}, Case{"Αθήνα Москва مرحبا", QValidator::Acceptable},
                          Case{"你好", QValidator::Invalid}, Case{"<你好>", QValidator::Acceptable},
                          Case{"emoji 😀", QValidator::Invalid}})
        EXPECT_EQ(check(v, QString::fromUtf8(c.text)), c.state) << c.text;
}

TEST(TextSlotValidator, FixupGivesAnAcceptableText)
{
    const TextSlotValidator v;
    const std::pair<const char*, const char*> cases[] = {
        {"a > b", "a  b"},       {"Hello <name", "Hello <name>"}, {"x你y", "xy"},
        {"<a<b>", "<ab>"},       {"<a\\>b", "<a\\b>"},           {"<你>", "<你>"},
        {"ok 😀 ok", "ok  ok"},  {"a \\> b", "a \\> b"},
    };
    for (const auto& [in, out] : cases) {
        QString text = QString::fromUtf8(in);
        v.fixup(text);
        EXPECT_EQ(text, QString::fromUtf8(out)) << in;
        EXPECT_EQ(check(v, text), QValidator::Acceptable) << in;
    }
}

TEST(TimeTextConversions, HoursMinutesSeconds)
{
    const HourMinuteSecondTextConversion c;
    const std::pair<const char*, qint64> values[] = {{"1h30m", 5400000}, {"1.5h", 5400000}, {"90", 90000},
                                                     {"90s", 90000},     {"2m5", 125000},   {"2m", 120000},
                                                     {"h", 0},           {"", 0},           {"1h2m3.5s", 3723500},
                                                     {"596h31m23", 2147483000}};
    for (const auto& [text, ms] : values) {
        EXPECT_TRUE(c.acceptsText(QString::fromLatin1(text))) << text;
        EXPECT_EQ(c.toMilliseconds(QString::fromLatin1(text)), std::chrono::milliseconds(ms)) << text;
    }
    // Not of the form, or beyond what an input holds (no undefined conversion of a huge value).
    for (const char* text : {"1:30", "1H", "1m2h", "596h31m24", "99999999999999999999h", "1e400"}) {
        EXPECT_FALSE(c.acceptsText(QString::fromLatin1(text))) << text;
        EXPECT_EQ(c.toMilliseconds(QString::fromLatin1(text)), std::nullopt) << text;
    }
    EXPECT_EQ(c.toText(65432ms), QStringLiteral("1:05.43"));
    EXPECT_EQ(c.toText(3723000ms), QStringLiteral("1:02:03.00"));
    EXPECT_EQ(c.toText(0ms), QStringLiteral("0.00"));
    EXPECT_EQ(c.toText(2147483648ms), QStringLiteral("?"));
    EXPECT_EQ(c.toText(-1ms), QStringLiteral("?"));
}

TEST(TimeTextConversions, Timecode)
{
    TimecodeTextConversion c;
    const std::pair<const char*, qint64> values[] = {{"1:30", 90000}, {"1:02:03.45", 3723450}, {".5", 500},
                                                     {".05", 50},     {"13000", 5400000},      {"99", 99000},
                                                     {"130", 90000},  {"", 0}};
    for (const auto& [text, ms] : values)
        EXPECT_EQ(c.toMilliseconds(QString::fromLatin1(text)), std::chrono::milliseconds(ms)) << text;
    EXPECT_FALSE(c.acceptsText(QStringLiteral("12:00:00am")));
    EXPECT_FALSE(c.acceptsText(QStringLiteral("1.234")));
    EXPECT_EQ(c.toText(-1ms), QStringLiteral("?"));

    c.setAcceptAmPm(true);
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("12:00:00am")), 0ms);
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("1:00:00pm")), 46800000ms);
    EXPECT_FALSE(c.acceptsText(QStringLiteral("13:00:00pm")));

    QSignalSpy changed(&c, &MillisecondsTextConversion::conversionChanged);
    c.setFrameRate(25);
    c.setFrameRate(25);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("0:00:01.12")), 1480ms);
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("0:00:00.30")), 960ms) << "frame 30 counts as 24";
    EXPECT_EQ(c.toText(3723480ms), QStringLiteral("01:02:03.12"));
    c.setFractionDigits(3);
    c.setFrameRate(std::nullopt);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(c.toText(3723456ms), QStringLiteral("1:02:03.456"));
}

TEST(TimeTextConversions, BarsAndBeats)
{
    BeatTextConversion c;
    EXPECT_TRUE(c.acceptsText(QStringLiteral("1 | 1")));
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("1 | 1")), std::nullopt) << "no tempo, no time";
    c.setTempo(120);
    const std::pair<const char*, qint64> values[] = {{"1", 0}, {"2", 2000}, {"1 | 3", 1000}, {"1.2.5", 750}, {"0 | 0", 0}};
    for (const auto& [text, ms] : values)
        EXPECT_EQ(c.toMilliseconds(QString::fromLatin1(text)), std::chrono::milliseconds(ms)) << text;
    EXPECT_EQ(c.toText(0ms), QStringLiteral("1 | 1.00"));
    c.setZeroBased(true);
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("1 | 2")), 3000ms);
    c.setZeroBased(false);
    c.setTimeSignature({6, 8});
    EXPECT_EQ(c.toMilliseconds(QStringLiteral("1 | 2")), 250ms);
    c.setTimeSignature({0, 4});
    EXPECT_FALSE(c.acceptsText(QStringLiteral("2 | 1")));
    EXPECT_TRUE(c.acceptsText(QStringLiteral("0 | 3.5")));
}

TEST(MillisecondsInputValidator, ListOrderAndSignals)
{
    auto timecode = std::make_shared<TimecodeTextConversion>();
    auto hms = std::make_shared<HourMinuteSecondTextConversion>();
    MillisecondsInputValidator v;
    QSignalSpy lists(&v, &MillisecondsInputValidator::conversionsChanged);
    QSignalSpy primary(&v, &MillisecondsInputValidator::primaryConversionChanged);
    QString text = QStringLiteral("90s");
    int position = 0;
    EXPECT_EQ(v.validate(text, position), QValidator::Invalid) << "no conversions, nothing typed";

    v.setConversions({timecode, hms});
    v.setConversions({timecode, hms});
    EXPECT_EQ(lists.count(), 1);
    EXPECT_EQ(v.validate(text, position), QValidator::Acceptable);
    EXPECT_EQ(v.conversionForText(text), hms);
    EXPECT_EQ(v.conversionForText(QStringLiteral("1:30")), timecode);

    timecode->setFractionDigits(3);
    EXPECT_EQ(primary.count(), 1);
    v.setConversions({hms, timecode});
    EXPECT_EQ(lists.count(), 2);
    timecode->setFractionDigits(1);
    EXPECT_EQ(primary.count(), 1) << "the old primary is no longer followed";
    hms->setFractionDigits(1);
    EXPECT_EQ(primary.count(), 2);
}
