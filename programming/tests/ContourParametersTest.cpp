// The contour record's stored layout, its old depth limit, and the multi-selection merge and
// apply with their mixed markers, on the records the effects are configured with.

#include "programming/ContourParameters.h"

#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

using ModelTest::Form;

namespace {

ContourParameters linear(quint16 angle)
{
    ContourParameters c;
    c.kind = ContourParameters::Linear;
    c.angle = angle;
    c.repeatCount = 131072; // 2.0
    c.repeatStyle = 2;      // triangle
    return c;
}

TEST(ContourParametersRecord, LinearContourStoresItsFiveValues)
{
    const QByteArray written =
        ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { linear(90).write(out); });
    const QByteArray expected = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
        out << quint16(0) << quint16(90) << qint16(0) << quint32(131072) << quint16(2);
    });
    EXPECT_EQ(written.toHex(), expected.toHex());
    const ModelTest::Stored stored(Form::Binary, CurrentStreamVersion, [](OutStream& out) { linear(90).write(out); });
    EXPECT_EQ(stored.readFields<ContourParameters>(), linear(90));
}

TEST(ContourParametersRecord, PerlinDepthAboveEightReadsAsEightBeforeVersion84)
{
    ContourParameters perlin;
    perlin.kind = ContourParameters::PerlinNoise;
    perlin.xScale = 4;
    perlin.yScale = 3;
    perlin.depth = 12;
    perlin.seed = 5;
    for (const auto& [version, depth] : {std::pair<quint16, quint16>{83, 8}, {84, 12}}) {
        const ModelTest::Stored stored(Form::Binary, version, [&](OutStream& out) { perlin.write(out); });
        const auto read = stored.readFields<ContourParameters>();
        EXPECT_EQ(read.depth, depth) << version;
        EXPECT_EQ(read.seed, 5) << version;
    }
}

TEST(ContourParametersRecord, MergeAndApplyKeepTheMixedMarkers)
{
    // Angles differ: the merged record keeps type 0, marks the angle and keeps the equal fields.
    ContourParameters merged = linear(90);
    merged.mergeMixed(linear(45));
    EXPECT_EQ(merged.kind, ContourParameters::Linear);
    EXPECT_EQ(merged.angle, ContourParameters::MixedAngle);
    EXPECT_EQ(merged.repeatCount, 131072u);
    EXPECT_EQ(merged.repeatStyle, 2);
    // Applied to a radial contour of angle 10: linear, and the angle stays 10.
    ContourParameters radial;
    radial.kind = ContourParameters::Radial;
    radial.angle = 10;
    radial.applyEdited(merged);
    EXPECT_EQ(radial.kind, ContourParameters::Linear);
    EXPECT_EQ(radial.angle, 10);
    EXPECT_EQ(radial.repeatCount, 131072u);

    // Different kinds merge to the mixed kind, which changes nothing when applied.
    ContourParameters mixed = linear(90);
    ContourParameters other;
    other.kind = ContourParameters::Radial;
    mixed.mergeMixed(other);
    EXPECT_EQ(mixed.kind, ContourParameters::MixedKind);
    EXPECT_FALSE(mixed == mixed);
    ContourParameters target = linear(30);
    target.applyEdited(mixed);
    EXPECT_EQ(target, linear(30));

    // A repeat count of 0 in an edit is the marker: it never overwrites.
    ContourParameters edit = linear(30);
    edit.repeatCount = 0;
    ContourParameters kept = linear(30);
    kept.repeatCount = 65536;
    kept.applyEdited(edit);
    EXPECT_EQ(kept.repeatCount, 65536u);

    // The radial extent option is not part of the comparison.
    ContourParameters a = radial;
    ContourParameters b = radial;
    b.option = 1;
    EXPECT_EQ(a, b);
}

} // namespace
