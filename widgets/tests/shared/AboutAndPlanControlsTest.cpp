// The About page (build values, years, theme colour, built once per show) and the on-plan
// transform controls (rotation handle, same-x columns, minimum band, blocked rotation, cursors).

#include "widgets/AboutWidget.h"
#include "widgets/PlanTransformControls.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

#include <cmath>

namespace {

AboutWidget::BuildInfo build()
{
    return {QStringLiteral("1.4.0"), QStringLiteral("abc1234"), QStringLiteral("Sep 30 2026"), QStringLiteral("14:05:09")};
}

QString documentCss(AboutWidget& about)
{
    return about.browser()->document()->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css"))).toString();
}

} // namespace

TEST(AboutWidget, PageCarriesTheBuildAndItsYears)
{
    const QString page = AboutWidget::pageHtml(QStringLiteral("Velmar Orchelin"), build());
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>Velmar Orchelin</h3>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Version 1.4.0 (Revision abc1234)")));
    EXPECT_TRUE(page.contains(QStringLiteral("Built on Sep 30 2026 14:05:09")));
    // The copyright sentence ends its range in the short year, the agreement in the full one.
    EXPECT_TRUE(page.contains(QStringLiteral("\u00A9 2019-26 Velmar Controls")));
    EXPECT_TRUE(page.contains(QStringLiteral("Copyright (c) 2019-2026 Velmar Controls")));
    EXPECT_TRUE(page.contains(QStringLiteral("Qt 6.4")));
    EXPECT_FALSE(page.contains(QLatin1Char('$'))) << "every placeholder is filled";
    EXPECT_EQ(AboutWidget::styleSheet(QColor(1, 2, 0xab)),
              QStringLiteral("DIV { margin-bottom: 10px; } PRE { white-space: pre-wrap } H3 { color: #0102ab }"));
    // The build values of this build are filled in.
    const AboutWidget::BuildInfo current = AboutWidget::BuildInfo::current();
    EXPECT_FALSE(current.version.isEmpty());
    EXPECT_EQ(current.date.right(4).toInt() > 2000, true);
}

TEST(AboutWidget, BuiltOnShowAndAgainOnAStyleChange)
{
    AboutWidget about(QStringLiteral("Velmar Orchelin"));
    about.setBuildInfo(build());
    EXPECT_FALSE(about.isBuilt());
    QPalette palette = about.palette();
    palette.setColor(QPalette::Link, QColor(0x11, 0x22, 0x33));
    about.setPalette(palette);
    about.show();
    EXPECT_TRUE(about.isBuilt());
    EXPECT_EQ(about.buildCount(), 1);
    EXPECT_TRUE(documentCss(about).contains(QStringLiteral("#112233")));
    EXPECT_TRUE(about.browser()->toPlainText().contains(QStringLiteral("Version 1.4.0 (Revision abc1234)")));
    about.hide();
    about.show();
    EXPECT_EQ(about.buildCount(), 1) << "shown again, not built again";

    // A theme change while shown recolours at once.
    palette.setColor(QPalette::Link, QColor(0x44, 0x55, 0x66));
    about.setPalette(palette);
    QEvent change(QEvent::StyleChange);
    QApplication::sendEvent(&about, &change);
    EXPECT_EQ(about.buildCount(), 2);
    EXPECT_TRUE(documentCss(about).contains(QStringLiteral("#445566")));
    // While hidden, at the next show.
    about.hide();
    QApplication::sendEvent(&about, &change);
    EXPECT_FALSE(about.isBuilt());
    EXPECT_EQ(about.buildCount(), 2);
    about.show();
    EXPECT_EQ(about.buildCount(), 3);
}

namespace {

class PlanControls : public ::testing::Test {
protected:
    void SetUp() override { QDir::setSearchPaths(QStringLiteral("vlmr"), {QStringLiteral(":/")}); }

    QGraphicsRectItem* item(double x, double y, double w, double h, double rotation = 0)
    {
        auto* i = scene.addRect(0, 0, w, h);
        i->setPos(x, y);
        i->setRotation(rotation);
        return i;
    }
    void select(const QList<QGraphicsItem*>& items)
    {
        controls.setSelection(items);
        controls.setShown(true);
        controls.setEnabled(true);
    }

    QGraphicsScene scene;
    PlanTransformControls controls;
    QTransform view; // scene to view: identity
};

} // namespace

TEST_F(PlanControls, RotationHandleTurnsWithASingleItem)
{
    select({item(100, 100, 80, 40, 30)});
    EXPECT_EQ(controls.angle(), 30);
    const QPointF c = controls.centre();
    const QPointF handle = controls.rotationHandlePolygon(view).boundingRect().center();
    const double direction = std::atan2(handle.y() - c.y(), handle.x() - c.x()) * 180 / M_PI;
    EXPECT_NEAR(direction, -90 + 30, 0.01) << "the handle points up, turned by 30 degrees";
    // The handle's own centre hits it; the centre of rotation hits the centre control.
    EXPECT_EQ(controls.hitTest(handle, view), PlanTransformControls::RotationHandle);
    EXPECT_EQ(controls.cursorShape(), Qt::OpenHandCursor);
    EXPECT_EQ(controls.hoveredTooltip(), QStringLiteral("Rotate the selected fixtures"));
    EXPECT_EQ(controls.hitTest(c, view), PlanTransformControls::CentreOfRotation);
    // Beside the unturned handle's corner: outside the turned one.
    EXPECT_NE(controls.hitTest(c + QPointF(-11, -33), view), PlanTransformControls::RotationHandle);

    // Two items at different rotations: the handle is not turned.
    select({item(0, 0, 10, 10, 30), item(50, 50, 10, 10, 45)});
    EXPECT_EQ(controls.angle(), 0);
}

TEST_F(PlanControls, AVerticalColumnHidesHorizontalControls)
{
    select({item(0, 0, 20, 20), item(0, 100, 20, 20), item(0, 200, 20, 20)});
    EXPECT_TRUE(controls.sameX());
    EXPECT_FALSE(controls.sameY());
    const auto rects = controls.controlRects(controls.bounds());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rects[std::size_t(i)].visible, i == PlanTransformControls::TopHandle || i == PlanTransformControls::BottomHandle) << i;
    EXPECT_FALSE(rects[PlanTransformControls::DistributeHorizontally].visible);
    EXPECT_TRUE(rects[PlanTransformControls::DistributeVertically].visible);
    for (int i : {PlanTransformControls::AlignLeft, PlanTransformControls::AlignCentresVertically, PlanTransformControls::AlignRight})
        EXPECT_FALSE(rects[std::size_t(i)].visible) << i;
    EXPECT_TRUE(rects[PlanTransformControls::AlignTop].visible);
    EXPECT_TRUE(rects[PlanTransformControls::FlipHorizontally].visible);
}

TEST_F(PlanControls, SmallSelectionGetsAThreeButtonBand)
{
    select({item(0, 0, 10, 10), item(20, 30, 10, 10)});
    const QRectF box = controls.bounds(); // 30 x 40
    const auto rects = controls.controlRects(box);
    const double s = controls.controlSize();
    // The band is 72 px wide and high around the selection's centre.
    EXPECT_DOUBLE_EQ(rects[PlanTransformControls::AlignLeft].rect.left(), box.center().x() - 1.5 * s);
    EXPECT_DOUBLE_EQ(rects[PlanTransformControls::AlignRight].rect.right(), box.center().x() + 1.5 * s);
    EXPECT_DOUBLE_EQ(rects[PlanTransformControls::AlignLeft].rect.top(), box.center().y() + 1.5 * s + 6);
    EXPECT_DOUBLE_EQ(rects[PlanTransformControls::AlignTop].rect.left(), box.center().x() + 1.5 * s + 6);
    // Distribute and flip share their place, each moved half a button aside.
    EXPECT_DOUBLE_EQ(rects[PlanTransformControls::DistributeVertically].rect.left(), box.center().x() - 1.5 * s - 30);
    EXPECT_DOUBLE_EQ(rects[PlanTransformControls::DistributeVertically].rect.top() - rects[PlanTransformControls::FlipVertically].rect.top(), s + 4);
    const QPointF flip = rects[PlanTransformControls::FlipVertically].rect.center();
    EXPECT_EQ(controls.hitTest(flip, view), PlanTransformControls::FlipVertically);
    EXPECT_EQ(controls.cursorShape(), Qt::PointingHandCursor);
}

TEST_F(PlanControls, SelectionKindZeroBlocksRotatingSeveralItems)
{
    controls.selectionKind = 0;
    select({item(0, 0, 10, 10), item(100, 0, 10, 10)});
    EXPECT_TRUE(controls.rotationBlocked());
    EXPECT_FALSE(controls.sameX()) << "the same-x test does not run for kind 0";
    EXPECT_NE(controls.hitTest(controls.centre(), view), PlanTransformControls::CentreOfRotation);
    // Off every control: arrow, no tooltip.
    EXPECT_EQ(controls.hitTest(QPointF(-500, -500), view), PlanTransformControls::NoControl);
    EXPECT_EQ(controls.cursorShape(), Qt::ArrowCursor);
    EXPECT_TRUE(controls.hoveredTooltip().isEmpty());
}

TEST_F(PlanControls, RecomputesOnlyWhileShownAndEnabled)
{
    QGraphicsRectItem* a = item(0, 0, 10, 10);
    controls.setSelection({a});
    EXPECT_TRUE(controls.isStale());
    EXPECT_TRUE(controls.bounds().isNull());
    EXPECT_EQ(controls.hitTest(QPointF(5, 5), view), PlanTransformControls::NoControl);
    controls.setShown(true);
    EXPECT_TRUE(controls.isStale());
    controls.setEnabled(true);
    EXPECT_FALSE(controls.isStale());
    EXPECT_EQ(controls.bounds().center(), QPointF(5, 5));
    // A placed centre stays put.
    controls.centrePlaced = true;
    controls.setCentre(QPointF(1, 1));
    a->setPos(100, 100);
    controls.update();
    EXPECT_EQ(controls.centre(), QPointF(1, 1));
    controls.centrePlaced = false;
    controls.resetCentre();
    EXPECT_EQ(controls.centre(), QPointF(105, 105));

    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    controls.paint(&painter, QPalette(), view);
    controls.rotating = true;
    controls.paint(&painter, QPalette(), view);
    controls.endDrag();
    EXPECT_FALSE(controls.rotating);
}
