// The level editors in levels and percent, and the colour chase editor's steps.

#include "SharedWidgetsFixture.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/colour/ColourSlider.h"
#include "widgets/ColourChaseEditor.h"
#include "widgets/IntensityEditWidget.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

using namespace SharedWidgetsTest;

namespace {

class LevelEditors : public ::testing::Test {
protected:
    void setPercent(bool percent)
    {
        prefs.preferences->setValue(BrevixPreferences::IntensityUnit, percent ? 1 : 0);
    }
    TemporaryPreferences prefs;
};

// A chase whose pickers are only counted.
class CountingChase : public ColourChaseEditor {
public:
    using ColourChaseEditor::ColourChaseEditor;
    int opened = 0;
    std::vector<RGBData> updates;

protected:
    Popover::Handle createColourPicker(int, ColourButton*) override
    {
        ++opened;
        return {};
    }
    void updateColourPicker(const Popover::Handle&, const RGBData& colour) override { updates.push_back(colour); }
};

} // namespace

TEST_F(LevelEditors, PercentMapsHalfSliderTypedHundredAndShownValue)
{
    setPercent(true);
    IntensityEditWidget edit;
    ASSERT_EQ(edit.unit(), 1);
    EXPECT_EQ(edit.spinBox()->maximum(), 100);
    EXPECT_EQ(edit.spinBox()->suffix(), QStringLiteral("%"));
    QSignalSpy values(&edit, &IntensityEditWidget::valueChanged);

    emit edit.slider()->levelChanged(0.5f);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.last().at(0).value<quint16>(), 128);
    EXPECT_EQ(edit.spinBox()->value(), 50);

    edit.spinBox()->setValue(100);
    ASSERT_EQ(values.count(), 2);
    EXPECT_EQ(edit.value(), 255);
    EXPECT_FLOAT_EQ(edit.slider()->level(), 1.0f);

    edit.setValue(128);
    EXPECT_EQ(values.count(), 2) << "setValue emits nothing";
    EXPECT_EQ(edit.spinBox()->value(), 50);
    EXPECT_NEAR(edit.slider()->level(), 128.0 / 255.0, 1e-6);
}

TEST_F(LevelEditors, ValueAboveTheMaximumShowsNoValue)
{
    IntensityEditWidget edit;
    edit.setValue(300);
    EXPECT_EQ(edit.value(), 300);
    EXPECT_TRUE(edit.spinBox()->text().isEmpty());
    EXPECT_LT(edit.slider()->level(), 0.0f);
}

TEST_F(LevelEditors, MaximumChangesInLevelsKeepOrClampTheNumber)
{
    IntensityEditWidget edit;
    edit.setValue(200);
    QSignalSpy values(&edit, &IntensityEditWidget::valueChanged);
    edit.setMaximum(1000);
    EXPECT_EQ(values.count(), 0) << "the shown number still means the same level";
    EXPECT_EQ(edit.spinBox()->value(), 200);
    edit.setMaximum(100);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.last().at(0).value<quint16>(), 100);
    EXPECT_EQ(edit.spinBox()->value(), 100);
}

TEST_F(LevelEditors, ZeroMaximumNeverDividesByZero)
{
    for (bool percent : {false, true}) {
        setPercent(percent);
        IntensityEditWidget edit;
        edit.setMaximum(0);
        edit.setValue(0);
        EXPECT_EQ(edit.spinBox()->value(), 0);
        EXPECT_FLOAT_EQ(edit.slider()->level(), 0.0f);
        emit edit.slider()->levelChanged(0.7f);
        EXPECT_EQ(edit.value(), 0);
        setPercent(!percent);
        EXPECT_EQ(edit.spinBox()->value(), 0);
    }
}

TEST_F(LevelEditors, UnitSwitchesConvertEveryOpenEditorWithoutEmitting)
{
    IntensityEditWidget a;
    DirectParameterWidget b;
    a.setValue(255);
    b.setLevel(51);
    QSignalSpy aValues(&a, &IntensityEditWidget::valueChanged);
    QSignalSpy bLevels(&b, &DirectParameterWidget::levelChanged);

    setPercent(true);
    EXPECT_EQ(a.spinBox()->value(), 100);
    EXPECT_EQ(b.spinBox()->value(), 20);
    EXPECT_EQ(b.spinBox()->suffix(), QStringLiteral("%"));
    setPercent(false);
    EXPECT_EQ(a.spinBox()->value(), 255);
    EXPECT_EQ(b.spinBox()->value(), 51);
    EXPECT_EQ(a.value(), 255);
    EXPECT_EQ(aValues.count(), 0);
    EXPECT_EQ(bLevels.count(), 0);
}

TEST_F(LevelEditors, DirectParameterLevelsAndNoCommonValue)
{
    setPercent(true);
    DirectParameterWidget edit;
    QSignalSpy levels(&edit, &DirectParameterWidget::levelChanged);
    edit.spinBox()->setValue(50);
    EXPECT_EQ(edit.level(), 128);
    emit edit.slider()->levelChanged(1.0f);
    EXPECT_EQ(edit.level(), 255);
    EXPECT_EQ(edit.spinBox()->value(), 100);
    EXPECT_EQ(levels.count(), 2);

    edit.setValue(77, 1);
    EXPECT_EQ(edit.level(), 0);
    EXPECT_TRUE(edit.spinBox()->text().isEmpty());
    EXPECT_LT(edit.slider()->level(), 0.0f);
    edit.setValue(77, 2);
    EXPECT_EQ(edit.level(), 77);
    EXPECT_EQ(edit.spinBox()->value(), (77 * 100 + 127) / 255);
    EXPECT_EQ(levels.count(), 2);

    edit.setName(QStringLiteral("No such emitter"));
    EXPECT_EQ(edit.slider()->colour(), QColor(Qt::white));
    EXPECT_EQ(edit.label()->text(), QStringLiteral("No such emitter"));
}

TEST_F(LevelEditors, ChaseButtonsShareTheWidthUpToTwentyOnePixels)
{
    CountingChase chase;
    chase.resize(60, 50);
    chase.setStepCount(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chase.stepButton(i)->width(), 15);
        EXPECT_EQ(chase.stepButton(i)->x(), i * 15); // truncate(i x 15 + 7.5 - 7)
        EXPECT_EQ(chase.stepButton(i)->y(), 2);
    }
    chase.setStepCount(2);
    EXPECT_EQ(chase.stepButton(0)->width(), 21);
    EXPECT_EQ(chase.stepButton(0)->x(), 15 - 10);
    EXPECT_EQ(chase.stepButton(1)->x(), 45 - 10);
}

TEST_F(LevelEditors, ChaseStepCountsGrowWithTheLastCompleteColourAndAreBounded)
{
    CountingChase chase;
    chase.resize(200, 50);
    chase.setStepColour(1, RGBData()); // mixed
    chase.setStepCount(5);
    ASSERT_EQ(chase.stepCount(), 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(chase.stepColour(i), RGBData(0, 0, 0)) << i;
    chase.setStepColour(4, RGBData(9, 8, 7));
    chase.setStepCount(7);
    EXPECT_EQ(chase.stepColour(6), RGBData(9, 8, 7));
    QPointer<ColourButton> gone = chase.stepButton(4);
    chase.setStepCount(3);
    EXPECT_EQ(chase.stepCount(), 3);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(chase.stepColour(3), RGBData()) << "out of range gives the mixed value";
    const std::vector<RGBData> padded = chase.stepColours(5);
    ASSERT_EQ(padded.size(), 5u);
    EXPECT_EQ(padded[4], chase.stepColour(2));

    chase.setStepCount(0);
    EXPECT_EQ(chase.stepCount(), 0);
    EXPECT_EQ(chase.stepColours(2), std::vector<RGBData>(2, RGBData()));
    chase.show();
    QImage image(chase.size(), QImage::Format_ARGB32);
    chase.render(&image); // a chase without steps paints nothing and divides by nothing
    chase.resize(10, 50);

    chase.setStepCount(1'000'000);
    EXPECT_EQ(chase.stepCount(), ColourChaseEditor::MaximumSteps);
    chase.setStepCount(-5);
    EXPECT_EQ(chase.stepCount(), 0);
}

TEST_F(LevelEditors, ChaseUpdatesOnlyTheEditedStepsPicker)
{
    CountingChase chase;
    chase.resize(100, 50);
    chase.show();
    chase.stepButton(1)->click();
    EXPECT_EQ(chase.opened, 1);
    EXPECT_EQ(chase.editedStep(), 1);
    QSignalSpy changes(&chase, &ColourChaseEditor::colourChanged);
    chase.setStepColour(0, RGBData(1, 2, 3));
    EXPECT_TRUE(chase.updates.empty());
    chase.setStepColour(1, RGBData(4, 5, 6));
    ASSERT_EQ(chase.updates.size(), 1u);
    EXPECT_EQ(chase.updates[0], RGBData(4, 5, 6));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(chase.stepButton(1)->colour(), RGBData(4, 5, 6));
}
