#pragma once
// The project browser of a main window: a scroll area that shows the visible rows of one browser
// mode's proxy and paints them itself. The main window switches it to the mode of its current
// view (setMode); the view keeps its own row selection (keys grouped by the path of their
// parent), publishes it to the application's selection manager in one batch per user action,
// scrolls (in the Timeline mode together with the timeline lanes through the scroll tracker),
// zooms the shared row height with Control+wheel and answers the keyboard. GUI thread only.

#include "browser/BrowserModelProxy.h"
#include "browser/BrowserRowGeometry.h"

#include <QtGui/QBrush>
#include <QtGui/QIcon>
#include <QtGui/QPen>
#include <QtWidgets/QAbstractScrollArea>

#include <map>
#include <memory>
#include <vector>

class AutoScrollController;
class BrevixAppEngine;
class BrowserRowHeight;
class BrowserScrollTracker;
class IdChangeSet;
class QHelpEvent;

namespace Archive {
class ArrayChangeSignal;
}

// The browser's own selected rows: per parent path, the keys in the order they were added, and
// the mask of the row kinds selected.
class BrowserRowSelection {
public:
    using Keys = std::vector<FixOrGroupKey>;
    using Entries = std::map<BrowserModelPath, Keys>;

    // False when the key is there already.
    bool add(const BrowserModelPath& parentPath, FixOrGroupKey key);
    // False when it was not there; an entry left empty goes.
    bool remove(const BrowserModelPath& parentPath, FixOrGroupKey key);
    bool isSelected(const BrowserModelPath& parentPath, FixOrGroupKey key) const;
    void clear();
    bool isEmpty() const { return m_entries.empty(); }
    const Entries& entries() const { return m_entries; }
    Entries& entries() { return m_entries; }
    void invalidateMask() { m_maskValid = false; }
    quint32 kindMask() const;
    // The key when exactly one path holds exactly one key.
    std::optional<FixOrGroupKey> singleKey() const;

private:
    Entries m_entries;
    mutable quint32 m_mask = 0;
    mutable bool m_maskValid = true;
};

class BrowserView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Mode flags per browser mode (8: no browser).
    static constexpr quint32 ModeFlags[BrowserModelProxy::NoBrowser + 1] = {
        0x712727, 0x614707, 0x020410, 0x701527, 0x600408, 0x601408, 0x700707, 0x708307, 0};
    enum ModeFlag : quint32 {
        OwnScrollBar = 0x400,
        HighlightPatched = 0x1000,
        HighlightPatchedInSelection = 0x2000,
        HighlightProgrammed = 0x8000,
        HoverTracking = 0x10000,
        AdjustmentEye = 0x20000,
        PixelMatrixSelectsFixtures = 0x100000,
    };
    // Device-independent sizes of the row layout.
    static constexpr int Indent = 18;
    static constexpr int TextStart = 39;
    static constexpr int IconSize = 16;
    static constexpr int ExpanderSize = 9;
    static constexpr int TagBarWidth = 15;
    static constexpr int TagStripHeight = 3;

    // A row remembered across rebuilds by its parent path and key.
    struct RowRef {
        qint64 row = -1;
        BrowserModelPath parentPath;
        FixOrGroupKey key;
        void clear() { *this = RowRef(); }
        void set(const BrowserModelProxy* proxy, qint64 row);
        void reResolve(const BrowserModelProxy* proxy);
        bool hasKey() const { return key.kind() != 0; }
    };

    explicit BrowserView(BrevixAppEngine& engine, QWidget* parent = nullptr);
    ~BrowserView() override;

    QSize sizeHint() const override { return {196, 100}; }
    QSize minimumSizeHint() const override { return {196, 100}; }

    void setMode(int mode, BrowserModelProxy* proxy);
    int mode() const { return m_mode; }
    quint32 modeFlags() const { return m_flags; }
    BrowserModelProxy* proxy() const { return m_proxy; }
    // The Timeline mode's browser scrolls with the timeline lanes through this tracker.
    void setScrollTracker(BrowserScrollTracker* tracker) { m_tracker = tracker; }

    bool ensureRowVisible(qint64 row);
    void selectRow(qint64 row, bool clearFirst);
    void deselectRow(qint64 row);
    void selectRange(qint64 fromRow, qint64 toRow, bool clearFirst);
    void clickRow(qint64 row, const BrowserRowInfo& info, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool isRowSelected(const BrowserRowInfo& info) const { return m_selection.isSelected(info.parentPath, info.key); }
    void updateScrollRange();
    void zoomRowsAt(const QWheelEvent& event);

    // A selection change made elsewhere clears the browser's own selection.
    void onSelectionManagerChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // Fixture instances added or removed: the instance markers change.
    void onArrayChanged(const Archive::ArrayChangeSignal& change);

    const BrowserRowSelection& rowSelection() const { return m_selection; }
    const RowRef& cursorRow() const { return m_cursor; }
    const RowRef& anchorRow() const { return m_anchor; }
    const BrowserRowGeometry& geometry() const { return m_geometry; }
    BrowserRowHeight& rowHeight() const { return *m_rowHeight; }
    int scrollOffset() const { return m_scrollOffset; }
    qint32 hoveredFixture() const { return m_hoveredFixture; }
    const std::map<qint64, QString>& elidedTexts() const { return m_elided; }
    // The viewport rectangle of a visible row (null when it is not shown).
    QRect rowRect(qint64 row) const;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Batch;

    void rowsChanged();
    void rowHeightChanged();
    void buildPaintResources();
    void loadIcons();
    void setVerticalValue(qint64 value);
    bool publishKey(FixOrGroupKey key, bool select);
    void selectGroupMembers(FixOrGroupKey key, bool select);
    void selectPixtureGroupMembers(FixOrGroupKey key, bool select);
    void clearForClick(FixOrGroupKey key);
    void moveCursor(int delta, Qt::KeyboardModifiers modifiers);
    void press(QMouseEvent* event, bool doubleClick);
    void paintRow(QPainter& painter, qint64 row, int top, int height, int width);
    bool isSelectedElsewhere(FixOrGroupKey key) const;
    const QIcon* iconFor(FixOrGroupKey key) const;
    bool toolTip(QHelpEvent* event);
    void setAutoScrollSteps();

    BrevixAppEngine& m_engine;
    BrowserModelProxy* m_proxy = nullptr;
    BrowserRowHeight* m_rowHeight;
    std::unique_ptr<BrowserRowHeight> m_ownRowHeight;
    BrowserRowGeometry m_geometry;
    int m_mode = BrowserModelProxy::NoBrowser;
    quint32 m_flags = 0;
    qint32 m_hoveredFixture = -1;
    int m_scrollOffset = 0;
    AutoScrollController* m_autoScroll;
    RowRef m_cursor;
    RowRef m_anchor;
    BrowserRowSelection m_selection;
    qint64 m_pendingClickRow = -1;
    QPoint m_pressPosition;
    bool m_publishing = false;
    bool m_overscrolled = false;
    BrowserScrollTracker* m_tracker = nullptr;
    std::map<qint64, QString> m_elided;
    QMetaObject::Connection m_rowsConnection;
    std::vector<QMetaObject::Connection> m_patchConnections;

    // Paint resources.
    QBrush m_background, m_selectedRow, m_gap, m_dropDot;
    QPen m_selectedElsewhere, m_highlight, m_markerOnLayout, m_markerElsewhere, m_line, m_frame, m_focus, m_drop,
        m_text, m_selectedText;
    enum IconSlot {
        ExpandIcon, CollapseIcon, PlainExpandIcon, PlainCollapseIcon, VisibleIcon, AdjustmentIcon,
        AdjustmentRootIcon, AudioIcon, CompositionIcon, ContentTargetIcon, ControllerIcon, GroupIcon,
        FolderGroupIcon, FixtureIcon, PatchPointIcon, PixelMatrixIcon, RgbFixtureIcon, MoverIcon, QmzIcon,
        IconCount
    };
    QIcon m_icons[IconCount];
};
