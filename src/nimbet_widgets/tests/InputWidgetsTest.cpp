#include "nimbet_widgets/TranslatableWidget.h"
#include "nimbet_widgets/input/NimbetDoubleSpinBox.h"
#include "nimbet_widgets/input/NimbetSlider.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyleOptionSlider>

#include <gtest/gtest.h>

TEST(NimbetDoubleSpinBox, TrimsZerosAndStepsFromEmpty)
{
    QLocale::setDefault(QLocale::c());
    NimbetDoubleSpinBox box;
    box.setDecimals(3);
    box.setRange(-5, 5);
    box.setOption(NimbetDoubleSpinBox::TrimTrailingZeros, true);
    EXPECT_EQ(box.textFromValue(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(box.textFromValue(0), QStringLiteral("0"));
    EXPECT_EQ(box.textFromValue(3.25), QStringLiteral("3.25"));

    box.setValue(-5);
    box.clear();
    EXPECT_TRUE(box.isEmpty());
    QSignalSpy changed(&box, &QDoubleSpinBox::valueChanged);
    box.stepBy(1);
    EXPECT_EQ(changed.count(), 1); // the minimum, reported even though it was the value already
    EXPECT_EQ(box.value(), -5);
    EXPECT_FALSE(box.isEmpty());

    box.setOption(NimbetDoubleSpinBox::StepWhenEmpty, true);
    box.clear();
    QSignalSpy stepped(&box, &NimbetDoubleSpinBox::valueStepped);
    box.stepBy(-2);
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toDouble(), -2.0);
    EXPECT_TRUE(box.isEmpty());
}

TEST(NimbetSlider, SnapsToTheDefaultUnlessAltIsHeld)
{
    NimbetSlider slider(Qt::Horizontal);
    slider.setRange(0, 200);
    slider.resize(420, 30);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    slider.setDefaultValue(100);
    EXPECT_FALSE(slider.statusTip().isEmpty());

    // Find a pixel 3 pixels off the default's position that maps to another value without snapping.
    int defaultPixel = -1;
    for (int p = 0; p < slider.width() && defaultPixel < 0; ++p) {
        if (slider.valueFromPixel(p, false) == 100)
            defaultPixel = p;
    }
    ASSERT_GE(defaultPixel, 0);
    EXPECT_EQ(slider.valueFromPixel(defaultPixel + 3, true), 100);
    EXPECT_NE(slider.valueFromPixel(defaultPixel + 3, false), 100);

    slider.setValue(10);
    slider.setMultipleValues(true);
    EXPECT_TRUE(slider.hasMultipleValues());
    slider.setValue(20);
    EXPECT_FALSE(slider.hasMultipleValues());
    slider.resetToDefault();
    EXPECT_EQ(slider.value(), 100);

    slider.setDefaultValue(NimbetSlider::NoDefault);
    EXPECT_TRUE(slider.statusTip().isEmpty());
}

namespace {

class CountingWidget : public TranslatableWidget<QWidget> {
public:
    int calls = 0;
    bool blockedDuring = false;
    void retranslate() override
    {
        ++calls;
        blockedDuring = signalsBlocked();
    }
};

} // namespace

TEST(TranslatableWidget, RetranslatesOnPolishAndLanguageChangeWithSignalsBlocked)
{
    CountingWidget widget;
    EXPECT_EQ(widget.calls, 0);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&widget, &change);
    EXPECT_EQ(widget.calls, 1);
    EXPECT_TRUE(widget.blockedDuring);
    EXPECT_FALSE(widget.signalsBlocked());
    widget.blockSignals(true);
    QCoreApplication::sendEvent(&widget, &change);
    EXPECT_TRUE(widget.signalsBlocked());
    widget.blockSignals(false);
    QEvent other(QEvent::FontChange);
    QCoreApplication::sendEvent(&widget, &other);
    EXPECT_EQ(widget.calls, 2);
}
