// Fades and delays spread over the cells of a grid by shape, and over a row by steps.

#include "playback/SpreadGeometry.h"

#include "programming/TimelineEl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

struct Timing {
    quint32 fade;
    qint32 delay;
    friend bool operator==(const Timing&, const Timing&) = default;
};
std::ostream& operator<<(std::ostream& os, const Timing& t)
{
    return os << "{fade " << t.fade << ", delay " << t.delay << "}";
}

Timing cell(const SpreadGeometry& g, qint32 x, qint32 y, quint32 total, qint32 delay = -7)
{
    Timing t{total, delay};
    g.cellTiming(x, y, t.fade, t.delay);
    return t;
}

TEST(SpreadGeometry, LinearSweep)
{
    SpreadGeometry g;
    g.initShape(1, 0, 0, 10, 1);
    EXPECT_EQ(cell(g, 0, 0, 900), (Timing{0, 0}));
    EXPECT_EQ(cell(g, 5, 0, 900), (Timing{0, 500}));
    EXPECT_EQ(cell(g, 9, 0, 900), (Timing{0, 900}));

    // Angle 90 sweeps from the top row to the bottom row.
    g.initShape(1, 90, 0, 1, 10);
    EXPECT_EQ(cell(g, 0, 0, 900).delay, 0);
    EXPECT_EQ(cell(g, 0, 9, 900).delay, 900);

    // The share of the fade that every cell fades for; the rest is delay.
    g.initShape(1, 0, 100, 10, 1);
    for (qint32 x = 0; x < 10; ++x)
        EXPECT_EQ(cell(g, x, 0, 900), (Timing{900, 0}));
    g.initShape(1, 0, 50, 10, 1);
    EXPECT_EQ(cell(g, 9, 0, 900), (Timing{450, 450}));
    // A share above 100 is the whole fade, never a negative delay.
    g.initShape(1, 0, 250, 10, 1);
    EXPECT_EQ(cell(g, 9, 0, 900), (Timing{900, 0}));
}

TEST(SpreadGeometry, RadialAndMirrored)
{
    SpreadGeometry g;
    g.initShape(2, 0, 0, 3, 3);
    EXPECT_EQ(cell(g, 1, 1, 600), (Timing{0, 0}));
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
        EXPECT_EQ(cell(g, x, y, 600), (Timing{0, 600}));
    g.initShape(3, 0, 0, 3, 3);
    EXPECT_EQ(cell(g, 1, 1, 600).delay, 600);
    EXPECT_EQ(cell(g, 0, 0, 600).delay, 0);

    // From the centre line out (5) and from the edges in (6): a vertical line through a 5 x 1 row.
    g.initShape(5, 0, 0, 5, 1);
    EXPECT_EQ(cell(g, 2, 0, 400).delay, 0);
    EXPECT_EQ(cell(g, 0, 0, 400).delay, 400);
    EXPECT_EQ(cell(g, 3, 0, 400).delay, 200);
    g.initShape(6, 0, 0, 5, 1);
    EXPECT_EQ(cell(g, 2, 0, 400).delay, 400);
    EXPECT_EQ(cell(g, 4, 0, 400).delay, 0);
}

TEST(SpreadGeometry, AngularKindsAreMirrorImages)
{
    for (quint16 start : {quint16(0), quint16(45), quint16(359), quint16(360), quint16(725), quint16(65535)}) {
        SpreadGeometry forward, backward;
        forward.initShape(4, start, 0, 6, 4);
        backward.initShape(7, start, 0, 6, 4);
        for (qint32 y = 0; y < 4; ++y) {
            for (qint32 x = 0; x < 6; ++x) {
                const double f = forward.cellFraction(x, y);
                EXPECT_GE(f, 0.0) << start;
                EXPECT_LT(f, 1.0) << start;
                EXPECT_DOUBLE_EQ(backward.cellFraction(x, y), 1.0 - f);
                EXPECT_EQ(cell(forward, x, y, 3600).delay, qint32(3600 * f));
            }
        }
    }
    // Cells on the vertical axis through the centre (X = 0) have a defined angle.
    SpreadGeometry odd;
    odd.initShape(4, 0, 0, 3, 3);
    EXPECT_DOUBLE_EQ(odd.cellFraction(1, 0), (-90 - 180 + 630) % 360 / 360.0);
    EXPECT_DOUBLE_EQ(odd.cellFraction(1, 1), (0 - 180 + 630) % 360 / 360.0);
}

TEST(SpreadGeometry, DegenerateGridsAndKinds)
{
    SpreadGeometry g;
    // A single cell has no extent: it starts at once for the sweeps and the radial and mirrored
    // shapes; the angular shapes still give the centre its angle (60 degrees past 30).
    const qint32 delays[] = {0, 0, 0, 133, 0, 0, 666};
    for (qint32 kind = 1; kind <= 7; ++kind) {
        g.initShape(kind, 30, 20, 1, 1);
        EXPECT_EQ(cell(g, 0, 0, 1000), (Timing{200, delays[kind - 1]})) << "kind " << kind;
    }
    // A single column swept across: every cell lies on the centre line.
    g.initShape(1, 0, 0, 1, 5);
    EXPECT_EQ(cell(g, 0, 4, 1000).delay, 0);
    // Kinds outside the family change nothing.
    for (qint32 kind : {0, 8, -1}) {
        g.initShape(kind, 0, 0, 4, 4);
        EXPECT_EQ(cell(g, 3, 3, 1000, 5), (Timing{1000, 5}));
    }
}

TEST(SpreadGeometry, StepsOfOtherElements)
{
    TimelineEl element;
    element.setType(6);
    element.skewType = 1; // snaps
    element.setSkewDirection(0);
    element.skewRepeat = 1;
    element.skewBuddies = 1;
    SpreadGeometry g;
    g.initFromElement(element, 9, 4, -1);
    EXPECT_FALSE(g.isShape());
    auto step = [&g](quint32 index) {
        Timing t{300, -1};
        g.stepTiming(index, t.fade, t.delay);
        return t;
    };
    EXPECT_EQ(step(0), (Timing{0, 0}));
    EXPECT_EQ(step(1), (Timing{0, 100}));
    EXPECT_EQ(step(3), (Timing{0, 300}));
    // 2-D queries leave a step spread alone.
    EXPECT_EQ(cell(g, 1, 0, 300, 4), (Timing{300, 4}));

    element.setSkewDirection(1); // reverse
    g.initFromElement(element, 9, 4, -1);
    EXPECT_EQ(step(0), (Timing{0, 300}));

    element.skewType = 2; // each step fades for its share
    element.skewBuddies = 2;
    element.setSkewDirection(0);
    g.initFromElement(element, 9, 4, -1);
    EXPECT_EQ(step(1), (Timing{150, 0}));
    EXPECT_EQ(step(2), (Timing{150, 150}));

    // Random order: a permutation of the steps, the same for the same seed.
    element.skewType = 1;
    element.skewBuddies = 1;
    element.setSkewDirection(4);
    g.initFromElement(element, 9, 12, -1);
    std::vector<quint16> order = g.order();
    ASSERT_EQ(order.size(), 12u);
    std::vector<quint16> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<quint16> identity(12);
    std::iota(identity.begin(), identity.end(), quint16(0));
    EXPECT_EQ(sorted, identity);
    SpreadGeometry again;
    again.initFromElement(element, 9, 12, -1);
    EXPECT_EQ(again.order(), order);

    // The 2-D effect types read the angle and percent as a shape.
    TimelineEl twoD;
    twoD.setType(201);
    twoD.skewType = 2;
    twoD.setSkewAngle(0);
    twoD.setSkewPercent(0);
    g.initFromElement(twoD, 0, 3, 3);
    EXPECT_TRUE(g.isShape());
    EXPECT_EQ(cell(g, 0, 0, 600).delay, 600);
}

} // namespace
