#include "nimbet_widgets/input/LineEditValidator.h"
#include "nimbet_widgets/input/MultiSlider.h"
#include "nimbet_widgets/input/NimbetSlider.h"
#include "nimbet_widgets/input/SliderSpinBoxHelper.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

#include <limits>

TEST(SliderSpinBoxHelper, MapsBothWaysAndReportsTheSliderPosition)
{
    NimbetSlider slider(Qt::Horizontal);
    QSpinBox spin;
    SliderSpinBoxHelper helper(&slider, &spin);
    helper.setRange(0, 100, 0, 255);
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);

    slider.setValue(50);
    EXPECT_EQ(spin.value(), 128); // (50 * 255 + 50) / 100
    spin.setValue(128);
    EXPECT_EQ(slider.value(), 50); // (128 * 100 + 127) / 255
    spin.setValue(200);
    EXPECT_EQ(slider.value(), 78);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 78); // the slider position, after typing too

    helper.setValue(10);
    EXPECT_EQ(spin.value(), 26);
    EXPECT_EQ(changed.count(), 3);

    // clear shows no value and emits nothing from either widget.
    changed.clear();
    QSignalSpy sliderChanged(&slider, &QAbstractSlider::valueChanged);
    QSignalSpy spinChanged(&spin, &QSpinBox::valueChanged);
    helper.clear();
    EXPECT_TRUE(slider.hasMultipleValues());
    EXPECT_EQ(spin.text(), QString());
    EXPECT_EQ(changed.count() + sliderChanged.count() + spinChanged.count(), 0);
    helper.setValue(0); // the slider's minimum again: it still leaves the no-value state
    EXPECT_FALSE(slider.hasMultipleValues());

    helper.setPageStep(51);
    EXPECT_EQ(slider.pageStep(), 20);
}

TEST(SliderSpinBoxHelper, EqualEndsAndWideRangesMapSafely)
{
    struct Case {
        int sliderMin, sliderMax, spinMin, spinMax, slider, expectedSpin;
    };
    constexpr int Min = std::numeric_limits<int>::min();
    constexpr int Max = std::numeric_limits<int>::max();
    const Case cases[] = {
        {0, 100, 7, 7, 40, 7},           // an empty spin range gives its minimum
        {0, 100, Min, Max, 100, Max},    // spans beyond 32 bits
        {0, 100, Min, Max, 0, Min},
        {-50, 50, 0, 1000, 0, 500},
    };
    for (const Case& c : cases) {
        QSlider slider;
        QSpinBox spin;
        SliderSpinBoxHelper helper(&slider, &spin);
        helper.setRange(c.sliderMin, c.sliderMax, c.spinMin, c.spinMax);
        EXPECT_EQ(helper.sliderToSpin(c.slider), c.expectedSpin) << c.spinMin << ".." << c.spinMax;
    }
    QSlider slider;
    QSpinBox spin;
    SliderSpinBoxHelper helper(&slider, &spin);
    helper.setRange(5, 5, 0, 255);
    EXPECT_EQ(helper.sliderToSpin(5), 0);
    EXPECT_EQ(helper.spinToSlider(200), 5);
    helper.setRange(Min, Max, 0, 10);
    EXPECT_EQ(helper.spinToSlider(10), Max);
    EXPECT_EQ(helper.spinToSlider(0), Min);
}

TEST(SliderDoubleSpinBoxHelper, SnapsToTheValueStep)
{
    NimbetSlider slider(Qt::Horizontal);
    QDoubleSpinBox spin;
    spin.setDecimals(3);
    SliderDoubleSpinBoxHelper helper(&slider, &spin);
    slider.setRange(0, 100);
    {
        const QSignalBlocker blocker(&slider);
        slider.setValue(50);
    }
    helper.setRange(0, 100, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(spin.value(), 0.5);

    helper.setRange(0, 100, 0.0, 10.0);
    helper.setValueStep(0.5);
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);
    spin.setValue(1.3);
    EXPECT_DOUBLE_EQ(spin.value(), 1.5);
    spin.setValue(1.25); // halves away from zero
    EXPECT_DOUBLE_EQ(spin.value(), 1.5);
    EXPECT_EQ(slider.value(), 15);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toInt(), 15);

    helper.setValueStep(1.0); // no snapping
    spin.setValue(1.3);
    EXPECT_DOUBLE_EQ(spin.value(), 1.3);
    helper.setValueStep(0.0); // not a step: no snapping, no division by zero
    spin.setValue(2.7);
    EXPECT_DOUBLE_EQ(spin.value(), 2.7);

    QSignalSpy sliderChanged(&slider, &QAbstractSlider::valueChanged);
    changed.clear();
    helper.clear();
    EXPECT_TRUE(slider.hasMultipleValues());
    EXPECT_EQ(changed.count() + sliderChanged.count(), 0);
}

TEST(LineEditValidator, TintsByVerdictAndRefusesWhenStrict)
{
    QLineEdit edit;
    LineEditValidator validator(&edit);
    const auto base = [&] { return edit.palette().color(QPalette::Active, QPalette::Base); };
    QString text = QStringLiteral("anything");
    int position = 0;
    EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable); // fresh: accepts all
    EXPECT_EQ(base(), QColor(255, 255, 255));

    validator.setAcceptablePattern(QStringLiteral("[0-9]+"));
    text = QStringLiteral("12");
    EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
    EXPECT_EQ(base(), QColor(255, 255, 255));
    text = QStringLiteral("12a");
    EXPECT_EQ(validator.validate(text, position), QValidator::Intermediate);
    EXPECT_EQ(base(), QColor(240, 200, 200));
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Base), QColor(240, 200, 200));
    text.clear();
    EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
    validator.acceptEmpty = false;
    EXPECT_NE(validator.validate(text, position), QValidator::Acceptable);

    validator.setIntermediatePattern(QStringLiteral("[0-9]+[a-f]?"));
    text = QStringLiteral("12a");
    EXPECT_EQ(validator.validate(text, position), QValidator::Intermediate);
    EXPECT_EQ(base(), QColor(255, 225, 220));

    validator.setIntermediatePattern(QString()); // becomes the whole-text pattern for "]"
    text = QStringLiteral("]");
    EXPECT_EQ(validator.validate(text, position), QValidator::Intermediate);
    EXPECT_EQ(base(), QColor(255, 225, 220));

    validator.strict = true;
    text = QStringLiteral("12a");
    position = 1;
    EXPECT_EQ(validator.validate(text, position), QValidator::Invalid);
    EXPECT_EQ(position, 3);

    // Typing through the line edit: the strict validator refuses the letter.
    edit.clear();
    validator.acceptEmpty = true;
    QTest::keyClicks(&edit, QStringLiteral("12x3"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
}

TEST(LineEditValidator, HostilePatternsNeitherCrashNorStall)
{
    QLineEdit edit;
    LineEditValidator validator(&edit);
    validator.setAcceptablePattern(QStringLiteral("(a+)+$"));
    QString text = QString(4000, QChar(u'a')) + QStringLiteral("b");
    int position = 0;
    QElapsedTimer timer;
    timer.start();
    // Catastrophic backtracking is cut off by the match limit: no match, not a hang.
    EXPECT_EQ(validator.validate(text, position), QValidator::Intermediate);
    EXPECT_LT(timer.elapsed(), 5000);

    const QString invalid[] = {QStringLiteral("(unclosed"), QStringLiteral("a{2,1}"), QStringLiteral("(*LIMIT_MATCH=999999999)a"),
                               QStringLiteral(")|(")};
    for (const QString& pattern : invalid) {
        validator.setAcceptablePattern(pattern);
        text = QStringLiteral("a");
        EXPECT_NE(validator.validate(text, position), QValidator::Acceptable) << pattern.toStdString();
    }
}

TEST(LineEditValidator, HintShowsOnceAsPlainTextAndHidesWhenAcceptable)
{
    QLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    LineEditValidator validator(&edit);
    validator.setAcceptablePattern(QStringLiteral("[0-9]+"));
    validator.setHint(QStringLiteral("<b>digits</b> only"));
    QString text = QStringLiteral("x");
    int position = 0;
    validator.validate(text, position);
    ASSERT_TRUE(QToolTip::isVisible());
    const QString shown = QToolTip::text();
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;b&gt;digits&lt;/b&gt;"))) << shown.toStdString();
    validator.setHint(QStringLiteral("second"));
    validator.validate(text, position); // one already up: not shown again
    EXPECT_EQ(QToolTip::text(), shown);
    text = QStringLiteral("7");
    validator.validate(text, position);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST(MultiSlider, StatesAndRepeatedValues)
{
    MultiSlider slider(0, 100, 10, 40, Qt::Horizontal);
    EXPECT_EQ(slider.state(), MultiSlider::SingleValue);
    EXPECT_EQ(slider.value(), 40);
    QSignalSpy changed(&slider, &QAbstractSlider::valueChanged);
    slider.setValue(40); // the same value is confirmed once
    EXPECT_EQ(changed.count(), 1);
    std::vector<int> values{10, 50, 90};
    slider.setMultipleValues(values);
    EXPECT_EQ(slider.state(), MultiSlider::MultipleValues);
    EXPECT_EQ(slider.values(), values);

    slider.clear();
    EXPECT_EQ(slider.state(), MultiSlider::NoValue);
    EXPECT_EQ(slider.value(), 40);
    slider.resize(300, 30);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    changed.clear();
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 2, 15));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_GT(changed.at(0).at(0).toInt(), 90);
    EXPECT_EQ(slider.state(), MultiSlider::NoValue); // until the owner sets one
    const QImage image = slider.grab().toImage();
    EXPECT_FALSE(image.isNull());
}
