#include "programming/ContourParameters.h"
#include "programming/CustomPreset.h"

#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProgrammingTest;

namespace {

CustomPreset::Property integer(quint16 order, qint32 value, qint32 maximum)
{
    CustomPreset::Property p;
    p.order = order;
    p.kind = CustomPreset::Integer;
    p.intValue = value;
    p.intMinimum = 0;
    p.intMaximum = maximum;
    return p;
}

CustomPreset::Property floating(double value)
{
    CustomPreset::Property p;
    p.kind = CustomPreset::Float;
    p.floatValue = value;
    return p;
}

CustomPreset samplePreset()
{
    CustomPreset preset;
    preset.setUserName(QStringLiteral("Two\nlines"));
    preset.source = QStringLiteral("property('speed', INTEGER, 1)");
    preset.compiled = QByteArray("\x1bLua", 4);
    preset.properties[QStringLiteral("speed")] = integer(0, 3, 10);
    preset.properties[QStringLiteral("level")] = floating(0.5);
    CustomPreset::Property colour;
    colour.order = 2;
    colour.kind = CustomPreset::Colour;
    colour.red = 1;
    colour.green = 2;
    colour.blue = 3;
    preset.properties[QStringLiteral("tint")] = colour;
    CustomPreset::Property gradient;
    gradient.order = 3;
    gradient.kind = CustomPreset::Gradient;
    gradient.gradient.addPoint(0, RGBData(1, 2, 3));
    preset.properties[QStringLiteral("ramp")] = gradient;
    CustomPreset::Property flag;
    flag.order = 4;
    flag.kind = CustomPreset::Boolean;
    flag.boolValue = true;
    preset.properties[QStringLiteral("on")] = flag;
    return preset;
}

TEST(CustomPreset, RoundTripsWithoutTheCompiledBytes)
{
    const CustomPreset preset = samplePreset();
    EXPECT_EQ(preset.getUserName(), QStringLiteral("Two lines"));
    const std::unique_ptr<CustomPreset> copy(preset.clone());
    EXPECT_EQ(copy->compiled, preset.compiled);
    for (Form form : ModelTest::BothForms) {
        const auto read = ModelTest::roundTrip(preset, form);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->getUserName(), preset.getUserName());
        EXPECT_EQ(read->source, preset.source);
        EXPECT_TRUE(read->compiled.isEmpty());
        EXPECT_FALSE(read->properties.differs(preset.properties));
        // Infinite float ranges survive.
        EXPECT_TRUE(std::isinf(read->properties.at(QStringLiteral("level")).floatMinimum));
    }
}

TEST(CustomPreset, OldStreamsCarryAFormerCompiledBlock)
{
    for (quint16 version : {quint16(69), quint16(70)}) {
        const Stored stored(Form::Binary, version, [&](OutStream& out) {
            out << QStringLiteral("name") << QStringLiteral("src");
            if (version <= 69)
                out << QByteArray("old");
            CustomPreset::Properties none;
            Model::writeRecord(out, none);
        });
        const auto preset = stored.readFields<CustomPreset>();
        EXPECT_EQ(preset.source, QStringLiteral("src"));
        EXPECT_TRUE(preset.properties.empty());
    }
}

TEST(CustomPreset, PropertyEquality)
{
    EXPECT_EQ(integer(0, 1, 5), integer(0, 1, 5));
    EXPECT_NE(integer(0, 1, 5), integer(1, 1, 5));
    EXPECT_NE(floating(NAN), floating(NAN));
    CustomPreset::Property untyped;
    EXPECT_FALSE(untyped == untyped);
    EXPECT_FALSE(untyped.differs(untyped));
}

TEST(CustomPreset, SyncWithDeclarationsKeepsEditedValuesAndTakesNewRanges)
{
    CustomPreset::Properties declarations;
    declarations[QStringLiteral("count")] = integer(0, 2, 5);
    declarations[QStringLiteral("kindChanged")] = floating(0.25);
    declarations[QStringLiteral("untouched")] = integer(2, 4, 9);

    CustomPreset::Properties element;
    element[QStringLiteral("count")] = integer(1, 8, 10);
    element[QStringLiteral("kindChanged")] = integer(1, 8, 10);
    element[QStringLiteral("untouched")] = integer(2, 7, 9);
    element[QStringLiteral("dropped")] = integer(3, 1, 1);

    const std::set<std::pair<QString, qint32>> edited = {{QStringLiteral("count"), CustomPreset::Integer},
                                                         {QStringLiteral("kindChanged"), CustomPreset::Integer}};
    EXPECT_TRUE(CustomPreset::Properties::syncWithDeclarations(element, declarations, edited));
    ASSERT_EQ(element.size(), 3u);
    const auto& count = element.at(QStringLiteral("count"));
    EXPECT_EQ(count.intValue, 8); // the edited value stays, clamping is the editor's
    EXPECT_EQ(count.intMaximum, 5);
    EXPECT_EQ(count.order, 0);
    EXPECT_EQ(element.at(QStringLiteral("kindChanged")).kind, CustomPreset::Float);
    EXPECT_EQ(element.at(QStringLiteral("kindChanged")).floatValue, 0.25);
    EXPECT_EQ(element.at(QStringLiteral("untouched")).intValue, 4);
}

TEST(CustomPreset, MultiSelectionMergeAndApply)
{
    CustomPreset::Properties first;
    first[QStringLiteral("a")] = integer(0, 1, 5);
    first[QStringLiteral("b")] = integer(1, 2, 5);
    first[QStringLiteral("c")] = integer(2, 3, 5);
    CustomPreset::Properties second = first;
    second[QStringLiteral("b")].intValue = 9;
    second.erase(QStringLiteral("c"));

    CustomPreset::Properties edit = first;
    edit.mergeUniform(second);
    EXPECT_TRUE(edit.at(QStringLiteral("a")).uniform);
    EXPECT_FALSE(edit.at(QStringLiteral("b")).uniform);
    EXPECT_FALSE(edit.at(QStringLiteral("c")).uniform);

    edit[QStringLiteral("a")].intValue = 4;
    CustomPreset::Properties target = second;
    CustomPreset::Properties::applyUniform(target, edit);
    EXPECT_EQ(target.at(QStringLiteral("a")).intValue, 4);
    EXPECT_EQ(target.at(QStringLiteral("b")).intValue, 9);
    EXPECT_EQ(target.count(QStringLiteral("c")), 0u);

    CustomPreset::Properties::applyUniform(target, {});
    EXPECT_TRUE(target.empty());
}

ContourParameters shape(quint16 kind, quint16 angle, quint16 style)
{
    ContourParameters c;
    c.kind = kind;
    c.angle = angle;
    c.curve = 10;
    c.repeatCount = 65536;
    c.repeatStyle = style;
    return c;
}

TEST(Contour, EqualityMergeAndApply)
{
    EXPECT_EQ(shape(0, 90, 1), shape(0, 90, 1));
    EXPECT_NE(shape(0, 90, 1), shape(1, 90, 1));
    ContourParameters mixed = shape(9, 0, 0);
    EXPECT_NE(mixed, mixed);

    ContourParameters a;
    a.kind = ContourParameters::Value;
    a.value = 5;
    ContourParameters b = a;
    b.value = 6;
    a.mergeMixed(b);
    EXPECT_EQ(a.value, 131072u);

    ContourParameters edit = shape(0, 90, 1);
    edit.mergeMixed(shape(0, 45, 2));
    EXPECT_EQ(edit.angle, 65535);
    EXPECT_EQ(edit.repeatStyle, 3);
    EXPECT_EQ(edit.curve, 10);
    ContourParameters target = shape(0, 10, 2);
    target.curve = 0;
    target.applyEdited(edit);
    EXPECT_EQ(target.angle, 10);
    EXPECT_EQ(target.repeatStyle, 2);
    EXPECT_EQ(target.curve, 10);

    ContourParameters kinds = shape(0, 1, 1);
    kinds.mergeMixed(shape(4, 1, 1));
    EXPECT_EQ(kinds.kind, 9);
    ContourParameters untouched = shape(3, 7, 1);
    untouched.applyEdited(kinds);
    EXPECT_EQ(untouched, shape(3, 7, 1));
}

TEST(Contour, StoredFormsByKindAndOldDepths)
{
    for (quint16 kind : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        ContourParameters c;
        c.kind = kind;
        c.angle = 12;
        c.curve = -700;
        c.repeatCount = 131072;
        c.repeatStyle = 2;
        c.xScale = 3;
        c.yScale = 4;
        c.depth = 5;
        c.seed = 6;
        c.value = 32768;
        for (Form form : ModelTest::BothForms)
            EXPECT_EQ(ModelTest::recordRoundTrip(c, form), c) << kind;
    }
    for (quint16 version : {quint16(80), quint16(83), quint16(84)}) {
        const Stored stored(Form::Binary, version, [](OutStream& out) {
            out << quint16(5) << quint16(1) << quint16(1) << quint16(12) << quint16(1);
        });
        EXPECT_EQ(stored.readFields<ContourParameters>().depth, version <= 83 ? 8 : 12) << version;
    }
}

} // namespace
