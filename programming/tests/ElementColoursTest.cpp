#include "programming/ElementColours.h"

#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

RGBData colour(quint8 r, quint8 g, quint8 b, quint8 a, quint8 t, quint8 mask)
{
    RGBData c(r, g, b, a, 0);
    Colour::setTemperature(c, t);
    Colour::setMask(c, mask);
    return c;
}

TEST(ElementColours, MergeClearsTheMaskBitOfEachDifferingChannel)
{
    struct Case {
        RGBData other;
        quint8 mask;
    } cases[] = {
        {colour(1, 2, 3, 4, 5, 0x1F), 0x1F},
        {colour(9, 2, 3, 4, 5, 0x1F), 0x1E},
        {colour(1, 9, 9, 4, 5, 0x00), 0x19},
        {colour(1, 2, 3, 9, 9, 0x1F), 0x07},
    };
    for (const Case& c : cases) {
        RGBData edit = colour(1, 2, 3, 4, 5, 0x1F);
        mergeColour(edit, c.other);
        EXPECT_EQ(Colour::mask(edit), c.mask);
        EXPECT_EQ(edit.red, 1); // the values stay
    }
}

TEST(ElementColours, ApplyCopiesTheMaskedChannels)
{
    RGBData target = colour(10, 20, 30, 40, 50, 0x08);
    applyColour(target, colour(1, 2, 3, 4, 5, 0x05)); // red and blue
    EXPECT_EQ(target, colour(1, 20, 3, 40, 50, 0x0D));
    applyColour(target, colour(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(target, colour(1, 20, 3, 40, 50, 0x0D));
}

TEST(ElementColours, ColourLists)
{
    RGBDataList edit = {colour(1, 1, 1, 1, 1, 0x1F), colour(2, 2, 2, 2, 2, 0x1F)};
    mergeColourList(edit, {colour(1, 1, 1, 1, 1, 0x1F)});
    EXPECT_TRUE(edit.empty());
    edit = {colour(1, 1, 1, 1, 1, 0x1F), colour(2, 2, 2, 2, 2, 0x1F)};
    mergeColourList(edit, {colour(1, 1, 1, 1, 1, 0x1F), colour(2, 9, 2, 2, 2, 0x1F)});
    EXPECT_EQ(Colour::mask(edit[1]), 0x1D);

    RGBDataList target = {colour(7, 7, 7, 7, 7, 0x00)};
    applyColourList(target, {});
    EXPECT_EQ(target.size(), 1u);
    applyColourList(target, {colour(1, 2, 3, 4, 5, 0x01), colour(8, 8, 8, 8, 8, 0x02)});
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target[0], colour(1, 7, 7, 7, 7, 0x01));
    EXPECT_EQ(target[1], colour(8, 8, 8, 8, 8, 0x02)); // new positions are taken whole
    applyColourList(target, {colour(0, 0, 0, 0, 0, 0)});
    EXPECT_EQ(target.size(), 1u);
}

TEST(ElementColours, ColourListFormAndLegacyContext)
{
    const RGBDataList colours = {colour(1, 2, 3, 4, 5, 0x1F), RGBData()};
    for (Form form : ModelTest::BothForms) {
        const Stored stored(form, CurrentStreamVersion, [&](OutStream& out) { writeColourList(out, colours); });
        RGBDataList read;
        stored.read([&](InStream& in) {
            read = readColourList(in);
            EXPECT_TRUE(legacyColours(in).empty());
            setLegacyColours(in, read);
            EXPECT_EQ(legacyColour(in, 0), colours[0]);
            EXPECT_EQ(legacyColour(in, 5), RGBData());
            clearLegacyColours(in);
            EXPECT_FALSE(in.contextValue(LegacyColoursContext).isValid());
        });
        EXPECT_EQ(read, colours);
    }
    // A count beyond the data fails at the end of the data.
    const Stored cut(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out.openTag(ClassCode::Vector, true);
        out << quint32(0x7FFFFFFF);
    });
    EXPECT_THROW(cut.read([](InStream& in) { readColourList(in); }), std::runtime_error);
}

} // namespace
