#include "nimbet_core/Geometry.h"

#include <array>
#include <cmath>

QLine floorLine(const QLineF& line)
{
    return QLine(int(std::floor(line.x1())), int(std::floor(line.y1())),
                 int(std::floor(line.x2())), int(std::floor(line.y2())));
}

QLine ceilLine(const QLineF& line)
{
    return QLine(int(std::ceil(line.x1())), int(std::ceil(line.y1())),
                 int(std::ceil(line.x2())), int(std::ceil(line.y2())));
}

QPoint floorPoint(const QPointF& point)
{
    return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
}

QPoint ceilPoint(const QPointF& point)
{
    return QPoint(int(std::ceil(point.x())), int(std::ceil(point.y())));
}

QRect innerRect(const QRectF& rect)
{
    return QRect(QPoint(int(std::ceil(rect.x())), int(std::ceil(rect.y()))),
                 QPoint(int(std::floor(rect.x() + rect.width())) - 1,
                        int(std::floor(rect.y() + rect.height())) - 1));
}

bool isRightOfLine(const QPointF& p, const QLineF& line)
{
    const QPointF a = line.p1(), b = line.p2();
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x()) <= 0;
}

double polygonArea(const QList<QPointF>& polygon)
{
    if (polygon.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2.0;
}

QPointF lineIntersection(const QLineF& a, const QLineF& b)
{
    const double x1 = a.x1(), y1 = a.y1(), x2 = a.x2(), y2 = a.y2();
    const double x3 = b.x1(), y3 = b.y1(), x4 = b.x2(), y4 = b.y2();
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0.0)
        return QPointF(0, 0);
    const double da = x1 * y2 - y1 * x2;
    const double db = x3 * y4 - y3 * x4;
    return QPointF((da * (x3 - x4) - (x1 - x2) * db) / d, (da * (y3 - y4) - (y1 - y2) * db) / d);
}

QList<QPointF> clipPolygon(const QList<QPointF>& subject, const QList<QPointF>& clip)
{
    QList<QPointF> output = subject;
    if (subject.size() < 3 || clip.size() < 3)
        return output;
    for (qsizetype e = 0; e < clip.size(); ++e) {
        const QLineF edge(clip[e], clip[(e + 1) % clip.size()]);
        const QList<QPointF> input = output;
        output.clear();
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QPointF& p = input[i];
            const QPointF& s = input[(i + input.size() - 1) % input.size()];
            const bool pInside = isRightOfLine(p, edge);
            const bool sInside = isRightOfLine(s, edge);
            if (pInside) {
                if (!sInside)
                    output.append(lineIntersection(QLineF(s, p), edge));
                output.append(p);
            } else if (sInside) {
                output.append(lineIntersection(QLineF(s, p), edge));
            }
        }
        if (output.isEmpty())
            break;
    }
    output.erase(removeFuzzyDuplicates(output.begin(), output.end()), output.end());
    return output;
}

namespace {

bool fuzzyEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

bool fuzzyPointsEqual(const QPointF& a, const QPointF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

void fitRect(const QRect& reference, int mode, QRect& target)
{
    switch (mode) {
    case FitKeepAspect: target.setSize(target.size().scaled(reference.size(), Qt::KeepAspectRatio)); break;
    case FitKeepAspectByExpanding:
        target.setSize(target.size().scaled(reference.size(), Qt::KeepAspectRatioByExpanding));
        break;
    case FitFill: target = reference; break;
    default: break;
    }
    const int left = (reference.left() + reference.right()) / 2 - (target.right() - target.left()) / 2;
    const int top = (reference.top() + reference.bottom()) / 2 - (target.bottom() - target.top()) / 2;
    target.moveTo(left, top);
}

void fitRect(const QRectF& reference, int mode, QRectF& target)
{
    switch (mode) {
    case FitKeepAspect: target.setSize(target.size().scaled(reference.size(), Qt::KeepAspectRatio)); break;
    case FitKeepAspectByExpanding:
        target.setSize(target.size().scaled(reference.size(), Qt::KeepAspectRatioByExpanding));
        break;
    case FitFill: target = reference; break;
    default: break;
    }
    const QPointF centre(reference.width() / 2, reference.height() / 2);
    const QPointF half(target.width() / 2, target.height() / 2);
    target.moveTopLeft(reference.topLeft() + centre - half);
}

QRect alignedRect(Qt::Alignment alignment, const QSize& size, const QRect& container)
{
    int left = container.left();
    if (alignment & Qt::AlignRight)
        left = container.right() - size.width() + 1;
    else if (alignment & Qt::AlignHCenter)
        left = container.left() + (container.right() - container.left() - size.width() + 1) / 2;
    int top = container.top();
    if (alignment & Qt::AlignVCenter)
        top = container.top() + (container.bottom() - container.top() - size.height() + 1) / 2;
    else if (alignment & Qt::AlignBottom)
        top = container.bottom() - size.height() + 1;
    return QRect(QPoint(left, top), size);
}

QRectF alignedRect(Qt::Alignment alignment, const QSizeF& size, const QRectF& container)
{
    double left = container.x();
    if (alignment & Qt::AlignRight)
        left = container.x() + container.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        left = container.x() + (container.width() - size.width()) * 0.5;
    double top = container.y();
    if (alignment & Qt::AlignVCenter)
        top = container.y() + (container.height() - size.height()) * 0.5;
    else if (alignment & Qt::AlignBottom)
        top = container.y() + container.height() - size.height();
    return QRectF(QPointF(left, top), size);
}

Qt::Alignment cornerAlignment(int corner)
{
    switch (corner) {
    case 1: return Qt::AlignTop | Qt::AlignRight;
    case 2: return Qt::AlignBottom | Qt::AlignLeft;
    case 3: return Qt::AlignBottom | Qt::AlignRight;
    default: return Qt::AlignTop | Qt::AlignLeft;
    }
}

QPoint cornerPoint(int corner, const QRect& rect)
{
    switch (corner) {
    case 1: return QPoint(rect.right() + 1, rect.top());
    case 2: return QPoint(rect.left(), rect.bottom() + 1);
    case 3: return QPoint(rect.right() + 1, rect.bottom() + 1);
    default: return rect.topLeft();
    }
}

QPointF cornerPoint(int corner, const QRectF& rect)
{
    switch (corner) {
    case 1: return QPointF(rect.x() + rect.width(), rect.y());
    case 2: return QPointF(rect.x(), rect.y() + rect.height());
    case 3: return QPointF(rect.x() + rect.width(), rect.y() + rect.height());
    default: return rect.topLeft();
    }
}

namespace {

constexpr int kAcosEntries = 1023;

const std::array<std::int32_t, kAcosEntries>& acosTable()
{
    static const std::array<std::int32_t, kAcosEntries> table = [] {
        std::array<std::int32_t, kAcosEntries> t{};
        for (int i = 0; i < kAcosEntries; ++i) {
            const double degrees = std::acos((i - 511) / 511.0) * 180.0 / M_PI;
            // One unit below an exact value, else the value cut: 180 and 90 degrees are stored
            // just below, 0 stays 0.
            const double scaled = degrees * 65536.0;
            t[size_t(i)] = std::max(0, int(std::ceil(scaled - 1e-6)) - 1);
        }
        return t;
    }();
    return table;
}

} // namespace

std::int32_t acosDegreesFixed(std::int32_t x)
{
    x = std::clamp(x, -65536, 65536);
    const auto& table = acosTable();
    const std::int32_t t = x * 511;
    const int index = (t + 511 * 65536) >> 16;
    const std::int64_t fraction = t & 0xFFFF;
    if (fraction == 0)
        return table[size_t(index)];
    const std::int64_t step = std::int64_t(table[size_t(index) + 1]) - table[size_t(index)];
    return table[size_t(index)] + std::int32_t((fraction * step + 0x8000) >> 16);
}
