#pragma once
// The fonts dynamic-text elements draw with: the user's choice of family, size, style and
// character sets, and the bitmap glyphs rendered from it on the workstation, so that the
// playback controllers never need the font itself. Fonts live in the "dynamic_text_font" array;
// text properties refer to them by index.

#include "model/UserObjectId.h"

#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <vector>

class InStream;
class OutStream;

class BitmapFont {
public:
    static constexpr quint32 ArchiveTypeId = 204;
    static constexpr quint16 DefaultReplacementCode = 0xFFFD;

    // Sizes a stream may carry: glyphs and lines of at most this many pixels. Dot-matrix text is
    // far smaller; anything larger is damaged data.
    static constexpr qint32 MaxGlyphSide = 4096;

    struct Glyph {
        static constexpr quint32 ArchiveTypeId = 335;

        qint32 width = 0; // pixel columns
        qint32 leftBearing = 0;
        qint32 rightBearing = 0;
        qint32 advance = 0;
        // width x height bits, row by row from the top, left to right: the pixel is set.
        boost::dynamic_bitset<unsigned long> mask;
        // The level (coverage) of each set pixel, in mask order.
        std::vector<quint8> greyLevels;

        void read(InStream& in);
        void write(OutStream& out) const;
        friend bool operator==(const Glyph&, const Glyph&) = default;
    };

    qint32 firstCode = 32;
    qint32 height = 0; // every glyph has this many rows
    qint32 ascent = 0; // baseline distance from the top row
    // The character whose glyph stands in for missing ones; not stored.
    quint16 replacementCode = DefaultReplacementCode;
    std::map<quint16, Glyph> glyphs;

    // Reads the current layout or, up to stream version 136, the old metrics-and-strip layout,
    // converting it. A glyph whose mask, grey levels and sizes do not agree is refused with
    // std::runtime_error.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const BitmapFont&, const BitmapFont&) = default;

private:
    void readLegacy(InStream& in);
};

// How fonts were stored up to stream version 136: the line metrics and, for the codes 32 to
// 255, where each glyph starts in one strip of pixel bytes (height bytes per column).
struct LegacyBitmapFontMetrics {
    static constexpr quint32 ArchiveTypeId = 205;
    static constexpr int EntryCount = 224;

    struct Entry {
        qint32 startColumn = 0;
        qint32 width = 0;
        qint32 leftBearing = 0;
        qint32 rightBearing = 0;
        qint32 advance = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    qint32 height = 0;
    qint32 ascent = 0;
    Entry entries[EntryCount];

    void read(InStream& in);
    void write(OutStream& out) const;
};

class FontData : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 202;

    enum Style : quint8 { Bold = 1, Italic = 2, AntiAliased = 4 };
    enum CharacterSet : quint8 { Latin = 1, LatinExtended = 2, Greek = 4, Cyrillic = 8, Arabic = 16 };

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    // A deep copy, every glyph included.
    FontData* clone() const override { return new FontData(*this); }

    const QString& getUserName() const { return id.getUserName(); }
    void setUserName(const QString& name) { id.setUserName(name); }

    // The character codes the glyph generator renders for the chosen character sets, in the
    // order it renders them: the replacement character first, then 32 to 64 always, then the
    // runs of each set (without Latin only its punctuation runs).
    std::vector<quint16> glyphCodes() const;

    UserObjectId id;
    QString family;
    quint32 size = 16; // points
    quint8 style = 0;
    quint8 characterSets = Latin;
    BitmapFont glyphs;
};

// Load repair: a font without a glyph for its replacement character gets an empty one. True
// when the glyph was added.
bool ensureReplacementGlyph(FontData& font);
