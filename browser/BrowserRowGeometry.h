#pragma once
// The vertical layout of the browser rows of one proxy: sections one after the other, a fixed
// gap between consecutive sections, one row height per section (the audio section has its own
// zoom), and the audio section optionally pinned to the bottom of the viewport. The browser view
// and the timeline editor (whose lanes stand level with the browser rows) each keep one and use
// the same operations, so both agree on every row's place. Lookups are binary searches over the
// sections, never over rows. The layout is rebuilt, never patched.

#include <QtCore/QtGlobal>

#include <vector>

class BrowserModelProxy;
class BrowserRowHeight;

class BrowserRowGeometry {
public:
    // Device-independent pixels: the first row's top (below the frame line) and the gap
    // between sections.
    static constexpr int FirstTop = 1;
    static constexpr int SectionGap = 10;

    struct Section {
        quint32 firstRow = 0;
        double top = 0;
        quint32 rowHeight = 0;
    };

    // The row under a content y.
    struct Hit {
        int section = -1;
        qint64 row = -1;
        int rowTop = 0;
        int rowHeight = 0;
        double fraction = 0;
    };

    explicit BrowserRowGeometry(const BrowserRowHeight& heights) : m_heights(&heights) {}

    // Lays out the proxy's rows (none without a proxy); returns the height above the pinned
    // section (the total height when nothing is pinned).
    double rebuild(const BrowserModelProxy* proxy);

    quint32 rowCount() const { return m_rowCount; }
    const std::vector<Section>& sections() const { return m_sections; }
    double totalHeight() const { return m_total; }
    // The pinned audio section with the gap above it; 0 when nothing is pinned.
    double pinnedHeight() const { return m_pinned; }
    qint64 pinnedRow() const { return m_pinnedRow; }

    // Content y of a row's top; -1 for a row past the rows.
    double rowTop(qint64 row) const;
    // The content y under a viewport y: the pinned section is glued to the viewport's bottom
    // when the content is taller than the viewport.
    double contentY(int scrollOffset, int viewportHeight, double viewportY) const;
    // A y in a gap hits no row, or with `snapToNextSection` the next section's first row.
    Hit hitTest(double contentY, bool snapToNextSection) const;
    quint32 sectionRowHeight(int section) const;
    bool startsSection(qint64 row) const;
    // The section of a row, -1 for a row past the rows.
    int sectionOf(qint64 row) const;

private:
    const BrowserRowHeight* m_heights;
    quint32 m_rowCount = 0;
    std::vector<Section> m_sections;
    double m_total = 0;
    double m_pinned = 0;
    qint64 m_pinnedRow = -1;
};

// A cursor over the rows inside a viewport, top to bottom, with the gap bands between sections
// and the jump to the pinned section at the bottom. Used to paint rows and lanes.
class BrowserRowWalk {
public:
    BrowserRowWalk(const BrowserRowGeometry& geometry, int scrollOffset, int viewportHeight);

    bool isValid() const { return m_row >= 0 && m_row < qint64(m_rowCount) && m_y < m_viewportHeight; }
    // The current item is the gap band above the next section (its row is the row before it).
    bool isGap() const { return m_gapPending; }
    double y() const { return m_y; }
    qint64 row() const { return m_row; }
    int section() const { return m_section; }
    bool isPinnedReached() const { return m_pinnedReached; }
    quint32 rowHeight() const { return m_geometry.sectionRowHeight(m_section); }
    bool nextStartsSection() const { return m_geometry.startsSection(m_row + 1); }
    void advance();

private:
    const BrowserRowGeometry& m_geometry;
    double m_gap;
    quint32 m_rowCount;
    double m_viewportHeight;
    double m_y = 0;
    qint64 m_row = -1;
    int m_section = -1;
    bool m_gapPending = false;
    bool m_pinnedReached = false;
};
