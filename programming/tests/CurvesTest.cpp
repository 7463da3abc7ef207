#include "programming/Curves.h"

#include "model/ModelNames.h"

#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

TEST(Curves, CrossfadePathsInterpolateBetweenStartAndEnd)
{
    const CrossfadePath linear = CrossfadePath::builtIn(0);
    EXPECT_EQ(linear.interpolate(0, 255, 0), 0);
    EXPECT_EQ(linear.interpolate(0, 255, 32768), 128);
    EXPECT_EQ(linear.interpolate(0, 255, 65535), 255);
    EXPECT_EQ(linear.interpolate(255, 0, 65535), 0);
    EXPECT_EQ(linear.valueAt(0), 0);

    const CrossfadePath end = CrossfadePath::builtIn(3);
    const CrossfadePath start = CrossfadePath::builtIn(2);
    for (quint16 p : {quint16(0), quint16(1000), quint16(40000), quint16(65535)}) {
        EXPECT_EQ(end.interpolate(10, 200, p), 10);
        EXPECT_EQ(start.interpolate(10, 200, p), 200);
    }
}

TEST(Curves, BuiltInTablesFollowTheirShapes)
{
    const CrossfadePath overshoot = CrossfadePath::builtIn(7);
    EXPECT_EQ(overshoot.table[97], 65070);
    EXPECT_NEAR(overshoot.table[112], 72083, 8);
    EXPECT_EQ(overshoot.table[127], 65536);
    EXPECT_EQ(CrossfadePath::builtIn(12).table[64], 65536);
    EXPECT_EQ(CrossfadePath::builtIn(13).table[63], 0);
    EXPECT_EQ(CrossfadePath::builtIn(13).table[127], 65536);

    const FxTable triangle = FxTable::builtIn(2);
    EXPECT_EQ(triangle.table[32], 65536);
    EXPECT_EQ(triangle.table[96], -65536);
    EXPECT_EQ(triangle.table[127], 0);
    const FxTable pulses = FxTable::builtIn(10);
    EXPECT_EQ(pulses.table[12], 65536);
    EXPECT_EQ(pulses.table[13], 60496);
    EXPECT_EQ(pulses.table[74 - 10], 6);
    EXPECT_EQ(pulses.table[74 - 11], 0);
    const FxTable noise = FxTable::builtIn(17);
    EXPECT_EQ(noise.table[0], 0);
    for (qint32 v : noise.table) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 65241);
    }
    EXPECT_EQ(FxTable::builtIn(7).table[43], 131072);
    EXPECT_EQ(FxTable::builtIn(8).table[0], 131072);
    EXPECT_EQ(FxTable::builtIn(9).table[127], 131072);
}

TEST(Curves, EffectShapesEvaluateAndSample)
{
    const FxTable sine = FxTable::builtIn(4);
    EXPECT_EQ(sine.evaluate(65536, 16384), 65519);
    EXPECT_EQ(sine.evaluate(-65536, 16384), -65519);
    EXPECT_EQ(sine.evaluate(65536, 0), 0);
    // Without interpolation the first table step covers phases 0 to 516.
    const FxTable ramp = FxTable::builtIn(15);
    for (quint16 phase : {quint16(0), quint16(300), quint16(516)})
        EXPECT_EQ(ramp.sample(65536, phase), ramp.table[0]);
    EXPECT_EQ(ramp.sample(65536, 517), ramp.table[1]);
}

TEST(Curves, DimmerCurvesAtEightAndSixteenBits)
{
    const DimmerCurve preheat = DimmerCurve::builtIn(2);
    struct Case {
        qint32 level;
        quint8 out8;
        quint16 out16;
    } cases[] = {
        {-5, 12, 3084}, {0, 12, 3084}, {12, 12, 3084}, {200, 200, 51400}, {255, 255, 65535},
        {256, 255, 65535}, {65535, 255, 65535}, {100000, 255, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(preheat.apply8(c.level), c.out8);
        if (c.level <= 0 || c.level >= 65535) {
            EXPECT_EQ(preheat.apply16(c.level), c.out16);
        }
    }
    const DimmerCurve linear = DimmerCurve::builtIn(0);
    EXPECT_EQ(linear.apply16(32768), 32768);
    // The formula rounds the last step down: 254 x 257 + 255.
    EXPECT_EQ(linear.apply16(65534), 65533);

    const quint8 accelerate[] = {0, 3, 7, 17, 27, 42, 67, 129, 193, 255};
    const int levels[] = {0, 16, 32, 64, 96, 128, 160, 192, 224, 255};
    const DimmerCurve curve = DimmerCurve::builtIn(4);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(curve.table[levels[i]], accelerate[i]);
    EXPECT_EQ(DimmerCurve::builtIn(5).table[93], 186);
    EXPECT_EQ(DimmerCurve::builtIn(5).table[251], 255);
    EXPECT_EQ(DimmerCurve::builtIn(7).table[128], 177);
    EXPECT_EQ(dimmerCurveName(7), QStringLiteral("Square Law"));
    EXPECT_EQ(dimmerCurveName(8), QStringLiteral("Unknown"));
}

TEST(Curves, StoredFormsRoundTrip)
{
    for (Form form : ModelTest::BothForms) {
        const auto path = ModelTest::roundTrip(CrossfadePath::builtIn(6), form);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->name, QStringLiteral("Damped"));
        EXPECT_EQ(path->table, CrossfadePath::builtIn(6).table);
        const auto shape = ModelTest::roundTrip(FxTable::builtIn(3), form);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->table, FxTable::builtIn(3).table);
        const auto curve = ModelTest::roundTrip(DimmerCurve::builtIn(6), form);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->table, DimmerCurve::builtIn(6).table);
    }
}

// An old table whose values go negative at the third value, followed by a marker that shows
// whether the reader stayed in step.
Stored damagedTable(quint16 version)
{
    return Stored(Form::Binary, version, [](OutStream& out) {
        out << QStringLiteral("");
        for (int i = 0; i < FxTable::Size; ++i)
            out << qint32(i == 2 ? -5 : 1000 + i);
        out << quint32(0xC0FFEE);
    });
}

TEST(Curves, DamagedOldEffectTableSeventeenIsReplacedAndTheStreamStaysInStep)
{
    struct Case {
        quint16 version;
        qint64 objectId;
        bool replaced;
    } cases[] = {{100, 17, true}, {111, 17, true}, {112, 17, false}, {122, 17, true},
                 {125, 17, false}, {100, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " object " << c.objectId);
        FxTable table;
        quint32 marker = 0;
        damagedTable(c.version).read(
            [&](InStream& in) {
                table.read(in);
                in >> marker;
            },
            {QVariant(c.objectId)});
        EXPECT_EQ(marker, 0xC0FFEEu);
        if (c.replaced) {
            EXPECT_EQ(table.table, FxTable::builtIn(17).table);
        } else {
            EXPECT_EQ(table.table[2], -5);
            EXPECT_EQ(table.table[127], 1127);
        }
    }
}

class CurveDefaults : public DatabaseFixture {};

TEST_F(CurveDefaults, NewProjectsGetTheBuiltInObjectsAndKeepTheirOwn)
{
    ensureDefaultCrossfadePaths(db());
    ensureDefaultFxTables(db());
    ensureDefaultDimmerCurves(db());
    EXPECT_EQ(Archive::objectCount(CurveArrays::CrossfadePaths, db()), 14u);
    EXPECT_EQ(Archive::objectCount(CurveArrays::FxTables, db()), 18u);
    EXPECT_EQ(Archive::objectCount(CurveArrays::DimmerCurves, db()), 8u);

    // Table 3 deleted and table 4 changed: only 3 comes back.
    {
        Archive::EditTransaction edit(db());
        Archive::ObjectPtr three = Archive::editObject(CurveArrays::FxTables, 3, db());
        Archive::removeObject(CurveArrays::FxTables, three, db());
        Archive::editObject(CurveArrays::FxTables, 4, db()).as<FxTable>()->name = QStringLiteral("Mine");
        edit.commit();
    }
    EXPECT_EQ(Archive::objectCount(CurveArrays::FxTables, db()), 17u);
    {
        Archive::EditTransaction edit(db());
        ensureDefaultFxTables(db());
        edit.commit();
    }
    const Archive::ConstObjectPtr<FxTable> three(Archive::getObject(CurveArrays::FxTables, 3, db()));
    const Archive::ConstObjectPtr<FxTable> four(Archive::getObject(CurveArrays::FxTables, 4, db()));
    ASSERT_TRUE(three);
    ASSERT_TRUE(four);
    EXPECT_EQ(three->name, QStringLiteral("Sawtooth"));
    EXPECT_EQ(three->table, FxTable::builtIn(3).table);
    EXPECT_EQ(four->name, QStringLiteral("Mine"));
}

} // namespace
