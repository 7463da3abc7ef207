#include "io/TextBuffer.h"

#include "io/TextShaping.h"

#include <algorithm>
#include <cstring>

namespace {

const BitmapFont::Glyph* glyphOf(const BitmapFont& font, char16_t code)
{
    auto it = font.glyphs.find(code);
    if (it == font.glyphs.end())
        it = font.glyphs.find(font.replacementCode);
    return it == font.glyphs.end() ? nullptr : &it->second;
}

// The lines of a display text: they end at CR, LF or CR LF.
std::vector<QStringView> splitLines(const QString& text)
{
    std::vector<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.push_back(all.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.push_back(all.mid(start));
    return lines;
}

qint64 lineWidth(const BitmapFont& font, QStringView line, bool endedByBreak)
{
    qint64 sum = 0;
    qint64 overhang = 0;
    bool first = true;
    for (QChar c : line) {
        const BitmapFont::Glyph* g = glyphOf(font, c.unicode());
        if (!g)
            continue;
        if (first && g->leftBearing < 0)
            sum -= g->leftBearing;
        first = false;
        sum += g->advance;
        overhang = g->width < -overhang ? overhang + g->width : g->rightBearing;
    }
    return endedByBreak ? sum : sum - overhang;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sampling

qint32 TextRaster::sample(qint32 position, quint8 cycles, qint32 x, qint32 y) const
{
    qint64 W = targetWidth;
    qint64 H = targetHeight;
    qint32 s = settings.scrollType;
    qint64 xp = x;
    qint64 yp = y;
    if (settings.orientation == TextSettings::Vertical) {
        xp = H - y;
        yp = x;
        std::swap(W, H);
        static constexpr qint32 turned[] = {3, 2, 0, 1, 4};
        s = s >= 0 && s <= 4 ? turned[s] : s;
    }
    const qint64 RW = width;
    const qint64 RH = height;
    const qint64 p = position;
    const qint64 c = cycles;
    const qint64 f = c * 65536 + p;
    const bool seamless = settings.seamless != 0;
    const auto alignmentShift = [&] {
        if (settings.alignment == TextSettings::AlignRight)
            xp += RW - W;
        else if (settings.alignment == TextSettings::AlignCenter)
            xp += (RW - W) / 2;
    };
    switch (s) {
    case TextSettings::ScrollLeft:
        xp += (((seamless ? f : p) * (W + RW)) >> 16) - W;
        if (seamless && xp >= 0 && RW > 0)
            xp %= RW;
        yp += scrollOffset;
        break;
    case TextSettings::ScrollRight:
        xp += (((W + RW) * (65536 - p)) >> 16) - W;
        if (seamless) {
            xp -= c * (W + RW);
            if (xp < 0)
                xp = RW - ((-xp - 1) % (RW + 1));
        }
        yp += scrollOffset;
        break;
    case TextSettings::ScrollDown:
        yp += (((H + RH) * (65536 - p)) >> 16) - H;
        if (seamless) {
            yp -= c * (H + RH);
            if (yp < 0)
                yp = RH - ((-yp - 1) % (RH + 1));
        }
        alignmentShift();
        break;
    case TextSettings::ScrollUp:
        yp += (((seamless ? f : p) * (H + RH)) >> 16) - H;
        if (seamless && yp >= 0 && RH > 0)
            yp %= RH;
        alignmentShift();
        break;
    default:
        alignmentShift();
        yp += scrollOffset;
        break;
    }
    if (pixels.isEmpty() || xp < 0 || yp < 0 || xp >= RW || yp >= RH)
        return 0;
    const qint64 column = settings.mirror ? RW - 1 - xp : xp;
    const qint64 row = settings.flip ? RH - 1 - yp : yp;
    const qint64 v = quint8(pixels.constData()[row * RW + column]);
    qint64 level = v * 65536 / 255;

    // A soft edge at the borders the text scrolls across.
    const qint64 w = settings.blendWidth;
    if (w > 0 && settings.scrollType != TextSettings::Static) {
        const bool across = settings.scrollType == TextSettings::ScrollLeft || settings.scrollType == TextSettings::ScrollRight;
        const qint64 coordinate = across ? x : y;
        const qint64 size = across ? targetWidth : targetHeight;
        if (coordinate * 2 < size) {
            if (coordinate < w)
                level = level * (coordinate + 1) / (w + 1);
        } else if (size - coordinate <= w) {
            level = level * (size - coordinate) / (w + 1);
        }
    }
    return qint32(level);
}

// ---------------------------------------------------------------------------------------------
// Buffer

void TextBuffer::setSources(FontSource fonts, SlotSource slotSource)
{
    m_fonts = std::move(fonts);
    m_slots = std::move(slotSource);
}

std::shared_ptr<const BitmapFont> TextBuffer::font() const
{
    if (m_settings.font < 0 || !m_fonts)
        return {};
    return m_fonts(m_settings.font);
}

bool TextBuffer::setSource(const QString& sourceText, const std::vector<TextSegment>& segments)
{
    if (sourceText == m_sourceText && segments == m_segments)
        return false;
    m_sourceText = sourceText;
    m_segments = segments;
    return true;
}

void TextBuffer::setSettings(const TextSettings& settings)
{
    const TextSettings old = m_settings;
    m_settings = settings;
    if (old.font != settings.font || old.scrollType != settings.scrollType || old.orientation != settings.orientation
        || old.flip != settings.flip || old.verticalOffset != settings.verticalOffset)
        recomputeScrollOffset();
    if ((old.font != settings.font || old.scrollType != settings.scrollType || old.alignment != settings.alignment)
        && !m_segments.empty())
        reraster();
    publish();
}

void TextBuffer::setTargetSize(quint16 width, quint16 height)
{
    if (width == m_targetWidth && height == m_targetHeight)
        return;
    m_targetWidth = width;
    m_targetHeight = height;
    recomputeScrollOffset();
    reraster();
}

void TextBuffer::applyRefreshRule()
{
    // On Release keeps the text until the element is built again; the pending mark tells the
    // next build to take the new text (otherwise a rebuild with an unchanged source would never
    // show it).
    if (m_settings.changeBehaviour == TextSettings::OnRelease) {
        m_recachePending = true;
        return;
    }
    if (m_settings.changeBehaviour == TextSettings::OnLoop && m_settings.scrollType != TextSettings::Static
        && !m_settings.seamless) {
        m_recachePending = true;
        return;
    }
    recacheText();
}

void TextBuffer::recacheText()
{
    QString text;
    for (const TextSegment& segment : m_segments) {
        if (segment.kind == TextSegment::SlotReference)
            text += m_slots ? m_slots(segment.text) : QString();
        else
            text += segment.text;
    }
    if (m_settings.scrollType == TextSettings::ScrollLeft)
        text += QLatin1Char(' ');
    if (m_raster.isEmpty() || text != m_displayText) {
        QString display = reorderText(text);
        display.replace(QLatin1Char('\t'), QLatin1Char(' '));
        m_displayText = display;
        const int lines = m_lineCount;
        reraster();
        if (m_lineCount != lines) {
            recomputeScrollOffset();
            publish();
        }
    }
    m_recachePending = false;
}

void TextBuffer::recomputeScrollOffset()
{
    m_scrollOffset = 0;
    const std::shared_ptr<const BitmapFont> f = font();
    const bool vertical = m_settings.orientation == TextSettings::Vertical;
    const qint32 s = m_settings.scrollType;
    const bool alongOrientation = vertical ? (s == 2 || s == 3 || s == 4) : (s == 0 || s == 1 || s == 4);
    if (!f || !alongOrientation)
        return;
    if (m_settings.flip)
        m_scrollOffset = f->height - (f->ascent + m_settings.verticalOffset);
    else
        m_scrollOffset = m_settings.verticalOffset + f->ascent + (std::max(m_lineCount, 1) - 1) * f->height
                         - (vertical ? m_targetWidth : m_targetHeight);
}

void TextBuffer::reraster()
{
    const std::shared_ptr<const BitmapFont> f = font();
    const auto callListeners = [this] {
        for (const auto& [id, listener] : m_listeners)
            listener.first(listener.second);
    };
    if (!f || m_displayText.isEmpty() || m_targetWidth == 0 || m_targetHeight == 0) {
        m_raster.clear();
        m_rasterWidth = m_rasterHeight = 0;
        publish();
        callListeners();
        return;
    }
    const std::vector<QStringView> lines = splitLines(m_displayText);
    std::vector<qint64> widths;
    widths.reserve(lines.size());
    qint64 widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        widths.push_back(std::max<qint64>(0, lineWidth(*f, lines[i], i + 1 < lines.size())));
        widest = std::max(widest, widths.back());
    }
    m_lineCount = int(lines.size());
    const qint64 height = qint64(f->height) * qint64(lines.size());
    const qint64 bytes = widest * height;
    if (bytes <= 0 || bytes > MaxRasterBytes) {
        // Too large to draw (or nothing to draw): samples answer 0.
        m_raster.clear();
        m_rasterWidth = m_rasterHeight = 0;
        publish();
        if (bytes <= 0)
            callListeners();
        return;
    }
    m_rasterWidth = qint32(widest);
    m_rasterHeight = qint32(height);
    if (m_raster.size() == bytes)
        m_raster.detach();
    else
        m_raster.resize(qsizetype(bytes));
    std::memset(m_raster.data(), 0, size_t(bytes));
    auto* raster = reinterpret_cast<quint8*>(m_raster.data());

    for (size_t l = 0; l < lines.size(); ++l) {
        qint64 pen = 0;
        if (m_settings.alignment == TextSettings::AlignRight)
            pen += widest - widths[l];
        else if (m_settings.alignment == TextSettings::AlignCenter && lines.size() > 1)
            pen += (widest - widths[l]) / 2;
        const qint64 top = qint64(l) * f->height;
        bool first = true;
        for (QChar c : lines[l]) {
            const BitmapFont::Glyph* g = glyphOf(*f, c.unicode());
            if (!g)
                continue;
            if (first && g->leftBearing < 0)
                pen -= g->leftBearing;
            first = false;
            const qint64 left = pen + g->leftBearing;
            size_t level = 0;
            const size_t maskSize = g->mask.size();
            for (size_t bit = g->mask.find_first(); bit != boost::dynamic_bitset<unsigned long>::npos && bit < maskSize;
                 bit = g->mask.find_next(bit)) {
                const quint8 coverage = level < g->greyLevels.size() ? g->greyLevels[level] : 0;
                ++level;
                const qint64 gy = qint64(bit) / g->width;
                const qint64 gx = qint64(bit) % g->width;
                const qint64 px = left + gx;
                const qint64 py = top + gy;
                if (px < 0 || px >= m_rasterWidth || py < 0 || py >= m_rasterHeight)
                    continue;
                quint8& dst = raster[py * m_rasterWidth + px];
                dst = quint8(std::min(255, int(dst) + int(coverage)));
            }
            pen += g->advance;
        }
    }
    publish();
    callListeners();
}

void TextBuffer::publish()
{
    auto r = std::make_shared<TextRaster>();
    r->pixels = m_raster;
    r->width = m_rasterWidth;
    r->height = m_rasterHeight;
    r->scrollOffset = m_scrollOffset;
    r->targetWidth = m_targetWidth;
    r->targetHeight = m_targetHeight;
    r->settings = m_settings;
    m_published = std::move(r);
}

quint16 TextBuffer::addListener(Listener callback, void* context)
{
    quint32 id = 0;
    for (const auto& [used, listener] : m_listeners) {
        if (used != id)
            break;
        ++id;
    }
    if (id >= NoListener)
        return NoListener;
    while (id >= m_listenerPool)
        m_listenerPool = std::min<quint32>(m_listenerPool + 32, NoListener);
    m_listeners[quint16(id)] = {callback, context};
    return quint16(id);
}

void TextBuffer::removeListener(quint16 id)
{
    m_listeners.erase(id);
}
