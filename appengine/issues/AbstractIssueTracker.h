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
#include <QtCore/QPointer>
#include <QtGui/QAction>

class QWidget;

namespace Archive {
class ArrayChangeSignal;
struct ArrayObjectChange;
}

class AbstractIssueTracker : public QObject {
    Q_OBJECT
public:
    static constexpr int BatchDelayMs = 2000;

    // What runs the batch delay: the tracker's own coarse timer unless one is set. A clock calls
    // batchClockFired once the delay it was started with has passed; tests step one by hand.
    class BatchClock {
    public:
        virtual ~BatchClock() = default;
        virtual void start(AbstractIssueTracker* tracker, int delayMs) = 0;
        virtual void stop(AbstractIssueTracker* tracker) = 0;
    };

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
    // Runs the batch at once when one is waiting for its timer; otherwise does nothing.
    void checkPendingNow();
    // Shows or hides the action from the issue map and the notices.
    void updateAction();

    // The names the views and the checks use for the calls above.
    void setIssue(quint32 arrayId, quint32 objectId, Issue issue) { setObjectIssues(arrayId, objectId, std::move(issue)); }
    Issue getIssue(quint32 arrayId, quint32 objectId) const { return objectIssues(arrayId, objectId); }
    bool hasIssue(quint32 arrayId, quint32 objectId) const { return hasObjectIssues(arrayId, objectId); }
    void clearObject(const Archive::ObjectTag& tag) { clearObjectIssues(tag); }
    void queueObject(const Archive::ObjectTag& tag, bool on) { markPending(tag, on); }
    void requestCheck() { startBatchTimer(); }
    void flushChanges() { publishChanges(); }
    void updateActionVisibility() { updateAction(); }
    // Uses the action (not owned) for "Show Issues..." in place of the tracker's own: sets its
    // text, icon and tooltip and its visibility.
    void setAction(QAction* action);

    // Null for the tracker's own timer; the clock must outlive the tracker or be unset first.
    void setBatchClock(BatchClock* clock);
    void batchClockFired();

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
    void stopBatchTimer();
    void configureAction(QAction* action);

    IssueMap m_issues;
    PendingIssueTags m_pending;
    IssueIdSets m_added;
    IssueIdSets m_changed;
    IssueIdSets m_removed;
    int m_timerId = 0;
    bool m_active = false;
    bool m_inBatch = false;
    IssuesModel* m_model;
    QPointer<QAction> m_action; // an action set from outside may go before the tracker
    QAction* m_ownAction;
    BatchClock* m_clock = nullptr;
};
