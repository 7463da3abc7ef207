#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourPaletteEditorWidget.h"
#include "nimbet_widgets/colour/ColourPaletteLibraryWidget.h"
#include "nimbet_widgets/colour/ColourSlider.h"
#include "nimbet_widgets/colour/ColourSwatch.h"
#include "nimbet_widgets/colour/ColourSwatchWidget.h"
#include "nimbet_widgets/colour/HSPicker.h"
#include "nimbet_widgets/containers/SemiScrollArea.h"

#include "nimbet_widgets/tests/GoldenImage.h"

#include <QtGui/QCursor>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {

void sendWheel(QWidget* widget, int notches)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

std::vector<RGBData> coloursOf(const ColourPalette& palette)
{
    return std::vector<RGBData>(palette.colours().begin(), palette.colours().end());
}

const RGBData A(10, 0, 0), B(20, 0, 0), C(30, 0, 0), D(40, 0, 0);

} // namespace

// Slider

TEST(ColourSlider, PositionsGiveLevelsAcrossTheStrip)
{
    ColourSlider slider(ColourSlider::Red, Qt::Horizontal);
    slider.resize(101, 20);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy plain(&slider, qOverload<float>(&ColourSlider::levelChanged));
    QSignalSpy withComponent(&slider, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged));
    QSignalSpy pressed(&slider, &ColourSlider::pressed);
    const struct {
        int x;
        float level;
    } cases[] = {{0, 0.0f}, {50, 0.5f}, {100, 1.0f}, {25, 0.25f}};
    for (const auto& c : cases) {
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(c.x, 10));
        EXPECT_FLOAT_EQ(slider.level(), c.level) << c.x;
    }
    EXPECT_EQ(plain.count(), 4);
    ASSERT_EQ(withComponent.count(), 4);
    EXPECT_EQ(withComponent.at(1).at(0).value<ColourSlider::Component>(), ColourSlider::Red);
    EXPECT_EQ(pressed.count(), 4);
    // A click on the level it already has still reports it.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(25, 10));
    EXPECT_EQ(plain.count(), 5);
    // Other buttons do nothing.
    QTest::mouseClick(&slider, Qt::RightButton, {}, QPoint(100, 10));
    EXPECT_FLOAT_EQ(slider.level(), 0.25f);

    ColourSlider vertical(ColourSlider::Intensity, Qt::Vertical);
    vertical.resize(20, 101);
    vertical.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vertical));
    QTest::mouseClick(&vertical, Qt::LeftButton, {}, QPoint(10, 0));
    EXPECT_FLOAT_EQ(vertical.level(), 1.0f);
    QTest::mouseClick(&vertical, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_FLOAT_EQ(vertical.level(), 0.0f);
}

TEST(ColourSlider, StripsOfOnePixelGiveLevelZero)
{
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        ColourSlider slider(ColourSlider::Blue, orientation);
        slider.setLevel(0.7f);
        slider.resize(1, 1);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &press);
        EXPECT_EQ(slider.level(), 0.0f);
    }
}

TEST(ColourSlider, WheelNotchesStepByTheComponentScale)
{
    ColourSlider hue(ColourSlider::Hue, Qt::Horizontal);
    hue.setLevel(0.5f);
    QSignalSpy changed(&hue, qOverload<float>(&ColourSlider::levelChanged));
    sendWheel(&hue, 1);
    EXPECT_FLOAT_EQ(hue.level(), 0.5f + 1.0f / 360.0f);
    EXPECT_EQ(changed.count(), 1);

    ColourSlider red(ColourSlider::Red, Qt::Horizontal);
    red.setLevel(0.5f);
    sendWheel(&red, -2);
    EXPECT_FLOAT_EQ(red.level(), 0.5f - 2.0f / 255.0f);

    // Without a level the first step lands on 0; steps past the ends are clamped and silent.
    ColourSlider empty(ColourSlider::Green, Qt::Horizontal);
    empty.stepLevel(1);
    EXPECT_EQ(empty.level(), 0.0f);
    QSignalSpy silent(&empty, qOverload<float>(&ColourSlider::levelChanged));
    empty.stepLevel(-1);
    EXPECT_EQ(silent.count(), 0);
}

TEST(ColourSlider, StopsFollowTheReferenceColour)
{
    ColourSlider red(ColourSlider::Red, Qt::Horizontal);
    red.setColour(QColor(10, 20, 30));
    EXPECT_EQ(red.stops(), (QGradientStops{{0.0, QColor(0, 20, 30)}, {1.0, QColor(255, 20, 30)}}));
    red.setGradientStops(ColourSlider::temperatureStops());
    EXPECT_EQ(red.stops().at(0).second, QColor(0, 20, 30)); // only temperature sliders take stops
    EXPECT_EQ(red.disabledStops().at(1).second, QColor((11 * 255 + 16 * 20 + 5 * 30) / 32, (11 * 255 + 16 * 20 + 5 * 30) / 32,
                                                       (11 * 255 + 16 * 20 + 5 * 30) / 32));

    ColourSlider temperature(ColourSlider::Temperature, Qt::Horizontal);
    temperature.setGradientStops(ColourSlider::temperatureStops());
    temperature.setColour(QColor(1, 2, 3));
    EXPECT_EQ(temperature.stops(), ColourSlider::temperatureStops());

    ColourSlider alpha(ColourSlider::Alpha, Qt::Horizontal);
    alpha.setColour(QColor(255, 0, 0, 128));
    EXPECT_EQ(alpha.stops(), (QGradientStops{{0.0, QColor(255, 0, 0, 0)}, {1.0, QColor(255, 0, 0, 128)}}));

    ColourSlider hue(ColourSlider::Hue, Qt::Horizontal);
    hue.setColour(QColor::fromHsv(100, 255, 255));
    ASSERT_EQ(hue.stops().size(), 7);
    EXPECT_EQ(hue.stops().at(2).second, QColor::fromHsv(120, 255, 255));
}

TEST(ColourSlider, StripsMatchTheirGoldenImages)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget frame;
    frame.setStyle(fusion.get());
    ColourSlider red(ColourSlider::Red, Qt::Horizontal, &frame);
    red.setGeometry(0, 0, 101, 16);
    red.setColour(QColor(0, 128, 255));
    red.setLevel(0.5f);
    ColourSlider alpha(ColourSlider::Alpha, Qt::Horizontal, &frame);
    alpha.setGeometry(0, 20, 101, 16);
    alpha.setColour(QColor(255, 0, 0, 128));
    alpha.setLevel(1.0f);
    ColourSlider temperature(ColourSlider::Temperature, Qt::Vertical, &frame);
    temperature.setGeometry(110, 0, 16, 101);
    temperature.setGradientStops(ColourSlider::temperatureStops());
    temperature.setLevel(0.25f);
    ColourSlider disabled(ColourSlider::Hue, Qt::Horizontal, &frame);
    disabled.setGeometry(0, 40, 101, 16);
    disabled.setColour(QColor(255, 0, 0));
    disabled.setLevel(0.0f);
    disabled.setEnabled(false);
    frame.resize(130, 110);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(matchesGolden(red.grab().toImage(), "slider_red"));
    EXPECT_TRUE(matchesGolden(alpha.grab().toImage(), "slider_alpha"));
    EXPECT_TRUE(matchesGolden(temperature.grab().toImage(), "slider_temperature"));
    const QImage grey = disabled.grab().toImage();
    EXPECT_TRUE(matchesGolden(grey, "slider_hue_disabled"));
    const QRgb middle = grey.pixel(60, 8);
    EXPECT_TRUE(qRed(middle) == qGreen(middle) && qGreen(middle) == qBlue(middle));
    EXPECT_EQ(grey.pixel(0, 1), qRgb(0, 0, 0)); // the marker stays
    // Clearing the level removes the marker.
    disabled.clearLevel();
    EXPECT_NE(disabled.grab().toImage().pixel(0, 1), qRgb(0, 0, 0));
}

// Wheel

TEST(HSPicker, PressesInsideTheWheelSelectHueAndSaturation)
{
    HSPicker wheel;
    wheel.resize(200, 200);
    wheel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    ASSERT_EQ(wheel.radius(), 100);
    QSignalSpy progress(&wheel, &HSPicker::colourSelectInProgress);
    QSignalSpy finished(&wheel, &HSPicker::colourSelectFinished);

    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(progress.at(0).at(1).toUInt(), 127u);
    EXPECT_EQ(wheel.cursor().shape(), Qt::BlankCursor);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(1).toUInt(), 127u);

    // Right of the centre is a quarter turn (yellow-green side), at the rim full saturation.
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(199, 100));
    EXPECT_EQ(progress.last().at(0).toUInt(), 90u);
    EXPECT_EQ(progress.last().at(1).toUInt(), 252u);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(199, 100));

    // A press outside the circle emits nothing and keeps the marker.
    progress.clear();
    const float hueBefore = wheel.hueLevel();
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(wheel.hueLevel(), hueBefore);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(3, 3));
}

TEST(HSPicker, DragsOutsideArePulledOntoTheRim)
{
    HSPicker wheel;
    wheel.resize(300, 200); // radius 100 around (150, 100)
    wheel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    QSignalSpy progress(&wheel, &HSPicker::colourSelectInProgress);
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(150, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(290, 100), wheel.mapToGlobal(QPointF(290, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &move);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.last().at(0).toUInt(), 90u);
    EXPECT_EQ(progress.last().at(1).toUInt(), 255u);
    EXPECT_FLOAT_EQ(wheel.saturationLevel(), 1.0f);
    EXPECT_EQ(wheel.pointFor(wheel.hueLevel(), wheel.saturationLevel()), QPoint(250, 100));

    // Where the pointer really moved onto the rim, the move that warping causes is skipped;
    // where the platform could not move it, the next move is taken.
    const bool warped = QCursor::pos(wheel.screen()) == wheel.mapToGlobal(QPoint(250, 100));
    QMouseEvent next(QEvent::MouseMove, QPointF(150, 50), wheel.mapToGlobal(QPointF(150, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &next);
    EXPECT_EQ(progress.count(), warped ? 2 : 3);
    QApplication::sendEvent(&wheel, &next);
    EXPECT_EQ(progress.last().at(1).toUInt(), 127u);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(150, 50));
}

TEST(HSPicker, GeometryMarkerAndOverlays)
{
    HSPicker wheel;
    wheel.resize(201, 300);
    EXPECT_EQ(wheel.radius(), 100);
    EXPECT_TRUE(wheel.hasHeightForWidth());
    EXPECT_EQ(wheel.heightForWidth(150), 150);
    wheel.setHueSaturation(400, 300);
    EXPECT_EQ(wheel.hueLevel(), 1.0f);
    EXPECT_EQ(wheel.saturationLevel(), 1.0f);
    EXPECT_EQ(wheel.pointFor(wheel.hueLevel(), wheel.saturationLevel()), QPoint(100, 50));
    wheel.clearSelection();
    EXPECT_FALSE(wheel.hasSelection());

    MultipleHSOverlay overlay;
    QSignalSpy changed(&overlay, &HSPickerOverlay::changed);
    overlay.clear();
    EXPECT_EQ(changed.count(), 0); // nothing to clear
    overlay.setColours({RGBData(255, 0, 0), RGBData(0, 0, 255)});
    overlay.clear();
    EXPECT_EQ(changed.count(), 2);
    wheel.addOverlay(&overlay);
    wheel.removeOverlay(&overlay);
    wheel.removeOverlay(&overlay); // absent: ignored
    EXPECT_TRUE(wheel.overlays().empty());
}

TEST(HSPicker, DisabledWheelIsGreyWithTheSameMarks)
{
    QWidget frame;
    HSPicker wheel(&frame);
    wheel.setGeometry(0, 0, 100, 100);
    wheel.setHueSaturation(120, 255);
    MultipleHSOverlay overlay;
    overlay.setColours({RGBData(255, 0, 0), RGBData(0, 0, 255), RGBData(40, 40, 40)});
    wheel.addOverlay(&overlay);
    frame.resize(100, 100);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QImage enabled = wheel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(matchesGolden(enabled, "wheel_100"));
    wheel.setEnabled(false);
    const QImage disabled = wheel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(matchesGolden(disabled, "wheel_100_disabled"));
    int marks = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QRgb p = disabled.pixel(x, y);
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
            if (enabled.pixel(x, y) == qRgb(0, 0, 0)) {
                EXPECT_EQ(p, qRgb(0, 0, 0)) << x << "," << y;
                ++marks;
            }
        }
    }
    EXPECT_GT(marks, 40); // the marker and three overlay rings
}

TEST(HSPicker, WheelImagesFollowTheHexconeHues)
{
    const auto [wheel, grey] = HSPicker::buildWheels(200);
    // Top (hue 0) is red, lower right (1/3) green, lower left (2/3) blue, the centre white.
    const QColor top = wheel.pixelColor(100, 0);
    EXPECT_EQ(top.hue(), 0);
    EXPECT_GT(top.saturation(), 250);
    EXPECT_EQ(wheel.pixelColor(100, 99).saturation(), 0);
    const QColor green = wheel.pixelColor(100 + 86, 100 + 49);
    EXPECT_NEAR(green.hue(), 120, 2);
    const QColor blue = wheel.pixelColor(100 - 87, 100 + 49);
    EXPECT_NEAR(blue.hue(), 240, 2);
    EXPECT_EQ(qAlpha(wheel.pixel(0, 0)), 0);
    const int y = (11 * top.red() + 16 * top.green() + 5 * top.blue()) / 32;
    EXPECT_EQ(grey.pixel(100, 0), qRgb(y, y, y));
}

// Palettes

TEST(ColourPalette, MovesRemovesAndReadsColours)
{
    ColourPalette palette;
    QSignalSpy changed(&palette, &ColourPalette::changed);
    for (const RGBData& c : {A, B, C, D})
        palette.addColour(c);
    palette.moveColour(0, 2);
    EXPECT_EQ(coloursOf(palette), (std::vector<RGBData>{B, C, A, D}));
    palette.moveColour(3, 1);
    EXPECT_EQ(coloursOf(palette), (std::vector<RGBData>{B, D, C, A}));
    changed.clear();
    palette.moveColour(1, 1);
    palette.moveColour(0, 4);
    palette.moveColour(-1, 0);
    palette.removeColourAt(9);
    EXPECT_EQ(changed.count(), 0);

    palette.addColour(B);
    changed.clear();
    palette.removeColour(B);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(palette.contains(B));
    EXPECT_EQ(palette.count(), 3);
    EXPECT_EQ(palette.colourAt(5), RGBData());
    palette.removeColour(B);
    EXPECT_EQ(changed.count(), 1);
    palette.clear();
    palette.clear();
    EXPECT_EQ(changed.count(), 3);
}

TEST(ColourPaletteModel, ListsEachPaletteOnceAndDropsDestroyedOnes)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    const int before = model->rowCount();
    auto palette = std::make_unique<ColourPalette>();
    ColourPaletteModel::addPalette(palette.get());
    ColourPaletteModel::addPalette(palette.get());
    ASSERT_EQ(model->rowCount(), before + 1);
    const QModelIndex index = model->index(before, 0);
    EXPECT_EQ(ColourPaletteModel::paletteAt(index), palette.get());
    EXPECT_FALSE(model->index(before + 1, 0).isValid());
    EXPECT_FALSE(model->index(0, 1).isValid());
    EXPECT_EQ(ColourPaletteModel::paletteAt(QModelIndex()), nullptr);
    EXPECT_FALSE(model->data(index).isValid());

    QSignalSpy aboutToRemove(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    palette.reset();
    EXPECT_EQ(model->rowCount(), before);
    EXPECT_EQ(aboutToRemove.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    ColourPaletteModel::removePalette(nullptr); // absent: ignored
    EXPECT_EQ(removed.count(), 1);
}

TEST(ColourPaletteEditorWidget, GridHitsAndSelection)
{
    ColourPalette palette;
    for (int i = 0; i < 7; ++i)
        palette.addColour(RGBData(quint8(i * 30), 100, 200));
    ColourPaletteEditorWidget editor;
    editor.setPalette(&palette);
    const int hs = editor.horizontalSpacing(), vs = editor.verticalSpacing();
    const int threeColumns = int(hs + 3 * editor.cellWidth()) + 1;
    EXPECT_EQ(editor.heightForWidth(threeColumns), int(3 * editor.cellHeight() + vs));
    editor.resize(threeColumns, editor.heightForWidth(threeColumns));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ASSERT_EQ(editor.columnCount(), 3);

    const QRect fifth = editor.cellRect(4);
    EXPECT_EQ(editor.indexAt(fifth.center(), false), 4);
    // The gap between two swatches, and past the last swatch.
    EXPECT_EQ(editor.indexAt(QPoint(fifth.right() + 1, fifth.center().y()), false), hs > 0 ? -1 : 5);
    EXPECT_EQ(editor.indexAt(editor.cellRect(8).center(), false), -1);
    EXPECT_EQ(editor.indexAt(editor.cellRect(8).center(), true), 6);

    QSignalSpy selected(&editor, &ColourPaletteEditorWidget::colourSelected);
    QTest::mouseMove(&editor, fifth.center());
    QTest::mousePress(&editor, Qt::LeftButton, {}, fifth.center());
    // Released elsewhere, the pressed colour is still selected.
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, editor.cellRect(0).center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<RGBData>(), palette.colourAt(4));
    if (hs > 0) {
        const QPoint gap(fifth.right() + 1, fifth.center().y());
        QTest::mouseMove(&editor, gap);
        QTest::mouseClick(&editor, Qt::LeftButton, {}, gap);
        EXPECT_EQ(selected.count(), 1);
    }
}

TEST(ColourPaletteEditorWidget, EditModeRemovesAndReorders)
{
    ColourPalette palette;
    for (const RGBData& c : {A, B, C, D})
        palette.addColour(c);
    ColourPaletteEditorWidget editor;
    editor.setPalette(&palette);
    editor.resize(400, 100);
    editor.setEditMode(true);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    // The badge of swatch 2 removes it at once.
    const QRect third = editor.cellRect(2);
    const QPoint badge(third.right() - 4, third.top() + 4);
    ASSERT_EQ(editor.removeButtonAt(badge), 2);
    QTest::mouseMove(&editor, badge);
    QTest::mousePress(&editor, Qt::LeftButton, {}, badge);
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, badge);
    EXPECT_EQ(coloursOf(palette), (std::vector<RGBData>{A, B, D}));

    // Dragging swatch 0 beyond the last one drops it at the end.
    const QPoint first = editor.cellRect(0).center() + QPoint(-4, 4);
    QTest::mouseMove(&editor, first);
    EXPECT_EQ(editor.cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(&editor, Qt::LeftButton, {}, first);
    EXPECT_EQ(editor.cursor().shape(), Qt::ClosedHandCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(editor.cellRect(7).center()), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&editor, &move);
    EXPECT_EQ(editor.dragToIndex(), 2);
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, editor.cellRect(7).center());
    EXPECT_EQ(coloursOf(palette), (std::vector<RGBData>{B, D, A}));
    EXPECT_EQ(editor.dragFromIndex(), -1);

    // A hovered swatch that disappears is forgotten.
    QTest::mouseMove(&editor, editor.cellRect(2).center() + QPoint(-4, 4));
    EXPECT_EQ(editor.hoveredIndex(), 2);
    palette.removeColourAt(2);
    EXPECT_EQ(editor.hoveredIndex(), -1);
}

TEST(ColourPaletteEditorWidget, SwatchesMatchTheirGoldenImage)
{
    ColourPalette palette;
    palette.addColour(RGBData(255, 0, 0));
    palette.addColour(RGBData(0, 200, 100, 128));
    palette.addColour(RGBData(20, 40, 250));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ColourPaletteEditorWidget editor;
    editor.setStyle(fusion.get());
    editor.setPalette(&palette);
    editor.resize(int(editor.horizontalSpacing() + 3 * editor.cellWidth()), editor.heightForWidth(int(editor.horizontalSpacing() + 3 * editor.cellWidth())));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(matchesGolden(editor.grab().toImage(), "palette_swatches"));
    editor.setEditMode(true);
    EXPECT_TRUE(matchesGolden(editor.grab().toImage(), "palette_swatches_edit"));
}

TEST(ColourPaletteLibraryWidget, FollowsTheRegistryAndSavesToTheFirstPalette)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    ASSERT_EQ(model->rowCount(), 0);
    ColourPaletteLibraryWidget library;
    library.saveColour(A); // no palette: nothing
    EXPECT_TRUE(library.editors().isEmpty());

    auto first = std::make_unique<ColourPalette>();
    auto second = std::make_unique<ColourPalette>();
    ColourPaletteModel::addPalette(first.get());
    ColourPaletteModel::addPalette(second.get());
    ASSERT_EQ(library.editors().size(), 2);
    EXPECT_EQ(library.editors().at(1)->palette(), second.get());
    library.saveColour(C);
    EXPECT_EQ(coloursOf(*first), std::vector<RGBData>{C});

    QSignalSpy selected(&library, &ColourPaletteLibraryWidget::colourSelected);
    emit library.editors().at(0)->colourSelected(C);
    EXPECT_EQ(selected.count(), 1);
    library.setEditEnabled(true);
    EXPECT_TRUE(library.editors().at(1)->editMode());

    // A destroyed palette takes its editor with it before anything can paint it.
    first.reset();
    ASSERT_EQ(library.editors().size(), 1);
    EXPECT_EQ(library.editors().at(0)->palette(), second.get());
    library.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
    library.grab();
    second.reset();
    EXPECT_TRUE(library.editors().isEmpty());
}

// Swatches

TEST(ColourSwatch, RecordsRecentColoursMostRecentFirst)
{
    ColourSwatch swatch;
    EXPECT_EQ(swatch.size(), 3u);
    EXPECT_EQ(std::vector<RGBData>(swatch.colours().begin(), swatch.colours().end()),
              (std::vector<RGBData>{RGBData(), RGBData(), RGBData()}));
    QSignalSpy changed(&swatch, &ColourSwatch::swatchChanged);
    swatch.addColour(A);
    swatch.addColour(B);
    swatch.addColour(C);
    EXPECT_EQ(changed.count(), 3);
    swatch.addColour(C); // already first
    EXPECT_EQ(changed.count(), 3);
    swatch.addColour(B); // moves to the front
    EXPECT_EQ(std::vector<RGBData>(swatch.colours().begin(), swatch.colours().end()), (std::vector<RGBData>{B, C, A}));
    swatch.addColour(D); // full: the oldest drops
    EXPECT_EQ(std::vector<RGBData>(swatch.colours().begin(), swatch.colours().end()), (std::vector<RGBData>{D, B, C}));
    swatch.setSize(5);
    EXPECT_EQ(std::vector<RGBData>(swatch.colours().begin(), swatch.colours().end()),
              (std::vector<RGBData>{D, B, C, RGBData(), RGBData()}));
    swatch.setSize(2);
    EXPECT_EQ(swatch.colours().size(), 2u);
}

TEST(ColourSwatch, OneActiveSwatchAtATime)
{
    auto first = std::make_unique<ColourSwatch>();
    ColourSwatch second;
    QSignalSpy firstActive(first.get(), &ColourSwatch::activeSwatchChanged);
    first->activate();
    first->activate();
    EXPECT_EQ(ColourSwatch::activeSwatch(), first.get());
    EXPECT_EQ(firstActive.count(), 1);
    second.deactivate(); // not active: nothing
    EXPECT_EQ(ColourSwatch::activeSwatch(), first.get());
    first.reset();
    EXPECT_EQ(ColourSwatch::activeSwatch(), nullptr);
    second.activate();
    second.deactivate();
    EXPECT_EQ(ColourSwatch::activeSwatch(), nullptr);
}

TEST(ColourSwatchWidget, ShowsTheSwatchAsButtons)
{
    auto swatch = std::make_unique<ColourSwatch>();
    swatch->addColour(A);
    swatch->addColour(B);
    ColourSwatchWidget widget;
    widget.setSwatch(swatch.get());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_EQ(widget.count(), 3);
    EXPECT_EQ(widget.widgetAt(0)->colour(), B);
    EXPECT_EQ(widget.widgetAt(2)->colour(), RGBData());

    QSignalSpy selected(&widget, &ColourSwatchWidget::colourSelected);
    QTest::mouseClick(widget.widgetAt(1), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<RGBData>(), A);

    swatch->setSize(5);
    EXPECT_EQ(widget.count(), 5);

    ColourSwatch other;
    other.addColour(D);
    widget.setSwatch(&other);
    EXPECT_EQ(widget.widgetAt(0)->colour(), D);
    swatch->addColour(C); // no longer followed
    EXPECT_EQ(widget.widgetAt(0)->colour(), D);

    widget.setSwatch(nullptr);
    EXPECT_EQ(widget.count(), 0);
    EXPECT_FALSE(widget.isVisible());
    widget.setSwatch(swatch.get());
    EXPECT_TRUE(widget.isVisible());
    swatch.reset();
    other.addColour(A);
    widget.setSwatch(nullptr); // the followed swatch is gone: counts as the same
    EXPECT_EQ(widget.count(), 5);
}

// Button

TEST(ColourButton, ShowsTheColourAndReportsItFirst)
{
    ColourButton button;
    EXPECT_EQ(button.colour(), RGBData(0, 0, 0));
    button.setColour(RGBData());
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(0,0,0)"));
    button.setColour(RGBData(12, 34, 56));
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(12,34,56)"));

    std::vector<QString> order;
    QObject::connect(&button, qOverload<const RGBData&>(&ColourButton::clicked),
                     [&](const RGBData& c) { order.push_back(QStringLiteral("colour %1").arg(c.red)); });
    QObject::connect(&button, &QAbstractButton::clicked, [&] { order.push_back(QStringLiteral("clicked")); });
    button.resize(40, 30);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("colour 12"), QStringLiteral("clicked")}));

    // Border 0 fills the whole button; a half-transparent colour shows the checkerboard.
    button.setBorderWidth(0);
    button.setColour(RGBData(255, 0, 0));
    QImage full = button.grab().toImage();
    EXPECT_EQ(full.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(full.pixel(39, 29), qRgb(255, 0, 0));
    button.setColour(RGBData(255, 0, 0, 128));
    const QImage checked = button.grab().toImage();
    EXPECT_NE(checked.pixel(2, 2), checked.pixel(12, 2));
}

// Semi scroll area

namespace {

// A widget that asks for a given size and grows no further down.
class Sized : public QWidget {
public:
    explicit Sized(QSize size)
        : m_size(size)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    void setHint(QSize size)
    {
        m_size = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

TEST(SemiScrollArea, SizesFillingAndOverscroll)
{
    SemiScrollArea area(Qt::Vertical);
    const int base = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                     + 2 * area.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    EXPECT_EQ(area.minimumSizeHint(), QSize(base + 50, 100));
    EXPECT_EQ(area.sizeHint(), area.minimumSizeHint());
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    auto* inner = new Sized(QSize(80, 500));
    area.setWidget(inner);
    area.setWidget(inner); // the same widget: nothing
    EXPECT_EQ(area.widget(), inner);
    EXPECT_EQ(area.minimumSizeHint(), QSize(base + 80, 100));
    area.resize(200, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const int viewHeight = area.viewport()->height();
    EXPECT_EQ(inner->width(), area.viewport()->width());
    EXPECT_EQ(inner->height(), 500);
    QScrollBar* bar = area.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 500 - viewHeight);

    // Scrolled to the end, the widget shrinks: the value stays, and the maximum follows the
    // value back down as the user scrolls until it reaches the content's end.
    bar->setValue(bar->maximum());
    const int end = bar->value();
    inner->setHint(QSize(80, 300));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(inner->height(), 300);
    EXPECT_EQ(bar->value(), end);
    EXPECT_EQ(bar->maximum(), end);
    EXPECT_TRUE(area.isOverscrolled());
    bar->setValue(end - 1);
    EXPECT_EQ(bar->maximum(), end - 1);
    bar->setValue(50);
    EXPECT_EQ(bar->maximum(), 300 - viewHeight);
    EXPECT_FALSE(area.isOverscrolled());
    EXPECT_EQ(inner->y(), -50);

    // ensureVisible: a span inside does not scroll; a longer one shows its start.
    bar->setValue(0);
    area.ensureVisible(20, 10);
    EXPECT_EQ(bar->value(), 0);
    area.ensureVisible(250, 20);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), 270 - viewHeight));
    area.ensureVisible(150, 400);
    EXPECT_EQ(bar->value(), 0);

    // Fill: a short widget takes the viewport's height and nothing scrolls.
    auto* shortWidget = new Sized(QSize(10, 20));
    QPointer<QWidget> old(inner);
    area.setWidget(shortWidget);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(shortWidget->height(), 20);
    area.setFillViewport(true);
    EXPECT_EQ(shortWidget->height(), viewHeight);
    EXPECT_EQ(bar->maximum(), 0);
    area.setFillViewport(false);
    EXPECT_EQ(shortWidget->height(), 20);
}
