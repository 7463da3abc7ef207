#pragma once
// How an effect spread over many cells splits its fade: every cell fades for its share of the
// total and waits for its own start delay, chosen by where the cell lies. Two families:
// - 2-D shapes over a width x height grid (pixel-matrix looks and the 2-D effects' frame arrays):
//   1 linear sweep at an angle, 2 radial from the centre, 3 radial from the corners, 4 angular
//   sweep, 5 from the centre line outwards, 6 from the edges to the centre line, 7 angular
//   backwards;
// - 1-D steps over a row of cells (the other effects' frame arrays): the skew types and
//   directions of looks (programming/FadeTime.h).
// Set up once per element or build, then asked once per cell; a plain value on its user's stack.

#include <QtCore/QtGlobal>

#include <vector>

class TimelineEl;

class SpreadGeometry {
public:
    // A 2-D shape; a kind outside 1..7 leaves the geometry without effect. percent is the share
    // (0..100) of the total fade that every cell fades for; the rest is spread as delays.
    void initShape(qint32 kind, quint16 angle, qint32 percent, qint32 width, qint32 height);
    // From an element's spread settings: a 2-D shape for the 2-D effect types (200..219), else 1-D
    // steps over width cells (the random order of direction 4 drawn from seed + 1).
    void initFromElement(const TimelineEl& element, quint16 seed, qint32 width, qint32 height);

    // 2-D: the cell at column x, row y (rows grow downwards). fade comes in as the total and goes
    // out as the cell's fade; delay is set. Nothing changes without a 2-D shape.
    void cellTiming(qint32 x, qint32 y, quint32& fade, qint32& delay) const;
    // 1-D: the cell at index. Nothing changes without a step kind.
    void stepTiming(quint32 index, quint32& fade, qint32& delay) const;

    // The position fraction (0 first .. 1 last) of a cell of a 2-D shape.
    double cellFraction(qint32 x, qint32 y) const;

    qint32 kind() const { return m_kind; }
    bool isShape() const { return m_shape; }
    const std::vector<quint16>& order() const { return m_order; }

private:
    qint32 m_kind = 0;
    bool m_shape = false;
    qint32 m_width = 0;
    qint32 m_height = 0;
    std::vector<quint16> m_order;

    // 2-D
    double m_sin = 0.0;
    double m_cos = 0.0;
    double m_radius = 0.0;    // half the diagonal between the outermost cell centres
    double m_halfWidth = 0.0; // the farthest a cell centre lies from the centre line
    double m_lineStart[2] = {0.0, 0.0};
    double m_lineEnd[2] = {0.0, 0.0};
    double m_lineLength = 0.0;
    qint32 m_startAngle = 0;
    qint32 m_percent = 0;

    // 1-D
    qint32 m_orderMode = 0;
    qint32 m_stepCount = 0;
    qint32 m_groupSize = 1;
};
