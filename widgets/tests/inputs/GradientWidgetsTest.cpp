// The gradient editing widgets: the random form over the model's generator, the gradient stop
// widget with the real shared colour picker in a real popover, and the gradient library on files
// of a private folder.

#include "widgets/GradientStopEditor.h"
#include "widgets/GradientStopWidget.h"
#include "widgets/RandomGradientStopsWidget.h"
#include "widgets/TypePickerPopover.h"

#include "colour/GradientLibrary.h"
#include "nimbet_core/SystemRandom.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/popover/PopoverWidgetAction.h"
#include "testsupport/TempDir.h"
#include "widgets/BrevixColourPicker.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/tests/shared/SharedWidgetsFixture.h"

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

using Edit = std::pair<GradientStops, unsigned int>;

GradientStops threeStops()
{
    return {GradientStop{0.0, RGBData(255, 0, 0)}, GradientStop{0.5, RGBData(0, 255, 0)},
            GradientStop{1.0, RGBData(0, 0, 255)}};
}

// ---- Random form

TEST(RandomGradientForm, SameSettingsGiveTheSameStops)
{
    RandomGradientStopsWidget form;
    std::vector<Edit> edits;
    QObject::connect(&form, &RandomGradientStopsWidget::gradientCreated,
                     [&](const GradientStops& s, unsigned int f) { edits.emplace_back(s, f); });
    QSlider* hue = form.controls().hueVarianceSlider;
    const int start = hue->value();
    hue->setValue(start / 2);
    hue->setValue(start);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].second, 0x100002u);
    EXPECT_EQ(edits[1].first, generateRandomGradientStops(form.settings()));
    EXPECT_NE(edits[0].first, edits[1].first);
    // Back where it started: the gradient of the starting settings.
    RandomGradientSettings defaults;
    EXPECT_EQ(form.settings().hueVariance, double(start) / 2147483647.0);
    EXPECT_EQ(generateRandomGradientStops(defaults), generateRandomGradientStops(defaults));

    // The stop count it already has emits nothing; another value emits 0x100020 once, and the
    // editingFinished that follows adds nothing.
    edits.clear();
    form.controls().stopCountEdit->setValue(4);
    EXPECT_TRUE(edits.empty());
    form.controls().stopCountEdit->setValue(6);
    emit form.controls().stopCountEdit->editingFinished();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, 0x100020u);
    EXPECT_EQ(edits[0].first.size(), 6u);

    // The same colour emits nothing; another colour 0x100001.
    edits.clear();
    form.setColour(form.settings().colour);
    form.setColour(RGBData(1, 2, 3));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, 0x100001u);
}

TEST(RandomGradientForm, NewSeedsWithoutTheRandomDevice)
{
    const QString missing = QStringLiteral("/nonexistent/random-device");
    EXPECT_FALSE(SystemRandomDevice(missing).isOpen());
    RandomGradientStopsWidget form(nullptr, missing);
    QSignalSpy spy(&form, &RandomGradientStopsWidget::gradientCreated);
    const qint32 before = form.settings().seed;
    form.generateRandomGradient();
    ASSERT_EQ(spy.count(), 1); // the colour alone is not reported
    EXPECT_EQ(spy.at(0).at(1).toUInt(), 0x180000u);
    EXPECT_NE(form.settings().seed, before);
    EXPECT_NE(form.settings().seed, 0);
}

// ---- Gradient stop widget

class GradientStops_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        GradientLibrary::instance()->setFolder(dir.path());
        window.resize(500, 300);
        widget = new GradientStopWidget(&window);
        widget->setGeometry(10, 10, 400, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        widget->setGradientStops(threeStops());
        QObject::connect(widget, &GradientStopWidget::gradientStopsEdited,
                         [this](const GradientStops& s, unsigned int f) { edits.emplace_back(s, f); });
    }
    void TearDown() override
    {
        Popover::closeAll();
        ColourPickerWidget::destroySharedInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void clickStop(int index)
    {
        QTest::mouseClick(widget->gradientBar(), Qt::LeftButton, {}, widget->gradientBar()->stopRect(index).center());
    }

    SharedWidgetsTest::TemporaryPreferences preferences;
    TestSupport::TempDir dir;
    QWidget window;
    GradientStopWidget* widget = nullptr;
    std::vector<Edit> edits;
};

TEST_F(GradientStops_, ClosingAStopPickerReportsOnceWithTheStopCode)
{
    clickStop(1);
    ASSERT_TRUE(widget->stopColourPopover().isOpen());
    EXPECT_EQ(widget->colouredStop(), 1);
    auto* picker = qobject_cast<ColourPickerWidget*>(widget->stopColourPopover().widget());
    ASSERT_TRUE(picker);
    // The user drags in the picker: live, the bar follows and nothing is reported.
    emit picker->picker()->colourChanged(RGBData(10, 20, 30));
    emit picker->picker()->colourChanged(RGBData(11, 21, 31));
    EXPECT_EQ(widget->gradientBar()->stopColour(1), RGBData(11, 21, 31));
    EXPECT_TRUE(edits.empty());

    Popover::closeAll();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, 0x20001u);
    EXPECT_EQ(std::next(edits[0].first.begin(), 1)->colour, RGBData(11, 21, 31));
}

TEST_F(GradientStops_, OpenPickerFollowsTheOwnersStops)
{
    clickStop(2);
    auto* picker = qobject_cast<ColourPickerWidget*>(widget->stopColourPopover().widget());
    ASSERT_TRUE(picker);
    GradientStops recoloured = threeStops();
    auto last = std::prev(recoloured.end());
    GradientStop changed = *last;
    changed.colour = RGBData(9, 9, 9);
    recoloured.erase(last);
    recoloured.insert(changed);
    widget->setGradientStops(recoloured);
    EXPECT_EQ(widget->gradientBar()->stopColour(2), RGBData(9, 9, 9));
    // Fewer stops: the stop is gone and the picker shows the mixed value; closing on it reports
    // nothing.
    widget->setGradientStops({GradientStop{0.0, RGBData(1, 1, 1)}});
    Popover::closeAll();
    EXPECT_TRUE(edits.empty());
}

TEST_F(GradientStops_, IncompleteStopOpensNoPicker)
{
    widget->setGradientStops({GradientStop{0.0, RGBData(1, 1, 1)}, GradientStop{1.0, RGBData(0, 0, 0, 255, RGBData::NoColour)}});
    clickStop(1);
    EXPECT_FALSE(widget->stopColourPopover().isOpen());
    EXPECT_EQ(Popover::openCount(), 0);
}

TEST_F(GradientStops_, StopsFedBackDuringAnEmissionAreIgnored)
{
    QObject::connect(widget, &GradientStopWidget::gradientStopsEdited, widget, [this] {
        widget->setGradientStops({GradientStop{0.25, RGBData(5, 5, 5)}});
    });
    widget->gradientBar()->reverseAction()->trigger();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, 0x80000u);
    EXPECT_EQ(widget->gradientBar()->stops(), edits[0].first);
    EXPECT_EQ(widget->gradientBar()->stopCount(), 3);
    // Outside an emission the owner's stops are shown.
    widget->setGradientStops({GradientStop{0.25, RGBData(5, 5, 5)}});
    EXPECT_EQ(widget->gradientBar()->stopCount(), 1);
}

TEST_F(GradientStops_, RandomButtonOpensTheFormAndReportsANewGradient)
{
    widget->toolsButton()->setChecked(true);
    auto* button = qobject_cast<QToolButton*>(widget->toolBar()->widgetForAction(widget->randomAction()));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, 0x180000u);
    EXPECT_EQ(Popover::topPopover() ? Popover::topPopover()->content() : nullptr, widget->randomForm());
    // Hiding the widget unchecks the tools.
    widget->hide();
    EXPECT_FALSE(widget->toolsButton()->isChecked());
}

TEST_F(GradientStops_, SaveAndLoadThroughTheLibrary)
{
    GradientLibrary* library = GradientLibrary::instance();
    widget->nameField()->setText(QStringLiteral("../../escape/name"));
    QTest::mouseClick(widget->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(widget->nameField()->text().isEmpty());
    ASSERT_EQ(library->rowCount(), 1);
    // The name stays text inside the one library file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("user_gradients.xml")});
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("../escape"))));
    GradientLibrary reread(dir.path());
    ASSERT_TRUE(reread.load());
    ASSERT_EQ(reread.rowCount(), 1);
    EXPECT_EQ(reread.gradientAt(0).getName(), QStringLiteral("../../escape/name"));
    EXPECT_EQ(reread.gradientAt(0).getStops(), threeStops());

    // An empty name is a name too.
    QTest::mouseClick(widget->saveButton(), Qt::LeftButton);
    EXPECT_EQ(library->rowCount(), 2);

    // Loading an entry reports the whole gradient.
    widget->setGradientStops({GradientStop{0.5, RGBData(3, 3, 3)}});
    emit widget->loadPicker()->indexActivated(widget->loadPicker()->listModel()->index(0, 0));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, 0x80000u);
    EXPECT_EQ(edits[0].first, threeStops());
    EXPECT_EQ(widget->gradientBar()->stops(), threeStops());
}

TEST(GradientLibraryFile, DamagedFileIsKeptAsideNotOverwritten)
{
    TestSupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("user_gradients.xml"), "<GradientLibrary><Gradient name=\"a\"><Stop position=\"nan\" colour=\"#ff000000\"/>");
    GradientLibrary library(dir.path());
    EXPECT_FALSE(library.load());
    EXPECT_FALSE(library.lastError().isEmpty());
    EXPECT_EQ(library.rowCount(), 0);
    library.addUserGradient(threeStops(), QStringLiteral("kept"));
    ASSERT_TRUE(library.save());
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".unreadable")));
    GradientLibrary reread(dir.path());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.rowCount(), 1);
}

} // namespace
