#include "nimbet_widgets/AutoScrollController.h"
#include "nimbet_widgets/input/NimbetSlider.h"
#include "nimbet_widgets/plan/PlanMinimap.h"
#include "nimbet_widgets/plan/PlanRulerWidget.h"
#include "nimbet_widgets/plan/PlanScene.h"
#include "nimbet_widgets/plan/PlanTransformController.h"
#include "nimbet_widgets/plan/PlanView.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtGui/QAction>
#include <QtGui/QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPointF viewCentre(const PlanView& view)
{
    return view.mapToScene((view.viewport()->width() - 1) / 2, (view.viewport()->height() - 1) / 2);
}

} // namespace

TEST(PlanView, ViewsOfOneControllerFollowEachOthersScroll)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 2000, 2000);
    PlanTransformController controller;
    PlanView first;
    PlanView second;
    for (PlanView* view : {&first, &second}) {
        view->setTransformController(&controller);
        view->setPlanScene(&scene);
        view->resize(300, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    QApplication::processEvents();
    QSignalSpy centre(&controller, &PlanTransformController::centerChanged);
    first.horizontalScrollBar()->setValue(first.horizontalScrollBar()->value() + 300);
    QCoreApplication::processEvents(); // one turn: the first view publishes, the second follows
    ASSERT_EQ(centre.count(), 1);
    EXPECT_EQ(controller.center(), viewCentre(first));
    EXPECT_LE((viewCentre(second) - controller.center()).manhattanLength(), 1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(centre.count(), 1); // the follower does not send the centre back

    // Zooming moves both views to the new scale.
    controller.setZoomLevel(200);
    EXPECT_DOUBLE_EQ(first.transform().m11(), 2.0);
    EXPECT_DOUBLE_EQ(second.transform().m11(), 2.0);
}

TEST(PlanView, FitAskedBeforeTheFirstShowHappensAtTheFirstResize)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 1000, 500);
    PlanTransformController controller;
    controller.setZoomRange(1, 1000);
    PlanView view;
    view.setTransformController(&controller);
    view.setPlanScene(&scene);
    view.zoomToFit();
    EXPECT_EQ(controller.zoomLevel(), 100);
    view.resize(520, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_NE(controller.zoomLevel(), 100);
    EXPECT_LE((controller.center() - QPointF(500, 250)).manhattanLength(), 2 / view.transform().m11());
    // The whole width fits inside the viewport with its margins.
    EXPECT_LE(1000 * view.transform().m11(), view.viewport()->width() - 2 * view.fitMargin);

    // A zero-size fit rectangle asks for the most zoom; a NaN target is ignored.
    scene.setSceneRect(10, 10, 0, 0);
    view.zoomToFit();
    EXPECT_EQ(controller.zoomLevel(), 1000);
    view.zoomToRect(QRectF(0, 0, 0, 0));
    EXPECT_EQ(controller.zoomLevel(), 1000);
}

TEST(PlanView, MinimapThumbnailKeepsThePlanShape)
{
    PlanScene tall;
    tall.setSceneRect(0, 0, 100, 400);
    PlanMinimap minimap;
    minimap.setScene(&tall);
    EXPECT_EQ(minimap.thumbnail()->sizeHint(), QSize(50, 200));
    PlanScene wide;
    wide.setSceneRect(0, 0, 400, 100);
    minimap.setScene(&wide);
    EXPECT_EQ(minimap.thumbnail()->sizeHint(), QSize(200, 50));
    PlanScene empty;
    minimap.setScene(&empty);
    EXPECT_EQ(minimap.thumbnail()->sizeHint(), QSize(0, 0));

    // The slider drives the controller; the controller moves the slider without an echo.
    PlanTransformController controller;
    EXPECT_EQ(minimap.zoomSlider()->maximum(), 0);
    minimap.setTransformController(&controller);
    EXPECT_EQ(minimap.zoomSlider()->maximum(), 400);
    minimap.zoomSlider()->setValue(150);
    EXPECT_EQ(controller.zoomLevel(), 150);
    QSignalSpy changed(&controller, &PlanTransformController::zoomLevelChanged);
    controller.setZoomLevel(66.6);
    EXPECT_EQ(minimap.zoomSlider()->value(), 66);
    EXPECT_EQ(changed.count(), 1);
}

TEST(PlanView, MinimapCornerAndRulers)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 400, 400);
    PlanTransformController controller;
    PlanView view;
    view.setTransformController(&controller);
    view.setPlanScene(&scene);
    view.setMinimap(new PlanMinimap);
    view.showMinimapAction()->setChecked(true);
    view.resize(500, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setMinimapCorner(PlanEdgeTop | PlanEdgeLeft);
    EXPECT_EQ(view.minimap()->pos(), QPoint(0, 0));
    EXPECT_TRUE(view.minimap()->isVisible());

    view.setRulersVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(view.viewport()->geometry().topLeft(), QPoint(20, 20));
    ASSERT_TRUE(view.horizontalRuler());
    EXPECT_EQ(view.horizontalRuler()->spacing(), 10);
}

TEST(PlanRulerWidget, ThinsLabelsAndPlacesThePointerBox)
{
    PlanRulerWidget ruler(Qt::Horizontal);
    ruler.resize(1000, 20);
    ruler.setMinimumLabelDistance(24);
    ruler.setSpacing(10);
    ruler.setSubdivisions(5);
    ruler.setScale(0.2);
    ruler.setRange(0, 1000);
    const auto labels = ruler.labels();
    ASSERT_GE(labels.size(), 3);
    EXPECT_EQ(labels[0].text, QStringLiteral("0"));
    EXPECT_EQ(labels[1].text, QStringLiteral("200"));
    EXPECT_EQ(labels[2].text, QStringLiteral("400"));
    EXPECT_EQ(labels[1].rect.center().x() - labels[0].rect.center().x(), 40);
    ruler.setScale(0.01);
    EXPECT_TRUE(ruler.labels().isEmpty());

    EXPECT_FALSE(ruler.pointerBox().isValid());
    ruler.setScale(1);
    ruler.setCursorPosition(0);
    EXPECT_EQ(ruler.pointerBox().left(), 0);
    ruler.setCursorPosition(999);
    EXPECT_LE(ruler.pointerBox().right(), ruler.width());
}

TEST(AutoScrollController, StepsGrowBeyondTheEdge)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 5000, 5000);
    PlanView view;
    view.setPlanScene(&scene);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    AutoScrollController scroller(&view);
    QSignalSpy scrolled(&scroller, &AutoScrollController::scrolled);
    view.horizontalScrollBar()->setValue(1000);
    const int middle = view.viewport()->height() / 2;
    scroller.start(AutoScrollController::Both);
    scroller.tick(QPoint(10, middle));
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.at(0).at(0).toPoint(), QPoint(-16, 0));
    scroller.tick(QPoint(-32, middle));
    EXPECT_EQ(scrolled.at(1).at(0).toPoint(), QPoint(-40, 0));
    scroller.tick(QPoint(-200, middle));
    EXPECT_EQ(scrolled.at(2).at(0).toPoint(), QPoint(-64, 0));
    // Back in the middle: the directions turn off, the timer stops, nothing is reported.
    scroller.tick(QPoint(150, middle));
    EXPECT_EQ(scrolled.count(), 3);
    EXPECT_EQ(scroller.timerId(), 0);
    scroller.setEnabled(false);
    EXPECT_FALSE(scroller.isInScrollZone(QPoint(0, 0)));
}

TEST(PlanView, WheelSpaceZoomBandAndCursor)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 1000, 1000);
    PlanTransformController controller;
    PlanView view;
    PlanView other;
    for (PlanView* v : {&view, &other}) {
        v->setTransformController(&controller);
        v->setPlanScene(&scene);
    }
    view.resize(400, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Ctrl+wheel zooms one step per notch, fractions for smaller deltas.
    const QPointF at(200, 200);
    QWheelEvent notch(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &notch);
    EXPECT_DOUBLE_EQ(controller.zoomLevel(), 105);
    QWheelEvent half(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 60), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &half);
    EXPECT_NEAR(controller.zoomLevel(), 105 * std::sqrt(1.05), 1e-9);

    // Space switches every view of the controller to hand dragging; then Ctrl+wheel does nothing.
    QTest::keyPress(&view, Qt::Key_Space);
    EXPECT_TRUE(controller.scrollDragAction()->isChecked());
    EXPECT_EQ(other.dragMode(), QGraphicsView::ScrollHandDrag);
    const double before = controller.zoomLevel();
    QApplication::sendEvent(view.viewport(), &notch);
    EXPECT_EQ(controller.zoomLevel(), before);
    QTest::keyRelease(&view, Qt::Key_Space);
    EXPECT_FALSE(controller.scrollDragAction()->isChecked());
    EXPECT_EQ(other.dragMode(), QGraphicsView::NoDrag);

    // The scene's cursor goes to the view the mouse entered, but not during an item drag.
    GraphicsSceneEnterEvent enter(&view, QPointF(10, 10));
    QApplication::sendEvent(&scene, &enter);
    scene.setCursor(Qt::CrossCursor);
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    GraphicsSceneLeaveEvent leave(&view);
    QApplication::sendEvent(&scene, &leave);
    EXPECT_EQ(scene.viewUnderMouse(), nullptr);

    // A request to fit a rectangle, and a middle-button zoom band, zoom the view to it.
    FitInViewRequestEvent request(QRectF(100, 100, 200, 200));
    QApplication::sendEvent(&view, &request);
    // fitInView keeps a small margin and the scroll bars take their room.
    EXPECT_GT(controller.zoomLevel(), 180);
    EXPECT_LE(controller.zoomLevel(), 200);
    controller.setZoomLevel(100);
    view.centerOn(500, 500);
    QApplication::sendEvent(&scene, &enter);
    const QPoint from = view.mapFromScene(QPointF(450, 450));
    const QPoint to = view.mapFromScene(QPointF(550, 550));
    QTest::mousePress(view.viewport(), Qt::MiddleButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(scene.mode(), PlanScene::ZoomBandDrag);
    QTest::mouseRelease(view.viewport(), Qt::MiddleButton, Qt::NoModifier, to);
    EXPECT_EQ(scene.mode(), PlanScene::Idle);
    // A 100-unit band in a 400-pixel view: about four times, the maximum.
    EXPECT_GT(controller.zoomLevel(), 360);
    EXPECT_LE(controller.zoomLevel(), 400);
}
