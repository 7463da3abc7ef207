#pragma once
// One dynamic text element's text on pixels: its source (literal runs and slot references), how
// it is drawn, the display text last rendered and its 8-bit coverage raster, and the sampling of
// that raster for a scroll position. The text generator owns the buffers and calls them with its
// mutex held; what the per-pixel path reads is published as an immutable snapshot, so a sample
// never sees a buffer half rebuilt.

#include "programming/FontData.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct TextSegment {
    enum Kind : quint8 { Literal = 1, SlotReference = 2 };
    quint8 kind = Literal;
    QString text;
    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};

struct TextSettings {
    enum ScrollType : qint32 { ScrollLeft = 0, ScrollRight = 1, ScrollDown = 2, ScrollUp = 3, Static = 4 };
    enum Alignment : qint32 { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    enum Orientation : qint32 { Horizontal = 0, Vertical = 1 };
    enum ChangeBehaviour : qint32 { Immediately = 0, OnLoop = 1, OnRelease = 2 };

    qint32 font = -1;
    qint32 scrollType = ScrollLeft;
    qint32 seamless = 0;
    qint32 alignment = AlignLeft;
    qint32 orientation = Horizontal;
    quint8 flip = 0;
    quint8 mirror = 0;
    qint32 verticalOffset = 0;
    qint32 changeBehaviour = Immediately;
    quint16 blendWidth = 0;
    friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

// What sampling reads: fixed once published.
struct TextRaster {
    QByteArray pixels; // rasterWidth x rasterHeight coverage bytes, empty: no raster
    qint32 width = 0;
    qint32 height = 0;
    qint32 scrollOffset = 0;
    quint16 targetWidth = 0;
    quint16 targetHeight = 0;
    TextSettings settings;

    // The 16.16 level of target pixel (x, y) at position (16.16 within one pass) after cycles.
    qint32 sample(qint32 position, quint8 cycles, qint32 x, qint32 y) const;
};

class TextBuffer {
public:
    // The largest raster drawn (4 MiB); a longer text is not drawn.
    static constexpr qint64 MaxRasterBytes = 4194304;
    static constexpr quint16 NoListener = 65535;

    using FontSource = std::function<std::shared_ptr<const BitmapFont>(qint32 fontId)>;
    using SlotSource = std::function<QString(const QString& name)>;
    using Listener = void (*)(void* context);

    // Source; true when it changed (the caller then applies the refresh rule).
    bool setSource(const QString& sourceText, const std::vector<TextSegment>& segments);
    void setSettings(const TextSettings& settings);
    void setTargetSize(quint16 width, quint16 height);
    // Fills the slots in, reorders and re-rasters when the text changed.
    void recacheText();
    void rerender() { reraster(); }
    void recomputeScrollOffset();
    // Slot changed: now, later (on loop) or not at all, as the element's change behaviour says.
    void applyRefreshRule();

    quint16 addListener(Listener callback, void* context);
    void removeListener(quint16 id);

    const QString& sourceText() const { return m_sourceText; }
    const std::vector<TextSegment>& segments() const { return m_segments; }
    const TextSettings& settings() const { return m_settings; }
    const QString& displayText() const { return m_displayText; }
    bool recachePending() const { return m_recachePending; }
    qint32 rasterWidth() const { return m_rasterWidth; }
    qint32 rasterHeight() const { return m_rasterHeight; }
    qint32 scrollOffset() const { return m_scrollOffset; }
    int lineCount() const { return m_lineCount; }
    bool hasRaster() const { return !m_raster.isEmpty(); }
    const QByteArray& raster() const { return m_raster; }
    std::shared_ptr<const TextRaster> snapshot() const { return m_published; }

    // Where the buffer gets its font and slot values (the generator sets both).
    void setSources(FontSource fonts, SlotSource slotSource);

private:
    void reraster();
    void publish();
    std::shared_ptr<const BitmapFont> font() const;

    QString m_sourceText;
    std::vector<TextSegment> m_segments;
    TextSettings m_settings;
    QString m_displayText;
    bool m_recachePending = false;
    QByteArray m_raster;
    qint32 m_rasterWidth = 0;
    qint32 m_rasterHeight = 0;
    qint32 m_scrollOffset = 0;
    int m_lineCount = 0;
    quint16 m_targetWidth = 0;
    quint16 m_targetHeight = 0;
    std::map<quint16, std::pair<Listener, void*>> m_listeners;
    quint32 m_listenerPool = 32;
    FontSource m_fonts;
    SlotSource m_slots;
    std::shared_ptr<const TextRaster> m_published = std::make_shared<TextRaster>();
};
