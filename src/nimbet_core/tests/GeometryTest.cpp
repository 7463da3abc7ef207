#include "nimbet_core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Geometry, Rounding)
{
    EXPECT_EQ(floorLine(QLineF(-1.5, -0.7, 2.2, 3.0)), QLine(-2, -1, 2, 3));
    EXPECT_EQ(ceilLine(QLineF(-1.5, -0.7, 2.2, 3.0)), QLine(-1, 0, 3, 3));
    EXPECT_EQ(floorPoint(QPointF(-0.5, 0.5)), QPoint(-1, 0));
    EXPECT_EQ(ceilPoint(QPointF(-0.5, 0.5)), QPoint(0, 1));
    const QRect inner = innerRect(QRectF(0.5, 0.5, 10, 10));
    EXPECT_EQ(inner.left(), 1);
    EXPECT_EQ(inner.top(), 1);
    EXPECT_EQ(inner.right(), 9);
    EXPECT_EQ(inner.bottom(), 9);
}

TEST(Geometry, PolygonsAndLines)
{
    const QList<QPointF> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    QList<QPointF> reversed = square;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_DOUBLE_EQ(polygonArea(square), 1.0);
    EXPECT_DOUBLE_EQ(polygonArea(reversed), 1.0);
    EXPECT_DOUBLE_EQ(polygonArea({{3, 4}}), 0.0);

    EXPECT_EQ(lineIntersection(QLineF(0, 0, 1, 0), QLineF(0, 1, 1, 1)), QPointF(0, 0));
    EXPECT_EQ(lineIntersection(QLineF(-1, 0, 1, 0), QLineF(0, -1, 0, 1)), QPointF(0, 0));
    EXPECT_EQ(lineIntersection(QLineF(0, 0, 2, 2), QLineF(0, 2, 2, 0)), QPointF(1, 1));

    EXPECT_TRUE(isRightOfLine(QPointF(1, 0), QLineF(0, 0, 2, 0)));  // on the line
    EXPECT_TRUE(isRightOfLine(QPointF(1, -1), QLineF(0, 0, 2, 0)));
    EXPECT_FALSE(isRightOfLine(QPointF(1, 1), QLineF(0, 0, 2, 0)));

    // Clip polygons run so that their inside is right of each edge (y grows downwards).
    const QList<QPointF> big = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    const QList<QPointF> subject = {{2, 2}, {2, 6}, {6, 6}, {6, 2}};
    const QList<QPointF> clipped = clipPolygon(subject, big);
    EXPECT_DOUBLE_EQ(polygonArea(clipped), 4.0);
    const QList<QPointF> far = {{10, 10}, {10, 14}, {14, 14}, {14, 10}};
    EXPECT_TRUE(clipPolygon(far, big).isEmpty());
    const QList<QPointF> triangle = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(clipPolygon(triangle, {{0, 0}, {5, 5}}), triangle);

    QList<QPointF> points = {{1, 1}, {1 + 1e-14, 1}, {0, 0}, {1e-13, 0}, {2, 2}};
    points.erase(removeFuzzyDuplicates(points.begin(), points.end()), points.end());
    EXPECT_EQ(points.size(), 3);
}

TEST(Geometry, FittingAndAlignment)
{
    QRect target(0, 0, 100, 50);
    fitRect(QRect(0, 0, 40, 40), FitKeepAspect, target);
    EXPECT_EQ(target, QRect(0, 10, 40, 20));
    target = QRect(5, 5, 10, 10);
    fitRect(QRect(0, 0, 40, 40), FitKeepSize, target);
    EXPECT_EQ(target, QRect(15, 15, 10, 10));
    target = QRect(0, 0, 100, 50);
    fitRect(QRect(0, 0, 40, 40), FitKeepAspectByExpanding, target);
    EXPECT_EQ(target.size(), QSize(80, 40));
    target = QRect(1, 2, 3, 4);
    fitRect(QRect(7, 8, 9, 10), FitFill, target);
    EXPECT_EQ(target, QRect(7, 8, 9, 10));
    QRectF targetF(0, 0, 100, 50);
    fitRect(QRectF(0, 0, 40, 40), FitKeepAspect, targetF);
    EXPECT_EQ(targetF, QRectF(0, 10, 40, 20));

    struct Case { int align; QRect expected; QRectF expectedF; };
    const QRect container(10, 20, 100, 50);
    const Case cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, QRect(10, 20, 20, 10), QRectF(10, 20, 20, 10)},
        {Qt::AlignRight | Qt::AlignHCenter, QRect(90, 20, 20, 10), QRectF(90, 20, 20, 10)},
        {Qt::AlignHCenter | Qt::AlignVCenter, QRect(50, 40, 20, 10), QRectF(50, 40, 20, 10)},
        {Qt::AlignBottom, QRect(10, 60, 20, 10), QRectF(10, 60, 20, 10)},
        {Qt::AlignVCenter | Qt::AlignBottom, QRect(10, 40, 20, 10), QRectF(10, 40, 20, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alignedRect(Qt::Alignment(c.align), QSize(20, 10), container), c.expected) << c.align;
        EXPECT_EQ(alignedRect(Qt::Alignment(c.align), QSizeF(20, 10), QRectF(container)), c.expectedF) << c.align;
    }

    EXPECT_EQ(int(cornerAlignment(0)), 0x21);
    EXPECT_EQ(int(cornerAlignment(1)), 0x22);
    EXPECT_EQ(int(cornerAlignment(2)), 0x41);
    EXPECT_EQ(int(cornerAlignment(3)), 0x42);
    const QRect r(10, 20, 30, 40);
    EXPECT_EQ(cornerPoint(0, r), QPoint(10, 20));
    EXPECT_EQ(cornerPoint(1, r), QPoint(40, 20));
    EXPECT_EQ(cornerPoint(2, r), QPoint(10, 60));
    EXPECT_EQ(cornerPoint(3, r), QPoint(40, 60));
    EXPECT_EQ(cornerPoint(9, r), QPoint(10, 20));
    EXPECT_EQ(cornerPoint(3, QRectF(r)), QPointF(40, 60));
}

TEST(Geometry, ArcCosineFixed)
{
    EXPECT_EQ(acosDegreesFixed(0), 90 * 65536 - 1);
    EXPECT_EQ(acosDegreesFixed(-65536), 180 * 65536 - 1);
    EXPECT_EQ(acosDegreesFixed(65536), 0);
    EXPECT_EQ(acosDegreesFixed(1 << 30), 0); // held within the table
    for (int x = -65536; x <= 65536; x += 4099) {
        const double exact = std::acos(x / 65536.0) * 180.0 / M_PI * 65536.0;
        EXPECT_NEAR(acosDegreesFixed(x), exact, 0.01 * 65536) << x; // within a hundredth of a degree
    }
    EXPECT_NEAR(acosDegreesFixed(32768), 60 * 65536, 0.01 * 65536);
}

} // namespace
