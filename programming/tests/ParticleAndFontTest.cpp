// The particle system of particle elements and the fonts of dynamic-text elements: their stored
// forms, old layouts, the load repair of the replacement glyph, and damaged images and glyphs
// that must be refused without allocating what they claim.

#include "programming/FontData.h"
#include "programming/ParticleSystem.h"
#include "programming/TimelineElParameters.h"

#include "ElementRecordCases.h"
#include "ProgrammingTestSupport.h"

#include "testsupport/Golden.h"

#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstring>
#include <vector>

using namespace ProgrammingTest;
using ModelTest::failureText;

namespace {

// ---------------------------------------------------------------------------------------------
// Particle system

// The fields after the texture, as an old stream of the version stored them.
void writeSysParams(OutStream& out, const ParticleSystem::SysParams& p, quint16 version)
{
    p.backgroundColour.write(out);
    out << p.emitterPosition << p.emitterRadius << p.velocity << p.velocityVariance << p.direction
        << p.directionVariance << p.gravity << p.resistance << p.radialAccel << p.radialAccelVariance
        << p.tangentialAccel << p.tangentialAccelVariance << p.birthSize << p.deathSize << p.sizeVariation;
    p.startColour.write(out);
    p.endColour.write(out);
    if (version >= 90)
        out << p.additiveColour;
    out << p.opacityPath << p.opacityPathArg << p.minOpacity << p.maxOpacity;
}

void writeTexture(OutStream& out, qint32 width, qint32 height, quint32 format, const QByteArray& bytes)
{
    out << quint32(2000) << quint32(2000) << quint32(20) << quint16(0) << 100.0f;
    out << width << height << format << bytes;
}

TEST(ParticleSystem, ANewSystemWritesTheDefaults)
{
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { ParticleSystem().write(out); });
    EXPECT_BYTES_EQ(bytes, TestSupport::hexBytes(
        "000007D0 000007D0 00000014 0000 4059000000000000"           // lifetime, count, setup values
        "00000000 00000000 00000000 FFFFFFFF"                         // empty image
        "000000 00 801F"                                              // background colour
        "0000000000000000 0000000000000000 0000000000000000 0000000000000000" // emitter
        "4059000000000000 0000000000000000 0000000000000000 4076800000000000" // velocity, direction
        "0000000000000000 0000000000000000"                           // gravity
        "0000000000000000 0000000000000000 0000000000000000 0000000000000000 0000000000000000"
        "3FC3333340000000 3FE8000000000000 0000000000000000"          // sizes
        "000000FF 8018 000000FF 8018"                                 // start and end colours
        "00 0004 3FC99999A0000000 0000000000000000 3FE8000000000000"));
}

TEST(ParticleSystem, MembersAndPixelBytesSurviveBothForms)
{
    const ParticleSystem filled = filledParticleSystem();
    for (Form form : ModelTest::BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        const ParticleSystem read = ModelTest::recordRoundTrip(filled, form);
        EXPECT_EQ(read, filled);
        ASSERT_EQ(read.texture.format(), QImage::Format_RGB888);
        ASSERT_EQ(read.texture.sizeInBytes(), filled.texture.sizeInBytes());
        EXPECT_EQ(std::memcmp(read.texture.constBits(), filled.texture.constBits(), size_t(filled.texture.sizeInBytes())),
                  0);
        EXPECT_EQ(ModelTest::recordRoundTrip(ParticleSystem(), form), ParticleSystem());
    }
}

TEST(ParticleSystem, OldStreamsAreConverted)
{
    struct Case {
        const char* what;
        quint16 version;
        bool storedAdditive;
        bool additive;
        quint16 maskWord; // background colour's stored component word (high byte: mask)
        quint16 readMask;
    };
    const Case cases[] = {
        {"version 89 has no additive flag", 89, true, false, 0x0180, 0x1F80},
        {"version 90 stores it", 90, true, true, 0x0180, 0x1F80},
        {"up to 102 a mask byte other than 1 is no mask", 102, false, false, 0x0580, 0x0080},
        {"from 103 the mask byte is taken as it stands", 103, true, true, 0x0580, 0x0580},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem::SysParams stored;
        stored.additiveColour = c.storedAdditive;
        stored.backgroundColour.componentWord = c.maskWord;
        const Stored old(Form::Binary, c.version, [&](OutStream& out) {
            writeTexture(out, 0, 0, 0, QByteArray());
            writeSysParams(out, stored, c.version);
        });
        // The reader starts from a system that has the flag set, so "false" is really read.
        ParticleSystem read;
        read.params.additiveColour = true;
        old.read([&](InStream& in) { read.read(in); });
        EXPECT_EQ(read.params.additiveColour, c.additive);
        EXPECT_EQ(read.params.backgroundColour.componentWord, c.readMask);
        EXPECT_TRUE(read.texture.isNull());
    }
}

TEST(ParticleSystem, DamagedImagesAreRefused)
{
    const quint32 argb = quint32(QImage::Format_ARGB32);
    struct Case {
        const char* what;
        qint32 width, height;
        quint32 format;
        qsizetype bytes;
    };
    const Case cases[] = {
        {"negative width", -4, 4, argb, 64},
        {"negative height", 4, -1, argb, 64},
        {"one side empty", 0, 5, argb, 0},
        {"huge sides", 1 << 30, 1 << 30, argb, 16},
        {"sides whose product wraps 32 bits", 65536, 65536, argb, 16},
        {"over the byte limit", 4096, 4096, quint32(QImage::Format_RGBA32FPx4), 16},
        {"no format", 2, 2, 0, 16},
        {"unknown format", 2, 2, 9999, 16},
        {"short bytes", 2, 2, argb, 15},
        {"bytes missing", 2, 2, argb, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Form form : ModelTest::BothForms) {
            const Stored damaged(form, CurrentStreamVersion, [&](OutStream& out) {
                writeTexture(out, c.width, c.height, c.format, c.bytes < 0 ? QByteArray() : QByteArray(c.bytes, '\x7F'));
                writeSysParams(out, {}, CurrentStreamVersion);
            });
            ParticleSystem read;
            const std::string error = failureText([&] { damaged.read([&](InStream& in) { read.read(in); }); });
            EXPECT_NE(error.find("Particle image"), std::string::npos) << error;
        }
    }

    // Extra bytes beyond the image are ignored; exactly enough bytes make the image.
    for (qsizetype extra : {0, 5}) {
        const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) {
            writeTexture(out, 2, 2, argb, QByteArray(16 + extra, '\x11'));
            writeSysParams(out, {}, CurrentStreamVersion);
        });
        const auto read = stored.readFields<ParticleSystem>();
        ASSERT_EQ(read.texture.size(), QSize(2, 2));
        EXPECT_EQ(read.texture.pixel(1, 1), 0x11111111u);
    }
}

TEST(ParticleSystem, MultiSelectionTakesTheSystemWhole)
{
    ParticleParameters a, b;
    a.system = filledParticleSystem();
    b.system = filledParticleSystem();
    b.system.params.velocity = 5;

    // Two differing systems merge to the default one, which an apply leaves alone.
    ParticleParameters edit = a;
    edit.mergeMixed(b);
    EXPECT_EQ(edit.system, ParticleSystem());
    ParticleParameters target = b;
    target.applyEdited(edit);
    EXPECT_EQ(target, b);

    // An edit that is not the default is taken whole, texture included.
    edit = a;
    target = ParticleParameters();
    target.applyEdited(edit);
    EXPECT_EQ(target, a);
    EXPECT_TRUE(a.contentDiffers(b));
    EXPECT_FALSE(a.contentDiffers(a));
}

// ---------------------------------------------------------------------------------------------
// Fonts

BitmapFont::Glyph glyphOf(qint32 width, qint32 height, const std::vector<quint8>& pixels)
{
    BitmapFont::Glyph g;
    g.width = width;
    g.leftBearing = 1;
    g.rightBearing = 2;
    g.advance = width + 1;
    g.mask.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != 0) {
            g.mask.set(i);
            g.greyLevels.push_back(pixels[i]);
        }
    return g;
}

FontData filledFont()
{
    FontData font;
    font.id = UserObjectId(12, QStringLiteral("Ticker"));
    font.family = QStringLiteral("DejaVu Sans");
    font.size = 9;
    font.style = FontData::Bold | FontData::AntiAliased;
    font.characterSets = FontData::Latin | FontData::Greek;
    font.glyphs.height = 2;
    font.glyphs.ascent = 1;
    font.glyphs.glyphs[65] = glyphOf(3, 2, {0, 255, 0, 128, 0, 64});
    font.glyphs.glyphs[0x3A9] = glyphOf(2, 2, {9, 9, 9, 9});
    font.glyphs.glyphs[32] = glyphOf(1, 2, {0, 0});
    return font;
}

TEST(ParticleSystem, TheRendererPlaysTheSetupValuesAndTheSprite)
{
    // A new system plays the renderer's own defaults.
    const ParticleSystem::SysParams defaults = ParticleSystem().playParams();
    EXPECT_EQ(defaults.cycleDuration, 2000u);
    EXPECT_EQ(defaults.particleLifetime, 2000u);
    EXPECT_EQ(defaults.numParticles, 20u);
    EXPECT_EQ(defaults.seed, 0u);
    EXPECT_FLOAT_EQ(defaults.renderScaleFactor, 100.0f);
    EXPECT_TRUE(defaults.texture.isNull());

    ParticleSystem system;
    system.particleLifetime = 3000;
    system.numParticles = 1500;
    system.setupValue = 40;
    system.setupSmallValue = 7;
    system.setupScale = 50.0f;
    system.params.velocity = 12.5f;
    // An RGB888 sprite: its pixels reach the renderer as blue, green, red, alpha bytes.
    QImage sprite(3, 2, QImage::Format_RGB888);
    sprite.fill(QColor(10, 20, 30));
    sprite.setPixelColor(2, 1, QColor(200, 100, 50));
    system.texture = sprite;

    const ParticleSystem::SysParams played = system.playParams();
    EXPECT_EQ(played.cycleDuration, 3000u);
    EXPECT_EQ(played.particleLifetime, 1500u);
    EXPECT_EQ(played.numParticles, 40u);
    EXPECT_EQ(played.seed, 7u);
    EXPECT_FLOAT_EQ(played.renderScaleFactor, 50.0f);
    EXPECT_FLOAT_EQ(played.velocity, 12.5f);
    ASSERT_EQ(played.texture.width(), 3);
    ASSERT_EQ(played.texture.height(), 2);
    EXPECT_EQ(played.texture.format(), Image::FormatArgb32);
    const unsigned char* first = played.texture.bits();
    EXPECT_EQ((std::vector<int>{first[0], first[1], first[2], first[3]}), (std::vector<int>{30, 20, 10, 255}));
    const unsigned char* last = played.texture.bits() + played.texture.bytesPerLine() + 2 * 4;
    EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{50, 100, 200, 255}));

    // Written back by an editor, the played values land in the setup values; the image stays.
    ParticleSystem edited = system;
    ParticleSystem::SysParams changed = played;
    changed.cycleDuration = 900;
    changed.seed = 65535;
    changed.maxOpacity = 0.5f;
    edited.setPlayParams(changed);
    EXPECT_EQ(edited.particleLifetime, 900u);
    EXPECT_EQ(edited.setupSmallValue, 65535u);
    EXPECT_FLOAT_EQ(edited.params.maxOpacity, 0.5f);
    EXPECT_EQ(edited.texture, system.texture);
    EXPECT_EQ(edited.playParams().cycleDuration, 900u);
}

TEST(FontData, ABitmapFontHasItsStoredForm)
{
    BitmapFont font;
    font.height = 2;
    font.ascent = 1;
    font.glyphs[65] = glyphOf(2, 2, {0, 200, 0, 0});
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { Model::writeRecord(out, font); });
    EXPECT_BYTES_EQ(bytes, TestSupport::hexBytes(
        "00CC 0008 00000001"                         // glyph map of one entry
        "0041 014F 00000002 00000001 00000002 00000003" // code 65: width, bearings, advance
        "0006 00000001 C8"                           // one grey level
        "0018 00000004 02"                           // four mask bits, the second set
        "00000001 00000002 00000020"));              // ascent, height, first code
}

TEST(FontData, FontsSurviveBothFormsAndCloneDeeply)
{
    const FontData font = filledFont();
    for (Form form : ModelTest::BothForms) {
        const auto read = ModelTest::roundTrip(font, form);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->id, font.id);
        EXPECT_EQ(read->family, font.family);
        EXPECT_EQ(read->size, font.size);
        EXPECT_EQ(read->style, font.style);
        EXPECT_EQ(read->characterSets, font.characterSets);
        EXPECT_EQ(read->glyphs, font.glyphs);
        const auto plain = ModelTest::roundTrip(FontData(), form);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->glyphs, FontData().glyphs);
        EXPECT_EQ(plain->size, 16u);
        EXPECT_EQ(plain->characterSets, FontData::Latin);
    }

    std::unique_ptr<FontData> copy(font.clone());
    copy->glyphs.glyphs[65].greyLevels[0] = 1;
    copy->glyphs.glyphs[65].mask.reset();
    EXPECT_EQ(font.glyphs.glyphs.at(65).greyLevels[0], 255);
    EXPECT_TRUE(font.glyphs.glyphs.at(65).mask.any());

    // Moving and copying a bitmap font carries its replacement character too.
    BitmapFont moved = font.glyphs;
    moved.replacementCode = '?';
    const BitmapFont again = std::move(moved);
    EXPECT_EQ(again.replacementCode, '?');
}

// A font record as an older program stored it: the name and number flat before version 300, no
// character sets up to 136, and the glyphs in the layout the body writes.
FontData readOldFont(quint16 version, const std::function<void(OutStream&)>& glyphBody)
{
    const Stored old(Form::Binary, version, [&](OutStream& out) {
        out << QStringLiteral("Old\nname") << quint32(7);
        out << QStringLiteral("Sans") << quint32(12) << quint8(FontData::Italic);
        if (version > 136)
            out << quint8(FontData::Cyrillic);
        out.openTag(int(BitmapFont::ArchiveTypeId), true);
        glyphBody(out);
        out.closeTag(int(BitmapFont::ArchiveTypeId));
    });
    FontData font;
    font.characterSets = 0;
    old.read([&](InStream& in) { font.read(in); });
    return font;
}

// The old layout: metrics of codes 32 to 255 over one strip, two former values, the first code.
void writeStripFont(OutStream& out, const LegacyBitmapFontMetrics& metrics, const std::vector<quint8>& strip)
{
    Model::writeRecord(out, metrics);
    Model::writeVector(out, strip);
    out << qint32(-5) << qint32(-6) << qint32(32);
}

TEST(FontData, OlderVersionsGiveTheirGlyphSets)
{
    // Height 2; code 32 + e is e % 3 columns wide, starting where the one before ended. Strip
    // bytes are their own index plus one, with every seventh byte zero.
    LegacyBitmapFontMetrics metrics;
    metrics.height = 2;
    metrics.ascent = 1;
    qint32 column = 0;
    for (int e = 0; e < LegacyBitmapFontMetrics::EntryCount; ++e) {
        metrics.entries[e] = {column, e % 3, e, -e, e % 3 + 1};
        column += e % 3;
    }
    std::vector<quint8> strip(size_t(column) * 2);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = i % 7 == 0 ? 0 : quint8(i + 1);
    // Code 33 (one column at 0) is all zero.
    strip[0] = strip[1] = 0;

    const FontData v136 = readOldFont(136, [&](OutStream& out) { writeStripFont(out, metrics, strip); });
    EXPECT_EQ(v136.characterSets, FontData::Latin);
    EXPECT_EQ(v136.getUserName(), QStringLiteral("Old name"));
    EXPECT_EQ(v136.id.getUserNumber(), 7);
    EXPECT_EQ(v136.glyphs.height, 2);
    EXPECT_EQ(v136.glyphs.ascent, 1);
    EXPECT_EQ(v136.glyphs.firstCode, 32);
    ASSERT_EQ(v136.glyphs.glyphs.size(), 224u);
    EXPECT_EQ(v136.glyphs.glyphs.begin()->first, 32);
    EXPECT_EQ(v136.glyphs.glyphs.rbegin()->first, 255);
    for (int e = 0; e < LegacyBitmapFontMetrics::EntryCount; ++e) {
        const auto& entry = metrics.entries[e];
        const BitmapFont::Glyph& g = v136.glyphs.glyphs.at(quint16(32 + e));
        SCOPED_TRACE(32 + e);
        EXPECT_EQ(g.width, entry.width);
        EXPECT_EQ(g.leftBearing, entry.leftBearing);
        EXPECT_EQ(g.rightBearing, entry.rightBearing);
        EXPECT_EQ(g.advance, entry.advance);
        ASSERT_EQ(g.mask.size(), size_t(entry.width) * 2);
        std::vector<quint8> levels;
        for (size_t bit = 0; bit < g.mask.size(); ++bit) {
            const quint8 stored = strip[size_t(entry.startColumn) * 2 + bit];
            EXPECT_EQ(g.mask.test(bit), stored != 0);
            if (stored != 0)
                levels.push_back(stored);
        }
        EXPECT_EQ(g.greyLevels, levels);
    }
    const BitmapFont::Glyph& blank = v136.glyphs.glyphs.at(33);
    EXPECT_EQ(blank.mask.size(), 2u);
    EXPECT_TRUE(blank.mask.none());
    EXPECT_TRUE(blank.greyLevels.empty());

    // From 137 the character sets and the glyph map are stored; before 300 the name and number
    // are flat, name first.
    BitmapFont current = filledFont().glyphs;
    const FontData v299 = readOldFont(299, [&](OutStream& out) { current.write(out); });
    EXPECT_EQ(v299.characterSets, FontData::Cyrillic);
    EXPECT_EQ(v299.getUserName(), QStringLiteral("Old name"));
    EXPECT_EQ(v299.id.getUserNumber(), 7);
    EXPECT_EQ(v299.glyphs, current);
}

TEST(FontData, TheGeneratorsCodesFollowTheCharacterSets)
{
    struct Case {
        quint8 sets;
        size_t count;
        quint16 last;
    };
    const Case cases[] = {
        {0, 1 + 33 + 6 + 4 + 31, 191},
        {FontData::Latin, 1 + 33 + 191, 255},
        {FontData::Latin | FontData::LatinExtended, 1 + 33 + 191 + 128, 383},
        {FontData::Greek, 1 + 33 + 41 + 144, 1023},
        {FontData::Cyrillic, 1 + 33 + 41 + 256, 1279},
        {FontData::Arabic | FontData::Latin, 1 + 33 + 191 + 256 + 124, 65276},
        {0x1F, 1 + 33 + 191 + 128 + 380 + 144 + 256, 1279},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sets));
        FontData font;
        font.characterSets = c.sets;
        const std::vector<quint16> codes = font.glyphCodes();
        ASSERT_EQ(codes.size(), c.count);
        EXPECT_EQ(codes.front(), 0xFFFD);
        EXPECT_EQ(codes[1], 32);
        EXPECT_EQ(codes[33], 64);
        EXPECT_EQ(codes.back(), c.last);
    }
}

TEST(FontData, AMissingReplacementGlyphIsAddedEmpty)
{
    FontData font = filledFont();
    ASSERT_EQ(font.glyphs.replacementCode, 65533);
    const size_t before = font.glyphs.glyphs.size();
    EXPECT_TRUE(ensureReplacementGlyph(font));
    ASSERT_EQ(font.glyphs.glyphs.size(), before + 1);
    EXPECT_EQ(font.glyphs.glyphs.at(65533), BitmapFont::Glyph());
    EXPECT_TRUE(font.glyphs.glyphs.at(65533).mask.empty());

    // A font that has one keeps it as it is.
    font.glyphs.glyphs[65533] = glyphOf(1, 2, {3, 4});
    const FontData kept = font;
    EXPECT_FALSE(ensureReplacementGlyph(font));
    EXPECT_EQ(font.glyphs, kept.glyphs);

    // The stored empty glyph reads back as a valid one.
    FontData empty;
    ensureReplacementGlyph(empty);
    const auto read = ModelTest::roundTrip(empty, Form::Binary);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->glyphs.glyphs.count(65533), 1u);
}

TEST(FontData, DamagedGlyphsAreRefused)
{
    struct Case {
        const char* what;
        qint32 height;
        std::function<void(BitmapFont::Glyph&)> damage;
    };
    const Case cases[] = {
        {"negative width", 2, [](auto& g) { g.width = -3; }},
        {"huge width", 2, [](auto& g) { g.width = 1 << 30; }},
        {"mask shorter than the glyph", 2, [](auto& g) { g.mask.resize(5); }},
        {"mask longer than the glyph", 2, [](auto& g) { g.mask.push_back(false); }},
        {"grey levels missing", 2, [](auto& g) { g.greyLevels.pop_back(); }},
        {"grey levels to spare", 2, [](auto& g) { g.greyLevels.push_back(1); }},
        {"negative height", -2, [](auto&) {}},
        {"huge height", 1 << 20, [](auto&) {}},
        // 65536 x 65536 wraps to 0 in 32 bits: an empty mask must not pass for such a glyph.
        {"sides whose product wraps", 65536, [](auto& g) {
             g.width = 65536;
             g.mask.clear();
             g.greyLevels.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapFont font;
        font.height = c.height;
        font.glyphs[65] = glyphOf(3, 2, {1, 2, 3, 0, 5, 6});
        c.damage(font.glyphs[65]);
        const Stored damaged(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { font.write(out); });
        const std::string error = failureText([&] { damaged.readFields<BitmapFont>(); });
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }

    // A mask that claims far more bits than the stream holds fails at the end of the data.
    const Stored claim(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint16(65);
        out.openTag(int(BitmapFont::Glyph::ArchiveTypeId), true);
        out << qint32(3) << qint32(0) << qint32(0) << qint32(3);
        Model::writeVector(out, std::vector<quint8>{});
        out.openTag(ClassCode::BitVector, true);
        out << quint32(0xFFFFFFF0);
    });
    EXPECT_EQ(failureText([&] { claim.readFields<BitmapFont>(); }), "Error reading from file");
}

TEST(FontData, DamagedOldStripsAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(LegacyBitmapFontMetrics&)> damage;
    };
    const Case cases[] = {
        {"negative height", [](auto& m) { m.height = -1; }},
        {"negative width", [](auto& m) { m.entries[10].width = -1; }},
        {"negative start column", [](auto& m) { m.entries[10].startColumn = -1; }},
        {"glyph past the strip", [](auto& m) { m.entries[223].startColumn = 224; }},
        {"start column far past the strip", [](auto& m) { m.entries[5].startColumn = 0x7FFFFFFF; }},
        {"huge width", [](auto& m) { m.entries[5].width = 0x40000000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LegacyBitmapFontMetrics metrics;
        metrics.height = 2;
        for (int e = 0; e < LegacyBitmapFontMetrics::EntryCount; ++e)
            metrics.entries[e] = {e, 1, 0, 0, 1};
        c.damage(metrics);
        const std::vector<quint8> strip(LegacyBitmapFontMetrics::EntryCount * 2, 1);
        const Stored damaged(Form::Binary, 136, [&](OutStream& out) { writeStripFont(out, metrics, strip); });
        const std::string error = failureText([&] { damaged.readFields<BitmapFont>(); });
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
}

} // namespace
