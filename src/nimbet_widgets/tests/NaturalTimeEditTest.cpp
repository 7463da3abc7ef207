#include "nimbet_widgets/input/NaturalTimeEditWidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

struct TimeCase {
    const char* text;
    int frameRate;
    bool amPm;
    int expected;
};

// Validates the text as typing would and returns the parsed time, or -1 when it is not acceptable.
int parsed(const QString& input, int frameRate = 0, bool amPm = false)
{
    NaturalTimeValidator validator(true);
    validator.setFrameRate(frameRate);
    validator.setAmPmAllowed(amPm);
    QString text = input;
    int pos = int(text.size());
    if (validator.validate(text, pos) != QValidator::Acceptable)
        return -1;
    return validator.parsedTime();
}

} // namespace

TEST(NaturalTimeValidator, ParsesEveryForm)
{
    const TimeCase cases[] = {
        {"", 0, false, 0},
        {"1:", 0, false, 60000},
        {"1:2:3", 0, false, 3723000},
        {"5:75", 0, false, 375000},
        {"90", 0, false, 90000},
        {"130", 0, false, 90000},
        {"13000", 0, false, 5400000},
        {"1.5", 0, false, 1500},
        {"1.05", 0, false, 1050},
        {"1.50", 0, false, 1500},
        {"1.234", 0, false, 1230},
        {"1.5h", 0, false, 5400000},
        {"2.5m", 0, false, 150000},
        {"1h2m3.4s", 0, false, 3723400},
        {"90m", 0, false, 5400000},
        {"10.12", 25, false, 10480},
        {"0.30", 25, false, 960},
        {"12am", 0, true, 0},
        {"12pm", 0, true, 12 * 3600000},
        {"12.30am", 0, true, 30 * 60000},
        {"7.30pm", 0, true, 19 * 3600000 + 30 * 60000},
        {"7.5pm", 0, true, 19 * 3600000 + 5 * 60000},
        {"7.75pm", 0, true, 19 * 3600000 + 750},
        {"7:30:15.5pm", 0, true, 19 * 3600000 + 30 * 60000 + 15500},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(parsed(QString::fromLatin1(c.text), c.frameRate, c.amPm), c.expected) << c.text;
}

TEST(NaturalTimeValidator, RefusesUpperCaseAndTotalsBeyondThirtyTwoBits)
{
    NaturalTimeValidator validator(true);
    validator.setAmPmAllowed(true);
    QString text = QStringLiteral("7PM");
    int pos = 3;
    EXPECT_EQ(validator.validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("7P");
    pos = 2;
    EXPECT_EQ(validator.validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("7p");
    pos = 2;
    EXPECT_EQ(validator.validate(text, pos), QValidator::Intermediate);

    // 596:31:23.64 is the last time below the no-value marker; a step further must not wrap.
    EXPECT_EQ(parsed(QStringLiteral("596:31:23.64")), 2147483640);
    EXPECT_EQ(parsed(QStringLiteral("596:31:23.65")), -1);
    EXPECT_EQ(parsed(QStringLiteral("597:0:0")), -1);
    EXPECT_EQ(parsed(QStringLiteral("1000h")), -1);
    EXPECT_EQ(parsed(QStringLiteral("99999999")), -1);
    EXPECT_EQ(parsed(QStringLiteral("1e300h")), -1);
    EXPECT_EQ(parsed(QStringLiteral("99999999999999999999h")), -1);
    // A number too large for 32 bits counts as 0.
    EXPECT_EQ(parsed(QStringLiteral("99999999999:5")), 5000);
}

TEST(NaturalTimeEditWidget, ShowsCanonicalTextAndEmitsOncePerDistinctValue)
{
    NaturalTimeEditWidget edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_EQ(edit.text(), QStringLiteral("0.00"));
    QSignalSpy changed(&edit, &NaturalTimeEditWidget::timeChanged);

    edit.setTime(65000);
    EXPECT_EQ(edit.text(), QStringLiteral("1:05.00"));
    EXPECT_EQ(changed.count(), 0);

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("90m"));
    // '9' gives 9 s, '90' gives 90 s, '90m' gives 90 min: one signal per distinct value.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 9000);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 90000);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 5400000);
    EXPECT_EQ(edit.text(), QStringLiteral("90m"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("1:30:00.00"));
    EXPECT_EQ(edit.time(), 5400000);
    EXPECT_EQ(changed.count(), 3);

    // The same value again emits nothing.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1.5h"));
    EXPECT_EQ(changed.last().at(0).toInt(), 5400000);
    const qsizetype before = changed.count();
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(changed.count(), before);

    // Refused keys never reach the text.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("7PM"));
    EXPECT_EQ(edit.text(), QStringLiteral("7"));
}

TEST(NaturalTimeEditWidget, FramesPrecisionCompactAndNoValue)
{
    NaturalTimeEditWidget edit(90500, 1, nullptr);
    EXPECT_EQ(edit.text(), QStringLiteral("1:30.5"));
    edit.setPrecision(3);
    EXPECT_EQ(edit.text(), QStringLiteral("1:30.500"));
    edit.setCompact(false);
    EXPECT_EQ(edit.text(), QStringLiteral("00:01:30.500"));
    edit.setFrameRate(25);
    EXPECT_EQ(edit.text(), QStringLiteral("00:01:30.13"));

    edit.setTime(NaturalTimeEditWidget::NoTime);
    EXPECT_TRUE(edit.text().isEmpty());
    edit.setTime(1000);
    edit.clear();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(edit.hasTime());
    edit.setText(QStringLiteral("5"));
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_GT(edit.sizeHint().width(), edit.fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")));
}

TEST(NaturalTimeEditWidget, TwelveHourEntry)
{
    NaturalTimeEditWidget edit;
    edit.timeValidator()->setAmPmAllowed(true);
    edit.setCompact(false);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy changed(&edit, &NaturalTimeEditWidget::timeChanged);
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("7.30pm"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.time(), 19 * 3600000 + 30 * 60000);
    EXPECT_EQ(edit.text(), QStringLiteral("19:30:00.00"));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toInt(), 19 * 3600000 + 30 * 60000);
}

TEST(NaturalTimeEditWidget, TheClickThatEntersTheFieldSelectsItsText)
{
    QWidget window;
    auto* edit = new NaturalTimeEditWidget(65000, 2, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1:05.00"));
    // Only the entering click selects everything.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    EXPECT_TRUE(edit->selectedText().isEmpty());
}
