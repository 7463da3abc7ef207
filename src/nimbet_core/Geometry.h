#pragma once
// Geometry helpers on Qt's point, line, size and rectangle types. Integer rectangles keep
// QRect's inclusive convention (right = left + width - 1).

#include <QtCore/QLine>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>

#include <algorithm>
#include <cstdint>

QLine floorLine(const QLineF& line);
QLine ceilLine(const QLineF& line);
QPoint floorPoint(const QPointF& point);
QPoint ceilPoint(const QPointF& point);
// The largest integer rectangle inside a real one.
QRect innerRect(const QRectF& rect);

// True when p lies right of the line from p1 to p2, or on it.
bool isRightOfLine(const QPointF& p, const QLineF& line);
// Shoelace area, closing edge included; 0 for fewer than two points.
double polygonArea(const QList<QPointF>& polygon);
// Intersection of the infinite lines through both segments; (0, 0) for parallel lines.
QPointF lineIntersection(const QLineF& a, const QLineF& b);
// Sutherland-Hodgman clipping of subject against clip (inside = right of each clip edge).
QList<QPointF> clipPolygon(const QList<QPointF>& subject, const QList<QPointF>& clip);

// Points equal within 1e-12 per coordinate (relative, or absolute against an exact 0).
bool fuzzyPointsEqual(const QPointF& a, const QPointF& b);
// std::unique with fuzzy point equality; returns the new end.
template <typename It>
It removeFuzzyDuplicates(It first, It last)
{
    return std::unique(first, last, fuzzyPointsEqual);
}

enum FitMode : int {
    FitKeepSize = 0,
    FitKeepAspect = 1,
    FitKeepAspectByExpanding = 2,
    FitFill = 3,
};

// Sizes the target by the mode, then centres it on the reference.
void fitRect(const QRect& reference, int mode, QRect& target);
void fitRect(const QRectF& reference, int mode, QRectF& target);

// A rectangle of the size placed in the container by the alignment flags (right before
// centre horizontally, centre before bottom vertically); layout direction is not considered.
QRect alignedRect(Qt::Alignment alignment, const QSize& size, const QRect& container);
QRectF alignedRect(Qt::Alignment alignment, const QSizeF& size, const QRectF& container);

// Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
Qt::Alignment cornerAlignment(int corner);
// The integer form takes right and bottom as exclusive.
QPoint cornerPoint(int corner, const QRect& rect);
QPointF cornerPoint(int corner, const QRectF& rect);

// Arc cosine in degrees of x, both 16.16 fixed point; x is held within [-1, 1].
std::int32_t acosDegreesFixed(std::int32_t x);
