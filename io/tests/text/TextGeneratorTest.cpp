// Dynamic text: display order and Arabic shaping, rasterising with a small hand-made bitmap
// font (so pixel positions are exact), the raster size limit, sampling with scrolling, soft
// edges and the slot refresh rules, and the engine's text lookup reaching the generator.

#include "io/TextGenerator.h"
#include "io/TextShaping.h"

#include "playback/LevelPlayEl.h"
#include "programming/DynamicText.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Glyphs of a font 4 pixels high (ascent 4): 'A' is a solid 3 x 4 block advancing 4; 'i' a
// single full column advancing 1; ' ' advances 2; 'W' is blank, 1024 wide; U+FFFD a block.
std::shared_ptr<BitmapFont> makeFont(qint32 height = 4)
{
    auto font = std::make_shared<BitmapFont>();
    font->height = height;
    font->ascent = height;
    auto solid = [&](qint32 width, qint32 advance) {
        BitmapFont::Glyph g;
        g.width = width;
        g.advance = advance;
        g.mask.resize(size_t(width * height));
        g.mask.set();
        g.greyLevels.assign(size_t(width * height), 255);
        return g;
    };
    font->glyphs['A'] = solid(3, 4);
    font->glyphs['A'].rightBearing = 1;
    font->glyphs['i'] = solid(1, 1);
    font->glyphs[' '] = solid(0, 2);
    BitmapFont::Glyph wide;
    wide.advance = 1024;
    font->glyphs['W'] = wide;
    font->glyphs[0xFFFD] = solid(2, 3);
    return font;
}

class TextGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        generator.reset();
        fonts[1] = makeFont();
        fonts[2] = makeFont(1024);
        generator.setFontSource([this](qint32 id) -> std::shared_ptr<const BitmapFont> {
            const auto it = fonts.find(id);
            return it == fonts.end() ? nullptr : it->second;
        });
    }
    void TearDown() override
    {
        generator.reset();
        generator.setFontSource({});
    }

    static std::vector<TextSegment> literal(const QString& text) { return {{TextSegment::Literal, text}}; }

    void build(const std::vector<TextSegment>& segments, const TextSettings& settings, quint16 w = 10, quint16 h = 4,
               quint16 element = 1)
    {
        QString source;
        for (const auto& s : segments)
            source += s.kind == TextSegment::Literal ? s.text : QLatin1Char('<') + s.text + QLatin1Char('>');
        generator.buildBuffer(7, element, source, segments, settings, w, h);
    }

    QString display(quint16 element = 1)
    {
        QString text;
        generator.inspect(7, element, [&](const TextBuffer& b) { text = b.displayText(); });
        return text;
    }

    static TextSettings settings(qint32 scroll, qint32 font = 1)
    {
        TextSettings s;
        s.font = font;
        s.scrollType = scroll;
        return s;
    }

    TextGenerator& generator = TextGenerator::instance();
    std::map<qint32, std::shared_ptr<BitmapFont>> fonts;
};

TEST(TextShaping, RightToLeftRunsAndArabicForms)
{
    struct Case {
        const char16_t* input;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Hello", u"Hello"},
        {u"12 + 3", u"12 + 3"},                                  // no strong character
        {u"\u0644\u0627", u"\uFEFB"},                            // lam + alef: one ligature
        {u"\u0628\u0644\u0627", u"\uFEFC\uFE91"},                // after a joining letter: its final form
        {u"\u0644\u0623", u"\uFEF7"},                            // lam + alef with hamza above
        {u"ab \u0628\u062A 12", u"ab  12\uFE96\uFE91"},           // digits keep their order
        {u"\u0628\u0645\u0628", u"\uFE90\uFEE4\uFE91"},           // initial, medial, final
        {u"\u062F\u0628", u"\uFE8F\uFEA9"},                      // dal joins only the letter before it
        {u"\u0628\u064E", u"\uFE8F\u064E"},                      // the mark goes with its letter
        {u"(\u0628)", u"(\uFE8F)"},                              // brackets are mirrored
        {u"\u0621", u"\uFE80"},                                  // hamza: isolated only
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(reorderText(input), QString::fromUtf16(c.expected)) << input.toStdString();
    }
}

TEST_F(TextGeneratorTest, ScrollingLeftAddsOneBlank)
{
    build(literal(QStringLiteral("Ai")), settings(TextSettings::ScrollLeft));
    EXPECT_EQ(display(), QStringLiteral("Ai "));
    build(literal(QStringLiteral("Ai")), settings(TextSettings::Static), 10, 4, 2);
    EXPECT_EQ(display(2), QStringLiteral("Ai"));
    // "Ai": 'A' advances 4, 'i' 1 and has no overhang: 5 wide, 4 high.
    EXPECT_EQ(generator.rasterSize(7, 2), qint64(4) << 32 | 5);
    const QByteArray raster = generator.rasterData(7, 2);
    ASSERT_EQ(raster.size(), 20);
    EXPECT_EQ(quint8(raster[0]), 255);
    EXPECT_EQ(quint8(raster[3]), 0);
    EXPECT_EQ(quint8(raster[4]), 255);
    EXPECT_EQ(generator.rasterSize(7, 99), -1);
    EXPECT_EQ(generator.sample(7, 99, 0, 0, 0, 0), 0);
}

TEST_F(TextGeneratorTest, MissingCharactersUseTheReplacementGlyph)
{
    build(literal(QStringLiteral("?")), settings(TextSettings::Static));
    EXPECT_EQ(generator.rasterSize(7, 1), qint64(4) << 32 | 3);
}

TEST_F(TextGeneratorTest, RasterOfFourMebibytesIsTheLargest)
{
    struct Listener {
        static void called(void* context) { ++*static_cast<int*>(context); }
    };
    int calls = 0;
    build(literal(QStringLiteral("WWWW")), settings(TextSettings::Static, 2), 10, 4);
    generator.addListener(7, 1, &Listener::called, &calls);
    // 4 x 1024 wide, 1024 high: 4194304 bytes.
    build(literal(QStringLiteral("WWWW")), settings(TextSettings::Static, 2), 12, 4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(generator.rasterData(7, 1).size(), 4194304);
    // One column more is refused: no raster, and the listeners are not told.
    build(literal(QStringLiteral("WWWWi")), settings(TextSettings::Static, 2), 12, 4);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(generator.rasterData(7, 1).isEmpty());
    EXPECT_EQ(generator.sample(7, 1, 0, 0, 0, 0), 0);
}

TEST_F(TextGeneratorTest, EmptyTargetMeansNoRaster)
{
    build(literal(QStringLiteral("A")), settings(TextSettings::Static), 0, 4);
    EXPECT_TRUE(generator.rasterData(7, 1).isEmpty());
    build(literal(QStringLiteral("A")), settings(TextSettings::Static), 10, 4);
    EXPECT_FALSE(generator.rasterData(7, 1).isEmpty());
    build(literal(QStringLiteral("A")), settings(TextSettings::Static), 10, 0);
    EXPECT_TRUE(generator.rasterData(7, 1).isEmpty());
}

TEST_F(TextGeneratorTest, RightAlignedLinesShiftTheShorterOne)
{
    TextSettings s = settings(TextSettings::Static);
    s.alignment = TextSettings::AlignRight;
    build(literal(QStringLiteral("AA\ni")), s, 10, 8);
    // "AA" ends with a break and keeps its whole sum (8); the final line "i" is 1 wide.
    const qint64 size = generator.rasterSize(7, 1);
    const qint32 width = qint32(size & 0xFFFFFFFF);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(size >> 32, 8);
    const QByteArray raster = generator.rasterData(7, 1);
    // The second line's 'i' (1 wide) sits at the right edge: column 7 of row 4.
    EXPECT_EQ(quint8(raster[4 * width + 7]), 255);
    EXPECT_EQ(quint8(raster[4 * width + 0]), 0);
}

TEST_F(TextGeneratorTest, SamplingScrollsWrapsAndSoftensTheEdges)
{
    TextSettings s = settings(TextSettings::ScrollLeft);
    s.blendWidth = 4;
    build(literal(QStringLiteral("A")), s, 10, 4);
    // "A ": 4 + 2 - 0 = 6 wide; scroll offset = ascent - target height = 0.
    const qint64 rw = generator.rasterSize(7, 1) & 0xFFFFFFFF;
    ASSERT_EQ(rw, 6);
    EXPECT_EQ(generator.scrollOffset(7, 1), 0);
    // Position where column 0 of the raster reaches target x 0: (p * 16) >> 16 == 10.
    const qint32 p = 10 * 65536 / 16;
    EXPECT_EQ(generator.sample(7, 1, p, 0, 0, 0), 65536 / 5);      // blend 4: 1/5
    EXPECT_EQ(generator.sample(7, 1, p, 0, 1, 0), 65536 * 2 / 5);
    EXPECT_EQ(generator.sample(7, 1, p, 0, 2, 3), 65536 * 3 / 5);
    EXPECT_EQ(generator.sample(7, 1, p, 0, 3, 0), 0); // the gap after 'A'
    EXPECT_EQ(generator.sample(7, 1, 0, 0, 0, 0), 0);  // not scrolled in yet

    // Without the soft edge the full level; seamless with 3 cycles wraps modulo the width.
    s.blendWidth = 0;
    s.seamless = 1;
    build(literal(QStringLiteral("A")), s, 10, 4);
    const qint64 base = ((qint64(3) * 65536 + p) * 16 >> 16) - 10; // x' at target x 0
    for (qint32 x = 0; x < 6; ++x) {
        const qint64 column = (base + x) % 6;
        EXPECT_EQ(generator.sample(7, 1, p, 3, x, 0), column < 3 ? 65536 : 0) << x;
    }

    // Static, centred, mirrored and flipped.
    TextSettings still = settings(TextSettings::Static);
    still.mirror = 1;
    build(literal(QStringLiteral("Ai")), still, 5, 4, 2);
    EXPECT_EQ(generator.sample(7, 2, 0, 0, 0, 0), 65536); // mirrored: 'i' first
    EXPECT_EQ(generator.sample(7, 2, 0, 0, 1, 0), 0);
}

TEST_F(TextGeneratorTest, SlotChangesFollowTheChangeBehaviour)
{
    generator.setSlots({{QStringLiteral("Name"), QStringLiteral("A")}});
    const std::vector<TextSegment> segments{{TextSegment::Literal, QStringLiteral("i")},
                                            {TextSegment::SlotReference, QStringLiteral("Name")}};
    TextSettings onLoop = settings(TextSettings::ScrollLeft);
    onLoop.changeBehaviour = TextSettings::OnLoop;
    build(segments, onLoop, 10, 4, 1);
    TextSettings seamless = onLoop;
    seamless.seamless = 1;
    build(segments, seamless, 10, 4, 2);
    TextSettings onRelease = settings(TextSettings::Static);
    onRelease.changeBehaviour = TextSettings::OnRelease;
    build(segments, onRelease, 10, 4, 3);
    EXPECT_EQ(display(1), QStringLiteral("iA "));
    EXPECT_EQ(display(3), QStringLiteral("iA"));

    ASSERT_TRUE(generator.setSlotValue(QStringLiteral("Name"), QStringLiteral("AA")));
    bool pending = false;
    generator.inspect(7, 1, [&](const TextBuffer& b) { pending = b.recachePending(); });
    EXPECT_TRUE(pending);
    EXPECT_EQ(display(1), QStringLiteral("iA "));
    EXPECT_EQ(display(2), QStringLiteral("iAA ")); // seamless: at once
    EXPECT_EQ(display(3), QStringLiteral("iA"));   // on release: not before the next build
    generator.recachePending(7, 1);
    EXPECT_EQ(display(1), QStringLiteral("iAA "));
    build(segments, onRelease, 10, 4, 3); // built again after its release: the new text
    EXPECT_EQ(display(3), QStringLiteral("iAA"));

    // A slot removed from the project's values becomes empty in every text showing it.
    TextSlotValues before, after;
    before.setValue(QStringLiteral("Name"), QStringLiteral("AA"));
    generator.onTextSlotValuesChange(before, after);
    EXPECT_EQ(display(2), QStringLiteral("i "));
    EXPECT_TRUE(generator.hasSlot(QStringLiteral("Name")));
    EXPECT_EQ(generator.slotValues().at(QStringLiteral("Name")), QString());
}

TEST_F(TextGeneratorTest, EngineTextLookupSamplesTheGenerator)
{
    build(literal(QStringLiteral("A")), settings(TextSettings::Static), 10, 4);
    EXPECT_EQ(TextLookup::lookup(7, 1, 0, 0, 0, 0), 65536);
    EXPECT_EQ(TextLookup::lookup(7, 1, 0, 0, 3, 0), 0);
    EXPECT_EQ(TextLookup::lookup(-1, 1, 0, 0, 0, 0), 0);
}

TEST_F(TextGeneratorTest, SamplesNeverSeeAHalfBuiltBuffer)
{
    // One text is all 'A' blocks, the other all blanks: any sample of a consistent raster is
    // either full or empty at a given pixel, and the first column is always full for "A".
    generator.setSlots({{QStringLiteral("T"), QStringLiteral("AAAA")}});
    const std::vector<TextSegment> segments{{TextSegment::SlotReference, QStringLiteral("T")}};
    build(segments, settings(TextSettings::Static), 16, 4);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            for (qint32 x = 0; x < 16; ++x) {
                const qint32 level = generator.sample(7, 1, 0, 0, x, 1);
                // Both texts start with ink in column 0.
                if ((level != 0 && level != 65536) || (x == 0 && level != 65536))
                    ++bad;
            }
        }
    });
    for (int i = 0; i < 300; ++i)
        generator.setSlotValue(QStringLiteral("T"), i % 2 ? QStringLiteral("AAAA") : QStringLiteral("iAiAi"));
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(TextGeneratorTest, ClockSlotsAndListenerIds)
{
    // "time" is filled from the clock (the default format "%X" without a project) and is never a
    // slot of its own.
    build({{TextSegment::SlotReference, QStringLiteral("time")}}, settings(TextSettings::Static));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(display()).hasMatch())
        << display().toStdString();
    EXPECT_FALSE(generator.hasSlot(QStringLiteral("time")));
    EXPECT_FALSE(generator.setSlotValue(QStringLiteral("time"), QStringLiteral("x")));
    EXPECT_FALSE(generator.slotValues().count(QStringLiteral("time")));
    generator.refreshSlot(QStringLiteral("time"));
    EXPECT_EQ(display().size(), 8);

    struct Listener {
        static void called(void*) {}
    };
    EXPECT_EQ(generator.addListener(7, 2, &Listener::called, nullptr), TextBuffer::NoListener); // no buffer
    EXPECT_EQ(generator.addListener(7, 1, &Listener::called, nullptr), 0);
    EXPECT_EQ(generator.addListener(7, 1, &Listener::called, nullptr), 1);
    EXPECT_EQ(generator.addListener(7, 1, &Listener::called, nullptr), 2);
    generator.removeListener(7, 1, 1);
    generator.removeListener(7, 2, 0); // no buffer: nothing
    EXPECT_EQ(generator.addListener(7, 1, &Listener::called, nullptr), 1);
    for (int i = 3; i < 40; ++i)
        EXPECT_EQ(generator.addListener(7, 1, &Listener::called, nullptr), i);
}

TEST_F(TextGeneratorTest, VerticalTextRunsAlongTheHeight)
{
    // The target is 4 wide and 10 high; the text turns so that it runs along the height:
    // x' = 10 - y, y' = x.
    TextSettings s = settings(TextSettings::Static);
    s.orientation = TextSettings::Vertical;
    build(literal(QStringLiteral("A")), s, 4, 10);
    EXPECT_EQ(generator.scrollOffset(7, 1), 0); // ascent 4 minus the target width 4
    EXPECT_EQ(generator.rasterSize(7, 1), qint64(4) << 32 | 3);
    EXPECT_EQ(generator.sample(7, 1, 0, 0, 0, 10), 65536);
    EXPECT_EQ(generator.sample(7, 1, 0, 0, 3, 8), 65536);
    EXPECT_EQ(generator.sample(7, 1, 0, 0, 0, 7), 0); // past the 3 columns of 'A'
    EXPECT_EQ(generator.sample(7, 1, 0, 0, 0, 0), 0);

    // A vertical offset moves the text across the target; with flip the offset counts from the
    // other edge.
    s.verticalOffset = 2;
    build(literal(QStringLiteral("A")), s, 4, 10);
    EXPECT_EQ(generator.scrollOffset(7, 1), 2);
    s.flip = 1;
    build(literal(QStringLiteral("A")), s, 4, 10);
    EXPECT_EQ(generator.scrollOffset(7, 1), 4 - (4 + 2));
    // Scrolling across the orientation has no offset.
    TextSettings across = settings(TextSettings::ScrollLeft);
    across.orientation = TextSettings::Vertical;
    across.verticalOffset = 2;
    build(literal(QStringLiteral("A")), across, 4, 10);
    EXPECT_EQ(generator.scrollOffset(7, 1), 0);
}

} // namespace
