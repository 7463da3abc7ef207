#pragma once
// What one browser mode shows of the browser tree: the flat list of its visible rows in tree
// order, grouped into sections (one per top-level row with at least one visible row below it).
// A row is visible when its kind is admitted by the mode's row-kind flags (narrowed by the
// current layout, controller and timeline, two GUI features and "Hide Unused Rows") and every
// row above it is expanded.
//
// The proxy is no Qt item model: it keeps runs of consecutive sibling rows (segments) instead of
// a record per row, computes a row's key on demand from its parent and child row number, and
// tells its users of a new row list with rowCountChanged. A proxy that no view shows does not
// rebuild; it marks itself dirty and rebuilds once when a view attaches. The timeline view reads
// the Timeline mode's proxy for its lanes without attaching. GUI thread only.

#include "browser/BrowserModel.h"

#include <QtCore/QObject>
#include <QtGui/QColor>

#include <functional>
#include <map>
#include <vector>

// What a view needs to show one row.
struct BrowserRowInfo {
    qint32 level = 0;                          // 0 for a child of a top-level row
    const BrowserModelNode* parent = nullptr;  // the node of the row's parent
    BrowserModelPath parentPath;               // top-level key first; the row's path adds `key`
    FixOrGroupKey key;
    bool hasVisibleChildren = false;
    bool expanded = false;                     // false whenever hasVisibleChildren is
};

class BrowserModelProxy : public QObject, public GuiFeatureListener {
    Q_OBJECT
public:
    static constexpr int ModeCount = 8;
    // The browser mode of views that show no browser.
    static constexpr int NoBrowser = 8;
    static constexpr int TimelineMode = 7;
    static constexpr int AdditionalTargetsFeature = 35;
    static constexpr int TimelineAudioFeature = 32;

    // Row-kind flags per browser mode: Layout, Mapping (pixel matrices), Mapping (compositions),
    // Patch, DALI (its mode 1), DALI (its mode 0), Scene, Timeline.
    static constexpr quint32 RowKindFlags[ModeCount] = {0x015F, 0x004F, 0x6C00, 0x0037,
                                                        0x0301, 0x0321, 0x034F, 0x97CF};

    struct Section {
        quint32 firstRow = 0;
        qint32 groupId = -1;  // the 16-bit id of the top-level row's group key
    };

    // (row key, deep: count what lies below the row) -> the current timeline programs it.
    using ProgrammedRowTest = std::function<bool(FixOrGroupKey key, bool deep)>;

    // The browser model must exist already (the proxy follows its signals); without one the
    // proxy shows no rows.
    BrowserModelProxy(int mode, GuiFeaturesManager& features, QObject* parent = nullptr);
    ~BrowserModelProxy() override;

    int mode() const { return m_mode; }
    quint32 rowKindFlags() const { return m_flags; }

    void attach();
    void detach();
    int attachCount() const { return m_attachCount; }
    bool isDirty() const { return m_dirty; }

    // Rebuilds the row list when a view shows the proxy; otherwise only marks it dirty.
    void invalidate();

    void setCurrentLayout(qint32 layoutId);
    void setCurrentController(qint32 controllerId);
    void setCurrentTimeline(qint32 timelineId);
    void setHideUnusedRows(bool on);
    qint32 currentLayout() const { return m_layout; }
    qint32 currentController() const { return m_controller; }
    qint32 currentTimeline() const { return m_timeline; }
    bool isVideoController() const { return m_videoController; }

    // The timeline view's programmed-row test that "Hide Unused Rows" applies; without one no
    // row counts as programmed.
    void setProgrammedRowTest(ProgrammedRowTest test) { m_programmed = std::move(test); }
    bool isRowProgrammed(FixOrGroupKey key, bool deep) const { return m_programmed && m_programmed(key, deep); }

    quint32 rowCount() const { return m_rowCount; }
    quint32 audioRowCount() const { return m_audioRowCount; }
    const std::vector<Section>& sections() const { return m_sections; }
    // The last section whose first row is at most `row`; -1 for a row past the rows.
    int sectionOfRow(qint64 row) const;
    // Fills `info` for a visible row; leaves it untouched (and answers false) otherwise.
    bool rowInfo(qint64 row, BrowserRowInfo& info) const;
    // The key of a visible row; the empty key otherwise.
    FixOrGroupKey rowKey(qint64 row) const;
    // The visible row showing `key` below the row named by `parentPath`; -1 when none.
    qint64 rowOf(const BrowserModelPath& parentPath, FixOrGroupKey key) const;

    bool acceptsKey(FixOrGroupKey key) const;
    // Whether every key of the path is an accepted child of the key before it, from the root;
    // collapsed rows on the way do not matter.
    bool isPathVisible(const BrowserModelPath& path) const;
    bool isExpanded(const BrowserModelPath& path) const;
    void expandPathIfVisible(const BrowserModelPath& path, int mode);
    // Expands (0), collapses (1) or toggles (2) a visible row that has children.
    void setRowExpanded(qint64 row, int mode);
    // Drops from `keys` every key that is not an accepted child row of `parentKey`, keeping the
    // order of the others.
    void retainVisibleChildren(FixOrGroupKey parentKey, std::vector<FixOrGroupKey>& keys) const;
    // The first row of the audio section while "Pin audio rows" is on; -1 otherwise.
    qint64 pinnedAudioRow() const;
    // The colour tag of a row (of the first editable group above it, of its own group, of the
    // first pixture group above it or of its own pixture group); invalid when none.
    QColor rowColour(const BrowserModelPath& parentPath, FixOrGroupKey key) const;
    // The fixture id of a fixture or DALI fixture row; -1 for other rows.
    static qint32 fixtureIdOf(const BrowserRowInfo& info);

signals:
    void rowCountChanged();

protected:
    void guiFeaturesChanged() override { invalidate(); }

private:
    struct Segment {
        qint32 depth = 0;
        const BrowserModelNode* parent = nullptr;
        FixOrGroupKey parentKey;
        qint32 firstChildRow = 0;
        BrowserModelPath parentPath;
    };

    bool flag(int bit) const { return (m_flags >> bit) & 1u; }
    bool acceptsGroup(quint16 groupId, bool& isFinal) const;
    bool acceptsController(quint16 controllerId, bool& isFinal) const;
    bool hasAcceptedChild(FixOrGroupKey key) const;
    void rebuild();
    // The segment holding a visible row (and the row's child row number).
    const Segment* segmentOf(qint64 row, qint32* childRow) const;
    qint64 segmentEnd(std::map<qint32, Segment>::const_iterator it) const;

    BrowserModel* m_model;
    int m_attachCount = 0;
    // A new proxy has no rows yet: the first view to attach builds them.
    bool m_dirty = true;
    int m_mode;
    quint32 m_flags;
    bool m_hideUnused = false;
    qint32 m_layout = -1;
    qint32 m_controller = -1;
    qint32 m_timeline = -1;
    bool m_videoController = false;
    quint32 m_rowCount = 0;
    quint32 m_audioRowCount = 0;
    std::vector<Section> m_sections;
    std::map<qint32, Segment> m_segments;
    ProgrammedRowTest m_programmed;
};
