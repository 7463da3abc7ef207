#include "browser/BrowserView.h"

#include "appengine/BrevixAppEngine.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/LayoutManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/Transponders.h"
#include "browser/BrowserRowHeight.h"
#include "browser/BrowserScrollTracker.h"
#include "fixtures/PixtureGroup.h"
#include "model/ObjectLookup.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_widgets/AutoScrollController.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "src/painting/DpiScaled.h"
#include "src/selection/IdChangeSet.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/TargetTexts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QtEvents>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace {

namespace R = BrowserRow;

constexpr quint32 FixtureCapacity = 60000;
constexpr quint32 PixtureCapacity = 512000;
constexpr quint32 FixtureInstanceArray = 4;
constexpr int ds(int n) { return n; }
double ds(double n) { return dpiScaled(n); }

IdBitset bitsOf(const CoverageBits& coverage, quint32 size)
{
    IdBitset out(size);
    for (auto i = coverage.find_first(); i != coverage.npos && i < size; i = coverage.find_next(i))
        out.set(i);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The selection map

bool BrowserRowSelection::add(const BrowserModelPath& parentPath, FixOrGroupKey key)
{
    Keys& keys = m_entries[parentPath];
    if (std::find(keys.begin(), keys.end(), key) != keys.end())
        return false;
    keys.push_back(key);
    if (m_maskValid)
        m_mask |= 1u << (key.kind() & 31);
    return true;
}

bool BrowserRowSelection::remove(const BrowserModelPath& parentPath, FixOrGroupKey key)
{
    const auto it = m_entries.find(parentPath);
    if (it == m_entries.end())
        return false;
    const auto k = std::find(it->second.begin(), it->second.end(), key);
    if (k == it->second.end())
        return false;
    it->second.erase(k);
    if (it->second.empty())
        m_entries.erase(it);
    m_maskValid = false;
    return true;
}

bool BrowserRowSelection::isSelected(const BrowserModelPath& parentPath, FixOrGroupKey key) const
{
    const auto it = m_entries.find(parentPath);
    return it != m_entries.end() && std::find(it->second.begin(), it->second.end(), key) != it->second.end();
}

void BrowserRowSelection::clear()
{
    m_entries.clear();
    m_maskValid = false;
}

quint32 BrowserRowSelection::kindMask() const
{
    if (!m_maskValid) {
        m_mask = 0;
        for (const auto& entry : m_entries)
            for (FixOrGroupKey key : entry.second)
                m_mask |= 1u << (key.kind() & 31);
        m_maskValid = true;
    }
    return m_mask;
}

std::optional<FixOrGroupKey> BrowserRowSelection::singleKey() const
{
    if (m_entries.size() == 1 && m_entries.begin()->second.size() == 1)
        return m_entries.begin()->second.front();
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Row references

void BrowserView::RowRef::set(const BrowserModelProxy* proxy, qint64 r)
{
    BrowserRowInfo info;
    if (!proxy || !proxy->rowInfo(r, info)) {
        clear();
        return;
    }
    row = r;
    parentPath = info.parentPath;
    key = info.key;
}

void BrowserView::RowRef::reResolve(const BrowserModelProxy* proxy)
{
    const qint64 r = proxy && hasKey() ? proxy->rowOf(parentPath, key) : -1;
    if (r < 0)
        clear();
    else
        row = r;
}

// One batch of the selection manager; the view's publishing flag is set while the batch's
// closing unlock announces the change, so that the view does not clear what it just selected.
class BrowserView::Batch {
public:
    explicit Batch(BrowserView& view) : m_view(view) { BrevixSelectionManager::instance().lock(); }
    ~Batch()
    {
        const bool saved = m_view.m_publishing;
        m_view.m_publishing = true;
        BrevixSelectionManager::instance().unlock();
        m_view.m_publishing = saved;
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    BrowserView& m_view;
};

// ---------------------------------------------------------------------------------------------
// Construction and mode

BrowserView::BrowserView(BrevixAppEngine& engine, QWidget* parent)
    : QAbstractScrollArea(parent), m_engine(engine), m_rowHeight(engine.browserRowHeight()),
      m_ownRowHeight(m_rowHeight ? nullptr : std::make_unique<BrowserRowHeight>()),
      m_geometry(m_rowHeight ? *m_rowHeight : *m_ownRowHeight), m_autoScroll(new AutoScrollController(this, this))
{
    if (!m_rowHeight)
        m_rowHeight = m_ownRowHeight.get();
    m_rowHeight->setBaseFromFont(font());
    connect(m_rowHeight, &BrowserRowHeight::rowHeightChanged, this, &BrowserView::rowHeightChanged);

    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::WheelFocus);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScrollSteps();

    buildPaintResources();
    loadIcons();
    if (BrowserModel* model = BrowserModel::instance())
        connect(model, &BrowserModel::dataChanged, this, [this] {
            m_elided.clear();
            viewport()->update();
        });
    if (LayoutManager* layouts = engine.layoutManager())
        connect(layouts, &LayoutManager::currentChanged, this, [this] {
            if (m_flags & HoverTracking)
                viewport()->update();
        });
    connect(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged, this,
            &BrowserView::onSelectionManagerChanged);
}

BrowserView::~BrowserView()
{
    m_autoScroll->stop(AutoScrollController::Both);
    if (m_proxy)
        m_proxy->detach();
}

void BrowserView::setAutoScrollSteps()
{
    m_autoScroll->minimumStep = m_rowHeight->minimumRowHeight();
    m_autoScroll->maximumStep = 4 * m_rowHeight->minimumRowHeight();
}

void BrowserView::setMode(int mode, BrowserModelProxy* proxy)
{
    mode = std::clamp(mode, 0, int(BrowserModelProxy::NoBrowser));
    if (mode == m_mode)
        return;
    m_mode = mode;
    const quint32 old = m_flags;
    m_flags = ModeFlags[mode];
    if ((old ^ m_flags) & OwnScrollBar)
        setVerticalScrollBarPolicy(m_flags & OwnScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const quint32 patchFlags = HighlightPatched | HighlightPatchedInSelection;
    if ((old & patchFlags) && !(m_flags & patchFlags)) {
        for (const auto& c : m_patchConnections)
            disconnect(c);
        m_patchConnections.clear();
    } else if (!(old & patchFlags) && (m_flags & patchFlags)) {
        QWidget* port = viewport();
        m_patchConnections.push_back(
            connect(&PatchCache::instance(), &PatchCache::patchChanged, port, [port] { port->update(); }));
        m_patchConnections.push_back(
            connect(&PatchCache::instance(), &PatchCache::highlightChanged, port, [port] { port->update(); }));
    }
    if ((old ^ m_flags) & HoverTracking)
        viewport()->setAttribute(Qt::WA_MouseTracking, (m_flags & HoverTracking) != 0);
    if (m_proxy) {
        m_proxy->detach();
        disconnect(m_rowsConnection);
    }
    m_proxy = proxy;
    if (m_proxy) {
        m_proxy->attach();
        m_rowsConnection = connect(m_proxy, &BrowserModelProxy::rowCountChanged, this, &BrowserView::rowsChanged);
    }
    rowsChanged();
}

void BrowserView::rowsChanged()
{
    m_geometry.rebuild(m_proxy);
    m_cursor.reResolve(m_proxy);
    m_anchor.reResolve(m_proxy);
    auto& entries = m_selection.entries();
    for (auto it = entries.begin(); it != entries.end();) {
        // Top-level rows are always open: their one-key paths are never in the expansion set.
        bool keep = m_proxy && m_proxy->isPathVisible(it->first)
                    && (it->first.count() == 1 || m_proxy->isExpanded(it->first));
        if (keep) {
            m_proxy->retainVisibleChildren(FixOrGroupKey(it->first.last()), it->second);
            keep = !it->second.empty();
        }
        if (keep) {
            ++it;
        } else {
            it = entries.erase(it);
            m_selection.invalidateMask();
        }
    }
    m_elided.clear();
    updateScrollRange();
    viewport()->update();
}

void BrowserView::rowHeightChanged()
{
    m_geometry.rebuild(m_proxy);
    updateScrollRange();
    setAutoScrollSteps();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void BrowserView::updateScrollRange()
{
    const int viewportHeight = viewport()->height();
    const int total = int(std::ceil(m_geometry.totalHeight()));
    const int pinned = int(std::ceil(m_geometry.pinnedHeight()));
    const int available = std::max(0, viewportHeight - pinned);
    int content = total - pinned;
    const int s = m_scrollOffset;
    // Keep the range reaching the current position until the user scrolls back, also when the
    // position lies past the rows (set through the scroll tracker by the timeline lanes): a
    // shrinking range would move the lanes with it.
    m_overscrolled = s + available > content;
    content = std::max(content, s - pinned + available);
    const int step = m_rowHeight->minimumRowHeight();
    const int maximum = std::max(0, content - available);
    if (m_mode == BrowserModelProxy::TimelineMode && m_tracker) {
        m_tracker->setSingleStep(step);
        m_tracker->setPageStep(available);
        m_tracker->setRange(0, maximum);
    } else {
        QScrollBar* bar = verticalScrollBar();
        bar->setSingleStep(step);
        bar->setPageStep(available);
        bar->setRange(0, maximum);
    }
    m_autoScroll->leftMargin = 0;
    m_autoScroll->topMargin = ds(16);
    m_autoScroll->rightMargin = 0;
    m_autoScroll->bottomMargin = pinned + ds(16);
}

void BrowserView::setVerticalValue(qint64 value) { verticalScrollBar()->setValue(int(value)); }

bool BrowserView::ensureRowVisible(qint64 row)
{
    const double top = m_geometry.rowTop(row);
    if (top < 0)
        return false;
    if (top < m_scrollOffset) {
        setVerticalValue(qint64(std::trunc(top - ds(1.0))));
    } else {
        const double h = m_geometry.sectionRowHeight(m_geometry.sectionOf(row));
        const double v = top + h - std::max(0.0, viewport()->height() - m_geometry.pinnedHeight());
        if (v > m_scrollOffset)
            setVerticalValue(qint64(std::trunc(v)));
    }
    return true;
}

void BrowserView::scrollContentsBy(int, int dy)
{
    m_scrollOffset -= dy;
    if (m_overscrolled)
        updateScrollRange();
    m_elided.clear();
    viewport()->update();
}

void BrowserView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void BrowserView::zoomRowsAt(const QWheelEvent& event)
{
    const double y = event.position().y();
    const BrowserRowGeometry::Hit hit =
        m_geometry.hitTest(m_geometry.contentY(m_scrollOffset, viewport()->height(), std::trunc(y)), true);
    const int heightClass =
        hit.section >= 0 && m_proxy && hit.section < int(m_proxy->sections().size())
            ? m_proxy->sections()[std::size_t(hit.section)].groupId
            : -1;
    m_rowHeight->wheelZoom(event, heightClass);
    if (hit.row >= 0) {
        // The same point of the same row stays under the pointer.
        const double top = m_geometry.rowTop(hit.row);
        const double h = m_geometry.sectionRowHeight(hit.section);
        setVerticalValue(qint64(std::trunc(top + h * hit.fraction - y)));
    }
    setFocus(Qt::OtherFocusReason);
}

void BrowserView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomRowsAt(*event);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Selection

bool BrowserView::publishKey(FixOrGroupKey key, bool select)
{
    BrevixSelectionManager& manager = BrevixSelectionManager::instance();
    const SelectionManager::Flags f = select ? SelectionManager::Select : SelectionManager::Deselect;
    switch (R::kind(key)) {
    case R::Fixture:
    case R::DaliFixture:
        manager.selectFixture(R::id(key), f);
        return false;
    case R::FixtureElement:
        manager.selectFixtureElement(key.elementNumber(), f);
        return false;
    case R::Group:
    case R::PixelMatrix:
    case R::DaliGroup:
        if (!select)
            return true;
        if (R::kind(key) != R::PixelMatrix || (m_flags & PixelMatrixSelectsFixtures))
            selectGroupMembers(key, true);
        return false;
    case R::Pixture: {
        const quint32 container = R::id(key) < 255 ? R::id(key) : 255;
        manager.selectPixture(R::pixtureIndex(key) << 8 | container, f);
        return false;
    }
    case R::ContentTargetInstance:
        manager.selectContentTargetInstance(quint32(key.byte(3)) << 8 | key.byte(4), f);
        return false;
    case R::Adjustment:
        manager.selectAdjustment(R::id(key), f);
        return false;
    case R::Pixtures:
        manager.selectPixtureContainer(R::id(key), f);
        return false;
    case R::PixtureGroup:
        if (!select)
            return true;
        selectPixtureGroupMembers(key, true);
        return false;
    default:
        return false;
    }
}

void BrowserView::selectGroupMembers(FixOrGroupKey key, bool select)
{
    CoverageBits fixtures(FixtureCapacity), elements(FixtureCapacity);
    targetFixtureCoverage(key, fixtures, elements);
    if (fixtures.none() && elements.none())
        return;
    const SelectionManager::Flags f = select ? SelectionManager::Select : SelectionManager::Deselect;
    Batch batch(*this);
    BrevixSelectionManager::instance().selectFixtures(bitsOf(fixtures, FixtureCapacity), f);
    BrevixSelectionManager::instance().selectFixtureElements(bitsOf(elements, FixtureCapacity), f);
}

void BrowserView::selectPixtureGroupMembers(FixOrGroupKey key, bool select)
{
    if (R::kind(key) != R::PixtureGroup)
        return;
    const auto group = Model::findObjectOf<PixtureGroup>(PixtureGroup::ArrayId, R::id(key));
    if (!group || group->members.empty())
        return;
    IdBitset indexes(PixtureCapacity);
    for (quint32 index : group->members)
        if (index < PixtureCapacity)
            indexes.set(index);
    Batch batch(*this);
    BrevixSelectionManager::instance().selectPixtures(
        group->containerId, indexes, select ? SelectionManager::Select : SelectionManager::Deselect);
}

void BrowserView::clearForClick(FixOrGroupKey key)
{
    {
        Batch batch(*this);
        BrevixSelectionManager& manager = BrevixSelectionManager::instance();
        if (R::kind(key) != R::PixelMatrix || (m_flags & PixelMatrixSelectsFixtures))
            manager.clearKind(BrevixSelectionManager::Fixtures);
        manager.clearKind(BrevixSelectionManager::Pixtures);
        manager.clearKind(BrevixSelectionManager::ContentTargetInstances);
        manager.clearKind(BrevixSelectionManager::Adjustments);
    }
    if (!m_selection.isEmpty()) {
        m_cursor.clear();
        m_anchor.clear();
        m_selection.clear();
        viewport()->update();
    }
}

void BrowserView::selectRow(qint64 row, bool clearFirst)
{
    BrowserRowInfo info;
    if (!m_proxy || !m_proxy->rowInfo(row, info) || R::isEmpty(info.key))
        return;
    Batch batch(*this);
    if (clearFirst)
        clearForClick(info.key);
    m_selection.add(info.parentPath, info.key);
    m_anchor.set(m_proxy, row);
    m_cursor = m_anchor;
    publishKey(info.key, true);
    BrevixSelectionManager& manager = BrevixSelectionManager::instance();
    switch (R::kind(info.key)) {
    case R::PixelMatrix:
        manager.selectPixelMatrix(R::id(info.key));
        break;
    case R::DaliInterface:
    case R::DaliGroup:
        manager.selectDaliInterface(R::id(info.key), SelectionManager::Select | SelectionManager::ClearFirst);
        break;
    case R::DaliFixture:
    case R::DaliFixturePatchPoint: {
        qint32 interfaceId = -1;
        // A DALI universe's number is its interface's.
        const auto range = PatchCache::instance().entries().findFixture(R::id(info.key));
        if (range.first != range.second && range.first->universeId >= 0)
            if (const auto universe = Model::findObjectOf<Universe>(Universe::ArrayId, quint32(range.first->universeId)))
                if (universe->getKey().type == Patch::ProtocolDali)
                    interfaceId = qint32(universe->getKey().number);
        if (interfaceId >= 0)
            manager.selectDaliInterface(quint32(interfaceId), SelectionManager::Select | SelectionManager::ClearFirst);
        else
            manager.clearKind(BrevixSelectionManager::DaliInterfaces);
        break;
    }
    case R::Composition:
        manager.selectComposition(R::id(info.key));
        break;
    default:
        break;
    }
}

void BrowserView::deselectRow(qint64 row)
{
    BrowserRowInfo info;
    if (!m_proxy || !m_proxy->rowInfo(row, info) || R::isEmpty(info.key))
        return;
    Batch batch(*this);
    const bool members = publishKey(info.key, false);
    if (m_selection.remove(info.parentPath, info.key))
        m_anchor.clear();
    if (members) {
        // What the remaining rows stand for stays selected.
        CoverageBits fixtures(FixtureCapacity), elements(FixtureCapacity);
        for (const auto& entry : m_selection.entries())
            for (FixOrGroupKey key : entry.second)
                targetFixtureCoverage(key, fixtures, elements);
        BrevixSelectionManager& manager = BrevixSelectionManager::instance();
        manager.selectFixtures(bitsOf(fixtures, FixtureCapacity), SelectionManager::Select | SelectionManager::ClearFirst);
        manager.selectFixtureElements(bitsOf(elements, FixtureCapacity), SelectionManager::Select);
    }
}

void BrowserView::selectRange(qint64 fromRow, qint64 toRow, bool clearFirst)
{
    BrowserRowInfo from;
    if (!m_proxy || !m_proxy->rowInfo(fromRow, from))
        return;
    Batch batch(*this);
    if (clearFirst) {
        clearForClick(FixOrGroupKey());
        m_anchor.set(m_proxy, fromRow);
    }
    const qint64 step = toRow >= fromRow ? 1 : -1;
    for (qint64 row = fromRow;; row += step) {
        BrowserRowInfo info;
        if (m_proxy->rowInfo(row, info) && info.level == from.level) {
            m_selection.add(info.parentPath, info.key);
            publishKey(info.key, true);
        }
        if (row == toRow)
            break;
    }
    m_cursor.set(m_proxy, toRow);
}

void BrowserView::clickRow(qint64 row, const BrowserRowInfo& info, Qt::MouseButton button,
                           Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::AltModifier) {
        const quint8 k = R::kind(info.key);
        if (k == R::Group || k == R::PixelMatrix)
            selectGroupMembers(info.key, false);
        else if (k == R::PixtureGroup)
            selectPixtureGroupMembers(info.key, false);
        viewport()->update();
        return;
    }
    {
        Batch batch(*this);
        const bool selected = isRowSelected(info);
        const bool control = modifiers & Qt::ControlModifier;
        if (modifiers & Qt::ShiftModifier) {
            if (m_anchor.hasKey()) {
                if (info.parentPath != m_anchor.parentPath)
                    selectRow(row, true);
                else
                    selectRange(m_anchor.row, row, !control);
            } else {
                selectRow(row, !control);
            }
        } else if (control) {
            if (selected) {
                const bool isGroup = R::kind(info.key) == R::Group;
                if (!isGroup || !info.hasVisibleChildren
                    || BrevixSelectionManager::instance().allGroupContentsSelected(R::id(info.key))) {
                    deselectRow(row);
                } else {
                    publishKey(info.key, true);
                    m_anchor.set(m_proxy, row);
                }
            } else {
                selectRow(row, false);
            }
        } else if (selected) {
            m_pendingClickRow = button == Qt::LeftButton ? row : -1;
        } else {
            selectRow(row, true);
        }
    }
    viewport()->update();
}

void BrowserView::onSelectionManagerChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    static const quint32 watched[] = {BrevixSelectionManager::Fixtures, BrevixSelectionManager::FixtureElements,
                                      BrevixSelectionManager::PixelMatrices,
                                      BrevixSelectionManager::ContentTargetInstances,
                                      BrevixSelectionManager::Adjustments, BrevixSelectionManager::Pixtures};
    const bool touched = std::any_of(std::begin(watched), std::end(watched), [&](quint32 kind) {
        return deselected.contains(kind) || selected.contains(kind);
    });
    if (touched && !m_publishing && !m_selection.isEmpty()) {
        m_selection.clear();
        m_cursor.clear();
        m_anchor.clear();
    }
    viewport()->update();
}

void BrowserView::onArrayChanged(const Archive::ArrayChangeSignal& change)
{
    if (change.arrayId != FixtureInstanceArray || !(m_flags & HoverTracking) || !change.changes)
        return;
    const bool addedOrRemoved = std::any_of(change.changes->begin(), change.changes->end(),
                                            [](const Archive::ArrayObjectChange& c) { return !c.newObject() || !c.oldObject(); });
    if (addedOrRemoved)
        viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse

void BrowserView::moveCursor(int delta, Qt::KeyboardModifiers modifiers)
{
    if (!m_cursor.hasKey() || !m_proxy)
        return;
    qint64 target = m_cursor.row + delta;
    target = delta < 0 ? std::max<qint64>(0, target) : std::min<qint64>(qint64(m_proxy->rowCount()) - 1, target);
    if (target == m_cursor.row)
        return;
    m_cursor.set(m_proxy, target);
    if (m_cursor.hasKey()) {
        if (!(modifiers & Qt::ControlModifier))
            selectRow(target, !(modifiers & Qt::ShiftModifier));
        ensureRowVisible(target);
    }
    viewport()->update();
}

void BrowserView::keyPressEvent(QKeyEvent* event)
{
    if (!m_proxy) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        if (m_cursor.row >= 0) {
            if (m_selection.isSelected(m_cursor.parentPath, m_cursor.key))
                deselectRow(m_cursor.row);
            else
                selectRow(m_cursor.row, !(event->modifiers() & Qt::ControlModifier));
            viewport()->update();
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Deleting rows goes through the view's actions.
        break;
    case Qt::Key_Left:
        if (m_cursor.row >= 0)
            m_proxy->setRowExpanded(m_cursor.row, BrowserModelExpansion::Collapse);
        break;
    case Qt::Key_Right:
        if (m_cursor.row >= 0)
            m_proxy->setRowExpanded(m_cursor.row, BrowserModelExpansion::Expand);
        break;
    case Qt::Key_Up:
        moveCursor(-1, event->modifiers());
        break;
    case Qt::Key_Down:
        moveCursor(+1, event->modifiers());
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BrowserView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_rowHeight->endZoomGesture();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void BrowserView::press(QMouseEvent* event, bool doubleClick)
{
    if (!m_proxy)
        return;
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPointF pos = event->position();
    const BrowserRowGeometry::Hit hit =
        m_geometry.hitTest(m_geometry.contentY(m_scrollOffset, viewport()->height(), pos.y()), false);
    if (hit.row < 0) {
        clearForClick(FixOrGroupKey());
        return;
    }
    BrowserRowInfo info;
    if (!m_proxy->rowInfo(hit.row, info))
        return;
    if (pos.x() < (info.level + 1) * ds(Indent)) {
        if (event->button() == Qt::LeftButton)
            m_proxy->setRowExpanded(hit.row, BrowserModelExpansion::Toggle);
        return;
    }
    if (doubleClick) {
        ensureRowVisible(hit.row);
        if (!isRowSelected(info))
            selectRow(hit.row, true);
        return;
    }
    clickRow(hit.row, info, event->button(), event->modifiers());
    m_pressPosition = pos.toPoint();
}

void BrowserView::mousePressEvent(QMouseEvent* event) { press(event, false); }

void BrowserView::mouseDoubleClickEvent(QMouseEvent* event) { press(event, true); }

void BrowserView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_proxy || !(m_flags & HoverTracking) || event->buttons() != Qt::NoButton)
        return;
    const QPointF pos = event->position();
    const auto hit = m_geometry.hitTest(m_geometry.contentY(m_scrollOffset, viewport()->height(), pos.y()), false);
    BrowserRowInfo info;
    if (hit.row < 0 || !m_proxy->rowInfo(hit.row, info))
        return;
    qint32 candidate = BrowserModelProxy::fixtureIdOf(info);
    const double x0 = info.level * ds(Indent) + ds(TextStart);
    if (candidate >= 0 && !(pos.x() >= x0 && pos.x() < x0 + ds(IconSize)))
        candidate = -1;
    m_hoveredFixture = candidate;
}

void BrowserView::mouseReleaseEvent(QMouseEvent* event)
{
    m_autoScroll->stop(AutoScrollController::Both);
    if (!m_proxy)
        return;
    if (m_pendingClickRow >= 0) {
        selectRow(m_pendingClickRow, true);
        viewport()->update();
    }
    m_pendingClickRow = -1;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Events

bool BrowserView::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        buildPaintResources();
        viewport()->update();
        return true;
    }
    if (event->type() == QEvent::StyleChange) {
        loadIcons();
        viewport()->update();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void BrowserView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_rowHeight->setBaseFromFont(font());
        m_geometry.rebuild(m_proxy);
        updateScrollRange();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

bool BrowserView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        return toolTip(static_cast<QHelpEvent*>(event));
    if (event->type() == QEvent::Leave) {
        if ((m_flags & HoverTracking) && m_hoveredFixture >= 0)
            m_hoveredFixture = -1;
        m_rowHeight->endZoomGesture();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Painting

void BrowserView::buildPaintResources()
{
    const QPalette& p = palette();
    m_background = p.brush(QPalette::Current, QPalette::Base);
    m_selectedRow = p.brush(QPalette::Active, QPalette::Highlight);
    m_gap = p.brush(QPalette::Active, QPalette::Button);
    m_dropDot = QBrush(Qt::red);
    m_selectedElsewhere = QPen(Qt::red);
    m_highlight = QPen(p.color(QPalette::Current, QPalette::LinkVisited));
    m_markerOnLayout = QPen(p.color(QPalette::Current, QPalette::Text));
    m_markerElsewhere = QPen(p.color(QPalette::Current, QPalette::Mid));
    m_line = QPen(p.color(QPalette::Current, QPalette::Mid));
    m_frame = QPen(p.color(QPalette::Current, QPalette::Button));
    m_focus = QPen(QBrush(p.color(QPalette::Current, QPalette::WindowText)), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    m_drop = QPen(QBrush(Qt::red), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    m_text = QPen(p.color(QPalette::Active, QPalette::Text));
    m_selectedText = QPen(p.color(QPalette::Active, QPalette::HighlightedText));
}

void BrowserView::loadIcons()
{
    static const char* const files[IconCount] = {
        "vlmr:/icons/browser_expand.svg",         "vlmr:/icons/browser_collapse.svg",
        ":/icons/browser_expand.svg",             ":/icons/browser_collapse.svg",
        "vlmr:/icons/browser_visible.svg",        "vlmr:/icons/browser_adjustment.svg",
        "vlmr:/icons/browser_adjustment_root.svg", "vlmr:/icons/browser_audio.svg",
        "vlmr:/icons/browser_composition.svg",    "vlmr:/icons/browser_content_target.svg",
        "vlmr:/icons/browser_controller.svg",     "vlmr:/icons/browser_group.svg",
        "vlmr:/icons/browser_group.svg",          "vlmr:/icons/browser_fixture.svg",
        "vlmr:/icons/browser_patch_point.svg",    "vlmr:/icons/browser_pixel_matrix.svg",
        "vlmr:/icons/browser_rgb_fixture.svg",    "vlmr:/icons/browser_mover.svg",
        "vlmr:/icons/browser_qmz.svg"};
    for (int i = 0; i < IconCount; ++i) {
        m_icons[i] = QIcon();
        m_icons[i].addFile(QString::fromLatin1(files[i]));
    }
}

const QIcon* BrowserView::iconFor(FixOrGroupKey key) const
{
    switch (R::kind(key)) {
    case R::Fixture:
    case R::FixtureElement:
    case R::DaliFixture:
        return &m_icons[FixtureIcon];
    case R::Group:
    case R::DaliInterface:
    case R::DaliGroup:
    case R::Pixtures:
    case R::PixtureGroup:
        return &m_icons[GroupIcon];
    case R::PixelMatrix:
        return &m_icons[PixelMatrixIcon];
    case R::SceneTrack:
        return &m_icons[MoverIcon];
    case R::FixturePatchPoint:
    case R::PixturePatchPoint:
        return &m_icons[PatchPointIcon];
    case R::Controller: {
        const auto controller = Model::findObjectOf<Controller>(Controller::ArrayId, R::id(key));
        const bool qmz = controller && (controller->getType() == 4 || controller->getType() == 5);
        return &m_icons[qmz ? QmzIcon : ControllerIcon];
    }
    case R::Pixture:
        return &m_icons[RgbFixtureIcon];
    case R::Composition:
        return &m_icons[CompositionIcon];
    case R::ContentTarget:
    case R::ContentTargetInstance:
        return &m_icons[ContentTargetIcon];
    case R::Adjustments:
        return &m_icons[AdjustmentRootIcon];
    case R::Adjustment:
        return &m_icons[AdjustmentIcon];
    case R::Audio:
        return &m_icons[AudioIcon];
    default:
        return nullptr;
    }
}

bool BrowserView::isSelectedElsewhere(FixOrGroupKey key) const
{
    const BrevixSelectionManager& manager = BrevixSelectionManager::instance();
    switch (R::kind(key)) {
    case R::Fixture:
    case R::DaliFixture:
        return manager.isSelected(BrevixSelectionManager::Fixtures, R::id(key));
    case R::FixtureElement:
        return manager.isSelected(BrevixSelectionManager::FixtureElements, key.elementNumber());
    case R::Composition:
        return manager.isSelected(BrevixSelectionManager::Compositions, R::id(key));
    case R::ContentTargetInstance:
        return manager.isSelected(BrevixSelectionManager::ContentTargetInstances,
                                  quint32(key.byte(3)) << 8 | key.byte(4));
    case R::Adjustment:
        return manager.isSelected(BrevixSelectionManager::Adjustments, R::id(key));
    default:
        return false;
    }
}

QRect BrowserView::rowRect(qint64 row) const
{
    for (BrowserRowWalk walk(m_geometry, m_scrollOffset, viewport()->height()); walk.isValid(); walk.advance())
        if (!walk.isGap() && walk.row() == row)
            return QRect(0, int(walk.y()), viewport()->width(), int(walk.rowHeight()));
    return {};
}

void BrowserView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int w = viewport()->width();
    const int h = viewport()->height();
    painter.fillRect(viewport()->rect(), m_background);
    if (m_proxy) {
        m_elided.clear();
        for (BrowserRowWalk walk(m_geometry, m_scrollOffset, h); walk.isValid(); walk.advance()) {
            const int y = int(walk.y());
            if (walk.isGap()) {
                painter.fillRect(QRect(0, y, w, ds(9)), m_gap);
                painter.setPen(m_line);
                const double half = m_line.widthF() / 2;
                painter.drawLine(QPointF(ds(1) + half, y + ds(9) + half), QPointF(w - half, y + ds(9) + half));
            } else {
                paintRow(painter, walk.row(), y, int(walk.rowHeight()), w);
            }
        }
        if (m_geometry.pinnedHeight() > 0 && m_geometry.totalHeight() > h) {
            painter.setPen(m_line);
            const double y = h - std::ceil(m_geometry.pinnedHeight()) - 1 + m_line.widthF() / 2;
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        }
    }
    painter.setPen(m_frame);
    const double half = m_frame.widthF() / 2;
    painter.drawLine(QPointF(0, half), QPointF(w, half));
    painter.drawLine(QPointF(half, 0), QPointF(half, h));
}

void BrowserView::paintRow(QPainter& painter, qint64 row, int t, int h, int w)
{
    BrowserRowInfo info;
    if (!m_proxy->rowInfo(row, info))
        return;
    const int d = info.level;
    const FixOrGroupKey k = info.key;
    const bool selected = m_selection.isSelected(info.parentPath, k);
    const QRect rect(ds(1), t, w - 1 - ds(1), h);
    painter.fillRect(rect, selected ? m_selectedRow : m_background);

    const QColor tag = m_proxy->rowColour(info.parentPath, k);
    if (tag.isValid()) {
        painter.fillRect(QRect(rect.left(), t, ds(TagBarWidth), h), tag);
        painter.fillRect(QRect(rect.left(), t + h - ds(TagStripHeight), rect.width(), ds(TagStripHeight)), tag);
    }
    if (m_cursor.row == row && m_cursor.key == k) {
        painter.setPen(m_focus);
        painter.setBrush(Qt::NoBrush);
        const double pw = m_focus.widthF();
        painter.drawRect(QRectF(ds(1) + 0.5 * pw + ds(1), t + 0.5 * pw + ds(1), (w - ds(1)) - pw - ds(2),
                                h - pw - ds(3)));
    }

    QPen pen = selected ? m_selectedText : m_text;
    PatchCache& patch = PatchCache::instance();
    if (isSelectedElsewhere(k))
        pen = m_selectedElsewhere;
    else if ((m_flags & HighlightPatched) && patch.isPatched(k))
        pen = m_highlight;
    else if ((m_flags & HighlightPatchedInSelection) && patch.isPatchedOnHighlightedController(k))
        pen = m_highlight;
    else if ((m_flags & HighlightProgrammed) && m_proxy->isRowProgrammed(k, !info.expanded))
        pen = m_highlight;

    QFont f = font();
    const int base = std::max(1, int(m_rowHeight->baseHeight()));
    const double ratio = double(h) / base;
    if (ratio >= 3)
        f.setPointSizeF(f.pointSizeF() * 1.5);
    else if (ratio >= 2)
        f.setPointSizeF(f.pointSizeF() * 1.25);
    painter.setFont(f);

    int x = d * ds(Indent) + ds(TextStart);
    const bool isFixtureRow = R::kind(k) == R::Fixture || R::kind(k) == R::DaliFixture;
    if (((m_flags & HoverTracking) && isFixtureRow) || ((m_flags & AdjustmentEye) && R::kind(k) == R::Adjustment))
        x += ds(TextStart) - ds(Indent);
    const bool parentIsGroup = info.parentPath.count() != 0 && FixOrGroupKey(info.parentPath.last()).kind() == R::Group;
    QString text = targetDisplayName(k, parentIsGroup, false);
    const QFontMetrics metrics(f);
    int textWidth = metrics.horizontalAdvance(text);
    if (x + textWidth + ds(2) > w) {
        m_elided[row] = text;
        text = metrics.elidedText(text, Qt::ElideRight, std::max(0, w - x - 2));
        textWidth = std::max(0, w - x - ds(2));
    }
    painter.setPen(pen);
    // Names come from the project: always plain text.
    painter.drawText(QRect(x, t, textWidth, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);

    if (const QIcon* icon = iconFor(k))
        icon->paint(&painter, QRect((d + 1) * ds(Indent), t + (h - ds(IconSize)) / 2, ds(IconSize), ds(IconSize)));

    if ((m_flags & HoverTracking) && isFixtureRow) {
        Usage::Bits instances(FixtureCapacity);
        UsageTracker::markFixtureInstances(R::id(k), instances);
        if (instances.any()) {
            const LayoutManager* layouts = m_engine.layoutManager();
            bool onLayout = false;
            if (layouts && layouts->currentLayout() >= 0) {
                const auto placed = UsageTracker::instancesOnLayout(layouts->currentLayout());
                onLayout = placed->size() == instances.size() ? placed->intersects(instances) : false;
                if (placed->size() != instances.size())
                    for (auto i = instances.find_first(); i != instances.npos && !onLayout; i = instances.find_next(i))
                        onLayout = i < placed->size() && placed->test(i);
            }
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(onLayout ? m_markerOnLayout : m_markerElsewhere);
            painter.setBrush(Qt::NoBrush);
            const double cx = d * ds(Indent) + ds(TextStart) + ds(IconSize) / 2;
            const double cy = t + h / 2;
            const double r = ds(3.5);
            if (instances.count() == 1) {
                painter.drawEllipse(QPointF(cx, cy), r, r);
            } else {
                painter.drawEllipse(QPointF(cx - ds(2), cy), r, r);
                painter.drawEllipse(QPointF(cx + ds(2), cy), r, r);
            }
            painter.restore();
        }
    }

    if (info.hasVisibleChildren) {
        const bool plain = d == 0 && tag.isValid();
        const QIcon& icon = m_icons[info.expanded ? (plain ? PlainCollapseIcon : CollapseIcon)
                                                  : (plain ? PlainExpandIcon : ExpandIcon)];
        icon.paint(&painter, QRect(d * ds(Indent) + (ds(Indent) - ds(ExpanderSize)) / 2, t + (h - ds(ExpanderSize)) / 2,
                                   ds(ExpanderSize), ds(ExpanderSize)));
    }

    painter.setPen(m_line);
    const double half = m_line.widthF() / 2;
    painter.drawLine(QPointF(ds(1) + half, t + h - 1 + half), QPointF(w - half, t + h - 1 + half));
}

bool BrowserView::toolTip(QHelpEvent* event)
{
    QRect zone;
    QString text;
    if (m_proxy) {
        const auto hit =
            m_geometry.hitTest(m_geometry.contentY(m_scrollOffset, viewport()->height(), event->pos().y()), false);
        BrowserRowInfo info;
        if (hit.row >= 0 && m_proxy->rowInfo(hit.row, info)) {
            const QRect row = rowRect(hit.row);
            int x0 = info.level * ds(Indent) + ds(TextStart);
            int textStart = x0;
            const bool isFixtureRow = R::kind(info.key) == R::Fixture || R::kind(info.key) == R::DaliFixture;
            if ((m_flags & HoverTracking) && isFixtureRow) {
                textStart = x0 + ds(TextStart) - ds(Indent);
                if (event->pos().x() >= x0 && event->pos().x() < x0 + ds(IconSize)) {
                    Usage::Bits instances(FixtureCapacity);
                    UsageTracker::markFixtureInstances(R::id(info.key), instances);
                    const LayoutManager* layouts = m_engine.layoutManager();
                    const qint32 layout = layouts ? layouts->currentLayout() : -1;
                    qint64 onLayout = 0;
                    if (layout >= 0) {
                        const auto placed = UsageTracker::instancesOnLayout(layout);
                        for (auto i = instances.find_first(); i != instances.npos; i = instances.find_next(i))
                            onLayout += i < placed->size() && placed->test(i) ? 1 : 0;
                    }
                    text = tr("%n instance(s) with %1 on %2", nullptr, int(instances.count()))
                               .arg(onLayout)
                               .arg(layout >= 0 ? layoutDisplayName(quint32(layout)) : QString());
                    zone = QRect(x0, row.top(), ds(IconSize), row.height());
                }
            }
            if (text.isEmpty() && event->pos().x() >= textStart) {
                const auto it = m_elided.find(hit.row);
                if (it != m_elided.end()) {
                    // Project names are shown as they are, never as markup.
                    text = QStringLiteral("<qt>%1</qt>").arg(it->second.toHtmlEscaped());
                    zone = QRect(textStart, row.top(), viewport()->width() - textStart, row.height());
                }
            }
        }
    }
    if (!zone.isNull() && !text.isEmpty()) {
        QToolTip::showText(event->globalPos(), text, viewport(), zone);
        event->accept();
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return QAbstractScrollArea::viewportEvent(event);
}
