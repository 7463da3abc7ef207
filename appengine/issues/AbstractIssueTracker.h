#pragma once
// The generic half of the issue checker: the issue map, the set of objects awaiting a re-check,
// the 2000 ms batch timer, what each publication added, changed and removed, the issues model
// and the "Show Issues..." action. A subclass says how one object is checked and titled.
//
// Changes never check anything themselves: they mark objects pending and start the timer; the
// batch re-checks every pending object once and publishes once. GUI thread only.

#include "appengine/issues/IssuesModel.h"
#include "appengine/issues/ObjectIssues.h"

#include <QtCore/QObject>

class QAction;
class QWidget;

namespace Archive {
class ArrayChangeSignal;
struct ArrayObjectChange;
}

class AbstractIssueTracker : public QObject {
    Q_OBJECT
public:
    static constexpr int BatchDelayMs = 2000;

    explicit AbstractIssueTracker(QObject* parent = nullptr);
    ~AbstractIssueTracker() override;

    void activateProject();
    void deactivateProject();
    bool isActive() const { return m_active; }

    bool hasObjectIssues(quint32 arrayId, quint32 objectId) const;
    // A copy; an empty record (target unset) when the object has no issue.
    ObjectIssues objectIssues(quint32 arrayId, quint32 objectId) const;
    const IssueMap& issues() const { return m_issues; }
    const PendingIssueTags& pendingTags() const { return m_pending; }
    IssuesModel* model() const { return m_model; }
    QAction* showIssuesAction() const { return m_action; }
    bool isBatchTimerRunning() const { return m_timerId != 0; }

    // Stores the record under (0, array, object) with the subclass's title, or removes the entry
    // when it has no message; nothing is published yet.
    void setObjectIssues(quint32 arrayId, quint32 objectId, ObjectIssues issues);
    // Drops the tag from the pending set and removes its issue.
    void clearObjectIssues(const Archive::ObjectTag& tag);
    void markPending(const Archive::ObjectTag& tag, bool on = true);
    void startBatchTimer();
    // Created objects are queued, deleted ones lose their issue at once, modified ones go through
    // objectModified (when asked) and are queued.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal, bool withModifiedHook);
    // Emits issuesChanged when anything changed since the last publication and updates the action.
    void publishChanges();
    // Runs the pending batch now, as the timer would.
    void runBatch();
    // Shows or hides the action from the issue map and the notices.
    void updateAction();

signals:
    void issuesChanged(const IssueIdSets& added, const IssueIdSets& changed, const IssueIdSets& removed);

protected:
    virtual bool hasNotices() const { return false; }
    virtual void runGlobalChecks() {}
    virtual void checkObject(const Archive::ObjectTag& tag) = 0;
    virtual void objectModified(quint32 arrayId, const Archive::ArrayObjectChange& change, quint32 objectId);
    virtual void disconnectFromProject() {}
    virtual void connectToProject() {}
    virtual QString issueTitle(const Archive::ObjectTag& tag, const ObjectIssues& issues) const = 0;

    // The issues panel the action shows; the tracker keeps the action either way.
    void setPanelWidget(QWidget* panel);

    void timerEvent(QTimerEvent* event) override;

private:
    void removeEntry(const Archive::ObjectTag& tag);

    IssueMap m_issues;
    PendingIssueTags m_pending;
    IssueIdSets m_added;
    IssueIdSets m_changed;
    IssueIdSets m_removed;
    int m_timerId = 0;
    bool m_active = false;
    bool m_inBatch = false;
    IssuesModel* m_model;
    QAction* m_action;
};
