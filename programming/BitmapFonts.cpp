#include "programming/BitmapFonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

BitmapFont::Glyph renderGlyph(const QFont& font, const QFontMetrics& metrics, char16_t code, int height, int ascent)
{
    BitmapFont::Glyph g;
    const QChar c(code);
    const QRect box = metrics.boundingRect(c);
    g.width = box.isValid() ? box.right() - box.left() + 1 : 0;
    g.leftBearing = metrics.leftBearing(c);
    g.rightBearing = metrics.rightBearing(c);
    g.advance = metrics.horizontalAdvance(c);
    g.width = std::clamp(g.width, 0, BitmapFont::MaxGlyphSide);
    g.mask.resize(size_t(g.width) * size_t(height));
    if (g.width == 0 || height == 0)
        return g;
    QImage image(g.width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QPoint(-g.leftBearing, ascent), QString(c));
    }
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < g.width; ++x) {
            const int coverage = 255 - qRed(row[x]);
            if (coverage == 0)
                continue;
            g.mask.set(size_t(y) * size_t(g.width) + size_t(x));
            g.greyLevels.push_back(quint8(coverage));
        }
    }
    return g;
}

} // namespace

void fontDataToQFont(const FontData& description, QFont& font)
{
    font.setFamily(description.family);
    font.setPointSizeF(double(description.size) * 72.0 / 72.0);
    font.setWeight((description.style & FontData::Bold) ? QFont::Bold : QFont::Normal);
    font.setStyle((description.style & FontData::Italic) ? QFont::StyleItalic : QFont::StyleNormal);
    if (!(description.style & FontData::AntiAliased))
        font.setStyleStrategy(QFont::NoAntialias);
}

void createBitmapFont(BitmapFont& record, const FontData& description)
{
    QFont font;
    fontDataToQFont(description, font);
    const QFontMetrics metrics(font);
    record = BitmapFont();
    record.replacementCode = BitmapFont::DefaultReplacementCode;
    record.height = std::clamp(metrics.height(), 0, BitmapFont::MaxGlyphSide);
    record.ascent = metrics.ascent();
    const std::vector<quint16> codes = description.glyphCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        const quint16 code = codes[i];
        // The replacement glyph comes first and is kept whether or not the font has it.
        if (i != 0 || code != BitmapFont::DefaultReplacementCode) {
            if (!metrics.inFont(QChar(code)))
                continue;
        }
        record.glyphs[code] = renderGlyph(font, metrics, code, record.height, record.ascent);
    }
    if (!record.glyphs.count(BitmapFont::DefaultReplacementCode))
        record.glyphs[BitmapFont::DefaultReplacementCode] =
            renderGlyph(font, metrics, BitmapFont::DefaultReplacementCode, record.height, record.ascent);
    record.firstCode = 32;
}
