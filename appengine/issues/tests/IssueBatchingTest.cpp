// The generic tracker on a real project database and its change signals, with a batch clock the
// test steps by hand: when a pass runs, what it reports, the model rows and the issues panel.

#include "appengine/issues/AbstractIssueTracker.h"
#include "appengine/issues/IssuesWidgetBase.h"

#include "archive/Transponders.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "object_models/ArchiveObjectEvent.h"
#include "output/Controller.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class ManualClock : public AbstractIssueTracker::BatchClock {
public:
    void start(AbstractIssueTracker* tracker, int delayMs) override
    {
        m_tracker = tracker;
        m_deadline = now + delayMs;
        ++starts;
    }
    void stop(AbstractIssueTracker*) override { m_tracker = nullptr; }
    void advance(qint64 ms)
    {
        now += ms;
        if (m_tracker && now >= m_deadline) {
            AbstractIssueTracker* tracker = m_tracker;
            m_tracker = nullptr;
            tracker->batchClockFired();
        }
    }
    qint64 now = 0;
    int starts = 0;

private:
    AbstractIssueTracker* m_tracker = nullptr;
    qint64 m_deadline = 0;
};

// Watches the controllers and files whatever the test put in `answers`.
class ControllerTracker : public AbstractIssueTracker {
public:
    explicit ControllerTracker(ManualClock* clock)
        : m_clock(clock)
    {
    }
    std::map<quint32, Issue> answers;
    std::vector<std::pair<quint32, qint64>> checks; // object id, clock time
    std::function<void(const Archive::ObjectTag&)> duringCheck;
    bool globalIssues = false;

protected:
    bool hasNotices() const override { return globalIssues; }
    void checkObject(const Archive::ObjectTag& tag) override
    {
        checks.emplace_back(tag.objectId, m_clock->now);
        if (duringCheck)
            duringCheck(tag);
        auto it = answers.find(tag.objectId);
        setIssue(tag.arrayId, tag.objectId, it == answers.end() ? Issue{} : it->second);
    }
    void connectToProject() override
    {
        m_transponder = std::make_unique<Archive::ArrayTransponder>(Controller::ArrayId);
        m_transponder->callback = [this](const Archive::ArrayChangeSignal& s) { onArrayChanged(s, true); };
    }
    void disconnectFromProject() override { m_transponder.reset(); }
    QString issueTitle(const Archive::ObjectTag& tag, const Issue&) const override
    {
        return QStringLiteral("Controller %1").arg(tag.objectId);
    }

private:
    ManualClock* m_clock;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

Issue issueOf(const QString& line, Archive::ObjectTag target = {})
{
    Issue issue;
    issue.title = QStringLiteral("ignored");
    issue.messages << line;
    issue.target = target;
    return issue;
}

class IssueBatchingTest : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        tracker = std::make_unique<ControllerTracker>(&clock);
        tracker->setBatchClock(&clock);
        QObject::connect(tracker.get(), &AbstractIssueTracker::issuesChanged,
                         [this](const IssueIdSets& a, const IssueIdSets& c, const IssueIdSets& r) { published.push_back({a, c, r}); });
        tracker->activateProject();
    }
    void TearDown() override
    {
        tracker.reset();
        ProjectDatabase::TearDown();
    }
    quint32 addController() { return add(Controller::ArrayId, Controller(ControllerTypes::Qmz)); }
    static void rename(quint32 id, const QString& name)
    {
        Archive::EditTransaction t;
        Archive::editObject(Controller::ArrayId, id).as<Controller>()->setUserName(name);
        t.commit();
    }
    static void remove(quint32 id)
    {
        Archive::EditTransaction t;
        Archive::removeObject(Controller::ArrayId, Archive::editObject(Controller::ArrayId, id));
        t.commit();
    }
    struct Publication {
        IssueIdSets added, changed, removed;
    };
    ManualClock clock;
    std::unique_ptr<ControllerTracker> tracker;
    std::vector<Publication> published;
};

TEST_F(IssueBatchingTest, TenEditsMakeOneCheckTwoSecondsAfterTheFirst)
{
    const quint32 id = addController(); // t = 0: the creation starts the timer
    tracker->answers[id] = issueOf(QStringLiteral("broken"));
    for (int i = 0; i < 10; ++i) {
        rename(id, QStringLiteral("n%1").arg(i));
        clock.advance(199); // the last edit comes at 1791 ms
    }
    EXPECT_TRUE(tracker->checks.empty());
    clock.advance(2000 - clock.now - 1);
    EXPECT_TRUE(tracker->checks.empty());
    clock.advance(1);
    ASSERT_EQ(tracker->checks.size(), 1u);
    EXPECT_EQ(tracker->checks[0], std::make_pair(id, qint64(2000)));
    EXPECT_EQ(clock.starts, 1);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].added, (IssueIdSets{{Controller::ArrayId, {id}}}));
    EXPECT_TRUE(published[0].changed.empty() && published[0].removed.empty());
    EXPECT_EQ(tracker->getIssue(Controller::ArrayId, id).title, QStringLiteral("Controller %1").arg(id));
    EXPECT_TRUE(tracker->showIssuesAction()->isVisible());
}

TEST_F(IssueBatchingTest, DeletionDropsTheIssueAtOnceAndTheNextPassReportsIt)
{
    const quint32 keep = addController();
    const quint32 gone = addController();
    tracker->answers[keep] = issueOf(QStringLiteral("a"));
    tracker->answers[gone] = issueOf(QStringLiteral("b"));
    clock.advance(2000);
    ASSERT_EQ(tracker->model()->rowCount(), 2);
    published.clear();

    remove(gone);
    EXPECT_FALSE(tracker->hasIssue(Controller::ArrayId, gone));
    EXPECT_TRUE(published.empty());
    // The model still has the row until the pass; it reads as empty, never as freed memory.
    const QModelIndex stale = tracker->model()->index(1, 0);
    EXPECT_EQ(stale.data(Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(stale.data(IssuesModel::TitleRole).toString(), QString());

    clock.advance(2000);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].removed, (IssueIdSets{{Controller::ArrayId, {gone}}}));
    EXPECT_EQ(tracker->model()->rowCount(), 1);
}

TEST_F(IssueBatchingTest, SameTextsCountAsChangedAndEmptyIssuesOfCleanObjectsNothing)
{
    const quint32 flagged = addController();
    const quint32 clean = addController();
    tracker->answers[flagged] = issueOf(QStringLiteral("same"));
    clock.advance(2000);
    published.clear();

    rename(flagged, QStringLiteral("x"));
    rename(clean, QStringLiteral("y"));
    clock.advance(2000);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].changed, (IssueIdSets{{Controller::ArrayId, {flagged}}}));
    EXPECT_TRUE(published[0].added.empty() && published[0].removed.empty());

    // A pass that changes no issue emits nothing but still updates the action.
    tracker->answers.clear();
    remove(flagged);
    clock.advance(2000); // publishes the removal
    published.clear();
    rename(clean, QStringLiteral("z"));
    tracker->globalIssues = true;
    clock.advance(2000);
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(tracker->showIssuesAction()->isVisible());
    tracker->globalIssues = false;
    tracker->checkPendingNow(); // no timer: nothing runs, nothing changes
    EXPECT_TRUE(tracker->showIssuesAction()->isVisible());
    tracker->updateActionVisibility();
    EXPECT_FALSE(tracker->showIssuesAction()->isVisible());
}

TEST_F(IssueBatchingTest, TagsQueuedDuringAPassBeforeTheCurrentOneWaitForTheNext)
{
    const quint32 first = addController();
    const quint32 second = addController();
    clock.advance(2000);
    tracker->checks.clear();

    rename(second, QStringLiteral("s"));
    tracker->duringCheck = [&](const Archive::ObjectTag& tag) {
        if (tag.objectId == second)
            tracker->queueObject(Archive::ObjectTag(0, Controller::ArrayId, first), true);
    };
    clock.advance(2000);
    tracker->duringCheck = nullptr;
    ASSERT_EQ(tracker->checks.size(), 1u);
    EXPECT_TRUE(tracker->isBatchTimerRunning());
    clock.advance(2000);
    ASSERT_EQ(tracker->checks.size(), 2u);
    EXPECT_EQ(tracker->checks[1].first, first);
}

TEST_F(IssueBatchingTest, ModelRolesAndNavigationTargets)
{
    const quint32 own = addController();
    const quint32 elsewhere = addController();
    tracker->answers[own] = issueOf(QStringLiteral("one\ntwo"));
    tracker->answers[elsewhere] = issueOf(QStringLiteral("three"), Archive::ObjectTag(0, 12, 5));
    clock.advance(2000);
    IssuesModel* model = tracker->model();
    ASSERT_EQ(model->rowCount(), 2);
    const QModelIndex a = model->index(0, 0);
    EXPECT_EQ(a.data(Qt::DisplayRole).toString(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(a.data(257).value<Archive::ObjectTag>(), Archive::ObjectTag(0, Controller::ArrayId, own));
    EXPECT_EQ(a.data(258).toString(), QStringLiteral("Controller %1").arg(own));
    // An all-ones target opens the object itself.
    EXPECT_EQ(a.data(259).value<Archive::ObjectTag>(), a.data(257).value<Archive::ObjectTag>());
    EXPECT_EQ(model->index(1, 0).data(259).value<Archive::ObjectTag>(), Archive::ObjectTag(0, 12, 5));
    EXPECT_FALSE(a.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::DisplayRole).isValid());

    // An outside action takes over the texts and the visibility.
    QAction menuAction;
    tracker->setAction(&menuAction);
    EXPECT_EQ(menuAction.text(), QStringLiteral("Show Issues..."));
    EXPECT_EQ(menuAction.toolTip(), QStringLiteral("Open the list of outstanding issues"));
    EXPECT_TRUE(menuAction.isVisible());
    tracker->setAction(nullptr);
}

// Catches the edit requests the panel posts to the application.
class EditRequests : public QObject {
public:
    EditRequests() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == ObjectEditRequestEvent::eventType()) {
            auto* request = static_cast<ObjectEditRequestEvent*>(event);
            requests.emplace_back(request->arrayId(), request->singleIndex());
            return true;
        }
        return false;
    }
    std::vector<std::pair<quint32, quint32>> requests;
};

TEST_F(IssueBatchingTest, PanelShowsWithIssuesKeepsItsSizeWhileVisibleAndPostsEditRequests)
{
    IssuesWidgetBase panel(tracker.get());
    panel.show();
    EXPECT_FALSE(panel.content()->isVisible());

    const quint32 first = addController();
    tracker->answers[first] = issueOf(QStringLiteral("first problem"));
    clock.advance(2000);
    EXPECT_TRUE(panel.content()->isVisible());
    IssuesListView* list = panel.listView();
    const QSize shown = list->sizeHint();
    EXPECT_GT(shown.height(), 0);

    // More rows while the list is visible: the hint stays until the list was hidden.
    for (int i = 0; i < 3; ++i) {
        const quint32 id = addController();
        tracker->answers[id] = issueOf(QStringLiteral("another problem with a longer text %1").arg(i));
    }
    clock.advance(2000);
    ASSERT_EQ(tracker->model()->rowCount(), 4);
    EXPECT_TRUE(list->isSizeHintStale());
    EXPECT_EQ(list->sizeHint(), shown);
    panel.hide();
    EXPECT_FALSE(list->isSizeHintStale());
    panel.show();
    EXPECT_GT(list->sizeHint().height(), shown.height());

    EditRequests requests;
    panel.onIssueDoubleClicked(tracker->model()->index(0, 0));
    // A navigation tag with an all-ones object id, or none at all, posts nothing.
    QStandardItemModel fake;
    auto* item = new QStandardItem;
    item->setData(QVariant::fromValue(Archive::ObjectTag(0, 19, 0xFFFFFFFFu)), IssuesModel::TargetRole);
    fake.appendRow(item);
    fake.appendRow(new QStandardItem);
    panel.onIssueDoubleClicked(fake.index(0, 0));
    panel.onIssueDoubleClicked(fake.index(1, 0));
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ObjectEditRequestEvent::eventType());
    EXPECT_EQ(requests.requests, (std::vector<std::pair<quint32, quint32>>{{Controller::ArrayId, first}}));

    // Back to no issues: the contents hide again.
    tracker->answers.clear();
    for (const auto& [tag, issue] : IssueMap(tracker->issues()))
        tracker->queueObject(tag, true);
    tracker->requestCheck();
    clock.advance(2000);
    EXPECT_FALSE(panel.content()->isVisible());
}

} // namespace
