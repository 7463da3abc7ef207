#include "programming/ColourGradient.h"

#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

RGBData rgb(quint8 r, quint8 g, quint8 b)
{
    return RGBData(r, g, b, 255, 0x1F80);
}

RGBData incomplete()
{
    return RGBData(9, 9, 9, 255, 0x0780);
}

TEST(ColourGradient, EmptyGradient)
{
    const ColourGradient g;
    const RGBData c = g.colourAt(1234);
    EXPECT_EQ(c, RGBData(0, 0, 0, 255, 0x1880));
    EXPECT_TRUE(g.getStops().empty());
    EXPECT_FALSE(g.hasPoints());
}

TEST(ColourGradient, AddingPoints)
{
    ColourGradient g;
    EXPECT_EQ(g.addPoint(100, incomplete()), 0u);
    EXPECT_EQ(g.getPointColour(0), RGBData(255, 255, 255, 255, 0x1F80));

    EXPECT_EQ(g.addPoint(1000, rgb(10, 20, 30)), 1u);
    // Between two points an incomplete colour copies the point above; beyond the last, the last.
    EXPECT_EQ(g.addPoint(500, incomplete()), 2u);
    EXPECT_EQ(g.getPointColour(2), rgb(10, 20, 30));
    EXPECT_EQ(g.addPoint(2000, incomplete()), 3u);
    EXPECT_EQ(g.getPointColour(3), rgb(10, 20, 30));

    // At an occupied position: incomplete changes nothing, complete replaces; same id.
    EXPECT_EQ(g.addPoint(1000, incomplete()), 1u);
    EXPECT_EQ(g.getPointColour(1), rgb(10, 20, 30));
    EXPECT_EQ(g.addPoint(1000, rgb(1, 2, 3)), 1u);
    EXPECT_EQ(g.getPointColour(1), rgb(1, 2, 3));

    // The largest id comes back after its point is removed.
    g.removePoint(3);
    EXPECT_EQ(g.addPoint(3000, rgb(0, 0, 0)), 3u);
    EXPECT_THROW(g.getPointColour(99), std::runtime_error);
    EXPECT_THROW(g.getPointPosition(99), std::runtime_error);
}

TEST(ColourGradient, MovingPoints)
{
    ColourGradient g;
    const quint32 a = g.addPoint(100, rgb(1, 1, 1));
    g.addPoint(110, rgb(2, 2, 2));
    g.addPoint(111, rgb(3, 3, 3));
    EXPECT_EQ(g.movePoint(a, 0), 100);
    EXPECT_EQ(g.movePoint(a, 10), 112); // onto 110, past 111
    EXPECT_EQ(g.getPointPosition(a), 112);

    ColourGradient low;
    const quint32 b = low.addPoint(50, rgb(1, 1, 1));
    EXPECT_EQ(low.movePoint(b, -100), 0);
    const quint32 c = low.addPoint(60, rgb(2, 2, 2));
    EXPECT_EQ(low.movePoint(c, -100), 1); // 0 is taken: the search turns upwards

    ColourGradient high;
    const quint32 d = high.addPoint(65535, rgb(1, 1, 1));
    EXPECT_EQ(high.movePoint(d, 1), 65535);
    const quint32 e = high.addPoint(65530, rgb(1, 1, 1));
    EXPECT_EQ(high.movePoint(e, 100), 65534); // 65535 is taken: the search turns downwards
    EXPECT_TRUE(high.getStops().count(65534 / 65535.0));
}

TEST(ColourGradient, ColourAtInterpolatesAndNormalises)
{
    ColourGradient g;
    g.addPoint(0, rgb(255, 0, 0));
    g.addPoint(65534, rgb(0, 0, 255));
    RGBData c = g.colourAt(32767);
    EXPECT_EQ(c, RGBData(128, 0, 127, 255, 0x1F80));
    quint32 intensity = 0;
    c = g.colourAt(32767, true, &intensity);
    EXPECT_EQ(c, RGBData(128, 0, 127, 255, 0x1F80));
    EXPECT_EQ(intensity, 65536u);
    // Beyond the last point: the last point's colour as stored.
    EXPECT_EQ(g.colourAt(65535), rgb(0, 0, 255));

    ColourGradient one;
    one.addPoint(300, rgb(128, 64, 0));
    c = one.colourAt(5, true, &intensity);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 127);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(intensity, 32897u);
}

TEST(ColourGradient, StopsAndConstructionFromStops)
{
    ColourGradient g;
    g.addPoint(0, rgb(1, 2, 3));
    g.addPoint(65535, rgb(4, 5, 6));
    const auto& stops = g.getStops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops.begin()->first, 0.0);
    EXPECT_EQ(stops.rbegin()->first, 1.0);
    const ColourGradient copy(stops);
    EXPECT_EQ(copy, g);

    const ColourGradient outside(ColourGradient::Stops{{-3.0, rgb(1, 1, 1)}, {0.5, rgb(2, 2, 2)}, {7.0, rgb(3, 3, 3)}});
    EXPECT_EQ(outside.getPointPosition(0), 0);
    EXPECT_EQ(outside.getPointPosition(1), 32767);
    EXPECT_EQ(outside.getPointPosition(2), 65535);
}

TEST(ColourGradient, StoredRecordRoundTripsAndEqualityWatchesIds)
{
    ColourGradient g;
    for (quint32 i = 0; i < 3; ++i)
        g.addPoint(quint16(1000 * i), rgb(quint8(i), 2, 3));
    for (Form form : ModelTest::BothForms)
        EXPECT_EQ(ModelTest::recordRoundTrip(g, form), g);

    // Ids above 16 bits come back reduced.
    const Stored big(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint16(1) << quint16(7) << quint16(0x0001);
        RGBData(1, 2, 3).write(out);
        out << quint16(0x8000);
    });
    const auto read = big.readFields<ColourGradient>();
    EXPECT_EQ(read.getPointPosition(1), 7);

    ColourGradient a;
    a.addPoint(10, rgb(1, 1, 1));
    ColourGradient b;
    b.addPoint(5, rgb(1, 1, 1));
    b.addPoint(10, rgb(1, 1, 1));
    b.removePoint(0);
    EXPECT_NE(a, b); // same point, id 1 instead of 0
}

TEST(ColourGradient, DamagedRecordsKeepOneIdPerPoint)
{
    // Position 5 twice (ids 1 then 2), and id 3 at two positions.
    const Stored damaged(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint16(4);
        const quint16 entries[4][2] = {{5, 1}, {5, 2}, {9, 3}, {12, 3}};
        for (const auto& e : entries) {
            out << e[0] << e[1];
            RGBData(1, 2, 3).write(out);
            out << quint16(0x8000);
        }
    });
    const auto g = damaged.readFields<ColourGradient>();
    EXPECT_EQ(g.points().size(), 2u);
    EXPECT_EQ(g.idToPosition().size(), 2u);
    EXPECT_EQ(g.getPointPosition(2), 5);
    EXPECT_EQ(g.getPointPosition(3), 12);
    EXPECT_THROW(g.getPointPosition(1), std::runtime_error);
}

TEST(ColourGradientDeath, UnknownIdsAreCallerErrors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ColourGradient g;
    EXPECT_DEATH(g.removePoint(4), "Assert: 'iPosition != idToPosition.end\\(\\)' is FALSE at line [0-9]+ in file "
                                   "programming/colour_gradient");
}

} // namespace
