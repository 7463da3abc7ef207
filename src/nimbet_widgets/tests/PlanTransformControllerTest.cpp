#include "nimbet_widgets/functions/StyleAnimation.h"
#include "nimbet_widgets/functions/WidgetFunctions.h"
#include "nimbet_widgets/plan/PlanTransformController.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Op = PlanTransformController::ZoomOperation;

Op operationOf(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(1).value<Op>();
}

} // namespace

TEST(PlanTransformController, StepsWithoutStopsStopAtTheBounds)
{
    PlanTransformController controller;
    QSignalSpy changed(&controller, &PlanTransformController::zoomLevelChanged);
    controller.zoomIn();
    EXPECT_DOUBLE_EQ(controller.zoomLevel(), 105);
    controller.setZoomLevel(100);
    controller.zoomOut();
    EXPECT_NEAR(controller.zoomLevel(), 95.238, 0.001);
    controller.setZoomLevel(100);
    controller.zoomBy(-2);
    EXPECT_NEAR(controller.zoomLevel(), 90.70, 0.01);
    ASSERT_EQ(changed.count(), 5);
    EXPECT_EQ(operationOf(changed, 0), PlanTransformController::StepZoom);
    EXPECT_EQ(operationOf(changed, 1), PlanTransformController::SetZoom);

    for (int i = 0; i < 100; ++i)
        controller.zoomIn();
    EXPECT_EQ(controller.zoomLevel(), 400);
    EXPECT_FALSE(controller.zoomInAction()->isEnabled());
    EXPECT_TRUE(controller.zoomOutAction()->isEnabled());
    changed.clear();
    controller.setZoomLevel(450);
    EXPECT_EQ(changed.count(), 0);
    for (int i = 0; i < 100; ++i)
        controller.zoomOut();
    EXPECT_EQ(controller.zoomLevel(), 20);
    EXPECT_FALSE(controller.zoomOutAction()->isEnabled());
    EXPECT_TRUE(controller.zoomInAction()->isEnabled());
}

TEST(PlanTransformController, StopsRangeAndBadTargets)
{
    PlanTransformController controller;
    controller.zoomStops = {10, 25, 50, 100, 200};
    QSignalSpy changed(&controller, &PlanTransformController::zoomLevelChanged);
    controller.zoomIn();
    EXPECT_EQ(controller.zoomLevel(), 200);
    EXPECT_EQ(operationOf(changed, 0), PlanTransformController::ZoomInToStop);
    controller.zoomIn();
    EXPECT_EQ(controller.zoomLevel(), 200);
    EXPECT_EQ(changed.count(), 1);
    controller.setZoomLevel(30);
    controller.zoomOut();
    EXPECT_EQ(controller.zoomLevel(), 25);
    EXPECT_EQ(operationOf(changed, 2), PlanTransformController::ZoomOutToStop);
    controller.zoomActual();
    EXPECT_EQ(operationOf(changed, 3), PlanTransformController::ZoomActual);

    controller.setZoomLevel(20);
    changed.clear();
    controller.setZoomRange(50, 400);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 50);
    EXPECT_EQ(operationOf(changed, 0), PlanTransformController::SetZoom);
    EXPECT_FALSE(controller.zoomOutAction()->isEnabled());

    // Targets from an empty fit rectangle or a collapsed viewport are ignored; infinity is the most.
    changed.clear();
    controller.setZoomLevel(std::numeric_limits<double>::quiet_NaN());
    controller.setZoomLevel(0);
    controller.setZoomLevel(-3);
    EXPECT_EQ(changed.count(), 0);
    controller.setZoomLevel(std::numeric_limits<double>::infinity());
    EXPECT_EQ(controller.zoomLevel(), 400);
}

TEST(PlanTransformController, CentreAndActions)
{
    PlanTransformController controller;
    QSignalSpy moved(&controller, &PlanTransformController::centerChanged);
    controller.setCenter(QPointF(10, 20));
    controller.setCenter(QPointF(10 + 1e-13, 20));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(controller.zoomInAction()->text(), QStringLiteral("Zoom In"));
    EXPECT_EQ(controller.zoomInAction()->shortcuts().size(), 2);
    EXPECT_EQ(controller.zoomActualAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_TRUE(controller.zoomActualAction()->toolTip().startsWith(QStringLiteral("Zoom Actual   ")));
    EXPECT_TRUE(controller.scrollDragAction()->isCheckable());
    EXPECT_FALSE(controller.scrollDragAction()->isChecked());
}

TEST(PlanZoomLevelAction, ComboBoxShowsAndSetsTheLevel)
{
    PlanTransformController controller;
    controller.zoomStops = {10, 25, 50, 100, 200};
    controller.setZoomLevel(66.666);
    auto* action = new PlanZoomLevelAction(&controller);
    QToolBar bar;
    bar.addAction(action);
    bar.show();
    auto* box = bar.findChild<QComboBox*>(QStringLiteral("zoomComboBox"));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 5);
    EXPECT_EQ(box->itemText(0), QStringLiteral("200"));
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("66.666"));

    controller.setZoomLevel(66.666 + 0.001);
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("67"));

    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("abc"));
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("67")); // the validator refuses letters
    EXPECT_DOUBLE_EQ(controller.zoomLevel(), 66.667);

    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("150"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(controller.zoomLevel(), 150);
}

TEST(WidgetFunctions, BlendTipsAndTabKeys)
{
    EXPECT_EQ(blendColours(Qt::black, Qt::white, 0.5).red(), 128);
    const QColor fadedIn = blendColours(QColor(), Qt::red, 0.25);
    EXPECT_EQ(fadedIn.rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(fadedIn.alphaF(), 0.25, 0.01);
    EXPECT_NEAR(blendColours(Qt::red, QColor(), 0.25).alphaF(), 0.75, 0.01);

    QAction save;
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    setToolTipWithShortcut(&save, QKeySequence(), QStringLiteral("Save"));
    EXPECT_EQ(save.toolTip(), QStringLiteral("Save   ") + save.shortcut().toString(QKeySequence::NativeText));
    QAction plain;
    plain.setToolTip(QStringLiteral("Old"));
    setToolTipWithShortcut(&plain, QKeySequence(), QString());
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Old"));

    EXPECT_EQ(nextTabKeySequence(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
    EXPECT_EQ(previousTabKeySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));

    QRect wide(0, 0, 100000, 50);
    centreRectOnScreen(wide, nullptr);
    EXPECT_EQ(wide.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    QRect away(-50000, -50000, 300, 200);
    ensureRectOnScreen(away);
    EXPECT_EQ(away.size(), QSize(300, 200));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(away));
}

namespace {

// Counts the style-animation updates it receives.
class AnimatedWidget : public QWidget {
public:
    int updates = 0;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::StyleAnimationUpdate)
            ++updates;
        return QWidget::event(event);
    }
};

} // namespace

TEST(StyleAnimation, ProgressStepsAndUpdatesOncePerStep)
{
    AnimatedWidget target;
    target.show();
    auto* animation = new ProgressStyleAnimation(60, &target);
    animation->setCurrentTime(1500);
    EXPECT_EQ(animation->animationStep(), 90);
    EXPECT_EQ(animation->progressStep(100), 50);
    animation->setCurrentTime(1000);
    EXPECT_EQ(animation->animationStep(), 59);
    EXPECT_EQ(animation->progressStep(100), 98);

    // Driven by hand: ticks within one step send one update.
    const int before = target.updates;
    animation->setCurrentTime(2105);
    animation->setCurrentTime(2106);
    animation->setCurrentTime(2107);
    EXPECT_EQ(target.updates, before + 1);
    animation->setDelay(5000);
    animation->setCurrentTime(3000);
    EXPECT_EQ(target.updates, before + 1);

    // A hidden target stops a running animation at its next tick.
    animation->start();
    target.hide();
    animation->setCurrentTime(4000);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
}

TEST(SpecialValueTextSelector, SelectsTheSpecialTextOnAClick)
{
    QSpinBox box;
    box.setSpecialValueText(QStringLiteral("Auto"));
    box.setRange(0, 10);
    box.setValue(0);
    installSpecialValueTextSelector(&box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    SpecialValueTextSelector* selector = nullptr;
    for (QObject* child : box.children()) {
        if (auto* found = dynamic_cast<SpecialValueTextSelector*>(child))
            selector = found;
    }
    ASSERT_TRUE(selector);
    ASSERT_TRUE(selector->lineEdit());
    selector->lineEdit()->deselect();
    QTest::mouseClick(selector->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(selector->lineEdit()->selectedText(), QStringLiteral("Auto"));
}
