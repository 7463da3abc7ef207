#include "programming/TimelineEl.h"

#include "ProgrammingTestSupport.h"
#include "TestRecords.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

class TimelineElTest : public ::testing::Test {
protected:
    ScopedRecord<ContourRecord> m_twoD{201};
    ScopedRecord<ContourRecord> m_custom{206};
    ScopedRecord<ContourRecord> m_media{200};
    ScopedRecord<ContourRecord> m_strobe{4};
    ScopedRecord<ColourRecord> m_white{8};
    ScopedRecord<ColourRecord> m_colour{11};
};

TEST_F(TimelineElTest, SetTypeKeepsOrResetsTheRecord)
{
    TimelineElParameters p;
    p.setType(201);
    p.record<ContourRecord>()->value = 99;
    p.setPresetNumber(4);
    p.setType(201);
    EXPECT_EQ(p.record<ContourRecord>()->value, 99u);
    EXPECT_EQ(p.presetNumber(), 4);
    p.setType(206);
    EXPECT_EQ(p.record<ContourRecord>()->value, 7u);
    EXPECT_EQ(p.presetNumber(), -1);
    EXPECT_EQ(p.record<ColourRecord>(), nullptr);
    p.setType(16);
    EXPECT_FALSE(p.hasRecord());
}

TEST_F(TimelineElTest, ParameterEquality)
{
    TimelineElParameters none;
    EXPECT_NE(none, none);
    TimelineElParameters a;
    a.setType(201);
    TimelineElParameters b = a;
    b.setPresetNumber(12);
    EXPECT_EQ(a, b);
    b.record<ContourRecord>()->value = 1;
    EXPECT_NE(a, b);
    TimelineElParameters unknown;
    unknown.setType(16);
    EXPECT_NE(unknown, unknown);
}

// A parameters record as a stream of the version stored it: the type from version 100, the
// colour list from 100 to 350, the preset number from 352.
Stored storedParameters(quint16 version, quint32 type)
{
    return Stored(Form::Binary, version, [=](OutStream& out) {
        if (version >= 100)
            out << type;
        if (version >= 100 && version <= 350)
            writeColourList(out, {RGBData(9, 8, 7)});
        if (version >= 352)
            out << qint16(3);
        if (type == 201) {
            out << quint32(5);
            if (version > 350)
                RGBData(1, 2, 3).write(out);
            ContourParameters c;
            c.angle = 0;
            Model::writeRecord(out, c);
        }
    });
}

TEST_F(TimelineElTest, ParameterVersionBranches)
{
    struct Case {
        quint16 version;
        qint16 preset;
        quint8 red;
    } cases[] = {{100, -1, 9}, {350, -1, 9}, {351, -1, 1}, {352, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TimelineElParameters p;
        storedParameters(c.version, 201).read([&](InStream& in) { p.read(in); });
        ASSERT_EQ(p.type(), 201);
        EXPECT_EQ(p.presetNumber(), c.preset);
        EXPECT_EQ(p.record<ContourRecord>()->colour.red, c.red);
    }
    // Version 99: nothing of the type here; the element set it before.
    TimelineElParameters p;
    p.setType(201);
    const Stored old(Form::Binary, 99, [](OutStream& out) {
        out << quint32(5);
        Model::writeRecord(out, ContourParameters());
    });
    old.read([&](InStream& in) {
        setLegacyColours(in, {RGBData(4, 4, 4)});
        p.read(in);
    });
    EXPECT_EQ(p.record<ContourRecord>()->colour.red, 4);
}

TEST_F(TimelineElTest, OldContourAnglesAreTurned)
{
    struct Case {
        quint16 version;
        quint16 stored;
        quint16 read;
    } cases[] = {{438, 0, 90}, {438, 90, 0}, {438, 359, 91}, {439, 0, 0}, {439, 359, 359}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.stored);
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            out << quint32(201) << qint16(-1) << quint32(5);
            RGBData().write(out);
            ContourParameters contour;
            contour.angle = c.stored;
            Model::writeRecord(out, contour);
        });
        TimelineElParameters p;
        stored.read([&](InStream& in) { p.read(in); });
        EXPECT_EQ(p.record<ContourRecord>()->contour.angle, c.read);
    }
}

TEST_F(TimelineElTest, StoredTypeZeroBecomesAColourAndOldWhiteIsConverted)
{
    const Stored zero(Form::Binary, 400, [](OutStream& out) { out << quint32(0) << qint16(-1); });
    TimelineElParameters p;
    zero.read([&](InStream& in) { p.read(in); });
    EXPECT_EQ(p.type(), 11);
    EXPECT_EQ(p.record<ColourRecord>()->level, 200);
    const Stored written(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { p.write(out); });
    EXPECT_EQ(written.data().left(4), TestSupport::hexBytes("00 00 00 0B"));

    const Stored white(Form::Binary, 110, [](OutStream& out) {
        out << quint32(8);
        writeColourList(out, {});
        out << quint16(0xAB00);
    });
    TimelineElParameters w;
    white.read([&](InStream& in) { w.read(in); });
    EXPECT_EQ(w.record<ColourRecord>()->level, 0xAB);
    EXPECT_EQ(w.record<ColourRecord>()->legacy, 1);
}

TEST(TimelineElParametersNames, TypeNamesCategoriesAndRowClasses)
{
    EXPECT_EQ(timelineElementTypeName(12), QStringLiteral("Burst"));
    EXPECT_EQ(timelineElementTypeName(303), QStringLiteral("Set Colour Temperature"));
    EXPECT_TRUE(timelineElementTypeName(16).isEmpty());
    EXPECT_TRUE(timelineElementTypeName(-1).isEmpty());

    const std::pair<qint32, int> categories[] = {{0, 0}, {15, 0}, {100, 2}, {200, 3}, {206, 5}, {201, 1},
                                                 {219, 1}, {300, 4}, {303, 4}, {16, 6}, {-1, 6}, {220, 6}};
    for (const auto& [type, category] : categories)
        EXPECT_EQ(timelineElementCategory(type), category) << type;
    EXPECT_TRUE(isTwoDElementType(200));
    EXPECT_FALSE(isTwoDElementType(220));

    EXPECT_FALSE(elementTypeHasTargetClass(212, 1));
    EXPECT_TRUE(elementTypeHasTargetClass(212, 4));
    EXPECT_TRUE(elementTypeHasTargetClass(0, 4));
    EXPECT_FALSE(elementTypeHasTargetClass(1, 7));
    EXPECT_TRUE(elementTargetClasses(999).none());
    EXPECT_EQ(elementTargetClasses(100).count(), 1u);
    registerElementTargetClass(999, 2);
    registerElementTargetClass(999, 2);
    EXPECT_TRUE(elementTypeHasTargetClass(999, 2));
    EXPECT_EQ(elementTargetClasses(999).count(), 1u);
}

TEST_F(TimelineElTest, PresetNumbersAndRecordsMergeAndApply)
{
    TimelineElParameters a;
    a.setType(201);
    a.setPresetNumber(3);
    TimelineElParameters b = a;
    b.record<ContourRecord>()->value = 9;
    TimelineElParameters edit = a;
    edit.mergeMixed(a);
    EXPECT_EQ(edit.presetNumber(), 3);
    b.setPresetNumber(4);
    edit.mergeMixed(b);
    EXPECT_EQ(edit.presetNumber(), -1);
    EXPECT_EQ(edit.record<ContourRecord>()->value, 0xFFFFFFFFu);

    TimelineElParameters target = b;
    edit.record<ContourRecord>()->contour.kind = ContourParameters::MixedKind;
    target.applyEdited(edit);
    EXPECT_EQ(target.presetNumber(), 4);
    EXPECT_EQ(target.record<ContourRecord>()->value, 9u);
    edit.setPresetNumber(6);
    edit.record<ContourRecord>()->value = 1;
    target.applyEdited(edit);
    EXPECT_EQ(target.presetNumber(), 6);
    EXPECT_EQ(target.record<ContourRecord>()->value, 1u);
}

TEST_F(TimelineElTest, ContentComparisonOnlyForContentTypes)
{
    TimelineElParameters a;
    a.setType(201);
    TimelineElParameters b = a;
    b.record<ContourRecord>()->value = 1;
    EXPECT_FALSE(a.contentDiffers(b)); // 201 is not pre-built
    a.setType(206);
    b.setType(206);
    b.record<ContourRecord>()->value = 1;
    EXPECT_TRUE(a.contentDiffers(b));
}

TimelineEl sampleElement()
{
    TimelineEl e;
    e.setType(201);
    e.linkedRows = {makeRowKey(RowKind::PixelMatrix, 7), makeRowKey(RowKind::Fixture, 0x1234)};
    e.path = 3;
    e.skewType = 2;
    e.setSkewAngle(45);
    e.setSkewPercent(80);
    e.skewRepeat = 2;
    e.skewBuddies = 3;
    e.controllerTarget = 11;
    e.parameters.record<ContourRecord>()->value = 42;
    e.parameters.setPresetNumber(5);
    return e;
}

TEST_F(TimelineElTest, ByteFormAndArchiveFormsRoundTrip)
{
    const TimelineEl e = sampleElement();
    const TimelineEl back = TimelineEl::fromByteArray(e.toByteArray());
    EXPECT_EQ(back, e);
    EXPECT_EQ(back.parameters.presetNumber(), 5);
    for (Form form : ModelTest::BothForms)
        EXPECT_EQ(ModelTest::recordRoundTrip(e, form), e);
    TimelineEl none;
    EXPECT_NE(none, none);
    EXPECT_THROW(TimelineEl::fromByteArray(e.toByteArray().left(20)), std::runtime_error);
}

TEST(TimelineElBytes, CurrentLayout)
{
    TimelineEl e;
    e.setType(16); // no record: the bytes are the element's own
    e.linkedRows = {makeRowKey(RowKind::Fixture, 5)};
    e.setSkewDirection(4);
    EXPECT_BYTES_EQ(e.toByteArray(), TestSupport::hexBytes("00 09 00 00 00 01 00 7F 00 00 00 00 00 05 00 01"
                                                           " 00 00 00 00 00 00 00 00 00 00 00 04"
                                                           " 00 00 00 01 00 00 00 01 FF FF FF FF"
                                                           " 00 00 00 10 FF FF"));
}

// An element as a stream of an old version stored it.
Stored storedElement(quint16 version, quint32 type, const std::vector<quint64>& rows, quint32 skewParameter,
                     quint32 controllerTarget = 9)
{
    return Stored(Form::Binary, version, [=](OutStream& out) {
        if (version <= 99)
            out << type;
        out.openTag(ClassCode::Set, true);
        out << quint32(rows.size());
        for (quint64 r : rows) {
            out.openTag(127, false);
            out << r;
            out.closeTag(127);
        }
        out.closeTag(ClassCode::Set);
        out << quint32(1) << quint32(1) << skewParameter << quint32(1) << quint32(1);
        if (version <= 99) {
            writeColourList(out, {});
            if (version >= 62)
                out << controllerTarget;
        } else {
            out << controllerTarget;
        }
        if (version >= 100)
            out << type;
        if (version >= 100 && version <= 350)
            writeColourList(out, {});
        if (version >= 352)
            out << qint16(-1);
        if (type == 4 || type == 201) {
            out << quint32(5);
            if (version > 350)
                RGBData().write(out);
            Model::writeRecord(out, ContourParameters());
        }
    });
}

TimelineEl readElement(const Stored& stored)
{
    TimelineEl e;
    stored.read([&](InStream& in) {
        e.read(in);
        EXPECT_FALSE(in.contextValue(LegacyColoursContext).isValid());
    });
    return e;
}

TEST_F(TimelineElTest, OldRowKeys)
{
    const quint64 oldSubUnit = 7 | quint64(0x01) << 24 | quint64(0x02) << 32;
    TimelineEl e = readElement(storedElement(36, 4, {oldSubUnit}, 0));
    ASSERT_EQ(e.linkedRows.size(), 1u);
    EXPECT_EQ(e.linkedRows.begin()->value, quint64(7 | 0x01 << 8 | 0x02 << 16));
    e = readElement(storedElement(37, 4, {oldSubUnit}, 0));
    EXPECT_EQ(e.linkedRows.begin()->value, oldSubUnit);

    const quint64 oldAudio = makeRowKey(RowKind::AudioOutput, 0xFFFF).value;
    const quint64 fixture = makeRowKey(RowKind::Fixture, 5).value;
    e = readElement(storedElement(198, 4, {oldAudio, fixture}, 0));
    EXPECT_EQ(e.linkedRows, (std::set<FixOrGroupKey>{FixOrGroupKey(fixture), makeRowKey(RowKind::AudioOutput, 40)}));
    e = readElement(storedElement(198, 4, {fixture}, 0));
    EXPECT_EQ(e.linkedRows.size(), 1u);
    e = readElement(storedElement(199, 4, {oldAudio}, 0));
    EXPECT_EQ(e.linkedRows.begin()->value, oldAudio);
}

TEST_F(TimelineElTest, OldSkewAnglesAreTurnedOnlyFor2DElements)
{
    struct Case {
        quint16 version;
        quint32 type;
        quint32 stored;
        quint32 read;
    } cases[] = {
        {438, 201, 0, 90},
        {438, 201, 90, 0},
        {438, 201, 359 | (50u << 16), 91 | (50u << 16)},
        {439, 201, 359, 359},
        // The skew direction of other types is not an angle and stays as stored.
        {438, 4, 1, 1},
        {400, 4, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " type " << c.type << " " << c.stored);
        const TimelineEl e = readElement(storedElement(c.version, c.type, {}, c.stored));
        EXPECT_EQ(e.skewParameter, c.read);
    }
}

TEST_F(TimelineElTest, OldControllerTargetAndColourList)
{
    TimelineEl e = readElement(storedElement(61, 4, {}, 0, 9));
    EXPECT_EQ(e.controllerTarget, -1);
    EXPECT_EQ(e.type(), 4);
    e = readElement(storedElement(62, 4, {}, 0, 9));
    EXPECT_EQ(e.controllerTarget, 9);
}

TEST_F(TimelineElTest, MergingAndApplyingASelection)
{
    TimelineEl five;
    five.setType(4);
    five.linkedRows = {makeRowKey(RowKind::Fixture, 1)};
    five.path = 1;
    TimelineEl seven;
    seven.setType(11);
    seven.linkedRows = {makeRowKey(RowKind::Fixture, 2)};

    TimelineEl merged = five;
    merged.mergeMixed(seven);
    EXPECT_EQ(merged.type(), -1);
    EXPECT_EQ(merged.linkedRows, five.linkedRows);
    EXPECT_EQ(merged.path, 1);

    TimelineEl other = five;
    other.path = 2;
    other.linkedRows = {makeRowKey(RowKind::Fixture, 2)};
    merged = five;
    merged.mergeMixed(other);
    EXPECT_EQ(merged.path, -1);
    EXPECT_EQ(merged.linkedRows.size(), 2u);
    EXPECT_EQ(merged.skewType, 0);

    // A 2D element merges its skew angle and percentage separately.
    TimelineEl a = sampleElement();
    TimelineEl b = sampleElement();
    b.setSkewAngle(10);
    a.mergeMixed(b);
    EXPECT_EQ(a.skewAngle(), 0xFFFF);
    EXPECT_EQ(a.skewPercent(), 80);
    TimelineEl target = sampleElement();
    target.setSkewAngle(33);
    target.setSkewPercent(1);
    target.path = 9;
    a.path = -1;
    target.applyEdited(a);
    EXPECT_EQ(target.skewAngle(), 33);
    EXPECT_EQ(target.skewPercent(), 80);
    EXPECT_EQ(target.path, 9);

    // A merged record of no type writes only its determined scalars.
    TimelineEl typeless;
    typeless.path = 5;
    typeless.skewType = -1;
    typeless.skewParameter = 0xFFFFFFFF;
    typeless.skewRepeat = -1;
    typeless.skewBuddies = -1;
    typeless.controllerTarget = -1;
    TimelineEl element = sampleElement();
    element.setType(4);
    element.parameters.record<ContourRecord>()->value = 77;
    element.applyEdited(typeless);
    EXPECT_EQ(element.path, 5);
    EXPECT_EQ(element.skewType, 2);
    EXPECT_EQ(element.parameters.record<ContourRecord>()->value, 77u);

    // A merged record of another type changes nothing.
    TimelineEl otherType = sampleElement();
    otherType.path = 13;
    element.applyEdited(otherType);
    EXPECT_EQ(element.path, 5);
}

TEST_F(TimelineElTest, FrameArraysOfEachTypeAndRow)
{
    struct Case {
        qint32 type;
        quint8 kind;
        bool linkable;
        quint32 array;
        quint32 object;
    } cases[] = {
        {200, RowKind::Controller, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {200, RowKind::AudioOutput, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {200, RowKind::PixelMatrix, true, 8, 7},
        {200, 20, true, 8, 0xFFFFFFFF},
        {206, RowKind::ContentTarget, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {206, RowKind::PixelMatrix, true, 8, 7},
        {206, RowKind::AudioOutput, true, 8, 0xFFFFFFFF},
        {201, RowKind::PixelMatrix, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {15, RowKind::Fixture, true, 55, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " on kind " << int(c.kind));
        TimelineEl e;
        e.setType(c.type);
        e.linkedRows = {makeRowKey(c.kind, 7)};
        EXPECT_EQ(e.isLinkable(), c.linkable);
        EXPECT_EQ(e.frameArraySource(), std::make_pair(c.array, c.object));
    }
    TimelineEl two;
    two.setType(206);
    two.linkedRows = {makeRowKey(RowKind::PixelMatrix, 7), makeRowKey(RowKind::PixelMatrix, 8)};
    EXPECT_EQ(two.pixelMatrixId(), 0xFFFFFFFFu);
    TimelineEl empty;
    empty.setType(206);
    EXPECT_FALSE(empty.isLinkable());
    EXPECT_EQ(empty.frameArraySource(), std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu));

    TimelineEl target;
    target.linkedRows = {makeRowKey(RowKind::Fixture, 1), makeRowKey(RowKind::ContentTarget, 0)};
    EXPECT_TRUE(target.hasContentTargetRow());
    TimelineEl controller;
    controller.linkedRows = {makeRowKey(RowKind::Controller, 3)};
    EXPECT_FALSE(controller.hasContentTargetRow());
    setControllerTypeLookup([](quint32 id) { return id == 3 ? 5 : 1; });
    EXPECT_TRUE(controller.hasContentTargetRow());
    setControllerTypeLookup({});
}

} // namespace
