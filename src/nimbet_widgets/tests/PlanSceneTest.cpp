#include "nimbet_widgets/plan/PlanMinimap.h"
#include "nimbet_widgets/plan/PlanScene.h"
#include "nimbet_widgets/plan/PlanTransformController.h"
#include "nimbet_widgets/plan/PlanView.h"
#include "nimbet_widgets/tests/GoldenImage.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plan with one movable square at (100, 100) that records what the gestures report.
class RecordingScene : public PlanScene {
public:
    struct Selection {
        QPointF start;
        QPointF end;
        Qt::KeyboardModifiers modifiers;
        SelectPhase phase;
    };
    struct Move {
        QPointF offset;
        int sequence;
        bool final;
        int mode;
    };

    RecordingScene()
    {
        setSceneRect(0, 0, 400, 300);
        square = addRect(0, 0, 20, 20);
        square->setPos(100, 100);
    }

    void selectItemsInRect(const QPointF& start, const QPointF& end, Qt::KeyboardModifiers modifiers,
                           SelectPhase phase) override
    {
        selections.push_back({start, end, modifiers, phase});
    }
    void mousePressed(QGraphicsSceneMouseEvent* event, int) override
    {
        if (event->button() == Qt::LeftButton && square->sceneBoundingRect().contains(event->scenePos())) {
            event->accept();
            beginItemDrag(event);
        }
    }
    QRectF computeDragBounds() override { return square->sceneBoundingRect(); }
    bool dragItemsBy(QPointF& delta, Qt::KeyboardModifiers) override
    {
        square->moveBy(delta.x(), delta.y());
        return true;
    }
    bool beginCopy(Qt::KeyboardModifiers) override { return true; }
    bool applyMove(const QPointF& offset, int sequence, bool final) override
    {
        moves.push_back({offset, sequence, final, mode()});
        return true;
    }

    QGraphicsRectItem* square;
    std::vector<Selection> selections;
    std::vector<Move> moves;
};

// A shown view at scale 1 over the whole scene.
struct ShownPlan {
    RecordingScene scene;
    PlanView view;
    ShownPlan()
    {
        view.setPlanScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.centerOn(200, 150);
    }
    QPoint at(double x, double y) const { return view.mapFromScene(QPointF(x, y)); }
    QWidget* viewport() const { return view.viewport(); }
};

void drag(QWidget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& from,
          const std::vector<QPoint>& path)
{
    QTest::mousePress(target, button, modifiers, from);
    for (const QPoint& point : path) {
        QMouseEvent move(QEvent::MouseMove, point, target->mapToGlobal(point), Qt::NoButton, button, modifiers);
        QApplication::sendEvent(target, &move);
    }
}

} // namespace

TEST(PlanScene, GridLevelsFollowTheViewScale)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 1000, 1000);
    scene.setGridMode(PlanScene::LineGrid);
    scene.setGridSpacing(10);
    scene.setGridSubdivisions(5);

    const PlanScene::GridLines zoomedOut = scene.lineGrid(QRectF(0, 0, 1000, 1000), 0.4);
    EXPECT_TRUE(zoomedOut.fine.isEmpty());
    EXPECT_FALSE(zoomedOut.coarse.isEmpty());
    EXPECT_EQ(zoomedOut.coarseColour.alpha(), 128);

    const PlanScene::GridLines closer = scene.lineGrid(QRectF(0, 0, 1000, 1000), 0.5);
    EXPECT_FALSE(closer.fine.isEmpty());
    EXPECT_EQ(closer.fineColour.alpha(), 128);
    EXPECT_EQ(closer.coarseColour.alpha(), 255);
    // Clipped to the scene: no line on the border, coarse every 50, fine between.
    EXPECT_EQ(closer.coarse.first(), QLineF(50, 0, 50, 1000));
    EXPECT_EQ(closer.coarse.size(), 2 * 19);
    EXPECT_EQ(closer.fine.size(), 2 * 80);
    EXPECT_TRUE(scene.lineGrid(QRectF(0, 0, 1000, 1000), 0.05).coarse.isEmpty());

    // Steps below one scene unit still advance; the on-screen minimum bounds the line count.
    scene.setGridUnitScale(0.01);
    const PlanScene::GridLines tiny = scene.lineGrid(QRectF(0, 0, 10, 10), 100);
    EXPECT_EQ(tiny.coarse.size() + tiny.fine.size(), 2 * 109);
    EXPECT_TRUE(scene.lineGrid(QRectF(0, 0, 1000, 1000), 1).coarse.isEmpty());
    scene.setGridMode(PlanScene::DotGrid);
    EXPECT_TRUE(scene.dotGrid(QRectF(0, 0, 1000, 1000), 1).isEmpty());
    EXPECT_EQ(scene.dotGrid(QRectF(0, 0, 1, 1), 100).size(), 21 * 21);
}

TEST(PlanScene, GridSettersIgnoreNoChangeAndBadValues)
{
    PlanScene scene;
    QSignalSpy spacing(&scene, &PlanScene::gridSpacingChanged);
    QSignalSpy asymmetric(&scene, &PlanScene::asymmetricGridSpacingChanged);
    QSignalSpy subdivisions(&scene, &PlanScene::gridSubdivisionsChanged);
    QSignalSpy asymmetricSubdivisions(&scene, &PlanScene::asymmetricGridSubdivisionsChanged);
    scene.setAsymmetricGridSpacing(QPoint(20, 5));
    ASSERT_EQ(asymmetric.count(), 1);
    scene.setGridSpacing(20);
    scene.setGridSpacing(0);
    scene.setAsymmetricGridSpacing(QPoint(-1, 5));
    EXPECT_EQ(spacing.count(), 0);
    EXPECT_EQ(asymmetric.count(), 1);
    EXPECT_EQ(scene.gridSpacing(), QPoint(20, 5));

    scene.setGridSubdivisions(1);
    EXPECT_EQ(subdivisions.count(), 0);
    scene.setAsymmetricGridSubdivisions(QPoint(2, 1));
    scene.setGridSubdivisions(1);
    EXPECT_EQ(subdivisions.count(), 1);
    EXPECT_EQ(asymmetricSubdivisions.count(), 2);
    EXPECT_EQ(scene.gridSubdivisions(), QPoint(1, 1));
    scene.setAsymmetricGridSubdivisions(QPoint(0, 4));
    EXPECT_EQ(scene.gridSubdivisions(), QPoint(1, 1));
    EXPECT_EQ(asymmetricSubdivisions.count(), 2);
}

TEST(PlanScene, SnapsToGridAndEdges)
{
    PlanScene scene;
    QPointF delta(0, 0);
    scene.snapToGrid(QPointF(12, 7), delta, 10);
    EXPECT_EQ(delta, QPointF(-2, 3));
    scene.snapThreshold = 1;
    delta = QPointF(0, 0);
    scene.snapToGrid(QPointF(12, 7), delta, 10);
    EXPECT_EQ(delta, QPointF(0, 0));

    QPointF result(0, 0);
    bool doneX = false;
    bool doneY = false;
    PlanScene::snapEdges(QRectF(12, 50, 10, 10), PlanEdgeLeft | PlanEdgeTop, QRectF(10, 0, 100, 100), QPointF(1, 1),
                         result, 3, doneX, doneY);
    EXPECT_TRUE(doneX);
    EXPECT_FALSE(doneY);
    EXPECT_EQ(result.x(), -1);

    EXPECT_EQ(scene.backgroundImageRect(), QRect(0, 0, -1, -1));
    scene.setBackgroundImage(QStringLiteral("/nonexistent/plan.png"));
    EXPECT_EQ(scene.backgroundImageRect(), QRect(0, 0, -1, -1));

    // A background image outside the project's folders is not read.
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(project.filePath(QStringLiteral("plan.png"))));
    ASSERT_TRUE(image.save(elsewhere.filePath(QStringLiteral("plan.png"))));
    scene.setBackgroundImageFolders({project.path()});
    scene.setBackgroundImage(elsewhere.filePath(QStringLiteral("plan.png")));
    EXPECT_EQ(scene.backgroundImageRect(), QRect(0, 0, -1, -1));
    scene.setBackgroundImage(project.filePath(QStringLiteral("plan.png")));
    EXPECT_EQ(scene.backgroundImageRect(), QRect(0, 0, 30, 20));
}

TEST(PlanSceneGestures, ProgressiveBandKeepsThePressModifiers)
{
    ShownPlan plan;
    plan.scene.progressiveSelection = true;
    drag(plan.viewport(), Qt::LeftButton, Qt::ShiftModifier, plan.at(10, 10),
         {plan.at(40, 40), plan.at(60, 50)});
    EXPECT_EQ(plan.scene.mode(), PlanScene::BandDrag);
    EXPECT_EQ(plan.scene.bandDirection(), 1);
    QTest::mouseRelease(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(60, 50));
    ASSERT_EQ(plan.scene.selections.size(), 3u);
    EXPECT_EQ(plan.scene.selections[0].phase, PlanScene::Update);
    EXPECT_EQ(plan.scene.selections[1].phase, PlanScene::Update);
    EXPECT_EQ(plan.scene.selections[2].phase, PlanScene::Finish);
    for (const auto& selection : plan.scene.selections)
        EXPECT_EQ(selection.modifiers, Qt::ShiftModifier);
    EXPECT_EQ(plan.scene.selections[2].end, QPointF(60, 50));
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);
    EXPECT_EQ(plan.scene.bandItem()->scene(), nullptr);
}

TEST(PlanSceneGestures, EscapeCancelsADraggedBandOnly)
{
    ShownPlan plan;
    drag(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(10, 10), {plan.at(50, 50)});
    ASSERT_EQ(plan.scene.mode(), PlanScene::BandDrag);
    QTest::keyClick(plan.viewport(), Qt::Key_Escape);
    ASSERT_EQ(plan.scene.selections.size(), 1u);
    EXPECT_EQ(plan.scene.selections[0].phase, PlanScene::Cancel);
    EXPECT_EQ(plan.scene.selections[0].start, QPointF(10, 10));
    EXPECT_EQ(plan.scene.selections[0].end, QPointF(10, 10));
    QTest::mouseRelease(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(50, 50));

    QTest::mousePress(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(10, 10));
    ASSERT_EQ(plan.scene.mode(), PlanScene::BandPending);
    QTest::keyClick(plan.viewport(), Qt::Key_Escape);
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);
    EXPECT_EQ(plan.scene.selections.size(), 1u);
    QTest::mouseRelease(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(10, 10));
    EXPECT_EQ(plan.scene.selections.size(), 1u);

    // A right press starts no band.
    QTest::mousePress(plan.viewport(), Qt::RightButton, Qt::NoModifier, plan.at(10, 10));
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);
    QTest::mouseRelease(plan.viewport(), Qt::RightButton, Qt::NoModifier, plan.at(10, 10));
}

TEST(PlanSceneGestures, LongDragCommitsPeriodicallyUnderOneSequence)
{
    ShownPlan plan;
    const int sequence = plan.scene.dragSequence();
    drag(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(105, 105), {plan.at(115, 105), plan.at(125, 110)});
    ASSERT_EQ(plan.scene.mode(), PlanScene::ItemDrag);
    ASSERT_TRUE(plan.scene.isDragActive());
    ASSERT_NE(plan.scene.dragTimerId(), 0);
    // The commit timer fires (sent here, so the test does not wait for it).
    QTimerEvent tick(plan.scene.dragTimerId());
    QApplication::sendEvent(&plan.scene, &tick);
    EXPECT_EQ(plan.scene.dragTimerId(), 0);
    QMouseEvent move(QEvent::MouseMove, plan.at(135, 120), plan.viewport()->mapToGlobal(plan.at(135, 120)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plan.viewport(), &move);
    ASSERT_NE(plan.scene.dragTimerId(), 0);
    QTimerEvent second(plan.scene.dragTimerId());
    QApplication::sendEvent(&plan.scene, &second);
    QMouseEvent last(QEvent::MouseMove, plan.at(140, 120), plan.viewport()->mapToGlobal(plan.at(140, 120)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plan.viewport(), &last);
    QTest::mouseRelease(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(140, 120));

    ASSERT_EQ(plan.scene.moves.size(), 3u);
    EXPECT_FALSE(plan.scene.moves[0].final);
    EXPECT_FALSE(plan.scene.moves[1].final);
    EXPECT_TRUE(plan.scene.moves[2].final);
    for (const auto& move : plan.scene.moves)
        EXPECT_EQ(move.sequence, sequence);
    // Each application carries only the new movement.
    EXPECT_EQ(plan.scene.moves[0].offset + plan.scene.moves[1].offset + plan.scene.moves[2].offset,
              QPointF(35, 15));
    EXPECT_EQ(plan.scene.dragSequence(), sequence + 1);
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);
}

TEST(PlanSceneGestures, CopyKeysFinishAndAbort)
{
    ShownPlan plan;
    QTest::keyClick(plan.viewport(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(plan.scene.moves.size(), 1u);
    EXPECT_EQ(plan.scene.moves[0].offset, QPointF(5, 5));
    EXPECT_TRUE(plan.scene.moves[0].final);
    EXPECT_EQ(plan.scene.moves[0].mode, PlanScene::CopyDrag);
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);

    // finishInteraction ends the drag as the release would: the release then applies nothing more.
    plan.scene.moves.clear();
    drag(plan.viewport(), Qt::LeftButton, Qt::ControlModifier, plan.at(105, 105), {plan.at(125, 105)});
    ASSERT_EQ(plan.scene.mode(), PlanScene::CopyDrag);
    plan.scene.finishInteraction();
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);
    QTest::mouseRelease(plan.viewport(), Qt::LeftButton, Qt::ControlModifier, plan.at(125, 105));
    ASSERT_EQ(plan.scene.moves.size(), 1u);
    EXPECT_EQ(plan.scene.moves[0].offset, QPointF(20, 0));

    // An aborted drag stops its timer and applies nothing.
    plan.scene.moves.clear();
    const QPointF corner = plan.scene.square->pos();
    drag(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(corner.x() + 5, corner.y() + 5),
         {plan.at(corner.x() + 25, corner.y() + 5)});
    ASSERT_NE(plan.scene.dragTimerId(), 0);
    plan.scene.abortItemDrag();
    EXPECT_EQ(plan.scene.dragTimerId(), 0);
    EXPECT_EQ(plan.scene.mode(), PlanScene::Idle);
    QTest::mouseRelease(plan.viewport(), Qt::LeftButton, Qt::NoModifier, plan.at(corner.x() + 25, corner.y() + 5));
    EXPECT_TRUE(plan.scene.moves.empty());
}

TEST(PlanScene, PaintsTheGridOfTheViewItIsShownIn)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 400, 400);
    scene.setBackgroundColour(Qt::white);
    scene.setGridMode(PlanScene::LineGrid);
    scene.setGridSpacing(10);
    scene.setGridSubdivisions(5);
    PlanTransformController controller;
    controller.setZoomRange(10, 400);
    PlanView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setTransformController(&controller);
    view.setPlanScene(&scene);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const auto pixelAt = [&view](double x, double y) {
        const QImage picture = view.viewport()->grab().toImage();
        return picture.pixelColor(view.mapFromScene(QPointF(x, y)));
    };
    // At 50 %: coarse lines opaque, fine lines at half strength, white between.
    controller.setZoomLevel(50);
    view.centerOn(200, 200);
    EXPECT_EQ(pixelAt(200, 203).red(), 0);
    EXPECT_NEAR(pixelAt(210, 203).red(), 127, 2);
    EXPECT_EQ(pixelAt(215, 203).red(), 255);
    EXPECT_TRUE(matchesGolden(view.viewport()->grab().toImage(), "plan_grid_50"));
    // At 40 %: the fine lines are gone and the coarse ones fade to half strength.
    controller.setZoomLevel(40);
    view.centerOn(200, 200);
    EXPECT_NEAR(pixelAt(200, 203).red(), 127, 2);
    EXPECT_EQ(pixelAt(210, 203).red(), 255);
    EXPECT_TRUE(matchesGolden(view.viewport()->grab().toImage(), "plan_grid_40"));
}
