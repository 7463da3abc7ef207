#include "programming/FontData.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

#include <stdexcept>

MODEL_REGISTER_CLASS(FontData)
MODEL_REGISTER_RECORD(BitmapFont)
MODEL_REGISTER_RECORD(LegacyBitmapFontMetrics)
MODEL_REGISTER_RECORD(BitmapFont::Glyph)

namespace {

// Fonts stored up to this version keep their glyphs in the old strip layout and have no
// character sets.
constexpr quint16 LastStripVersion = 136;

[[noreturn]] void refuseGlyph(quint32 code, const char* why)
{
    throw std::runtime_error(
        QStringLiteral("Glyph %1 of a bitmap font refused: %2").arg(code).arg(QLatin1String(why)).toStdString());
}

[[noreturn]] void refuseFont(const char* why)
{
    throw std::runtime_error(QStringLiteral("Bitmap font refused: %1").arg(QLatin1String(why)).toStdString());
}

bool isSide(qint32 pixels)
{
    return pixels >= 0 && pixels <= BitmapFont::MaxGlyphSide;
}

void checkHeight(qint32 height)
{
    if (height < 0)
        refuseFont("negative line height");
    if (height > BitmapFont::MaxGlyphSide)
        refuseFont("line height too large");
}

// A glyph's image must be width x height bits with one grey level per set bit. The product is
// taken in 64 bits: two stored sides of 65536 must not wrap to an empty image.
void checkGlyph(quint32 code, const BitmapFont::Glyph& glyph, qint32 height)
{
    if (glyph.width < 0)
        refuseGlyph(code, "negative width");
    if (glyph.width > BitmapFont::MaxGlyphSide)
        refuseGlyph(code, "too wide");
    if (quint64(glyph.mask.size()) != quint64(glyph.width) * quint64(height))
        refuseGlyph(code, "the mask does not match the glyph's size");
    if (glyph.greyLevels.size() != glyph.mask.count())
        refuseGlyph(code, "the grey levels do not match the mask");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// BitmapFont

void BitmapFont::Glyph::read(InStream& in)
{
    in >> width >> leftBearing >> rightBearing >> advance;
    Model::readVector(in, greyLevels);
    in >> mask;
}

void BitmapFont::Glyph::write(OutStream& out) const
{
    out << width << leftBearing << rightBearing << advance;
    Model::writeVector(out, greyLevels);
    out << mask;
}

void BitmapFont::read(InStream& in)
{
    glyphs.clear();
    if (in.version() <= LastStripVersion) {
        readLegacy(in);
        return;
    }
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint16 code = 0;
        Glyph glyph;
        i >> code;
        Model::readRecord(i, glyph);
        glyphs.insert_or_assign(code, std::move(glyph));
    });
    in >> ascent >> height >> firstCode;
    in.checkRead();
    checkHeight(height);
    for (const auto& [code, glyph] : glyphs)
        checkGlyph(code, glyph, height);
}

void BitmapFont::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, glyphs, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeRecord(o, entry.second);
    });
    out << ascent << height << firstCode;
}

// The old layout kept one strip of pixel bytes, height bytes per column, and per code 32 to 255
// the column where its glyph starts. Each glyph becomes a mask of its non-zero bytes with those
// bytes as its grey levels.
void BitmapFont::readLegacy(InStream& in)
{
    LegacyBitmapFontMetrics metrics;
    Model::readRecord(in, metrics);
    std::vector<quint8> strip;
    Model::readVector(in, strip);
    qint32 formerValue = 0;
    in >> formerValue >> formerValue >> firstCode;
    in.checkRead();

    checkHeight(metrics.height);
    height = metrics.height;
    ascent = metrics.ascent;
    for (int e = 0; e < LegacyBitmapFontMetrics::EntryCount; ++e) {
        const auto& entry = metrics.entries[e];
        const quint32 code = quint32(32 + e);
        if (!isSide(entry.width))
            refuseGlyph(code, "bad width");
        if (entry.startColumn < 0)
            refuseGlyph(code, "negative start column");
        const qint64 first = qint64(entry.startColumn) * height;
        const qint64 count = qint64(entry.width) * height;
        if (first + count > qint64(strip.size()))
            refuseGlyph(code, "the pixel strip is short");

        Glyph glyph;
        glyph.width = entry.width;
        glyph.leftBearing = entry.leftBearing;
        glyph.rightBearing = entry.rightBearing;
        glyph.advance = entry.advance;
        glyph.mask.resize(size_t(count));
        for (qint64 bit = 0; bit < count; ++bit) {
            const quint8 level = strip[size_t(first + bit)];
            if (level != 0) {
                glyph.mask.set(size_t(bit));
                glyph.greyLevels.push_back(level);
            }
        }
        glyphs.insert_or_assign(quint16(code), std::move(glyph));
    }
}

// ---------------------------------------------------------------------------------------------
// LegacyBitmapFontMetrics

void LegacyBitmapFontMetrics::read(InStream& in)
{
    in >> height >> ascent;
    for (Entry& e : entries)
        in >> e.startColumn >> e.width >> e.leftBearing >> e.rightBearing >> e.advance;
}

void LegacyBitmapFontMetrics::write(OutStream& out) const
{
    out << height << ascent;
    for (const Entry& e : entries)
        out << e.startColumn << e.width << e.leftBearing << e.rightBearing << e.advance;
}

// ---------------------------------------------------------------------------------------------
// FontData

void FontData::read(InStream& in)
{
    id.readInOwner(in, UserObjectId::FramedSince, UserObjectId::FlatOrder::NameFirst);
    in >> family >> size >> style;
    characterSets = Latin;
    if (in.version() > LastStripVersion)
        in >> characterSets;
    Model::readRecord(in, glyphs);
}

void FontData::write(OutStream& out) const
{
    id.writeInOwner(out);
    out << family << size << style << characterSets;
    Model::writeRecord(out, glyphs);
}

std::vector<quint16> FontData::glyphCodes() const
{
    std::vector<quint16> codes{glyphs.replacementCode};
    const auto run = [&](quint32 first, quint32 last) {
        for (quint32 c = first; c <= last; ++c)
            codes.push_back(quint16(c));
    };
    run(32, 64);
    if (characterSets & Latin) {
        run(65, 255);
    } else {
        run(91, 96);
        run(123, 126);
        run(161, 191);
    }
    if (characterSets & LatinExtended)
        run(256, 383);
    if (characterSets & Arabic) {
        run(1536, 1791);
        run(65153, 65276);
    }
    if (characterSets & Greek)
        run(880, 1023);
    if (characterSets & Cyrillic)
        run(1024, 1279);
    return codes;
}

bool ensureReplacementGlyph(FontData& font)
{
    return font.glyphs.glyphs.try_emplace(font.glyphs.replacementCode).second;
}
