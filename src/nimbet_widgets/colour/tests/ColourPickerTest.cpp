#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourPaletteLibraryWidget.h"
#include "nimbet_widgets/colour/ColourPicker.h"
#include "nimbet_widgets/colour/ColourPickerDialog.h"
#include "nimbet_widgets/colour/ColourSwatch.h"
#include "nimbet_widgets/colour/ColourSwatchWidget.h"
#include "nimbet_widgets/colour/HSPicker.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const RGBData Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255);

template <class T>
T* child(const QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

bool blank(const ColourSpinBox* box)
{
    return box->text().isEmpty() && box->lastValue() == -1;
}

void typeInto(ColourSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

TEST(ColourPicker, StartsInThePickerViewWithOpaqueBlack)
{
    ColourPicker picker;
    EXPECT_EQ(picker.colour(), RGBData(0, 0, 0));
    EXPECT_EQ(picker.view(), ColourPicker::PickerView);
    EXPECT_EQ(picker.colourModel(), ColourModel::Rgb);
    EXPECT_EQ(picker.options(), 0u);
    EXPECT_TRUE(child<HSPicker>(picker, "hsPicker")->isVisibleTo(&picker));
    EXPECT_FALSE(child<ColourSlider>(picker, "redSlider")->isVisibleTo(&picker));
    EXPECT_FALSE(child<ColourSpinBox>(picker, "alphaSpinBox")->isVisibleTo(&picker));
    EXPECT_FALSE(child<ColourSlider>(picker, "temperatureslider")->isVisibleTo(&picker));
    EXPECT_TRUE(child<ColourSpinBox>(picker, "redSpinBox")->isVisibleTo(&picker));
    EXPECT_EQ(child<ColourSpinBox>(picker, "hueSpinBox")->maximum(), 359);
    EXPECT_TRUE(child<ColourSpinBox>(picker, "hueSpinBox")->wrapping());
    EXPECT_FALSE(child<QToolButton>(picker, "palettesButton")->isVisibleTo(&picker));
}

TEST(ColourPicker, DifferingColoursShowOnlyWhatTheyShare)
{
    ColourPicker picker;
    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    picker.setColours({Red, Blue});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(picker.colour().isComplete());
    EXPECT_TRUE(blank(child<ColourSpinBox>(picker, "redSpinBox")));
    EXPECT_EQ(child<ColourSpinBox>(picker, "greenSpinBox")->text(), QStringLiteral("0"));
    EXPECT_TRUE(blank(child<ColourSpinBox>(picker, "blueSpinBox")));
    EXPECT_TRUE(blank(child<ColourSpinBox>(picker, "hueSpinBox")));
    EXPECT_EQ(child<ColourSpinBox>(picker, "saturationSpinBox")->text(), QStringLiteral("255"));
    EXPECT_EQ(child<ColourSlider>(picker, "redSlider")->level(), -1.0f);
    EXPECT_EQ(picker.multipleOverlay()->colours().size(), 2u);
    EXPECT_FALSE(picker.wheel()->hasSelection());
    const QList<QAction*> actions = picker.findChildren<QAction*>();
    for (QAction* action : actions) {
        if (action->text() == QStringLiteral("Save")) {
            EXPECT_FALSE(action->isEnabled());
        }
    }

    // An empty list blanks everything.
    picker.setColours({});
    EXPECT_TRUE(blank(child<ColourSpinBox>(picker, "greenSpinBox")));
    EXPECT_TRUE(picker.multipleOverlay()->colours().empty());
    EXPECT_EQ(changed.count(), 0);

    // The same colour twice is that colour.
    picker.setColours({Blue, Blue});
    EXPECT_EQ(picker.colour(), Blue);
    EXPECT_TRUE(picker.wheel()->hasSelection());
    EXPECT_TRUE(picker.multipleOverlay()->colours().empty());
}

TEST(ColourPicker, HueOnAgreedSaturationAndIntensityGivesOneColour)
{
    ColourPicker picker;
    picker.setColours({Red, Green});
    EXPECT_TRUE(std::isinf(picker.level(ColourSlider::Hue)));
    EXPECT_EQ(picker.level(ColourSlider::Saturation), 1.0f);
    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    ColourSlider* hue = child<ColourSlider>(picker, "hueSlider");
    emit hue->levelChanged(ColourSlider::Hue, 0.5f);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<RGBData>(), RGBData(0, 255, 255, 255, RGBData::CompleteColour));
    EXPECT_TRUE(picker.colour().isComplete());
    EXPECT_TRUE(picker.multipleOverlay()->colours().empty());
    EXPECT_EQ(child<ColourSpinBox>(picker, "redSpinBox")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<ColourSpinBox>(picker, "blueSpinBox")->text(), QStringLiteral("255"));
    // The hue slider that caused it is left alone; the wheel follows.
    EXPECT_EQ(hue->level(), -1.0f);
    EXPECT_TRUE(picker.wheel()->hasSelection());
}

TEST(ColourPicker, TypedValuesFollowTheColourModel)
{
    ColourPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    picker.setColour(RGBData(10, 20, 30));
    QSignalSpy models(&picker, &ColourPicker::colourModelChanged);
    picker.setColourModel(ColourModel::Cmy);
    EXPECT_EQ(models.count(), 1);
    EXPECT_EQ(picker.view(), ColourPicker::PickerView); // the model alone does not switch views
    ColourSpinBox* red = child<ColourSpinBox>(picker, "redSpinBox");
    EXPECT_EQ(red->text(), QStringLiteral("245"));
    EXPECT_EQ(child<ColourSlider>(picker, "redSlider")->component(), ColourSlider::Cyan);

    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    typeInto(red, QStringLiteral("100"));
    EXPECT_FLOAT_EQ(picker.level(ColourSlider::Red), 155.0f / 255.0f);
    EXPECT_EQ(picker.colour().red, 155);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FLOAT_EQ(child<ColourSlider>(picker, "redSlider")->level(), 100.0f / 255.0f);

    // Back in RGB, a component the colours disagree on stays blank.
    picker.setColourModel(ColourModel::Rgb);
    picker.setColours({Red, Green});
    picker.setColourModel(ColourModel::Cmy);
    EXPECT_EQ(child<ColourSlider>(picker, "redSlider")->level(), -1.0f);
    EXPECT_TRUE(blank(red));
    EXPECT_EQ(child<ColourSpinBox>(picker, "blueSpinBox")->text(), QStringLiteral("255"));
}

TEST(ColourPicker, AlphaAndTemperatureNeedTheirOptions)
{
    ColourPicker picker;
    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    RGBData halfRed(255, 0, 0, 128);
    halfRed.setTemperature(40);
    picker.setColour(halfRed);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<RGBData>().alpha, 255);
    EXPECT_EQ(picker.colour().temperature(), 40); // kept until the colour is derived from levels

    picker.setOption(ColourPicker::AlphaOption, true);
    picker.setOption(ColourPicker::TemperatureOption, true);
    EXPECT_TRUE(child<ColourSpinBox>(picker, "alphaSpinBox")->isVisibleTo(&picker));
    EXPECT_TRUE(child<ColourSlider>(picker, "alphaVerticalSlider")->isVisibleTo(&picker));
    EXPECT_FALSE(child<ColourSlider>(picker, "alphaSlider")->isVisibleTo(&picker));
    picker.setColour(halfRed);
    EXPECT_EQ(picker.colour(), halfRed);
    typeInto(child<ColourSpinBox>(picker, "temperatureSpinBox"), QStringLiteral("200"));
    EXPECT_EQ(picker.colour().temperature(), 200);

    changed.clear();
    picker.setOption(ColourPicker::TemperatureOption, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.colour().temperature(), 128);
    picker.setOption(ColourPicker::AlphaOption, false);
    EXPECT_EQ(picker.colour().alpha, 255);
    EXPECT_FALSE(child<ColourSpinBox>(picker, "alphaSpinBox")->isVisibleTo(&picker));
}

TEST(ColourPicker, WheelSlidersAndSpinBoxesDriveTheColour)
{
    ColourPicker picker;
    picker.setColour(RGBData(0, 0, 0));
    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    // On black the wheel brings the intensity up to full.
    emit picker.wheel()->colourSelectInProgress(0, 255);
    EXPECT_EQ(picker.colour(), Red);
    EXPECT_EQ(child<ColourSlider>(picker, "intensityVerticalSlider")->level(), 1.0f);
    emit child<ColourSlider>(picker, "intensityVerticalSlider")->levelChanged(ColourSlider::Intensity, 0.5f);
    EXPECT_EQ(picker.colour(), RGBData(128, 0, 0));
    // Now the wheel keeps the intensity.
    emit picker.wheel()->colourSelectInProgress(240, 255);
    EXPECT_EQ(picker.colour(), RGBData(0, 0, 128));
    typeInto(child<ColourSpinBox>(picker, "hueSpinBox"), QStringLiteral("120"));
    EXPECT_EQ(picker.colour(), RGBData(0, 128, 0));
    EXPECT_EQ(changed.count(), 4);
    // A value typed again is not a change.
    typeInto(child<ColourSpinBox>(picker, "hueSpinBox"), QStringLiteral("120"));
    EXPECT_EQ(changed.count(), 4);
}

TEST(ColourPicker, ViewsFollowModeActionsAndPalettes)
{
    ColourPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy views(&picker, &ColourPicker::viewChanged);
    picker.setView(ColourPicker::PaletteView); // no palettes: nothing
    EXPECT_EQ(picker.view(), ColourPicker::PickerView);
    picker.setView(ColourPicker::View(7));
    EXPECT_EQ(views.count(), 0);

    picker.setView(ColourPicker::SlidersView);
    EXPECT_EQ(picker.view(), ColourPicker::SlidersView);
    EXPECT_TRUE(child<ColourSlider>(picker, "redSlider")->isVisible());
    EXPECT_FALSE(picker.wheel()->isVisible());
    picker.setColourModel(ColourModel::Cmy);
    EXPECT_EQ(picker.mode(), ColourPicker::CmyMode);

    auto palette = std::make_unique<ColourPalette>();
    ColourPaletteModel::addPalette(palette.get());
    EXPECT_TRUE(picker.palettesAvailable());
    EXPECT_TRUE(child<QToolButton>(picker, "palettesButton")->isVisible());
    EXPECT_TRUE(child<QToolButton>(picker, "saveButton")->isVisible());

    // Saving puts the held colour into the first palette.
    picker.setColour(RGBData(1, 2, 3));
    child<QToolButton>(picker, "saveButton")->click();
    EXPECT_EQ(palette->colours(), QList<RGBData>{RGBData(1, 2, 3)});

    picker.setView(ColourPicker::PaletteView);
    EXPECT_EQ(picker.view(), ColourPicker::PaletteView);
    EXPECT_FALSE(child<QToolButton>(picker, "saveButton")->isVisible());
    EXPECT_TRUE(child<QToolButton>(picker, "editButton")->isVisible());

    // A palette colour chosen in the library becomes the picker's colour.
    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    palette->addColour(RGBData(9, 9, 9));
    emit picker.paletteLibrary()->colourSelected(RGBData(9, 9, 9));
    EXPECT_EQ(picker.colour(), RGBData(9, 9, 9));
    EXPECT_EQ(changed.count(), 1);

    views.clear();
    palette.reset();
    EXPECT_EQ(picker.view(), ColourPicker::PickerView);
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views.at(0).at(0).value<ColourPicker::View>(), ColourPicker::PickerView);
    EXPECT_FALSE(child<QToolButton>(picker, "palettesButton")->isVisible());
}

TEST(ColourPicker, AHiddenPickerLeavesThePaletteViewWhenShown)
{
    auto palette = std::make_unique<ColourPalette>();
    ColourPaletteModel::addPalette(palette.get());
    ColourPicker picker;
    picker.setView(ColourPicker::PaletteView);
    ASSERT_EQ(picker.view(), ColourPicker::PaletteView);
    palette.reset();
    EXPECT_EQ(picker.view(), ColourPicker::PaletteView);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(picker.view(), ColourPicker::PickerView);
}

TEST(ColourPicker, TabOrderRunsThroughTheSpinBoxes)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* picker = new ColourPicker(&window);
    auto* after = new QLineEdit(&window);
    EXPECT_EQ(picker->linkTabOrder(before, after), after);
    ColourSpinBox* red = child<ColourSpinBox>(*picker, "redSpinBox");
    QWidget* next = before->nextInFocusChain();
    EXPECT_TRUE(next == red || red->isAncestorOf(next));
    EXPECT_EQ(picker->linkTabOrder(nullptr, nullptr), child<QToolButton>(*picker, "palettesButton"));
}

TEST(ColourSpinBox, EmitsOnlyNewValues)
{
    ColourSpinBox box(ColourSlider::Green);
    QSignalSpy changed(&box, &ColourSpinBox::colourChanged);
    box.clear();
    emit box.editingFinished();
    EXPECT_EQ(changed.count(), 0);
    box.stepBy(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(box.lastValue(), 1);
    box.stepBy(0);
    emit box.editingFinished();
    EXPECT_EQ(changed.count(), 1);

    ColourSpinBox hue(ColourSlider::Hue);
    hue.setValue(359);
    hue.stepBy(1);
    EXPECT_EQ(hue.value(), 0);
}

TEST(ColourLabel, ReportsCompleteColoursOnRelease)
{
    ColourLabel label;
    label.resize(40, 40);
    QSignalSpy clicked(&label, &ColourLabel::clicked);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    label.setColour(Red);
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(label.grab().toImage().pixel(20, 20), qRgb(255, 0, 0));
}

// Dialog

TEST(ColourPickerDialog, OkRecordsTheChosenColourAndCancelDoesNot)
{
    ColourSwatch swatch;
    swatch.addColour(Green);
    swatch.activate();
    {
        ColourPickerDialog dialog;
        ASSERT_NE(dialog.swatchWidget(), nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Colour Picker"));
        for (QAbstractButton* button : dialog.buttonBox()->buttons()) {
            auto* push = qobject_cast<QPushButton*>(button);
            ASSERT_NE(push, nullptr);
            EXPECT_FALSE(push->isDefault());
            EXPECT_FALSE(push->autoDefault());
        }
        QSignalSpy changed(&dialog, &ColourPickerDialog::colourChanged);
        dialog.setColour(Blue);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(dialog.colour(), Blue);
        dialog.reject();
        EXPECT_EQ(swatch.colours().front(), Green);
    }
    {
        ColourPickerDialog dialog;
        dialog.setColour(Blue);
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(swatch.colours().front(), Blue);
    }
    {
        // A recent colour taken from the row is the dialog's colour.
        ColourPickerDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.swatchWidget()->widgetAt(1), Qt::LeftButton);
        EXPECT_EQ(dialog.colour(), Green);
        EXPECT_EQ(dialog.picker()->colour(), Green);
        dialog.accept();
        EXPECT_EQ(swatch.colours().front(), Green);
    }
    {
        // Several differing colours and no choice: nothing to remember.
        ColourPickerDialog dialog;
        dialog.setColours({Red, Blue});
        dialog.accept();
        EXPECT_EQ(std::vector<RGBData>(swatch.colours().begin(), swatch.colours().end()),
                  (std::vector<RGBData>{Green, Blue, RGBData()}));
    }
    swatch.deactivate();
    ColourPickerDialog plain;
    EXPECT_EQ(plain.swatchWidget(), nullptr);
}

TEST(ColourPickerDialog, ReturnDoesNotCloseTheDialog)
{
    ColourPickerDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ColourSpinBox* red = child<ColourSpinBox>(*dialog.picker(), "redSpinBox");
    QSignalSpy changed(&dialog, &ColourPickerDialog::colourChanged);
    typeInto(red, QStringLiteral("40"));
    EXPECT_EQ(changed.count(), 1);
    for (QAbstractButton* button : dialog.buttonBox()->buttons())
        EXPECT_FALSE(qobject_cast<QPushButton*>(button)->isDefault());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.colour(), RGBData(40, 0, 0));
}

TEST(ColourPicker, AColourWithoutRedGreenOrBlueLeavesTheirControlsBlank)
{
    ColourPicker picker;
    RGBData partial(10, 20, 30);
    partial.setFlags(RGBData::HasRed | RGBData::HasAlpha | RGBData::HasTemperature);
    picker.setColour(partial);
    EXPECT_EQ(child<ColourSpinBox>(picker, "redSpinBox")->text(), QStringLiteral("10"));
    EXPECT_TRUE(blank(child<ColourSpinBox>(picker, "greenSpinBox")));
    EXPECT_TRUE(blank(child<ColourSpinBox>(picker, "hueSpinBox")));
    EXPECT_FALSE(picker.wheel()->hasSelection());
    // Typing the missing ones completes the colour.
    typeInto(child<ColourSpinBox>(picker, "greenSpinBox"), QStringLiteral("20"));
    EXPECT_FALSE(picker.colour().isComplete());
    typeInto(child<ColourSpinBox>(picker, "blueSpinBox"), QStringLiteral("30"));
    EXPECT_EQ(picker.colour(), RGBData(10, 20, 30));
    EXPECT_TRUE(picker.wheel()->hasSelection());
}
