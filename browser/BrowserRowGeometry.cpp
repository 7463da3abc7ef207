#include "browser/BrowserRowGeometry.h"

#include "browser/BrowserModelProxy.h"
#include "browser/BrowserRowHeight.h"
#include "src/painting/DpiScaled.h"

#include <algorithm>
#include <cmath>

double BrowserRowGeometry::rebuild(const BrowserModelProxy* proxy)
{
    m_sections.clear();
    m_total = 0;
    m_pinned = 0;
    m_pinnedRow = -1;
    m_rowCount = proxy ? proxy->rowCount() : 0;
    if (!proxy || proxy->sections().empty())
        return 0;
    m_pinnedRow = proxy->pinnedAudioRow();
    const auto& sections = proxy->sections();
    double y = dpiScaled(double(FirstTop));
    double above = -1;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const quint32 first = sections[i].firstRow;
        const quint32 height = quint32(std::max(0, m_heights->rowHeight(sections[i].groupId)));
        m_sections.push_back({first, y, height});
        const quint32 end = i + 1 < sections.size() ? sections[i + 1].firstRow : m_rowCount;
        y += double(height) * double(end >= first ? end - first : 0);
        if (m_pinnedRow >= 0 && qint64(end) == m_pinnedRow)
            above = y;
        if (i + 1 < sections.size())
            y += dpiScaled(double(SectionGap));
    }
    m_total = y;
    if (above >= 0) {
        m_pinned = m_total - above;
        return above;
    }
    m_pinnedRow = -1;
    return m_total;
}

int BrowserRowGeometry::sectionOf(qint64 row) const
{
    if (row < 0 || row >= qint64(m_rowCount) || m_sections.empty())
        return -1;
    const auto it = std::upper_bound(m_sections.begin(), m_sections.end(), row,
                                     [](qint64 r, const Section& s) { return r < qint64(s.firstRow); });
    return it == m_sections.begin() ? -1 : int(it - m_sections.begin()) - 1;
}

double BrowserRowGeometry::rowTop(qint64 row) const
{
    const int s = sectionOf(row);
    if (s < 0)
        return -1;
    const Section& section = m_sections[std::size_t(s)];
    return section.top + double(row - qint64(section.firstRow)) * double(section.rowHeight);
}

double BrowserRowGeometry::contentY(int scrollOffset, int viewportHeight, double viewportY) const
{
    if (m_total > viewportHeight && viewportY >= viewportHeight - m_pinned)
        return m_total - (viewportHeight - viewportY);
    return scrollOffset + viewportY;
}

BrowserRowGeometry::Hit BrowserRowGeometry::hitTest(double y, bool snap) const
{
    Hit hit;
    if (m_rowCount == 0 || m_sections.empty())
        return hit;
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), y,
                               [](double v, const Section& s) { return v < s.top; });
    if (it != m_sections.begin())
        --it;
    int section = int(it - m_sections.begin());
    const Section* s = &*it;
    const qint64 next = section + 1 < int(m_sections.size()) ? qint64(m_sections[std::size_t(section) + 1].firstRow)
                                                           : qint64(m_rowCount);
    // Above the first section the offset is negative and truncates towards row 0; never above it.
    const double offset = s->rowHeight == 0 ? 0.0 : std::trunc((y - s->top) / double(s->rowHeight));
    qint64 row = qint64(s->firstRow) + std::max<qint64>(0, qint64(offset));
    qint64 geometryRow = row;
    if (row >= qint64(m_rowCount)) {
        row = -1;
        geometryRow = qint64(m_rowCount) - 1;
    } else if (row >= next) {
        if (snap && section + 1 < int(m_sections.size())) {
            ++section;
            s = &m_sections[std::size_t(section)];
            row = next;
            geometryRow = next;
        } else {
            row = -1;
            geometryRow = next - 1;
        }
    }
    hit.section = section;
    hit.row = row;
    const double top = rowTop(geometryRow);
    hit.rowTop = int(top);
    hit.rowHeight = int(s->rowHeight);
    hit.fraction = s->rowHeight == 0 ? 0.0 : (y - top) / double(s->rowHeight);
    return hit;
}

quint32 BrowserRowGeometry::sectionRowHeight(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[std::size_t(section)].rowHeight : 0;
}

bool BrowserRowGeometry::startsSection(qint64 row) const
{
    const int s = sectionOf(row);
    return s >= 0 && qint64(m_sections[std::size_t(s)].firstRow) == row;
}

// ---------------------------------------------------------------------------------------------

BrowserRowWalk::BrowserRowWalk(const BrowserRowGeometry& geometry, int scrollOffset, int viewportHeight)
    : m_geometry(geometry), m_gap(dpiScaled(double(BrowserRowGeometry::SectionGap))), m_rowCount(geometry.rowCount()),
      m_viewportHeight(viewportHeight)
{
    const BrowserRowGeometry::Hit hit = geometry.hitTest(scrollOffset, true);
    m_row = hit.row;
    if (m_row < 0)
        return;
    m_section = geometry.sectionOf(m_row);
    m_y = hit.rowTop - scrollOffset;
    if (m_row != 0 && geometry.startsSection(m_row) && m_y > 0) {
        // The gap band above that section shows first.
        m_y -= m_gap;
        --m_row;
        --m_section;
        m_gapPending = true;
    }
}

void BrowserRowWalk::advance()
{
    if (m_gapPending) {
        m_y += m_gap;
        ++m_section;
        ++m_row;
        m_gapPending = false;
        return;
    }
    m_y += rowHeight();
    const double pinned = m_geometry.pinnedHeight();
    const qint64 pinnedRow = m_geometry.pinnedRow();
    if (!m_pinnedReached && pinnedRow > 0 && m_row < pinnedRow && m_geometry.totalHeight() > m_viewportHeight
        && m_y >= m_viewportHeight - pinned) {
        // Jump to the gap band above the pinned section, glued to the bottom.
        m_pinnedReached = true;
        m_y = m_viewportHeight - pinned;
        m_row = pinnedRow - 1;
        m_section = m_geometry.sectionOf(m_row);
        m_gapPending = true;
        return;
    }
    if (m_geometry.startsSection(m_row + 1))
        m_gapPending = true;
    else
        ++m_row;
}
