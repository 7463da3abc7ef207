// Text slots and properties, and the conversions old streams need in the 2D effect and content
// records.

#include "programming/ContentRecords.h"
#include "programming/DynamicText.h"
#include "programming/TwoDEffectRecords.h"

#include "ElementRecordCases.h"
#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProgrammingTest;

namespace {

using Part = DynamicTextPart;

TEST(DynamicText, ParsesLiteralsSlotsAndEscapes)
{
    struct Case {
        QString text;
        std::vector<Part> parts;
    } cases[] = {
        {"Hello <name>!", {{Part::Literal, "Hello "}, {Part::Slot, "name"}, {Part::Literal, "!"}}},
        {"a\\<b", {{Part::Literal, "a<b"}}},
        {"a\\\\b", {{Part::Literal, "a\\b"}}},
        {"a\\>b", {{Part::Literal, "a>b"}}},
        {"x<slot", {{Part::Literal, "x"}}},
        {"<>", {}},
        {"<<a>", {{Part::Slot, "a"}}},
        {"a>b", {{Part::Literal, "ab"}}},
        {"<a><b>", {{Part::Slot, "a"}, {Part::Slot, "b"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        DynamicText t;
        t.setText(c.text);
        EXPECT_EQ(t.text(), c.text);
        EXPECT_EQ(t.parts(), c.parts);
        EXPECT_FALSE(t.isMixed());
    }
}

TEST(DynamicText, StoredPartsAreReadAsStoredAndMixedIsMarked)
{
    DynamicText t;
    t.setText("Hi <who>");
    t.appendLiteral("<kept>");
    for (Form form : ModelTest::BothForms) {
        const DynamicText read = ModelTest::recordRoundTrip(t, form);
        EXPECT_EQ(read, t);
    }
    t.setMixed();
    EXPECT_TRUE(t.isMixed());
    EXPECT_TRUE(t.text().isEmpty());
    EXPECT_EQ(t.parts().size(), 1u);
}

TEST(TextSlotValues, EmptyValuesRemoveSlots)
{
    TextSlotValues values;
    values.setValue("b", "2");
    values.setValue("a", "1");
    values.setValue("c", "3");
    values.setValue("c", "");
    EXPECT_EQ(values.value("c"), QString());
    EXPECT_EQ(values.value("missing"), QString());
    for (Form form : ModelTest::BothForms) {
        const auto read = ModelTest::roundTrip(values, form);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->values(), (std::map<QString, QString>{{"a", "1"}, {"b", "2"}}));
    }
}

TEST(TextProperties, MergeAndApply)
{
    TextProperties a, b;
    a.font = 3;
    b.font = 4;
    b.blend = 9;
    b.offset = -5;
    TextProperties edit = a;
    edit.mergeMixed(b);
    EXPECT_EQ(edit.font, -8);
    EXPECT_EQ(edit.blend, 65535);
    EXPECT_EQ(edit.offset, 2147483647);
    EXPECT_EQ(edit.scroll, 0);
    TextProperties target = b;
    edit.scroll = 4;
    target.applyEdited(edit);
    EXPECT_EQ(target.font, 4);
    EXPECT_EQ(target.blend, 9);
    EXPECT_EQ(target.scroll, 4);
    for (Form form : ModelTest::BothForms)
        EXPECT_EQ(ModelTest::recordRoundTrip(target, form), target);
}

// ---------------------------------------------------------------------------------------------
// Old streams of the 2D effect and content records

TEST(TwoDEffectRecords, OldStreamsAreConverted)
{
    const RGBData space(1, 2, 3, 0), star(4, 5, 6, 77);
    struct Case {
        const char* what;
        quint16 version;
        qint32 type;
        RGBDataList colours;
        std::function<void(OutStream&)> body;
        std::function<void(const TimelineElParameters&)> check;
    };
    const Case cases[] = {
        {"starfield of version 85", 85, 203, {space, star}, [](OutStream& o) { o << quint16(3) << quint16(50); },
         [](const TimelineElParameters& p) {
             const auto* r = p.record<StarfieldParameters>();
             EXPECT_EQ(r->seed, 12345);
             EXPECT_EQ(r->spaceTransparent, 0);
             EXPECT_EQ(r->spaceColour.alpha, 255);
             EXPECT_EQ(r->opacity, 77.0f);
             EXPECT_EQ(r->starColour.alpha, 255);
         }},
        {"starfield of version 89", 89, 203, {RGBData(1, 2, 3, 1), star},
         [](OutStream& o) { o << quint16(3) << quint16(50) << quint16(8); },
         [](const TimelineElParameters& p) {
             EXPECT_EQ(p.record<StarfieldParameters>()->seed, 8);
             EXPECT_EQ(p.record<StarfieldParameters>()->spaceTransparent, 1);
         }},
        {"bubbles of version 88", 88, 213, {space},
         [](OutStream& o) { o << true << quint32(5) << quint16(3) << 0.5f << 2.5f << quint8(0) << quint16(1); },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<BubblesParameters>()->duration, 1410u); }},
        {"bubbles with speed 0", 88, 213, {space},
         [](OutStream& o) { o << true << quint32(5) << quint16(3) << 0.5f << 0.0f << quint8(0) << quint16(1); },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<BubblesParameters>()->duration, 3525u); }},
        {"fireflies with a NaN speed and old colour order", 88, 211, {star, space, RGBData(7, 7, 7)},
         [](OutStream& o) {
             o << true << quint32(5) << quint16(3) << 0.5f << std::nanf("") << quint8(0) << quint16(1);
         },
         [&](const TimelineElParameters& p) {
             const auto* r = p.record<FirefliesParameters>();
             EXPECT_EQ(r->duration, 3525u);
             EXPECT_EQ(r->endColour, star);
             EXPECT_EQ(r->backgroundColour, space);
             EXPECT_EQ(r->startColour, RGBData(7, 7, 7));
         }},
        {"perlin noise of version 355", 355, 207, {},
         [](OutStream& o) {
             Model::writeRecord(o, ColourGradient());
             o << true << quint32(5) << quint16(1) << quint16(2) << quint16(3) << quint16(4) << quint16(5)
               << quint16(6);
         },
         [](const TimelineElParameters& p) {
             const auto* r = p.record<PerlinNoiseParameters>();
             EXPECT_EQ(r->xScale, 2.0f);
             EXPECT_EQ(r->yScale, 3.0f);
             EXPECT_EQ(r->depth, 4);
             EXPECT_EQ(r->rate, 5.0f);
             EXPECT_EQ(r->option, 0);
             EXPECT_EQ(r->seed, 6);
         }},
        {"perlin noise of version 83", 83, 207, {},
         [](OutStream& o) {
             Model::writeRecord(o, ColourGradient());
             o << true << quint32(5) << quint16(1) << quint16(2) << quint16(3) << quint16(12) << quint16(5)
               << quint16(6);
         },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<PerlinNoiseParameters>()->depth, 8); }},
        {"2D chase of version 99", 99, 209, {space, star},
         [](OutStream& o) {
             o << true << quint32(1000) << quint16(0) << qint32(0) << quint8(2);
             Model::writeRecord(o, ContourParameters());
         },
         [](const TimelineElParameters& p) {
             const auto* r = p.record<ColourChase2DParameters>();
             EXPECT_EQ(r->reverse, 0);
             EXPECT_EQ(r->steps.size(), 2u);
         }},
        {"media of version 104", 104, 200, {},
         [](OutStream& o) {
             o << quint32(1) << false << quint32(1) << qint32(0) << qint32(10) << quint8(0) << quint16(0)
               << quint8(0) << quint8(0);
         },
         [](const TimelineElParameters& p) {
             const auto* r = p.record<MediaParameters>();
             EXPECT_EQ(r->cropLeft + r->cropRight + r->cropTop + r->cropBottom, 0u);
             EXPECT_EQ(r->blackLevel, 0);
             EXPECT_EQ(r->audioCategory, 0);
         }},
        {"media of version 107", 107, 200, {},
         [](OutStream& o) {
             o << quint32(1) << false << quint32(1) << qint32(0) << qint32(10) << quint8(0) << quint16(0)
               << quint8(0) << quint8(0) << quint32(5) << quint32(6) << quint32(7) << quint32(8);
         },
         [](const TimelineElParameters& p) {
             const auto* r = p.record<MediaParameters>();
             EXPECT_EQ(r->cropLeft, 5u);
             EXPECT_EQ(r->cropTop, 6u);
             EXPECT_EQ(r->cropRight, 0u);
             EXPECT_EQ(r->cropBottom, 0u);
         }},
        {"media of version 190 with category 2", 190, 200, {},
         [](OutStream& o) {
             o << quint32(1) << false << quint32(1) << qint32(0) << qint32(10) << quint8(0) << quint16(0)
               << quint8(0) << quint8(0) << quint32(5) << quint32(6) << quint32(7) << quint32(8) << quint16(3)
               << quint8(2);
         },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<MediaParameters>()->audioCategory, 0); }},
        {"media of version 199 with category 2", 199, 200, {},
         [](OutStream& o) {
             o << quint32(1) << false << quint32(1) << qint32(0) << qint32(10) << quint8(0) << quint16(0)
               << quint8(0) << quint8(0) << quint32(5) << quint32(6) << quint32(7) << quint32(8) << quint16(3)
               << quint8(2);
         },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<MediaParameters>()->audioCategory, 2); }},
        {"live video of version 121", 121, 205, {}, [](OutStream& o) { o << quint16(1) << quint16(2) << quint16(9); },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<LiveVideoParameters>()->blackLevel, 9); }},
        {"DALI colour temperature of version 304", 304, 303, {},
         [](OutStream& o) { o << quint8(10) << quint8(200) << quint8(4); },
         [](const TimelineElParameters& p) {
             EXPECT_EQ(p.record<DaliColourTemperatureParameters>()->colourTemperature, 200);
             EXPECT_EQ(p.record<DaliColourTemperatureParameters>()->timing, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimelineElParameters p = readStoredParameters(c.version, c.type, c.colours, c.body);
        ASSERT_EQ(p.type(), c.type);
        c.check(p);
    }
}

TEST(TwoDEffectRecords, OldContourAnglesOfTheRealRecords)
{
    for (quint16 version : {438, 439}) {
        const TimelineElParameters p = readStoredParameters(version, 202, {}, [](OutStream& o) {
            Model::writeRecord(o, ColourGradient());
            ContourParameters c;
            c.kind = 2;
            c.angle = 30;
            Model::writeRecord(o, c);
        });
        EXPECT_EQ(p.record<GradientParameters>()->contour.angle, version == 438 ? 60 : 30);
    }
}

TEST(TwoDEffectRecords, DifferentBokehBackgroundsAreLeftAlone)
{
    BokehParameters a, b;
    a.backgroundColour = RGBData(1, 2, 3, 255, 0x1F80);
    b.backgroundColour = RGBData(4, 5, 6, 255, 0x1F80);
    BokehParameters edit = a;
    edit.mergeMixed(b);
    EXPECT_EQ(edit.backgroundColour, RGBData());
    BokehParameters target = b;
    target.applyEdited(edit);
    EXPECT_EQ(target.backgroundColour, b.backgroundColour);
}

TEST(ContentRecords, DaliRgbMixedColourIsLeftAlone)
{
    DaliRgbParameters a, b;
    b.colour = RGBData(9, 9, 9, 255, 0x1F80);
    DaliRgbParameters edit = a;
    edit.mergeMixed(b);
    EXPECT_EQ(edit.colour, RGBData());
    DaliRgbParameters target = b;
    target.applyEdited(edit);
    EXPECT_EQ(target.colour, b.colour);
}

TEST(ContentRecords, OldSpeedsGiveDefinedDurations)
{
    EXPECT_EQ(durationFromOldSpeed(2.5f), 1410u);
    EXPECT_EQ(durationFromOldSpeed(0.0f), 3525u);
    EXPECT_EQ(durationFromOldSpeed(-1.0f), 3525u);
    EXPECT_EQ(durationFromOldSpeed(std::nanf("")), 3525u);
    EXPECT_EQ(durationFromOldSpeed(1e-30f), 0xFFFFFFFEu);
    EXPECT_EQ(durationFromOldSpeed(std::numeric_limits<float>::infinity()), 0u);
}

} // namespace

namespace {

TEST(ContentRecords, DynamicTextSlotsAndOldColours)
{
    DynamicTextParameters a, b;
    a.text.setText("Hi <who>");
    a.textSlot = 1;
    b = a;
    b.textSlot = 2;
    DynamicTextParameters edit = a;
    edit.mergeMixed(b);
    EXPECT_EQ(edit.textSlot, 0xFFFF);
    EXPECT_EQ(edit.text, a.text);
    DynamicTextParameters target = b;
    target.applyEdited(edit);
    EXPECT_EQ(target.textSlot, 2);
    EXPECT_EQ(target.text, a.text);

    const RGBData first(10, 20, 30);
    for (quint8 flag : {0, 1}) {
        const TimelineElParameters p = readStoredParameters(102, 208, {first}, [&](OutStream& o) {
            o << flag << false << quint32(1) << quint16(0);
            Model::writeRecord(o, DynamicText());
            Model::writeRecord(o, TextProperties());
        });
        const auto* r = p.record<DynamicTextParameters>();
        if (flag) {
            EXPECT_EQ(r->baseColour.alpha, 0);
            EXPECT_EQ(r->textColour.toArgb(), first.toArgb());
        } else {
            EXPECT_EQ(r->baseColour.toArgb(), first.toArgb());
            EXPECT_EQ(r->textColour.red, 0);
            EXPECT_EQ(r->textColour.alpha, 0);
            EXPECT_EQ(Colour::mask(r->textColour) & 0x0F, 0x0F);
        }
    }
}

} // namespace
