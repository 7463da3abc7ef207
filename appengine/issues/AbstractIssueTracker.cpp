#include "appengine/issues/AbstractIssueTracker.h"

#include "archive/ObjectArray.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtWidgets/QWidgetAction>

namespace {

void addId(IssueIdSets& sets, quint32 arrayId, quint32 objectId)
{
    sets[arrayId].insert(objectId);
}

bool eraseId(IssueIdSets& sets, quint32 arrayId, quint32 objectId)
{
    auto it = sets.find(arrayId);
    if (it == sets.end() || it->second.erase(objectId) == 0)
        return false;
    if (it->second.empty())
        sets.erase(it);
    return true;
}

} // namespace

AbstractIssueTracker::AbstractIssueTracker(QObject* parent)
    : QObject(parent)
    , m_model(new IssuesModel(&m_issues, this))
{
    qRegisterMetaType<IssueIdSets>("IssueIdSets");
    qRegisterMetaType<ObjectIssues>("ObjectIssues");
    qRegisterMetaType<Archive::ObjectTag>("Archive::ObjectTag");
    auto* action = new QWidgetAction(this);
    configureAction(action);
    action->setVisible(false);
    m_action = action;
    m_ownAction = action;
}

AbstractIssueTracker::~AbstractIssueTracker()
{
    stopBatchTimer();
}

void AbstractIssueTracker::configureAction(QAction* action)
{
    action->setText(tr("Show Issues..."));
    action->setIcon(QIcon(QStringLiteral("vlmr:/icons/issue_warning.svg")));
    action->setToolTip(tr("Open the list of outstanding issues"));
}

void AbstractIssueTracker::setAction(QAction* action)
{
    m_action = action ? action : m_ownAction;
    configureAction(m_action);
    updateAction();
}

void AbstractIssueTracker::setPanelWidget(QWidget* panel)
{
    static_cast<QWidgetAction*>(m_ownAction)->setDefaultWidget(panel);
}

void AbstractIssueTracker::setBatchClock(BatchClock* clock)
{
    const bool running = m_timerId != 0;
    stopBatchTimer();
    m_clock = clock;
    if (running)
        startBatchTimer();
}

void AbstractIssueTracker::stopBatchTimer()
{
    if (m_timerId == 0)
        return;
    if (m_clock)
        m_clock->stop(this);
    else
        killTimer(m_timerId);
    m_timerId = 0;
}

void AbstractIssueTracker::batchClockFired()
{
    if (m_clock && m_timerId != 0)
        runBatch();
}

void AbstractIssueTracker::checkPendingNow()
{
    if (m_timerId != 0)
        runBatch();
}

void AbstractIssueTracker::activateProject()
{
    m_active = true;
    connectToProject();
    publishChanges();
}

void AbstractIssueTracker::deactivateProject()
{
    stopBatchTimer();
    disconnectFromProject();
    m_active = false;
    m_model->clear();
    m_pending.clear();
    m_issues.clear();
    m_added.clear();
    m_changed.clear();
    m_removed.clear();
    updateAction();
}

bool AbstractIssueTracker::hasObjectIssues(quint32 arrayId, quint32 objectId) const
{
    return m_issues.count(issueTag(arrayId, objectId)) != 0;
}

ObjectIssues AbstractIssueTracker::objectIssues(quint32 arrayId, quint32 objectId) const
{
    auto it = m_issues.find(issueTag(arrayId, objectId));
    return it == m_issues.end() ? ObjectIssues{} : it->second;
}

void AbstractIssueTracker::setObjectIssues(quint32 arrayId, quint32 objectId, ObjectIssues issues)
{
    const Archive::ObjectTag tag = issueTag(arrayId, objectId);
    if (issues.messages.isEmpty()) {
        removeEntry(tag);
        return;
    }
    issues.title = issueTitle(tag, issues);
    auto [it, inserted] = m_issues.try_emplace(tag);
    it->second = std::move(issues);
    if (inserted) {
        // An entry removed and filed again in one batch is a change for the views.
        if (eraseId(m_removed, arrayId, objectId))
            addId(m_changed, arrayId, objectId);
        else
            addId(m_added, arrayId, objectId);
    } else if (!m_added.count(arrayId) || !m_added[arrayId].count(objectId)) {
        addId(m_changed, arrayId, objectId);
    }
}

void AbstractIssueTracker::removeEntry(const Archive::ObjectTag& tag)
{
    auto it = m_issues.find(tag);
    if (it == m_issues.end())
        return;
    m_issues.erase(it);
    // An entry added since the last publication was never seen by the views.
    if (!eraseId(m_added, tag.arrayId, tag.objectId)) {
        eraseId(m_changed, tag.arrayId, tag.objectId);
        addId(m_removed, tag.arrayId, tag.objectId);
    }
}

void AbstractIssueTracker::clearObjectIssues(const Archive::ObjectTag& tag)
{
    m_pending.erase(tag);
    removeEntry(issueTag(tag.arrayId, tag.objectId));
}

void AbstractIssueTracker::markPending(const Archive::ObjectTag& tag, bool on)
{
    if (on)
        m_pending.insert(tag);
    else
        m_pending.erase(tag);
}

void AbstractIssueTracker::startBatchTimer()
{
    if (m_timerId != 0)
        return; // a running timer is never restarted or extended
    if (m_clock) {
        m_timerId = -1; // never the id of a Qt timer
        m_clock->start(this, BatchDelayMs);
    } else {
        m_timerId = startTimer(BatchDelayMs, Qt::CoarseTimer);
    }
}

void AbstractIssueTracker::objectModified(quint32, const Archive::ArrayObjectChange&, quint32) {}

void AbstractIssueTracker::onArrayChanged(const Archive::ArrayChangeSignal& signal, bool withModifiedHook)
{
    if (!signal.changes)
        return;
    bool any = false;
    // The changes come in object order, so each tag goes in right after the one before.
    auto hint = m_pending.lower_bound(issueTag(signal.arrayId, 0));
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ObjectTag tag = issueTag(signal.arrayId, change.objectId);
        if (!change.newSlot.object) {
            clearObjectIssues(tag);
            hint = m_pending.lower_bound(tag);
        } else {
            if (change.oldSlot.object && withModifiedHook) {
                objectModified(signal.arrayId, change, change.objectId);
                hint = m_pending.lower_bound(tag); // the hook may have marked or cleared tags
            }
            hint = std::next(m_pending.insert(hint, tag));
        }
        any = true;
    }
    if (any)
        startBatchTimer();
}

void AbstractIssueTracker::publishChanges()
{
    if (!m_added.empty() || !m_changed.empty() || !m_removed.empty()) {
        IssueIdSets added, changed, removed;
        added.swap(m_added);
        changed.swap(m_changed);
        removed.swap(m_removed);
        m_model->refresh();
        emit issuesChanged(added, changed, removed);
    }
    updateAction();
}

void AbstractIssueTracker::updateAction()
{
    if (m_action)
        m_action->setVisible(!m_issues.empty() || hasNotices());
}

void AbstractIssueTracker::runBatch()
{
    stopBatchTimer();
    if (m_inBatch)
        return;
    m_inBatch = true;
    runGlobalChecks();
    // The checks work on a set of their own: whatever a check's commit or a signal marks while
    // they run waits for the next batch, so no iterator is invalidated and the batch ends.
    PendingIssueTags batch;
    batch.swap(m_pending);
    for (const Archive::ObjectTag& tag : batch)
        checkObject(tag);
    m_inBatch = false;
    publishChanges();
    if (!m_pending.empty() && m_active)
        startBatchTimer();
}

void AbstractIssueTracker::timerEvent(QTimerEvent* event)
{
    if (m_clock || event->timerId() != m_timerId || m_timerId == 0) {
        QObject::timerEvent(event);
        return;
    }
    runBatch();
}
