#include "playback/SpreadGeometry.h"

#include "programming/FadeTime.h"
#include "programming/TimelineEl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void SpreadGeometry::initShape(qint32 kind, quint16 angle, qint32 percent, qint32 width, qint32 height)
{
    *this = SpreadGeometry();
    if (kind < 1 || kind > 7)
        return;
    m_kind = kind;
    m_shape = true;
    m_width = width;
    m_height = height;
    // A share above the whole fade would make the delays negative.
    m_percent = std::clamp(percent, 0, 100);
    m_startAngle = angle;

    const double a = double(angle) * std::numbers::pi / 180.0;
    m_sin = std::sin(a);
    m_cos = std::cos(a);
    const double halfW = (double(width) - 1) / 2;
    const double halfH = (double(height) - 1) / 2;
    m_radius = std::sqrt(halfW * halfW + halfH * halfH);
    m_halfWidth = std::abs(halfH * m_sin) + std::abs(halfW * m_cos);
    m_lineStart[0] = -m_radius * m_sin;
    m_lineStart[1] = -m_radius * m_cos;
    m_lineEnd[0] = m_radius * m_sin;
    m_lineEnd[1] = m_radius * m_cos;
    m_lineLength = 2 * m_radius;
}

void SpreadGeometry::initFromElement(const TimelineEl& element, quint16 seed, qint32 width, qint32 height)
{
    const qint32 type = element.type();
    if (type >= 200 && type <= 219) {
        initShape(element.skewType, element.skewAngle(), element.skewPercent(), width, height);
        return;
    }
    *this = SpreadGeometry();
    m_kind = element.skewType;
    m_width = width;
    m_height = height;
    m_orderMode = element.skewDirection();
    m_stepCount = element.skewRepeat;
    m_groupSize = element.skewBuddies;
    if (m_orderMode == qint32(SkewDirection::Shuffled) && width > 0)
        makeShuffledOrder(m_order, uint(width), int(quint16(seed + 1)), uint(std::max(m_stepCount, 0)),
                          uint(std::max(m_groupSize, 0)));
}

double SpreadGeometry::cellFraction(qint32 x, qint32 y) const
{
    if (!m_shape)
        return 0.0;
    const double X = double(x) + 0.5 - double(m_width) / 2;
    const double Y = double(y) + 0.5 - double(m_height) / 2;
    // A grid without extent along the shape (a single cell, a single line along a sweep) has
    // nothing to spread: every cell starts at once.
    switch (m_kind) {
    case 1: {
        if (m_halfWidth <= 0)
            return 0.0;
        const double s = m_sin * -Y - m_cos * X;
        return std::clamp(0.5 - s / (2 * m_halfWidth), 0.0, 1.0);
    }
    case 2:
    case 3: {
        if (m_radius <= 0)
            return 0.0;
        const double r = std::min(std::sqrt(X * X + Y * Y) / m_radius, 1.0);
        return m_kind == 2 ? r : 1.0 - r;
    }
    case 4:
    case 7: {
        qint32 theta = 0;
        if (X != 0)
            theta = qint32(std::atan(Y / X) * 180.0 / std::numbers::pi);
        else
            theta = Y > 0 ? 90 : (Y < 0 ? -90 : 0);
        // Wrapped into one turn whatever the start angle.
        qint64 turn = (qint64(theta) + (X >= 0 ? -180 : 0) - m_startAngle + 630) % 360;
        if (turn < 0)
            turn += 360;
        const double f = double(turn) / 360.0;
        return m_kind == 4 ? f : 1.0 - f;
    }
    case 5:
    case 6: {
        if (m_halfWidth <= 0)
            return 0.0;
        const double g = std::min(std::abs(m_sin * -Y - m_cos * X) / m_halfWidth, 1.0);
        return m_kind == 5 ? g : 1.0 - g;
    }
    default:
        return 0.0;
    }
}

void SpreadGeometry::cellTiming(qint32 x, qint32 y, quint32& fade, qint32& delay) const
{
    if (!m_shape)
        return;
    const quint32 total = fade;
    fade = quint32(quint64(total) * quint64(m_percent) / 100);
    delay = qint32(double(total - fade) * cellFraction(x, y));
}

void SpreadGeometry::stepTiming(quint32 index, quint32& fade, qint32& delay) const
{
    if (m_shape || m_kind == 0 || m_width <= 0)
        return;
    uint f = fade;
    int d = delay;
    computeSkew(uint(m_kind), uint(m_orderMode), f, d, index, uint(m_width), m_order, uint(std::max(m_stepCount, 0)),
                uint(std::max(m_groupSize, 0)));
    fade = f;
    delay = d;
}
