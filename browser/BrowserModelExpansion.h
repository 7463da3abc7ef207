#pragma once
// Which rows of the project browser are expanded: one set of row paths for the whole program
// (every browser mode and the timeline lanes show the same rows open), stored in the project's
// browser state shortly after every change so that a project opens as it was saved.
//
// Changes made while the project database delivers a commit to its listeners (rows removed
// with their objects) are held back and told once after the commit (flushPending); user
// actions and the project activation tell at once. Every stored change goes through one
// single-shot 0 ms timer, so all changes made before the event loop runs are stored by one
// edit, and none when the stored set is already equal. GUI thread only.

#include "model/PlanItemMaskState.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <set>

class BrowserModelExpansion : public QObject {
    Q_OBJECT
public:
    using PathSet = std::set<BrowserModelPath>;

    // setExpanded modes.
    enum Mode { Expand = 0, Collapse = 1, Toggle = 2 };

    explicit BrowserModelExpansion(QObject* parent = nullptr);

    bool isExpanded(const BrowserModelPath& path) const { return m_expanded.count(path) != 0; }
    const PathSet& paths() const { return m_expanded; }

    // Paths of fewer than two keys (top-level rows, always open) are ignored entirely. Otherwise
    // tells and schedules a save whether or not the set changed.
    void setExpanded(const BrowserModelPath& path, int mode);
    // Replaces the whole set; an equal set changes, tells and stores nothing.
    void setPaths(const PathSet& paths);
    // Empties the set (nothing for an empty one).
    void clearAll();
    // Empties the set without telling anyone and cancels a save not yet run: the closing
    // project gets nothing written after its deactivation.
    void clearSilently();
    // Drops every path holding the key at any place.
    void removePathsContaining(quint64 key) { removePathsContaining(std::set<quint64>{key}); }
    // Drops every path holding any of the keys.
    void removePathsContaining(const std::set<quint64>& keys);
    // Tells a change held back during a commit.
    void flushPending();
    bool isPending() const { return m_pending; }
    bool isSavePending() const { return m_saveTimer.isActive(); }

signals:
    void changed();

private:
    // Tells at once, or holds it back while this thread delivers a commit.
    void notifyChanged();
    void scheduleSave();
    void save();

    PathSet m_expanded;
    QTimer m_saveTimer;
    bool m_pending = false;
};
