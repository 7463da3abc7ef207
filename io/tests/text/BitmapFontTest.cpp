// Bitmap glyph tables rendered with Qt's rasteriser (offscreen) from the font shipped with the
// tests.

#include "programming/BitmapFonts.h"

#include <QtGui/QFontDatabase>

#include <gtest/gtest.h>

namespace {

QString testFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(ORCHELIN_TEST_FONT_PATH));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

FontData description(quint8 style, quint8 sets = FontData::Latin, quint32 size = 12)
{
    FontData f;
    f.family = testFamily();
    f.size = size;
    f.style = style;
    f.characterSets = sets;
    return f;
}

TEST(BitmapFonts, DescriptionBecomesAQFont)
{
    QFont font;
    fontDataToQFont(description(FontData::Bold | FontData::Italic), font);
    EXPECT_EQ(font.family(), testFamily());
    EXPECT_EQ(font.pointSizeF(), 12.0);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.style(), QFont::StyleItalic);
    EXPECT_EQ(int(font.styleStrategy()), 256);
    QFont smooth;
    fontDataToQFont(description(FontData::AntiAliased), smooth);
    EXPECT_EQ(smooth.weight(), QFont::Normal);
    EXPECT_NE(int(smooth.styleStrategy()) & 256, 256);
}

TEST(BitmapFonts, WithoutAntiAliasingEveryInkedPixelIsFull)
{
    ASSERT_FALSE(testFamily().isEmpty());
    BitmapFont sharp;
    createBitmapFont(sharp, description(0));
    EXPECT_EQ(sharp.firstCode, 32);
    EXPECT_GT(sharp.height, 0);
    EXPECT_GT(sharp.ascent, 0);
    size_t inked = 0;
    for (const auto& [code, glyph] : sharp.glyphs) {
        EXPECT_EQ(glyph.mask.size(), size_t(glyph.width) * size_t(sharp.height)) << code;
        EXPECT_EQ(glyph.greyLevels.size(), glyph.mask.count()) << code;
        for (quint8 level : glyph.greyLevels)
            ASSERT_EQ(level, 255) << code;
        inked += glyph.greyLevels.size();
    }
    EXPECT_GT(inked, 1000u);

    BitmapFont smooth;
    createBitmapFont(smooth, description(FontData::AntiAliased));
    bool partial = false;
    for (const auto& [code, glyph] : smooth.glyphs)
        for (quint8 level : glyph.greyLevels)
            partial = partial || level < 255;
    EXPECT_TRUE(partial);
}

TEST(BitmapFonts, CharacterSetsChooseTheGlyphs)
{
    BitmapFont record;
    createBitmapFont(record, description(0, FontData::LatinExtended));
    EXPECT_FALSE(record.glyphs.count('A'));
    EXPECT_TRUE(record.glyphs.count('['));
    EXPECT_TRUE(record.glyphs.count(0x0100)); // Ā
    EXPECT_TRUE(record.glyphs.count(0xFFFD));
    const BitmapFont::Glyph& space = record.glyphs.at(' ');
    EXPECT_TRUE(space.mask.none());
    EXPECT_GT(space.advance, 0);

    // A family the system lacks still gives a record.
    FontData missing = description(0);
    missing.family = QStringLiteral("No Such Family 1234");
    BitmapFont substitute;
    createBitmapFont(substitute, missing);
    EXPECT_GT(substitute.height, 0);
    EXPECT_TRUE(substitute.glyphs.count(0xFFFD));
}

} // namespace
